// The scheduler: per-frame updates ordered by priority, and keyed timers with
// an interval, a repeat count and a delay. Targets can be paused and resumed.
//
// Timer rule: a timer accumulates frame time from the frame after it was
// scheduled; it fires when the accumulated time reaches its delay (first
// firing) or interval, at most once per frame, and keeps the remainder, so a
// 1.0 s timer pumped by 0.3 s frames fires at 1.2 s, 2.1 s, 3.0 s. The callback
// receives the time since the previous firing. Interval 0 fires every frame.
#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>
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

    size_t timerCount() const;
    // Targets with a per-frame update.
    size_t updateCount() const;

private:
    struct UpdateEntry {
        const void* target;
        int priority;
        long seq;
        bool paused;
        bool dead = false;
        Function fn;
    };
    struct Timer {
        const void* target;
        std::string key;
        Function fn;
        float interval;
        bool forever;
        unsigned remaining;  // firings left when not forever
        float delay;
        bool delayPending;
        bool paused;
        bool dead = false;
        float elapsed = 0.f;     // towards the next firing, remainder kept
        float sinceFired = 0.f;  // frame time since the previous firing
    };
    std::vector<std::shared_ptr<UpdateEntry>> updates_;
    std::vector<std::shared_ptr<Timer>> timers_;
    std::set<const void*> pausedTargets_;
    long seq_ = 0;
    float timeScale_ = 1.f;
    bool updating_ = false;
    void purgeDead();
};

}  // namespace engine
