// Runs actions on their targets each frame. A target with actions is retained
// until its last action ends or is removed.
#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

namespace engine {

class Action;
class Node;

class ActionManager {
public:
    ActionManager();
    ~ActionManager();
    ActionManager(const ActionManager&) = delete;
    ActionManager& operator=(const ActionManager&) = delete;

    void addAction(Action* action, Node* target, bool paused);
    void removeAction(Action* action);
    void removeActionByTag(int tag, Node* target);
    void removeAllActionsFromTarget(Node* target);
    void removeAllActions();
    Action* getActionByTag(int tag, Node* target) const;
    size_t numberOfRunningActionsInTarget(Node* target) const;
    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    bool isTargetPaused(Node* target) const;

    void update(float dt);

private:
    struct Element {
        Node* target = nullptr;
        std::vector<Action*> actions;  // retained
        bool paused = false;
    };
    Element* find(Node* target) const;
    void removeAt(Element* e, size_t index);
    void purge();
    std::vector<std::unique_ptr<Element>> elements_;
    std::unordered_map<Node*, Element*> index_;
    bool locked_ = false;
};

}  // namespace engine
