/*
 * Shows one equipment requirement of a general and offers the one action that fits it. Creation
 * copies the slot's record from GeneralInfoManager and builds the fixed parts, while refreshStatus
 * fills in the count and the button, both at first and after later changes. Because the panel
 * works on a copy, a change in item counts has to update the manager before the copy is taken
 * again. A tap then either sends the equip request, whose reply refreshes the panel, or opens the
 * item source window.
 */
#include "generals/CDEquipLayer.h"

#include <string>

#include "base/CLanguage.h"
#include "base/UIConfig.h"
#include "data/GameData.h"
#include "generals/CLayerGetItemBattleGuide.h"
#include "generals/DetailLayout.h"
#include "shell/DialogLayout.h"
#include "shell/NewGameGuideManager.h"
#include "shell/WindowManager.h"
#include "widgets/ItemAvatars.h"

namespace {

const engine::Size kPanel(274, 444);
constexpr int kCardPriority = -1073741822;
const engine::Color3B kCaption(87, 56, 45);
const engine::Color3B kBrown(68, 51, 51);
const engine::Vec2 kLeftMiddle(0.f, 0.5f);

// Coordinates are given in the kPanel box and converted by inBox, so callers can use plain layout
// positions.
engine::Node* addAt(engine::Node* parent, engine::Node* node, float x, float y) {
    node->setPosition(detaillayout::inBox(kPanel, x, y));
    parent->addChild(node);
    return node;
}

// The text is a key for CLanguage, not the final wording. The left-middle anchor makes x the left
// edge, whatever the length of the translation.
engine::LabelTTF* caption(engine::Node* parent, const char* text, float size, const engine::Color3B& colour, float x,
                          float y) {
    auto* l = engine::LabelTTF::create(CLanguage::Self()->getData(text), "TrebuchetMS-Bold", size);
    l->setColor(colour);
    l->setAnchorPoint(kLeftMiddle);
    addAt(parent, l, x, y);
    return l;
}

}  // namespace

CDEquipLayer* CDEquipLayer::create(int generalId, int slot, int touchPriority, engine::Ref*) {
    return engine::make<CDEquipLayer>(&CDEquipLayer::initWith, generalId, slot, touchPriority);
}

bool CDEquipLayer::initWith(int generalId, int slot, int touchPriority) {
    if (!engine::Node::init()) return false;
    const GeneralInfo& record = GeneralInfoManager::Self()->getGeneralInfoByID(generalId);
    // Rejects a negative slot as well, which is why refreshStatus later tests just the upper
    // bound.
    if (slot < 0 || slot >= static_cast<int>(record.requirements.size())) {
        engine::log("@@ GENDEV: no equip panel for slot %d of general %d", slot, generalId);
        return false;
    }
    priority_ = touchPriority;
    generalId_ = generalId;
    slot_ = slot;
    info_ = record.requirements[slot];
    // The cast yields null both for an unknown item and for one that is not equipment. The panel
    // is still built then, with an empty name and zeros as values.
    equip_ = dynamic_cast<const CEquip*>(GameData::ItemData()->getElementByID(info_.itemId));
    if (!equip_) engine::log("@@ GENDEV: piece %d of slot %d is no equipment row", info_.itemId, slot);

    addChild(CommonUtils::loadSprite("bac_zhuang_bei_he_cheng.png"));
    UIConfigItem plateLayout = UIConfig::Self()->getData("CDEquipLayer_image");
    auto* plate = CommonUtils::loadSprite("bac_tan_chu_kuang_001.png");
    // A scale of zero or less in the configuration counts as unset, since it would hide or mirror
    // the plate. The font size below is treated the same way.
    plate->setScaleX(plateLayout.scale > 0 ? plateLayout.scale : 1.f);
    addAt(this, plate, 138, 59);
    int nameSize = UIConfig::Self()->getData("CDEquipLayer_itemName").fontSize;
    auto* name = engine::LabelTTF::create(equip_ ? equip_->getName() : std::string(), "TrebuchetMS-Bold",
                                          nameSize > 0 ? nameSize : 24);
    name->setName("name");
    addAt(this, name, 138, 59);
    addAt(this, CItemAvatar::create(info_.itemId, -1, true, false, kCardPriority), 69, 144);
    caption(this, "拥有", 26, kCaption, 125, 134);
    count_ = engine::LabelBMFont::create("0", "kelp_xiao_pai.fnt");
    count_->setName("count");
    count_->setAnchorPoint(kLeftMiddle);
    addAt(this, count_, 184, 134);
    caption(this, "件", 26, kCaption, 243, 134);
    addAt(this, dialoglayout::panel("jiu_gong_ge_jun_shi_zhuan_shu.png", 5, engine::Size(239, 112)), 141.5f, 281);
    caption(this, "攻击:", 22, kCaption, 33, 251);
    caption(this, "防御:", 22, kBrown, 33, 281.27f);
    caption(this, "血量:", 22, kBrown, 33, 310.27f);
    // Values, rows and names run in parallel: index 0 is attack, 1 defence and 2 hit points.
    // Reordering one means reordering all three.
    const int values[3] = {equip_ ? equip_->getAttacks() : 0, equip_ ? equip_->getDefatlts() : 0,
                           equip_ ? equip_->getHp() : 0};
    const float rows[3] = {252.5f, 282.5f, 311.5f};
    const char* names[3] = {"attack", "defence", "hp"};
    for (int i = 0; i < 3; ++i) {
        auto* v = engine::LabelBMFont::create(std::to_string(values[i]), "wo_jun_bing_li_jian_shao_shu_zi.fnt");
        v->setName(names[i]);
        v->setScale(0.6f);
        v->setAnchorPoint(kLeftMiddle);
        addAt(this, v, 94, rows[i]);
    }
    // Comes after count_ has been created, because refreshStatus writes the count into it.
    refreshStatus();
    return true;
}

