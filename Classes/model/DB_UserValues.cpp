// The player values of the profile that the inventory, progress, legion and
// campaign models read and change.
#include <algorithm>

#include "data/GameData.h"
#include "engine/engine.h"
#include "model/Backpack.h"
#include "model/DB_User.h"
#include "model/GeneralInfoManager.h"
#include "shell/GameListener.h"
#include "shell/StringHelpers.h"

namespace {
// The setters below call this after the field is written, so an observer that reads the profile
// finds the new value.
void postUserInfoChange() { engine::NotificationCenter::getInstance()->postNotification("SYSTEM_USERINFO_CHANGE"); }

int configInt(const char* key) { return StringToInt(CGlobalConfig::Self()->getData(key)); }
}  // namespace

// Stores the level and nothing else: the energy limit, the energy gift and the level-up record
// belong to upLevel.
void DB_User::setLevel(int level) {
    level_ = level;
    postUserInfoChange();
}

// A level's row holds the experience needed to enter it, so a player at level 5 reads row 6.
long long DB_User::getNextLevelExp() const { return getNextLevelExp(level_ + 1); }

long long DB_User::getNextLevelExp(int level) const {
    const CAccountLevelUpExp* row = GameData::LevelUpExpData()->getElementByID(level);
    return row ? row->getLevelUpExp() : 0;
}

long long DB_User::addExp(long long amount) {
    // At the top level the experience stays as it is and no change is posted.
    if (level_ == maxLevel_) return exp_;
    long long sum = exp_ + amount;
    long long need = getNextLevelExp();
    if (sum < need) {
        exp_ = sum;
    } else {
        // The surplus carries over: with 80 held, 100 needed and 50 added, the sum is 130 and 30
        // remain.
        exp_ = sum - need;
        // The level must rise before upLevel, which takes level_ as the new level and level_ - 1
        // as the old one.
        ++level_;
        upLevel();
    }
    postUserInfoChange();
    return exp_;
}

void DB_User::minusExp(long long amount) {
    exp_ -= amount;
    postUserInfoChange();
}

// Fills levelUpRecord_ in pairs, the old value in the even slot and the new one after it: level,
// energy, energy limit. The old values have to be saved before the lines below overwrite them.
void DB_User::upLevel() {
    levelUpRecord_[0] = level_ - 1;
    levelUpRecord_[2] = energy_;
    levelUpRecord_[4] = maxEnergy_;
    maxEnergy_ = configInt("baseMaxPower") + level_ - 1;
    // level_ / 10 is an integer division, so level 29 gives 2 and adds 20 to the configured gift.
    // The result is not held to maxEnergy_.
    energy_ = static_cast<int>(energy_ + static_cast<double>(configInt("baseLvUpPower")) + 10.0 * (level_ / 10));
    levelUpRecord_[1] = level_;
    levelUpRecord_[3] = energy_;
    levelUpRecord_[5] = maxEnergy_;
    Notification(GAME_EVENT_PLAYER_VALUES_CHANGED);
    levelUpFlag_ = true;
    GeneralInfoManager* records = GeneralInfoManager::Self();
    records->update(0, GeneralInfoUpdate_AccountLevel);
    records->onUpdate(GeneralInfoUpdate_AccountLevel, nullptr);
}

void DB_User::setUserMoney(long long money) {
    money_ = money;
    postUserInfoChange();
}

void DB_User::addMoney(long long amount) {
    money_ += amount;
    postUserInfoChange();
}

void DB_User::setUserRMB(long long gems) {
    gems_ = gems;
    postUserInfoChange();
}

long long DB_User::addRMB(long long amount) {
    gems_ += amount;
    postUserInfoChange();
    return gems_;
}

long long DB_User::minusRMB(long long amount) {
    gems_ -= amount;
    postUserInfoChange();
    return gems_;
}

void DB_User::addTroop(int amount) {
    troops_ = std::min(troops_ + amount, maxTroops_);
    postUserInfoChange();
}

void DB_User::setEnergy(int energy) {
    energy_ = energy;
    postUserInfoChange();
}

int DB_User::addEnergy(int amount, bool beyondMax) {
    if (beyondMax) {
        energy_ += amount;
    } else {
        // upLevel can leave energy above the limit, and without this return std::min would cut it.
        // With a limit of 120, 130 stays 130, while 115 plus 10 becomes 120.
        if (energy_ >= maxEnergy_) return energy_;
        energy_ = std::min(energy_ + amount, maxEnergy_);
    }
    postUserInfoChange();
    return energy_;
}

void DB_User::setBattleMoney(int money) {
    battleMoney_ = money;
    postUserInfoChange();
}

void DB_User::setVipLevel(int level) {
    vipLevel_ = level;
    engine::NotificationCenter::getInstance()->postNotification("VipLevelChange");
}

void DB_User::addPillageBattleCount(int n) {
    pillageBattleCount_ += n;
    engine::NotificationCenter::getInstance()->postNotification("PillageBattleCountCountChange");
}

void DB_User::getNewGeneralSuccess(int id) {
    GeneralInfoManager* records = GeneralInfoManager::Self();
    // The inner update runs first, as its result is the argument that onUpdate receives.
    records->onUpdate(GeneralInfoUpdate_NewGeneral, records->update(id, GeneralInfoUpdate_NewGeneral));
}

void DB_User::getGeneralFragSuccess(int itemId) {
    const CItem* row = GameData::ItemData()->getElementByID(itemId);
    if (!row) return;
    // The item's value field carries the general's id; the update goes ahead only when the
    // backpack reports that general as held.
    int general = StringToInt(row->getItemValue());
    if (!Backpack::pSelf()->isHave(general)) return;
    GeneralInfoManager* records = GeneralInfoManager::Self();
    records->onUpdate(GeneralInfoUpdate_Fragment, records->update(general, GeneralInfoUpdate_Fragment));
}

void DB_User::getNewItemSuccess(int) {
    GeneralInfoManager* records = GeneralInfoManager::Self();
    records->update(0, GeneralInfoUpdate_NewItem);
    records->onUpdate(GeneralInfoUpdate_NewItem, nullptr);
}
