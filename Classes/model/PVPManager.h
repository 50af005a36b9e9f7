// The arena model: the player's attack and defence teams, rank, points,
// battles left and their cool-down, the offered opponents, the ranking and the
// battle reports, and every arena request with its error mapping.
//
// The arena is asynchronous: every fight is computed by the game server and
// comes back as a replay script (model/PVPReplay.h). Screens read and change
// the model through the operations below; the model posts string
// notifications after its state has changed.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "base/Seam.h"
#include "base/Singleton.h"

enum PVPFormationType : int {
    PVPFormationType_Attack = 0,
    PVPFormationType_Defence = 1,
};

// The result of adding to a team.
enum PVPFormationError : int {
    PVPFormationError_Placed = 0,
    PVPFormationError_Removed = 1,  // it was placed already: adding it again takes it out
    PVPFormationError_Full = 2,
    PVPFormationError_Cost = 3,  // the team's cost would pass the player's cost
};

// The result of the arena requests.
enum PVPError : int {
    PVPError_None = 0,
    PVPError_CoolDown = 1,
    PVPError_Gems = 2,
    PVPError_NoBattles = 3,  // no battles left, or the purchase limit is reached
    PVPError_Other = 4,
    PVPError_OwnRankChanged = 5,
    PVPError_OpponentRankChanged = 6,
    PVPError_NoCoolDown = 7,
    PVPError_Points = 8,
    PVPError_ClaimRefused = 9,
};

// An offered opponent, or an entry of the ranking.
struct Opponent {
    int userId = 0;
    int avatarId = 0;  // the general whose "_icon.png" stands for the player
    int level = 0;
    std::string name;
    int power = 0;
    int rank = 0;
};

// One fight the player made or suffered.
struct BattleReportData {
    int index = 0;
    bool won = false;
    int rankChange = 0;  // rank after minus rank before, of the player's side
    int opponentUserId = 0;
    std::string opponentName;
    int opponentAvatarId = 0;
    int fightTime = 0;
    std::string script;  // the whole replay script, to watch it again
};

// Skill level -> power factor, from the configuration value
// "PokerSkillModulus" (decimal fractions joined by ','). Read once.
class PokerSkillModulusData {
public:
    static PokerSkillModulusData* Self();
    // The factor of a level; 0 when the level has none.
    float getModulus(int level) const;

private:
    friend class hollin::Singleton<PokerSkillModulusData>;
    PokerSkillModulusData();
    std::map<int, float> factors_;
};

// An arena team: five positions, each a general and a poker-skill item.
class PvPTeam {
public:
    static constexpr int kPositions = 5;
    using AddCallback = std::function<void(PVPFormationError)>;
    virtual ~PvPTeam() = default;

    // Adding an id that is placed takes it out (1); otherwise it goes to the
    // first empty position (2 when none; for a skill 3 when the cost would
    // pass the player's cost). Posts "PVPFormationGeneralEmptyChange" or
    // "PVPFormationPokerSkillEmptyChange" with the position index.
    virtual void addGeneral(int generalId, const AddCallback& done);
    virtual void addPokerSkill(int itemId, const AddCallback& done);
    virtual void removeGeneral(int index);
    virtual void removePokerSkill(int index);
    // Fills the empty positions only: the strongest generals not placed, then
    // the costliest skill items that still fit.
    virtual void autoSet();
    virtual int getCostMax() const { return costMax_; }
    virtual void setCostMax(int cost) { costMax_ = cost; }

    // Applies a team text: five records joined by '#', each a general id and
    // a skill item id joined by ','. Nothing changes when the text is empty,
    // when it holds another number of records, or while tutorial step 400 is
    // pending. A missing number reads 0.
    void parseTeam(const std::string& text);
    // The team text of the five positions.
    std::string getTeamData() const;

    // Every position has both a general and a skill item.
    bool chackTeam() const;
    // The id at a position (0 when empty or outside 0 to 4).
    int chackGeneralEmpty(int index) const;
    int chackPokerSkillEmpty(int index) const;
    bool chackGeneral(int generalId) const;
    bool chackPokerSkill(int itemId) const;
    // The sum of the placed skill items' costs.
    int getCost() const;
    // Whether the item still fits within the player's cost.
    bool chackCost(int itemId) const;
    // The team's power: per position with both halves, floor(base x factor).
    int getFighting() const;

