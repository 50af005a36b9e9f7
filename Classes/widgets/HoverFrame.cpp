/*
 * Builds the contents of two floating tooltips and puts them on screen. An item tooltip looks up
 * the item's row, derives a kind from its type, picks a box size, draws icon and frame, and hands
 * over to the builder of that kind. Widths that depend on text are settled after the labels exist,
 * so the background is resized before the box is placed. The skill tooltip follows the same
 * pattern with positions from the layout configuration. Both are reached through single shared
 * instances, and both give up at once when beginOpen refuses.
 */
#include "widgets/HoverFrame.h"

#include <algorithm>
#include <cmath>

#include "data/GameData.h"
#include "model/Backpack.h"
#include "model/GeneralInfoManager.h"
#include "model/GeneralLevel.h"
#include "base/CLanguage.h"
#include "shell/DialogLayout.h"
#include "base/StringHelpers.h"
#include "base/UIConfig.h"
#include "widgets/CommonUtils.h"
#include "widgets/ItemPictures.h"
#include "widgets/WidgetCreation.h"

using namespace engine;

namespace {

const char* const kFont = "Arial";
const Color3B kNameColour(252, 208, 35);
const Color3B kCountColour(0, 255, 42);
const Color3B kStatColour(255, 255, 0);
const Color3B kLevelColour(35, 252, 55);

std::string tr(const std::string& source) { return CLanguage::Self()->getData(source); }

// A troop's stat at a troop level: the level growth of the troop formula
// (one fifth of the base per level above 1), without a leader's ratios.
int troopStatAtLevel(int base, int level) {
    // Level 1 leaves the base as it is, and fractions are dropped: a base of 57 at level 2 gives
    // 68.4, shown as 68.
    return static_cast<int>(std::floor(static_cast<double>(base) * (1.0 + (level - 1) * 0.2)));
}

// The lower left corner sits on the content's origin, so the builders measure y from the bottom of
// the box, and H minus a distance means down from its top.
Scale9Sprite* boxBackground(const Size& size) {
    Scale9Sprite* bg = dialoglayout::panel(HoverFrame::kBackgroundFrame, HoverFrame::kBackgroundInset, size);
    bg->setAnchorPoint(Vec2(0, 0));
    bg->setPosition(0, 0);
    return bg;
}

}  // namespace

// ---- HoverFrame ----

namespace {
hollin::Singleton<HoverFrame> gHoverFrame{"HoverFrame", hollin::ResetOrder::HoverFrame,
                                          widgetcreation::overlayHooks<HoverFrame>()};
hollin::Singleton<SkillFrame> gSkillFrame{"SkillFrame", hollin::ResetOrder::SkillFrame,
                                          widgetcreation::overlayHooks<SkillFrame>()};
}  // namespace

HoverFrame* HoverFrame::getInstence() { return gHoverFrame.get(); }
void HoverFrame::destroyInstance() { gHoverFrame.drop(); }

// A missing row arrives here as type -1, which matches no case and ends as Kind_General.
HoverFrame::Kind HoverFrame::kindForItemType(int itemType) {
    if (itemType >= ItemType_EquipFirst && itemType <= ItemType_EquipLast) return Kind_Equipment;
    switch (itemType) {
        case ItemType_Strategy: return Kind_Strategy;
        case ItemType_Troop: return Kind_Troop;
        case ItemType_Fragment: return Kind_Fragment;
        case ItemType_OwnTooltip: return Kind_Material;
        default: return Kind_General;
    }
}

// The length is counted in bytes. With three-byte UTF-8 characters, 12 characters (36 bytes) give
// 160, 13 to 24 give 185, and 25 (75 bytes) give 210.
float HoverFrame::heightForDescription(const std::string& description) {
    if (description.size() >= 73) return 210.f;
    if (description.size() < 37) return 160.f;
    return 185.f;
}

// The breaks are the same as in heightForDescription, and the result is 110 less in each band
// (160/50, 185/75, 210/100). That difference is the room for icon and name, so change both
// functions together.
float HoverFrame::descriptionAreaHeight(const std::string& description) {
    if (description.size() > 72) return 100.f;
    if (description.size() < 37) return 50.f;
    return 75.f;
}

