// The recruiting-draw model ("explore" on the server): for each of the three
// draw kinds its prices, free draws, next free time, reward preview and draw
// counter, plus one time-limited discount on the ten-draw. It fetches the
// state from "User/GetExplore" (at most every 14 s of server time), sends
// single ("User/explore") and ten-fold ("User/explore10") draws, books what a
// draw costs and yields into the profile and the inventory, and hands the
// drawn items to the caller. GL thread only.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "base/Singleton.h"
#include "data/RewardRecords.h"

enum QuestType : int {
    QuestType_Money = 1,  // paid in money
    QuestType_Gems = 2,   // paid in gems
    QuestType_Vip = 3,    // paid in gems, open from a VIP level
};

// What a draw reports: 0 success, otherwise the server's refusal code as it came.
enum QuestError : int {
    QuestError_None = 0,
    QuestError_NotEnoughCurrency = 1,
    QuestError_FreeUsedUp = 2,
    QuestError_FreeCoolingDown = 3,
    QuestError_DataError = 4,
};

// The state of one draw kind.
struct QuestInfo {
    int type = 0;
    int nextFreeTime = 0;  // server seconds
    int freeUsed = 0;
    int freeMax = 0;
    int freeExtra = 0;              // stored, never read
    std::vector<_CReward> rewards;  // the preview, in server order
    int price = 0;
    int price10 = 0;
    int priceExtra = 0;  // stored, never read
    int counter = 0;     // kept by the server; the screens show counter + 1
};

// A state answer, read without touching the model. The discount fields are
// set only when the answer carries them.
struct QuestState {
    std::map<int, QuestInfo> infos;
    int updateTime = 0;
    bool hasDiscountCount = false, hasDiscountTime = false, hasDiscount = false;
    int discountCount = 0;
    int discountTime = 0;
    std::string discount;
};

// A draw answer: record 0 (balances, currency, counter) and the item records.
struct QuestDrawReply {
    // The balances after the draw: 64-bit, as the profile keeps them.
    long long gems = 0;
    long long money = 0;
    int currency = 0;
    int counter = 0;
    struct Item {
        int id = 0;
        int count = 0;
        int time = 0;
        int alternativeId = 0;
    };
    std::vector<Item> items;
};

class QuestManager final {
public:
    // The drawn items of a draw: the inventory entry's id (or, for a single
    // draw with an alternative id, that id), count and time; `isNew` when the
    // item was new to the inventory, `extraFlag` the new-card flag (a general
    // to reveal), `conversionId` the alternative id.
    using DrawCallback = std::function<void(QuestError, const QuestInfo*, std::vector<_ItemInfo>)>;

    // Seconds of server time within which the state counts as fresh.
    static constexpr long kFreshSeconds = 14;
    // The pause before the next free draw after a free single draw.
    static constexpr int kMoneyFreePause = 600;
    static constexpr int kGemsFreePause = 82800;

    // The model, created on first use.
    static QuestManager* Self();
    // Deletes the model; the next Self builds an empty one.
    static void reset();

    // Pure readers of the two answers. Missing fields read as empty, missing
    // numbers as 0, non-numeric ones as 0.
    static QuestState parseQuestData(const std::string& payload);
    static QuestDrawReply parseDrawReply(const std::string& payload);

    // Asks the server for the state when more than 14 s of server time have
    // passed since the last answer, and calls `done` once the answer is
    // booked; otherwise calls `done` at once. A refusal ends the request: it
    // books nothing and calls `done` as well. Other failures are resent.
    void requestQuestData(std::function<void()> done);

    const QuestInfo* getQuestInfo(QuestType type) const;
    bool isFree(QuestType type) const;
    // 1 while free draws remain, else 0.
    int getFreeCount(QuestType type) const;
    // A free draw is left and its time has come.
    bool checkFree(QuestType type) const;
    // The ten-draw discount runs and has not been used.
    bool checkDiscount() const;

    // One draw, and ten; `money` is the price text the caller computed.
    void quest(QuestType type, DrawCallback callback);
    void quest10(QuestType type, const std::string& money, DrawCallback callback);
    // Books the server's new balance of the currency after a draw.
    void deductions(QuestType type, const HollinCommonData::CurrencyType& currency, long long balance);

    virtual int getDiscountTime() const { return discountTime_; }
    virtual void setDiscountTime(int t) { discountTime_ = t; }
    virtual int getDiscountCount() const { return discountCount_; }
    virtual void setDiscountCount(int n) { discountCount_ = n; }
    virtual std::string getDiscount() const { return discount_; }
    virtual void setDiscount(const std::string& d) { discount_ = d; }

    int getUpdateTime() const { return updateTime_; }
    long getLastRefresh() const { return lastRefresh_; }
    // Replaces the state of one kind (tests and the badge checks).
    void setQuestInfo(const QuestInfo& info) { infos_[info.type] = info; }

private:
    friend class hollin::Singleton<QuestManager>;
    QuestManager() = default;
    // No virtual destructor: the model is final and only its slot deletes it.
    ~QuestManager() = default;

    void applyState(const QuestState& state);
    QuestInfo* info(QuestType type);
    // Books record 0's balance; the item records go to the inventory. The
    // caller's copies come back in reply order.
    std::vector<_ItemInfo> bookItems(const QuestDrawReply& reply, bool single);
    void sendDraw(const char* path, std::map<std::string, std::string> params, QuestType type, bool single, bool free,
                  DrawCallback callback);
    void drawAnswered(QuestType type, bool single, bool free, const std::string& payload, const DrawCallback& cb);

    int discountTime_ = 0;
    int discountCount_ = 0;
    std::string discount_ = "7";
    std::map<int, QuestInfo> infos_;
    int updateTime_ = 0;
    long lastRefresh_ = 0;
};
