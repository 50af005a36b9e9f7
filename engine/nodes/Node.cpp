/*
 * Keeps a tree of retained nodes and walks it to enter, draw, pause and leave a scene. A parent
 * holds its children in slots sorted by z, then by arrival; a removal empties a slot and the gap
 * is closed later, so a drawing walk keeps its indices. getChildren lends a separate pointer list,
 * rebuilt when it has gone stale. Hooks may change the children, so the enter and exit walks go
 * over a retained copy. Schedules and actions live in the director's scheduler and action manager,
 * keyed by node. Colour and opacity are multiplied down the same tree.
 */
#include "engine/nodes/Node.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "engine/actions/Action.h"
#include "engine/actions/ActionManager.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/Scheduler.h"
#include "engine/touch/Touch.h"

namespace engine {

namespace {
// One counter serves all parents and rises with every add and reorder, so a later arrival has the
// higher number and children of equal z have a definite order.
int gArrival = 0;
long gDrawCalls = 0;
constexpr size_t kNoSlot = static_cast<size_t>(-1);

// Without a director the frame is 0 throughout, so a list lent then goes on counting as lent.
unsigned long currentFrame() { return Director::hasInstance() ? Director::getInstance()->getTotalFrames() : 0; }

// Drawing order of two children of one parent.
bool drawnBefore(const Node* a, const Node* b) {
    return a->getZOrder() < b->getZOrder() ||
           (a->getZOrder() == b->getZOrder() && a->getOrderOfArrival() < b->getOrderOfArrival());
}

// The order of drawnBefore, read from the keys copied into the slots: no child's memory is
// touched, and a gap, whose node is null, still compares and keeps its place for the binary
// searches.
template <class Slot>
bool slotBefore(const Slot& a, const Slot& b) {
    return a.z < b.z || (a.z == b.z && a.arrival < b.arrival);
}
}  // namespace

// ---------------------------------------------------------------- Camera

float Camera::getDefaultEyeDistance() { return FLT_EPSILON; }

Camera::Camera() { restore(); }

// The eye stays a hair above the centre, since with both at one point there would be no direction
// to look in. dirty_ is false for this default view alone; the setters raise it even when given
// the values already in place.
void Camera::restore() {
    eye_ = Vec3(0, 0, getDefaultEyeDistance());
    center_ = Vec3(0, 0, 0);
    up_ = Vec3(0, 1, 0);
    dirty_ = false;
}

void Camera::setEye(float x, float y, float z) {
    eye_ = Vec3(x, y, z);
    dirty_ = true;
}

void Camera::setCenter(float x, float y, float z) {
    center_ = Vec3(x, y, z);
    dirty_ = true;
}

void Camera::setUp(float x, float y, float z) {
    up_ = Vec3(x, y, z);
    dirty_ = true;
}

// ---------------------------------------------------------------- Node

Node* Node::create() { return make<Node>(&Node::init); }

Node::Node() = default;

Node::~Node() {
    // The scheduler and the action manager are reached through the director, so this is skipped
    // without one. Their entries are keyed by this address, and the update entry calls back into
    // the node, so none may outlast it.
    if (Director::hasInstance()) {
        Director::getInstance()->getScheduler()->unscheduleAllForTarget(this);
        Director::getInstance()->getActionManager()->removeAllActionsFromTarget(this);
    }
    for (ChildSlot& slot : childSlots_) {
        if (!slot.node) continue;
        // A child that someone else retains lives on, so its link to this parent is cut before the
        // reference taken in addChild is given up.
        slot.node->parent_ = nullptr;
        slot.node->release();
    }
    childSlots_.clear();
    childCount_ = 0;
    // The camera and the user's object go while the node is still whole.
    extras_.reset();
}

Node::Extras::~Extras() {
    delete camera;
    if (userObject) userObject->release();
}

void Node::setUserObject(Ref* object) {
    // Retained before the old object is released: setting the object already held could otherwise
    // destroy it and store a dead pointer.
    if (object) object->retain();
    if (!object && !extras_) return;
    Extras& e = extras();
    if (e.userObject) e.userObject->release();
    e.userObject = object;
}

void Node::addChild(Node* child) { addChild(child, child ? child->zOrder_ : 0, child ? child->tag_ : kNodeTagInvalid); }

void Node::addChild(Node* child, int zOrder) { addChild(child, zOrder, child ? child->tag_ : kNodeTagInvalid); }

void Node::addChild(Node* child, int zOrder, int tag) {
    if (!child) return;
    if (child->parent_) {
        logBug("addChild: the child already has a parent");
        return;
    }
    if (child == this) return;
    // The child is linked and in its slot before its hooks run, since they may look up the parent
    // or change the children. If this node is not running, the child is entered later by this
    // node's own onEnter.
    child->retain();
    child->tag_ = tag;
    child->parent_ = this;
    insertChild(child, zOrder);
    if (running_) {
        child->onEnter();
        child->onEnterTransitionDidFinish();
    }
}

// Lends the node's own list, not a copy. The noted frame makes adds and removals later in that
// frame edit the list at once, so a kept reference shows the present children; iterators into it
// do not survive such a change. In later frames a change in the middle only marks the list stale,
// and the next call rebuilds it.
const std::vector<Node*>& Node::getChildren() const {
    Extras& e = extras();
    if (e.childListStale) {
        e.childList.clear();
        e.childList.reserve(childCount_);
        for (const ChildSlot& slot : childSlots_)
            if (slot.node) e.childList.push_back(slot.node);
        e.childListStale = false;
    }
    e.childListLentOnce = true;
    e.childListLentFrame = currentFrame();
    return e.childList;
}

// childListLentOnce is needed because a list can be current without having been lent:
// removeAllChildrenWithCleanup clears the stale mark on a node whose extras were made for
// something else, such as a camera.
bool Node::childListLent() const {
    return extras_ && !extras_->childListStale && extras_->childListLentOnce &&
           extras_->childListLentFrame == currentFrame();
}

// Searches with the child's own z and arrival, which must equal the copies in its slot. kNoSlot
// can also come back for a child whose parent_ still points here, while
// removeAllChildrenWithCleanup is working through the slots it took out.
size_t Node::slotOf(const Node* child) const {
    ChildSlot key{nullptr, child->zOrder_, child->orderOfArrival_};
    auto it = std::lower_bound(childSlots_.begin(), childSlots_.end(), key, slotBefore<ChildSlot>);
    if (it != childSlots_.end() && it->node == child) return static_cast<size_t>(it - childSlots_.begin());
    // The keys are out of step with the child's (which should not happen): a plain search.
    for (size_t i = 0; i < childSlots_.size(); ++i)
        if (childSlots_[i].node == child) return i;
    return kNoSlot;
}

// Packs the slots, order unchanged, once at least half are gaps, which spreads the cost over many
// removals: of 10 slots, 4 gaps stay (8 < 10) and the fifth has them closed. During a walk in
// visit it does nothing, since moved slots would make the walk's index skip children.
void Node::closeChildGaps() {
    if (childWalks_ > 0 || childGaps_ == 0 || childGaps_ * 2 < childSlots_.size()) return;
    size_t out = 0;
    for (const ChildSlot& slot : childSlots_)
        if (slot.node) childSlots_[out++] = slot;
    childSlots_.resize(out);
    childGaps_ = 0;
}

// The fresh arrival puts the child behind all others of its z: among slots with z 0, 0, 5 a new z
// 0 goes to index 2 and a new z 5 to the end.
void Node::insertChild(Node* child, int z) {
    child->zOrder_ = z;
    child->orderOfArrival_ = ++gArrival;
    ChildSlot slot{child, z, child->orderOfArrival_};
    auto pos = std::upper_bound(childSlots_.begin(), childSlots_.end(), slot, slotBefore<ChildSlot>);
    bool last = pos == childSlots_.end();
    bool lent = childListLent();
    childSlots_.insert(pos, slot);
    ++childCount_;
    // No list handed out yet, or one to be rebuilt anyway.
    if (!extras_ || extras_->childListStale) return;
    std::vector<Node*>& list = extras_->childList;
    // A child behind the last slot is behind the last list entry too, so appending keeps even an
    // unlent list right at little cost. In the middle, only a lent list is worth the insertion.
    if (last) {
        list.push_back(child);
    } else if (lent) {
        list.insert(std::upper_bound(list.begin(), list.end(), child, drawnBefore), child);
    } else {
        extras_->childListStale = true;
    }
}

// Restores the order that the binary searches in slotOf and insertChild rely on after a slot's
// keys have changed. Gaps are sorted along by the keys they kept.
void Node::sortChildren() {
    std::stable_sort(childSlots_.begin(), childSlots_.end(), slotBefore<ChildSlot>);
    if (childListLent()) {
        extras_->childList.clear();
        for (const ChildSlot& slot : childSlots_)
            if (slot.node) extras_->childList.push_back(slot.node);
    } else if (extras_) {
        extras_->childListStale = true;
    }
}

void Node::reorderChild(Node* child, int zOrder) {
    if (!child || child->parent_ != this) return;
    // The slot is looked up before the keys change, as the search uses them. The fresh arrival
    // moves the child behind its equals even when z stays the same: arrivals 1, 2, 3 become 2, 3,
    // 4 when the first is reordered.
    size_t i = slotOf(child);
    if (i == kNoSlot) return;
    child->zOrder_ = zOrder;
    child->orderOfArrival_ = ++gArrival;
    childSlots_[i].z = zOrder;
    childSlots_[i].arrival = child->orderOfArrival_;
    sortChildren();
}

void Node::setZOrder(int z) {
    if (parent_)
        parent_->reorderChild(this, z);
    else
        zOrder_ = z;
}

// Runs the exit hooks and the cleanup while the child is still linked, then unlinks it. If a hook
// has already removed the child, that inner call gave up the parent's reference, and this one must
// stop before it releases a second time.
void Node::detachChild(Node* child, bool cleanup) {
    // Keep the child alive while it runs its exit hooks.
    RefPtr<Node> keep(child);
    if (running_) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    if (cleanup) child->cleanup();
    // The hooks may have changed the children; find the child again.
    if (child->parent_ != this) return;
    size_t i = slotOf(child);
    if (i == kNoSlot) return;
    bool lent = childListLent();
    // Emptied, not erased, so the indices of a walk in visit stay valid. The slot keeps its z and
    // arrival, and with them the slots stay sorted.
    childSlots_[i].node = nullptr;
    ++childGaps_;
    --childCount_;
    if (extras_ && !extras_->childListStale) {
        std::vector<Node*>& list = extras_->childList;
        // Dropping the last entry is cheap, so it is done whether or not the list is lent. A lent
        // list loses an entry from its middle at once, found by the child's keys, which are still
        // those it was sorted by.
        if (!list.empty() && list.back() == child) {
            list.pop_back();
        } else if (lent) {
            auto it = std::lower_bound(list.begin(), list.end(), child, drawnBefore);
            if (it == list.end() || *it != child) it = std::find(list.begin(), list.end(), child);
            if (it != list.end()) list.erase(it);
        } else {
            extras_->childListStale = true;
        }
    }
    child->parent_ = nullptr;
    child->release();
    closeChildGaps();
}

void Node::removeChild(Node* child, bool cleanup) {
    // The slot check matters while removeAllChildrenWithCleanup runs: its children still name this
    // node as parent but have no slot, so a hook that removes one must not release it as well.
    if (!child || child->parent_ != this || slotOf(child) == kNoSlot) return;
    detachChild(child, cleanup);
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* c = getChildByTag(tag)) removeChild(c, cleanup);
}

