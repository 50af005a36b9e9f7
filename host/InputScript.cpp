/*
 * Turns a text script into a list of commands and plays them against the running game, frame by
 * frame. readInputScriptFile joins a script with the files it includes, parseInputScript makes
 * commands of the joined text, and the player's start() hooks step() into the scheduler. step()
 * runs commands until one has to wait or needs a frame to itself; waited_ and answer_ hold the
 * progress of the current command and are cleared before the next. A command that cannot be
 * carried out stops the script as failed, while a failed server check is only recorded and the
 * script goes on.
 */
#include "host/InputScript.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/Scheduler.h"
#include "engine/support/FileUtils.h"
#include "engine/inspect/Inspect.h"
#include "engine/nodes/Node.h"
#include "engine/nodes/Scene.h"
#include "engine/touch/KeypadDispatcher.h"
#include "engine/touch/TouchDispatcher.h"
#include "engine/widgets/EditBox.h"

namespace host {

namespace {

// Carriage returns go too, so a script with Windows line ends reads the same; words() does not
// split on them and relies on this.
std::string trimmed(const std::string& s) {
    const size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return "";
    const size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

std::vector<std::string> words(const std::string& s) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < s.size()) {
        const size_t b = s.find_first_not_of(" \t", i);
        if (b == std::string::npos) break;
        size_t e = s.find_first_of(" \t", b);
        if (e == std::string::npos) e = s.size();
        out.push_back(s.substr(b, e - b));
        i = e;
    }
    return out;
}

// The whole text has to be a number: "1.5" passes, "2s" fails because characters are left over,
// "inf" is parsed but turned down as not finite, and negative values are refused.
bool seconds(const std::string& text, double& out) {
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && p == end && std::isfinite(out) && out >= 0.0;
}

// Null covers three cases alike: no running scene, no node at that path, and a node that is not
// visible in the tree.
engine::Node* shownNode(const std::string& path) {
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    engine::Node* node = scene ? findNodeByPath(scene, path) : nullptr;
    return node && node->isVisibleInTree() ? node : nullptr;
}

// The top script has depth 0, so a chain may reach a file at depth 8, which may include nothing
// more. A file that includes itself thus ends in an error instead of endless recursion.
constexpr int kMaxIncludeDepth = 8;
// The longest move of `clock`: a year, as far as the local server moves.
constexpr double kMaxClockMove = 366.0 * 86400.0;

// Calls `each(line, written, code)` for every line of `text`: its number
// (1-based), the line as written and its code, what comes before its comment
// (a comment runs from '#' to the end of its line, ';' and all). Stops at the
// first line `each` returns false for, and is then false.
template <class Each>
bool forEachLine(const std::string& text, Each&& each) {
    int line = 0;
    for (size_t lineStart = 0; lineStart < text.size();) {
        size_t lineEnd = text.find('\n', lineStart);
        if (lineEnd == std::string::npos) lineEnd = text.size();
        const std::string written = text.substr(lineStart, lineEnd - lineStart);
        // With no '#', find gives npos and substr keeps the whole line. A newline at the very end
        // of the text adds no empty last line.
        if (!each(++line, written, written.substr(0, written.find('#')))) return false;
        lineStart = lineEnd + 1;
    }
    return true;
}

// Replaces each include line by the expanded text of its file. The parser then counts lines in the
// joined text: an include that brings in three lines moves the numbers after it up by two.
bool readScriptFile(const std::string& path, std::string& text, std::string* error, int depth) {
    std::string file;
    if (!engine::FileUtils::readFile(path, file)) {
        if (error) *error = "cannot read the script " + path;
        return false;
    }
    const size_t slash = path.rfind('/');
    // Included names are relative to the including file, not to the top script: "scripts/a.txt"
    // gives the folder "scripts/", a path without a slash gives none.
    const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    text.clear();
    return forEachLine(file, [&](int line, const std::string& written, const std::string& code) {
        const std::vector<std::string> w = words(trimmed(code));
        // An include has to be the first word of its line and stand alone there. In "tap x;
        // include y" the first word is tap, so the line is kept as it is and the parser later
        // refuses include as an unknown command.
        if (w.empty() || w[0] != "include") {
            // The newline is put back even if the file's last line had none; otherwise an included
            // "tap a" followed by "wait 1" would read as "tap await 1".
            text += written;
            text += '\n';
            return true;
        }
        if (w.size() != 2) {
            if (error) *error = path + " line " + std::to_string(line) + ": wrong arguments for 'include'";
            return false;
        }
        if (depth >= kMaxIncludeDepth) {
            if (error) *error = path + " line " + std::to_string(line) + ": includes nest too deep";
            return false;
        }
        std::string included;
        if (!readScriptFile(folder + w[1], included, error, depth + 1)) return false;
        text += included;
        if (!included.empty() && included.back() != '\n') text += '\n';
        return true;
    });
}

}  // namespace