void CDEquipLayer::onEnter() {
    engine::Node::onEnter();
    // Registered on entering and removed in onExit, so the handler, which holds a bare this, is
    // not called while the panel is off the scene.
    engine::NotificationCenter::getInstance()->addObserver(this, "ItemCountChange",
                                                           [this](engine::Ref*) { refreshData(); });
}

void CDEquipLayer::onExit() {
    engine::NotificationCenter::getInstance()->removeAllObservers(this);
    engine::Node::onExit();
}

void CDEquipLayer::refreshStatus() {
    const GeneralInfo& record = GeneralInfoManager::Self()->getGeneralInfoByID(generalId_);
    // If the record now has fewer requirements, the previous copy stays in use rather than an
    // index past the end.
    if (slot_ < static_cast<int>(record.requirements.size())) info_ = record.requirements[slot_];
    // The button is rebuilt, not altered, since picture, caption and action all depend on whether
    // a piece is held. Removing the old one first keeps a single button on the panel.
    if (button_) button_->removeFromParent();
    const bool held = info_.count >= 1;
    button_ = held ? dialoglayout::button(
                         "lv_wu_jiang_xiang_xi_03.png", "lv_wu_jiang_xiang_xi_03_down.png", [this] { EquipAble(); },
                         priority_)
                   : dialoglayout::button(
                         "red_but_07.png", "red_but_07_down.png", [this] { getAble(); }, priority_);
    button_->setName("action");
    auto* label = CommonUtils::loadSprite(held ? kEquipCaption : kObtainCaption);
    label->setName("caption");
    button_->addChild(label, 1);
    addAt(this, button_, 138.5f, 386);
    count_->setString(std::to_string(info_.count));
}

std::string CDEquipLayer::getActionCaption() const {
    // Reads the caption from the node named "caption" that refreshStatus attaches, so the name
    // must match there. Without a button or caption the result is empty.
    auto* label = button_ ? dynamic_cast<engine::Sprite*>(button_->getChildByName("caption")) : nullptr;
    return label ? label->getFrameName() : std::string();
}

void CDEquipLayer::refreshData() {
    // The order matters: refreshStatus copies the manager's record, so doing it before the update
    // would show the old count and possibly the wrong button.
    GeneralInfoManager::Self()->update(generalId_, GeneralInfoUpdate_Equipment);
    refreshStatus();
}

void CDEquipLayer::EquipAble() {
    NewGameGuideManager::Self()->fireTrigger("select");
    // The reply may come after the column has moved on to another slot: the
    // completion keeps the panel alive and leaves it alone once it is off screen.
    engine::RefPtr<CDEquipLayer> self(this);
    // The reply's success flag is ignored: the trigger fires and the status is read again either
    // way.
    GeneralInfoManager::Self()->sendEquip(generalId_, slot_, [self](bool) {
        NewGameGuideManager::Self()->fireTrigger("equipChange");
        if (self->isRunning()) self->refreshStatus();
    });
}

void CDEquipLayer::getAble() {
    WindowManager::Self()->addWindow(CLayerGetItemBattleGuide::create, engine::Integer::create(info_.itemId));
}
