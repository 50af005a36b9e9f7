// The player profile: one object mirroring the account's state on the game
// server (name, level, experience, currencies, energy and its claim times, VIP,
// monthly card, the clock difference to the server, tutorial progress, event,
// arena and pillage counters).
//
// `initUserData` fetches the login record ("User/GetInfo"); `parseUserInfo`
// keeps most of its 55 fields here and hands the others, in a fixed order, to
// the models that own them. Every change the top bar shows posts
// "SYSTEM_USERINFO_CHANGE". The profile also applies the answers of the
// requests that change it (bus messages, direct calls from the development
// requests and the inventory) and the push messages "4", "6" and "2".
//
// Amounts (experience, money, gems) are held in 64 bits; sums of amounts
// from the server stop at the type's limits instead of wrapping round.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "base/Seam.h"
#include "base/Singleton.h"
#include "base/GameListener.h"

class EveryDay;

namespace engine {
class Ref;
}

class DB_User : public GameListener {
public:
    // The fields of the login record, in record order (the record joins them
    // with '%'); fields 19, 21 and 53 are not read.
    enum class LoginField : size_t {
        Name = 0,
        Level = 1,
        Experience = 2,
        Money = 3,
        Gems = 4,
        Sex = 5,
        Energy = 6,
        MaxEnergy = 7,
        Inventory = 8,
        FocusedLegion = 9,
        Legions = 10,
        ClearedBattles = 11,
        EnergyCheckTime = 12,
        ServerNow = 13,
        UserId = 14,
        FriendIds = 15,
        Generals = 16,
        EnergyPurchasesToday = 17,
        NextFreeEnergyClaim = 18,
        Unread19 = 19,
        EventScore = 20,
        Unread21 = 21,
        Loadouts = 22,
        CurrentLoadout = 23,
        TutorialIds = 24,
        HandTypeCounts = 25,
        Tasks = 26,
        VipLevel = 27,
        VipPoints = 28,
        MonthlyCardDays = 29,
        PurchaseFlags = 30,
        TimedEvents = 31,
        MintUsesToday = 32,
        NameChosen = 33,
        EventClearsToday = 34,
        EventTriesBought = 35,
        CampaignMedals = 36,
        EliteRuns = 37,
        ElitePurchases = 38,
        PillageToday = 39,
        ArenaAttackTeam = 40,
        ArenaDefenceTeam = 41,
        ArenaRank = 42,
        BattleCheckValue = 43,
        ArenaBattles = 44,
        ArenaWins = 45,
        FreeEnergyClaimsLeft = 46,
        PlayerSwitches = 47,
        ExpeditionState = 48,
        FreeExpeditionResets = 49,
        SkillRecords = 50,
        BattleMoney = 51,
        QuestCount = 52,
        Unread53 = 53,
        Cost = 54,
    };
    static constexpr size_t kLoginFieldCount = static_cast<size_t>(LoginField::Cost) + 1;

    // The login record cut at '%' once and counted once; a field is read by
    // its name. A record of fewer fields reads the missing ones as empty.
    class LoginRecord {
    public:
        explicit LoginRecord(const std::string& text);
        // How many fields the text held.
        size_t received() const { return received_; }
        bool complete() const { return received_ >= kLoginFieldCount; }
        // A record that ends before the user id cannot make a profile.
        bool holdsUserId() const { return received_ > static_cast<size_t>(LoginField::UserId); }
        const std::string& operator[](LoginField field) const { return fields_[static_cast<size_t>(field)]; }

    private:
        std::vector<std::string> fields_;
        size_t received_ = 0;
    };
    static constexpr int kMaxVipLevel = 15;
    // Hand-type counts are stored only when the record carries this many.
    static constexpr size_t kMinHandTypeCounts = 20;
    // Bus ids the profile listens to (the answers it applies and a few it ignores).
    static const std::vector<int>& listenedIds();

    // The profile singleton, created on first use.
    static DB_User* GetData();
    // Deletes the profile; the next GetData creates a fresh one.
    static void reset();

    // What the login record hands to the layers above the models: the
    // tutorial, the badges and the battle. The app installs them at start-up.
    struct HandOver {
        hollin::Seam<void()> initGuide{"DB_User initGuide", nullptr};              // NewGameGuideManager::initGuide
        hollin::Seam<void()> initBadges{"DB_User initBadges", nullptr};            // GameTips::init
        hollin::Seam<void()> startStrategies{"DB_User startStrategies", nullptr};  // StrategyManager::Self
        hollin::Seam<void(const std::string&)> battleCheckValue{"DB_User battleCheckValue",
                                                                nullptr};  // NewBattleData::setBattleCheckValue
    };
    static HandOver& handOver();

    // ---- Server clock ----

