/*
 * Keeps a list of observers and calls those whose name, and sender if one was given, match a
 * posted notification. Removal marks an entry dead, and purge erases it once no post is running.
 * Lookups and counts skip dead entries in the meantime. Nothing here is locked, so calls must not
 * overlap between threads.
 */
#include "engine/support/NotificationCenter.h"

#include <algorithm>

#include "engine/base/Ref.h"

namespace engine {

namespace {
NotificationCenter* g_center = nullptr;
}

NotificationCenter* NotificationCenter::getInstance() {
    if (!g_center) g_center = new NotificationCenter();
    return g_center;
}

void NotificationCenter::destroyInstance() {
    delete g_center;
    g_center = nullptr;
}

void NotificationCenter::addObserver(const void* target, const std::string& name, Callback fn, Ref* sender) {
    // A dead entry does not count, so a callback may remove its observer and add it again within
    // the same post.
    if (hasObserver(target, name)) return;
    observers_.push_back(std::make_shared<Observer>(Observer{target, name, std::move(fn), sender}));
}

void NotificationCenter::removeObserver(const void* target, const std::string& name) {
    for (auto& o : observers_)
        if (!o->dead && o->target == target && o->name == name) o->dead = true;
    purge();
}

int NotificationCenter::removeAllObservers(const void* target) {
    int n = 0;
    for (auto& o : observers_)
        if (!o->dead && o->target == target) {
            o->dead = true;
            ++n;
        }
    purge();
    return n;
}

bool NotificationCenter::hasObserver(const void* target, const std::string& name) const {
    return std::any_of(observers_.begin(), observers_.end(),
                       [&](const auto& o) { return !o->dead && o->target == target && o->name == name; });
}

size_t NotificationCenter::observerCount(const std::string& name) const {
    return std::count_if(observers_.begin(), observers_.end(),
                         [&](const auto& o) { return !o->dead && o->name == name; });
}

size_t NotificationCenter::observerCount() const {
    return std::count_if(observers_.begin(), observers_.end(), [](const auto& o) { return !o->dead; });
}

void NotificationCenter::postNotification(const std::string& name, Ref* object) {
    // Snapshot: observers added during the post wait for the next one; the
    // shared pointers keep removed entries alive until the post ends.
    std::vector<std::shared_ptr<Observer>> snapshot;
    for (auto& o : observers_)
        if (!o->dead && o->name == name) snapshot.push_back(o);
    ++posting_;
    for (auto& o : snapshot) {
        // Checked right before the call, because an earlier callback of this post may have removed
        // the observer.
        if (o->dead) continue;
        if (o->sender && o->sender != object) continue;
        o->fn(object);
    }
    --posting_;
    purge();
}

void NotificationCenter::purge() {
    // A callback may post again: posting_ then goes 1, 2, 1, 0, and the erasing waits for the
    // outermost post to end.
    if (posting_ > 0) return;
    observers_.erase(std::remove_if(observers_.begin(), observers_.end(), [](const auto& o) { return o->dead; }),
                     observers_.end());
}

}  // namespace engine
