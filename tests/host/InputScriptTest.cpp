// Scripted input of the desktop host: the script's syntax, name paths, and a
// played script tapping a menu item, pressing back and waiting for a node.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <utility>

#include "engine/engine.h"
#include "host/HostLoop.h"
#include "host/InputScript.h"
#include "support/EngineFixture.h"

namespace {

using host::InputCommand;

TEST(InputScriptParse, ReadsCommandsFromLinesAndSemicolons) {
    std::vector<InputCommand> commands;
    std::string error;
    ASSERT_TRUE(
        host::parseInputScript("# log in as a guest; no command here\n"
                               "wait-for UpdateLayer/guest\n"
                               "  tap UpdateLayer/guest   # the guest button\n"
                               "\n"
                               "wait 1.5; back; wait-for MainPage 4",
                               commands, &error))
        << error;
    ASSERT_EQ(commands.size(), 5u);
    EXPECT_EQ(commands[0].kind, InputCommand::WaitFor);
    EXPECT_EQ(commands[0].path, "UpdateLayer/guest");
    EXPECT_DOUBLE_EQ(commands[0].seconds, host::kDefaultWaitForSeconds);
    EXPECT_EQ(commands[1].kind, InputCommand::Tap);
    EXPECT_EQ(commands[1].line, 3);
    EXPECT_EQ(commands[2].kind, InputCommand::Wait);
    EXPECT_DOUBLE_EQ(commands[2].seconds, 1.5);
    EXPECT_EQ(commands[3].kind, InputCommand::Back);
    EXPECT_EQ(commands[4].kind, InputCommand::WaitFor);
    EXPECT_DOUBLE_EQ(commands[4].seconds, 4.0);
    EXPECT_EQ(commands[4].line, 5);
}

// Script files put an included file's commands in the include's place, read
// from the including file's folder, and refuse what cannot be read whole.
TEST(InputScriptFile, IncludesFilesFromTheirFolder) {
    const std::string dir = testsupport::makeTempDir("script");
    std::filesystem::create_directories(dir + "parts");
    auto write = [&](const std::string& name, const std::string& text) {
        ASSERT_TRUE(engine::FileUtils::writeFileAtomically(dir + name, text));
    };
    write("main.input", "wait 1\ninclude parts/a.input   # the first part\nback");
    write("parts/a.input", "tap A\ninclude b.input");
    write("parts/b.input", "wait-for B");
    write("loop.input", "include loop.input");
    write("bad.input", "include");
    write("missing.input", "wait 1\ninclude parts/none.input");

    std::string text, error;
    ASSERT_TRUE(host::readInputScriptFile(dir + "main.input", text, &error)) << error;
    std::vector<InputCommand> commands;
    ASSERT_TRUE(host::parseInputScript(text, commands, &error)) << error;
    ASSERT_EQ(commands.size(), 4u);
    EXPECT_EQ(commands[0].kind, InputCommand::Wait);
    EXPECT_EQ(commands[1].path, "A");
    EXPECT_EQ(commands[2].path, "B");
    EXPECT_EQ(commands[3].kind, InputCommand::Back);

    const struct {
        const char* file;
        const char* error;
    } refused[] = {
        {"loop.input", "includes nest too deep"},
        {"bad.input", "bad.input line 1: wrong arguments for 'include'"},
        {"missing.input", "cannot read the script"},
        {"absent.input", "cannot read the script"},
    };
    for (const auto& c : refused) {
        error.clear();
        EXPECT_FALSE(host::readInputScriptFile(dir + c.file, text, &error)) << c.file;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.file << ": " << error;
    }
}

TEST(InputScriptParse, RefusesMalformedCommandsWithTheirLine) {
    const struct {
        const char* script;
        const char* error;
    } cases[] = {
        {"tpa x", "line 1: unknown command 'tpa'"},
        {"wait\n", "line 1: wrong arguments for 'wait'"},
        {"back\nwait soon", "line 2: 'soon' is not a number of seconds"},
        {"wait -1", "line 1: '-1' is not a number of seconds"},
        {"wait 1e999", "line 1: '1e999' is not a number of seconds"},
        {"tap", "line 1: wrong arguments for 'tap'"},
        {"tap a b", "line 1: wrong arguments for 'tap'"},
        {"back now", "line 1: wrong arguments for 'back'"},
        {"wait-for x 2s", "line 1: '2s' is not a number of seconds"},
        {"open", "line 1: wrong arguments for 'open'"},
        {"open campaign 5 more", "line 1: wrong arguments for 'open'"},
        {"open campaign soon", "line 1: 'soon' is not a number of seconds"},
        {"check-server now please", "line 1: wrong arguments for 'check-server'"},
        {"check-server soon", "line 1: 'soon' is not a number of seconds"},
        {"clock", "line 1: wrong arguments for 'clock'"},
        {"type", "line 1: wrong arguments for 'type'"},
        {"clock 0", "line 1: '0' is not a whole number of seconds from 1 to a year"},
        {"clock 1.5", "line 1: '1.5' is not a whole number of seconds from 1 to a year"},
        {"clock 31622401", "line 1: '31622401' is not a whole number of seconds from 1 to a year"},
        {"clock 1h", "line 1: '1h' is not a whole number of seconds from 1 to a year"},
    };
    for (const auto& c : cases) {
        std::vector<InputCommand> commands{InputCommand{}};
        std::string error;
        EXPECT_FALSE(host::parseInputScript(c.script, commands, &error)) << c.script;
        EXPECT_EQ(error, c.error) << c.script;
        EXPECT_TRUE(commands.empty()) << c.script;
    }
    std::vector<InputCommand> none;
    EXPECT_TRUE(host::parseInputScript("  # nothing\n;;\n", none));
    EXPECT_TRUE(none.empty());
}

class InputScriptPlayTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        scene_ = runScene();
        auto* layer = engine::Layer::create();
        layer->setName("Screen");
        scene_->addChild(layer);
        auto* menu = engine::Menu::create();
        menu->setName("menu");
        menu->setPosition(engine::Vec2(0, 0));
        layer->addChild(menu);
        auto* ok = engine::MenuItem::create([this](engine::Ref*) { events_.push_back("ok"); });
        ok->setName("ok");
        ok->setContentSize(engine::Size(100, 40));
        ok->setPosition(engine::Vec2(300, 200));
        menu->addChild(ok);
        // A second node of the same name elsewhere: the path picks the one under "menu".
        auto* decoy = engine::Node::create();
        decoy->setName("ok");
        scene_->addChild(decoy);
        keypad_.events = &events_;
        director()->getKeypadDispatcher()->addDelegate(&keypad_);
        pump(1);
    }
    void TearDown() override {
        director()->getKeypadDispatcher()->removeDelegate(&keypad_);
        EngineTest::TearDown();
    }
    std::vector<InputCommand> script(const std::string& text) {
        std::vector<InputCommand> commands;
        std::string error;
        EXPECT_TRUE(host::parseInputScript(text, commands, &error)) << error;
        return commands;
    }

    struct Keypad : engine::KeypadDelegate {
        std::vector<std::string>* events = nullptr;
        void keyBackClicked() override { events->push_back("back"); }
    };
    engine::Scene* scene_ = nullptr;
    Keypad keypad_;
    std::vector<std::string> events_;
};

