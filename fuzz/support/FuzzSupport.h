// What every fuzz target shares: the headless engine booted for each input
// over the sample assets and torn down after the game's reset, and a folder
// searched before the sample data where a target puts its input under the
// name of the file it stands in for.
//
// The log is dropped (set HOLLIN_FUZZ_LOG=1 to see it when replaying a
// finding). The device clock stands still, so every run of an input is the
// same run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzzsupport {

// The device clock of every run (epoch seconds).
constexpr long kNow = 1700000000;

// One run of an input, the first thing in LLVMFuzzerTestOneInput. Starting it
// boots the engine over the sample assets with an empty writable folder (no
// settings, no stored account, no input files) and a server list without
// addresses, so that no request leaves the process. Ending it runs the game's
// one reset (every singleton and static table dropped) and tears the engine
// down, as every test ends. So each input starts from the same state, and what
// an input leaves behind after the reset is a leak.
class Run {
public:
    Run();
    ~Run();
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;
};

// For targets that need no engine (pure parsers, the local server's routes):
// the process's own scratch folder (in memory where the system offers one,
// removed at exit), with the log dropped as a Run drops it. Call it in every
// input; it sets up once.
const std::string& processFolder();

// The input as text.
std::string text(const uint8_t* data, size_t size);

// Writes `contents` under `name` in the input folder, which the file search
// paths try before the sample data; returns the file's full path.
// "Data/server.xml" replaces the run's server list.
std::string putFile(const std::string& name, const std::string& contents);

// For targets that stand for one of several files: the input's first byte
// chooses the file, the rest is put there as its contents. The input is not empty.
template <size_t N>
void putChosenFile(const char* const (&files)[N], const uint8_t* data, size_t size) {
    putFile(files[data[0] % N], text(data + 1, size - 1));
}

// Puts the run's server list (one server without addresses) back in place
// and drops the server list read so far.
void putServerList();

// Answers the request layer's pending request `id` with `body` (HTTP 200),
// as the HTTP client would.
void answer(unsigned id, const std::string& body);

// Parses the sample account's login record (the login target's seed
// "sample-account"), so that a target starts from a logged-in player with
// generals, legions and every push observer registered.
void logIn();

}  // namespace fuzzsupport
