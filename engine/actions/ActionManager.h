// Runs actions on their targets each frame. A target with actions is retained
// until its last action ends or is removed.
//
// Costs: every target has its own record, whose index the target keeps, and
// every action knows its place in its target's record, so adding, stopping,
// pausing and resuming cost a constant per action, whatever else runs.
// Stopped actions leave a gap in their target's record until it closes its
// gaps (see engine/base/Gaps.h); targets and actions are released once the
// manager is consistent again (a release can run destructors that call back
// here).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

class Action;
class Node;
class Ref;

class ActionManager {
public:
    ActionManager();
    ~ActionManager();
    ActionManager(const ActionManager&) = delete;
    ActionManager& operator=(const ActionManager&) = delete;

    // An action that already runs is left where it runs (and logged).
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

    // For walks over many nodes that pause or stop their actions, in the
    // stages of Scheduler::prefetchFor: asks for a node's record ahead
    // (stage 0), and a few nodes later, when the record has arrived, for its
    // first action (stage 1); later stages ask for nothing more.
    void prefetchFor(const Node* node, int stage) const;

private:
    static constexpr uint32_t kNoRecord = 0xffffffffu;
    // A target's actions: most targets run one, which is kept in the record
    // itself, so that a frame reads it with the record, and adding it
    // allocates nothing; more are kept in a separate list.
    class Slots {
    public:
        Slots() = default;
        Slots(Slots&& o) noexcept { take(o); }
        Slots& operator=(Slots&& o) noexcept {
            if (this != &o) {
                release();
                take(o);
            }
            return *this;
        }
        ~Slots() { release(); }
        size_t size() const { return size_; }
        bool empty() const { return size_ == 0; }
        // True while the actions are kept in the record itself.
        bool inPlace() const { return capacity_ == 1; }
        Action** begin() { return inPlace() ? &one_ : many_; }
        Action** end() { return begin() + size_; }
        Action* const* begin() const { return inPlace() ? &one_ : many_; }
        Action* const* end() const { return begin() + size_; }
        Action*& operator[](size_t i) { return begin()[i]; }
        Action* operator[](size_t i) const { return begin()[i]; }
        void push_back(Action* a);
        // Keeps the first n.
        void shrink(size_t n) { size_ = static_cast<uint32_t>(n); }

    private:
        void take(Slots& o);
        void release();
        union {
            Action* one_ = nullptr;
            Action** many_;
        };
        uint32_t size_ = 0;
        uint32_t capacity_ = 1;
    };
    struct Element {
        Node* target = nullptr;  // null once the record is let go of
        Slots slots;             // retained; null where an action was removed
        size_t live = 0;
        size_t gaps = 0;
        bool paused = false;
        bool dirty = false;  // in dirty_: has gaps to close or no action left
    };
    Element* find(Node* target) const;
    void removeAt(uint32_t element, size_t slot);
    // Closes gaps, drops targets without actions and releases what was
    // removed; only while no frame runs. `frameOver` when a frame has just
    // ended.
    void tidy(bool frameOver = false);
    void prefetchAhead(uint32_t element) const;
    // In the order targets got their first action; each target keeps the
    // index of its record. Records let go of leave a gap until the list
    // closes its gaps (see engine/base/Gaps.h).
    std::vector<Element> elements_;
    size_t elementGaps_ = 0;
    std::vector<uint32_t> dirty_;
    std::vector<Action*> fresh_;          // added while a frame runs: they start with the next one
    std::vector<Action*> released_;       // removed, to be released by tidy
    std::vector<Node*> releasedTargets_;  // without actions now, to be released by tidy
    bool locked_ = false;
};

}  // namespace engine
