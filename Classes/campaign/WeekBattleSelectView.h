// The pillage window: one weekday's set of pillage battles as a list, the
// loot of the selected battle, the runs left today, and the fight and sweep
// buttons. Opened with the boxed id of the weekday's set; the selection is
// kept in the player model, so the window reopens on the battle chosen last.
#pragma once

#include <string>

#include "engine/engine.h"
#include "widgets/CommonUtils.h"

class BattleClearAnimate;

// One battle of the list; a tap selects it (a locked one names its unlock level).
class WeekBattleSelectCell : public CommonUtils::ButtonNode {
public:
    static constexpr float kWidth = 392, kHeight = 157;
    static WeekBattleSelectCell* create(int mapId, int index, int priority);
    const char* getDescriptionClass() const override { return "WeekBattleSelectCell"; }

    void decorate(int index, bool selected, bool force);
    void postSelect();
    void onEnterTransitionDidFinish() override;
    bool ccTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void ccTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void ccTouchEnded(engine::Touch* touch, engine::Event* event) override;

    int getBattleMapId() const { return mapId_; }
    int getBattleId() const { return battleId_; }
    int getCellIndex() const { return index_; }
    bool getIsLocked() const { return locked_; }
    bool getIsSelected() const { return selected_; }
    void setIsSelected(bool on);
    bool getIsInMove() const { return inMove_; }
    int getTouchIndex() const { return priority_; }
    engine::Sprite* getSelectedMask() const { return mask_; }

private:
    bool initCell(int mapId, int index, int priority);

    int mapId_ = 0, battleId_ = -1, index_ = 0;
    bool locked_ = false, selected_ = false, inMove_ = false;
    float startX_ = 0;
    int unlockLevel_ = 0;
    engine::Sprite* picture_ = nullptr;
    engine::Sprite* mask_ = nullptr;
    engine::Sprite* lock_ = nullptr;
    BattleClearAnimate* medal_ = nullptr;
};

class WeekBattleSelectView : public engine::Layer, public engine::TableViewDataSource {
public:
    // The argument must be the boxed id of a weekday's set.
    static engine::Layer* create(engine::Ref* argument, int priority);
    const char* getDescriptionClass() const override { return "WeekBattleSelectView"; }

    // The battle at that index of the set; -1 for an unknown set or an index outside it.
    static int getBattleIdByIndexAndTab(int mapId, int index);
    static bool isCellLocked(int battleId);
    static bool isBattlePointEnough(int battleId, int count);
    // The runs left today: "dailyPillageBattleCount" minus today's runs.
    static int runsLeft();

    void observeSelect(engine::Ref* index);
    void decorateSelect(int index);
    void fight();
    void sweep();
    void sweepCountChange(engine::Ref* payload);

    int getBattleMapId() const { return mapId_; }
    int getSelectedIndex() const { return selected_; }
    int getTouchIndex() const { return priority_; }
    bool getIsFired() const { return fired_; }
    void setIsFired(bool on) { fired_ = on; }
    engine::TableView* getTable() const { return table_; }
    engine::Node* getRewardNode() const { return rewards_; }
    engine::LabelTTF* getRunsLabel() const { return runs_; }

    void onEnter() override;
    void onExit() override;
    bool ccTouchBegan(engine::Touch*, engine::Event*) override { return true; }
    void keyBackClicked() override;

    engine::Size cellSizeForTable(engine::TableView*) override { return engine::Size(392, 160); }
    engine::TableViewCell* tableCellAtIndex(engine::TableView* table, ssize_t idx) override;
    ssize_t numberOfCellsInTableView(engine::TableView*) override;

private:
    bool initView(int mapId, int priority);
    int selectedBattle() const;

    int controlPriority_ = 0;
    engine::Node* content_ = nullptr;
    engine::LabelTTF* runs_ = nullptr;
    engine::LabelTTF* total_ = nullptr;
    engine::TableView* table_ = nullptr;
    engine::Node* rewards_ = nullptr;
    CommonUtils::ButtonNode* sweepButton_ = nullptr;
    bool fired_ = false;
    int mapId_ = 0;
    int selected_ = -1;
    int priority_ = 0;
};
