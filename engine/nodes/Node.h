// The scene graph's node: a transform (position, anchor, size, scale,
// rotation), ordered children, tags and names, visibility, colour shift, a
// per-node camera, lifecycle hooks, and access to the scheduler and actions.
#pragma once

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"

namespace engine {

class Action;
class Touch;
class Scheduler;
class ActionManager;

constexpr int kNodeTagInvalid = -1;
constexpr unsigned kRepeatForever = 0xffffffffu;

// A schedule key made from a member-function pointer, so that schedule and
// unschedule can name the same method.
template <class M>
std::string selectorKey(M member) {
    std::string key(sizeof(M), '\0');
    std::memcpy(&key[0], &member, sizeof(M));
    return "sel:" + key;
}

// The node's camera: an eye, a centre and an up vector. Nothing is drawn; the
// eye's z sign tells whether the node is shown mirrored (negative eye).
class Camera {
public:
    static float getDefaultEyeDistance();
    Camera();
    void setEye(float x, float y, float z);
    void setCenter(float x, float y, float z);
    void setUp(float x, float y, float z);
    Vec3 getEye() const { return eye_; }
    Vec3 getCenter() const { return center_; }
    Vec3 getUp() const { return up_; }
    void restore();
    bool isDirty() const { return dirty_; }
    // True when the eye looks from behind (z below 0): the node shows mirrored.
    bool isMirrored() const { return eye_.z < 0.f; }

private:
    Vec3 eye_, center_, up_;
    bool dirty_ = false;
};

// Aligned to a cache line, so that what a frame's walk reads of a node (its
// first bytes) is one line.
class alignas(64) Node : public Ref {
public:
    static Node* create();
    Node();
    ~Node() override;
    virtual bool init() { return true; }

    // A short class name for inspection dumps.
    virtual const char* getDescriptionClass() const { return "Node"; }
    // Extra inspection detail (a frame name, a text); empty by default.
    virtual std::string getDescriptionDetail() const { return {}; }

    // --- tree ---
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int zOrder);
    virtual void addChild(Node* child, int zOrder, int tag);
    virtual void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    virtual void removeAllChildren() { removeAllChildrenWithCleanup(true); }
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    void removeFromParent() { removeFromParentAndCleanup(true); }
    void removeFromParentAndCleanup(bool cleanup);
    virtual void reorderChild(Node* child, int zOrder);
    Node* getChildByTag(int tag) const;
    Node* getChildByName(const std::string& name) const;
    // The children in drawing order (z order, then order of arrival). The
    // list is rebuilt when asked for after changes; while it is lent out in a
    // frame (asked for since the frame began), every change is applied to it
    // at once, so a caller walking it sees what a plain vector would show.
    const std::vector<Node*>& getChildren() const;
    size_t getChildrenCount() const { return childCount_; }
    Node* getParent() const { return parent_; }
    void setParent(Node* parent) { parent_ = parent; }
    // True when this node is (or is inside) the director's running scene.
    bool isRunning() const { return running_; }

    int getTag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    const std::string& getName() const { return name_; }
    void setName(const std::string& name) { name_ = name; }
    Ref* getUserObject() const { return extras_ ? extras_->userObject : nullptr; }
    void setUserObject(Ref* object);
    void* getUserData() const { return extras_ ? extras_->userData : nullptr; }
    void setUserData(void* data) {
        if (data || extras_) extras().userData = data;
    }

    int getZOrder() const { return zOrder_; }
    virtual void setZOrder(int z);
    int getOrderOfArrival() const { return orderOfArrival_; }

