/*
 * Loads the hand-type table into a map keyed by the type's number and answers lookups from it. The
 * singleton fills the table through readXmlData; the getters all go through find, which gives null
 * for an unknown type.
 */
#include "newBattle/PokerPatternData.h"

#include "base/Singleton.h"
#include "base/TableRows.h"
#include "base/StringHelpers.h"

namespace {
hollin::Singleton<PokerPatternData> gPatterns{
    "PokerPatternData", hollin::ResetOrder::PokerPatternData, {[](PokerPatternData& table) { table.readXmlData(); }}};
}

PokerPatternData* PokerPatternData::getInstance() { return gPatterns.get(); }

// A table pointer kept from before this call must not be used afterwards.
void PokerPatternData::reset() { gPatterns.drop(); }

void PokerPatternData::readXmlData() {
    tables::forEachRow(
        "t_pokerSkill.xml",
        [this](const tables::Row& row) {
            if (!row.has("id")) return;
            PokerPatternInfo info;
            info.multiply = StringToFloat(tables::readText(row, "multiply"));
            info.multiplyColor = StringToFloat(tables::readText(row, "multiplyColor"));
            info.level = StringToInt(tables::readText(row, "level"));
            info.animation = tables::readText(row, "animation");
            // emplace leaves an existing entry alone, so reading the rows into a filled table
            // again changes nothing for the ids it holds.
            patterns_.emplace(StringToInt(tables::readText(row, "id")), info);
        },
        tables::Parser::Rxml);
}

const PokerPatternData::PokerPatternInfo* PokerPatternData::find(POKER_TYPE type) const {
    auto it = patterns_.find(type);
    return it == patterns_.end() ? nullptr : &it->second;
}

float PokerPatternData::getMultiply(POKER_TYPE type) const {
    // -1 marks a type without a row; a row that lacks the attribute gives 0 instead.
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
