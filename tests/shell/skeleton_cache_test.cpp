// The skeleton cache: reference counts of data and atlases, purges that wait
// for the last user, and the common skeleton's preload.
#include <gtest/gtest.h>

#include <string>

#include "shell/SkeletonTestSupport.h"

namespace {

using engine::RefPtr;
using spine::SkeletonRefAnimation;

// The tests create animation nodes through the cache, drop them, and read the counts of the
// entries left behind. Two levels are counted: a data entry counts the nodes that use it, and an
// atlas entry counts the data entries parsed against it, not the nodes. A purge removes an unused
// entry at once and only flags one in use, which then goes with its last user. Because removed
// data gives its atlas back, one release can empty both levels.
class SkeletonCacheTest : public sktest::SkeletonTest {
protected:
    int dataCount(const std::string& skeleton, const std::string& atlas) const {
        const auto* e = cache()->findData(skeleton, atlas);
        // -1 means that there is no entry, which has to be told apart from 0, an entry that is
        // cached but unused.
        return e ? e->refCount : -1;
    }
    int atlasCount(const std::string& atlas) const {
        const auto* e = cache()->findAtlas(atlas);
        return e ? e->refCount : -1;
    }
    RefPtr<SkeletonRefAnimation> make(const std::string& skeleton, const std::string& atlas) {
        RefPtr<SkeletonRefAnimation> node(cache()->createAnimation(skeleton, atlas));
        // Without this a pending reference would keep the node alive, and setting the test's
        // pointer to null would not lower the count.
        drain();  // only the test holds the node now
        return node;
    }
};

// These are the files preloadCommon() loads, so make() with this pair meets the preloaded entries.
const std::string kCommon = COMMON_SKELETON_FILE;
const std::string kCommonAtlas = COMMON_SKELETON_ATLAS;

TEST_F(SkeletonCacheTest, NodesOfTheSameFilesShareOneParse) {
    auto a = make(kCommon, kCommonAtlas);
    auto b = make(kCommon, kCommonAtlas);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->getSkeletonData(), b->getSkeletonData());
    EXPECT_EQ(a->getAtlas(), b->getAtlas());
    EXPECT_EQ(a->getSkeletonFile(), kCommon);
    EXPECT_EQ(a->getAtlasFile(), kCommonAtlas);
    EXPECT_EQ(dataCount(kCommon, kCommonAtlas), 2);
    // Two nodes share one data entry, and that entry alone counts on the atlas: 2 there, 1 here.
    EXPECT_EQ(atlasCount(kCommonAtlas), 1);
    EXPECT_EQ(cache()->dataCount(), 1u);

    a = nullptr;
    EXPECT_EQ(dataCount(kCommon, kCommonAtlas), 1);
    b = nullptr;
    // Unused entries without a purge request stay cached.
    EXPECT_EQ(dataCount(kCommon, kCommonAtlas), 0);
    EXPECT_EQ(atlasCount(kCommonAtlas), 1);
    // Reaching 0 does not set the purge flag; only a purge request does.
    EXPECT_FALSE(cache()->findData(kCommon, kCommonAtlas)->purge);

    // A later node reuses the cached parse.
    auto* cached = cache()->findData(kCommon, kCommonAtlas)->data.get();
    auto c = make(kCommon, kCommonAtlas);
    EXPECT_EQ(c->getSkeletonData(), cached);
}

TEST_F(SkeletonCacheTest, OneSkeletonWithTwoAtlasesHasTwoEntriesOfEach) {
    auto a = make(kCommon, kCommonAtlas);
    // Entries are found by skeleton and atlas together, so the same skeleton with another atlas is
    // parsed again.
    auto b = make(kCommon, sktest::kTestAtlas);
    ASSERT_TRUE(a && b);
    EXPECT_NE(a->getSkeletonData(), b->getSkeletonData());
    EXPECT_EQ(cache()->dataCount(), 2u);
    EXPECT_EQ(cache()->atlasCount(), 2u);
    EXPECT_EQ(dataCount(kCommon, kCommonAtlas), 1);
    EXPECT_EQ(dataCount(kCommon, sktest::kTestAtlas), 1);
    EXPECT_EQ(atlasCount(kCommonAtlas), 1);
    EXPECT_EQ(atlasCount(sktest::kTestAtlas), 1);

    // Two skeletons parsed against one atlas count twice on it.
    auto c = make(sktest::kTestSkeleton, sktest::kTestAtlas);
    EXPECT_EQ(atlasCount(sktest::kTestAtlas), 2);
}

