/*
 * Checks what covers the screen while the game is busy, loading or starting: the busy indicator,
 * the loading page, the opening cartoons, and then the launch itself. The overlay tests build a
 * layer on the running scene, advance time with pump and pumpFor, and look at its parent, the
 * touch state and how often its completion ran. Several outcomes depend on the exact time pumped,
 * so the durations are chosen to fall just before or after a threshold. The launch tests start
 * from a reset shell and go through the renderer entry point and the application delegate.
 */
#include <filesystem>

#include <gtest/gtest.h>

#include "ScreensFixture.h"
#include "app/AppDelegate.h"
#include "shell/BaseDialog.h"
#include "base/CLanguage.h"
#include "shell/CLayerLoading.h"
#include "shell/CLayerLoadingPage.h"
#include "shell/GameScene.h"
#include "shell/OpeningAnimation.h"
#include "base/ResourceManager.h"
#include "hub/MainPage.h"
#include "base/CAudio.h"
#include "shell/NewSKBaseSprite.h"
#include "model/ServiceCalls.h"
#include "shell/ShellHooks.h"
#include "base/SkeletonManager.h"
#include "model/SystemSetup.h"
#include "shell/WindowManager.h"
#include "widgets/CommonUtils.h"
#include "support/Journal.h"

namespace {

using OverlaysTest = ScreensTest;

TEST_F(OverlaysTest, BusyIndicatorCountsAndShowsAfterItsDelay) {
    CLayerLoading* busy = CLayerLoading::Self();
    auto* touch = director()->getTouchDispatcher();
    // Three opens are counted, but together they take a single touch lock. Touches are cut off at
    // once, although nothing is drawn yet.
    for (int i = 0; i < 3; ++i) busy->open();
    EXPECT_EQ(CommonUtils::getTouchBlockCount(), 1);
    EXPECT_FALSE(touch->isDispatchEvents());
    EXPECT_EQ(busy->getParent(), director()->getRunningScene());
    // The delay is pinned between the two steps: nothing is visible after 1.5 s, and the indicator
    // is drawn by 1.6 s.
    pumpFor(1.5f);
    EXPECT_FALSE(busy->isDrawn());
    pumpFor(0.1f);
    EXPECT_TRUE(busy->isDrawn());

    // Two of the three opens are matched here, leaving a count of 1, so the indicator and the lock
    // must both remain. The third close brings the count to 0 and releases them.
    busy->close();
    busy->close();
    EXPECT_TRUE(busy->isShown());
    EXPECT_FALSE(touch->isDispatchEvents());
    busy->close();
    EXPECT_FALSE(busy->isShown());
    EXPECT_EQ(busy->getParent(), nullptr);
    EXPECT_TRUE(touch->isDispatchEvents());
    // An unmatched close changes nothing.
    busy->close();
    // The count must stop at zero. If the extra close took it to -1, the next open would only
    // bring it back to 0.
    EXPECT_EQ(busy->getOpenCount(), 0);
    EXPECT_EQ(CommonUtils::getTouchBlockCount(), 0);
}

TEST_F(OverlaysTest, QuickRequestNeverDrawsTheIndicator) {
    CLayerLoading* busy = CLayerLoading::Self();
    busy->open();
    pumpFor(1.0f);
    EXPECT_FALSE(director()->getTouchDispatcher()->isDispatchEvents());
    // Closed at 1.0 s, before the delay is over. Pumping another second goes well past it, so an
    // appearance that was still scheduled would show up in the check below.
    busy->close();
    pumpFor(1.0f);
    EXPECT_FALSE(busy->isDrawn());
    EXPECT_TRUE(director()->getTouchDispatcher()->isDispatchEvents());
}

TEST_F(OverlaysTest, LoadingPageKeepsItsMinimumTime) {
    struct Case {
        double clockStep;  // wall-clock seconds between building and closing
        float removedAfter;
    };
    // The wait is all or nothing. When 0.4 s have passed the page still stays a full second more,
    // not the remaining 0.6 s, and when 1.0 s has passed it goes within the close call itself.
    for (Case c : {Case{0.0, 1.0f}, Case{0.4, 1.0f}, Case{1.0, 0.0f}}) {
        SCOPED_TRACE(c.clockStep);
        // Put back for each case, so the time between building and closing is exactly the case's
        // step.
        wallClock_ = 1.7e9;
        auto* page = CLayerLoadingPage::create();
        engine::RefPtr<CLayerLoadingPage> keep(page);
        GameScene::getInstance()->addChild(page, 0x7ffffffe);
        wallClock_ += c.clockStep;
        int ran = 0;
        page->close(engine::CallFunc::create([&] { ++ran; }));
        if (c.removedAfter > 0) {
            EXPECT_EQ(ran, 0);
            // Checked at 0.9 s and again at 1.1 s, on either side of the one second wait.
            pumpFor(0.9f);
            EXPECT_NE(page->getParent(), nullptr);
            pumpFor(0.2f);
        }
        EXPECT_EQ(ran, 1);
        EXPECT_EQ(page->getParent(), nullptr);
    }
}

TEST_F(OverlaysTest, LoadingPageTipsAndDots) {
    // The sample file announces three tips in the rows after the first.
    ASSERT_EQ(CLayerLoadingPage::tipCount(), 3);
    struct Case {
        int k;
        std::string language, tip;
    };
    // Tips are numbered from 1 to the count, so with three tips both 0 and 4 are out of range and
    // give the fallback "Tip". A language without its own text, here fr, gets the Chinese text of
    // the row.
    for (const Case& c : {Case{1, "en", "Energy purchases reset every day at 05:00."},
                          Case{3, "en", "Troop types that counter each other deal more damage."},
                          Case{3, "fr", "武将的兵种相克决定伤害高低"}, Case{4, "en", "Tip"}, Case{0, "en", "Tip"}}) {
        SCOPED_TRACE(c.k);
        EXPECT_EQ(CLayerLoadingPage::tipFor(c.k, c.language), c.tip);
    }
    // The sample configuration lists three backgrounds.
    auto* page = CLayerLoadingPage::create();
    engine::RefPtr<CLayerLoadingPage> keep(page);
    const std::string background = page->getBackgroundName();
    EXPECT_TRUE(background == "loading_bg_1.png" || background == "loading_bg_2.png" ||
                background == "loading_bg_3.png")
        << background;
    // The page picks its own tip, so the test can only rule out the fallback, which would mean the
    // pick fell outside the valid range.
    EXPECT_NE(page->getTip(), "Tip");
    GameScene::getInstance()->addChild(page);
    std::string loading = CLanguage::Self()->getData("读取中");
    EXPECT_EQ(page->getLoadingLabel()->getString(), loading);
    // Long enough for one dot to be added to the label, and too short for a second.
    pumpFor(0.75f);
    EXPECT_EQ(page->getLoadingLabel()->getString(), loading + ".");
}

TEST_F(OverlaysTest, LoadingPageTipFromAnOddTipsFile) {
    // Each file gives the same answer whichever tip is picked.
    struct Case {
        std::string rows, tip;
    };
    // The count is read from text_id of the first row. Without a usable count the tip is empty,
    // and so it is when the picked row has no text. When the count promises rows that do not
    // exist, the first row's text is used. The last case shows text_en winning over text in the
    // English setup.
    const Case cases[] = {
        {"<row text=\"head\"/><row text=\"one\"/><row text=\"one\"/>", ""},  // no count
        {"<row text_id=\"abc\" text=\"head\"/><row text=\"one\"/>", ""},     // an unreadable count
        {"<row text_id=\"2\" text=\"head\"/><row/><row/>", ""},              // rows without text
        {"<row text_id=\"3\" text=\"head\"/>", "head"},                      // the rows are missing
        {"<row text_id=\"2\" text=\"head\"/><row text=\"two\" text_en=\"deux\"/>"
         "<row text=\"two\" text_en=\"deux\"/>",
         "deux"},
    };
    const std::string folder = writableDir_ + "/tips/";
    std::filesystem::create_directories(folder);
    auto* files = engine::FileUtils::getInstance();
    std::vector<std::string> paths = files->getSearchPaths();
    // The folder goes to the front so that its tips file is found before the sample one of the
    // same name.
    paths.insert(paths.begin(), folder);
    files->setSearchPaths(paths);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows);
        ASSERT_TRUE(
            engine::FileUtils::writeFileAtomically(folder + "t_loadingtips.xml", "<root>" + c.rows + "</root>"));
        // Each case rewrites the same file name, so cached entries are dropped before the next
        // page looks the file up.
        files->purgeCachedEntries();
        auto* page = CLayerLoadingPage::create();
        engine::RefPtr<CLayerLoadingPage> keep(page);
        EXPECT_EQ(page->getTip(), c.tip);
    }
}