TEST_F(InputScriptPlayTest, FindsNodesByTheirNamePath) {
    engine::Node* ok = host::findNodeByPath(scene_, "Screen/menu/ok");
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->getParent()->getName(), "menu");
    EXPECT_EQ(host::findNodeByPath(scene_, "Screen/ok"), ok) << "a step may skip levels";
    EXPECT_EQ(host::findNodeByPath(scene_, "Screen/nothing"), nullptr);
    EXPECT_EQ(host::findNodeByPath(scene_, "Screen//ok"), nullptr);
    EXPECT_EQ(host::findNodeByPath(scene_, "menu/Screen"), nullptr);
}

TEST_F(InputScriptPlayTest, TapsWaitsAndPressesBackInOrder) {
    host::InputScriptPlayer player(script("tap Screen/menu/ok; wait 0.5; back; tap Screen/ok"));
    player.start();
    pump(1);
    EXPECT_EQ(events_, std::vector<std::string>{"ok"}) << "a tap takes its frame";
    pumpFor(0.4f, 0.1f);
    EXPECT_EQ(events_.size(), 1u) << "still waiting";
    pumpFor(0.3f, 0.1f);
    EXPECT_EQ(events_, (std::vector<std::string>{"ok", "back", "ok"}));
    EXPECT_TRUE(player.finished());
    EXPECT_FALSE(player.failed());
}

