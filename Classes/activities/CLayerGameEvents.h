// The timed events window: on the left the running events as icons with a
// red dot while something can be claimed, on the right the selected event's
// dates, description and tasks, each with its rewards, progress and a claim
// button. A claim books the reward text the server sends and shows it (a
// general first with the new-general reveal); an event that is over leaves
// the column.
//
// Names: the frame's "back"; an event cell "event<id>" with its dot "dot"; a
// task cell "task<id>" with its button "claim".
#pragma once

#include <string>
#include <vector>

#include "engine/engine.h"
#include "shell/WindowFrame.h"
#include "widgets/CommonUtils.h"

// The event panel's period "%s月%s日%s--%s月%s日%s" of two "y/m/d/h" times,
// an hour read as two digits and ":00"; the format is given already looked up.
std::string eventPeriod(const std::string& format, const std::string& start, const std::string& end);
// The words shown for a claim's result; "" for a claim.
std::string claimMessage(int result);

class GameEventCell : public CommonUtils::ButtonNode {
public:
    // The event selected last, shared by every cell; it outlives the window.
    static int selectedEvent();
    static GameEventCell* create(int eventId, int priority);
    const char* getDescriptionClass() const override { return "GameEventCell"; }
    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    void selected(int eventId);
    bool dotShown() const { return dot_ && dot_->isVisible(); }

private:
    bool init(int eventId, int priority);
    int eventId_ = 0;
    bool dragged_ = false;
    engine::Vec2 start_;
    engine::Node* frame_ = nullptr;
    engine::Sprite* dot_ = nullptr;
};

class GameEventTableView : public engine::Layer, public engine::TableViewDataSource {
public:
    static GameEventTableView* create(int priority);
    const char* getDescriptionClass() const override { return "GameEventTableView"; }
    void onEnter() override;
    void onExit() override;
    void removeGameEvent(int eventId);
    const std::vector<int>& shownEvents() const { return events_; }

    engine::Size cellSizeForTable(engine::TableView*) override;
    engine::TableViewCell* tableCellAtIndex(engine::TableView* table, ssize_t idx) override;
    ssize_t numberOfCellsInTableView(engine::TableView*) override;

private:
    bool init(int priority);
    int controlPriority_ = 0;
    engine::TableView* table_ = nullptr;
    std::vector<int> events_;
};

class GameEventTaskCell : public CommonUtils::ButtonNode {
public:
    static GameEventTaskCell* create(int taskId, int priority);
    const char* getDescriptionClass() const override { return "GameEventTaskCell"; }
    void onEnter() override;
    void onExit() override;
    void stateChange(int taskId, int position);
    void postSelect();
    engine::LabelTTF* getProgressLabel() const { return progress_; }
    CommonUtils::ButtonNode* getClaimButton() const { return button_; }
    engine::Sprite* getObtainedMark() const { return mark_; }

private:
    bool init(int taskId, int priority);
    void initWithUI();
    void showRewardList(const std::string& loot);
    void callShowFinish(engine::Ref* closer);
    void afterGetNewGeneral();

    int taskId_ = 0;
    int position_ = -1;
    int priority_ = 0;
    bool dragged_ = false;
    engine::Vec2 start_;
    engine::LabelTTF* text_ = nullptr;
    engine::Node* rewards_ = nullptr;
    CommonUtils::ButtonNode* button_ = nullptr;
    engine::LabelTTF* progress_ = nullptr;
    engine::Sprite* mark_ = nullptr;
    engine::RefPtr<engine::CallFunc> closer_;
    int general_ = 0;
};

class CLayerGameEvents : public WindowFrame, public engine::TableViewDataSource {
public:
    // Window factory; the argument is not used.
    static CLayerGameEvents* create(engine::Ref* argument, int priority);
    const char* getDescriptionClass() const override { return "CLayerGameEvents"; }
    bool ccTouchBegan(engine::Touch*, engine::Event*) override { return true; }
    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;
    bool initWithUI() override;

    void loadTaskPanel(int eventId);
    void taskPanelUpDate(int eventId);
    void resetGameEvent();

    int getSelectedEvent() const { return event_; }
    const std::vector<int>& shownTasks() const { return tasks_; }
    GameEventTableView* getColumn() const { return column_; }
    engine::TableView* getTaskTable() const { return table_; }

    engine::Size cellSizeForTable(engine::TableView*) override;
    engine::TableViewCell* tableCellAtIndex(engine::TableView* table, ssize_t idx) override;
    ssize_t numberOfCellsInTableView(engine::TableView*) override;

private:
    bool init(int priority);
    engine::TableView* table_ = nullptr;
    GameEventTableView* column_ = nullptr;
    engine::Node* date_ = nullptr;
    engine::Node* description_ = nullptr;
    std::vector<int> tasks_;
    int event_ = 0;
    bool animateRows_ = false;
};