bool readInputScriptFile(const std::string& path, std::string& text, std::string* error) {
    return readScriptFile(path, text, error, 0);
}

bool parseInputScript(const std::string& text, std::vector<InputCommand>& out, std::string* error) {
    out.clear();
    // Commands are gathered aside and handed over only when the whole text parsed, so a failure
    // leaves the caller's list empty, not half filled.
    std::vector<InputCommand> commands;
    const bool parsed = forEachLine(text, [&](int line, const std::string&, const std::string& content) {
        auto bad = [&](const std::string& why) {
            if (error) *error = "line " + std::to_string(line) + ": " + why;
            return false;
        };
        size_t start = 0;
        // One line can hold several commands: "tap a; wait 2" gives two, both with the same line
        // number. After a closing ';' start equals the size, and the empty rest is skipped as
        // having no words.
        while (start <= content.size()) {
            size_t end = content.find(';', start);
            if (end == std::string::npos) end = content.size();
            const std::string command = trimmed(content.substr(start, end - start));
            const std::vector<std::string> w = words(command);
            start = end + 1;
            if (w.empty()) continue;
            InputCommand c;
            c.line = line;
            if (w[0] == "type" && w.size() >= 2) {
                // The text as written, its inner spaces kept.
                c.kind = InputCommand::Type;
                // Taken from the command, not from the words: "type a  b" keeps both spaces. The
                // text cannot hold ';' or '#', which were cut off before.
                c.path = trimmed(command.substr(w[0].size()));
            } else if (w[0] == "tap" && w.size() == 2) {
                c.kind = InputCommand::Tap;
                c.path = w[1];
            } else if (w[0] == "back" && w.size() == 1) {
                c.kind = InputCommand::Back;
            } else if (w[0] == "wait" && w.size() == 2) {
                c.kind = InputCommand::Wait;
                if (!seconds(w[1], c.seconds)) return bad("'" + w[1] + "' is not a number of seconds");
            } else if (w[0] == "wait-for" && (w.size() == 2 || w.size() == 3)) {
                c.kind = InputCommand::WaitFor;
                c.path = w[1];
                c.seconds = kDefaultWaitForSeconds;
                if (w.size() == 3 && !seconds(w[2], c.seconds)) return bad("'" + w[2] + "' is not a number of seconds");
            } else if (w[0] == "open" && (w.size() == 2 || w.size() == 3)) {
                c.kind = InputCommand::Open;
                c.path = w[1];
                c.seconds = kDefaultWaitForSeconds;
                if (w.size() == 3 && !seconds(w[2], c.seconds)) return bad("'" + w[2] + "' is not a number of seconds");
            } else if (w[0] == "check-server" && (w.size() == 1 || w.size() == 2)) {
                c.kind = InputCommand::CheckServer;
                c.seconds = kDefaultWaitForSeconds;
                if (w.size() == 2 && !seconds(w[1], c.seconds)) return bad("'" + w[1] + "' is not a number of seconds");
            } else if (w[0] == "clock" && w.size() == 2) {
                c.kind = InputCommand::Clock;
                // Whole seconds only, because the player hands the move on as a long; 1.5 and 0
                // are refused, 31622400 is the largest accepted.
                if (!seconds(w[1], c.seconds) || c.seconds < 1.0 || c.seconds != std::floor(c.seconds) ||
                    c.seconds > kMaxClockMove)
                    return bad("'" + w[1] + "' is not a whole number of seconds from 1 to a year");
            } else if (w[0] == "tap" || w[0] == "back" || w[0] == "wait" || w[0] == "wait-for" || w[0] == "open" ||
                       w[0] == "check-server" || w[0] == "clock" || w[0] == "type") {
                return bad("wrong arguments for '" + w[0] + "'");
            } else {
                return bad("unknown command '" + w[0] + "'");
            }
            commands.push_back(std::move(c));
        }
        return true;
    });
    if (!parsed) return false;
    out = std::move(commands);
    return true;
}

