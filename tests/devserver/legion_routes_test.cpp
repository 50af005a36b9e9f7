// The local server's legion routes on their own: a saved legion keeps each
// general with his following troops, a bad one is refused and leaves the
// stored legions as they were, and a switch moves the focus.
#include <gtest/gtest.h>
#include <httplib.h>

#include <memory>
#include <string>

#include "core/DevServer.h"
#include "core/PlayerState.h"

namespace {

// Posts legion saves and focus switches over HTTP to a server started afresh for each test, then
// reads the stored profile back to see what was booked. In the stored text "#" separates legions,
// "$" the positions of one legion and "," a general and his three troops. A save sends only
// general ids, and the server fills in the troops. Cases within a test share one server and run in
// order, so a later expectation includes what earlier cases stored.
constexpr const char* kLegions = "110001,120001,120002,120003$0,0,0,0$0,0,0,0$0,0,0,0$0,0,0,0#0,0,0,0";

class LegionRoutesTest : public ::testing::Test {
protected:
    void SetUp() override {
        devserver::GameState state;
        state.tables = devserver::loadBattleTables(std::string(HOLLIN_ASSET_DIR) + "/Data");
        // Generals 110001 to 110003 held (110003's entry is used up), an item no
        // table knows and a troop.
        state.accounts["7"] =
            devserver::Account{"7",
                               "pw",
                               "",
                               {{"legions", kLegions},
                                {"focusLegion", "0"},
                                {"inventory", "110001,1,100#110002,1,200#110003,0,300#999999,1,400#120001,5,0"}}};
        // The state goes in before the server starts, so the first request already finds the
        // account and the tables.
        server.withState([&](devserver::GameState& s) { s = state; });
        ASSERT_TRUE(server.start(0));
        // Port 0 lets the system pick a free port, so the client can be made only after start,
        // when the port is known.
        client = std::make_unique<httplib::Client>("127.0.0.1", server.port());
        client->set_read_timeout(5, 0);
    }
    // The "&" before params is added here, so cases begin with a bare name. A failed transfer
    // becomes "no answer" and shows up as a plain mismatch.
    std::string post(const std::string& path, const std::string& params) {
        auto r = client->Post(("/" + path).c_str(), "userid=7&pwd=pw&clientver=2&" + params,
                              "application/x-www-form-urlencoded");
        return r ? r->body : "no answer";
    }
    std::string profile(const std::string& key) {
        std::string out;
        server.withState([&](devserver::GameState& s) { out = s.accounts["7"].profile[key]; });
        return out;
    }
    // Declared before the client, so it is destroyed after it.
    devserver::Server server;
    std::unique_ptr<httplib::Client> client;
};

struct SaveCase {
    const char* name;
    const char* params;  // "$" is sent encoded
    const char* reply;
    const char* legions;  // the stored legions afterwards
};

TEST_F(LegionRoutesTest, SavedLegionsKeepTheFollowingTroopsAndBadOnesAreRefused) {
    // The first case sends 110002 and 110001, and each brings his own troops, 120002 to 120004 and
    // 120001 to 120003. The second replaces legion 1 and must leave the new legion 0 alone.
    const SaveCase cases[] = {
        {"a second general with his troops", "id=0&info=110002%24110001%240%240%240", "1#",
         "110002,120002,120003,120004$110001,120001,120002,120003$0,0,0,0$0,0,0,0$0,0,0,0#0,0,0,0"},
        {"an empty legion", "id=1&info=0%240%240%240%240", "1#",
         "110002,120002,120003,120004$110001,120001,120002,120003$0,0,0,0$0,0,0,0$0,0,0,0#"
         "0,0,0,0$0,0,0,0$0,0,0,0$0,0,0,0$0,0,0,0"},
    };
    for (const SaveCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(post("User/EditBattleArray", c.params), c.reply);
        EXPECT_EQ(profile("legions"), c.legions);
    }
    const std::string stored = profile("legions");
    // Reply 1 stands for a bad legion number, 2 for a malformed list, 3 for an id that is no
    // usable general and 4 for a repeated one. The legions field stays empty here, as every
    // refusal is compared with the snapshot in stored.
    const SaveCase refusals[] = {
        {"legion 5", "id=5&info=0%240%240%240%240", "0#1", ""},
        {"no id", "info=0%240%240%240%240", "0#1", ""},
        {"four positions", "id=0&info=110001%240%240%240", "0#2", ""},
        {"six positions", "id=0&info=110001%240%240%240%240%240", "0#2", ""},
        {"troops sent along", "id=0&info=110001%2C120001%240%240%240%240", "0#2", ""},
        {"a negative id", "id=0&info=-1%240%240%240%240", "0#2", ""},
        {"no info", "id=0", "0#2", ""},
        {"a general not held", "id=0&info=110004%240%240%240%240", "0#3", ""},
        {"a general used up", "id=0&info=110003%240%240%240%240", "0#3", ""},
        {"an item the general table lacks", "id=0&info=999999%240%240%240%240", "0#3", ""},
        {"a troop", "id=0&info=120001%240%240%240%240", "0#3", ""},
        {"a general twice", "id=0&info=110001%240%24110001%240%240", "0#4", ""},
    };
    for (const SaveCase& c : refusals) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(post("User/EditBattleArray", c.params), c.reply);
        EXPECT_EQ(profile("legions"), stored);
    }
}

// The focus expected after a refusal is the 0 of the last accepted switch. For "x" the reply
// matters most: reading it as 0 would leave the same focus but answer 1#0.
TEST_F(LegionRoutesTest, ASwitchFocusesOneOfTheThreeLegions) {
    const struct {
        const char* params;
        const char* reply;
        const char* focus;
    } cases[] = {
        {"id=2", "1#2", "2"}, {"id=0", "1#0", "0"}, {"id=3", "0#1", "0"}, {"id=-1", "0#1", "0"}, {"id=x", "0#1", "0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(post("User/ChangeBattleArray", c.params), c.reply) << c.params;
        EXPECT_EQ(profile("focusLegion"), c.focus) << c.params;
    }
}

}  // namespace
