// The item table "t_iteminfo.xml": everything the player can own, spend or
// receive. The item type picks the row class: equipment carries its base
// stats, strategies their cost and effect, poker skills their cost and skill.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "base/Seam.h"
#include "data/TableLoader.h"

enum ItemType : int {
    ItemType_EquipFirst = 0,
    ItemType_EquipSlot7 = 7,  // equipment that the equipment list leaves out
    ItemType_EquipLast = 9,
    ItemType_Troop = 10,
    ItemType_General = 11,
    ItemType_Formation = 12,
    ItemType_Consumable = 13,
    ItemType_Strategy = 14,
    ItemType_OwnTooltip = 17,
    ItemType_Fragment = 18,
    ItemType_Counselor = 19,
    ItemType_PokerSkill = 21,
};

class CItem {
public:
    virtual ~CItem() = default;

    static CItem* create(const tables::Element& e);

    virtual void loadFrom(const tables::Element& e);
    virtual int getID() const { return id_; }
    virtual std::string getName() const { return name_; }
    virtual ItemType getItemType() const { return type_; }
    virtual int getCount() const { return count_; }
    virtual std::string getItemText() const { return itemText_; }
    virtual std::string getSource() const { return source_; }
    virtual std::string getItemImageName() const { return image_; }
    virtual std::string getRawItemImageName() const { return image_; }
    virtual void setItemImageName(const std::string& name) { image_ = name; }
    virtual int getCoolDown() const { return coolDown_; }
    virtual void setCoolDown(int value) { coolDown_ = value; }
    virtual int getRarity() const { return rarity_; }
    virtual std::string getItemValue() const { return itemValue_; }

    int getExchangeID() const { return exchangeId_; }
    int getItemAtk() const { return atk_; }
    int getItemDef() const { return def_; }
    int getItemHP() const { return hp_; }
    int getSkillID() const { return skillId_; }
    std::string getBattleList() const { return battleList_; }

protected:
    int id_ = 0;
    std::string name_;
    ItemType type_ = ItemType_EquipFirst;
    int count_ = 0;
    std::string itemText_;
    std::string image_;
    std::string source_;
    int coolDown_ = 0;
    int atk_ = 0;
    int def_ = 0;
    int hp_ = 0;
    int skillId_ = 0;
    int rarity_ = 0;
    int exchangeId_ = 0;
    std::string itemValue_;
    std::string battleList_;
};

class CEquip : public CItem {
public:
    // The player's enhancement record of an equipment id, or null. The app
    // installs the inventory's lookup (a layer above the tables); without an
    // inventory no bonus is added.
    static hollin::Seam<const IntensifyInfo*(int itemId)>& intensifyLookup();

    static CEquip* CreateEquip(const tables::Element& e);

    void loadFrom(const tables::Element& e) override;
    std::string getSource() const override { return equipSource_; }
    int getRarity() const override { return equipRarity_; }

    // Base value plus the enhancement bonus of this item id.
    int getAttacks() const;
    int getDefatlts() const;
    int getHp() const;
    int getBaseAttacks() const { return baseAtk_; }
    int getBaseDefatlts() const { return baseDef_; }
    int getBaseHp() const { return baseHp_; }
    std::string getSkillInfo() const { return skillText_; }
    std::string getBattleList() const { return equipBattleList_; }
    std::string parseSkill(const std::string& text) const { return text; }
    // 2 x base atk + base def / 2 (integer halving toward zero).
    float getFighting() const;

private:
    const IntensifyInfo* intensify() const;

    int baseAtk_ = 0;
    int baseDef_ = 0;
    std::string skillText_;
    int equipRarity_ = 0;
    int baseHp_ = 0;
    std::pair<float, float> point_{0.f, 0.f};
    std::string equipBattleList_;
    std::string equipSource_;
};

class StrategyItem : public CItem {
public:
    void loadFrom(const tables::Element& e) override;

    virtual int getStrategyCost() const { return cost_; }
    virtual int getEffectType() const { return effectType_; }
    virtual int getDisplayType() const { return displayType_; }
    virtual std::vector<int> getEffectValue() const { return effectValues_; }
    virtual std::string getDetailInfo() const { return detailInfo_; }
    virtual std::string getEffectInfo() const { return effectInfo_; }
    virtual std::string getHelpInfo() const { return helpInfo_; }

private:
    int cost_ = 0;
    int effectType_ = 0;
    int displayType_ = -1;
    std::vector<int> effectValues_;
    std::string detailInfo_;
    std::string effectInfo_;
    std::string helpInfo_;
};

class PokerSkillItem : public CItem {
public:
    void loadFrom(const tables::Element& e) override;

    virtual int getCost() const { return cost_; }
    virtual int getSkillID() const { return pokerSkillId_; }

private:
    int cost_ = 0;
    int pokerSkillId_ = 0;
};

class CItemData : public tables::KeyedRows<CItem> {
public:
    CItemData() { readXmlData(); }
    void readXmlData();
    // Appends the ids of every equipment row of type 0 to 6, 8 or 9, ascending.
    void getAllEquip(std::vector<int>& out) const;
};

// "t_equipPos.xml": item id text -> point. Nothing in the game shows it.
class CEquipPoint {
public:
    CEquipPoint();
    std::pair<float, float> getElementByID(const std::string& itemId) const;

private:
    std::map<std::string, std::pair<float, float>> points_;
};