// Each part of the path is searched from the children of the node found for the part before, so
// the root itself is never matched. The first match in child order is kept without going back: if
// the first "a" has no "b", "a/b" gives null even when a later "a" has one.
engine::Node* findNodeByPath(engine::Node* root, const std::string& path) {
    engine::Node* node = root;
    size_t start = 0;
    while (node && start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        const std::string name = path.substr(start, end - start);
        // Refuses an empty path, a doubled slash and a slash at either end.
        if (name.empty()) return nullptr;
        engine::Node* found = nullptr;
        for (engine::Node* child : node->getChildren())
            if ((found = engine::findByName(child, name))) break;
        node = found;
        start = end + 1;
    }
    return node;
}

// The node must not be null. Only a point in world space reaches the touch dispatcher, not the
// node itself.
void tapNode(engine::Node* node) {
    const engine::Size size = node->getContentSize();
    engine::Vec2 at = node->convertToWorldSpace(engine::Vec2(size.width / 2, size.height / 2));
    // Every layer takes the screen's size, whatever it shows: a layer that
    // is a button (the hub's) shows its icon around its position. Its tap
    // goes to the middle of what its visible children show.
    // A layer given a size of its own (a table's cell) keeps its middle.
    if (dynamic_cast<engine::Layer*>(node) && size == engine::Director::getInstance()->getWinSize()) {
        // Tells whether the four bounds hold a real child yet; starting from their zeros would
        // pull the box towards the screen's corner.
        bool any = false;
        float left = 0, bottom = 0, right = 0, top = 0;
        for (engine::Node* child : node->getChildren()) {
            if (!child->isVisible()) continue;
            const engine::Rect box = child->boundingBox();
            const engine::Vec2 low = node->convertToWorldSpace(box.origin);
            const engine::Vec2 high = node->convertToWorldSpace(engine::Vec2(box.getMaxX(), box.getMaxY()));
            // The box grows to enclose every visible child: two children spanning x 100 to 200 and
            // 150 to 300 give 100 to 300, and the tap lands at 200.
            left = any ? std::min(left, low.x) : low.x;
            bottom = any ? std::min(bottom, low.y) : low.y;
            right = any ? std::max(right, high.x) : high.x;
            top = any ? std::max(top, high.y) : high.y;
            any = true;
        }
        // Without a visible child the layer's own middle stays the target.
        if (any) at = engine::Vec2((left + right) / 2, (bottom + top) / 2);
    }
    engine::Director::getInstance()->getTouchDispatcher()->tap(at);
}

InputScriptPlayer::InputScriptPlayer(std::vector<InputCommand> commands, WindowOpener opener, ServerChecker checker,
                                     ClockMover clock)
    : commands_(std::move(commands)),
      opener_(std::move(opener)),
      checker_(std::move(checker)),
      clock_(std::move(clock)) {}

