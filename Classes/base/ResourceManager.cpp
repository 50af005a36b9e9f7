/*
 * Swaps the sprite atlases in memory for those of another scene. loadSceneResource checks the
 * request, stores it, frees the previous set, loads the new one and finishes, all before it
 * returns. loadSet turns the set into file patterns and loads each, and finish copies the
 * requested fields to the loaded ones and calls the completion. Engine work goes through the
 * hooks, and busy_ keeps a second load from starting midway. The common set has to come first.
 */
#include "base/ResourceManager.h"

#include <utility>

#include "base/Fail.h"
#include "base/Singleton.h"
#include "engine/engine.h"
#include "base/SkeletonManager.h"
#include "base/UpdatePath.h"

namespace {

hollin::Singleton<ResourceManager> g_resourceManager{"ResourceManager", hollin::ResetOrder::ResourceManager};

// The families of each set, numbered patterns as "<folder>/<file with %d>".
struct SetFamilies {
    const char* base;     // e.g. "Common/PVR_Common_%d.plist"
    const char* english;  // e.g. "Common_en/PVR_Common_en_%d.plist"
    const char* chinese;  // e.g. "Common_zh/PVR_Common_zh_%d.plist"
};

const SetFamilies* familiesOf(GAME_SCENE_NAME set) {
    static const SetFamilies common{"Common/PVR_Common_%d.plist", "Common_en/PVR_Common_en_%d.plist",
                                    "Common_zh/PVR_Common_zh_%d.plist"};
    static const SetFamilies loading{"Loading/PVR_Loading_%d.plist", "Loading_en/PVR_Loading_en_%d.plist",
                                     "Loading_zh/PVR_Loading_zh_%d.plist"};
    static const SetFamilies main{"Main_UI/PVR_Main_UI_%d.plist", "Main_UI_en/PVR_Main_UI_en_%d.plist",
                                  "Main_UI_zh/PVR_Main_UI_zh_%d.plist"};
    static const SetFamilies battle{"Battle/PVR_Battle_%d.plist", "Battle_en/PVR_Battle_en_%d.plist",
                                    "Battle_zh/PVR_Battle_zh_%d.plist"};
    // Numbers without a set give null, which patternsFor turns into an empty list and
    // loadSceneResource into a logged refusal.
    switch (set) {
        case GAME_SCENE_COMMON: return &common;
        case GAME_SCENE_LOADING: return &loading;
        case GAME_SCENE_MAIN: return &main;
        case GAME_SCENE_BATTLE: return &battle;
        default: return nullptr;
    }
}

std::string withNumber(const std::string& pattern, int i) {
    std::string out = pattern;
    size_t at = out.find("%d");
    if (at != std::string::npos) out.replace(at, 2, std::to_string(i));
    return out;
}

}  // namespace

ResourceManager* ResourceManager::getInstance() { return g_resourceManager.get(); }

void ResourceManager::destroyInstance() { g_resourceManager.drop(); }

// Fills the hooks with the real engine calls. Each hook is tested before use, so an emptied one
// just skips its step.
ResourceManager::ResourceManager() {
    engine::log("@@ LANGD: Init - Resource Manager");
    // The engine's caches and the skeleton cache.
    hooks_.addSpriteFrames = [](const std::string& plist) {
        return engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(plist);
    };
    hooks_.removeSpriteFramesExcept = [](const std::string& keep) {
        engine::SpriteFrameCache::getInstance()->removeSpriteFramesExceptFilesContaining(keep);
    };
    hooks_.removeUnusedTextures = [] { engine::TextureCache::getInstance()->removeUnusedTextures(); };
    hooks_.purgeSkeletons = [] { spine::SkeletonManager::getInstance()->purgeAll(); };
    hooks_.preloadCommonSkeletons = [] { spine::SkeletonManager::preloadCommon(0); };
}

int ResourceManager::backgroundAtlas(const std::string& name) {
    static const std::map<std::string, int> table = {
        {"bg_court", 0}, {"bg_wall", 0},   {"bg_town", 0},       {"bg_boat", 1}, {"bg_bridge", 1}, {"bg_bridgesnow", 1},
        {"bg_camp", 1},  {"bg_forest", 2}, {"bg_forestsnow", 2}, {"bg_cave", 2}, {"bg_chibi", 2},
    };
    auto it = table.find(name);
    if (it != table.end()) return it->second;
    engine::log("@@ LANGD: unknown battle background \"%s\", using atlas 0", name.c_str());
    return 0;
}

std::string ResourceManager::assetRoot() {
    auto* files = engine::FileUtils::getInstance();
    // A file at the root is looked up to learn its folder. The '/' is kept because loadPattern
    // appends folder names directly.
    std::string icon = files->fullPathForFilename("Icon.png");
    size_t slash = icon.rfind('/');
    if (files->isAbsolutePath(icon) && slash != std::string::npos) return icon.substr(0, slash + 1);
    // Not reachable through the search paths (they no longer hold the root
    // after the language rebuild): the packaged assets are the resource root.
    return files->getResourceRoot();
}

