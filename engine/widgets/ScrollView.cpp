/*
 * Moves a container node behind a fixed window, driven by touches, glides, timed moves and direct
 * calls. Each of these goes through applyOffset, which positions the container, clamps the offset
 * when bouncing is off, and calls onScrolled so that subclasses and the delegate can follow. A
 * drag leaves its last step in scrollDistance_ for the glide, and the glide and the release paths
 * end in relocateContainer when the content must return to its bounds. The glide and the timed
 * move are separate keyed schedules; a new touch, a direct offset and onExit stop both.
 */
#include "engine/widgets/ScrollView.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace engine {

namespace {
const char* const kDecelerateKey = "scrollview.decelerate";
const char* const kAnimateKey = "scrollview.animate";
}  // namespace

ScrollView* ScrollView::create() { return create(Size(200, 200)); }

ScrollView* ScrollView::create(const Size& viewSize, Node* container) {
    return make<ScrollView>(&ScrollView::initWithViewSize, viewSize, container);
}

// Pairs with the retain in setContainer: the view holds its own reference to the container besides
// the one its child list has.
ScrollView::~ScrollView() {
    if (container_) container_->release();
}

bool ScrollView::initWithViewSize(const Size& viewSize, Node* container) {
    Layer::init();
    ignoreAnchorPointForPosition(false);
    setAnchorPoint(Vec2(0, 0));
    setTouchMode(TouchMode::OneByOne);
    // Controls inside the view sit at earlier priorities and still need the
    // touches the view follows.
    setSwallowsTouches(false);
    setTouchEnabled(true);
    setViewSize(viewSize);
    setContainer(container ? container : Node::create());
    return true;
}

std::string ScrollView::getDescriptionDetail() const {
    Vec2 o = getContentOffset();
    char buf[96];
    std::snprintf(buf, sizeof buf, "offset=(%g,%g)", o.x, o.y);
    return buf;
}

// Calls the Node version explicitly because this class's setContentSize resizes the container, not
// the view.
void ScrollView::setViewSize(const Size& size) {
    viewSize_ = size;
    Node::setContentSize(size);
}

Rect ScrollView::getViewRect() const {
    AffineTransform t = nodeToWorldTransform();
    return t.apply(Rect(0, 0, viewSize_.width, viewSize_.height));
}

// Null and the current container are ignored, so once set the view always has a container. The new
// one is retained before the old one is let go, since the old one may hold its only other
// reference, for example as its parent.
void ScrollView::setContainer(Node* container) {
    if (!container || container == container_) return;
    container->retain();
    if (container_) {
        removeChild(container_, true);
        container_->release();
    }
    container_ = container;
    container_->ignoreAnchorPointForPosition(false);
    // With the anchor at the corner, the container's position is exactly the content offset.
    container_->setAnchorPoint(Vec2(0, 0));
    if (container_->getParent() != this) {
        if (container_->getParent()) container_->removeFromParentAndCleanup(false);
        addChild(container_);
    }
}

void ScrollView::setContentSize(const Size& size) {
    if (container_) container_->setContentSize(size);
}

const Size& ScrollView::getContentSize() const {
    // The result is a reference, so the empty size must outlive the call.
    static const Size kNone;
    return container_ ? container_->getContentSize() : kNone;
}

Vec2 ScrollView::getContentOffset() const { return container_ ? container_->getPosition() : Vec2(); }

// Uses the scaled content size: a view 200 wide with content 250 wide at scale 2 gives 200 - 500 =
// -300. The result is positive when the content is smaller than the view.
Vec2 ScrollView::getMinContainerOffset() const {
    if (!container_) return Vec2();
    Size c = container_->getContentSize();
    return Vec2(viewSize_.width - c.width * container_->getScaleX(),
                viewSize_.height - c.height * container_->getScaleY());
}

