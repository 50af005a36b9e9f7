// The skeleton cache: parsed skeleton data and loaded atlases shared by every
// skeleton-animated figure, counted by their users and freed only when unused
// and marked for purging. Animation nodes made here give their reference back
// when they are destroyed.
//
// Counts: a data entry counts the live animation nodes built from it; an atlas
// entry counts the data entries parsed against it. An unused entry stays
// cached until a purge is requested for it; a purge of an entry in use marks
// it, and the give-back that brings its count to 0 frees it.
#pragma once

#include <map>
#include <string>

#include "base/Singleton.h"
#include "engine/base/Ref.h"
#include "engine/skeleton/Atlas.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "engine/skeleton/SkeletonData.h"

// The skeleton every scene uses, loaded once at start and after each purge.
extern const char* const COMMON_SKELETON_FILE;   // "Skeleton/common.json"
extern const char* const COMMON_SKELETON_ATLAS;  // "SkeletonAtlas/common/skeleton.atlas"

namespace spine {

struct SKDataRef {
    engine::RefPtr<engine::SkeletonData> data;
    std::string atlasName;  // the atlas the data was parsed against
    int refCount = 0;       // live animation nodes using the data
    bool purge = false;     // freeing requested
};

struct SKAtlasRef {
    engine::RefPtr<engine::Atlas> atlas;
    int refCount = 0;    // data entries parsed against the atlas
    bool purge = false;  // freeing requested
};

// An animation node built from cached data; remembers its files so that its
// destruction gives the data reference back.
class SkeletonRefAnimation : public engine::SkeletonAnimation {
public:
    // Auto-released; null when the data is null.
    static SkeletonRefAnimation* create(engine::SkeletonData* data, engine::Atlas* atlas,
                                        const std::string& skeletonFile, const std::string& atlasFile);
    ~SkeletonRefAnimation() override;

    const char* getDescriptionClass() const override { return "SkeletonRefAnimation"; }

    // A number for the owner's use; 0 when created.
    virtual int getAnimationTag() const { return animationTag_; }
    virtual void setAnimationTag(int tag) { animationTag_ = tag; }

    const std::string& getSkeletonFile() const { return skeletonFile_; }
    const std::string& getAtlasFile() const { return atlasFile_; }

private:
    friend struct engine::MakeAccess;
    SkeletonRefAnimation() = default;

    std::string skeletonFile_;
    std::string atlasFile_;
    int animationTag_ = 0;
    bool holdsReference_ = false;  // set once the node counts in the cache
};

class SkeletonManager {
public:
    // The cache, created on first use and kept for the process.
    static SkeletonManager* getInstance();
    // Drops the cache with every entry (tests start each case from an empty cache).
    static void destroyInstance();

    // A new auto-released node for the pair of files; null (logged) when the
    // atlas cannot be read or the skeleton cannot be parsed.
    SkeletonRefAnimation* createAnimation(const std::string& skeletonFile, const std::string& atlasFile);

    // Loads the common atlas with the loading mode and parses the common
    // skeleton against it; entries that exist already are kept.
    static void preloadCommon(int mode);
    static void unloadCommon() {}

    void deRefData(const std::string& skeletonFile, const std::string& atlasFile);
    void deRefAtlas(const std::string& atlasFile);
    void purgeData(const std::string& skeletonFile, const std::string& atlasFile);
    void purgeAtlas(const std::string& atlasFile);
    void purgeAll();

    // The data key: skeleton file, ";", atlas file.
    static std::string getDataName(const std::string& skeletonFile, const std::string& atlasFile);

    // Inspection: the entry, or null when it is not cached.
    const SKDataRef* findData(const std::string& skeletonFile, const std::string& atlasFile) const;
    const SKAtlasRef* findAtlas(const std::string& atlasFile) const;
    size_t dataCount() const { return data_.size(); }
    size_t atlasCount() const { return atlases_.size(); }

private:
    friend class hollin::Singleton<SkeletonManager>;
    SkeletonManager() = default;
    SkeletonManager(const SkeletonManager&) = delete;
    SkeletonManager& operator=(const SkeletonManager&) = delete;

    SKDataRef* ensureData(const std::string& skeletonFile, const std::string& atlasFile, int mode);
    template <class Entry, class Free>
    void giveBack(std::map<std::string, Entry>& map, const std::string& key, const char* missing, const char* counted,
                  Free free);
    template <class Entry, class Free>
    void requestPurge(std::map<std::string, Entry>& map, const std::string& key, const char* missing, Free free);
    template <class Entry, class Free>
    void purgeEvery(std::map<std::string, Entry>& map, const char* warning, Free free);
    engine::Atlas* createAtlas(const std::string& atlasFile, int mode);
    engine::SkeletonData* createData(const std::string& skeletonFile, engine::Atlas* atlas);
    void doPurgeData(SKDataRef& entry, const std::string& skeletonFile);
    void doPurgeAtlas(SKAtlasRef& entry, const std::string& atlasFile);

    std::map<std::string, SKDataRef> data_;
    std::map<std::string, SKAtlasRef> atlases_;
};

}  // namespace spine
