/*
 * Holds the client's side of the arena: formations, rankings, points, battle reports, opponents
 * and battle counts. PVPManager owns five sub-models; init() creates them afresh at login, and
 * resetInfo fills four of them from one "%"-separated record, while getTeamInfo loads the
 * formation. Requests go through the local send(), which passes successes and refusals on and
 * leaves other failures to NewWeb::alert. Reply handlers look the manager or sub-model up again
 * instead of keeping a pointer, since a login or reset may have replaced it meanwhile. Results
 * reach callers through completion callbacks, notifications and toasts.
 */
#include "model/PVPManager.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/Fail.h"
#include "base/Numbers.h"
#include "base/Singleton.h"
#include "base/StringHelpers.h"
#include "data/CGlobalConfig.h"
#include "data/CItem.h"
#include "data/CPeople.h"
#include "data/CVipLevelData.h"
#include "data/GameData.h"
#include "engine/engine.h"
#include "model/Backpack.h"
#include "model/DB_User.h"
#include "model/GeneralInfoManager.h"
#include "model/ModelText.h"
#include "model/NewWeb.h"
#include "model/PVPReplay.h"
#include "model/PushManager.h"
#include "model/ServiceCalls.h"

namespace {
// The push observer this model registered at its last initialisation; the
// process reset forgets it along with the poll.
int g_pushObserver5 = 0;
// The first function forgets the observer id, the second tells whether there is one to forget; 0
// stands for none.
hollin::ResetHook gPushObserverReset{"PVPManager push observer", hollin::ResetOrder::PushObserverIds,
                                     [] { g_pushObserver5 = 0; }, [] { return g_pushObserver5 != 0; }};
hollin::Singleton<PVPManager> gPvp{"PVPManager", hollin::ResetOrder::PVPManager};
hollin::Singleton<PokerSkillModulusData> gModulus{"PokerSkillModulusData", hollin::ResetOrder::PokerSkillModulusData};

constexpr int kPokerSkillItemType = 21;
// The id parseTeam passes to guideDone; until the answer for it is true, team texts are ignored.
constexpr int kTeamGuide = 400;

int toInt(const std::string& text) { return hollin::toInteger<int>(text); }

// PvPTeam has a member of the same name that takes a slot index, which hides this function inside
// that class; the member calls this one as ::post.
void post(const char* name, engine::Ref* object = nullptr) {
    engine::NotificationCenter::getInstance()->postNotification(name, object);
}

// The numeric code at the start of a refusal: the text before the first '#'.
int refusalCode(const std::string& payload) { return toInt(payload.substr(0, payload.find('#'))); }
// A number field of a reply starts with a number; a missing or unreadable
// one books nothing.
bool isNumber(const std::string& field) { return hollin::readLeadingNumber(field).digits; }
long long toGems(const std::string& field) { return hollin::toInteger<long long>(field); }
// The text after the first '#', or "".
std::string afterCode(const std::string& payload) {
    // For "2#15" refusalCode gives 2 and this gives "15". Only the first "#" cuts, so later ones
    // stay in the text.
    const size_t cut = payload.find('#');
    return cut == std::string::npos ? std::string() : payload.substr(cut + 1);
}

// Sends an arena request with the busy indicator; `onReply` sees success and
// refusals, other failures are sent again.
void send(const char* path, const std::map<std::string, std::string>& params,
          std::function<void(const WebResponseInfo&)> onReply) {
    NewWeb::getInstance()->request(
        path,
        [onReply](const WebResponseInfo& r) {
            // onReply therefore sees only answers that are final. Any other result goes to alert,
            // which may resend the request under the same id; this callback then runs again with
            // the next outcome. A "client too old" answer is final for alert too, and onReply is
            // not called for it.
            if (r.type == WEB_OK || r.type == WEB_REFUSED) {
                onReply(r);
                return;
            }
            NewWeb::getInstance()->alert(r);
        },
        params, true, "");
}

// Parts a list into records at "#" and each record into fields at ",". Empty records, such as the
// one after a trailing "#", are passed over without a log line.
std::vector<std::vector<std::string>> entries(const std::string& text) {
    std::vector<std::vector<std::string>> out;
    if (text.empty()) return out;
    for (const std::string& entry : split(text, "#")) {
        if (entry.empty()) continue;
        std::vector<std::string> f = split(entry, ",");
        // Both parsers that use this read fields 0 to 5 without a check of their own, so a shorter
        // record must not get through.
        if (f.size() < 6) {
            modeltext::logSkipped("arena entry with " + std::to_string(f.size()) + " fields: " + entry);
            continue;
        }
        out.push_back(std::move(f));
    }
    return out;
}

// Null for an empty slot (id 0), an unknown id, or an item of another class, which the
// dynamic_cast rejects. Callers let null count as no cost and no power.
const PokerSkillItem* pokerSkillItem(int itemId) {
    if (itemId == 0) return nullptr;
    return dynamic_cast<const PokerSkillItem*>(GameData::ItemData()->getElementByID(itemId));
}
}  // namespace