    // --- geometry ---
    virtual void setPosition(const Vec2& p);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    const Vec2& getPosition() const { return position_; }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }
    void setPositionX(float x) { setPosition(Vec2(x, position_.y)); }
    void setPositionY(float y) { setPosition(Vec2(position_.x, y)); }
    virtual void setAnchorPoint(const Vec2& a);
    const Vec2& getAnchorPoint() const { return anchorPoint_; }
    Vec2 getAnchorPointInPoints() const;
    virtual void setContentSize(const Size& s);
    const Size& getContentSize() const { return contentSize_; }
    virtual void setScale(float s) { scaleX_ = scaleY_ = s; }
    // The x scale when x and y agree (as most callers use it).
    float getScale() const { return scaleX_; }
    virtual void setScaleX(float s) { scaleX_ = s; }
    virtual void setScaleY(float s) { scaleY_ = s; }
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    // Degrees, clockwise.
    virtual void setRotation(float degrees) { rotation_ = degrees; }
    float getRotation() const { return rotation_; }
    virtual void setVisible(bool v) { visible_ = v; }
    bool isVisible() const { return visible_; }
    // True when this node and every ancestor are visible.
    bool isVisibleInTree() const;
    void ignoreAnchorPointForPosition(bool ignore) { ignoreAnchor_ = ignore; }
    bool isIgnoreAnchorPointForPosition() const { return ignoreAnchor_; }

    // The node's rectangle in its parent's space.
    Rect boundingBox() const;
    AffineTransform nodeToParentTransform() const;
    AffineTransform parentToNodeTransform() const { return nodeToParentTransform().invert(); }
    AffineTransform nodeToWorldTransform() const;
    AffineTransform worldToNodeTransform() const { return nodeToWorldTransform().invert(); }
    Vec2 convertToNodeSpace(const Vec2& world) const;
    Vec2 convertToWorldSpace(const Vec2& local) const;
    // Relative to the anchor point.
    Vec2 convertToNodeSpaceAR(const Vec2& world) const;
    Vec2 convertToWorldSpaceAR(const Vec2& local) const;
    // A touch's current location in this node's space (a null touch gives the origin).
    Vec2 convertTouchToNodeSpace(const Touch* touch) const;
    Vec2 convertTouchToNodeSpaceAR(const Touch* touch) const;

    // --- colour shift (hue in degrees, saturation and value in percent) ---
    void setHue(float h) {
        if (h != 0.f || extras_) extras().hue = h;
    }
    float getHue() const { return extras_ ? extras_->hue : 0.f; }
    void setSaturation(float s) {
        if (s != 0.f || extras_) extras().saturation = s;
    }
    float getSaturation() const { return extras_ ? extras_->saturation : 0.f; }
    void setValue(float v) {
        if (v != 0.f || extras_) extras().value = v;
    }
    float getValue() const { return extras_ ? extras_->value : 0.f; }
    void setColorShiftEnabled(bool on) {
        if (on || extras_) extras().colorShift = on;
    }
    bool isColorShiftEnabled() const { return extras_ && extras_->colorShift; }
    // The grey look: saturation shifted to -99.9 with the shift switched on.
    bool isGreyed() const { return extras_ && extras_->colorShift && extras_->saturation <= -99.f; }

    Camera* getCamera();
    bool hasCamera() const { return extras_ && extras_->camera; }

    // --- lifecycle hooks ---
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExitTransitionDidStart();
    virtual void onExit();
    // Stops actions and schedules of this node and its subtree.
    virtual void cleanup();
    // Back navigation: the argument handed to the window that becomes the top.
    virtual void upDateNode(Ref* object) {}
    virtual void resumeNode() {}

    // Walks the tree as drawing would (visible nodes only); nothing is drawn.
    virtual void visit();
    virtual void draw() {}
    static long drawCallCount();
    static void resetDrawCallCount();

    // --- actions ---
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    Action* getActionByTag(int tag) const;
    size_t numberOfRunningActions() const;

    // --- scheduling ---
    virtual void update(float dt) {}
    void scheduleUpdate() { scheduleUpdateWithPriority(0); }
    void scheduleUpdateWithPriority(int priority);
    void unscheduleUpdate();
    // Member-function selectors: `schedule(&MyLayer::tick, 1.0f)`.
    template <class T>
    void schedule(void (T::*sel)(float), float interval = 0.f, unsigned repeat = kRepeatForever, float delay = 0.f) {
        T* self = static_cast<T*>(this);
        scheduleKeyed(
            selectorKey(sel), [self, sel](float dt) { (self->*sel)(dt); }, interval, repeat, delay);
    }
    template <class T>
    void scheduleOnce(void (T::*sel)(float), float delay) {
        schedule(sel, 0.f, 0, delay);
    }
    template <class T>
    void unschedule(void (T::*sel)(float)) {
        unscheduleKeyed(selectorKey(sel));
    }
    template <class T>
    bool isScheduled(void (T::*sel)(float)) const {
        return isScheduledKeyed(selectorKey(sel));
    }
    // Function schedules named by a key.
    void scheduleKeyed(const std::string& key, std::function<void(float)> fn, float interval = 0.f,
                       unsigned repeat = kRepeatForever, float delay = 0.f);
    void scheduleOnceKeyed(const std::string& key, std::function<void(float)> fn, float delay) {
        scheduleKeyed(key, std::move(fn), 0.f, 0, delay);
    }
    void unscheduleKeyed(const std::string& key);
    bool isScheduledKeyed(const std::string& key) const;
    void unscheduleAllSelectors();
    void pauseSchedulerAndActions();
    void resumeSchedulerAndActions();
    // The same for the node and every node below it now (a screen paused
    // under a dialog); nodes added afterwards, such as the dialog, keep running.
    void pauseSchedulerAndActionsInTree();
    void resumeSchedulerAndActionsInTree();

    Scheduler* getScheduler() const;
    ActionManager* getActionManager() const;

    // Asks for the node's first two cache lines (its header, children and
    // records; its parent and transform) ahead of a walk that writes them.
    void prefetchHead() const {
        __builtin_prefetch(this, 1);
        __builtin_prefetch(reinterpret_cast<const char*>(this) + 64, 1);
    }

