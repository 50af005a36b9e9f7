/*
 * Tracks the game events, their tasks, and the progress and claims of those tasks. GameEventsData
 * loads the static tables, the gameevents functions parse the server's texts, and
 * GameEventsManager joins the two into events_, records_ and finished_. init fills this state and
 * registers the push observer that later moves the progress. A task counts as claimable when it
 * has a record, is not finished and its progress has reached the target; finishTask sends the
 * claim and files the id on success. finished_ must stay sorted, because finishedTask searches it
 * by halves.
 */
#include "model/GameEventsManager.h"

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
#include "model/DB_User.h"
#include "model/PushManager.h"
#include "model/ServiceCalls.h"
#include "model/TaskManager.h"

namespace {
// The push observer this model registered at its last initialisation; the
// process reset forgets it along with the poll.
int g_pushObserver3 = 0;
hollin::ResetHook gPushObserverReset{"GameEventsManager push observer", hollin::ResetOrder::PushObserverIds,
                                     [] { g_pushObserver3 = 0; }, [] { return g_pushObserver3 != 0; }};
hollin::Singleton<GameEventsManager> gEvents{"GameEventsManager", hollin::ResetOrder::GameEventsManager};
hollin::Singleton<GameEventsData> gEventsData{"GameEventsData", hollin::ResetOrder::GameEventsData};

// The event types whose progress the client reads itself.
constexpr int kTypeVip = 3;
constexpr int kTypeMerit = 4;
constexpr int kTypeLevel = 8;
}  // namespace

// ---- the tables ------------------------------------------------------------

GameEventsData::GameEventsData() {
    std::map<int, GameEventData> events;
    std::map<int, GameEventsTaskData> tasks;
    bool eventsRead = tables::forEachRow("t_event_list.xml", [&](const tables::Row& row) {
        if (!row.has("event_id")) return;
        GameEventData e;
        e.eventId = tables::readInt(row, "event_id");
        e.startTime = tables::readText(row, "starttime");
        e.endTime = tables::readText(row, "endtime");
        e.name = tables::readLocalised(row, "name");
        e.text = tables::readLocalised(row, "text");
        e.icon = tables::readText(row, "icon");
        e.taskList = tables::readText(row, "eventlist");
        // emplace keeps the first row when an event id is repeated; the task table below follows
        // the same rule.
        events.emplace(e.eventId, std::move(e));
    });
    bool tasksRead = tables::forEachRow("t_event_quest.xml", [&](const tables::Row& row) {
        if (!row.has("id")) return;
        GameEventsTaskData t;
        t.taskId = tables::readInt(row, "id");
        t.type = tables::readInt(row, "type");
        t.text = tables::readLocalised(row, "text");
        t.info = tables::readText(row, "info");
        t.loot = tables::readText(row, "loot");
        tasks.emplace(t.taskId, std::move(t));
    });
    // Each file is read on its own; only when both read do the tables fill.
    if (!eventsRead || !tasksRead) return;
    events_ = std::move(events);
    tasks_ = std::move(tasks);
}

GameEventsData* GameEventsData::Self() { return gEventsData.get(); }

void GameEventsData::reset() {
    ServiceCalls::record("GameEventsData::reset");
    gEventsData.drop();
}

// The pointer leads into the table itself and is valid until reset drops it, so look the row up
// again rather than storing it. An unknown id gives nullptr.
const GameEventData* GameEventsData::getGameEventsData(int eventId) const {
    auto it = events_.find(eventId);
    return it == events_.end() ? nullptr : &it->second;
}

const GameEventsTaskData* GameEventsData::getGameEventsTaskData(int taskId) const {
    auto it = tasks_.find(taskId);
    return it == tasks_.end() ? nullptr : &it->second;
}

// ---- the rules -------------------------------------------------------------