// ---------------------------------------------------------------- PokerSkillModulusData

PokerSkillModulusData* PokerSkillModulusData::Self() { return gModulus.get(); }

PokerSkillModulusData::PokerSkillModulusData() {
    const std::string text = CGlobalConfig::Self()->getData("PokerSkillModulus");
    // A setting of one character or none is taken as no table, and getModulus then answers 0 for
    // all levels.
    if (text.size() <= 1) return;
    int level = 0;
    for (const std::string& piece : split(text, ",")) {
        // The position in the list is the level, counted from 0: with "1,1.2,1.5" level 2 has the
        // factor 1.5.
        factors_[level++] = static_cast<float>(hollin::readLeadingDouble(piece).value);
    }
}

// A level outside the table gives 0, and in getFighting that makes the whole position count
// nothing.
float PokerSkillModulusData::getModulus(int level) const {
    auto found = factors_.find(level);
    return found == factors_.end() ? 0.f : found->second;
}

// ---------------------------------------------------------------- PvPTeam

void PvPTeam::parseTeam(const std::string& text) {
    ServiceCalls::record("PvPTeam::parseTeam " + text);
    // Until the guide step is done, or when the text is empty, the team stays as it is instead of
    // being cleared.
    if (!PVPManager::guideDone()(kTeamGuide) || text.empty()) return;
    std::vector<std::string> records = split(text, "#");
    // The text must hold exactly one record per position; otherwise none of it is applied, so a
    // team is never half replaced.
    if (records.size() != static_cast<size_t>(kPositions)) return;
    for (int i = 0; i < kPositions; ++i) {
        std::vector<std::string> ids = split(records[i], ",");
        // "12,301" puts general 12 and item 301 into the position; "12" alone leaves its skill
        // slot empty. Slots are written without a notification.
        generals_[i] = ids.size() > 0 ? StringToInt(ids[0]) : 0;
        skills_[i] = ids.size() > 1 ? StringToInt(ids[1]) : 0;
    }
}

// Writes the format parseTeam reads. Empty slots go out as 0, so the text has one record for each
// position, the number parseTeam insists on.
std::string PvPTeam::getTeamData() const {
    std::string out;
    for (int i = 0; i < kPositions; ++i) {
        if (i) out += "#";
        out += std::to_string(generals_[i]) + "," + std::to_string(skills_[i]);
    }
    return out;
}

// True only when every position has both a general and a skill item.
bool PvPTeam::chackTeam() const {
    for (int i = 0; i < kPositions; ++i)
        if (generals_[i] == 0 || skills_[i] == 0) return false;
    return true;
}

// Despite the name it returns the id in the slot: 0 for an empty slot and also for an index out of
// range.
int PvPTeam::chackGeneralEmpty(int index) const { return index >= 0 && index < kPositions ? generals_[index] : 0; }

int PvPTeam::chackPokerSkillEmpty(int index) const { return index >= 0 && index < kPositions ? skills_[index] : 0; }

bool PvPTeam::chackGeneral(int generalId) const {
    // Empty slots hold 0, so without the first test a search for id 0 would find one and report it
    // as a general in the team.
    return generalId != 0 && std::find(generals_, generals_ + kPositions, generalId) != generals_ + kPositions;
}

bool PvPTeam::chackPokerSkill(int itemId) const {
    return itemId != 0 && std::find(skills_, skills_ + kPositions, itemId) != skills_ + kPositions;
}

// A poker-skill item's cost and level are the two numbers of its item value
// (PokerSkillItem reads them there), the one reading of both.
int PvPTeam::itemCost(int itemId) {
    const PokerSkillItem* item = pokerSkillItem(itemId);
    return item ? item->getCost() : 0;
}

// The item's skill id serves as its level, the same number getFighting looks up in the modulus
// table.
int PvPTeam::itemLevel(int itemId) {
    const PokerSkillItem* item = pokerSkillItem(itemId);
    return item ? item->getSkillID() : 0;
}

int PvPTeam::getCost() const {
    int total = 0;
    for (int id : skills_)
        if (id != 0) total += itemCost(id);
    return total;
}

