/*
 * Shows one general's equipment slots, figure, power, fragments and stars, and sends the requests
 * to fit equipment, promote him or raise his rarity. The buttons change no values themselves: the
 * manager answers through onGeneralInfoUpdate, which measures the gains against snapshot_, plays
 * the show and then renews the snapshot. A show that ends in a popup is counted in pendingHolds_,
 * so the touch hold behind it is given back once, by the popup or by onExit. In preview the
 * figures come from the table maxima and both buttons are hidden.
 */
#include "generals/EquipInformationPage.h"

#include <algorithm>

#include "generals/CLayerGetItemBattleGuide.h"
#include "generals/CLayerTrainSecPromoteSuccess.h"
#include "generals/CLayerTrainSecRarityUpSuccess.h"
#include "generals/DetailLayout.h"
#include "model/GeneralLevel.h"
#include "base/CAudio.h"
#include "base/CLanguage.h"
#include "shell/DialogLayout.h"
#include "shell/NewGameGuideManager.h"
#include "base/TextFormat.h"
#include "shell/WindowManager.h"
#include "widgets/GeneralAvatar.h"
#include "widgets/GeneralRequirementEquip.h"
#include "widgets/ItemAvatars.h"

using namespace detaillayout;

namespace {

constexpr int kTopPost = 12;
constexpr int kTopRarity = 6;
// Indexed by slot number: even slots form the left column and odd ones the right, from top to
// bottom.
const engine::Vec2 kSlotAt[EquipInformationPage::kSlots] = {{536.2f, 183.8f}, {933, 183.8f}, {536.2f, 289},
                                                            {933, 289},       {536.2f, 392}, {933, 392}};
const float kStarX[6] = {632.5f, 662.5f, 693.5f, 724.5f, 754.5f, 784.5f};
constexpr const char* kButton = "lv_wu_jiang_xiang_xi_03.png";
constexpr const char* kButtonDown = "lv_wu_jiang_xiang_xi_03_down.png";
constexpr const char* kItemCountChange = "ItemCountChange";

void setFrame(engine::Sprite* sprite, const std::string& frame) {
    sprite->setDisplayFrame(CommonUtils::loadSpriteFrame(frame));
}

}  // namespace

// Gains of 0 or less are left out: (12, 0, 30) gives two texts, attack +12 and hit points +30. The
// number is filled in after the lookup, so a translated text must keep its %d.
std::vector<std::string> EquipInformationPage::gainTexts(int attack, int defence, int hp) {
    std::vector<std::string> out;
    const std::pair<const char*, int> gains[3] = {{"攻击+%d", attack}, {"防御+%d", defence}, {"生命+%d", hp}};
    for (const auto& [text, gain] : gains)
        if (gain > 0) out.push_back(formatText(CLanguage::Self()->getData(text), {gain}));
    return out;
}

EquipInformationPage* EquipInformationPage::create(int generalId, int buttonPriority, bool preview) {
    auto* page = new EquipInformationPage();
    if (!page->initWith(generalId, buttonPriority, preview)) {
        delete page;
        return nullptr;
    }
    page->autorelease();
    return page;
}

// Looks the record up on each call, so the page reads the manager's current values; snapshot_ is
// the copy kept for comparing.
const GeneralInfo& EquipInformationPage::record() const {
    return GeneralInfoManager::Self()->getGeneralInfoByID(generalId_);
}

bool EquipInformationPage::allEquipped() const {
    const GeneralInfo& r = record();
    // With fewer than six requirements the answer is no, and the check also keeps begin() + kSlots
    // within the list below.
    if (r.requirements.size() < kSlots) return false;
    return std::all_of(r.requirements.begin(), r.requirements.begin() + kSlots,
                       [](const RequirementEquipInfo& p) { return p.fitted; });
}