void Node::removeAllChildrenWithCleanup(bool cleanup) {
    std::vector<ChildSlot> old;
    // Taken out before any hook runs: the hooks see a node without these children, and a child
    // they add goes into the new slots and stays. A walk in visit that is under way finds the
    // slots empty and ends.
    old.swap(childSlots_);
    childCount_ = 0;
    childGaps_ = 0;
    if (extras_) {
        extras_->childList.clear();
        extras_->childListStale = false;
    }
    for (const ChildSlot& slot : old) {
        Node* c = slot.node;
        if (!c) continue;
        if (running_) {
            c->onExitTransitionDidStart();
            c->onExit();
        }
        if (cleanup) c->cleanup();
        c->parent_ = nullptr;
        c->release();
    }
}

void Node::removeFromParentAndCleanup(bool cleanup) {
    // The parent may hold the last reference, so this node may be gone when the call returns.
    if (parent_) parent_->removeChild(this, cleanup);
}

// Children may share a tag; the first in drawing order is found, so removeChildByTag takes away
// one child per call.
Node* Node::getChildByTag(int tag) const {
    for (const ChildSlot& slot : childSlots_)
        if (slot.node && slot.node->tag_ == tag) return slot.node;
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
    for (const ChildSlot& slot : childSlots_)
        if (slot.node && slot.node->name_ == name) return slot.node;
    return nullptr;
}

