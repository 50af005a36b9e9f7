// Changes made from inside a frame's walk, against the scheduler's and the
// action manager's storage: entries removed, paused or added by a callback,
// and records let go of and taken by another target.
#include <functional>
#include <string>
#include <vector>

#include "support/CaseNames.h"
#include "support/EngineFixture.h"

namespace {

using engine::Node;
using engine::Scheduler;

enum { A, B, C, D };
const char* const kNames[] = {"A", "B", "C", "D"};

// What a case's change may do to the four targets: A, B and C are scheduled
// in that order before the first frame, D is not.
struct Walk {
    Scheduler* s;
    const void* const* targets;
    bool updates;  // the targets have per-frame updates, not timers
    std::vector<std::string>* log;

    void add(int who) const {
        std::vector<std::string>* out = log;
        auto fn = [out, who](float) { out->push_back(kNames[who]); };
        if (updates)
            s->scheduleUpdate(targets[who], 0, false, fn);
        else
            s->schedule(targets[who], "k", fn, 0.f, engine::kRepeatForever, 0.f, false);
    }
    void removeAll(int who) const { s->unscheduleAllForTarget(targets[who]); }
    void remove(int who) const {
        if (updates)
            s->unscheduleUpdate(targets[who]);
        else
            s->unschedule(targets[who], "k");
    }
    void pause(int who) const { s->pauseTarget(targets[who]); }
    void resume(int who) const { s->resumeTarget(targets[who]); }
};

// During A's first call `change` runs; the log shows who was called in each
// of two frames.
struct WalkCase {
    const char* name;
    std::function<void(const Walk&)> change;
    std::vector<std::string> first;
    std::vector<std::string> second;
};

const WalkCase kWalkCases[] = {
    {"RemovesItself", [](const Walk& w) { w.remove(A); }, {"A", "B", "C"}, {"B", "C"}},
    {"RemovesAllOfItself", [](const Walk& w) { w.removeAll(A); }, {"A", "B", "C"}, {"B", "C"}},
    {"RemovesAnother", [](const Walk& w) { w.removeAll(B); }, {"A", "C"}, {"A", "C"}},
    {"RemovesTheLast", [](const Walk& w) { w.remove(C); }, {"A", "B"}, {"A", "B"}},
    {"PausesAnother", [](const Walk& w) { w.pause(B); }, {"A", "C"}, {"A", "C"}},
    {"PausesItself", [](const Walk& w) { w.pause(A); }, {"A", "B", "C"}, {"B", "C"}},
    {"PausesAndResumesAnother",
     [](const Walk& w) {
         w.pause(C);
         w.resume(C);
     },
     {"A", "B", "C"},
     {"A", "B", "C"}},
    {"AddsANewTarget", [](const Walk& w) { w.add(D); }, {"A", "B", "C"}, {"A", "B", "C", "D"}},
    // B's record is let go of and D, scheduled next, may take its place: B
    // gets no call, D starts with the next frame, and what is done to B
    // afterwards reaches nobody else.
    {"RemovesAnotherWhoseRecordANewTargetTakes",
     [](const Walk& w) {
         w.removeAll(B);
         w.add(D);
         w.pause(B);
         w.resume(B);
         w.removeAll(B);
     },
     {"A", "C"},
     {"A", "C", "D"}},
    // Scheduled again after its removal, B runs after those already there.
    {"RemovesAndSchedulesAnotherAgain",
     [](const Walk& w) {
         w.removeAll(B);
         w.add(B);
     },
     {"A", "C"},
     {"A", "C", "B"}},
    // A new target scheduled paused, because it was paused before it had
    // anything, stays paused until resumed.
    {"AddsAPausedTarget",
     [](const Walk& w) {
         w.pause(D);
         w.add(D);
     },
     {"A", "B", "C"},
     {"A", "B", "C"}},
};

class WalkChangeTest : public testsupport::EngineTest, public ::testing::WithParamInterface<WalkCase> {};

TEST_P(WalkChangeTest, CallsFollowTheChangesOfTheWalk) {
    const WalkCase& c = GetParam();
    int storage[4] = {};
    const void* targets[4] = {&storage[0], &storage[1], &storage[2], &storage[3]};
    Scheduler* s = director()->getScheduler();
    for (bool updates : {false, true}) {
        SCOPED_TRACE(updates ? "updates" : "timers");
        std::vector<std::string> log;
        Walk walk{s, targets, updates, &log};
        bool changed = false;
        auto first = [&](float) {
            log.push_back("A");
            if (changed) return;
            changed = true;
            c.change(walk);
        };
        if (updates)
            s->scheduleUpdate(targets[A], 0, false, first);
        else
            s->schedule(targets[A], "k", first, 0.f, engine::kRepeatForever, 0.f, false);
        walk.add(B);
        walk.add(C);
        s->update(0.1f);
        EXPECT_EQ(log, c.first);
        log.clear();
        s->update(0.1f);
        EXPECT_EQ(log, c.second);
        for (const void* t : targets) s->unscheduleAllForTarget(t);
        EXPECT_EQ(s->timerCount(), 0u);
        EXPECT_EQ(s->updateCount(), 0u);
        for (const void* t : targets) EXPECT_FALSE(s->isTargetPaused(t));
    }
}

INSTANTIATE_TEST_SUITE_P(Walk, WalkChangeTest, ::testing::ValuesIn(kWalkCases),
                         testsupport::caseNames(&WalkCase::name));

class StorageReuseTest : public testsupport::EngineTest {};

// Records let go of are taken by later targets, and the lists close their
// gaps after enough removals: what a target does to its old place never
// reaches the target that has it now.
TEST_F(StorageReuseTest, AFreedSchedulerRecordTakenByAnotherTargetIsNotReachedThroughTheOld) {
    Scheduler* s = director()->getScheduler();
    std::vector<int> storage(64);
    std::vector<std::string> log;
    auto logAs = [&log](std::string name) { return [&log, name](float) { log.push_back(name); }; };
    // Many targets come and go, so that records are reused and the timers
    // are compacted (seven of eight gone) while the survivors keep their
    // order.
    for (int i = 0; i < 64; ++i)
        s->schedule(&storage[i], "k", logAs("t" + std::to_string(i)), 0.f, engine::kRepeatForever, 0.f, false);
    for (int i = 0; i < 64; ++i)
        if (i % 8 != 0) s->unscheduleAllForTarget(&storage[i]);
    int late = 0;
    s->schedule(&late, "k", logAs("late"), 0.f, engine::kRepeatForever, 0.f, false);
    s->schedule(&late, "j", logAs("late-j"), 0.f, engine::kRepeatForever, 0.f, false);
    // Done to removed targets: reaches nobody.
    for (int i = 1; i < 64; i += 4) {
        s->pauseTarget(&storage[i]);
        s->unschedule(&storage[i], "k");
        s->resumeTarget(&storage[i]);
    }
    log.clear();
    s->update(0.1f);
    std::vector<std::string> expected;
    for (int i = 0; i < 64; i += 8) expected.push_back("t" + std::to_string(i));
    expected.push_back("late");
    expected.push_back("late-j");
    EXPECT_EQ(log, expected);
    s->unschedule(&late, "k");
    EXPECT_TRUE(s->isScheduled(&late, "j"));
    EXPECT_FALSE(s->isScheduled(&late, "k"));
    for (int i = 0; i < 64; i += 8) EXPECT_TRUE(s->isScheduled(&storage[i], "k")) << i;
    EXPECT_EQ(s->timerCount(), 9u);
}

// An action that counts its steps and may stop other targets' actions.
class Counter : public engine::ActionInterval {
public:
    explicit Counter(int* steps) : steps_(steps) { initWithDuration(1000.f); }
    void update(float) override {
        ++*steps_;
        if (onStep) onStep();
    }
    engine::ActionInterval* clone() const override { return new Counter(steps_); }
    engine::ActionInterval* reverse() const override { return clone(); }
    std::function<void()> onStep;

private:
    int* steps_;
};

TEST_F(StorageReuseTest, ActionsOfATargetStoppedByAnotherInTheFrameGetNoFurtherStep) {
    auto* scene = runScene();
    int steps[3] = {};
    Node* nodes[3];
    Counter* counters[3];
    for (int i = 0; i < 3; ++i) {
        nodes[i] = Node::create();
        scene->addChild(nodes[i]);
        counters[i] = new Counter(&steps[i]);
        nodes[i]->runAction(counters[i]);
        counters[i]->release();
    }
    pump(1);
    // The first stops the second and starts a new target; the second gets
    // no step, the new one starts with the next frame.
    auto* late = Node::create();
    scene->addChild(late);
    int lateSteps = 0;
    bool stopped = false;
    counters[0]->onStep = [&] {
        if (stopped) return;
        stopped = true;
        nodes[1]->stopAllActions();
        auto* c = new Counter(&lateSteps);
        late->runAction(c);
        c->release();
    };
    pump(1);
    EXPECT_EQ(steps[0], 2);
    EXPECT_EQ(steps[1], 1);
    EXPECT_EQ(steps[2], 2);
    EXPECT_EQ(lateSteps, 0);
    pump(1);
    EXPECT_EQ(steps[1], 1);
    EXPECT_EQ(lateSteps, 1);
    // The stopped target's old place was let go of: new actions for it get
    // their own, and stopping them leaves the others running.
    auto* again = new Counter(&steps[1]);
    nodes[1]->runAction(again);
    again->release();
    nodes[0]->stopAllActions();
    pump(1);
    EXPECT_EQ(steps[1], 2);
    EXPECT_EQ(nodes[0]->numberOfRunningActions(), 0u);
    EXPECT_EQ(nodes[1]->numberOfRunningActions(), 1u);
    EXPECT_EQ(nodes[2]->numberOfRunningActions(), 1u);
    EXPECT_EQ(late->numberOfRunningActions(), 1u);
    nodes[1]->stopAllActions();
    EXPECT_EQ(nodes[2]->numberOfRunningActions(), 1u);
    EXPECT_EQ(late->numberOfRunningActions(), 1u);
}

// A node made where a destroyed one lived (the allocator hands the place
// out again) starts with no timers, actions or pause of the old one.
TEST_F(StorageReuseTest, ANodeInADestroyedNodesPlaceStartsWithNothing) {
    auto* scene = runScene();
    int fired = 0;
    int steps = 0;
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        auto* n = new Node();
        scene->addChild(n);
        EXPECT_EQ(n->numberOfRunningActions(), 0u);
        EXPECT_FALSE(n->isScheduledKeyed("k"));
        EXPECT_FALSE(director()->getScheduler()->isTargetPaused(n));
        n->scheduleKeyed("k", [&fired](float) { ++fired; });
        auto* c = new Counter(&steps);
        n->runAction(c);
        c->release();
        pump(1);
        n->removeFromParent();
        // Paused after its clean-up: the scheduler keeps the pause alone.
        n->pauseSchedulerAndActions();
        n->release();
    }
    EXPECT_EQ(fired, 20);
    EXPECT_EQ(steps, 20);
    EXPECT_EQ(director()->getScheduler()->timerCount(), 0u);
}

}  // namespace
