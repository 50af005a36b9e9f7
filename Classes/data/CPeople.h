// Unit definition rows: generals ("t_general.xml") and troops ("t_troops.xml")
// share CPeople: nation, troop type, card colour (the property code), base
// stats, rarity and texts. Generals add skills, card-effect triggers, official
// posts with the equipment each requires, following troops and fragments.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/Seam.h"
#include "data/TableLoader.h"
#include "base/StringHelpers.h"

// Troop types of generals, troops and enemies (the type2 column of the unit
// tables). 15 is only used as a filter code.
enum TroopType : int {
    TroopType_None = 0,
    TroopType_Spearman = 11,
    TroopType_Infantry = 12,
    TroopType_Cavalry = 13,
    TroopType_Special = 14,
    TroopType_Filter = 15,
};

// Whether troop type a counters b: spearmen beat cavalry, infantry beat
// spearmen, cavalry beat infantry. Nothing else counters anything.
bool TroopJudged(TroopType a, TroopType b);

// The type1 column. 1, 2, 3 and 7 are the four card suits.
enum Nation : int {
    Nation_None = 0,
    Nation_Spade = 1,
    Nation_Heart = 2,
    Nation_Diamond = 3,
    Nation_Club = 7,
};

// The type3 column, which is also the unit's card colour: troops use 21 to
// 23, generals 31 to 35.
enum TroopProperty : int {
    TroopProperty_None = 0,
    TroopProperty_TroopFirst = 21,
    TroopProperty_TroopLast = 23,
    TroopProperty_GeneralFirst = 31,
    TroopProperty_GeneralLast = 35,
};

// The type4 column of troops.
enum TroopMolding : int {
    TroopMolding_None = 0,
};

class CPeople {
public:
    // Attack, defence and hit points computed together.
    struct Stats {
        int attack = 0;
        int defense = 0;
        int hp = 0;
    };

    virtual ~CPeople() = default;

    // atk + def + hp of the static row.
    virtual int getFighting() const;
    virtual const CPeople* getPeople() const { return this; }
    virtual int getRequireTroop() const { return hp_; }
    virtual int getAttacks() const { return atk_; }
    virtual int getDefenses() const { return def_; }
    virtual int getHP() const { return hp_; }
    virtual int getAttacks(int) const { return 0; }
    virtual int getDefenses(int) const { return 0; }
    virtual int getHP(int) const { return 0; }
    virtual int getFighting(int) const { return 0; }
    // 0 for troops, 1 for generals.
    virtual int getPeopleType() const { return 0; }
    // The list filter: codes joined by ','. The first code that is 0 (every
    // unit), 1-7 (the nation) or 11-15 (isType) decides; other codes are
    // skipped; no deciding code is no match.
    virtual bool isCompliance(const std::string& filter) const;
    virtual bool isType(int) const { return true; }
    virtual int getAnimateName() const { return animType_; }
    virtual int getPorkerColor() const { return cardColour_; }
    // The ending of the card portrait picture name.
    virtual std::string getPorkerAvatarName() const { return ""; }

    int getID() const { return id_; }
    const std::string& getName() const { return name_; }
    std::string getText() const { return text_; }
    Nation getNation() const { return nation_; }
    TroopType getTroopType() const { return troopType_; }
    int getRarity() const { return rarity_; }
    bool isNation(Nation nation) const { return nation_ == nation; }
    bool operator<(const CPeople& other) const { return atk_ < other.getAttacks(); }

protected:
    // The first deciding code of the base rule, applied.
    bool baseCompliance(const std::vector<int>& codes) const;
    // The columns troop and general rows share: hp, atk, def, nation (type1)
    // and troop type (type2).
    void readUnitColumns(const tables::Row& e);

    int id_ = 0;
    std::string name_;
    int hp_ = 0;
    int atk_ = 0;
    int def_ = 0;
    Nation nation_ = Nation_None;
    TroopType troopType_ = TroopType_None;
    std::string text_;
    std::string unusedText_;
    int animType_ = 0;
    std::string maxValueText_;
    int cardColour_ = 0;
    int rarity_ = 0;
};

class CTroop : public CPeople {
public:
    static CTroop* create(const tables::Row& e);

    int getFighting() const override;
    int getAttacks() const override { return atk_; }
    int getDefenses() const override { return def_; }
    int getHP() const override { return hp_; }
    bool isCompliance(const std::string& filter) const override;
    bool isType(int type) const override { return type == troopType_; }
    std::string getPorkerAvatarName() const override { return "_Battle.png"; }

    // The troop's values when led by that general (its level and its post's
    // troop ratios); the static values when the general has no row. Defined
    // with the player's progress (model/UnitStats.cpp).
    using CPeople::getAttacks;
    using CPeople::getDefenses;
    using CPeople::getFighting;
    using CPeople::getHP;
    int getAttacks(int generalId) const override;
    int getDefenses(int generalId) const override;
    int getHP(int generalId) const override;
    int getFighting(int generalId) const override;
    // The three values above from one reading of the general's row and
    // progress (a display that shows all three); the same led by a general
    // whose row the caller holds.
    Stats getStats(int generalId) const;
    Stats getStats(const class CGeneral& general) const;

    virtual void setTroopInfo(int id, const std::string& name, int hp, int atk, int def, Nation nation,
                              TroopType troopType, TroopProperty property, TroopMolding molding);

    TroopProperty getProperty() const { return property_; }
    TroopMolding getTroopMolding() const { return molding_; }

private:
    TroopMolding molding_ = TroopMolding_None;
    TroopProperty property_ = TroopProperty_None;
};

