// The item-source popup: an item's card and name, how many the player owns
// (for a general fragment the progress towards the general), and the list of
// campaign battles that drop it, from the item row's drop list. Tapping an
// open battle replaces the popup by the stage-selection window on that
// battle; a battle not open yet gives a toast; an empty row does nothing.
#pragma once

#include <string>
#include <vector>

#include "base/Seam.h"
#include "engine/engine.h"

class CLayerGetItemBattleListCell : public engine::Node {
public:
    static constexpr float kRowWidth = 324.f;
    static constexpr float kRowHeight = 94.f;

    static CLayerGetItemBattleListCell* create();
    const char* getDescriptionClass() const override { return "CLayerGetItemBattleListCell"; }
    // Fills the row with the chapter's and the battle's names, the boss icon
    // and, for an elite battle, the elite mark and today's bought resets.
    void decorative(int chapterId, int battleId);

    engine::LabelTTF* getChapterLabel() const { return chapter_; }
    engine::LabelTTF* getBattleLabel() const { return battle_; }
    engine::LabelTTF* getEliteMark() const { return eliteMark_; }
    engine::LabelTTF* getEliteCounter() const { return eliteCounter_; }
    engine::Sprite* getBossIcon() const { return boss_; }

private:
    bool initWithUI();

    engine::Sprite* boss_ = nullptr;
    engine::LabelTTF* chapter_ = nullptr;
    engine::LabelTTF* battle_ = nullptr;
    engine::LabelTTF* eliteMark_ = nullptr;
    engine::LabelTTF* eliteCounter_ = nullptr;
};

class CLayerGetItemBattleList : public engine::Layer,
                                public engine::TableViewDataSource,
                                public engine::TableViewDelegate {
public:
    static constexpr float kViewWidth = 337.f;
    static constexpr float kViewHeight = 304.f;

    static CLayerGetItemBattleList* create(int touchPriority, int itemId);
    const char* getDescriptionClass() const override { return "CLayerGetItemBattleList"; }
    void onEnter() override;

    // The drop list of an item row ("chapter#battle" entries joined by ',';
    // "0" or "" none), from the equipment row for types 0 to 9; empty without a row.
    static std::string dropListOf(int itemId);
    // Where the list reads it (a seam, base/Seam.h; `dropListOf` by default).
    static hollin::Seam<std::string(int itemId)>& dropList();

    ssize_t numberOfCellsInTableView(engine::TableView*) override;
    engine::Size cellSizeForTable(engine::TableView*) override;
    engine::TableViewCell* tableCellAtIndex(engine::TableView* table, ssize_t idx) override;
    void tableCellTouched(engine::TableView* table, engine::TableViewCell* cell) override;

    // The entries in table order (the drop list reversed).
    const std::vector<std::string>& getEntries() const { return entries_; }
    engine::TableView* getTable() const { return table_; }

private:
    bool initWith(int touchPriority, int itemId);

    int priority_ = 0;
    int itemId_ = 0;
    std::vector<std::string> entries_;
    engine::TableView* table_ = nullptr;
};

class CLayerGetItemBattleGuide : public engine::Layer {
public:
    // The argument must be an integer object holding the item id; otherwise
    // no window is made.
    static engine::Layer* create(engine::Ref* argument, int priority);
    const char* getDescriptionClass() const override { return "CLayerGetItemBattleGuide"; }
    bool ccTouchBegan(engine::Touch*, engine::Event*) override { return true; }

    void close();

    int getItemId() const { return itemId_; }
    engine::Node* getContainer() const { return container_; }
    engine::Sprite* getPanel() const { return panel_; }
    CLayerGetItemBattleList* getList() const { return list_; }
    engine::LabelTTF* getNameLabel() const { return name_; }
    // The owned text: "owned/needed" for a fragment, the count otherwise.
    engine::LabelBMFont* getCountLabel() const { return count_; }
    // The fragment bar; none for other items.
    engine::ProgressTimer* getFragmentBar() const { return bar_; }
    engine::Node* getCloseButton() const { return close_; }

private:
    bool initWith(int itemId, int priority);
    void initWithUI();
    void showBattleSelectButton();
    engine::Vec2 onPanel(float x, float y) const;

    int priority_ = 0;
    int buttonPriority_ = 0;
    int itemId_ = 0;
    engine::Node* container_ = nullptr;
    engine::Sprite* panel_ = nullptr;
    CLayerGetItemBattleList* list_ = nullptr;
    engine::LabelTTF* name_ = nullptr;
    engine::LabelBMFont* count_ = nullptr;
    engine::ProgressTimer* bar_ = nullptr;
    engine::Node* close_ = nullptr;
};
