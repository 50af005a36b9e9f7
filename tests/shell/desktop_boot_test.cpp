// Booting the game the way hollin-desktop does, on the sample assets: the
// desktop host's engine set-up, the renderer's initialisation entry and a
// second of frames. The common atlas set (with the variant of the chosen
// language) and the text table of that language must be in place.
#include <gtest/gtest.h>

#include <string>

#include "host/HostLoop.h"
#include "app/AppDelegate.h"
#include "base/CLanguage.h"
#include "shell/GameScene.h"
#include "base/ResourceManager.h"
#include "shell/WindowManager.h"
#include "support/EngineFixture.h"
#include "support/GameReset.h"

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
        EXPECT_TRUE(log.contains("@@ LANGD - loadImg: " + std::string(HOLLIN_ASSET_DIR) +
                                 "/Common/PVR_Common_0.plist - 0"));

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

}  // namespace
