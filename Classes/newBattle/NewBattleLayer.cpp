#include "newBattle/NewBattleLayer.h"

#include "base/Singleton.h"

namespace {
// Holds one reference; the layer leaves the scene when it goes.
hollin::Singleton<NewBattleLayer> gInstance{"NewBattleLayer", hollin::ResetOrder::NewBattleLayer,
                                           {[](NewBattleLayer& layer) { static_cast<engine::Node&>(layer).init(); },
                                            [](NewBattleLayer* layer) {
                                                layer->removeFromParent();
                                                layer->release();
                                            }}};
}

NewBattleLayer* NewBattleLayer::getInstance() {
    return gInstance.get();
}

void NewBattleLayer::destroyInstance() {
    gInstance.drop();
}
