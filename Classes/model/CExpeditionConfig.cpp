#include "model/CExpeditionConfig.h"

#include <utility>

#include "base/Singleton.h"
#include "data/GameData.h"
#include "engine/support/NotificationCenter.h"
#include "model/DB_User.h"
#include "model/ServiceCalls.h"
#include "base/StringHelpers.h"

namespace {

hollin::Singleton<CExpeditionConfig> gExpedition{
    "CExpeditionConfig", hollin::ResetOrder::CExpeditionConfig, {[](CExpeditionConfig& e) { e.setMaxGenPos(); }}};
// The player's VIP row, or null.
const CVipLevel* vipRow() { return CVipLevelData::Self()->getElementByID(DB_User::GetData()->getVipLevel()); }

// The feature-unlock row of the expeditions' extra general.
constexpr int kExtraGeneralUnlock = 11;

// The field at the index as a number; 0 when it is missing.
int number(const std::vector<std::string>& fields, size_t index) {
    return index < fields.size() ? StringToInt(fields[index]) : 0;
}

_expeditionRewardInfo parseReward(const std::string& text) {
    auto parts = split(text, ",");
    return {number(parts, 0), number(parts, 1), number(parts, 2)};
}

}  // namespace

CExpeditionConfig::Sources::Sources()
    : vipResetCount{"CExpeditionConfig vipResetCount",
                    [] {
                        const CVipLevel* row = vipRow();
                        return row ? row->getExpeditionResetCount() : 0;
                    }},
      vipMaxGenCount{"CExpeditionConfig vipMaxGenCount",
                     [] {
                         const CVipLevel* row = vipRow();
                         return row ? row->getExpeditionMaxGenCount() : 0;
                     }},
      accountLevel{"CExpeditionConfig accountLevel", [] { return DB_User::GetData()->getLevel(); }},
      unlockOpenLevel{"CExpeditionConfig unlockOpenLevel", [] {
                          const CSystemUnlock* row = GameData::SystemUnlockData()->getElementByID(kExtraGeneralUnlock);
                          return row ? row->getOpenLevel() : -1;
                      }} {}

CExpeditionConfig::Sources& CExpeditionConfig::sources() {
    static Sources s;
    return s;
}

CExpeditionConfig* CExpeditionConfig::Self() { return gExpedition.get(); }

void CExpeditionConfig::destroyInstance() { gExpedition.drop(); }

void CExpeditionConfig::initWithInfo(const std::string& text) {
    ServiceCalls::record("CExpeditionConfig::initWithInfo " + text);
    if (text.empty()) return;
    for (auto& row : rows_) row.clear();
    auto rowTexts = split(text, "|");
    for (size_t r = 0; r < rowTexts.size() && r < kRowCount; ++r) {
        if (rowTexts[r].empty()) continue;
        for (const auto& slotText : split(rowTexts[r], "#")) {
            auto f = split(slotText, "$");
            _expeditionBattleInfo slot;
            slot.expeditionId = number(f, 0);
            slot.second = number(f, 1);
            slot.nation = number(f, 2);
            slot.rewards.push_back(parseReward(f.size() > 3 ? f[3] : std::string()));
            slot.rewards.push_back(parseReward(f.size() > 4 ? f[4] : std::string()));
            slot.generalId = number(f, 5);
            slot.endTime = number(f, 6);
            rows_[r].push_back(std::move(slot));
        }
    }
}

void CExpeditionConfig::setFreeResetTimes(int used) {
    ServiceCalls::record("CExpeditionConfig::setFreeResetTimes " + std::to_string(used));
    usedResets_ = used;
    freeResets_ = sources().vipResetCount();
}

void CExpeditionConfig::setMaxGenPos() {
    maxGenPos_ = sources().vipMaxGenCount() + 2;
    int openLevel = sources().unlockOpenLevel();
    if (openLevel >= 0 && sources().accountLevel() >= openLevel) maxGenPos_ += 1;
}

void CExpeditionConfig::getExpeditionInfo(std::function<void(bool)> done) {
    ServiceCalls::record("CExpeditionConfig::getExpeditionInfo");
    ServiceCalls::send("user/getexpedition", {}, true, [done = std::move(done)](bool ok, const std::string& payload) {
        if (!ok) {
            if (done) done(false);
            return;
        }
        CExpeditionConfig::Self()->initWithInfo(payload);
        if (done) done(true);
        engine::NotificationCenter::getInstance()->postNotification("ExpeditionInfoChange");
    });
}

bool CExpeditionConfig::check(int row) const {
    if (row < 0 || row >= kRowCount) return false;
    long now = DB_User::GetData()->getTime();
    for (const auto& slot : rows_[row])
        if (slot.endTime != 0 && now >= slot.endTime) return true;
    return false;
}

const std::vector<_expeditionBattleInfo>& CExpeditionConfig::getExpeditionItemPage(int row) const {
    static const std::vector<_expeditionBattleInfo> none;
    return row >= 0 && row < kRowCount ? rows_[row] : none;
}
