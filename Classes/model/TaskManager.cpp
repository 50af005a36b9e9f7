/*
 * Keeps the player's daily and main tasks in two lists, works out their progress and carries
 * claims to the server and back. createTask builds each record from a table row, so an id without
 * a row is not listed. State comes in through the init text, push "1", clock observers that open
 * and close daily hours, and claim replies; changes from the last three are posted with the task
 * id. init has to run first: until then progress reads -2 and nothing can be claimed. Callbacks
 * that run later carry a task id, not a record pointer, and look the record up again.
 */
#include "model/TaskManager.h"

#include <algorithm>
#include <utility>

#include "base/Numbers.h"
#include "base/Singleton.h"
#include "base/StringHelpers.h"
#include "base/TableRows.h"
#include "base/TimeManager.h"
#include "engine/base/Log.h"
#include "engine/base/Values.h"
#include "engine/support/NotificationCenter.h"
#include "model/Backpack.h"
#include "model/DB_User.h"
#include "model/FriendsManage.h"
#include "model/GeneralInfoManager.h"
#include "model/PVEManager.h"
#include "model/PushManager.h"
#include "model/ServiceCalls.h"

namespace {
hollin::Singleton<TaskManager> gTasks{"TaskManager", hollin::ResetOrder::TaskManager};
// The load is handed over as the singleton's setup step, so users of getInstance need no load call
// of their own.
hollin::Singleton<TaskData> gTaskData{"TaskData", hollin::ResetOrder::TaskData, {[](TaskData& t) { t.init(); }}};

// Used by main tasks of kind 3 and by the count of generals at a position, so both look at the
// same items.
constexpr int kItemTypeGeneral = 11;

// The item types main tasks of kinds 3 to 5 count.
constexpr int kItemTypeOfKind[] = {kItemTypeGeneral, 19, 14};

int leadingInt(const std::string& text) { return StringToInt(text); }
}  // namespace

// ---- the tables ------------------------------------------------------------

TaskData* TaskData::getInstance() { return gTaskData.get(); }

// Pointers from getDailyTaskData and getMainTaskData lead into these tables, so none may be kept
// across a reset. Task records copy the fields they need and are not affected.
void TaskData::reset() {
    ServiceCalls::record("TaskData::reset");
    gTaskData.drop();
}

// loaded_ is set only at the very end, so after a failed read the lookups keep answering null and
// a later call tries again.
void TaskData::init() {
    if (loaded_) return;
    // Each file is read on its own; only when both read do the tables fill.
    std::map<int, DailyTaskData> daily;
    std::map<int, MainTaskData> main;
    bool dailyRead = tables::forEachRow("t_dayquest.xml", [&](const tables::Row& row) {
        if (!row.has("quest_id")) return;
        DailyTaskData d;
        d.id = tables::readInt(row, "quest_id");
        d.type = tables::readInt(row, "type");
        d.startHour = tables::readInt(row, "starttime");
        d.endHour = tables::readInt(row, "endtime");
        // A row without a target gets 1, which is the progress a type 2 task has inside its hours.
        d.target = tables::readInt(row, "info", 1);
        d.name = tables::readLocalised(row, "name");
        d.text = tables::readLocalised(row, "text");
        d.icon = tables::readText(row, "icon");
        d.guide = tables::readText(row, "guide");
        d.loot = tables::readText(row, "loot");
        // emplace keeps the first row when an id is repeated.
        daily.emplace(d.id, std::move(d));
    });
    bool mainRead = tables::forEachRow("t_questlist.xml", [&](const tables::Row& row) {
        if (!row.has("quest_id")) return;
        MainTaskData m;
        m.id = tables::readInt(row, "quest_id");
        m.type = tables::readInt(row, "type");
        m.last = tables::readInt(row, "last");
        m.next = tables::readInt(row, "next");
        // Kept as text because its form depends on the type: one number for most,
        // "count,parameter" for types 8 and 9. mainProgress parses it.
        m.info = tables::readText(row, "info");
        m.name = tables::readLocalised(row, "name");
        m.text = tables::readLocalised(row, "text");
        m.icon = tables::readText(row, "icon");
        m.guide = tables::readText(row, "guide");
        m.loot = tables::readText(row, "loot");
        main.emplace(m.id, std::move(m));
    });
    if (!dailyRead || !mainRead) return;
    daily_ = std::move(daily);
    main_ = std::move(main);
    loaded_ = true;
}

