// Loads the atlas set of a scene before the scene is shown and frees the frames
// of the previous one (the common set always stays).
//
// Every numbered atlas family ("Battle/PVR_Battle_%d.plist") is loaded from the
// update folder first and then from the application's assets; each atlas is
// three files in its folder, so a folder of 3n files holds n atlases. Frames
// already known keep the version loaded first, so an updated atlas wins.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "base/Singleton.h"
#include "base/GameSceneName.h"

class ResourceManager {
public:
    using Completion = std::function<void(GAME_SCENE_NAME)>;
    using Parameters = std::map<std::string, std::string>;

    // What the loader drives in the sprite-frame, texture and skeleton caches.
    // They default to the engine's sprite-frame and texture caches and to the
    // game's skeleton cache. Each is replaceable (tests observe the loads
    // through them); an empty function does nothing.
    struct Hooks {
        // Adds the frames of one frame-list file (full path or search-path name).
        std::function<bool(const std::string& plist)> addSpriteFrames;
        // Removes every frame except those from files whose names contain the text.
        std::function<void(const std::string& keep)> removeSpriteFramesExcept;
        std::function<void()> removeUnusedTextures;
        // Empties the skeleton cache.
        std::function<void()> purgeSkeletons;
        // Preloads the common skeletons after the battle set.
        std::function<void()> preloadCommonSkeletons;
    };

    static ResourceManager* getInstance();
    // Drops the singleton so that the next getInstance starts idle (process
    // reset in tests; the game never deletes it).
    static void destroyInstance();

    void setAsyncMode(bool on) { asyncMode_ = on; }
    void setTempSyncMode(bool on) { tempSyncMode_ = on; }
    void setLanguage(const std::string& code) { language_ = code; }

    // Loads a set and calls the completion with it. False (and no completion)
    // when busy, when set is 0, when the common set has not been loaded and
    // set is not 1, or when set is the set already loaded.
    bool loadSceneResource(GAME_SCENE_NAME set, Completion completion, const Parameters& parameters = {});

    // The frame-list patterns of a set in loading order, for the current
    // language and the given parameters (the "background" of set 4).
    std::vector<std::string> patternsFor(GAME_SCENE_NAME set, const Parameters& parameters) const;
    // The number of the background atlas that holds a battle background; an
    // unknown name is logged and gives 0.
    static int backgroundAtlas(const std::string& name);

    // The folder of the application's assets, with a trailing '/': the folder
    // holding "Icon.png" (the resource root when it cannot be found).
    static std::string assetRoot();
    void setHooks(const Hooks& hooks) { hooks_ = hooks; }
    const Hooks& getHooks() const { return hooks_; }

    bool isBusy() const { return busy_; }
    bool isAsyncMode() const { return asyncMode_; }
    bool isTempSyncMode() const { return tempSyncMode_; }
    const std::string& getLanguage() const { return language_; }
    GAME_SCENE_NAME getLoadedScene() const { return loadedSet_; }
    const Parameters& getLoadedParameters() const { return loadedParameters_; }

private:
    friend class hollin::Singleton<ResourceManager>;
    ResourceManager();
    void freeResources();
    void loadSet();
    void loadPattern(const std::string& pattern, const std::string& assets, const std::string& update);
    void finish();

    GAME_SCENE_NAME requestedSet_ = GAME_SCENE_NONE;
    Parameters requestedParameters_;
    bool busy_ = false;
    bool asyncMode_ = true;
    std::string language_;
    bool tempSyncMode_ = false;
    GAME_SCENE_NAME loadedSet_ = GAME_SCENE_NONE;
    Parameters loadedParameters_;
    Completion completion_;
    Hooks hooks_;
};
