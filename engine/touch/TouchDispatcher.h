// Touch dispatch.
//
// Targeted delegates are asked in priority order (lower values first; equal
// priorities in the order they were added). In began, a delegate that returns
// true claims the touch and gets its later phases; a claiming delegate that
// swallows hides the touch from every delegate after it. Standard delegates
// then get the touches that were not swallowed. Delegates added or removed
// while a touch is being dispatched take effect when the dispatch ends.
//
// The delivery switch turns all dispatch off (touches injected meanwhile are
// dropped); the move switch stops only the delivery of moves.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "engine/base/Types.h"
#include "engine/touch/Touch.h"

namespace engine {

class TouchDispatcher {
public:
    TouchDispatcher();
    ~TouchDispatcher();

    void addTargetedDelegate(TargetedTouchDelegate* d, int priority, bool swallows);
    void addStandardDelegate(StandardTouchDelegate* d, int priority);
    void removeDelegate(TargetedTouchDelegate* d);
    void removeDelegate(StandardTouchDelegate* d);
    void removeAllDelegates();
    // Changes the priority of a registered delegate (nothing when absent).
    void setPriority(int priority, TargetedTouchDelegate* d);
    void setPriority(int priority, StandardTouchDelegate* d);
    bool isRegistered(const TargetedTouchDelegate* d) const;
    bool isRegistered(const StandardTouchDelegate* d) const;
    int getPriority(const TargetedTouchDelegate* d) const;  // 0 when absent
    size_t targetedCount() const;

    void setDispatchEvents(bool on) { dispatchEvents_ = on; }
    bool isDispatchEvents() const { return dispatchEvents_; }
    void setDispatchMoves(bool on) { dispatchMoves_ = on; }
    bool isDispatchMoves() const { return dispatchMoves_; }

    // Injection, in scene coordinates (design units, y up).
    void touchBegan(int id, const Vec2& point);
    void touchMoved(int id, const Vec2& point);
    void touchEnded(int id, const Vec2& point);
    void touchCancelled(int id, const Vec2& point);
    // Began and ended at one point.
    void tap(const Vec2& point, int id = 0);

    // Removes a delegate from whichever dispatcher holds it (used by the
    // delegates' destructors).
    static void forget(TargetedTouchDelegate* d);
    static void forget(StandardTouchDelegate* d);

private:
    enum Phase { Began, Moved, Ended, Cancelled };
    struct Targeted {
        TargetedTouchDelegate* delegate;
        int priority;
        bool swallows;
        long seq;
        std::vector<Touch*> claimed;
    };
    struct Standard {
        StandardTouchDelegate* delegate;
        int priority;
        long seq;
    };
    struct Pending {
        enum Kind {
            AddTargeted,
            AddStandard,
            RemoveTargeted,
            RemoveStandard,
            RemoveAll,
            PriorityTargeted,
            PriorityStandard
        } kind;
        TargetedTouchDelegate* targeted = nullptr;
        StandardTouchDelegate* standard = nullptr;
        int priority = 0;
        bool swallows = false;
    };
    void dispatch(Phase phase, int id, const Vec2& point);
    void applyPending();
    void doAddTargeted(TargetedTouchDelegate* d, int priority, bool swallows);
    void doAddStandard(StandardTouchDelegate* d, int priority);
    void doRemoveTargeted(TargetedTouchDelegate* d);
    void doRemoveStandard(StandardTouchDelegate* d);
    void sortDelegates();

    std::vector<std::unique_ptr<Targeted>> targeted_;
    std::vector<std::unique_ptr<Standard>> standard_;
    std::vector<Pending> pending_;
    std::map<int, Touch*> touches_;  // retained, by id
    bool dispatchEvents_ = true;
    bool dispatchMoves_ = true;
    bool locked_ = false;
    long seq_ = 0;
};

}  // namespace engine