// The order is the loading order: battle background, shared atlases, then the language's. Any
// language other than "en" gets the Chinese family.
std::vector<std::string> ResourceManager::patternsFor(GAME_SCENE_NAME set, const Parameters& parameters) const {
    std::vector<std::string> out;
    const SetFamilies* families = familiesOf(set);
    if (!families) return out;
    if (set == GAME_SCENE_BATTLE) {
        // "bg_cave" maps to 2 and gives "Battle_Background/bg_2.plist", which holds no '%' and so
        // is loaded as a single file. Without the parameter no background atlas is loaded.
        auto bg = parameters.find("background");
        if (bg != parameters.end())
            out.push_back("Battle_Background/bg_" + std::to_string(backgroundAtlas(bg->second)) + ".plist");
    }
    out.push_back(families->base);
    out.push_back(language_ == "en" ? families->english : families->chinese);
    return out;
}

bool ResourceManager::loadSceneResource(GAME_SCENE_NAME set, Completion completion, const Parameters& parameters) {
    if (busy_ || set == GAME_SCENE_NONE) return false;
    if (loadedSet_ == GAME_SCENE_NONE && set != GAME_SCENE_COMMON) return false;
    // The set alone is compared, so a battle is refused while the battle set is loaded, even with
    // another background.
    if (set == loadedSet_) return false;
    if (!familiesOf(set)) {
        return HOLLIN_FAIL("LANGD", "no atlas set with the number " + std::to_string(set), false);
    }
    // The refusals all lie above, so a refused call leaves the stored request alone and never
    // calls its completion.
    requestedSet_ = set;
    requestedParameters_ = parameters;
    completion_ = std::move(completion);
    freeResources();
    // Loads always run on this thread: the game never turns asynchronous
    // loading on without the temporary synchronous mode.
    loadSet();
    finish();
    return true;
}

void ResourceManager::freeResources() {
    // The name part also matches the language atlases, such as PVR_Common_en_0, so the common set
    // survives whole. Frames and skeletons go before the textures, because a texture they still
    // hold would not count as unused.
    if (hooks_.removeSpriteFramesExcept) hooks_.removeSpriteFramesExcept("PVR_Common");
    if (hooks_.purgeSkeletons) hooks_.purgeSkeletons();
    if (hooks_.removeUnusedTextures) hooks_.removeUnusedTextures();
}

void ResourceManager::loadSet() {
    if (busy_) return;
    busy_ = true;
    std::string assets = assetRoot();
    std::string update = CommonUtils::getUpdatePath();
    for (const auto& pattern : patternsFor(requestedSet_, requestedParameters_)) loadPattern(pattern, assets, update);
    // freeResources has purged the skeleton cache, so a battle brings the common skeletons in
    // again.
    if (requestedSet_ == GAME_SCENE_BATTLE && hooks_.preloadCommonSkeletons) hooks_.preloadCommonSkeletons();
}

void ResourceManager::loadPattern(const std::string& pattern, const std::string& assets, const std::string& update) {
    if (pattern.find('%') == std::string::npos) {
        // One atlas found through the search paths, update folder first.
        if (hooks_.addSpriteFrames) hooks_.addSpriteFrames(pattern);
        return;
    }
    std::string folder = pattern.substr(0, pattern.find('/'));
    // Both places are loaded, the update folder first. Base and folder are joined without a
    // separator, so each base must end in '/'.
    for (const std::string& base : {update, assets}) {
        std::string dir = base + folder;
        // Three files in the folder count for one atlas, and the division drops a remainder: 6, 7
        // or 8 files all give 2, loading numbers 0 and 1.
        int count = engine::FileUtils::getFileCountInFolder(dir) / 3;
        engine::log("@@ LANGD - ParseCount: %s(%s) - %d", dir.c_str(), pattern.c_str(), count);
        std::string full = base + pattern;
        engine::log("@@ LANGD - loadLoop: %s - %d", full.c_str(), count);
        for (int i = 0; i < count; ++i) {
            std::string file = withNumber(full, i);
            if (hooks_.addSpriteFrames && !hooks_.addSpriteFrames(file))
                engine::log("@@ LANGD: atlas %s could not be loaded", file.c_str());
            engine::log("@@ LANGD - loadImg: %s - %d", file.c_str(), i);
        }
    }
}

void ResourceManager::finish() {
    // Cleared before the completion runs, since a loadSceneResource called from it would otherwise
    // return false. The loaded set is recorded first too, because the next request is checked
    // against it.
    busy_ = false;
    tempSyncMode_ = false;
    loadedSet_ = requestedSet_;
    loadedParameters_ = requestedParameters_;
    // The completion may start the next load, which replaces the stored one.
    Completion done = std::move(completion_);
    completion_ = nullptr;
    if (done) done(loadedSet_);
}
