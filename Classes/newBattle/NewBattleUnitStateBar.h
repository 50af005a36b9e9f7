// The state bar of a battle unit: the HP bars with the HP numbers, the
// enemy's attack count-down, its troop-type icon and taunt shield, the
// selection arrow of the player's target, the popup panel of its buffs and
// the floating damage and heal numbers. The player's unit (and each side of
// an arena fight) gets the large bar at the top of the screen from the
// builder file "PlayerStateBar" ("RivalStateBar" for the opponent), an enemy
// the small bar "EnemyStateBar" above its figure, which is also the touch
// area for choosing the target. The bar reads the unit's live state record
// at each refresh and keeps the HP it shows on its own while hits land.
// Bars talk to each other through the notifications "TargetSelectPost",
// "TargetClearPost", "TargetTauntPost", "BuffStateShowPost" and
// "BuffStateHidePost", which they observe while they are in the running
// scene.
#pragma once

#include <string>

#include "engine/builder/BuilderReader.h"
#include "engine/display/ProgressTimer.h"
#include "engine/display/Sprite.h"
#include "engine/labels/LabelBMFont.h"
#include "engine/labels/LabelTTF.h"
#include "engine/nodes/Node.h"
#include "engine/touch/Touch.h"
#include "newBattle/BattleRecords.h"

class BattleSKPlayerSprite;
namespace CommonUtils {
class ButtonNode;
class UpdateNode;
}

class NewBattleUnitStateBar : public engine::NodeRGBA,
                              public engine::TargetedTouchDelegate,
                              public engine::BuilderMemberAssigner {
public:
    static constexpr int kHpLabelTag = 123454321;
    static constexpr int kCounterTag = 1234321;
    // Marks a unit that a poison killed: it dies 0.3 s after the number.
    static constexpr int kPoisonKilled = -314159;
    static constexpr int kTouchPriority = -10;
    static constexpr int kSelectButtonPriority = -1;

    // Auto-released; none for a record side outside 1 to 5.
    static NewBattleUnitStateBar* create(const BattleUnitStateInfo& state, BattleSKPlayerSprite* figure, int troopType);

    const char* getDescriptionClass() const override { return "NewBattleUnitStateBar"; }
    std::string getDescriptionDetail() const override;
    void onEnter() override;
    void onExit() override;
    bool onAssignBuilderMember(const std::string& memberName, engine::Node* node) override;

    void changeHP(int delta, bool animate);
    void showHitNumber(int value, int restraint);
    void changeCountDown(int count, bool flash, bool force);
    void refresh(bool force);
    void openBar();
    void closeBar();
    void addSelect();
    void removeSelect();
    // The player touched this enemy's bar.
    void touchSelect();
    // The answers to the bars' notifications.
    void observeClear(engine::Ref* object);
    void observeSelect(engine::Ref* object);
    void observeTaunt(engine::Ref* object);
    void showBuffState();
    void hideBuffState();
    void recoverBuffIcon();

    // A touch on the head or the count icon shows every bar's buff panel
    // until it is released.
    bool ccTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void ccTouchEnded(engine::Touch* touch, engine::Event* event) override;
    void ccTouchCancelled(engine::Touch* touch, engine::Event* event) override;

    int getShownHp() const { return shownHp_; }
    int getMaxHp() const { return maxHp_; }
    int getShownCountdown() const { return shownCountdown_; }
    bool isOpen() const { return open_; }
    bool isTaunting() const { return taunts_; }
    bool isTauntBlocked() const { return tauntBlocked_; }
    bool hasSelectArrow() const { return selectArrow_ != nullptr; }
    bool hasBuilderFile() const { return stateNode_ != nullptr; }
    int getPendingBurn() const { return pendingBurn_; }
    void setPendingBurn(int burn) { pendingBurn_ = burn; }
    engine::ProgressTimer* getFrontBar() const { return frontBar_; }
    engine::ProgressTimer* getBackBar() const { return backBar_; }
    engine::LabelTTF* getHpLabel() const { return hpLabel_; }
    engine::LabelBMFont* getCountLabel() const { return countLabel_; }
    engine::Sprite* getHeadSprite() const { return headSprite_; }
    engine::Sprite* getCountSprite() const { return countSprite_; }
    engine::Node* getBuffPanel() const { return buffPanel_; }
    CommonUtils::ButtonNode* getTouchButton() const { return touchButton_; }
    BattleSKPlayerSprite* getFigure() const { return figure_; }
    int getLocation() const { return location_; }

    // The bar's percentage of an HP: 0 for a maximum of 0 or less, raised to
    // 3 between 0 and 3.
    static float percentOf(int hp, int maxHp);

private:
    friend struct engine::MakeAccess;
    NewBattleUnitStateBar() = default;
    bool init(const BattleUnitStateInfo& state, BattleSKPlayerSprite* figure, int troopType);
    void buildPlayerStyle(const BattleUnitStateInfo& state);
    void buildEnemyStyle(const BattleUnitStateInfo& state);
    void showTaunt();
    void showHpNumber(int number);
    // Moves the HP label towards the shown HP over `duration` seconds.
    void countHpLabel(float duration, bool upwards);
    void dieWithReport();

    int location_ = BattleUnitLocation_OutsideBattle;
    int side_ = BattleUnitFlag_None;
    BattleSKPlayerSprite* figure_ = nullptr;  // owned by the field's sub-layer
    int troopType_ = 0;
    int unitId_ = 0;
    int shownHp_ = 0;
    int maxHp_ = 0;
    int shownCountdown_ = 0;
    bool open_ = true;
    bool taunts_ = false;
    bool tauntBlocked_ = false;
    int pendingBurn_ = 0;
    // Members of the builder file.
    engine::Node* stateNode_ = nullptr;
    engine::Sprite* headSprite_ = nullptr;
    engine::Node* numberNode_ = nullptr;
    engine::Sprite* countSprite_ = nullptr;
    engine::Sprite* troopSprite_ = nullptr;
    engine::Node* countNode_ = nullptr;
    engine::LabelBMFont* countLabel_ = nullptr;

    engine::ProgressTimer* backBar_ = nullptr;
    engine::ProgressTimer* frontBar_ = nullptr;
    engine::LabelTTF* hpLabel_ = nullptr;
    CommonUtils::UpdateNode* counter_ = nullptr;
    float countedHp_ = 0.f;
    engine::Node* selectArrow_ = nullptr;
    engine::Node* buffPanel_ = nullptr;  // on sub-layer 6, removed with the bar
    engine::Vec2 panelPosition_;
    engine::Sprite* pressedIcon_ = nullptr;
    float pressedScale_ = 1.f;
    CommonUtils::ButtonNode* touchButton_ = nullptr;
};
