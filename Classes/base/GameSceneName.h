// The scene slots of the root scene, which also name the atlas sets loaded for
// them. The common set has no scene of its own: it is loaded once at start and
// kept for the whole process.
#pragma once

enum GAME_SCENE_NAME : int {
    GAME_SCENE_NONE = 0,     // nothing loaded / no scene yet
    GAME_SCENE_COMMON = 1,   // the common atlas set
    GAME_SCENE_LOADING = 2,  // loading scene
    GAME_SCENE_MAIN = 3,     // main scene: the hub and everything opened from it
    GAME_SCENE_BATTLE = 4,   // battle scene
};
