#include "engine/base/Scheduler.h"

#include <algorithm>
#include <cmath>

#include "engine/nodes/Node.h"

namespace engine {

void Scheduler::Entry::run(float dt) {
    running = true;
    fn(dt);
    running = false;
    if (replacement) {
        fn = std::move(replacement);
        replacement = nullptr;
    }
}

void Scheduler::Entry::replace(Function f) {
    // The running function must outlive its own call.
    if (running) replacement = std::move(f);
    else fn = std::move(f);
}

Scheduler::Scheduler() = default;
Scheduler::~Scheduler() = default;

Scheduler::TargetRecord* Scheduler::record(const void* target) {
    auto it = targets_.find(target);
    return it == targets_.end() ? nullptr : &it->second;
}

const Scheduler::TargetRecord* Scheduler::record(const void* target) const {
    auto it = targets_.find(target);
    return it == targets_.end() ? nullptr : &it->second;
}

void Scheduler::dropIfEmpty(const void* target) {
    auto it = targets_.find(target);
    if (it != targets_.end() && !it->second.update && it->second.timers.empty() && !it->second.paused)
        targets_.erase(it);
}

void Scheduler::kill(UpdateEntry* u) {
    if (u->dead) return;
    u->dead = true;
    --liveUpdates_;
    if (TargetRecord* r = record(u->target))
        if (r->update == u) r->update = nullptr;
    deadUpdates_.push_back(u);
}

void Scheduler::kill(Timer* t) {
    if (t->dead) return;
    t->dead = true;
    --liveTimers_;
    if (TargetRecord* r = record(t->target)) {
        auto it = std::find(r->timers.begin(), r->timers.end(), t);
        if (it != r->timers.end()) r->timers.erase(it);
    }
    deadTimers_.push_back(t);
}

void Scheduler::scheduleUpdate(const void* target, int priority, bool paused, Function fn) {
    TargetRecord& r = targets_[target];
    if (r.update) {
        // Already scheduled: only the priority and function change.
        if (r.update->priority == priority) {
            r.update->replace(std::move(fn));
            return;
        }
        kill(r.update);
    }
    UpdateEntry* e = updatePool_.make();
    e->target = target;
    e->priority = priority;
    e->seq = ++seq_;
    e->paused = paused || r.paused;
    e->fn = std::move(fn);
    r.update = e;
    ++liveUpdates_;
    updates_[priority].entries.push_back(e);
}

void Scheduler::unscheduleUpdate(const void* target) {
    TargetRecord* r = record(target);
    if (!r || !r->update) return;
    kill(r->update);
    dropIfEmpty(target);
    if (!updating_) purge();
}

bool Scheduler::hasUpdate(const void* target) const {
    const TargetRecord* r = record(target);
    return r && r->update;
}

void Scheduler::schedule(const void* target, const std::string& key, Function fn, float interval, unsigned repeat,
                         float delay, bool paused) {
    TargetRecord& r = targets_[target];
    for (Timer* t : r.timers) {
        if (t->key == key) {
            t->interval = interval;
            t->replace(std::move(fn));
            return;
        }
    }
    Timer* t = timerPool_.make();
    t->target = target;
    t->key = key;
    t->seq = ++seq_;
    t->fn = std::move(fn);
    t->interval = interval < 0.f ? 0.f : interval;
    t->forever = repeat == kRepeatForever;
    t->remaining = t->forever ? 0 : repeat + 1;
    t->delay = delay;
    t->delayPending = delay > 0.f;
    t->paused = paused || r.paused;
    r.timers.push_back(t);
    ++liveTimers_;
    timers_.entries.push_back(t);
}

void Scheduler::unschedule(const void* target, const std::string& key) {
    TargetRecord* r = record(target);
    if (!r) return;
    for (Timer* t : r->timers) {
        if (t->key == key) {
            kill(t);
            break;
        }
    }
    dropIfEmpty(target);
    if (!updating_) purge();
}

bool Scheduler::isScheduled(const void* target, const std::string& key) const {
    const TargetRecord* r = record(target);
    if (!r) return false;
    for (const Timer* t : r->timers)
        if (t->key == key) return true;
    return false;
}

void Scheduler::unscheduleAllForTarget(const void* target) {
    auto it = targets_.find(target);
    if (it == targets_.end()) return;
    std::vector<Timer*> timers = std::move(it->second.timers);
    it->second.timers.clear();
    for (Timer* t : timers) kill(t);
    if (it->second.update) kill(it->second.update);
    targets_.erase(target);
    if (!updating_) purge();
}

void Scheduler::unscheduleAll() {
    for (auto& [priority, run] : updates_)
        for (UpdateEntry* u : run.entries) kill(u);
    for (Timer* t : timers_.entries) kill(t);
    targets_.clear();
    if (!updating_) purge();
}

void Scheduler::pauseTarget(const void* target) {
    TargetRecord& r = targets_[target];
    r.paused = true;
    for (Timer* t : r.timers) t->paused = true;
    if (r.update) r.update->paused = true;
}

void Scheduler::resumeTarget(const void* target) {
    TargetRecord* r = record(target);
    if (!r) return;
    r->paused = false;
    for (Timer* t : r->timers) t->paused = false;
    if (r->update) r->update->paused = false;
    dropIfEmpty(target);
}

bool Scheduler::isTargetPaused(const void* target) const {
    const TargetRecord* r = record(target);
    return r && r->paused;
}

template <class E>
E* Scheduler::Pool<E>::make() {
    if (spare.empty()) return &store.emplace_back();
    E* e = spare.back();
    spare.pop_back();
    return e;
}

template <class E>
void Scheduler::Pool<E>::recycle(E* e) {
    *e = E();
    spare.push_back(e);
}

template <class E>
void Scheduler::dropHusks(Run<E>& run, Pool<E>& pool) {
    if (run.husks == 0 || run.husks * 2 < run.entries.size()) return;
    size_t out = 0;
    for (E* e : run.entries) {
        if (e->dead) pool.recycle(e);
        else run.entries[out++] = e;
    }
    run.entries.resize(out);
    run.husks = 0;
}

void Scheduler::purge() {
    if (deadUpdates_.empty() && deadTimers_.empty()) return;
    // Take the functions out first and let go of them afterwards: they may
    // hold the last reference to a node whose destructor unschedules itself
    // here, and finds the lists consistent.
    std::vector<Function> functions;
    std::vector<UpdateEntry*> deadUpdates;
    std::vector<Timer*> deadTimers;
    deadUpdates.swap(deadUpdates_);
    deadTimers.swap(deadTimers_);
    auto takeFunctions = [&functions](Entry* e) {
        functions.push_back(std::move(e->fn));
        functions.push_back(std::move(e->replacement));
        e->fn = nullptr;
        e->replacement = nullptr;
    };
    for (UpdateEntry* u : deadUpdates) {
        takeFunctions(u);
        ++updates_[u->priority].husks;
    }
    for (Timer* t : deadTimers) {
        takeFunctions(t);
        ++timers_.husks;
    }
    for (auto it = updates_.begin(); it != updates_.end();) {
        dropHusks(it->second, updatePool_);
        it = it->second.entries.empty() ? updates_.erase(it) : std::next(it);
    }
    dropHusks(timers_, timerPool_);
}

void Scheduler::update(float dt) {
    dt *= timeScale_;
    bool nested = updating_;
    updating_ = true;

    // Entries added while a walk runs wait for the next frame; removed ones
    // stay in place, marked, until the frame is over.
    long last = seq_;
    for (auto& [priority, run] : updates_) {
        for (size_t i = 0; i < run.entries.size(); ++i) {
            UpdateEntry* u = run.entries[i];
            if (u->seq > last || u->dead || u->paused) continue;
            u->run(dt);
        }
    }

    last = seq_;
    for (size_t i = 0; i < timers_.entries.size(); ++i) {
        Timer* t = timers_.entries[i];
        if (t->seq > last) break;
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
        if (!t->forever && --t->remaining == 0) {
            kill(t);
            dropIfEmpty(t->target);
        }
        t->run(since);
    }

    updating_ = nested;
    if (!updating_) purge();
}

}  // namespace engine