protected:
    void insertChild(Node* child, int z);
    void detachChild(Node* child, bool cleanup);
    void sortChildren();

    // The children as kept: in drawing order with their sort keys, so a child
    // is found by binary search; a removed child leaves a gap (null) that is
    // closed once gaps make up half of the slots and no walk runs.
    struct ChildSlot {
        Node* node;
        int z;
        int arrival;
    };
    size_t slotOf(const Node* child) const;
    // The children now, each retained: for walks whose calls may change them.
    std::vector<RefPtr<Node>> retainedChildren() const;
    void closeChildGaps();
    bool childListLent() const;
    // What every frame's walk reads comes first, so that it shares the
    // node's first cache line with the object's header; the parent and the
    // transform, which actions write, fill the second line.
    int childWalks_ = 0;  // walks over childSlots_ under way
    bool visible_ = true;
    bool running_ = false;

private:
    friend class ActionManager;
    friend class Scheduler;
    // The indexes of this node's records in the action manager and the
    // scheduler.
    uint32_t actionRecord_ = 0xffffffffu;
    mutable uint32_t schedulerRecord_ = 0xffffffffu;

protected:
    std::vector<ChildSlot> childSlots_;
    size_t childGaps_ = 0;

    Node* parent_ = nullptr;
    Vec2 position_;
    Vec2 anchorPoint_;
    Size contentSize_;
    float scaleX_ = 1.f, scaleY_ = 1.f;
    float rotation_ = 0.f;
    int zOrder_ = 0;
    int orderOfArrival_ = 0;
    int tag_ = kNodeTagInvalid;
    bool ignoreAnchor_ = false;
    uint32_t childCount_ = 0;

    // What few nodes use lives apart, made when first set: the list
    // getChildren() hands out, the colour shift, the camera, the user's
    // object and data. A node without them is three cache lines smaller.
    struct Extras {
        ~Extras();
        std::vector<Node*> childList;
        bool childListStale = true;
        bool childListLentOnce = false;
        unsigned long childListLentFrame = 0;
        float hue = 0.f, saturation = 0.f, value = 0.f;
        bool colorShift = false;
        Camera* camera = nullptr;   // owned
        Ref* userObject = nullptr;  // retained
        void* userData = nullptr;
    };
    Extras& extras() const {
        if (!extras_) extras_ = std::make_unique<Extras>();
        return *extras_;
    }
    mutable std::unique_ptr<Extras> extras_;

    std::string name_;
};

