#include "engine/actions/ActionManager.h"

#include "engine/actions/Action.h"
#include "engine/base/Log.h"
#include "engine/nodes/Node.h"

namespace engine {

ActionManager::ActionManager() = default;

ActionManager::~ActionManager() { removeAllActions(); }

ActionManager::Element* ActionManager::find(Node* target) const {
    auto it = index_.find(target);
    return it == index_.end() ? nullptr : &*it->second;
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) return;
    if (action->managerTarget_ && !action->managerRemoved_) {
        logBug("addAction: the action already runs");
        return;
    }
    Element* e = find(target);
    if (!e) {
        elements_.emplace_back();
        auto it = std::prev(elements_.end());
        it->target = target;
        it->paused = paused;
        target->retain();
        index_[target] = it;
        e = &*it;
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

void ActionManager::removeAt(Element* e, size_t slot) {
    Action* a = e->slots[slot];
    e->slots[slot] = nullptr;
    ++e->gaps;
    --e->live;
    a->managerRemoved_ = true;
    a->managerTarget_ = nullptr;
    released_.push_back(a);
    if (!e->dirty) {
        e->dirty = true;
        dirty_.push_back(e);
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
    removeAt(e, slot);
    if (!locked_) tidy();
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    Element* e = find(target);
    if (!e) return;
    for (size_t i = 0; i < e->slots.size(); ++i) {
        if (e->slots[i] && e->slots[i]->getTag() == tag) {
            removeAt(e, i);
            break;
        }
    }
    if (!locked_) tidy();
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    Element* e = find(target);
    if (!e) return;
    for (size_t i = 0; i < e->slots.size(); ++i)
        if (e->slots[i]) removeAt(e, i);
    if (!locked_) tidy();
}

void ActionManager::removeAllActions() {
    for (Element& e : elements_)
        for (size_t i = 0; i < e.slots.size(); ++i)
            if (e.slots[i]) removeAt(&e, i);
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

void ActionManager::tidy() {
    std::vector<Element*> dirty;
    dirty.swap(dirty_);
    std::vector<Node*> targets;
    for (Element* e : dirty) {
        e->dirty = false;
        if (e->live == 0) {
            targets.push_back(e->target);
            auto it = index_.find(e->target);
            elements_.erase(it->second);
            index_.erase(it);
            continue;
        }
        // Gaps are closed once they make up half of the record, keeping the
        // order the actions were added in.
        if (e->gaps * 2 < e->slots.size()) continue;
        size_t out = 0;
        for (Action* a : e->slots) {
            if (!a) continue;
            a->managerSlot_ = out;
            e->slots[out++] = a;
        }
        e->slots.resize(out);
        e->gaps = 0;
    }
    // Released last: a release can destroy an action or a node whose
    // destructor calls back into this manager.
    std::vector<Action*> actions;
    actions.swap(released_);
    for (Action* a : actions) a->release();
    for (Node* n : targets) n->release();
}

void ActionManager::update(float dt) {
    bool nested = locked_;
    locked_ = true;
    // Targets can get their first action while actions run: the walk reaches
    // them, but their actions are fresh and wait for the next frame.
    for (Element& e : elements_) {
        if (e.paused) continue;
        for (size_t i = 0; i < e.slots.size(); ++i) {
            Action* a = e.slots[i];
            if (!a || a->managerFresh_) continue;
            RefPtr<Action> keep(a);
            a->step(dt);
            if (e.slots[i] == a && a->isDone()) {
                a->stop();
                if (e.slots[i] == a) removeAt(&e, i);
            }
        }
    }
    locked_ = nested;
    if (locked_) return;
    for (Action* a : fresh_) a->managerFresh_ = false;
    fresh_.clear();
    tidy();
}

}  // namespace engine
