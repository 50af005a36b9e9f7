// The local server's social world over HTTP, as two players use it: the chat
// room, invitations and friendship, mails between friends, system mails
// claimed once, strangers, search and public records, with their refusals.
#include <gtest/gtest.h>
#include <httplib.h>

#include "SocialFixture.h"
#include "core/Form.h"
#include "core/GameState.h"
#include "core/SocialRoutes.h"

namespace socialtest {
namespace {

// One request and the exact body it must bring back, so a comparison holds the status, the error
// number and the order of the fields at once.
struct Step {
    const char* who;
    const char* path;
    std::map<std::string, std::string> params;
    std::string reply;
};

class SocialRoutesTest : public SocialTest {
protected:
    // Sends the steps in order to one server, so a step builds on what the earlier ones left
    // there. EXPECT lets the rest run after a mismatch; later failures may then only follow from
    // the first.
    void run(const std::vector<Step>& steps) {
        for (const auto& s : steps) EXPECT_EQ(postAs(s.who, s.path, s.params), s.reply) << s.who << " " << s.path;
    }
    // The server's time as replies write it, good until a test calls advance(); later stamps are
    // built from kServerNow plus the seconds.
    const std::string now = std::to_string(kServerNow);
};

// A mail in a reply reads id, title, text, sender, type, time, items: "1###100002#1#" is mail 1
// without title or text, from B, of type 1. The hello mail comes back as number 2, so neither the
// refused sends nor the repeated invitation used up a number. addFriend and DelMail take the
// mail's number, SendFriend and DelFriend a player's id.
TEST_F(SocialRoutesTest, InvitationsFriendshipAndMailsBetweenFriends) {
    const char* A = kPlayerA;
    const char* B = kPlayerB;
    run({
        {A, "User/RefashFirend", {}, "1#100002"},
        {A, "User/SearchFriend", {{"str", "ra"}}, "1#100002"},
        {A, "User/SearchFriend", {{"str", "Aster"}}, "1#"},  // not oneself
        {A, "User/SearchFriend", {{"str", ""}}, "1#"},
        {B, "User/SendMail", {{"text", "hi"}, {"name", ""}, {"to", A}}, "0#4"},  // not friends yet
        {B, "User/SendFriend", {{"id", "999"}}, "0#1"},
        {B, "User/SendFriend", {{"id", B}}, "0#2"},
        {B, "User/SendFriend", {{"id", A}}, "1#"},
        {B, "User/SendFriend", {{"id", A}}, "1#"},  // one invitation waits, not two
        {A, "User/GetMail", {{"time", "0"}}, "1#1###100002#1#" + now + "#"},
        {A, "User/addFriend", {{"id", "2"}}, "0#2"},
        {A, "User/addFriend", {{"id", "1"}}, "1#100002"},
        {A, "User/GetMail", {{"time", "0"}}, "1#"},  // the invitation is gone
        {A, "User/getfirned", {}, "1#100002"},
        {B, "User/getfirned", {}, "1#100001"},
        {A, "User/RefashFirend", {}, "1#"},
        {B, "User/SendFriend", {{"id", A}}, "0#3"},
        {B, "User/SendMail", {{"text", "a#b"}, {"name", ""}, {"to", A}}, "0#3"},
        {B, "User/SendMail", {{"text", "50%"}, {"name", ""}, {"to", A}}, "0#3"},
        {B, "User/SendMail", {{"text", ""}, {"name", ""}, {"to", A}}, "0#2"},
        {B, "User/SendMail", {{"text", "x"}, {"name", ""}, {"to", "999"}}, "0#1"},
        {B, "User/SendMail", {{"text", "hello & welcome"}, {"name", ""}, {"to", A}}, "1#"},
        {A, "User/GetMail", {{"time", "0"}}, "1#2##hello & welcome#100002#0#" + now + "#"},
        {A, "User/GetMail", {{"time", std::to_string(kServerNow + 1)}}, "1#"},
        {A, "User/DelMail", {{"id", "2"}}, "1#2"},
        {A, "User/GetMail", {{"time", "0"}}, "1#"},
        {A, "User/DelFriend", {{"id", B}}, "1#100002"},
        {B, "User/getfirned", {}, "1#"},
    });
}

// The scenario's inviters: each lord created later finds their invitation
// waiting, once, as their own "User/SendFriend" leaves it; accepting it makes
// both friends. A known guest logging in again is invited no more, and an
// inviter who is no player is passed over.
TEST_F(SocialRoutesTest, TheScenariosInvitersInviteEveryNewLord) {
    // Parsed into a state of its own, so that only the invitation list is carried over and the
    // fixture's accounts stay.
    devserver::GameState scenario;
    ASSERT_TRUE(devserver::parseScenario(R"({"invitations": ["100002", "999"]})", scenario));
    server_.withState([&](devserver::GameState& s) { s.startingInvitations = scenario.startingInvitations; });
    httplib::Client client("127.0.0.1", server_.port());
    client.set_read_timeout(5, 0);
    auto created = client.Post("/User/CreatUser", "clientver=2&DeviceUniqueId=d1", "application/x-www-form-urlencoded");
    ASSERT_TRUE(created);
    ASSERT_EQ(created->body.compare(0, 2, "1#"), 0) << created->body;
    // The id lies between the first two '#': for six digits the second stands at position 8, and 8
    // - 2 gives the length.
    const std::string guest = created->body.substr(2, created->body.find('#', 2) - 2);
    std::string password;
    server_.withState([&](devserver::GameState& s) { password = s.accounts.at(guest).password; });
    // The password is percent-encoded so that a '&' or '=' in it cannot split the form.
    auto again = client.Post("/User/CreatUser",
                             "userid=" + guest + "&pwd=" + devserver::percentEncode(password) + "&clientver=2",
                             "application/x-www-form-urlencoded");
    ASSERT_TRUE(again);
    EXPECT_EQ(postAs(guest, "User/GetMail", {{"time", "0"}}), "1#1###100002#1#" + now + "#") << "one invitation";
    EXPECT_EQ(postAs(guest, "User/addFriend", {{"id", "1"}}), "1#100002");
    EXPECT_EQ(serverProfile(kPlayerB, "friends"), guest);
    EXPECT_EQ(postAs(kPlayerA, "User/GetMail", {{"time", "0"}}), "1#") << "the scenario's own players are not invited";
}

TEST_F(SocialRoutesTest, SystemMailItemsAreClaimedOnceAndBooked) {
    server_.withState([](devserver::GameState& s) {
        // '$' separates the items and ',' an item's id from its amount: two of 151001 and 500 of
        // 10. The record goes in with id 0 and is handed out as mail 1.
        devserver::deliverMail(s, kPlayerA, devserver::MailRecord{0, "Gift", "For you", "0", 0, 0, "151001,2$10,500"});
        s.accounts.at(kPlayerA).profile["money"] = "100";
        s.accounts.at(kPlayerA).profile["inventory"] = "151001,1,5";
    });
    // The claim adds to what A holds: money 100 + 500 = 600, and 151001 goes from 1 to 1 + 2 = 3
    // with its time moved from 5 to now. The claimed mail stays in the box, its items field empty.
    run({
        {kPlayerB, "User/get_mail_item", {{"id", "1"}}, "0#1"},  // not in B's box
        {kPlayerA, "User/get_mail_item", {{"id", "1"}}, "1#1#0|5#151001#2#" + now + "|5#10#500#" + now},
        {kPlayerA, "User/get_mail_item", {{"id", "1"}}, "0#1"},
        {kPlayerA, "User/GetMail", {{"time", "0"}}, "1#1#Gift#For you#0#0#" + now + "#"},
    });
    EXPECT_EQ(serverProfile(kPlayerA, "money"), "600");
    EXPECT_EQ(serverProfile(kPlayerA, "inventory"), "151001,3," + now);
}

TEST_F(SocialRoutesTest, OneChatRoomForEveryone) {
    run({
        {kPlayerA, "User/getMessage", {{"time", "0"}}, "1#[]"},
        {kPlayerB, "User/SendMessage", {{"text", ""}}, "0#1"},
    });
    server_.withState([](devserver::GameState& s) {
        s.accounts.at(kPlayerB).profile["legions"] = "110003,120001,0,0$110004,0,0,0#110005,0,0,0";
    });
    std::string said = "[微笑]\"quoted\" \\ ok";
    // The refused empty text took no index, so this line is number 1. Quotes and the backslash
    // come back escaped, the Chinese characters as they are.
    std::string json =
        "[{\"index\":\"1\",\"sender\":\"100002\",\"sender_name\":\"Bram\",\"TopGeneral\":\"110003\","
        "\"level\":\"20\",\"text\":\"[微笑]\\\"quoted\\\" \\\\ ok\",\"text_time\":\"" +
        now + "\"}]";
    EXPECT_EQ(postAs(kPlayerB, "User/SendMessage", {{"text", said}}), "1#" + json);
    // A line stamped exactly at the asked time is included; asked from one second later, it is
    // not.
    EXPECT_EQ(postAs(kPlayerA, "User/getMessage", {{"time", now}}), "1#" + json);
    advance(10);
    EXPECT_EQ(postAs(kPlayerA, "User/getMessage", {{"time", std::to_string(kServerNow + 1)}}), "1#[]");
    // These take the indexes 2 to 61, so the latest 50 are 12 to 61. Counting '{' counts messages,
    // since none of the texts contains one.
    for (int i = 0; i < 60; ++i) postAs(kPlayerA, "User/SendMessage", {{"text", "m"}});
    std::string all = postAs(kPlayerA, "User/getMessage", {{"time", "0"}});
    EXPECT_EQ(std::count(all.begin(), all.end(), '{'), 50) << "at most the latest 50";
    EXPECT_NE(all.find("\"index\":\"61\""), std::string::npos);
}

TEST_F(SocialRoutesTest, PublicRecordsCarryLeaderPostPowerAndLastSignIn) {
    server_.withState([](devserver::GameState& s) {
        // focusLegion counts from 0, so 1 picks the legion after the '#', led by 110005 and not
        // 110003. That general's record, "110005,9,4,...", gives the post 4.
        auto& p = s.accounts.at(kPlayerB).profile;
        p["legions"] = "110003,0,0,0#110005,120001,0,0$110004,0,0,0";
        p["focusLegion"] = "1";
        p["generals"] = "110004,5,1,0,0,0,0,0,0,1,1,1,2#110005,9,4,0,0,0,0,0,0,1,1,1,2";
        p["power"] = "100,80,203";
    });
    // Sent before the clock moves, so B's record ends in now, while A's, without such a request
    // here, ends in the current time, now + 100.
    postAs(kPlayerB, "User/GetInfo");
    advance(100);
    // The unknown 999 is left out and the others keep the order asked for; only a list that yields
    // nobody is refused.
    EXPECT_EQ(postAs(kPlayerA, "User/GetPlayerInfo", {{"id", "100002,999,100001"}}),
              "1#100002%Bram%100%80%203%20%4%110005%" + now + "^100001%Aster%0%0%0%12%0%0%" +
                  std::to_string(kServerNow + 100));
    EXPECT_EQ(postAs(kPlayerA, "User/GetPlayerInfo", {{"id", "999"}}), "0#1");
    EXPECT_EQ(postAs(kPlayerA, "User/GetPlayerInfo", {{"id", ""}}), "0#1");
}

}  // namespace
}  // namespace socialtest