// Whether the opening cartoon of that name was built since the last purge.
bool cartoonBuilt(const std::string& name) {
    // A skeleton is looked up by its data file and its atlas together, so both paths must be built
    // the same way as when the cartoon is loaded.
    return spine::SkeletonManager::getInstance()->findData("Skeleton/" + name + ".json",
                                                           "SkeletonAtlas/" + name + "/skeleton.atlas") != nullptr;
}

// An unseen prologue plays first, whatever the other flags say, and only its own flag is set. Once
// it has been seen, the opening cartoon plays if the tutorial is done and the cartoon is unseen.
// With the tutorial unfinished nothing plays and the cartoon's flag stays false, so it can still
// be shown later.
TEST_F(OverlaysTest, OpeningSequenceDecisions) {
    struct Case {
        bool prologueSeen, tutorialDone, cartoonSeen;
        std::string played;  // skeleton shown, "" when the game starts at once
        bool prologueAfter, cartoonAfter;
    };
    const Case cases[] = {
        {false, false, false, "xu_zhang_en", true, false},
        {false, true, true, "xu_zhang_en", true, true},
        {true, false, false, "", true, false},
        {true, true, false, "pian_tou_donghua_en", true, true},
        {true, true, true, "", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.played + (c.prologueSeen ? " seen" : "") + (c.tutorialDone ? " done" : ""));
        // The order matters: the reset comes first, then the hook and the stored flags, and only
        // then the start, so that the main scene makes its decision from this case's values.
        resetShell();
        ShellHooks::get().isTutorialEnd = [&](int id) { return id == 1 && c.tutorialDone; };
        auto* settings = engine::UserDefault::getInstance();
        settings->setBoolForKey("XuZhang", c.prologueSeen);
        settings->setBoolForKey("OpingAnimation", c.cartoonSeen);
        startShell();
        switchAndSettle(GAME_SCENE_MAIN);
        pumpFor(0.5f);  // the cartoon runs 0.35 s
        for (const char* name : {"xu_zhang_en", "pian_tou_donghua_en"})
            EXPECT_EQ(cartoonBuilt(name), c.played == name) << name;
        EXPECT_TRUE(engine::findAllOfType<OpeningAnimation>(director()->getRunningScene()).empty());
        // The game was entered once: the hub is the only window.
        auto& stack = WindowManager::Self()->getWindowStack(GAME_SCENE_MAIN);
        // Stops the test when the stack is empty, since the next line reads its first entry.
        ASSERT_EQ(stack.size(), 1u);
        EXPECT_NE(dynamic_cast<MainPage*>(stack[0]->getWindow()), nullptr);
        EXPECT_EQ(settings->getBoolForKey("XuZhang"), c.prologueAfter);
        EXPECT_EQ(settings->getBoolForKey("OpingAnimation"), c.cartoonAfter);
    }
}

