// The general selector: the player's generals as tall cards, narrowed by
// troop type and card colour and ordered by one of four keys, from which the
// player picks the general of one legion position. The choice goes to the
// legion editor as game event 10012 ("position#general"). The filters and the
// sort keys are also those of the general handbook.
#pragma once

#include <string>
#include <vector>

#include "base/GameListener.h"
#include "engine/engine.h"
#include "generals/GeneralListOrder.h"
#include "generals/LegionGeneralCell.h"
#include "shell/WindowManager.h"

// The selector's list of generals.
class CLayerLegionGeneralList : public LegionCardTable {
public:
    static constexpr float kWidth = 770.f;

    // The flags parallel the ids (only their count matters); `position` is
    // the position's number in decimal. Cells take touches at `priority` - 2,
    // the forwarding at `priority` - 202.
    static CLayerLegionGeneralList* create(const std::vector<int>& ids, const std::vector<int>& flags,
                                           const std::string& position, int priority);
    const char* getDescriptionClass() const override { return "CLayerLegionGeneralList"; }

    void onEnter() override;
    bool ccTouchBegan(engine::Touch* touch, engine::Event* event) override;
    ssize_t numberOfCellsInTableView(engine::TableView*) override;
    engine::TableViewCell* tableCellAtIndex(engine::TableView* table, ssize_t idx) override;

    // A cell's change button (or an empty cell) was tapped.
    void choose(engine::Ref* index);

    const std::vector<int>& getIds() const { return ids_; }
    int getCurrentGeneral() const { return current_; }

private:
    bool initWith(const std::vector<int>& ids, const std::vector<int>& flags, const std::string& position,
                  int priority);

    std::vector<int> ids_;
    std::vector<int> flags_;
    int position_ = 0;
    int current_ = 0;
    int priority_ = 0;
    bool ready_ = false;
};

class CLayerGeneralSelector : public engine::Layer, public GameListener {
public:
    // Window factory: the argument is an array [position, requirement] of
    // engine integers; anything else builds nothing.
    static engine::Layer* create(engine::Ref* argument, int priority);
    const char* getDescriptionClass() const override { return "CLayerGeneralSelector"; }

    void handleMessage(int id, std::string payload) override;
    void onEnter() override;
    void onExit() override;
    bool ccTouchBegan(engine::Touch*, engine::Event*) override { return true; }

    // The option windows' answers (choice 0-based).
    void sortChanged(int choice);
    void troopFilterChanged(int choice);
    void colourFilterChanged(int choice);
    void close();

    int getPosition() const { return position_; }
    int getTroopFilter() const { return troopFilter_; }
    int getColourFilter() const { return colourFilter_; }
    int getSortKey() const { return sortKey_; }
    CLayerLegionGeneralList* getList() const { return list_; }

private:
    bool initWith(int position, int priority);
    void refill();
    void resort();
    void openOptions(const WindowFactory& factory, void (CLayerGeneralSelector::*answer)(int), const char* title,
                     const char* button, const char* pressed);

    int priority_ = 0;
    int position_ = 0;
    int troopFilter_ = 0;
    int colourFilter_ = 0;
    int sortKey_ = generallist::kSortByTime;
    int nation_ = 0;  // kept at 0, not used
    std::vector<int> matching_;
    std::vector<int> others_;
    engine::Node* container_ = nullptr;
    engine::Sprite* troopCaption_ = nullptr;
    engine::Sprite* colourCaption_ = nullptr;
    engine::Sprite* sortCaption_ = nullptr;
    CLayerLegionGeneralList* list_ = nullptr;
};