    // The cost of a poker-skill item (0 for any other id) and its level.
    static int itemCost(int itemId);
    static int itemLevel(int itemId);

private:
    void post(const char* name, int index) const;
    int costMax_ = 0;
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
    PvPTeam* getCurTeam() { return getPvPTeam(focus_); }
    void setFocusTemp(PVPFormationType type) { focus_ = type; }
    PVPFormationType getFocus() const { return focus_; }
    // The player's cost from the profile.
    static int getCostMax();

private:
    std::map<int, PvPTeam*> teams_;
    PVPFormationType focus_ = PVPFormationType_Defence;
};

class PVPRanks {
public:
    using Callback = std::function<void(PVPError, const std::vector<Opponent>&)>;
    virtual ~PVPRanks() = default;
    virtual int getUserRank() const { return userRank_; }
    virtual void setUserRank(int rank);
    virtual int getRankRecord() const { return bestRank_; }
    virtual void setRankRecord(int rank) { bestRank_ = rank; }

    // Entries "user id,rank,name,level,avatar id,power" joined by '#', in server order.
    void parseRanksData(const std::string& text);
    const std::vector<Opponent>& getRanks() const { return ranks_; }
    // "User/GetPvPRanks"; any refusal completes with 4.
    void resetRanks(const Callback& done);

private:
    int userRank_ = 0;
    int bestRank_ = 0;
    std::vector<Opponent> ranks_;
};

class PVPPointManager {
public:
    using RewardCallback = std::function<void(PVPError, const std::string&)>;
    virtual ~PVPPointManager() = default;
    virtual int getCurrentPoint() const { return currentPoint_; }
    virtual void setCurrentPoint(int points) { currentPoint_ = points; }
    int getReceived() const { return claimed_; }
    // Whether the reward of that threshold has been taken.
    bool checkReceived(int threshold) const { return claimed_ >= threshold; }
    // The claimed threshold from its decimal text; an empty text keeps it.
    void setReceivedList(const std::string& text);
    // "User/GetPvPPointItem" {"point"}.
    void getReward(int threshold, const RewardCallback& done);

private:
    int currentPoint_ = 10;
    int claimed_ = 0;
};

class BattleReportManager {
public:
    using Callback = std::function<void(PVPError, const std::vector<BattleReportData>&)>;
    virtual ~BattleReportManager() = default;
    virtual bool getNewBattleReport() const { return newReport_; }
    virtual void setNewBattleReport(bool on) { newReport_ = on; }

    // Replaces the reports with the scripts of a text joined by '(' ("0" or
    // empty: none), newest first.
    void setBattleReport(const std::string& text);
    // Adds one report and marks it new.
    void addBattleReport(const std::string& script);
    const std::vector<BattleReportData>& getReports() const { return reports_; }
    void getBattleReport(const Callback& done) const { done(PVPError_None, reports_); }
    // "User/GetBattleReport", then "PVPNOtificationNewBattleReport".
    void updateReport();

private:
    BattleReportData build(const std::string& script);
    void sortNewestFirst();
    bool newReport_ = false;
    std::vector<BattleReportData> reports_;
    int nextIndex_ = 0;
};

class OpponentManager {
public:
    using Callback = std::function<void(PVPError, const std::vector<Opponent>&)>;
    virtual ~OpponentManager() = default;
    virtual int getResetCount() const { return resetCount_; }
    virtual void setResetCount(int count) { resetCount_ = count; }

    // The gems a change of opponents costs: the changes made today, at most 100.
    int getResetMoney() const;
    // Entries "user id,avatar id,level,name,power,rank" joined by '#', sorted by rank.
    void parseOpponentData(const std::string& text);
    const std::vector<Opponent>& getOpponents() const { return opponents_; }
    // The opponent at that place of the list, or null.
    const Opponent* getOpponentByIndex(int index) const;
    void getOpponent(const Callback& done) const { done(PVPError_None, opponents_); }
    // "User/ResetOpponent".
    void resetOpponent(const Callback& done);

private:
    int resetCount_ = 0;
    std::vector<Opponent> opponents_;
};

