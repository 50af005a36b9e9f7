#include "model/EveryDay.h"

#include <utility>

#include "base/Singleton.h"
#include "model/DB_User.h"
#include "model/ServiceCalls.h"
#include "base/StringHelpers.h"

namespace {
hollin::Singleton<EveryDay> gEveryDay{"EveryDay", hollin::ResetOrder::EveryDay};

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
    int vip = vipLevel()();
    int needed = items_[index].vipLevel;
    int open = (vip < needed || needed <= 0) ? 1 - today_ : 2 - today_;
    // The claims made today come from the server; more than the day allows
    // leaves none open, never a negative count.
    return open > 0 ? open : 0;
}

void EveryDay::updateItemList(std::function<void()> done) {
    ServiceCalls::record("EveryDay::updateItemList");
    // The model belongs to the profile, which outlives every request.
    ServiceCalls::send("User/GetEveryDayView", {}, true, [this, done = std::move(done)](bool ok, const std::string& p) {
        if (!ok) return;  // the request layer sends it again
        updateItemList(p);
        if (done) done();
    });
}

void EveryDay::updateReceiveInfo(std::function<void()> done) {
    ServiceCalls::record("EveryDay::updateReceiveInfo");
    ServiceCalls::send("User/GetEveryDayCount", {}, true,
                       [this, done = std::move(done)](bool ok, const std::string& p) {
                           if (!ok) return;
                           updateReceiveInfo(p);
                           if (done) done();
                       });
}

void EveryDay::updateItemList(const std::string& payload) {
    items_.clear();
    if (payload.empty()) return;
    for (const auto& record : split(payload, "#")) {
        auto f = split(record, ",");
        items_.push_back({number(f, 0), number(f, 1), number(f, 2), number(f, 3)});
    }
}

void EveryDay::updateReceiveInfo(const std::string& payload) {
    auto f = split(payload, ",");
    received_ = number(f, 0);
    today_ = number(f, 1);
}