std::vector<RefPtr<Node>> Node::retainedChildren() const {
    std::vector<RefPtr<Node>> out;
    // The slots (gaps included) are in the node's first line; the count of
    // children is not.
    out.reserve(childSlots_.size());
    // Each child is written to (retained), and the walks over the copy
    // read its parent: asking for the first two lines of the next ones
    // ahead hides the waits for them.
    constexpr size_t kAhead = 8;
    auto ask = [this](size_t i) {
        if (i < childSlots_.size() && childSlots_[i].node) childSlots_[i].node->prefetchHead();
    };
    for (size_t i = 0; i < kAhead; ++i) ask(i);
    // Child i + 8 is asked for while child i is retained. The loop before covers the first eight,
    // and ask ignores indices past the end.
    for (size_t i = 0; i < childSlots_.size(); ++i) {
        ask(i + kAhead);
        if (Node* c = childSlots_[i].node) out.emplace_back(c);
    }
    return out;
}

bool Node::isVisibleInTree() const {
    for (const Node* n = this; n; n = n->parent_)
        if (!n->visible_) return false;
    return true;
}

void Node::setPosition(const Vec2& p) { position_ = p; }
void Node::setAnchorPoint(const Vec2& a) { anchorPoint_ = a; }
void Node::setContentSize(const Size& s) { contentSize_ = s; }