// The scheduled function captures this player, so it must not outlive it. The director may already
// be destroyed by then and is asked for only if it still exists.
InputScriptPlayer::~InputScriptPlayer() {
    if (scheduled_ && engine::Director::hasInstance())
        engine::Director::getInstance()->getScheduler()->unscheduleUpdate(this);
}

// Does nothing when already scheduled or when no command is left, so a second call does not
// schedule twice.
void InputScriptPlayer::start() {
    if (scheduled_ || finished()) return;
    scheduled_ = true;
    // Before the game's own updates, so that a tap is seen within its frame.
    engine::Director::getInstance()->getScheduler()->scheduleUpdate(this, -1000, false, [this](float dt) { step(dt); });
}

// Moving next_ past the last command makes finished() true for a script that broke off as well as
// for one that ran through; failed_ tells the two apart.
void InputScriptPlayer::stop(bool failed) {
    failed_ = failed;
    next_ = commands_.size();
    if (scheduled_) engine::Director::getInstance()->getScheduler()->unscheduleUpdate(this);
    scheduled_ = false;
}

// Asks once, on the first call for a command, and after that only reports whether the reply has
// come. The reply may arrive within ask itself or frames later. With an empty ask, started stays
// unset, which the callers read as a missing service.
bool InputScriptPlayer::answered(const std::function<void(std::function<void(int)>)>& ask) {
    if (!answer_) {
        answer_ = std::make_shared<Answer>();
        if (ask) {
            // The reply holds the answer weakly: one that comes after the command gave up and
            // reset answer_ finds nothing, and so is not taken for the answer to the next command.
            std::weak_ptr<Answer> answer = answer_;
            answer_->started = true;
            ask([answer](int value) {
                if (auto a = answer.lock()) {
                    a->answered = true;
                    a->value = value;
                }
            });
        }
    }
    return answer_->answered;
}

