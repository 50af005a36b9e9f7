#include "engine/actions/ActionManager.h"

#include <algorithm>

#include "engine/actions/Action.h"
#include "engine/base/Gaps.h"
#include "engine/base/Log.h"
#include "engine/nodes/Node.h"

namespace engine {

void ActionManager::Slots::push_back(Action* a) {
    if (size_ == capacity_) {
        uint32_t capacity = capacity_ * 2;
        Action** many = new Action*[capacity];
        std::copy(begin(), end(), many);
        uint32_t size = size_;
        release();
        many_ = many;
        size_ = size;
        capacity_ = capacity;
    }
    begin()[size_++] = a;
}

void ActionManager::Slots::take(Slots& o) {
    if (o.inPlace())
        one_ = o.one_;
    else
        many_ = o.many_;
    size_ = o.size_;
    capacity_ = o.capacity_;
    o.one_ = nullptr;
    o.size_ = 0;
    o.capacity_ = 1;
}

void ActionManager::Slots::release() {
    if (!inPlace()) delete[] many_;
    one_ = nullptr;
    size_ = 0;
    capacity_ = 1;
}

ActionManager::ActionManager() = default;

ActionManager::~ActionManager() { removeAllActions(); }

ActionManager::Element* ActionManager::find(Node* target) const {
    if (!target) return nullptr;
    uint32_t i = target->actionRecord_;
    if (i >= elements_.size() || elements_[i].target != target) return nullptr;
    return const_cast<Element*>(&elements_[i]);
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) return;
    if (action->managerTarget_ && !action->managerRemoved_) {
        logBug("addAction: the action already runs");
        return;
    }
    Element* e = find(target);
    if (!e) {
        target->actionRecord_ = static_cast<uint32_t>(elements_.size());
        e = &elements_.emplace_back();
        e->target = target;
        e->paused = paused;
        target->retain();
    }
    action->retain();
    action->managerRemoved_ = false;
    action->managerFresh_ = locked_;
    if (locked_) fresh_.push_back(action);
    action->managerTarget_ = target;
    action->managerSlot_ = e->slots.size();
    e->slots.push_back(action);
    ++e->live;
    action->startWithTarget(target);
}

void ActionManager::removeAt(uint32_t element, size_t slot) {
    Element& e = elements_[element];
    Action* a = e.slots[slot];
    e.slots[slot] = nullptr;
    ++e.gaps;
    --e.live;
    a->managerRemoved_ = true;
    a->managerTarget_ = nullptr;
    released_.push_back(a);
    if (!e.dirty) {
        e.dirty = true;
        dirty_.push_back(element);
    }
}

void ActionManager::removeAction(Action* action) {
    if (!action || action->managerRemoved_ || !action->managerTarget_) return;
    Element* e = find(action->managerTarget_);
    size_t slot = action->managerSlot_;
    if (!e || slot >= e->slots.size() || e->slots[slot] != action) {
        logBug("removeAction: the action is not where it runs");
        return;
    }
    removeAt(action->managerTarget_->actionRecord_, slot);
    if (!locked_) tidy();
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    Element* e = find(target);
    if (!e) return;
    for (size_t i = 0; i < e->slots.size(); ++i) {
        if (e->slots[i] && e->slots[i]->getTag() == tag) {
            removeAt(target->actionRecord_, i);
            break;
        }
    }
    if (!locked_) tidy();
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    Element* e = find(target);
    if (!e) return;
    for (size_t i = 0; i < e->slots.size(); ++i)
        if (e->slots[i]) removeAt(target->actionRecord_, i);
    if (!locked_) tidy();
}

void ActionManager::removeAllActions() {
    for (uint32_t k = 0; k < elements_.size(); ++k)
        for (size_t i = 0; i < elements_[k].slots.size(); ++i)
            if (elements_[k].slots[i]) removeAt(k, i);
    if (!locked_) tidy();
}

Action* ActionManager::getActionByTag(int tag, Node* target) const {
    Element* e = find(target);
    if (!e) return nullptr;
    for (Action* a : e->slots)
        if (a && a->getTag() == tag) return a;
    return nullptr;
}

size_t ActionManager::numberOfRunningActionsInTarget(Node* target) const {
    Element* e = find(target);
    return e ? e->live : 0;
}

void ActionManager::pauseTarget(Node* target) {
    if (Element* e = find(target)) e->paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    if (Element* e = find(target)) e->paused = false;
}

bool ActionManager::isTargetPaused(Node* target) const {
    Element* e = find(target);
    return e && e->paused;
}

namespace {
// Hands a list that was worked through back to where it came from, so that
// its room is reused, unless new entries arrived there meanwhile.
template <class T>
void giveBack(std::vector<T>& list, std::vector<T>& home) {
    list.clear();
    if (home.empty()) home.swap(list);
}
}  // namespace

