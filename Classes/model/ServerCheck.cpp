/*
 * Builds the client's side from the models and the server's side from a text of lines, then
 * compares the two as string maps. checkAgainstServer sends the request; once the answer is there,
 * clientPicture lets the part functions fill the values, parseState reads the body, and compare
 * joins both by key. The set of areas decides what counts: a part whose model has no data yet
 * leaves its area out and adds a note, and compare then drops the server's lines of that area.
 * Nothing here changes the values it compares.
 */
#include "model/ServerCheck.h"

#include <algorithm>

#include "base/StringHelpers.h"
#include "engine/base/Log.h"
#include "engine/network/HttpClient.h"
#include "engine/network/HttpRequest.h"
#include "model/Backpack.h"
#include "model/CExpeditionConfig.h"
#include "model/CFormationConfig.h"
#include "model/CMailboxs.h"
#include "model/DB_User.h"
#include "model/GeneralInfoManager.h"
#include "model/GeneralLevel.h"
#include "model/PVEManager.h"
#include "model/PVPManager.h"
#include "model/ServerManage.h"
#include "model/TaskManager.h"

namespace servercheck {

namespace {

// The value of a main task on both sides. compare puts it in place of the server's progress, so
// such a task differs only when one side lacks it.
constexpr const char* kHeld = "held";

// Sorted and freed of duplicates, so the order in which a model gathered its ids makes no
// difference: {3, 1, 3} gives the same text as {1, 3}.
std::string ids(std::vector<int> list) {
    std::sort(list.begin(), list.end());
    list.erase(std::unique(list.begin(), list.end()), list.end());
    return vectorToString(list);
}

// Keeps the order of the list, unlike ids: here the position tells which value is meant, such as
// attack, defense and HP in a general's bonus.
std::string numbers(const std::vector<int>& list) { return vectorToString(list); }

void profilePart(Picture& p) {
    DB_User* user = DB_User::GetData();
    p["profile.name"] = user->getName();
    p["profile.level"] = std::to_string(user->getLevel());
    p["profile.exp"] = std::to_string(user->getExp());
    p["profile.money"] = std::to_string(user->getMoney());
    p["profile.gems"] = std::to_string(user->getRMB());
    p["profile.energy"] = std::to_string(user->getEnergy());
    p["profile.vipLevel"] = std::to_string(user->getVipLevel());
    p["profile.vipPoints"] = std::to_string(user->getVipPoint());
    p["profile.arenaCurrency"] = std::to_string(user->getBattleMoney());
}

void inventoryPart(Picture& p) {
    // An entry at 0 is an item no longer held; the currencies' entries are
    // the profile's counters, which the profile part compares.
    static const std::set<int> currencies{Backpack::kMoneyId,  Backpack::kExpId,  Backpack::kEnergyId,
                                          Backpack::kTroopsId, Backpack::kGemsId, Backpack::kBattleMoneyId,
                                          Backpack::kCostId};
    for (const auto& [id, info] : Backpack::pSelf()->getAllItems())
        if (info.count > 0 && !currencies.count(id)) p["item." + std::to_string(id)] = std::to_string(info.count);
}

// The owned records supply only the ids; the values come from GeneralLevel.
void generalPart(Picture& p) {
    GeneralLevel* progress = GeneralLevel::Self();
    for (const auto& [id, record] : GeneralInfoManager::Self()->getOwnedRecords()) {
        const std::string key = "general." + std::to_string(id);
        p[key + ".level"] = std::to_string(progress->getGeneralLevel(id));
        p[key + ".post"] = std::to_string(progress->getGeneralOfficialPos(id));
        p[key + ".rarity"] = std::to_string(progress->getGeneralRarity(id));
        p[key + ".fitted"] = numbers(progress->getEquipStatus(id));
        p[key + ".bonus"] =
            numbers({progress->getEquipAttack(id), progress->getEquipDefense(id), progress->getEquipHP(id)});
    }
}

void legionPart(Picture& p) {
    CFormationConfig* legions = CFormationConfig::Self();
    p["legion.focus"] = std::to_string(legions->getFocusFormationIndex());
    for (int i = 0; i < CFormationConfig::kConfigCount; ++i) {
        const std::string text = legions->getConfig(i);
        // An empty legion adds no key. If the server has a line for it, the difference reads
        // "client none".
        if (!text.empty()) p["legion." + std::to_string(i)] = text;
    }
}

void campaignPart(Picture& p) {
    PVEManager* campaign = PVEManager::Self();
    p["campaign.cleared"] = ids(campaign->getClearedBattles());
    p["campaign.medals"] = ids(campaign->getCups());
}

// Fills two areas. The fight counters come from the profile and are compared in any case; the
// ladder needs the arena's page to have been loaded.
void arenaPart(ClientPicture& out) {
    DB_User* user = DB_User::GetData();
    out.values["arena.fights"] = std::to_string(user->getPVPBattleCount());
    out.values["arena.wins"] = std::to_string(user->getPVPBattleSuccessCount());
    out.areas.insert("arena");
    // Self is called only when an instance exists already, so the check does not bring one into
    // being.
    PVPManager* arena = PVPManager::hasInstance() ? PVPManager::Self() : nullptr;
    if (!arena || !arena->isInfoLoaded()) {
        out.notes.push_back("ladder: the arena's page was not opened");
        return;
    }
    out.values["ladder.rank"] = std::to_string(arena->getPVPRanks()->getUserRank());
    out.values["ladder.best"] = std::to_string(arena->getPVPRanks()->getRankRecord());
    out.values["ladder.points"] = std::to_string(arena->getPVPPointManager()->getCurrentPoint());
    out.values["ladder.claimed"] = std::to_string(arena->getPVPPointManager()->getReceived());
    out.values["ladder.left"] = std::to_string(arena->getBattleCount());
    out.areas.insert("ladder");
}

// Before the tasks are read, returning early keeps "task" out of the areas; otherwise the server's
// tasks would be listed as missing on the client.
void taskPart(ClientPicture& out) {
    TaskManager* tasks = TaskManager::getInstance();
    if (!tasks->isInit()) {
        out.notes.push_back("task: the tasks were not read");
        return;
    }
    // Only entries that really are DailyTaskInfo have a progress to compare; others in the list
    // add no value.
    for (BaseTaskInfo* task : tasks->getDailyTask())
        if (auto* daily = dynamic_cast<DailyTaskInfo*>(task))
            out.values["task." + std::to_string(daily->taskId)] = std::to_string(daily->progress);
    for (BaseTaskInfo* task : tasks->getMainTask()) out.values["task." + std::to_string(task->taskId)] = kHeld;
    out.areas.insert("task");
}

void expeditionPart(Picture& p) {
    CExpeditionConfig* expeditions = CExpeditionConfig::Self();
    for (int row = 0; row < CExpeditionConfig::kRowCount; ++row) {
        const auto& slots = expeditions->getExpeditionItemPage(row);
        // The index counts locked places too, so a slot keeps its number: with place 1 locked,
        // place 2 is still "expedition.0.2" in row 0. The three fields form one value, and a
        // change in one of them reports the whole slot.
        for (size_t s = 0; s < slots.size(); ++s) {
            const _expeditionBattleInfo& slot = slots[s];
            if (slot.openLevel != 0) continue;  // a locked place, not a slot of the server's
            p["expedition." + std::to_string(row) + "." + std::to_string(s)] = std::to_string(slot.expeditionId) + "," +
                                                                               std::to_string(slot.generalId) + "," +
                                                                               std::to_string(slot.endTime);
        }
    }
}

void mailPart(ClientPicture& out) {
    if (!CMailboxs::hasInstance() || !CMailboxs::Self()->isPollAnswered()) {
        out.notes.push_back("mail: the mailbox was not polled");
        return;
    }
    for (const auto& [index, mail] : CMailboxs::Self()->getMails())
        out.values["mail." + std::to_string(index)] =
            std::to_string(mail->getType()) + "," + std::to_string(mail->getSender()) + "," + mail->getAttachmentText();
    out.areas.insert("mail");
}

// The quotes tell a value that is present but empty ('') from a key that is absent (none).
std::string shown(const Picture& p, const std::string& key) {
    auto it = p.find(key);
    return it == p.end() ? "none" : "'" + it->second + "'";
}

}  // namespace

Picture parseState(const std::string& text) {
    Picture out;
    int line = 0;
    forEachField(text, "\n", [&](std::string_view field) {
        // Counted before the skips below, so the number in a log line includes the lines passed
        // over without a word.
        ++line;
        // Removed before the test for empty, so a line holding nothing but "\r" is skipped
        // silently instead of being logged.
        if (!field.empty() && field.back() == '\r') field.remove_suffix(1);
        if (field.empty()) return;
        // Only the first space separates: "legion.0 a b" gives the value "a b". A key followed by
        // a single space and nothing else is accepted with an empty value.
        const size_t space = field.find(' ');
        if (space == 0 || space == std::string_view::npos) {
            engine::log("@@ CHECK: state line %d has no key and value, skipped", line);
            return;
        }
        const std::string key(field.substr(0, space));
        if (!out.emplace(key, std::string(field.substr(space + 1))).second)
            engine::log("@@ CHECK: state line %d gives %s again, skipped", line, key.c_str());
    });
    return out;
}

// For a key without a dot, find gives npos and the whole key is the area.
std::string areaOf(const std::string& key) { return key.substr(0, key.find('.')); }

ClientPicture clientPicture() {
    ClientPicture out;
    profilePart(out.values);
    inventoryPart(out.values);
    generalPart(out.values);
    legionPart(out.values);
    campaignPart(out.values);
    expeditionPart(out.values);
    // These six areas count as held even when they gave no value. With an empty inventory, a
    // server line "item.130002 3" is therefore reported as "client none". The three parts below
    // enter their areas themselves.
    out.areas.insert({"profile", "item", "general", "legion", "campaign", "expedition"});
    arenaPart(out);
    taskPart(out);
    mailPart(out);
    return out;
}

// Values are compared as text, so "5" and "05" would differ. Both sides are first cut down to the
// client's areas.
std::vector<std::string> compare(const ClientPicture& client, const Picture& server) {
    Picture theirs;
    for (const auto& [key, value] : server) {
        if (!client.areas.count(areaOf(key))) continue;
        // The task's type follows from the number behind the dot, "task.12" being task 12.
        const bool mainTask =
            areaOf(key) == "task" && tasks::taskTypeOf(StringToInt(key.substr(key.find('.') + 1))) == TaskType_Main;
        theirs[key] = mainTask ? kHeld : value;
    }
    // The union of both sides' keys, so that one missing on either side is still visited. The set
    // orders them as text: "item.10" comes before "item.9".
    std::set<std::string> keys;
    for (const auto& entry : client.values)
        if (client.areas.count(areaOf(entry.first))) keys.insert(entry.first);
    for (const auto& entry : theirs) keys.insert(entry.first);
    std::vector<std::string> out;
    for (const std::string& key : keys) {
        auto mine = client.values.find(key);
        auto other = theirs.find(key);
        if (mine != client.values.end() && other != theirs.end() && mine->second == other->second) continue;
        out.push_back(key + ": client " + shown(client.values, key) + ", server " + shown(theirs, key));
    }
    return out;
}

// `done` is called without a test for empty, so it must be callable. It runs at once when nothing
// can be asked, otherwise from the answer; -1 stays apart from 0, which means that both sides
// agree.
void checkAgainstServer(std::function<void(int differences)> done) {
    const unsigned userId = DB_User::GetData()->getUserID();
    // An unknown stored ip falls back to a listed server, so null here means that the list is
    // empty.
    const HollinCommonData::ServerData* server = ServerManage::Self()->getLastJoinServer();
    if (userId == 0 || !server || server->indexURL.empty()) {
        engine::log("@@ CHECK: no player is signed in on a server; nothing to compare");
        done(-1);
        return;
    }
    auto* request = engine::HttpRequest::create();
    request->setRequestType(engine::HttpRequest::Type::Get);
    // The route is appended as it stands, so indexURL has to end with its slash.
    request->setUrl(server->indexURL + "__control/state?userid=" + std::to_string(userId));
    request->setResponseCallback([done](engine::HttpClient*, engine::HttpResponse* response) {
        if (!response || !response->isSucceed() || response->getResponseCode() != 200) {
            engine::log("@@ CHECK: the server gave no state (HTTP %ld); is it running with its control routes?",
                        response ? response->getResponseCode() : 0L);
            done(-1);
            return;
        }
        // The models are read when the answer arrives, not when the request goes out, so what
        // changed on the client in between is part of its picture.
        const ClientPicture client = clientPicture();
        for (const std::string& note : client.notes) engine::log("@@ CHECK: not compared, %s", note.c_str());
        const std::vector<std::string> differences = compare(client, parseState(response->getResponseDataString()));
        for (const std::string& difference : differences) engine::log("@@ CHECK: %s", difference.c_str());
        engine::log("@@ CHECK: %zu difference%s", differences.size(), differences.size() == 1 ? "" : "s");
        done(static_cast<int>(differences.size()));
    });
    engine::HttpClient::getInstance()->send(request);
}

}  // namespace servercheck
