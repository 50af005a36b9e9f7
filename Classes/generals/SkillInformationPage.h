// The skills page of the detail window (tab 1). Not built yet: it notes that
// it was opened and shows an empty page.
#pragma once

#include "engine/engine.h"

class SkillInformationPage {
public:
    static engine::Node* create(int generalId, int controlPriority, bool preview);
};
