// The local game server's routes over HTTP: account creation then login from
// the new-guest scenario, and the routes that keep player state, with their
// refusal codes.
#include <gtest/gtest.h>
#include <httplib.h>

#include "core/DevServer.h"
#include "core/Form.h"
#include "core/LoginRecord.h"
#include "base/StringHelpers.h"

namespace {

using devserver::LoginField;

// Starts the local game server in the test process for each case and talks to it through HTTP form
// posts. post() puts the stored account prefix before the parameters, so createAccount() has to
// run before a request that needs a login, and loginFields() then reads the state back as the
// client would see it. Where a case needs a state that requests alone would not reach quickly, it
// edits the profile strings inside the server through withState(). Replies begin with 1 when a
// request is accepted and with 0 and a code when it is refused.
class ServerRoutes : public ::testing::Test {
protected:
    void SetUp() override {
        devserver::GameState state;
        std::string error;
        ASSERT_TRUE(devserver::loadScenario(HOLLIN_ASSET_DIR "/scenarios/new-guest.json", state, &error)) << error;
        // A fixed clock lets replies that carry times be compared as plain text: the next free
        // energy claim is 1700000000 + 10800 = 1700010800, three hours on.
        state.fixedNow = 1700000000;
        server = std::make_unique<devserver::Server>(state);
        // Port 0 lets the system pick a free port, so the client can only be made after the start,
        // when server->port() is known.
        ASSERT_TRUE(server->start(0));
        client = std::make_unique<httplib::Client>("127.0.0.1", server->port());
        // A route that never answers fails its case after five seconds instead of hanging the run.
        client->set_read_timeout(5, 0);
    }
    void TearDown() override {
        // The client goes first, so it holds no connection while the server stops.
        client.reset();
        server->stop();
    }
    // Posts with the account prefix the game sends (values encoded).
    std::string post(const std::string& path, const std::string& params = "") {
        // With no account the body starts at "&clientver=2" and carries neither userid nor pwd, as
        // from a device that has not signed in.
        std::string body = account.empty() ? "&clientver=2" : account + "&clientver=2";
        if (!params.empty()) body += "&" + params;
        auto r = client->Post(("/" + path).c_str(), body, "application/x-www-form-urlencoded");
        // A failed request gives an empty result; the marker text then shows up in the failed
        // comparison instead of a null access.
        return r ? r->body : "<no answer>";
    }
    // The reply is "1#<user id>#<password>". The password is percent-encoded because post() puts
    // the account into the form body as it stands. The ASSERT macros need a void function, so the
    // results go into userId and account instead of being returned.
    void createAccount() {
        auto reply = split(post("User/CreatUser", "DeviceUniqueId=dev-1&platform=android"), "#");
        ASSERT_EQ(reply.size(), 3u);
        ASSERT_EQ(reply[0], "1");
        userId = reply[1];
        account = "userid=" + userId + "&pwd=" + devserver::percentEncode(reply[2]);
    }
    std::vector<std::string> loginFields() {
        std::string reply = post("User/GetInfo", "DeviceUniqueId=dev-1");
        // The function returns a value, so only EXPECT can be used here. Callers check for 55
        // fields before they index.
        EXPECT_EQ(reply.substr(0, 2), "1#");
        return split(reply.substr(2), "%");
    }

