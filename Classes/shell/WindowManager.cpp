/*
 * Decides which scene and which windows are on screen, and runs the purchase dialogs that sit on
 * top of them. A switch closes the old scene's windows, blocks touch, loads the new scene's
 * resources and then puts its scene object into the root, where the scene's own entry hooks take
 * over; the main scene's hooks lead through the opening to the window stack. Loading finishes
 * later, so each pending step carries the serial of its switch and gives up once a newer one
 * exists. Purchases check the player's limits first, ask, and check or send on confirmation.
 */
#include "shell/WindowManager.h"

#include <algorithm>

#include "base/DesignCanvas.h"
#include "base/Fail.h"
#include "base/Singleton.h"
#include "shell/BaseDialog.h"
#include "base/CLanguage.h"
#include "shell/CLayerConfirmationDialog.h"
#include "shell/CLayerLoadingPage.h"
#include "shell/DialogLayout.h"
#include "shell/GameScene.h"
#include "shell/OpeningAnimation.h"
#include "base/ResourceManager.h"
#include "model/ServiceCalls.h"
#include "data/CBattle.h"
#include "data/CGlobalConfig.h"
#include "data/CVipLevelData.h"
#include "model/DB_User.h"
#include "model/NewWeb.h"
#include "model/PVEManager.h"
#include "model/PushManager.h"
#include "model/PVEManager.h"
#include "base/CAudio.h"
#include "shell/NewGameGuideManager.h"
#include "base/GameListener.h"
#include "shell/ShellHooks.h"
#include "base/StringHelpers.h"
#include "base/TextFormat.h"
#include "widgets/CommonUtils.h"
#include "widgets/UserInfoPanel.h"

namespace {

const char* sceneName(int scene) {
    switch (scene) {
        case GAME_SCENE_LOADING: return "loading";
        case GAME_SCENE_MAIN: return "main";
        case GAME_SCENE_BATTLE: return "battle";
        default: return "none";
    }
}

// Counts scene switches, so a delayed load knows whether it is still wanted.
unsigned g_switchSerial = 0;
// The switch whose touch lock is still held (0: none). Each switch takes one
// counted lock and it is released exactly once: when its scene is shown, or
// when a later switch or a reset takes over (the superseded switch's closures
// may never run, e.g. when its loading page is taken off the root scene).
unsigned g_lockedSwitch = 0;

// A serial that no longer holds the lock is ignored. If switch 2 has taken over from switch 1, a
// late call with 1 changes nothing and touch stays blocked for 2.
void releaseSwitchLock(unsigned serial) {
    if (serial == 0 || serial != g_lockedSwitch) return;
    g_lockedSwitch = 0;
    CommonUtils::resumeTouch();
}

// A scene load still pending when the manager goes finds a newer serial and
// does nothing.
hollin::Singleton<WindowManager> g_manager{
    "WindowManager", hollin::ResetOrder::WindowManager, {nullptr, [](WindowManager* manager) {
                                                             // The lock has to be given back here: once the
                                                             // manager is gone switchCurrent is false, so the
                                                             // pending closures return before they reach their
                                                             // own release.
                                                             releaseSwitchLock(g_lockedSwitch);
                                                             ++g_switchSerial;
                                                             manager->release();
                                                         }}};

// Whether the switch of that serial is still the manager's latest one.
bool switchCurrent(unsigned serial) { return g_manager.exists() && serial == g_switchSerial; }

constexpr int kOpeningZ = 100;
// Seconds between putting up the loading page and starting the load.
constexpr float kDelayedLoad = 0.1f;

// The background of the battle the battle model holds.
std::string battleBackground() {
    // Without a battle the load still goes ahead, with an empty background name among its
    // parameters.
    const CBattle* battle = WindowManager::screens().currentBattle();
    if (!battle) {
        engine::log("@@ DEBUG: battle scene without a current battle; no background");
        return std::string();
    }
    return battle->getBackGroundName();
}

}  // namespace

// ---- CWindow ----

