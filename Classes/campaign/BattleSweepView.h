// The sweep window: it asks the server to replay a stage whose medal is won
// ("User/MopUp"), books what came back, and reveals the rounds one row at a
// time, then a row that says the sweep is complete (and the level-up popup
// when the sweep raised the level). Opened by the stage list and the pillage
// screen with [battle id, count], count 1 or 10.
//
// The touch lock: an opener that blocks touches while the window asks hands
// that hold to the window (holdTouch), which gives it back once whatever the
// answer (at once on a refusal, a check that sends nothing or a success
// without rounds, after the reveal otherwise); the reveal holds the lock once
// more until its completion row shows. A window that goes gives back every
// hold it still has.
#pragma once

#include <vector>

#include "campaign/CampaignWindows.h"
#include "campaign/SweepReply.h"
#include "engine/engine.h"

struct WebResponseInfo;

// One round's row: the round, its experience and money, and its items.
class BattleSweepCell : public engine::Node {
public:
    static constexpr float kItemSpacing = 100.f;

    static BattleSweepCell* create(int priority);
    const char* getDescriptionClass() const override { return "BattleSweepCell"; }

    // Writes the row; with `animate` the item panel pops in and the items
    // follow one at a time.
    void decorate(const BattleSweepCellData& data, bool animate);
    // Shows the next item of an animated row.
    void showItemAction();

    const BattleSweepCellData& getData() const { return data_; }
    engine::LabelTTF* getRoundLabel() const { return roundLabel_; }
    engine::LabelTTF* getExperienceLabel() const { return experienceLabel_; }
    engine::LabelTTF* getMoneyLabel() const { return moneyLabel_; }
    engine::Node* getItemNode() const { return itemNode_; }
    int getShownItems() const { return shown_; }

private:
    bool initWith(int priority);
    float itemX(int k) const;
    void addItem(int k, bool animate);

    int priority_ = 0;
    engine::LabelTTF* roundLabel_ = nullptr;
    engine::LabelTTF* experienceLabel_ = nullptr;
    engine::LabelTTF* moneyLabel_ = nullptr;
    engine::Node* itemNode_ = nullptr;
    engine::Node* itemPanel_ = nullptr;
    bool animate_ = false;
    BattleSweepCellData data_;
    std::vector<std::pair<int, int>> items_;  // the row's items in id order
    int shown_ = 0;
};

// The last row: the sweep is complete.
class BattleSweepSuccessCell : public engine::Node {
public:
    // `shown` runs when the picture has popped in.
    static BattleSweepSuccessCell* create(int priority, std::function<void()> shown);
    const char* getDescriptionClass() const override { return "BattleSweepSuccessCell"; }

private:
    bool initWith(int priority, std::function<void()> shown);
    int priority_ = 0;
};

class BattleSweepView : public engine::Layer, public engine::TableViewDataSource {
public:
    static constexpr float kRowHeight = 200.f;
    static constexpr float kRowWidth = 480.f;
    // Between the completion row and the window's last step, and the level-up
    // popup's own time before it.
    static constexpr float kAfterCompletion = 0.3f;
    static constexpr float kAfterLevelUp = 1.3f;

    // The argument: [boxed battle id, boxed count (optional)]. None without a
    // list that starts with the battle id.
    static engine::Layer* create(engine::Ref* argument, int priority);
    const char* getDescriptionClass() const override { return "BattleSweepView"; }
    void onEnter() override;
    void onExit() override;
    bool ccTouchBegan(engine::Touch* touch, engine::Event* event) override;

    engine::Size cellSizeForTable(engine::TableView* table) override;
    engine::TableViewCell* tableCellAtIndex(engine::TableView* table, ssize_t idx) override;
    ssize_t numberOfCellsInTableView(engine::TableView* table) override;

    // Takes the opener's hold of the touch lock (a block the window gives back).
    void holdTouch();
    // Checks and sends the sweep of `count` (1 or 10).
    void doSweep(int count);
    // Books the success reply (the whole text) and starts the reveal.
    void sweepCallback(const std::string& reply);
    // Reveals one more row.
    void sweepUpdateAction();
    void tableMoveAction();
    void openLevelUpWindow();
    void openAction();
    void closeAction();
    void close();
    void checkVipLevel(int level);
    // The opener's hold goes back: the window's work is over.
    void resumeTouch();

    int getBattleId() const { return battleId_; }
    int getRequestedCount() const { return requestedCount_; }
    int getRemainingRuns() const { return remainingRuns_; }
    int getCountSent() const { return countSent_; }
    int getRevealedRows() const { return revealed_; }
    bool getLevelUp() const { return levelUp_; }
    bool isRequestSent() const { return requestSent_; }
    const std::vector<BattleSweepCellData>& getResults() const { return results_; }
    engine::TableView* getTable() const { return table_; }
    engine::Node* getContent() const { return content_; }
    int getTouchIndex() const { return priority_; }
    // Holds of the touch lock the window has.
    int getTouchHolds() const { return openerHold_.count() + revealHold_.count(); }

private:
    bool initWith(int battleId, int count, int priority);
    void answered(const WebResponseInfo& response);
    void completionShown();
    void scheduleNextRow(int row, int itemCount);
    bool insidePanel(engine::Touch* touch) const;

    int remainingRuns_ = 0;
    int countSent_ = 0;
    int priority_ = 0;
    int battleId_ = 0;
    int requestedCount_ = 0;
    engine::TableView* table_ = nullptr;
    engine::Node* content_ = nullptr;
    engine::Node* panel_ = nullptr;
    engine::Node* title_ = nullptr;
    std::vector<BattleSweepCellData> results_;
    int revealed_ = 0;
    bool levelUp_ = false;
    bool requestSent_ = false;
    bool closing_ = false;
    int nextScheduledAfter_ = -1;  // the newest row whose next reveal is scheduled
    bool completed_ = false;       // the completion row has shown
    campaign::TouchHolds openerHold_;
    campaign::TouchHolds revealHold_;
};
