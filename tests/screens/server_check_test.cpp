// The client against the server: after a login (with the arena's page read
// and the mailbox polled) the comparison with the local server's state finds
// nothing; one value changed on the server afterwards is named, and nothing
// else; an area the client does not hold is left out, not reported.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "ScreensFixture.h"
#include "core/DevServer.h"
#include "core/SocialRoutes.h"
#include "engine/engine.h"
#include "model/CMailboxs.h"
#include "model/NewWeb.h"
#include "model/PVPManager.h"
#include "model/ServerCheck.h"
#include "support/CaseNames.h"
#include "support/PumpUntil.h"
#include "support/ServerAccount.h"

namespace {

// The account key and the login must use the same id: SetUp stores the account under it, and
// changeOnServer and the mail cases look the player up by it.
constexpr const char* kUserId = "100001";
constexpr const char* kPassword = "pw-check";

// server_ takes its options in its default member initializer, before SetUp runs, so they have to
// come as one expression.
devserver::ServerOptions withControl() {
    devserver::ServerOptions options;
    options.controlRoutes = true;
    return options;
}

// One edit of the server's data and the key the check must name for it. The edit gets the whole
// state as well as the player's profile, because mail is delivered through the state and not
// through a profile text.
struct ChangeCase {
    const char* name;
    std::function<void(devserver::GameState&, devserver::Profile&)> change;
    const char* difference;  // the one key named
};

// gtest finds this by argument lookup and prints the case's name in a failure instead of the raw
// bytes of the struct.
void PrintTo(const ChangeCase& c, std::ostream* out) { *out << c.name; }

class ServerCheckTest : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        devserver::GameState state;
        std::string error;
        ASSERT_TRUE(devserver::loadScenario(std::string(HOLLIN_ASSET_DIR) + "/scenarios/new-guest.json", state, &error))
            << error;
        // A copy: the edits below reach only the account, and the scenario's own profile in the
        // state stays as loaded.
        devserver::Profile profile = state.profile;
        profile["name"] = "Lord Check";
        profile["level"] = "12";
        // Appends to the scenario's items. The "item gone" case later appends a second entry for
        // 130002 with count 0; as 3 + 0 would still be 3, that case relies on the later entry
        // replacing this one.
        profile["inventory"] += "#130002,3,0";
        // The change cases show the places they touch: the second field is the level (4), the
        // third the post (1), the fifth the fitted equipment (0) and the last the rarity (2).
        profile["generals"] = "110001,4,1,1,0,0,0,0,0,5,6,7,2";
        profile["clearedBattles"] = "10101,10102";
        profile["medals"] = "10101";
        profile["tasks"] = "1003;3,1";
        profile["expedition"] = "2$0$1$10,500,1000$20,100,200$110001$1700030000";
        profile["arenaBattles"] = "3";
        state.accounts[kUserId] = devserver::Account{kUserId, kPassword, "", profile};
        // With the server's clock fixed, values that depend on the time are the same at the login
        // and at the comparison.
        state.fixedNow = 1700020800;
        ASSERT_TRUE(testsupport::serveAccount(server_, state, writableDir_, kUserId, kPassword));
    }
    void TearDown() override {
        // Undoes SetUp in reverse: the server stops before the base fixture takes down what it set
        // up first.
        testsupport::stopServing(server_);
        ScreensTest::TearDown();
    }

    // Logs in, reads the arena's page and polls the mailbox, as the screens do.
    void logInAndOpen() {
        // A failed ASSERT here leaves only this helper, not the test that called it. The wait
        // needs all three conditions: the arena and the mailbox must have answered, and no other
        // request may still be on its way, or the comparison could run against half-read data.
        ASSERT_TRUE(testsupport::logIn());
        PVPManager::Self()->init();
        PVPManager::Self()->resetPVPInfo(nullptr);
        CMailboxs::Self()->requestMails();
        ASSERT_TRUE(testsupport::pumpUntil([] {
            return PVPManager::Self()->isInfoLoaded() && CMailboxs::Self()->isPollAnswered() &&
                   NewWeb::getInstance()->pendingCount() == 0;
        }));
    }

    // Runs the check; the differences it logged, and its count.
    std::vector<std::string> check(int& count, std::string* logText = nullptr) {
        // The capture has to exist before the check starts, or the lines logged on the way would
        // be lost.
        engine::LogCapture log;
        bool done = false;
        // -2 is neither a count nor the -1 of a comparison that could not be made, so a callback
        // that never ran shows up in the caller's expectation.
        count = -2;
        servercheck::checkAgainstServer([&](int n) {
            done = true;
            count = n;
        });
        EXPECT_TRUE(testsupport::pumpUntil([&] { return done; }));
        std::vector<std::string> out;
        // Only lines with ": client " are differences; the notes on areas left out and the closing
        // count are passed over. The prefix "@@ CHECK: " is ten characters, so what stays begins
        // with the key.
        for (const std::string& line : log.lines())
            if (line.find("@@ CHECK: ") == 0 && line.find(": client ") != std::string::npos)
                out.push_back(line.substr(10));
        // The logged total must match the reported one, with the singular for exactly 1. A
        // negative count means no comparison, so no total is looked for.
        if (count >= 0) {
            EXPECT_TRUE(
                log.contains("@@ CHECK: " + std::to_string(count) + (count == 1 ? " difference" : " differences")))
                << log.joined();
        }
        if (logText) *logText = log.joined();
        return out;
    }

    // Edits the server behind the client's back, so the client keeps its older value until the
    // check. The lookup by operator[] would create an empty account for an unknown id, so the
    // account must already be there.
    void changeOnServer(const std::function<void(devserver::GameState&, devserver::Profile&)>& change) {
        server_.withState([&](devserver::GameState& s) { change(s, s.accounts[kUserId].profile); });
    }

    devserver::Server server_{devserver::GameState{}, withControl()};
};