CWindow* CWindow::create(WindowFactory factory, int priority, engine::Ref* argument) {
    // The record is returned even when the factory is empty or builds nothing, so the caller has
    // to test getWindow, as addWindow does. The argument is retained because resumeWindow hands it
    // to the factory again.
    auto* w = new CWindow();
    w->factory_ = std::move(factory);
    w->priority_ = priority;
    w->argument_ = argument;
    if (w->factory_) w->layer_ = w->factory_(argument, priority);
    if (w->layer_) w->layer_->setTouchPriority(priority);
    nameAfterClass(w->layer_.get());
    return w;
}

void CWindow::nameAfterClass(engine::Layer* layer) {
    // A window that gives itself no name is named after its class, so that a
    // script finds its buttons below it ("CLayerVipPage/back").
    if (layer && layer->getName().empty()) layer->setName(layer->getDescriptionClass());
}

// Deleting a record is what takes its window off the screen; goBack, replaceWindow and removeAll
// rely on this.
CWindow::~CWindow() { closeWindow(); }

engine::Layer* CWindow::resumeWindow() {
    // The new layer starts from the argument and priority alone, so state held just in the old
    // layer is lost. It has no parent yet: resumeAll attaches it and applies the hidden flag.
    closeWindow();
    if (factory_) layer_ = factory_(argument_.get(), priority_);
    nameAfterClass(layer_.get());
    return layer_.get();
}

void CWindow::closeWindow() {
    if (!layer_) return;
    // The local reference keeps the layer alive while it leaves its parent. The member is cleared
    // first, so a second close arriving during the removal finds nothing to do.
    engine::RefPtr<engine::Layer> layer = layer_;
    layer_ = nullptr;
    layer->removeFromParent();
}

void CWindow::upDateParam(engine::Ref* object) {
    if (layer_) layer_->upDateNode(object);
}

// ---- WindowManager ----

WindowManager::Screens& WindowManager::screens() {
    // Kept outside the manager, so the installed factories survive a reset.
    static Screens screens;
    return screens;
}

WindowManager* WindowManager::Self() { return g_manager.get(); }

void WindowManager::reset() { g_manager.drop(); }

WindowManager::WindowManager() {
    mainScene_ = GameMainScene::create();
    battleScene_ = BattleScene::create();
    loadingScene_ = LoadingScene::create();
}

WindowManager::~WindowManager() {
    // The stacks own their records through plain pointers, so these are deleted by hand. The scene
    // objects are members and outlive this loop, so the layers still leave a living parent.
    for (auto& entry : stacks_) {
        for (CWindow* w : entry.second) delete w;
        entry.second.clear();
    }
    saved_.clear();
    if (loadingPage_) loadingPage_->removeFromParent();
}

engine::Scene* WindowManager::getRunScene() const {
    switch (current_) {
        case GAME_SCENE_LOADING: return loadingScene_.get();
        case GAME_SCENE_MAIN: return mainScene_.get();
        case GAME_SCENE_BATTLE: return battleScene_.get();
        default: return nullptr;
    }
}

engine::Scene* WindowManager::runningScene() {
    if (const WindowManager* manager = g_manager.peek())
        if (engine::Scene* scene = manager->getRunScene()) return scene;
    // Asking hasInstance first keeps a mere question about the scene from creating the director.
    if (engine::Director::hasInstance()) return engine::Director::getInstance()->getRunningScene();
    return nullptr;
}

engine::Scene* WindowManager::sceneToShowOn(const std::string& who) {
    if (engine::Scene* scene = runningScene()) return scene;
    return HOLLIN_FAIL("DEBUG", who + ": no running scene to show on", nullptr);
}

