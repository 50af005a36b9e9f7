// Three windows of the arena's menu row: the ladder of point rewards
// (CLayerPVPBattlePoint), the battle reports with a replay each
// (CLayerPVPBattleReport) and the ranking (CLayerPVPRank). Each factory
// ignores its argument. Reports and ranking are fetched again every time the
// window enters the scene, so a return from a replay shows fresh data.
#pragma once

#include <string>
#include <vector>

#include "engine/engine.h"
#include "model/PVPManager.h"
#include "shell/WindowFrame.h"

namespace CommonUtils {
class ButtonNode;
}

class CLayerPVPBattlePoint : public engine::Layer {
public:
    struct Row {
        int threshold = 0;
        std::string reward;  // "item,count" joined by '#'
        bool claimed = false;
    };

    static engine::Layer* create(engine::Ref* argument, int priority);
    const char* getDescriptionClass() const override { return "CLayerPVPBattlePoint"; }
    bool ccTouchBegan(engine::Touch*, engine::Event*) override { return true; }
    void onEnter() override;
    void onExit() override;

    // Builds the rows and the scroll view; pointReset builds them again.
    void initRewardList();
    void pointReset();
    // The claim button of row `row` (1 = the lowest threshold).
    void button_event(int row);
    // Tells the main page to look at its badge again, then goes back.
    void close();

    const std::vector<Row>& getRows() const { return rows_; }
    // Rows of the progress bar the fill stands for.
    int getBarRows() const { return barRows_; }

private:
    bool init(int priority);

    int claimPriority_ = 0;
    int priority_ = 0;
    engine::Node* content_ = nullptr;
    engine::ScrollView* scroll_ = nullptr;
    int points_ = 0;
    int barRows_ = 0;
    std::vector<Row> rows_;
    std::vector<engine::Node*> canClaim_;
    std::vector<engine::Node*> highlights_;
    std::vector<CommonUtils::ButtonNode*> buttons_;
};

class PVPBattleReportCell : public engine::Layer {
public:
    static PVPBattleReportCell* create(const BattleReportData& report, const std::string& timeText, int pagePriority);
    const char* getDescriptionClass() const override { return "PVPBattleReportCell"; }
    bool ccTouchBegan(engine::Touch*, engine::Event*) override { return false; }
    void onEnter() override;
    void onExit() override;
    // Replays the report.
    void button_event();
    bool hasReplay() const { return replay_ != nullptr; }

private:
    bool init(const BattleReportData& report, const std::string& timeText, int pagePriority);
    int priority_ = 0;
    BattleReportData report_;
    engine::Node* replay_ = nullptr;
};

class CLayerPVPBattleReport : public WindowFrame, public engine::TableViewDataSource, public engine::TableViewDelegate {
public:
    static engine::Layer* create(engine::Ref* argument, int priority);
    const char* getDescriptionClass() const override { return "CLayerPVPBattleReport"; }
    bool ccTouchBegan(engine::Touch*, engine::Event*) override { return true; }
    void onEnter() override;
    void onExit() override;

    // The age of a fight on the server's clock, as the rows show it.
    static std::string calTime(int fightTime);
    void initWithData();
    void realoadData();

    engine::Size cellSizeForTable(engine::TableView* table) override;
    engine::TableViewCell* tableCellAtIndex(engine::TableView* table, ssize_t idx) override;
    ssize_t numberOfCellsInTableView(engine::TableView* table) override;

    const std::vector<BattleReportData>& getReports() const { return reports_; }
    const std::vector<std::string>& getTimes() const { return times_; }
    engine::TableView* getTable() const { return table_; }

private:
    bool init(int priority);
    std::vector<BattleReportData> reports_;
    std::vector<std::string> times_;
    engine::TableView* table_ = nullptr;
};

class PVPRankCell : public engine::Layer {
public:
    static PVPRankCell* create(const Opponent& entry, int position);
    const char* getDescriptionClass() const override { return "PVPRankCell"; }

private:
    bool init(const Opponent& entry);
};

class CLayerPVPRank : public engine::Layer, public engine::TableViewDataSource, public engine::TableViewDelegate {
public:
    static engine::Layer* create(engine::Ref* argument, int priority);
    const char* getDescriptionClass() const override { return "CLayerPVPRank"; }
    bool ccTouchBegan(engine::Touch*, engine::Event*) override { return true; }
    void onEnter() override;
    void onExit() override;

    void initWithData();

    engine::Size cellSizeForTable(engine::TableView* table) override;
    engine::TableViewCell* tableCellAtIndex(engine::TableView* table, ssize_t idx) override;
    ssize_t numberOfCellsInTableView(engine::TableView* table) override;

    const std::vector<Opponent>& getRanking() const { return ranking_; }
    std::string getMyRankText() const;

private:
    bool init(int priority);
    std::vector<Opponent> ranking_;
    engine::TableView* table_ = nullptr;
    int myRank_ = 0;
    int priority_ = 0;
    engine::LabelBMFont* myRankLabel_ = nullptr;
};
