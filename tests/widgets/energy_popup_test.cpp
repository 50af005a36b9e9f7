// The energy popup: its clock and durations, the two countdowns, and how they
// tick in server time (UTC+8) across the 05:00 reset while the device runs
// in another zone; the purchase count and interval written when it opens.
#include <string>
#include <vector>

#include "SampleWidgets.h"
#include "core/LoginRecord.h"
#include "model/DB_User.h"
#include "shell/GameManage.h"
#include "base/TimeManager.h"
#include "widgets/CLayerEnergyInfo.h"

namespace {

using namespace widgettest;

TEST(EnergyPopupFormatTest, DurationsKeepTheirHoursAndNeverGoNegative) {
    // The hours are not wrapped at 24: 100000 = 27 x 3600 + 46 x 60 + 40. A negative duration is
    // shown as zero.
    const std::pair<int, std::string> cases[] = {{3, "00:00:03"},      {1443, "00:24:03"}, {86399, "23:59:59"},
                                                 {100000, "27:46:40"}, {0, "00:00:00"},    {-5, "00:00:00"}};
    for (const auto& [seconds, text] : cases) EXPECT_EQ(CLayerEnergyInfo::transFormTimeShow(seconds), text) << seconds;
}

TEST(EnergyPopupFormatTest, ClockIsTheServersWhateverTheDeviceZone) {
    // The tests run in America/New_York; the server's clock is UTC+8.
    const std::pair<long, std::string> cases[] = {
        {0, "08:00:00"}, {1700000000, "06:13:20"}, {1699995599, "04:59:59"}, {1699995600, "05:00:00"}};
    for (const auto& [t, text] : cases) EXPECT_EQ(CLayerEnergyInfo::calCurtime(t), text) << t;
}

TEST(EnergyPopupFormatTest, CountdownsRunOnlyBelowTheMaximum) {
    struct Case {
        int energy, max, interval;
        // Seconds until the next point. It may be negative when that point is overdue.
        float toNext;
        int next, full;
    };
    const Case cases[] = {
        {95, 100, 360, 3.7f, 3, 1443},  // 3 + 360 x 4
        {99, 100, 360, 59.f, 59, 59},  {100, 100, 360, 3.7f, 0, 0},
        {130, 100, 360, 3.7f, 0, 0},   {90, 100, 300, -40.f, 0, 2700},  // an overdue point counts from now
    };
    for (const Case& c : cases) {
        // Starts from a value no row expects, so an output that was left unwritten is noticed even
        // where 0 would be right.
        int next = -1, full = -1;
        // The wait is cut to whole seconds, 3.7 becoming 3, and the remaining points add one
        // interval each. The overdue row has next at 0 and nine more points of 300 s, which gives
        // 2700 and not 2660.
        CLayerEnergyInfo::countdowns(c.energy, c.max, c.interval, c.toNext, next, full);
        EXPECT_EQ(next, c.next) << c.energy << " " << c.toNext;
        EXPECT_EQ(full, c.full) << c.energy << " " << c.toNext;
    }
}

class EnergyPopupTest : public SampleWidgetTest {
protected:
    // 05:59:57 of 2023-11-15 in UTC+8 (16:59:57 of the 14th in New York);
    // the game's daily reset at 05:00 is behind.
    static constexpr long kBeforeReset = 1699999197;

