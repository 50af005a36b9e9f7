/*
 * Builds the popup shown once a general has reached a new official rank. The rank is read from
 * GeneralLevel, and it alone leads to a possible new skill, which picks one of two layouts: a
 * larger one whose places come from UIConfig, or a compact one with fixed numbers. The base popup
 * supplies the frame and container_, so initFrame comes first, then the content, then finishFrame
 * with the title. On entering and leaving, the popup informs the new-player guide.
 */
#include "generals/CLayerTrainSecPromoteSuccess.h"

#include "data/GameData.h"
#include "generals/DetailLayout.h"
#include "model/GeneralLevel.h"
#include "base/CLanguage.h"
#include "shell/DialogLayout.h"
#include "shell/NewGameGuideManager.h"
#include "base/UIConfig.h"
#include "widgets/ItemAvatars.h"

using namespace detaillayout;

namespace {

const engine::Color3B kGreen(1, 255, 43);
const engine::Color3B kYellow(252, 208, 35);
constexpr const char* kFont = "HelveticaNeue-Medium";
// Labels with this anchor start at their x and grow to the right, so texts of different length
// line up on the left.
const engine::Vec2 kLeftMiddle(0.f, 0.5f);
constexpr int kCardPriority = -1073741822;

// Layout keys are the class name, an underscore and the element: "bg" is looked up as
// "CLayerTrainSecPromoteSuccess_bg". Renaming an element here means renaming its key in the
// configuration.
UIConfigItem layoutOf(const char* element) {
    return UIConfig::Self()->getData(std::string("CLayerTrainSecPromoteSuccess_") + element);
}

// A node at the design position of a layout key.
void placeAt(engine::Node* node, const char* element) {
    engine::Point p = layoutOf(element).position;
    place(node, p.x, p.y);
}

}  // namespace

int CLayerTrainSecPromoteSuccess::unlockedSkill(int officialPos) {
    // Ranks between the steps give 0: rank 4 unlocks nothing and leads to the compact layout, rank
    // 5 gives skill number 2.
    switch (officialPos) {
        case 2: return 1;
        case 5: return 2;
        case 9: return 3;
        default: return 0;
    }
}

engine::Layer* CLayerTrainSecPromoteSuccess::create(engine::Ref* argument, int touchPriority) {
    auto* id = engine::as<engine::Integer>(argument);
    if (!id) return nullptr;
    return engine::make<CLayerTrainSecPromoteSuccess>(&CLayerTrainSecPromoteSuccess::initWith, id->getValue(),
                                                      touchPriority);
}

bool CLayerTrainSecPromoteSuccess::initWith(int generalId, int priority) {
    // initWithUI adds its nodes to container_, so the frame has to be set up successfully before
    // it runs.
    if (!initFrame(priority)) return false;
    generalId_ = generalId;
    initWithUI();
    finishFrame("txt_guan_wei_ti_sheng.png", dialoglayout::fromCentre(558, 129.5f),
                dialoglayout::fromCentre(560.5f, 125), dialoglayout::fromCentre(560.5f, 132), 10);
    return true;
}

