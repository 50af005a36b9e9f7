/*
 * Loads battle groupings from three XML tables and answers lookups on them. Chapters and events go
 * through load with their id as key, while weekday sets are appended to a plain vector so that
 * they can also be fetched by position. Event rewards and weaknesses are split into maps once,
 * when the row is created, but the open and end times stay text and are split on each request.
 * Malformed reward and weakness entries are logged and skipped, so one bad entry does not cost the
 * whole event.
 */
#include "data/CScreenplay.h"

#include "base/Singleton.h"
#include "base/StringHelpers.h"

using tables::readInt;
using tables::readLocalised;
using tables::readText;

namespace {
const char* const kEventFile = "t_eventbattlefield.xml";
// The constructor of CWeekScreenplayData does not load anything, so this callback has to read the
// table into the new object; without it the list would stay empty.
hollin::Singleton<CWeekScreenplayData> g_weekSets{"CWeekScreenplayData",
                                                  hollin::ResetOrder::CWeekScreenplayData,
                                                  {[](CWeekScreenplayData& made) { made.readXmlData(); }}};

// Fields "k,a,b" joined by '#' -> map[k] = (a, b), a later k replacing an
// earlier one; "0" is none. A rank tier may be written "bound^id,count$...":
// the bound is k and its first reward gives (a, b).
void parseTriples(const std::string& text, int eventId, std::map<int, std::pair<int, int>>& out) {
    if (text.empty() || text == "0") return;
    for (const auto& field : split(text, "#")) {
        // Works on a copy, since the log message below needs the field as it was written.
        std::string flat = field;
        size_t caret = flat.find('^');
        if (caret != std::string::npos) {
            // Turning the caret into a comma puts the bound in line with the first reward, and the
            // cut drops the later ones. "10^501,2$502,1" becomes "10,501,2" and is stored as
            // out[10] = (501, 2). Without a '$' the whole text is kept.
            flat[caret] = ',';
            flat = flat.substr(0, flat.find('$'));
        }
        std::vector<std::string> numbers = split(flat, ",");
        // "100,501" is skipped for want of a count; numbers after the third are ignored.
        if (numbers.size() < 3) {
            tables::logBadData(kEventFile, "event " + std::to_string(eventId) + ": reward \"" + field + "\" skipped");
            continue;
        }
        out[StringToInt(numbers[0])] = {StringToInt(numbers[1]), StringToInt(numbers[2])};
    }
}

// "2024/5/6" gives 2024, 5, 6, 0, 0. All five outputs are written on each call, so no old value of
// the caller survives.
void fillTime(const std::string& text, int& year, int& month, int& day, int& hour, int& minute) {
    std::vector<std::string> fields = split(text, "/");
    // The slots follow the order of the fields in the text, so reordering them would swap the
    // parts of the date.
    int* const slots[5] = {&year, &month, &day, &hour, &minute};
    for (size_t i = 0; i < 5; ++i) *slots[i] = i < fields.size() ? StringToInt(fields[i]) : 0;
}
}  // namespace

CScreenplay* CScreenplay::create(const tables::Row& e) {
    auto* row = new CScreenplay();
    row->id_ = readInt(e, "ID");
    row->name_ = readLocalised(e, "Name");
    row->battleList_ = split_int(tables::readView(e, "battleList"), ",");
    row->eliteBattleList_ = split_int(tables::readView(e, "eliteBattleList"), ",");
    row->next_ = readInt(e, "next");
    row->lastBattle_ = readInt(e, "last_battle");
    row->enemyPic_ = readText(e, "EnemyPic");
    row->title_ = readText(e, "Title");
    // The star level comes from the column "battle_power".
    row->starLevel_ = readInt(e, "battle_power");
    return row;
}