engine::Layer* WindowManager::addWindow(const WindowFactory& factory, engine::Ref* argument) {
    auto& stack = currentStack();
    int n = static_cast<int>(stack.size());
    // The count is taken before the new window joins the stack. With 0 or 1 windows open the
    // result is -100000, with 2 it is -200000 and with 3 it is -300000, so the first two windows
    // share a priority and the value never reaches 0.
    int priority = std::min(CWindow::kDefaultPriority * n, CWindow::kDefaultPriority);
    CWindow* w = CWindow::create(factory, priority, argument);
    engine::Layer* layer = w->getWindow();
    if (!layer) {
        // The record joins the stack only once it has a layer, so a failed build leaves no entry
        // for itself behind.
        delete w;
        return HOLLIN_FAIL("DEBUG", "the window factory built no layer", nullptr);
    }
    stack.push_back(w);
    // Every window of every screen passes here: one line each, named as a
    // script finds it.
    engine::log("@@ WINDOW: %s shown",
                layer->getName().empty() ? layer->getDescriptionClass() : layer->getName().c_str());
    // Before the first switch there is no scene, and the layer stays on the stack without a
    // parent.
    if (engine::Scene* scene = getRunScene()) scene->addChild(layer);
    return layer;
}

engine::Layer* WindowManager::pushWindow(const WindowFactory& factory, engine::Ref* argument) {
    auto& stack = currentStack();
    if (!stack.empty()) {
        CWindow* top = stack.back();
        if (engine::Layer* layer = top->getWindow()) layer->setVisible(false);
        // addWindow alone leaves the window below visible; this method hides it. The flag is kept
        // in the record because the layer may be dropped by closeAll, and resumeAll needs it to
        // hide the rebuilt one.
        top->setIsHide(true);
    }
    return addWindow(factory, argument);
}

engine::Layer* WindowManager::replaceWindow(const WindowFactory& factory, engine::Ref* argument) {
    auto& stack = currentStack();
    if (!stack.empty()) {
        // The old record goes before addWindow counts the stack, so the new window gets the
        // priority of its position. Replacing the third of three windows counts 2 and gives
        // -200000 again.
        CWindow* top = stack.back();
        stack.pop_back();
        delete top;
    }
    return addWindow(factory, argument);
}

void WindowManager::goBack(engine::Ref* argument) {
    // The argument may be owned by the window being closed.
    engine::RefPtr<engine::Ref> keep(argument);
    auto& stack = currentStack();
    if (!stack.empty()) {
        CWindow* top = stack.back();
        // The record leaves the stack before it is deleted, so code that runs while its layer is
        // removed already sees the stack without it.
        stack.pop_back();
        delete top;
    }
    if (!stack.empty()) {
        CWindow* top = stack.back();
        if (engine::Layer* layer = top->getWindow()) layer->setVisible(true);
        // The revealed window gets the argument even when it is null, which is how goToMainPage
        // and closeAll call this method.
        top->upDateParam(argument);
    }
    // The tutorial hears of the return only when one window is left on the main stack, the same
    // state isMainPage tests.
    if (current_ == GAME_SCENE_MAIN && currentStack().size() == 1) NewGameGuideManager::Self()->fireTrigger("location");
}

void WindowManager::goToMainPage() {
    if (current_ != GAME_SCENE_MAIN) return;
    // The count is read once because goBack shrinks the stack. With 4 windows the loop closes 3
    // and the first stays; with 0 or 1 it does not run.
    size_t n = currentStack().size();
    for (size_t i = 1; i < n; ++i) goBack(nullptr);
}

void WindowManager::removeAll() {
    auto& stack = currentStack();
    // Swapping the records out first leaves the stack empty while they are deleted. Unlike
    // repeated goBack calls, this neither shows nor updates the windows underneath, and it closes
    // the first window too.
    std::vector<CWindow*> windows;
    windows.swap(stack);
    for (CWindow* w : windows) delete w;
    // The stage list's saved view state goes with the windows, so getSaveData returns null for it
    // afterwards.
    removeData(UILAYER_BATTLE_SELECT);
    PVEManager::Self()->setNewBattleMap(0);
}

void WindowManager::closeAll() {
    // The main scene loses its layers but keeps its records, so resumeAll can rebuild the same
    // windows after a battle. On the other scenes the records are deleted as well.
    if (current_ == GAME_SCENE_MAIN) {
        for (CWindow* w : currentStack()) w->closeWindow();
        return;
    }
    while (!currentStack().empty()) goBack(nullptr);
}

