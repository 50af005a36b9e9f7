// The popup after an official-rank promotion: the general's card and name,
// the new rank, the skill level cap raised by 5 and, at the ranks that unlock
// a skill (2, 5 and 9), the new skill with its icon, name and description.
#pragma once

#include "generals/DevelopmentPopup.h"

class CLayerTrainSecPromoteSuccess : public DevelopmentPopup {
public:
    // The skill number a rank unlocks (1 at rank 2, 2 at 5, 3 at 9), else 0.
    static int unlockedSkill(int officialPos);

    // The argument must be an integer object holding the general id.
    static engine::Layer* create(engine::Ref* argument, int touchPriority);
    const char* getDescriptionClass() const override { return "CLayerTrainSecPromoteSuccess"; }
    void onEnter() override;
    void onExit() override;

    int getGeneralId() const { return generalId_; }
    engine::Scale9Sprite* getPanel() const { return panel_; }

private:
    bool initWith(int generalId, int priority);
    void initWithUI();

    int generalId_ = 0;
    engine::Scale9Sprite* panel_ = nullptr;
};
