#include "newBattle/PokerPatternData.h"

#include "base/Singleton.h"
#include "base/RxmlDoc.h"
#include "base/StringHelpers.h"

namespace {
hollin::Singleton<PokerPatternData> gPatterns{
    "PokerPatternData", hollin::ResetOrder::PokerPatternData, {[](PokerPatternData& table) { table.readXmlData(); }}};
}

PokerPatternData* PokerPatternData::getInstance() { return gPatterns.get(); }

void PokerPatternData::reset() { gPatterns.drop(); }

void PokerPatternData::readXmlData() {
    RxmlDoc doc("t_pokerSkill.xml");
    if (!RxmlDoc::isParseSuccess()) return;
    RxmlNode* root = doc.getRootNode();
    if (!root) return;
    auto text = [](RxmlNode* row, const char* name) {
        return std::string(RxmlDoc::valueOf(RxmlDoc::findAttr(row, name)));
    };
    for (RxmlNode* row = root->first_node(); row; row = row->next_sibling()) {
        if (!RxmlDoc::findAttr(row, "id")) continue;
        PokerPatternInfo info;
        info.multiply = StringToFloat(text(row, "multiply"));
        info.multiplyColor = StringToFloat(text(row, "multiplyColor"));
        info.level = StringToInt(text(row, "level"));
        info.animation = text(row, "animation");
        patterns_.emplace(StringToInt(text(row, "id")), info);
    }
}

const PokerPatternData::PokerPatternInfo* PokerPatternData::find(POKER_TYPE type) const {
    auto it = patterns_.find(type);
    return it == patterns_.end() ? nullptr : &it->second;
}

float PokerPatternData::getMultiply(POKER_TYPE type) const {
    const PokerPatternInfo* p = find(type);
    return p ? p->multiply : -1.f;
}

float PokerPatternData::getMultiplyColor(POKER_TYPE type) const {
    const PokerPatternInfo* p = find(type);
    return p ? p->multiplyColor : -1.f;
}

int PokerPatternData::getLevel(POKER_TYPE type) const {
    const PokerPatternInfo* p = find(type);
    return p ? p->level : -1;
}

std::string PokerPatternData::getAnimation(POKER_TYPE type) const {
    const PokerPatternInfo* p = find(type);
    return p ? p->animation : std::string();
}
