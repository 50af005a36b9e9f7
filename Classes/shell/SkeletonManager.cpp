/*
 * Shares parsed skeletons and their atlases between animation nodes through two reference-counted
 * maps. createAnimation() finds or loads the atlas, then the data parsed against it, then builds a
 * node that counts on the data entry; the node's destructor gives that count back through
 * deRefData(). A data entry in turn holds one count on its atlas. Reaching zero alone frees
 * nothing: an entry leaves its map only when its count is zero and a purge was asked for, in
 * either order.
 */
#include "shell/SkeletonManager.h"

#include <cstdarg>

#include "engine/base/Log.h"

const char* const COMMON_SKELETON_FILE = "Skeleton/common.json";
const char* const COMMON_SKELETON_ATLAS = "SkeletonAtlas/common/skeleton.atlas";

namespace spine {

namespace {

SkeletonManager* gInstance = nullptr;

// The cache's own diagnostics; switched off, so the lines are dropped.
void skLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
void skLog(const char* /*format*/, ...) {}

}  // namespace

// --- SkeletonRefAnimation ---

SkeletonRefAnimation* SkeletonRefAnimation::create(engine::SkeletonData* data, engine::Atlas* atlas,
                                                   const std::string& skeletonFile, const std::string& atlasFile) {
    auto* node = new SkeletonRefAnimation();
    if (!node->initWithData(data, atlas)) {
        delete node;
        return nullptr;
    }
    // deRefData() rebuilds the cache key from these two, so they must be the very paths
    // createAnimation() looked up.
    node->skeletonFile_ = skeletonFile;
    node->atlasFile_ = atlasFile;
    // Set only once the node is initialised: the delete above must not give back a reference that
    // createAnimation() has not counted yet.
    node->holdsReference_ = true;
    node->autorelease();
    return node;
}

SkeletonRefAnimation::~SkeletonRefAnimation() {
    // A node that outlives destroyInstance() gets a newly made manager here; when that has no such
    // entry, deRefData() just returns.
    if (holdsReference_) SkeletonManager::getInstance()->deRefData(skeletonFile_, atlasFile_);
}

// --- SkeletonManager ---

SkeletonManager* SkeletonManager::getInstance() {
    if (!gInstance) gInstance = new SkeletonManager();
    return gInstance;
}

void SkeletonManager::destroyInstance() {
    // Deleting null does nothing, so this may be called before the first getInstance(). The next
    // getInstance() starts with an empty cache.
    delete gInstance;
    gInstance = nullptr;
}

std::string SkeletonManager::getDataName(const std::string& skeletonFile, const std::string& atlasFile) {
    // Both paths form the key, so one skeleton used with two atlases gives two data entries.
    // purgeAll() cuts the key at its first ';' to get the skeleton path back.
    return skeletonFile + ";" + atlasFile;
}

engine::Atlas* SkeletonManager::createAtlas(const std::string& atlasFile, int mode) {
    return engine::Atlas::createFromFile(atlasFile, mode);
}

engine::SkeletonData* SkeletonManager::createData(const std::string& skeletonFile, engine::Atlas* atlas) {
    return engine::SkeletonData::createFromFile(skeletonFile, atlas, 1.0f);
}

SkeletonRefAnimation* SkeletonManager::createAnimation(const std::string& skeletonFile,
                                                       const std::string& atlasFile) {
    const std::string key = getDataName(skeletonFile, atlasFile);
    auto atlasIt = atlases_.find(atlasFile);
    if (atlasIt == atlases_.end()) {
        // The mode counts only on this first load: an atlas that preload() cached with another
        // mode is found above and used as it is.
        engine::RefPtr<engine::Atlas> atlas(createAtlas(atlasFile, 0));
        if (!atlas) {
            engine::log("@@ SkeletonManager: cannot load atlas %s", atlasFile.c_str());
            return nullptr;
        }
        atlasIt = atlases_.emplace(atlasFile, SKAtlasRef{atlas, 0, false}).first;
    }
    auto dataIt = data_.find(key);
    if (dataIt == data_.end()) {
        engine::RefPtr<engine::SkeletonData> data(createData(skeletonFile, atlasIt->second.atlas.get()));
        if (!data) {
            // Nothing to share: the atlas entry stays as it was (cached, or
            // unused when it was loaded just now).
            engine::log("@@ SkeletonManager: cannot parse skeleton %s", skeletonFile.c_str());
            return nullptr;
        }
        // Counted once per data entry, not per node. Two nodes of one new pair leave the atlas at
        // 1 and the data at 2; a second skeleton on the same atlas brings the atlas to 2.
        ++atlasIt->second.refCount;
        skLog("$$ sk add atlas : %s, retain count :%d", atlasFile.c_str(), atlasIt->second.refCount);
        dataIt = data_.emplace(key, SKDataRef{data, atlasFile, 0, false}).first;
    }
    auto* node = SkeletonRefAnimation::create(dataIt->second.data.get(), atlasIt->second.atlas.get(),
                                              skeletonFile, atlasFile);
    if (!node) return nullptr;
    // Counted only when the node exists; its destructor takes this one back. After a failed build
    // the data entry simply stays cached.
    ++dataIt->second.refCount;
    skLog("$$ sk add data : %s, retain count :%d", key.c_str(), dataIt->second.refCount);
    return node;
}

void SkeletonManager::preloadCommon(int mode) {
    getInstance()->preload(COMMON_SKELETON_FILE, COMMON_SKELETON_ATLAS, mode);
}

// Inserts the atlas (with the loading mode) and the data parsed against it,
// keeping entries that exist already. The atlas counts the data entry only
// when that entry is new, so its count stays the number of data entries
// parsed against it.
void SkeletonManager::preload(const std::string& skeletonFile, const std::string& atlasFile, int mode) {
    auto atlasIt = atlases_.find(atlasFile);
    if (atlasIt == atlases_.end()) {
        engine::RefPtr<engine::Atlas> atlas(createAtlas(atlasFile, mode));
        if (!atlas) {
            engine::log("@@ SkeletonManager: cannot load atlas %s", atlasFile.c_str());
            return;
        }
        atlasIt = atlases_.emplace(atlasFile, SKAtlasRef{atlas, 0, false}).first;
    }
    const std::string key = getDataName(skeletonFile, atlasFile);
    if (data_.count(key)) return;
    engine::RefPtr<engine::SkeletonData> data(createData(skeletonFile, atlasIt->second.atlas.get()));
    if (!data) {
        engine::log("@@ SkeletonManager: cannot parse skeleton %s", skeletonFile.c_str());
        return;
    }
    ++atlasIt->second.refCount;
    skLog("$$ sk add atlas : %s, retain count :%d", atlasFile.c_str(), atlasIt->second.refCount);
    // Starts at zero because no node uses it yet. It stays cached for later createAnimation()
    // calls, but a purgeData() before the first of them drops it at once.
    data_.emplace(key, SKDataRef{data, atlasFile, 0, false});
}

void SkeletonManager::deRefData(const std::string& skeletonFile, const std::string& atlasFile) {
    const std::string key = getDataName(skeletonFile, atlasFile);
    auto it = data_.find(key);
    if (it == data_.end()) {
        skLog("$$ SkeletonManager deRefData : no such data : %s", key.c_str());
        return;
    }
    SKDataRef& entry = it->second;
    // Stops at zero, so a surplus release cannot make the count negative and keep the entry from
    // ever being purged.
    if (entry.refCount > 0) --entry.refCount;
    skLog("$$ sk deRef data : %s, retain count :%d", key.c_str(), entry.refCount);
    // Without the purge mark an unused entry stays cached, and the next node for this pair needs
    // no parsing.
    if (entry.refCount == 0 && entry.purge) {
        // Must run before the erase, since it reads the atlas name from the entry.
        doPurgeData(entry, skeletonFile);
        data_.erase(key);
    }
}

void SkeletonManager::deRefAtlas(const std::string& atlasFile) {
    auto it = atlases_.find(atlasFile);
    if (it == atlases_.end()) {
        skLog("$$ SkeletonManager deRefAtlas : no such atlas : %s", atlasFile.c_str());
        return;
    }
    SKAtlasRef& entry = it->second;
    if (entry.refCount > 0) --entry.refCount;
    skLog("$$ sk deRef atlas : %s, retain count :%d", atlasFile.c_str(), entry.refCount);
    if (entry.refCount == 0 && entry.purge) {
        doPurgeAtlas(entry, atlasFile);
        atlases_.erase(it);
    }
}

void SkeletonManager::purgeData(const std::string& skeletonFile, const std::string& atlasFile) {
    const std::string key = getDataName(skeletonFile, atlasFile);
    auto it = data_.find(key);
    if (it == data_.end()) {
        skLog("$$ SkeletonManager purgeData : no such data : %s", key.c_str());
        return;
    }
    // The mark is not taken back by a later createAnimation(): while nodes are alive the entry can
    // still be shared, and it goes when the last of them dies.
    it->second.purge = true;
    if (it->second.refCount == 0) {
        doPurgeData(it->second, skeletonFile);
        data_.erase(key);
    }
}

void SkeletonManager::purgeAtlas(const std::string& atlasFile) {
    auto it = atlases_.find(atlasFile);
    if (it == atlases_.end()) {
        skLog("$$ SkeletonManager purgeAtlas : no such atlas : %s", atlasFile.c_str());
        return;
    }
    // While data entries still count on the atlas only the mark is set; the deRefAtlas() call of
    // the last purged one then finishes the job.
    it->second.purge = true;
    if (it->second.refCount == 0) {
        doPurgeAtlas(it->second, atlasFile);
        atlases_.erase(it);
    }
}

void SkeletonManager::purgeAll() {
    // Data goes first, because each purged entry lowers its atlas's count before the second loop
    // tests it. Take two data entries on one atlas, one with a live node: the idle one is erased,
    // the atlas drops from 2 to 1 and is only marked. When the node dies, deRefData() erases the
    // other and the atlas follows at 0.
    for (auto it = data_.begin(); it != data_.end();) {
        SKDataRef& entry = it->second;
        entry.purge = true;
        if (entry.refCount != 0) {
            skLog("$$ SkeletonManager purgeAll Warning : data not release : %s,refCount : %d", it->first.c_str(),
                  entry.refCount);
            ++it;
            continue;
        }
        const std::string skeletonFile = it->first.substr(0, it->first.find(';'));
        doPurgeData(entry, skeletonFile);
        // erase() returns the next position, so the loop header has no increment.
        it = data_.erase(it);
    }
    for (auto it = atlases_.begin(); it != atlases_.end();) {
        SKAtlasRef& entry = it->second;
        entry.purge = true;
        if (entry.refCount != 0) {
            skLog("$$ SkeletonManager purgeAll Warning : atlas not release : %s,refCount : %d", it->first.c_str(),
                  entry.refCount);
            ++it;
            continue;
        }
        doPurgeAtlas(entry, it->first);
        it = atlases_.erase(it);
    }
}

// Disposes the data and gives its atlas reference back. Live nodes keep their
// own hold on the data, so nothing they use goes away under them. The caller
// removes the entry.
void SkeletonManager::doPurgeData(SKDataRef& entry, const std::string& /*skeletonFile*/) {
    // Released before the atlas it was parsed against, as deRefAtlas() may drop that atlas
    // straight away.
    entry.data = nullptr;
    const std::string atlasName = entry.atlasName;
    deRefAtlas(atlasName);
}

void SkeletonManager::doPurgeAtlas(SKAtlasRef& entry, const std::string& /*atlasFile*/) {
    entry.atlas = nullptr;
}

const SKDataRef* SkeletonManager::findData(const std::string& skeletonFile, const std::string& atlasFile) const {
    auto it = data_.find(getDataName(skeletonFile, atlasFile));
    // Points at the live map entry without counting a use, so it must not be kept past a call that
    // may erase the entry.
    return it == data_.end() ? nullptr : &it->second;
}

const SKAtlasRef* SkeletonManager::findAtlas(const std::string& atlasFile) const {
    auto it = atlases_.find(atlasFile);
    return it == atlases_.end() ? nullptr : &it->second;
}

}  // namespace spine
