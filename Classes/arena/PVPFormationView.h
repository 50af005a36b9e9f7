// The arena team editors: PVPFormationDefView edits and saves the defence
// team; PVPFormationATKView edits and saves the attack team and starts the
// fight against the opponent chosen on the arena page. Both show five general
// and five poker-skill positions of the edited team, its cost and power, a
// two-tab list of the player's generals and poker skills, an automatic
// arrangement, a confirm and a back button. Picking and removing act directly
// on the focused team of the arena model; the views redraw from the team's
// notifications. Back restores the team as it was on entry.
#pragma once

#include <string>
#include <vector>

#include "engine/engine.h"

class PvPTeam;

namespace engine {
class LabelBMFont;
class ScrollView;
}  // namespace engine

enum PVPFormationViewTab : int {
    PVPFormationViewTab_Generals = 0,
    PVPFormationViewTab_PokerSkills = 1,
};

// One pickable general or poker skill. A hold of 0.3 s shows its information
// box, a drag over 10 points cancels the hold and the pick.
class PVPFormationCell : public engine::Node, public engine::TargetedTouchDelegate {
public:
    static constexpr float kHoldSeconds = 0.3f;
    static constexpr float kDragLimit = 10.f;

    void onEnter() override;
    void onExit() override;
    bool ccTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void ccTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void ccTouchEnded(engine::Touch* touch, engine::Event* event) override;
    void ccTouchCancelled(engine::Touch* touch, engine::Event* event) override;

    virtual void postSelected() = 0;
    // Shows the check mark while the id is in the edited team.
    virtual void resetSelected() = 0;
    virtual void infoAlert(float) = 0;
    virtual void closeInfo() = 0;
    void setSelected(bool on);
    bool isSelected() const;
    bool isInfoShown() const { return infoShown_; }
    int getItemId() const { return id_; }

protected:
    bool initCell(int id, int priority, engine::Node* avatar, const char* observed);
    bool inside(engine::Touch* touch) const;
    int id_ = 0;
    int priority_ = 0;
    std::string observed_;
    engine::Sprite* check_ = nullptr;
    engine::Node* content_ = nullptr;
    bool moved_ = false;
    bool infoShown_ = false;
    bool tracking_ = false;
    float startX_ = 0.f;
};

class PVPFormationGeneralCell : public PVPFormationCell {
public:
    static PVPFormationGeneralCell* create(int id, int priority);
    const char* getDescriptionClass() const override { return "PVPFormationGeneralCell"; }
    void postSelected() override;
    void resetSelected() override;
    void infoAlert(float) override;
    void closeInfo() override;
};

class PVPFormationPokerSkillCell : public PVPFormationCell {
public:
    static PVPFormationPokerSkillCell* create(int id, int priority);
    const char* getDescriptionClass() const override { return "PVPFormationPokerSkillCell"; }
    void postSelected() override;
    void resetSelected() override;
    void infoAlert(float) override;
    void closeInfo() override;
};

// The list of one tab: a horizontal scroll view of two rows of cells.
class PVPFormationItemSelected : public engine::Layer {
public:
    static constexpr float kViewWidth = 560.f;
    static constexpr float kViewHeight = 260.f;
    void onEnterTransitionDidFinish() override;
    void onEnter() override;
    virtual void showItemList() = 0;
    const std::vector<int>& getIds() const { return ids_; }
    engine::Node* getContainer() const { return container_; }

protected:
    bool initWithUI(int priority);
    void placeCells(const std::vector<engine::Node*>& cells);
    int priority_ = 0;
    engine::ScrollView* scroll_ = nullptr;
    engine::Node* container_ = nullptr;
    std::vector<int> ids_;
};

class PVPFormationGeneralSelected : public PVPFormationItemSelected {
public:
    static PVPFormationGeneralSelected* create(int priority);
    const char* getDescriptionClass() const override { return "PVPFormationGeneralSelected"; }
    void showItemList() override;
};

