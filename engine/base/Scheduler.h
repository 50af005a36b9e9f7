// The scheduler: per-frame updates ordered by priority, and keyed timers with
// an interval, a repeat count and a delay. Targets can be paused and resumed.
//
// Timer rule: a timer accumulates frame time from the frame after it was
// scheduled; it fires when the accumulated time reaches its delay (first
// firing) or interval, at most once per frame, and keeps the remainder, so a
// 1.0 s timer pumped by 0.3 s frames fires at 1.2 s, 2.1 s, 3.0 s. The callback
// receives the time since the previous firing. Interval 0 fires every frame.
//
// Costs: every target has its own record (its update, its timers, its pause
// state), so scheduling, unscheduling, pausing and resuming cost the target's
// own entries, whatever else is scheduled. A node keeps the place of its
// record; other targets are found through a flat index of their addresses.
// Nodes go into an index of their own only once some target is looked up by
// its address alone (a node may be named so), so that a scene of many nodes
// coming and going does not write an index all over memory for each. A frame
// walks plain arrays in order. Entries removed while a frame runs are only
// marked; their functions are let go of once the frame is over.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/ChunkedVector.h"
#include "engine/base/KeyTable.h"
#include "engine/base/PointerIndex.h"

namespace engine {

class Node;

class Scheduler {
public:
    using Function = std::function<void(float)>;
    // What a schedule belongs to: any object, named by its address; a node
    // is known as one, as it keeps the place of its record.
    struct Target {
        Target(const void* p) : ptr(p) {}
        Target(const Node* n) : ptr(n), node(n) {}
        const void* ptr;
        const Node* node = nullptr;
    };

    Scheduler();
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // Per-frame update: lower priority values run first; equal priorities run
    // in the order they were scheduled. One update per target.
    void scheduleUpdate(Target target, int priority, bool paused, Function fn);
    void unscheduleUpdate(Target target);
    bool hasUpdate(Target target) const;

    // Keyed timer. `repeat` counts repetitions after the first firing
    // (0 = once); kRepeatForever repeats forever. Scheduling an existing key
    // of the same target replaces its interval and function.
    void schedule(Target target, const std::string& key, Function fn, float interval, unsigned repeat, float delay,
                  bool paused);
    void unschedule(Target target, const std::string& key);
    bool isScheduled(Target target, const std::string& key) const;
    void unscheduleAllForTarget(Target target);
    void unscheduleAll();

    void pauseTarget(Target target);
    void resumeTarget(Target target);
    bool isTargetPaused(Target target) const;

    void setTimeScale(float s) { timeScale_ = s; }
    float getTimeScale() const { return timeScale_; }

    // Runs one frame: updates by priority, then timers in the order scheduled.
    void update(float dt);

    // For walks over many nodes that pause or take off their schedules:
    // asks for a node's record ahead (stage 0), a few nodes later, when the
    // record has arrived, for its first timer (stage 1), and a few nodes
    // later again for the timer chained after it (stage 2).
    void prefetchFor(const Node* node, int stage) const;