// The colour and opacity protocol. Nodes that implement it can be tinted and
// faded; fade and tint actions leave other nodes alone.
class RGBAProtocol {
public:
    virtual ~RGBAProtocol() = default;
    virtual void setColor(const Color3B& color) = 0;
    virtual const Color3B& getColor() const = 0;
    virtual const Color3B& getDisplayedColor() const = 0;
    virtual uint8_t getOpacity() const = 0;
    virtual uint8_t getDisplayedOpacity() const = 0;
    virtual void setOpacity(uint8_t opacity) = 0;
    virtual void setOpacityModifyRGB(bool v) = 0;
    virtual bool isOpacityModifyRGB() const = 0;
    virtual bool isCascadeColorEnabled() const = 0;
    virtual void setCascadeColorEnabled(bool v) = 0;
    virtual void updateDisplayedColor(const Color3B& parentColor) = 0;
    virtual bool isCascadeOpacityEnabled() const = 0;
    virtual void setCascadeOpacityEnabled(bool v) = 0;
    virtual void updateDisplayedOpacity(uint8_t parentOpacity) = 0;
};

// The shared state and behaviour of RGBA nodes; mixed into NodeRGBA and the
// RGBA layers. `owner` is the node whose children receive cascaded values.
class RGBAState {
public:
    void setColor(Node* owner, const Color3B& color);
    void setOpacity(Node* owner, uint8_t opacity);
    void updateDisplayedColor(Node* owner, const Color3B& parentColor);
    void updateDisplayedOpacity(Node* owner, uint8_t parentOpacity);
    Color3B realColor, displayedColor;
    uint8_t realOpacity = 255, displayedOpacity = 255;
    bool cascadeColor = false, cascadeOpacity = false, opacityModifyRGB = false;
};

// Inherit this in a node class to implement the protocol with the usual rules.
#define ENGINE_RGBA_PROTOCOL_IMPL(state_)                                                                    \
    void setColor(const ::engine::Color3B& c) override { state_.setColor(this, c); }                         \
    const ::engine::Color3B& getColor() const override { return state_.realColor; }                          \
    const ::engine::Color3B& getDisplayedColor() const override { return state_.displayedColor; }            \
    uint8_t getOpacity() const override { return state_.realOpacity; }                                       \
    uint8_t getDisplayedOpacity() const override { return state_.displayedOpacity; }                         \
    void setOpacity(uint8_t o) override { state_.setOpacity(this, o); }                                      \
    void setOpacityModifyRGB(bool v) override { state_.opacityModifyRGB = v; }                               \
    bool isOpacityModifyRGB() const override { return state_.opacityModifyRGB; }                             \
    bool isCascadeColorEnabled() const override { return state_.cascadeColor; }                              \
    void setCascadeColorEnabled(bool v) override { state_.cascadeColor = v; }                                \
    void updateDisplayedColor(const ::engine::Color3B& p) override { state_.updateDisplayedColor(this, p); } \
    bool isCascadeOpacityEnabled() const override { return state_.cascadeOpacity; }                          \
    void setCascadeOpacityEnabled(bool v) override { state_.cascadeOpacity = v; }                            \
    void updateDisplayedOpacity(uint8_t p) override { state_.updateDisplayedOpacity(this, p); }

class NodeRGBA : public Node, public RGBAProtocol {
public:
    static NodeRGBA* create();
    const char* getDescriptionClass() const override { return "NodeRGBA"; }
    ENGINE_RGBA_PROTOCOL_IMPL(rgba_)

protected:
    RGBAState rgba_;
};

}  // namespace engine