bool EquipInformationPage::initWith(int generalId, int buttonPriority, bool preview) {
    if (!engine::Node::init()) return false;
    generalId_ = generalId;
    priority_ = buttonPriority;
    preview_ = preview;
    // Gives the first update something to measure its gains against.
    snapshot_ = record();

    sprite(this, "tiao_hua_wen_05.png", 737, 76.5f);
    sprite(this, "tiao_hua_wen_05.png", 737, 459.5f);
    struct Corner {
        float x, y;
        bool flipX, flipY;
    };
    // One corner picture is mirrored to make all four corners.
    for (const Corner& c : {Corner{614.5f, 165, false, true}, Corner{856.63f, 165, true, true},
                            Corner{826, 369.5f, true, false}, Corner{646, 369.5f, false, false}}) {
        auto* corner = sprite(this, "icon_vip_06.png", c.x, c.y, 0.457f);
        corner->setFlipX(c.flipX);
        corner->setFlipY(c.flipY);
    }
    for (int i = 0; i < kSlots; ++i) {
        // The slot's callback captures nothing from the page; it only announces the slot number,
        // and whoever listens for the notification acts on it.
        slots_[i] = GeneralRequirementEquip::create(
            generalId_, i,
            [](int slot) {
                NewGameGuideManager::Self()->fireTrigger("select");
                engine::NotificationCenter::getInstance()->postNotification("EquipInformationEquipSelected",
                                                                            engine::Integer::create(slot));
            },
            preview_);
        slots_[i]->setTouchPriority(preview_ ? kPreviewSlotPriority : priority_);
        slots_[i]->setName("slot" + std::to_string(i));
        place(slots_[i], kSlotAt[i].x, kSlotAt[i].y);
        addChild(slots_[i]);
    }
    figure_ = CGeneralAvatar::create(generalId_);
    place(figure_, 738, 335);
    addChild(figure_);
    sprite(this, "bac_tan_chu_kuang_001.png", 734.5f, 112);
    sprite(this, "txt_zhan_dou_li.png", 666, 113);
    power_ = engine::LabelBMFont::create("0", "num_jun_tuan_new_new_05.fnt");
    place(power_, 790, 114);
    addChild(power_);

    officialButton_ = dialoglayout::button(
        kButton, kButtonDown, [this] { autoEquip(); }, priority_);
    officialButton_->setName("official");
    officialCaption_ = engine::Sprite::createWithSpriteFrame(CommonUtils::loadSpriteFrame(kEquipAllCaption));
    officialButton_->addChild(officialCaption_, 1);
    place(officialButton_, 739.5f, 404);
    addChild(officialButton_);

    sprite(this, "icon_sui_pian_06.png", 534.5f, 525.5f);
    for (auto [x, y] : {std::pair<float, float>{509.5f, 554}, {509.5f, 499}, {558.5f, 499}, {558.5f, 554}})
        sprite(this, "icon_vip_06.png", x, y);
    sprite(this, "cao_wu_xi_you_du_02.png", 789, 555);
    bar_ = leftFillBar("cao_wu_xi_you_du_01.png");
    place(bar_, 606, 555);
    addChild(bar_);
    fragments_ = engine::LabelBMFont::create("", "num_zhu_ye_bai_01.fnt");
    place(fragments_, 785.71f, 558);
    addChild(fragments_);

    // In preview the rarity is the first number of field 3, the same field whose second number
    // setSoulProgress shows.
    int rarity = preview_ ? maxValue(generalId_, 3) : record().rarity;
    for (int i = 0; i < kSlots; ++i) {
        // An empty star lies under each filled one, so showing or hiding the filled one is enough:
        // rarity 4 shows stars 0 to 3 filled.
        sprite(this, "empty_xing_xing_03.png", kStarX[i], 508.5f);
        stars_[i] = sprite(this, "yin_xing_xing_03.png", kStarX[i], 508.5f);
        stars_[i]->setVisible(i < rarity);
    }
    rarityButton_ = dialoglayout::button(
        kButton, kButtonDown,
        [this] {
            starUp();
            NewGameGuideManager::Self()->fireTrigger("select");
        },
        priority_);
    rarityButton_->setName("rarity");
    rarityCaption_ = engine::Sprite::createWithSpriteFrame(CommonUtils::loadSpriteFrame(kGetFragmentsCaption));
    rarityButton_->addChild(rarityCaption_, 1);
    place(rarityButton_, 903.5f, 509);
    addChild(rarityButton_);

    if (preview_) {
        official_ = plainLabel(this, GeneralLevel::getOfficialName(maxValue(generalId_, 4)), "STHeitiJ-Medium", 26, 738,
                               369.75f, kDarkRed);
        power_->setString(std::to_string(maxValue(generalId_, 2)));
        // Hiding alone would not be enough to rule out presses; the buttons are also disabled.
        for (CommonUtils::ButtonNode* b : {officialButton_, rarityButton_}) {
            b->setVisible(false);
            b->setEnable(false);
        }
    } else {
        official_ = plainLabel(this, GeneralLevel::Self()->getGeneralOfficialName(generalId_), "STHeitiJ-Medium", 26,
                               738, 353.75f, kDarkRed);
        showPower();
    }
    // Must come after the bar, the count label and the rarity caption have been created, since it
    // writes to all three.
    setSoulProgress();
    if (!preview_) setLimitBreakButton();
    return true;
}