void WindowManager::resumeAll() {
    engine::Scene* scene = getRunScene();
    auto& stack = currentStack();
    // Going from the bottom of the stack upwards adds the layers in the order they were first
    // opened, which keeps later windows above earlier ones.
    for (CWindow* w : stack) {
        engine::Layer* layer = w->resumeWindow();
        if (!layer) continue;
        if (w->getIsHide()) layer->setVisible(false);
        if (scene) scene->addChild(layer);
    }
    // The top window is shown whatever its flag says, because goBack makes a window visible
    // without clearing the flag that pushWindow set.
    if (!stack.empty())
        if (engine::Layer* top = stack.back()->getWindow()) top->setVisible(true);
}

void WindowManager::switchTo(int scene, engine::Ref* /*argument*/) {
    if (scene == current_) return;
    if (scene != GAME_SCENE_LOADING && scene != GAME_SCENE_MAIN && scene != GAME_SCENE_BATTLE) return;
    // This must come before current_ changes, since closeAll works on the stack of the current
    // scene.
    closeAll();
    current_ = static_cast<GAME_SCENE_NAME>(scene);
    // A switch that starts while another is still loading returns the old lock before taking its
    // own, so the counted block stays at one for switches and a single release is enough at the
    // end.
    releaseSwitchLock(g_lockedSwitch);
    CommonUtils::blockTouch();
    unsigned serial = ++g_switchSerial;
    g_lockedSwitch = serial;

    if (scene == GAME_SCENE_LOADING) {
        // This path puts up no loading page of its own and starts the load within the call instead
        // of after the delay.
        ResourceManager::getInstance()->setTempSyncMode(true);
        loadSceneSet(scene);
        return;
    }
    GameScene* root = GameScene::getInstance();
    root->removeOther();
    loadingPage_ = CLayerLoadingPage::create();
    root->addChild(loadingPage_.get(), hollin::kOverlayZ);
    root->removeScene();
    // The closure holds two numbers and no pointer to the manager, which may be gone when the
    // delay ends. It looks the manager up again after the serial check.
    engine::runOnMainThread(
        [serial, scene] {
            // A reset or a later switch took over and released this switch's lock.
            if (!switchCurrent(serial)) return;
            g_manager.peek()->loadSceneSet(scene);
        },
        kDelayedLoad);
}

void WindowManager::loadSceneSet(int scene) {
    ResourceManager::Parameters parameters;
    if (scene == GAME_SCENE_BATTLE) {
        // An arena replay has a fixed background, and the current battle is not asked for then.
        parameters["background"] = screens().arenaReplay() ? std::string("bg_court") : battleBackground();
    }
    // Both callers get here only while their switch is the latest, so the global serial is the one
    // this load belongs to.
    unsigned serial = g_switchSerial;
    bool started = ResourceManager::getInstance()->loadSceneResource(
        static_cast<GAME_SCENE_NAME>(scene),
        [serial](GAME_SCENE_NAME) {
            if (switchCurrent(serial)) g_manager.peek()->sceneLoaded();
        },
        parameters);
    if (!started) {
        // The set is already loaded (or the loader refused): show the scene anyway,
        // so the switch never leaves input locked.
        engine::log("@@ DEBUG: scene set %d not loaded again; showing the scene", scene);
        sceneLoaded();
    }
}

void WindowManager::sceneLoaded() {
    // Runs at once or after the loading page's minimum time; by then a later
    // switch or a reset may have taken over, and the scene is no longer this
    // switch's to show.
    unsigned serial = g_switchSerial;
    auto show = [serial] {
        if (!switchCurrent(serial)) return;
        releaseSwitchLock(serial);
        engine::log("@@ SCENE: %s shown", sceneName(g_manager.peek()->getCurrentScene()));
        GameScene::getInstance()->addScene(g_manager.peek()->getRunScene());
    };
    if (loadingPage_) {
        engine::RefPtr<engine::Layer> page = loadingPage_;
        // Cleared before the page closes, so getLoadingPage reports none from here on; the local
        // reference keeps the page alive for the call. The scene is shown from the page's closing
        // callback, not here.
        loadingPage_ = nullptr;
        if (auto* loading = dynamic_cast<CLayerLoadingPage*>(page.get()))
            loading->close(engine::CallFunc::create(show));
        return;
    }
    show();
}

