/*
 * Builds the defeat screen in timed steps and closes it in one of two ways. Entering starts a
 * sequence that adds the title and then the hints, with the buttons if the mode asks for them.
 * busy_ starts true and is cleared when the hints appear, so earlier taps do nothing; close() and
 * watchAgain() set it again, so only the first of them takes effect.
 */
#include "newBattle/CLayerBattleEndGameOver.h"

#include "base/CAudio.h"
#include "base/CLanguage.h"
#include "newBattle/BattleEndParts.h"
#include "newBattle/CLayerBattleEndRewardShow.h"
#include "widgets/CommonUtils.h"

using namespace engine;

namespace {

constexpr float kTitleAt = 0.08f;
constexpr float kHintsAfterTitle = 0.2f;
constexpr int kPartsZ = 2;

}  // namespace

CLayerBattleEndGameOver* CLayerBattleEndGameOver::create(std::function<void()> closed, int mode, Ref* second) {
    return engine::make<CLayerBattleEndGameOver>([&](CLayerBattleEndGameOver* layer) {
        if (!layer->init()) return false;
        layer->closed_ = std::move(closed);
        layer->second_ = second;
        layer->mode_ = mode;
        battleend::claimTouches(layer, kPriority);
        battleend::addDim(layer, 178);
        return true;
    });
}

void CLayerBattleEndGameOver::onEnter() {
    Layer::onEnter();
    // The title and hints are added as new children, so a second entry must not run the sequence
    // again.
    if (started_) return;
    started_ = true;
    // The title comes at 0.08 s and the hints at 0.28 s, since the second delay counts from the
    // title.
    runAction(Sequence::create(DelayTime::create(kTitleAt), CallFunc::create([this] { showTitle(); }),
                               DelayTime::create(kHintsAfterTitle), CallFunc::create([this] { showHints(); })));
}

void CLayerBattleEndGameOver::onExit() {
    stopAllActions();
    Layer::onExit();
}

void CLayerBattleEndGameOver::showTitle() {
    battleend::addTitle(this, "shi_bai_bei.png", "shi_bai_zi.png", Vec2(568, 500), kPartsZ);
}

void CLayerBattleEndGameOver::showHints() {
    const struct {
        const char* picture;
        float x;
    } hints[] = {{"zhan_dou_shi_bai_kuang_2.png", 265},
                 {"zhan_dou_shi_bai_kuang_3.png", 568},
                 {"zhan_dou_shi_bai_kuang_4.png", 871}};
    int n = 0;
    for (const auto& hint : hints) {
        Sprite* s = CommonUtils::loadSprite(hint.picture);
        s->setName("hint" + std::to_string(++n));
        s->setPosition(Vec2(hint.x, 230));
        addChild(s, kPartsZ);
    }
    // Cleared before the mode is checked, so a tap on the layer closes the screen in either mode,
    // even if a button cannot be made.
    busy_ = false;
    if (mode_ != kModeConfirm) return;
    Sprite* normal = CommonUtils::loadSprite("jun_tuan_geng_shai_an.png");
    Sprite* pressed = CommonUtils::loadSprite("jun_tuan_geng_shai_an_down.png");
    CommonUtils::ButtonNode* button = CommonUtils::getButton(normal, pressed, [this] { close(); });
    if (!button) return;
    button->setName("confirm");
    // One step ahead of the layer's own -10000; together with swallowing, this keeps a tap on the
    // button from also reaching the layer.
    button->setPriority(kButtonPriority);
    button->setSwallow(true);
    button->setPosition(Vec2(568, 60));
    addChild(button, kPartsZ);
    Sprite* caption = CommonUtils::loadSprite("pvp_txt_que_ding.png");
    caption->setName("confirmCaption");
    caption->setPosition(Vec2(568, 60));
    addChild(caption, kPartsZ);
    // An action as the second argument (the arena replay's) is offered as
    // watching again, beside the confirm button.
    auto* again = dynamic_cast<CallFunc*>(second_.get());
    if (!again) return;
    // The confirm button leaves the centre at 568 for 768, and the replay button takes 368, so
    // both sit 200 from the middle.
    button->setPosition(Vec2(768, 60));
    caption->setPosition(Vec2(768, 60));
    CommonUtils::ButtonNode* replay =
        CommonUtils::getButton(CommonUtils::loadSprite("jun_tuan_geng_shai_an.png"),
                               CommonUtils::loadSprite("jun_tuan_geng_shai_an_down.png"), [this] { watchAgain(); });
    if (!replay) return;
    replay->setName("watchAgain");
    replay->setPriority(kButtonPriority);
    replay->setSwallow(true);
    replay->setPosition(Vec2(368, 60));
    addChild(replay, kPartsZ);
    LabelTTF* text = LabelTTF::create(CLanguage::Self()->getData("再看一次"), "HelveticaNeue-Medium", 24);
    text->setPosition(Vec2(368, 60));
    addChild(text, kPartsZ);
}

void CLayerBattleEndGameOver::watchAgain() {
    if (busy_) return;
    busy_ = true;
    // Keeps the layer alive to the end of the method, since removeFromParent may drop the last
    // other reference while members are still used below.
    RefPtr<CLayerBattleEndGameOver> self(this);
    CAudio::Self()->playEffect("click_normal");
    RefPtr<Ref> again = second_;
    // Dropped so that watching again does not also run the opener's close action.
    closed_ = nullptr;
    removeFromParent();
    if (auto* action = dynamic_cast<CallFunc*>(again.get())) action->execute();
    second_ = nullptr;
}

void CLayerBattleEndGameOver::close() {
    if (busy_) return;
    busy_ = true;
    RefPtr<CLayerBattleEndGameOver> self(this);
    CAudio::Self()->playEffect("click_normal");
    // Posted only on this path; watchAgain() leaves without it.
    NotificationCenter::getInstance()->postNotification(CLayerBattleEndRewardShow::kClosedNotice);
    // Moved into a local so that the action runs after the screen has left its parent; an empty
    // one is skipped.
    auto closed = std::move(closed_);
    removeFromParent();
    if (closed) closed();
    second_ = nullptr;
}
