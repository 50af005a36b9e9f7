// The login record's texts that the profile hands to the player models (the
// inventory, general and troop progress, the display records, the legions,
// the campaign progress and the strategy loadout), by receiver name. Every
// hand-over is recorded in the service journal, so the order of the login
// parse can be checked together with the thin models' own entries.
#pragma once

#include <string>

namespace profilelinks {

// Receivers: "Backpack::init", "GeneralLevel::init", "TroopLevel::init",
// "CFormationConfig::initWithConfigInfo", "CFormationConfig::setFocusFormationRoom"
// (the text is the index), "PVEManager::initBattleCup", "PVEManager::initClearBattle",
// "GeneralLevel::setGeneralInfo", "GeneralInfoManager::init",
// "CStrategyConfig::initWithConfigInfo", "CStrategyConfig::setCurConfig",
// "PVEManager::initEliteRunInfo", "PVEManager::initEliteBuyInfo",
// "GeneralLevel::setGeneralSkilllv". An unknown receiver is logged.
void handOver(const std::string& receiver, const std::string& text);

}  // namespace profilelinks
