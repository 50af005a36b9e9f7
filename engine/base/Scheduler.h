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
// own entries, whatever else is scheduled. A frame walks plain lists. Entries
// removed while a frame runs are only marked; their functions are let go of
// once the frame is over.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace engine {

class Scheduler {
public:
    using Function = std::function<void(float)>;

    Scheduler();
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // Per-frame update: lower priority values run first; equal priorities run
    // in the order they were scheduled. One update per target.
    void scheduleUpdate(const void* target, int priority, bool paused, Function fn);
    void unscheduleUpdate(const void* target);
    bool hasUpdate(const void* target) const;

    // Keyed timer. `repeat` counts repetitions after the first firing
    // (0 = once); kRepeatForever repeats forever. Scheduling an existing key
    // of the same target replaces its interval and function.
    void schedule(const void* target, const std::string& key, Function fn, float interval, unsigned repeat,
                  float delay, bool paused);
    void unschedule(const void* target, const std::string& key);
    bool isScheduled(const void* target, const std::string& key) const;
    void unscheduleAllForTarget(const void* target);
    void unscheduleAll();

    void pauseTarget(const void* target);
    void resumeTarget(const void* target);
    bool isTargetPaused(const void* target) const;

    void setTimeScale(float s) { timeScale_ = s; }
    float getTimeScale() const { return timeScale_; }

    // Runs one frame: updates by priority, then timers in the order scheduled.
    void update(float dt);

    size_t timerCount() const { return liveTimers_; }
    // Targets with a per-frame update.
    size_t updateCount() const { return liveUpdates_; }

private:
    // What an update and a timer share: the function, which may be replaced
    // while it runs (the new one is used from its next call).
    struct Entry {
        const void* target = nullptr;
        long seq = 0;
        bool paused = false;
        bool dead = false;
        bool running = false;
        Function fn;
        Function replacement;
        void run(float dt);
        void replace(Function f);
    };
    struct UpdateEntry : Entry {
        int priority = 0;
    };
    struct Timer : Entry {
        std::string key;
        float interval = 0.f;
        bool forever = false;
        unsigned remaining = 0;  // firings left when not forever
        float delay = 0.f;
        bool delayPending = false;
        float elapsed = 0.f;     // towards the next firing, remainder kept
        float sinceFired = 0.f;  // frame time since the previous firing
    };
    struct TargetRecord {
        UpdateEntry* update = nullptr;
        std::vector<Timer*> timers;  // live ones, in the order scheduled
        bool paused = false;
    };
    TargetRecord* record(const void* target);
    const TargetRecord* record(const void* target) const;
    void dropIfEmpty(const void* target);
    void kill(UpdateEntry* u);
    void kill(Timer* t);
    // Lets go of what was removed, once no frame is running.
    void purge();

    // Entries in the order they run. A removed entry lets go of its function
    // at once; its husk stays until husks make up half of its list.
    template <class E>
    struct Run {
        std::vector<E*> entries;
        size_t husks = 0;
    };
    // Where entries live: side by side in the order they were made, so a
    // frame's walk reads memory in sequence; husks are reused.
    template <class E>
    struct Pool {
        std::deque<E> store;
        std::vector<E*> spare;
        E* make();
        void recycle(E* e);
    };
    Pool<UpdateEntry> updatePool_;
    Pool<Timer> timerPool_;
    template <class E>
    static void dropHusks(Run<E>& run, Pool<E>& pool);
    std::map<int, Run<UpdateEntry>> updates_;  // by priority, each in the order scheduled
    Run<Timer> timers_;                        // in the order scheduled
    std::unordered_map<const void*, TargetRecord> targets_;
    std::vector<UpdateEntry*> deadUpdates_;  // removed, function not yet let go
    std::vector<Timer*> deadTimers_;
    size_t liveTimers_ = 0;
    size_t liveUpdates_ = 0;
    long seq_ = 0;
    float timeScale_ = 1.f;
    bool updating_ = false;
};

}  // namespace engine
