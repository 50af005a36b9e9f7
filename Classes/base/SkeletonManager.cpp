#include "base/SkeletonManager.h"

#include "base/Singleton.h"
#include "engine/base/Log.h"

const char* const COMMON_SKELETON_FILE = "Skeleton/common.json";
const char* const COMMON_SKELETON_ATLAS = "SkeletonAtlas/common/skeleton.atlas";

namespace spine {

namespace {

// Skeleton nodes give their data back to the cache when they go: the pool
// lets go of them before the cache does.
hollin::Singleton<SkeletonManager> gInstance{
    "SkeletonManager", hollin::ResetOrder::SkeletonManager, {nullptr, [](SkeletonManager* cache) {
                                                                 engine::AutoreleasePool::instance().drain();
                                                                 delete cache;
                                                             }}};

// The cache's own diagnostics; switched off, so the lines are dropped.
void skLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
void skLog(const char* /*format*/, ...) {}

}  // namespace

// --- SkeletonRefAnimation ---

SkeletonRefAnimation* SkeletonRefAnimation::create(engine::SkeletonData* data, engine::Atlas* atlas,
                                                   const std::string& skeletonFile, const std::string& atlasFile) {
    return engine::make<SkeletonRefAnimation>([&](SkeletonRefAnimation* node) {
        if (!node->initWithData(data, atlas)) return false;
        node->skeletonFile_ = skeletonFile;
        node->atlasFile_ = atlasFile;
        node->holdsReference_ = true;
        return true;
    });
}

SkeletonRefAnimation::~SkeletonRefAnimation() {
    if (holdsReference_) SkeletonManager::getInstance()->deRefData(skeletonFile_, atlasFile_);
}

// --- SkeletonManager ---

SkeletonManager* SkeletonManager::getInstance() { return gInstance.get(); }

void SkeletonManager::destroyInstance() { gInstance.drop(); }

std::string SkeletonManager::getDataName(const std::string& skeletonFile, const std::string& atlasFile) {
    return skeletonFile + ";" + atlasFile;
}

engine::Atlas* SkeletonManager::createAtlas(const std::string& atlasFile, int mode) {
    return engine::Atlas::createFromFile(atlasFile, mode);
}

engine::SkeletonData* SkeletonManager::createData(const std::string& skeletonFile, engine::Atlas* atlas) {
    return engine::SkeletonData::createFromFile(skeletonFile, atlas, 1.0f);
}

// Finds or builds the atlas entry and the data entry parsed against it; null
// (logged) when either file cannot be read. A new data entry counts on its
// atlas; a skeleton that fails to parse leaves the atlas entry as it was
// (cached, or unused when it was loaded just now).
SKDataRef* SkeletonManager::ensureData(const std::string& skeletonFile, const std::string& atlasFile, int mode) {
    auto atlasIt = atlases_.find(atlasFile);
    if (atlasIt == atlases_.end()) {
        engine::RefPtr<engine::Atlas> atlas(createAtlas(atlasFile, mode));
        if (!atlas) {
            engine::log("@@ SkeletonManager: cannot load atlas %s", atlasFile.c_str());
            return nullptr;
        }
        atlasIt = atlases_.emplace(atlasFile, SKAtlasRef{atlas, 0, false}).first;
    }
    const std::string key = getDataName(skeletonFile, atlasFile);
    auto dataIt = data_.find(key);
    if (dataIt != data_.end()) return &dataIt->second;
    engine::RefPtr<engine::SkeletonData> data(createData(skeletonFile, atlasIt->second.atlas.get()));
    if (!data) {
        engine::log("@@ SkeletonManager: cannot parse skeleton %s", skeletonFile.c_str());
        return nullptr;
    }
    ++atlasIt->second.refCount;
    skLog("$$ sk add atlas : %s, retain count :%d", atlasFile.c_str(), atlasIt->second.refCount);
    return &data_.emplace(key, SKDataRef{data, atlasFile, 0, false}).first->second;
}

SkeletonRefAnimation* SkeletonManager::createAnimation(const std::string& skeletonFile, const std::string& atlasFile) {
    SKDataRef* entry = ensureData(skeletonFile, atlasFile, 0);
    if (!entry) return nullptr;
    auto* node =
        SkeletonRefAnimation::create(entry->data.get(), atlases_.at(atlasFile).atlas.get(), skeletonFile, atlasFile);
    if (!node) return nullptr;
    ++entry->refCount;
    skLog("$$ sk add data : %s, retain count :%d", getDataName(skeletonFile, atlasFile).c_str(), entry->refCount);
    return node;
}

// The entries that exist already are kept; the atlas counts the common data
// only when that entry is new, so its count stays the number of data entries
// parsed against it.
void SkeletonManager::preloadCommon(int mode) {
    getInstance()->ensureData(COMMON_SKELETON_FILE, COMMON_SKELETON_ATLAS, mode);
}

// Lowers an entry's count (never below 0) and frees it when that leaves it
// unused with a purge requested. Unknown keys are ignored.
template <class Entry, class Free>
void SkeletonManager::giveBack(std::map<std::string, Entry>& map, const std::string& key, const char* missing,
                               const char* counted, Free free) {
    auto it = map.find(key);
    if (it == map.end()) {
        skLog(missing, key.c_str());
        return;
    }
    Entry& entry = it->second;
    if (entry.refCount > 0) --entry.refCount;
    skLog(counted, key.c_str(), entry.refCount);
    if (entry.refCount == 0 && entry.purge) {
        free(entry);
        map.erase(key);
    }
}

// Marks an entry for freeing and frees it at once when it is unused.
template <class Entry, class Free>
void SkeletonManager::requestPurge(std::map<std::string, Entry>& map, const std::string& key, const char* missing,
                                   Free free) {
    auto it = map.find(key);
    if (it == map.end()) {
        skLog(missing, key.c_str());
        return;
    }
    it->second.purge = true;
    if (it->second.refCount == 0) {
        free(it->second);
        map.erase(key);
    }
}

void SkeletonManager::deRefData(const std::string& skeletonFile, const std::string& atlasFile) {
    giveBack(data_, getDataName(skeletonFile, atlasFile), "$$ SkeletonManager deRefData : no such data : %s",
             "$$ sk deRef data : %s, retain count :%d", [&](SKDataRef& entry) { doPurgeData(entry, skeletonFile); });
}

void SkeletonManager::deRefAtlas(const std::string& atlasFile) {
    giveBack(atlases_, atlasFile, "$$ SkeletonManager deRefAtlas : no such atlas : %s",
             "$$ sk deRef atlas : %s, retain count :%d", [&](SKAtlasRef& entry) { doPurgeAtlas(entry, atlasFile); });
}

void SkeletonManager::purgeData(const std::string& skeletonFile, const std::string& atlasFile) {
    requestPurge(data_, getDataName(skeletonFile, atlasFile), "$$ SkeletonManager purgeData : no such data : %s",
                 [&](SKDataRef& entry) { doPurgeData(entry, skeletonFile); });
}

void SkeletonManager::purgeAtlas(const std::string& atlasFile) {
    requestPurge(atlases_, atlasFile, "$$ SkeletonManager purgeAtlas : no such atlas : %s",
                 [&](SKAtlasRef& entry) { doPurgeAtlas(entry, atlasFile); });
}

// Marks every entry in key order; frees the unused ones and keeps (with a
// warning) those in use, which their last give-back frees later.
template <class Entry, class Free>
void SkeletonManager::purgeEvery(std::map<std::string, Entry>& map, const char* warning, Free free) {
    for (auto it = map.begin(); it != map.end();) {
        Entry& entry = it->second;
        entry.purge = true;
        if (entry.refCount != 0) {
            skLog(warning, it->first.c_str(), entry.refCount);
            ++it;
            continue;
        }
        free(it->first, entry);
        it = map.erase(it);
    }
}

void SkeletonManager::purgeAll() {
    purgeEvery(data_, "$$ SkeletonManager purgeAll Warning : data not release : %s,refCount : %d",
               [this](const std::string& key, SKDataRef& entry) { doPurgeData(entry, key.substr(0, key.find(';'))); });
    purgeEvery(atlases_, "$$ SkeletonManager purgeAll Warning : atlas not release : %s,refCount : %d",
               [this](const std::string& key, SKAtlasRef& entry) { doPurgeAtlas(entry, key); });
}

// Disposes the data and gives its atlas reference back. Live nodes keep their
// own hold on the data, so nothing they use goes away under them. The caller
// removes the entry.
void SkeletonManager::doPurgeData(SKDataRef& entry, const std::string& /*skeletonFile*/) {
    entry.data = nullptr;
    const std::string atlasName = entry.atlasName;
    deRefAtlas(atlasName);
}

void SkeletonManager::doPurgeAtlas(SKAtlasRef& entry, const std::string& /*atlasFile*/) { entry.atlas = nullptr; }

const SKDataRef* SkeletonManager::findData(const std::string& skeletonFile, const std::string& atlasFile) const {
    auto it = data_.find(getDataName(skeletonFile, atlasFile));
    return it == data_.end() ? nullptr : &it->second;
}

const SKAtlasRef* SkeletonManager::findAtlas(const std::string& atlasFile) const {
    auto it = atlases_.find(atlasFile);
    return it == atlases_.end() ? nullptr : &it->second;
}

}  // namespace spine
