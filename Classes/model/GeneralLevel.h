// The player's progress per general (level, official rank, rarity, fitted
// equipment, skills, limit breaks) and per troop (level, experience).
//
// Both are filled from the login record: the inventory text creates an entry
// for every general and troop held, the general records and the skill records
// then overwrite the general entries. Rewards add new entries, the answers of
// the development requests change them. Every read of an id without an entry
// gives a default and changes nothing.
#pragma once

#include <climits>
#include <map>
#include <string>
#include <vector>

#include "base/Singleton.h"
#include "model/ModelText.h"

struct _SkillLevelInfo {
    int level = 0;
    int exp = 0;
};

struct _GeneralLevelInfo {
    static constexpr int kEquipSlots = 6;
    static constexpr int kSkillSlots = 4;

    int id = 0;
    int level = 1;
    int officialPos = 0;
    std::string officialName;
    int rarity = 0;
    std::vector<int> equipStatus = std::vector<int>(kEquipSlots, 0);  // 1 = the slot of this rank is fitted
    int equipAttack = 0;
    int equipDefense = 0;
    int equipHP = 0;
    std::vector<_SkillLevelInfo> skills;
    int exp = 0;
    int limitBreak = 0;
};

class GeneralLevel {
public:
    static constexpr int kMaxOfficialPos = 12;
    static constexpr int kMaxLimitBreak = 4;
    static constexpr int kMinRarity = 1;
    static constexpr int kMaxRarity = 6;
    // Values in one general record and in one skill record of the login record.
    static constexpr size_t kGeneralRecordValues = 13;
    static constexpr size_t kSkillRecordValues = 9;

    static GeneralLevel* Self();
    static void reset();

    // Login: the inventory text ("id,count,time#..."): a fresh entry for every
    // general held, its limit-break count from the held count.
    void init(const std::string& inventoryText);
    void init(const modeltext::Records& inventory);
    // Login: the general records ("id,level,post,f0..f5,eAtk,eDef,eHp,rarity#...").
    // A record of fewer than 13 values, with a rarity outside 1 to 6, a post
    // outside 0 to 12 or a level below 1 is logged and skipped; records of ids
    // that are no general are skipped.
    void setGeneralInfo(const std::string& generalRecords);
    void setGeneralInfo(const modeltext::Records& generalRecords);
    // Login: the skill records ("id,l0,e0,l1,e1,l2,e2,l3,e3#..."). A record of
    // fewer than 9 values or of an id that is no general is logged and skipped.
    void setGeneralSkilllv(const std::string& skillRecords);

    // A newly obtained general: level 1, the row's start rank and rarity.
    // False when the id already has an entry.
    bool addNewGeneral(int id, int count);

    int getGeneralLevel(int id) const;
    void setGeneralLevel(int id, int level);
    int getGeneralExp(int id) const;
    void setGeneralExp(int id, int exp);
    // min(account level, account max level).
    int getMaxLevel(int id) const;
    bool FullLevelOrNot(int id, int level) const { return level >= getMaxLevel(id); }
    int calLevelUpExp(int level) const { return 100 * level; }
    // Money to train the general from its level to `targetLevel`; 0 when it
    // stands one level below the account's max level. Both levels are first
    // held at the account's max level.
    int getLevelUpMoney(int id, int targetLevel) const;
    // The training price of one level k (single-precision as the server has
    // it); INT_MAX for a level whose price is beyond the int range.
    static int levelUpCost(int k);
    // `level` + `levels` (levels >= 0), held at INT_MAX: a level from the
    // server may stand at the limit.
    static int levelAfter(int level, int levels) { return level > INT_MAX - levels ? INT_MAX : level + levels; }

    int getGeneralOfficialPos(int id) const;
    void setGeneralOfficialPos(int id, int position);
    std::string getGeneralOfficialName(int id) const;
    // The localised title of an official rank (rank 0's for any other value).
    static std::string getOfficialName(int position);
    // The same titles, each looked up once while the object lives: for a
    // loop over many generals, which name the same few ranks again and again.
    class OfficialTitles {
    public:
        const std::string& of(int position);