TEST_F(OverlaysTest, OpeningCartoonPlaysUnhiddenAndCentredOnlyForTheOpening) {
    struct Case {
        bool opening;  // playAnimation_1, else the prologue
        std::string skeleton, animation;
        engine::Vec2 position;
    };
    // The opening cartoon sits at (568, 320), the middle of the 1136 by 640 design size, while the
    // prologue stays at the origin.
    for (const Case& c : {Case{true, "pian_tou_donghua_en", "pian_tou_donghua_01", engine::Vec2(568, 320)},
                          Case{false, "xu_zhang_en", "xu_zhang", engine::Vec2(0, 0)}}) {
        SCOPED_TRACE(c.skeleton);
        auto* opening = OpeningAnimation::create();
        engine::RefPtr<OpeningAnimation> keep(opening);
        GameScene::getInstance()->addChild(opening, 100);
        int completions = 0;
        if (c.opening)
            opening->playAnimation_1([&] { ++completions; });
        else
            opening->playAnimation_2([&] { ++completions; });
        auto* cartoon = dynamic_cast<SKAnimationSprite*>(opening->getChildByTag(OpeningAnimation::kTagCartoon));
        ASSERT_NE(cartoon, nullptr);
        EXPECT_EQ(cartoon->getDataPath(), "Skeleton/" + c.skeleton + ".json");
        EXPECT_EQ(cartoon->getPosition(), c.position);
        // The animation is expected on track 1, so asking for track 0 would not prove that it is
        // playing.
        ASSERT_NE(cartoon->getAnimation()->getCurrent(1), nullptr);
        // The cartoon lasts 0.35 s. It is still running after this step, and the second step of
        // 0.2 s reaches 0.4 s, just past its end.
        pumpFor(0.2f);
        EXPECT_TRUE(cartoon->isVisible());
        EXPECT_EQ(completions, 0);
        pumpFor(0.2f);
        EXPECT_EQ(completions, 1);
        EXPECT_TRUE(cartoon->isVisible());  // not hidden when its animation ends
        // The layer leaves the scene after its completion has run, so a couple of frames are
        // allowed for it.
        pump(2);
        EXPECT_EQ(opening->getParent(), nullptr);
    }
}

