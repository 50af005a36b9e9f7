// The director: the running scene, the frame loop and the services every node
// reaches (scheduler, actions, touch and keypad dispatch, main-thread queue).
//
// Time moves only through `tick(dt)`: the desktop host calls it in real time,
// tests call it with chosen deltas. One tick runs, in order: actions,
// per-frame updates and timers (unless paused), the main-thread queue, a visit
// of the running scene, and the autorelease pool's drain.
#pragma once

#include <memory>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"

namespace engine {

class Scene;
class Scheduler;
class ActionManager;
class TouchDispatcher;
class KeypadDispatcher;
class MainThreadQueue;

enum class ResolutionPolicy { ExactFit, NoBorder, ShowAll, FixedHeight, FixedWidth };

// The window the game draws into: the device frame and the design resolution.
class GLView {
public:
    void setFrameSize(float w, float h);
    Size getFrameSize() const { return frame_; }
    void setDesignResolutionSize(float w, float h, ResolutionPolicy policy);
    Size getDesignResolutionSize() const { return design_; }
    ResolutionPolicy getResolutionPolicy() const { return policy_; }
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    // The part of the design area shown on the frame.
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;
    // The viewport in frame pixels (borders appear with ShowAll).
    Rect getViewPortRect() const { return viewport_; }
    // Frame pixel (y down) to design point (y up), and back.
    Vec2 frameToDesign(const Vec2& framePoint) const;
    Vec2 designToFrame(const Vec2& designPoint) const;

private:
    void update();
    Size frame_{1136, 640};
    Size design_{1136, 640};
    ResolutionPolicy policy_ = ResolutionPolicy::ShowAll;
    float scaleX_ = 1.f, scaleY_ = 1.f;
    Rect viewport_{0, 0, 1136, 640};
};

class Director {
public:
    static Director* getInstance();
    // Tears the director and everything it runs down (tests and process end).
    static void destroyInstance();
    static bool hasInstance();

    void setOpenGLView(GLView* view);
    GLView* getOpenGLView() const { return view_; }
    Size getWinSize() const;
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;
    // View point (y down, design units) to scene point (y up), and back.
    Vec2 convertToGL(const Vec2& uiPoint) const;
    Vec2 convertToUI(const Vec2& glPoint) const;

    void setDisplayStats(bool on) { displayStats_ = on; }
    bool isDisplayStats() const { return displayStats_; }
    void setAnimationInterval(double seconds) { animationInterval_ = seconds; }
    double getAnimationInterval() const { return animationInterval_; }
    // Recorded only: there is no GL state to restore.
    void setGLDefaultValues() { ++glDefaultsRestored_; }
    int getGLDefaultsRestoredCount() const { return glDefaultsRestored_; }

    // The running scene changes at once: the old one exits, the new one enters.
    void runWithScene(Scene* scene);
    void replaceScene(Scene* scene);
    Scene* getRunningScene() const { return running_; }
    // The running scene exits and none runs; the director goes on, so a scene
    // can be run again (a harness between runs of one process).
    void stopScene();

    void pause() { paused_ = true; }
    void resume() { paused_ = false; }
    bool isPaused() const { return paused_; }
    void stopAnimation() { animating_ = false; }
    void startAnimation() { animating_ = true; }
    bool isAnimating() const { return animating_; }
    // Ends the director: the running scene exits and the host loop stops.
    void end();
    bool isEnded() const { return ended_; }

    void tick(float dt);
    unsigned long getTotalFrames() const { return frames_; }
    float getDeltaTime() const { return lastDelta_; }
    // Frame time accumulated by ticks.
    double getTotalTime() const { return totalTime_; }

    Scheduler* getScheduler() const { return scheduler_.get(); }
    ActionManager* getActionManager() const { return actionManager_.get(); }
    TouchDispatcher* getTouchDispatcher() const { return touchDispatcher_.get(); }
    KeypadDispatcher* getKeypadDispatcher() const { return keypadDispatcher_.get(); }
    MainThreadQueue* getMainThreadQueue() const { return mainQueue_.get(); }

private:
    Director();
    ~Director();
    GLView* view_ = nullptr;
    std::unique_ptr<GLView> ownView_;
    std::unique_ptr<Scheduler> scheduler_;
    std::unique_ptr<ActionManager> actionManager_;
    std::unique_ptr<TouchDispatcher> touchDispatcher_;
    std::unique_ptr<KeypadDispatcher> keypadDispatcher_;
    std::unique_ptr<MainThreadQueue> mainQueue_;
    Scene* running_ = nullptr;
    bool displayStats_ = true;
    double animationInterval_ = 1.0 / 60.0;
    int glDefaultsRestored_ = 0;
    bool paused_ = false;
    bool animating_ = true;
    bool ended_ = false;
    unsigned long frames_ = 0;
    float lastDelta_ = 0.f;
    double totalTime_ = 0.0;
};

}  // namespace engine
