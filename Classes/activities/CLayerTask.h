// The task board: the daily tasks (tab 0) or the main tasks, titled as
// achievements (tab 1), one panel each with its name, text, icon, rewards and
// progress, and a button that claims a finished task or goes where the task
// is done. A claim books the row's loot and shows the received-items popup
// (and the level-up window after it when the claim raised the level).
//
// Names: "close"; a panel "task<id>" with its button "claim" or "go".
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/engine.h"
#include "model/TaskManager.h"
#include "shell/WindowManager.h"
#include "widgets/CommonUtils.h"

struct BattleEnabledInfo;

// Where a task's "go" button leads.
enum class TaskGo {
    None,
    Battle,         // the battle of the info, in its map
    EliteBattle,    // the elite battle of the info
    NewOpenBattle,  // the first battle not cleared
    NewOpenElite,   // the first elite battle not cleared
    Recruit,
    Friends,
    Legion,
    Arena,
    VipPage,
    WeekBattle,
    EventPage,
    Challenge,
    GoldMint,
};
struct TaskGoTarget {
    TaskGo go = TaskGo::None;
    int unlockRow = 0;  // the feature-unlock row the account level must reach; 0 none
};
TaskGoTarget mainTaskGo(int type);
TaskGoTarget dailyTaskGo(int type);

// The windows of features whose screens live elsewhere; an empty factory
// leaves the "go" button without effect (logged).
struct TaskGoWindows {
    WindowFactory weekBattle;  // argument: the weekday's battle set id (boxed)
    WindowFactory eventPage;
    WindowFactory challengePage;
    WindowFactory arenaPage;
    static TaskGoWindows& get();
};

// A loot text's entries (item id, count); entries without both numbers are skipped.
std::vector<std::pair<int, int>> taskLoot(const std::string& loot);

class TaskCell : public CommonUtils::ButtonNode {
public:
    static TaskCell* create(const BaseTaskInfo* record, bool main, int priority);
    const char* getDescriptionClass() const override { return "TaskCell"; }

    void decorate(const BaseTaskInfo* record);
    bool isCommplete() const;
    void postSelect();
    void postGuide();
    engine::LabelTTF* getProgressLabel() const { return progress_; }
    CommonUtils::ButtonNode* getButton() const { return button_; }
    engine::Node* getIcon() const { return icon_; }
    engine::Node* getLoot() const { return loot_; }

private:
    bool init(const BaseTaskInfo* record, bool main, int priority);
    void initWithUI();
    void setButton(const char* name, const std::string& normal, const std::string& pressed, const std::string& caption,
                   std::function<void()> action);
    void completePanel();
    void unCompletePanel();
    void showRewardList(const std::string& loot);
    void gotoBattle(const BattleEnabledInfo* battle, bool elite);
    void openFeature(TaskGoTarget target);

    bool main_ = false;
    int priority_ = 0;
    int taskId_ = 0;
    int type_ = 0;
    std::string info_;
    std::string name_;
    std::string lootText_;
    engine::Node* icon_ = nullptr;
    engine::Node* loot_ = nullptr;
    engine::Node* buttonNode_ = nullptr;
    CommonUtils::ButtonNode* button_ = nullptr;
    engine::LabelTTF* nameLabel_ = nullptr;
    engine::LabelTTF* textLabel_ = nullptr;
    engine::LabelTTF* progress_ = nullptr;
};

class CLayerTask : public engine::Layer, public engine::TableViewDataSource, public engine::TableViewDelegate {
public:
    // Window factory; the argument is the tab (a boxed integer, 0 daily, 1 main).
    static engine::Layer* create(engine::Ref* argument, int priority);
    const char* getDescriptionClass() const override { return "CLayerTask"; }
    bool ccTouchBegan(engine::Touch*, engine::Event*) override { return true; }
    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;
    // Back on top after a window it opened: a push poll, then the list again.
    void upDateNode(engine::Ref* argument) override;

    void resetTaskListView();
    void changeSelectedTab(int tab);
    void close();

    int getTab() const { return tab_; }
    const std::vector<BaseTaskInfo*>& shownTasks() const { return tab_ == 1 ? main_ : daily_; }
    engine::TableView* getTable() const { return table_; }

    engine::Size cellSizeForTable(engine::TableView*) override;
    engine::TableViewCell* tableCellAtIndex(engine::TableView* table, ssize_t idx) override;
    ssize_t numberOfCellsInTableView(engine::TableView*) override;

private:
    bool init(engine::Ref* argument, int priority);
    void fillLists();
    int priority_ = 0;
    int controlPriority_ = 0;
    int tab_ = 0;
    engine::Node* container_ = nullptr;
    engine::Sprite* title_ = nullptr;
    engine::TableView* table_ = nullptr;
    std::vector<BaseTaskInfo*> main_;
    std::vector<BaseTaskInfo*> daily_;
    unsigned clockObservers_[2] = {0, 0};
};
