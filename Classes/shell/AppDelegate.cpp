/*
 * Holds application hooks that do nothing beyond reporting a successful launch, plus file-local
 * state behind accessors; destroyAppDelegate clears the pointer, so repeating it does nothing.
 */
#include "shell/AppDelegate.h"

namespace {
AppDelegate* g_delegate = nullptr;
int g_reloads = 0;
}

bool AppDelegate::applicationDidFinishLaunching() { return true; }
void AppDelegate::applicationDidEnterBackground() {}
void AppDelegate::applicationWillEnterForeground() {}

void rendererInit(int, int) {}
AppDelegate* appDelegate() { return g_delegate; }
void destroyAppDelegate() {
    delete g_delegate;
    g_delegate = nullptr;
}
int rendererReloadCount() { return g_reloads; }
