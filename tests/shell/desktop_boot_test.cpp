// Booting the game the way hollin-desktop does, on the sample assets: the
// desktop host's engine set-up, the renderer's initialisation entry and a
// second of frames. The common atlas set (with the variant of the chosen
// language) and the text table of that language must be in place. Then the
// whole runs of scripts/run against the local game server, and the same runs
// in the desktop host's fast mode.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "core/Battle.h"
#include "core/DevServer.h"
#include "core/GameState.h"
#include "engine/inspect/Inspect.h"
#include "host/HostLoop.h"
#include "host/InputScript.h"
#include "app/AppDelegate.h"
#include "base/CLanguage.h"
#include "shell/GameScene.h"
#include "base/ResourceManager.h"
#include "model/DB_User.h"
#include "model/NewWeb.h"
#include "newBattle/BattleSKPlayerSprite.h"
#include "newBattle/NewBattleData.h"
#include "newBattle/NewBattleLayer.h"
#include "shell/WindowManager.h"
#include "support/CaseNames.h"
#include "support/EngineFixture.h"
#include "support/GameReset.h"
#include "support/PumpUntil.h"
#include "WholeRunSetup.h"

namespace {

class DesktopBootTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        testsupport::resetGame();
    }
    void TearDown() override {
        engine::platform::setSystemLanguage("");
        EngineTest::TearDown();
    }
};

