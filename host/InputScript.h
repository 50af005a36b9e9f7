// Scripted input for a headless run: taps on nodes found by their name path,
// the back key, and waits, as a person at the screen would give them.
//
// A script is a list of commands, one per line or separated by ';'; '#'
// starts a comment:
//
//   wait 1.5                     let 1.5 s of frame time pass
//   wait-for UpdateLayer/guest   wait until that node is shown (at most 30 s)
//   wait-for UpdateLayer/guest 5 ... at most 5 s
//   tap UpdateLayer/guest        tap the middle of that node
//   back                         press the back key
//   open campaign                open a window by the name the game gives it,
//                                as its screen would (at most 30 s for the
//                                game to be ready; "open campaign 5" for 5 s)
//   include whole-game/arena.input  the commands of that file, read from the
//                                including file's folder (script files only)
//   check-server                 compare the game's models with the server's
//                                state (at most 30 s; "check-server 5" for 5 s);
//                                the script goes on either way, and the player
//                                counts the differences found
//   type Shall we fight?         types the text into the box being edited (a
//                                tap on a text box opens its keyboard), then
//                                closes the keyboard
//   clock 3600                   an hour passes at once for the player: the
//                                game server's clock and the device's move on
//                                (whole seconds, at least 1)
//
// A name path is node names joined by '/': the first node of the running
// scene with the first name (depth first), then the first node below it with
// the next name, and so on. A tap or a wait-for whose node is not shown ends
// the script with a log line ("@@ INPUT: ...").
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class Node;
}

namespace host {

struct InputCommand {
    enum Kind { Tap, Back, Wait, WaitFor, Open, CheckServer, Clock, Type } kind = Wait;
    std::string path;      // Tap, WaitFor; Open: the window's name; Type: the text
    double seconds = 0.0;  // Wait; WaitFor's, Open's and CheckServer's bound; Clock: the seconds that pass
    int line = 0;          // where it was written (1-based)
};

constexpr double kDefaultWaitForSeconds = 30.0;

// What the game answers to `open NAME`: the window opened, it cannot be
// opened yet (the scene it belongs to is not shown), or no window has that name.
enum class OpenResult { Opened, NotYet, Unknown };
using WindowOpener = std::function<OpenResult(const std::string& name)>;
// What the host does for `clock SECONDS`: moves the clocks on and calls
// `done` with whether it could (when it could not, or gives no answer within
// kClockMoveSeconds, the script ends).
using ClockMover = std::function<void(long seconds, std::function<void(bool moved)> done)>;
constexpr double kClockMoveSeconds = 10.0;

// What the game does for `check-server`: compares its models with the
// server's state and calls `done` with the number of differences found, or
// with -1 when no comparison could be made.
using ServerChecker = std::function<void(std::function<void(int differences)> done)>;

// Parses a script; false with the reason ("line 3: unknown command 'tpa'")
// when a command is malformed, leaving `out` empty.
bool parseInputScript(const std::string& text, std::vector<InputCommand>& out, std::string* error = nullptr);

// Reads a script file, putting the text of each file an `include NAME` line
// names (relative to the including file's folder) in that line's place, to a
// depth of 8; false with the reason when a file cannot be read, an include
// names no file or files include each other.
bool readInputScriptFile(const std::string& path, std::string& text, std::string* error = nullptr);

// The node at the name path below `root`, or none.
engine::Node* findNodeByPath(engine::Node* root, const std::string& path);
// Taps the middle of the node through the director's touch dispatcher.
void tapNode(engine::Node* node);

// Plays a script on the director: each frame it carries out what is due.
// A tap or the back key takes a frame of its own; waits count frame time.
class InputScriptPlayer {
public:
    // `opener` carries out the script's `open` commands, `checker` its
    // `check-server` commands and `clock` its `clock` commands (none: they fail).
    explicit InputScriptPlayer(std::vector<InputCommand> commands, WindowOpener opener = nullptr,
                               ServerChecker checker = nullptr, ClockMover clock = nullptr);
    ~InputScriptPlayer();
    InputScriptPlayer(const InputScriptPlayer&) = delete;
    InputScriptPlayer& operator=(const InputScriptPlayer&) = delete;

    // Starts playing on the director's scheduler.
    void start();
    bool finished() const { return next_ >= commands_.size(); }
    bool hasCommands() const { return !commands_.empty(); }
    // The script stopped at a command whose node was not shown.
    bool failed() const { return failed_; }
    // The `check-server` commands run, the differences they found, and
    // whether one of them could not compare (no checker, no answer in time,
    // or the game's -1).
    int checksRun() const { return checks_; }
    int serverDifferences() const { return differences_; }
    bool checkFailed() const { return checkFailed_; }

private:
    void step(float dt);
    void stop(bool failed);

    std::vector<InputCommand> commands_;
    WindowOpener opener_;
    ServerChecker checker_;
    // The answer of the running check or clock move, shared with its
    // callback, which may come after the player is gone.
    struct Answer {
        bool started = false;
        bool answered = false;
        int value = 0;  // the check's differences; a clock move's 1 (moved) or 0
    };
    // Asks `ask` once for the running command and says whether its answer
    // has come; false until then, and when `ask` is missing (not started).
    bool answered(const std::function<void(std::function<void(int)>)>& ask);
    std::shared_ptr<Answer> answer_;
    int checks_ = 0;
    int differences_ = 0;
    bool checkFailed_ = false;
    ClockMover clock_;
    size_t next_ = 0;
    double waited_ = 0.0;
    bool failed_ = false;
    bool scheduled_ = false;
};

}  // namespace host
