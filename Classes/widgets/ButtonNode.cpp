// Touch areas, two-image buttons, radio buttons, updater nodes and the
// long-press button.
#include <algorithm>

#include "widgets/CommonUtils.h"

using namespace engine;

namespace CommonUtils {

namespace {

TouchDispatcher* dispatcher() { return Director::getInstance()->getTouchDispatcher(); }

// Handlers are copied before they run: a handler may replace itself or
// remove the node.
template <class F, class... Args>
void callIfSet(const F& handler, Args&&... args) {
    if (!handler) return;
    F copy = handler;
    copy(std::forward<Args>(args)...);
}

}  // namespace

// ---- ButtonNode ----

ButtonNode* ButtonNode::create(const Size& size) {
    return engine::make<ButtonNode>([&](ButtonNode* node) { return node->init(size); });
}

bool ButtonNode::init(const Size& size) {
    // The touch area is kept apart from the node's content size, and hit tests use only this
    // value.
    touchSize_ = size;
    return Node::init();
}

void ButtonNode::onEnter() {
    Node::onEnter();
    // The flag pairs each registration with one removal in onExit. Priority and swallowing are
    // read here, so a priority set before entering takes effect now.
    if (!registered_) {
        dispatcher()->addTargetedDelegate(this, priority_, swallow_);
        registered_ = true;
    }
}

void ButtonNode::onExit() {
    if (registered_) {
        dispatcher()->removeDelegate(this);
        registered_ = false;
    }
    // Forgets touches still held, so that a finger from before the exit cannot act on the node
    // after it enters again.
    claimed_.clear();
    Node::onExit();
}

void ButtonNode::setEnable(bool on) {
    enable_ = on;
    // Held touches are dropped without any handler being told, not even the cancel handler.
    // Enabling again while the finger is still down does not bring them back.
    if (!on) claimed_.clear();
}

void ButtonNode::setPriority(int priority) {
    if (priority == priority_) return;
    priority_ = priority;
    if (registered_) dispatcher()->setPriority(priority, this);
}

// Tests in the parent's space against a rectangle centred on the node's position, so the node's
// own scale and rotation play no part. At (100, 50) with size 40 x 20, x must lie between 80 and
// 120 and y between 40 and 60; the edges count as outside. Without a parent or a touch the answer
// is no.
bool ButtonNode::isTouchInNode(Touch* touch) const {
    if (!parent_ || !touch) return false;
    Vec2 p = parent_->convertToNodeSpace(touch->getLocation());
    float halfW = touchSize_.width / 2, halfH = touchSize_.height / 2;
    return p.x > position_.x - halfW && p.x < position_.x + halfW && p.y > position_.y - halfH &&
           p.y < position_.y + halfH;
}

bool ButtonNode::ccTouchBegan(Touch* touch, Event* event) {
    if (!enable_) return false;
    // The handler may remove the node, and claimed_ is still written afterwards.
    RefPtr<ButtonNode> keep(this);
    bool claim;
    // A full handler replaces the hit test: it is asked about touches anywhere and its result
    // alone decides the claim. Without one, only touches inside the area are claimed.
    if (touchBegan_) {
        TouchHandler h = touchBegan_;
        claim = h(this, touch, event);
    } else {
        if (!isTouchInNode(touch)) return false;
        claim = true;
        callIfSet(touchDoBegin_, true);
    }
    if (claim) claimed_.push_back(touch->getID());
    return claim;
}

void ButtonNode::handlePhase(Phase phase, Touch* touch, Event* event) {
    auto it = std::find(claimed_.begin(), claimed_.end(), touch->getID());
    if (it == claimed_.end()) return;  // dropped when the node was disabled
    // Erased before any handler runs, because a handler may change claimed_ and make the iterator
    // invalid. From here on holdsTouch answers no for this touch.
    if (phase != Phase::Moved) claimed_.erase(it);
    if (!enable_) return;
    RefPtr<ButtonNode> keep(this);
    // A full handler for the phase takes precedence; the simpler one, which learns only whether
    // the touch is inside, runs just when no full one is set.
    const TouchPhaseHandler& full = phase == Phase::Moved   ? touchMoved_
                                    : phase == Phase::Ended ? touchEnded_
                                                            : touchCancelled_;
    if (full) {
        callIfSet(full, this, touch, event);
        return;
    }
    const TouchDoHandler& doHandler = phase == Phase::Moved   ? touchDoMove_
                                      : phase == Phase::Ended ? touchDoEnd_
                                                              : touchDoCancel_;
    if (doHandler) callIfSet(doHandler, isTouchInNode(touch));
}

void ButtonNode::ccTouchMoved(Touch* touch, Event* event) { handlePhase(Phase::Moved, touch, event); }
void ButtonNode::ccTouchEnded(Touch* touch, Event* event) { handlePhase(Phase::Ended, touch, event); }
void ButtonNode::ccTouchCancelled(Touch* touch, Event* event) { handlePhase(Phase::Cancelled, touch, event); }

bool ButtonNode::holdsTouch(const Touch* touch) const {
    return touch && std::find(claimed_.begin(), claimed_.end(), touch->getID()) != claimed_.end();
}

// ---- getButton ----

ButtonNode* getButton(Node* normalNode, Node* pressedNode, std::function<void()> function, const Size& size) {
    // The pressed node must be free of a parent because it is added to the button below. The
    // normal node may have one; the button then takes its place there.
    if (!normalNode || !pressedNode || pressedNode->getParent()) return nullptr;
    Size touchSize = size;
    // A side below 1 means that the size comes from the normal node plus 5 in each direction: a 60
    // x 40 picture gives an area of 65 x 45.
    if (size.width < 1 || size.height < 1) {
        const Size& content = normalNode->getContentSize();
        touchSize = Size(content.width + 5, content.height + 5);
    }
    normalNode->setTag(kButtonNormalTag);
    pressedNode->setTag(kButtonPressedTag);
    ButtonNode* button = ButtonNode::create(touchSize);
    pressedNode->setVisible(false);

    if (Node* parent = normalNode->getParent()) {
        // Removal from the old parent could drop the last reference before the button takes the
        // node over. The position is copied to the button before the node's own is reset to the
        // button's centre.
        RefPtr<Node> keep(normalNode);
        parent->addChild(button, normalNode->getZOrder());
        button->setPosition(normalNode->getPosition());
        normalNode->removeFromParentAndCleanup(false);
        normalNode->setPosition(0, 0);
        button->addChild(normalNode);
    } else {
        button->addChild(normalNode);
    }
    button->addChild(pressedNode);

    // The images are looked up by tag so that a caller replacing one does not
    // leave a stale pointer behind.
    auto show = [button](bool pressed) {
        if (Node* n = button->getChildByTag(kButtonNormalTag)) n->setVisible(!pressed);
        if (Node* p = button->getChildByTag(kButtonPressedTag)) p->setVisible(pressed);
    };
    if (!function) log("@@ DEBUG - getButton: a button without a function");
    // The handlers hold the button as a plain pointer. The button owns them, so a counted
    // reference would form a cycle and keep it alive.
    button->setTouchDoBegin([show](bool) { show(true); });
    // Sliding off the area shows the normal image, sliding back the pressed one; only the place of
    // release decides whether the function runs.
    button->setTouchDoMove([show](bool inside) { show(inside); });
    button->setTouchDoEnd([show, function](bool inside) {
        // The images are restored first, since the function may remove the button.
        show(false);
        if (inside && function) function();
    });
    return button;
}

ButtonNode* getButton(const std::string& normalImageFile, const std::string& pressedImageFile,
                      std::function<void()> function) {
    // If either sprite comes back null, the overload above returns null.
    return getButton(Sprite::create(normalImageFile), Sprite::create(pressedImageFile), std::move(function));
}

// ---- RadioButton ----

RadioButton* RadioButton::create(const std::string& normalImageFile, const std::string& selectedImageFile,
                                 Node* labelSprite, std::function<void()> function) {
    return engine::make<RadioButton>([&](RadioButton* node) {
        return node->init(normalImageFile, selectedImageFile, labelSprite, std::move(function));
    });
}

bool RadioButton::init(const std::string& normalImageFile, const std::string& selectedImageFile, Node* labelSprite,
                       std::function<void()> function) {
    Node::init();
    function_ = std::move(function);
    normal_ = Sprite::create(normalImageFile);
    selected_ = Sprite::create(selectedImageFile);
    label_ = labelSprite;
    addChild(normal_);
    addChild(selected_);
    if (label_) {
        label_->setPosition(0, 0);
        addChild(label_);
    }
    button_ = ButtonNode::create(normal_->getContentSize());
    // A tap only reports to the function and leaves the look unchanged. Its owner calls select,
    // also for the starting state, since both pictures are visible until then.
    button_->setTouchDoEnd([this](bool inside) {
        if (inside) callIfSet(function_);
    });
    addChild(button_);
    return true;
}

void RadioButton::select(bool flag) {
    selected_->setVisible(flag);
    if (label_) label_->setVisible(flag);
}

void RadioButton::setPriority(int priority) { button_->setPriority(priority); }

// ---- UpdateNode ----

UpdateNode* UpdateNode::create() { return engine::make<UpdateNode>(); }

void UpdateNode::onEnter() {
    Node::onEnter();
    getScheduler()->scheduleUpdate(this, 0, !updating_, [this](float dt) { update(dt); });
    // Entering the tree resumes a node's scheduler and actions, so a node that is switched off has
    // to be paused again afterwards.
    if (!updating_) pauseSchedulerAndActions();
}

void UpdateNode::onExit() {
    unscheduleUpdate();
    Node::onExit();
}

void UpdateNode::update(float dt) {
    // The flag is checked here as well, so a node resumed by something else still does not call
    // its function.
    if (updating_) callIfSet(function_, dt);
}

// Pausing also stops actions running on this node, not just the updates.
void UpdateNode::setUpdate(bool flag) {
    if (flag == updating_) return;
    updating_ = flag;
    if (flag)
        resumeSchedulerAndActions();
    else
        pauseSchedulerAndActions();
}

// ---- LongPressButton ----

namespace {
const char* const kRepeatKey = "longPressRepeat";
}

LongPressButton* LongPressButton::create(const Size& size, Handler handler, float interval, float delay) {
    return engine::make<LongPressButton>([&](LongPressButton* node) {
        if (!node->init(size)) return false;
        node->handler_ = std::move(handler);
        node->interval_ = interval;
        node->delay_ = delay;
        return true;
    });
}

bool LongPressButton::ccTouchBegan(Touch* touch, Event* event) {
    if (holding_) return false;  // one finger at a time
    // The base class decides whether the touch is claimed, so a refused touch starts no hold and
    // no timer.
    if (!ButtonNode::ccTouchBegan(touch, event)) return false;
    holding_ = true;
    count_ = 0;
    fired_ = false;
    scheduleKeyed(
        kRepeatKey, [this](float dt) { repeatStep(dt); }, interval_, kRepeatForever, delay_);
    return true;
}

void LongPressButton::ccTouchEnded(Touch* touch, Event* event) {
    // Both answers are taken before the base call, which erases the touch's claim and may run a
    // handler that moves or removes the node.
    bool held = holding_ && holdsTouch(touch);
    bool inside = isTouchInNode(touch);
    RefPtr<LongPressButton> keep(this);
    ButtonNode::ccTouchEnded(touch, event);
    if (held) finish(inside);
}

void LongPressButton::ccTouchCancelled(Touch* touch, Event* event) {
    bool held = holding_ && holdsTouch(touch);
    RefPtr<LongPressButton> keep(this);
    ButtonNode::ccTouchCancelled(touch, event);
    // A cancelled touch counts as released outside: it is no tap, but a hold that has already
    // repeated still gets its closing call.
    if (held) finish(false);
}

void LongPressButton::onExit() {
    // Leaving the tree ends the hold without a closing call to the handler.
    holding_ = false;
    unscheduleKeyed(kRepeatKey);
    ButtonNode::onExit();
}

void LongPressButton::repeatStep(float) {
    if (!enable_) {  // disabled while held: the hold is over, silently
        holding_ = false;
        unscheduleKeyed(kRepeatKey);
        return;
    }
    // Steps count from 1, which leaves 0 free to mean a plain tap in finish.
    ++count_;
    fired_ = true;
    RefPtr<LongPressButton> keep(this);
    bool more = true;
    if (handler_) {
        Handler h = handler_;
        more = h(count_, false);
    }
    // Returning false ends the repeats, along with anything else scheduled on this node. holding_
    // stays set, so the release still brings the closing call.
    if (!more) unscheduleAllSelectors();
}

// Makes the closing call, marked by true. A hold of three steps gives (1, false), (2, false), (3,
// false) and then (3, true), wherever the finger lifts. A release before the first step gives (0,
// true) inside the area and nothing outside.
void LongPressButton::finish(bool inside) {
    // The hold is cleared and the timer stopped before the handler runs, so the handler finds the
    // button ready for a new touch.
    holding_ = false;
    unscheduleKeyed(kRepeatKey);
    if (!handler_) return;
    Handler h = handler_;
    if (fired_)
        h(count_, true);
    else if (inside)
        h(0, true);
}

}  // namespace CommonUtils
