#include "engine/base/Scheduler.h"

#include <algorithm>
#include <cmath>

#include "engine/nodes/Node.h"

namespace engine {

Scheduler::Scheduler() = default;
Scheduler::~Scheduler() = default;

void Scheduler::scheduleUpdate(const void* target, int priority, bool paused, Function fn) {
    for (auto& u : updates_) {
        if (u->target == target && !u->dead) {
            // Already scheduled: only the priority and function change.
            if (u->priority == priority) {
                u->fn = std::move(fn);
                return;
            }
            u->dead = true;
            break;
        }
    }
    auto e = std::make_shared<UpdateEntry>();
    e->target = target;
    e->priority = priority;
    e->seq = ++seq_;
    e->paused = paused || pausedTargets_.count(target) > 0;
    e->fn = std::move(fn);
    auto pos = std::upper_bound(updates_.begin(), updates_.end(), e, [](const auto& a, const auto& b) {
        return a->priority < b->priority || (a->priority == b->priority && a->seq < b->seq);
    });
    updates_.insert(pos, e);
}

void Scheduler::unscheduleUpdate(const void* target) {
    for (auto& u : updates_)
        if (u->target == target) u->dead = true;
    if (!updating_) purgeDead();
}

bool Scheduler::hasUpdate(const void* target) const {
    for (auto& u : updates_)
        if (u->target == target && !u->dead) return true;
    return false;
}

void Scheduler::schedule(const void* target, const std::string& key, Function fn, float interval, unsigned repeat,
                         float delay, bool paused) {
    for (auto& t : timers_) {
        if (t->target == target && t->key == key && !t->dead) {
            t->interval = interval;
            t->fn = std::move(fn);
            return;
        }
    }
    auto t = std::make_shared<Timer>();
    t->target = target;
    t->key = key;
    t->fn = std::move(fn);
    t->interval = interval < 0.f ? 0.f : interval;
    t->forever = repeat == kRepeatForever;
    t->remaining = t->forever ? 0 : repeat + 1;
    t->delay = delay;
    t->delayPending = delay > 0.f;
    t->paused = paused || pausedTargets_.count(target) > 0;
    timers_.push_back(t);
}

void Scheduler::unschedule(const void* target, const std::string& key) {
    for (auto& t : timers_)
        if (t->target == target && t->key == key) t->dead = true;
    if (!updating_) purgeDead();
}

bool Scheduler::isScheduled(const void* target, const std::string& key) const {
    for (auto& t : timers_)
        if (t->target == target && t->key == key && !t->dead) return true;
    return false;
}

void Scheduler::unscheduleAllForTarget(const void* target) {
    for (auto& t : timers_)
        if (t->target == target) t->dead = true;
    for (auto& u : updates_)
        if (u->target == target) u->dead = true;
    pausedTargets_.erase(target);
    if (!updating_) purgeDead();
}

void Scheduler::unscheduleAll() {
    for (auto& t : timers_) t->dead = true;
    for (auto& u : updates_) u->dead = true;
    pausedTargets_.clear();
    if (!updating_) purgeDead();
}

void Scheduler::pauseTarget(const void* target) {
    pausedTargets_.insert(target);
    for (auto& t : timers_)
        if (t->target == target) t->paused = true;
    for (auto& u : updates_)
        if (u->target == target) u->paused = true;
}

void Scheduler::resumeTarget(const void* target) {
    pausedTargets_.erase(target);
    for (auto& t : timers_)
        if (t->target == target) t->paused = false;
    for (auto& u : updates_)
        if (u->target == target) u->paused = false;
}

bool Scheduler::isTargetPaused(const void* target) const { return pausedTargets_.count(target) > 0; }

size_t Scheduler::timerCount() const {
    size_t n = 0;
    for (auto& t : timers_)
        if (!t->dead) ++n;
    return n;
}

size_t Scheduler::updateCount() const {
    size_t n = 0;
    for (auto& u : updates_)
        if (!u->dead) ++n;
    return n;
}

void Scheduler::purgeDead() {
    // Keep the removed entries alive until both lists are consistent: their
    // functions may hold the last reference to a node whose destructor
    // unschedules itself here.
    std::vector<std::shared_ptr<UpdateEntry>> deadUpdates;
    std::vector<std::shared_ptr<Timer>> deadTimers;
    for (auto it = updates_.begin(); it != updates_.end();) {
        if ((*it)->dead) {
            deadUpdates.push_back(std::move(*it));
            it = updates_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = timers_.begin(); it != timers_.end();) {
        if ((*it)->dead) {
            deadTimers.push_back(std::move(*it));
            it = timers_.erase(it);
        } else {
            ++it;
        }
    }
}

void Scheduler::update(float dt) {
    dt *= timeScale_;
    bool nested = updating_;
    updating_ = true;

    // Snapshots: entries added while running wait for the next frame.
    auto updates = updates_;
    for (auto& u : updates) {
        if (u->dead || u->paused) continue;
        Function fn = u->fn;  // the entry may be replaced while it runs
        fn(dt);
    }

    auto timers = timers_;
    for (auto& t : timers) {
        if (t->dead || t->paused) continue;
        t->elapsed += dt;
        t->sinceFired += dt;
        float threshold = t->delayPending ? t->delay : t->interval;
        if (t->elapsed + 1e-5f < threshold) continue;
        float since = t->sinceFired;
        t->sinceFired = 0.f;
        t->elapsed -= threshold;
        if (t->interval <= 0.f || t->elapsed < 0.f) {
            t->elapsed = 0.f;
        } else if (t->elapsed >= t->interval) {
            t->elapsed = std::fmod(t->elapsed, t->interval);  // at most one firing per frame
        }
        t->delayPending = false;
        if (!t->forever && --t->remaining == 0) t->dead = true;
        Function fn = t->fn;
        fn(since);
    }

    updating_ = nested;
    if (!updating_) purgeDead();
}

}  // namespace engine