// For a general not owned this is the summon number of its row. For an owned one it depends on the
// general's current rarity, and a negative answer from fragsNeeded becomes "--".
std::string HoverFrame::fragmentsNeededText(int generalId) {
    const CGeneral* general = GameData::GeneralData()->getElementByID(generalId);
    if (!Backpack::pSelf()->isHave(generalId)) return general ? IntToString(general->getFragNeedToSummon()) : "--";
    int needed = GeneralInfoManager::fragsNeeded(GeneralLevel::Self()->getGeneralRarity(generalId));
    return needed < 0 ? "--" : IntToString(needed);
}

LabelTTF* HoverFrame::addText(const std::string& text, float size, const Size& area, const Vec2& at,
                              const Color3B& colour) {
    LabelTTF* l = itempictures::label(text, kFont, size, area, TextAlignment::Left, colour);
    l->setPosition(at);
    content_->addChild(l);
    return l;
}

// Nothing may be changed before beginOpen has agreed. The order afterwards matters: the background
// goes in first so that it lies under the other children, and the placement comes last because it
// needs the final width.
void HoverFrame::open(int itemId, bool, const Vec2& point, float offset, int extra) {
    if (!beginOpen()) return;
    itemId_ = itemId;
    extra_ = extra;
    offset_ = offset;
    const CItem* item = itempictures::findItem(itemId, "HoverFrame");
    kind_ = kindForItemType(item ? item->getItemType() : -1);

    // This size stays when the item has no row.
    Size box(305, 160);
    if (item) {
        switch (kind_) {
            case Kind_Equipment:
            case Kind_Troop: box = Size(305, 178); break;
            // The width here is provisional, since buildFragment returns the one that is used.
            case Kind_Fragment: box = Size(405, 160); break;
            default: box = Size(305, heightForDescription(item->getItemText())); break;
        }
    }
    const float H = box.height;
    background_ = boxBackground(box);
    content_->addChild(background_);

    if (item) {
        // This sprite is only measured. Its size gives the centre of the icon and the frame.
        Sprite* backgroundPicture = CommonUtils::loadSprite(itempictures::kBackground);
        const Size pic = backgroundPicture->getContentSize();
        setContentSize(pic);
        const int type = item->getItemType();
        Sprite* icon = CommonUtils::loadSprite(itempictures::iconName(*item));
        icon->setScale(type == ItemType_General || type == ItemType_Fragment ? 0.52f : 0.7f);
        icon->setPosition(20 + pic.width / 2, H - 12 - pic.height / 2);
        content_->addChild(icon);

        // The row's rarity is replaced only when the caller asks with extra 1 and the general is
        // owned, so a general seen elsewhere keeps its basic rarity.
        int rarity = item->getRarity();
        if (type == ItemType_General && extra == 1 && Backpack::pSelf()->isHave(itemId))
            rarity = GeneralLevel::Self()->getGeneralRarity(itemId);
        Sprite* frame = itempictures::frameSprite(*item, type, rarity, "HoverFrame");
        frame->setPosition(19 + pic.width / 2, H - 13 - pic.height / 2);
        frame->setScale(0.7f);
        content_->addChild(frame, 2);

        switch (kind_) {
            case Kind_Equipment: buildEquipment(*item, H); break;
            case Kind_Strategy: buildStrategy(*item, H); break;
            case Kind_Troop: buildTroop(*item, H); break;
            case Kind_Fragment: box.width = buildFragment(*item, H); break;
            case Kind_General:
                buildName(*item, H - 48);
                buildDescription(*item);
                break;
            case Kind_Material:
                buildName(*item, H - 36);
                buildCount(*item, H);
                buildDescription(*item);
                break;
        }
        // Needed for fragments, whose width has just changed; for the other kinds the size is the
        // one the background already has.
        background_->setPreferredSize(box);
    }
    // The box is centred over the point, with its bottom 10 above the card's upper edge. For a
    // point at (400, 200), an offset of 40 and a width of 305, that asks for (247.5, 250).
    placeInScreen(point.x - box.width / 2, point.y + offset + 10, box);
    showDelayed();
}

