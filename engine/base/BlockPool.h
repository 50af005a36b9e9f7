// A pool of fixed-size blocks for many small objects of a few sizes, such as
// the engine's nodes and actions: objects of one size sit side by side in
// large chunks instead of wherever the general allocator finds room, so a
// walk over many of them touches few pages, and taking or giving back a block
// is a pop or a push on the free list of its size.
//
// Sizes are rounded up to a multiple of kGrain; each rounded size up to
// kLargestBlock has its own free list and carves its blocks from spans of
// kSpanSize bytes, taken in turn from chunks of kChunkSize bytes. Chunks lie
// in one range of address space reserved when the pool is made, and are made
// usable one at a time as they are needed (all but the first asked for huge
// pages). Blocks given back are reused for the same size; chunks are kept
// until the pool is destroyed (the engine's pool lives as long as the process).
//
// Threads: the pool serves the thread that made it (its owner) without a
// lock. Other threads, larger sizes, alignments above kMaxAlign and requests
// made once the range is used up get the global allocator. Any thread may
// give back any block: whether it is the pool's is told from its address
// alone (the range), without reading the block; a pool block given back by
// another thread goes on a lock-free list of its size, which the owner takes
// over when it runs out of free blocks of that size.
//
// Under AddressSanitizer free blocks and the parts of chunks not handed out
// yet are poisoned, so that a use of a block after it was given back is
// reported.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>
#include <thread>

#if defined(__SANITIZE_ADDRESS__)
#define ENGINE_POOL_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ENGINE_POOL_ASAN 1
#endif
#endif

#ifdef ENGINE_POOL_ASAN
#include <sanitizer/asan_interface.h>
#define ENGINE_POOL_POISON(p, n) ASAN_POISON_MEMORY_REGION((p), (n))
#define ENGINE_POOL_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
#else
#define ENGINE_POOL_POISON(p, n) ((void)(p), (void)(n))
#define ENGINE_POOL_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace engine {

class BlockPool {
public:
    static constexpr size_t kGrain = 16;
    static constexpr size_t kLargestBlock = 1024;
    static constexpr size_t kMaxAlign = 64;
    static constexpr size_t kSpanSize = size_t(64) << 10;
    static constexpr size_t kChunkSize = size_t(2) << 20;

    // Reserves `reserve` bytes of address space (rounded up to whole chunks);
    // the calling thread becomes the owner.
    explicit BlockPool(size_t reserve);
    // Gives the address space back: only once no block is in use.
    ~BlockPool();
    BlockPool(const BlockPool&) = delete;
    BlockPool& operator=(const BlockPool&) = delete;

    // A block of at least `size` bytes aligned to `align` (a power of two);
    // throws std::bad_alloc as operator new does.
    void* allocate(size_t size, size_t align = kGrain) {
        size_t cls = classOf(size, align);
        if (cls < kClasses && onOwnerThread()) {
            SizeClass& c = classes_[cls];
            if (FreeBlock* b = c.free) {
                ENGINE_POOL_UNPOISON(b, blockSize(cls));
                c.free = b->next;
                // The next block of the size is asked for now, so that the
                // object made in it after this one does not wait for memory
                // (freed blocks are often long out of the cache).
                prefetchForWrite(c.free, blockSize(cls));
                return b;
            }
            if (void* p = refill(cls)) return p;
        }
        return globalAllocate(size, align);
    }

    // Gives back a block from allocate with the same size and alignment,
    // from any thread.
    void deallocate(void* p, size_t size, size_t align = kGrain) noexcept {
        if (!p) return;
        if (!owns(p)) {
            globalDeallocate(p, size, align);
            return;
        }
        size_t cls = classOf(size, align);
        if (onOwnerThread()) {
            auto* b = static_cast<FreeBlock*>(p);
            b->next = classes_[cls].free;
            classes_[cls].free = b;
            ENGINE_POOL_POISON(b, blockSize(cls));
        } else {
            pushRemote(cls, p);
        }
    }

    // True when `p` lies in the pool's range; reads only the pool's bounds.
    bool owns(const void* p) const { return reinterpret_cast<uintptr_t>(p) - base_ < reserved_; }
    bool onOwnerThread() const { return std::this_thread::get_id() == owner_; }
    // Chunks made usable so far.
    size_t chunkCount() const { return committed_ / kChunkSize; }

private:
    static constexpr size_t kClasses = kLargestBlock / kGrain;
    struct FreeBlock {
        FreeBlock* next;
    };
    struct SizeClass {
        FreeBlock* free = nullptr;
        char* next = nullptr;  // the rest of the class's current span
        char* end = nullptr;
    };
    // The class of a request, or kClasses when the pool does not serve it.
    // Sizes are rounded up to the alignment, so that a class whose size is a
    // multiple of it, carved from aligned spans, gives aligned blocks.
    static size_t classOf(size_t size, size_t align) {
        if (align > kMaxAlign || size > kLargestBlock) return kClasses;
        if (align > kGrain) size = (size + align - 1) & ~(align - 1);
        return size == 0 ? 0 : (size - 1) / kGrain;
    }
    static size_t blockSize(size_t cls) { return (cls + 1) * kGrain; }
    // Asks for the first lines of a block (a null one asks for nothing
    // that can fault: prefetches never do).
    static void prefetchForWrite(const void* p, size_t size) {
        constexpr size_t kLines = 4;
        const char* c = static_cast<const char*>(p);
        for (size_t line = 0; line < kLines && line * 64 < size; ++line) __builtin_prefetch(c + line * 64, 1);
    }
    void* refill(size_t cls);
    bool takeSpan(SizeClass& c, size_t block);
    void pushRemote(size_t cls, void* p) noexcept;
    static void* globalAllocate(size_t size, size_t align);
    static void globalDeallocate(void* p, size_t size, size_t align) noexcept;

    SizeClass classes_[kClasses];
    uintptr_t base_ = 0;  // the reserved range, chunk-aligned
    size_t reserved_ = 0;
    size_t committed_ = 0;  // bytes from base_ made usable
    size_t carved_ = 0;     // bytes from base_ handed to classes as spans
    void* mapping_ = nullptr;
    size_t mappingSize_ = 0;
    std::thread::id owner_;
    // Blocks given back by other threads, per class, each list linked
    // through its blocks.
    std::atomic<FreeBlock*> remote_[kClasses] = {};
};

// The pool of the engine's objects (Ref and what derives from it), owned by
// the thread that first asks for it: the main thread, which asks before main
// starts. It is never destroyed.
BlockPool& refObjectPool();

}  // namespace engine
