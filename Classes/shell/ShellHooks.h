// The few services the shell screens call whose classes are not in the game
// yet. Each is a settable function with a safe default, so the shell runs
// without them and tests can observe the calls; `reset` restores the defaults.
//
// What remains here and why:
// - updateLayerFactory: the login and update screen is not built yet; the
//   default is the simple UpdateLayer that signs in as a guest.
// - setNewBattleMap: the campaign model that keeps the pending new map is not
//   built yet; the default does nothing.
// - resumeTouch: the request catalogue still lifts the touch lock through this
//   hook; the default is the real counted lock (CommonUtils::resumeTouch). The
//   shell itself calls CommonUtils directly.
// Everything else the shell calls (audio, the touch lock, buttons, the
// tutorial, the hub, the battle layer and model, skeleton sprites, the push
// poll, the game flow, the global configuration) is called directly.
#pragma once

#include <functional>
#include <string>

#include "engine/engine.h"

struct ShellHooks {
    // The login screen (the loading scene's only child), built like a window.
    std::function<engine::Layer*(engine::Ref* argument, int priority)> updateLayerFactory;

    // Tells the campaign model which new map is pending (0 = none).
    std::function<void(int)> setNewBattleMap;

    // The profile: whether a tutorial guide is finished.
    std::function<bool(int)> isTutorialEnd;

    // Lifts one counted touch block.
    std::function<void()> resumeTouch;

    static ShellHooks& get();
    // Back to the defaults (tests).
    static void reset();
};
