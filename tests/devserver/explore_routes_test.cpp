// The local server's recruiting draws on their own: the state answer, the
// seeded draws, the free-draw rules, the prices it expects and its refusals.
#include <gtest/gtest.h>

#include <string>

#include "RouteServer.h"
#include "core/PlayerState.h"

namespace {

// The expected replies spell this time out, and the cooldown and discount times below are set
// against it.
constexpr int64_t kNow = 1700000000;

class ExploreRoutesTest : public ::testing::Test {
protected:
    void SetUp() override { start({}); }
    // Entries in extra replace the defaults of the same name. Tests call this again to begin anew
    // with another account, since draws change the one they run on.
    void start(const devserver::Profile& extra) {
        devserver::Profile profile{{"money", "20000"}, {"gems", "3000"}, {"inventory", "110001,1,0"}};
        for (const auto& [k, v] : extra) profile[k] = v;
        ASSERT_TRUE(routes.start(profile, [](devserver::GameState& s) { s.fixedNow = kNow; }));
    }
    std::string post(const std::string& path, const std::string& params = "") { return routes.post(path, params); }
    // Reads through operator[], so a key that was never set comes back empty.
    std::string profile(const std::string& key) {
        std::string out;
        routes.server->withState([&](devserver::GameState& s) { out = s.accounts["7"].profile[key]; });
        return out;
    }
    devservertest::RouteServer routes;
};

TEST_F(ExploreRoutesTest, TheStateAnswerHoldsSixFieldsAndNineParts) {
    start({{"explorePool1", "110002,1#120001,2"}, {"exploreDiscountTime", "1700003600"}});
    const std::string reply = post("User/GetExplore");
    ASSERT_EQ(reply.substr(0, 2), "1#");
    // Drops the leading 1# and splits by '$'; the first of the six fields is split again by '%'
    // into the nine parts.
    const auto fields = devserver::splitText(reply.substr(2), '$');
    ASSERT_EQ(fields.size(), 6u);
    const auto parts = devserver::splitText(fields[0], '%');
    ASSERT_EQ(parts.size(), 9u);
    // Each pool entry of id and count gains a leading 0 and a flag at the end: 110002,1 is a
    // general and ends in 1, while 120001,2 ends in 0.
    EXPECT_EQ(parts[0], "0,110002,1,1#0,120001,2,0");  // generals flagged
    // The money prices: 10000 for one draw and 90000 for ten.
    EXPECT_EQ(parts[1], "0,10000,90000");
    EXPECT_EQ(parts[2], "5,0");
    // The gem prices: 280 for one draw and 2800 for ten.
    EXPECT_EQ(parts[4], "0,280,2800");
    EXPECT_EQ(parts[8], "0,0");  // no free VIP draws
    EXPECT_EQ(fields[1], std::to_string(kNow));
    // One group for each of the three kinds of draw. In a group the first value counts the free
    // draws used and the second is the time the next one is ready.
    EXPECT_EQ(fields[2], "0,0,0,9#0,0,0,9#0,0,0,9");
    EXPECT_EQ(fields[3], "0");
    EXPECT_EQ(fields[4], "1700003600");
    EXPECT_EQ(fields[5], "7");
}

TEST_F(ExploreRoutesTest, TheSeedFixesTheDraws) {
    const std::string pool = "120001,1#120002,1#120003,1#130001,1#170001,5";
    start({{"explorePool1", pool}, {"exploreSeed", "11"}, {"money", "900000"}});
    const std::string first = post("User/explore10", "&id=1&money=90000");
    ASSERT_EQ(first.substr(0, 2), "1#");
    // One piece with the balances and ten drawn records.
    EXPECT_EQ(devserver::splitText(first, '|').size(), 11u);
    // The first ten draws changed the account, so the same seed is tried on a new start and not on
    // a second request.
    start({{"explorePool1", pool}, {"exploreSeed", "11"}, {"money", "900000"}});
    EXPECT_EQ(post("User/explore10", "&id=1&money=90000"), first);
    start({{"explorePool1", pool}, {"exploreSeed", "12"}, {"money", "900000"}});
    EXPECT_NE(post("User/explore10", "&id=1&money=90000"), first);
}

TEST_F(ExploreRoutesTest, DrawsAnswerTheirRecordsOrRefuse) {
    struct Case {
        const char* label;
        devserver::Profile profile;
        const char* path;
        const char* params;
        const char* reply;  // the whole reply, or its beginning when it ends in '*'
    };
    // One free draw used, and the next one ready only ten seconds from now.
    const std::string cooling = "1," + std::to_string(kNow + 10) + ",0,9#0,0,0,9#0,0,0,9";
    // A good reply begins with the gems and the money left: a paid gem draw leaves 3000 - 280 =
    // 2720, and ten at the discounted 1959 leave 1041. Account 7 already holds 110001, so drawing
    // it gives ten of 180001 with the general's id in the last field. In the refusals the price
    // must match exactly: 2800 is wrong while a discount runs, but right again once it has been
    // used.
    const Case cases[] = {
        {"a free money draw",
         {{"explorePool1", "120001,1"}},
         "User/explore",
         "&id=1&free=1",
         "1#3000#20000#0#8|0#120001#1#1700000000#0"},
        {"a paid gem draw",
         {{"explorePool2", "120001,1"}},
         "User/explore",
         "&id=2&free=0",
         "1#2720#20000#1#8|0#120001#1#1700000000#0"},
        {"an owned general comes as fragments",
         {{"explorePool1", "110001,1"}},
         "User/explore",
         "&id=1&free=1",
         "1#3000#20000#0#8|0#180001#10#1700000000#110001"},
        {"free draws used up", {{"exploreUsed", "5,0,0,9#1,0,0,9#0,0,0,9"}}, "User/explore", "&id=1&free=1", "0#2"},
        {"free draw cooling down", {{"exploreUsed", cooling}}, "User/explore", "&id=1&free=1", "0#3"},
        {"no free VIP draws", {}, "User/explore", "&id=3&free=1", "0#2"},
        {"not enough money", {{"money", "9999"}}, "User/explore", "&id=1&free=0", "0#1"},
        {"not enough gems for ten", {{"gems", "2799"}}, "User/explore10", "&id=2&money=2800", "0#1"},
        {"an unknown kind", {}, "User/explore", "&id=4&free=0", "0#4"},
        {"a wrong ten-draw price", {}, "User/explore10", "&id=2&money=2000", "0#4"},
        {"the full price while a discount runs",
         {{"exploreDiscountTime", "1700000100"}},
         "User/explore10",
         "&id=2&money=2800",
         "0#4"},
        {"the discounted price",
         {{"exploreDiscountTime", "1700000100"}},
         "User/explore10",
         "&id=2&money=1959",
         "1#1041#20000#1#9|*"},
        {"a used discount",
         {{"exploreDiscountTime", "1700000100"}, {"exploreDiscountCount", "1"}},
         "User/explore10",
         "&id=2&money=2800",
         "1#200#20000#1#9|*"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        start(c.profile);
        const std::string reply = post(c.path, c.params);
        const std::string expected = c.reply;
        // The star marks a ten-draw reply whose records are not spelled out; it is dropped, and
        // only the text before it is compared.
        if (!expected.empty() && expected.back() == '*')
            EXPECT_EQ(reply.substr(0, expected.size() - 1), expected.substr(0, expected.size() - 1));
        else
            EXPECT_EQ(reply, expected);
    }
}

TEST_F(ExploreRoutesTest, DrawsChangeTheAccount) {
    start({{"explorePool1", "110002,1"}});
    ASSERT_EQ(post("User/explore", "&id=1&free=1").substr(0, 2), "1#");
    // One free draw used, the next ready 600 seconds after now, and the last value down from 9 to
    // 8.
    EXPECT_EQ(profile("exploreUsed"), "1,1700000600,0,8#0,0,0,9#0,0,0,9");
    // The new entry carries the id, the count and the time of the draw.
    EXPECT_NE(profile("inventory").find("110002,1,1700000000"), std::string::npos);
    EXPECT_NE(profile("generals").find("110002,1,"), std::string::npos);  // a general record at level 1
    ASSERT_EQ(post("User/explore10", "&id=2&money=2800").substr(0, 2), "1#");
    // 3000 - 2800 = 200, so the free draw before it took no gems.
    EXPECT_EQ(profile("gems"), "200");
    // Counted although no discount was running and the full price was paid.
    EXPECT_EQ(profile("exploreDiscountCount"), "1");
}

}  // namespace
