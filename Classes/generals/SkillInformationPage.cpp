#include "generals/SkillInformationPage.h"

#include <string>

#include "generals/StandIn.h"

engine::Node* SkillInformationPage::create(int generalId, int, bool preview) {
    return standin::emptyNode("SkillInformationPage " + std::to_string(generalId) + (preview ? " preview" : ""));
}
