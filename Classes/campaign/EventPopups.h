// The list popups of the weekly pursuit event: every merit reward, every
// ranking-reward tier, the daily merit ranking (hero board) and every battle
// of the event with its first-clear rewards. Each is a full-screen window
// that swallows every touch and shows one table; rows are built from the text
// the opener hands over or from the event table, once, when it is created.
#pragma once

#include <string>
#include <vector>

#include "campaign/DailyRules.h"
#include "engine/engine.h"

// A merit-reward row: the reward, its threshold, and the stamp once reached.
class ItemCell : public engine::Layer {
public:
    // None for an empty entry.
    static ItemCell* create(const std::string& entry, int merit);
    const char* getDescriptionClass() const override { return "ItemCell"; }
    bool isReached() const { return reached_; }
    const daily::MeritReward& getReward() const { return reward_; }
    const std::string& getBackground() const { return background_; }

private:
    bool initCell(const std::string& entry, int merit);
    daily::MeritReward reward_;
    bool reached_ = false;
    std::string background_;
};

// A ranking-reward tier row.
class RankingItemCell : public engine::Layer {
public:
    static RankingItemCell* create(const std::string& tier);
    const char* getDescriptionClass() const override { return "RankingItemCell"; }
    const daily::RankTier& getTier() const { return tier_; }
    const std::string& getBackground() const { return background_; }

private:
    bool initCell(const std::string& tier);
    daily::RankTier tier_;
    std::string background_;
};

// A row of the hero board.
class HeroItemCell : public engine::Layer {
public:
    static HeroItemCell* create(const daily::RankingRow& row, int index);
    const char* getDescriptionClass() const override { return "HeroItemCell"; }
    const daily::RankingRow& getRow() const { return row_; }
    // The medal picture of ranks 1 to 3, "" for a rank shown as its number.
    const std::string& getMedal() const { return medal_; }

private:
    bool initCell(const daily::RankingRow& row, int index);
    daily::RankingRow row_;
    std::string medal_;
};

// A battle (difficulty) of the event with its first-clear rewards.
class ActivitiesCell : public engine::Layer {
public:
    static ActivitiesCell* create(int battleId);
    const char* getDescriptionClass() const override { return "ActivitiesCell"; }
    int getBattleId() const { return battleId_; }

private:
    bool initCell(int battleId);
    int battleId_ = 0;
};

// What the four popups share: the frame, the back button, the table and the
// touch claim. Subclasses give the rows.
class EventListPopup : public engine::Layer, public engine::TableViewDataSource, public engine::TableViewDelegate {
public:
    void initWithUI();
    void close();
    void realoadData();
    engine::TableView* getTable() const { return table_; }

    bool ccTouchBegan(engine::Touch*, engine::Event*) override { return true; }
    void keyBackClicked() override { close(); }
    engine::Size cellSizeForTable(engine::TableView*) override { return engine::Size(827, rowHeight_); }
    engine::TableViewCell* tableCellAtIndex(engine::TableView* table, ssize_t idx) override;
    ssize_t numberOfCellsInTableView(engine::TableView*) override { return static_cast<ssize_t>(rowCount()); }
    // The row shown at an index (tests and scripts read it), or none.
    engine::Node* rowAt(ssize_t idx) const;

protected:
    bool initPopup(int priority, const char* name);
    virtual size_t rowCount() const = 0;
    virtual engine::Node* makeRow(size_t index) = 0;
    // The caption picture on the title plate; "" for the hero board's own header.
    virtual std::string caption() const = 0;
    virtual bool heroBoard() const { return false; }

    int priority_ = 0;
    float rowHeight_ = 147;
    engine::Node* content_ = nullptr;
    engine::TableView* table_ = nullptr;
    const char* font_ = "HelveticaNeue-Medium";
};

class AchievementReward : public EventListPopup {
public:
    // The argument: [the "CreditLoot" text, the boxed merit]; none otherwise.
    static engine::Layer* create(engine::Ref* argument, int priority);
    const char* getDescriptionClass() const override { return "AchievementReward"; }
    const std::vector<std::string>& getEntries() const { return entries_; }

private:
    size_t rowCount() const override { return entries_.size(); }
    engine::Node* makeRow(size_t index) override { return ItemCell::create(entries_[index], merit_); }
    std::string caption() const override { return "txt_zhan_gong_jiang_li.png"; }
    int merit_ = 0;
    std::vector<std::string> entries_;
};

class AchievementRanking : public EventListPopup {
public:
    // The argument: the "number_Loot" text (anything else shows no tiers).
    static engine::Layer* create(engine::Ref* argument, int priority);
    const char* getDescriptionClass() const override { return "AchievementRanking"; }

private:
    size_t rowCount() const override { return tiers_.size(); }
    engine::Node* makeRow(size_t index) override { return RankingItemCell::create(tiers_[index]); }
    std::string caption() const override { return "txt_zhan_gong_pai_hang_jiang_li.png"; }
    std::vector<std::string> tiers_;
};

class HeroAchievement : public EventListPopup {
public:
    // The argument: [the ranking rows, the boxed rank, the boxed merit]; none otherwise.
    static engine::Layer* create(engine::Ref* argument, int priority);
    const char* getDescriptionClass() const override { return "HeroAchievement"; }
    const std::vector<daily::RankingRow>& getRows() const { return rows_; }
    int getRank() const { return rank_; }
    int getMerit() const { return merit_; }

private:
    size_t rowCount() const override { return rows_.size(); }
    engine::Node* makeRow(size_t index) override { return HeroItemCell::create(rows_[index], static_cast<int>(index)); }
    std::string caption() const override { return ""; }
    bool heroBoard() const override { return true; }
    int rank_ = 0, merit_ = 0;
    std::vector<daily::RankingRow> rows_;
};

class ActivitiesReward : public EventListPopup {
public:
    static engine::Layer* create(engine::Ref* argument, int priority);
    const char* getDescriptionClass() const override { return "ActivitiesReward"; }
    const std::vector<int>& getBattles() const { return battles_; }

private:
    size_t rowCount() const override { return battles_.size(); }
    engine::Node* makeRow(size_t index) override { return ActivitiesCell::create(battles_[index]); }
    std::string caption() const override { return "txt_suo_you_nan_du_jiang_li.png"; }
    std::vector<int> battles_;
};