TEST_F(ServerCheckTest, AfterALoginTheClientAndTheServerAgree) {
    logInAndOpen();
    int count = 0;
    EXPECT_EQ(check(count), std::vector<std::string>{});
    EXPECT_EQ(count, 0);
}

TEST_F(ServerCheckTest, AnAreaTheClientHasNotReadIsLeftOutWithANote) {
    ASSERT_TRUE(testsupport::logIn());
    // Both edits are real differences the client has not read. Without them the test would also
    // pass if the check compared these areas and found them equal.
    changeOnServer([](devserver::GameState& s, devserver::Profile& p) {
        p["arenaPoints"] = "40";
        devserver::MailRecord mail;
        mail.name = "News";
        devserver::deliverMail(s, kUserId, mail);
    });
    int count = 0;
    std::string log;
    EXPECT_EQ(check(count, &log), std::vector<std::string>{});
    EXPECT_EQ(count, 0);
    EXPECT_NE(log.find("not compared, ladder"), std::string::npos) << log;
    EXPECT_NE(log.find("not compared, mail"), std::string::npos) << log;
}

TEST_F(ServerCheckTest, AServerThatKnowsNoSuchPlayerGivesNoComparison) {
    ASSERT_TRUE(testsupport::logIn());
    server_.withState([](devserver::GameState& s) {
        // The copy is taken before the erase, and the same account lives on under another id: the
        // server still has a player, just not the one the client asks about.
        devserver::Account moved = s.accounts[kUserId];
        s.accounts.erase(kUserId);
        s.accounts["100002"] = moved;
    });
    int count = 0;
    std::string log;
    check(count, &log);
    EXPECT_EQ(count, -1) << log;
}

class ServerChangeTest : public ServerCheckTest, public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(ServerChangeTest, OneValueChangedOnTheServerIsTheOneDifference) {
    logInAndOpen();
    changeOnServer(GetParam().change);
    int count = 0;
    const std::vector<std::string> found = check(count);
    // An ASSERT, because the next line reads found[0].
    ASSERT_EQ(found.size(), 1u) << ::testing::PrintToString(found);
    // The key ends at the first colon: "profile.level: client ..." gives "profile.level".
    EXPECT_EQ(found[0].substr(0, found[0].find(':')), GetParam().difference) << found[0];
    EXPECT_EQ(count, 1);
}

