// The tutorial's guide file as an update package could bring it: every row
// of the text, read as a step, and each of its condition and action entries
// split and looked up as the manager does when it checks a guide.
#include <tinyxml2.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "base/TableRows.h"
#include "shell/NewGameGuideManager.h"
#include "support/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::Run run;
    const std::string input = fuzzsupport::text(data, size);
    tinyxml2::XMLDocument doc;
    if (doc.Parse(input.c_str(), input.size()) != tinyxml2::XML_SUCCESS || !doc.RootElement()) return 0;
    for (const tinyxml2::XMLElement* e = doc.RootElement()->FirstChildElement(); e; e = e->NextSiblingElement()) {
        NewGuideItem step = NewGuideItem::fromRow(*e);
        for (const auto& entry : step.openCondition)
            NewGameGuideManager::openConditionValue(NewGameGuideManager::splitEntry(entry).first);
        for (const auto& entry : step.endCondition)
            NewGameGuideManager::endConditionValue(NewGameGuideManager::splitEntry(entry).first);
        for (const auto& entry : step.endAction)
            NewGameGuideManager::endActionValue(NewGameGuideManager::splitEntry(entry).first);
    }
    return 0;
}
