// Campaign progress: which battles are cleared, where a medal was won, which
// battles and campaign maps are open, what the screens still have to show as
// new, and the elite battles' runs and bought resets of the day.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "base/Singleton.h"

struct BattleEnabledInfo {
    int battleId = 0;
    int mapId = 0;
    bool open = false;
    bool isNew = false;
    bool clear = false;
    bool clearToShow = false;
    bool cup = false;
    bool cupToShow = false;
    bool elite = false;
    int index = 0;
};

class PVEManager {
public:
    static constexpr int kTutorialBattle = 10000;

    static PVEManager* Self();
    static void reset();

    virtual int getNewBattleMap() const { return newBattleMap_; }
    virtual void setNewBattleMap(int mapId) { newBattleMap_ = mapId; }
    virtual int getNewBattle() const { return newBattle_; }
    virtual void setNewBattle(int id) { newBattle_ = id; }
    virtual int getoldBattle() const { return oldBattle_; }
    virtual void setoldBattle(int id) { oldBattle_ = id; }
    virtual bool getIsNewBattleMap() const { return isNewBattleMap_; }
    virtual void setIsNewBattleMap(bool on) { isNewBattleMap_ = on; }

    // Login: the medal ids, then the cleared ids (which also builds the maps
    // and the weekly list and opens what the clears open).
    void initBattleCup(const std::string& text);
    void initClearBattle(const std::string& text);
    // Login: "battleId,count#..." of today's elite runs and bought resets.
    void initEliteRunInfo(const std::string& text);
    void initEliteBuyInfo(const std::string& text);

    // A won battle: elite runs or the pillage count, then on the first clear
    // the record's flags and the battles (and the map) it opens.
    void clearBattle(int id);
    void battleCup(int id);
    // Adds runs and posts "resetEliteRunInfo" with the id.
    void addEliteRunCount(int id, int n);
    void addEliteBuyCount(int id);
    // Runs back to 0 when the battle has an entry (posts "resetEliteRunInfo").
    void resetEliteRunInfo(int id);
    void resetEliteBuyInfo() { eliteCounts_.clear(); }

    bool isBattleClear(int id) const;
    bool isBattleOpen(int id) const;
    bool isObtainCup(int id) const;
    BattleEnabledInfo* getBattleEnabledInfo(int id);
    bool isBattleMapOpen(int mapId) const;
    bool isUnlockElite(int mapId) const;
    bool isClearAll(int mapId) const;
    int getFocusBattleMapID() const;
    int getBattleMapFirstUnfinishedBattleId(int mapId) const;
    BattleEnabledInfo* getNewOpenBattle();
    BattleEnabledInfo* getNewOpenEliteBattle();
    // Appends the weekly records of that set; returns the list's new size.
    int getEventBattleList(int eventId, std::vector<BattleEnabledInfo*>& list);
    int getBattleRunCount(int id) const;
    int getBattleBuyCount(int id) const;
    // Gems for the next reset: 20, 50, 50, 100, 100, 200, 200, then 400.
    int getBuyEliteMoney(int id) const;

    // Buys a reset of an elite battle's runs ("User/BuyElite"). The result
    // arrives as "resetEliteRunInfo" and toasts; the callback is not called.
    void BuyEliteCount(int id, std::function<void(bool)> callback);

    const std::vector<int>& getClearedBattles() const { return cleared_; }
    const std::vector<int>& getCups() const { return cups_; }

protected:
    friend class hollin::Singleton<PVEManager>;
    PVEManager() = default;
    virtual ~PVEManager() = default;

private:
    using MapList = std::map<int, std::vector<BattleEnabledInfo>>;
    BattleEnabledInfo* findIn(MapList& maps, int id);
    const BattleEnabledInfo* findRecord(int id) const;
    BattleEnabledInfo* findRecord(int id);
    void buildMaps();

    int newBattleMap_ = 0;
    int newBattle_ = 0;
    int oldBattle_ = 0;
    bool isNewBattleMap_ = false;
    std::vector<int> cleared_;
    std::vector<int> cups_;
    MapList campaign_;
    MapList elite_;
    std::vector<BattleEnabledInfo> weekly_;
    std::map<int, std::pair<int, int>> eliteCounts_;  // battle id -> (runs, bought resets)
};