Vec2 ScrollView::clampOffset(const Vec2& offset) const {
    Vec2 lo = getMinContainerOffset();
    Vec2 hi = getMaxContainerOffset();
    // Content narrower than the view rests at its left edge, content lower
    // than the view at its top edge.
    float x = lo.x > hi.x ? hi.x : std::min(std::max(offset.x, lo.x), hi.x);
    // When the content is smaller the two bounds swap order. Content 150 high in a view 200 high
    // has lo.y = 50, and resting at 50 puts its top edge at 200.
    float y = lo.y > hi.y ? lo.y : std::min(std::max(offset.y, lo.y), hi.y);
    return Vec2(x, y);
}

void ScrollView::applyOffset(const Vec2& offset) {
    if (!container_) return;
    Vec2 next = bounceable_ ? offset : clampOffset(offset);
    container_->setPosition(next);
    onScrolled();
}

void ScrollView::onScrolled() {
    if (delegate_) delegate_->scrollViewDidScroll(this);
}

void ScrollView::setContentOffset(const Vec2& offset, bool animated) {
    if (animated) {
        setContentOffsetInDuration(offset, kScrollAnimationDuration);
        return;
    }
    stopAnimatedContentOffset();
    applyOffset(offset);
}

// The target is stored unclamped; a view that does not bounce clamps it at each step in
// applyOffset. A duration of zero or less moves at once, which also avoids dividing by zero in
// animationStep.
void ScrollView::setContentOffsetInDuration(const Vec2& offset, float duration) {
    stopAnimatedContentOffset();
    if (!container_) return;
    if (duration <= 0.f) {
        applyOffset(offset);
        return;
    }
    animating_ = true;
    animFrom_ = getContentOffset();
    animTo_ = offset;
    animDuration_ = duration;
    animElapsed_ = 0.f;
    scheduleKeyed(kAnimateKey, [this](float dt) { animationStep(dt); });
}

void ScrollView::animationStep(float dt) {
    // The delegate is called from applyOffset and may drop the last outside reference to the view.
    RefPtr<ScrollView> keep(this);
    animElapsed_ += dt;
    // Frame times summed in floats fall a hair short of the duration they add up to.
    float t = animElapsed_ + 1e-5f >= animDuration_ ? 1.f : animElapsed_ / animDuration_;
    // The animation is ended before the last offset is applied, so that a delegate which starts a
    // new move from that callback does not have it cancelled here.
    if (t >= 1.f) {
        animating_ = false;
        unscheduleKeyed(kAnimateKey);
    }
    applyOffset(animFrom_ + (animTo_ - animFrom_) * t);
}

// Leaves the offset as it is, even out of bounds; callers that need it back inside use
// relocateContainer.
void ScrollView::stopAnimatedContentOffset() {
    if (animating_) {
        animating_ = false;
        unscheduleKeyed(kAnimateKey);
    }
    stopDeceleration();
}

void ScrollView::stopDeceleration() {
    if (!decelerating_) return;
    decelerating_ = false;
    unscheduleKeyed(kDecelerateKey);
}

// The upper limit wins if the limits cross. Both limits start at 1, so other scales have no effect
// until they are changed. The offset is not touched, though its lower bound moves with the scale.
void ScrollView::setZoomScale(float scale) {
    if (!container_) return;
    scale = std::min(std::max(scale, minScale_), maxScale_);
    if (scale == container_->getScaleX() && scale == container_->getScaleY()) return;
    container_->setScale(scale);
    if (delegate_) delegate_->scrollViewDidZoom(this);
}

float ScrollView::getZoomScale() const { return container_ ? container_->getScaleX() : 1.f; }

bool ScrollView::isInsideView(const Vec2& worldPoint) const {
    Vec2 local = convertToNodeSpace(worldPoint);
    return Rect(0, 0, viewSize_.width, viewSize_.height).containsPoint(local);
}

