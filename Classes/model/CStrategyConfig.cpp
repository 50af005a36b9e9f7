/*
 * Keeps the current counselor with its slots, slot restrictions and exclusive strategy, beside a
 * map of saved loadout texts keyed by counselor. Choosing a counselor clears the slots, takes the
 * restrictions from its item value and refills the slots from the saved text; one without a saved
 * text gets an empty loadout stored. Saved texts must be loaded before the current counselor is
 * set, or there is nothing to restore.
 */
#include "model/CStrategyConfig.h"

#include "base/Singleton.h"
#include "data/GameData.h"
#include "base/StringHelpers.h"

namespace {
hollin::Singleton<CStrategyConfig> gStrategy{"CStrategyConfig", hollin::ResetOrder::CStrategyConfig};

// Counselor 12 with 2 slots gives "12,0,0".
std::string emptyLoadout(int counselor, size_t slots) {
    std::string text = IntToString(counselor);
    for (size_t i = 0; i < slots; ++i) text += ",0";
    return text;
}
}  // namespace

CStrategyConfig::CStrategyConfig() { clearSlots(); }

CStrategyConfig* CStrategyConfig::Self() { return gStrategy.get(); }

void CStrategyConfig::reset() { gStrategy.drop(); }

void CStrategyConfig::clearSlots() {
    // Both vectors get exactly kSlots entries, which lets fillSlots and readItemValue write by
    // index without resizing.
    slots_.assign(kSlots, 0);
    restrictions_.assign(kSlots, -1);
}

void CStrategyConfig::fillSlots(const std::vector<int>& loadout) {
    // Element 0 is the counselor id, so "12,5,0,7" sets the first three slots to 5, 0 and 7 and
    // leaves the fourth as it was. Values past kSlots are ignored.
    for (size_t i = 1; i < loadout.size() && i <= kSlots; ++i) slots_[i - 1] = loadout[i];
}

size_t CStrategyConfig::readItemValue(int counselor) {
    // A counselor without an item value has no exclusive strategy: the
    // previous counselor's must not stay.
    special_ = 0;
    const CItem* item = GameData::ItemData()->getElementByID(counselor);
    if (!item || item->getItemValue().empty()) return 0;
    std::vector<int> values = split_int(item->getItemValue(), ",");
    if (values.empty()) return 0;
    special_ = values[0];
    // An item value of "9,1,2" makes 9 the exclusive strategy and 1 and 2 the first two
    // restrictions. The rest keep their old values, so callers clear the slots first.
    for (size_t i = 1; i < values.size() && i <= kSlots; ++i) restrictions_[i - 1] = values[i];
    return values.size();
}

void CStrategyConfig::initWithConfigInfo(const std::string& text) {
    if (text.empty()) return;
    for (const std::string& piece : split(text, "#"))
        if (!piece.empty()) setConfig(piece);
}

void CStrategyConfig::setCurConfig(const std::string& text) {
    if (text.empty()) return;
    int c = StringToInt(text);
    clearSlots();
    auto saved = saved_.find(c);
    if (saved != saved_.end()) {
        std::vector<int> loadout = split_int(saved->second, ",");
        counselor_ = loadout[0];
        fillSlots(loadout);
    } else {
        counselor_ = c;
    }
    size_t values = readItemValue(counselor_);
    if (saved == saved_.end()) saved_[c] = emptyLoadout(c, values > 0 ? values - 1 : 0);
}

void CStrategyConfig::setCounselor(int id) {
    counselor_ = id;
    clearSlots();
    size_t values = readItemValue(id);
    auto saved = saved_.find(id);
    if (saved != saved_.end())
        fillSlots(split_int(saved->second, ","));
    else
        saved_[id] = emptyLoadout(id, values);
}

void CStrategyConfig::setStrategy(const std::string& text) {
    std::vector<int> loadout = split_int(text, ",");
    // Tested before anything is cleared, so a text for another counselor leaves both the slots and
    // the saved loadouts untouched.
    if (loadout.empty() || loadout[0] != counselor_) return;
    // Only the slots are emptied: the restrictions belong to the counselor, which has not changed.
    slots_.assign(kSlots, 0);
    fillSlots(loadout);
    saved_[counselor_] = text;
}

void CStrategyConfig::setConfig(const std::string& text) { saved_[StringToInt(text)] = text; }

std::string CStrategyConfig::getSavedConfig(int counselor) const {
    auto it = saved_.find(counselor);
    return it == saved_.end() ? std::string() : it->second;
}

void CStrategyConfig::getStrategyList(std::vector<int>& list) const {
    for (int id : slots_)
        if (id != 0) list.push_back(id);
}