// Registration is tied to being in the scene and is undone in onExit, so a page that has left gets
// no updates. A change of an item count can alter both the fragments and what the slots show,
// hence the full refreshData.
void EquipInformationPage::onEnter() {
    engine::Node::onEnter();
    for (GeneralInfoUpdate kind : {GeneralInfoUpdate_RarityUp, GeneralInfoUpdate_Promotion, GeneralInfoUpdate_Equipment,
                                   GeneralInfoUpdate_Exchange})
        GeneralInfoManager::Self()->addDelegate(this, kind);
    engine::NotificationCenter::getInstance()->addObserver(this, kItemCountChange,
                                                           [this](engine::Ref*) { refreshData(); });
}

void EquipInformationPage::onExit() {
    GeneralInfoManager::Self()->removeDelegate(this);
    engine::NotificationCenter::getInstance()->removeObserver(this, kItemCountChange);
    // A show cut short by leaving (the window closed, the scene left) gives
    // back the touch holds its popup would have given back.
    stopAllActions();
    while (pendingHolds_ > 0) releaseHold();
    engine::Node::onExit();
}

// Each call gives back at most one hold, and with none pending it does nothing, so touches are
// never resumed more often than the page has counted. With two shows cut short, the loop in onExit
// resumes twice.
void EquipInformationPage::releaseHold() {
    if (pendingHolds_ <= 0) return;
    --pendingHolds_;
    CommonUtils::resumeTouch();
}

void EquipInformationPage::showPower() {
    if (!preview_) power_->setString(std::to_string(record().getFighting()));
}

void EquipInformationPage::setSoulProgress() {
    if (preview_) {
        // For a field 3 of "6,80" the label shows 80, and a missing second number shows 0. The
        // early return keeps the player's record out of the preview.
        std::vector<int> field = maxValues(generalId_, 3);
        fragments_->setString(std::to_string(field.size() > 1 ? field[1] : 0));
        bar_->setPercentage(100);
        return;
    }
    const GeneralInfo& r = record();
    int owned = r.fragCount, needed = r.fragsNeeded;
    // Examples: 30 of 80 fragments reads "30/80" with the bar at 37.5 percent, 100 of 80 is capped
    // at 100 percent, and at rarity 6 the text becomes "30/--".
    fragments_->setString(r.rarity < kTopRarity ? formatText("%d/%d", {owned, needed}) : formatText("%d/--", {owned}));
    // A needed count of 0 or less (top rarity, a broken table) shows an empty bar.
    float ratio = needed > 0 ? 100.f * owned / needed : 0.f;
    bar_->setPercentage(ratio > 0 ? std::min(ratio, 100.f) : 0.f);
    // starUp begins with the same comparison; change both together, or the caption will promise
    // something other than what the press does.
    setFrame(rarityCaption_, owned < needed ? kGetFragmentsCaption : kRaiseCaption);
}

