// The scheduler's timers and per-frame updates, and the main-thread queue.
#include <chrono>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "support/EngineFixture.h"

namespace {

class SchedulerTest : public testsupport::EngineTest {
protected:
    engine::Scheduler* sched() { return director()->getScheduler(); }
    int target = 0;  // an address to schedule against
};

struct TimerCase {
    const char* title;
    float interval;
    unsigned repeat;
    float delay;
    float frame;
    int frames;
    std::vector<float> firedAt;  // accumulated frame time at each firing
};

TEST_F(SchedulerTest, TimerFiringTimes) {
    const std::vector<TimerCase> cases = {
        {"1.0 s by 0.3 s frames keeps the remainder", 1.f, engine::kRepeatForever, 0.f, 0.3f, 10, {1.2f, 2.1f, 3.0f}},
        {"at most once per frame", 0.1f, engine::kRepeatForever, 0.f, 0.35f, 3, {0.35f, 0.7f, 1.05f}},
        {"interval 0 fires every frame", 0.f, engine::kRepeatForever, 0.f, 0.5f, 3, {0.5f, 1.0f, 1.5f}},
        {"repeat counts repetitions after the first", 0.5f, 2, 0.f, 0.5f, 10, {0.5f, 1.0f, 1.5f}},
        {"once after a delay", 0.f, 0, 1.f, 0.25f, 10, {1.0f}},
        {"delay, then the interval", 0.5f, 1, 1.f, 0.25f, 20, {1.0f, 1.5f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        std::vector<float> fired;
        double now = 0;
        sched()->schedule(
            &target, "k", [&](float) { fired.push_back(float(now)); }, c.interval, c.repeat, c.delay, false);
        for (int i = 0; i < c.frames; ++i) {
            now += c.frame;
            sched()->update(c.frame);
        }
        ASSERT_EQ(fired.size(), c.firedAt.size());
        for (size_t i = 0; i < fired.size(); ++i) EXPECT_NEAR(fired[i], c.firedAt[i], 1e-4) << i;
        sched()->unscheduleAllForTarget(&target);
    }
}

TEST_F(SchedulerTest, CallbackGetsTimeSincePreviousFiring) {
    std::vector<float> dts;
    sched()->schedule(
        &target, "k", [&](float dt) { dts.push_back(dt); }, 1.f, engine::kRepeatForever, 0.f, false);
    for (int i = 0; i < 10; ++i) sched()->update(0.3f);
    ASSERT_EQ(dts.size(), 3u);
    EXPECT_NEAR(dts[0], 1.2f, 1e-4);
    EXPECT_NEAR(dts[1], 0.9f, 1e-4);
    EXPECT_NEAR(dts[2], 0.9f, 1e-4);
}

TEST_F(SchedulerTest, UpdatesRunByPriorityThenTimers) {
    std::vector<std::string> order;
    int a = 0, b = 0, c = 0;
    sched()->schedule(
        &a, "timer", [&](float) { order.push_back("timer"); }, 0.f, engine::kRepeatForever, 0.f, false);
    sched()->scheduleUpdate(&a, 5, false, [&](float) { order.push_back("u5"); });
    sched()->scheduleUpdate(&b, -1, false, [&](float) { order.push_back("u-1"); });
    sched()->scheduleUpdate(&c, 5, false, [&](float) { order.push_back("u5b"); });
    sched()->update(0.1f);
    EXPECT_EQ(order, (std::vector<std::string>{"u-1", "u5", "u5b", "timer"}));
}

TEST_F(SchedulerTest, PauseResumeAndUnscheduleDuringUpdate) {
    int fired = 0, other = 0;
    int t2 = 0;
    sched()->schedule(
        &target, "k", [&](float) { ++fired; }, 0.f, engine::kRepeatForever, 0.f, false);
    // A timer that removes another target's timer while timers run.
    sched()->schedule(
        &t2, "killer",
        [&](float) {
            ++other;
            sched()->unscheduleAllForTarget(&target);
        },
        0.f, engine::kRepeatForever, 1.f, false);
    sched()->pauseTarget(&target);
    sched()->update(0.5f);
    EXPECT_EQ(fired, 0);
    sched()->resumeTarget(&target);
    sched()->update(0.5f);  // killer fires after k (k was scheduled first)
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(other, 1);
    sched()->update(0.5f);
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(sched()->isScheduled(&target, "k"));
}

TEST_F(SchedulerTest, NodeSelectorsByMemberPointer) {
    struct Ticker : engine::Node {
        int a = 0, b = 0;
        void tickA(float) { ++a; }
        void tickB(float) { ++b; }
    };
    auto* scene = runScene();
    auto* t = engine::make<Ticker>();
    scene->addChild(t);
    t->schedule(&Ticker::tickA, 0.f);
    t->schedule(&Ticker::tickB, 0.f);
    pump(2);
    t->unschedule(&Ticker::tickA);
    EXPECT_FALSE(t->isScheduled(&Ticker::tickA));
    EXPECT_TRUE(t->isScheduled(&Ticker::tickB));
    pump(2);
    EXPECT_EQ(t->a, 2);
    EXPECT_EQ(t->b, 4);
}

// Keys are kept once and named by number; a key no timer uses any more is
// forgotten and its number goes to the next new key. The old key must not
// name the new key's timers, however recently it was used.
TEST_F(SchedulerTest, AKeyNoTimerUsesAnyMoreDoesNotNameTheTimerThatTookItsNumber) {
    int fired = 0;
    sched()->schedule(
        &target, "old", [](float) {}, 0.f, engine::kRepeatForever, 0.f, false);
    sched()->unschedule(&target, "old");
    sched()->schedule(
        &target, "new", [&fired](float) { ++fired; }, 0.f, engine::kRepeatForever, 0.f, false);
    EXPECT_FALSE(sched()->isScheduled(&target, "old"));
    sched()->unschedule(&target, "old");
    EXPECT_TRUE(sched()->isScheduled(&target, "new"));
    sched()->update(0.1f);
    EXPECT_EQ(fired, 1);
    // Many targets share a key: it stays known while any of them uses it.
    std::vector<int> others(3);
    for (int& o : others)
        sched()->schedule(
            &o, "shared", [](float) {}, 1.f, engine::kRepeatForever, 0.f, false);
    sched()->unschedule(&others[0], "shared");
    sched()->unschedule(&others[1], "shared");
    EXPECT_TRUE(sched()->isScheduled(&others[2], "shared"));
    sched()->unschedule(&others[2], "shared");
    EXPECT_FALSE(sched()->isScheduled(&others[2], "shared"));
    EXPECT_EQ(sched()->timerCount(), 1u);
}

// A node is one target whether it is named as a node or by its address alone:
// the two names find the same timers, pause them and take them off.
TEST_F(SchedulerTest, ANodeNamedByItsAddressIsTheSameTarget) {
    auto* scene = runScene();
    for (bool byAddress : {true, false}) {
        SCOPED_TRACE(byAddress ? "scheduled by address" : "scheduled as a node");
        auto* n = engine::Node::create();
        scene->addChild(n);
        const void* address = n;
        int fired = 0;
        auto fn = [&fired](float) { ++fired; };
        if (byAddress)
            sched()->schedule(address, "k", fn, 0.f, engine::kRepeatForever, 0.f, false);
        else
            n->scheduleKeyed("k", fn);
        EXPECT_TRUE(n->isScheduledKeyed("k"));
        EXPECT_TRUE(sched()->isScheduled(address, "k"));
        // Paused under the other name, resumed under the first.
        if (byAddress)
            n->pauseSchedulerAndActions();
        else
            sched()->pauseTarget(address);
        EXPECT_TRUE(sched()->isTargetPaused(n));
        EXPECT_TRUE(sched()->isTargetPaused(address));
        pump(2);
        EXPECT_EQ(fired, 0);
        if (byAddress)
            sched()->resumeTarget(address);
        else
            n->resumeSchedulerAndActions();
        pump(2);
        EXPECT_EQ(fired, 2);
        // Taken off under the other name.
        if (byAddress)
            n->unscheduleAllSelectors();
        else
            sched()->unscheduleAllForTarget(address);
        EXPECT_FALSE(n->isScheduledKeyed("k"));
        EXPECT_FALSE(sched()->isScheduled(address, "k"));
        EXPECT_EQ(sched()->timerCount(), 0u);
        pump(1);
        EXPECT_EQ(fired, 2);
        n->removeFromParent();
    }
}

// A record let go of by one node and taken by another leaves the first
// without timers, however often records change hands.
TEST_F(SchedulerTest, ARecordTakenByAnotherNodeIsNotTheFirstNodesAnyMore) {
    auto* scene = runScene();
    auto* a = engine::Node::create();
    auto* b = engine::Node::create();
    scene->addChild(a);
    scene->addChild(b);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        a->scheduleKeyed("k", [](float) {});
        a->unscheduleKeyed("k");
        sched()->schedule(
            &target, "k", [](float) {}, 0.f, engine::kRepeatForever, 0.f, false);
        b->scheduleKeyed("k", [](float) {});
        EXPECT_FALSE(a->isScheduledKeyed("k"));
        EXPECT_FALSE(sched()->isTargetPaused(a));
        EXPECT_TRUE(b->isScheduledKeyed("k"));
        a->pauseSchedulerAndActions();
        EXPECT_TRUE(sched()->isTargetPaused(a));
        EXPECT_FALSE(sched()->isTargetPaused(b));
        a->resumeSchedulerAndActions();
        sched()->unscheduleAllForTarget(&target);
        b->unscheduleAllSelectors();
        EXPECT_EQ(sched()->timerCount(), 0u);
    }
}

// Many short-lived nodes, named as nodes and by their addresses, come and go
// (their addresses reused or not) beside targets that stay: the ones that
// stay keep their timers under both names, and a node, new or gone, never
// finds a timer of another.
TEST_F(SchedulerTest, TargetsThatStayAreFoundWhileManyOthersComeAndGo) {
    auto* scene = runScene();
    auto* stays = engine::Node::create();
    scene->addChild(stays);
    stays->scheduleKeyed("k", [](float) {});
    const void* staysAddress = stays;
    sched()->schedule(
        &target, "u", [](float) {}, 0.f, engine::kRepeatForever, 0.f, false);
    std::vector<engine::RefPtr<engine::Node>> batch;
    for (int i = 0; i < 5000; ++i) {
        SCOPED_TRACE(i);
        engine::RefPtr<engine::Node> n = engine::Node::create();
        const void* address = n.get();
        ASSERT_FALSE(sched()->isScheduled(address, "k"));
        ASSERT_FALSE(n->isScheduledKeyed("k"));
        ASSERT_FALSE(sched()->isTargetPaused(address));
        if (i % 3 == 0)
            sched()->schedule(
                address, "k", [](float) {}, 0.f, engine::kRepeatForever, 0.f, false);
        else
            n->scheduleKeyed("k", [](float) {});
        if (i % 7 == 0) n->pauseSchedulerAndActions();
        ASSERT_TRUE(sched()->isScheduled(address, "k"));
        ASSERT_TRUE(n->isScheduledKeyed("k"));
        ASSERT_EQ(sched()->isTargetPaused(address), i % 7 == 0);
        batch.push_back(n);
        // Now one at a time, now many at once.
        if (i % 500 < 250 || batch.size() == 100) {
            for (auto& gone : batch) {
                gone->unscheduleAllSelectors();
                ASSERT_FALSE(sched()->isScheduled(static_cast<const void*>(gone.get()), "k"));
            }
            batch.clear();
            engine::AutoreleasePool::instance().drain();  // their addresses may serve the next ones
        }
        ASSERT_TRUE(stays->isScheduledKeyed("k"));
        ASSERT_TRUE(sched()->isScheduled(staysAddress, "k"));
        ASSERT_TRUE(sched()->isScheduled(&target, "u"));
    }
    for (auto& gone : batch) gone->unscheduleAllSelectors();
    batch.clear();
    EXPECT_EQ(sched()->timerCount(), 2u);
    sched()->unscheduleAllForTarget(staysAddress);
    sched()->unscheduleAllForTarget(&target);
    EXPECT_EQ(sched()->timerCount(), 0u);
}

// Nodes named only as nodes come and go for a long time (records reused
// many times over) while nobody looks one up by its address; some stay,
// made early and late. Looked up by address afterwards, exactly the ones
// that stay are found, paused or not, and taken off under that name.
TEST_F(SchedulerTest, NodesMadeWhileNobodyLooksByAddressAreFoundByAddressLater) {
    auto* scene = runScene();
    std::vector<engine::RefPtr<engine::Node>> stay;
    std::vector<const void*> goneAddresses;
    for (int i = 0; i < 12000; ++i) {
        engine::RefPtr<engine::Node> n = engine::Node::create();
        scene->addChild(n.get());
        n->scheduleKeyed("k", [](float) {});
        if (i % 1500 == 7) {
            if (stay.size() % 2) n->pauseSchedulerAndActions();
            stay.push_back(n);
            continue;
        }
        if (i % 1000 == 0) goneAddresses.push_back(n.get());
        n->removeFromParent();
        if (i % 50 == 0) engine::AutoreleasePool::instance().drain();
    }
    engine::AutoreleasePool::instance().drain();
    std::set<const void*> stayAddresses;
    for (auto& n : stay) stayAddresses.insert(n.get());
    for (const void* a : goneAddresses)
        if (!stayAddresses.count(a)) {
            EXPECT_FALSE(sched()->isScheduled(a, "k"));
        }
    for (size_t i = 0; i < stay.size(); ++i) {
        SCOPED_TRACE(i);
        const void* address = stay[i].get();
        EXPECT_TRUE(sched()->isScheduled(address, "k"));
        EXPECT_EQ(sched()->isTargetPaused(address), i % 2 == 1);
        sched()->unscheduleAllForTarget(address);
        EXPECT_FALSE(stay[i]->isScheduledKeyed("k"));
        stay[i]->removeFromParent();
    }
    EXPECT_EQ(sched()->timerCount(), 0u);
}

TEST_F(SchedulerTest, MainThreadQueueFromOtherThreadsAndDelays) {
    std::vector<int> ran;
    std::thread worker([&] {
        for (int i = 0; i < 3; ++i) engine::runOnMainThread([&ran, i] { ran.push_back(i); });
    });
    worker.join();
    engine::runOnMainThread([&] { ran.push_back(100); }, 0.5f);
    EXPECT_TRUE(ran.empty()) << "nothing runs outside a frame";
    pump(1, 0.1f);
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2}));
    pump(3, 0.1f);
    EXPECT_EQ(ran.size(), 3u);
    pump(2, 0.1f);
    EXPECT_EQ(ran.back(), 100);
}

