#include "shell/WindowManager.h"

namespace {
WindowManager* g_manager = nullptr;
}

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
    layer_->removeFromParent();
    layer_ = nullptr;
}

void CWindow::upDateParam(engine::Ref* object) {
    if (layer_) layer_->upDateNode(object);
}

WindowManager* WindowManager::Self() {
    if (!g_manager) g_manager = new WindowManager();
    return g_manager;
}

void WindowManager::reset() {
    if (!g_manager) return;
    WindowManager* m = g_manager;
    g_manager = nullptr;
    m->release();
}

WindowManager::WindowManager() {}
WindowManager::~WindowManager() {
    for (auto& entry : stacks_)
        for (CWindow* w : entry.second) delete w;
}

engine::Scene* WindowManager::getRunScene() const { return nullptr; }
engine::Layer* WindowManager::addWindow(const WindowFactory&, engine::Ref*) { return nullptr; }
engine::Layer* WindowManager::pushWindow(const WindowFactory&, engine::Ref*) { return nullptr; }
engine::Layer* WindowManager::replaceWindow(const WindowFactory&, engine::Ref*) { return nullptr; }
void WindowManager::goBack(engine::Ref*) {}
void WindowManager::goToMainPage() {}
void WindowManager::removeAll() {}
void WindowManager::closeAll() {}
void WindowManager::resumeAll() {}
void WindowManager::switchTo(int, engine::Ref*) {}
engine::Ref* WindowManager::getSaveData(int key) const {
    auto it = saved_.find(key);
    return it == saved_.end() ? nullptr : it->second.get();
}
void WindowManager::setSaveData(int key, engine::Ref* object) { saved_[key] = object; }
void WindowManager::removeData(int key) { saved_.erase(key); }
engine::Layer* WindowManager::getPopLayer() { return nullptr; }
size_t WindowManager::getWindowStackCount() const {
    auto it = stacks_.find(current_);
    return it == stacks_.end() ? 0 : it->second.size();
}
bool WindowManager::isMainPage() const { return current_ == GAME_SCENE_MAIN && getWindowStackCount() == 1; }
void WindowManager::alert(const std::string&) {}
void WindowManager::loadSceneSet(int) {}
void WindowManager::sceneLoaded() {}

GameMainScene* GameMainScene::create() { auto* s = new GameMainScene(); s->init(); s->autorelease(); return s; }
void GameMainScene::onEnter() { engine::Scene::onEnter(); }
void GameMainScene::onEnterTransitionDidFinish() { engine::Scene::onEnterTransitionDidFinish(); }
void GameMainScene::onExit() { engine::Scene::onExit(); }
void GameMainScene::onEnterGame() {}
void GameMainScene::playOpening() {}
BattleScene* BattleScene::create() { auto* s = new BattleScene(); s->init(); s->autorelease(); return s; }
void BattleScene::onEnter() { engine::Scene::onEnter(); }
void BattleScene::onExit() { engine::Scene::onExit(); }
LoadingScene* LoadingScene::create() { auto* s = new LoadingScene(); s->init(); s->autorelease(); return s; }
void LoadingScene::onEnter() { engine::Scene::onEnter(); }
void LoadingScene::onExit() { engine::Scene::onExit(); }

CLayerSearchPlayerAlert* CLayerSearchPlayerAlert::create(const std::string& text, int priority) {
    auto* l = new CLayerSearchPlayerAlert();
    l->init(text, priority);
    l->autorelease();
    return l;
}
float CLayerSearchPlayerAlert::widthFor(size_t bytes) {
    float w = 15.f * bytes;
    return w < 270.f ? 280.f : w + 10.f;
}
void CLayerSearchPlayerAlert::onEnter() { engine::Layer::onEnter(); }
bool CLayerSearchPlayerAlert::init(const std::string&, int) { return engine::Layer::init(); }