// Run after each change to the fitted slots, as the caption depends on all six.
void EquipInformationPage::setLimitBreakButton() {
    setFrame(officialCaption_, allEquipped() ? kPromoteCaption : kEquipAllCaption);
}

void EquipInformationPage::autoEquip() {
    CAudio::Self()->playEffect("click_normal");
    // Position 12 with all six slots fitted ends here with a message and no request; position 11
    // still goes on.
    if (allEquipped() && record().officialPos > 11) {
        WindowManager::Self()->alert(CLanguage::Self()->getData("当前已升至最高官位"));
        return;
    }
    engine::NotificationCenter::getInstance()->postNotification(GeneralRequirementEquip::kUnselectNotification);
    // Taken before the request is sent, so that the gains in the answer are measured from the
    // values before it.
    takeSnapshot();
    // One button serves two purposes: a promotion when the manager's check passes, otherwise
    // fitting what can be fitted. The "equipAll" guide step fires only when the fitting is
    // reported as successful, while "select" fires for either request.
    if (GeneralInfoManager::Self()->checkOfficialUP(generalId_)) {
        GeneralInfoManager::Self()->sendOfficialUP(generalId_);
    } else {
        GeneralInfoManager::Self()->sendAllEquip(generalId_, [](bool ok) {
            if (ok) NewGameGuideManager::Self()->fireTrigger("equipAll");
        });
    }
    NewGameGuideManager::Self()->fireTrigger("select");
}

void EquipInformationPage::openItemSource() {
    WindowManager::Self()->addWindow(CLayerGetItemBattleGuide::create, engine::Integer::create(record().fragId));
}

void EquipInformationPage::getGeneralSoul() {
    takeSnapshot();
    openItemSource();
}

// Example: 20 of 80 fragments opens the source window through getGeneralSoul, while 80 of 80 at
// rarity 3 sends the request.
void EquipInformationPage::starUp() {
    const GeneralInfo& r = record();
    if (r.fragCount < r.fragsNeeded) {
        getGeneralSoul();
        return;
    }
    takeSnapshot();
    // With enough fragments, the source window still opens at rarity 6 or when the needed count is
    // 0 or less; no request goes out in those cases.
    if (r.fragCount < r.fragsNeeded || r.rarity >= kTopRarity || r.fragsNeeded <= 0)
        openItemSource();
    else
        GeneralInfoManager::Self()->sendLimitBreak(generalId_);
}

// The manager's fragment data must be updated before the bar reads it. The fragment kind is not
// among those registered in onEnter, so the page redraws here by itself. Slots beyond the
// requirement list keep their item but still refresh their status.
void EquipInformationPage::refreshData() {
    GeneralInfoManager::Self()->update(generalId_, GeneralInfoUpdate_Fragment);
    setSoulProgress();
    const GeneralInfo& r = record();
    for (int i = 0; i < kSlots; ++i) {
        if (i < static_cast<int>(r.requirements.size())) slots_[i]->itemChange(r.requirements[i].itemId);
        slots_[i]->refreshStatus();
    }
}

