// The scheduler, the action manager and a node's children against plain
// models of what they should hold: long seeded runs of mixed changes, each
// followed by a comparison, and the walks that change what they walk.
#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "support/EngineFixture.h"

namespace {

using engine::Node;

// Makes the same random changes to an engine object and to a few plain containers, and compares
// the two after each step. The fixture supplies the random numbers; each long test picks an
// operation, applies it to both sides, and then asks the engine for its counts, look-ups and order
// of calls. The model has to be changed in the same branch as the engine, or every later
// comparison is off. Shorter tests in between cover changes made during a walk or from inside a
// running callback.
class BookkeepingTest : public testsupport::EngineTest {
protected:
    // The fixed seed gives the same sequence on every run, so a failing step number can be reached
    // again. Adding or removing a pick() call shifts all the choices after it.
    std::mt19937 rng_{20240611};
    // Gives 0 to n - 1, so pick(4) - 1 ranges from -1 to 2. n must be positive: zero would divide
    // by zero, which is why callers check for an empty model first.
    int pick(int n) { return static_cast<int>(rng_() % static_cast<unsigned>(n)); }
};

// ---------------------------------------------------------------- children

struct ChildModel {
    // Not owned: the parent keeps the node alive, so a row must leave the model when its node is
    // removed.
    Node* node;
    int z;
    // Decides between children of equal z; a larger number means added or reordered later.
    long order;
};

std::vector<Node*> nodesOf(const std::vector<ChildModel>& model) {
    std::vector<Node*> out;
    for (const auto& m : model) out.push_back(m.node);
    return out;
}

// Keeps the model sorted by z, then by order. With (z 0, order 1) and (z 1, order 2) present,
// inserting (0, 3) puts it between them: behind its equals in z, ahead of the higher one.
void insertSorted(std::vector<ChildModel>& model, ChildModel m) {
    auto at = std::upper_bound(model.begin(), model.end(), m, [](const ChildModel& a, const ChildModel& b) {
        return a.z < b.z || (a.z == b.z && a.order < b.order);
    });
    model.insert(at, m);
}

TEST_F(BookkeepingTest, ChildrenFollowAPlainOrderedListThroughAnyMixOfChanges) {
    auto* scene = runScene();
    auto* parent = Node::create();
    scene->addChild(parent);
    std::vector<ChildModel> model;
    long order = 0;
    int nextTag = 1;
    const std::vector<Node*>* held = nullptr;  // a list lent out in this frame
    for (int step = 0; step < 6000; ++step) {
        SCOPED_TRACE(step);
        int op = pick(100);
        // An empty model always leads to an add, so the branches that pick an existing child never
        // call pick(0).
        if (op < 40 || model.empty()) {
            auto* n = Node::create();
            int z = pick(4) - 1;
            // Tags are never used twice in this test, so a look-up by tag can only mean one child.
            parent->addChild(n, z, nextTag++);
            insertSorted(model, {n, z, ++order});
        } else if (op < 75) {
            size_t i = static_cast<size_t>(pick(static_cast<int>(model.size())));
            Node* n = model[i].node;
            // The row goes first, while n is still alive; the removal below may free the node,
            // after which the pointer must not be used.
            model.erase(model.begin() + static_cast<long>(i));
            if (pick(2))
                n->removeFromParent();
            else
                parent->removeChildByTag(n->getTag());
        } else if (op < 80) {
            size_t i = static_cast<size_t>(pick(static_cast<int>(model.size())));
            ChildModel m = model[i];
            model.erase(model.begin() + static_cast<long>(i));
            m.z = pick(4) - 1;
            // A reordered child gets a new number even when its z stays the same, so it moves
            // behind all siblings of that z.
            m.order = ++order;
            parent->reorderChild(m.node, m.z);
            insertSorted(model, m);
        } else if (op < 90) {
            // Keeps the address of the parent's own list, not a copy. Changes made later in the
            // same frame must show through it.
            held = &parent->getChildren();
        } else if (op < 98) {
            pump(1);
            held = nullptr;  // lent in an earlier frame: no longer kept in step
        } else {
            parent->removeAllChildren();
            model.clear();
        }
        ASSERT_EQ(parent->getChildrenCount(), model.size());
        // Checked after every step while a list is held, so the first change that fails to reach
        // it is reported at its own step.
        if (held) {
            ASSERT_EQ(*held, nodesOf(model)) << "a list lent out in this frame fell behind";
        }
        // Look-up by tag and the link to the parent are checked on one random child per step.
        if (!model.empty()) {
            Node* n = model[static_cast<size_t>(pick(static_cast<int>(model.size())))].node;
            ASSERT_EQ(parent->getChildByTag(n->getTag()), n);
            ASSERT_EQ(n->getParent(), parent);
        }
        // The full order is read only now and then. Asking at each step would keep a list lent out
        // all the time, and changes made while none is lent would go untested.
        if (step % 50 == 0) {
            ASSERT_EQ(parent->getChildren(), nodesOf(model));
            held = nullptr;  // asked for again: lent, but not tracked here
        }
    }
    EXPECT_EQ(parent->getChildren(), nodesOf(model));
}

TEST_F(BookkeepingTest, AWalkOverTheChildrenSeesSiblingsRemovedOnTheWay) {
    auto* scene = runScene();
    auto* parent = Node::create();
    scene->addChild(parent);
    for (int i = 0; i < 200; ++i) parent->addChild(Node::create(), 0, i);
    // Lets a frame pass, so the walk starts on a list that is not being changed by the adds above.
    pump(1);
    // Every child removes the one after it: a removed sibling (freed at once,
    // nothing else holds it) must never be reached.
    std::vector<int> reached;
    // A reference to the live list, with its size read again on each turn. After child 0 removes
    // child 1, index 1 holds child 2, so the walk goes 0, 2, 4 and so on.
    const auto& kids = parent->getChildren();
    for (size_t i = 0; i < kids.size(); ++i) {
        reached.push_back(kids[i]->getTag());
        // The bound matters for the last child reached, which may have no successor. Here 198
        // removes 199 and the walk ends with 100 children left.
        if (i + 1 < kids.size()) kids[i + 1]->removeFromParent();
    }
    std::vector<int> even;
    for (int i = 0; i < 200; i += 2) even.push_back(i);
    EXPECT_EQ(reached, even);
    EXPECT_EQ(parent->getChildrenCount(), 100u);
}

// ---------------------------------------------------------------- scheduler

TEST_F(BookkeepingTest, SchedulerFollowsAPlainModelOfTargetsTimersAndUpdates) {
    engine::Scheduler* sched = director()->getScheduler();
    constexpr int kTargets = 40;
    // The scheduler is given only the addresses of these numbers, as identities for its targets;
    // their values are not used.
    int targets[kTargets] = {};
    const char* const keys[] = {"a", "b", "c"};
    struct Timer {
        long seq;
    };
    std::map<std::pair<int, int>, Timer> timers;  // (target, key) -> when scheduled
    struct Update {
        int priority;
        long seq;
    };
    // By target, as each has at most one update function.
    std::map<int, Update> updates;
    std::set<int> paused;
    long seq = 0;
    std::vector<std::string> log;

    for (int step = 0; step < 5000; ++step) {
        SCOPED_TRACE(step);
        int op = pick(100);
        int t = pick(kTargets);
        int k = pick(3);
        if (op < 25) {
            // The logged name joins target and key, so target 3 with key "b" logs "3b" and each
            // entry points to one timer.
            std::string name = std::to_string(t) + keys[k];
            sched->schedule(
                &targets[t], keys[k], [&log, name](float) { log.push_back(name); }, 0.f, engine::kRepeatForever, 0.f,
                false);
            // Scheduling a key again replaces the function but keeps the timer's place in the
            // order, so the model does not renew its number.
            if (!timers.count({t, k})) timers[{t, k}] = Timer{++seq};
        } else if (op < 35) {
            sched->unschedule(&targets[t], keys[k]);
            timers.erase({t, k});
        } else if (op < 45) {
            int priority = pick(3) - 1;
            std::string name = "u" + std::to_string(t);
            sched->scheduleUpdate(&targets[t], priority, false, [&log, name](float) { log.push_back(name); });
            auto it = updates.find(t);
            // An update scheduled again with the same priority keeps its age; a changed priority
            // puts it behind the others of its new priority.
            if (it == updates.end() || it->second.priority != priority) updates[t] = Update{priority, ++seq};
        } else if (op < 50) {
            sched->unscheduleUpdate(&targets[t]);
            updates.erase(t);
        } else if (op < 55) {
            // Clears the pause along with the timers and the update. Unscheduling them one at a
            // time leaves the pause in place, even when nothing is left.
            sched->unscheduleAllForTarget(&targets[t]);
            for (int key = 0; key < 3; ++key) timers.erase({t, key});
            updates.erase(t);
            paused.erase(t);
        } else if (op < 65) {
            // The pause is kept for a target that has nothing scheduled, and it holds back
            // whatever is scheduled later until a resume.
            sched->pauseTarget(&targets[t]);
            paused.insert(t);
        } else if (op < 75) {
            sched->resumeTarget(&targets[t]);
            paused.erase(t);
        } else {
            // One frame: updates by priority then age, then timers by age,
            // each only when its target is not paused.
            std::vector<std::pair<std::pair<int, long>, std::string>> expectUpdates;
            // The map goes by target number, which is not the order of the calls, so the entries
            // are collected with priority and age and sorted below.
            for (const auto& [target, u] : updates)
                if (!paused.count(target)) expectUpdates.push_back({{u.priority, u.seq}, "u" + std::to_string(target)});
            std::sort(expectUpdates.begin(), expectUpdates.end());
            std::vector<std::pair<long, std::string>> expectTimers;
            for (const auto& [id, timer] : timers)
                if (!paused.count(id.first))
                    expectTimers.push_back({timer.seq, std::to_string(id.first) + keys[id.second]});
            std::sort(expectTimers.begin(), expectTimers.end());
            // All updates run before the first timer, whatever their ages.
            std::vector<std::string> expected;
            for (const auto& e : expectUpdates) expected.push_back(e.second);
            for (const auto& e : expectTimers) expected.push_back(e.second);
            // Emptied right before the frame, so that the comparison sees this frame's calls alone
            // and catches extra ones too.
            log.clear();
            sched->update(0.1f);
            ASSERT_EQ(log, expected);
        }
        // The count covers all targets, while the queries below look only at the one this step
        // picked. A change that hit a wrong target shows in the count or in a later frame's log.
        ASSERT_EQ(sched->timerCount(), timers.size());
        ASSERT_EQ(sched->isTargetPaused(&targets[t]), paused.count(t) > 0);
        ASSERT_EQ(sched->hasUpdate(&targets[t]), updates.count(t) > 0);
        for (int key = 0; key < 3; ++key)
            ASSERT_EQ(sched->isScheduled(&targets[t], keys[key]), timers.count({t, key}) > 0);
    }
}

TEST_F(BookkeepingTest, AFunctionReplacedFromInsideItselfFinishesItsCall) {
    engine::Scheduler* sched = director()->getScheduler();
    int target = 0;
    std::vector<std::string> log;
    // Each function owns a text on the heap and reads it after replacing
    // itself: the call must still own it.
    std::function<void(float)> second = [&log](float) { log.push_back("second"); };
    // Long enough that common string implementations keep it on the heap, so reading it after its
    // function was destroyed would touch freed memory.
    std::string firstText(64, 'f');
    sched->schedule(
        &target, "k",
        [&, firstText](float) {
            // Replaces the timer whose function is running. The captured firstText is read on the
            // next line, so the old function must live until its call returns.
            sched->schedule(&target, "k", second, 0.f, engine::kRepeatForever, 0.f, false);
            log.push_back(firstText.substr(0, 1));
        },
        0.f, engine::kRepeatForever, 0.f, false);
    std::string updateText(64, 'u');
    sched->scheduleUpdate(&target, 0, false, [&, updateText](float) {
        sched->scheduleUpdate(&target, 0, false, [&log](float) { log.push_back("update2"); });
        log.push_back(updateText.substr(0, 1));
    });
    // The first frame runs both old functions, the update ahead of the timer; their replacements
    // wait for the second frame. This gives u, f, update2, second.
    sched->update(0.1f);
    sched->update(0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"u", "f", "update2", "second"}));
}