engine::Ref* WindowManager::getSaveData(int key) const {
    // Looking up with find keeps a question about an unknown key from adding an entry. A key saved
    // with null reads the same as a missing one.
    auto it = saved_.find(key);
    return it == saved_.end() ? nullptr : it->second.get();
}

// The map retains the object until the key is overwritten or removed or the manager goes.
void WindowManager::setSaveData(int key, engine::Ref* object) { saved_[key] = object; }

void WindowManager::removeData(int key) { saved_.erase(key); }

engine::Layer* WindowManager::getPopLayer() {
    // In battle each call returns a new layer without a parent, unrelated to the window stack. In
    // other scenes the result is the top window's layer, or null on an empty stack.
    if (current_ == GAME_SCENE_BATTLE) return engine::Layer::create();
    auto& stack = currentStack();
    return stack.empty() ? nullptr : stack.back()->getWindow();
}

size_t WindowManager::getWindowStackCount() const {
    auto it = stacks_.find(current_);
    return it == stacks_.end() ? 0 : it->second.size();
}

bool WindowManager::isMainPage() const { return current_ == GAME_SCENE_MAIN && getWindowStackCount() == 1; }

void WindowManager::alert(const std::string& text) {
    // Onto the manager's own current scene; without one (the models run
    // headless) the toast's text goes to the log.
    engine::Scene* scene = getRunScene();
    if (!scene) {
        engine::log("@@ DEBUG: toast without a scene: %s", text.c_str());
        return;
    }
    scene->addChild(CLayerSearchPlayerAlert::create(text, hollin::kOverlayPriority), hollin::kOverlayZ);
}

// ---- scene objects ----

GameMainScene* GameMainScene::create() { return engine::make<GameMainScene>(&GameMainScene::init); }

void GameMainScene::onEnter() {
    engine::Scene::onEnter();
    CAudio::Self()->playBackgroundMusic("hollin_02");
}

void GameMainScene::onEnterTransitionDidFinish() {
    engine::Scene::onEnterTransitionDidFinish();
    // The guide has to be set up first, since playOpening may go straight to onEnterGame, which
    // fires its trigger.
    NewGameGuideManager::Self()->initGuide();
    playOpening();
}

void GameMainScene::playOpening() {
    auto* settings = engine::UserDefault::getInstance();
    // Without the first flag the prologue plays. With it, the cartoon plays once isTutorialEnd(1)
    // is true and the second flag is still unset. In all other cases the game opens at once, so a
    // player with both flags set sees neither.
    bool prologueSeen = settings->getBoolForKey("XuZhang", false);
    bool cartoonSeen = settings->getBoolForKey("OpingAnimation", false);
    // The callbacks below run later, so they hold a reference that keeps this scene object alive
    // until then.
    engine::RefPtr<GameMainScene> self(this);
    if (prologueSeen) {
        if (!ShellHooks::get().isTutorialEnd(1) || cartoonSeen) {
            onEnterGame();
            return;
        }
        auto* opening = OpeningAnimation::create();
        if (engine::Scene* running = WindowManager::sceneToShowOn("the opening cartoon"))
            running->addChild(opening, kOpeningZ);
        // The flag is written in the callback and not at the start, so a game that quits before it
        // runs plays the cartoon again next time. The prologue below works the same way.
        opening->playAnimation_1([self] {
            self->onEnterGame();
            auto* s = engine::UserDefault::getInstance();
            s->setBoolForKey("OpingAnimation", true);
            s->flush();
        });
        return;
    }
    auto* opening = OpeningAnimation::create();
    if (engine::Scene* running = WindowManager::sceneToShowOn("the prologue")) running->addChild(opening, kOpeningZ);
    opening->playAnimation_2([self] {
        self->onEnterGame();
        auto* s = engine::UserDefault::getInstance();
        s->setBoolForKey("XuZhang", true);
        s->flush();
    });
}

