#include "newBattle/NewBattleLayer.h"

namespace {
NewBattleLayer* gInstance = nullptr;  // holds one reference
}

NewBattleLayer* NewBattleLayer::getInstance() {
    if (!gInstance) {
        gInstance = new NewBattleLayer();
        gInstance->init();
    }
    return gInstance;
}

void NewBattleLayer::destroyInstance() {
    if (!gInstance) return;
    NewBattleLayer* layer = gInstance;
    gInstance = nullptr;
    layer->removeFromParent();
    layer->release();
}