    private:
        std::string titles_[kMaxOfficialPos + 1];
        bool known_[kMaxOfficialPos + 1] = {};
    };

    int getGeneralRarity(int id) const;
    void setGeneralRarity(int id, int rarity);

    // Fits one piece into a slot (0 to 5) of the current rank: false, with
    // nothing changed, without an entry, for another slot, a negative bonus
    // or a slot already fitted.
    bool addEquip(int id, int slot, int attack, int defence, int hp);
    int getEquipAttack(int id) const;
    int getEquipDefense(int id) const;
    int getEquipHP(int id) const;
    std::vector<int> getEquipStatus(int id) const;
    // The six flags of a new rank start empty; the bonus sums stay.
    void resetEquipStatus(int id);

    // Skill slot 0 to 3, created as (0, 0) when missing. An index outside 0
    // to 3 gives an empty slot and changes nothing.
    _SkillLevelInfo GetGeneralSkill(int id, int index);
    std::vector<_SkillLevelInfo> getSkillInfo(int id);
    // Sets a skill slot and posts "SkillLevelChange" with the index.
    void UpdateGeneralSkill(int id, int index, int level, int exp);
    // The refusal toasts of skill training: 5 and 6 "物品不足", 7 "等级到达上限".
    void UpdateGeneralSkill_Err(int code);

    // Experience, raising the level while it reaches 100 x level (at the cap
    // the experience becomes 0).
    void addGeneralExp(int id, int exp);
    void levelUpGeneralRarity(int id);
    bool addLimitBreak(int id, int n);
    bool FullLimitBreakOrNot(int id) const { return getLimitBreakNum(id) >= kMaxLimitBreak; }
    int getLimitBreakNum(int id) const;
    int getMaxLimitBreak() const { return kMaxLimitBreak; }
    int getFullBreakMoney(int id) const;
    int skillLevelCheck(int level) const { return level + 1; }
    // Experience records "id,level,exp#...": a fresh entry per general (the
    // row's start rank and its title, the limit-break count from the held
    // count as at login) with that level and experience.
    void setGenExpList(const std::string& text);
    // Rank records "id,post#...": the post and its title. Posts outside 0 to
    // 12 are logged and skipped.
    void setGenOfficialPosList(const std::string& text);

    bool hasGeneral(int id) const { return generals_.count(id) != 0; }
    const _GeneralLevelInfo* getGeneralInfo(int id) const;
    const std::map<int, _GeneralLevelInfo>& getAllGenerals() const { return generals_; }

private:
    friend class hollin::Singleton<GeneralLevel>;
    GeneralLevel() = default;
    // The entry of the id, created (rank 0) when missing.
    _GeneralLevelInfo& entry(int id, OfficialTitles& titles);
    _GeneralLevelInfo& entry(int id);
    const _GeneralLevelInfo* find(int id) const;

    std::map<int, _GeneralLevelInfo> generals_;
};

struct _TroopLevelInfo {
    int id = 0;
    int level = 1;
    int exp = 0;
};

class TroopLevel {
public:
    static TroopLevel* Self();
    static void reset();

    // Login: level 1 for every troop of the inventory text.
    void init(const std::string& inventoryText);
    void init(const modeltext::Records& inventory);
    bool addNewTroop(int id);

    int getTroopLevel(int id) const;
    int getTroopExp(int id) const;
    void setTroopLevel(int id, int level);
    void setTroopExp(int id, int exp);
    // rarity x 10 + 10 of the troop row.
    int getMaxLevel(int id) const;
    bool FullLevelOrNot(int id, int level) const { return level >= getMaxLevel(id); }
    int calLevelUpExp(int level) const { return 100 * level; }
    void addTroopExp(int id, int exp);
    // Experience records "id,level,exp#...": the troop's level and experience.
    void getTroopExpList(const std::string& text);

    bool hasTroop(int id) const { return troops_.count(id) != 0; }

private:
    friend class hollin::Singleton<TroopLevel>;
    TroopLevel() = default;
    std::map<int, _TroopLevelInfo> troops_;
};
