/*
 * Holds the daily sign-in's reward list and claim counters and sends the claim. The two requests
 * for the list and the counters hand their answers to the overloads of the same name that take a
 * text, which fill items_, received_ and today_; getReceiveToday combines these with the VIP
 * level. A successful claim goes into the backpack but leaves both counters as they were: they
 * change through the setters or the next count answer.
 */
#include "model/EveryDay.h"

#include <utility>

#include "base/Numbers.h"
#include "base/Singleton.h"
#include "model/DB_User.h"
#include "model/ServiceCalls.h"
#include "base/StringHelpers.h"
#include "base/TouchLock.h"
#include "engine/base/Values.h"
#include "engine/support/NotificationCenter.h"
#include "model/Backpack.h"
#include "model/ModelText.h"
#include "model/NewWeb.h"

namespace {
hollin::Singleton<EveryDay> gEveryDay{"EveryDay", hollin::ResetOrder::EveryDay};

// A missing field reads as 0, so a short record gives a partly filled item instead of an access
// past the end.
int number(const std::vector<std::string>& fields, size_t index) {
    return index < fields.size() ? StringToInt(fields[index]) : 0;
}
}  // namespace

EveryDay* EveryDay::Self() { return gEveryDay.get(); }

void EveryDay::reset() { gEveryDay.drop(); }

hollin::Seam<int()>& EveryDay::vipLevel() {
    static hollin::Seam<int()> seam{"EveryDay vipLevel", [] { return DB_User::GetData()->getVipLevel(); }};
    return seam;
}

int EveryDay::getReceiveToday() const {
    int index = today_ > 0 ? received_ - 1 : received_;
    if (index < 0 || index >= static_cast<int>(items_.size())) return 0;
    // The first pair of parentheses fetches the seam, the second calls it to read the level.
    int vip = vipLevel()();
    int needed = items_[index].vipLevel;
    // With five days received, one claim today and an entry for VIP 2, index is 4; a VIP 3 player
    // has 2 - 1 = 1 claim open, a VIP 1 player 1 - 1 = 0.
    int open = (vip < needed || needed <= 0) ? 1 - today_ : 2 - today_;
    // The claims made today come from the server; more than the day allows
    // leaves none open, never a negative count.
    return open > 0 ? open : 0;
}

void EveryDay::updateItemList(std::function<void()> done) {
    ServiceCalls::record("EveryDay::updateItemList");
    // The model belongs to the profile, which outlives every request.
    ServiceCalls::send("User/GetEveryDayView", {}, true, [this, done = std::move(done)](bool ok, const std::string& p) {
        // Other failures are sent again by the request layer; a refusal is
        // final and the chain goes on with no days.
        updateItemList(ok ? p : std::string());
        if (done) done();
    });
}

void EveryDay::updateReceiveInfo(std::function<void()> done) {
    ServiceCalls::record("EveryDay::updateReceiveInfo");
    ServiceCalls::send("User/GetEveryDayCount", {}, true,
                       [this, done = std::move(done)](bool ok, const std::string& p) {
                           updateReceiveInfo(ok ? p : std::string());
                           if (done) done();
                       });
}

void EveryDay::updateItemList(const std::string& payload) {
    // Clearing first makes a new answer replace the list instead of adding to it.
    items_.clear();
    if (payload.empty()) return;
    for (const auto& record : split(payload, "#")) {
        auto f = split(record, ",");
        // The fields follow the order of EveryDayItem: "101,5,2,0" is item 101, count 5, doubled
        // from VIP 2, highlight 0.
        items_.push_back({number(f, 0), number(f, 1), number(f, 2), number(f, 3)});
    }
}

void EveryDay::updateReceiveInfo(const std::string& payload) {
    auto f = split(payload, ",");
    received_ = number(f, 0);
    today_ = number(f, 1);
}

void EveryDay::getEveryDayReward(std::function<void(_CReward)> done) {
    ServiceCalls::record("EveryDay::getEveryDayReward");
    NewWeb::getInstance()->request(
        "User/GetEveryDay",
        [done = std::move(done)](const WebResponseInfo& r) {
            if (r.type == WEB_MESSAGE || r.type == WEB_REFUSED) {
                CommonUtils::resumeTouch();
                modeltext::showToast()(r.payload);
                return;
            }
            if (r.type != WEB_OK) {
                NewWeb::getInstance()->alert(r);
                return;
            }
            const std::vector<int> numbers = hollin::readInts(r.payload, "#", hollin::kSplitInt);
            // Position 0 is not used for the reward: "7#101#2#5" gives item 101, count 2 and extra
            // 5. Numbers the answer lacks read as 0.
            auto at = [&numbers](size_t i) { return i < numbers.size() ? numbers[i] : 0; };
            _CReward reward;
            reward.itemId = at(1);
            reward.count = at(2);
            reward.extra = at(3);
            // This must come before addItem, or an item received for the first time would count as
            // already held.
            reward.flag = Backpack::pSelf()->getItemCount(reward.itemId) > 0;
            Backpack::pSelf()->addItem(r.payload, "");
            if (done) done(reward);
            engine::NotificationCenter::getInstance()->postNotification("GetSignInItem_SUCCESS",
                                                                        engine::String::create(r.payload));
        },
        {}, true, "");
}
