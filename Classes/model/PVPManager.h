// The arena model and its sub-models. For now: the two teams read from the
// login record, the player's rank and the current points.
#pragma once

#include <map>
#include <string>

#include "base/Seam.h"
#include "base/Singleton.h"

enum PVPFormationType : int {
    PVPFormationType_Attack = 0,
    PVPFormationType_Defence = 1,
};

// An arena team: five positions, each a general and a poker-skill item.
class PvPTeam {
public:
    static constexpr int kPositions = 5;
    virtual ~PvPTeam() = default;

    // Applies a team text: five records joined by '#', each a general id and
    // a skill item id joined by ','. Nothing changes when the text is empty,
    // when it holds another number of records, or while tutorial step 400 is
    // pending. A missing number reads 0.
    void parseTeam(const std::string& text);

    // The id at a position (0 when empty or outside 0 to 4).
    int chackGeneralEmpty(int index) const;
    int chackPokerSkillEmpty(int index) const;

private:
    int generals_[kPositions] = {};
    int skills_[kPositions] = {};
};

class PVPFormation {
public:
    PVPFormation();
    ~PVPFormation();
    PVPFormation(const PVPFormation&) = delete;
    PVPFormation& operator=(const PVPFormation&) = delete;
    // The team of the type, created empty when absent.
    PvPTeam* getPvPTeam(PVPFormationType type);

private:
    std::map<int, PvPTeam*> teams_;
};

class PVPRanks {
public:
    virtual ~PVPRanks() = default;
    virtual int getUserRank() const { return userRank_; }
    virtual void setUserRank(int rank);

private:
    int userRank_ = 0;
};

class PVPPointManager {
public:
    virtual ~PVPPointManager() = default;
    virtual int getCurrentPoint() const { return currentPoint_; }
    virtual void setCurrentPoint(int points) { currentPoint_ = points; }

private:
    int currentPoint_ = 10;
};

class BattleReportManager {};
class OpponentManager {};

class PVPManager {
public:
    // The model, created on first use, without sub-models until init.
    static PVPManager* Self();
    // Whether a tutorial guide lets the teams be read (guide 400). The
    // tutorial sits above the models; the app installs
    // NewGameGuideManager::chackGuide here at start-up.
    static hollin::Seam<bool(int guideId)>& guideDone();
    // Deletes the sub-models and the model; the next Self builds an empty one.
    static void reset();

    // Creates the sub-models (points at 10, reports, ranks, formation,
    // opponents) and observes push message "5" (the new rank).
    void init();

    // Null before init.
    PVPFormation* getPVPFormation() const { return formation_; }
    PVPRanks* getPVPRanks() const { return ranks_; }
    PVPPointManager* getPVPPointManager() const { return points_; }
    BattleReportManager* getBattleReportManager() const { return reports_; }
    OpponentManager* getOpponentManager() const { return opponents_; }

private:
    friend class hollin::Singleton<PVPManager>;
    PVPManager() = default;
    ~PVPManager();
    void dropSubModels();

    PVPPointManager* points_ = nullptr;
    BattleReportManager* reports_ = nullptr;
    PVPRanks* ranks_ = nullptr;
    PVPFormation* formation_ = nullptr;
    OpponentManager* opponents_ = nullptr;
};
