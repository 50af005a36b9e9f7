#include "newBattle/NewBattleLayer.h"

#include "base/Singleton.h"
#include "engine/base/Values.h"
#include "shell/GameSceneName.h"
#include "shell/WindowManager.h"

namespace {
// Holds one reference; the layer leaves the scene when it goes.
hollin::Singleton<NewBattleLayer> gInstance{"NewBattleLayer", hollin::ResetOrder::NewBattleLayer,
                                           {[](NewBattleLayer& layer) { static_cast<engine::Node&>(layer).init(); },
                                            [](NewBattleLayer* layer) {
                                                layer->removeFromParent();
                                                layer->release();
                                            }}};

// The touch-block counter belongs to the process, not to one visit.
int gTouchBlocks = 0;
hollin::ResetHook gTouchBlocksReset{"NewBattleLayer touch blocks", hollin::ResetOrder::BattleTouchLock,
                                    [] { gTouchBlocks = 0; }, [] { return gTouchBlocks != 0; }};
}  // namespace

NewBattleLayer* NewBattleLayer::getInstance() {
    return gInstance.get();
}

bool NewBattleLayer::hasInstance() { return gInstance.exists(); }

void NewBattleLayer::destroyInstance() { gInstance.drop(); }

bool NewBattleLayer::init() {
    if (!engine::Layer::init()) return false;
    for (int i = 0; i < kSubLayerCount; ++i) {
        engine::Node* sub = engine::Node::create();
        sub->setTag(i);
        addChild(sub);
        subLayers_.push_back(sub);
    }
    clearBattleStack();
    return true;
}

void NewBattleLayer::onEnter() {
    engine::Layer::onEnter();
    clearBattleStack();
    scheduleUpdate();
}

void NewBattleLayer::onExit() {
    unscheduleUpdate();
    clearBattleStack();
    engine::Layer::onExit();
}

engine::Node* NewBattleLayer::getLayerByIndex(int index) const {
    if (index < 0 || index >= static_cast<int>(subLayers_.size())) return nullptr;
    return subLayers_[static_cast<size_t>(index)];
}

void NewBattleLayer::blockTouch() {
    gTouchBlocksReset.touch();
    ++gTouchBlocks;
}

void NewBattleLayer::resumeTouch() {
    if (gTouchBlocks > 0) --gTouchBlocks;
}

int NewBattleLayer::getTouchBlockCount() { return gTouchBlocks; }

unsigned NewBattleLayer::delayCallback(float delay, std::function<void()> callback, bool repeat) {
    if (delay < kImmediate) {
        if (callback) callback();
        return 0;
    }
    const unsigned id = ++clockCounter_;
    delayCallbacks_[id] = DelayCallback{delay, clockTotal_, std::move(callback), repeat};
    return id;
}

void NewBattleLayer::clearBattleStack() {
    delayCallbacks_.clear();
    clockCounter_ = 0;
    clockTotal_ = 0.f;
    ++clockGeneration_;
}

void NewBattleLayer::update(float dt) {
    if (delayCallbacks_.empty()) return;
    clockTotal_ += dt;
    const unsigned generation = clockGeneration_;
    const std::map<unsigned, DelayCallback> walk = delayCallbacks_;
    std::vector<unsigned> done;
    for (const auto& [id, entry] : walk) {
        if (!(clockTotal_ > entry.start + entry.delay)) continue;
        if (entry.callback) entry.callback();
        // A callback may have cleared the clock; what it holds now is not
        // this walk's to change.
        if (generation != clockGeneration_) continue;
        if (!entry.repeat) {
            done.push_back(id);
            continue;
        }
        auto stored = delayCallbacks_.find(id);
        if (stored != delayCallbacks_.end()) stored->second.start = clockTotal_;
    }
    if (generation != clockGeneration_) return;
    for (unsigned id : done) delayCallbacks_.erase(id);
}

void NewBattleLayer::handleSignal(int signal, const std::vector<engine::Ref*>& arguments) {
    ReceivedSignal received{signal, {}};
    for (engine::Ref* argument : arguments)
        if (auto* number = dynamic_cast<engine::Integer*>(argument)) received.integers.push_back(number->getValue());
    signals_.push_back(received);
}

void NewBattleLayer::startFight() { ++startFights_; }

void NewBattleLayer::doExit() {
    changeBattleState(LS_IDLE);
    WindowManager::Self()->switchTo(GAME_SCENE_MAIN);
}
