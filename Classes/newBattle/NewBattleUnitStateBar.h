// The state bar of a battle unit: the HP bars with the HP number, the
// enemy's attack count-down, the selection arrow of the player's target and
// the floating damage and heal numbers. The player's unit gets the large bar
// at the top of the screen, an enemy the small bar above its figure. The bar
// reads the unit's live state record at each refresh and keeps the HP it
// shows on its own while hits land.
#pragma once

#include "engine/display/ProgressTimer.h"
#include "engine/labels/LabelBMFont.h"
#include "engine/labels/LabelTTF.h"
#include "engine/nodes/Node.h"
#include "newBattle/BattleRecords.h"

class BattleSKPlayerSprite;

class NewBattleUnitStateBar : public engine::NodeRGBA {
public:
    static constexpr int kHpLabelTag = 123454321;
    // Marks a unit that a poison killed: it dies 0.3 s after the number.
    static constexpr int kPoisonKilled = -314159;

    // Auto-released; none for a record side outside 1 to 5.
    static NewBattleUnitStateBar* create(const BattleUnitStateInfo& state, BattleSKPlayerSprite* figure, int troopType);

    const char* getDescriptionClass() const override { return "NewBattleUnitStateBar"; }
    std::string getDescriptionDetail() const override;

    void changeHP(int delta, bool animate);
    void showHitNumber(int value, int restraint);
    void changeCountDown(int count, bool flash, bool force);
    void refresh(bool force);
    void openBar();
    void closeBar();
    void addSelect();
    void removeSelect();
    // The player chose this enemy as the target.
    void touchSelect();

    int getShownHp() const { return shownHp_; }
    int getMaxHp() const { return maxHp_; }
    int getShownCountdown() const { return shownCountdown_; }
    bool isOpen() const { return open_; }
    int getPendingBurn() const { return pendingBurn_; }
    void setPendingBurn(int burn) { pendingBurn_ = burn; }
    engine::ProgressTimer* getFrontBar() const { return frontBar_; }
    engine::ProgressTimer* getBackBar() const { return backBar_; }
    BattleSKPlayerSprite* getFigure() const { return figure_; }
    int getLocation() const { return location_; }

    // The bar's percentage of an HP: 0 for a maximum of 0 or less, raised to
    // 3 between 0 and 3.
    static float percentOf(int hp, int maxHp);

private:
    NewBattleUnitStateBar() = default;
    bool init(const BattleUnitStateInfo& state, BattleSKPlayerSprite* figure, int troopType);
    void showHpNumber(int number);
    void dieWithReport();

    int location_ = BattleUnitLocation_OutsideBattle;
    int side_ = BattleUnitFlag_None;
    BattleSKPlayerSprite* figure_ = nullptr;  // owned by the field's sub-layer
    int troopType_ = 0;
    int shownHp_ = 0;
    int maxHp_ = 0;
    int shownCountdown_ = 0;
    bool open_ = true;
    int pendingBurn_ = 0;
    engine::Node* stateNode_ = nullptr;
    engine::ProgressTimer* backBar_ = nullptr;
    engine::ProgressTimer* frontBar_ = nullptr;
    engine::LabelTTF* hpLabel_ = nullptr;
    engine::LabelTTF* countLabel_ = nullptr;
    engine::Node* selectArrow_ = nullptr;
};