// A thread asleep in waitForWork wakes when another thread posts, long
// before its deadline; with work already pending it returns at once; with
// none it sleeps until the deadline.
TEST_F(SchedulerTest, WaitForWorkWakesOnAPostFromAnotherThread) {
    using Clock = std::chrono::steady_clock;
    auto* queue = director()->getMainThreadQueue();
    pump(1);  // nothing left over
    auto start = Clock::now();
    EXPECT_FALSE(queue->waitForWork(start + std::chrono::milliseconds(30)));
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(30));

    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        bool ran = false;
        std::thread poster([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(round % 2));
            engine::runOnMainThread([&ran] { ran = true; });
        });
        start = Clock::now();
        EXPECT_TRUE(queue->waitForWork(start + std::chrono::seconds(20)));
        EXPECT_LT(Clock::now() - start, std::chrono::seconds(10)) << "the post did not wake the waiting thread";
        poster.join();
        EXPECT_TRUE(queue->waitForWork(Clock::now() + std::chrono::seconds(20))) << "work pending: no wait";
        pump(1);
        EXPECT_TRUE(ran);
    }
}

TEST_F(SchedulerTest, StoppedAnimationRunsNoFrames) {
    int fired = 0;
    sched()->scheduleUpdate(&target, 0, false, [&](float) { ++fired; });
    director()->stopAnimation();
    pump(3);
    EXPECT_EQ(fired, 0);
    director()->startAnimation();
    pump(3);
    EXPECT_EQ(fired, 3);
    sched()->unscheduleUpdate(&target);
}

}  // namespace
