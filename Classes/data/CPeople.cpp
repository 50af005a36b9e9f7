#include "data/CPeople.h"

#include <tinyxml2.h>

bool TroopJudged(TroopType a, TroopType b) {
    return (a == TroopType_Spearman && b == TroopType_Cavalry) || (a == TroopType_Infantry && b == TroopType_Spearman) ||
           (a == TroopType_Cavalry && b == TroopType_Infantry);
}

using tables::readInt;
using tables::readLocalised;
using tables::readText;

namespace {
const char* const kGeneralFile = "t_general.xml";

bool propertyCodeMatches(const std::vector<int>& codes, int first, int last, int property) {
    for (int code : codes)
        if (code >= first && code <= last && code == property) return true;
    return false;
}
}  // namespace

int CPeople::getFighting() const { return atk_ + def_ + hp_; }

bool CPeople::baseCompliance(const std::vector<int>& codes) const {
    for (int code : codes) {
        if (code == 0) return true;
        if (code >= 1 && code <= 7) return code == nation_;
        if (code >= 11 && code <= 15) return isType(code);
    }
    return false;
}

bool CPeople::isCompliance(const std::string& filter) const { return baseCompliance(split_int(filter, ",")); }

void CPeople::readUnitColumns(const tables::Element& e) {
    hp_ = readInt(e, "hp");
    atk_ = readInt(e, "atk");
    def_ = readInt(e, "def");
    nation_ = static_cast<Nation>(readInt(e, "type1"));
    troopType_ = static_cast<TroopType>(readInt(e, "type2"));
}

CTroop* CTroop::create(const tables::Element& e) {
    auto* row = new CTroop();
    row->id_ = readInt(e, "troop_id");
    row->name_ = readLocalised(e, "troop_Name");
    row->readUnitColumns(e);
    row->text_ = readLocalised(e, "text");
    row->property_ = static_cast<TroopProperty>(readInt(e, "type3"));
    row->cardColour_ = row->property_;
    row->molding_ = static_cast<TroopMolding>(readInt(e, "type4"));
    row->animType_ = readInt(e, "animtype");
    row->rarity_ = readInt(e, "Rarity");
    return row;
}

int CTroop::getFighting() const { return CPeople::getFighting(); }

bool CTroop::isCompliance(const std::string& filter) const {
    std::vector<int> codes = split_int(filter, ",");
    return baseCompliance(codes) ||
           propertyCodeMatches(codes, TroopProperty_TroopFirst, TroopProperty_TroopLast, property_);
}

void CTroop::setTroopInfo(int id, const std::string& name, int hp, int atk, int def, Nation nation,
                          TroopType troopType, TroopProperty property, TroopMolding molding) {
    id_ = id;
    name_ = name;
    hp_ = hp;
    atk_ = atk;
    def_ = def;
    nation_ = nation;
    troopType_ = troopType;
    property_ = property;
    molding_ = molding;
}

std::map<int, GeneralPokerTriggerPattern> CGeneral::parseTriggers(const std::string& text) {
    std::map<int, GeneralPokerTriggerPattern> out;
    for (const auto& piece : tables::splitNonEmpty(text, "|")) {
        std::vector<std::string> parts = tables::splitNonEmpty(piece, "#");
        if (parts.size() != 3) continue;
        GeneralPokerTriggerPattern pattern;
        pattern.kind = StringToInt(parts[1]);
        for (const auto& value : tables::splitNonEmpty(parts[2], ",")) pattern.values.push_back(StringToInt(value));
        out.emplace(StringToInt(parts[0]), std::move(pattern));
    }
    return out;
}

CGeneral* CGeneral::create(const tables::Element& e) {
    auto* row = new CGeneral();
    row->id_ = readInt(e, "general_id");
    row->name_ = readLocalised(e, "general_name");
    row->readUnitColumns(e);
    row->property_ = static_cast<TroopProperty>(readInt(e, "type3"));
    row->cardColour_ = row->property_;
    row->skillInfo_ = readText(e, "skillInfo");
    row->triggers_ = parseTriggers(readText(e, "cardEffectCondition"));
    row->startLevel_ = readInt(e, "startlevel");
    row->animType_ = readInt(e, "animtype");
    row->skillAnim_ = readInt(e, "skillanim");
    row->rarity_ = readInt(e, "Rarity");
    row->fragsNeedToSummon_ = readInt(e, "fragsNeedToSummon");
    row->maxValueText_ = readText(e, "max_value");

    row->text_ = readLocalised(e, "text");
    std::vector<std::string> fields = split(row->text_, "|");
    row->skillText_ = split(fields[0], "#")[0];
    for (size_t i = 1; i < fields.size(); ++i) {
        std::vector<std::string> parts = split(fields[i], "#");
        // A post without a flag part is not flagged.
        bool flag = parts.size() > 1 && StringToInt(parts[1]) != 0;
        row->officialPosts_.emplace_back(parts[0], flag);
    }

    row->troopList_ = split_int(readText(e, "TroopList"), ",");
    std::vector<std::string> posts = split(readText(e, "Equip"), "#");
    if (posts.size() > static_cast<size_t>(kPostCount))
        tables::logBadData(kGeneralFile, "general " + std::to_string(row->id_) + ": equipment beyond post 12 ignored");
    for (size_t post = 0; post < posts.size() && post < static_cast<size_t>(kPostCount); ++post)
        row->equip_[post] = split_int(posts[post], ",");
    row->frag_ = readInt(e, "frag");

    std::vector<int> skills = split_int(row->skillInfo_, ",");
    if (skills.size() < static_cast<size_t>(kSkillCount))
        tables::logBadData(kGeneralFile, "general " + std::to_string(row->id_) + ": fewer than four skills");
    for (size_t i = 0; i < skills.size() && i < static_cast<size_t>(kSkillCount); ++i) row->skillIds_[i] = skills[i];
    return row;
}

bool CGeneral::isCompliance(const std::string& filter) const {
    std::vector<int> codes = split_int(filter, ",");
    return baseCompliance(codes) ||
           propertyCodeMatches(codes, TroopProperty_GeneralFirst, TroopProperty_GeneralLast, property_);
}

int CGeneral::getSkillID(int index) const {
    return index >= 0 && index < kSkillCount ? skillIds_[index] : 0;
}

std::vector<int> CGeneral::getEquipList(int post) const {
    return post >= 0 && post < kPostCount ? equip_[post] : std::vector<int>();
}

std::vector<std::string> CGeneral::getMaxValues() const { return tables::splitNonEmpty(maxValueText_, "#"); }

void CGeneralData::readXmlData() {
    load(kGeneralFile, CGeneral::create, [](const CGeneral& row) { return row.getID(); });
}

void CTroopData::readXmlData() {
    load("t_troops.xml", CTroop::create, [](const CTroop& row) { return row.getID(); });
}