TEST_F(InputScriptPlayTest, ALayerOfItsOwnSizeIsTappedInItsMiddle) {
    // A list's cell is a layer of its own size whose pictures stand in a
    // container node at its corner: the middle of its box is on the cell.
    auto* cell = engine::Layer::create();
    cell->setName("cell");
    cell->setContentSize(engine::Size(160, 400));
    cell->setPosition(engine::Vec2(500, 100));
    cell->addChild(engine::Node::create());
    scene_->addChild(cell);
    auto* menu = engine::Menu::create();
    menu->setPosition(engine::Vec2(0, 0));
    scene_->addChild(menu);
    auto* button = engine::MenuItem::create([this](engine::Ref*) { events_.push_back("cell"); });
    button->setContentSize(engine::Size(60, 60));
    button->setPosition(engine::Vec2(580, 300));
    menu->addChild(button);
    pump(1);
    host::InputScriptPlayer player(script("tap cell"));
    player.start();
    pump(2);
    EXPECT_EQ(events_, std::vector<std::string>{"cell"});
}

TEST_F(InputScriptPlayTest, WaitsForANodeToBeShown) {
    auto* later = engine::Node::create();
    later->setName("later");
    later->setVisible(false);
    scene_->addChild(later);
    host::InputScriptPlayer player(script("wait-for later 2; tap Screen/menu/ok"));
    player.start();
    pumpFor(1.f, 0.1f);
    EXPECT_TRUE(events_.empty()) << "a hidden node is not shown";
    later->setVisible(true);
    pump(2);
    EXPECT_EQ(events_, std::vector<std::string>{"ok"});
    EXPECT_TRUE(player.finished());
}

// A scripted run ends a short fixed time after its script, whether the
// script ran to its end or stopped at a node that is not shown; the run's
// seconds stay the cap, and a run without a script runs them all.
TEST_F(InputScriptPlayTest, AScriptedRunEndsShortlyAfterItsScript) {
    struct Case {
        const char* script;
        double seconds;
        double ran;
    } cases[] = {
        {"wait 1; tap Screen/menu/ok", 60, 1 + host::kSecondsAfterScript},
        {"tap Screen/absent", 60, host::kSecondsAfterScript},
        {"wait 100", 5, 5},
        {"", 4, 4},
    };
    host::HostConfig config;
    config.realTime = false;
    for (const auto& c : cases) {
        host::InputScriptPlayer player(script(c.script));
        player.start();
        double ran = 0;
        host::runScript(config, c.seconds, player, &ran);
        EXPECT_NEAR(ran, c.ran, 0.1) << c.script;
    }
}

TEST_F(InputScriptPlayTest, ANodeThatNeverShowsEndsTheScript) {
    struct Case {
        const char* script;
        const char* log;
    } cases[] = {
        {"wait-for absent 0.5; tap Screen/menu/ok", "line 1: absent was not shown within 0.5 s"},
        {"tap Screen/absent\ntap Screen/menu/ok", "line 1: no node Screen/absent is shown to tap"},
    };
    for (const auto& c : cases) {
        events_.clear();
        engine::LogCapture log;
        host::InputScriptPlayer player(script(c.script));
        player.start();
        pumpFor(1.f, 0.1f);
        EXPECT_TRUE(player.failed()) << c.script;
        EXPECT_TRUE(events_.empty()) << c.script;
        EXPECT_TRUE(log.contains(c.log)) << log.joined();
    }
}

// `open NAME` asks the game's opener: a window it opens lets the script go
// on; one it cannot open yet is asked again each frame until the command's
// bound; a name it does not know, or no opener, ends the script.
TEST_F(InputScriptPlayTest, OpenWaitsUntilTheGameCanOpenTheWindow) {
    int asked = 0;
    bool ready = false;
    auto opener = [&](const std::string& name) {
        ++asked;
        if (name != "campaign") return host::OpenResult::Unknown;
        return ready ? host::OpenResult::Opened : host::OpenResult::NotYet;
    };
    host::InputScriptPlayer player(script("open campaign 2; tap Screen/menu/ok"), opener);
    player.start();
    pumpFor(1.f, 0.1f);
    EXPECT_GT(asked, 1);
    EXPECT_TRUE(events_.empty()) << "the tap waits for the window";
    ready = true;
    pump(3);
    EXPECT_EQ(events_, std::vector<std::string>{"ok"});
    EXPECT_TRUE(player.finished());
    EXPECT_FALSE(player.failed());

    struct Case {
        const char* script;
        bool withOpener;
        const char* log;
    } cases[] = {
        {"open campaign 0.5; tap Screen/menu/ok", true, "line 1: campaign could not be opened within 0.5 s"},
        {"open arena; tap Screen/menu/ok", true, "line 1: no window arena to open"},
        {"open campaign; tap Screen/menu/ok", false, "line 1: no window campaign to open"},
    };
    ready = false;
    for (const auto& c : cases) {
        events_.clear();
        engine::LogCapture log;
        host::InputScriptPlayer failing(script(c.script), c.withOpener ? host::WindowOpener(opener) : nullptr);
        failing.start();
        pumpFor(1.f, 0.1f);
        EXPECT_TRUE(failing.failed()) << c.script;
        EXPECT_TRUE(events_.empty()) << c.script;
        EXPECT_TRUE(log.contains(c.log)) << log.joined();
    }
}

