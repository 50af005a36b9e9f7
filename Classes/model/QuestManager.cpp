#include "model/QuestManager.h"

#include <utility>

#include "base/Singleton.h"
#include "model/DB_User.h"
#include "model/ServiceCalls.h"

namespace {
hollin::Singleton<QuestManager> gQuest{"QuestManager", hollin::ResetOrder::QuestManager};
constexpr long kFreshSeconds = 14;
}  // namespace

QuestManager* QuestManager::Self() { return gQuest.get(); }

void QuestManager::reset() {
    ServiceCalls::record("QuestManager::reset");
    gQuest.drop();
}

void QuestManager::requestQuestData(std::function<void()> done) {
    ServiceCalls::record("QuestManager::requestQuestData");
    if (DB_User::GetData()->getTime() - lastRefresh_ <= kFreshSeconds) {
        if (done) done();
        return;
    }
    // The model may be reset while the request is out: the answer finds the
    // current model through Self.
    ServiceCalls::send("User/GetExplore", {}, true, [done = std::move(done)](bool ok, const std::string&) {
        // A refusal is final (the request layer resends only other failures):
        // whoever waits goes on without a refreshed state.
        if (!ok)
            ServiceCalls::record("QuestManager::requestQuestData failed");
        else
            QuestManager::Self()->lastRefresh_ = DB_User::GetData()->getTime();
        if (done) done();
    });
}

bool QuestManager::checkFree(QuestType type) const {
    auto it = infos_.find(type);
    if (it == infos_.end()) return false;
    const QuestInfo& info = it->second;
    return info.freeMax - info.freeUsed > 0 && info.nextFreeTime < DB_User::GetData()->getTime();
}

const QuestInfo* QuestManager::getQuestInfo(QuestType type) const {
    auto it = infos_.find(type);
    return it == infos_.end() ? nullptr : &it->second;
}