// One card-effect trigger: kind 1 tests the hand type, kind 2 the card value,
// against the values.
struct GeneralPokerTriggerPattern {
    int kind = 0;
    std::vector<int> values;
};

class CGeneral : public CPeople {
public:
    static constexpr int kPostCount = 13;
    static constexpr int kSkillCount = 4;

    static CGeneral* create(const tables::Row& e);

    // The player's progress with one general, which its stats are computed
    // at (level, official post, rarity, the stats its fitted equipment adds).
    struct Progress {
        int level = 0;
        int post = 0;
        int rarity = 0;
        int equipAttack = 0, equipDefense = 0, equipHP = 0;
    };
    // The progress is kept by the models above the tables; the app installs
    // GeneralLevel's here at start-up.
    static hollin::Seam<Progress(int generalId)>& progress();

    int getPeopleType() const override { return 1; }
    bool isCompliance(const std::string& filter) const override;
    bool isType(int type) const override { return type == troopType_; }
    std::string getPorkerAvatarName() const override { return "_Icon_Assign.png"; }

    const std::string& getSkillInfo(int = 0) const { return skillInfo_; }
    // Skill id 0 to 3; 0 for any other index.
    int getSkillID(int index) const;
    std::string getSkillText() const { return skillText_; }
    const std::vector<std::pair<std::string, bool>>& getOfficialPostText() const { return officialPosts_; }
    // Equipment required at official post 0 to 12; empty for any other post.
    const std::vector<int>& getEquipList(int post) const;
    const std::vector<int>& getFollowingTroopList() const { return troopList_; }
    // The max value text split on '#', empty pieces dropped.
    std::vector<std::string> getMaxValues() const;
    // Threshold (official post) -> trigger.
    const std::map<int, GeneralPokerTriggerPattern>& getPokerTriggerPatterns() const { return triggers_; }
    int getStartLevel() const { return startLevel_; }
    int getDefaultSkillAnimationId() const { return skillAnim_; }
    int getFragID() const { return frag_; }
    int getFragNeedToSummon() const { return fragsNeedToSummon_; }
    TroopProperty getProperty() const { return property_; }

    // Stats at the player's progress: level, rarity, official post and fitted
    // equipment of this general (model/UnitStats.cpp). A general whose rarity
    // is not 1 to 6 (for example one the player does not own) has no progress
    // to apply: it shows its static values and its base fighting value.
    using CPeople::getAttacks;
    using CPeople::getDefenses;
    using CPeople::getFighting;
    using CPeople::getHP;
    int getAttacks() const override;
    int getDefenses() const override;
    int getHP() const override;
    int getFighting() const override;
    // The same at a chosen level and post, with the current rarity and equipment.
    int getAttacks(int level, int post) const;
    int getDefenses(int level, int post) const;
    int getHP(int level, int post) const;
    int getFighting(int level, int post) const;
    // Previews at the next and the previous rarity step.
    int getNextRarityAttacks() const;
    int getNextRarityDefenses() const;
    int getNextRarityHP() const;
    int getNextRarityFighting() const;
    int getLastRarityAttacks() const;
    int getLastRarityDefenses() const;
    int getLastRarityHP() const;
    int getLastRarityFighting() const;
    // getAttacks(), getDefenses() and getHP(); the same at a chosen level and
    // post; the next rarity's previews: each from one reading of the progress.
    Stats getStats() const;
    Stats getStats(int level, int post) const;
    Stats getNextRarityStats() const;
    // Sums of the troop bonuses of posts 0 to the current post, in 0.01 %.
    float getTroopPassiveAttackRatio() const;
    float getTroopPassiveDefRatio() const;
    float getTroopPassiveHpRatio() const;
    float getTroopPassiveAllRatio() const;
    // def / 2 + 2 x atk of the static row.
    int getPower() const { return def_ / 2 + 2 * atk_; }

    // Official-post bonus codes: 1001-1004 the general's attack, defence, hit
    // points and all stats; 1011-1014 the same ratios for its troops.
    static constexpr int kBonusCodeFirst = 1001;
    static constexpr int kTroopBonusCodeFirst = 1011;
    // Applies one bonus entry "post,code,value"; other codes, posts outside
    // 0 to 12 and entries without three numbers are ignored. The unit table
    // carries no entries, so every bonus stays 0 unless data supplies them.
    void addOfficialBonus(const std::string& entry);
    // The bonus of one post and code (0 when either is unknown).
    float getOfficialBonus(int post, int code) const;

    // Card-effect trigger text: '|' pieces of "threshold#kind#v,v,..."; pieces
    // without exactly three parts are ignored; the first of a threshold stays.
    static std::map<int, GeneralPokerTriggerPattern> parseTriggers(std::string_view text);

private:
    std::map<int, GeneralPokerTriggerPattern> triggers_;
    std::string skillInfo_;
    TroopProperty property_ = TroopProperty_None;
    int startLevel_ = 0;
    int skillIds_[kSkillCount] = {0, 0, 0, 0};
    int skillAnim_ = 0;
    std::vector<int> troopList_;
    std::vector<int> equip_[kPostCount];
    int frag_ = 0;
    int fragsNeedToSummon_ = 0;
    std::string skillText_;
    std::vector<std::pair<std::string, bool>> officialPosts_;
    // Per post: the bonuses of codes 1001-1004, then 1011-1014.
    float officialBonus_[kPostCount][8] = {};
};

class CGeneralData : public tables::KeyedRows<CGeneral> {
public:
    CGeneralData() { readXmlData(); }
    void readXmlData();
};

class CTroopData : public tables::KeyedRows<CTroop> {
public:
    CTroopData() { readXmlData(); }
    void readXmlData();
};