// The caller chooses y because a general has no count line below its name and can place the name
// lower.
void HoverFrame::buildName(const CItem& item, float y) {
    addText(item.getName(), 24, Size(180, 30), Vec2(200, y), kNameColour);
}

void HoverFrame::buildCount(const CItem& item, float H) {
    const int count = Backpack::pSelf()->getItemCount(item.getID());
    addText(tr("拥有"), 22, Size(), Vec2(200, H - 66));
    addText(IntToString(count), 22, Size(), Vec2(249, H - 66), kCountColour);
    // "件" follows the count's digits.
    const int digits = count > 0 ? static_cast<int>(std::log10(static_cast<double>(count))) : 0;
    // The variable digits is one less than the number of digits: 7 gives x 265, 45 gives 276 and
    // 120 gives 287. A count of zero skips the logarithm, which has no finite value there.
    addText(tr("件"), 22, Size(), Vec2(265 + 11 * digits, H - 66));
}

// The area is centred at half its height plus 20, so its lower edge stays 20 above the bottom of
// the box for all three heights.
void HoverFrame::buildDescription(const CItem& item) {
    const std::string text = item.getItemText();
    const float h = descriptionAreaHeight(text);
    addText(text, 21, Size(280, h), Vec2(160, h / 2 + 20));
}

// The rows have fixed heights from the bottom, 25 apart. In the 178 high box the count line is at
// 112, clear of the top row at 76.
void HoverFrame::buildStats(int attack, int defence, int hp, const std::string& prefix) {
    const char* captions[] = {"攻击", "防御", "生命"};
    const int values[] = {attack, defence, hp};
    const float ys[] = {76, 51, 26};
    for (int i = 0; i < 3; ++i) {
        addText(tr(captions[i]), 21, Size(100, 30), Vec2(83, ys[i]));
        addText(prefix + IntToString(values[i]), 21, Size(200, 30), Vec2(183, ys[i]), kStatColour);
    }
}

void HoverFrame::buildEquipment(const CItem& item, float H) {
    buildName(item, H - 36);
    buildCount(item, H);
    // An item in the equipment range whose object is not a CEquip still shows its name and count,
    // without stats.
    const auto* equip = dynamic_cast<const CEquip*>(&item);
    if (equip) buildStats(equip->getBaseAttacks(), equip->getBaseDefatlts(), equip->getBaseHp(), "+");
}

void HoverFrame::buildStrategy(const CItem& item, float H) {
    buildName(item, H - 36);
    // The value is the second comma-separated field, so "5,120" shows 120. With fewer fields it
    // stays empty. The caption moves right once the value has three digits.
    std::vector<std::string> fields = split(item.getItemValue(), ",");
    const std::string value = fields.size() > 1 ? fields[1] : "";
    addText(value, 22, Size(), Vec2(200, H - 66), kCountColour);
    addText(tr("计策值"), 22, Size(), Vec2(StringToInt(value) >= 100 ? 238 : 225, H - 66));
    buildDescription(item);
}

void HoverFrame::buildTroop(const CItem& item, float H) {
    buildName(item, H - 36);
    // The item's id is also the key of the troop table. The name is already drawn when the row
    // turns out to be missing.
    const CTroop* troop = GameData::TroopData()->getElementByID(item.getID());
    if (!troop) {
        log("@@ SPRIT - HoverFrame: no troop row for item %d", item.getID());
        return;
    }
    int attack = troop->getAttacks(), defence = troop->getDefenses(), hp = troop->getHP();
    // Below 2 the base stats are shown unchanged, which is also what the formula gives for level
    // 1.
    if (extra_ >= 2) {
        attack = troopStatAtLevel(attack, extra_);
        defence = troopStatAtLevel(defence, extra_);
        hp = troopStatAtLevel(hp, extra_);
    }
    buildStats(attack, defence, hp, "");
}

