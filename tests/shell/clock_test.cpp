// The clock service: calendar fields of the server time in UTC+8 whatever the
// device zone (the tests run in America/New_York), pattern and delay
// observers, and the service's lifecycle.
#include <gtest/gtest.h>

#include <ctime>
#include <ostream>
#include <string>
#include <vector>

#include "model/DB_User.h"
#include "base/TimeManager.h"
#include "support/EngineFixture.h"

bool operator==(const TimeFormat& a, const TimeFormat& b) {
    return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour && a.minute == b.minute &&
           a.second == b.second;
}

std::ostream& operator<<(std::ostream& out, const TimeFormat& f) {
    return out << f.year << "-" << f.month << "-" << f.day << " " << f.hour << ":" << f.minute << ":" << f.second;
}

namespace {

constexpr int kUtc8 = 8 * 3600;

// Epoch seconds of a UTC+8 wall-clock time, computed without the code under
// test and without the process zone.
long serverEpoch(const TimeFormat& f) {
    std::tm t{};
    t.tm_year = f.year - 1900;
    t.tm_mon = f.month - 1;
    t.tm_mday = f.day;
    t.tm_hour = f.hour;
    t.tm_min = f.minute;
    t.tm_sec = f.second;
    return static_cast<long>(timegm(&t)) - kUtc8;
}

const TimeFormat kEveryDayAt5{-1, -1, -1, 5, 0, 0};

class ClockTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        clock()->stop();
        // The device clock runs an arbitrary distance from the server clock.
        wall_ = 1500000000.0;
        engine::platform::setWallClock([this] { return wall_; });
        DB_User::GetData()->setServerTime(serverEpoch({2014, 6, 11, 13, 20, 30}));
    }
    void TearDown() override {
        clock()->stop();
        EngineTest::TearDown();
    }

    static TimeManager* clock() { return TimeManager::getInstance(); }
    long serverNow() const { return DB_User::GetData()->getTime(); }
    // Moves the device clock so that the server clock reads s.
    void setServerNow(long s) { wall_ += static_cast<double>(s - serverNow()); }
    // One frame long enough for a firing pass, at server second s.
    void passAt(long s) {
        setServerNow(s);
        pump(1, 1.5f);
    }
    // Frames of dt during which the device clock moves with frame time.
    void advance(float seconds, float dt) {
        for (float done = 0; done + 1e-4f < seconds; done += dt) {
            wall_ += dt;
            pump(1, dt);
        }
    }

    double wall_ = 0;
};

TEST_F(ClockTest, CalendarFieldsAreServerWallClockWhateverTheDeviceZone) {
    long t = serverEpoch({2014, 6, 11, 13, 20, 30});
    ASSERT_NE(engine::platform::localUtcOffsetSeconds(t), kUtc8) << "the device zone must differ from UTC+8";

    EXPECT_EQ(clock()->formatTime(t), (TimeFormat{2014, 6, 11, 13, 20, 30}));
    EXPECT_EQ(clock()->getCurrentTime(), (TimeFormat{2014, 6, 11, 13, 20, 30}));
    EXPECT_EQ(clock()->getCurrentTimeStamp(), t);
    // Midnight in UTC+8 is the previous afternoon in UTC.
    EXPECT_EQ(clock()->formatTime(serverEpoch({2014, 1, 1, 0, 0, 0})), (TimeFormat{2014, 1, 1, 0, 0, 0}));

    struct Case {
        TimeFormat fields;
        TimeFormat meaning;  // the normalised UTC+8 time the seconds stand for
    };
    const Case cases[] = {
        {{2014, 6, 11, 13, 20, 30}, {2014, 6, 11, 13, 20, 30}},
        {{1800, 0, 1, -3, -1, -1}, {1900, 1, 1, 0, 0, 0}},  // clamped
        {{2014, -4, 2, 3, 4, 5}, {2014, 1, 2, 3, 4, 5}},    // month below 1 is January
        {{2014, 3, 0, 0, 0, 0}, {2014, 2, 28, 0, 0, 0}},    // day 0: last day of the month before
        {{2014, 3, -7, 0, 0, 0}, {2014, 2, 28, 0, 0, 0}},   // negative day counts as 0
        {{2014, 13, 1, 0, 0, 0}, {2015, 1, 1, 0, 0, 0}},    // overflowing fields normalise
        {{2014, 6, 30, 24, 0, 60}, {2014, 7, 1, 0, 1, 0}},
    };
    for (const auto& c : cases) {
        long seconds = clock()->timeToGMT(c.fields);
        EXPECT_EQ(seconds, serverEpoch(c.meaning)) << c.fields;
        EXPECT_EQ(clock()->formatTime(seconds), c.meaning) << c.fields;
    }
}