// Null for an unknown id. The pointer stays good until reset, since init does not touch filled
// tables again.
const DailyTaskData* TaskData::getDailyTaskData(int id) const {
    auto it = daily_.find(id);
    return loaded_ && it != daily_.end() ? &it->second : nullptr;
}

const MainTaskData* TaskData::getMainTaskData(int id) const {
    auto it = main_.find(id);
    return loaded_ && it != main_.end() ? &it->second : nullptr;
}

// ---- the rules -------------------------------------------------------------

namespace tasks {

// Zero and negative ids have no type, so createTask ignores them.
TaskType taskTypeOf(int id) {
    if (id > 1000) return TaskType_Main;
    if (id >= 1) return TaskType_Daily;
    return TaskType_None;
}

std::vector<int> numbers(const std::string& text, const char* separator) {
    return hollin::readInts(text, separator, hollin::kIntPieces);
}

// For example "12,1001;5,3#7" gives toCreate {12, 1001} and progress {(5, 3)}; the lone 7 is
// skipped. Numbers after the second in an entry are ignored.
State parseState(const std::string& text) {
    State s;
    auto parts = split(text, ";");
    if (!parts.empty() && !parts[0].empty()) s.toCreate = numbers(parts[0], ",");
    if (parts.size() > 1 && !parts[1].empty()) {
        for (const auto& entry : split(parts[1], "#")) {
            auto n = numbers(entry, ",");
            if (n.size() >= 2) s.progress.emplace_back(n[0], n[1]);
        }
    }
    return s;
}

// Stricter than parseState: "5,3,1" is refused here, while a state entry would take 5 and 3 from
// it. The outputs are written only on success.
bool parsePush(const std::string& value, int& id, int& progress) {
    auto n = numbers(value, ",");
    if (n.size() != 2) return false;
    id = n[0];
    progress = n[1];
    return true;
}

// With hours 12 to 14, hour 11 is Before, 12 and 13 are Inside and 14 is After. Equal hours, such
// as the default 0 and 0, give None, and so does a start above the end, such as 22 to 2.
HourWindow hourWindow(int startHour, int endHour, int hour) {
    if (startHour >= endHour) return HourWindow::None;
    if (hour < startHour) return HourWindow::Before;
    if (hour < endHour) return HourWindow::Inside;
    return HourWindow::After;
}

// Types 1 and 2 ignore the stored progress, so a push for them changes the record but not this
// result. A type 2 task whose window is None stays at 0.
int dailyProgress(int type, int recordProgress, int monthlyCardDays, HourWindow window) {
    if (type == 1) return monthlyCardDays;
    if (type == 2) return window == HourWindow::Inside ? 1 : 0;
    return recordProgress;
}

// Only the source that the type needs is called. A current value of -1 marks a task that can't be
// judged, and taskCanFinish refuses it.
std::pair<int, int> mainProgress(int type, const std::string& info, const MainSources& s) {
    switch (type) {
        case 1:
        case 2: return {s.battleCleared(leadingInt(info)) ? 1 : 0, 1};
        case 3:
        case 4:
        // Kinds 3, 4 and 5 index the array at 0, 1 and 2, so a new case here needs an entry there
        // too.
        case 5: return {s.ownedOfType(kItemTypeOfKind[type - 3]), leadingInt(info)};
        case 6: return {s.level(), leadingInt(info)};
        case 7: return {s.friends(), leadingInt(info)};
        case 8:
        case 9: {
            // The needed count comes first, then the parameter: "3,5" for type 8 asks for three
            // generals at position 5 or above. A lone "3" gives {-1, 3}, which has a target but
            // can't be claimed.
            auto n = numbers(info, ",");
            if (n.size() < 2) return {-1, n.empty() ? 0 : n[0]};
            return {type == 8 ? s.generalsAtPosition(n[1]) : s.handCount(n[1]), n[0]};
        }
        case 10: return {s.arenaBattles(), leadingInt(info)};
        case 11: return {s.arenaWins(), leadingInt(info)};
        default: return {-1, 0};
    }
}

std::vector<int> displayOrder(const std::vector<std::pair<int, bool>>& list) {
    std::vector<std::pair<int, bool>> sorted = list;
    // Two claimable entries compare as equal, so the sort must be stable to keep their list order.
    // For example (7,no) (3,no) (9,yes) (4,yes) becomes 9, 4, 3, 7.
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
        if (a.second != b.second) return a.second;
        if (a.second) return false;
        return a.first < b.first;
    });
    std::vector<int> ids;
    for (const auto& e : sorted) ids.push_back(e.first);
    return ids;
}