// A timer's function schedules many timers from inside its call, then reads
// what it holds (small enough to be kept inside the function object itself):
// functions are called where they are kept, so that place must not move.
TEST_F(BookkeepingTest, AFunctionThatSchedulesManyTimersStillHoldsItsOwnValues) {
    struct Context {
        engine::Scheduler* sched;
        // Enough targets that storage growing with the number of timers would have to grow
        // repeatedly during the one call.
        std::vector<int> targets = std::vector<int>(20000);
        std::vector<int> seen;
    } context;
    context.sched = director()->getScheduler();
    int self = 0;
    int mark = 7;
    // A pointer and a number: kept inside the function object.
    context.sched->schedule(
        &self, "grow",
        [c = &context, mark](float) {
            // Adds all the timers while this function is still running, then reads mark. If the
            // function object had been moved or freed on the way, the value read would no longer
            // be reliable.
            for (int& t : c->targets)
                c->sched->schedule(
                    &t, "k", [](float) {}, 0.f, engine::kRepeatForever, 0.f, false);
            c->seen.push_back(mark);
        },
        0.f, 0, 0.f, false);
    context.sched->update(0.1f);
    EXPECT_EQ(context.seen, std::vector<int>{7});
    // The growing timer was scheduled with no repeats and is gone after its one call, so only the
    // 20000 new ones remain.
    EXPECT_EQ(context.sched->timerCount(), context.targets.size());
    // The scheduler outlives context, so the timers must go before the numbers whose addresses
    // identify them do.
    for (int& t : context.targets) context.sched->unscheduleAllForTarget(&t);
}

