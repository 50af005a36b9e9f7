#include "engine/base/PointerIndex.h"

#include <algorithm>

namespace engine {

size_t PointerIndex::home(const void* key) const {
    // The keys of one 4 KB page of memory go to one run of 64 slots, by the
    // 64-byte line they start in; a multiplicative hash of the page places
    // the run. Objects allocated side by side (the engine's pool puts them
    // so) and looked up in that order are found in neighbouring slots,
    // while pages spread over the table.
    uintptr_t address = reinterpret_cast<uintptr_t>(key);
    uint64_t h = static_cast<uint64_t>(address >> 12) * 0x9E3779B97F4A7C15ull;
    return (static_cast<size_t>(h >> 32) + ((address >> 6) & 63)) & (slots_.size() - 1);
}

uint32_t PointerIndex::find(const void* key) const {
    if (!key) return hasNull_ ? nullValue_ : kNone;
    if (slots_.empty()) return kNone;
    size_t mask = slots_.size() - 1;
    for (size_t i = home(key);; i = (i + 1) & mask) {
        const Slot& s = slots_[i];
        if (s.key == key) return s.value;
        if (!s.key) return kNone;
    }
}

void PointerIndex::set(const void* key, uint32_t value) {
    if (!key) {
        hasNull_ = true;
        nullValue_ = value;
        return;
    }
    if ((size_ + 1) * 2 > slots_.size()) grow();
    size_t mask = slots_.size() - 1;
    for (size_t i = home(key);; i = (i + 1) & mask) {
        Slot& s = slots_[i];
        if (s.key == key) {
            s.value = value;
            return;
        }
        if (!s.key) {
            s.key = key;
            s.value = value;
            ++size_;
            return;
        }
    }
}

void PointerIndex::erase(const void* key) {
    if (!key) {
        hasNull_ = false;
        return;
    }
    if (slots_.empty()) return;
    size_t mask = slots_.size() - 1;
    size_t i = home(key);
    while (slots_[i].key != key) {
        if (!slots_[i].key) return;
        i = (i + 1) & mask;
    }
    // Shift later members of the probe run back into the hole, so that no
    // lookup stops early at it.
    for (size_t j = (i + 1) & mask; slots_[j].key; j = (j + 1) & mask) {
        size_t k = home(slots_[j].key);
        bool stays = i <= j ? (i < k && k <= j) : (i < k || k <= j);
        if (stays) continue;
        slots_[i] = slots_[j];
        i = j;
    }
    slots_[i] = Slot();
    --size_;
}

void PointerIndex::clear() {
    // The room stays for the keys to come.
    std::fill(slots_.begin(), slots_.end(), Slot());
    size_ = 0;
    hasNull_ = false;
}

void PointerIndex::grow() {
    std::vector<Slot> old;
    old.swap(slots_);
    slots_.assign(old.empty() ? 16 : old.size() * 2, Slot());
    size_ = 0;
    for (const Slot& s : old)
        if (s.key) set(s.key, s.value);
}

}  // namespace engine
