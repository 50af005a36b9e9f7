// The expedition window: four tabs, one per duration, each a table of the
// tab's slots (the server's, then locked slots that open at later account
// levels); a slot shows its name, nation, rewards, the general sent, a
// progress bar and a countdown, and a button that chooses a general, cancels
// or claims. The header shows how many generals can still be sent, opens the
// dispatch-limit explanation and refreshes the current tab.
//
// Names: the tabs "tab0".."tab3" and their dots "dot0".."dot3", "refresh",
// "dispatch", the frame's "back"; a slot cell "slot<i>" with its button
// "choose", "cancel" or "claim".
#pragma once

#include <functional>
#include <vector>

#include "engine/engine.h"
#include "model/CExpeditionConfig.h"
#include "shell/WindowFrame.h"
#include "widgets/CommonUtils.h"

class ExpeditionViewCell;

class ExpeditionRadioButton : public engine::Node {
public:
    static ExpeditionRadioButton* create(int tab, int priority, std::function<void(int)> callback);
    const char* getDescriptionClass() const override { return "ExpeditionRadioButton"; }
    void onEnter() override;
    void onExit() override;
    // Every tab button shows its plain look, then this one its selected look;
    // then the callback with the tab.
    void selected();
    void showSelected(bool on);
    bool isShownSelected() const { return selectedText_ && selectedText_->isVisible(); }

private:
    bool init(int tab, int priority, std::function<void(int)> callback);
    int tab_ = 0;
    engine::Sprite* arrow_ = nullptr;
    engine::Sprite* bar_ = nullptr;
    engine::Sprite* plainText_ = nullptr;
    engine::Sprite* selectedText_ = nullptr;
    std::function<void(int)> callback_;
};

class ExpeditionViewCell : public engine::TableViewCell {
public:
    static ExpeditionViewCell* create(int tab, int index, int priority, std::function<void()> finished);
    const char* getDescriptionClass() const override { return "ExpeditionViewCell"; }
    void onExit() override;

    // Shows a slot (a copy is kept, so that the page's list can change under it).
    void refreshItems(const _expeditionBattleInfo& slot, int tab, int index);
    // The countdown of a running slot.
    void update(float dt) override;

    void eventGeneralSelect(int nation);
    void eventGeneralUnselect();
    void eventGetReward();

    expedition::SlotState getState() const { return state_; }
    engine::LabelTTF* getTimeLabel() const { return timeLabel_; }
    engine::ProgressTimer* getBar() const { return bar_; }

private:
    bool init(int tab, int index, int priority, std::function<void()> finished);
    void setButton(const char* name, const std::string& caption, std::function<void()> action);
    void showRemaining(long remaining);

    engine::Node* inner_ = nullptr;
    engine::Node* buttonNode_ = nullptr;
    engine::LabelTTF* nameLabel_ = nullptr;
    engine::LabelTTF* timeLabel_ = nullptr;
    engine::ProgressTimer* bar_ = nullptr;
    _expeditionBattleInfo slot_;
    expedition::SlotState state_ = expedition::SlotState::Idle;
    int tab_ = 0;
    int index_ = 0;
    int priority_ = 0;
    bool updating_ = false;
    std::function<void()> finished_;
};

class ExpeditionViewTableViewPage : public engine::Node, public engine::TableViewDataSource {
public:
    static ExpeditionViewTableViewPage* create(int tab, int priority);
    const char* getDescriptionClass() const override { return "ExpeditionViewTableViewPage"; }
    void onEnter() override;
    void onExit() override;

    void expeditionInfoChange();
    const std::vector<_expeditionBattleInfo>& getSlots() const { return slots_; }
    engine::TableView* getTable() const { return table_; }

    engine::Size cellSizeForTable(engine::TableView*) override;
    engine::TableViewCell* tableCellAtIndex(engine::TableView* table, ssize_t idx) override;
    ssize_t numberOfCellsInTableView(engine::TableView*) override;

private:
    bool init(int tab, int priority);
    void buildList();
    int tab_ = 0;
    int priority_ = 0;
    engine::TableView* table_ = nullptr;
    std::vector<_expeditionBattleInfo> slots_;
};

class ExpeditionView : public WindowFrame {
public:
    // Window factory; the argument is not used.
    static engine::Layer* create(engine::Ref* argument, int priority);
    const char* getDescriptionClass() const override { return "ExpeditionView"; }
    bool ccTouchBegan(engine::Touch*, engine::Event*) override { return true; }
    void onEnter() override;
    void onExit() override;
    bool initWithUI() override;
    void windowGoBack() override;

    void switchToPage(int tab);
    void infoChange();
    void setHighlightStatus();
    void addGeneral();
    void postReset();

    int getTab() const { return tab_; }
    ExpeditionViewTableViewPage* getPage() const { return page_; }

private:
    bool init(int priority);
    void refreshDone();
    int controlPriority_ = 0;
    engine::Node* pages_ = nullptr;
    int tab_ = 0;
    engine::LabelBMFont* resetLabel_ = nullptr;
    ExpeditionViewTableViewPage* page_ = nullptr;
    engine::LabelBMFont* idleLabel_ = nullptr;
    engine::Sprite* dots_[expedition::kRowCount] = {};
};
