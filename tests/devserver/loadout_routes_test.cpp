// The local server's loadout routes: changing the counselor and storing the
// four slot strategies, with the refusals of each.
#include <gtest/gtest.h>
#include <httplib.h>

#include <memory>
#include <string>

#include "core/DevServer.h"
#include "core/PlayerState.h"

namespace {

// Counselor 190001 (sample tables): exclusive 152001, slot restrictions 1 and
// 2, slots 3 and 4 closed. 190002: restrictions 1, 2, 3. Strategies 151002
// (kind 1), 151003 (kind 2), 151004 (kind 3) and 152001 (kind 4).
constexpr const char* kInventory = "190001,1,100#190002,1,100#151002,1,100#151003,1,100#151004,1,100#152001,1,100";

// Each test gets its own server over HTTP, with account 7 holding two counselors and four
// strategies. Counselor 190001 is current and his slots are empty.
class LoadoutRoutesTest : public ::testing::Test {
protected:
    void SetUp() override {
        server = std::make_unique<devserver::Server>();
        devserver::GameState state;
        state.tables = devserver::loadBattleTables(std::string(HOLLIN_ASSET_DIR) + "/Data");
        state.accounts["7"] = devserver::Account{
            "7", "pw", "", {{"inventory", kInventory}, {"currentLoadout", "190001"}, {"loadouts", "190001,0,0,0,0"}}};
        server->withState([&](devserver::GameState& s) { s = state; });
        // Starting comes after the state is in place and before the client is built, which needs
        // the port that start(0) was given.
        ASSERT_TRUE(server->start(0));
        client = std::make_unique<httplib::Client>("127.0.0.1", server->port());
        client->set_read_timeout(5, 0);
    }
    // Here params bring their own leading "&"; without it the first name would run into the value
    // of clientver.
    std::string post(const std::string& path, const std::string& params) {
        auto r = client->Post(("/" + path).c_str(), "userid=7&pwd=pw&clientver=2" + params,
                              "application/x-www-form-urlencoded");
        return r ? r->body : "no answer";
    }
    std::string profile(const std::string& key) {
        std::string out;
        server->withState([&](devserver::GameState& s) { out = s.accounts["7"].profile[key]; });
        return out;
    }
    // Members are destroyed in reverse order, so the client goes before the server it talks to.
    std::unique_ptr<devserver::Server> server;
    std::unique_ptr<httplib::Client> client;
};

TEST_F(LoadoutRoutesTest, EditStaffStoresAdmittedStrategiesAndRefusesTheRest) {
    struct Case {
        const char* name;
        std::string params;
        std::string reply;
    };
    // The replies tell the checks apart: 1 for the counselor, 2 for the form of the list, 3 for an
    // id that is no held strategy, 4 for the slot. So 151003, held but of kind 2, gets 4 in slot
    // 1, and 151004 gets 4 because slot 3 is closed.
    const Case cases[] = {
        {"kinds that fit their slots", "&id=190001&list=151002,151003,0,0", "1#190001,151002,151003,0,0"},
        {"an empty loadout", "&id=190001&list=0,0,0,0", "1#190001,0,0,0,0"},
        {"not the current counselor", "&id=190002&list=0,0,0,0", "0#1"},
        {"no counselor", "&list=0,0,0,0", "0#1"},
        {"three slots", "&id=190001&list=0,0,0", "0#2"},
        {"a piece that is no number", "&id=190001&list=0,x,0,0", "0#2"},
        {"an empty piece", "&id=190001&list=0,,0,0", "0#2"},
        {"a negative id", "&id=190001&list=-1,0,0,0", "0#2"},
        {"a strategy not held", "&id=190001&list=151001,0,0,0", "0#3"},
        {"a counselor is no strategy", "&id=190001&list=190002,0,0,0", "0#3"},
        {"a kind its slot does not take", "&id=190001&list=151003,0,0,0", "0#4"},
        {"a closed slot", "&id=190001&list=0,0,151004,0", "0#4"},
    };
    for (const Case& c : cases) EXPECT_EQ(post("user/EditStaff", c.params), c.reply) << c.name;
    // These zeros come from the second case, which cleared the 151002 and 151003 stored by the
    // first.
    EXPECT_EQ(profile("loadouts"), "190001,0,0,0,0") << "the last accepted loadout, refusals changed nothing";
}

TEST_F(LoadoutRoutesTest, ChangeStaffKeepsEachCounselorsLoadout) {
    EXPECT_EQ(post("user/ChangeStaff", "&id=190003"), "0#1") << "not held";
    EXPECT_EQ(post("user/ChangeStaff", "&id=151002"), "0#1") << "not a counselor";
    EXPECT_EQ(post("user/ChangeStaff", "&id=abc"), "0#1");
    EXPECT_EQ(profile("currentLoadout"), "190001");

    // Gives 190001 a filled slot, so that losing his loadout in a switch would show.
    ASSERT_EQ(post("user/EditStaff", "&id=190001&list=151002,0,0,0"), "1#190001,151002,0,0,0");
    EXPECT_EQ(post("user/ChangeStaff", "&id=190002"), "1#190002");
    EXPECT_EQ(profile("currentLoadout"), "190002");
    // The same list was refused for 190001, whose third slot is closed; 190002 takes kind 3 there.
    // It is accepted only after the switch, since only the current counselor can be edited.
    EXPECT_EQ(post("user/EditStaff", "&id=190002&list=0,0,151004,0"), "1#190002,0,0,151004,0");
    // One record for each counselor, joined by "#"; the edit adds the second and leaves the first
    // as it was.
    EXPECT_EQ(profile("loadouts"), "190001,151002,0,0,0#190002,0,0,151004,0");
    EXPECT_EQ(post("user/ChangeStaff", "&id=190001"), "1#190001");
    EXPECT_EQ(profile("loadouts"), "190001,151002,0,0,0#190002,0,0,151004,0") << "switching back keeps both";
}

}  // namespace