Vec2 Node::getAnchorPointInPoints() const {
    return Vec2(contentSize_.width * anchorPoint_.x, contentSize_.height * anchorPoint_.y);
}

AffineTransform Node::nodeToParentTransform() const {
    Vec2 anchor = getAnchorPointInPoints();
    float x = position_.x, y = position_.y;
    // With ignoreAnchor_ the anchor added here is taken off again below, so the position names the
    // corner of an unscaled, unrotated node. Size 100 x 50, anchor (0.5, 0.5) and position (10,
    // 20) put the origin at (10, 20); without the flag it is at (-40, -5).
    if (ignoreAnchor_) {
        x += anchor.x;
        y += anchor.y;
    }
    // Rotation clockwise: a positive angle turns x towards -y.
    float r = -degreesToRadians(rotation_);
    float c = std::cos(r), s = std::sin(r);
    // At 90 degrees c is 0 and s is -1, so the unit vector along x goes to (0, -1).
    AffineTransform t = AffineTransform::make(c * scaleX_, s * scaleX_, -s * scaleY_, c * scaleY_, x, y);
    // Move so that the anchor sits at the position.
    t.tx -= t.a * anchor.x + t.c * anchor.y;
    t.ty -= t.b * anchor.x + t.d * anchor.y;
    return t;
}

AffineTransform Node::nodeToWorldTransform() const {
    AffineTransform t = nodeToParentTransform();
    // Nothing is cached: each call climbs to the root, nearest parent first, and computes every
    // ancestor's transform anew.
    for (const Node* p = parent_; p; p = p->parent_) t = t.concat(p->nodeToParentTransform());
    return t;
}

Rect Node::boundingBox() const {
    return nodeToParentTransform().apply(Rect(0, 0, contentSize_.width, contentSize_.height));
}

Vec2 Node::convertToNodeSpace(const Vec2& world) const { return worldToNodeTransform().apply(world); }
Vec2 Node::convertToWorldSpace(const Vec2& local) const { return nodeToWorldTransform().apply(local); }
// The result is measured from the anchor point: in a 100 x 50 node with a centred anchor, local
// (60, 25) becomes (10, 0).
Vec2 Node::convertToNodeSpaceAR(const Vec2& world) const {
    return convertToNodeSpace(world) - getAnchorPointInPoints();
}
Vec2 Node::convertToWorldSpaceAR(const Vec2& local) const {
    return convertToWorldSpace(local + getAnchorPointInPoints());
}

Vec2 Node::convertTouchToNodeSpace(const Touch* touch) const {
    return touch ? convertToNodeSpace(touch->getLocation()) : Vec2();
}
Vec2 Node::convertTouchToNodeSpaceAR(const Touch* touch) const {
    return touch ? convertToNodeSpaceAR(touch->getLocation()) : Vec2();
}

Camera* Node::getCamera() {
    Extras& e = extras();
    // Made on first request and owned by the extras, which delete it with the node.
    if (!e.camera) e.camera = new Camera();
    return e.camera;
}

void Node::onEnter() {
    // Set before the children are entered, so that addChild itself enters a child added by a hook.
    // The running_ test below then skips one that was removed and added again, having entered
    // already.
    running_ = true;
    resumeSchedulerAndActions();
    // Children may be added or removed by hooks; walk a retained copy.
    std::vector<RefPtr<Node>> copy = retainedChildren();
    for (auto& c : copy)
        if (c->parent_ == this && !c->running_) c->onEnter();
}