void GameMainScene::onEnterGame() {
    NewGameGuideManager* guide = NewGameGuideManager::Self();
    WindowManager* manager = WindowManager::Self();
    // A nonzero answer from the tutorial discards the kept windows and starts from the first one.
    // Otherwise an empty stack means the first entry, and a filled one is rebuilt from the records
    // that closeAll left.
    if (guide->fireTrigger("location") != 0) {
        manager->removeAll();
        manager->addWindow(WindowManager::screens().mainPage.function(), nullptr);
    } else if (manager->getWindowStack(GAME_SCENE_MAIN).empty()) {
        manager->addWindow(WindowManager::screens().mainPage.function(), nullptr);
    } else {
        manager->resumeAll();
    }
    // Fired a second time because the call above ran before this method had put up any window.
    guide->fireTrigger("location");
    PushManager::getInstance()->requestPush(0);
}

void GameMainScene::onExit() {
    // On a switch closeAll has already taken the windows off. This clears what else was added,
    // such as toasts and question dialogs, so that the scene object, which is used again, comes
    // back empty.
    removeAllChildren();
    CAudio::Self()->stopBackgroundMusic();
    engine::Scene::onExit();
}

BattleScene* BattleScene::create() { return engine::make<BattleScene>(&BattleScene::init); }

void BattleScene::onEnter() {
    engine::Scene::onEnter();
    // Pushes rest for as long as the battle scene is shown; onExit starts them again, so the two
    // calls must stay paired.
    PushManager::getInstance()->stopPush();
    if (engine::Node* battle = WindowManager::screens().battleLayer()) {
        // A node can have one parent only, so the battle layer leaves its former one before it
        // joins this scene.
        battle->removeFromParent();
        addChild(battle);
    }
}

void BattleScene::onExit() {
    removeAllChildren();
    CAudio::Self()->stopBackgroundMusic();
    PushManager::getInstance()->startPush();
    engine::Scene::onExit();
}

LoadingScene* LoadingScene::create() { return engine::make<LoadingScene>(&LoadingScene::init); }

void LoadingScene::onEnter() {
    engine::Scene::onEnter();
    auto& hooks = ShellHooks::get();
    CAudio::Self()->playBackgroundMusic("hollin_02");
    // The layer is added straight to the scene and has no record on a window stack, so goBack and
    // closeAll do not reach it.
    if (engine::Layer* login = hooks.updateLayerFactory ? hooks.updateLayerFactory(nullptr, 0) : nullptr)
        addChild(login);
}

void LoadingScene::onExit() {
    removeAllChildren();
    CAudio::Self()->stopBackgroundMusic();
    engine::Scene::onExit();
}

// ---- toast ----

CLayerSearchPlayerAlert* CLayerSearchPlayerAlert::create(const std::string& text, int priority) {
    return engine::make<CLayerSearchPlayerAlert>(&CLayerSearchPlayerAlert::init, text, priority);
}

float CLayerSearchPlayerAlert::widthFor(size_t bytes) {
    // Counts bytes, not characters: a Chinese character takes three in UTF-8 and so adds 45 units,
    // a Latin letter 15. Six Chinese characters give 270 and a width of 280, twenty bytes give
    // 310, and anything under 18 bytes gets the minimum of 280.
    float w = 15.f * static_cast<float>(bytes);
    return w < 270.f ? 280.f : w + 10.f;
}

