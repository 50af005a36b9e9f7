#include "model/ProfileLinks.h"

#include "engine/engine.h"
#include "shell/ServiceCalls.h"

namespace profilelinks {

namespace {
void note(const std::string& entry) { ServiceCalls::record(entry); }
std::string args(std::initializer_list<int> values) {
    std::string out;
    for (int v : values) out += " " + std::to_string(v);
    return out;
}
}  // namespace

void handOver(const std::string& receiver, const std::string& text) { note(receiver + " " + text); }

bool holdsItem(int) { return false; }
void removeItem(int itemId, int count) { note("Backpack::remove_Item" + args({itemId, count})); }

bool battleCleared(int) { return false; }

void setGeneralLevel(int general, int level) { note("GeneralLevel::setGeneralLevel" + args({general, level})); }
void setGeneralExp(int general, int exp) { note("GeneralLevel::setGeneralExp" + args({general, exp})); }
void setGeneralOfficialPos(int general, int position) {
    note("GeneralLevel::setGeneralOfficialPos" + args({general, position}));
}
void resetEquipStatus(int general) { note("GeneralLevel::resetEquipStatus" + args({general})); }
void setGeneralRarity(int general, int rarity) { note("GeneralLevel::setGeneralRarity" + args({general, rarity})); }
void addEquip(int general, int slot, int attack, int defence, int hp) {
    note("GeneralLevel::addEquip" + args({general, slot, attack, defence, hp}));
}
int levelUpMoney(int, int) { return 0; }

GeneralRecordView generalRecord(int) { return {}; }

void refreshRecords(int general, int kind) {
    updateRecords(general, kind);
    tellRecords(general, kind);
}
void updateRecords(int general, int kind) { note("GeneralInfoManager::update" + args({general, kind})); }
void tellRecords(int general, int kind) { note("GeneralInfoManager::onUpdate" + args({kind, general})); }
void storeLastEquip(int general, int slot, int attack, int defence, int hp) {
    note("GeneralInfo::lastEquip" + args({general, slot, attack, defence, hp}));
}

void setCounselor(int counselorId) { note("CStrategyConfig::setCounselor" + args({counselorId})); }
void setStrategy(const std::string& loadout) { note("CStrategyConfig::setStrategy " + loadout); }

}  // namespace profilelinks
