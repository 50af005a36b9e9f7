// The few services the shell screens call whose classes are not in the game
// yet. Each is a settable function with a safe default, so the shell runs
// without them and tests can observe the calls (base/Seam.h).
//
// What remains here and why:
// - updateLayerFactory: the login and update screen (login/UpdateLayer) sits
//   above the shell; the default builds it.
// - resumeTouch: the request catalogue still lifts the touch lock through this
//   hook; the default is the real counted lock (CommonUtils::resumeTouch). The
//   shell itself calls CommonUtils directly.
// Everything else the shell calls (audio, the touch lock, buttons, the
// tutorial, the hub, the battle layer and model, skeleton sprites, the push
// poll, the game flow, the global configuration) is called directly.
#pragma once

#include <functional>
#include <string>

#include "base/Seam.h"
#include "engine/engine.h"

struct ShellHooks {
    ShellHooks();

    // The login screen (the loading scene's only child), built like a window.
    hollin::Seam<engine::Layer*(engine::Ref* argument, int priority)> updateLayerFactory;

    // The profile: whether a tutorial guide is finished.
    hollin::Seam<bool(int)> isTutorialEnd;

    // Lifts one counted touch block.
    hollin::Seam<void()> resumeTouch;

    static ShellHooks& get();
    // Every hook back to its default (the game reset does this too).
    static void reset();
};
