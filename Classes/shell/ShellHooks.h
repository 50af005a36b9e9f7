// Services the shell screens call that live in other parts of the game (audio,
// the touch lock and buttons, the tutorial, the hub, the login screen, the
// push poll, the battle layer, the skeleton sprites, the profile). Each is a
// settable function so the shell runs before those parts exist and tests can
// observe the calls. Every hook has a safe default; `reset` restores them.
#pragma once

#include <functional>
#include <string>

#include "engine/engine.h"

struct ShellHooks {
    // Audio by logical name.
    std::function<void(const std::string&)> playMusic;
    std::function<void()> stopMusic;
    std::function<void()> pauseMusic;
    std::function<void()> resumeMusic;
    std::function<void(const std::string&)> playEffect;
    std::function<void()> initAudio;
    // Whether the player's sound switch is on (default on).
    std::function<bool()> soundSwitchOn;

    // The counted touch lock. The default counts locks and turns the touch
    // dispatcher's delivery off while any is held; it never goes below 0.
    std::function<void()> blockTouch;
    std::function<void()> resumeTouch;

    // A picture button (normal and pressed frame names) that runs `fn` when
    // tapped, asked for touches at `priority`. The default is an engine menu
    // holding one image item; the caller positions the returned node.
    std::function<engine::Node*(const std::string& normal, const std::string& pressed, std::function<void()> fn,
                                int priority)>
        makeButton;

    // The tutorial: a trigger name reported by a screen; non-zero when a guide
    // used it. `initGuide` runs when the main scene has entered.
    std::function<int(const std::string&)> fireTrigger;
    std::function<void()> initGuide;

    // Window factories of screens built elsewhere: the hub (the main scene's
    // first window) and the login screen (the loading scene's only child).
    std::function<engine::Layer*(engine::Ref* argument, int priority)> mainPageFactory;
    std::function<engine::Layer*(engine::Ref* argument, int priority)> updateLayerFactory;

    // The push poll.
    std::function<void()> startPush;
    std::function<void()> stopPush;
    std::function<void(int)> requestPush;

    // The battle layer (the battle scene's only child), its mode (2 = arena
    // replay) and the background of the battle being fought.
    std::function<engine::Node*()> battleLayer;
    std::function<int()> battleMode;
    std::function<std::string()> battleBackground;
    // Tells the campaign model which new map is pending (0 = none).
    std::function<void(int)> setNewBattleMap;

    // The profile: whether a tutorial guide is finished.
    std::function<bool(int)> isTutorialEnd;
    // A global configuration value by key ("" when unknown).
    std::function<std::string(const std::string&)> globalConfig;

    // Plays a skeleton cartoon on `parent` (skeleton and atlas of the same
    // name, the animation by name, once) and calls `onEnd` when it ends.
    // Returns the sprite, or none when it cannot be built (the default: the
    // cartoon then counts as ended at once).
    std::function<engine::Node*(engine::Node* parent, const std::string& skeleton, const std::string& animation,
                                std::function<void()> onEnd)>
        playSkeleton;

    // The game flow after the launch: runs the game (default: load the common
    // atlas set, then show the loading scene) and the background/foreground
    // handlers of the coordinator (default: nothing).
    std::function<void()> runGame;
    std::function<void()> enterBackground;
    std::function<void()> enterForeground;

    static ShellHooks& get();
    // Back to the defaults (tests).
    static void reset();
    // Locks held by the default touch lock.
    static int defaultTouchLockCount();
};
