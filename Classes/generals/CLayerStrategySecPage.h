// The strategy and counselor page: the loadout battles draw their strategy
// cards from. It shows the current counselor, his exclusive strategy and the
// four slots his item value opens (each admitting one kind of strategy or
// any), lets the player choose another counselor ("user/ChangeStaff") or put
// an owned strategy into an open slot ("user/EditStaff"), and redraws itself
// once the player model has booked the answer. A refusal changes nothing.
#pragma once

#include <string>
#include <vector>

#include "base/GameListener.h"
#include "engine/engine.h"
#include "widgets/CommonUtils.h"

enum STRATEGY_PAGE_SHOW_INDEX : int {
    STRATEGY_PAGE_LOADOUT = 0,        // the loadout, reloaded from the model
    STRATEGY_PAGE_COUNSELOR = 1,      // the counselor choice
    STRATEGY_PAGE_STRATEGY = 2,       // the strategy choice of the selected slot
    STRATEGY_PAGE_LOADOUT_AGAIN = 3,  // the loadout without reloading
};

namespace strategypage {

constexpr int kClosedSlot = -1;
constexpr int kAnyKind = 0;

// True when a slot of that restriction takes the strategy item: any strategy
// for 0, those of that display type for 1 to 5, none for a closed slot.
bool admits(int restriction, int strategyItem);
// The items that the restriction admits, in their order.
std::vector<int> admitted(const std::vector<int>& items, int restriction);
// The owned strategy items, oldest first (same time: higher id first).
std::vector<int> ownedStrategies();
// The owned counselor items in ascending id order.
std::vector<int> ownedCounselors();
// The label of a restriction ("无限制:" ... "强制:"), "" outside 0 to 5.
std::string restrictionLabel(int restriction);
// The kind name of a display type ("换牌类" ... "强制牌型类"), "" otherwise.
std::string kindName(int displayType);
// The name shown in an open slot of that restriction ("任意类" for 0).
std::string slotKindName(int restriction);

}  // namespace strategypage

// A tappable item icon of the page. Its callback runs on a release inside the
// frame picture unless the finger travelled more than 10 units sideways; it
// shows its cover exactly when the item picked (the message it follows)
// is its own.
class CLayerLoadoutAvatar : public engine::Layer, public GameListener {
public:
    static constexpr float kMoveTolerance = 10.f;

    void setCoverEnable(bool on);
    bool isCoverEnabled() const;
    int getItemId() const { return itemId_; }
    engine::Sprite* getFrame() const { return frame_; }

    void onEnter() override;
    void onExit() override;
    void handleMessage(int id, std::string payload) override;
    bool ccTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void ccTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void ccTouchEnded(engine::Touch* touch, engine::Event* event) override;

protected:
    bool initWith(int itemId, int touchPriority, bool selected, engine::CallFunc* callback, int message,
                  bool counselor);

    int itemId_ = 0;
    int message_ = 0;
    bool selected_ = false;
    bool moved_ = false;
    engine::RefPtr<engine::CallFunc> callback_;
    engine::Sprite* frame_ = nullptr;
    engine::Sprite* cover_ = nullptr;
};

class CLayerStrategyAvatar : public CLayerLoadoutAvatar {
public:
    static CLayerStrategyAvatar* create(int itemId, int touchPriority, bool selected, engine::CallFunc* callback);
    const char* getDescriptionClass() const override { return "CLayerStrategyAvatar"; }
};

class CLayerCounselorAvatar : public CLayerLoadoutAvatar {
public:
    static CLayerCounselorAvatar* create(int itemId, int touchPriority, bool selected, engine::CallFunc* callback);
    const char* getDescriptionClass() const override { return "CLayerCounselorAvatar"; }
};

// The detail card of one strategy; closes itself on "closeStratDetailWindow".
class CLayerStratDetailWindow : public engine::Layer {
public:
    static constexpr const char* kCloseNotification = "closeStratDetailWindow";

    static CLayerStratDetailWindow* create(int itemId);
    const char* getDescriptionClass() const override { return "CLayerStratDetailWindow"; }
    void close();
    void onEnter() override;
    void onExit() override;

    int getItemId() const { return itemId_; }

private:
    bool initWith(int itemId);
    int itemId_ = 0;
};