// The item value holds the id of the general the fragment belongs to. The name and the counts come
// first, so they appear even when that general has no row.
float HoverFrame::buildFragment(const CItem& item, float H) {
    const int generalId = StringToInt(item.getItemValue());
    const int held = Backpack::pSelf()->getItemCount(item.getID());
    addText(item.getName(), 24, Size(180, 30), Vec2(200, H - 50), kNameColour);
    LabelTTF* counts = itempictures::label("(" + IntToString(held) + "/" + fragmentsNeededText(generalId) + ")", kFont,
                                           20, Size(120, 30), TextAlignment::Right);
    counts->setPosition(230, H - 22);
    content_->addChild(counts);

    const CGeneral* general = GameData::GeneralData()->getElementByID(generalId);
    if (!general) {
        log("@@ SPRIT - HoverFrame: fragment %d names general %d, which has no row", item.getID(), generalId);
        return 405.f;
    }
    // The first line: "collect", the number to summon, "to summon the general".
    float x = 15;
    // The number varies in width, so each part starts where the measured one before it ended. If
    // the first two are 42 and 22 wide, the parts start at 15, 57 and 79.
    const std::string parts[] = {tr("集齐"), IntToString(general->getFragNeedToSummon()), tr("个可以召唤武将")};
    for (int i = 0; i < 3; ++i) {
        LabelTTF* part = addText(parts[i], 21, Size(), Vec2(x, 57), i == 1 ? kCountColour : Color3B::white());
        part->setAnchorPoint(Vec2(0, 0.5f));
        x += part->getContentSize().width;
    }
    LabelTTF* second = addText(tr("也可以用于") + " " + tr("升星"), 21, Size(), Vec2(15, 32));
    second->setAnchorPoint(Vec2(0, 0.5f));
    return std::max(305.f, second->getContentSize().width + 65);
}

// ---- SkillFrame ----

SkillFrame* SkillFrame::getInstence() { return gSkillFrame.get(); }
void SkillFrame::destroyInstance() { gSkillFrame.drop(); }

// The background starts at the minimum width and is stretched once name and text have been
// measured.
void SkillFrame::open(const std::string& name, const std::string& text, int level, const Vec2& point, int placement) {
    if (!beginOpen()) return;
    UIConfig* layout = UIConfig::Self();
    background_ = boxBackground(Size(305, kHeight));
    content_->addChild(background_);

    LabelTTF* nameLabel = itempictures::label(name, kFont, 24, Size(), TextAlignment::Left, kNameColour);
    nameLabel->setAnchorPoint(Vec2(0, 0.5f));
    nameLabel->setPosition(layout->getData("SkillFrame_itemName").position);
    content_->addChild(nameLabel);

    const UIConfigItem info = layout->getData("SkillFrame_itemInfo");
    LabelTTF* textLabel =
        itempictures::label(text, kFont, static_cast<float>(info.fontSize), info.sizeMake, TextAlignment::Left);
    textLabel->setAnchorPoint(Vec2(0, 0.5f));
    textLabel->setPosition(info.position);
    content_->addChild(textLabel);

    const float nameWidth = nameLabel->getContentSize().width;
    LabelTTF* levelLabel =
        itempictures::label("Lv" + IntToString(level), kFont, 20, Size(), TextAlignment::Left, kLevelColour);
    levelLabel->setAnchorPoint(Vec2(0, 0.5f));
    // The configured position counts from the end of the name, so the level moves right with a
    // longer name.
    levelLabel->setPosition(Vec2(nameWidth, 0) + layout->getData("SkillFrame_itemLevel").position);
    content_->addChild(levelLabel);

    // With a name 120 wide and a text 290 wide the candidates are 305, 200 and 340, so the box
    // becomes 340.
    const float width = std::floor(std::max({305.f, nameWidth + 80, textLabel->getContentSize().width + 50}));
    background_->setPreferredSize(Size(width, kHeight));
    // The content's origin is the lower left corner of the box: for a point at y 500, placement 1
    // sets the bottom at 310 and the top at the point, while placement 2 sets the bottom at 500.
    content_->setPosition(placement < 2 ? Vec2(point.x, point.y - kHeight) : point);
}
