/*
 * Holds the single root scene and swaps whole screens by emptying one container child and filling
 * it again, while that container and a spare node stay in place as siblings.
 */
#include "shell/GameScene.h"

#include "base/Singleton.h"
#include "host/HostActivity.h"

namespace {
// init is private here, so the lambda calls it through engine::Node; virtual dispatch still
// reaches GameScene::init, which builds the two nodes that addScene and removeOther rely on.
hollin::Singleton<GameScene> g_root{
    "GameScene", hollin::ResetOrder::GameScene, {[](GameScene& root) { static_cast<engine::Node&>(root).init(); }}};
}

GameScene* GameScene::getInstance() { return g_root.get(); }

void GameScene::destroyInstance() { g_root.drop(); }

bool GameScene::init() {
    engine::Scene::init();
    container_ = engine::Node::create();
    container_->setName("container");
    addChild(container_);
    spare_ = engine::Node::create();
    spare_->setName("spare");
    addChild(spare_);
    return true;
}

void GameScene::addScene(engine::Node* node) {
    container_->removeAllChildren();
    if (node) container_->addChild(node);
}

void GameScene::removeScene() { container_->removeAllChildren(); }

void GameScene::removeOther() {
    // Collected first, because removeChild changes the list being walked.
    std::vector<engine::Node*> others;
    for (engine::Node* child : getChildren())
        if (child != container_ && child != spare_) others.push_back(child);
    for (engine::Node* child : others) removeChild(child);
}

void GameScene::forceClose() { engine::Director::getInstance()->end(); }

void GameScene::keyBackClicked() {
    if (!HostActivity::hasMethod("closeApp")) return;
    HostActivity::closeApp();
}

void GameScene::onEnter() {
    engine::Scene::onEnter();
    engine::Director::getInstance()->getKeypadDispatcher()->addDelegate(this);
}

void GameScene::onExit() {
    engine::Director::getInstance()->getKeypadDispatcher()->removeDelegate(this);
    engine::Scene::onExit();
}