void ActionManager::tidy(bool frameOver) {
    std::vector<uint32_t> dirty;
    dirty.swap(dirty_);
    for (uint32_t k : dirty) {
        Element& e = elements_[k];
        e.dirty = false;
        if (!e.target) continue;
        if (e.live == 0) {
            releasedTargets_.push_back(e.target);
            e.target->actionRecord_ = kNoRecord;
            e = Element();
            ++elementGaps_;
            continue;
        }
        // Gaps are closed keeping the order the actions were added in.
        if (!timeToCloseGaps(e.gaps, e.slots.size(), frameOver)) continue;
        size_t out = 0;
        for (Action* a : e.slots) {
            if (!a) continue;
            a->managerSlot_ = out;
            e.slots[out++] = a;
        }
        e.slots.shrink(out);
        e.gaps = 0;
    }
    giveBack(dirty, dirty_);
    if (timeToCloseGaps(elementGaps_, elements_.size(), frameOver)) {
        // No record is dirty now: every index to move is a target's.
        uint32_t out = 0;
        for (uint32_t k = 0; k < elements_.size(); ++k) {
            if (!elements_[k].target) continue;
            if (out != k) elements_[out] = std::move(elements_[k]);
            elements_[out].target->actionRecord_ = out;
            ++out;
        }
        elements_.resize(out);
        elementGaps_ = 0;
    }
    // Released last: a release can destroy an action or a node whose
    // destructor calls back into this manager.
    std::vector<Action*> actions;
    actions.swap(released_);
    std::vector<Node*> targets;
    targets.swap(releasedTargets_);
    for (Action* a : actions) a->release();
    for (Node* n : targets) n->release();
    giveBack(actions, released_);
    giveBack(targets, releasedTargets_);
}

void ActionManager::prefetchAhead(uint32_t k) const {
    // Targets and actions live apart in memory, and a step reads an action,
    // then what it holds (an inner action) and its target: asking for them
    // some records ahead hides the waits behind the steps of the records
    // before. An action kept in its record is asked for with its target,
    // what it holds once it has arrived; an action in a separate list once
    // the list has arrived, and what it holds a little later.
    constexpr uint32_t kAhead = 4;
    size_t count = elements_.size();
    auto first = [this](uint32_t i) -> const Action* {
        const Slots& slots = elements_[i].slots;
        return slots.empty() ? nullptr : slots[0];
    };
    if (k + 3 * kAhead < count) {
        const Element& e = elements_[k + 3 * kAhead];
        if (e.slots.inPlace())
            Action::prefetchObject(first(k + 3 * kAhead));
        else
            __builtin_prefetch(e.slots.begin());
        if (e.target) e.target->prefetchHead();
    }
    if (k + 2 * kAhead < count) {
        const Element& e = elements_[k + 2 * kAhead];
        if (e.slots.inPlace()) {
            if (const Action* a = first(k + 2 * kAhead)) a->prefetch();
        } else {
            Action::prefetchObject(first(k + 2 * kAhead));
        }
    }
    if (k + kAhead < count && !elements_[k + kAhead].slots.inPlace())
        if (const Action* a = first(k + kAhead)) a->prefetch();
}

void ActionManager::prefetchFor(const Node* node, int stage) const {
    uint32_t i = node->actionRecord_;
    if (i >= elements_.size() || stage > 1) return;
    if (stage == 0) {
        __builtin_prefetch(&elements_[i], 1);
        return;
    }
    const Element& e = elements_[i];
    if (e.target == node && !e.slots.empty()) Action::prefetchObject(e.slots[0]);
}

void ActionManager::update(float dt) {
    bool nested = locked_;
    locked_ = true;
    // Targets can get their first action while actions run: the walk reaches
    // them, but their actions are fresh and wait for the next frame. The
    // records may move when one is added, so each is looked up by its index.
    for (uint32_t k = 0; k < elements_.size(); ++k) {
        prefetchAhead(k);
        if (!elements_[k].target || elements_[k].paused) continue;
        for (size_t i = 0; i < elements_[k].slots.size(); ++i) {
            Action* a = elements_[k].slots[i];
            if (!a || a->managerFresh_) continue;
            RefPtr<Action> keep(a);
            a->step(dt);
            if (elements_[k].slots[i] == a && a->isDone()) {
                a->stop();
                if (elements_[k].slots[i] == a) removeAt(k, i);
            }
        }
    }
    locked_ = nested;
    if (locked_) return;
    for (Action* a : fresh_) a->managerFresh_ = false;
    fresh_.clear();
    tidy(true);
}

}  // namespace engine
