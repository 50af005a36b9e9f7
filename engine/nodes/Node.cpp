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
int gArrival = 0;
long gDrawCalls = 0;
}  // namespace

// ---------------------------------------------------------------- Camera

float Camera::getDefaultEyeDistance() { return FLT_EPSILON; }

Camera::Camera() { restore(); }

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

Node* Node::create() {
    Node* n = new Node();
    n->init();
    n->autorelease();
    return n;
}

Node::Node() = default;

Node::~Node() {
    if (Director::hasInstance()) {
        Director::getInstance()->getScheduler()->unscheduleAllForTarget(this);
        Director::getInstance()->getActionManager()->removeAllActionsFromTarget(this);
    }
    for (Node* c : children_) {
        c->parent_ = nullptr;
        c->release();
    }
    children_.clear();
    delete camera_;
    if (userObject_) userObject_->release();
}

void Node::setUserObject(Ref* object) {
    if (object) object->retain();
    if (userObject_) userObject_->release();
    userObject_ = object;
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
    child->retain();
    child->tag_ = tag;
    child->parent_ = this;
    insertChild(child, zOrder);
    if (running_) {
        child->onEnter();
        child->onEnterTransitionDidFinish();
    }
}

void Node::insertChild(Node* child, int z) {
    child->zOrder_ = z;
    child->orderOfArrival_ = ++gArrival;
    auto pos = std::upper_bound(children_.begin(), children_.end(), child, [](const Node* a, const Node* b) {
        return a->zOrder_ < b->zOrder_ || (a->zOrder_ == b->zOrder_ && a->orderOfArrival_ < b->orderOfArrival_);
    });
    children_.insert(pos, child);
}

void Node::sortChildren() {
    std::stable_sort(children_.begin(), children_.end(), [](const Node* a, const Node* b) {
        return a->zOrder_ < b->zOrder_ || (a->zOrder_ == b->zOrder_ && a->orderOfArrival_ < b->orderOfArrival_);
    });
}

void Node::reorderChild(Node* child, int zOrder) {
    if (!child || child->parent_ != this) return;
    child->zOrder_ = zOrder;
    child->orderOfArrival_ = ++gArrival;
    sortChildren();
}

void Node::setZOrder(int z) {
    if (parent_) parent_->reorderChild(this, z);
    else zOrder_ = z;
}

void Node::detachChild(Node* child, size_t index, bool cleanup) {
    // Keep the child alive while it runs its exit hooks.
    RefPtr<Node> keep(child);
    if (running_) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    if (cleanup) child->cleanup();
    // The hooks may have changed the list; find the child again.
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it != children_.end()) {
        children_.erase(it);
        child->parent_ = nullptr;
        child->release();
    }
    (void)index;
}

void Node::removeChild(Node* child, bool cleanup) {
    if (!child) return;
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it == children_.end()) return;
    detachChild(child, static_cast<size_t>(it - children_.begin()), cleanup);
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* c = getChildByTag(tag)) removeChild(c, cleanup);
}

void Node::removeAllChildrenWithCleanup(bool cleanup) {
    std::vector<Node*> old;
    old.swap(children_);
    for (Node* c : old) {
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
    if (parent_) parent_->removeChild(this, cleanup);
}

Node* Node::getChildByTag(int tag) const {
    for (Node* c : children_)
        if (c->tag_ == tag) return c;
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
    for (Node* c : children_)
        if (c->name_ == name) return c;
    return nullptr;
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
    if (ignoreAnchor_) {
        x += anchor.x;
        y += anchor.y;
    }
    // Rotation clockwise: a positive angle turns x towards -y.
    float r = -degreesToRadians(rotation_);
    float c = std::cos(r), s = std::sin(r);
    AffineTransform t = AffineTransform::make(c * scaleX_, s * scaleX_, -s * scaleY_, c * scaleY_, x, y);
    // Move so that the anchor sits at the position.
    t.tx -= t.a * anchor.x + t.c * anchor.y;
    t.ty -= t.b * anchor.x + t.d * anchor.y;
    return t;
}

AffineTransform Node::nodeToWorldTransform() const {
    AffineTransform t = nodeToParentTransform();
    for (const Node* p = parent_; p; p = p->parent_) t = t.concat(p->nodeToParentTransform());
    return t;
}

Rect Node::boundingBox() const {
    return nodeToParentTransform().apply(Rect(0, 0, contentSize_.width, contentSize_.height));
}

Vec2 Node::convertToNodeSpace(const Vec2& world) const { return worldToNodeTransform().apply(world); }
Vec2 Node::convertToWorldSpace(const Vec2& local) const { return nodeToWorldTransform().apply(local); }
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
    if (!camera_) camera_ = new Camera();
    return camera_;
}