// The payload reads differently by outcome: after a success its first number is the follow-up
// task, after a refusal it is a code, followed by a progress or a follow-up.
ClaimOutcome claimOutcome(bool ok, const std::string& payload, bool daily) {
    ClaimOutcome o;
    auto n = numbers(payload, ",");
    if (ok) {
        o.remove = true;
        o.followUp = n.empty() ? 0 : n[0];
        o.result = TaskError_Claimed;
        return o;
    }
    if (n.empty()) {
        // result still holds its default, Claimed, at this point, so a caller has to test resend
        // before it reads result.
        o.resend = true;
        return o;
    }
    switch (n[0]) {
        case 1:
            o.result = TaskError_NotClaimable;
            // For a daily task "1,4" sets the stored progress to 4, and a bare "1" sets it to 0.
            // Main tasks compute their progress and have none to correct.
            o.setProgress = daily;
            o.progress = n.size() > 1 ? n[1] : 0;
            break;
        case 2:
        case 3:
            // The cast relies on the enum values 2 and 3 being equal to the server's codes.
            // "3,1006" removes the claimed task and creates 1006.
            o.result = static_cast<TaskErrorType>(n[0]);
            o.remove = true;
            o.followUp = n.size() > 1 ? n[1] : 0;
            break;
        // An unknown code leaves the record in place with its progress, so the task can be claimed
        // again.
        default: o.result = TaskError_OtherCode; break;
    }
    return o;
}

}  // namespace tasks

// ---- the model -------------------------------------------------------------

hollin::Seam<tasks::MainSources()>& TaskManager::mainSources() {
    // The seam is called anew for each progress query, and each lambda asks its model only when
    // mainProgress calls it. Values are therefore current and no model is touched without need.
    static hollin::Seam<tasks::MainSources()> seam{
        "TaskManager mainSources", [] {
            tasks::MainSources s;
            s.battleCleared = [](int id) { return PVEManager::Self()->isBattleClear(id); };
            s.ownedOfType = [](int type) {
                std::vector<int> ids;
                return Backpack::pSelf()->getEquipByType(type, ids, false);
            };
            s.level = [] { return DB_User::GetData()->getLevel(); };
            s.friends = [] { return FriendsManage::Self()->getFriendsCount(); };
            // A general exactly at minPosition counts. The ids are needed here because the
            // position is looked up for each general.
            s.generalsAtPosition = [](int minPosition) {
                std::vector<int> ids;
                Backpack::pSelf()->getEquipByType(kItemTypeGeneral, ids, false);
                int n = 0;
                for (int id : ids)
                    if (GeneralInfoManager::Self()->getGeneralInfoByID(id).officialPos >= minPosition) ++n;
                return n;
            };
            s.handCount = [](int hand) { return DB_User::GetData()->getPokerPatternCount(hand); };
            s.arenaBattles = [] { return DB_User::GetData()->getPVPBattleCount(); };
            s.arenaWins = [] { return DB_User::GetData()->getPVPBattleSuccessCount(); };
            return s;
        }};
    return seam;
}

TaskManager* TaskManager::getInstance() { return gTasks.get(); }

void TaskManager::reset() {
    ServiceCalls::record("TaskManager::reset");
    gTasks.drop();
}

// peekInstance may answer null, and then there is nothing to unregister from. Otherwise the clock
// would keep observers for a deleted manager.
TaskManager::~TaskManager() {
    if (TimeManager* clock = TimeManager::peekInstance())
        for (const auto& [id, observer] : clockObservers_) clock->removeObserver(observer);
}