using State = devserver::GameState;
using Profile = devserver::Profile;

// Each edit must differ from what SetUp or the scenario gave the client and must touch one key
// only. The level goes from 12 to 13; ";3,1" drops main task 1003 but keeps daily task 3 as it
// was, so only task.1003 is named.
const ChangeCase kChanges[] = {
    {"level", [](State&, Profile& p) { p["level"] = "13"; }, "profile.level"},
    {"exp", [](State&, Profile& p) { p["exp"] = "55"; }, "profile.exp"},
    {"money", [](State&, Profile& p) { p["money"] = "9000"; }, "profile.money"},
    {"gems", [](State&, Profile& p) { p["gems"] = "160"; }, "profile.gems"},
    {"energy", [](State&, Profile& p) { p["energy"] = "42"; }, "profile.energy"},
    {"vip", [](State&, Profile& p) { p["vipLevel"] = "2"; }, "profile.vipLevel"},
    {"name", [](State&, Profile& p) { p["name"] = "Lord Other"; }, "profile.name"},
    {"item count", [](State&, Profile& p) { p["inventory"] += "#130002,5,0"; }, "item.130002"},
    {"item gone", [](State&, Profile& p) { p["inventory"] += "#130002,0,0"; }, "item.130002"},
    {"general level", [](State&, Profile& p) { p["generals"] = "110001,5,1,1,0,0,0,0,0,5,6,7,2"; },
     "general.110001.level"},
    {"general promotion", [](State&, Profile& p) { p["generals"] = "110001,4,2,1,0,0,0,0,0,5,6,7,2"; },
     "general.110001.post"},
    {"general stars", [](State&, Profile& p) { p["generals"] = "110001,4,1,1,0,0,0,0,0,5,6,7,3"; },
     "general.110001.rarity"},
    {"general equipment", [](State&, Profile& p) { p["generals"] = "110001,4,1,1,1,0,0,0,0,5,6,7,2"; },
     "general.110001.fitted"},
    {"focused legion", [](State&, Profile& p) { p["focusLegion"] = "1"; }, "legion.focus"},
    {"legion", [](State&, Profile& p) { p["legions"] = "110001,120001,120002,0$0,0,0,0$0,0,0,0$0,0,0,0$0,0,0,0"; },
     "legion.0"},
    {"cleared stage", [](State&, Profile& p) { p["clearedBattles"] = "10101,10102,10103"; }, "campaign.cleared"},
    {"medal", [](State&, Profile& p) { p["medals"] = "10101,10102"; }, "campaign.medals"},
    {"arena fights", [](State&, Profile& p) { p["arenaBattles"] = "4"; }, "arena.fights"},
    {"arena rank", [](State&, Profile& p) { p["arenaRank"] = "2"; }, "ladder.rank"},
    {"arena battles left", [](State&, Profile& p) { p["arenaBattlesLeft"] = "1"; }, "ladder.left"},
    {"arena points", [](State&, Profile& p) { p["arenaPoints"] = "40"; }, "ladder.points"},
    {"arena claimed", [](State&, Profile& p) { p["arenaClaimed"] = "20"; }, "ladder.claimed"},
    {"daily task", [](State&, Profile& p) { p["tasks"] = "1003;3,2"; }, "task.3"},
    {"main task", [](State&, Profile& p) { p["tasks"] = ";3,1"; }, "task.1003"},
    {"expedition", [](State&, Profile& p) { p["expedition"] = "2$0$1$10,500,1000$20,100,200$0$0"; }, "expedition.0.0"},
    {"mail", [](State& s, Profile&) { devserver::deliverMail(s, kUserId, devserver::MailRecord{}); }, "mail.1"},
};

// gtest allows only letters, digits and underscores in test names and wants them unique, while
// some of these names hold spaces.
INSTANTIATE_TEST_SUITE_P(Fields, ServerChangeTest, ::testing::ValuesIn(kChanges),
                         testsupport::caseNames(&ChangeCase::name));

}  // namespace
