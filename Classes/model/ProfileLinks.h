// The profile's ties to the player models it fills and changes: the
// inventory, general and troop progress, the general display records, the
// legions, the campaign progress and the strategy loadout.
//
// The login record's texts are handed over by receiver name; every hand-over
// and every change is recorded in the service journal, so the order of the
// login parse can be checked whatever a model does with its text.
#pragma once

#include <string>
#include <vector>

namespace profilelinks {

// Hands a login-record text to one receiver: "Backpack::init",
// "GeneralLevel::init", "TroopLevel::init", "CFormationConfig::initWithConfigInfo",
// "CFormationConfig::setFocusFormationRoom", "PVEManager::initBattleCup",
// "PVEManager::initClearBattle", "GeneralLevel::setGeneralInfo",
// "GeneralInfoManager::init", "CStrategyConfig::initWithConfigInfo",
// "CStrategyConfig::setCurConfig", "PVEManager::initEliteRunInfo",
// "PVEManager::initEliteBuyInfo", "GeneralLevel::setGeneralSkilllv".
// An unknown receiver is logged.
void handOver(const std::string& receiver, const std::string& text);

// Inventory.
bool holdsItem(int itemId);
void removeItem(int itemId, int count);

// Campaign progress.
bool battleCleared(int battleId);

// General progress.
void setGeneralLevel(int general, int level);
void setGeneralExp(int general, int exp);
void setGeneralOfficialPos(int general, int position);
void resetEquipStatus(int general);
void setGeneralRarity(int general, int rarity);
void addEquip(int general, int slot, int attack, int defence, int hp);
int levelUpMoney(int general, int targetLevel);

// What the development requests and the answers read of a display record.
struct RequirementView {
    int itemId = 0;
    int count = 0;  // pieces held
    bool fitted = false;
};
struct GeneralRecordView {
    bool exists = false;
    int level = 0;
    int maxLevel = 0;     // the level cap: min of account level and account max level
    int officialPos = 0;
    int rarity = 0;
    int fragId = 0;
    int fragsNeeded = 0;
    std::vector<RequirementView> requirements;  // slots 0 to 5
};
GeneralRecordView generalRecord(int general);

// Rebuilds the display records for a change of `kind` and tells the
// listeners with the general's record (general 0: every general).
void refreshRecords(int general, int kind);
// Rebuilds only; the listeners are told by `tellRecords`.
void updateRecords(int general, int kind);
void tellRecords(int general, int kind);
// The record's last fitted piece.
void storeLastEquip(int general, int slot, int attack, int defence, int hp);

// Strategy loadout.
void setCounselor(int counselorId);
void setStrategy(const std::string& loadout);

}  // namespace profilelinks
