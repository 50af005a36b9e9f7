/*
 * Plays the screen as a chain of delayed actions on the layer itself. create claims the touches,
 * dims the background and schedules the glow and the title; the title in turn schedules the
 * button, 0.36 + 0.4 = 0.76 seconds after the start. From then on buttonShown_ lets leave()
 * through, which both the button and a touch on the layer end in.
 */
#include "newBattle/PVPBattleEndSuccess.h"

#include "base/CAudio.h"
#include "newBattle/BattleEndParts.h"
#include "widgets/BattleResultAnimations.h"
#include "widgets/CommonUtils.h"

using namespace engine;

namespace {
constexpr int kPartsZ = 2;
constexpr int kButtonZ = 0x7ffffffe;
}  // namespace

PVPBattleEndSuccess* PVPBattleEndSuccess::create(const std::string& text, std::function<void(int)> done) {
    return engine::make<PVPBattleEndSuccess>([&](PVPBattleEndSuccess* layer) {
        if (!layer->init()) return false;
        layer->setName("PVPBattleEndSuccess");
        layer->text_ = text;
        layer->done_ = std::move(done);
        battleend::claimTouches(layer, kTouchPriority);
        battleend::addDim(layer, 178);
        layer->runAction(battleend::after(kCircleAt, [layer] { layer->showCircle(); }));
        layer->runAction(battleend::after(kTitleAt, [layer] { layer->showTitle(); }));
        return true;
    });
}

void PVPBattleEndSuccess::showCircle() {
    CircleAnimate* circle = engine::make<CircleAnimate>();
    if (!circle) return;
    circle->setName("circle");
    circle->setPosition(Vec2(568, 380));
    circle->setCascadeOpacityEnabled(true);
    circle->setOpacity(76);
    circle->setScale(0.8f);
    addChild(circle, 1);
}

void PVPBattleEndSuccess::showTitle() {
    battleend::addTitle(this, "zhan_dou_sheng_li_bei.png", "zhan_dou_sheng_li_zi.png", Vec2(568, 380), kPartsZ);
    runAction(battleend::after(kButtonAfterTitle, [this] { showButton(); }));
}

void PVPBattleEndSuccess::showButton() {
    CommonUtils::ButtonNode* button = CommonUtils::getButton(
        CommonUtils::loadSprite("jun_tuan_geng_shai_an.png"), CommonUtils::loadSprite("jun_tuan_geng_shai_an_down.png"),
        [this] { leave(); }, Size());
    if (button) {
        button->setName("confirm");
        button->setPriority(kButtonPriority);
        button->setSwallow(true);
        button->setPosition(Vec2(568, 180));
        Sprite* caption = CommonUtils::loadSprite("pvp_txt_que_ding.png");
        caption->setPosition(Vec2(568, 180));
        addChild(button, kButtonZ);
        addChild(caption, kButtonZ);
    }
    // Set even when no button could be made, so a touch anywhere can still leave the screen.
    buttonShown_ = true;
}

void PVPBattleEndSuccess::ccTouchEnded(Touch*, Event*) { leave(); }

void PVPBattleEndSuccess::leave() {
    // left_ lets one call through, so the completion cannot run twice when a second touch follows
    // the first.
    if (!buttonShown_ || left_) return;
    left_ = true;
    RefPtr<PVPBattleEndSuccess> self(this);
    CAudio::Self()->playEffect("click_normal");
    // The completion is moved out of the member first; after removeFromParent only `self` is sure
    // to hold the layer.
    auto done = std::move(done_);
    removeFromParent();
    if (done) done(0);
}
