/*
 * Fills general and troop rows and answers the list filters on them. Both create functions read
 * the shared columns through readUnitColumns; the general's then takes its packed text columns
 * apart into triggers, posts, equipment and skills, and logs rows with too few skills or too much
 * equipment. Filtering has two stages: baseCompliance handles nation and troop type codes, and if
 * it gives no match the subclass tries the property codes of its own range.
 */
#include "data/CPeople.h"

#include <string_view>

#include "base/Numbers.h"
#include "base/StringHelpers.h"

// The relation runs one way: if a beats b, b does not beat a. Equal types give false.
bool TroopJudged(TroopType a, TroopType b) {
    return (a == TroopType_Spearman && b == TroopType_Cavalry) ||
           (a == TroopType_Infantry && b == TroopType_Spearman) || (a == TroopType_Cavalry && b == TroopType_Infantry);
}

using tables::readInt;
using tables::readLocalised;
using tables::readText;

namespace {
const char* const kGeneralFile = "t_general.xml";

// The range limits the test to the caller's own codes: with 21 to 23, code 32 is passed over even
// if the property is 32. Unlike baseCompliance, a code that does not match does not end the
// search.
bool propertyCodeMatches(const std::vector<int>& codes, int first, int last, int property) {
    for (int code : codes)
        if (code >= first && code <= last && code == property) return true;
    return false;
}
}  // namespace

int CPeople::getFighting() const { return atk_ + def_ + hp_; }

// In "22,2,12" code 22 is skipped and 2 decides by nation, whether it matches or not; 12 is not
// reached.
bool CPeople::baseCompliance(const std::vector<int>& codes) const {
    for (int code : codes) {
        if (code == 0) return true;
        if (code >= 1 && code <= 7) return code == nation_;
        // isType is virtual: troops and generals compare the code with their troop type, while the
        // base class accepts any.
        if (code >= 11 && code <= 15) return isType(code);
    }
    return false;
}

bool CPeople::isCompliance(const std::string& filter) const { return baseCompliance(split_int(filter, ",")); }

void CPeople::readUnitColumns(const tables::Row& e) {
    hp_ = readInt(e, "hp");
    atk_ = readInt(e, "atk");
    def_ = readInt(e, "def");
    nation_ = static_cast<Nation>(readInt(e, "type1"));
    troopType_ = static_cast<TroopType>(readInt(e, "type2"));
}

CTroop* CTroop::create(const tables::Row& e) {
    auto* row = new CTroop();
    row->id_ = readInt(e, "troop_id");
    row->name_ = readLocalised(e, "troop_Name");
    row->readUnitColumns(e);
    row->text_ = readLocalised(e, "text");
    row->property_ = static_cast<TroopProperty>(readInt(e, "type3"));
    // The type3 value is kept twice, because getPorkerColor in the base class reads cardColour_.
    row->cardColour_ = row->property_;
    row->molding_ = static_cast<TroopMolding>(readInt(e, "type4"));
    row->animType_ = readInt(e, "animtype");
    row->rarity_ = readInt(e, "Rarity");
    return row;
}

// The CPeople:: prefix is needed: without it the method would call itself without end.
int CTroop::getFighting() const { return CPeople::getFighting(); }

bool CTroop::isCompliance(const std::string& filter) const {
    std::vector<int> codes = split_int(filter, ",");
    // Either stage is enough. For "1,21" a troop of nation 2 with property 21 fails on code 1 but
    // still matches on 21.
    return baseCompliance(codes) ||
           propertyCodeMatches(codes, TroopProperty_TroopFirst, TroopProperty_TroopLast, property_);
}