TEST_F(SkeletonCacheTest, PurgeAllKeepsEntriesInUseUntilTheirLastUserGoes) {
    auto live = make(kCommon, kCommonAtlas);
    // The result is dropped, so the node dies at once and leaves data at 0 and its atlas at 1,
    // held by that data.
    make(sktest::kTestSkeleton, sktest::kTestAtlas);  // released at once: unused entries

    cache()->purgeAll();
    // Removing the unused data takes its atlas from 1 to 0, so the same purge can free the atlas
    // as well.
    EXPECT_EQ(cache()->findData(sktest::kTestSkeleton, sktest::kTestAtlas), nullptr);
    EXPECT_EQ(cache()->findAtlas(sktest::kTestAtlas), nullptr);
    ASSERT_NE(cache()->findData(kCommon, kCommonAtlas), nullptr);
    // The live node's entries are only flagged; its data must stay valid for as long as it plays.
    EXPECT_TRUE(cache()->findData(kCommon, kCommonAtlas)->purge);
    EXPECT_TRUE(cache()->findAtlas(kCommonAtlas)->purge);
    EXPECT_EQ(atlasCount(kCommonAtlas), 1);

    // The node still plays from its data.
    EXPECT_NE(live->setAnimation(0, "attack", false), nullptr);
    // The last node goes: data falls to 0 and, being flagged, is removed; that takes the flagged
    // atlas from 1 to 0 and removes it too.
    live = nullptr;
    EXPECT_EQ(cache()->dataCount(), 0u);
    EXPECT_EQ(cache()->atlasCount(), 0u);
}

TEST_F(SkeletonCacheTest, PurgeOfAnEntryInUseWaitsForTheGiveBack) {
    auto a = make(kCommon, kCommonAtlas);
    auto b = make(kCommon, kCommonAtlas);
    cache()->purgeData(kCommon, kCommonAtlas);
    cache()->purgeAtlas(kCommonAtlas);
    // A purge request sets a flag and leaves the counts alone, so the give-backs still add up.
    EXPECT_EQ(dataCount(kCommon, kCommonAtlas), 2);
    EXPECT_EQ(atlasCount(kCommonAtlas), 1);

    a = nullptr;
    EXPECT_EQ(dataCount(kCommon, kCommonAtlas), 1);
    b = nullptr;
    // The data goes, gives its atlas back, and the purge-pending atlas goes too.
    EXPECT_EQ(cache()->findData(kCommon, kCommonAtlas), nullptr);
    EXPECT_EQ(cache()->findAtlas(kCommonAtlas), nullptr);

    // A new node starts from fresh entries with clear flags.
    auto c = make(kCommon, kCommonAtlas);
    // The earlier purge applied to the removed entries only and must not carry over to new ones
    // with the same key.
    EXPECT_EQ(dataCount(kCommon, kCommonAtlas), 1);
    EXPECT_FALSE(cache()->findData(kCommon, kCommonAtlas)->purge);
    EXPECT_FALSE(cache()->findAtlas(kCommonAtlas)->purge);
}

TEST_F(SkeletonCacheTest, PurgeDataOfAnUnusedEntryGivesItsAtlasBackButKeepsIt) {
    make(kCommon, kCommonAtlas);
    make(sktest::kTestSkeleton, kCommonAtlas);
    // No node is left, yet the count is 2: two cached data entries were parsed against this atlas.
    EXPECT_EQ(atlasCount(kCommonAtlas), 2);

    cache()->purgeData(kCommon, kCommonAtlas);
    EXPECT_EQ(cache()->findData(kCommon, kCommonAtlas), nullptr);
    EXPECT_EQ(atlasCount(kCommonAtlas), 1);

    cache()->purgeData(sktest::kTestSkeleton, kCommonAtlas);
    EXPECT_EQ(atlasCount(kCommonAtlas), 0);  // unused, but no purge was asked for it
    cache()->purgeAtlas(kCommonAtlas);
    EXPECT_EQ(cache()->findAtlas(kCommonAtlas), nullptr);
}

TEST_F(SkeletonCacheTest, UnknownKeysChangeNothing) {
    auto live = make(kCommon, kCommonAtlas);
    // Each key is wrong in one half only, first the atlas and then the skeleton, so a lookup that
    // compared just one of them would hit the live entry.
    cache()->deRefData(kCommon, sktest::kTestAtlas);
    cache()->deRefData("Skeleton/none.json", kCommonAtlas);
    cache()->deRefAtlas(sktest::kTestAtlas);
    cache()->purgeData(sktest::kTestSkeleton, kCommonAtlas);
    cache()->purgeAtlas("SkeletonAtlas/none/skeleton.atlas");
    EXPECT_EQ(dataCount(kCommon, kCommonAtlas), 1);
    EXPECT_EQ(atlasCount(kCommonAtlas), 1);
    EXPECT_FALSE(cache()->findData(kCommon, kCommonAtlas)->purge);
    EXPECT_EQ(cache()->dataCount(), 1u);
    EXPECT_EQ(cache()->atlasCount(), 1u);
}

