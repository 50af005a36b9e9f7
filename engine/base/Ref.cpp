/*
 * Keeps the live-object tally, routes object storage to the block pool and holds the queue of
 * pending releases. Construction and destruction move the tally. Autoreleasing queues an object
 * without retaining it, so draining uses up a reference the caller already held, and an object
 * queued twice is released twice.
 */
#include "engine/base/Ref.h"

#include <algorithm>
#include <atomic>

#include "engine/base/BlockPool.h"
#include "engine/base/Log.h"

namespace engine {

namespace {
std::atomic<long> gLiveObjects{0};

#if ENGINE_POOLED_REFS
// The pool is owned by the thread that first asks for it; asking while the
// program starts makes that the main thread.
[[maybe_unused]] BlockPool& gStartPool = refObjectPool();
#endif
}  // namespace

#if ENGINE_POOLED_REFS
void* Ref::operator new(std::size_t size) { return refObjectPool().allocate(size); }

void* Ref::operator new(std::size_t size, std::align_val_t align) {
    return refObjectPool().allocate(size, static_cast<size_t>(align));
}

// The virtual destructor makes `size` that of the most derived class, even when deleting through a
// Ref pointer.
void Ref::operator delete(void* p, std::size_t size) noexcept { refObjectPool().deallocate(p, size); }

void Ref::operator delete(void* p, std::size_t size, std::align_val_t align) noexcept {
    refObjectPool().deallocate(p, size, static_cast<size_t>(align));
}
#endif

Ref::Ref() { ++gLiveObjects; }

Ref::~Ref() { --gLiveObjects; }

long Ref::liveObjectCount() { return gLiveObjects.load(); }

void Ref::retainedAfterDestruction() { logBug("retain of a destroyed object"); }

void Ref::releasedAfterDestruction() { logBug("release of a destroyed object"); }

Ref* Ref::autorelease() {
    AutoreleasePool::instance().add(this);
    return this;
}

AutoreleasePool& AutoreleasePool::instance() {
    static AutoreleasePool pool;
    return pool;
}

void AutoreleasePool::add(Ref* object) { objects_.push_back(object); }

void AutoreleasePool::drain() {
    std::vector<Ref*> batch;
    // Swapped out first: a release may run a destructor that autoreleases, and growing the list
    // being walked would invalidate the loop.
    batch.swap(objects_);
    for (Ref* o : batch) o->release();
}

bool AutoreleasePool::contains(const Ref* object) const {
    return std::find(objects_.begin(), objects_.end(), object) != objects_.end();
}

}  // namespace engine