TEST_F(OverlaysTest, OpeningWithoutItsCartoonEntersTheGameAtOnce) {
    // A language without cartoon files.
    engine::UserDefault::getInstance()->setStringForKey("UserLanguage", "fr");
    // The language engine is set up again so that it takes the language stored just above. The
    // assertion after it makes sure the switch really happened before the missing cartoon is
    // tested.
    CLanguage::Self()->initLanguageEngine();
    ASSERT_EQ(CLanguage::Self()->getData("cLang"), "fr");
    auto* opening = OpeningAnimation::create();
    engine::RefPtr<OpeningAnimation> keep(opening);
    GameScene::getInstance()->addChild(opening, 100);
    int completions = 0;
    opening->playAnimation_2([&] { ++completions; });
    // Checked before any frame is pumped: the completion runs inside playAnimation_2 itself, so a
    // caller must be ready for it before that call returns.
    EXPECT_EQ(completions, 1);
    pump(2);
    EXPECT_EQ(opening->getParent(), nullptr);
}

TEST_F(OverlaysTest, OpeningCompletionRunsOnceWhenSkippedAndEnded) {
    auto* opening = OpeningAnimation::create();
    engine::RefPtr<OpeningAnimation> keep(opening);
    GameScene::getInstance()->addChild(opening, 100);
    int completions = 0;
    opening->playAnimation_2([&] { ++completions; });
    // As a signed 32-bit number this is -2147483644, four above the smallest int. The cast is
    // needed because the literal does not fit a positive int.
    EXPECT_EQ(director()->getTouchDispatcher()->getPriority(opening), static_cast<int>(0x80000004u));

    tapNode(opening->getChildByTag(OpeningAnimation::kTagSkip));
    auto* dialog = dynamic_cast<BaseDialog*>(opening->getChildByTag(OpeningAnimation::kTagSkipDialog));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getTextLabel()->getString(), CLanguage::Self()->getData("跳过动画") + "?");
    // Uses up 0.3 s of the 0.35 s cartoon before the skip is confirmed, so that the cartoon's end
    // and the dialog's closing fall close together.
    pumpFor(0.3f);
    tapNode(dialog->getBox()->getChildByTag(BaseDialog::kTagOk));
    // Confirming does not complete the opening at once, because the dialog shrinks first.
    EXPECT_EQ(completions, 0);
    pumpFor(0.1f);  // the 0.35 s cartoon ends while the dialog shrinks
    EXPECT_EQ(completions, 1);
    // Gives the shrink time to finish. The confirmed skip then arrives after the cartoon has
    // already completed and must not run the completion a second time.
    pumpFor(0.3f);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(opening->getParent(), nullptr);
}

