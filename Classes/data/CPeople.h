// Unit definition rows: generals ("t_general.xml") and troops ("t_troops.xml")
// share CPeople: nation, troop type, card colour (the property code), base
// stats, rarity and texts. Generals add skills, card-effect triggers, official
// posts with the equipment each requires, following troops and fragments.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "data/TableLoader.h"
#include "shell/StringHelpers.h"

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
    static CTroop* create(const tables::Element& e);

    int getFighting() const override;
    int getAttacks() const override { return atk_; }
    int getDefenses() const override { return def_; }
    int getHP() const override { return hp_; }
    bool isCompliance(const std::string& filter) const override;
    bool isType(int type) const override { return type == troopType_; }
    std::string getPorkerAvatarName() const override { return "_Battle.png"; }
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

    static CGeneral* create(const tables::Element& e);

    int getPeopleType() const override { return 1; }
    bool isCompliance(const std::string& filter) const override;
    bool isType(int type) const override { return type == troopType_; }
    std::string getPorkerAvatarName() const override { return "_Icon_Assign.png"; }

    const std::string& getSkillInfo(int = 0) const { return skillInfo_; }
    // Skill id 0 to 3; 0 for any other index.
    int getSkillID(int index) const;
    std::string getSkillText() const { return skillText_; }
    std::vector<std::pair<std::string, bool>> getOfficialPostText() const { return officialPosts_; }
    // Equipment required at official post 0 to 12; empty for any other post.
    std::vector<int> getEquipList(int post) const;
    std::vector<int> getFollowingTroopList() const { return troopList_; }
    // The max value text split on '#', empty pieces dropped.
    std::vector<std::string> getMaxValues() const;
    // Threshold (official post) -> trigger.
    const std::map<int, GeneralPokerTriggerPattern>& getPokerTriggerPatterns() const { return triggers_; }
    int getStartLevel() const { return startLevel_; }
    int getDefaultSkillAnimationId() const { return skillAnim_; }
    int getFragID() const { return frag_; }
    int getFragNeedToSummon() const { return fragsNeedToSummon_; }
    TroopProperty getProperty() const { return property_; }

    // Card-effect trigger text: '|' pieces of "threshold#kind#v,v,..."; pieces
    // without exactly three parts are ignored; the first of a threshold stays.
    static std::map<int, GeneralPokerTriggerPattern> parseTriggers(const std::string& text);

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
