// The stage list of one campaign map: a framed window with a normal and an
// elite tab, a horizontal strip of stage cells, the selected stage's boss
// and rewards, and the fight, sweep-once and sweep-ten buttons. Fight opens
// the legion choice, the sweep buttons the sweep window; lacking energy opens
// the energy purchase, an elite stage without runs the elite reset purchase.
//
// Back from a battle the list shows what the battle changed: the stage just
// cleared gets its medal, then the stage it opened its unlock, and that stage
// is selected. When the clear opened the next map, a list opened from the map
// list goes back there at once, so that the map list shows the new map open.
// The tab, the stage the opener named and who opened the list are kept under
// UILAYER_BATTLE_SELECT while the main scene is torn down for the battle.
#pragma once

#include <functional>
#include <vector>

#include "campaign/CampaignRules.h"
#include "campaign/CampaignWindows.h"
#include "engine/engine.h"
#include "shell/WindowFrame.h"
#include "widgets/CommonUtils.h"

struct BattleEnabledInfo;
class BattleClearAnimate;
class BattleEnergyNode;
class BattleRunCountNode;

class BattleSelectCell : public CommonUtils::ButtonNode {
public:
    static constexpr float kWidth = 242.f;
    static constexpr float kHeight = 286.f;
    // Horizontal travel after which a touch no longer taps.
    static constexpr float kSlideLimit = 5.f;

    // The argument: [map id, index, tab, entry code] as boxed integers.
    static BattleSelectCell* create(engine::Ref* argument, int priority);
    const char* getDescriptionClass() const override { return "BattleSelectCell"; }
    void onEnter() override;
    void onExit() override;
    bool ccTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void ccTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void ccTouchEnded(engine::Touch* touch, engine::Event* event) override;
    void ccTouchCancelled(engine::Touch* touch, engine::Event* event) override;

    int getBattleMapId() const { return mapId_; }
    int getBattleId() const { return battleId_; }
    int getCellIndex() const { return index_; }
    bool getIsLocked() const { return locked_; }
    bool getIsSelected() const { return selected_; }
    void setIsSelected(bool on) { selected_ = on; }
    bool getIsInMove() const { return inMove_; }
    int getTouchIndex() const { return priority_; }
    int getMedalStatus() const { return medal_; }

    // Shows or hides the selection frame.
    void setSelect(bool on);
    // A tap: a locked or selected cell does nothing; otherwise its frame
    // shows, every other cell hides its own ("BattleUnselectPost453") and
    // the window selects it ("_battle_select_panel_update").
    void select();
    void unselected(engine::Ref* battleId);
    void resetEliteRunInfo(engine::Ref* battleId);
    // The medal of the clear just booked pops in, then `done`.
    void clearAnimate(std::function<void()> done);
    // The cell unlocks and the unlock frames play, then `done`.
    void unlockedAnimate(std::function<void()> done);
    void hidelockedMask();

    engine::Node* getLockMask() const { return lockMask_; }
    engine::Node* getSelectionFrame() const { return frame_; }
    BattleClearAnimate* getMedal() const { return medalNode_; }
    BattleRunCountNode* getRunsBadge() const { return runsBadge_; }
    BattleEnergyNode* getEnergyBadge() const { return energyBadge_; }

private:
    bool initWith(int mapId, int index, int tab, int entryCode, int priority);
    void showRunsLeft();

    int mapId_ = 0;
    int battleId_ = -1;
    int index_ = 0;
    bool locked_ = true;
    bool selected_ = false;
    bool inMove_ = false;
    float touchStartX_ = 0.f;
    int medal_ = 0;
    std::function<void()> unlockDone_;
    engine::LabelTTF* nameLabel_ = nullptr;
    BattleEnabledInfo* record_ = nullptr;  // borrowed from the campaign progress
    int tab_ = 0;
    BattleEnergyNode* energyBadge_ = nullptr;
    BattleRunCountNode* runsBadge_ = nullptr;
    engine::Node* lockMask_ = nullptr;
    engine::Node* frame_ = nullptr;
    BattleClearAnimate* medalNode_ = nullptr;
};