// A later call changes nothing, even with a new text; resetTaskState is the way to replace the
// state afterwards.
void TaskManager::init(const std::string& state) {
    ServiceCalls::record("TaskManager::init", state);
    if (initialised_) return;
    initialised_ = true;
    resetTaskState(state);
    // A keep observer: the push poll hands it every record under its key.
    PushManager::getInstance()->addObserver(
        "1",
        [](PushObserverInfo&, const std::string& value) {
            ServiceCalls::record("TaskManager push 1", value);
            int id = 0, progress = 0;
            if (!tasks::parsePush(value, id, progress)) {
                engine::log("@@ TASK : push \"%s\" is not a task and its progress; ignored", value.c_str());
                return;
            }
            TaskManager::getInstance()->observerPush(id, progress);
        },
        true);
}

// The id alone picks the list, and the unnamed flag has no effect. The pointer is borrowed: it
// lasts only while the list, or a RefPtr of the caller's, holds the record.
BaseTaskInfo* TaskManager::findTask(int id, bool) const {
    const List& list = getTaskType(id) == TaskType_Main ? main_ : daily_;
    for (const auto& r : list)
        if (r->taskId == id) return r.get();
    return nullptr;
}

// The cast holds because createTask puts only DailyTaskInfo into daily_. The type test must come
// first, as findTask would look up a main id in the other list.
DailyTaskInfo* TaskManager::findDailyTask(int id) const {
    return getTaskType(id) == TaskType_Daily ? static_cast<DailyTaskInfo*>(findTask(id)) : nullptr;
}

MainTaskInfo* TaskManager::findMainTask(int id) const {
    return getTaskType(id) == TaskType_Main ? static_cast<MainTaskInfo*>(findTask(id)) : nullptr;
}

// Replaces everything held. Callbacks of claims still under way are dropped without being called.
void TaskManager::resetTaskState(const std::string& text) {
    tasks::State state = tasks::parseState(text);
    pending_.clear();
    std::vector<int> held;
    for (const auto& list : {&daily_, &main_})
        for (const auto& r : *list) held.push_back(r->taskId);
    // An observer left behind would act on a new task of the same id, because it finds its task by
    // id.
    for (int id : held) dropObservers(id);
    daily_.clear();
    main_.clear();
    for (int id : state.toCreate) createTask(id, 0);
    // An id named in both parts ends up with the second part's progress, since createTask replaces
    // the record made just before.
    for (const auto& [id, progress] : state.progress) createTask(id, progress);
}

// A task created before its hours has two observers, one to open and one to close, hence the
// range. The entries are erased even when no clock exists.
void TaskManager::dropObservers(int id) {
    auto range = clockObservers_.equal_range(id);
    if (range.first == range.second) return;
    TimeManager* clock = TimeManager::peekInstance();
    if (clock)
        for (auto it = range.first; it != range.second; ++it) clock->removeObserver(it->second);
    clockObservers_.erase(range.first, range.second);
}

// At the given hour the clock either opens the task, setting its progress to 1, or closes it,
// removing the record. Both post an update.
void TaskManager::armHour(int id, int hour, bool opens) {
    TimeFormat at{-1, -1, -1, hour, 0, 0};
    unsigned observer = TimeManager::getInstance()->addObserver(
        [id, opens](TimeFormat) {
            // peek, not getInstance, so that a clock tick after a reset does not build a new
            // manager.
            TaskManager* self = gTasks.peek();
            if (!self) return;
            if (opens) {
                if (DailyTaskInfo* r = self->findDailyTask(id)) r->progress = 1;
            } else {
                self->removeTask(id);
            }
            self->postSingleUpdate(id);
        },
        at, TimeObserverType_Pattern, false);
    // A zero handle is not stored, as there would be no observer to remove.
    if (observer) clockObservers_.emplace(id, observer);
}

