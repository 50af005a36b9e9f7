/*
 * Drives the window manager through its window stacks and scene switches and checks what remains
 * on the stacks, in the root scene's container, in the touch lock and in the recorded triggers,
 * sounds and music. The manager keeps a stack of window records per scene, and a record can
 * outlive its layer, which is how the main scene's windows come back after a battle. A switch is
 * not immediate: it shows a loading page, loads after a short delay and attaches the new scene
 * when the page goes, so tests pump time before they look. Manager, root scene, resource manager
 * and touch lock are shared singletons, so a test that resets one fetches it again, and a test
 * that takes the lock must give it back.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "ScreensFixture.h"
#include "data/GameData.h"
#include "hub/MainPage.h"
#include "model/PushManager.h"
#include "model/PVEManager.h"
#include "base/Singleton.h"
#include "newBattle/NewBattleData.h"
#include "newBattle/NewBattleLayer.h"
#include "shell/CLayerLoadingPage.h"
#include "shell/GameScene.h"
#include "base/ResourceManager.h"
#include "shell/WindowManager.h"
#include "support/ShellScene.h"
#include "widgets/CommonUtils.h"
#include "host/DesktopHost.h"
#include "host/HostActivity.h"
#include "host/InputScript.h"

namespace {

class WindowManagerTest : public ScreensTest {
protected:
    // The base fixture goes first. Both settings are in place before a test's first switch, so a
    // switch to the main scene ends with the hub as the single window on the stack.
    void SetUp() override {
        ScreensTest::SetUp();
        // The prologue was seen and the first tutorial is not finished: the
        // main scene enters the game at once.
        engine::UserDefault::getInstance()->setBoolForKey("XuZhang", true);
        // Without guides, so that no tutorial step takes over the windows.
        engine::FileUtils::getInstance()->addSearchPath(std::string(HOLLIN_TEST_DATA_DIR) + "/screens/no-tutorial/",
                                                        true);
    }
    // Looks the manager up on each call instead of keeping a pointer, because some tests reset the
    // singleton halfway and must then reach the new instance.
    WindowManager* wm() { return WindowManager::Self(); }
    RecordingWindow* top() { return dynamic_cast<RecordingWindow*>(wm()->getPopLayer()); }
};

// The priority comes from the number of windows already on the stack, with one as the minimum: 0
// and 1 both give -100000, 2 gives -200000, 3 gives -300000. The first two windows therefore share
// a value.
TEST_F(WindowManagerTest, PrioritiesFollowTheStackSize) {
    switchAndSettle(GAME_SCENE_LOADING);
    const int expected[] = {-100000, -100000, -200000, -300000};
    for (int priority : expected) {
        auto* layer = dynamic_cast<RecordingWindow*>(wm()->addWindow(RecordingWindow::create));
        ASSERT_NE(layer, nullptr);
        // The factory must receive the same priority that the finished layer reports, so a window
        // can already use it while it is being built.
        EXPECT_EQ(layer->factoryPriority, priority);
        EXPECT_EQ(layer->getTouchPriority(), priority);
        EXPECT_EQ(layer->getParent(), wm()->getRunScene());
    }
}

// Pushing hides the window below, and going back shows it again and passes it the argument through
// a single update call.
TEST_F(WindowManagerTest, GoBackHandsTheArgumentToTheLowerWindow) {
    switchAndSettle(GAME_SCENE_LOADING);
    auto* lower = dynamic_cast<RecordingWindow*>(wm()->addWindow(RecordingWindow::create));
    wm()->pushWindow(RecordingWindow::create);
    EXPECT_FALSE(lower->isVisible());
    // The record's hide mark is kept apart from the layer's own visibility, so both are checked
    // here and again after going back.
    EXPECT_TRUE(wm()->getWindowStack(GAME_SCENE_LOADING)[0]->getIsHide());

    auto* x = engine::String::create("x");
    wm()->goBack(x);
    ASSERT_EQ(wm()->getWindowStackCount(), 1u);
    EXPECT_TRUE(lower->isVisible());
    EXPECT_EQ(lower->updates, 1);
    // Compares pointers, so the lower window must get the very object given to goBack, not an
    // equal string.
    EXPECT_EQ(lower->lastUpdate, x);
    // The hidden mark stays.
    EXPECT_TRUE(wm()->getWindowStack(GAME_SCENE_LOADING)[0]->getIsHide());

    // Replacing takes the top window off its scene and puts the new one in its place, so the count
    // stays at 1 instead of growing to 2.
    wm()->replaceWindow(RecordingWindow::create);
    EXPECT_EQ(wm()->getWindowStackCount(), 1u);
    EXPECT_EQ(lower->getParent(), nullptr);
}

TEST_F(WindowManagerTest, LocationFiresWhenOneWindowIsLeftOnTheMainSceneOnly) {
    struct Case {
        int scene;
        int expectedLocations;
    };
    // Both scenes go through the same steps and end with one window, so the scene alone decides
    // whether the trigger fires.
    for (Case c : {Case{GAME_SCENE_MAIN, 1}, Case{GAME_SCENE_BATTLE, 0}}) {
        SCOPED_TRACE(c.scene);
        switchAndSettle(c.scene);
        // Empties the stack first. On the main scene the hub would otherwise lie below the two
        // windows, and goBack would leave two instead of one.
        wm()->removeAll();
        wm()->addWindow(RecordingWindow::create);
        wm()->addWindow(RecordingWindow::create);
        // Cleared after the windows are added, so that only triggers fired by goBack are counted.
        clearRecords();
        wm()->goBack();
        EXPECT_EQ(count(triggers(), "location"), c.expectedLocations);
    }
}

// The battle scene's records go when it is left, unlike those of the main scene, which are kept
// for a rebuild.
TEST_F(WindowManagerTest, LeavingTheBattleSceneEmptiesItsStack) {
    switchAndSettle(GAME_SCENE_BATTLE);
    wm()->addWindow(RecordingWindow::create);
    wm()->addWindow(RecordingWindow::create);
    switchAndSettle(GAME_SCENE_MAIN);
    EXPECT_TRUE(wm()->getWindowStack(GAME_SCENE_BATTLE).empty());
}

// Leaving for a battle drops the layers but keeps the records. Coming back builds each layer again
// from its record, with the same argument, visibility and priority.
TEST_F(WindowManagerTest, ReturningFromABattleRebuildsTheMainWindows) {
    switchAndSettle(GAME_SCENE_MAIN);
    ASSERT_EQ(wm()->getWindowStackCount(), 1u);  // the hub
    auto* argument = engine::String::create("page");
    wm()->pushWindow(RecordingWindow::create, argument);
    wm()->pushWindow(RecordingWindow::create);
    // The counter is static and may already hold builds from elsewhere, so the test compares
    // against this starting value.
    int builds = RecordingWindow::built;

    switchAndSettle(GAME_SCENE_BATTLE);
    // Held by reference, so the same variable shows the stack both during the battle and after the
    // return.
    auto& stack = wm()->getWindowStack(GAME_SCENE_MAIN);
    ASSERT_EQ(stack.size(), 3u);
    // Three records remain, none with a layer. Code that walks a stack of a scene not on show must
    // expect null windows here.
    for (CWindow* w : stack) EXPECT_EQ(w->getWindow(), nullptr);

    switchAndSettle(GAME_SCENE_MAIN);
    // Two, not three: the hub is rebuilt as well, but it is not a RecordingWindow and does not
    // raise this counter.
    EXPECT_EQ(RecordingWindow::built, builds + 2);
    ASSERT_EQ(stack.size(), 3u);
    const bool hidden[] = {true, true, false};
    // The priority follows the position in the stack as it did at the first build: index 0 and 1
    // get -100000, index 2 gets -200000. Were it taken from the full stack of three, all would get
    // the same value.
    const int priorities[] = {-100000, -100000, -200000};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        engine::Layer* layer = stack[i]->getWindow();
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(layer->isVisible(), !hidden[i]);
        EXPECT_EQ(layer->getParent(), wm()->getRunScene());
        EXPECT_EQ(stack[i]->getPriority(), priorities[i]);
    }
    auto* page = dynamic_cast<RecordingWindow*>(stack[1]->getWindow());
    ASSERT_NE(page, nullptr);
    // The record kept the argument while the layer was gone, and the rebuild hands the same object
    // to the factory.
    EXPECT_EQ(page->argument, argument);
    EXPECT_EQ(page->factoryPriority, -100000);
}

TEST_F(WindowManagerTest, AWindowWithoutANameIsNamedAfterItsClassWhenBuiltAndRebuilt) {
    // Scripts find a window's buttons below the window's name.
    switchAndSettle(GAME_SCENE_MAIN);
    wm()->pushWindow(RecordingWindow::create);
    auto& stack = wm()->getWindowStack(GAME_SCENE_MAIN);
    ASSERT_EQ(stack.size(), 2u);
    EXPECT_EQ(stack[0]->getWindow()->getName(), "MainPage") << "a window's own name is kept";
    EXPECT_EQ(stack[1]->getWindow()->getName(), "RecordingWindow");

    // The round trip discards the layer and builds it again, so the name has to be given on the
    // rebuild path too.
    switchAndSettle(GAME_SCENE_BATTLE);
    switchAndSettle(GAME_SCENE_MAIN);
    ASSERT_EQ(stack.size(), 2u);
    ASSERT_NE(stack[1]->getWindow(), nullptr);
    EXPECT_EQ(stack[1]->getWindow()->getName(), "RecordingWindow");
    // Looks the window up from the running scene by name, which works only if the rebuilt layer is
    // both named and attached.
    EXPECT_EQ(host::findNodeByPath(wm()->getRunScene(), "RecordingWindow"), stack[1]->getWindow());
}

// Short texts share a smallest width: 6 and 18 bytes both give 280, while 20 bytes give 310.
TEST_F(WindowManagerTest, ToastWidthFollowsTheTextBytes) {
    switchAndSettle(GAME_SCENE_LOADING);
    struct Case {
        std::string text;
        float width;
    };
    for (const Case& c : {Case{"abcdef", 280}, Case{std::string(20, 'a'), 310}, Case{std::string(18, 'a'), 280}}) {
        SCOPED_TRACE(c.text);
        clearRecords();
        wm()->alert(c.text);
        auto toasts = engine::findAllOfType<CLayerSearchPlayerAlert>(wm()->getRunScene());
        ASSERT_EQ(toasts.size(), 1u);
        CLayerSearchPlayerAlert* toast = toasts[0];
        EXPECT_EQ(toast->getZOrder(), 0x7ffffffe);
        auto* panel = engine::findByName(toast, "panel");
        ASSERT_NE(panel, nullptr);
        EXPECT_FLOAT_EQ(panel->getContentSize().width, c.width);
        // The holder is shifted left by half the width from x 568, so it sits at 428 for a width
        // of 280 and at 413 for 310.
        EXPECT_FLOAT_EQ(engine::findByName(toast, "holder")->getPositionX(), 568 - c.width / 2);
        EXPECT_EQ(count(effects(), "popup_window"), 1);
        // The toast removes itself within this time. The next case relies on that, since it
        // expects to find exactly one toast.
        pumpFor(1.6f);
        EXPECT_TRUE(engine::findAllOfType<CLayerSearchPlayerAlert>(wm()->getRunScene()).empty());
    }
}

TEST_F(WindowManagerTest, SwitchToTheCurrentOrAnUnknownSceneDoesNothing) {
    switchAndSettle(GAME_SCENE_MAIN);
    // Keeps the node on show, because a scene rebuilt under the same id would pass a check of the
    // id alone but not this comparison.
    engine::Node* shown = GameScene::getInstance()->getContainer()->getChildren().front();
    size_t windows = wm()->getWindowStackCount();
    for (int scene : {3, 0, 1, 5}) {
        wm()->switchTo(scene);
        // Gives a wrongly started switch time to show itself. The touch check below would also
        // catch one that had only taken the lock.
        pump(10);
        EXPECT_EQ(wm()->getCurrentScene(), GAME_SCENE_MAIN);
        EXPECT_EQ(GameScene::getInstance()->getContainer()->getChildren().front(), shown);
        EXPECT_EQ(wm()->getWindowStackCount(), windows);
        EXPECT_TRUE(director()->getTouchDispatcher()->isDispatchEvents());
    }
}

// Follows one switch along its time line: nothing is loaded at 0.05 s, resources are loaded by
// 0.15 s, and the scene is attached by 1.25 s.
TEST_F(WindowManagerTest, SceneSwitchLoadsAfterATenthOfASecondBehindTheLoadingPage) {
    switchAndSettle(GAME_SCENE_LOADING);
    // The battle model holds a stage fought in the forest.
    const CBattle* forest = nullptr;
    for (const auto& entry : GameData::BattleData()->getAllElement())
        if (entry.second->getBackGroundName() == "bg_forest") forest = entry.second;
    ASSERT_NE(forest, nullptr);
    // The model must hold the stage before the switch, because the load takes the background name
    // from it.
    ASSERT_TRUE(NewBattleData::getInstance()->initBattle(forest->getID()));
    wm()->switchTo(GAME_SCENE_BATTLE);
    GameScene* root = GameScene::getInstance();
    auto pages = engine::findAllOfType<CLayerLoadingPage>(root);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0]->getZOrder(), 0x7ffffffe);
    // The old scene leaves the container at once, so until the page goes the container is empty
    // and touches are off.
    EXPECT_TRUE(root->getContainer()->getChildren().empty());
    EXPECT_FALSE(director()->getTouchDispatcher()->isDispatchEvents());

    pumpFor(0.05f);
    EXPECT_EQ(ResourceManager::getInstance()->getLoadedScene(), GAME_SCENE_LOADING);
    pumpFor(0.1f);
    EXPECT_EQ(ResourceManager::getInstance()->getLoadedScene(), GAME_SCENE_BATTLE);
    EXPECT_EQ(ResourceManager::getInstance()->getLoadedParameters().at("background"), "bg_forest");
    // The wall clock has not moved: the page stays one more second.
    EXPECT_EQ(engine::findAllOfType<CLayerLoadingPage>(root).size(), 1u);
    // Loading and attaching are separate steps: the resources are in place, yet the new scene is
    // not in the container until the page is gone.
    EXPECT_TRUE(root->getContainer()->getChildren().empty());
    pumpFor(1.1f);
    EXPECT_TRUE(engine::findAllOfType<CLayerLoadingPage>(root).empty());
    ASSERT_EQ(root->getContainer()->getChildrenCount(), 1u);
    EXPECT_EQ(root->getContainer()->getChildren().front(), wm()->getRunScene());
    EXPECT_TRUE(director()->getTouchDispatcher()->isDispatchEvents());
    EXPECT_EQ(CommonUtils::getTouchBlockCount(), 0);
}

// A second switch while the first one still waits (for its delayed load or for
// the loading page's minimum time) takes the first page off the root scene, so
// the first switch's closures never run: its touch lock is released all the same.
TEST_F(WindowManagerTest, SupersededSwitchReleasesItsTouchLock) {
    struct Case {
        const char* when;
        float wait;
    };
    // The two waits fall on either side of the load at 0.1 s: 0.05 s leaves the first switch
    // unloaded, 0.15 s leaves it loaded but still behind its page.
    for (const Case& c : {Case{"before the delayed load", 0.05f}, Case{"during the page's minimum", 0.15f}}) {
        SCOPED_TRACE(c.when);
        switchAndSettle(GAME_SCENE_LOADING);
        wm()->switchTo(GAME_SCENE_MAIN);
        pumpFor(c.wait);
        wm()->switchTo(GAME_SCENE_BATTLE);
        // Long enough for the second switch to finish, with its 0.1 s delay and the page's one
        // second.
        pumpFor(1.5f);
        GameScene* root = GameScene::getInstance();
        EXPECT_TRUE(engine::findAllOfType<CLayerLoadingPage>(root).empty());
        ASSERT_EQ(root->getContainer()->getChildrenCount(), 1u);
        EXPECT_EQ(root->getContainer()->getChildren().front(), wm()->getRunScene());
        EXPECT_EQ(wm()->getCurrentScene(), GAME_SCENE_BATTLE);
        // The lock is a count. If the superseded switch kept its share, this would be 1 and
        // touches would stay off.
        EXPECT_EQ(CommonUtils::getTouchBlockCount(), 0);
        EXPECT_TRUE(director()->getTouchDispatcher()->isDispatchEvents());
    }
}

// A full reset while a switch waits for the loading page's minimum: the old
// switch's closure must not touch the new manager's scene or lock.
TEST_F(WindowManagerTest, ResetDuringTheLoadingPageLeavesTheNewManagersSceneAlone) {
    switchAndSettle(GAME_SCENE_LOADING);
    wm()->switchTo(GAME_SCENE_MAIN);
    pumpFor(0.15f);  // loaded; the page waits for the clock
    hollin::SingletonRegistry::resetForNewGame();
    wm()->switchTo(GAME_SCENE_LOADING);
    // One pump is enough for this switch: the login layer is found and the lock is free right
    // after it.
    pump(1);
    // The strong reference keeps the layer alive even if its scene were rebuilt, so that its
    // parent can still be read below.
    engine::RefPtr<engine::Node> login(engine::findByName(wm()->getRunScene(), "UpdateLayer"));
    ASSERT_NE(login, nullptr);
    EXPECT_EQ(CommonUtils::getTouchBlockCount(), 0);
    // Raises the count from 0 to 1. If the old closure released a lock when it came due, it would
    // take this one and the count would fall to 0.
    CommonUtils::blockTouch();  // a request of the login screen holds the lock

    pumpFor(1.5f);  // the old switch's page minimum comes due
    EXPECT_EQ(login->getParent(), wm()->getRunScene()) << "the login screen was rebuilt";
    GameScene* root = GameScene::getInstance();
    ASSERT_EQ(root->getContainer()->getChildrenCount(), 1u);
    EXPECT_EQ(root->getContainer()->getChildren().front(), wm()->getRunScene());
    EXPECT_EQ(CommonUtils::getTouchBlockCount(), 1) << "the request's lock was taken away";
    // Balances the block above, so that the shared count does not carry over into later tests.
    CommonUtils::resumeTouch();
}

// Clearing the windows also resets state outside the manager: the map number set to 3 is back at
// 0.
TEST_F(WindowManagerTest, RemoveAllForgetsThePendingNewMap) {
    switchAndSettle(GAME_SCENE_MAIN);
    PVEManager::Self()->setNewBattleMap(3);
    wm()->removeAll();
    EXPECT_EQ(wm()->getWindowStackCount(), 0u);
    EXPECT_EQ(PVEManager::Self()->getNewBattleMap(), 0);
}

TEST_F(WindowManagerTest, ArenaReplayLoadsTheCourtBackground) {
    switchAndSettle(GAME_SCENE_LOADING);
    // Set before the switch, since the background is chosen while the battle scene loads.
    NewBattleLayer::getInstance()->setBattleMode(NewBattleLayer::kModeArenaReplay);
    switchAndSettle(GAME_SCENE_BATTLE);
    EXPECT_EQ(ResourceManager::getInstance()->getLoadedParameters().at("background"), "bg_court");
}

TEST_F(WindowManagerTest, ScenesShowTheirPermanentChildren) {
    // The push poll runs everywhere but on the battle scene.
    PushManager* push = PushManager::getInstance();
    // One battle layer serves throughout: entering the battle scene attaches it, and leaving
    // detaches it without replacing it.
    NewBattleLayer* battle = NewBattleLayer::getInstance();

    switchAndSettle(GAME_SCENE_LOADING);
    EXPECT_NE(engine::findByName(wm()->getRunScene(), "UpdateLayer"), nullptr);
    EXPECT_EQ(music(), (std::vector<std::string>{"stop", "play hollin_02"}));
    clearRecords();
    switchAndSettle(GAME_SCENE_BATTLE);
    EXPECT_EQ(battle->getParent(), wm()->getRunScene());
    EXPECT_FALSE(push->isRunning());
    // Leaving the loading scene stops its music; the battle scene starts none.
    EXPECT_EQ(music(), std::vector<std::string>{"stop"});
    clearRecords();
    switchAndSettle(GAME_SCENE_MAIN);
    EXPECT_EQ(battle->getParent(), nullptr);
    // The main scene polls at once; the sample server list names no server
    // that answers, so the poll may already wait for its resend.
    EXPECT_TRUE(push->isRunning() || push->isResendPending());
    // The push manager is still the same object after three switches, so they stop and start it
    // rather than create it anew.
    EXPECT_EQ(PushManager::getInstance(), push);
    auto hubs = engine::findAllOfType<MainPage>(wm()->getRunScene());
    ASSERT_EQ(hubs.size(), 1u);
    EXPECT_EQ(wm()->getPopLayer(), hubs[0]);
    EXPECT_EQ(music(), (std::vector<std::string>{"stop", "stop", "play hollin_02"}));
}

// The manager holds one reference to a saved object and gives it up when the entry is removed.
// Counts are compared with the starting value, as the creation itself already accounts for some.
TEST_F(WindowManagerTest, SavedDataIsRetainedAndReleased) {
    auto* object = engine::String::create("view");
    unsigned before = object->getReferenceCount();
    wm()->setSaveData(UILAYER_BATTLE_SELECT, object);
    EXPECT_EQ(object->getReferenceCount(), before + 1);
    EXPECT_EQ(wm()->getSaveData(UILAYER_BATTLE_SELECT), object);
    EXPECT_EQ(wm()->getSaveData(UILAYER_GENERAL_BOOK), nullptr);
    wm()->removeAll();  // forgets the stage list's view
    EXPECT_EQ(wm()->getSaveData(UILAYER_BATTLE_SELECT), nullptr);
    EXPECT_EQ(object->getReferenceCount(), before);
    wm()->removeData(UILAYER_GENERAL_BOOK);  // absent: nothing
}

TEST_F(WindowManagerTest, MainPageHelpersWorkOnTheMainSceneOnly) {
    switchAndSettle(GAME_SCENE_MAIN);
    ASSERT_EQ(wm()->getWindowStackCount(), 1u);  // the hub
    EXPECT_TRUE(wm()->isMainPage());
    engine::Layer* hub = wm()->getPopLayer();
    wm()->pushWindow(RecordingWindow::create);
    wm()->pushWindow(RecordingWindow::create);
    EXPECT_FALSE(wm()->isMainPage());
    clearRecords();
    wm()->goToMainPage();
    ASSERT_EQ(wm()->getWindowStackCount(), 1u);
    EXPECT_EQ(wm()->getPopLayer(), hub);
    EXPECT_TRUE(hub->isVisible());
    EXPECT_TRUE(wm()->isMainPage());
    // Two windows are closed, but the trigger fires once, for the arrival at the hub.
    EXPECT_EQ(count(triggers(), "location"), 1);

    switchAndSettle(GAME_SCENE_BATTLE);
    wm()->addWindow(RecordingWindow::create);
    wm()->addWindow(RecordingWindow::create);
    // Outside the main scene the call leaves the stack alone, so both windows stay.
    wm()->goToMainPage();
    EXPECT_EQ(wm()->getWindowStackCount(), 2u);
    EXPECT_FALSE(wm()->isMainPage());
    // The tutorial's pointer target on the battle scene is a fresh empty layer.
    engine::Layer* pop = wm()->getPopLayer();
    ASSERT_NE(pop, nullptr);
    EXPECT_EQ(pop->getParent(), nullptr);
    // The returned layer belongs to no record, so changing it would not affect a window on the
    // stack.
    for (CWindow* w : wm()->getWindowStack(GAME_SCENE_BATTLE)) EXPECT_NE(w->getWindow(), pop);
}

TEST_F(WindowManagerTest, ResetStartsAFreshManagerThatSwitchesAgain) {
    switchAndSettle(GAME_SCENE_MAIN);
    auto* argument = engine::String::create("kept");
    unsigned before = argument->getReferenceCount();
    wm()->pushWindow(RecordingWindow::create, argument);
    // The record takes one reference to its argument, and the reset below must give it back or the
    // object would leak.
    EXPECT_EQ(argument->getReferenceCount(), before + 1);
    // Resets this one singleton, not the whole registry, so the new manager has to work with
    // whatever the others still hold.
    hollin::SingletonRegistry::reset({hollin::ResetOrder::WindowManager});
    EXPECT_EQ(argument->getReferenceCount(), before);  // the records let go of their arguments
    EXPECT_EQ(wm()->getCurrentScene(), GAME_SCENE_NONE);
    EXPECT_EQ(wm()->getRunScene(), nullptr);
    EXPECT_TRUE(wm()->getWindowStack(GAME_SCENE_MAIN).empty());
    // A fresh manager has no current scene, so this counts as a real switch. The container must
    // end with one child, without a leftover from the old main scene.
    switchAndSettle(GAME_SCENE_LOADING);
    EXPECT_EQ(wm()->getCurrentScene(), GAME_SCENE_LOADING);
    ASSERT_EQ(GameScene::getInstance()->getContainer()->getChildrenCount(), 1u);
    EXPECT_EQ(GameScene::getInstance()->getContainer()->getChildren().front(), wm()->getRunScene());
    EXPECT_EQ(CommonUtils::getTouchBlockCount(), 0);
}

// A host that does not offer the close method.
class HostWithoutClose : public host::DesktopHost {
public:
    // Hides just the one method and passes other names on, so the host behaves like the desktop
    // one apart from closing.
    bool hasMethod(const std::string& name) override { return name != "closeApp" && DesktopHost::hasMethod(name); }
};

TEST_F(WindowManagerTest, RootSceneKeepsItsTwoChildrenAndAsksTheHostToCloseOnBack) {
    GameScene* root = GameScene::getInstance();
    ASSERT_GE(root->getChildrenCount(), 2u);
    EXPECT_EQ(root->getChildren()[0], root->getContainer());
    EXPECT_EQ(root->getChildren()[1], root->getSpare());

    root->addChild(engine::Layer::create(), 0x7ffffffe);
    root->addChild(engine::Node::create());
    // Both extra children go, whatever their z order, while the container and the spare node stay
    // in place.
    root->removeOther();
    EXPECT_EQ(root->getChildren(), (std::vector<engine::Node*>{root->getContainer(), root->getSpare()}));

    auto* first = engine::Node::create();
    auto* second = engine::Node::create();
    root->addScene(first);
    // Adding a scene replaces the one before it, so the container holds at most one of the two.
    root->addScene(second);
    EXPECT_EQ(first->getParent(), nullptr);
    EXPECT_EQ(root->getContainer()->getChildren(), std::vector<engine::Node*>{second});
    root->removeScene();
    EXPECT_TRUE(root->getContainer()->getChildren().empty());

    struct Case {
        bool offered;
        int closeRequests;
    };
    for (Case c : {Case{true, 1}, Case{false, 0}}) {
        SCOPED_TRACE(c.offered);
        if (c.offered)
            HostActivity::setBackend(std::make_unique<host::DesktopHost>());
        else
            HostActivity::setBackend(std::make_unique<HostWithoutClose>());
        // The cast holds for both cases, because HostWithoutClose derives from DesktopHost.
        auto* desktop = static_cast<host::DesktopHost*>(HostActivity::backend());
        // With this off, a close request is counted but does not end the game, so the director can
        // go on to the next case.
        desktop->config().closeEndsGame = false;
        director()->getKeypadDispatcher()->dispatchBackClicked();
        EXPECT_EQ(desktop->closeRequests(), c.closeRequests);
        EXPECT_FALSE(director()->isEnded());
    }
}

// The scene popups and overlays go onto: the window manager's current scene,
// while it shows none the engine's running scene; without either, something
// that must be shown there is a logged bug.
class RunningSceneTest : public testsupport::EngineTest {};

// Goes through the three states in order: no scene at all, the manager's scene, then the engine's
// scene after the manager is reset. The first state must come first, as it also checks that no
// manager exists yet.
TEST_F(RunningSceneTest, IsTheCurrentSceneElseTheEnginesElseALoggedBug) {
    {
        engine::LogCapture log;
        EXPECT_EQ(WindowManager::runningScene(), nullptr);
        // Asking for the running scene may find nothing without a log line. Only sceneToShowOn,
        // whose caller needs a scene, reports the lack.
        EXPECT_TRUE(log.lines().empty());
        EXPECT_EQ(WindowManager::sceneToShowOn("the probe"), nullptr);
        ASSERT_EQ(log.lines().size(), 1u);
        // A result of 0 from rfind with start 0 means the line begins with this text. The source
        // line number after the colon is left out, so edits to that file do not break the test.
        EXPECT_EQ(log.lines()[0].rfind("@@ DEBUG: bug: the probe: no running scene to show on (WindowManager.cpp:", 0),
                  0u)
            << log.lines()[0];
        // Looking made no window manager.
        const std::vector<std::string> alive = hollin::SingletonRegistry::existing();
        EXPECT_EQ(std::count(alive.begin(), alive.end(), "WindowManager"), 0);
    }

    testsupport::startLoadingScene(writableDir_);
    engine::Scene* loading = WindowManager::Self()->getRunScene();
    ASSERT_NE(loading, nullptr);
    // The two differ because the manager's scene sits inside the root scene that the engine runs.
    // This shows that the manager's scene is preferred.
    EXPECT_NE(loading, director()->getRunningScene());
    EXPECT_EQ(WindowManager::sceneToShowOn("the probe"), loading);

    // Drops the manager but leaves the root scene running, so the lookup falls back to it.
    WindowManager::reset();
    engine::LogCapture log;
    EXPECT_EQ(WindowManager::sceneToShowOn("the probe"), GameScene::getInstance());
    EXPECT_EQ(WindowManager::runningScene(), GameScene::getInstance());
    EXPECT_TRUE(log.lines().empty());
}

}  // namespace