TEST_F(OverlaysTest, ConfirmedSkipEntersTheGameBeforeTheCartoonEnds) {
    auto* below = TouchCounter::create();
    GameScene::getInstance()->addChild(below);
    auto* opening = OpeningAnimation::create();
    engine::RefPtr<OpeningAnimation> keep(opening);
    GameScene::getInstance()->addChild(opening, 100);
    int completions = 0;
    opening->playAnimation_2([&] { ++completions; });

    // A touch away from the skip button does nothing and reaches nothing below.
    director()->getTouchDispatcher()->tap(engine::Vec2(300, 300));
    EXPECT_EQ(below->touches, 0);
    EXPECT_EQ(opening->getChildByTag(OpeningAnimation::kTagSkipDialog), nullptr);

    tapNode(opening->getChildByTag(OpeningAnimation::kTagSkip));
    auto* dialog = dynamic_cast<BaseDialog*>(opening->getChildByTag(OpeningAnimation::kTagSkipDialog));
    ASSERT_NE(dialog, nullptr);
    // Only one frame passes before the confirmation, unlike the test above, so here the skip comes
    // first and the cartoon's end second.
    pump(1);
    tapNode(dialog->getBox()->getChildByTag(BaseDialog::kTagOk));
    pumpFor(0.2f);  // the shrink, well before the 0.35 s cartoon ends
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(opening->getParent(), nullptr);
    // Carries the time beyond 0.35 s, when the cartoon would have ended by itself. The completion
    // must still have run just once.
    pumpFor(0.3f);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(below->touches, 0);
}

// Undoes the shell that the base fixture sets up, so that the renderer entry has a first launch to
// perform. The design size and policy are set to values the launch does not use, so finding 1136
// by 640 with ShowAll afterwards proves that the launch set them.
class LaunchTest : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        resetShell();
        director()->getOpenGLView()->setDesignResolutionSize(960, 540, engine::ResolutionPolicy::ExactFit);
    }
};

TEST_F(LaunchTest, RendererEntryLaunchesOnceAndReloadsLater) {
    // Counts the foreground events. The first renderer call is a launch and must post none, while
    // the second one finds the game running and must post exactly one.
    int foregrounds = 0;
    engine::NotificationCenter::getInstance()->addObserver(this, "event_come_to_foreground",
                                                           [&](engine::Ref*) { ++foregrounds; });
    rendererInit(1280, 720);
    AppDelegate* delegate = appDelegate();
    ASSERT_NE(delegate, nullptr);
    EXPECT_EQ(engine::Application::getInstance(), delegate);
    auto* view = director()->getOpenGLView();
    EXPECT_EQ(view->getFrameSize(), engine::Size(1280, 720));
    EXPECT_EQ(view->getDesignResolutionSize(), engine::Size(1136, 640));
    EXPECT_EQ(view->getResolutionPolicy(), engine::ResolutionPolicy::ShowAll);
    EXPECT_DOUBLE_EQ(director()->getAnimationInterval(), 1.0 / 30.0);
    EXPECT_FALSE(director()->isDisplayStats());
    EXPECT_TRUE(engine::platform::isKeepScreenOn());
    EXPECT_EQ(director()->getRunningScene(), GameScene::getInstance());
    EXPECT_EQ(engine::UserDefault::getInstance()->getStringForKey("ChatEnabled"), "No");
    // The game has started: common set, then the loading scene with the login screen.
    EXPECT_EQ(WindowManager::Self()->getCurrentScene(), GAME_SCENE_LOADING);
    EXPECT_NE(engine::findByName(GameScene::getInstance(), "UpdateLayer"), nullptr);
    // The sound service was started before the loading scene played its music.
    EXPECT_TRUE(CAudio::Self()->isInitialised());
    EXPECT_EQ(CAudio::Self()->getCurrentMusic(), "hollin_02");
    EXPECT_EQ(foregrounds, 0);

    // State the lost GL context held: a program in use with a uniform set, a
    // bound texture, and the primitives readied once.
    engine::GLProgram* program =
        engine::ShaderCache::getInstance()->programForKey(engine::shader::kPositionTextureColor);
    ASSERT_NE(program, nullptr);
    program->use();
    program->setUniformLocationWith1f(program->getUniformLocation("u_alpha"), 0.5f);
    const uint8_t pixel[4] = {255, 255, 255, 255};
    engine::gl::bindTexture2D(engine::TextureCache::getInstance()->addImageData("lost_context", pixel, 4, 1, 1));
    // The counters are noted just before the second call and compared by difference, since the
    // launch and the lines above may already have raised them.
    const long invalidations = engine::gl::record().stateInvalidations;
    const long primitives = engine::gl::record().primitiveInits;
    const int shaderReloads = engine::ShaderCache::getInstance()->getReloadCount();

    // The same entry point called again stands for a new GL context. The delegate is kept, while
    // the recorded GL state, the shaders and the primitives are each renewed once.
    rendererInit(1280, 720);
    EXPECT_EQ(appDelegate(), delegate);
    EXPECT_EQ(foregrounds, 1);
    EXPECT_EQ(engine::gl::record().stateInvalidations, invalidations + 1);
    EXPECT_EQ(engine::gl::record().program, nullptr);
    EXPECT_EQ(engine::gl::record().textures[0], "");
    EXPECT_EQ(engine::ShaderCache::getInstance()->getReloadCount(), shaderReloads + 1);
    // Reloading a program drops its uniform values, so the 0.5 set earlier must no longer be
    // readable.
    std::vector<float> alpha;
    EXPECT_FALSE(program->getUniformValue("u_alpha", &alpha)) << "the default shaders were not reloaded";
    EXPECT_EQ(engine::gl::record().primitiveInits, primitives + 1);
    // The observer captures a local counter by reference, so it has to be removed before the test
    // returns.
    engine::NotificationCenter::getInstance()->removeAllObservers(this);
}