// The raw reward texts are kept beside the parsed maps because getAchieveListInfo and
// getRankRewardListInfo return them unchanged.
CEventScreenplay* CEventScreenplay::create(const tables::Row& e) {
    auto* row = new CEventScreenplay();
    row->id_ = readInt(e, "ID");
    row->name_ = readLocalised(e, "Name");
    row->battleList_ = split_int(tables::readView(e, "battleList"), ",");
    row->enemyPic_ = readInt(e, "EnemyPic");
    row->openTime_ = readText(e, "Time_Open");
    row->endTime_ = readText(e, "Time_End");
    row->creditLoot_ = readText(e, "CreditLoot");
    row->numberLoot_ = readText(e, "number_Loot");
    row->weaknessText_ = readText(e, "weaknesses");
    row->introduction_ = readLocalised(e, "introduce");
    row->titlePic_ = readText(e, "title");
    row->bossPic_ = readText(e, "EventBossPic");
    // id_ and both texts must be read before this point: the id goes into the log message and the
    // texts are what is parsed.
    parseTriples(row->creditLoot_, row->id_, row->scoreRewards_);
    parseTriples(row->numberLoot_, row->id_, row->rankRewards_);
    if (!row->weaknessText_.empty() && row->weaknessText_ != "0") {
        for (const auto& field : split(row->weaknessText_, "#")) {
            std::vector<std::string> numbers = split(field, ",");
            if (numbers.size() < 2) {
                tables::logBadData(kEventFile,
                                   "event " + std::to_string(row->id_) + ": weakness \"" + field + "\" skipped");
                continue;
            }
            // "3,20#1,15" ends up as 1 -> 15 and 3 -> 20; a repeated key keeps its last value.
            row->weaknesses_[StringToInt(numbers[0])] = StringToInt(numbers[1]);
        }
    }
    return row;
}

void CEventScreenplay::getOpenTime(int& year, int& month, int& day, int& hour, int& minute) const {
    fillTime(openTime_, year, month, day, hour, minute);
}

void CEventScreenplay::getEndTime(int& year, int& month, int& day, int& hour, int& minute) const {
    fillTime(endTime_, year, month, day, hour, minute);
}

// keys[i] belongs to values[i]. The caller must pass two different vectors, or keys and values
// would be mixed in one.
void CEventScreenplay::getWeaknessList(std::vector<int>& keys, std::vector<int>& values) const {
    keys.clear();
    values.clear();
    for (const auto& entry : weaknesses_) {
        keys.push_back(entry.first);
        values.push_back(entry.second);
    }
}

void CScreenplayData::readXmlData() {
    load("t_battlefieldInfo.xml", CScreenplay::create, [](const CScreenplay& row) { return row.getID(); });
}

void CEventScreenplayData::readXmlData() {
    load(kEventFile, CEventScreenplay::create, [](const CEventScreenplay& row) { return row.getID(); });
}

CWeekScreenplayData* CWeekScreenplayData::Self() { return g_weekSets.get(); }

void CWeekScreenplayData::reset() { g_weekSets.drop(); }

// Rows are appended in file order, which getElementByIndex relies on, and repeated ids are all
// kept. A second call on the same object would append the sets again.
void CWeekScreenplayData::readXmlData() {
    tables::forEachRow("t_dailybattlefield.xml", [this](const tables::Row& e) {
        WeekScreenplay set;
        set.id = readInt(e, "ID");
        set.battleList = split_int(tables::readView(e, "battleList"), ",");
        sets_.push_back(std::move(set));
    });
}

// The result points into sets_, so it must not be held across a call that adds sets.
const WeekScreenplay* CWeekScreenplayData::getElementByID(const int& id) const {
    for (const auto& set : sets_)
        if (set.id == id) return &set;
    return nullptr;
}

const WeekScreenplay* CWeekScreenplayData::getElementByIndex(const int& index) const {
    // With 7 sets the valid positions are 0 to 6. The sign is tested first, so the cast only sees
    // values from 0 up.
    if (index < 0 || static_cast<size_t>(index) >= sets_.size()) return nullptr;
    return &sets_[index];
}