    // The current server time in seconds since the epoch (UTC): the server's
    // clock at login advanced by the device clock since then. Calendar fields
    // of it are always taken in the server's zone, UTC+8.
    long getTime() const;
    // The day of the week of the server time in UTC+8: 1 (Monday) to 7 (Sunday).
    int getDay() const;

    // Device seconds minus server seconds, measured at login.
    virtual long getTimeDifference() const { return timeDifference_; }
    virtual void setTimeDifference(long difference) { timeDifference_ = difference; }
    long getPingTime() const { return timeDifference_; }
    // Takes the server's clock (the login record's "now") and learns the
    // difference to the device clock from it.
    void setServerTime(long serverNow);

    // ---- Identity ----

    unsigned getUserID() const { return userId_; }
    void setUserID(unsigned id) { userId_ = id; }
    const std::string& getName() const { return name_; }
    void setName(const std::string& name);  // also marks the name as chosen; posts
    bool getSex() const { return sex_; }
    bool haveSetName() const { return nameSet_; }

    // ---- Level and experience ----

    int getLevel() const { return level_; }
    void setLevel(int level);  // posts
    int getMaxLevel() const { return maxLevel_; }
    void setMaxLevel(int level) { maxLevel_ = level; }

    long long getExp() const { return exp_; }
    void setExp(long long exp) { exp_ = exp; }  // silent
    // Adds experience; at most one level is gained per call (the surplus
    // stays as experience); nothing changes at the max level. Posts.
    long long addExp(long long amount);
    void minusExp(long long amount);  // posts
    // The experience to leave the current level (the account level table's
    // row for level + 1), or that of the given level's row; 0 without a row.
    long long getNextLevelExp() const;
    long long getNextLevelExp(int level) const;
    // After the level was raised: records the level-up, sets the new energy
    // cap, grants the level-up energy, posts bus id 10005, raises the
    // level-up flag, tells the general display records (kind 6) and lets the
    // expedition model follow the unlock levels.
    void upLevel();
    bool isLevelUP() const { return levelUpFlag_; }
    // The level-up record (old and new level, energy, max energy) when a rise
    // waits to be shown: clears the flag and returns true with the record.
    bool getLevelUpChangeInfo(int out[6]);

    // ---- Currencies ----

    long long getMoney() const { return money_; }
    void setUserMoney(long long money);  // posts
    void addMoney(long long amount);     // posts
    void minusMoney(long long amount);   // silent

    long long getRMB() const { return gems_; }
    void setUserRMB(long long gems);       // posts
    long long addRMB(long long amount);    // posts
    long long minusRMB(long long amount);  // posts

    int getBattleMoney() const { return battleMoney_; }
    void setBattleMoney(int money);  // posts
    int getCost() const { return cost_; }
    void addCost(int amount);  // silent

    // ---- Troops ----

    int getTroop() const { return troops_; }
    void setTroop(int troops) { troops_ = troops; }
    int getMaxTroopServer() const { return maxTroops_; }
    void addTroop(int amount);   // capped at the troop maximum; posts
    int minusTroop(int amount);  // at least 0; posts bus id 10005
    void addMaxTroop();          // troops := troop maximum; posts
    int getTroopRestoreCount() const { return troopRestoreCount_; }
    void setTroopRestorrConnt(int count) { troopRestoreCount_ = count; }
    int clearTroopRestoreCount() { return troopRestoreCount_ = 0; }
    // Sends the levy request (nothing in the client calls it).
    void levyTroops();

    // ---- Energy ----

    // Every change of the energy but the push poll's is newer than a poll
    // sent before it: such a poll's energy is ignored (pushedEnergy).
    int getEnergy() const { return energy_; }
    void setEnergy(int energy);  // posts
    // The energy a push poll carries; ignored when the energy changed after
    // that poll was sent (the server may have read it before the change).
    void pushedEnergy(int energy);
    int minusEnergy(int amount);  // may go below 0; posts
    int getMaxEnergy() const { return maxEnergy_; }
    void setMaxEnergy(int energy) { maxEnergy_ = energy; }
    // beyondMax: rewards may exceed the cap; regeneration stops at it.
    int addEnergy(int amount, bool beyondMax);
    int getEnergyReply() const { return energyReply_; }
    void setEnergyReply(int reply) { energyReply_ = reply; }
    int getEnergyChackTime() const { return energyCheckTime_; }

    int getEnergyRestoreCount() const { return energyRestoreCount_; }
    int addEnergyRestoreCount() { return ++energyRestoreCount_; }
    int clearEnergyRestoreCount() { return energyRestoreCount_ = 0; }
    int getEnergyRestoreMoney() const { return 1; }
    // Purchases the VIP row of the current level allows.
    int getBuyEnergyMax() const;

