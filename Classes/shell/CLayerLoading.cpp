/*
 * Counts overlapping waits and shows one indicator for all of them. The first open attaches the
 * layer to the running scene, blocks touches and starts a one-shot delay; buildVisible draws only
 * if that delay runs out. Further opens only raise the count, and the close that finds it below
 * two tears the drawing down and resumes touches, so each open needs its own close.
 */
#include "shell/CLayerLoading.h"

#include "base/DesignCanvas.h"
#include "base/Singleton.h"
#include "shell/WindowManager.h"
#include "widgets/CommonUtils.h"

namespace {
hollin::Singleton<CLayerLoading> g_loading{"CLayerLoading",
                                           hollin::ResetOrder::CLayerLoading,
                                           {[](CLayerLoading& l) { static_cast<engine::Node&>(l).init(); },
                                            [](CLayerLoading* l) {
                                                // Timers and the parent's hold on the layer go
                                                // first, then the singleton's own reference is
                                                // released.
                                                l->unscheduleAllSelectors();
                                                l->removeFromParent();
                                                l->release();
                                            }}};
}  // namespace

CLayerLoading* CLayerLoading::Self() { return g_loading.get(); }

void CLayerLoading::destroyInstance() { g_loading.drop(); }

void CLayerLoading::open() {
    ++count_;
    // While shown, another open must not block touches again, because the final close resumes them
    // only once.
    if (shown_) return;
    // Without a scene (the request layer runs headless) the indicator only
    // counts and holds the touch lock.
    if (engine::Scene* scene = WindowManager::runningScene()) {
        // A node has one parent at a time, so the layer leaves its old scene before joining the
        // running one.
        removeFromParent();
        scene->addChild(this, hollin::kOverlayZ);
    }
    scheduleOnce(&CLayerLoading::buildVisible, kShowDelay);
    CommonUtils::blockTouch();
    shown_ = true;
}

void CLayerLoading::close() {
    // After three opens, two closes take the count from 3 to 1 and the third falls through to the
    // teardown. A surplus close at 0 stops at the shown_ check, so the count never goes negative.
    if (count_ >= 2) {
        --count_;
        return;
    }
    count_ = 0;
    if (!shown_) return;
    removeAllChildren();
    // These pointers own nothing and their nodes have just been removed; isDrawn() and addDot()
    // rely on the null.
    dim_ = nullptr;
    coinFront_ = coinBack_ = nullptr;
    dots_ = nullptr;
    // This also cancels a buildVisible still pending, which is why a short wait never draws.
    unscheduleAllSelectors();
    removeFromParent();
    CommonUtils::resumeTouch();
    shown_ = false;
}

void CLayerLoading::buildVisible(float) {
    dim_ = engine::LayerColor::create(engine::Color4B(0, 0, 0, 89));
    addChild(dim_);
    auto* text = engine::Sprite::createWithSpriteFrameName("deng_lu_du_qu_zhong.png");
    text->setAnchorPoint(engine::Vec2(0.f, 0.5f));
    text->setPosition(518, 220);
    addChild(text);
    dots_ = engine::Node::create();
    dots_->setAnchorPoint(engine::Vec2(0.f, 0.5f));
    dots_->setPosition(618, 220);
    addChild(dots_, 1);
    nextDot_ = 1;
    schedule(&CLayerLoading::addDot, 0.2f);

    coinFront_ = engine::Sprite::createWithSpriteFrameName("du_qu_zhong_00001.png");
    coinFront_->setPosition(568, 320);
    addChild(coinFront_, 2);
    coinBack_ = engine::Sprite::createWithSpriteFrameName("du_qu_zhong_00018.png");
    coinBack_->setPosition(568, 320);
    coinBack_->setVisible(false);
    addChild(coinBack_, 1);
    // Each face turns with the camera and shows for its half of the turn.
    auto spin = [](bool front) {
        // The front shows from 0 to 0.25 s and from 0.75 to 1 s, the back in between. Both
        // sequences last 1 s like the orbit, so they stay in step on every repeat.
        engine::FiniteTimeAction* faces =
            front ? static_cast<engine::FiniteTimeAction*>(engine::Sequence::create(
                        engine::DelayTime::create(0.25f), engine::Hide::create(), engine::DelayTime::create(0.5f),
                        engine::Show::create(), engine::DelayTime::create(0.25f)))
                  : engine::Sequence::create(engine::DelayTime::create(0.25f), engine::Show::create(),
                                             engine::DelayTime::create(0.5f), engine::Hide::create(),
                                             engine::DelayTime::create(0.25f));
        return engine::RepeatForever::create(
            engine::Spawn::create(engine::OrbitCamera::create(1.f, 1.f, 0.f, 0.f, -360.f, 0.f, 0.f), faces));
    };
    coinFront_->runAction(spin(true));
    coinBack_->runAction(spin(false));
}

void CLayerLoading::addDot(float) {
    if (!dots_) return;
    // Ticks 1 to 5 place dots at x 12 to 60; the sixth clears them, giving a cycle of 1.2 s.
    if (nextDot_ == 6) {
        dots_->removeAllChildren();
        nextDot_ = 1;
        return;
    }
    auto* dot = engine::Sprite::createWithSpriteFrameName("deng_lu_du_qu_zhong_dian.png");
    dot->setPosition(nextDot_ * 12.f, -5.f);
    dots_->addChild(dot);
    ++nextDot_;
}
