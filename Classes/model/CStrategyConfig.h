// The counselor and strategy loadout: the current counselor, its exclusive
// strategy, four strategy slots with the restriction of each, and a saved
// loadout text per counselor, so switching back restores its strategies.
//
// Loadout text: the counselor id, then the strategy ids of slots 1 to 4 (0
// for an empty slot), joined by ','. The counselor's item value gives the
// exclusive strategy and then the slot restrictions.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "base/Singleton.h"
#include "engine/base/Ref.h"

class CStrategyConfig : public engine::Ref {
public:
    static constexpr int kSlots = 4;

    static CStrategyConfig* Self();
    static void reset();

    // Login: saved loadouts joined by '#'; then the current counselor id.
    void initWithConfigInfo(const std::string& text);
    void setCurConfig(const std::string& text);

    // An accepted counselor change: restores its saved loadout (or saves an
    // empty one) and takes its exclusive strategy and restrictions.
    void setCounselor(int id);
    // An accepted strategy change; ignored unless it is the current counselor's.
    void setStrategy(const std::string& text);

    // Stores a loadout text under its first integer.
    void setConfig(const std::string& text);
    void save(const std::string& text) { setConfig(text); }
    std::string getConfig(int) const { return ""; }
    // The saved loadout of a counselor ("" when none).
    std::string getSavedConfig(int counselor) const;

    int getCounselor() const { return counselor_; }
    int getSpecialStrategy() const { return special_; }
    std::vector<int> getStrategyList() const { return slots_; }
    std::vector<int> getStrategyRestrict() const { return restrictions_; }
    // Appends the non-empty slots in slot order.
    void getStrategyList(std::vector<int>& list) const;

private:
    friend class hollin::Singleton<CStrategyConfig>;
    CStrategyConfig();
    void clearSlots();
    void fillSlots(const std::vector<int>& loadout);
    // Reads the counselor's item value; returns how many integers it holds.
    size_t readItemValue(int counselor);

    std::vector<int> slots_;
    std::vector<int> restrictions_;
    int special_ = 0;
    int counselor_ = 0;
    std::map<int, std::string> saved_;
};
