// A map from an object's address to a small index, kept in one flat table
// (open addressing, linear probing): a lookup reads one or two neighbouring
// slots instead of following a chain of separately allocated nodes, which
// matters once the scene holds more objects than the cache.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

class PointerIndex {
public:
    static constexpr uint32_t kNone = 0xffffffffu;

    // The index stored for `key`, or kNone.
    uint32_t find(const void* key) const;
    // Stores `value` for `key`, replacing what was stored.
    void set(const void* key, uint32_t value);
    void erase(const void* key);
    void clear();
    size_t size() const { return size_ + (hasNull_ ? 1 : 0); }

private:
    struct Slot {
        const void* key = nullptr;  // null: free
        uint32_t value = 0;
    };
    size_t home(const void* key) const;
    void grow();
    std::vector<Slot> slots_;  // a power of two in size, at most half full
    size_t size_ = 0;
    // The null address is a valid key; it is kept beside the table.
    bool hasNull_ = false;
    uint32_t nullValue_ = 0;
};

}  // namespace engine