// Runs once per frame. A return leaves the same command current for the next frame; after
// stop(true) it also keeps the stop(false) at the end from clearing the failure.
void InputScriptPlayer::step(float dt) {
    while (!finished()) {
        const InputCommand& c = commands_[next_];
        switch (c.kind) {
            case InputCommand::Wait:
                waited_ += dt;
                // The frame's time is spent once. With frames of 0.5 s, "wait 1; wait 1" ends on
                // the fourth frame; without this the second wait would count the second frame
                // again and end on the third.
                dt = 0.f;
                // The small margin keeps a sum of frame times that rounds just below the target
                // from costing one more frame.
                if (waited_ + 1e-9 < c.seconds) return;
                break;
            case InputCommand::WaitFor:
                waited_ += dt;
                dt = 0.f;
                // Looked up before the time is checked, so a node that appears on the last frame
                // still counts, and a limit of 0 means a single look. The next command follows in
                // the same frame.
                if (!shownNode(c.path)) {
                    if (waited_ < c.seconds) return;
                    engine::log("@@ INPUT: line %d: %s was not shown within %.1f s", c.line, c.path.c_str(), c.seconds);
                    stop(true);
                    return;
                }
                break;
            case InputCommand::Tap: {
                // A tap does not wait: the node has to be shown at this moment, so a wait-for
                // usually goes before it.
                engine::Node* node = shownNode(c.path);
                if (!node) {
                    engine::log("@@ INPUT: line %d: no node %s is shown to tap", c.line, c.path.c_str());
                    stop(true);
                    return;
                }
                engine::log("@@ INPUT: tap %s", c.path.c_str());
                tapNode(node);
                break;
            }
            case InputCommand::Back:
                engine::log("@@ INPUT: back key");
                engine::Director::getInstance()->getKeypadDispatcher()->dispatchBackClicked();
                break;
            case InputCommand::Open: {
                waited_ += dt;
                dt = 0.f;
                // Without an opener every window is unknown and the script fails at once; NotYet
                // is tried again each frame until the limit.
                const OpenResult result = opener_ ? opener_(c.path) : OpenResult::Unknown;
                if (result == OpenResult::Unknown) {
                    engine::log("@@ INPUT: line %d: no window %s to open", c.line, c.path.c_str());
                    stop(true);
                    return;
                }
                if (result == OpenResult::NotYet) {
                    if (waited_ < c.seconds) return;
                    engine::log("@@ INPUT: line %d: %s could not be opened within %.1f s", c.line, c.path.c_str(),
                                c.seconds);
                    stop(true);
                    return;
                }
                engine::log("@@ INPUT: open %s", c.path.c_str());
                break;
            }
            case InputCommand::CheckServer: {
                waited_ += dt;
                dt = 0.f;
                // answer_ is null only on the command's first frame, so the check is logged and
                // counted once however many frames it takes.
                if (!answer_) {
                    engine::log("@@ INPUT: check-server");
                    ++checks_;
                }
                const bool done =
                    answered(checker_ ? [this](std::function<void(int)> reply) { checker_(std::move(reply)); }
                                      : std::function<void(std::function<void(int)>)>());
                // Each outcome below moves on to the next command: no checker, a timeout or a
                // negative reply marks the check as failed, and a reply of 0 or more is added to
                // the differences.
                if (!answer_->started) {
                    engine::log("@@ INPUT: line %d: the game cannot check the server", c.line);
                    checkFailed_ = true;
                } else if (!done) {
                    if (waited_ < c.seconds) return;
                    engine::log("@@ INPUT: line %d: the server check did not end within %.1f s", c.line, c.seconds);
                    checkFailed_ = true;
                } else if (answer_->value < 0) {
                    checkFailed_ = true;
                } else {
                    differences_ += answer_->value;
                }
                answer_.reset();
                break;
            }
            case InputCommand::Type: {
                // An earlier command, such as a tap on the box, must have started the editing.
                engine::EditBox* box = engine::EditBox::getEditingBox();
                if (!box) {
                    engine::log("@@ INPUT: line %d: no text box is being edited to type in", c.line);
                    stop(true);
                    return;
                }
                engine::log("@@ INPUT: type %s", c.path.c_str());
                box->typeText(c.path);
                box->endEditing();
                break;
            }
            case InputCommand::Clock: {
                waited_ += dt;
                dt = 0.f;
                // The cast loses nothing, since the parser lets only whole numbers up to a year
                // through.
                const long moved = static_cast<long>(c.seconds);
                const bool done = answered(
                    clock_ ? [this, moved](std::function<void(int)>
                                               reply) { clock_(moved, [reply](bool ok) { reply(ok ? 1 : 0); }); }
                           : std::function<void(std::function<void(int)>)>());
                // Waits only while a request is under way; without a clock mover nothing was
                // started and the command fails at once. A timeout leaves done false and so counts
                // as a refusal.
                if (answer_->started && !done && waited_ < kClockMoveSeconds) return;
                const bool ok = done && answer_->value == 1;
                answer_.reset();
                if (!ok) {
                    engine::log("@@ INPUT: line %d: the clock could not be moved on %ld s", c.line, moved);
                    stop(true);
                    return;
                }
                engine::log("@@ INPUT: clock moved on %ld s", moved);
                break;
            }
        }
        // The game sees a tap, the back key, an opened window, a server check,
        // typed text or a later clock on a frame of its own before the next command.
        const bool yields = c.kind == InputCommand::Tap || c.kind == InputCommand::Back ||
                            c.kind == InputCommand::Open || c.kind == InputCommand::CheckServer ||
                            c.kind == InputCommand::Clock || c.kind == InputCommand::Type;
        ++next_;
        // The next command's limit counts from zero; time beyond the end of a wait is not carried
        // over.
        waited_ = 0.0;
        if (yields) break;
    }
    // Unschedules in the same frame in which the last command ended, whether the loop ran out or
    // was left by a yield.
    if (finished()) stop(false);
}

}  // namespace host
