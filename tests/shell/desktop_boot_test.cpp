// Booting the game the way hollin-desktop does, on the sample assets: the
// desktop host's engine set-up, the renderer's initialisation entry and a
// second of frames. The common atlas set (with the variant of the chosen
// language) and the text table of that language must be in place.
#include <gtest/gtest.h>

#include <cstdlib>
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
#include "newBattle/CLayerBattleEndRewardShow.h"
#include "newBattle/NewBattleData.h"
#include "newBattle/NewBattleLayer.h"
#include "shell/WindowManager.h"
#include "support/CaseNames.h"
#include "support/EngineFixture.h"
#include "support/GameReset.h"
#include "support/PumpUntil.h"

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
// default run) the first guide's pages, the tutorial battle played by its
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
    devserver::GameState state;
    std::string error;
    ASSERT_TRUE(devserver::loadScenario(HOLLIN_ASSET_DIR "/scenarios/new-guest.json", state, &error)) << error;
    ASSERT_NE(state.fixedNow, 0) << "the scenario fixes the server clock";
    const int64_t secondsOfDay = (state.fixedNow + 8 * 3600) % 86400;  // server time is UTC+8
    EXPECT_GT(std::abs(secondsOfDay - 5 * 3600), 3600) << "an hour or more away from the 05:00 reset";
    state.tables = devserver::loadBattleTables(HOLLIN_ASSET_DIR "/Data", &error);
    devserver::Server server(std::move(state));
    ASSERT_TRUE(server.start(0));

    host::HostConfig config;
    config.assetDir = HOLLIN_ASSET_DIR;
    config.writableDir = writableDir_;
    config.realTime = false;
    host::bootEngine(config);
    const std::string base = "http://127.0.0.1:" + std::to_string(server.port()) + "/";
    ASSERT_TRUE(engine::FileUtils::writeFileAtomically(
        writableDir_ + "Update/server.xml",
        "<servers><server server_id=\"1\" name=\"Local\" ip=\"127.0.0.1\" indexURL=\"" + base + "\" checkVerURL=\"" +
            base + "version?ver=\" downloadURL=\"" + base + "download/\" status=\"1\"/></servers>"));
    std::string script;
    ASSERT_TRUE(engine::FileUtils::readFile(std::string(HOLLIN_ASSET_DIR "/scenarios/") + run.script, script));
    std::vector<host::InputCommand> commands;
    ASSERT_TRUE(host::parseInputScript(script, commands, &error)) << error;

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
    // A battle on screen is never left waiting for an answer that will not come.
    if (NewBattleLayer::hasInstance() && NewBattleLayer::getInstance()->isRunning())
        EXPECT_FALSE(NewBattleLayer::getInstance()->getBattleState() == LS_WAIT_SERVER &&
                     NewWeb::getInstance()->pendingCount() == 0)
            << "the battle waits for an answer that will not come";
    if (run.battle) {
        // The tutorial battle reached its end screen; the script ends in the
        // next guide's battle, which the server created from the new lord's
        // legion and whose first round it fought.
        EXPECT_TRUE(log.contains("@@ MPA  : Attack String: 6#12#")) << "the tutorial's last turn";
        EXPECT_EQ(server.requestsTo("user/creatbattle_pve1").size(), 1u);
        EXPECT_EQ(server.requestsTo("user/battle_pve1").size(), 1u);
        EXPECT_EQ(NewBattleData::getInstance()->getBattleId(), 10101);
        const BattleUnit player = NewBattleLayer::getInstance()->getBattleUnit(BattleUnitLocation_Player);
        ASSERT_NE(player.getCharacter(), nullptr) << "the player's army is on the field";
        EXPECT_EQ(player.getCharacter()->getUnitId(), 110001);
        // What the tutorial's end screen booked, the server booked too.
        std::string money;
        server.withState([&](devserver::GameState& s) {
            for (auto& [id, account] : s.accounts) money = account.profile["money"];
        });
        EXPECT_EQ(money, std::to_string(DB_User::GetData()->getMoney()));
    }
    host::stopTransfers();
    server.stop();
}

INSTANTIATE_TEST_SUITE_P(Scripts, WholeRunTest,
                         ::testing::Values(WholeRun{"Login", "new-guest.input", false},
                                           WholeRun{"TutorialBattle", "tutorial-battle.input", true}),
                         testsupport::caseNames(&WholeRun::name));

}  // namespace