void Node::onEnter() {
    running_ = true;
    resumeSchedulerAndActions();
    // Children may be added or removed by hooks; walk a retained copy.
    std::vector<RefPtr<Node>> copy(children_.begin(), children_.end());
    for (auto& c : copy)
        if (c->parent_ == this && !c->running_) c->onEnter();
}

void Node::onEnterTransitionDidFinish() {
    std::vector<RefPtr<Node>> copy(children_.begin(), children_.end());
    for (auto& c : copy)
        if (c->parent_ == this) c->onEnterTransitionDidFinish();
}

void Node::onExitTransitionDidStart() {
    std::vector<RefPtr<Node>> copy(children_.begin(), children_.end());
    for (auto& c : copy)
        if (c->parent_ == this) c->onExitTransitionDidStart();
}

void Node::onExit() {
    pauseSchedulerAndActions();
    running_ = false;
    std::vector<RefPtr<Node>> copy(children_.begin(), children_.end());
    for (auto& c : copy)
        if (c->parent_ == this && c->running_) c->onExit();
}

void Node::cleanup() {
    stopAllActions();
    unscheduleAllSelectors();
    std::vector<RefPtr<Node>> copy(children_.begin(), children_.end());
    for (auto& c : copy) c->cleanup();
}

void Node::visit() {
    if (!visible_) return;
    draw();
    ++gDrawCalls;
    for (Node* c : children_) c->visit();
}

long Node::drawCallCount() { return gDrawCalls; }
void Node::resetDrawCallCount() { gDrawCalls = 0; }

Scheduler* Node::getScheduler() const { return Director::getInstance()->getScheduler(); }
ActionManager* Node::getActionManager() const { return Director::getInstance()->getActionManager(); }

Action* Node::runAction(Action* action) {
    if (!action) return nullptr;
    getActionManager()->addAction(action, this, !running_);
    return action;
}

void Node::stopAllActions() { getActionManager()->removeAllActionsFromTarget(this); }
void Node::stopAction(Action* action) { getActionManager()->removeAction(action); }
void Node::stopActionByTag(int tag) { getActionManager()->removeActionByTag(tag, this); }
Action* Node::getActionByTag(int tag) const {
    return getActionManager()->getActionByTag(tag, const_cast<Node*>(this));
}
size_t Node::numberOfRunningActions() const {
    return getActionManager()->numberOfRunningActionsInTarget(const_cast<Node*>(this));
}

void Node::scheduleUpdateWithPriority(int priority) {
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
    for (Node* c : children_) c->pauseSchedulerAndActionsInTree();
}

void Node::resumeSchedulerAndActionsInTree() {
    resumeSchedulerAndActions();
    for (Node* c : children_) c->resumeSchedulerAndActionsInTree();
}

void Node::resumeSchedulerAndActions() {
    getScheduler()->resumeTarget(this);
    getActionManager()->resumeTarget(this);
}

// ---------------------------------------------------------------- RGBA

void RGBAState::setColor(Node* owner, const Color3B& color) {
    realColor = color;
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
    displayedColor.r = static_cast<uint8_t>(realColor.r * parentColor.r / 255);
    displayedColor.g = static_cast<uint8_t>(realColor.g * parentColor.g / 255);
    displayedColor.b = static_cast<uint8_t>(realColor.b * parentColor.b / 255);
    if (cascadeColor)
        for (Node* c : owner->getChildren())
            if (auto* p = dynamic_cast<RGBAProtocol*>(c)) p->updateDisplayedColor(displayedColor);
}

void RGBAState::updateDisplayedOpacity(Node* owner, uint8_t parentOpacity) {
    displayedOpacity = static_cast<uint8_t>(realOpacity * parentOpacity / 255);
    if (cascadeOpacity)
        for (Node* c : owner->getChildren())
            if (auto* p = dynamic_cast<RGBAProtocol*>(c)) p->updateDisplayedOpacity(displayedOpacity);
}

NodeRGBA* NodeRGBA::create() {
    auto* n = new NodeRGBA();
    n->init();
    n->autorelease();
    return n;
}

}  // namespace engine