    std::unique_ptr<devserver::Server> server;
    std::unique_ptr<httplib::Client> client;
    std::string account, userId;
};

TEST_F(ServerRoutes, NewGuestCreatesAnAccountThenLogsIn) {
    createAccount();
    EXPECT_EQ(userId, "100001");
    auto fields = loginFields();
    ASSERT_EQ(fields.size(), 55u);
    EXPECT_EQ(fields[static_cast<int>(LoginField::UserId)], "100001");
    EXPECT_EQ(fields[static_cast<int>(LoginField::ServerNow)], "1700000000");
    EXPECT_EQ(fields[static_cast<int>(LoginField::Level)], "1");
    EXPECT_EQ(fields[static_cast<int>(LoginField::Energy)], "60");
    EXPECT_EQ(fields[static_cast<int>(LoginField::Name)], "");

    // The same guest logging in again keeps its account; a second device gets a new one.
    EXPECT_EQ(split(post("User/CreatUser", "DeviceUniqueId=dev-1"), "#").at(1), "100001");
    std::string mine = account;
    // Without the old credentials the request names only dev-2, so it counts as a new device. The
    // first account is put back afterwards.
    account.clear();
    EXPECT_EQ(split(post("User/CreatUser", "DeviceUniqueId=dev-2"), "#").at(1), "100002");
    account = mine;
}

TEST_F(ServerRoutes, WrongCredentialsReachNoAccount) {
    EXPECT_EQ(post("User/GetInfo"), "0#99") << "no account prefix";
    createAccount();
    // The user id is right and only the password is wrong, so the refusal comes from the password
    // check.
    account = "userid=" + userId + "&pwd=guess";
    EXPECT_EQ(post("User/GetInfo"), "0#99");
    createAccount();  // a wrong password logs into nothing: the device gets a new account
    EXPECT_EQ(userId, "100002");
}

// One request and its whole expected reply. The cases run in order on one server, so a reply may
// depend on the steps before it.
struct StepCase {
    const char* path;
    const char* params;
    const char* reply;
};

TEST_F(ServerRoutes, StatefulRoutesAnswerAndRefuseByCode) {
    createAccount();
    // The steps share one account, and moving one changes later replies. The free claim lifts
    // energy to 120, so the next BuyEn is refused as full again. Two mints at 10 gems take 100
    // gems to 80, and AddGold's 60 makes 140. Money ends at 10000 + 21363 + 43148 = 74511.
    const std::vector<StepCase> steps = {
        {"User/BuyEn", "", "0#1"},  // energy is full
        {"user/GetEn", "", "1#120#1700010800#1"},
        {"user/GetEn", "", "0#2"},  // the next claim is three hours away
        {"User/BuyEn", "", "0#1"},
        {"user/SetName", "name=", "0#1"},
        {"user/SetName", "name=a%25b", "0#2"},
        {"user/SetName", "name=%E8%B5%B5%E4%BA%91", "1#赵云#100"},
        {"User/addFriend", "id=7", "0#2"},  // no invitation mail 7 in the box
        {"User/getfirned", "", "1#"},
        {"User/DelFriend", "id=100007", "1#100007"},
        {"User/EditBattleArray", "id=1&info=0%240%240%240%240", "1#"},
        {"User/EditBattleArray", "id=5&info=x", "0#1"},
        {"User/ChangeBattleArray", "id=1", "1#1"},
        {"user/UpdateTutorial", "text=1%2C3", "1#"},
        {"user/GoldToCash", "count=2", "1#74511#80#2#21363,10,1%43148,10,2"},  // seed 1: a double second
        {"User/AddGold", "", "0#4"},
        {"User/AddGold", "data=receipt", "1#140#1#60#0#0"},
        {"user/push", "", "1#4#120"},
    };
    // Parameters are already percent-encoded in the table: %25 is '%', %24 is '$' and %2C is ','.
    // So "a%25b" asks for the name "a%b", which is refused because it holds the separator of the
    // login record.
    for (const auto& s : steps) EXPECT_EQ(post(s.path, s.params), s.reply) << s.path << " " << s.params;

    auto fields = loginFields();
    ASSERT_EQ(fields.size(), 55u);
    EXPECT_EQ(fields[static_cast<int>(LoginField::Name)], "赵云");
    EXPECT_EQ(fields[static_cast<int>(LoginField::NameChosen)], "1");
    // The refused addFriend left no friend behind, and DelFriend answered 1 for an id that was not
    // in the list.
    EXPECT_EQ(fields[static_cast<int>(LoginField::FriendIds)], "");
    // Groups are separated by '#', and each has five parts separated by '$'. The edit sent with
    // id=1 leaves the first group's members as they were.
    EXPECT_EQ(fields[static_cast<int>(LoginField::Legions)],
              "110001,120001,120002,120003$0,0,0,0$0,0,0,0$0,0,0,0$0,0,0,0#0,0,0,0$0,0,0,0$0,0,0,0$0,0,0,0$0,0,0,0")
        << "the new lord's own legion first";
    EXPECT_EQ(fields[static_cast<int>(LoginField::FocusedLegion)], "1");
    EXPECT_EQ(fields[static_cast<int>(LoginField::TutorialIds)], "1,3");
    EXPECT_EQ(fields[static_cast<int>(LoginField::Money)], "74511");
    EXPECT_EQ(fields[static_cast<int>(LoginField::Gems)], "140");
    EXPECT_EQ(fields[static_cast<int>(LoginField::FreeEnergyClaimsLeft)], "1");
}

TEST_F(ServerRoutes, EnergyPurchaseRefusals) {
    createAccount();
    // Profile values are strings under the keys of the login record, plus server-only ones such as
    // energyBuyLimit. Energy 10 is below full, so the purchase passes that check: 10 + 60 = 70
    // energy, 120 - 50 = 70 gems, first purchase of the day.
    server->withState([&](devserver::GameState& s) {
        auto& p = s.accounts.at(userId).profile;
        p["energy"] = "10";
        p["gems"] = "120";
        p["energyBuyLimit"] = "1";
    });
    EXPECT_EQ(post("User/BuyEn"), "1#70#70#1");
    // Energy is emptied so that the refusal comes from the daily limit and not from full energy;
    // the 70 gems left would still pay for a purchase.
    server->withState([&](devserver::GameState& s) { s.accounts.at(userId).profile["energy"] = "0"; });
    EXPECT_EQ(post("User/BuyEn"), "0#2");  // today's purchases used up
    server->withState([&](devserver::GameState& s) {
        auto& p = s.accounts.at(userId).profile;
        // With the limit raised, only the gems can refuse. The second purchase of a day costs 50,
        // so 49 is one too few.
        p["energyBuyLimit"] = "5";
        p["gems"] = "49";
    });
    EXPECT_EQ(post("User/BuyEn"), "0#3");  // too few gems
}

// Purchases a day follow the VIP level unless the profile names its own limit;
// prices follow the purchases made today.
TEST_F(ServerRoutes, EnergyPricesAndLimitsFollowTheDay) {
    createAccount();
    server->withState([&](devserver::GameState& s) {
        auto& p = s.accounts.at(userId).profile;
        p["energy"] = "0";
        // The high maximum keeps the full-energy check out of the way while energy climbs to 180.
        // The prices are 50, 50 and 100, so gems go 1000, 950, 900, 800, and the fourth purchase
        // is refused by the limit although gems remain.
        p["maxEnergy"] = "1000";
        p["gems"] = "1000";
        p["vipLevel"] = "2";  // three purchases a day
    });
    const std::vector<StepCase> steps = {
        {"User/BuyEn", "", "1#60#950#1"},
        {"User/BuyEn", "", "1#120#900#2"},
        {"User/BuyEn", "", "1#180#800#3"},
        {"User/BuyEn", "", "0#2"},
    };
    for (const auto& s : steps) EXPECT_EQ(post(s.path, s.params), s.reply) << s.path;
}

TEST_F(ServerRoutes, EliteResetsKeepTheOtherBattlesAndRefuseByCode) {
    createAccount();
    server->withState([&](devserver::GameState& s) {
        auto& p = s.accounts.at(userId).profile;
        p["vipLevel"] = "4";  // two resets of a battle a day
        p["gems"] = "90";
        // Entries are "<battle>,<runs used>" joined by '#'. Each battle's first reset costs 20
        // gems, so 90 falls to 70 and then 50, the last number of the replies.
        p["eliteRuns"] = "50201,2#50101,3";
    });
    const std::vector<StepCase> steps = {
        {"User/BuyElite", "id=50101", "1#50101#10000#70"},
        {"User/BuyElite", "id=50101", "0#2"},  // no run used since
        {"User/BuyElite", "id=50201", "1#50201#10000#50"},
    };
    for (const auto& s : steps) EXPECT_EQ(post(s.path, s.params), s.reply) << s.path << " " << s.params;
    auto fields = loginFields();
    ASSERT_EQ(fields.size(), 55u);
    // A reset sets the run count to 0 in place, so the order of the entries is kept. Purchases are
    // listed in the order they were made, which is why the two fields differ in order.
    EXPECT_EQ(fields[static_cast<int>(LoginField::EliteRuns)], "50201,0#50101,0");
    EXPECT_EQ(fields[static_cast<int>(LoginField::ElitePurchases)], "50101,1#50201,1");

    server->withState([&](devserver::GameState& s) {
        auto& p = s.accounts.at(userId).profile;
        // Both battles get a used run, so the check for unused runs cannot be what refuses. 50101
        // already has its two resets, while 50201 has one left.
        p["eliteRuns"] = "50101,1#50201,1";
        p["eliteBuys"] = "50101,2#50201,1";
    });
    EXPECT_EQ(post("User/BuyElite", "id=50101"), "0#1") << "both resets of the day used";
    EXPECT_EQ(post("User/BuyElite", "id=50201"), "1#50201#10000#0") << "the second reset costs 50";
    // Battle 50201 now has no used run and no reset left. The answer is 2, so runs are checked
    // before the limit; with a run used below, the same request answers 1.
    EXPECT_EQ(post("User/BuyElite", "id=50201"), "0#2");
    server->withState([&](devserver::GameState& s) { s.accounts.at(userId).profile["eliteRuns"] = "50201,1"; });
    EXPECT_EQ(post("User/BuyElite", "id=50201"), "0#1");
    // The profile's own limit replaces the one from the VIP level, so the request gets past the
    // limit and fails on the price.
    server->withState([&](devserver::GameState& s) { s.accounts.at(userId).profile["eliteResetLimit"] = "9"; });
    EXPECT_EQ(post("User/BuyElite", "id=50201"), "0#0") << "the third costs 50 and the gems are gone";
}

TEST_F(ServerRoutes, GoldMintTakesOneToTenUsesAndKeepsAmountsInRange) {
    createAccount();
    // A reply holds the money, the gems left, the uses made today and then one
    // "amount,price,multiplier" record per use, joined by '%'.
    struct Case {
        const char* count;
        const char* money;  // before the request
        const char* reply;
    };
    // Ten uses cost five times 10 and five times 20 gems, so 200 falls to 50. A count of 11 is
    // refused by the limit of ten per request, since this VIP level allows eleven a day. Numbers
    // too big for 64 bits are refused like text that is no number.
    const std::vector<Case> cases = {
        {"count=1", "0", "1#21363#190#1#21363,10,1"},
        {"", "0", "1#21363#190#1#21363,10,1"},  // no count: one use
        {"count=10", "0",
         "1#355339#50#10#21363,10,1%43148,10,2%21786,10,1%109985,10,5%22209,10,1%22420,20,1%45264,20,2%"
         "22843,20,1%23055,20,1%23266,20,1"},
        {"count=11", "0", "0#3"},
        {"count=0", "0", "0#3"},
        {"count=-5", "0", "0#3"},
        {"count=abc", "0", "0#3"},
        {"count=2x", "0", "0#3"},
        {"count=", "0", "0#3"},
        // Once wrapped the gems negative (and aborted a sanitizer build).
        {"count=922337203685477581", "0", "0#3"},
        {"count=9223372036854775807", "0", "0#3"},
        {"count=99999999999999999999", "0", "0#3"},
        // Money already at the 64-bit limit stays there.
        {"count=1", "9223372036854775807", "1#9223372036854775807#190#1#21363,10,1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        // Every case starts from the same gems, uses and seed, so none depends on the one before.
        // The fixed seed makes the multipliers repeat.
        server->withState([&](devserver::GameState& s) {
            auto& p = s.accounts.at(userId).profile;
            p["gems"] = "200";
            p["money"] = c.money;
            p["mintTimes"] = "0";
            p["vipLevel"] = "4";  // eleven uses a day
            p["mintSeed"] = "1";
        });
        EXPECT_EQ(post("user/GoldToCash", c.count), c.reply);
        // rfind() with position 0 matches only at the start, so this picks the refusals. They have
        // to leave gems and money untouched.
        if (std::string(c.reply).rfind("0#", 0) == 0) {
            auto fields = loginFields();
            ASSERT_EQ(fields.size(), 55u);
            EXPECT_EQ(fields[static_cast<int>(LoginField::Gems)], "200") << "a refused mint took gems";
            EXPECT_EQ(fields[static_cast<int>(LoginField::Money)], c.money);
        }
    }
}

TEST_F(ServerRoutes, TrainingPricesOfHugeLevelsStayInRange) {
    createAccount();
    struct Case {
        const char* generalLevel;
        const char* accountLevel;
        const char* reply;
    };
    // The first case is an ordinary one: 1000000 - 50 = 999950 and general 110001 reaches level 2.
    // In the others the account level is the 64-bit maximum, so it does not hold the general back,
    // and the huge price has to end in a refusal. 9223372036854775806 is one below that maximum,
    // so the next level still fits.
    const std::vector<Case> cases = {
        {"1", "3", "1#999950#110001#2"},
        {"1000000000000", "9223372036854775807", "0#2"},
        {"9223372036854775806", "9223372036854775807", "0#2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.generalLevel);
        server->withState([&](devserver::GameState& s) {
            auto& p = s.accounts.at(userId).profile;
            p["money"] = "1000000";
            p["level"] = c.accountLevel;
            // The general's id comes first and the level second; the other values stay the same in
            // all cases.
            p["generals"] = std::string("110001,") + c.generalLevel + ",0,0,0,0,0,0,0,40,30,200,1";
        });
        EXPECT_EQ(post("User/lvup", "id=110001"), c.reply);
    }
}

TEST_F(ServerRoutes, QueuedPushRecordsGoOutOnce) {
    createAccount();
    // Both queued records leave in one answer, joined by '|' in queue order. The next poll finds
    // the queue empty and gets a "4#" record with the energy instead, 60 for a new account.
    server->withState([this](devserver::GameState& s) { s.accounts[userId].push = {"1#3,5", "6#100,0,10,1"}; });
    EXPECT_EQ(post("user/push", "time=1700000000"), "1#1#3,5|6#100,0,10,1");
    EXPECT_EQ(post("user/push", "time=1700000010"), "1#4#60") << "never an empty poll answer";
}

}  // namespace
