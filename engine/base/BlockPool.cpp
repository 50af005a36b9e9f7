#include "engine/base/BlockPool.h"

#include <sys/mman.h>

namespace engine {

BlockPool::BlockPool(size_t reserve) : owner_(std::this_thread::get_id()) {
    size_t size = (reserve + kChunkSize - 1) / kChunkSize * kChunkSize;
    if (size == 0) return;
    // One chunk more than asked for, so that the range can start on a chunk
    // boundary (huge pages want it).
    size_t mappingSize = size + kChunkSize;
    void* mapping = ::mmap(nullptr, mappingSize, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (mapping == MAP_FAILED) return;
    mapping_ = mapping;
    mappingSize_ = mappingSize;
    base_ = (reinterpret_cast<uintptr_t>(mapping) + kChunkSize - 1) & ~(uintptr_t(kChunkSize) - 1);
    reserved_ = size;
}

BlockPool::~BlockPool() {
    if (mapping_) ::munmap(mapping_, mappingSize_);
}

bool BlockPool::takeSpan(SizeClass& c, size_t block) {
    if (carved_ == committed_) {
        if (committed_ == reserved_) return false;
        void* chunk = reinterpret_cast<void*>(base_ + committed_);
        if (::mprotect(chunk, kChunkSize, PROT_READ | PROT_WRITE) != 0) return false;
#ifdef MADV_HUGEPAGE
        // The first chunk keeps small pages: a huge page is cleared whole at
        // its first touch (2 MB, a few milliseconds at start-up), where small
        // pages cost only as many as a small scene's objects use. A process
        // with more objects than the first chunk holds gets huge pages for
        // the rest.
        if (committed_ > 0) ::madvise(chunk, kChunkSize, MADV_HUGEPAGE);
#endif
        ENGINE_POOL_POISON(chunk, kChunkSize);
        committed_ += kChunkSize;
    }
    c.next = reinterpret_cast<char*>(base_ + carved_);
    c.end = c.next + kSpanSize / block * block;
    carved_ += kSpanSize;
    return true;
}

void* BlockPool::refill(size_t cls) {
    SizeClass& c = classes_[cls];
    size_t block = blockSize(cls);
    // Blocks other threads gave back come first; the list is taken whole, so
    // no block of it can change under the owner.
    if (remote_[cls].load(std::memory_order_relaxed)) {
        c.free = remote_[cls].exchange(nullptr, std::memory_order_acquire);
        if (FreeBlock* b = c.free) {
            ENGINE_POOL_UNPOISON(b, block);
            c.free = b->next;
            return b;
        }
    }
    if (c.next == c.end && !takeSpan(c, block)) return nullptr;
    char* p = c.next;
    c.next += block;
    ENGINE_POOL_UNPOISON(p, block);
    return p;
}

void BlockPool::pushRemote(size_t cls, void* p) noexcept {
    auto* b = static_cast<FreeBlock*>(p);
    size_t block = blockSize(cls);
    FreeBlock* head = remote_[cls].load(std::memory_order_relaxed);
    for (;;) {
        // The block is poisoned before it is published: once it is on the
        // list the owner may take it over and hand it out at any moment.
        ENGINE_POOL_UNPOISON(b, sizeof(FreeBlock));
        b->next = head;
        ENGINE_POOL_POISON(b, block);
        if (remote_[cls].compare_exchange_weak(head, b, std::memory_order_release, std::memory_order_relaxed)) return;
    }
}

void* BlockPool::globalAllocate(size_t size, size_t align) {
    if (align > __STDCPP_DEFAULT_NEW_ALIGNMENT__) return ::operator new(size, std::align_val_t(align));
    return ::operator new(size);
}

// The unsized forms: compilers without sized deallocation (clang before 19,
// by default) do not declare the sized ones.
void BlockPool::globalDeallocate(void* p, size_t, size_t align) noexcept {
    if (align > __STDCPP_DEFAULT_NEW_ALIGNMENT__)
        ::operator delete(p, std::align_val_t(align));
    else
        ::operator delete(p);
}

BlockPool& refObjectPool() {
    // Address space only: chunks are made usable as objects need them.
    static BlockPool* pool = new BlockPool(size_t(1) << 30);
    return *pool;
}

}  // namespace engine
