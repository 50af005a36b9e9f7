/*
 * Implements the text-to-number conversion and the two containers, which hold raw pointers but own
 * one reference for each stored entry. Every way in retains the object and every way out releases
 * it, so an object stored twice is retained twice. Releases come after the container has been
 * updated, because a release may destroy the object and run code that looks at the container
 * again.
 */
#include "engine/base/Values.h"

#include <algorithm>
#include <cstdlib>

namespace engine {

// atoi reads leading digits and stops at the first other character: "12px" gives 12, and text
// without a leading number gives 0.
int String::intValue() const { return std::atoi(value_.c_str()); }

Array* Array::createWithObjects(std::initializer_list<Ref*> objects) {
    Array* a = create();
    // Null entries are skipped by addObject, so the count can be lower than the length of the
    // list.
    for (Ref* o : objects) a->addObject(o);
    return a;
}

Array::~Array() { removeAllObjects(); }

void Array::addObject(Ref* object) {
    if (!object) return;
    object->retain();
    items_.push_back(object);
}

void Array::insertObject(Ref* object, size_t index) {
    if (!object) return;
    object->retain();
    // An index past the end appends: index 9 in an array of 3 inserts at 3.
    if (index > items_.size()) index = items_.size();
    items_.insert(items_.begin() + static_cast<long>(index), object);
}

void Array::removeObject(Ref* object) {
    auto it = std::find(items_.begin(), items_.end(), object);
    if (it == items_.end()) return;
    Ref* o = *it;
    items_.erase(it);
    o->release();
}

void Array::removeObjectAtIndex(size_t index) {
    if (index >= items_.size()) return;
    Ref* o = items_[index];
    items_.erase(items_.begin() + static_cast<long>(index));
    o->release();
}

void Array::removeLastObject() {
    if (!items_.empty()) removeObjectAtIndex(items_.size() - 1);
}

void Array::removeAllObjects() {
    std::vector<Ref*> old;
    // The swap empties the array before the first release, so a destructor that reaches back into
    // it finds no half-released entries.
    old.swap(items_);
    for (Ref* o : old) o->release();
}

void Array::replaceObjectAtIndex(size_t index, Ref* object) {
    if (index >= items_.size() || !object) return;
    // Retaining before the release below keeps the object alive when it replaces itself.
    object->retain();
    Ref* old = items_[index];
    items_[index] = object;
    old->release();
}

Ref* Array::objectAtIndex(size_t index) const { return index < items_.size() ? items_[index] : nullptr; }

Ref* Array::lastObject() const { return items_.empty() ? nullptr : items_.back(); }

bool Array::containsObject(const Ref* object) const { return indexOfObject(object) >= 0; }

long Array::indexOfObject(const Ref* object) const {
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i] == object) return static_cast<long>(i);
    return -1;
}

Dictionary::~Dictionary() { removeAllObjects(); }

void Dictionary::setObject(Ref* object, const std::string& key) {
    // Null is ignored and does not clear the key; use removeObjectForKey for that.
    if (!object) return;
    object->retain();
    auto it = items_.find(key);
    if (it != items_.end()) {
        Ref* old = it->second;
        it->second = object;
        old->release();
    } else {
        items_[key] = object;
    }
}

Ref* Dictionary::objectForKey(const std::string& key) const {
    auto it = items_.find(key);
    return it == items_.end() ? nullptr : it->second;
}

void Dictionary::removeObjectForKey(const std::string& key) {
    auto it = items_.find(key);
    if (it == items_.end()) return;
    Ref* o = it->second;
    items_.erase(it);
    o->release();
}

void Dictionary::removeAllObjects() {
    std::map<std::string, Ref*> old;
    old.swap(items_);
    for (auto& kv : old) kv.second->release();
}

std::vector<std::string> Dictionary::allKeys() const {
    std::vector<std::string> keys;
    // A std::map iterates in key order, so the names come out sorted, not in insertion order.
    for (auto& kv : items_) keys.push_back(kv.first);
    return keys;
}

}  // namespace engine
