// The popup after a rarity rise: the general's card and name, the new number
// of stars, and his attack, defence and hit points before and after with
// their gains.
#pragma once

#include "generals/DevelopmentPopup.h"

class CLayerTrainSecRarityUpSuccess : public DevelopmentPopup {
public:
    // The argument must be a text object: general id, attack gain, defence
    // gain and hit-point gain joined by ','; missing numbers read as 0.
    static engine::Layer* create(engine::Ref* argument, int touchPriority);
    const char* getDescriptionClass() const override { return "CLayerTrainSecRarityUpSuccess"; }

    int getGeneralId() const { return generalId_; }
    int getStarCount() const { return stars_; }

protected:
    void closed() override;

private:
    bool initWith(int generalId, int attackGain, int defenceGain, int hpGain, int priority);
    void initWithUI();

    int generalId_ = 0;
    int gains_[3] = {0, 0, 0};
    int stars_ = 0;
};