bool CLayerSearchPlayerAlert::init(const std::string& text, int priority) {
    engine::Layer::init();
    setTouchPriority(priority);
    engine::Size design = engine::Director::getInstance()->getWinSize();
    float w = widthFor(text.size());
    auto* holder = engine::Node::create();
    holder->setName("holder");
    // The holder marks the panel's lower left corner, so half the width and half the height of 70
    // are taken off the centre. On a 1136 by 640 screen a panel 280 wide starts at 428, 285.
    holder->setPosition(design.width / 2 - w / 2, design.height / 2 - 35);
    addChild(holder);
    auto* panel = dialoglayout::panel("wu_jiang_xin_zhong_bei_1.png", 22, engine::Size(w, 70));
    panel->setName("panel");
    panel->setAnchorPoint(engine::Vec2(0, 0));
    panel->setPosition(0, 0);
    holder->addChild(panel);
    // The text box is as wide as the screen, not the panel, so a text wider than its panel runs
    // over the edges before it wraps.
    auto* label = engine::LabelTTF::create(text, "FZDaHei-B02S", 27, engine::Size(design.width, 90),
                                           engine::TextAlignment::Center, engine::VerticalTextAlignment::Center);
    label->setName("text");
    label->setPosition(w / 2, 35);
    holder->addChild(label);
    // The toast takes itself down after 1.5 seconds, so alert keeps no pointer to it.
    runAction(engine::Sequence::create(engine::DelayTime::create(1.5f), engine::RemoveSelf::create()));
    return true;
}

void CLayerSearchPlayerAlert::onEnter() {
    engine::Layer::onEnter();
    CAudio::Self()->playEffect("popup_window");
}

// ---- energy and elite-reset purchases ----

namespace {

// The highest VIP level; its row gives the most elite resets anyone can buy.
constexpr int kTopVipLevel = 15;
// The last VIP level below the top, which can still be raised by recharging.
constexpr int kLastRaisableVipLevel = 14;

// The Chinese source text is itself the key into the language table.
std::string text(const std::string& source) { return CLanguage::Self()->getData(source); }

int configValue(const char* key) { return StringToInt(CGlobalConfig::Self()->getData(key)); }

int eliteAllowance(int vipLevel) {
    const CVipLevel* row = CVipLevelData::Self()->getElementByID(vipLevel);
    // A level without a row allows no resets at all.
    return row ? row->getMaxResetEliteTimes() : 0;
}

// The VIP and recharge page, the one the top bar's gem button opens.
void openVipPage() { WindowManager::Self()->addWindow(UserInfoPanel::windows().vipPage.function(), nullptr); }

// A question dialog with one button whose function runs on OK.
void question(const std::string& message, const std::string& title, const std::string& button,
              std::function<void()> ok) {
    engine::Scene* scene = WindowManager::sceneToShowOn("the question \"" + message + "\"");
    if (!scene) return;
    DialogData* data = DialogData::create();
    data->text = text(message);
    data->title = text(title);
    data->okLabel = text(button);
    data->okFunction = std::move(ok);
    scene->addChild(BaseDialog::create(data, hollin::kOverlayPriority), hollin::kOverlayZ);
}

void rechargeQuestion(const std::string& message, const std::string& title, const std::string& button) {
    question(message, title, button, openVipPage);
}

}  // namespace

int WindowManager::energyPrice(int bought) {
    static const int kPrices[] = {50, 50, 100, 100, 100, 100, 200, 200, 200, 300, 300, 300};
    constexpr int kCount = static_cast<int>(sizeof(kPrices) / sizeof(kPrices[0]));
    // The count of purchases already made is the index of the next price: 0 gives 50, 2 gives 100,
    // 11 gives 300, and from 12 on it is 400. A negative count is treated as 0.
    if (bought < 0) bought = 0;
    return bought < kCount ? kPrices[bought] : 400;
}

