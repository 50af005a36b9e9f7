/*
 * Builds battle and enemy objects from table rows and works out who a battle's boss is. The two
 * readXmlData methods hand a create function to load, with a lambda that gives the id of each
 * finished row. A battle keeps its line-up as raw text, one entry per round. The boss is found
 * only when asked for, by parsing the last entry and looking its number up in the enemy table.
 */
#include "data/CBattle.h"

#include "data/GameData.h"
#include "base/StringHelpers.h"

using tables::readBool;
using tables::readInt;
using tables::readLocalised;
using tables::readText;

CBattle* CBattle::create(const tables::Row& e) {
    auto* row = new CBattle();
    row->id_ = readInt(e, "battleID");
    row->name_ = readLocalised(e, "battleName");
    row->battlePower_ = readInt(e, "battle_power");
    row->battleType_ = readInt(e, "BattleType");
    const char* const lootNames[4] = {"Loot1", "Loot2", "Loot3", "Loot4"};
    // Loot1 to Loot4 fill rewards_[0] to rewards_[3] in order, so getLevel0 returns Loot1 and
    // getLevel3 returns Loot4.
    for (int i = 0; i < 4; ++i) row->rewards_[i] = tables::parseRewardList(tables::readView(e, lootNames[i]), true);
    row->finishRewards_ = tables::parseRewardList(tables::readView(e, "finish_Loot"), true);
    row->enemyList_ = split(readText(e, "EnemyList"), "#");
    row->loot_ = split_int(tables::readView(e, "loot"), ",");
    row->lastBattle_ = readInt(e, "lastBattle");
    row->nextBattle_ = split_int(tables::readView(e, "nextBattle"), ",");
    row->needEn_ = readInt(e, "NeedEn");
    row->background_ = readText(e, "battleground");
    row->icon_ = readText(e, "img");
    row->bossEnemyId_ = readInt(e, "bossEnemyId");
    row->bossGeneralId_ = readInt(e, "bossGeneralId");
    row->baseCredit_ = readInt(e, "Base_Credit");
    row->minCardCount_ = readInt(e, "MinCardCount");
    row->intro_ = readLocalised(e, "intro");
    row->unlockLevel_ = readInt(e, "unlockLevel");
    row->loadedFlag_ = 1;
    return row;
}

// Parses the last round on each call: an entry "5,1203,2" leads to enemy 1203. Both size checks
// are needed, because back() on an empty list and numbers[1] on a short one are undefined.
const CEnemy* CBattle::getBossInfo() const {
    if (enemyList_.empty()) return nullptr;
    std::vector<std::string> numbers = split(enemyList_.back(), ",");
    if (numbers.size() < 2) return nullptr;
    return GameData::EnemyData()->getElementByID(StringToInt(numbers[1]));
}

// The null test covers a missing line-up, a short entry and an unknown enemy alike.
int CBattle::getBossEnemyID() const {
    const CEnemy* boss = getBossInfo();
    return boss ? boss->getID() : 0;
}

std::string CBattle::getEnemyNameID() const {
    const CEnemy* boss = getBossInfo();
    return boss ? boss->getAvatarName() : std::string();
}

CEnemy* CEnemy::create(const tables::Row& e) {
    auto* row = new CEnemy();
    row->id_ = readInt(e, "enemy_id");
    row->cooldown_ = readInt(e, "enemy_cooldown");
    row->maxHp_ = readInt(e, "enemy_maxhp");
    row->nation_ = readInt(e, "TypeNation");
    row->enemyType_ = readInt(e, "EnemyType");
    row->troopType_ = readInt(e, "TypeTroop");
    row->animId_ = readInt(e, "AnimID");
    row->skillAnim1_ = readInt(e, "SkillAnimId1");
    row->skillAnim2_ = readInt(e, "SkillAnimId2");
    row->damageMin_ = readInt(e, "enemy_damage_min");
    row->damage_ = readInt(e, "enemy_damage");
    row->atkMin_ = readInt(e, "enemy_atk_min");
    row->atkMax_ = readInt(e, "enemy_atk_max");
    row->name_ = readLocalised(e, "enemy_name");
    std::string rules = readText(e, "action_rule");
    // The text "0" means no rules. Leaving the list empty keeps getActionRules from reporting a
    // rule 0.
    if (rules != "0") row->actionRules_ = split_int(rules, ",");
    row->skill1Cooldown_ = readInt(e, "enemy_skill1_cooldown");
    row->skill2Cooldown_ = readInt(e, "enemy_skill2_cooldown");
    row->skill1_ = readText(e, "Skill1");
    row->skill2_ = readText(e, "Skill2");
    row->picture_ = readText(e, "EnemyPic");
    row->taunt_ = readBool(e, "taunt");
    row->defaultBuff_ = readText(e, "default_buff");
    // Grades are numbered from 2 by position: "501#502" stores 2 -> 501 and 3 -> 502. Empty pieces
    // are dropped and do not use up a grade.
    int grade = 2;
    for (const auto& id : tables::splitNonEmpty(readText(e, "skill_Anim"), "#"))
        row->skillAnimByGrade_[grade++] = StringToInt(id);
    return row;
}

int CEnemy::getSkillLevel() const { return actionRules_.empty() ? 0 : actionRules_.front(); }

// Only the first rule counts: with rules "3,2" the result is skill2Cooldown_. An enemy without
// rules has level 0 and takes the default branch.
int CEnemy::getAttackCooldown() const {
    switch (getSkillLevel()) {
        case 2: return skill1Cooldown_;
        case 3: return skill2Cooldown_;
        default: return cooldown_;
    }
}

// find leaves the map unchanged, where operator[] would insert. Grade 1 is never stored, so it
// gets the fallback.
int CEnemy::getSkillIdByGrade(int grade) const {
    auto it = skillAnimByGrade_.find(grade);
    return it == skillAnimByGrade_.end() ? 1 : it->second;
}

void CBattleData::readXmlData() {
    load("t_battleinfo.xml", CBattle::create, [](const CBattle& row) { return row.getID(); });
}

// The id given here is the number that getBossInfo searches for.
void CEnemyData::readXmlData() {
    load("t_enemy.xml", CEnemy::create, [](const CEnemy& row) { return row.getID(); });
}