TEST_F(SkeletonCacheTest, CountsNeverGoBelowZero) {
    make(kCommon, kCommonAtlas);
    // One give-back too many: the node has already returned the data, so its count is 0 before
    // this call.
    cache()->deRefData(kCommon, kCommonAtlas);
    cache()->deRefAtlas(kCommonAtlas);
    // The atlas was at 1 for its data and fell to 0 with the call above; this one would take it to
    // -1.
    cache()->deRefAtlas(kCommonAtlas);
    EXPECT_EQ(dataCount(kCommon, kCommonAtlas), 0);
    EXPECT_EQ(atlasCount(kCommonAtlas), 0);
}

TEST_F(SkeletonCacheTest, FilesThatCannotBeReadGiveNoNodeAndNoDataEntry) {
    engine::LogCapture log;
    EXPECT_EQ(cache()->createAnimation(sktest::kBrokenSkeleton, kCommonAtlas), nullptr);
    EXPECT_EQ(cache()->findData(sktest::kBrokenSkeleton, kCommonAtlas), nullptr);
    // The atlas is loaded even though the skeleton cannot be read. It stays cached at 0, since no
    // data entry came about to count on it.
    EXPECT_EQ(atlasCount(kCommonAtlas), 0);  // loaded, counted by nobody

    EXPECT_EQ(cache()->createAnimation(kCommon, "SkeletonAtlas/none/skeleton.atlas"), nullptr);
    EXPECT_EQ(cache()->findAtlas("SkeletonAtlas/none/skeleton.atlas"), nullptr);
    EXPECT_EQ(cache()->dataCount(), 0u);
    EXPECT_TRUE(log.contains("@@ SkeletonManager"));

    // The cache still serves good files afterwards.
    auto good = make(kCommon, kCommonAtlas);
    EXPECT_EQ(dataCount(kCommon, kCommonAtlas), 1);
}

TEST_F(SkeletonCacheTest, PreloadCommonHoldsTheAtlasForItsData) {
    // The argument is the atlas's load mode.
    spine::SkeletonManager::preloadCommon(2);
    ASSERT_NE(cache()->findAtlas(kCommonAtlas), nullptr);
    EXPECT_EQ(cache()->findAtlas(kCommonAtlas)->atlas->getLoadMode(), 2);
    EXPECT_EQ(atlasCount(kCommonAtlas), 1);
    // No node exists yet, so the data is unused, while the atlas is held at 1 by that data.
    EXPECT_EQ(dataCount(kCommon, kCommonAtlas), 0);

    // A second preload and a node reuse the entries.
    spine::SkeletonManager::preloadCommon(0);
    auto node = make(kCommon, kCommonAtlas);
    EXPECT_EQ(atlasCount(kCommonAtlas), 1);
    EXPECT_EQ(dataCount(kCommon, kCommonAtlas), 1);
    EXPECT_EQ(node->getSkeletonData(), cache()->findData(kCommon, kCommonAtlas)->data.get());
}

TEST_F(SkeletonCacheTest, PreloadAfterPurgeAllRebuildsWhatWasFreed) {
    spine::SkeletonManager::preloadCommon(0);
    cache()->purgeAll();
    EXPECT_EQ(cache()->dataCount(), 0u);
    spine::SkeletonManager::preloadCommon(0);
    // The purge freed both entries, since no node used them. The rebuilt data counts once on the
    // new atlas: 1, not 2.
    EXPECT_EQ(atlasCount(kCommonAtlas), 1);
    EXPECT_EQ(dataCount(kCommon, kCommonAtlas), 0);
    EXPECT_FALSE(cache()->findData(kCommon, kCommonAtlas)->purge);
}

TEST_F(SkeletonCacheTest, PreloadCountsTheCommonDataOnAnAtlasAlreadyInUse) {
    // Another skeleton holds the common atlas; the common data parsed by the
    // preload must count on it too, or purging both would drop the atlas's
    // count below its users.
    make(sktest::kTestSkeleton, kCommonAtlas);
    spine::SkeletonManager::preloadCommon(0);
    EXPECT_EQ(atlasCount(kCommonAtlas), 2);
    // Traced through: the atlas is at 2, so it is only flagged. Purging the first data leaves 1
    // and the atlas stays; purging the common data leaves 0 and the flagged atlas goes.
    cache()->purgeAtlas(kCommonAtlas);
    cache()->purgeData(sktest::kTestSkeleton, kCommonAtlas);
    EXPECT_EQ(atlasCount(kCommonAtlas), 1);
    cache()->purgeData(kCommon, kCommonAtlas);
    EXPECT_EQ(cache()->findAtlas(kCommonAtlas), nullptr);
}

TEST_F(SkeletonCacheTest, AnimationTagIsTheOwnersNumber) {
    auto node = make(kCommon, kCommonAtlas);
    // A node fresh from the cache has tag 0 until its owner sets one.
    EXPECT_EQ(node->getAnimationTag(), 0);
    node->setAnimationTag(7);
    EXPECT_EQ(node->getAnimationTag(), 7);
}

}  // namespace
