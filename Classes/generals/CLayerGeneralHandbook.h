// The general handbook: the generals the player owns and those he collects
// fragments for, as tall cards with a fragment bar, filtered and sorted like
// the general selector. An owned general opens his detail window; one with
// enough fragments is summoned after a question through the item exchange
// and then revealed; one with too few opens the item-source popup of his
// fragment. While a summon is under way the handbook takes no touches; every
// answer gives them back (a general gained after the reveal, a refusal, an
// exchange that gained no general).
#pragma once

#include <string>
#include <vector>

#include "base/GameListener.h"
#include "engine/engine.h"

// One entry of the handbook list.
struct HandbookEntry {
    enum Kind { Owned = 0, Summonable = 1, Collecting = 2 };
    int generalId = 0;
    int kind = Owned;
    int fragmentItem = 0;  // fragment generals only
    int held = 0;
    int needed = 0;
};

// The transparent cover over a reveal: swallows every touch; the first touch
// 0.25 s or more after its creation runs the callback and removes the cover.
class CLayerCoverHandbook : public engine::LayerColor {
public:
    static constexpr int kCoverPriority = -2147483645;  // 0x80000003
    static constexpr float kArmDelay = 0.25f;

    static CLayerCoverHandbook* create(int touchPriority, engine::CallFunc* callback);
    const char* getDescriptionClass() const override { return "CLayerCoverHandbook"; }
    void onEnter() override;
    void onExit() override;
    bool ccTouchBegan(engine::Touch* touch, engine::Event* event) override;

    bool isArmed() const { return armed_; }

private:
    bool initWith(int touchPriority, engine::CallFunc* callback);

    engine::RefPtr<engine::CallFunc> callback_;
    bool armed_ = false;
    bool fired_ = false;
};

// A tall card of the list: the general's card (grey unless owned), his name
// and card colour, the fragment bar with its text, and the red dot.
class HandbookGeneralCell : public engine::Layer {
public:
    static constexpr float kWidth = 158.f;
    static constexpr float kHeight = 420.f;
    static constexpr float kMoveTolerance = 5.f;

    // The cell answers touches at touchPriority - 1; a tap runs the callback
    // with an engine integer holding the index.
    static HandbookGeneralCell* create(int index, int touchPriority, engine::CallFuncO* callback);
    const char* getDescriptionClass() const override { return "HandbookGeneralCell"; }
    void setGeneral(int generalId, int kind);

    // The bar's text and percentage of an entry: an owned general's fragments
    // towards his next rarity ("held/--" and full at the top rarity),
    // "可召唤" and full for a summonable one, held towards the summon for a
    // collecting one. A need of 0 or less shows a full bar.
    static void progressOf(const HandbookEntry& entry, std::string& text, float& percent);

    void onEnter() override;
    void onExit() override;
    bool ccTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void ccTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void ccTouchEnded(engine::Touch* touch, engine::Event* event) override;

    int getIndex() const { return index_; }
    int getGeneralId() const { return generalId_; }
    int getKind() const { return kind_; }
    engine::Node* getBackground() const { return background_; }
    engine::Sprite* getRedDot() const { return redDot_; }
    engine::ProgressTimer* getBar() const { return bar_; }
    engine::LabelTTF* getProgressLabel() const { return progress_; }
    engine::Node* getGlow() const { return glow_; }

private:
    bool initWith(int index, int touchPriority, engine::CallFuncO* callback);
    bool touchInside(engine::Touch* touch) const;

    int index_ = 0;
    int generalId_ = 0;
    int kind_ = 0;
    engine::RefPtr<engine::CallFuncO> callback_;
    bool moved_ = false;
    engine::Node* container_ = nullptr;
    engine::Sprite* background_ = nullptr;
    engine::Sprite* redDot_ = nullptr;
    engine::ProgressTimer* bar_ = nullptr;
    engine::LabelTTF* progress_ = nullptr;
    engine::Node* glow_ = nullptr;
};