// A layer takes the screen's size whatever it shows; a layer that is a
// button (the hub's) shows its icon around its position, and its tap goes
// to the middle of what its visible children show. A layer without
// children is tapped in its middle.
TEST_F(InputScriptPlayTest, ATapOnALayerGoesToWhatItShows) {
    struct Recorder : engine::TargetedTouchDelegate {
        std::vector<engine::Vec2> touches;
        bool ccTouchBegan(engine::Touch* touch, engine::Event*) override {
            touches.push_back(touch->getLocation());
            return false;
        }
    } recorder;
    director()->getTouchDispatcher()->addTargetedDelegate(&recorder, -1000, false);
    auto* button = engine::Layer::create();
    button->setName("icon");
    button->setPosition(engine::Vec2(200, 500));
    auto* picture = engine::Sprite::create();
    picture->setContentSize(engine::Size(80, 80));
    button->addChild(picture);
    auto* hidden = engine::Sprite::create();
    hidden->setContentSize(engine::Size(80, 80));
    hidden->setPosition(engine::Vec2(600, 0));
    hidden->setVisible(false);
    button->addChild(hidden);
    scene_->addChild(button);
    auto* bare = engine::Layer::create();
    bare->setName("bare");
    scene_->addChild(bare);

    host::InputScriptPlayer player(script("tap icon; tap bare"));
    player.start();
    pump(3);
    director()->getTouchDispatcher()->removeDelegate(&recorder);
    ASSERT_EQ(recorder.touches.size(), 2u);
    const engine::Size screen = bare->getContentSize();
    EXPECT_EQ(recorder.touches[0], engine::Vec2(200, 500)) << "the icon's middle, the hidden one left out";
    EXPECT_EQ(recorder.touches[1], engine::Vec2(screen.width / 2, screen.height / 2));
}

// `check-server` hands the game's checker a callback and waits for it: the
// differences it reports add up, and the script goes on either way; a check
// that cannot compare (-1), no answer within the bound, or no checker marks
// the run as failed to check.
TEST_F(InputScriptPlayTest, CheckServerWaitsForTheGamesComparison) {
    std::function<void(int)> pending;
    auto checker = [&](std::function<void(int)> done) { pending = std::move(done); };
    host::InputScriptPlayer player(script("check-server; tap Screen/menu/ok; check-server"), nullptr, checker);
    player.start();
    pumpFor(1.f, 0.1f);
    ASSERT_TRUE(pending);
    EXPECT_TRUE(events_.empty()) << "the tap waits for the comparison";
    std::exchange(pending, nullptr)(2);
    pump(3);
    EXPECT_EQ(events_, std::vector<std::string>{"ok"});
    ASSERT_TRUE(pending);
    std::exchange(pending, nullptr)(1);
    pump(2);
    EXPECT_TRUE(player.finished());
    EXPECT_FALSE(player.failed());
    EXPECT_EQ(player.checksRun(), 2);
    EXPECT_EQ(player.serverDifferences(), 3);
    EXPECT_FALSE(player.checkFailed());

    struct Case {
        const char* name;
        host::ServerChecker checker;
        const char* log;
    } cases[] = {
        {"cannot compare", [](std::function<void(int)> done) { done(-1); }, "@@ INPUT: check-server"},
        {"no answer", [](std::function<void(int)>) {}, "line 1: the server check did not end within 0.5 s"},
        {"no checker", nullptr, "line 1: the game cannot check the server"},
    };
    for (const auto& c : cases) {
        events_.clear();
        engine::LogCapture log;
        host::InputScriptPlayer failing(script("check-server 0.5; tap Screen/menu/ok"), nullptr, c.checker);
        failing.start();
        pumpFor(1.f, 0.1f);
        EXPECT_TRUE(failing.checkFailed()) << c.name;
        EXPECT_EQ(failing.serverDifferences(), 0) << c.name;
        EXPECT_EQ(events_, std::vector<std::string>{"ok"}) << c.name << ": the script goes on";
        EXPECT_TRUE(log.contains(c.log)) << c.name << "\n" << log.joined();
    }
}

