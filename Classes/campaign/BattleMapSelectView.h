// The campaign map list: a horizontal table of the maps, scrolled so that the
// first map with a stage not cleared is the third one in view. An open map
// opens its stage list on the first stage not cleared; a closed map is grey.
// Back from a stage list whose last clear opened the next map, that map's
// cell plays its unlock.
#pragma once

#include "campaign/CampaignWindows.h"
#include "engine/engine.h"
#include "widgets/CommonUtils.h"

class BattleMapSelectCell : public CommonUtils::ButtonNode {
public:
    static constexpr float kWidth = 185.f;
    static constexpr float kHeight = 465.f;
    static constexpr float kSlideLimit = 5.f;
    static constexpr float kUnlockFade = 0.96f;
    static constexpr float kTitleFade = 0.6f;

    static BattleMapSelectCell* create(int priority);
    const char* getDescriptionClass() const override { return "BattleMapSelectCell"; }
    void onExit() override;
    bool ccTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void ccTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void ccTouchEnded(engine::Touch* touch, engine::Event* event) override;
    void ccTouchCancelled(engine::Touch* touch, engine::Event* event) override;

    // Shows the map of table row `index`.
    void decorate(int index);
    // The map opened: the closed look fades out and the title fades in,
    // with touches blocked meanwhile.
    void playUnlockedAnimate();
    void unlocked();
    // "BattleMapSelectPost453" with the cell index.
    void postSelect();

    int getBattleId() const { return mapId_; }
    int getCellIndex() const { return index_; }
    bool getIsLocked() const { return locked_; }
    bool getIsInMove() const { return inMove_; }
    int getTouchIndex() const { return priority_; }
    engine::Sprite* getMapPicture() const { return picture_; }
    engine::Sprite* getTitle() const { return title_; }

private:
    bool initWith(int priority);

    int mapId_ = 0;
    int index_ = -1;
    bool locked_ = true;
    bool inMove_ = false;
    float touchStartX_ = 0.f;
    engine::Scale9Sprite* background_ = nullptr;
    engine::Sprite* picture_ = nullptr;
    engine::Sprite* title_ = nullptr;
    campaign::TouchHolds holds_;
};

class BattleMapSelectView : public engine::Layer, public engine::TableViewDataSource {
public:
    static constexpr float kCellWidth = 175.f;
    static constexpr float kCellHeight = 450.f;
    // The map cell's tag inside its table cell.
    static constexpr int kCellTag = 435;

    // The window factory (the argument is not read).
    static engine::Layer* create(engine::Ref* argument, int priority);
    const char* getDescriptionClass() const override { return "BattleMapSelectView"; }
    void onEnter() override;
    void onExit() override;
    bool ccTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void ccTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void ccTouchEnded(engine::Touch* touch, engine::Event* event) override;
    void ccTouchCancelled(engine::Touch* touch, engine::Event* event) override;
    // Back from a stage list: [boxed true, boxed map id] plays that map's unlock.
    void upDateNode(engine::Ref* argument) override;

    engine::Size cellSizeForTable(engine::TableView* table) override;
    engine::TableViewCell* tableCellAtIndex(engine::TableView* table, ssize_t idx) override;
    ssize_t numberOfCellsInTableView(engine::TableView* table) override;

    // The id of the index-th map in ascending id order; -1 for an index
    // outside.
    static int getBattleMapIdByIndex(int index);
    static bool isCellLocked(int mapId);
    // A map cell was tapped: its stage list opens.
    void observeSelect(engine::Ref* index);

    int getTouchIndex() const { return priority_; }
    engine::TableView* getTable() const { return table_; }
    BattleMapSelectCell* getCell(int index) const;

private:
    bool initWith(int priority);

    int priority_ = 0;
    int controlPriority_ = 0;
    engine::Node* content_ = nullptr;
    engine::TableView* table_ = nullptr;
    bool tableTouch_ = false;
};
