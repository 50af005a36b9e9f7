// Texts kept once and named by number, for records that would otherwise each
// hold a copy of one of a few texts (the scheduler's timer keys): a record
// holds the number, which compares in one step and needs no destruction.
// Each number counts the records that hold it; a text no record holds any
// more is forgotten and its number reused, so texts made up on the fly do
// not pile up.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class KeyTable {
public:
    static constexpr uint32_t kNone = 0xffffffffu;

    // The number of `text`, counted once more; made when no record holds it.
    uint32_t acquire(const std::string& text) {
        if (uint32_t id = recent(text); id != kNone) {
            ++entries_[id].uses;
            return id;
        }
        auto [it, made] = ids_.try_emplace(text, kNone);
        if (made) {
            if (free_.empty()) {
                it->second = static_cast<uint32_t>(entries_.size());
                entries_.emplace_back();
            } else {
                it->second = free_.back();
                free_.pop_back();
            }
            entries_[it->second] = Entry{&it->first, 0};
        }
        ++entries_[it->second].uses;
        remember(it->second);
        return it->second;
    }
    // The number of `text`, or kNone when no record holds it.
    uint32_t find(const std::string& text) const {
        if (uint32_t id = recent(text); id != kNone) return id;
        auto it = ids_.find(text);
        return it == ids_.end() ? kNone : it->second;
    }
    // Counted once less; forgotten when no record holds it any more.
    void release(uint32_t id) {
        if (id >= entries_.size() || entries_[id].uses == 0) return;
        if (--entries_[id].uses > 0) return;
        for (uint32_t& r : recent_)
            if (r == id) r = kNone;
        ids_.erase(*entries_[id].text);
        entries_[id].text = nullptr;
        free_.push_back(id);
    }
    // Texts held now.
    size_t size() const { return ids_.size(); }

private:
    // The last two texts asked for are compared before any hashing: the
    // nodes of a scene schedule the same few keys again and again.
    uint32_t recent(const std::string& text) const {
        for (uint32_t r : recent_)
            if (r != kNone && *entries_[r].text == text) return r;
        return kNone;
    }
    void remember(uint32_t id) {
        recent_[nextRecent_] = id;
        nextRecent_ ^= 1;
    }
    uint32_t recent_[2] = {kNone, kNone};
    unsigned nextRecent_ = 0;
    struct Entry {
        const std::string* text = nullptr;  // the key of its entry in ids_
        uint32_t uses = 0;
    };
    std::unordered_map<std::string, uint32_t> ids_;
    std::vector<Entry> entries_;
    std::vector<uint32_t> free_;
};

}  // namespace engine