// The passed record may be null. Rarity and promotion then play nothing, and equipment only
// refreshes the slots. Each case must leave by break and not by return, because the snapshot and
// the power are renewed below the switch.
void EquipInformationPage::onGeneralInfoUpdate(GeneralInfoUpdate kind, const GeneralInfo* passed) {
    const GeneralInfo& now = passed ? *passed : record();
    switch (kind) {
        case GeneralInfoUpdate_RarityUp: {
            if (!passed) break;
            // Attack 100 in the snapshot and 120 now gives a gain of 20.
            int a = now.attack - snapshot_.attack, d = now.defense - snapshot_.defense, h = now.hp - snapshot_.hp;
            // The hold taken here covers the time until the popup opens, and the popup resumes
            // touch when it enters. The counter records that the hold is still owed, in case the
            // page leaves before then.
            CommonUtils::blockTouch();
            ++pendingHolds_;
            figure_->animateRarityUP(nullptr);
            figure_->textAnimate(gainTexts(a, d, h));
            // The order is the one the popup's factory reads, for example "1001,20,15,200". The
            // text is captured by value, because the locals are gone and the snapshot is renewed
            // when the delayed action runs.
            std::string text = formatText("%d,%d,%d,%d", {generalId_, a, d, h});
            runAction(
                engine::Sequence::create(engine::DelayTime::create(kRarityPopupDelay),
                                         engine::CallFunc::create([this, text] { rarityUpSuccessWindow(text); })));
            // The new rarity is a count and the stars are indexed from 0: rarity 4 lights
            // stars_[3]. The range check skips the star effect for rarities outside 1 to 6.
            int star = now.rarity - 1;
            if (star >= 0 && star < kSlots) {
                engine::Sprite* s = stars_[star];
                s->setVisible(true);
                // Starts large and faint, shrinks past its size to 0.4 and settles at 1 while it
                // becomes opaque; both tracks last 0.2 s.
                s->setScale(4.5f);
                s->setOpacity(76);
                s->runAction(engine::Spawn::create(
                    engine::Sequence::create(engine::ScaleTo::create(0.08f, 0.4f), engine::ScaleTo::create(0.12f, 1.f)),
                    engine::FadeTo::create(0.2f, 255)));
            }
            // The rise changes the fragment count or the amount needed next, so the bar and
            // caption are redrawn.
            setSoulProgress();
            break;
        }
        // Unlike the rarity case, this one counts a hold without calling blockTouch; blocking here
        // as well would leave one hold that nobody gives back.
        case GeneralInfoUpdate_Promotion: {
            if (!passed) break;
            // The promotion request's hold: the popup at the end of the show gives it back.
            ++pendingHolds_;
            figure_->animateRarityUP(nullptr);
            figure_->textAnimate(
                gainTexts(now.attack - snapshot_.attack, now.defense - snapshot_.defense, now.hp - snapshot_.hp));
            // Must run before the loop below: the flying icons are made from the items the slots
            // still show, and itemChange replaces those.
            playOfficialAnimate();
            for (int i = 0; i < kSlots; ++i) {
                if (i < static_cast<int>(now.requirements.size())) slots_[i]->itemChange(now.requirements[i].itemId);
                slots_[i]->refreshStatus();
            }
            setLimitBreakButton();
            break;
        }
        case GeneralInfoUpdate_Equipment: {
            // Here the gains come from lastEquip entries 2 to 4 and not from the snapshot; entry 1
            // is the slot that was filled.
            if (passed) figure_->textAnimate(gainTexts(now.lastEquip[2], now.lastEquip[3], now.lastEquip[4]));
            // -1 matches no slot, so without a record no slot plays its animation.
            int fitted = passed ? now.lastEquip[1] : -1;
            for (int i = 0; i < kSlots; ++i) {
                slots_[i]->refreshStatus();
                if (i == fitted) slots_[i]->playRefreshAnimate();
            }
            setLimitBreakButton();
            break;
        }
        case GeneralInfoUpdate_Exchange:
            for (GeneralRequirementEquip* slot : slots_) slot->refreshStatus();
            break;
        default: break;
    }
    // Only now, since the cases above still needed the old values; the next gains are counted from
    // here.
    snapshot_ = record();
    showPower();
}