bool PvPTeam::chackCost(int itemId) const {
    // The sum is taken in 64 bits, so it cannot overflow int. Reaching the limit exactly is
    // allowed: with 8 of 10 used an item of cost 2 fits and one of cost 3 does not.
    return static_cast<long long>(getCost()) + itemCost(itemId) <= PVPFormation::getCostMax();
}

// Adds up the positions that have both a general and a valid skill item; a general without a skill
// counts nothing. The general's own values and those of the equipment are rounded down separately,
// then their sum times the skill's modulus is rounded down again. Attack 100, defense 50 and hp
// 203 give 200, equipment of 10, 5 and 2 gives 15, and 215 times a modulus of 1.5 is 322.5,
// counted as 322.
int PvPTeam::getFighting() const {
    auto power = [](double a, double d, double h) { return std::floor(a + d + h * 0.25); };
    long long total = 0;
    for (int i = 0; i < kPositions; ++i) {
        if (generals_[i] == 0) continue;
        const PokerSkillItem* skill = pokerSkillItem(skills_[i]);
        if (!skill) continue;
        const GeneralInfo& info = GeneralInfoManager::Self()->getGeneralInfoByID(generals_[i]);
        const double base =
            power(info.attack, info.defense, info.hp) + power(info.equipAttack, info.equipDefense, info.equipHP);
        total +=
            static_cast<long long>(std::floor(base * PokerSkillModulusData::Self()->getModulus(skill->getSkillID())));
    }
    // The total is summed in 64 bits and capped here at the largest int, so the conversion cannot
    // turn it negative.
    return static_cast<int>(std::min<long long>(total, 2147483647LL));
}

void PvPTeam::post(const char* name, int index) const { ::post(name, engine::Integer::create(index)); }

namespace {
constexpr const char* kGeneralChange = "PVPFormationGeneralEmptyChange";
constexpr const char* kSkillChange = "PVPFormationPokerSkillEmptyChange";
}  // namespace

// Works as a switch: a general already in the team is taken out, any other goes into the first
// empty slot. The callback learns which of the two happened, or that the team is full.
void PvPTeam::addGeneral(int generalId, const AddCallback& done) {
    for (int i = 0; i < kPositions; ++i) {
        if (generals_[i] != generalId || generalId == 0) continue;
        generals_[i] = 0;
        post(kGeneralChange, i);
        if (done) done(PVPFormationError_Removed);
        return;
    }
    // An empty slot holds 0, so the search for 0 finds the lowest free position, or the end of the
    // array when there is none.
    int* free = std::find(generals_, generals_ + kPositions, 0);
    if (free == generals_ + kPositions) {
        if (done) done(PVPFormationError_Full);
        return;
    }
    *free = generalId;
    if (done) done(PVPFormationError_Placed);
    // The slot is already filled when the callback runs, and the notification follows it with the
    // slot's index. On removal the order is the other way round.
    post(kGeneralChange, static_cast<int>(free - generals_));
}

// The same switch as addGeneral, with the cost limit on top. Taking an item out is possible
// whatever the team costs.
void PvPTeam::addPokerSkill(int itemId, const AddCallback& done) {
    for (int i = 0; i < kPositions; ++i) {
        if (skills_[i] != itemId || itemId == 0) continue;
        skills_[i] = 0;
        post(kSkillChange, i);
        if (done) done(PVPFormationError_Removed);
        return;
    }
    int* free = std::find(skills_, skills_ + kPositions, 0);
    if (free == skills_ + kPositions) {
        if (done) done(PVPFormationError_Full);
        return;
    }
    // A full team is reported before the cost is looked at, so PVPFormationError_Cost implies that
    // a slot was free.
    if (!chackCost(itemId)) {
        if (done) done(PVPFormationError_Cost);
        return;
    }
    *free = itemId;
    if (done) done(PVPFormationError_Placed);
    post(kSkillChange, static_cast<int>(free - skills_));
}

void PvPTeam::removeGeneral(int index) {
    // An index out of range is ignored without a notification; a valid one posts even if the slot
    // was already empty.
    if (index < 0 || index >= kPositions) return;
    generals_[index] = 0;
    post(kGeneralChange, index);
}

void PvPTeam::removePokerSkill(int index) {
    if (index < 0 || index >= kPositions) return;
    skills_[index] = 0;
    post(kSkillChange, index);
}