class CLayerGeneralHandbookListSel : public engine::Layer,
                                     public engine::TableViewDataSource,
                                     public engine::TableViewDelegate,
                                     public GameListener {
public:
    static constexpr float kViewWidth = 770.f;
    static constexpr float kViewHeight = 470.f;
    static constexpr float kCellWidth = 174.f;

    static CLayerGeneralHandbookListSel* create(int troopFilter, int colourFilter, int sortKey, int touchPriority);
    const char* getDescriptionClass() const override { return "CLayerGeneralHandbookListSel"; }

    // The entries: summonable generals, then owned ones, then those being
    // collected; each group filtered, only the owned group sorted by the key.
    static std::vector<HandbookEntry> collectEntries(int troopFilter, int colourFilter, int sortKey);
    void dataInfoInit();

    void onEnter() override;
    void onExit() override;
    void handleMessage(int, std::string) override {}
    bool ccTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void ccTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void ccTouchEnded(engine::Touch* touch, engine::Event* event) override;

    ssize_t numberOfCellsInTableView(engine::TableView*) override;
    engine::Size cellSizeForTable(engine::TableView*) override;
    engine::TableViewCell* tableCellAtIndex(engine::TableView* table, ssize_t idx) override;

    // A cell's tap (the object is an engine integer holding the index).
    void entryTapped(engine::Ref* index);
    // The question's OK: sends the summon and takes the handbook's touch.
    void waitForExchangeResult();

    const std::vector<HandbookEntry>& getEntries() const { return entries_; }
    engine::TableView* getTable() const { return table_; }
    int getChosenGeneral() const { return chosen_; }

private:
    bool initWith(int troopFilter, int colourFilter, int sortKey, int touchPriority);

    int troopFilter_ = 0;
    int colourFilter_ = 0;
    int sortKey_ = 0;
    int priority_ = 0;
    std::vector<HandbookEntry> entries_;
    int chosen_ = 0;
    engine::TableView* table_ = nullptr;
    bool ready_ = false;
};

class CLayerGeneralHandbook : public engine::Layer, public GameListener {
public:
    static constexpr int kRevealPriority = -2147473645;
    static constexpr int kRevealZ = 2147483646;
    static constexpr float kTouchBackDelay = 0.2f;

    // Window factory; the argument is not used.
    static engine::Layer* create(engine::Ref* argument, int priority);
    const char* getDescriptionClass() const override { return "CLayerGeneralHandbook"; }

    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;
    void handleMessage(int id, std::string payload) override;
    bool ccTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void ccTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void ccTouchEnded(engine::Touch* touch, engine::Event* event) override;

    // Replaces the list by one with the current filters and sort.
    void initWithArmy();
    void setTouchEnable(bool on);
    // The reveal's done callback: keeps its closer.
    void callShowFinish(engine::Ref* closer);
    // The cover's first armed touch: closes the reveal and opens the new
    // general's detail window; touch comes back 0.2 s later.
    void afterGetNewGeneral();
    void resetTouchStatus() { setTouchEnable(true); }
    // The back button.
    void exit();
    // A choice of the filter and sort windows (index into the choice tables).
    void chooseTroop(int index);
    void chooseColour(int index);
    void chooseSort(int index);

    bool isTouchEnable() const { return touchEnabled_; }
    int getTroopFilter() const { return troopFilter_; }
    int getColourFilter() const { return colourFilter_; }
    int getSortKey() const { return sortKey_; }
    int getSummonedGeneral() const { return summoned_; }
    CLayerGeneralHandbookListSel* getList() const { return list_; }
    engine::Node* getBackButton() const { return back_; }

private:
    bool initWith(int priority);
    void buildLayout();
    void openChoiceWindow(int which);
    void revealGeneral(int generalId);

    int priority_ = 0;
    int troopFilter_ = 0;
    int colourFilter_ = 0;
    int sortKey_ = 2;
    bool touchEnabled_ = true;
    bool listClaimed_ = false;
    bool awaitingSummon_ = false;
    int summoned_ = 0;
    engine::RefPtr<engine::CallFunc> closer_;
    CLayerGeneralHandbookListSel* list_ = nullptr;
    engine::Node* back_ = nullptr;
    engine::Sprite* captions_[3] = {nullptr, nullptr, nullptr};
    engine::Node* container_ = nullptr;
};