void Node::onEnterTransitionDidFinish() {
    std::vector<RefPtr<Node>> copy = retainedChildren();
    for (auto& c : copy)
        if (c->parent_ == this) c->onEnterTransitionDidFinish();
}

void Node::onExitTransitionDidStart() {
    std::vector<RefPtr<Node>> copy = retainedChildren();
    for (auto& c : copy)
        if (c->parent_ == this) c->onExitTransitionDidStart();
}

void Node::onExit() {
    pauseSchedulerAndActions();
    // Cleared before the children leave: a child added by one of their hooks is then not entered,
    // and what this node schedules from here on starts paused.
    running_ = false;
    std::vector<RefPtr<Node>> copy = retainedChildren();
    // The children's schedules and actions live apart from them: asked
    // for ahead.
    constexpr size_t kAhead = 4;
    const Scheduler* scheduler = getScheduler();
    const ActionManager* actions = getActionManager();
    for (size_t i = 0; i < copy.size(); ++i) {
        for (int stage = 0; stage < 3; ++stage) {
            // Each child passes through the stages in order as i advances: child 12 is asked for
            // at stage 0 when i is 0, at stage 1 when i is 4 and at stage 2 when i is 8.
            size_t ahead = i + static_cast<size_t>(3 - stage) * kAhead;
            if (ahead >= copy.size()) continue;
            scheduler->prefetchFor(copy[ahead].get(), stage);
            actions->prefetchFor(copy[ahead].get(), stage);
        }
        // The child's own fields beyond its first line (read here, then by
        // its cleanup and its destructor) are asked for too.
        if (i + 3 * kAhead < copy.size()) {
            const char* whole = reinterpret_cast<const char*>(copy[i + 3 * kAhead].get());
            for (size_t line = 64; line < sizeof(Node); line += 64) __builtin_prefetch(whole + line, 1);
        }
        Node* c = copy[i].get();
        if (c->parent_ == this && c->running_) c->onExit();
    }
}

// Ends the actions and schedules of the whole subtree for good, where onExit only pauses them; the
// children stay attached. A node removed without cleanup therefore resumes its actions when it is
// added to a running parent again.
void Node::cleanup() {
    stopAllActions();
    unscheduleAllSelectors();
    std::vector<RefPtr<Node>> copy = retainedChildren();
    for (auto& c : copy) c->cleanup();
}

void Node::visit() {
    if (!visible_) return;
    draw();
    ++gDrawCalls;
    // A leaf is only read, so that its memory is not written back.
    if (childSlots_.empty()) return;
    // A count, not a flag, so that a nested visit of the same node does not end the protection of
    // the outer walk.
    ++childWalks_;
    // Children live apart in memory: asking for the next ones ahead hides
    // the wait for them behind the current one's walk; the first ones are
    // asked for before the walk starts.
    constexpr size_t kAhead = 24;
    for (size_t i = 0; i < kAhead && i < childSlots_.size(); ++i)
        if (const Node* ahead = childSlots_[i].node) __builtin_prefetch(ahead);
    // Goes by index and reads the size each time, since a child's draw may add siblings, and an
    // insertion can move the slots in memory.
    for (size_t i = 0; i < childSlots_.size(); ++i) {
        if (i + kAhead < childSlots_.size())
            if (const Node* ahead = childSlots_[i + kAhead].node) __builtin_prefetch(ahead);
        if (Node* c = childSlots_[i].node) c->visit();
    }
    --childWalks_;
    // Closes the gaps the walk held back; inside an outer walk of this node the call returns at
    // once.
    if (childGaps_) closeChildGaps();
}

long Node::drawCallCount() { return gDrawCalls; }
void Node::resetDrawCallCount() { gDrawCalls = 0; }

Scheduler* Node::getScheduler() const { return Director::getInstance()->getScheduler(); }
ActionManager* Node::getActionManager() const { return Director::getInstance()->getActionManager(); }

Action* Node::runAction(Action* action) {
    if (!action) return nullptr;
    // On a node that is not running the action is added paused, and onEnter resumes it. The
    // scheduling calls below pass !running_ for the same reason.
    getActionManager()->addAction(action, this, !running_);
    return action;
}

