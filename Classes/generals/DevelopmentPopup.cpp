/*
 * Builds a modal popup in two stages and plays its appearance. A subclass calls initFrame, adds
 * its content to the container and then calls finishFrame, which relies on the priority, dim layer
 * and container set by the first call. Two timed actions then start moveAction1 for the container
 * and moveAction2 for the title, glow and flash. Closing goes back in the window manager first and
 * calls the subclass's closed hook last.
 */
#include "generals/DevelopmentPopup.h"

#include "base/DesignCanvas.h"
#include "base/CAudio.h"
#include "base/WindowEntry.h"
#include "shell/DialogLayout.h"
#include "shell/WindowManager.h"

bool DevelopmentPopup::initFrame(int priority) {
    if (!engine::Layer::init()) return false;
    priority_ = priority;
    hollin::takeTouches(this, priority);
    CAudio::Self()->playEffect("popup_window");
    dim_ = engine::LayerColor::create(engine::Color4B(0, 0, 0, 178), hollin::kDesignWidth, hollin::kDesignHeight);
    // The negative z keeps the dim layer behind the container, which is added at the default z.
    addChild(dim_, -2);
    container_ = engine::Node::create();
    container_->setName("container");
    container_->setPosition(568, 320);
    addChild(container_);
    return true;
}

void DevelopmentPopup::finishFrame(const char* titleFrame, const engine::Vec2& titleAt, const engine::Vec2& glowAt,
                                   const engine::Vec2& flashAt, int titleZ) {
    close_ = dialoglayout::button(
        "jun_tuan_guan_bi_an.png", "jun_tuan_guan_bi_an_down.png", [this] { close(); }, priority_ - 100);
    close_->setName("close");
    close_->setPosition(dialoglayout::fromCentre(800.5f, 145));
    container_->addChild(close_, 20);
    auto make = [this](const char* frame, const engine::Vec2& at, float scale, int z) {
        auto* s = engine::Sprite::createWithSpriteFrame(CommonUtils::loadSpriteFrame(frame));
        s->setPosition(at);
        s->setScale(scale);
        // Hidden until moveAction2, so the three pictures don't grow along with the container.
        s->setVisible(false);
        container_->addChild(s, z);
        return s;
    };
    title_ = make(titleFrame, titleAt, 1.f, titleZ);
    glow_ = make("wu_jiang_chu_guang.png", glowAt, 0.4f, 2);
    flash_ = make("wu_jiang_flash.png", flashAt, 0.5f, 1);

    // Too small to see until moveAction1 sets 0.2 and starts the pop.
    container_->setScale(0.001f);
    dim_->runAction(engine::FadeTo::create(0.16f, 178));
    // The pop starts at 0.08 s and takes 0.12 + 0.08 s, so it ends at 0.28 s, just when
    // moveAction2 starts. Change these times together.
    runAction(engine::Sequence::create(engine::DelayTime::create(0.08f),
                                       engine::CallFunc::create(this, &DevelopmentPopup::moveAction1)));
    runAction(engine::Sequence::create(engine::DelayTime::create(0.28f),
                                       engine::CallFunc::create(this, &DevelopmentPopup::moveAction2)));
}

// Whoever opens the popup must have a touch hold outstanding for this call to give back.
void DevelopmentPopup::onEnter() {
    engine::Layer::onEnter();
    CommonUtils::resumeTouch();
}

void DevelopmentPopup::moveAction1() {
    container_->setScale(0.2f);
    container_->runAction(
        engine::Sequence::create(engine::ScaleTo::create(0.12f, 1.2f), engine::ScaleTo::create(0.08f, 1.f)));
}

// The title drops in from double size, overshoots to 0.8 and settles at 1. The flash fades in
// while a second action turns it without end, 720 degrees in 8 s, or 90 per second.
void DevelopmentPopup::moveAction2() {
    title_->setVisible(true);
    title_->setOpacity(0);
    title_->setScale(2.f);
    title_->runAction(engine::Sequence::create(
        engine::Spawn::create(engine::ScaleTo::create(0.12f, 0.8f), engine::FadeIn::create(0.12f)),
        engine::ScaleTo::create(0.08f, 1.f)));
    glow_->setVisible(true);
    glow_->setOpacity(0);
    glow_->runAction(engine::FadeIn::create(0.2f));
    flash_->setVisible(true);
    flash_->setOpacity(0);
    flash_->runAction(engine::FadeIn::create(0.2f));
    flash_->runAction(engine::RepeatForever::create(engine::RotateTo::create(8.f, 720)));
}

// The hook runs after the window has gone back, so it can open something else without this popup
// on top.
void DevelopmentPopup::close() {
    engine::RefPtr<DevelopmentPopup> keep(this);  // going back releases the window
    WindowManager::Self()->goBack();
    closed();
}