    int getEnergyLeftCount() const { return energyLeftCount_; }
    void setEnergyLeftCount(int count) { energyLeftCount_ = count; }
    int getNextEnergyTime() const { return nextEnergyTime_; }
    void setNextEnergyTime(int time) { nextEnergyTime_ = static_cast<int>(time + timeDifference_); }
    // A free claim is open: the claim time has passed and claims are left.
    bool checkGetEnergy() const;
    // Claims are left but the next one is still cooling.
    bool getEnergyCoolingOrNot() const;

    // ---- VIP, monthly card, purchases ----

    int getVipLevel() const { return vipLevel_; }
    void setVipLevel(int level);  // posts "VipLevelChange"
    int getVipPoint() const { return vipPoints_; }
    // Stores the points and raises the VIP level (up to 15): row k's need
    // points are what level k takes, so the level rises while the next row's
    // need is met.
    void setVipPoint(int points);
    int getDaysForMonthlyCard() const { return monthlyCardDays_; }
    void setDaysForMonthlyCard(int days) { monthlyCardDays_ = days; }
    void resetDaysForMonthlyCard() { monthlyCardDays_ = 30; }
    const std::string& getVipPackStatus() const { return vipPackStatus_; }
    void setVipPackStatus(const std::string& status) { vipPackStatus_ = status; }
    // The number of pay items ever bought: the sum of the purchase flags.
    int getBuyTotal() const;
    // The purchase flags as integers, one at least for every pay item that has
    // a package cell of its own (the pay ids below the highest, six at least);
    // items the status text leaves out read 0.
    std::vector<int> getFirstPurchaseFlags() const;
    int getMintTimes() const { return mintTimes_; }
    void setMintTimes(int times) { mintTimes_ = times; }

    // ---- Timed event ----

    int getCurEventID() const { return curEventId_; }
    int getCurEventStartTime() const { return curEventStart_; }
    int getCurEventEndTime() const { return curEventEnd_; }
    // "x#id#end#start[#...]"; with fewer than four values the event is cleared.
    void setCurEventInfo(const std::string& text);
    int getCurAchievement() const { return curAchievement_; }
    void setCurAchievement(int achievement) { curAchievement_ = achievement; }
    int getCurRank() const { return curRank_; }
    // Stores the rank only while the player has a score in the event.
    void setCurRank(int rank) { curRank_ = curAchievement_ != 0 ? rank : 0; }
    const std::string& getCurRankList() const { return curRankList_; }
    void setCurRankList(const std::string& list) { curRankList_ = list; }
    int getEventClearTimes() const { return eventClearTimes_; }
    void setEventClearTimes(int n) {
        if (n >= 0) eventClearTimes_ = n;
    }
    void addEventClearTimes(int n) {
        if (n >= 0) eventClearTimes_ += n;
    }
    int getBuyEventTimes() const { return buyEventTimes_; }
    void setBuyEventTimes(int n) { buyEventTimes_ = n; }
    void addBuyEventTimes(int n) {
        if (n >= 0) buyEventTimes_ += n;
    }
    const std::string& getBattleEventScores() const { return battleEventScores_; }
    void setBattleEventScores(const std::string& scores) { battleEventScores_ = scores; }

    // ---- Tutorial and hand types ----

    std::vector<int> getTutorial() const { return tutorialIds_; }
    // Steps 2 and 9 are read from the inventory, 4, 6, 8, 11 and 12 from the
    // campaign; every other step from the finished ids.
    bool isTutorialEnd(int id) const;
    // Appends the id and sends the whole list ("user/UpdateTutorial").
    void endTutorial(int id);
    // Counts joined by ','; kept only when there are at least 20 of them, and
    // then the push observer "2" follows single counts.
    void initPokerPatternCount(const std::string& text);
    // The count of a hand type, -1 when it has none.
    int getPokerPatternCount(int type) const;
    bool getNeedFireCardLongTouch() const { return needFireCardLongTouch_; }
    void setNeedFireCardLongTouch(bool on) { needFireCardLongTouch_ = on; }

    // ---- Arena, pillage, quests, weekly battle ----

    virtual int getPVPBattleCount() const { return pvpBattleCount_; }
    virtual void setPVPBattleCount(int n) { pvpBattleCount_ = n; }
    virtual int getPVPBattleSuccessCount() const { return pvpWinCount_; }
    virtual void setPVPBattleSuccessCount(int n) { pvpWinCount_ = n; }
    virtual int getPillageBattleCount() const { return pillageBattleCount_; }
    virtual void setPillageBattleCount(int count) { pillageBattleCount_ = count; }
    virtual int getQuestCount() const { return questCount_; }
    virtual void setQuestCount(int n) { questCount_ = n; }
    // Posts "PillageBattleCountCountChange".
    void addPillageBattleCount() { addPillageBattleCount(1); }
    void addPillageBattleCount(int n);
    int getWeekBattleSelectedIndex() const { return weekBattleSelectedIndex_; }
    void setWeekBattleSelectedIndex(int index) { weekBattleSelectedIndex_ = index; }