// The horizontal list of the strategies a slot admits.
class CLayerStrategyListSelect : public engine::Layer,
                                 public engine::TableViewDataSource,
                                 public engine::TableViewDelegate {
public:
    static constexpr int kHandlerPriority = -100001;

    static CLayerStrategyListSelect* create();
    const char* getDescriptionClass() const override { return "CLayerStrategyListSelect"; }
    void openListShow(std::vector<int>& items, int restriction, int pickedId, int touchPriority);
    void click_strategy(int index);

    void onEnter() override;
    void onExit() override;
    bool ccTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void ccTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void ccTouchEnded(engine::Touch* touch, engine::Event* event) override;

    ssize_t numberOfCellsInTableView(engine::TableView*) override;
    engine::Size cellSizeForTable(engine::TableView*) override;
    engine::TableViewCell* tableCellAtIndex(engine::TableView* table, ssize_t idx) override;

    const std::vector<int>& getItems() const { return items_; }
    int getPickedId() const { return picked_; }
    engine::TableView* getTable() const { return table_; }
    CLayerStratDetailWindow* getDetailWindow() const { return detail_.get(); }

private:
    void openDetail(int itemId, const engine::Vec2& fromCentre);
    void closeDetail();

    std::vector<int> items_;
    int restriction_ = 0;
    int picked_ = 0;
    int priority_ = 0;
    engine::TableView* table_ = nullptr;
    engine::RefPtr<CLayerStratDetailWindow> detail_;
};

class CLayerStrategySecPage : public engine::Layer, public engine::ScrollViewDelegate, public GameListener {
public:
    // Window factory; the argument is not used.
    static engine::Layer* create(engine::Ref* argument, int priority);
    const char* getDescriptionClass() const override { return "CLayerStrategySecPage"; }

    void pageShowSwith(STRATEGY_PAGE_SHOW_INDEX index);
    void button_End(int slot);
    void yesAction();
    void noAction();
    void changeAction();
    void pageBack();
    void counselorPicked(int counselor);
    void counselorDetailShow(int counselor);

    void onEnter() override;
    void onExit() override;
    void handleMessage(int id, std::string payload) override;
    bool ccTouchBegan(engine::Touch*, engine::Event*) override { return true; }

    int getShownIndex() const { return shown_; }
    int getCounselor() const { return counselor_; }
    int getPickedCounselor() const { return pickedCounselor_; }
    int getSelectedSlot() const { return selectedSlot_; }
    int getPickedStrategy() const { return pickedStrategy_; }
    const std::vector<int>& getSlots() const { return slots_; }
    const std::vector<int>& getRestrictions() const { return restrictions_; }
    const std::vector<int>& getOwnedStrategies() const { return strategies_; }
    const std::vector<int>& getOwnedCounselors() const { return counselors_; }
    bool isChangeAllowed() const { return changeAllowed_; }
    bool isConfirmEnabled() const { return confirmEnabled_; }
    bool isCancelShown() const { return cancelShown_; }
    bool isConfirmShown() const;
    engine::Node* getSlotButton(int slot) const;
    engine::Node* getChangeButton() const { return change_; }
    engine::Node* getConfirmButton() const { return confirm_; }
    engine::Node* getCancelButton() const { return cancel_; }
    engine::Node* getBackButton() const { return back_; }
    engine::Node* getContainer(int i) const { return containers_[i]; }
    CLayerStrategyListSelect* getList() const { return list_; }

private:
    bool initWith(int priority);
    void reloadData();
    void buildLayout();
    void drawLoadout();
    void drawExclusivePanel();
    void drawStrategyChoice();
    void drawCounselorChoice();
    void drawPortrait(int counselor);
    void emptyContainers(int from);
    void setControls(bool confirmShown, bool confirmEnabled, bool cancelShown);
    void setChange(bool allowed);

    int priority_ = 0;
    int controlPriority_ = 0;
    int counselor_ = 0;
    int special_ = 0;
    std::vector<int> slots_;
    std::vector<int> restrictions_;
    std::vector<int> strategies_;
    std::vector<int> counselors_;
    int pickedCounselor_ = 0;
    int selectedSlot_ = -1;
    int pickedStrategy_ = 0;
    int shown_ = 0;
    bool changeAllowed_ = true;
    bool confirmEnabled_ = false;
    bool cancelShown_ = false;
    engine::Node* centre_ = nullptr;
    engine::Node* containers_[3] = {nullptr, nullptr, nullptr};
    engine::Node* portrait_ = nullptr;
    engine::Node* highlight_ = nullptr;
    engine::Node* exclusiveIcon_ = nullptr;
    engine::Node* slotButtons_[4] = {nullptr, nullptr, nullptr, nullptr};
    CommonUtils::ButtonNode* change_ = nullptr;
    CommonUtils::ButtonNode* confirm_ = nullptr;
    CommonUtils::ButtonNode* cancel_ = nullptr;
    engine::Node* back_ = nullptr;
    CLayerStrategyListSelect* list_ = nullptr;
};