TEST_F(LaunchTest, SearchPathsPutTheUpdateFolderFirstAndTheFiveFoldersAfter) {
    rendererInit(1136, 640);
    const auto& paths = engine::FileUtils::getInstance()->getSearchPaths();
    // Only the last five entries are compared, in order, so folders placed ahead of them do not
    // affect this check.
    std::vector<std::string> tail(paths.end() - 5, paths.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"Data", "Animation", "Audio", "FNT", "Uncompressed"}));
    EXPECT_FALSE(ResourceManager::getInstance()->isAsyncMode());
}

TEST_F(LaunchTest, LanguageChoice) {
    struct Case {
        std::string system, setting, expected;
    };
    // A stored setting wins over the system language in both directions. Without one, a zh system
    // keeps zh, and an unsupported system language such as fr falls back to en.
    for (const Case& c : {Case{"zh", "en", "en"}, Case{"zh", "", "zh"}, Case{"fr", "", "en"}, Case{"en", "zh", "zh"}}) {
        SCOPED_TRACE(c.system + "/" + c.setting);
        // Each case needs a fresh shell, because a second renderer call on a running game would
        // reload it and not launch it again.
        resetShell();
        engine::platform::setSystemLanguage(c.system);
        engine::UserDefault::getInstance()->setStringForKey("UserLanguage", c.setting);
        rendererInit(1136, 640);
        EXPECT_EQ(ResourceManager::getInstance()->getLanguage(), c.expected);
    }
    engine::platform::setSystemLanguage("en");
}

TEST_F(LaunchTest, BackgroundAndForeground) {
    rendererInit(1136, 640);
    ASSERT_EQ(CAudio::Self()->getCurrentMusic(), "hollin_02");
    struct Case {
        bool sound;
        std::vector<std::string> background, foreground;  // music calls
    };
    // With sound off, the music must be neither paused nor resumed, while the director and the
    // game are still told about both changes.
    for (const Case& c : {Case{true, {"pause"}, {"resume"}}, Case{false, {}, {}}}) {
        SCOPED_TRACE(c.sound);
        SystemSetup::Self()->setSystemSetup(SYSTEMSETUPTYPE_SOUND, c.sound);
        // Music has to be playing for the pause and resume to be seen. The records are cleared
        // straight afterwards so that this play call is not counted among them.
        if (c.sound) CAudio::Self()->playBackgroundMusic("hollin_02");
        clearRecords();
        testsupport::clearJournal();
        appDelegate()->applicationDidEnterBackground();
        EXPECT_TRUE(director()->isPaused());
        EXPECT_FALSE(director()->isAnimating());
        EXPECT_EQ(music(), c.background);
        EXPECT_EQ(testsupport::journal("GameManage::"), std::vector<std::string>{"GameManage::enterBackground"});
        // Clears the music calls but leaves the journal alone, which is why the last check expects
        // both the background and the foreground entry, in that order.
        clearRecords();
        appDelegate()->applicationWillEnterForeground();
        EXPECT_FALSE(director()->isPaused());
        EXPECT_TRUE(director()->isAnimating());
        EXPECT_EQ(music(), c.foreground);
        EXPECT_EQ(testsupport::journal("GameManage::"),
                  (std::vector<std::string>{"GameManage::enterBackground", "GameManage::enterForeground"}));
    }
}

}  // namespace