// Creates nothing for an id without a type or a table row. It posts no update; callers that need
// one post it themselves.
void TaskManager::createTask(int id, int progress) {
    TaskType type = getTaskType(id);
    if (type == TaskType_None) return;
    // Must come before armHour, because dropObservers works by id and would take the new observers
    // too. It also keeps ids unique in the lists.
    if (findTask(id)) removeTask(id);
    if (type == TaskType_Daily) {
        const DailyTaskData* row = TaskData::getInstance()->getDailyTaskData(id);
        if (!row) return;
        engine::RefPtr<DailyTaskInfo> r = engine::make<DailyTaskInfo>();
        r->taskId = row->id;
        r->type = row->type;
        r->startHour = row->startHour;
        r->endHour = row->endHour;
        r->target = row->target;
        r->progress = progress;
        // With hours 12 to 14: created at 10, the task waits for both hours; at 13 it starts with
        // progress 1, whatever was passed in, and waits only for the close; at 15 it is not listed
        // at all.
        switch (tasks::hourWindow(row->startHour, row->endHour, TimeManager::getInstance()->getCurrentTime().hour)) {
            case tasks::HourWindow::None: break;
            case tasks::HourWindow::Before:
                armHour(id, row->startHour, true);
                armHour(id, row->endHour, false);
                break;
            case tasks::HourWindow::Inside:
                r->progress = 1;
                armHour(id, row->endHour, false);
                break;
            case tasks::HourWindow::After: return;
        }
        daily_.push_back(r);
        return;
    }
    const MainTaskData* row = TaskData::getInstance()->getMainTaskData(id);
    if (!row) return;
    // The progress argument is not stored for main tasks; getTaskProgressCurrent computes it on
    // each call.
    engine::RefPtr<MainTaskInfo> r = engine::make<MainTaskInfo>();
    r->taskId = row->id;
    r->type = row->type;
    r->last = row->last;
    r->next = row->next;
    r->info = row->info;
    main_.push_back(r);
}

// Unregisters the task's clock observers along with the record. It posts nothing, so callers
// announce the removal.
void TaskManager::removeTask(int id) {
    BaseTaskInfo* record = findTask(id);
    if (!record) return;
    dropObservers(id);
    // The record may be the caller's: hold it until it is out of the list.
    engine::RefPtr<BaseTaskInfo> keep = record;
    List& list = getTaskType(id) == TaskType_Main ? main_ : daily_;
    list.erase(std::remove_if(list.begin(), list.end(), [&](const auto& r) { return r.get() == record; }), list.end());
}

// Main ids and daily tasks not held are ignored without a notification.
void TaskManager::observerPush(int id, int progress) {
    DailyTaskInfo* record = findDailyTask(id);
    if (!record) return;
    record->progress = progress;
    postSingleUpdate(id);
}

int TaskManager::getTaskProgressCurrent(int id) const {
    TaskType type = getTaskType(id);
    if (type == TaskType_None || !initialised_) return -2;
    if (type == TaskType_Daily) {
        const DailyTaskInfo* r = findDailyTask(id);
        if (!r) return -1;
        // The hour is read on each call, so a type 2 task's progress follows the clock even if its
        // observer has not run yet.
        int hour = TimeManager::getInstance()->getCurrentTime().hour;
        return tasks::dailyProgress(r->type, r->progress, DB_User::GetData()->getDaysForMonthlyCard(),
                                    tasks::hourWindow(r->startHour, r->endHour, hour));
    }
    const MainTaskInfo* r = findMainTask(id);
    if (!r) return -1;
    return tasks::mainProgress(r->type, r->info, mainSources()()).first;
}

int TaskManager::getTaskProgressMax(int id) const {
    TaskType type = getTaskType(id);
    if (type == TaskType_None || !initialised_) return -1;
    if (type == TaskType_Daily) {
        const DailyTaskInfo* r = findDailyTask(id);
        return r ? r->target : 0;
    }
    const MainTaskInfo* r = findMainTask(id);
    if (!r) return 0;
    // mainProgress works out both halves together, so asking for the target queries the progress
    // source as well.
    return tasks::mainProgress(r->type, r->info, mainSources()()).second;
}

bool TaskManager::taskCanFinish(int id) const {
    if (!findTask(id)) return false;
    int current = getTaskProgressCurrent(id);
    // A negative current value is a code and not an amount, so it must not be compared as
    // progress. A target of 0 is met by progress 0.
    return current >= 0 && current >= getTaskProgressMax(id);
}

