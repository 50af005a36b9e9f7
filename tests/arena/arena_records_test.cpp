// The points ladder, the reports and the ranking windows on the arena model:
// the rows and the bar for the points held, a refused claim, a report whose
// script did not read (no replay button) and the report ages on the server's
// clock, the rank badges, and a ranking that fails.
#include <gtest/gtest.h>

#include "ArenaFixture.h"
#include "arena/ArenaRecords.h"
#include "model/DB_User.h"
#include "model/PVPManager.h"
#include "shell/WindowManager.h"
#include "widgets/CommonUtils.h"

namespace {

// Drives the arena's points, report and ranking windows through a local game server and checks
// what they show. Each test enters the game first, then puts its data in place, either straight
// into the client's managers or as a queued server reply, and only then opens the window. Tests
// that open a window twice go back in between, so the second opening starts from the new data.
class ArenaRecordsTest : public ArenaTest {
protected:
    template <class W>
    W* open(const WindowFactory& factory) {
        // Settling and pumping come before the cast, so the window is looked up after its opening
        // work has run. The result is null when another type of window is on top, so callers
        // assert it before use.
        WindowManager::Self()->addWindow(factory);
        settle();
        pump(2);
        return dynamic_cast<W*>(topWindow());
    }
};

TEST_F(ArenaRecordsTest, PointRowsAndTheBar) {
    ASSERT_TRUE(enterGame());
    PVPPointManager* points = PVPManager::Self()->getPVPPointManager();
    struct Case {
        int points, claimed, bar;
        std::vector<bool> enabled;  // the claim buttons of rows 1 to 4 (thresholds 10, 50, 100, 200)
    };
    // With 120 points and 10 claimed, row 1 is off because its threshold of 10 is already claimed,
    // rows 2 and 3 (50 and 100) can be claimed, and row 4 (200) is out of reach.
    const Case cases[] = {{5, 0, 2, {false, false, false, false}},
                          {25, 0, 10, {true, false, false, false}},
                          {120, 10, 10, {false, true, true, false}}};
    for (const Case& c : cases) {
        points->setCurrentPoint(c.points);
        points->setReceivedList(std::to_string(c.claimed));
        auto* window = open<CLayerPVPBattlePoint>(CLayerPVPBattlePoint::create);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->getBarRows(), c.bar) << c.points;
        ASSERT_EQ(window->getRows().size(), 5u);
        for (size_t row = 1; row < 5; ++row) {
            auto* button = dynamic_cast<CommonUtils::ButtonNode*>(find("claim" + std::to_string(row)));
            bool claimed = window->getRows()[row].claimed;
            EXPECT_EQ(claimed, window->getRows()[row].threshold <= c.claimed) << c.points << " row " << row;
            // A missing button counts as disabled, so a row may either hide its button or grey it
            // out.
            EXPECT_EQ(button != nullptr && button->getEnable(), c.enabled[row - 1]) << c.points << " row " << row;
        }
        WindowManager::Self()->goBack();
        pump(1);
    }
}

TEST_F(ArenaRecordsTest, ARefusedClaimShowsItsWords) {
    ASSERT_TRUE(enterGame());
    // Only the client's count is raised. 60 passes the threshold of row 1, so the button can be
    // tapped and the refusal has to come from the server.
    PVPManager::Self()->getPVPPointManager()->setCurrentPoint(60);
    ASSERT_NE(open<CLayerPVPBattlePoint>(CLayerPVPBattlePoint::create), nullptr);
    // Empties the toast list, so the exact comparison below sees only the claim's own words.
    takeToasts();
    // The server holds 10 points: the claim is refused for points.
    ASSERT_TRUE(tap("claim1"));
    EXPECT_EQ(takeToasts(), std::vector<std::string>{"积分不足"});
    // The queued reply stands in for the server's own answer. Tapping the same button again also
    // shows that a refusal leaves it usable.
    server_.queueReply("User/GetPvPPointItem", "0#2#0");
    ASSERT_TRUE(tap("claim1"));
    EXPECT_EQ(takeToasts(), std::vector<std::string>{"领取失败"});
}

TEST_F(ArenaRecordsTest, ReportsWithAgesAndWithoutAReplayForABrokenScript) {
    ASSERT_TRUE(enterGame());
    // One reading of the clock serves both reports, which keeps their ages exact.
    const long now = DB_User::GetData()->getTime();
    const std::string me = std::to_string(DB_User::GetData()->getUserID());
    auto script = [&](long time, const std::string& tail) {
        return "0#Me#" + me + "#110001#100#Foe#900001#110002#100|3#0#1_1,110001,5,0#1_1,110002,6,0#0|7#6#5#5#6|9#" +
               std::to_string(time) + tail;
    };
    BattleReportManager* reports = PVPManager::Self()->getBattleReportManager();
    // The bracket separates the two reports. 59 seconds is the last age before a full minute, and
    // 86400 seconds is exactly one day.
    reports->setBattleReport(script(now - 59, "|8#0|6#0") + "(" + script(now - 86400, "|5#0#1"));
    auto* window = open<CLayerPVPBattleReport>(CLayerPVPBattleReport::create);
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(window->getTimes().size(), 2u);
    EXPECT_EQ(window->getTimes()[0], "59秒前");
    EXPECT_EQ(window->getTimes()[1], "1天前");
    std::vector<PVPBattleReportCell*> cells;
    for (const BattleReportData& r : window->getReports())
        cells.push_back(dynamic_cast<PVPBattleReportCell*>(find("report" + std::to_string(r.index))));
    ASSERT_NE(cells[0], nullptr);
    ASSERT_NE(cells[1], nullptr);
    EXPECT_TRUE(cells[0]->hasReplay());
    EXPECT_FALSE(cells[1]->hasReplay()) << "a script that did not read has no replay";
    EXPECT_NE(engine::findByName(cells[0], "rankUp"), nullptr) << "a smaller rank number rose";
    // A time 30 seconds ahead of the clock is shown as zero, not as a negative age.
    EXPECT_EQ(CLayerPVPBattleReport::calTime(static_cast<int>(now + 30)), "0秒前");
}

TEST_F(ArenaRecordsTest, RankingBadgesAndAFailedRanking) {
    ASSERT_TRUE(enterGame());
    // The ranks are 1, 3 and 4 in three entries, so the node names looked up below must follow the
    // rank and not the position in the list.
    server_.queueReply("User/GetPvPRanks", "1#1,1,A,30,110001,900#2,3,C,28,110002,800#3,4,D,27,110003,700");
    auto* window = open<CLayerPVPRank>(CLayerPVPRank::create);
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(window->getRanking().size(), 3u);
    EXPECT_NE(find("rank1/rankBadge"), nullptr);
    EXPECT_NE(find("rank3/rankBadge"), nullptr);
    EXPECT_NE(find("rank4/rankNumber"), nullptr) << "rank 4 shows its number";
    WindowManager::Self()->goBack();
    pump(1);
    server_.queueReply("User/GetPvPRanks", "0#1");
    window = open<CLayerPVPRank>(CLayerPVPRank::create);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->getRanking().empty()) << "a failed ranking leaves the table empty, without a word";
    EXPECT_TRUE(takeToasts().empty());
}

}  // namespace
