// The application delegate and the entry points the host calls: the
// renderer's initialisation with the surface size, and the launch sequence
// that configures the engine and shows the root scene.
#pragma once

#include "engine/engine.h"

class AppDelegate : public engine::Application {
public:
    AppDelegate() = default;
    ~AppDelegate() override = default;

    // The launch sequence, in its fixed order; reports success.
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
};

// The renderer's initialisation entry. The first call sets the frame size,
// creates the delegate and runs the launch; later calls (the GL context was
// recreated) reload GL resources and post "event_come_to_foreground".
void rendererInit(int width, int height);

// The delegate created by rendererInit, if any.
AppDelegate* appDelegate();
// Drops the delegate (tests and process end).
void destroyAppDelegate();
