// Fixture for the player model tests: the game reset before and after each
// case (EngineTest), and the sample tables of assets/Data on the search path.
#pragma once

#include <string>
#include <vector>

#include "core/DevServer.h"
#include "data/GameData.h"
#include "engine/engine.h"
#include "model/Backpack.h"
#include "model/CFormationConfig.h"
#include "model/CStrategyConfig.h"
#include "model/DB_User.h"
#include "model/GeneralInfoManager.h"
#include "model/GeneralLevel.h"
#include "model/PVEManager.h"
#include "support/EngineFixture.h"

namespace modeltest {

// Counts the posts of string notifications by name while it lives.
class NotificationLog {
public:
    explicit NotificationLog(std::vector<std::string> names);
    ~NotificationLog();
    int count(const std::string& name) const;
    // The integer objects posted under the name, in order.
    std::vector<int> integers(const std::string& name) const;

private:
    std::vector<std::string> names_;
    std::vector<std::pair<std::string, int>> posts_;
};

// A general record of the login record: id, level, post, six flags, equipment
// sums, rarity.
std::string generalRecord(int id, int level, int post, const std::vector<int>& flags, int eAtk, int eDef, int eHp,
                          int rarity);

class ModelTest : public testsupport::EngineTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Account level and level cap of the profile.
    void setAccount(int level, int maxLevel);
    // Holds `count` of each id (a fresh inventory entry, nothing routed).
    void hold(const std::vector<int>& ids, int count = 1);
    // Owns a general with the given progress: inventory, progress and display record.
    void own(int id, int level, int post, int rarity, const std::vector<int>& flags = {0, 0, 0, 0, 0, 0}, int eAtk = 0,
             int eDef = 0, int eHp = 0);
    // Starts the server on a free port and makes it the only realm of the
    // client's server list; false when it did not start.
    bool serveRealm(devserver::Server& server);
    const CGeneral* general(int id) const { return GameData::GeneralData()->getElementByID(id); }
    const CTroop* troop(int id) const { return GameData::TroopData()->getElementByID(id); }
};

}  // namespace modeltest
