/*
 * Routes a text to one of the player models by looking up a receiver name in a fixed table of
 * small functions. handOver finds the entry, writes the journal line and then calls the model. The
 * table holds no model objects: each entry fetches its singleton when it is called, so building
 * the table touches none of them.
 */
#include "model/ProfileLinks.h"

#include <functional>
#include <map>

#include "engine/engine.h"
#include "model/Backpack.h"
#include "model/CFormationConfig.h"
#include "model/CStrategyConfig.h"
#include "model/GeneralInfoManager.h"
#include "model/GeneralLevel.h"
#include "model/PVEManager.h"
#include "shell/ServiceCalls.h"
#include "shell/StringHelpers.h"

namespace profilelinks {

namespace {
using Receiver = std::function<void(const std::string&)>;

// Built on the first call and kept for the rest of the run. Names are compared exactly, case
// included, so a new receiver needs an entry here under the same spelling that callers pass to
// handOver.
const std::map<std::string, Receiver>& receivers() {
    static const std::map<std::string, Receiver> table = {
        {"Backpack::init", [](const std::string& t) { Backpack::pSelf()->init(t); }},
        {"GeneralLevel::init", [](const std::string& t) { GeneralLevel::Self()->init(t); }},
        {"TroopLevel::init", [](const std::string& t) { TroopLevel::Self()->init(t); }},
        {"CFormationConfig::initWithConfigInfo", [](const std::string& t) { CFormationConfig::Self()->initWithConfigInfo(t); }},
        {"CFormationConfig::setFocusFormationRoom",
         [](const std::string& t) { CFormationConfig::Self()->setFocusFormationRoom(StringToInt(t)); }},
        {"PVEManager::initBattleCup", [](const std::string& t) { PVEManager::Self()->initBattleCup(t); }},
        {"PVEManager::initClearBattle", [](const std::string& t) { PVEManager::Self()->initClearBattle(t); }},
        {"GeneralLevel::setGeneralInfo", [](const std::string& t) { GeneralLevel::Self()->setGeneralInfo(t); }},
        {"GeneralInfoManager::init", [](const std::string& t) { GeneralInfoManager::Self()->init(t); }},
        {"CStrategyConfig::initWithConfigInfo", [](const std::string& t) { CStrategyConfig::Self()->initWithConfigInfo(t); }},
        {"CStrategyConfig::setCurConfig", [](const std::string& t) { CStrategyConfig::Self()->setCurConfig(t); }},
        {"PVEManager::initEliteRunInfo", [](const std::string& t) { PVEManager::Self()->initEliteRunInfo(t); }},
        {"PVEManager::initEliteBuyInfo", [](const std::string& t) { PVEManager::Self()->initEliteBuyInfo(t); }},
        {"GeneralLevel::setGeneralSkilllv", [](const std::string& t) { GeneralLevel::Self()->setGeneralSkilllv(t); }},
    };
    return table;
}
}  // namespace

void handOver(const std::string& receiver, const std::string& text) {
    auto it = receivers().find(receiver);
    if (it == receivers().end()) {
        engine::log("@@ PROFILE: no receiver \"%s\" for a login text", receiver.c_str());
        return;
    }
    // Recorded before the model runs, so this entry precedes those the model writes itself. An
    // unknown name has already returned and leaves no entry. For example,
    // "CFormationConfig::setFocusFormationRoom" with "2" records the name, a space and 2, then
    // calls the setter with the integer 2.
    ServiceCalls::record(receiver + " " + text);
    it->second(text);
}

}  // namespace profilelinks
