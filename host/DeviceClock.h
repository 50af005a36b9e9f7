// The device clock of a headless run, as the game reads it (the platform's
// wall clock): real time, or in a fast run the frames' time since the clock
// was installed. The game's timers count frame time and read the server time
// off the device clock (less the difference its login measured), so a fast
// run lets as much time pass for the game as a run in real time would: a
// poll every ten seconds polls. A script's `clock` moves it on.
#pragma once

namespace host {

// Installs the device clock as the platform's wall clock, starting from the
// system clock now; a fast one runs with the director's frames from then on.
void installDeviceClock(bool fast);
// Moves the device clock on by the seconds, from now on.
void moveDeviceClock(long seconds);
// Puts the system clock back as the wall clock and stops following frames.
void removeDeviceClock();

}  // namespace host
