/*
 * Builds item rows whose class depends on the item type. For most types create makes the object
 * and then calls the virtual loadFrom; strategies and poker skills run the base version first,
 * then take apart the texts it stored. Equipment reads its columns into fields of its own. Its
 * enhancement bonus is not stored but fetched through intensifyLookup whenever a stat is asked
 * for.
 */
#include "data/CItem.h"

#include "base/StringHelpers.h"

using tables::readDouble;
using tables::readInt;
using tables::readLocalised;
using tables::readText;


CItem* CItem::create(const tables::Row& e) {
    int type = readInt(e, "itemType");
    CItem* row = nullptr;
    // CreateEquip loads the row itself, so this returns before the shared loadFrom call.
    if (type >= ItemType_EquipFirst && type <= ItemType_EquipLast) return CEquip::CreateEquip(e);
    if (type == ItemType_Strategy)
        row = new StrategyItem();
    else if (type == ItemType_PokerSkill)
        row = new PokerSkillItem();
    else
        row = new CItem();
    row->loadFrom(e);
    return row;
}

void CItem::loadFrom(const tables::Row& e) {
    id_ = readInt(e, "itemID");
    name_ = readLocalised(e, "itemName");
    type_ = static_cast<ItemType>(readInt(e, "itemType"));
    itemText_ = readLocalised(e, "itemText");
    image_ = readText(e, "image");
    source_ = readLocalised(e, "getinfo");
    atk_ = readInt(e, "atk");
    def_ = readInt(e, "def");
    hp_ = readInt(e, "hp");
    skillId_ = readInt(e, "skillID");
    coolDown_ = readInt(e, "Cooldown");
    rarity_ = readInt(e, "Rarity");
    exchangeId_ = readInt(e, "exchangeID");
    itemValue_ = readText(e, "ItemValue");
    battleList_ = readText(e, "getFromBattle");
}

// The static is made on first use and returned by reference, so one installed lookup serves all
// equipment rows.
hollin::Seam<const IntensifyInfo*(int)>& CEquip::intensifyLookup() {
    static hollin::Seam<const IntensifyInfo*(int)> seam{"CEquip intensifyLookup", nullptr};
    return seam;
}

CEquip* CEquip::CreateEquip(const tables::Row& e) {
    auto* row = new CEquip();
    row->loadFrom(e);
    return row;
}

// The base version is not called: stats go to the base fields, so the inherited getItemAtk,
// getItemDef, getItemHP and getSkillID stay 0 for equipment.
void CEquip::loadFrom(const tables::Row& e) {
    id_ = readInt(e, "itemID");
    name_ = readLocalised(e, "itemName");
    itemText_ = readLocalised(e, "itemText");
    image_ = readText(e, "image");
    type_ = static_cast<ItemType>(readInt(e, "itemType"));
    baseAtk_ = readInt(e, "atk");
    baseDef_ = readInt(e, "def");
    baseHp_ = readInt(e, "hp");
    skillText_ = readText(e, "skillID");
    equipRarity_ = readInt(e, "Rarity");
    exchangeId_ = readInt(e, "exchangeID");
    equipBattleList_ = readText(e, "getFromBattle");
    equipSource_ = readLocalised(e, "getinfo");
}

const IntensifyInfo* CEquip::intensify() const { return intensifyLookup()(id_); }

// The lookup runs on each call. Base 120 with a bonus of 15 gives 135, and without a record 120.
int CEquip::getAttacks() const {
    const IntensifyInfo* bonus = intensify();
    return baseAtk_ + (bonus ? bonus->atk : 0);
}

int CEquip::getDefatlts() const {
    const IntensifyInfo* bonus = intensify();
    return baseDef_ + (bonus ? bonus->def : 0);
}

int CEquip::getHp() const {
    const IntensifyInfo* bonus = intensify();
    return baseHp_ + (bonus ? bonus->hp : 0);
}

// Uses base values only, without the bonus. The division is done in integers before the cast: atk
// 100 and def 25 give 200 + 12 = 212.
float CEquip::getFighting() const { return static_cast<float>(2 * baseAtk_ + baseDef_ / 2); }

void StrategyItem::loadFrom(const tables::Row& e) {
    CItem::loadFrom(e);
    // "2,30,5,100,200" gives display type 2, cost 30, effect type 5 and values 100 and 200. With
    // fewer than three pieces the defaults stay, including display type -1.
    std::vector<std::string> pieces = tables::splitNonEmpty(itemValue_, ",");
    if (pieces.size() >= 3) {
        displayType_ = StringToInt(pieces[0]);
        cost_ = StringToInt(pieces[1]);
        effectType_ = StringToInt(pieces[2]);
        for (size_t i = 3; i < pieces.size(); ++i) effectValues_.push_back(StringToInt(pieces[i]));
    }
    std::vector<std::string> texts = tables::splitNonEmpty(itemText_, "#");
    // Fewer than three texts leave all three infos empty; getItemText still returns the whole
    // text.
    if (texts.size() >= 3) {
        detailInfo_ = texts[0];
        effectInfo_ = texts[1];
        helpInfo_ = texts[2];
    }
}

void PokerSkillItem::loadFrom(const tables::Row& e) {
    CItem::loadFrom(e);
    // The cost comes first here, not second as in a strategy: "12,305" is cost 12, skill 305.
    std::vector<std::string> pieces = tables::splitNonEmpty(itemValue_, ",");
    if (pieces.size() >= 2) {
        cost_ = StringToInt(pieces[0]);
        pokerSkillId_ = StringToInt(pieces[1]);
    }
}

void CItemData::readXmlData() {
    load("t_iteminfo.xml", CItem::create, [](const CItem& row) { return row.getID(); });
}

void CItemData::getAllEquip(std::vector<int>& out) const {
    for (const auto& entry : rows_) {
        int type = entry.second->getItemType();
        // Slot 7 lies inside the equipment range, so it needs its own test.
        if (type >= ItemType_EquipFirst && type <= ItemType_EquipLast && type != ItemType_EquipSlot7)
            out.push_back(entry.first);
    }
}

CEquipPoint::CEquipPoint() {
    tables::forEachRow("t_equipPos.xml", [this](const tables::Row& e) {
        points_[readText(e, "itemID")] = {static_cast<float>(readDouble(e, "x")),
                                          static_cast<float>(readDouble(e, "y"))};
    });
}

std::pair<float, float> CEquipPoint::getElementByID(const std::string& itemId) const {
    auto it = points_.find(itemId);
    // An unknown id gives the same result as a point stored at 0, 0.
    return it == points_.end() ? std::pair<float, float>{0.f, 0.f} : it->second;
}