TEST_F(DesktopBootTest, SampleAssetsBootInTheChosenLanguage) {
    struct Case {
        const char* stored;         // "UserLanguage"
        const char* code;           // the language chosen
        const char* variantFolder;  // where the language's common frames come from
        const char* okText;         // what "确定" shows
    };
    const Case cases[] = {
        {"en", "en", "Common_en", "OK"},
        {"zh", "zh", "Common_zh", "确定"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        testsupport::resetGame();
        engine::SpriteFrameCache::getInstance()->removeSpriteFrames();
        engine::platform::setSystemLanguage("zh");
        engine::UserDefault::getInstance()->setStringForKey("UserLanguage", c.stored);

        host::HostConfig config;
        config.assetDir = HOLLIN_ASSET_DIR;
        config.writableDir = writableDir_;
        config.realTime = false;
        host::bootEngine(config);
        engine::LogCapture log;
        rendererInit(1136, 640);
        EXPECT_EQ(host::runFrames(config, 1.0), 30) << "frames of the game's 1/30 s interval";

        EXPECT_EQ(director()->getRunningScene(), GameScene::getInstance());
        EXPECT_EQ(WindowManager::Self()->getCurrentScene(), GAME_SCENE_LOADING);
        EXPECT_TRUE(
            log.contains("@@ LANGD - loadImg: " + std::string(HOLLIN_ASSET_DIR) + "/Common/PVR_Common_0.plist - 0"));

        // The common frames stay loaded beside the loading set.
        auto* frames = engine::SpriteFrameCache::getInstance();
        for (const char* name : {"wu_jiang_xin_an_niu_up.png", "huo_d_zhu_xing_1.png", "hand_Right.png"})
            EXPECT_NE(frames->spriteFrameByName(name), nullptr) << name;
        engine::SpriteFrame* variant = frames->spriteFrameByName("you_xiang_que_ding_zi.png");
        ASSERT_NE(variant, nullptr);
        EXPECT_NE(variant->getSourceFile().find(c.variantFolder), std::string::npos) << variant->getSourceFile();

        EXPECT_EQ(CLanguage::Self()->getCurrentLanguage(), c.code);
        EXPECT_EQ(ResourceManager::getInstance()->getLanguage(), c.code);
        EXPECT_EQ(CLanguage::Self()->getData("确定"), c.okText);
    }
}

// The whole runs of scripts/run, in this process: the local game server with
// the new-guest scenario, the game on the sample assets through the update
// check, the login screen and the guest's login into the main scene, and (the
// tutorial-battle run) the first guide's pages, the tutorial battle played by its
// script to its end, the hub again and the next guide's battle on the server
// with the new lord's legion. Every file, frame, font and skeleton it asks for
// is there: the log has no line of a file that could not be read or a frame
// that is missing, every unit has its figure, the script found every node it
// taps, and no battle waits for an answer that will not come. The scenario
// fixes the server's clock away from the daily 05:00 reset, so that a run
// does not depend on the hour it runs at.
struct WholeRun {
    const char* name;
    const char* script;  // under the scenarios folder
    bool battle;         // the script plays the tutorial battle and the next guide's battle
};

class WholeRunTest : public DesktopBootTest, public ::testing::WithParamInterface<WholeRun> {};

TEST_P(WholeRunTest, FindsEveryFileAndFrame) {
    const WholeRun& run = GetParam();
    shelltest::WholeRunSetup setup;
    ASSERT_TRUE(shelltest::prepareWholeRun("new-guest.json", run.script, writableDir_, false, setup));
    std::vector<host::InputCommand>& commands = setup.commands;

    engine::LogCapture log;
    rendererInit(1136, 640);
    host::InputScriptPlayer input(std::move(commands));
    input.start();
    // The update package is fetched on a worker of its own: frames go on
    // until the guest's profile has arrived, the script has ended and every
    // request is answered, then eight more seconds follow. Each frame's
    // transfers are answered before the next frame, so the script's waits
    // in game time do not depend on how fast this machine answers.
    const float frame = 1.f / 30.f;
    ASSERT_TRUE(testsupport::pumpUntil(
        [&] {
            EXPECT_TRUE(testsupport::tickAndAnswer(frame));
            return input.finished() && DB_User::GetData()->getUserID() != 0 &&
                   NewWeb::getInstance()->pendingCount() == 0;
        },
        240.0, 0.f))
        << log.joined();
    EXPECT_FALSE(input.failed()) << log.joined();
    for (int i = 0; i < 240; ++i) director()->tick(frame);

    std::vector<std::string> missing;
    for (const std::string& line : log.lines()) {
        for (const char* mark :
             {"cannot read", "not found", "cannot load", "no frame", "cannot be built", "No figure"}) {
            if (line.find(mark) != std::string::npos) {
                missing.push_back(line);
                break;
            }
        }
    }
    EXPECT_TRUE(missing.empty()) << ::testing::PrintToString(missing);
    // The XML reader loads each file once in the run: the texts at the launch
    // (the language's search path finds the file the launch read), the
    // loading tips at the first loading page. Only the server list is read
    // again, once the update package is installed.
    std::map<std::string, int> loads;
    const std::string loading = "@@ LANGD: XML Loader - Loading ";
    for (const std::string& line : log.lines())
        if (line.rfind(loading, 0) == 0) ++loads[line.substr(loading.size())];
    for (const auto& [file, times] : loads) {
        EXPECT_EQ(times, file.find("/server.xml") != std::string::npos ? 2 : 1) << file;
    }
    // A battle on screen is never left waiting for an answer that will not come.
    if (NewBattleLayer::hasInstance() && NewBattleLayer::getInstance()->isRunning()) {
        EXPECT_FALSE(NewBattleLayer::getInstance()->getBattleState() == LS_WAIT_SERVER &&
                     NewWeb::getInstance()->pendingCount() == 0)
            << "the battle waits for an answer that will not come";
    }
    if (run.battle) {
        // The tutorial battle reached its end screen; the script ends in the
        // next guide's battle, which the server created from the new lord's
        // legion and whose first round it fought.
        EXPECT_TRUE(log.contains("@@ MPA  : Attack String: 6#12#")) << "the tutorial's last turn";
        EXPECT_EQ(setup.server->requestsTo("user/creatbattle_pve1").size(), 1u);
        EXPECT_EQ(setup.server->requestsTo("user/battle_pve1").size(), 1u);
        EXPECT_EQ(NewBattleData::getInstance()->getBattleId(), 10101);
        const BattleUnit player = NewBattleLayer::getInstance()->getBattleUnit(BattleUnitLocation_Player);
        ASSERT_NE(player.getCharacter(), nullptr) << "the player's army is on the field";
        EXPECT_EQ(player.getCharacter()->getUnitId(), 110001);
        // What the tutorial's end screen booked, the server booked too.
        std::string money;
        setup.server->withState([&](devserver::GameState& s) {
            for (auto& [id, account] : s.accounts) money = account.profile["money"];
        });
        EXPECT_EQ(money, std::to_string(DB_User::GetData()->getMoney()));
    }
    host::stopTransfers();
    setup.server->stop();
}

INSTANTIATE_TEST_SUITE_P(Scripts, WholeRunTest,
                         ::testing::Values(WholeRun{"Login", "new-guest.input", false},
                                           WholeRun{"TutorialBattle", "tutorial-battle.input", true}),
                         testsupport::caseNames(&WholeRun::name));

// The desktop host's fast mode runs the whole game: frames follow each other
// at once, but every transfer in flight (the request layer's and the
// updater's own download) holds them to real time, so a run comes to the same
// end as in real time, with the same log apart from the times: the same
// requests, in the same order up to the login record (after it the game sends
// requests side by side, whose replies may arrive in either order, in real
// time as well, and so may the requests sent on their arrival), the same
// lines in any order and the same scene at the end.
enum class Pace { RealTime, Fast, AnsweredEachFrame };

// What a run leaves to compare.
struct RunLog {
    // The updater's steps and the requests, in order up to the login record, then sorted.
    std::vector<std::string> requests;
    std::vector<std::string> lines;  // every line, sorted
    std::string scene;               // the scene tree at the end
    int battle = 0;                  // the battle on the screen at the end, or 0
    long frames = 0;
};

struct FastCase {
    const char* name;
    const char* script;  // under the scenarios folder
    double seconds;      // game time the run lasts
    Pace reference;      // what the fast run is held to
};

void PrintTo(const FastCase& c, std::ostream* out) { *out << c.name; }

class FastModeTest : public DesktopBootTest, public ::testing::WithParamInterface<FastCase> {
protected:
    // One run from launch on a fresh server, a fresh writable folder and the
    // game's state reset, as hollin-desktop runs.
    RunLog run(Pace pace) {
        testsupport::resetEngine();
        const std::string writable = testsupport::makeTempDir("fast");
        shelltest::WholeRunSetup setup;
        if (!shelltest::prepareWholeRun("new-guest.json", GetParam().script, writable, pace == Pace::RealTime, setup))
            return RunLog();
        const std::string& base = setup.base;
        host::HostConfig& config = setup.config;
        std::vector<host::InputCommand>& commands = setup.commands;
        RunLog out;
        {
            engine::LogCapture log;
            rendererInit(1136, 640);
            host::InputScriptPlayer input(std::move(commands));
            input.start();
            if (pace == Pace::AnsweredEachFrame) {
                // Each frame's transfers answered before the next frame, as a
                // server that answers within a frame does in real time.
                const float frame = 1.f / 30.f;
                for (double t = 0; t + 1e-9 < GetParam().seconds; t += frame) {
                    EXPECT_TRUE(testsupport::tickAndAnswer(frame));
                    ++out.frames;
                }
            } else {
                out.frames = host::runFrames(config, GetParam().seconds);
            }
            EXPECT_FALSE(input.failed()) << log.joined();
            if (NewBattleLayer::hasInstance() && NewBattleLayer::getInstance()->isRunning())
                out.battle = NewBattleData::getInstance()->getBattleId();
            // Where an animation stands at the end (a place, an opacity, a
            // frame of a frame animation) depends on the frame a reply came
            // in, which the wall clock decides in real time too.
            out.scene = std::regex_replace(engine::dumpTree(director()->getRunningScene()),
                                           std::regex(" (pos=\\([^)]*\\)|opacity=[0-9]+)"), "");
            out.scene = std::regex_replace(out.scene, std::regex("_[0-9]+\\.png\""), "_<n>.png\"");
            // The times: the server's clock in keys and records, the port and
            // the folder of this run.
            const std::regex times("\\b1[0-9]{9}\\b");
            for (std::string line : log.lines()) {
                line = std::regex_replace(line, times, "<time>");
                for (const std::string& varying : {base, writable}) {
                    for (size_t at = line.find(varying); at != std::string::npos; at = line.find(varying, at))
                        line.replace(at, varying.size(), "<run>/");
                }
                // "@@ HTTPD: <path> - <parameters>" when a request is sent.
                if (line.rfind("@@ HTTPD: ", 0) == 0 && line.find(" - ") != std::string::npos &&
                    line.rfind("@@ HTTPD: Web Error Callback", 0) != 0)
                    out.requests.push_back(line.substr(0, line.find(" - ")));
                if (line.rfind("@@ UPDAT: ", 0) == 0) out.requests.push_back(line);
                out.lines.push_back(line);
            }
        }
        auto record = std::find(out.requests.begin(), out.requests.end(), "@@ HTTPD: User/GetInfo");
        if (record != out.requests.end()) std::sort(record + 1, out.requests.end());
        std::sort(out.lines.begin(), out.lines.end());
        EXPECT_NE(DB_User::GetData()->getUserID(), 0) << "the guest logged in\n"
                                                      << ::testing::PrintToString(out.requests);
        host::stopTransfers();
        setup.server->stop();
        testsupport::resetEngine();
        std::error_code ec;
        std::filesystem::remove_all(writable, ec);
        return out;
    }
};

TEST_P(FastModeTest, EndsAsTheRunInRealTimeEnds) {
    const RunLog reference = run(GetParam().reference);
    const RunLog fast = run(Pace::Fast);
    ASSERT_FALSE(reference.requests.empty());
    EXPECT_EQ(fast.frames, reference.frames);
    EXPECT_EQ(fast.requests, reference.requests);
    EXPECT_EQ(fast.lines, reference.lines);
    EXPECT_EQ(fast.scene, reference.scene);
    EXPECT_EQ(fast.battle, reference.battle);
    // The tutorial battle's script ends in the next guide's battle.
    if (std::string(GetParam().name) == "TutorialBattle") {
        EXPECT_EQ(fast.battle, 10101);
    }
}

// The login is short enough to run in real time. The tutorial battle's
// script lasts over three minutes of game time: its fast run is held to a
// run whose every frame is answered before the next, which is what real time
// is when the server answers within a frame.
INSTANTIATE_TEST_SUITE_P(Runs, FastModeTest,
                         ::testing::Values(FastCase{"Login", "new-guest.input", 4.0, Pace::RealTime},
                                           FastCase{"TutorialBattle", "tutorial-battle.input", 200.0,
                                                    Pace::AnsweredEachFrame}),
                         testsupport::caseNames(&FastCase::name));

}  // namespace
