// The block pool on its own (sizes, alignment, reuse, running out of room,
// blocks given back from other threads, poisoning under AddressSanitizer),
// and engine objects allocated through it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

#include "engine/base/BlockPool.h"
#include "engine/engine.h"
#include "support/CaseNames.h"

namespace {

using engine::BlockPool;

bool aligned(const void* p, size_t align) { return reinterpret_cast<uintptr_t>(p) % align == 0; }

struct SizeCase {
    const char* name;
    size_t size;
    size_t align;
    bool pooled;
};

const SizeCase kSizes[] = {
    {"one byte", 1, 16, true},
    {"action", 72, 16, true},
    {"node", 256, 64, true},
    {"rgba node", 320, 64, true},
    {"odd size aligned to 32", 100, 32, true},
    {"largest", 1024, 16, true},
    {"rounded up to the largest", 1000, 64, true},
    {"larger than the largest", 1025, 16, false},
    {"larger than the largest, aligned", 1025, 64, false},
    {"alignment above the pool's", 64, 128, false},
};

class BlockPoolSizeTest : public ::testing::TestWithParam<SizeCase> {};

// Enough blocks of each size to fill more than one span.
size_t blocksFor(size_t size) { return BlockPool::kSpanSize / std::max<size_t>(size, 16) * 2 + 3; }

TEST_P(BlockPoolSizeTest, BlocksAreAlignedApartAndReusedForTheirSize) {
    const SizeCase& c = GetParam();
    BlockPool pool(size_t(16) << 20);
    size_t count = blocksFor(c.size);
    std::vector<unsigned char*> blocks;
    for (size_t i = 0; i < count; ++i) {
        auto* p = static_cast<unsigned char*>(pool.allocate(c.size, c.align));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(pool.owns(p), c.pooled) << i;
        EXPECT_TRUE(aligned(p, c.align)) << i;
        std::memset(p, static_cast<int>(i & 0xff), c.size);
        blocks.push_back(p);
    }
    // Every block still holds what was written into it: none overlaps another.
    for (size_t i = 0; i < count; ++i)
        for (size_t b = 0; b < c.size; b += std::max<size_t>(c.size / 7, 1))
            ASSERT_EQ(blocks[i][b], i & 0xff) << "block " << i << " byte " << b;
    std::set<unsigned char*> first(blocks.begin(), blocks.end());
    ASSERT_EQ(first.size(), count);
    size_t chunks = pool.chunkCount();
    for (unsigned char* p : blocks) pool.deallocate(p, c.size, c.align);

    // Given back, the same blocks serve the next requests of the size, and no
    // new chunk is needed.
    std::vector<void*> again;
    for (size_t i = 0; i < count; ++i) again.push_back(pool.allocate(c.size, c.align));
    if (c.pooled) {
        EXPECT_EQ(std::set<void*>(again.begin(), again.end()), std::set<void*>(first.begin(), first.end()));
        EXPECT_EQ(pool.chunkCount(), chunks);
    } else {
        EXPECT_EQ(pool.chunkCount(), 0u);
    }
    for (void* p : again) pool.deallocate(p, c.size, c.align);
}

INSTANTIATE_TEST_SUITE_P(Sizes, BlockPoolSizeTest, ::testing::ValuesIn(kSizes),
                         testsupport::caseNames(&SizeCase::name));

TEST(BlockPoolTest, SizesOfOneClassShareBlocksAndOtherSizesDoNot) {
    BlockPool pool(BlockPool::kChunkSize);
    void* a = pool.allocate(72);
    pool.deallocate(a, 72);
    void* b = pool.allocate(80);  // the same rounded size
    EXPECT_EQ(b, a);
    pool.deallocate(b, 80);
    void* c = pool.allocate(96);
    EXPECT_NE(c, a);
    pool.deallocate(c, 96);
}

TEST(BlockPoolTest, ARangeUsedUpHandsOutGlobalBlocksAndTakesItsOwnBack) {
    BlockPool pool(BlockPool::kChunkSize);
    constexpr size_t kSize = 1024;
    std::vector<void*> pooled;
    void* outside = nullptr;
    for (size_t i = 0; i <= BlockPool::kChunkSize / kSize; ++i) {
        void* p = pool.allocate(kSize);
        if (!pool.owns(p)) {
            outside = p;
            break;
        }
        pooled.push_back(p);
    }
    EXPECT_EQ(pooled.size(), BlockPool::kChunkSize / kSize);
    ASSERT_NE(outside, nullptr);
    std::memset(outside, 1, kSize);
    EXPECT_EQ(pool.chunkCount(), 1u);
    // A block given back is the next one handed out, from the pool again.
    void* back = pooled.back();
    pooled.pop_back();
    pool.deallocate(back, kSize);
    void* next = pool.allocate(kSize);
    EXPECT_EQ(next, back);
    pooled.push_back(next);
    pool.deallocate(outside, kSize);
    for (void* p : pooled) pool.deallocate(p, kSize);
}

TEST(BlockPoolTest, APoolWithoutRoomServesEverythingFromTheGlobalAllocator) {
    BlockPool pool(0);
    void* p = pool.allocate(64, 64);
    EXPECT_FALSE(pool.owns(p));
    EXPECT_TRUE(aligned(p, 64));
    pool.deallocate(p, 64, 64);
    EXPECT_EQ(pool.chunkCount(), 0u);
}

// ---------------------------------------------------------------- threads

TEST(BlockPoolThreadTest, OtherThreadsGetGlobalBlocksAndGiveThemBack) {
    BlockPool pool(BlockPool::kChunkSize);
    std::vector<void*> got;
    std::thread other([&] {
        EXPECT_FALSE(pool.onOwnerThread());
        for (size_t size : {16, 72, 256, 1024}) {
            void* p = pool.allocate(size, 64);
            got.push_back(p);
            std::memset(p, 2, size);
            pool.deallocate(p, size, 64);
        }
    });
    other.join();
    EXPECT_TRUE(pool.onOwnerThread());
    for (void* p : got) EXPECT_FALSE(pool.owns(p));
    EXPECT_EQ(pool.chunkCount(), 0u);
}

// Blocks of the owner given back by several threads at once while the owner
// keeps asking for blocks: each comes back to the owner exactly once.
TEST(BlockPoolThreadTest, BlocksGivenBackByOtherThreadsReturnToTheOwnerOnce) {
    constexpr size_t kSize = 80;
    constexpr size_t kBlocks = 20000;
    constexpr size_t kThreads = 4;
    BlockPool pool(size_t(64) << 20);
    std::vector<void*> blocks;
    for (size_t i = 0; i < kBlocks; ++i) blocks.push_back(pool.allocate(kSize));
    std::set<void*> given(blocks.begin(), blocks.end());
    ASSERT_EQ(given.size(), kBlocks);

    std::vector<std::thread> threads;
    for (size_t t = 0; t < kThreads; ++t)
        threads.emplace_back([&pool, &blocks, t] {
            for (size_t i = t; i < kBlocks; i += kThreads) pool.deallocate(blocks[i], kSize);
        });
    std::set<void*> returned;
    std::vector<void*> fresh;
    bool duplicate = false;
    for (long spins = 0; returned.size() < kBlocks && spins < 50000000; ++spins) {
        void* p = pool.allocate(kSize);
        if (given.count(p)) {
            duplicate = duplicate || !returned.insert(p).second;
        } else {
            fresh.push_back(p);  // kept, so that the owner's own free list stays empty
            std::this_thread::yield();
        }
    }
    for (std::thread& t : threads) t.join();
    EXPECT_FALSE(duplicate);
    EXPECT_EQ(returned, given);
    for (void* p : returned) pool.deallocate(p, kSize);
    for (void* p : fresh) pool.deallocate(p, kSize);
}

// ---------------------------------------------------------------- sanitizer

TEST(BlockPoolPoisonTest, FreeBlocksAndRoomNotHandedOutArePoisoned) {
#ifndef ENGINE_POOL_ASAN
    GTEST_SKIP() << "built without AddressSanitizer";
#else
    BlockPool pool(BlockPool::kChunkSize);
    auto* p = static_cast<char*>(pool.allocate(64));
    ASSERT_TRUE(pool.owns(p));
    EXPECT_EQ(__asan_region_is_poisoned(p, 64), nullptr);
    EXPECT_TRUE(__asan_address_is_poisoned(p + 64));  // the next block, not handed out yet
    pool.deallocate(p, 64);
    EXPECT_TRUE(__asan_address_is_poisoned(p));
    EXPECT_TRUE(__asan_address_is_poisoned(p + 63));
    auto* q = static_cast<char*>(pool.allocate(64));
    EXPECT_EQ(q, p);
    EXPECT_EQ(__asan_region_is_poisoned(q, 64), nullptr);

    // A block given back by another thread is poisoned too, and handed out
    // clean again.
    std::thread([&] { pool.deallocate(q, 64); }).join();
    EXPECT_TRUE(__asan_address_is_poisoned(q));
    EXPECT_TRUE(__asan_address_is_poisoned(q + 63));
    auto* r = static_cast<char*>(pool.allocate(64));
    EXPECT_EQ(r, q);
    EXPECT_EQ(__asan_region_is_poisoned(r, 64), nullptr);
    pool.deallocate(r, 64);
#endif
}

// ---------------------------------------------------------------- engine objects

struct Small : engine::Ref {
    char payload[40] = {};
};

// Of a size no engine object below has, so that its blocks are its own.
struct alignas(64) Wide : engine::Ref {
    char payload[400] = {};
};

TEST(RefPoolTest, EngineObjectsComeFromThePoolUnlessTheSanitizerWatchesThem) {
    long before = engine::Ref::liveObjectCount();
    auto* small = new Small();
    auto* wide = new Wide();
    auto* node = new engine::Node();
    auto* rgba = new engine::NodeRGBA();
    engine::Action* action = engine::RotateBy::create(1.f, 90.f);
    action->retain();
    engine::AutoreleasePool::instance().drain();
    EXPECT_EQ(engine::Ref::liveObjectCount(), before + 5);
    for (const engine::Ref* r : std::initializer_list<const engine::Ref*>{small, wide, node, rgba, action})
        EXPECT_EQ(engine::refObjectPool().owns(r), ENGINE_POOLED_REFS != 0);
    EXPECT_TRUE(aligned(wide, 64));
    EXPECT_TRUE(aligned(node, 64));
    EXPECT_TRUE(aligned(rgba, 64));
    for (engine::Ref* r : std::initializer_list<engine::Ref*>{small, wide, node, rgba, action}) r->release();
    EXPECT_EQ(engine::Ref::liveObjectCount(), before);
#if ENGINE_POOLED_REFS
    // The blocks serve the next objects of their sizes.
    auto* wide2 = new Wide();
    EXPECT_EQ(static_cast<void*>(wide2), static_cast<void*>(wide));
    wide2->release();
#endif
}

TEST(RefPoolTest, EngineObjectsMayBeMadeAndDestroyedOnOtherThreads) {
    long before = engine::Ref::liveObjectCount();
    // Made on another thread, destroyed on this one.
    Small* made = nullptr;
    std::thread([&] { made = new Small(); }).join();
    EXPECT_FALSE(engine::refObjectPool().owns(made));
    EXPECT_EQ(engine::Ref::liveObjectCount(), before + 1);
    made->release();
    // Made on this thread, destroyed on another: the block returns to this one.
    auto* wide = new Wide();
    std::thread([wide] { wide->release(); }).join();
    EXPECT_EQ(engine::Ref::liveObjectCount(), before);
    // Once the blocks this thread gave back itself are used up, the one the
    // other thread gave back is handed out again.
    std::vector<Wide*> again;
    bool back = false;
    while (!back && again.size() < 100000) {
        again.push_back(new Wide());
        EXPECT_EQ(engine::refObjectPool().owns(again.back()), ENGINE_POOLED_REFS != 0);
        back = static_cast<void*>(again.back()) == static_cast<void*>(wide);
        if (!ENGINE_POOLED_REFS) break;
    }
#if ENGINE_POOLED_REFS
    EXPECT_TRUE(back);
#endif
    for (Wide* w : again) w->release();
    EXPECT_EQ(engine::Ref::liveObjectCount(), before);
}

}  // namespace