void CTroop::setTroopInfo(int id, const std::string& name, int hp, int atk, int def, Nation nation, TroopType troopType,
                          TroopProperty property, TroopMolding molding) {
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

// "3#1#5,6|4#2#9" gives threshold 3 with kind 1 and values 5 and 6, and threshold 4 with kind 2
// and value 9.
std::map<int, GeneralPokerTriggerPattern> CGeneral::parseTriggers(std::string_view text) {
    // Patterns between '|': exactly three non-empty parts between '#' (the
    // hand type, the kind, the values between ','); empty pieces are skipped.
    std::map<int, GeneralPokerTriggerPattern> out;
    forEachField(text, "|", [&out](std::string_view piece) {
        std::string_view parts[3];
        size_t count = 0;
        forEachField(piece, "#", [&](std::string_view part) {
            if (part.empty()) return;
            if (count < 3) parts[count] = part;
            // Counting goes on past three, so a piece with four parts is rejected rather than cut
            // short.
            ++count;
        });
        if (count != 3) return;
        GeneralPokerTriggerPattern pattern;
        pattern.kind = hollin::toInteger<int>(parts[1]);
        pattern.values = hollin::readInts(parts[2], ",", hollin::kIntPieces);
        // emplace leaves an existing threshold untouched, where operator[] would overwrite it.
        out.emplace(hollin::toInteger<int>(parts[0]), std::move(pattern));
    });
    return out;
}

CGeneral* CGeneral::create(const tables::Row& e) {
    auto* row = new CGeneral();
    row->id_ = readInt(e, "general_id");
    row->name_ = readLocalised(e, "general_name");
    row->readUnitColumns(e);
    row->property_ = static_cast<TroopProperty>(readInt(e, "type3"));
    row->cardColour_ = row->property_;
    row->skillInfo_ = readText(e, "skillInfo");
    row->triggers_ = parseTriggers(tables::readView(e, "cardEffectCondition"));
    row->startLevel_ = readInt(e, "startlevel");
    row->animType_ = readInt(e, "animtype");
    row->skillAnim_ = readInt(e, "skillanim");
    row->rarity_ = readInt(e, "Rarity");
    row->fragsNeedToSummon_ = readInt(e, "fragsNeedToSummon");
    row->maxValueText_ = readText(e, "max_value");

    row->text_ = readLocalised(e, "text");
    // The skill text, then one field per official post: its text and a flag
    // after '#' (a post without a flag part is not flagged).
    size_t field = 0;
    // "Charge|Captain#1|Major" gives the skill text "Charge" and the posts Captain, flagged, and
    // Major, not flagged.
    forEachField(row->text_, "|", [&](std::string_view text) {
        size_t hash = text.find('#');
        // Without a '#', hash is npos and substr takes the whole field.
        std::string_view first = text.substr(0, hash);
        if (field++ == 0) {
            row->skillText_ = std::string(first);
            return;
        }
        bool flag = false;
        if (hash != std::string_view::npos) {
            std::string_view rest = text.substr(hash + 1);
            // Only the number up to a second '#' is read, and anything but 0 sets the flag.
            flag = hollin::toInteger<int>(rest.substr(0, rest.find('#'))) != 0;
        }
        row->officialPosts_.emplace_back(std::string(first), flag);
    });

    row->troopList_ = split_int(tables::readView(e, "TroopList"), ",");
    size_t post = 0;
    // A group's position is its post: "11,12#13" gives post 0 items 11 and 12, and post 1 item 13.
    // The counter runs on past the array's end, without storing, so that the check below can
    // report the surplus.
    forEachField(tables::readView(e, "Equip"), "#", [&](std::string_view pieces) {
        if (post < static_cast<size_t>(kPostCount)) row->equip_[post] = split_int(pieces, ",");
        ++post;
    });
    if (post > static_cast<size_t>(kPostCount))
        tables::logBadData(kGeneralFile, "general " + std::to_string(row->id_) + ": equipment beyond post 12 ignored");
    row->frag_ = readInt(e, "frag");

    std::vector<int> skills = split_int(row->skillInfo_, ",");
    if (skills.size() < static_cast<size_t>(kSkillCount))
        tables::logBadData(kGeneralFile, "general " + std::to_string(row->id_) + ": fewer than four skills");
    // Both limits are needed: a short list leaves the remaining ids 0, and a long one must not run
    // past the array. skillInfo_ keeps the full text.
    for (size_t i = 0; i < skills.size() && i < static_cast<size_t>(kSkillCount); ++i) row->skillIds_[i] = skills[i];
    return row;
}

bool CGeneral::isCompliance(const std::string& filter) const {
    std::vector<int> codes = split_int(filter, ",");
    return baseCompliance(codes) ||
           propertyCodeMatches(codes, TroopProperty_GeneralFirst, TroopProperty_GeneralLast, property_);
}

int CGeneral::getSkillID(int index) const { return index >= 0 && index < kSkillCount ? skillIds_[index] : 0; }

const std::vector<int>& CGeneral::getEquipList(int post) const {
    // The empty list is static because the method returns a reference, which must stay valid after
    // the call.
    static const std::vector<int> none;
    return post >= 0 && post < kPostCount ? equip_[post] : none;
}

std::vector<std::string> CGeneral::getMaxValues() const { return tables::splitNonEmpty(maxValueText_, "#"); }

void CGeneralData::readXmlData() {
    load(kGeneralFile, CGeneral::create, [](const CGeneral& row) { return row.getID(); });
}

// The CTroopData constructor calls this, so a new table object needs no separate load step.
void CTroopData::readXmlData() {
    load("t_troops.xml", CTroop::create, [](const CTroop& row) { return row.getID(); });
}