class PVPFormationPokerSkillSelected : public PVPFormationItemSelected {
public:
    static PVPFormationPokerSkillSelected* create(int priority);
    const char* getDescriptionClass() const override { return "PVPFormationPokerSkillSelected"; }
    void showItemList() override;
};

// The two tab buttons; a tap on the other tab calls back with it.
class PVPFormationTabLabel : public engine::Layer {
public:
    static PVPFormationTabLabel* create();
    const char* getDescriptionClass() const override { return "PVPFormationTabLabel"; }
    void setTabPriority(int priority);
    void setTab(PVPFormationViewTab tab);
    void selected(PVPFormationViewTab tab);
    void clickEvent(PVPFormationViewTab tab);
    void setCallBack(std::function<void(PVPFormationViewTab)> callback) { callback_ = std::move(callback); }
    PVPFormationViewTab getTab() const { return tab_; }

private:
    bool initTabs();
    PVPFormationViewTab tab_ = PVPFormationViewTab_Generals;
    std::function<void(PVPFormationViewTab)> callback_;
    std::vector<engine::Node*> buttons_;
    std::vector<engine::Node*> selectedLooks_;
};

class PVPFormationView : public engine::Layer {
public:
    bool ccTouchBegan(engine::Touch*, engine::Event*) override { return true; }
    void onEnter() override;
    void onExit() override;

    void postSelectedPokerSkilllNode(int index);
    void postSelectedGeneralNode(int index);
    void tabChange(PVPFormationViewTab tab);
    void generalEmptyChange(int index);
    void pokerSkillEmptyChange(int index);
    void resetEmptys();
    virtual void autoSet() = 0;
    virtual void postConfirm() = 0;
    void updateCost();
    void updateTeamPower();
    // Back: closes the window and reads the team back as it was on entry.
    void goBack();

    PvPTeam* team() const;
    PVPFormationViewTab getTab() const { return tab_; }
    std::string getCostText() const;
    std::string getPowerText() const;

protected:
    // Keeps the priorities, focuses the team, saves its text, builds the screen.
    bool initView(int priority, int focus);
    void initWithUI();
    // Sends the edited team to `path`; `saved` runs on success.
    void saveTeam(const char* path, std::function<void()> saved);

    int priority_ = 0;
    int listPriority_ = 0;
    int focus_ = 0;
    std::string savedTeam_;
    std::vector<engine::Node*> skillNodes_;
    std::vector<engine::Node*> generalNodes_;
    PVPFormationItemSelected* generalList_ = nullptr;
    PVPFormationItemSelected* skillList_ = nullptr;
    PVPFormationViewTab tab_ = PVPFormationViewTab_Generals;
    PVPFormationTabLabel* tabBar_ = nullptr;
    engine::LabelBMFont* powerLabel_ = nullptr;
    engine::LabelBMFont* costLabel_ = nullptr;
    engine::Node* content_ = nullptr;
    engine::Sprite* frame_ = nullptr;
    engine::Sprite* titleIcon_ = nullptr;
    engine::Sprite* confirmCaption_ = nullptr;
};

class PVPFormationDefView : public PVPFormationView {
public:
    static engine::Layer* create(engine::Ref* argument, int priority);
    const char* getDescriptionClass() const override { return "PVPFormationDefView"; }
    void autoSet() override;
    void postConfirm() override;

private:
    bool init(int priority);
};

class PVPFormationATKView : public PVPFormationView {
public:
    // The argument is an engine integer holding the opponent's list position.
    static engine::Layer* create(engine::Ref* argument, int priority);
    const char* getDescriptionClass() const override { return "PVPFormationATKView"; }
    void autoSet() override;
    void postConfirm() override;
    void runBattle();
    // The question's confirm: buys a battle when the VIP level and the gems allow.
    void buyBattle();
    int getOpponentIndex() const { return opponent_; }

private:
    bool init(int opponent, int priority);
    int opponent_ = 0;
};
