/*
 * Builds the animated nodes shown for a battle's result out of sprites, labels and engine actions.
 * Where a node takes a callback, starting it stores the callback in end_ and queues timed actions
 * whose last step calls the method that runs it. The cup node queues two independent sequences on
 * itself, one that adds the cup and one that ends, and both work on a container that its play
 * method has to create first. The stage medals are all loaded in init and afterwards change only
 * in opacity and scale, so init has to come before any other use.
 */
#include "widgets/BattleResultAnimations.h"

#include "base/Fail.h"
#include "base/CLanguage.h"
#include "shell/NewSKBaseSprite.h"
#include "base/StringHelpers.h"
#include "base/UIConfig.h"
#include "widgets/CommonUtils.h"
#include "widgets/ItemPictures.h"

using namespace engine;

namespace {

const Color3B kYellow(255, 255, 0);

LabelTTF* rowLabel(Node* parent, const std::string& text, const Vec2& at, const Color3B& colour) {
    LabelTTF* l = itempictures::label(text, "FZDaHei-B02S", 30, Size(150, 35), TextAlignment::Left, colour);
    l->setPosition(at);
    parent->addChild(l);
    return l;
}

Sprite* picture(Node* parent, const std::string& name, const Vec2& at) {
    Sprite* s = CommonUtils::loadSprite(name);
    s->setPosition(at);
    parent->addChild(s);
    return s;
}

}  // namespace

// ---- BattleEndRewardText ----

bool BattleEndRewardText::init() {
    OpacityNode::init();
    picture(this, "zhan_dou_shen_li_zhen.png", Vec2());
    rowLabel(this, "LV : ", Vec2(-157, 40), Color3B::white());
    level_ = rowLabel(this, "0", Vec2(-105, 40), kYellow);
    picture(this, "zhan_dou_shen_jin_yan.png", Vec2(-35, 40));
    experience_ = rowLabel(this, "+0", Vec2(94, 40), kYellow);
    picture(this, "gui_ze_jing_bi.png", Vec2(135, 36));
    money_ = rowLabel(this, "+0", Vec2(243, 40), kYellow);
    return true;
}

// The labels are written without a null check, so init must have run. A later call replaces the
// stored callback.
void BattleEndRewardText::play(int level, int experience, int money, std::function<void()> end) {
    end_ = std::move(end);
    level_->setString(IntToString(level));
    experience_->setString("+" + IntToString(experience));
    money_->setString("+" + IntToString(money));
    // One opacity on the row is enough because OpacityNode passes it on to the pictures and labels
    // added in init.
    setOpacity(0);
    runAction(Sequence::create(FadeIn::create(kFadeIn), CallFunc::create([this] { close(); })));
}

void BattleEndRewardText::close() {
    if (!end_) return;
    // The callback runs from a local copy because it may remove this node, which would destroy
    // end_ while it is running. end_ stays set, so calling close again runs it again.
    std::function<void()> end = end_;
    end();
}

// ---- BattleEndCupAnimate ----

void BattleEndCupAnimate::play(int count, bool withGlow, std::function<void()> end) {
    end_ = std::move(end);
    Sprite* background = picture(this, "huo_de_zhan_gong_bac_03.png", Vec2());
    background->setOpacity(0);
    background->runAction(FadeIn::create(0.08f));
    const Size bg = background->getContentSize();

    // The configured position counts from the background's upper left corner, while children are
    // placed from its centre; adding (-width/2, height/2) converts one to the other. On a 400 x
    // 200 background, (10, -10) becomes (-190, 90).
    const Vec2 signAt = UIConfig::Self()->getData("BattleEndCupAnimate_yupai").position;
    Sprite* sign = picture(this, "zhan_dou_shen_yu_pai_zi.png", signAt + Vec2(-bg.width / 2, bg.height / 2));
    // 51 of 255 is a fifth of full opacity, so the sign is already faintly visible during its
    // delay.
    sign->setOpacity(51);
    sign->runAction(Sequence::create(DelayTime::create(0.08f), FadeIn::create(0.08f)));

    Node* number;
    // Zero has a picture of its own, and a negative count is shown as zero too.
    if (count < 1) {
        Sprite* zero = picture(this, "zhan_dou_shen_yu_pai_0.png", Vec2(213.5f - bg.width / 2, bg.height / 2 - 34));
        zero->setScale(1.2f);
        zero->setOpacity(0);
        number = zero;
    } else {
        LabelBMFont* label = LabelBMFont::create(IntToString(count), "num_jun_tuan_03.fnt");
        label->setScale(1.5f);
        label->setPosition(213 - bg.width / 2, bg.height / 2 - 28);
        label->setOpacity(0);
        addChild(label);
        number = label;
    }
    // The number waits 0.16 s and then takes three steps of 0.08 s, so it comes to rest at 0.40 s,
    // before the cup arrives at kCupAt (0.48 s).
    number->runAction(Sequence::create(DelayTime::create(0.16f),
                                       Spawn::create(ScaleTo::create(0.08f, 0.8f), FadeIn::create(0.08f)),
                                       ScaleTo::create(0.08f, 1.2f), ScaleTo::create(0.08f, 1.f)));

    // Order 100 puts the cup and its ring above the pictures and the number, whatever their own
    // order inside the container.
    container_ = Node::create();
    container_->setPosition(319 - bg.width / 2, bg.height / 2 - 33);
    addChild(container_, 100);

    // The lambda keeps a plain bool and wraps it only when it runs, so no Bool object has to
    // survive the delay.
    runAction(Sequence::create(DelayTime::create(kCupAt),
                               CallFunc::create([this, withGlow] { cup(Bool::create(withGlow)); })));
    runAction(Sequence::create(DelayTime::create(kEndAt), CallFunc::create([this] { close(); })));
}

