#include "model/PVPManager.h"

#include <vector>

#include "base/Singleton.h"
#include "model/PushManager.h"
#include "model/ServiceCalls.h"
#include "base/StringHelpers.h"

namespace {
// The push observer this model registered at its last initialisation; the
// process reset forgets it along with the poll.
int g_pushObserver5 = 0;
hollin::ResetHook gPushObserverReset{"PVPManager push observer", hollin::ResetOrder::PushObserverIds,
                                     [] { g_pushObserver5 = 0; }, [] { return g_pushObserver5 != 0; }};
hollin::Singleton<PVPManager> gPvp{"PVPManager", hollin::ResetOrder::PVPManager};
}  // namespace

// ---------------------------------------------------------------- PvPTeam

void PvPTeam::parseTeam(const std::string& text) {
    ServiceCalls::record("PvPTeam::parseTeam " + text);
    if (!PVPManager::guideDone()(400) || text.empty()) return;
    std::vector<std::string> records = split(text, "#");
    if (records.size() != static_cast<size_t>(kPositions)) return;
    for (int i = 0; i < kPositions; ++i) {
        std::vector<std::string> ids = split(records[i], ",");
        generals_[i] = ids.size() > 0 ? StringToInt(ids[0]) : 0;
        skills_[i] = ids.size() > 1 ? StringToInt(ids[1]) : 0;
    }
}

int PvPTeam::chackGeneralEmpty(int index) const { return index >= 0 && index < kPositions ? generals_[index] : 0; }

int PvPTeam::chackPokerSkillEmpty(int index) const { return index >= 0 && index < kPositions ? skills_[index] : 0; }

// ---------------------------------------------------------------- PVPFormation

PVPFormation::PVPFormation() {
    teams_[PVPFormationType_Attack] = new PvPTeam();
    teams_[PVPFormationType_Defence] = new PvPTeam();
}

PVPFormation::~PVPFormation() {
    for (auto& entry : teams_) delete entry.second;
}

PvPTeam* PVPFormation::getPvPTeam(PVPFormationType type) {
    PvPTeam*& team = teams_[type];
    if (!team) team = new PvPTeam();
    return team;
}

// ---------------------------------------------------------------- PVPRanks

void PVPRanks::setUserRank(int rank) {
    ServiceCalls::record("PVPRanks::setUserRank " + std::to_string(rank));
    userRank_ = rank;
}

// ---------------------------------------------------------------- PVPManager

PVPManager* PVPManager::Self() { return gPvp.get(); }

hollin::Seam<bool(int)>& PVPManager::guideDone() {
    static hollin::Seam<bool(int)> seam{"PVPManager guideDone", nullptr};
    return seam;
}

void PVPManager::reset() {
    ServiceCalls::record("PVPManager::reset");
    gPvp.drop();
}

PVPManager::~PVPManager() { dropSubModels(); }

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
        "5", [](PushObserverInfo&, const std::string& value) { ServiceCalls::record("PVPManager push 5 " + value); },
        true);
}
