// The local server's daily sign-in, free energy and gold mint, from the
// account's profile: what a claim grants and refuses, the mint's escalating
// prices and the VIP level's limit, and the energy cap.
#include <gtest/gtest.h>

#include <string>

#include "RouteServer.h"
#include "core/HubRoutes.h"
#include "core/PlayerState.h"
#include "support/CaseNames.h"

namespace {

// Runs a real local server on a pinned clock and posts sign-in, mint and energy requests for
// account 7, comparing each reply text with the stored profile. A test first calls start with the
// profile it needs, which also sets the clock to kNow; only then can it post, read the profile or
// move time on. Server time stands still between calls to advance, so claim times in replies can
// be written as kNow plus whole days or hours. Mint refusals run as a table of cases, the other
// rules as short stories in which each step builds on the one before.
constexpr int64_t kNow = 1700020800;  // a Wednesday, noon server time

class HubRoutesTest : public ::testing::Test {
protected:
    // A failed ASSERT_TRUE leaves only this helper, not the calling test, so the posts after it
    // still run and fail too.
    void start(devserver::Profile profile) {
        ASSERT_TRUE(routes.start(profile, [](devserver::GameState& s) { s.fixedNow = kNow; }));
    }
    std::string profile(const std::string& key) {
        std::string out;
        routes.server->withState([&](devserver::GameState& s) { out = s.accounts["7"].profile[key]; });
        return out;
    }
    // Adding 86400 lands on noon of the next day, well away from the change of day.
    void advance(int64_t seconds) {
        routes.server->withState([&](devserver::GameState& s) { s.fixedNow += seconds; });
    }
    devservertest::RouteServer routes;
};

// Days: money, then gems with a double reward from VIP 2, then a general.
const char* kDays = "10,1000,0,0#80,10,2,0#110002,1,0,1";

TEST_F(HubRoutesTest, SignInGrantsTheDayOnceAndTheDoubleHalfFromItsVipLevel) {
    // VIP 1 is one below the level 2 in the second entry, so raising the level later is enough to
    // turn its refusal into a grant.
    start(
        {{"signInDays", kDays}, {"vipLevel", "1"}, {"money", "0"}, {"gems", "0"}, {"inventory", ""}, {"generals", ""}});
    EXPECT_EQ(routes.post("User/GetEveryDayView"), std::string("1#") + kDays);
    // The first number counts claimed days, the second the claims made today. The second day goes
    // 1,0 then 2,1 then 2,2: the double half raises only the second number.
    EXPECT_EQ(routes.post("User/GetEveryDayCount"), "1#0,0");
    // After the status come the item id, the amount, the claim time and a general's id, 0 when the
    // day gives none.
    EXPECT_EQ(routes.post("User/GetEveryDay"), "1#0|0#10#1000#" + std::to_string(kNow) + "#0");
    EXPECT_EQ(profile("money"), "1000");
    EXPECT_EQ(routes.post("User/GetEveryDayCount"), "1#1,1");
    EXPECT_EQ(routes.post("User/GetEveryDay"), "0#3") << "day 1 has no double reward";

    advance(86400);  // the next day: the gems, double from VIP 2
    EXPECT_EQ(routes.post("User/GetEveryDayCount"), "1#1,0");
    EXPECT_EQ(routes.post("User/GetEveryDay"), "1#0|0#80#10#" + std::to_string(kNow + 86400) + "#0");
    EXPECT_EQ(routes.post("User/GetEveryDayCount"), "1#2,1");
    EXPECT_EQ(routes.post("User/GetEveryDay"), "0#3") << "VIP 1 is below the double level";
    routes.server->withState([](devserver::GameState& s) { s.accounts["7"].profile["vipLevel"] = "2"; });
    EXPECT_EQ(routes.post("User/GetEveryDay").substr(0, 9), "1#0|0#80#");
    EXPECT_EQ(profile("gems"), "20");
    EXPECT_EQ(routes.post("User/GetEveryDayCount"), "1#2,2");
    // With both halves taken the refusal is 2; a half that is absent or above the VIP level gives
    // 3.
    EXPECT_EQ(routes.post("User/GetEveryDay"), "0#2");

    advance(86400);  // the general: its id in the fifth field, a record of him booked
    EXPECT_EQ(routes.post("User/GetEveryDay"), "1#0|0#110002#1#" + std::to_string(kNow + 2 * 86400) + "#110002");
    EXPECT_NE(profile("generals").find("110002,"), std::string::npos);
    advance(86400);  // the month is claimed: it starts again
    EXPECT_EQ(routes.post("User/GetEveryDayCount"), "1#0,0");
}

struct MintCase {
    const char* name;
    int64_t used, vip, gems, count;
    std::string reply;  // "" when the case checks a success
};

class HubMintTest : public HubRoutesTest, public ::testing::WithParamInterface<MintCase> {};

// Each refusal must leave gems and uses as seeded. With 5 of VIP 4's 11 uses gone, 6 are left, so
// asking for 7 is refused whole, not cut down to 6.
TEST_P(HubMintTest, RefusalsBeforeAnyBooking) {
    const MintCase& c = GetParam();
    start({{"mintTimes", std::to_string(c.used)},
           {"vipLevel", std::to_string(c.vip)},
           {"gems", std::to_string(c.gems)},
           {"money", "0"},
           {"level", "10"}});
    EXPECT_EQ(routes.post("user/GoldToCash", "&count=" + std::to_string(c.count)), c.reply);
    EXPECT_EQ(profile("gems"), std::to_string(c.gems));
    EXPECT_EQ(profile("mintTimes"), std::to_string(c.used));
}

// VIP 0 allows 3 uses a day, VIP 4 eleven (the sample VIP table's "BuyCash").
const MintCase kMintCases[] = {
    {"NoUseLeftOfTheVipLevel", 3, 0, 1000, 1, "0#2"},
    {"MoreUsesThanLeft", 5, 4, 1000, 7, "0#2"},
    {"GemsForTheFirstUseOnly", 4, 4, 49, 3, "0#1"},  // uses 5 to 7 cost 10 + 20 + 20
    {"CountZero", 0, 4, 1000, 0, "0#3"},
    {"CountEleven", 0, 9, 1000, 11, "0#3"},
};
INSTANTIATE_TEST_SUITE_P(Mint, HubMintTest, ::testing::ValuesIn(kMintCases), testsupport::caseNames(&MintCase::name));

TEST_F(HubRoutesTest, MintChargesTheEscalatingPricesAndPaysTheLevelsYields) {
    start(
        {{"mintTimes", "4"}, {"vipLevel", "4"}, {"gems", "1000"}, {"money", "0"}, {"level", "10"}, {"mintSeed", "7"}});
    const std::string reply = routes.post("user/GoldToCash", "&count=3");
    ASSERT_EQ(reply.substr(0, 2), "1#");
    const auto parts = devserver::splitText(reply.substr(2), '#');
    ASSERT_EQ(parts.size(), 4u) << reply;
    // Four uses are already booked, so these are uses 5, 6 and 7: 1000 - 50 leaves 950.
    EXPECT_EQ(parts[1], std::to_string(1000 - (10 + 20 + 20)));
    EXPECT_EQ(parts[2], "7");
    const auto outcomes = devserver::splitText(parts[3], '%');
    ASSERT_EQ(outcomes.size(), 3u);
    int64_t copper = 0;
    for (size_t i = 0; i < outcomes.size(); ++i) {
        const auto f = devserver::splitText(outcomes[i], ',');
        ASSERT_EQ(f.size(), 3u);
        // The multiplier is drawn, so it is read from the reply and the copper worked out again
        // from it.
        const int64_t times = std::stoll(f[2]);
        EXPECT_TRUE(times == 1 || times == 2 || times == 5 || times == 10) << outcomes[i];
        EXPECT_EQ(std::stoll(f[0]), devserver::mintCopper(5 + static_cast<int64_t>(i), 10) * times);
        EXPECT_EQ(std::stoll(f[1]), devserver::mintGems(5 + static_cast<int64_t>(i)));
        copper += std::stoll(f[0]);
    }
    EXPECT_EQ(parts[0], std::to_string(copper));
    EXPECT_EQ(profile("money"), parts[0]);
    EXPECT_NE(profile("mintSeed"), "7") << "the next mint draws on";
    // The loop takes its expected copper from mintCopper itself and would follow a changed
    // formula; these two fixed yields at level 10 would not.
    EXPECT_EQ(devserver::mintCopper(1, 10), 22876);
    EXPECT_EQ(devserver::mintCopper(11, 10), 25141);
}

TEST_F(HubRoutesTest, FreeEnergyIsRefusedAtSixHundred) {
    start({{"energy", "600"}, {"energyClaimsLeft", "2"}, {"nextEnergyTime", "0"}});
    EXPECT_EQ(routes.post("user/GetEn"), "0#3");
    routes.server->withState([](devserver::GameState& s) { s.accounts["7"].profile["energy"] = "599"; });
    // The cap is tested before the grant: 599 passes and ends at 659. The next claim then gets 2,
    // not 3, although 659 is over the cap, so the waiting time is checked first.
    EXPECT_EQ(routes.post("user/GetEn"), "1#659#" + std::to_string(kNow + 3 * 3600) + "#1");
    EXPECT_EQ(routes.post("user/GetEn"), "0#2");
}

}  // namespace