    void SetUp() override {
        // Set before the base set-up, so whatever reads the clock there already sees this time.
        now_ = kBeforeReset;
        SampleWidgetTest::SetUp();
        useTestTables();  // a 90-second recovery
        devserver::LoginRecordBuilder record;
        // The last check lies 30 s back and a point takes 90 s, so the next one is 60 s away. With
        // 95 of 100, four more follow, and the energy is full after 60 + 4 x 90 = 420 s.
        record.set(devserver::LoginField::Energy, 95)
            .set(devserver::LoginField::MaxEnergy, 100)
            .set(devserver::LoginField::EnergyCheckTime, int64_t{kBeforeReset - 30})
            .set(devserver::LoginField::ServerNow, int64_t{kBeforeReset})
            .set(devserver::LoginField::EnergyPurchasesToday, 2);
        DB_User::GetData()->parseUserInfo(record.build());
        GameManage::Self()->userDataAnalysis(nullptr);
    }
    // One second of device time and of frames.
    void second() {
        // The clock and the frames have to advance together. Frames alone would tick without time
        // passing, and the clock alone would give the popup no tick to redraw on.
        now_ += 1;
        pumpFor(1.f, 0.1f);
    }
    CLayerEnergyInfo* popup() { return CLayerEnergyInfo::getInstance(); }
    // Clock, time to the next point, time to full energy. The tests compare them in this order.
    std::vector<std::string> shown() {
        return {popup()->getCurrentTimeLabel()->getString(), popup()->getNextPointLabel()->getString(),
                popup()->getFullEnergyLabel()->getString()};
    }
};

TEST_F(EnergyPopupTest, ClockAndCountdownsTickInServerTimeAcrossTheHour) {
    popup()->open(nullptr);
    // The next point 60 s away, then four more of 90 s.
    EXPECT_EQ(shown(), (std::vector<std::string>{"05:59:57", "00:01:00", "00:07:00"}));
    std::vector<std::vector<std::string>> seen;
    // Four seconds carry the clock from 05:59:57 over the full hour to 06:00:01, while both
    // countdowns go down by one each second.
    for (int i = 0; i < 4; ++i) {
        second();
        seen.push_back(shown());
    }
    EXPECT_EQ(seen, (std::vector<std::vector<std::string>>{{"05:59:58", "00:00:59", "00:06:59"},
                                                           {"05:59:59", "00:00:58", "00:06:58"},
                                                           {"06:00:00", "00:00:57", "00:06:57"},
                                                           {"06:00:01", "00:00:56", "00:06:56"}}));
    // The interval is shown in whole minutes, so 90 s reads as 1.
    EXPECT_EQ(labelOf(popup(), "1" + tr("分钟")) != nullptr, true) << "90 s";
    EXPECT_NE(labelOf(popup(), "2"), nullptr) << "today's purchases";
}

TEST_F(EnergyPopupTest, FullEnergyShowsZeroCountdowns) {
    // Replaces the 95 from the login record, and must come before open so that the first texts are
    // already built from it.
    DB_User::GetData()->setEnergy(100);
    popup()->open(nullptr);
    EXPECT_EQ(popup()->getNextPointLabel()->getString(), "00:00:00");
    EXPECT_EQ(popup()->getFullEnergyLabel()->getString(), "00:00:00");
}

TEST_F(EnergyPopupTest, PurchaseCountIsReadWhenThePopupOpens) {
    popup()->open(nullptr);
    DB_User::GetData()->addEnergyRestoreCount();
    // A tick redraws the clock and the countdowns but leaves the purchase count as it was when the
    // popup opened.
    second();
    EXPECT_NE(labelOf(popup(), "2"), nullptr);
    popup()->close();
    popup()->open(nullptr);
    EXPECT_NE(labelOf(popup(), "3"), nullptr);
    // Opening again must replace the old label and not add a second one beside it.
    EXPECT_EQ(labelOf(popup(), "2"), nullptr);
}

TEST_F(EnergyPopupTest, ClockObserverExistsOnlyWhileThePopupIsShown) {
    auto* clock = TimeManager::getInstance();
    // Other parts may watch the clock too, so the test compares with this number and not with
    // zero.
    const size_t before = clock->observerCount();
    popup()->open(nullptr);
    // Without a given parent the popup attaches itself to the running scene.
    EXPECT_EQ(popup()->getParent(), scene_);
    EXPECT_EQ(popup()->getZOrder(), 0x7ffffffe);
    // Taken while the popup is open, so the same registration can be looked up after closing.
    const unsigned int id = popup()->getObserverId();
    EXPECT_TRUE(clock->hasObserver(id));
    popup()->close();
    EXPECT_FALSE(clock->hasObserver(id));
    EXPECT_EQ(clock->observerCount(), before);
    EXPECT_EQ(popup()->getChildrenCount(), 0u);
    second();  // nothing ticks a closed popup

    auto* parent = show(engine::Node::create());
    popup()->open(parent);
    EXPECT_EQ(popup()->getParent(), parent);
    EXPECT_TRUE(clock->hasObserver(popup()->getObserverId()));
    // The parent goes without close being called. Leaving the scene has to end the observation by
    // itself, or the clock would keep calling a popup that is no longer shown.
    parent->removeFromParent();
    EXPECT_EQ(clock->observerCount(), before);
}

}  // namespace