// ---------------------------------------------------------------- actions

// An action that logs its id at every step and can end after some steps.
class Probe : public engine::Action {
public:
    // The log and the counter belong to the test and must outlive the probe. The counter rises
    // here and falls in the destructor, so it tells how many probes exist at any moment.
    Probe(int id, int steps, std::vector<int>* log, int* alive) : id_(id), steps_(steps), log_(log), alive_(alive) {
        ++*alive_;
    }
    ~Probe() override { --*alive_; }
    void step(float) override {
        ++done_;
        log_->push_back(id_);
        if (onStep) onStep();
    }
    // With steps_ at zero the probe never ends by itself; otherwise it is done once it has been
    // stepped that many times.
    bool isDone() const override { return steps_ > 0 && done_ >= steps_; }
    // The copy starts its step count from zero and is counted as alive by the constructor.
    engine::Action* clone() const override { return new Probe(id_, steps_, log_, alive_); }
    std::function<void()> onStep;

private:
    int id_;
    int steps_;
    int done_ = 0;
    std::vector<int>* log_;
    int* alive_;
};

TEST_F(BookkeepingTest, ActionManagerFollowsAPlainModelOfTargetsAndTheirActions) {
    auto* scene = runScene();
    constexpr int kNodes = 12;
    std::vector<Node*> nodes;
    for (int i = 0; i < kNodes; ++i) {
        nodes.push_back(Node::create());
        scene->addChild(nodes.back());
    }
    std::vector<int> log;
    int alive = 0;
    struct Running {
        // Not owned: the action manager holds the only reference, so the row must be erased when
        // the action stops, or the pointer dangles.
        Probe* probe;
        int id;
        int tag;
        int stepsLeft;  // -1: forever
    };
    std::vector<std::vector<Running>> model(kNodes);
    std::vector<int> order;  // targets in the order they got their first action
    std::set<int> paused;
    int nextId = 0;
    // Takes a target out of the order once its last action is gone. If it gets an action later, it
    // joins at the end, not in its old place. Needed after each kind of removal.
    auto dropIfIdle = [&](int n) {
        if (model[n].empty()) order.erase(std::remove(order.begin(), order.end(), n), order.end());
    };

    for (int step = 0; step < 5000; ++step) {
        SCOPED_TRACE(step);
        int op = pick(100);
        int n = pick(kNodes);
        if (op < 35) {
            // About one probe in four ends after one to three steps; the rest get zero and run
            // until stopped.
            int steps = pick(4) == 0 ? 1 + pick(3) : 0;
            auto* probe = new Probe(++nextId, steps, &log, &alive);
            int tag = pick(3);
            probe->setTag(tag);
            // Has to be tested before the new row is added, as only a target's first action gives
            // it a place in the order.
            if (model[n].empty()) order.push_back(n);
            nodes[n]->runAction(probe);
            probe->release();  // the manager holds it alone
            model[n].push_back({probe, nextId, tag, steps > 0 ? steps : -1});
        } else if (op < 55 && !model[n].empty()) {
            size_t i = static_cast<size_t>(pick(static_cast<int>(model[n].size())));
            nodes[n]->stopAction(model[n][i].probe);
            model[n].erase(model[n].begin() + static_cast<long>(i));
            dropIfIdle(n);
        } else if (op < 62) {
            int tag = pick(3);
            nodes[n]->stopActionByTag(tag);
            // Only the first action with the tag is stopped, in the order they were started;
            // others with the same tag go on.
            auto it = std::find_if(model[n].begin(), model[n].end(), [tag](const Running& r) { return r.tag == tag; });
            if (it != model[n].end()) model[n].erase(it);
            dropIfIdle(n);
        } else if (op < 65) {
            nodes[n]->stopAllActions();
            model[n].clear();
            dropIfIdle(n);
        } else if (op < 72) {
            director()->getActionManager()->pauseTarget(nodes[n]);
            // Pausing a target without actions leaves no trace, unlike in the scheduler, so
            // actions started on it later run at once.
            if (!model[n].empty()) paused.insert(n);
        } else if (op < 80) {
            director()->getActionManager()->resumeTarget(nodes[n]);
            paused.erase(n);
        } else {
            std::vector<int> expected;
            // Targets come in the order of their first action, and the actions of each in the
            // order they were added.
            for (int target : order) {
                if (paused.count(target)) continue;
                for (auto& r : model[target]) expected.push_back(r.id);
            }
            log.clear();
            pump(1);
            ASSERT_EQ(log, expected);
            // Actions that took their last step ended and are gone.
            for (int target : std::vector<int>(order)) {
                // A paused target was not stepped, so its remaining steps must not be counted
                // down.
                if (paused.count(target)) continue;
                auto& list = model[target];
                for (auto& r : list)
                    if (r.stepsLeft > 0) --r.stepsLeft;
                // Only limited actions can reach zero; the -1 of the endless ones is left alone by
                // the countdown.
                list.erase(std::remove_if(list.begin(), list.end(), [](const Running& r) { return r.stepsLeft == 0; }),
                           list.end());
                // May erase from order, which is why the loop walks a copy of it.
                dropIfIdle(target);
            }
        }
        // A target without actions has no record, so its pause is forgotten.
        for (int target = 0; target < kNodes; ++target)
            if (model[target].empty()) paused.erase(target);
        size_t total = 0;
        for (int target = 0; target < kNodes; ++target) {
            total += model[target].size();
            ASSERT_EQ(nodes[target]->numberOfRunningActions(), model[target].size());
            for (int tag = 0; tag < 3; ++tag) {
                auto it = std::find_if(model[target].begin(), model[target].end(),
                                       [tag](const Running& r) { return r.tag == tag; });
                // With several actions under one tag the earliest still running must be found;
                // with none, a null pointer.
                ASSERT_EQ(nodes[target]->getActionByTag(tag), it == model[target].end() ? nullptr : it->probe);
            }
        }
        // Ties the objects in memory to the model: a larger number means a stopped action is still
        // held somewhere, a smaller one that a running action was destroyed.
        ASSERT_EQ(static_cast<size_t>(alive), total) << "a stopped action was not freed, or a running one was";
    }
}

}  // namespace
