// The legion choice before a battle that a screen starts: the player's three
// legions with their power and generals, one of them chosen. Fight checks the
// battle type's entry condition (the day's attempts of a weekly-event battle,
// the energy of a campaign, elite or pillage battle, nothing for the daily
// challenge), makes the chosen legion the active one on the server
// ("User/ChangeBattleArray"), sets it as the focused legion the cards are
// dealt from, and asks for the battle ("user/creatbattle_pve1", or
// "User/CreateChallengeBattle_Pve" for the challenge). Once the battle is
// created the window closes and the battle scene follows.
//
// Opened with the boxed battle id by the campaign stage list and, with the
// same argument, by the pillage, challenge and weekly event screens.
#pragma once

#include "engine/engine.h"
#include "widgets/CommonUtils.h"

class BattleLegionSelectView : public engine::Layer {
public:
    static constexpr int kLegions = 3;

    // The argument must be a boxed battle id; anything else makes none.
    static engine::Layer* create(engine::Ref* argument, int priority);
    const char* getDescriptionClass() const override { return "BattleLegionSelectView"; }
    void onEnter() override;
    void onExit() override;
    // Every touch is claimed, so nothing below the window gets one.
    bool ccTouchBegan(engine::Touch*, engine::Event*) override { return true; }

    // The chosen legion (nothing is sent).
    void changeLegion(int index);
    // The fight button.
    void gotoBattleField();
    // The server made the legion active ("ChangeBattleArray").
    void changeLegionCallBack(engine::Ref* payload);
    // The battle was created ("WEBDATA_CREAT_BATTLE_PVE_SUCCESS").
    void createBattleCallBack(engine::Ref* payload);

    int getBattleId() const { return battleId_; }
    int getChosenLegion() const { return chosen_; }
    bool isBusy() const { return busy_; }
    int getTouchIndex() const { return priority_; }
    engine::Node* getLegionButton(int index) const;

private:
    struct LegionButton {
        CommonUtils::ButtonNode* button = nullptr;
        engine::Node* selected = nullptr;
        engine::Node* backing = nullptr;
    };

    bool initWith(int battleId, int priority);
    void initWithUI();
    void showChosen();

    int controlPriority_ = 0;
    engine::Node* content_ = nullptr;
    int priority_ = 0;
    int chosen_ = 0;
    int battleId_ = 0;
    bool busy_ = false;
    // A "User/ChangeBattleArray" of this window awaits its answer.
    bool changeSent_ = false;
    LegionButton legions_[kLegions];
};
