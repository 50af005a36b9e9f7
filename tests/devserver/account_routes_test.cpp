// The local game server's renaming and gift codes: what a rename costs and
// refuses, and which gift codes drop their mail.
#include <gtest/gtest.h>

#include "core/AccountRoutes.h"
#include "core/GameState.h"

namespace {

// Builds a request with a single parameter, so the handlers can be called directly without HTTP.
devserver::ReceivedRequest request(const std::string& key, const std::string& value) {
    devserver::ReceivedRequest r;
    r.params[key] = value;
    return r;
}

struct RenameCase {
    const char* title;
    const char* nameSet;
    const char* gems;
    std::string name;
    std::string reply;
    std::string gemsAfter;
};

TEST(AccountRoutesTest, TheFirstRenameIsFreeLaterOnesCostAHundredGems) {
    // A paid rename takes 100 gems, so 250 leaves 150, 100 leaves 0, and 99 is refused with the
    // gems untouched. The reply carries the name and the gems left, or 0 and a reason code.
    const RenameCase cases[] = {
        {"first rename", "0", "20", "Bram", "1#Bram#20", "20"},
        {"a later rename", "1", "250", "Bram", "1#Bram#150", "150"},
        {"exactly enough", "1", "100", "Bram", "1#Bram#0", "0"},
        {"too few gems", "1", "99", "Bram", "0#3", "99"},
        {"empty", "0", "20", "", "0#1", "20"},
        {"a record separator", "0", "20", "Br#am", "0#2", "20"},
        {"a form separator", "0", "20", "Br&am", "0#2", "20"},
        {"an underscore", "0", "20", "Br_am", "0#2", "20"},
        {"a Chinese name", "0", "20", "一二三四五六七八", "1#一二三四五六七八#20", "20"},
    };
    for (const RenameCase& c : cases) {
        devserver::GameState state;
        // A fresh account per case. The old name "Aster" shows whether a refusal left the profile
        // alone.
        devserver::Account a{"1", "p", "", {{"name", "Aster"}, {"nameSet", c.nameSet}, {"gems", c.gems}}};
        EXPECT_EQ(devserver::renamePlayer(request("name", c.name), state, a).body, c.reply) << c.title;
        EXPECT_EQ(a.profile["gems"], c.gemsAfter) << c.title;
        // The first character of the expected reply tells success from refusal.
        const bool renamed = c.reply[0] == '1';
        EXPECT_EQ(a.profile["name"], renamed ? c.name : "Aster") << c.title;
        EXPECT_EQ(a.profile["nameSet"], renamed ? "1" : c.nameSet) << c.title;
    }
}

TEST(AccountRoutesTest, AGiftCodeDropsItsMailOncePerPlayer) {
    devserver::GameState state;
    ASSERT_TRUE(devserver::parseScenario(
        R"({"now": 1700000000, "giftCodes": {"GOOD": "80,50$10,1000", "a&b=c": "80,1"}})", state));
    devserver::Account a{"100001", "p", "", {}}, b{"100002", "p", "", {}};
    // The steps share one state, so their order matters: the second "GOOD" from the same player is
    // refused, while the other player may still use it. Codes are case-sensitive, and one with &
    // and = is matched as it stands.
    const struct {
        devserver::Account* who;
        const char* code;
        const char* reply;
    } steps[] = {
        {&a, "GOOD", "1#"},  {&a, "GOOD", "0#2"}, {&b, "GOOD", "1#"},
        {&a, "good", "0#1"}, {&a, "", "0#1"},     {&a, "a&b=c", "1#"},
    };
    for (const auto& s : steps)
        EXPECT_EQ(devserver::redeemGiftCode(request("key", s.code), state, *s.who).body, s.reply)
            << s.who->userId << " " << s.code;
    const auto& box = state.social.mailboxes["100001"];
    // Two of the first player's five tries succeeded; the refused three left no mail.
    ASSERT_EQ(box.size(), 2u);
    EXPECT_EQ(box[0].items, "80,50$10,1000");
    EXPECT_EQ(box[0].sender, "0") << "a system mail";
    // The mail is stamped with the scenario's "now".
    EXPECT_EQ(box[0].time, 1700000000);
    EXPECT_EQ(box[1].items, "80,1");
    EXPECT_EQ(state.social.mailboxes["100002"].size(), 1u);
}

}  // namespace
