
#include <algorithm>

#include "base/Singleton.h"
#include "base/ResetNote.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/nodes/Scene.h"

namespace hollin {

namespace {

// Never destroyed: slots are static objects, and the list must outlive any
// of them that is reset while the process ends.
std::vector<Resettable*>& list() {
    static auto* entries = new std::vector<Resettable*>();
    return *entries;
}

// A drop may bring back an entry that an earlier one dropped (a destructor
// that asks a service for something); a few more passes take it again.
constexpr int kMaxPasses = 4;

}  // namespace

void Resettable::enlist() {
    if (enlisted_) return;
    enlisted_ = true;
    SingletonRegistry::enlist(this);
}

void SingletonRegistry::enlist(Resettable* entry) {
    auto& entries = list();
    auto at = std::upper_bound(entries.begin(), entries.end(), entry, [](const Resettable* a, const Resettable* b) {
        return static_cast<int>(a->order()) < static_cast<int>(b->order());
    });
    entries.insert(at, entry);
}

std::vector<Resettable*> SingletonRegistry::entries() { return list(); }

std::vector<std::string> SingletonRegistry::existing() {
    std::vector<std::string> names;
    for (const Resettable* entry : list())
        if (entry->exists()) names.emplace_back(entry->name());
    return names;
}

void SingletonRegistry::resetForNewGame() {
    // A copy: a reset may create and so enlist another singleton.
    for (Resettable* entry : entries()) {
        if (static_cast<int>(entry->order()) >= static_cast<int>(ResetOrder::EndOfGameReset)) break;
        if (!entry->exists()) continue;
        gameResetNote()(entry->name());
        entry->resetForGame();
    }
}

Seam<void(const char*)>& gameResetNote() {
    static Seam<void(const char*)> seam{"SingletonRegistry gameResetNote", nullptr};
    return seam;
}

namespace {

// Drops every entry the test picks, in order; the first pass drops each of
// them (plain state may be set without telling), later ones only what a drop
// brought back.
template <class Picked>
void dropEntries(Picked picked) {
    for (int pass = 0; pass < kMaxPasses; ++pass) {
        bool any = false;
        // A copy: a drop may create and so enlist another singleton.
        for (Resettable* entry : SingletonRegistry::entries()) {
            if (!picked(*entry) || (!entry->exists() && pass > 0)) continue;
            any = any || entry->exists();
            entry->drop();
        }
        if (!any) return;
    }
    for (Resettable* entry : SingletonRegistry::entries())
        if (picked(*entry) && entry->exists()) engine::log("@@ DEBUG: reset left %s behind", entry->name());
}

}  // namespace

void SingletonRegistry::resetAll() {
    if (engine::Director::hasInstance())
        if (engine::Scene* running = engine::Director::getInstance()->getRunningScene()) running->removeAllChildren();
    dropEntries([](const Resettable&) { return true; });
}

void SingletonRegistry::reset(const std::vector<ResetScope>& scopes) {
    dropEntries([&scopes](const Resettable& entry) {
        return std::find(scopes.begin(), scopes.end(), scopeOf(entry.order())) != scopes.end();
    });
}

void SingletonRegistry::reset(const std::vector<ResetOrder>& slots) {
    for (Resettable* entry : entries())
        if (std::find(slots.begin(), slots.end(), entry->order()) != slots.end()) entry->drop();
}

}  // namespace hollin
