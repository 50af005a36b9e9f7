#include "engine/base/Ref.h"

#include <algorithm>
#include <atomic>

#include "engine/base/Log.h"

namespace engine {

namespace {
std::atomic<long> gLiveObjects{0};
}

Ref::Ref() { ++gLiveObjects; }

Ref::~Ref() { --gLiveObjects; }

long Ref::liveObjectCount() { return gLiveObjects.load(); }

void Ref::retain() {
    if (refCount_ == 0) {
        logBug("retain of a destroyed object");
        return;
    }
    ++refCount_;
}

void Ref::release() {
    if (refCount_ == 0) {
        logBug("release of a destroyed object");
        return;
    }
    if (--refCount_ == 0) delete this;
}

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
    batch.swap(objects_);
    for (Ref* o : batch) o->release();
}

bool AutoreleasePool::contains(const Ref* object) const {
    return std::find(objects_.begin(), objects_.end(), object) != objects_.end();
}

}  // namespace engine
