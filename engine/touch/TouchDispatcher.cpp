/*
 * Turns injected points into Touch objects, kept by id from began to ended or cancelled, and walks
 * them through the targeted and then the standard delegates. A targeted entry remembers the
 * touches it claimed, and later phases reach it only through that list. While delegates are being
 * called, locked_ is set: additions and priority changes queue in pending_, and removals only
 * blank the delegate pointer, because the walk holds raw pointers to the entries. When the
 * outermost dispatch ends, applyPending erases the blanked entries and replays the queue.
 */
#include "engine/touch/TouchDispatcher.h"

#include <algorithm>

#include "engine/base/Director.h"

namespace engine {

TouchDispatcher::TouchDispatcher() = default;

TouchDispatcher::~TouchDispatcher() {
    // Touches still held down own a reference through the map, which has to be given back here.
    for (auto& kv : touches_) kv.second->release();
}

void TouchDispatcher::forget(TargetedTouchDelegate* d) {
    if (Director::hasInstance())
        if (TouchDispatcher* t = Director::getInstance()->getTouchDispatcher()) t->removeDelegate(d);
}

void TouchDispatcher::forget(StandardTouchDelegate* d) {
    if (Director::hasInstance())
        if (TouchDispatcher* t = Director::getInstance()->getTouchDispatcher()) t->removeDelegate(d);
}

void TouchDispatcher::sortDelegates() {
    // seq decides between equal priorities, so a changed priority also places an entry by age:
    // priorities 1, 0, 1 added in that order are asked as second, first, third.
    std::stable_sort(targeted_.begin(), targeted_.end(), [](const auto& a, const auto& b) {
        return a->priority < b->priority || (a->priority == b->priority && a->seq < b->seq);
    });
    std::stable_sort(standard_.begin(), standard_.end(), [](const auto& a, const auto& b) {
        return a->priority < b->priority || (a->priority == b->priority && a->seq < b->seq);
    });
}

void TouchDispatcher::doAddTargeted(TargetedTouchDelegate* d, int priority, bool swallows) {
    // A second addition is ignored whole: the entry keeps its first priority, swallow flag and
    // place.
    for (auto& t : targeted_)
        if (t->delegate == d) return;
    auto e = std::make_unique<Targeted>();
    e->delegate = d;
    e->priority = priority;
    e->swallows = swallows;
    // The number is taken at each addition, so a delegate removed and added again comes after its
    // equals.
    e->seq = ++seq_;
    targeted_.push_back(std::move(e));
    sortDelegates();
}

void TouchDispatcher::doAddStandard(StandardTouchDelegate* d, int priority) {
    for (auto& s : standard_)
        if (s->delegate == d) return;
    auto e = std::make_unique<Standard>();
    e->delegate = d;
    e->priority = priority;
    e->seq = ++seq_;
    standard_.push_back(std::move(e));
    sortDelegates();
}

void TouchDispatcher::doRemoveTargeted(TargetedTouchDelegate* d) {
    // Entries blanked during a dispatch go too, which lets applyPending pass null to sweep out
    // just those.
    targeted_.erase(std::remove_if(targeted_.begin(), targeted_.end(),
                                   [d](const auto& t) { return t->delegate == d || t->delegate == nullptr; }),
                    targeted_.end());
}

void TouchDispatcher::doRemoveStandard(StandardTouchDelegate* d) {
    standard_.erase(std::remove_if(standard_.begin(), standard_.end(),
                                   [d](const auto& s) { return s->delegate == d || s->delegate == nullptr; }),
                    standard_.end());
}

void TouchDispatcher::addTargetedDelegate(TargetedTouchDelegate* d, int priority, bool swallows) {
    if (!d) return;
    // A queued addition misses the touch being dispatched; it can claim touches only from the next
    // began on.
    if (locked_) {
        Pending p{Pending::AddTargeted};
        p.targeted = d;
        p.priority = priority;
        p.swallows = swallows;
        pending_.push_back(p);
        return;
    }
    doAddTargeted(d, priority, swallows);
}

void TouchDispatcher::addStandardDelegate(StandardTouchDelegate* d, int priority) {
    if (!d) return;
    // The standard list is read only after the targeted delegates have run, so an addition made at
    // once by one of them would still receive the current touch.
    if (locked_) {
        Pending p{Pending::AddStandard};
        p.standard = d;
        p.priority = priority;
        pending_.push_back(p);
        return;
    }
    doAddStandard(d, priority);
}

void TouchDispatcher::removeDelegate(TargetedTouchDelegate* d) {
    if (!d) return;
    // Pending additions of this delegate are dropped; a registered entry stops
    // receiving at once (it may be going away) and is erased after the dispatch.
    pending_.erase(std::remove_if(pending_.begin(), pending_.end(),
                                  [d](const Pending& p) {
                                      return p.targeted == d &&
                                             (p.kind == Pending::AddTargeted || p.kind == Pending::PriorityTargeted);
                                  }),
                   pending_.end());
    // Erasing here would free an entry that the running walk still points to. The blanked one is
    // skipped by the walk, and its claims go with it at the sweep.
    if (locked_) {
        for (auto& t : targeted_)
            if (t->delegate == d) t->delegate = nullptr;
        return;
    }
    doRemoveTargeted(d);
}

void TouchDispatcher::removeDelegate(StandardTouchDelegate* d) {
    if (!d) return;
    pending_.erase(std::remove_if(pending_.begin(), pending_.end(),
                                  [d](const Pending& p) {
                                      return p.standard == d &&
                                             (p.kind == Pending::AddStandard || p.kind == Pending::PriorityStandard);
                                  }),
                   pending_.end());
    if (locked_) {
        for (auto& s : standard_)
            if (s->delegate == d) s->delegate = nullptr;
        return;
    }
    doRemoveStandard(d);
}

void TouchDispatcher::removeAllDelegates() {
    pending_.clear();
    // Queued additions are dropped as well, but ones made after this call within the same dispatch
    // still take effect.
    if (locked_) {
        for (auto& t : targeted_) t->delegate = nullptr;
        for (auto& s : standard_) s->delegate = nullptr;
        return;
    }
    targeted_.clear();
    standard_.clear();
}

void TouchDispatcher::setPriority(int priority, TargetedTouchDelegate* d) {
    // The change is replayed after additions queued before it: a delegate added at 5 and then set
    // to 2 within one dispatch ends at 2. Until then getPriority gives the old value, or 0 for the
    // queued addition.
    if (locked_) {
        Pending p{Pending::PriorityTargeted};
        p.targeted = d;
        p.priority = priority;
        pending_.push_back(p);
        return;
    }
    for (auto& t : targeted_)
        if (t->delegate == d) {
            t->priority = priority;
            sortDelegates();
            return;
        }
    // Not registered yet: it may be waiting in the pending additions.
    for (auto& p : pending_)
        if (p.kind == Pending::AddTargeted && p.targeted == d) p.priority = priority;
}

void TouchDispatcher::setPriority(int priority, StandardTouchDelegate* d) {
    if (locked_) {
        Pending p{Pending::PriorityStandard};
        p.standard = d;
        p.priority = priority;
        pending_.push_back(p);
        return;
    }
    for (auto& s : standard_)
        if (s->delegate == d) {
            s->priority = priority;
            sortDelegates();
            return;
        }
}

bool TouchDispatcher::isRegistered(const TargetedTouchDelegate* d) const {
    for (auto& t : targeted_)
        if (t->delegate == d) return true;
    // A queued addition already counts as registered, just as a blanked entry no longer does, so
    // callers see the result of their own calls during a dispatch.
    for (auto& p : pending_)
        if (p.kind == Pending::AddTargeted && p.targeted == d) return true;
    return false;
}

bool TouchDispatcher::isRegistered(const StandardTouchDelegate* d) const {
    for (auto& s : standard_)
        if (s->delegate == d) return true;
    for (auto& p : pending_)
        if (p.kind == Pending::AddStandard && p.standard == d) return true;
    return false;
}

int TouchDispatcher::getPriority(const TargetedTouchDelegate* d) const {
    for (auto& t : targeted_)
        if (t->delegate == d) return t->priority;
    return 0;
}

// Counts neither blanked entries nor additions still waiting in pending_.
size_t TouchDispatcher::targetedCount() const {
    size_t n = 0;
    for (auto& t : targeted_)
        if (t->delegate) ++n;
    return n;
}

// Needs locked_ to be false already; otherwise the setPriority calls below would queue their
// changes again instead of making them. The queue is swapped out first, so the loop walks a list
// that those calls don't touch.
void TouchDispatcher::applyPending() {
    std::vector<Pending> work;
    work.swap(pending_);
    doRemoveTargeted(nullptr);
    doRemoveStandard(nullptr);
    for (auto& p : work) {
        switch (p.kind) {
            case Pending::AddTargeted: doAddTargeted(p.targeted, p.priority, p.swallows); break;
            case Pending::AddStandard: doAddStandard(p.standard, p.priority); break;
            case Pending::RemoveTargeted: doRemoveTargeted(p.targeted); break;
            case Pending::RemoveStandard: doRemoveStandard(p.standard); break;
            case Pending::RemoveAll:
                targeted_.clear();
                standard_.clear();
                break;
            case Pending::PriorityTargeted: setPriority(p.priority, p.targeted); break;
            case Pending::PriorityStandard: setPriority(p.priority, p.standard); break;
        }
    }
}

void TouchDispatcher::touchBegan(int id, const Vec2& p) { dispatch(Began, id, p); }
void TouchDispatcher::touchMoved(int id, const Vec2& p) { dispatch(Moved, id, p); }
void TouchDispatcher::touchEnded(int id, const Vec2& p) { dispatch(Ended, id, p); }
void TouchDispatcher::touchCancelled(int id, const Vec2& p) { dispatch(Cancelled, id, p); }

void TouchDispatcher::tap(const Vec2& point, int id) {
    touchBegan(id, point);
    touchEnded(id, point);
}

void TouchDispatcher::dispatch(Phase phase, int id, const Vec2& point) {
    // Callers inject scene coordinates, while Touch stores view coordinates.
    Vec2 view = Director::getInstance()->convertToUI(point);
    Touch* touch = nullptr;
    auto found = touches_.find(id);
    if (phase == Began) {
        if (found != touches_.end()) {
            // A new touch under a live id: the old one is forgotten.
            for (auto& t : targeted_)
                t->claimed.erase(std::remove(t->claimed.begin(), t->claimed.end(), found->second), t->claimed.end());
            // The claims are plain pointers, so they are erased before the release that may free
            // the touch. No delegate gets a cancelled call for it.
            found->second->release();
            touches_.erase(found);
        }
        // With delivery off no touch is stored, so the later phases of this id find nothing and
        // are dropped, even if delivery comes back on before the finger lifts.
        if (!dispatchEvents_) return;
        touch = new Touch(id);
        touch->setTouchInfo(id, view);
        touches_[id] = touch;
    } else {
        // A phase without a began on record is ignored.
        if (found == touches_.end()) return;
        touch = found->second;
        // The point is updated even when the phase isn't delivered. With moves off, going from x =
        // 0 to 10 to 20 and ending at 20 gives the ended call a previous x of 20.
        touch->setTouchInfo(id, view);
    }

    bool finishing = phase == Ended || phase == Cancelled;
    bool deliver = dispatchEvents_ && !(phase == Moved && !dispatchMoves_);
    if (deliver) {
        // A delegate may inject touches itself and so end or replace this id; the extra reference
        // keeps the touch alive for the rest of the walk.
        RefPtr<Touch> keep(touch);
        Event event;
        // Dispatches can nest. Only the outermost may apply the queue, since the outer walks still
        // hold pointers to entries that applyPending would erase.
        bool wasLocked = locked_;
        locked_ = true;
        bool swallowed = false;
        // Walk by index over a snapshot of entries: additions wait in pending_.
        std::vector<Targeted*> order;
        for (auto& t : targeted_) order.push_back(t.get());
        for (Targeted* t : order) {
            if (!t->delegate) continue;
            if (phase == Began) {
                if (t->delegate->ccTouchBegan(touch, &event)) {
                    // The delegate may have removed itself during the call, which blanks the
                    // entry; it then gets no claim, but a swallowing entry still hides the touch.
                    if (t->delegate) t->claimed.push_back(touch);
                    if (t->swallows) {
                        swallowed = true;
                        break;
                    }
                }
            } else {
                auto it = std::find(t->claimed.begin(), t->claimed.end(), touch);
                if (it == t->claimed.end()) continue;
                // The claim is erased before the call, while the iterator is valid; a nested
                // dispatch inside the call could change the list.
                if (finishing) t->claimed.erase(it);
                switch (phase) {
                    case Moved: t->delegate->ccTouchMoved(touch, &event); break;
                    case Ended: t->delegate->ccTouchEnded(touch, &event); break;
                    case Cancelled: t->delegate->ccTouchCancelled(touch, &event); break;
                    default: break;
                }
                // Only a claiming entry gets this far, so a swallowing delegate that refused the
                // touch in began doesn't hide its later phases.
                if (t->swallows) {
                    swallowed = true;
                    break;
                }
            }
        }
        if (!swallowed) {
            std::vector<Standard*> sorder;
            for (auto& s : standard_) sorder.push_back(s.get());
            // Each dispatch carries one touch, so the set has one element even when several
            // fingers are down.
            TouchSet set{touch};
            for (Standard* s : sorder) {
                if (!s->delegate) continue;
                switch (phase) {
                    case Began: s->delegate->ccTouchesBegan(set, &event); break;
                    case Moved: s->delegate->ccTouchesMoved(set, &event); break;
                    case Ended: s->delegate->ccTouchesEnded(set, &event); break;
                    case Cancelled: s->delegate->ccTouchesCancelled(set, &event); break;
                }
            }
        }
        locked_ = wasLocked;
        if (!locked_) applyPending();
    }

    // Runs with delivery off as well, when the walk above has not cleared the claims; no entry may
    // keep a pointer to the touch past its release.
    if (finishing) {
        for (auto& t : targeted_)
            t->claimed.erase(std::remove(t->claimed.begin(), t->claimed.end(), touch), t->claimed.end());
        auto it = touches_.find(id);
        // A delegate may have begun a new touch under this id during the call; that one stays in
        // the map.
        if (it != touches_.end() && it->second == touch) {
            touches_.erase(it);
            touch->release();
        }
    }
}

}  // namespace engine
