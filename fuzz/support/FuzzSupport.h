// What every fuzz target shares: the headless engine over the sample assets,
// booted once and kept from input to input, the static tables loaded once, the
// game's reset of what an input reached after each input, and a folder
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
#include <vector>

#include "base/Singleton.h"

namespace fuzzsupport {

// The device clock of every run (epoch seconds).
constexpr long kNow = 1700000000;

// One run of an input, the first thing in LLVMFuzzerTestOneInput. It starts
// with an empty writable folder (no settings, no stored account, no input
// files), a server list without addresses (no request leaves the process),
// the engine with no scene, no timer and no object of an earlier input, and
// the sample tables, which never change, loaded. The settings the input
// flushes are written once, as it ends. Ending it stops the input's scene,
// runs the game's reset of everything an input reaches (models, services,
// seams, the settings), stops what still runs on nodes (actions, timers) and
// keeps the tables, the cached sample pictures and the parsed skeletons; an
// input that still left a live object, or put a file the engine may have
// read, has the engine and the tables torn down and booted again for the next
// one. So each input starts from the same state, and what an input leaves
// behind after the reset is a leak.
class Run {
public:
    Run();
    ~Run();
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;
};

// What read a file before the input replaced it, so that it is read again:
// registry entries by place or by scope. `reread` reads them from the sample
// file again once the input is done, so that the next input finds them as
// every input does (and allocates nothing that it does not free).
struct Readers {
    std::vector<hollin::ResetOrder> slots;
    std::vector<hollin::ResetScope> scopes;
    void (*reread)() = nullptr;
};

// For targets that need no engine (pure parsers, the local server's routes):
// the process's own scratch folder (in memory where the system offers one,
// removed at exit), with the log dropped as a Run drops it. Call it in every
// input; it sets up once.
const std::string& processFolder();

// The input as text.
std::string text(const uint8_t* data, size_t size);

// Writes `contents` under `name` in the input folder, which the file search
// paths try before the sample data; returns the file's full path. Anything may
// have read the sample file (the engine's caches, the game's tables): the run
// starts again from a freshly booted engine unless it already did, so a target
// puts its files first, and the engine is torn down after the input.
std::string putFile(const std::string& name, const std::string& contents);
// The same for a file only the `readers` read: they are dropped now and after
// the input, and the rest stays.
std::string putFile(const std::string& name, const std::string& contents, const Readers& readers);

// Puts the run's server list (one server without addresses) back in place
// and drops the server list read so far.
void putServerList();

// Answers the request layer's pending request `id` with `body` (HTTP 200),
// as the HTTP client would.
void answer(unsigned id, const std::string& body);

// The atlases a player's windows find loaded (the common set, the login
// screen's, the hub's and the battle's), loaded once per boot of the engine:
// a window or battle figure a target shows finds its frames as in the game,
// not a missing frame searched for along every search path at every input.
// Every screen's set stays at once, so that a target may show the windows of
// any.
void loadScreenAtlases();

// Parses the sample account's login record (the login target's seed
// "sample-account"), so that a target starts from a logged-in player with
// generals, legions and every push observer registered.
void logIn();

}  // namespace fuzzsupport