bool TaskManager::taskCanFinish(TaskType type) const {
    auto any = [this](const List& list) {
        for (const auto& r : list)
            if (taskCanFinish(r->taskId)) return true;
        return false;
    };
    if (type == TaskType_Daily) return any(daily_);
    if (type == TaskType_Main) return any(main_);
    return any(daily_) || any(main_);
}

std::vector<BaseTaskInfo*> TaskManager::ordered(const List& list) const {
    std::vector<std::pair<int, bool>> entries;
    // Claimability is worked out once for each record before sorting, so the comparison works on
    // fixed values.
    for (const auto& r : list) entries.emplace_back(r->taskId, taskCanFinish(r->taskId));
    std::vector<BaseTaskInfo*> out;
    // Going back from id to record relies on ids being unique. The returned pointers are borrowed
    // from the lists.
    for (int id : tasks::displayOrder(entries)) out.push_back(findTask(id));
    return out;
}

std::vector<BaseTaskInfo*> TaskManager::getDailyTask() const { return ordered(daily_); }
std::vector<BaseTaskInfo*> TaskManager::getMainTask() const { return ordered(main_); }

// Also posted for ids just removed, so a receiver must expect findTask to return null.
void TaskManager::postSingleUpdate(int id) const {
    engine::NotificationCenter::getInstance()->postNotification("TaskInfoSingleUpdatePost326",
                                                                engine::Integer::create(id));
}

// Refusals decided here call done before this returns; otherwise done waits for the reply. The
// sent test comes before the progress test, so a repeated claim gets AlreadySent.
void TaskManager::finishTask(int id, Done done) {
    BaseTaskInfo* record = findTask(id);
    if (!record) {
        if (done) done(id, TaskError_NoTask);
        return;
    }
    if (record->sent) {
        if (done) done(id, TaskError_AlreadySent);
        return;
    }
    if (!taskCanFinish(id)) {
        if (done) done(id, TaskError_NotClaimable);
        return;
    }
    // The flag and the callback are both in place before sending, so that an answer finds them
    // however soon it comes.
    record->sent = true;
    pending_.emplace(id, std::move(done));
    const char* path = getTaskType(id) == TaskType_Main ? "user/questcompleted" : "user/dayquestcompleted";
    // A reply that is neither a success nor a refusal is resent by the sender
    // and answers here once the resend is answered.
    ServiceCalls::send(path, {{"id", std::to_string(id)}}, true, [id](bool ok, const std::string& payload) {
        // A reply that comes after a reset finds no manager and is dropped.
        if (TaskManager* self = gTasks.peek()) self->answer(id, ok, payload);
    });
}

void TaskManager::answer(int id, bool ok, const std::string& payload) {
    // Moves the callback out and erases its entry before it is called, so the callback may claim
    // the same id again.
    auto take = [this, id] {
        Done d;
        auto it = pending_.find(id);
        if (it != pending_.end()) {
            d = std::move(it->second);
            pending_.erase(it);
        }
        return d;
    };
    BaseTaskInfo* record = findTask(id);
    // The record can vanish while the claim is out, for instance when a daily task's hours close.
    // The payload is then not read.
    if (!record) {
        if (Done d = take()) d(id, TaskError_NoTask);
        return;
    }
    tasks::ClaimOutcome o = tasks::claimOutcome(ok, payload, getTaskType(id) == TaskType_Daily);
    if (o.resend) {
        // A refusal without a code is as final as any refusal: the claim
        // ends without a change and may be tried again.
        engine::log("@@ TASK : claim of %d refused without a code", id);
        record->sent = false;
        if (Done d = take()) d(id, TaskError_OtherCode);
        return;
    }
    Done d = take();
    // Any answer ends the claim: a refused task can be claimed again.
    record->sent = false;
    if (o.setProgress)
        if (DailyTaskInfo* daily = findDailyTask(id)) daily->progress = o.progress;
    if (o.remove) removeTask(id);
    // After a success the claimed task is announced before its follow-up exists; after a refusal
    // it is announced last, once the follow-up has been created.
    if (ok) postSingleUpdate(id);
    if (o.followUp != 0) {
        createTask(o.followUp, 0);
        postSingleUpdate(o.followUp);
    }
    if (!ok) postSingleUpdate(id);
    // Called last, so the callback sees the final lists and can claim the follow-up at once.
    if (d) d(id, o.result);
}