// `clock SECONDS` hands the seconds to the host's clock mover and lets the
// game see the later clock on a frame before the next command; a mover that
// fails, or none, ends the script.
TEST_F(InputScriptPlayTest, ClockMovesTheClocksOnBeforeTheNextCommand) {
    std::vector<long> moves;
    bool moving = true;
    auto mover = [&](long seconds, std::function<void(bool)> done) {
        moves.push_back(seconds);
        done(moving);
    };
    host::InputScriptPlayer player(script("clock 3600; clock 60; tap Screen/menu/ok"), nullptr, nullptr, mover);
    player.start();
    pump(1);
    EXPECT_EQ(moves, std::vector<long>{3600});
    EXPECT_TRUE(events_.empty()) << "the tap comes on a later frame";
    pump(3);
    EXPECT_EQ(moves, (std::vector<long>{3600, 60}));
    EXPECT_EQ(events_, std::vector<std::string>{"ok"});
    EXPECT_FALSE(player.failed());

    moving = false;
    for (bool withMover : {true, false}) {
        events_.clear();
        engine::LogCapture log;
        host::InputScriptPlayer failing(script("clock 600; tap Screen/menu/ok"), nullptr, nullptr,
                                        withMover ? host::ClockMover(mover) : nullptr);
        failing.start();
        pump(3);
        EXPECT_TRUE(failing.failed());
        EXPECT_TRUE(events_.empty());
        EXPECT_TRUE(log.contains("line 1: the clock could not be moved on 600 s")) << log.joined();
    }
}

// A move answered on a later frame (the server's clock moves over HTTP) holds
// the script until its answer; one never answered ends the script once its
// bound has passed in frame time.
TEST_F(InputScriptPlayTest, ClockWaitsForTheMoveToBeAnswered) {
    std::function<void(bool)> answer;
    auto later = [&](long, std::function<void(bool)> done) { answer = std::move(done); };
    host::InputScriptPlayer player(script("clock 60; tap Screen/menu/ok"), nullptr, nullptr, later);
    player.start();
    pump(5);
    ASSERT_TRUE(answer);
    EXPECT_TRUE(events_.empty()) << "the tap waits for the move";
    answer(true);
    pump(3);
    EXPECT_EQ(events_, std::vector<std::string>{"ok"});
    EXPECT_FALSE(player.failed());

    events_.clear();
    answer = nullptr;
    engine::LogCapture log;
    host::InputScriptPlayer silent(script("clock 60; tap Screen/menu/ok"), nullptr, nullptr, later);
    silent.start();
    pump(static_cast<int>(host::kClockMoveSeconds * 60) + 10);
    EXPECT_TRUE(silent.failed());
    EXPECT_TRUE(events_.empty());
    EXPECT_TRUE(log.contains("line 1: the clock could not be moved on 60 s")) << log.joined();
    answer(true);  // an answer after the script ended touches nothing
    pump(2);
    EXPECT_TRUE(events_.empty());
}

// `type TEXT` types into the box a tap opened the keyboard of, as written
// (inner spaces kept, up to a ';' or '#'), and closes the keyboard; with no
// box being edited the script ends.
TEST_F(InputScriptPlayTest, TypeFillsTheBoxBeingEdited) {
    auto* box = engine::EditBox::create(engine::Size(300, 50), engine::Scale9Sprite::create());
    box->setName("box");
    box->setPosition(engine::Vec2(600, 400));
    scene_->addChild(box);
    host::InputScriptPlayer player(script("tap box; type  Shall we  fight tonight? ; tap Screen/menu/ok"));
    player.start();
    pump(4);
    EXPECT_EQ(box->getText(), "Shall we  fight tonight?");
    EXPECT_FALSE(box->isEditing()) << "the keyboard is closed";
    EXPECT_EQ(events_, std::vector<std::string>{"ok"});
    EXPECT_FALSE(player.failed());

    engine::LogCapture log;
    host::InputScriptPlayer failing(script("type more; tap Screen/menu/ok"));
    failing.start();
    pump(3);
    EXPECT_TRUE(failing.failed());
    EXPECT_EQ(box->getText(), "Shall we  fight tonight?");
    EXPECT_TRUE(log.contains("line 1: no text box is being edited to type in")) << log.joined();
}

}  // namespace