void Node::stopAllActions() { getActionManager()->removeAllActionsFromTarget(this); }
void Node::stopAction(Action* action) { getActionManager()->removeAction(action); }
void Node::stopActionByTag(int tag) { getActionManager()->removeActionByTag(tag, this); }
Action* Node::getActionByTag(int tag) const { return getActionManager()->getActionByTag(tag, const_cast<Node*>(this)); }
size_t Node::numberOfRunningActions() const {
    return getActionManager()->numberOfRunningActionsInTarget(const_cast<Node*>(this));
}

void Node::scheduleUpdateWithPriority(int priority) {
    // The closure holds a bare pointer to the node; the destructor's unscheduling keeps it from
    // being called later.
    getScheduler()->scheduleUpdate(this, priority, !running_, [this](float dt) { update(dt); });
}

void Node::unscheduleUpdate() { getScheduler()->unscheduleUpdate(this); }

void Node::scheduleKeyed(const std::string& key, std::function<void(float)> fn, float interval, unsigned repeat,
                         float delay) {
    getScheduler()->schedule(this, key, std::move(fn), interval, repeat, delay, !running_);
}

void Node::unscheduleKeyed(const std::string& key) { getScheduler()->unschedule(this, key); }

bool Node::isScheduledKeyed(const std::string& key) const { return getScheduler()->isScheduled(this, key); }

void Node::unscheduleAllSelectors() { getScheduler()->unscheduleAllForTarget(this); }

void Node::pauseSchedulerAndActions() {
    getScheduler()->pauseTarget(this);
    getActionManager()->pauseTarget(this);
}

void Node::pauseSchedulerAndActionsInTree() {
    pauseSchedulerAndActions();
    // The returned copy lives until the loop ends. running_ is left alone and no hooks run, so
    // this halts a subtree without taking it off the scene.
    for (auto& c : retainedChildren()) c->pauseSchedulerAndActionsInTree();
}

void Node::resumeSchedulerAndActionsInTree() {
    resumeSchedulerAndActions();
    for (auto& c : retainedChildren()) c->resumeSchedulerAndActionsInTree();
}

void Node::resumeSchedulerAndActions() {
    getScheduler()->resumeTarget(this);
    getActionManager()->resumeTarget(this);
}

// ---------------------------------------------------------------- RGBA

void RGBAState::setColor(Node* owner, const Color3B& color) {
    realColor = color;
    // White is the neutral factor: a parent that does not cascade its colour leaves the node's own
    // unchanged (200 * 255 / 255 = 200).
    Color3B parentColor = Color3B::white();
    if (auto* p = dynamic_cast<RGBAProtocol*>(owner->getParent()); p && p->isCascadeColorEnabled())
        parentColor = p->getDisplayedColor();
    updateDisplayedColor(owner, parentColor);
}

void RGBAState::setOpacity(Node* owner, uint8_t opacity) {
    realOpacity = opacity;
    uint8_t parentOpacity = 255;
    if (auto* p = dynamic_cast<RGBAProtocol*>(owner->getParent()); p && p->isCascadeOpacityEnabled())
        parentOpacity = p->getDisplayedOpacity();
    updateDisplayedOpacity(owner, parentOpacity);
}

void RGBAState::updateDisplayedColor(Node* owner, const Color3B& parentColor) {
    // The product is computed as int, at most 255 * 255 = 65025, and the division drops the
    // fraction: 200 under 128 gives 25600 / 255 = 100.
    displayedColor.r = static_cast<uint8_t>(realColor.r * parentColor.r / 255);
    displayedColor.g = static_cast<uint8_t>(realColor.g * parentColor.g / 255);
    displayedColor.b = static_cast<uint8_t>(realColor.b * parentColor.b / 255);
    if (cascadeColor)
        for (Node* c : owner->getChildren())
            if (auto* p = dynamic_cast<RGBAProtocol*>(c)) p->updateDisplayedColor(displayedColor);
}

// Each level multiplies its own opacity by the parent's displayed one: three cascading nodes at
// 128 show 128, 64 and 32. realOpacity is not touched, so raising the parent's opacity again
// brings the children back.
void RGBAState::updateDisplayedOpacity(Node* owner, uint8_t parentOpacity) {
    displayedOpacity = static_cast<uint8_t>(realOpacity * parentOpacity / 255);
    if (cascadeOpacity)
        for (Node* c : owner->getChildren())
            if (auto* p = dynamic_cast<RGBAProtocol*>(c)) p->updateDisplayedOpacity(displayedOpacity);
}

NodeRGBA* NodeRGBA::create() { return make<NodeRGBA>(&NodeRGBA::init); }

}  // namespace engine