void CLayerTrainSecPromoteSuccess::initWithUI() {
    // The popup isn't told the new rank but reads the current one, so the promotion must already
    // be entered in GeneralLevel when it is created.
    int pos = GeneralLevel::Self()->getGeneralOfficialPos(generalId_);
    int skillNumber = unlockedSkill(pos);
    const CGeneral* general = GameData::GeneralData()->getElementByID(generalId_);
    // The pointer is null if the rank unlocks nothing, the general has no table row or the skill
    // isn't in its table. Each of these ends in the compact layout, so the later code tests this
    // pointer and not the rank.
    const CSkillInfo* skill =
        skillNumber && general ? GameData::SkillData()->getElementByID(general->getSkillID(skillNumber)) : nullptr;
    engine::Node* c = container_;

    if (skill) {
        panel_ = dialoglayout::panel("jun_tuan_san_jie_bei.png", 70, layoutOf("bg").sizeMake);
        place(panel_, 563, 335);
    } else {
        panel_ = dialoglayout::panel("jun_tuan_san_jie_bei.png", 70, engine::Size(520, 316));
        place(panel_, 563, 295);
    }
    panel_->setName("panel");
    // Layers inside the container: panel at 0, ornaments and band at 10, texts and card at 11,
    // skill block at 12. New parts need a z that fits this order to stay visible.
    c->addChild(panel_);
    auto* upper = engine::Sprite::createWithSpriteFrame(CommonUtils::loadSpriteFrame("ban_tou_hua_wen_08.png"));
    place(upper, 564, 303.5f);
    c->addChild(upper, 10);
    auto* lower = engine::Sprite::createWithSpriteFrame(CommonUtils::loadSpriteFrame("ban_tou_hua_wen_08.png"));
    if (skill)
        placeAt(lower, "lowerLine");
    else
        place(lower, 564, 409.5f);
    c->addChild(lower, 10);
    // In the compact layout the band lies midway between the ornaments, (303.5 + 409.5) / 2 =
    // 356.5, and the caption and its number share that height. Moving one ornament means moving
    // these as well.
    engine::Size bandSize = skill ? layoutOf("downBg").sizeMake : engine::Size(483, 83);
    auto* band = dialoglayout::panel("xuan_guan_bei_jing_3.png", 8, bandSize);
    if (skill)
        placeAt(band, "downBg");
    else
        place(band, 565.5f, 356.5f);
    c->addChild(band, 10);

    auto* cap = engine::LabelTTF::create(CLanguage::Self()->getData("技能等级上限"), kFont, 24);
    cap->setColor(kYellow);
    cap->setName("capText");
    // The raise is a fixed text, not worked out from the rank, so it has to be changed by hand if
    // the cap grows by another step.
    auto* plus = engine::LabelTTF::create("+5", kFont, 26);
    plus->setColor(kGreen);
    if (skill) {
        auto* mid = engine::Sprite::createWithSpriteFrame(CommonUtils::loadSpriteFrame("line_hua_wen_08.png"));
        placeAt(mid, "midLine");
        c->addChild(mid, 11);
        placeAt(cap, "ttfTxt2");
        placeAt(plus, "ttfTxt3");
    } else {
        place(cap, 564, 356.5f);
        place(plus, 679.5f, 356.5f);
    }
    c->addChild(cap, 11);
    c->addChild(plus, 11);

    // The general's id serves as an item id as well: the card is made from it, and the name below
    // is taken from the item table.
    auto* card = CItemAvatar::create(generalId_, -1, true, true, kCardPriority);
    place(card, 423.5f, 238.5f);
    c->addChild(card, 11);
    const CItem* item = GameData::ItemData()->getElementByID(generalId_);
    // An id missing from the item table leaves the name blank; the popup still opens.
    auto* name = engine::LabelTTF::create(item ? item->getName() : "", kFont, 26);
    name->setAnchorPoint(kLeftMiddle);
    place(name, 490, 216.5f);
    c->addChild(name, 11);
    auto* reached = engine::LabelTTF::create(CLanguage::Self()->getData("已升至"), kFont, 22);
    reached->setAnchorPoint(kLeftMiddle);
    place(reached, 490, 263);
    c->addChild(reached, 11);
    // Uses the same pos that chose the skill, so the rank named and the skill shown belong
    // together.
    auto* rank = engine::LabelTTF::create(GeneralLevel::getOfficialName(pos), kFont, 26);
    rank->setColor(kGreen);
    rank->setAnchorPoint(kLeftMiddle);
    rank->setName("rank");
    place(rank, 592, 261.5f);
    c->addChild(rank, 11);

    // The compact layout ends here; below this line skill is known to be non-null.
    if (!skill) return;
    auto* block = engine::Node::create();
    block->setName("skill");
    c->addChild(block, 12);
    auto* back = engine::Sprite::createWithSpriteFrame(CommonUtils::loadSpriteFrame("bac_icon_03.png"));
    placeAt(back, "iconBack");
    block->addChild(back);
    auto* icon = engine::Sprite::createWithSpriteFrame(CommonUtils::loadSpriteFrame(skill->getIcon()));
    placeAt(icon, "avatarPic");
    block->addChild(icon);
    // The frame picture is numbered one above the skill number: skill 1 takes
    // wu_pin_bian_kuang_2.png, skill 3 takes wu_pin_bian_kuang_4.png.
    auto* frame = engine::Sprite::createWithSpriteFrame(
        CommonUtils::loadSpriteFrame("wu_pin_bian_kuang_" + std::to_string(skillNumber + 1) + ".png"));
    frame->setName("frame");
    placeAt(frame, "iconFrame");
    block->addChild(frame);
    auto* skillName = engine::LabelTTF::create(skill->getName(), kFont, 24);
    skillName->setAnchorPoint(kLeftMiddle);
    placeAt(skillName, "ttfSkillName");
    block->addChild(skillName);
    auto* mark = engine::LabelTTF::create(CLanguage::Self()->getData("新技能"), kFont, 24);
    mark->setColor(kGreen);
    mark->setAnchorPoint(kLeftMiddle);
    placeAt(mark, "ttfSkillMark");
    // The configured x counts from the start of the skill name, so the mark is pushed right by the
    // name's width: a name 96 wide moves it by 96. This must follow placeAt, which sets the
    // position anew.
    mark->setPositionX(mark->getPositionX() + skillName->getContentSize().width);
    block->addChild(mark);
    UIConfigItem intro = layoutOf("ttfSkillIntro");
    // The configured size is the label's text box, so a long description wraps within it.
    auto* info = engine::LabelTTF::create(skill->getInfo(), kFont, 22, intro.sizeMake, engine::TextAlignment::Left);
    info->setColor(kYellow);
    info->setAnchorPoint(kLeftMiddle);
    place(info, intro.position.x, intro.position.y);
    block->addChild(info);
}

void CLayerTrainSecPromoteSuccess::onEnter() {
    DevelopmentPopup::onEnter();
    NewGameGuideManager::Self()->fireTrigger("popupView");
}

void CLayerTrainSecPromoteSuccess::onExit() {
    // Leaving mirrors entering: the guide is told first, then the base class takes the popup down.
    NewGameGuideManager::Self()->fireTrigger("closeView");
    DevelopmentPopup::onExit();
}