namespace gameevents {

// Reads three parts joined by ';': event ids, progress pairs and finished task ids.
// "3,5;101,4#102,0;90" gives events 3 and 5, progress 4 for task 101 and 0 for task 102, and task
// 90 finished. Parts missing at the end stay empty.
State parseState(const std::string& text) {
    State s;
    if (text.empty()) return s;
    auto parts = split(text, ";");
    if (!parts.empty()) s.events = tasks::numbers(parts[0], ",");
    if (parts.size() > 1)
        for (const auto& entry : split(parts[1], "#")) {
            auto n = tasks::numbers(entry, ",");
            // A pair lacking its second number is dropped, and numbers after the second are
            // ignored.
            if (n.size() >= 2) s.progress.emplace_back(n[0], n[1]);
        }
    if (parts.size() > 2) s.finished = tasks::numbers(parts[2], ",");
    return s;
}

// Matches the whole text, so anything but a bare "1", "2" or "3" falls to the last result. "3"
// gives the same result that finishTask returns by itself for a task it already knows as finished.
GameEventTaskErrorType refusalResult(const std::string& payload) {
    if (payload == "2") return GameEventTask_Refused2;
    if (payload == "1") return GameEventTask_Refused1;
    if (payload == "3") return GameEventTask_Finished;
    return GameEventTask_OtherRefusal;
}

// The four numbers fill the first four fields of TimeFormat and the last two are set to 0. With
// fewer than four the result is 0, which overTime takes as no end time.
long eventTime(const std::string& text) {
    auto n = tasks::numbers(text, "/");
    if (n.size() < 4) return 0;
    return TimeManager::getInstance()->timeToGMT(TimeFormat{n[0], n[1], n[2], n[3], 0, 0});
}

std::vector<RewardEntry> parseReward(const std::string& payload) {
    std::vector<RewardEntry> out;
    auto entries = split(payload, "|");
    // The part before the first '|' is no reward, so reading starts at 1. In
    // "0|x#1001#5|x#1002#1#0#7" the entries are item 1001 with count 5, and item 1002 with count 1
    // and general 7; the first field of an entry is not read.
    for (size_t i = 1; i < entries.size(); ++i) {
        auto f = split(entries[i], "#");
        if (f.size() < 3) {
            // An empty entry is passed over silently; one with text but too few fields is logged.
            if (!entries[i].empty()) engine::log("@@ EVENT : reward \"%s\" is malformed; skipped", entries[i].c_str());
            continue;
        }
        RewardEntry e;
        e.itemId = StringToInt(f[1]);
        e.count = StringToInt(f[2]);
        e.time = f.size() > 3 ? StringToInt(f[3]) : 0;
        e.generalId = f.size() > 4 ? StringToInt(f[4]) : 0;
        out.push_back(e);
    }
    return out;
}

// Keeps the index, which now points at the row that followed the removed one, or steps back to the
// last row: removing 4 with 4 left gives 3, removing 1 gives 1. The check for an empty list also
// protects std::clamp, whose upper bound must not lie below the lower one.
int selectionAfterRemoval(int removed, int remaining) {
    if (remaining <= 0) return -1;
    return std::clamp(removed, 0, remaining - 1);
}

}  // namespace gameevents

// ---- the model -------------------------------------------------------------

GameEventsManager* GameEventsManager::Self() { return gEvents.get(); }

void GameEventsManager::reset() {
    ServiceCalls::record("GameEventsManager::reset");
    gEvents.drop();
}

void GameEventsManager::init(const std::string& text) {
    ServiceCalls::record("GameEventsManager::init", text);
    // The records must exist before the observer is added, since observerPush drops progress for a
    // task it cannot find.
    resetTaskState(text);
    // A keep observer: the push poll hands it every record under its key. A
    // later login replaces the earlier one, so a push is applied once.
    PushManager::getInstance()->removeObserver(g_pushObserver3);
    gPushObserverReset.touch();
    g_pushObserver3 = PushManager::getInstance()->addObserver(
        "3",
        [](PushObserverInfo&, const std::string& value) {
            ServiceCalls::record("GameEventsManager push 3", value);
            int id = 0, progress = 0;
            if (!tasks::parsePush(value, id, progress)) {
                engine::log("@@ EVENT : push \"%s\" is not a task and its progress; ignored", value.c_str());
                return;
            }
            // Self() is looked up when the push arrives instead of capturing this, so the observer
            // does not hold a pointer to a model that reset has deleted.
            GameEventsManager::Self()->observerPush(id, progress);
        },
        true);
}

