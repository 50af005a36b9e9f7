// The battle's talk tables as an update package could bring them: every row
// read as a talk and as a line, and each line's text cut into characters and
// searched for its last space as the talk window's pages do.
#include <tinyxml2.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "newBattle/BattleDialogue.h"
#include "support/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::Run run;
    const std::string input = fuzzsupport::text(data, size);
    tinyxml2::XMLDocument doc;
    if (doc.Parse(input.c_str(), input.size()) != tinyxml2::XML_SUCCESS || !doc.RootElement()) return 0;
    for (const tinyxml2::XMLElement* e = doc.RootElement()->FirstChildElement(); e; e = e->NextSiblingElement()) {
        BattleTalk::create(*e);
        const std::string line = TalkWords::create(*e, "en")->getTalkString();
        const int characters = utf8_length(line);
        for (int start = 0; start < characters; start += 44) {
            const std::string page = utf8_substr(line, static_cast<size_t>(start), 105);
            lastspace(page);
            utf8_length(page);
        }
    }
    return 0;
}