TEST_F(ClockTest, TimeToStringForms) {
    EXPECT_EQ(clock()->timeToString(TimeFormat{2014, 6, 11, 5, 0, 0}), "2014/6/11/5/0/0/");
    EXPECT_EQ(clock()->timeToString(TimeFormat{-1, -1, -1, 5, 0, 0}), "-1/-1/-1/5/0/0/");
    const std::pair<std::vector<int>, std::string> lists[] = {
        {{}, "*/*/*/*/*/*/"},
        {{3, 4}, "3/4/*/*/*/*/"},
        {{2014, 6, 11, 5, 0, 0}, "2014/6/11/5/0/0/"},
        {{1, 2, 3, 4, 5, 6, 7}, "1/2/3/4/5/6/"},
    };
    for (const auto& l : lists) EXPECT_EQ(clock()->timeToString(l.first), l.second);
}

struct PatternCase {
    const char* name;
    TimeFormat pattern;
    TimeFormat start;
    TimeFormat fires;  // the first matching moment, UTC+8
};

TEST_F(ClockTest, PatternObserverFiresAtTheNextMatchingServerMoment) {
    const PatternCase cases[] = {
        {"afternoon: tomorrow", kEveryDayAt5, {2014, 6, 11, 13, 20, 30}, {2014, 6, 12, 5, 0, 0}},
        {"night: today", kEveryDayAt5, {2014, 6, 11, 3, 20, 30}, {2014, 6, 11, 5, 0, 0}},
        {"exactly: that second", kEveryDayAt5, {2014, 6, 11, 5, 0, 0}, {2014, 6, 11, 5, 0, 0}},
        {"one second before", kEveryDayAt5, {2014, 6, 11, 4, 59, 59}, {2014, 6, 11, 5, 0, 0}},
        {"month end", kEveryDayAt5, {2014, 6, 30, 13, 0, 0}, {2014, 7, 1, 5, 0, 0}},
        {"year end", kEveryDayAt5, {2014, 12, 31, 23, 59, 59}, {2015, 1, 1, 5, 0, 0}},
        {"noon", {-1, -1, -1, 12, 0, 0}, {2014, 6, 11, 13, 20, 30}, {2014, 6, 12, 12, 0, 0}},
        {"every minute", {-1, -1, -1, -1, -1, 0}, {2014, 6, 11, 13, 20, 30}, {2014, 6, 11, 13, 21, 0}},
        {"first of month", {-1, -1, 1, 0, 0, 0}, {2014, 6, 11, 13, 20, 30}, {2014, 7, 1, 0, 0, 0}},
        {"fixed later year", {2015, -1, -1, -1, -1, -1}, {2014, 6, 11, 13, 20, 30}, {2015, 1, 1, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clock()->stop();
        setServerNow(serverEpoch(c.start));
        clock()->start();
        std::vector<TimeFormat> seen;
        unsigned id =
            clock()->addObserver([&](TimeFormat f) { seen.push_back(f); }, c.pattern, TimeObserverType_Pattern, false);
        ASSERT_NE(id, 0u);

        long when = serverEpoch(c.fires);
        passAt(when - 1);
        EXPECT_TRUE(seen.empty()) << "fired a second early";
        passAt(when);
        ASSERT_EQ(seen.size(), 1u) << "did not fire at " << c.fires;
        EXPECT_EQ(seen[0], c.fires);
        // A one-shot observer is gone after its firing.
        EXPECT_FALSE(clock()->hasObserver(id));
        passAt(when + 86400 * 40);
        EXPECT_EQ(seen.size(), 1u);
    }
}

TEST_F(ClockTest, RepeatingPatternFiresEveryDayOnce) {
    clock()->start();
    std::vector<TimeFormat> seen;
    unsigned id =
        clock()->addObserver([&](TimeFormat f) { seen.push_back(f); }, kEveryDayAt5, TimeObserverType_Pattern, true);
    long five = serverEpoch({2014, 6, 12, 5, 0, 0});
    passAt(five);
    passAt(five);  // a second pass in the same second
    passAt(five + 3600);
    passAt(five + 86400 - 1);
    passAt(five + 86400);
    EXPECT_EQ(seen, (std::vector<TimeFormat>{{2014, 6, 12, 5, 0, 0}, {2014, 6, 13, 5, 0, 0}}));
    EXPECT_TRUE(clock()->hasObserver(id));
}

TEST_F(ClockTest, RegistrationThatCannotFireReturnsZero) {
    auto noop = [](TimeFormat) {};
    EXPECT_EQ(clock()->addObserver(noop, kEveryDayAt5, TimeObserverType_Pattern, false), 0u) << "before start";
    EXPECT_EQ(clock()->observerCount(), 0u);

    clock()->start();
    EXPECT_EQ(clock()->addObserver(noop, kEveryDayAt5, TimeObserverType_None, false), 0u);
    EXPECT_EQ(clock()->addObserver(noop, {2013, -1, -1, -1, -1, -1}, TimeObserverType_Pattern, true), 0u);
    EXPECT_EQ(clock()->addObserver(noop, {2014, 6, 11, 13, 20, 29}, TimeObserverType_Pattern, false), 0u);
    EXPECT_EQ(clock()->observerCount(), 0u);
    EXPECT_NE(clock()->addObserver(noop, {2014, 6, 11, 13, 20, 30}, TimeObserverType_Pattern, false), 0u);

    // Removing unknown ids does nothing.
    clock()->removeObserver(0);
    clock()->removeObserver(987654);
    EXPECT_EQ(clock()->observerCount(), 1u);
}

struct DelayCase {
    int seconds;
    bool repeat;
    int first;  // server seconds after registration of the first firing
    int gap;    // seconds between firings (0: fires once)
};

TEST_F(ClockTest, DelayObserverFiresAfterTheDelayAndRepeatsEveryDelayPlusOne) {
    const DelayCase cases[] = {
        {0, true, 1, 1},  // every pass
        {1, true, 1, 2}, {2, true, 2, 3}, {5, true, 5, 6}, {3, false, 3, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("delay " + std::to_string(c.seconds) + (c.repeat ? " repeating" : " once"));
        clock()->stop();
        clock()->start();
        long start = serverNow();
        std::vector<long> firedAt;
        clock()->addObserver(
            [&](TimeFormat f) {
                firedAt.push_back(serverNow() - start);
                EXPECT_EQ(clock()->timeToGMT(f), serverNow()) << "the callback gets the current time";
            },
            TimeFormat{-1, -1, -1, -1, -1, c.seconds}, TimeObserverType_Delay, c.repeat);
        // Frames of a quarter second: a pass at every whole second of frame time.
        advance(20.f, 0.25f);

        std::vector<long> expected;
        for (long t = c.first; t <= 19; t += c.gap) {
            expected.push_back(t);
            if (c.gap == 0) break;
        }
        EXPECT_EQ(firedAt, expected);
    }
}

TEST_F(ClockTest, DelayFieldsAddUpAndNormalise) {
    clock()->start();
    setServerNow(serverEpoch({2014, 6, 30, 23, 59, 30}));
    std::vector<TimeFormat> seen;
    // One day, one hour and 45 seconds later.
    clock()->addObserver([&](TimeFormat f) { seen.push_back(f); }, TimeFormat{-1, 0, 1, 1, -1, 45},
                         TimeObserverType_Delay, false);
    long when = serverEpoch({2014, 7, 2, 1, 0, 15});
    passAt(when - 1);
    EXPECT_TRUE(seen.empty());
    passAt(when);
    EXPECT_EQ(seen, (std::vector<TimeFormat>{{2014, 7, 2, 1, 0, 15}}));
}

TEST_F(ClockTest, AfterAStallPassesCatchUpButNeverFireTwiceInOneSecond) {
    clock()->start();
    long now = serverNow();
    int fired = 0;
    clock()->addObserver([&](TimeFormat) { ++fired; }, TimeFormat{-1, -1, -1, -1, -1, 0}, TimeObserverType_Delay, true);
    pump(1, 5.f);  // one long frame: one pass
    EXPECT_EQ(fired, 1);
    pump(3, 0.01f);  // the service catches up, one pass per frame, in the same server second
    EXPECT_EQ(fired, 1);
    setServerNow(now + 1);
    pump(1, 0.01f);  // still catching up: a pass, now one second later
    EXPECT_EQ(fired, 2);
}

TEST_F(ClockTest, StopDropsObserversAndIdsAreNeverReused) {
    auto* scheduler = director()->getScheduler();
    clock()->start();
    EXPECT_TRUE(scheduler->hasUpdate(clock()));
    int fired = 0;
    unsigned first = clock()->addObserver([&](TimeFormat) { ++fired; }, TimeFormat{-1, -1, -1, -1, -1, 0},
                                          TimeObserverType_Delay, true);
    unsigned second = clock()->addObserver([&](TimeFormat) { ++fired; }, kEveryDayAt5, TimeObserverType_Pattern, true);
    EXPECT_EQ(second, first + 1);

    clock()->stop();
    EXPECT_FALSE(clock()->isStarted());
    EXPECT_FALSE(scheduler->hasUpdate(clock()));
    EXPECT_EQ(clock()->observerCount(), 0u);
    EXPECT_EQ(clock()->addObserver([](TimeFormat) {}, kEveryDayAt5, TimeObserverType_Pattern, false), 0u);
    advance(3.f, 0.25f);
    EXPECT_EQ(fired, 0);

    clock()->start();
    EXPECT_TRUE(scheduler->hasUpdate(clock()));
    EXPECT_EQ(clock()->observerCount(), 0u);
    unsigned third = clock()->addObserver([&](TimeFormat) { fired += 10; }, TimeFormat{-1, -1, -1, -1, -1, 0},
                                          TimeObserverType_Delay, false);
    EXPECT_EQ(third, second + 1);
    advance(3.f, 0.25f);
    EXPECT_EQ(fired, 10);

    // A second start while running changes nothing.
    unsigned fourth = clock()->addObserver([](TimeFormat) {}, kEveryDayAt5, TimeObserverType_Pattern, false);
    clock()->start();
    EXPECT_TRUE(clock()->hasObserver(fourth));
}

TEST_F(ClockTest, CallbacksThatChangeTheObservers) {
    clock()->start();
    const TimeFormat now{-1, -1, -1, -1, -1, 0};
    std::vector<std::string> log;

    // Removes itself: not re-armed.
    unsigned self = 0;
    self = clock()->addObserver(
        [&](TimeFormat) {
            log.push_back("self");
            clock()->removeObserver(self);
        },
        now, TimeObserverType_Delay, true);
    // Removes a later observer that is due in the same pass: that one is skipped.
    unsigned victim = 0;
    clock()->addObserver(
        [&](TimeFormat) {
            log.push_back("remover");
            clock()->removeObserver(victim);
        },
        now, TimeObserverType_Delay, false);
    victim = clock()->addObserver([&](TimeFormat) { log.push_back("victim"); }, now, TimeObserverType_Delay, false);
    // Adds a due observer: it waits for the next pass.
    clock()->addObserver(
        [&](TimeFormat) {
            log.push_back("adder");
            clock()->addObserver([&](TimeFormat) { log.push_back("added"); }, now, TimeObserverType_Delay, false);
        },
        now, TimeObserverType_Delay, false);

    long t = serverNow();
    passAt(t);
    EXPECT_EQ(log, (std::vector<std::string>{"self", "remover", "adder"}));
    EXPECT_FALSE(clock()->hasObserver(self));
    EXPECT_FALSE(clock()->hasObserver(victim));
    log.clear();
    passAt(t + 1);
    passAt(t + 2);
    EXPECT_EQ(log, (std::vector<std::string>{"added"}));
    EXPECT_EQ(clock()->observerCount(), 0u);
}

TEST_F(ClockTest, StoppingInsideACallbackEndsThePass) {
    // The daily reset stops the clock from inside a clock callback.
    clock()->start();
    const TimeFormat now{-1, -1, -1, -1, -1, 0};
    std::vector<std::string> log;
    clock()->addObserver(
        [&](TimeFormat) {
            log.push_back("reset");
            clock()->stop();
        },
        now, TimeObserverType_Delay, true);
    clock()->addObserver([&](TimeFormat) { log.push_back("later"); }, now, TimeObserverType_Delay, true);
    long t = serverNow();
    passAt(t);
    EXPECT_EQ(log, (std::vector<std::string>{"reset"}));
    EXPECT_FALSE(clock()->isStarted());
    EXPECT_FALSE(director()->getScheduler()->hasUpdate(clock()));

    // Started again (the next login), it works as before.
    clock()->start();
    clock()->addObserver([&](TimeFormat) { log.push_back("again"); }, now, TimeObserverType_Delay, false);
    passAt(t + 1);
    EXPECT_EQ(log, (std::vector<std::string>{"reset", "again"}));
}

TEST_F(ClockTest, ServerClockFollowsTheDeviceClockFromLogin) {
    long login = serverEpoch({2014, 6, 11, 13, 20, 30});
    EXPECT_EQ(DB_User::GetData()->getTime(), login);
    EXPECT_EQ(DB_User::GetData()->getTimeDifference(), 1500000000L - login);
    wall_ += 90.75;
    EXPECT_EQ(DB_User::GetData()->getTime(), login + 90);
}

}  // namespace