void BattleEndCupAnimate::cup(Bool* withGlow) {
    if (!container_) return HOLLIN_FAIL("SPRIT", "BattleEndCupAnimate: the cup comes before play");
    // A null flag counts as no glow.
    const bool glow = withGlow && withGlow->getValue();
    const std::string language = CLanguage::Self()->getCurrentLanguage();
    // The language is part of both names, so each language needs its own skeleton and its own
    // atlas.
    SKAnimationSprite* sprite = SKAnimationSprite::create("jiang_bei_" + language, "SKAnimationAtlas_" + language);
    // A missing animation costs only the cup: the sequence that leads to close is separate and
    // still runs the end callback.
    if (!sprite) {
        log("@@ SPRIT - BattleEndCupAnimate: no cup animation to play");
        return;
    }
    sprite->setNeedHideAfterEnd(false);
    sprite->setNeedResetAfterEnd(false);
    if (glow) {
        sprite->setAnimationByName("jiang_bei_1_chuxian", false);
        container_->addChild(sprite, 2);
        // The callback captures the container rather than this node; the sprite that fires it is a
        // child of that container. The ring's order 1 keeps it behind the cup, which has order 2.
        Node* container = container_;
        sprite->addCallbackX(
            NSK_E_Jiaguangquan,
            [container](NewSKBaseSprite*) {
                auto* ring = engine::make<CircleAnimate>(&CircleAnimate::init);
                ring->setScale(0.28f);
                container->addChild(ring, 1);
            },
            false);
    } else {
        sprite->setAnimationByName("jiang_bei_2_chuxian", false);
        container_->addChild(sprite);
    }
}

void BattleEndCupAnimate::close() {
    if (!end_) return;
    std::function<void()> end = end_;
    end();
}

// ---- CircleAnimate ----

bool CircleAnimate::init() {
    NodeRGBA::init();
    Sprite* glow = picture(this, "wu_jiang_chu_guang.png", Vec2());
    Sprite* flash = picture(this, "wu_jiang_flash.png", Vec2());
    for (Sprite* s : {glow, flash}) {
        s->setOpacity(0);
        s->runAction(FadeIn::create(0.16f));
    }
    flash->runAction(RepeatForever::create(RotateTo::create(8.f, 720.f)));
    return true;
}

// ---- BattleClearAnimate ----

const char* BattleClearAnimate::medalFor(int status) {
    switch (status) {
        case BattleClearStatus_Cleared: return "jie_liang_dao_tong_guan.png";
        case BattleClearStatus_Conquered: return "jie_liang_dao_jin_gong.png";
        case BattleClearStatus_Won: return "txt_zheng_tao_cheng_gong.png";
        case BattleClearStatus_GreatVictory: return "txt_zheng_tao_da_cheng_gong.png";
        default: return "";
    }
}

bool BattleClearAnimate::init() {
    Node::init();
    // Status s lives at index s - 1, so status 4 is medals_[3]. The four medals lie on top of each
    // other, and opacity alone decides which is seen.
    for (int s = 1; s <= 4; ++s) {
        Sprite* medal = CommonUtils::loadSprite(medalFor(s));
        medal->setOpacity(0);
        addChild(medal, s == 1 ? 1 : 2);
        medals_[s - 1] = medal;
    }
    // The node takes the size of medal 4 whichever medal is showing, so layout around it does not
    // shift with the status.
    setContentSize(medals_[3]->getContentSize());
    return true;
}

Sprite* BattleClearAnimate::getMedal(int status) const {
    return status >= 1 && status <= 4 ? medals_[status - 1] : nullptr;
}

void BattleClearAnimate::setStatus(int status) {
    for (int s = 1; s <= 4; ++s) medals_[s - 1]->setOpacity(s == status ? 255 : 0);
}

// Only the chosen medal is touched; one made visible earlier by setStatus stays visible.
void BattleClearAnimate::playerAnimate(int status, std::function<void()> end) {
    end_ = std::move(end);
    Sprite* medal = getMedal(status);
    if (!medal) return;
    // Scale goes to 0 before the opacity goes to 255, so the medal does not flash at full size
    // before the pop begins.
    medal->setScale(0);
    medal->setOpacity(255);
    // The bounce lasts 0.2 + 3 x 0.12 + 0.2 = 0.76 s, and the end callback follows it.
    medal->runAction(Sequence::create(ScaleTo::create(0.2f, 1.265f), ScaleTo::create(0.12f, 0.54f),
                                      ScaleTo::create(0.12f, 0.11f), ScaleTo::create(0.12f, 0.847f),
                                      ScaleTo::create(0.2f, 1.f), CallFunc::create([this] { callBack(); })));
}

void BattleClearAnimate::callBack() {
    if (!end_) return;
    std::function<void()> end = end_;
    end();
}