class BattleSelectView : public WindowFrame, public engine::ScrollViewDelegate {
public:
    // The argument: [map id, tab, stage index, entry code, ...] as boxed
    // integers; the entry code is read as one byte, a fifth element is not
    // read. None without such a list.
    static engine::Layer* create(engine::Ref* argument, int priority);
    const char* getDescriptionClass() const override { return "BattleSelectView"; }
    bool initWithUI() override;
    void windowGoBack() override;
    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;
    bool ccTouchBegan(engine::Touch*, engine::Event*) override { return true; }

    // The battle at `index` of the map's normal (tab 0) or elite (tab 1)
    // list; -1 for a map without a row, another tab or an index outside.
    static int getBattleIdByIndexAndTab(int mapId, int index, int tab);
    // Energy for `count` runs of the battle.
    static bool isBattlePointEnough(int battleId, int count);

    // The index of the last open stage of the tab's list from its start (-1
    // when its first stage is closed).
    int getAutoLocation() const;
    // Scrolls the strip so that cell `index` is the third visible one.
    void resetContentOffset(int index);
    void showCellList();
    void showInfomation();
    // Plays the medal and unlock of every stage the last clear opened in the
    // tab's list; true when there was one.
    bool checkNewBattle();
    void fight();
    void sweep();
    void sweep10();
    // The VIP question naming `level`.
    void checkVipLevel(int level);
    void showNormalTab();
    void showEliteTab();
    void observeSelect(engine::Ref* index);
    void eliteCountChange(engine::Ref* battleId);

    int getMapId() const { return mapId_; }
    int getTab() const { return tab_; }
    int getSelectedIndex() const { return selectedIndex_; }
    int getInitialIndex() const { return initialIndex_; }
    int getEntryCode() const { return entryCode_; }
    int getSelectedBattle() const { return getBattleIdByIndexAndTab(mapId_, selectedIndex_, tab_); }
    bool getIsFired() const { return fired_; }
    void setIsFired(bool on) { fired_ = on; }
    const std::vector<BattleSelectCell*>& getCells() const { return cells_; }
    engine::ScrollView* getScrollView() const { return scrollView_; }
    engine::Sprite* getBossPortrait() const { return boss_; }
    engine::Sprite* getRewardCaption() const { return rewardCaption_; }
    engine::Node* getRewardNode() const { return rewardNode_; }
    engine::LabelBMFont* getSweepTenLabel() const { return sweepTenLabel_; }
    engine::Node* getTabMark(int tab) const { return tabMarks_[tab == 1 ? 1 : 0]; }

private:
    bool initWith(int mapId, int tab, int index, int entryCode, int priority);
    void sweepButton(int count);
    // Shows what a failed sweep check leads to.
    void showSweepRefusal(const campaign::SweepDecision& decision);
    const std::vector<int>& tabList() const;
    void showTabMark();
    void selectCell(int index);
    void playNewBattle(int index);

    int mapId_ = 0;
    int tab_ = campaign::BattleSelectTab_Normal;
    int selectedIndex_ = 0;
    engine::Sprite* boss_ = nullptr;
    engine::Sprite* rewardCaption_ = nullptr;
    engine::Node* rewardNode_ = nullptr;
    std::vector<BattleSelectCell*> cells_;
    engine::ScrollView* scrollView_ = nullptr;
    engine::Node* content_ = nullptr;
    int entryCode_ = 0;
    int initialIndex_ = 0;
    engine::LabelBMFont* sweepTenLabel_ = nullptr;
    bool fired_ = false;
    const CWindow* owner_ = nullptr;  // the window entry that shows it (compared only)
    bool leaving_ = false;
    engine::Node* tabMarks_[2] = {nullptr, nullptr};
    int controlPriority_ = 0;
    // The touch lock held while a medal and an unlock play.
    campaign::TouchHolds holds_;
};