// Rebuilds the whole state from one server text. Records come from the task lists of the events
// that have a table row and start at progress 0; the server's progress is laid over them
// afterwards, so pairs for other tasks have no effect. An event without a row stays in events_ but
// gets no records.
void GameEventsManager::resetTaskState(const std::string& text) {
    events_.clear();
    records_.clear();
    finished_.clear();
    gameevents::State s = gameevents::parseState(text);
    events_ = s.events;
    finished_ = s.finished;
    // The server's order is not relied on: finishedTask needs ascending ids.
    std::sort(finished_.begin(), finished_.end());
    for (int eventId : events_) {
        const GameEventData* row = GameEventsData::Self()->getGameEventsData(eventId);
        if (!row) continue;
        for (int taskId : tasks::numbers(row->taskList, ",")) createTask(taskId, eventId);
    }
    // The inner loop does not stop at the first match, so a task listed under two events gets its
    // progress in both records.
    for (const auto& [taskId, progress] : s.progress)
        for (auto& r : records_)
            if (r.taskId == taskId) {
                r.progress = progress;
                r.target = getTaskProgressMax(taskId);
            }
}

// A refusal keeps the present state and is reported to done as false.
void GameEventsManager::resetGameEventInfo(std::function<void(bool)> done) {
    ServiceCalls::send("user/getEventInfo", {}, true, [done = std::move(done)](bool ok, const std::string& payload) {
        if (ok) GameEventsManager::Self()->resetTaskState(payload);
        if (done) done(ok);
    });
}

void GameEventsManager::resetGameEventInfo(std::function<void()> done) {
    // The bool parameter selects the overload above; a lambda without it would match this overload
    // and call itself without end. A refusal is swallowed here, so done runs on success alone.
    resetGameEventInfo([done = std::move(done)](bool ok) {
        if (ok && done) done();
    });
}

// Calls done on every path, and for the two local checks before this method returns. Progress is
// not compared with the target here; the server decides on the claim. Its payload is passed on
// only for a claimed task, while a refusal is turned into a result code with an empty text.
void GameEventsManager::finishTask(int taskId, Done done) {
    if (!findTask(taskId)) {
        if (done) done(taskId, GameEventTask_NoRecord, "");
        return;
    }
    if (finishedTask(taskId)) {
        if (done) done(taskId, GameEventTask_Finished, "");
        return;
    }
    ServiceCalls::send("user/eventcompleted", {{"id", std::to_string(taskId)}}, true,
                       [taskId, done = std::move(done)](bool ok, const std::string& payload) {
                           if (!ok) {
                               if (done) done(taskId, gameevents::refusalResult(payload), "");
                               return;
                           }
                           GameEventsManager* self = GameEventsManager::Self();
                           // The id may have been filed between sending and answer, by a second
                           // claim or a fresh state, so it is checked again to avoid a double
                           // entry.
                           if (!self->finishedTask(taskId)) {
                               self->finished_.push_back(taskId);
                               // Appending breaks the ascending order that binary_search depends
                               // on.
                               std::sort(self->finished_.begin(), self->finished_.end());
                           }
                           if (done) done(taskId, GameEventTask_Claimed, payload);
                       });
}

// Leaves out events without a table row or without tasks. End times play no part here; overTime
// answers that separately.
std::vector<int> GameEventsManager::getGameEvents() const {
    std::vector<int> out;
    for (int eventId : events_)
        if (!getGameEventTask(eventId).empty()) out.push_back(eventId);
    return out;
}

