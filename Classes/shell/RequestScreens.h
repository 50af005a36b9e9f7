// What the request layer shows of itself: the busy indicator while a request
// that asked for it runs, and the version dialog on a "client too old" reply.
// The request layer sits below the shell and reaches these through
// NewWeb::screens(), which the app fills with them at start-up.
#pragma once

class DialogData;

namespace RequestScreens {

// Opens (true) or closes one count of the busy indicator.
void setBusy(bool open);
// Shows the version dialog on the running scene, at the dialogs' z order and
// touch priority.
void showVersionDialog();
// The data of the version dialog; its button ends the game.
DialogData* makeVersionDialogData();

}  // namespace RequestScreens
