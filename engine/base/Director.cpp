/*
 * Runs the frame loop, holds the running scene, and maps window pixels to design points. The view
 * recomputes its scales and viewport whenever a frame or design size is set, and the director
 * answers size questions from the view in use. A scene starts through replaceScene, which takes a
 * reference that stopScene or destroyInstance later gives back. Each tick then carries one time
 * delta through the services and the scene, until end stops the loop for good.
 */
#include "engine/base/Director.h"

#include <algorithm>

#include "engine/actions/ActionManager.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/base/Scheduler.h"
#include "engine/nodes/Scene.h"
#include "engine/support/Settings.h"
#include "engine/touch/KeypadDispatcher.h"
#include "engine/touch/TouchDispatcher.h"

namespace engine {

// ---------------------------------------------------------------- GLView

void GLView::setFrameSize(float w, float h) {
    frame_ = Size(w, h);
    update();
}

void GLView::setDesignResolutionSize(float w, float h, ResolutionPolicy policy) {
    design_ = Size(w, h);
    policy_ = policy;
    update();
}

void GLView::update() {
    // A zero or negative size leaves the last scales and viewport in place, which keeps zero out
    // of the divisors here and in frameToDesign.
    if (design_.width <= 0 || design_.height <= 0 || frame_.width <= 0 || frame_.height <= 0) return;
    scaleX_ = frame_.width / design_.width;
    scaleY_ = frame_.height / design_.height;
    // A 960x640 design on a 1920x1080 frame has raw scales 2 and 1.6875. ShowAll then uses 1.6875
    // for both axes, NoBorder uses 2, and ExactFit keeps the two apart, so the picture may
    // stretch.
    switch (policy_) {
        case ResolutionPolicy::NoBorder: scaleX_ = scaleY_ = std::max(scaleX_, scaleY_); break;
        case ResolutionPolicy::ShowAll: scaleX_ = scaleY_ = std::min(scaleX_, scaleY_); break;
        case ResolutionPolicy::FixedHeight: scaleX_ = scaleY_; break;
        case ResolutionPolicy::FixedWidth: scaleY_ = scaleX_; break;
        case ResolutionPolicy::ExactFit: break;
    }
    float vw = design_.width * scaleX_;
    float vh = design_.height * scaleY_;
    // Centres the scaled design. In the same example ShowAll gives a viewport 1620 wide starting
    // at x 150, while NoBorder gives one 1280 high starting at y -100, so the frame crops it above
    // and below.
    viewport_ = Rect((frame_.width - vw) / 2.f, (frame_.height - vh) / 2.f, vw, vh);
}

Size GLView::getVisibleSize() const {
    // With NoBorder the frame shows 1920/2 by 1080/2, or 960x540, of that design, and the visible
    // origin becomes (0, 50).
    if (policy_ == ResolutionPolicy::NoBorder) return Size(frame_.width / scaleX_, frame_.height / scaleY_);
    return design_;
}

Vec2 GLView::getVisibleOrigin() const {
    if (policy_ == ResolutionPolicy::NoBorder) {
        Size v = getVisibleSize();
        return Vec2((design_.width - v.width) / 2.f, (design_.height - v.height) / 2.f);
    }
    return Vec2();
}

Vec2 GLView::frameToDesign(const Vec2& p) const {
    float x = (p.x - viewport_.origin.x) / scaleX_;
    float yDown = (p.y - viewport_.origin.y) / scaleY_;
    return Vec2(x, design_.height - yDown);
}

Vec2 GLView::designToFrame(const Vec2& p) const {
    return Vec2(p.x * scaleX_ + viewport_.origin.x, (design_.height - p.y) * scaleY_ + viewport_.origin.y);
}

// ---------------------------------------------------------------- Director

namespace {
Director* gDirector = nullptr;
}

Director* Director::getInstance() {
    if (!gDirector) gDirector = new Director();
    return gDirector;
}

bool Director::hasInstance() { return gDirector != nullptr; }

void Director::destroyInstance() {
    if (!gDirector) return;
    Director* d = gDirector;
    if (d->running_) {
        Scene* s = d->running_;
        d->running_ = nullptr;
        s->onExitTransitionDidStart();
        s->onExit();
        s->cleanup();
        s->release();
    }
    AutoreleasePool::instance().drain();
    // Empty every service while the director is still reachable: releasing a
    // node here may call back into the scheduler or the dispatchers.
    d->mainQueue_->clear();
    d->actionManager_->removeAllActions();
    d->scheduler_->unscheduleAll();
    AutoreleasePool::instance().drain();
    d->touchDispatcher_->removeAllDelegates();
    gDirector = nullptr;
    delete d;
}

Director::Director()
    : ownView_(new GLView()),
      scheduler_(new Scheduler()),
      actionManager_(new ActionManager()),
      touchDispatcher_(new TouchDispatcher()),
      keypadDispatcher_(new KeypadDispatcher()),
      mainQueue_(new MainThreadQueue()) {
    view_ = ownView_.get();
}

Director::~Director() = default;

// The view stays the caller's and must outlive its use here; null goes back to the director's own
// view.
void Director::setOpenGLView(GLView* view) { view_ = view ? view : ownView_.get(); }

Size Director::getWinSize() const { return view_->getDesignResolutionSize(); }
Size Director::getVisibleSize() const { return view_->getVisibleSize(); }
Vec2 Director::getVisibleOrigin() const { return view_->getVisibleOrigin(); }

Vec2 Director::convertToGL(const Vec2& ui) const { return Vec2(ui.x, getWinSize().height - ui.y); }
Vec2 Director::convertToUI(const Vec2& gl) const { return Vec2(gl.x, getWinSize().height - gl.y); }

void Director::runWithScene(Scene* scene) { replaceScene(scene); }

void Director::replaceScene(Scene* scene) {
    if (!scene || scene == running_) return;
    // Retained before the old scene goes, since that scene's exit may drop the last other
    // reference to the new one.
    scene->retain();
    stopScene();
    running_ = scene;
    scene->onEnter();
    scene->onEnterTransitionDidFinish();
}

void Director::stopScene() {
    if (!running_) return;
    Scene* s = running_;
    // Cleared before the callbacks, so a stopScene or end called from them finds no scene and does
    // not exit this one twice.
    running_ = nullptr;
    s->onExitTransitionDidStart();
    s->onExit();
    s->cleanup();
    s->release();
}

void Director::end() {
    if (ended_) return;
    ended_ = true;
    stopScene();
}

void Director::tick(float dt) {
    if (ended_ || !animating_) return;
    // The settings the frame flushes are written once, as it ends.
    SettingsWriteBatch settingsWrites;
    if (dt < 0.f) dt = 0.f;
    lastDelta_ = dt;
    ++frames_;
    totalTime_ += dt;
    // A pause holds back only actions and timers: frames and total time still count, so delayed
    // functions in the queue keep coming due.
    if (!paused_) {
        actionManager_->update(dt);
        scheduler_->update(dt);
    }
    mainQueue_->drain(totalTime_);
    // Read after the updates and the queue, so a scene they switched to is the one visited in this
    // frame.
    if (running_) running_->visit();
    AutoreleasePool::instance().drain();
}

}  // namespace engine