class PVPManager {
public:
    using ResultCallback = std::function<void(PVPError)>;
    using BuyCallback = std::function<void(PVPError, int battles)>;
    using BattleCallback = std::function<void(PVPError, const std::string& script)>;

    static constexpr int kBattleCountMax = 5;
    static constexpr int kStopCoolingMoney = 50;

    // The model, created on first use, without sub-models until init.
    static PVPManager* Self();
    static bool hasInstance();
    // Whether a tutorial guide lets the teams be read (guide 400). The
    // tutorial sits above the models; the app installs
    // NewGameGuideManager::chackGuide here at start-up.
    static hollin::Seam<bool(int guideId)>& guideDone();
    // Deletes the sub-models and the model; the next Self builds an empty one.
    static void reset();

    // Creates the sub-models (points at 10, reports, ranks, formation,
    // opponents) and observes push message "5" (the new rank).
    void init();

    virtual ~PVPManager();
    virtual const std::string& getTempBattleData() const { return tempBattleData_; }
    virtual void setTempBattleData(const std::string& script) { tempBattleData_ = script; }
    virtual int getBattleCount() const { return battleCount_; }
    virtual void setBattleCount(int count) { battleCount_ = count; }
    virtual int getTimeNextBattle() const { return timeNextBattle_; }
    virtual void setTimeNextBattle(int time) { timeNextBattle_ = time; }
    virtual int getBattleResetCount() const { return battleResetCount_; }
    virtual void setBattleResetCount(int count) { battleResetCount_ = count; }
    virtual int getPVPCurrency() const { return currency_; }
    virtual void setPVPCurrency(int amount) { currency_ = amount; }
    // Null before init.
    virtual PVPPointManager* getPVPPointManager() const { return points_; }
    virtual BattleReportManager* getBattleReportManager() const { return reports_; }
    virtual PVPRanks* getPVPRanks() const { return ranks_; }
    virtual PVPFormation* getPVPFormation() const { return formation_; }
    virtual OpponentManager* getOpponentManager() const { return opponents_; }

    int getBattleCountMax() const { return kBattleCountMax; }
    // Battles that may be bought a day at the player's VIP level, or at that level.
    int getBattleCountUpperLimit() const;
    static int getBattleCountUpperLimit(int vipLevel);
    // Gems of the next purchase: (bought / 2 + 1) x 50.
    int getBuyBattleCountMoney() const;
    int getStopCoolingMoney() const { return kStopCoolingMoney; }

    // Fills the model from the arena state record (ten fields joined by '%').
    void resetInfo(const std::string& record);
    // An arena state record was read since init.
    bool isInfoLoaded() const { return infoLoaded_; }
    // Applies a refused fight's payload and returns its code.
    int battleStartError(const std::string& payload);

    // The requests. A refusal of "User/GetPVPInfo" and "User/getPVPTeam"
    // completes with 4; other failures are sent again.
    void resetPVPInfo(const ResultCallback& done);
    void clearBattleCoolDown(const ResultCallback& done);
    void BuyBattleCount(const BuyCallback& done);
    void getTeamInfo(const ResultCallback& done);
    void battleStart(int opponentIndex, const BattleCallback& done);

    // The push "5" handler: the new rank, then the reports again.
    void onRankPush(const std::string& value);

private:
    friend class hollin::Singleton<PVPManager>;
    PVPManager() = default;
    void dropSubModels();

    std::string tempBattleData_;
    int battleCount_ = 0;
    int timeNextBattle_ = 0;
    int battleResetCount_ = 0;
    bool infoLoaded_ = false;
    int currency_ = 0;
    PVPPointManager* points_ = nullptr;
    BattleReportManager* reports_ = nullptr;
    PVPRanks* ranks_ = nullptr;
    PVPFormation* formation_ = nullptr;
    OpponentManager* opponents_ = nullptr;
};
