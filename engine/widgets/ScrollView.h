// A scrolling window onto a larger container node.
//
// The view shows the rectangle (0, 0, viewSize) of its own space; the
// container (the content) sits inside it at the content offset, which is the
// container's position. Offsets run from getMinContainerOffset() (the far end
// of the content shows) to getMaxContainerOffset() = (0, 0) (the content's
// origin sits at the view's origin). Content narrower than the view rests at
// the view's left edge, content lower than the view at its top edge.
//
// Touch: the view registers as a non-swallowing targeted delegate at its touch
// priority, so controls inside it (at earlier priorities) still see the
// touches. It claims a touch that begins inside the view rectangle. The touch
// counts as moved only once it has gone more than kScrollMoveThreshold points
// from where it began; from then on the content follows the finger along the
// scroll direction. A bounceable view lets the content go past its ends while
// dragging and puts it back when released; a view that does not bounce keeps
// the offset within its bounds at all times.
//
// After a drag the content glides on: each frame it moves by the last drag
// step, which shrinks by kScrollDecelerationRate per frame until it is under
// kScrollStopSpeed points. The glide counts frames, not time, so it is the
// same at any frame rate.
#pragma once

#include "engine/nodes/Scene.h"
#include "engine/widgets/TrackedTouch.h"

namespace engine {

class ScrollView;

constexpr float kScrollMoveThreshold = 7.f;
constexpr float kScrollDecelerationRate = 0.95f;
constexpr float kScrollStopSpeed = 1.f;
// How long the content takes to return inside its bounds after a bounce.
constexpr float kScrollBounceDuration = 0.15f;

class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(ScrollView* view) {}
    virtual void scrollViewDidZoom(ScrollView* view) {}
};

enum class ScrollViewDirection { Horizontal, Vertical, Both };

class ScrollView : public Layer {
public:
    // The container defaults to an empty node; the view size to 200 x 200.
    static ScrollView* create();
    static ScrollView* create(const Size& viewSize, Node* container = nullptr);
    bool initWithViewSize(const Size& viewSize, Node* container = nullptr);
    ~ScrollView() override;
    const char* getDescriptionClass() const override { return "ScrollView"; }
    std::string getDescriptionDetail() const override;

    void setViewSize(const Size& size);
    const Size& getViewSize() const { return viewSize_; }
    // The view rectangle in world space.
    Rect getViewRect() const;

    void setContainer(Node* container);
    Node* getContainer() const { return container_; }
    // The content's size (the container's, unscaled). The node's own size
    // stays the view size, so hit tests and bounding boxes use the view.
    void setContentSize(const Size& size) override;
    const Size& getContentSize() const;

    void setDirection(ScrollViewDirection d) { direction_ = d; }
    ScrollViewDirection getDirection() const { return direction_; }
    void setBounceable(bool on) { bounceable_ = on; }
    bool isBounceable() const { return bounceable_; }
    // Nothing is drawn; the flag is kept for inspection and for callers that
    // ask whether content outside the view shows.
    void setClippingToBounds(bool on) { clipping_ = on; }
    bool isClippingToBounds() const { return clipping_; }

    // Moves the content at once, or over kScrollAnimationDuration seconds.
    virtual void setContentOffset(const Vec2& offset, bool animated = false);
    Vec2 getContentOffset() const;
    // Moves the content over `duration` seconds of frame time; the delegate
    // hears every step.
    void setContentOffsetInDuration(const Vec2& offset, float duration);
    // Stops an animated move or a glide where the content is now.
    void stopAnimatedContentOffset();
    bool isAnimatingOffset() const { return animating_; }
    bool isDecelerating() const { return decelerating_; }
    Vec2 getMinContainerOffset() const;
    Vec2 getMaxContainerOffset() const { return Vec2(0, 0); }

    // The container's scale; the delegate hears of each change.
    void setZoomScale(float scale);
    float getZoomScale() const;
    void setMinScale(float s) { minScale_ = s; }
    void setMaxScale(float s) { maxScale_ = s; }

    void setDelegate(ScrollViewDelegate* d) { delegate_ = d; }
    ScrollViewDelegate* getDelegate() const { return delegate_; }

    bool isDragging() const { return dragging_; }
    bool isTouchMoved() const { return touchMoved_; }

    // Public so that an owner whose own touch handling is off can forward touches.
    bool ccTouchBegan(Touch* touch, Event* event) override;
    void ccTouchMoved(Touch* touch, Event* event) override;
    void ccTouchEnded(Touch* touch, Event* event) override;
    void ccTouchCancelled(Touch* touch, Event* event) override;
    void onExit() override;

    static constexpr float kScrollAnimationDuration = 0.15f;

protected:
    // Called after every change of the offset; tells the delegate.
    virtual void onScrolled();
    Vec2 clampOffset(const Vec2& offset) const;
    bool isInsideView(const Vec2& worldPoint) const;
    void applyOffset(const Vec2& offset);
    void startDeceleration();
    void decelerateStep(float dt);
    void animationStep(float dt);
    // Returns an out-of-bounds offset to the nearest bound.
    void relocateContainer(bool animated);
    void stopDeceleration();
    void endTouch();

    Size viewSize_;
    Node* container_ = nullptr;
    ScrollViewDirection direction_ = ScrollViewDirection::Both;
    bool bounceable_ = true;
    bool clipping_ = true;
    float minScale_ = 1.f, maxScale_ = 1.f;
    ScrollViewDelegate* delegate_ = nullptr;

    TrackedTouch tracked_;
    Vec2 touchPoint_;      // the last touch point taken into account, in the view's space
    Vec2 scrollDistance_;  // the last drag step, carried on by the glide
    bool dragging_ = false;
    bool touchMoved_ = false;
    bool decelerating_ = false;
    bool animating_ = false;
    Vec2 animFrom_, animTo_;
    float animDuration_ = 0.f, animElapsed_ = 0.f;
};

}  // namespace engine
