#include "engine/base/Scheduler.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Gaps.h"
#include "engine/nodes/Node.h"

namespace engine {

void Scheduler::replace(CallRef call, Function f) {
    if (!(call.flags & kRunning)) {
        call.fn = std::move(f);
        return;
    }
    // The function runs now: the new one takes its place once the call
    // returns (what runs must not be destroyed under itself).
    call.flags |= kReplaced;
    for (auto& [fn, next] : replacements_) {
        if (fn != &call.fn) continue;
        next = std::move(f);
        return;
    }
    replacements_.emplace_back(&call.fn, std::move(f));
}

template <class Get>
void Scheduler::invoke(Get get, float dt) {
    CallRef before = get();
    // A function that is already running (a frame run from inside itself)
    // is not entered again.
    if ((before.flags & kRunning) || !before.fn) return;
    before.flags |= kRunning;
    // Called where it is kept: functions never move while a frame runs.
    before.fn(dt);
    // The flags may have moved meanwhile (timers scheduled by the call).
    CallRef after = get();
    after.flags &= static_cast<uint8_t>(~kRunning);
    if (!(after.flags & kReplaced)) return;
    after.flags &= static_cast<uint8_t>(~kReplaced);
    for (size_t k = 0; k < replacements_.size(); ++k) {
        if (replacements_[k].first != &after.fn) continue;
        Function next = std::move(replacements_[k].second);
        replacements_.erase(replacements_.begin() + static_cast<long>(k));
        // The old function goes now, after its call.
        after.fn = std::move(next);
        return;
    }
}

Scheduler::Scheduler() = default;
Scheduler::~Scheduler() = default;

uint32_t Scheduler::findRecord(Target target) const {
    if (target.node) {
        uint32_t r = target.node->schedulerRecord_;
        if (r < records_.size() && records_[r].target == target.ptr) return r;
        // The node may have been named by its address alone.
        if (unnamedIndex_.size() == 0) return kNone;
        r = unnamedIndex_.find(target.ptr);
        if (r == kNone) return kNone;
        target.node->schedulerRecord_ = r;
        return r;
    }
    uint32_t r = unnamedIndex_.find(target.ptr);
    if (r != kNone) return r;
    // The address may be a node's.
    indexNodes();
    r = nodeIndex_.find(target.ptr);
    if (r == kNone || r >= records_.size() || records_[r].target != target.ptr) return kNone;
    return r;
}

void Scheduler::indexNodes() const {
    if (unindexedNodes_.empty()) return;
    // Entries left by records let go of are dropped once they outnumber
    // the records: the index is made again from the nodes' records in use.
    bool remake = nodeIndex_.size() + unindexedNodes_.size() > 2 * records_.size() + 1024;
    if (remake) nodeIndex_.clear();
    for (uint32_t r = 0; remake && r < records_.size(); ++r)
        if (records_[r].target && !records_[r].unnamed) nodeIndex_.set(records_[r].target, r);
    for (uint32_t r : unindexedNodes_) {
        if (!records_[r].waiting) continue;
        records_[r].waiting = false;
        if (!remake) nodeIndex_.set(records_[r].target, r);
    }
    unindexedNodes_.clear();
}

void Scheduler::prefetchFor(const Node* node, int stage) const {
    uint32_t r = node->schedulerRecord_;
    if (r >= records_.size()) return;
    if (stage == 0) {
        __builtin_prefetch(&records_[r], 1);
        return;
    }
    uint32_t t = records_[r].firstTimer;
    if (records_[r].target != node || t >= clocks_.size()) return;
    // Each stage reads only what an earlier one asked for.
    if (stage == 2) t = bodies_[t].next;
    if (t >= clocks_.size()) return;
    __builtin_prefetch(&clocks_[t], 1);
    __builtin_prefetch(&states_[t]);
    __builtin_prefetch(&bodies_[t], 1);
    __builtin_prefetch(&functions_[t], 1);
}

uint32_t Scheduler::recordFor(Target target) {
    uint32_t r = findRecord(target);
    if (r != kNone) return r;
    if (freeRecords_.empty()) {
        r = static_cast<uint32_t>(records_.size());
        records_.emplace_back();
    } else {
        r = freeRecords_.back();
        freeRecords_.pop_back();
    }
    records_[r] = TargetRecord();
    records_[r].target = target.ptr;
    if (target.node) {
        target.node->schedulerRecord_ = r;
        unindexedNodes_.push_back(r);
        records_[r].waiting = true;
        if (unindexedNodes_.size() > 2 * records_.size() + 1024) {
            // Nodes come and go while nobody looks one up by its address:
            // only the records still waiting stay in the list, each once.
            size_t out = 0;
            for (uint32_t k : unindexedNodes_) {
                if (!records_[k].waiting) continue;
                records_[k].waiting = false;
                unindexedNodes_[out++] = k;
            }
            unindexedNodes_.resize(out);
            for (uint32_t k : unindexedNodes_) records_[k].waiting = true;
        }
    } else {
        records_[r].unnamed = true;
        unnamedIndex_.set(target.ptr, r);
    }
    return r;
}

void Scheduler::dropIfEmpty(uint32_t r) {
    if (r == kNone) return;
    TargetRecord& rec = records_[r];
    if (rec.update || rec.firstTimer != kNone || rec.paused) return;
    // A node's entry in the nodes' index stays (see indexNodes).
    if (rec.unnamed) unnamedIndex_.erase(rec.target);
    rec = TargetRecord();
    freeRecords_.push_back(r);
}

uint32_t Scheduler::findTimer(uint32_t r, uint32_t key) const {
    if (key == KeyTable::kNone) return kNone;
    for (uint32_t t = records_[r].firstTimer; t != kNone; t = bodies_[t].next)
        if (bodies_[t].key == key) return t;
    return kNone;
}

void Scheduler::kill(UpdateEntry* u) {
    if (u->flags & kDead) return;
    u->flags |= kDead;
    --liveUpdates_;
    if (u->record < records_.size() && records_[u->record].update == u) records_[u->record].update = nullptr;
    deadUpdates_.push_back(u);
}

void Scheduler::killTimer(uint32_t t, uint32_t r) {
    TimerClock& c = clocks_[t];
    if (c.flags & kDead) return;
    c.flags |= kDead;
    --liveTimers_;
    // Unchain it from its target's timers.
    TargetRecord& rec = records_[r];
    uint32_t previous = kNone;
    for (uint32_t i = rec.firstTimer; i != kNone; previous = i, i = bodies_[i].next) {
        if (i != t) continue;
        uint32_t next = bodies_[i].next;
        if (previous == kNone)
            rec.firstTimer = next;
        else
            bodies_[previous].next = next;
        if (rec.lastTimer == t) rec.lastTimer = previous;
        break;
    }
    bodies_[t].next = kNone;
    deadTimers_.push_back(t);
}

void Scheduler::setTimersPaused(uint32_t r, bool paused) {
    for (uint32_t t = records_[r].firstTimer; t != kNone; t = bodies_[t].next) {
        if (paused)
            clocks_[t].flags |= kPaused;
        else
            clocks_[t].flags &= static_cast<uint8_t>(~kPaused);
    }
}

void Scheduler::scheduleUpdate(Target target, int priority, bool paused, Function fn) {
    uint32_t r = recordFor(target);
    if (UpdateEntry* old = records_[r].update) {
        // Already scheduled: only the priority and function change.
        if (old->priority == priority) {
            replace(old->call(), std::move(fn));
            return;
        }
        kill(old);
    }
    UpdateEntry* e;
    if (spareUpdates_.empty()) {
        e = &updateStore_.emplace_back();
    } else {
        e = spareUpdates_.back();
        spareUpdates_.pop_back();
    }
    e->record = r;
    e->priority = priority;
    e->seq = ++seq_;
    e->flags = paused || records_[r].paused ? kPaused : 0;
    e->fn = std::move(fn);
    records_[r].update = e;
    ++liveUpdates_;
    updates_[priority].entries.push_back(e);
}

void Scheduler::unscheduleUpdate(Target target) {
    uint32_t r = findRecord(target);
    if (r == kNone || !records_[r].update) return;
    kill(records_[r].update);
    dropIfEmpty(r);
    if (!updating_) purge();
}

bool Scheduler::hasUpdate(Target target) const {
    uint32_t r = findRecord(target);
    return r != kNone && records_[r].update;
}

void Scheduler::schedule(Target target, const std::string& key, Function fn, float interval, unsigned repeat,
                         float delay, bool paused) {
    uint32_t r = recordFor(target);
    uint32_t id = keys_.acquire(key);
    uint32_t existing = findTimer(r, id);
    if (existing != kNone) {
        keys_.release(id);
        states_[existing].interval = interval;
        if (!(clocks_[existing].flags & kDelayPending)) clocks_[existing].threshold = interval;
        replace({functions_[existing], clocks_[existing].flags}, std::move(fn));
        return;
    }
    uint32_t t = static_cast<uint32_t>(clocks_.size());
    TimerState& st = states_.emplace_back();
    st.interval = interval < 0.f ? 0.f : interval;
    st.remaining = repeat == kRepeatForever ? 0 : repeat + 1;
    st.record = r;
    TimerClock& c = clocks_.emplace_back();
    c.threshold = delay > 0.f ? delay : st.interval;
    c.flags = static_cast<uint8_t>((repeat == kRepeatForever ? kForever : 0) | (delay > 0.f ? kDelayPending : 0) |
                                   (paused || records_[r].paused ? kPaused : 0));
    functions_.push_back(std::move(fn));
    bodies_.emplace_back().key = id;
    TargetRecord& rec = records_[r];
    if (rec.lastTimer == kNone)
        rec.firstTimer = t;
    else
        bodies_[rec.lastTimer].next = t;
    rec.lastTimer = t;
    ++liveTimers_;
}

void Scheduler::unschedule(Target target, const std::string& key) {
    uint32_t r = findRecord(target);
    if (r == kNone) return;
    uint32_t t = findTimer(r, keys_.find(key));
    if (t != kNone) killTimer(t, r);
    dropIfEmpty(r);
    if (!updating_) purge();
}

bool Scheduler::isScheduled(Target target, const std::string& key) const {
    uint32_t r = findRecord(target);
    return r != kNone && findTimer(r, keys_.find(key)) != kNone;
}

void Scheduler::unscheduleAllForTarget(Target target) {
    uint32_t r = findRecord(target);
    if (r == kNone) return;
    while (records_[r].firstTimer != kNone) killTimer(records_[r].firstTimer, r);
    if (records_[r].update) kill(records_[r].update);
    records_[r].paused = false;
    dropIfEmpty(r);
    if (!updating_) purge();
}

void Scheduler::unscheduleAll() {
    for (auto& [priority, run] : updates_)
        for (UpdateEntry* u : run.entries) kill(u);
    for (uint32_t t = 0; t < clocks_.size(); ++t) killTimer(t, states_[t].record);
    records_.clear();
    freeRecords_.clear();
    unnamedIndex_.clear();
    nodeIndex_.clear();
    unindexedNodes_.clear();
    if (!updating_) purge();
}

void Scheduler::pauseTarget(Target target) {
    uint32_t r = recordFor(target);
    records_[r].paused = true;
    setTimersPaused(r, true);
    if (records_[r].update) records_[r].update->flags |= kPaused;
}

void Scheduler::resumeTarget(Target target) {
    uint32_t r = findRecord(target);
    if (r == kNone) return;
    records_[r].paused = false;
    setTimersPaused(r, false);
    if (records_[r].update) records_[r].update->flags &= static_cast<uint8_t>(~kPaused);
    dropIfEmpty(r);
}

bool Scheduler::isTargetPaused(Target target) const {
    uint32_t r = findRecord(target);
    return r != kNone && records_[r].paused;
}

void Scheduler::compactTimers() {
    // Closes the gaps of removed timers, keeping the order, and moves the
    // chains of the targets' timers along. Only the records of timers kept
    // are visited: a target's chain starts and ends at live timers of its
    // own, and a timer's new place is never after its old one, so a record
    // moved along is not taken for a later timer's old place.
    std::vector<uint32_t>& moved = movedTimers_;
    moved.assign(clocks_.size(), kNone);
    uint32_t out = 0;
    for (uint32_t t = 0; t < clocks_.size(); ++t) {
        if (clocks_[t].flags & kDead) continue;
        moved[t] = out;
        TargetRecord& rec = records_[states_[t].record];
        if (rec.firstTimer == t) rec.firstTimer = out;
        if (rec.lastTimer == t) rec.lastTimer = out;
        if (out != t) {
            clocks_[out] = clocks_[t];
            states_[out] = states_[t];
            functions_[out] = std::move(functions_[t]);
            functions_[t] = nullptr;
            bodies_[out] = bodies_[t];
        }
        ++out;
    }
    clocks_.resize(out);
    states_.resize(out);
    // The functions of removed timers were let go of by the purge and those
    // moved along were emptied here: nothing past `out` holds anything, so
    // the many dead ones of a scene taken down are not visited again.
    functions_.truncate(out);
    bodies_.resize(out);
    for (TimerBody& b : bodies_)
        if (b.next != kNone) b.next = moved[b.next];
    timerHusks_ = 0;
}

void Scheduler::purge(bool frameOver) {
    if (deadUpdates_.empty() && deadTimers_.empty()) return;
    // Take the functions out first and let go of them afterwards: they may
    // hold the last reference to a node whose destructor unschedules itself
    // here, and finds the lists consistent.
    // The lists' room is reused from one purge to the next.
    std::vector<Function> functions;
    functions.swap(spareFunctions_);
    std::vector<UpdateEntry*> deadUpdates;
    std::vector<uint32_t> deadTimers;
    deadUpdates.swap(deadUpdates_);
    deadTimers.swap(deadTimers_);
    auto takeFunction = [&functions](Function& fn) {
        if (fn) functions.push_back(std::move(fn));
        fn = nullptr;
    };
    for (UpdateEntry* u : deadUpdates) {
        takeFunction(u->fn);
        ++updates_[u->priority].husks;
    }
    for (uint32_t t : deadTimers) {
        takeFunction(functions_[t]);
        keys_.release(bodies_[t].key);
        bodies_[t].key = KeyTable::kNone;
        ++timerHusks_;
    }
    deadUpdates.clear();
    if (deadUpdates_.empty()) deadUpdates_.swap(deadUpdates);
    deadTimers.clear();
    if (deadTimers_.empty()) deadTimers_.swap(deadTimers);
    for (auto it = updates_.begin(); it != updates_.end();) {
        Run& run = it->second;
        if (timeToCloseGaps(run.husks, run.entries.size(), frameOver)) {
            size_t out = 0;
            for (UpdateEntry* e : run.entries) {
                if (e->flags & kDead) {
                    *e = UpdateEntry();
                    spareUpdates_.push_back(e);
                } else {
                    run.entries[out++] = e;
                }
            }
            run.entries.resize(out);
            run.husks = 0;
        }
        it = run.entries.empty() ? updates_.erase(it) : std::next(it);
    }
    if (timeToCloseGaps(timerHusks_, clocks_.size(), frameOver)) compactTimers();
    functions.clear();
    if (spareFunctions_.empty()) spareFunctions_.swap(functions);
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
            if (u->seq > last || (u->flags & (kDead | kPaused))) continue;
            invoke([u]() { return u->call(); }, dt);
        }
    }

    // Timers scheduled by the walk's callbacks are appended behind `end`.
    size_t end = clocks_.size();
    for (size_t i = 0; i < end; ++i) {
        TimerClock& t = clocks_[i];
        if (t.flags & (kDead | kPaused)) continue;
        t.elapsed += dt;
        t.sinceFired += dt;
        if (t.elapsed + 1e-5f < t.threshold) continue;
        // The rest of the timer is read only when it fires, and not at all
        // by one that repeats forever at its interval.
        bool delayPending = t.flags & kDelayPending;
        float interval = delayPending ? states_[i].interval : t.threshold;
        float since = t.sinceFired;
        t.sinceFired = 0.f;
        t.elapsed -= t.threshold;
        if (interval <= 0.f || t.elapsed < 0.f) {
            t.elapsed = 0.f;
        } else if (t.elapsed >= interval) {
            t.elapsed = std::fmod(t.elapsed, interval);  // at most one firing per frame
        }
        t.threshold = interval;
        t.flags &= static_cast<uint8_t>(~kDelayPending);
        if (!(t.flags & kForever) && --states_[i].remaining == 0) {
            uint32_t r = states_[i].record;
            killTimer(static_cast<uint32_t>(i), r);
            dropIfEmpty(r);
        }
        // The reference to the clock is not used past this call: the
        // callback may schedule timers, which can move the lists.
        invoke([this, i]() { return CallRef{functions_[i], clocks_[i].flags}; }, since);
    }

    updating_ = nested;
    if (!updating_) purge(true);
}

}  // namespace engine
