#include "shell/WindowManager.h"

#include <algorithm>

#include "base/DesignCanvas.h"
#include "base/Fail.h"
#include "base/Singleton.h"
#include "shell/CLayerLoadingPage.h"
#include "shell/DialogLayout.h"
#include "shell/GameScene.h"
#include "shell/OpeningAnimation.h"
#include "base/ResourceManager.h"
#include "model/ServiceCalls.h"
#include "data/CBattle.h"
#include "model/PushManager.h"
#include "base/CAudio.h"
#include "shell/NewGameGuideManager.h"
#include "shell/ShellHooks.h"
#include "widgets/CommonUtils.h"

namespace {

// Counts scene switches, so a delayed load knows whether it is still wanted.
unsigned g_switchSerial = 0;
// A scene load still pending when the manager goes finds a newer serial and
// does nothing.
hollin::Singleton<WindowManager> g_manager{"WindowManager", hollin::ResetOrder::WindowManager,
                                           {nullptr, [](WindowManager* manager) {
                                                ++g_switchSerial;
                                                manager->release();
                                            }}};

constexpr int kOpeningZ = 100;
constexpr float kDelayedLoad = 0.1f;

// The background of the battle the battle model holds.
std::string battleBackground() {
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
    auto* w = new CWindow();
    w->factory_ = std::move(factory);
    w->priority_ = priority;
    w->argument_ = argument;
    if (w->factory_) w->layer_ = w->factory_(argument, priority);
    if (w->layer_) w->layer_->setTouchPriority(priority);
    return w;
}

CWindow::~CWindow() { closeWindow(); }

engine::Layer* CWindow::resumeWindow() {
    closeWindow();
    if (factory_) layer_ = factory_(argument_.get(), priority_);
    return layer_.get();
}

void CWindow::closeWindow() {
    if (!layer_) return;
    engine::RefPtr<engine::Layer> layer = layer_;
    layer_ = nullptr;
    layer->removeFromParent();
}

void CWindow::upDateParam(engine::Ref* object) {
    if (layer_) layer_->upDateNode(object);
}

// ---- WindowManager ----

WindowManager::Screens& WindowManager::screens() {
    static Screens screens;
    return screens;
}

WindowManager* WindowManager::Self() {
    return g_manager.get();
}

void WindowManager::reset() {
    g_manager.drop();
}

WindowManager::WindowManager() {
    mainScene_ = GameMainScene::create();
    battleScene_ = BattleScene::create();
    loadingScene_ = LoadingScene::create();
}

WindowManager::~WindowManager() {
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

engine::Layer* WindowManager::addWindow(const WindowFactory& factory, engine::Ref* argument) {
    auto& stack = currentStack();
    int n = static_cast<int>(stack.size());
    int priority = std::min(CWindow::kDefaultPriority * n, CWindow::kDefaultPriority);
    CWindow* w = CWindow::create(factory, priority, argument);
    engine::Layer* layer = w->getWindow();
    if (!layer) {
        delete w;
        return HOLLIN_FAIL("DEBUG", "the window factory built no layer", nullptr);
    }
    stack.push_back(w);
    if (engine::Scene* scene = getRunScene()) scene->addChild(layer);
    return layer;
}

engine::Layer* WindowManager::pushWindow(const WindowFactory& factory, engine::Ref* argument) {
    auto& stack = currentStack();
    if (!stack.empty()) {
        CWindow* top = stack.back();
        if (engine::Layer* layer = top->getWindow()) layer->setVisible(false);
        top->setIsHide(true);
    }
    return addWindow(factory, argument);
}

engine::Layer* WindowManager::replaceWindow(const WindowFactory& factory, engine::Ref* argument) {
    auto& stack = currentStack();
    if (!stack.empty()) {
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
        stack.pop_back();
        delete top;
    }
    if (!stack.empty()) {
        CWindow* top = stack.back();
        if (engine::Layer* layer = top->getWindow()) layer->setVisible(true);
        top->upDateParam(argument);
    }
    if (current_ == GAME_SCENE_MAIN && currentStack().size() == 1) NewGameGuideManager::Self()->fireTrigger("location");
}

void WindowManager::goToMainPage() {
    if (current_ != GAME_SCENE_MAIN) return;
    size_t n = currentStack().size();
    for (size_t i = 1; i < n; ++i) goBack(nullptr);
}

void WindowManager::removeAll() {
    auto& stack = currentStack();
    std::vector<CWindow*> windows;
    windows.swap(stack);
    for (CWindow* w : windows) delete w;
    removeData(UILAYER_BATTLE_SELECT);
    ShellHooks::get().setNewBattleMap(0);
}

void WindowManager::closeAll() {
    if (current_ == GAME_SCENE_MAIN) {
        for (CWindow* w : currentStack()) w->closeWindow();
        return;
    }
    while (!currentStack().empty()) goBack(nullptr);
}

void WindowManager::resumeAll() {
    engine::Scene* scene = getRunScene();
    auto& stack = currentStack();
    for (CWindow* w : stack) {
        engine::Layer* layer = w->resumeWindow();
        if (!layer) continue;
        if (w->getIsHide()) layer->setVisible(false);
        if (scene) scene->addChild(layer);
    }
    if (!stack.empty())
        if (engine::Layer* top = stack.back()->getWindow()) top->setVisible(true);
}

void WindowManager::switchTo(int scene, engine::Ref* /*argument*/) {
    if (scene == current_) return;
    if (scene != GAME_SCENE_LOADING && scene != GAME_SCENE_MAIN && scene != GAME_SCENE_BATTLE) return;
    closeAll();
    current_ = static_cast<GAME_SCENE_NAME>(scene);
    CommonUtils::blockTouch();
    unsigned serial = ++g_switchSerial;

    if (scene == GAME_SCENE_LOADING) {
        ResourceManager::getInstance()->setTempSyncMode(true);
        loadSceneSet(scene);
        return;
    }
    GameScene* root = GameScene::getInstance();
    root->removeOther();
    loadingPage_ = CLayerLoadingPage::create();
    root->addChild(loadingPage_.get(), hollin::kOverlayZ);
    root->removeScene();
    engine::runOnMainThread(
        [serial, scene] {
            if (!g_manager.exists() || serial != g_switchSerial) {
                // A reset or a later switch took over; only this switch's lock is ours.
                CommonUtils::resumeTouch();
                return;
            }
            g_manager.peek()->loadSceneSet(scene);
        },
        kDelayedLoad);
}

void WindowManager::loadSceneSet(int scene) {
    ResourceManager::Parameters parameters;
    if (scene == GAME_SCENE_BATTLE) {
        parameters["background"] = screens().arenaReplay() ? std::string("bg_court") : battleBackground();
    }
    unsigned serial = g_switchSerial;
    bool started = ResourceManager::getInstance()->loadSceneResource(
        static_cast<GAME_SCENE_NAME>(scene),
        [serial](GAME_SCENE_NAME) {
            if (!g_manager.exists() || serial != g_switchSerial) {
                CommonUtils::resumeTouch();
                return;
            }
            g_manager.peek()->sceneLoaded();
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
    auto show = [] {
        CommonUtils::resumeTouch();
        if (g_manager.exists()) GameScene::getInstance()->addScene(g_manager.peek()->getRunScene());
    };
    if (loadingPage_) {
        engine::RefPtr<engine::Layer> page = loadingPage_;
        loadingPage_ = nullptr;
        if (auto* loading = dynamic_cast<CLayerLoadingPage*>(page.get()))
            loading->close(engine::CallFunc::create(show));
        return;
    }
    show();
}

engine::Ref* WindowManager::getSaveData(int key) const {
    auto it = saved_.find(key);
    return it == saved_.end() ? nullptr : it->second.get();
}

void WindowManager::setSaveData(int key, engine::Ref* object) { saved_[key] = object; }

void WindowManager::removeData(int key) { saved_.erase(key); }

engine::Layer* WindowManager::getPopLayer() {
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
    engine::Scene* scene = getRunScene();
    if (!scene) {
        engine::log("@@ DEBUG: toast without a scene: %s", text.c_str());
        return;
    }
    scene->addChild(CLayerSearchPlayerAlert::create(text, hollin::kOverlayPriority), hollin::kOverlayZ);
}

// ---- scene objects ----

GameMainScene* GameMainScene::create() {
    auto* s = new GameMainScene();
    s->init();
    s->autorelease();
    return s;
}

void GameMainScene::onEnter() {
    engine::Scene::onEnter();
    CAudio::Self()->playBackgroundMusic("hollin_02");
}

void GameMainScene::onEnterTransitionDidFinish() {
    engine::Scene::onEnterTransitionDidFinish();
    NewGameGuideManager::Self()->initGuide();
    playOpening();
}

void GameMainScene::playOpening() {
    auto* settings = engine::UserDefault::getInstance();
    bool prologueSeen = settings->getBoolForKey("XuZhang", false);
    bool cartoonSeen = settings->getBoolForKey("OpingAnimation", false);
    engine::RefPtr<GameMainScene> self(this);
    if (prologueSeen) {
        if (!ShellHooks::get().isTutorialEnd(1) || cartoonSeen) {
            onEnterGame();
            return;
        }
        auto* opening = OpeningAnimation::create();
        engine::Scene* running = engine::Director::getInstance()->getRunningScene();
        if (running) running->addChild(opening, kOpeningZ);
        opening->playAnimation_1([self] {
            self->onEnterGame();
            auto* s = engine::UserDefault::getInstance();
            s->setBoolForKey("OpingAnimation", true);
            s->flush();
        });
        return;
    }
    auto* opening = OpeningAnimation::create();
    engine::Scene* running = engine::Director::getInstance()->getRunningScene();
    if (running) running->addChild(opening, kOpeningZ);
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
    if (guide->fireTrigger("location") != 0) {
        manager->removeAll();
        manager->addWindow(WindowManager::screens().mainPage.function(), nullptr);
    } else if (manager->getWindowStack(GAME_SCENE_MAIN).empty()) {
        manager->addWindow(WindowManager::screens().mainPage.function(), nullptr);
    } else {
        manager->resumeAll();
    }
    guide->fireTrigger("location");
    PushManager::getInstance()->requestPush(0);
}

void GameMainScene::onExit() {
    removeAllChildren();
    CAudio::Self()->stopBackgroundMusic();
    engine::Scene::onExit();
}

BattleScene* BattleScene::create() {
    auto* s = new BattleScene();
    s->init();
    s->autorelease();
    return s;
}

void BattleScene::onEnter() {
    engine::Scene::onEnter();
    PushManager::getInstance()->stopPush();
    if (engine::Node* battle = WindowManager::screens().battleLayer()) {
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

LoadingScene* LoadingScene::create() {
    auto* s = new LoadingScene();
    s->init();
    s->autorelease();
    return s;
}

void LoadingScene::onEnter() {
    engine::Scene::onEnter();
    auto& hooks = ShellHooks::get();
    CAudio::Self()->playBackgroundMusic("hollin_02");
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
    auto* l = new CLayerSearchPlayerAlert();
    l->init(text, priority);
    l->autorelease();
    return l;
}

float CLayerSearchPlayerAlert::widthFor(size_t bytes) {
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
    holder->setPosition(design.width / 2 - w / 2, design.height / 2 - 35);
    addChild(holder);
    auto* panel = dialoglayout::panel("wu_jiang_xin_zhong_bei_1.png", 22, engine::Size(w, 70));
    panel->setName("panel");
    panel->setAnchorPoint(engine::Vec2(0, 0));
    panel->setPosition(0, 0);
    holder->addChild(panel);
    auto* label = engine::LabelTTF::create(text, "FZDaHei-B02S", 27, engine::Size(design.width, 90),
                                           engine::TextAlignment::Center, engine::VerticalTextAlignment::Center);
    label->setName("text");
    label->setPosition(w / 2, 35);
    holder->addChild(label);
    runAction(engine::Sequence::create(engine::DelayTime::create(1.5f), engine::RemoveSelf::create()));
    return true;
}

void CLayerSearchPlayerAlert::onEnter() {
    engine::Layer::onEnter();
    CAudio::Self()->playEffect("popup_window");
}

void WindowManager::buyEnergy() { ServiceCalls::record("WindowManager::buyEnergy"); }