std::vector<int> GameEventsManager::getGameEventTask(int eventId) const {
    const GameEventData* row = GameEventsData::Self()->getGameEventsData(eventId);
    if (!row) return {};
    std::vector<int> ids = tasks::numbers(row->taskList, ",");
    // Unfinished tasks come first by ascending id, then finished ones in table order, which the
    // stable sort preserves because two finished tasks compare as equal. The list 5,3,9,1 with 3
    // and 9 finished becomes 1,5,3,9.
    std::stable_sort(ids.begin(), ids.end(), [this](int a, int b) {
        bool fa = finishedTask(a), fb = finishedTask(b);
        if (fa != fb) return fb;
        return !fa && a < b;
    });
    return ids;
}

bool GameEventsManager::isCanFinishGameEvent(int eventId) const {
    for (int taskId : getGameEventTask(eventId))
        if (taskCanFinish(taskId)) return true;
    return false;
}

bool GameEventsManager::taskCanFinish() const {
    for (const auto& r : records_)
        if (taskCanFinish(r.taskId)) return true;
    return false;
}

bool GameEventsManager::taskCanFinish(int taskId) const {
    if (finishedTask(taskId) || !findTask(taskId)) return false;
    return getTaskProgressCurrent(taskId) >= getTaskProgressMax(taskId);
}

// For the three types named above the value is read live from the profile, so it is current
// without a push and the stored progress is ignored. Other types use the record, or 0 if there is
// none.
int GameEventsManager::getTaskProgressCurrent(int taskId) const {
    const GameEventsTaskData* row = GameEventsData::Self()->getGameEventsTaskData(taskId);
    int type = row ? row->type : 0;
    if (type == kTypeVip) return DB_User::GetData()->getVipLevel();
    if (type == kTypeMerit) return DB_User::GetData()->getCurAchievement();
    if (type == kTypeLevel) return DB_User::GetData()->getLevel();
    const TaskRecord* r = findTask(taskId);
    return r ? r->progress : 0;
}

int GameEventsManager::getTaskProgressMax(int taskId) const {
    const GameEventsTaskData* row = GameEventsData::Self()->getGameEventsTaskData(taskId);
    // Without a table row the target is INT_MAX, so ordinary progress cannot make an unknown task
    // claimable.
    return row ? StringToInt(row->info) : INT_MAX;
}

bool GameEventsManager::finishedTask(int taskId) const {
    return std::binary_search(finished_.begin(), finished_.end(), taskId);
}

// The pointer leads into records_ and is invalid once createTask or resetTaskState changes that
// vector; use it at once.
const GameEventsManager::TaskRecord* GameEventsManager::findTask(int taskId) const {
    for (const auto& r : records_)
        if (r.taskId == taskId) return &r;
    return nullptr;
}

void GameEventsManager::createTask(int taskId, int eventId) {
    // The target is copied into the record so that observerPush can compare without a table
    // lookup.
    records_.push_back(TaskRecord{taskId, 0, getTaskProgressMax(taskId), eventId});
}

void GameEventsManager::observerPush(int taskId, int progress) {
    for (auto& r : records_) {
        if (r.taskId != taskId) continue;
        // The pushed number is the new total, not an increase. The event below goes out again for
        // each push that is at or above the target.
        r.progress = progress;
        if (progress >= r.target)
            engine::NotificationCenter::getInstance()->postNotification("GameEventTaskCanFinish",
                                                                        engine::Integer::create(taskId));
        return;
    }
}

bool GameEventsManager::overTime(int eventId) const {
    const GameEventData* row = GameEventsData::Self()->getGameEventsData(eventId);
    if (!row) return false;
    long end = gameevents::eventTime(row->endTime);
    // The end moment itself already counts as over. An unknown event or an end time that cannot be
    // read counts as still running.
    return end != 0 && DB_User::GetData()->getTime() >= end;
}
