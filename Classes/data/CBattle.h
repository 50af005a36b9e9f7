// Stage and enemy tables: every fight is a row of "t_battleinfo.xml" (name,
// kind, the enemy line-up of each round, energy cost, rewards, pictures); the
// enemies the rounds name are rows of "t_enemy.xml".
#pragma once

#include <map>
#include <string>
#include <vector>

#include "data/TableLoader.h"

class CEnemy;

class CBattle {
public:
    enum Type {
        Type_Campaign = 1,
        Type_WeeklyEvent = 2,
        Type_Pillage = 3,
        Type_DailyBoss = 4,
        Type_Elite = 5,
    };

    static CBattle* create(const tables::Row& e);

    int getID() const { return id_; }
    const std::string& getName() const { return name_; }
    int getBattleType() const { return battleType_; }
    int getBaseCredit() const { return baseCredit_; }
    int getMinCardCount() const { return minCardCount_; }
    int getBattlePower() const { return battlePower_; }
    int getNeedEn() const { return needEn_; }
    int getBossGeneralID() const { return bossGeneralId_; }
    int getUnlockedLevel() const { return unlockLevel_; }
    const int& getLastBattle() const { return lastBattle_; }
    const std::vector<int>& getNextBattle() const { return nextBattle_; }
    std::string getIcon() const { return icon_; }
    std::string getBackGroundName() const { return background_; }
    std::string getIntro() const { return intro_; }
    // One text per round.
    std::vector<std::string> getPointsList() const { return enemyList_; }
    int getRoundMaxCount() const { return static_cast<int>(enemyList_.size()); }
    std::vector<int> getLoot() const { return loot_; }
    std::vector<_CReward> getLevel0() const { return rewards_[0]; }
    std::vector<_CReward> getLevel1() const { return rewards_[1]; }
    std::vector<_CReward> getLevel2() const { return rewards_[2]; }
    std::vector<_CReward> getLevel3() const { return rewards_[3]; }
    std::vector<_CReward> getLevelFinish() const { return finishRewards_; }

    // The boss: the second number of the last round's entry, looked up in the
    // enemy table; null when the battle has no such round or enemy.
    const CEnemy* getBossInfo() const;
    // The boss enemy's id, 0 without a boss.
    int getBossEnemyID() const;
    // The boss enemy's picture name, "" without a boss.
    std::string getEnemyNameID() const;

private:
    int id_ = 0;
    std::string name_;
    int battleType_ = 0;
    std::vector<std::string> enemyList_;
    std::vector<int> loot_;
    int baseCredit_ = 0;
    int minCardCount_ = 0;
    std::string unusedText_;
    int bossEnemyId_ = 0;
    int bossGeneralId_ = 0;
    int battlePower_ = 0;
    int lastBattle_ = 0;
    std::vector<int> nextBattle_;
    std::string background_;
    std::string icon_;
    int needEn_ = 0;
    std::string intro_;
    std::vector<_CReward> rewards_[4];
    std::vector<_CReward> finishRewards_;
    int loadedFlag_ = 0;
    int unlockLevel_ = 0;
};

class CEnemy {
public:
    static CEnemy* create(const tables::Row& e);

    int getID() const { return id_; }
    const std::string& getName() const { return name_; }
    std::string getAvatarName() const { return picture_; }
    int getNation() const { return nation_; }
    int getTroopType() const { return troopType_; }
    int getMaxHP() const { return maxHp_; }
    int getEnemyType() const { return enemyType_; }
    int getAnimateID() const { return animId_; }
    int getSkill1AnimateID() const { return skillAnim1_; }
    int getSkill2AnimateID() const { return skillAnim2_; }
    std::string getSkill1Info() const { return skill1_; }
    std::string getSkill2Info() const { return skill2_; }
    int getDamageMin() const { return damageMin_; }
    int getDamage() const { return damage_; }
    int getEnemyAtkMin() const { return atkMin_; }
    int getEnemyAtkMax() const { return atkMax_; }
    int getSkill1Cooldown() const { return skill1Cooldown_; }
    int getSkill2Cooldown() const { return skill2Cooldown_; }
    bool isTaunt() const { return taunt_; }
    std::string getBuffer() const { return defaultBuff_; }
    const std::vector<int>& getActionRules() const { return actionRules_; }

    // The first action rule, 0 without rules.
    int getSkillLevel() const;
    // Skill 1's cool-down under rule 2, skill 2's under rule 3, else the
    // attack cool-down.
    int getAttackCooldown() const;
    // The skill animation of a grade (2, 3, ...); 1 when the grade has none.
    int getSkillIdByGrade(int grade) const;

private:
    int id_ = 0;
    std::string name_;
    int maxHp_ = 0;
    int cooldown_ = 0;
    int enemyType_ = 0;
    int nation_ = 0;
    int troopType_ = 0;
    int animId_ = 0;
    int skillAnim1_ = 0;
    int skillAnim2_ = 0;
    int damageMin_ = 0;
    int damage_ = 0;
    int atkMin_ = 0;
    int atkMax_ = 0;
    std::string skill1_;
    std::string skill2_;
    std::string picture_;
    std::vector<int> actionRules_;
    int skill1Cooldown_ = 0;
    int skill2Cooldown_ = 0;
    bool taunt_ = false;
    std::string defaultBuff_;
    std::map<int, int> skillAnimByGrade_;
};

class CBattleData : public tables::KeyedRows<CBattle> {
public:
    CBattleData() { readXmlData(); }
    void readXmlData();
};

class CEnemyData : public tables::KeyedRows<CEnemy> {
public:
    CEnemyData() { readXmlData(); }
    void readXmlData();
};