// Follows one touch at a time; a second touch is refused while the first is tracked.
bool ScrollView::ccTouchBegan(Touch* touch, Event*) {
    if (!touch || !container_ || tracked_.busy() || !isVisibleInTree()) return false;
    if (!isInsideView(touch->getLocation())) return false;
    // A touch stops a glide or an animated move where the content is.
    stopAnimatedContentOffset();
    tracked_.track(touch);
    touchPoint_ = convertToNodeSpace(touch->getLocation());
    scrollDistance_ = Vec2();
    dragging_ = true;
    touchMoved_ = false;
    return true;
}

void ScrollView::ccTouchMoved(Touch* touch, Event*) {
    if (!tracked_.is(touch) || !dragging_) return;
    Vec2 point = convertToNodeSpace(touch->getLocation());
    // Until the threshold is passed touchPoint_ stays at the start, so the first step covers the
    // whole distance. A finger going from y = 10 to 17 moves nothing (7 is not more than 7); at 18
    // the content moves by 8.
    if (!touchMoved_) {
        Vec2 start = convertToNodeSpace(touch->getStartLocation());
        if (point.distance(start) <= kScrollMoveThreshold) return;
        touchMoved_ = true;
    }
    Vec2 step = point - touchPoint_;
    touchPoint_ = point;
    if (direction_ == ScrollViewDirection::Vertical)
        step.x = 0;
    else if (direction_ == ScrollViewDirection::Horizontal)
        step.y = 0;
    scrollDistance_ = step;
    applyOffset(getContentOffset() + step);
}

void ScrollView::endTouch() {
    tracked_.clear();
    dragging_ = false;
    touchMoved_ = false;
}

void ScrollView::ccTouchEnded(Touch* touch, Event*) {
    if (!tracked_.is(touch)) return;
    // endTouch clears touchMoved_, so it is read first. A touch that did not move may still have
    // stopped a bounce halfway, hence the relocation in that case too.
    bool moved = touchMoved_;
    endTouch();
    if (moved)
        startDeceleration();
    else
        relocateContainer(true);
}

void ScrollView::ccTouchCancelled(Touch* touch, Event*) {
    if (!tracked_.is(touch)) return;
    endTouch();
    relocateContainer(true);
}

void ScrollView::onExit() {
    endTouch();
    stopAnimatedContentOffset();
    Layer::onExit();
}

void ScrollView::startDeceleration() {
    stopDeceleration();
    if (scrollDistance_.length() < kScrollStopSpeed) {
        relocateContainer(true);
        return;
    }
    decelerating_ = true;
    scheduleKeyed(kDecelerateKey, [this](float dt) { decelerateStep(dt); });
}

// Moves first, then shrinks the step. A last drag step of 10 gives moves of 10, 9.5, 9.025 and so
// on, and falls under 1 after 45 frames and about 180 points.
void ScrollView::decelerateStep(float) {
    RefPtr<ScrollView> keep(this);
    Vec2 next = getContentOffset() + scrollDistance_;
    applyOffset(next);
    scrollDistance_ = scrollDistance_ * kScrollDecelerationRate;
    Vec2 now = getContentOffset();
    // Past an end the glide stops at once (the bounce brings it back).
    bool outside = clampOffset(now) != now;
    // Without bouncing, applyOffset has already clamped the position, so `outside` cannot be true;
    // reaching an end shows only in the unclamped target.
    bool blocked = !bounceable_ && clampOffset(next) != next;
    if (scrollDistance_.length() < kScrollStopSpeed || outside || blocked) {
        stopDeceleration();
        relocateContainer(true);
    }
}

void ScrollView::relocateContainer(bool animated) {
    if (!container_) return;
    Vec2 now = getContentOffset();
    Vec2 inside = clampOffset(now);
    // Content already in bounds starts no animation and sends no scroll callback.
    if (inside == now) return;
    if (animated)
        setContentOffsetInDuration(inside, kScrollBounceDuration);
    else
        applyOffset(inside);
}

}  // namespace engine