void EquipInformationPage::playOfficialAnimate() {
    engine::Scene* scene = WindowManager::sceneToShowOn("EquipInformationPage");
    // Without a scene the icons are skipped, but the timed step below still runs, so the chain
    // reaches the popup and the hold is given back.
    for (int i = 0; i < kSlots && scene; ++i) {
        auto* icon = EquipAvatar::create(slots_[i]->getItemID());
        // The icon becomes a child of the scene, not of the page, so the slot's origin is
        // converted to world coordinates first.
        icon->setPosition(slots_[i]->convertToWorldSpace(engine::Vec2()));
        scene->addChild(icon);
        // Each icon starts 0.04 s after the one before and takes 0.08 + 0.08 + 0.28 = 0.44 s. The
        // last one starts at 0.2 s and arrives at 0.64 s, about when the figure's animation begins
        // at 0.6 s.
        icon->runAction(
            engine::Sequence::create(engine::DelayTime::create(i * 0.04f), engine::ScaleTo::create(0.08f, 1.2f),
                                     engine::ScaleTo::create(0.08f, 1.f),
                                     engine::Spawn::create(engine::MoveTo::create(0.28f, engine::Vec2(737.5f, 382)),
                                                           engine::ScaleTo::create(0.28f, 0.55f)),
                                     engine::RemoveSelf::create()));
    }
    // Runs on the page, so stopAllActions in onExit ends the wait. The figure's animation then
    // leads on to officialStep3.
    runAction(engine::Sequence::create(engine::DelayTime::create(0.6f), engine::CallFunc::create([this] {
                                           figure_->animateRarityUP(
                                               engine::CallFunc::create([this] { officialStep3(); }));
                                       })));
}

// The glow is a child of the label, so it is centred by half the label's content size, and z -1
// puts it behind the text. It removes itself after 0.36 s.
void EquipInformationPage::officialStep3() {
    auto* glow = engine::Sprite::createWithSpriteFrame(CommonUtils::loadSpriteFrame("wu_jiang_chu_guang.png"));
    glow->setScale(0.1f);
    glow->setPosition(official_->getContentSize().width / 2, official_->getContentSize().height / 2);
    official_->addChild(glow, -1);
    glow->runAction(engine::Sequence::create(
        engine::ScaleTo::create(0.2f, 0.4f),
        engine::Spawn::create(engine::ScaleTo::create(0.16f, 0.6f), engine::FadeOut::create(0.16f)),
        engine::RemoveSelf::create()));
    // officialStep4 is called when the label is at its smallest, between shrinking to 0.8 and
    // growing back to 1, so the name changes inside the movement.
    official_->runAction(engine::Sequence::create(
        engine::ScaleTo::create(0.08f, 1.55f), engine::ScaleTo::create(0.12f, 0.8f),
        engine::CallFunc::create([this] { officialStep4(); }), engine::ScaleTo::create(0.16f, 1.f)));
}

// Reads the name only now, so the old office stays visible until this moment of the show.
void EquipInformationPage::officialStep4() {
    official_->setString(record().officialName);
    runAction(engine::Sequence::create(engine::DelayTime::create(0.12f),
                                       engine::CallFunc::create([this] { officialStep5(); })));
}

void EquipInformationPage::officialStep5() {
    // The popup gives the hold back when it enters the scene.
    if (pendingHolds_ > 0) --pendingHolds_;
    // The count must drop before the window is added: if the page left the scene meanwhile, onExit
    // would give back the same hold a second time.
    WindowManager::Self()->addWindow(CLayerTrainSecPromoteSuccess::create, engine::Integer::create(generalId_));
}

// The count drops without a resumeTouch here, because DevelopmentPopup::onEnter makes that call
// when the popup appears.
void EquipInformationPage::rarityUpSuccessWindow(const std::string& text) {
    if (pendingHolds_ > 0) --pendingHolds_;
    WindowManager::Self()->addWindow(CLayerTrainSecRarityUpSuccess::create, engine::String::create(text));
}