// Fills only the empty slots and keeps what the player has set: generals by descending power, then
// skill items by descending cost within the limit. Each slot that was empty gets a notification,
// whether something was found for it or not.
void PvPTeam::autoSet() {
    std::vector<int> generals;
    Backpack::pSelf()->getGeneralList(generals, 0, 0, 0);
    std::vector<std::pair<int, int>> byPower;
    for (int id : generals) {
        const CGeneral* row = GameData::GeneralData()->getElementByID(id);
        // A general without a table row gets power 0, which puts it behind those with a positive
        // power.
        byPower.emplace_back(id, row ? row->getFighting() : 0);
    }
    // The stable sort keeps generals of equal power in the backpack's order, so the same backpack
    // gives the same team.
    std::stable_sort(byPower.begin(), byPower.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    for (int i = 0; i < kPositions; ++i) {
        if (generals_[i] != 0) continue;
        for (const auto& [id, power] : byPower) {
            // Generals placed by earlier rounds of this loop are found here too, so none is placed
            // twice.
            if (chackGeneral(id)) continue;
            generals_[i] = id;
            break;
        }
        post(kGeneralChange, i);
    }
    std::vector<int> items;
    Backpack::pSelf()->getItemByType(kPokerSkillItemType, items);
    std::stable_sort(items.begin(), items.end(), [](int a, int b) { return itemCost(a) > itemCost(b); });
    for (int i = 0; i < kPositions; ++i) {
        if (skills_[i] != 0) continue;
        for (int id : items) {
            // chackCost counts the items placed so far, so the room shrinks with each slot. With a
            // limit of 10, an empty team and costs 6, 5, 4 and 3, the first slot takes 6, the
            // second skips 5 and takes 4, and the next stays empty.
            if (chackPokerSkill(id) || !chackCost(id)) continue;
            skills_[i] = id;
            break;
        }
        post(kSkillChange, i);
    }
}

// ---------------------------------------------------------------- PVPFormation

PVPFormation::PVPFormation() {
    // The map owns both teams; the destructor deletes them, so callers must not.
    teams_[PVPFormationType_Attack] = new PvPTeam();
    teams_[PVPFormationType_Defence] = new PvPTeam();
}

PVPFormation::~PVPFormation() {
    for (auto& entry : teams_) delete entry.second;
}

PvPTeam* PVPFormation::getPvPTeam(PVPFormationType type) {
    // The reference is to the map's own slot, so a team created here is stored and owned like the
    // others, and the result is not null.
    PvPTeam*& team = teams_[type];
    if (!team) team = new PvPTeam();
    return team;
}

int PVPFormation::getCostMax() { return DB_User::GetData()->getCost(); }

// ---------------------------------------------------------------- PVPRanks

void PVPRanks::setUserRank(int rank) {
    ServiceCalls::record("PVPRanks::setUserRank " + std::to_string(rank));
    userRank_ = rank;
}

// Replaces the list and keeps the server's order. The fields are id, rank, name, level, avatar and
// power, an order different from that of parseOpponentData.
void PVPRanks::parseRanksData(const std::string& text) {
    ranks_.clear();
    for (const auto& f : entries(text)) {
        Opponent o;
        o.userId = toInt(f[0]);
        o.rank = toInt(f[1]);
        o.name = f[2];
        o.level = toInt(f[3]);
        o.avatarId = toInt(f[4]);
        o.power = toInt(f[5]);
        ranks_.push_back(std::move(o));
    }
}

void PVPRanks::resetRanks(const Callback& done) {
    send("User/GetPvPRanks", {}, [done](const WebResponseInfo& r) {
        PVPManager* arena = PVPManager::Self();
        PVPRanks* ranks = arena->getPVPRanks();
        if (!ranks) return;
        // Only a refusal can arrive here besides success. The caller then gets the list as it was
        // before the request.
        if (r.type != WEB_OK) {
            if (done) done(PVPError_Other, ranks->getRanks());
            return;
        }
        ranks->parseRanksData(r.payload);
        if (done) done(PVPError_None, ranks->getRanks());
    });
}

// ---------------------------------------------------------------- PVPPointManager

void PVPPointManager::setReceivedList(const std::string& text) {
    // An empty text keeps the threshold claimed so far instead of setting it anew.
    if (!text.empty()) claimed_ = toInt(text);
}

void PVPPointManager::getReward(int threshold, const RewardCallback& done) {
    send("User/GetPvPPointItem", {{"point", std::to_string(threshold)}}, [threshold, done](const WebResponseInfo& r) {
        PVPPointManager* points = PVPManager::Self()->getPVPPointManager();
        if (!points) return;
        if (r.type == WEB_OK) {
            // The success answer does not have to name the threshold; the requested one is
            // captured and booked as claimed.
            points->claimed_ = threshold;
            if (done) done(PVPError_None, r.payload);
            return;
        }
        // Both known refusals carry the server's value after the code, and it corrects the
        // client's copy: "1#340" sets the current points to 340, "2#200" the claimed threshold to
        // 200.
        switch (refusalCode(r.payload)) {
            case 1:
                points->setCurrentPoint(toInt(afterCode(r.payload)));
                if (done) done(PVPError_Points, r.payload);
                return;
            case 2:
                points->claimed_ = toInt(afterCode(r.payload));
                if (done) done(PVPError_ClaimRefused, r.payload);
                return;
            default: modeltext::logSkipped("arena reward refusal " + r.payload); return;
        }
    });
}

// ---------------------------------------------------------------- BattleReportManager

BattleReportData BattleReportManager::build(const std::string& script) {
    const pvp::Replay replay = pvp::parseReplay(script, DB_User::GetData()->getUserID());
    const pvp::ReplayPlayer first = replay.info(pvp::PlayerTypePVP_First);
    // If the first player is not this user, the second side is taken as the own one, without
    // comparing its id.
    const int own = static_cast<unsigned>(first.userId) == DB_User::GetData()->getUserID() ? pvp::PlayerTypePVP_First
                                                                                           : pvp::PlayerTypePVP_Second;
    const pvp::ReplayPlayer opponent = replay.info(pvp::Replay::other(own));
    BattleReportData report;
    // The counter runs on when setBattleReport replaces the list, so reports built later do not
    // reuse an earlier index.
    report.index = nextIndex_++;
    report.won = replay.winner == own;
    const std::pair<int, int> ranks = replay.result(own);
    // The difference is second minus first: ranks 12 and 9 give -3, so a negative change means a
    // better place.
    report.rankChange = ranks.second - ranks.first;
    report.opponentUserId = opponent.userId;
    report.opponentName = opponent.name;
    report.opponentAvatarId = opponent.unitId;
    report.fightTime = replay.time;
    report.script = script;
    return report;
}

// Both ways of adding reports end here, which keeps the newest first. Reports with the same time
// stay in the order they were added.
void BattleReportManager::sortNewestFirst() {
    std::stable_sort(reports_.begin(), reports_.end(),
                     [](const BattleReportData& a, const BattleReportData& b) { return a.fightTime > b.fightTime; });
}

void BattleReportManager::setBattleReport(const std::string& text) {
    reports_.clear();
    // "0" as the whole text stands for no reports, just like an empty one; in both cases the old
    // list is gone.
    if (text.empty() || text == "0") return;
    // Scripts are parted by "(", so a text that begins with it yields an empty first piece, which
    // is passed over.
    for (const std::string& script : split(text, "(")) {
        if (script.empty()) continue;
        reports_.push_back(build(script));
    }
    sortNewestFirst();
}

void BattleReportManager::addBattleReport(const std::string& script) {
    reports_.push_back(build(script));
    sortNewestFirst();
    // Only a single added report raises this flag; loading the whole list through setBattleReport
    // leaves it as it is.
    newReport_ = true;
}

void BattleReportManager::updateReport() {
    send("User/GetBattleReport", {}, [](const WebResponseInfo& r) {
        BattleReportManager* reports = PVPManager::Self()->getBattleReportManager();
        if (!reports) return;
        if (r.type != WEB_OK) {
            // A refusal is final: the reports stay as they are.
            modeltext::logSkipped("arena reports refused: " + r.payload);
            return;
        }
        reports->setBattleReport(r.payload);
        // Posted after the list is replaced, so an observer that reads the reports finds the new
        // ones.
        post("PVPNOtificationNewBattleReport");
    });
}

// ---------------------------------------------------------------- OpponentManager

int OpponentManager::getResetMoney() const { return std::min(resetCount_, 100); }

// Replaces the list. The fields are id, avatar, level, name, power and rank, unlike the order in
// parseRanksData.
void OpponentManager::parseOpponentData(const std::string& text) {
    opponents_.clear();
    for (const auto& f : entries(text)) {
        Opponent o;
        o.userId = toInt(f[0]);
        o.avatarId = toInt(f[1]);
        o.level = toInt(f[2]);
        o.name = f[3];
        o.power = toInt(f[4]);
        o.rank = toInt(f[5]);
        opponents_.push_back(std::move(o));
    }
    // Best rank first. battleStart takes an index into this order, so an index is good only until
    // the next list is parsed.
    std::sort(opponents_.begin(), opponents_.end(),
              [](const Opponent& a, const Opponent& b) { return a.rank < b.rank; });
}

const Opponent* OpponentManager::getOpponentByIndex(int index) const {
    // The pointer leads into opponents_ and becomes invalid when parseOpponentData refills the
    // list.
    if (index < 0 || index >= static_cast<int>(opponents_.size())) return nullptr;
    return &opponents_[static_cast<size_t>(index)];
}

void OpponentManager::resetOpponent(const Callback& done) {
    send("User/ResetOpponent", {}, [done](const WebResponseInfo& r) {
        OpponentManager* self = PVPManager::Self()->getOpponentManager();
        if (!self) return;
        if (r.type == WEB_OK) {
            // Gems, changes and the list: a reply without all three books
            // nothing and is answered as a failure.
            const std::vector<std::string> f = split(r.payload, "_");
            if (f.size() < 3 || !isNumber(f[0]) || !isNumber(f[1])) {
                modeltext::logSkipped("opponent change reply " + r.payload);
                if (done) done(PVPError_Other, self->getOpponents());
                modeltext::toast("网络请求失败");
                return;
            }
            DB_User::GetData()->setUserRMB(toGems(f[0]));
            // The count also drives getResetMoney, which returns it up to a ceiling of 100: 37
            // gives 37, 140 gives 100.
            self->setResetCount(toInt(f[1]));
            self->parseOpponentData(f[2]);
            if (done) done(PVPError_None, self->getOpponents());
            return;
        }
        // None of the refusals touches the list, so the callback receives the opponents already
        // held. Code 1 means the cool-down, code 2 too few gems.
        switch (refusalCode(r.payload)) {
            case 1:
                if (done) done(PVPError_CoolDown, self->getOpponents());
                return;
            case 2:
                if (done) done(PVPError_Gems, self->getOpponents());
                return;
            default:
                if (done) done(PVPError_Other, self->getOpponents());
                modeltext::toast("网络请求失败");
                return;
        }
    });
}

// ---------------------------------------------------------------- PVPManager

PVPManager* PVPManager::Self() { return gPvp.get(); }

// Lets reply and push handlers find out whether the manager exists before they call Self().
bool PVPManager::hasInstance() { return gPvp.exists(); }

hollin::Seam<bool(int)>& PVPManager::guideDone() {
    static hollin::Seam<bool(int)> seam{"PVPManager guideDone", nullptr};
    return seam;
}

void PVPManager::reset() {
    ServiceCalls::record("PVPManager::reset");
    gPvp.drop();
}

PVPManager::~PVPManager() { dropSubModels(); }

// The pointers are set to null after the deletes, so a second call does nothing and the null
// checks in the handlers hold until init() creates new sub-models.
void PVPManager::dropSubModels() {
    delete points_;
    delete reports_;
    delete ranks_;
    delete formation_;
    delete opponents_;
    points_ = nullptr;
    reports_ = nullptr;
    ranks_ = nullptr;
    formation_ = nullptr;
    opponents_ = nullptr;
}

void PVPManager::init() {
    ServiceCalls::record("PVPManager::init");
    // A second login replaces the sub-models rather than leaking them.
    dropSubModels();
    // Stays false until resetInfo has applied a state record to the new sub-models.
    infoLoaded_ = false;
    points_ = new PVPPointManager();
    reports_ = new BattleReportManager();
    ranks_ = new PVPRanks();
    formation_ = new PVPFormation();
    opponents_ = new OpponentManager();
    ServiceCalls::record("PVPManager observes push 5");
    // A keep observer: the push poll hands it every record under its key. A
    // later login replaces the earlier one, so a push is applied once.
    PushManager::getInstance()->removeObserver(g_pushObserver5);
    gPushObserverReset.touch();
    g_pushObserver5 = PushManager::getInstance()->addObserver(
        "5",
        [](PushObserverInfo&, const std::string& value) {
            ServiceCalls::record("PVPManager push 5 " + value);
            // reset() does not remove the observer, so a push can arrive when there is no manager;
            // it is then dropped.
            if (hasInstance()) Self()->onRankPush(value);
        },
        true);
}

void PVPManager::onRankPush(const std::string& value) {
    // Before init() there is nothing to update, and the push is ignored.
    if (!ranks_ || !reports_) return;
    ranks_->setUserRank(toInt(value));
    // The push brings only the rank, so the reports are fetched with a request of their own.
    reports_->updateReport();
}

int PVPManager::getBattleCountUpperLimit() const { return getBattleCountUpperLimit(DB_User::GetData()->getVipLevel()); }

int PVPManager::getBattleCountUpperLimit(int vipLevel) {
    const CVipLevel* row = CVipLevelData::Self()->getElementByID(vipLevel);
    // A VIP level without a table row allows no purchases.
    return row ? row->getMaxBuyArenaTimes() : 0;
}

// The integer division raises the price after every second purchase: counts 0 and 1 give 50,
// counts 2 and 3 give 100, count 4 gives 150.
int PVPManager::getBuyBattleCountMoney() const { return (battleResetCount_ / 2 + 1) * 50; }

void PVPManager::resetInfo(const std::string& record) {
    // init() creates the five sub-models together and dropSubModels clears them together, so
    // testing one of them covers ranks_, reports_ and opponents_ below.
    if (!points_) return;
    const std::vector<std::string> f = split(record, "%");
    if (f.size() < 10) modeltext::logSkipped("arena state with " + std::to_string(f.size()) + " fields");
    // A field beyond the end reads as empty text, so a short record is still applied: an empty
    // field 4 clears the reports and an empty field 8 the opponents, while an empty field 3 keeps
    // the claimed threshold.
    auto field = [&f](size_t i) { return i < f.size() ? f[i] : std::string(); };
    ranks_->setUserRank(toInt(field(0)));
    ranks_->setRankRecord(toInt(field(1)));
    points_->setCurrentPoint(toInt(field(2)));
    points_->setReceivedList(field(3));
    reports_->setBattleReport(field(4));
    setBattleCount(toInt(field(5)));
    setTimeNextBattle(toInt(field(6)));
    opponents_->setResetCount(toInt(field(7)));
    opponents_->parseOpponentData(field(8));
    setBattleResetCount(toInt(field(9)));
    infoLoaded_ = true;
}

void PVPManager::resetPVPInfo(const ResultCallback& done) {
    send("User/GetPVPInfo", {}, [done](const WebResponseInfo& r) {
        // The manager may have been dropped while the request was under way; the reply is then
        // ignored and the callback not called.
        if (!hasInstance()) return;
        if (r.type != WEB_OK) {
            // A refusal is final and reaches the caller, so that its page can close.
            if (done) done(PVPError_Other);
            return;
        }
        // The state is applied before the callback runs, so the caller can read the new values
        // there.
        Self()->resetInfo(r.payload);
        if (done) done(PVPError_None);
    });
}

void PVPManager::clearBattleCoolDown(const ResultCallback& done) {
    send("User/BuyPvP_CoolDown", {}, [done](const WebResponseInfo& r) {
        if (!hasInstance()) return;
        if (r.type == WEB_OK) {
            if (!isNumber(r.payload)) {
                // Without the gems left nothing is booked; the cool-down stays.
                modeltext::logSkipped("cool-down clearance reply " + r.payload);
                if (done) done(PVPError_Other);
                return;
            }
            DB_User::GetData()->setUserRMB(toGems(r.payload));
            // The reply carries only the gem balance, so the end of the cool-down is booked here.
            Self()->setTimeNextBattle(0);
            if (done) done(PVPError_None);
            return;
        }
        const int code = refusalCode(r.payload);
        // Code 1 means there was no cool-down to clear, code 2 too few gems. Other codes are
        // reported as PVPError_Other.
        if (done) done(code == 1 ? PVPError_NoCoolDown : code == 2 ? PVPError_Gems : PVPError_Other);
    });
}

void PVPManager::BuyBattleCount(const BuyCallback& done) {
    send("User/BuyPvPCount", {}, [done](const WebResponseInfo& r) {
        if (!hasInstance()) return;
        PVPManager* self = Self();
        if (r.type == WEB_OK) {
            // Gems and battles left: a reply without both books nothing and
            // is answered as a failure.
            const std::vector<std::string> f = split(r.payload, "#");
            if (f.size() < 2 || !isNumber(f[0]) || !isNumber(f[1])) {
                modeltext::logSkipped("arena purchase reply " + r.payload);
                if (done) done(PVPError_Other, self->getBattleCount());
                return;
            }
            DB_User::GetData()->setUserRMB(toGems(f[0]));
            self->setBattleCount(toInt(f[1]));
            // The reply does not name the purchase count, so it is raised here. It sets the next
            // price: going from 1 to 2 lifts getBuyBattleCountMoney from 50 to 100.
            self->setBattleResetCount(self->getBattleResetCount() + 1);
            if (done) done(PVPError_None, self->getBattleCount());
            return;
        }
        // A refusal's value is the server's count; without one the client's stays.
        const std::string value = afterCode(r.payload);
        // The meaning of the value depends on the code: "1#30" sets the gems to 30, "2#4" sets the
        // purchase count to 4.
        switch (refusalCode(r.payload)) {
            case 1:
                if (isNumber(value)) DB_User::GetData()->setUserRMB(toGems(value));
                if (done) done(PVPError_Gems, self->getBattleCount());
                return;
            case 2:
                if (isNumber(value)) self->setBattleResetCount(toInt(value));
                if (done) done(PVPError_NoBattles, self->getBattleCount());
                return;
            default: modeltext::logSkipped("arena purchase refusal " + r.payload); return;
        }
    });
}

void PVPManager::getTeamInfo(const ResultCallback& done) {
    // A defence team with a fighting value of 10 or more counts as loaded, and the callback is
    // answered at once without a request. An empty team has the value 0 and is fetched.
    if (formation_ && formation_->getPvPTeam(PVPFormationType_Defence)->getFighting() > 9) {
        if (done) done(PVPError_None);
        return;
    }
    send("User/getPVPTeam", {}, [done](const WebResponseInfo& r) {
        if (!hasInstance() || !Self()->formation_) return;
        if (r.type != WEB_OK) {
            if (done) done(PVPError_Other);
            return;
        }
        const std::vector<std::string> f = split(r.payload, "%");
        PVPFormation* formation = Self()->formation_;
        formation->getPvPTeam(PVPFormationType_Attack)->parseTeam(f[0]);
        // The attack team comes before the "%", the defence team after it. Without a second part
        // parseTeam gets an empty text and leaves the defence team alone.
        formation->getPvPTeam(PVPFormationType_Defence)->parseTeam(f.size() > 1 ? f[1] : std::string());
        if (done) done(PVPError_None);
    });
}

// Brings the client in line with the server after a refused battle: code 1 sets the next battle
// time, 2 the battles left, 3 and 4 a new opponent list. The data is updated before the
// notification is posted. Unknown codes change nothing and are just returned.
int PVPManager::battleStartError(const std::string& payload) {
    const std::vector<std::string> f = split(payload, "#");
    const int code = toInt(f[0]);
    switch (code) {
        case 1:
            setTimeNextBattle(toInt(f.size() > 1 ? f[1] : std::string()));
            post("PVPNotificationNextBattleTimeUpdate");
            modeltext::toast("战斗冷却中");
            break;
        case 2:
            setBattleCount(toInt(f.size() > 1 ? f[1] : std::string()));
            post("PVPNotificationBattleCountChange");
            modeltext::toast("战斗次数已用完");
            break;
        case 3:
        case 4:
            // The list contains "#" itself, so f[1] would hold only its first opponent. Cutting
            // off the code digit and the "#" after it keeps the whole list; a payload without one
            // empties the opponents.
            if (opponents_) opponents_->parseOpponentData(payload.size() > 2 ? payload.substr(2) : std::string());
            post("PVPNotificationOpponentListChange");
            modeltext::toast(code == 3 ? "您的排名发生变化" : "该对手的排名发生变化");
            break;
        default: break;
    }
    return code;
}

// The index refers to the rank-sorted opponent list. With no opponent there, the failure is
// reported and the callback answered without a request.
void PVPManager::battleStart(int opponentIndex, const BattleCallback& done) {
    const Opponent* opponent = opponents_ ? opponents_->getOpponentByIndex(opponentIndex) : nullptr;
    if (!opponent) {
        HOLLIN_FAIL("PVP", "no opponent at " + std::to_string(opponentIndex), 0);
        if (done) done(PVPError_Other, "");
        return;
    }
    // The request names both ranks as the client knows them; refusal codes 3 and 4 say that the
    // own or the opponent's rank has changed. The values are copied into the parameters here, and
    // the handler does not keep the opponent pointer, because the list may be replaced before the
    // reply.
    send("User/PVPBattle",
         {{"playerid", std::to_string(opponent->userId)},
          {"rank", std::to_string(ranks_->getUserRank())},
          {"playerid_rank", std::to_string(opponent->rank)}},
         [done](const WebResponseInfo& r) {
             if (!hasInstance()) return;
             PVPManager* self = Self();
             if (r.type == WEB_OK) {
                 self->setTempBattleData(r.payload);
                 // The reply holds the battle itself and no count, so the used battle is taken off
                 // here.
                 self->setBattleCount(self->getBattleCount() - 1);
                 post("PVPNotificationBattleCountChange");
                 if (done) done(PVPError_None, r.payload);
                 return;
             }
             // The index is the refusal code. Only codes 1 to 4 are looked up, so the first entry
             // just fills position 0.
             static const PVPError byCode[] = {PVPError_Other, PVPError_CoolDown, PVPError_NoBattles,
                                               PVPError_OwnRankChanged, PVPError_OpponentRankChanged};
             // Runs before the callback, so the caller already finds the corrected time, count or
             // opponent list.
             const int code = self->battleStartError(r.payload);
             if (done) done(code >= 1 && code <= 4 ? byCode[code] : PVPError_Other, "");
         });
}