void WindowManager::buyEnergy() {
    ServiceCalls::record("WindowManager::buyEnergy");
    DB_User* user = DB_User::GetData();
    if (user->getEnergy() >= configValue("accountPowerLimit")) {
        alert(text("当前体力已满"));
        return;
    }
    int bought = user->getEnergyRestoreCount();
    int gain = configValue("buyPowerValue");
    if (bought < user->getBuyEnergyMax()) {
        std::string message =
            formatText(text("是否要花费%d元宝购买%d体力   (今日已购买%d次)"), energyPrice(bought), gain, bought);
        // The dialog takes its argument by position: message, title, then the action for
        // confirming. Being opened with addWindow, it is an entry on the window stack, unlike the
        // dialogs that question shows.
        auto* arguments = engine::Array::createWithObjects(
            {engine::String::create(message), engine::String::create(text("购买体力")),
             engine::CallFunc::create([] { WindowManager::Self()->buyEnergyConfirmation(); })});
        addWindow(CLayerConfirmationDialog::create, arguments);
        return;
    }
    // Up to level 14 a used-up limit leads to the recharge question; at 15 no higher level is left
    // to offer, so a toast follows instead.
    if (user->getVipLevel() <= kLastRaisableVipLevel) {
        rechargeQuestion("今日体力次数已用尽，提升VIP等级可获得更多次数，是否充值？", "充值提醒", "充值");
        return;
    }
    alert(text("今日体力次数已达上限"));
}

void WindowManager::buyEnergyConfirmation() {
    // No price or count goes with the request, so the numbers in the dialog are for display only.
    NewWeb::getInstance()->request(
        "User/BuyEn",
        [](const WebResponseInfo& response) {
            if (response.type == WEB_OK) {
                Notification(GAME_EVENT_BUY_ENERGY_SUCCESS, response.raw);
                return;
            }
            if (response.type != WEB_REFUSED) {
                NewWeb::getInstance()->alert(response);
                return;
            }
            // A refusal carries its reason as the number before the first "#": a payload starting
            // with "3#" leads to the recharge question. Other numbers are passed over without a
            // message.
            switch (StringToInt(split(response.payload, "#")[0])) {
                case 1: WindowManager::Self()->alert(text("当前能量值满")); break;
                case 2: WindowManager::Self()->alert(text("购买次数已达上限")); break;
                case 3: rechargeQuestion("元宝不足，是否充值？", "充值提醒", "充值"); break;
                default: break;
            }
        },
        {}, true);
}

void WindowManager::buyEliteBattle(int battleId) {
    PVEManager* pve = PVEManager::Self();
    int top = eliteAllowance(kTopVipLevel);
    int bought = pve->getBattleBuyCount(battleId);
    // Only the allowance of the top level stops the player here. With an own allowance of 2, a top
    // of 5 and 2 resets bought, the dialog still opens showing 2/2, and confirming it leads to the
    // VIP question.
    if (bought >= top) {
        alert(text("本日重置精英关次数已达上限"));
        return;
    }
    int mine = eliteAllowance(DB_User::GetData()->getVipLevel());
    std::string message = formatText(text("是否要花费%d元宝重置关卡\n(今日已重置%d/%d次)"),
                                     pve->getBuyEliteMoney(battleId), bought, mine);
    // The id is boxed because the confirm action takes an engine object; the closure's reference
    // keeps it alive until the dialog is done with it.
    engine::RefPtr<engine::Integer> id(engine::Integer::create(battleId));
    question(message, "购买次数", "确定", [id] { WindowManager::Self()->buyEliteBattleConfirmation(id.get()); });
}

void WindowManager::buyEliteBattleConfirmation(engine::Ref* battleId) {
    auto* id = engine::as<engine::Integer>(battleId);
    if (!id) return HOLLIN_FAIL("DEBUG", "the elite reset was confirmed without a battle id");
    PVEManager* pve = PVEManager::Self();
    // Count, allowance and price are read again, as they may have changed while the dialog was
    // open. The allowance is tested before the gems, so a player short of both is asked to raise
    // the VIP level.
    int bought = pve->getBattleBuyCount(id->getValue());
    if (bought >= eliteAllowance(DB_User::GetData()->getVipLevel())) {
        rechargeQuestion("是否提升VIP等级以增加重置次数", "充值元宝", "确定");
        return;
    }
    if (DB_User::GetData()->getRMB() >= pve->getBuyEliteMoney(id->getValue())) {
        pve->BuyEliteCount(id->getValue(), [](bool) {});
        return;
    }
    rechargeQuestion("元宝不足,是否充值", "充值元宝", "确定");
}