    // The daily sign-in model, created empty on first call, owned here.
    EveryDay* getEverDay();

    // ---- Login ----

    // Sends "User/GetInfo"; on success parses the record and reports true.
    // A failure reports false and, unless the client is too old, is resent.
    void initUserData(std::function<void(bool)> completion);
    // Applies the login record (the payload of "User/GetInfo").
    void parseUserInfo(const std::string& record);
    void parseUserInfo(const LoginRecord& record);
    int getEnergyObserverId() const { return energyObserverId_; }

    // ---- Answers of the requests that change the profile ----

    void handleMessage(int id, std::string payload) override;
    void levySrccess(const std::string& raw);
    void levyError();
    void energyRestoreSrccess(const std::string& raw);
    void energyBonusSuccess(const std::string& raw);
    void recharge_succeess(const std::string& raw);
    void monthlyCardSuccess(const std::string& payload);
    // "gems,monthlyDays,vipPoints,vipLevel[,payIndex]": with the pay index the
    // bought item's first-purchase flag is booked as the recharge answer books it.
    void rechargePushed(const std::string& value);
    // The object of "recharge_error_message": [record id, whole refusal reply].
    void rechargeError(engine::Ref* object);
    void pokerPatternPushed(const std::string& value);
    void generalTrainSuccess(const std::string& payload);
    void promotionSuccess(const std::string& payload);
    void generalRarityUpSuccess(const std::string& raw);
    void generalEquipOnSuccess(const std::string& payload);
    void generalAllEquipOnSuccess(const std::string& payload);
    void changeCounselorSuccess(const std::string& raw);
    void changeStrategySuccess(const std::string& raw);
    void exchangeSuccess();
    // The display records of a new general (kind 7), of the general a new
    // fragment belongs to (kind 8, when that general is held) and of a new
    // item (kind 9) are rebuilt and their listeners told.
    void getNewGeneralSuccess(int id);
    void getGeneralFragSuccess(int itemId);
    void getNewItemSuccess(int id);

private:
    friend class hollin::Singleton<DB_User>;
    DB_User();
    ~DB_User() override;
    DB_User(const DB_User&) = delete;
    DB_User& operator=(const DB_User&) = delete;

    // Books one fitted piece: removes it from the inventory and, with an
    // equipment row, adds its values to the general and tells the listeners.
    void bookFittedPiece(int general, int item, int slot);
    // Marks the bought pay item's first-purchase flag (an index outside the
    // flags changes none) and posts "FirstBuyChange" when no item had been
    // bought before.
    void bookFirstPurchase(int payIndex);
    void registerPushObservers();

    long timeDifference_ = 0;

    unsigned userId_ = 0;
    std::string name_;
    bool sex_ = false;
    bool nameSet_ = false;

    int level_ = 1;
    int maxLevel_ = 1;
    long long exp_ = 0;
    long long money_ = 0;
    long long gems_ = 0;
    int battleMoney_ = 0;
    int cost_ = 0;
    int troops_ = 0;
    int maxTroops_ = 0;
    int troopRestoreCount_ = 0;

    int energy_ = 0;
    int maxEnergy_ = 0;
    int energyReply_ = 1;
    int energyCheckTime_ = 0;
    int energyRestoreCount_ = 0;
    int nextEnergyTime_ = 0;
    int energyLeftCount_ = 0;
    // PushManager::pollsSent() at the last change of the energy.
    uint64_t energyChangedAtPoll_ = 0;
    void energyChanged();

    int vipLevel_ = 0;
    int vipPoints_ = 0;
    int monthlyCardDays_ = 0;
    std::string vipPackStatus_;
    int mintTimes_ = 0;

    int curEventId_ = 0;
    int curEventStart_ = 0;
    int curEventEnd_ = 0;
    int curAchievement_ = 0;
    int curRank_ = 0;
    std::string curRankList_;
    int eventClearTimes_ = 0;
    int buyEventTimes_ = 0;
    std::string battleEventScores_;

    bool levelUpFlag_ = false;
    int levelUpRecord_[6] = {};

    std::vector<int> tutorialIds_;
    // One tutorial update at a time: each carries the whole list, and two in
    // flight could reach the server out of order, leaving the older list.
    bool tutorialSending_ = false;
    bool tutorialPending_ = false;
    void sendTutorial();
    std::map<int, int> pokerPatternCounts_;
    bool needFireCardLongTouch_ = true;

    int pvpBattleCount_ = 0;
    int pvpWinCount_ = 0;
    int pillageBattleCount_ = 0;
    int questCount_ = 0;
    int weekBattleSelectedIndex_ = 0;
    int energyObserverId_ = 0;
    int rechargeObserverId_ = 0;
    int pokerObserverId_ = 0;
};