    size_t timerCount() const { return liveTimers_; }
    // Targets with a per-frame update.
    size_t updateCount() const { return liveUpdates_; }

private:
    static constexpr uint32_t kNone = 0xffffffffu;
    // Flags of an update or a timer.
    enum : uint8_t { kPaused = 1, kDead = 2, kForever = 4, kDelayPending = 8, kRunning = 16, kReplaced = 32 };
    // What an update and a timer share: the function, which may be replaced
    // while it runs (the new one is used from its next call). A function is
    // called where it is kept; functions are never moved while a frame runs.
    struct CallRef {
        Function& fn;
        uint8_t& flags;
    };
    void replace(CallRef call, Function f);
    // Runs the function of the entry that `get` finds (before and after
    // the call, as the call may move it).
    template <class Get>
    void invoke(Get get, float dt);
    struct UpdateEntry {
        Function fn;
        long seq = 0;
        uint32_t record = 0;  // the target's record while not dead
        int priority = 0;
        uint8_t flags = 0;
        CallRef call() { return {fn, flags}; }
    };
    // A timer is kept in four parallel lists, all in the order scheduled:
    // what every frame reads and writes (its clock) side by side, what a
    // firing reads (its interval, repetitions and target), its
    // function, read when it fires, and its key and place among its
    // target's timers, read when it is looked up.
    struct TimerClock {
        float elapsed = 0.f;     // towards the next firing, remainder kept
        float sinceFired = 0.f;  // frame time since the previous firing
        float threshold = 0.f;   // the delay while it is pending, else the interval
        uint8_t flags = 0;
    };
    struct TimerState {
        float interval = 0.f;
        uint32_t remaining = 0;  // firings left when not forever
        uint32_t record = 0;     // the target's record while not dead
    };
    struct TimerBody {
        uint32_t key = KeyTable::kNone;  // its number in keys_
        uint32_t next = kNone;           // the target's next timer in the order scheduled
    };
    struct TargetRecord {
        const void* target = nullptr;
        UpdateEntry* update = nullptr;
        uint32_t firstTimer = kNone;  // the target's live timers, chained in the order scheduled
        uint32_t lastTimer = kNone;
        bool paused = false;
        bool unnamed = false;          // made for a target not known as a node
        mutable bool waiting = false;  // a node's record, in unindexedNodes_
    };
    uint32_t findRecord(Target target) const;
    // Puts the nodes' records made since the last lookup by address into
    // the nodes' index.
    void indexNodes() const;
    uint32_t recordFor(Target target);
    void dropIfEmpty(uint32_t record);
    uint32_t findTimer(uint32_t record, uint32_t key) const;
    void kill(UpdateEntry* u);
    // `record` is the timer's target's.
    void killTimer(uint32_t timer, uint32_t record);
    void setTimersPaused(uint32_t record, bool paused);
    // Lets go of what was removed, once no frame is running; `frameOver`
    // when a frame has just ended.
    void purge(bool frameOver = false);
    void compactTimers();

    // Updates in the order they run. A removed update lets go of its function
    // at once; its husk stays until the list closes its gaps (see Gaps.h).
    struct Run {
        std::vector<UpdateEntry*> entries;
        size_t husks = 0;
    };
    // Where updates live; husks are reused.
    std::deque<UpdateEntry> updateStore_;
    std::vector<UpdateEntry*> spareUpdates_;
    std::map<int, Run> updates_;  // by priority, each in the order scheduled

    // Timers in the order scheduled. A removed timer stays in place, marked,
    // until the list closes its gaps (see Gaps.h).
    std::vector<TimerClock> clocks_;
    std::vector<TimerState> states_;
    ChunkedVector<Function> functions_;  // timers added by a call do not move the one running
    std::vector<TimerBody> bodies_;
    KeyTable keys_;  // the timers' keys, each kept once
    size_t timerHusks_ = 0;

    // Records of targets, reused once free.
    std::vector<TargetRecord> records_;
    std::vector<uint32_t> freeRecords_;
    // Records of targets not known as nodes, by address: while there are
    // none, a node whose record is not where it says has none.
    PointerIndex unnamedIndex_;
    // Nodes' records by address, for lookups by address alone. An entry
    // outlives its record (a lookup checks that the record it finds is
    // still the address's); records made since the last such lookup wait
    // in the list (a record let go of may still be there, and again for
    // the target that took it).
    mutable PointerIndex nodeIndex_;
    mutable std::vector<uint32_t> unindexedNodes_;

    std::vector<UpdateEntry*> deadUpdates_;  // removed, function not yet let go
    std::vector<uint32_t> deadTimers_;
    std::vector<Function> spareFunctions_;  // room for the functions a purge lets go of
    std::vector<uint32_t> movedTimers_;     // room for the new places of a compaction
    // Functions replaced while they run, by where they are kept, with what
    // takes their place once the call returns.
    std::vector<std::pair<Function*, Function>> replacements_;
    size_t liveTimers_ = 0;
    size_t liveUpdates_ = 0;
    long seq_ = 0;
    float timeScale_ = 1.f;
    bool updating_ = false;
};

}  // namespace engine
