#include "engine/actions/ActionManager.h"

#include <algorithm>

#include "engine/actions/Action.h"
#include "engine/nodes/Node.h"

namespace engine {

ActionManager::ActionManager() = default;

ActionManager::~ActionManager() { removeAllActions(); }

ActionManager::Element* ActionManager::find(Node* target) const {
    auto it = index_.find(target);
    return it == index_.end() ? nullptr : it->second;
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) return;
    Element* e = find(target);
    if (!e) {
        auto owned = std::make_unique<Element>();
        e = owned.get();
        e->target = target;
        e->paused = paused;
        target->retain();
        index_[target] = e;
        elements_.push_back(std::move(owned));
    }
    action->retain();
    action->managerRemoved_ = false;
    action->managerFresh_ = locked_;
    e->actions.push_back(action);
    action->startWithTarget(target);
}

void ActionManager::removeAt(Element* e, size_t index) {
    // Removal only marks; purge() erases once no walk is running.
    e->actions[index]->managerRemoved_ = true;
}

void ActionManager::removeAction(Action* action) {
    if (!action) return;
    for (auto& e : elements_) {
        for (size_t i = 0; i < e->actions.size(); ++i) {
            if (e->actions[i] == action && !action->managerRemoved_) {
                removeAt(e.get(), i);
                if (!locked_) purge();
                return;
            }
        }
    }
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    Element* e = find(target);
    if (!e) return;
    for (size_t i = 0; i < e->actions.size(); ++i) {
        if (e->actions[i]->getTag() == tag && !e->actions[i]->managerRemoved_) {
            removeAt(e, i);
            break;
        }
    }
    if (!locked_) purge();
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    Element* e = find(target);
    if (!e) return;
    for (Action* a : e->actions) a->managerRemoved_ = true;
    if (!locked_) purge();
}

void ActionManager::removeAllActions() {
    for (auto& e : elements_)
        for (Action* a : e->actions) a->managerRemoved_ = true;
    if (!locked_) purge();
}

Action* ActionManager::getActionByTag(int tag, Node* target) const {
    Element* e = find(target);
    if (!e) return nullptr;
    for (Action* a : e->actions)
        if (a->getTag() == tag && !a->managerRemoved_) return a;
    return nullptr;
}

size_t ActionManager::numberOfRunningActionsInTarget(Node* target) const {
    Element* e = find(target);
    if (!e) return 0;
    size_t n = 0;
    for (Action* a : e->actions)
        if (!a->managerRemoved_) ++n;
    return n;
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

void ActionManager::purge() {
    // Erase first and release afterwards: a release can destroy an action or a
    // node whose destructor calls back into this manager.
    std::vector<Action*> actions;
    std::vector<Node*> targets;
    for (auto& e : elements_) {
        auto& v = e->actions;
        for (auto it = v.begin(); it != v.end();) {
            if ((*it)->managerRemoved_) {
                actions.push_back(*it);
                it = v.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (auto it = elements_.begin(); it != elements_.end();) {
        if ((*it)->actions.empty()) {
            targets.push_back((*it)->target);
            index_.erase((*it)->target);
            it = elements_.erase(it);
        } else {
            ++it;
        }
    }
    for (Action* a : actions) a->release();
    for (Node* n : targets) n->release();
}

void ActionManager::update(float dt) {
    locked_ = true;
    // Elements can be added while actions run; index-based walk sees them but
    // their actions are marked fresh and wait for the next frame.
    for (size_t ei = 0; ei < elements_.size(); ++ei) {
        Element* e = elements_[ei].get();
        if (e->paused) continue;
        for (size_t i = 0; i < e->actions.size(); ++i) {
            Action* a = e->actions[i];
            if (a->managerRemoved_ || a->managerFresh_) continue;
            RefPtr<Action> keep(a);
            a->step(dt);
            if (!a->managerRemoved_ && a->isDone()) {
                a->stop();
                a->managerRemoved_ = true;
            }
            e = elements_[ei].get();  // the vector of elements may have grown
        }
    }
    for (auto& e : elements_)
        for (Action* a : e->actions) a->managerFresh_ = false;
    locked_ = false;
    purge();
}

}  // namespace engine
