// The training page of the general detail window (tab 2): the general's
// power, attack, defence, hit points, official rank and description, and the
// train and train-ten buttons with their copper costs. The checks, requests
// and replies belong to GeneralInfoManager and DB_User; a kind-1 update
// redraws the page.
#pragma once

#include "engine/engine.h"
#include "model/GeneralInfoManager.h"
#include "widgets/CommonUtils.h"

class TrainPage : public engine::Node, public GeneralInfoDelegate {
public:
    static TrainPage* create(int generalId, int buttonPriority, bool preview);
    const char* getDescriptionClass() const override { return "TrainPage"; }

    void onEnter() override;
    void onExit() override;
    void onGeneralInfoUpdate(GeneralInfoUpdate kind, const GeneralInfo* record) override;

    void train();
    void autoTrain();
    // Costs, their colours and the power.
    void refreshStatus();
    // The pop of the changed values.
    void charaShowAfterTrain();

    engine::LabelBMFont* getPowerLabel() const { return power_; }
    engine::LabelTTF* getAttackLabel() const { return attack_; }
    engine::LabelTTF* getDefenceLabel() const { return defence_; }
    engine::LabelTTF* getHPLabel() const { return hp_; }
    engine::LabelTTF* getOfficialLabel() const { return official_; }
    engine::LabelTTF* getCostLabel() const { return cost1_; }
    engine::LabelTTF* getCost10Label() const { return cost10_; }
    CommonUtils::ButtonNode* getTrainButton() const { return trainButton_; }
    CommonUtils::ButtonNode* getTrain10Button() const { return train10Button_; }

private:
    bool initWith(int generalId, int buttonPriority, bool preview);
    void showValues(int attack, int defence, int hp);
    int recordPower() const;

    int generalId_ = 0;
    int priority_ = 0;
    bool preview_ = false;
    engine::LabelBMFont* power_ = nullptr;
    engine::LabelTTF* attack_ = nullptr;
    engine::LabelTTF* defence_ = nullptr;
    engine::LabelTTF* hp_ = nullptr;
    engine::LabelTTF* official_ = nullptr;
    engine::LabelTTF* description_ = nullptr;
    engine::LabelTTF* cost1_ = nullptr;
    engine::LabelTTF* cost10_ = nullptr;
    CommonUtils::ButtonNode* trainButton_ = nullptr;
    CommonUtils::ButtonNode* train10Button_ = nullptr;
};
