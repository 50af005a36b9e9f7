/*
 * Reads the XML tables of one data directory into a single BattleTables value. loadBattleTables
 * hands each file and a row callback to eachRow, and the callbacks turn attributes into fields
 * through attr, number, rewards and splitText. Files that go through the local read are required,
 * and their names end up in the error text when they fail; files given to eachRow directly are
 * optional and leave their part of the tables as it was. A failure does not stop the load, so the
 * caller gets whatever could be read. The strategy texts must come after the items, because they
 * attach to entries the item rows create.
 */
#include <tinyxml2.h>

#include <algorithm>
#include <functional>

#include "core/Battle.h"
#include "core/PlayerState.h"

namespace devserver {

namespace {

// Wraps the text in a one-entry profile so that table values are parsed by the same rules as
// profile values, then narrows the result to int.
int number(const std::string& text) { return static_cast<int>(profileInt(Profile{{"v", text}}, "v")); }

// A missing attribute reads as empty text, the same as an empty one. Callers that must tell the
// two apart ask row.Attribute themselves.
std::string attrText(const tinyxml2::XMLElement& row, const char* name) {
    const char* v = row.Attribute(name);
    return v ? v : "";
}

int attr(const tinyxml2::XMLElement& row, const char* name) { return number(attrText(row, name)); }

// Each child element of the root counts as a row, whatever its tag. The document is loaded whole
// before the first callback, so false means that no row was delivered; a root without children is
// still a success.
bool eachRow(const std::string& file, const std::function<void(const tinyxml2::XMLElement&)>& fn) {
    tinyxml2::XMLDocument doc;
    if (doc.LoadFile(file.c_str()) != tinyxml2::XML_SUCCESS || !doc.RootElement()) return false;
    for (const tinyxml2::XMLElement* row = doc.RootElement()->FirstChildElement(); row; row = row->NextSiblingElement())
        fn(*row);
    return true;
}

// "id,count#id,count"; "0" or "" is none.
std::vector<std::pair<int, int>> rewards(const std::string& text) {
    std::vector<std::pair<int, int>> out;
    for (const std::string& entry : splitText(text, '#', false)) {
        auto parts = splitText(entry, ',', false);
        // Only pairs with a non-zero id pass, so "10,500#0#20,30" gives {10,500} and {20,30}. The
        // count is not checked here; a caller that needs it positive tests it itself.
        if (parts.size() == 2 && number(parts[0]) != 0) out.emplace_back(number(parts[0]), number(parts[1]));
    }
    return out;
}

}  // namespace

BattleTables loadBattleTables(const std::string& dataDir, std::string* error) {
    BattleTables t;
    std::string missing;
    // An empty directory stays empty, so the files are then opened relative to the working
    // directory instead of under "/".
    const std::string dir = dataDir.empty() || dataDir.back() == '/' ? dataDir : dataDir + "/";
    auto read = [&](const char* file, const std::function<void(const tinyxml2::XMLElement&)>& fn) {
        if (!eachRow(dir + file, fn)) missing += std::string(missing.empty() ? "" : ", ") + file;
    };
    read("t_battleinfo.xml", [&t](const tinyxml2::XMLElement& row) {
        StageRow s;
        s.id = attr(row, "battleID");
        s.type = attr(row, "BattleType");
        s.needEnergy = attr(row, "NeedEn");
        s.minCards = attr(row, "MinCardCount");
        s.baseCredit = attr(row, "Base_Credit");
        s.lastBattle = attr(row, "lastBattle");
        for (const std::string& wave : splitText(attrText(row, "EnemyList"), '#', false)) {
            std::vector<int> ids;
            for (const std::string& id : splitText(wave, ',')) ids.push_back(number(id));
            // Forces three slots per wave, so code may index 0 to 2 without a check: "101,102"
            // becomes {101, 102, 0}, and a fourth id would be cut.
            ids.resize(3);
            s.waves.push_back(ids);
        }
        for (const char* name : {"Loot1", "Loot2", "Loot3", "Loot4"})
            for (const auto& r : rewards(attrText(row, name))) s.loot.push_back(r);
        // The sweep gets the first loot column alone, while loot above holds all four columns run
        // together in order.
        s.sweepLoot = rewards(attrText(row, "Loot1"));
        s.firstLoot = rewards(attrText(row, "finish_Loot"));
        // A stage without an id or a wave is left out, so a stage found in the map has at least
        // one wave. A later row with the same id replaces the earlier one.
        if (s.id != 0 && !s.waves.empty()) t.stages[s.id] = s;
    });
    read("t_enemy.xml", [&t](const tinyxml2::XMLElement& row) {
        EnemyRow e;
        e.id = attr(row, "enemy_id");
        e.maxHp = attr(row, "enemy_maxhp");
        // The cooldown is kept at 1 or more, also when the attribute is missing.
        e.cooldown = std::max(1, attr(row, "enemy_cooldown"));
        e.damage = attr(row, "enemy_damage");
        e.level = number(attrText(row, "action_rule"));
        e.buff = attr(row, "default_buff");
        if (e.id != 0) t.enemies[e.id] = e;
    });
    read("t_general.xml", [&t](const tinyxml2::XMLElement& row) {
        t.unitHp[attr(row, "general_id")] = attr(row, "hp");
        t.generalRarity[attr(row, "general_id")] = std::max(1, attr(row, "Rarity"));
        t.generalStartRank[attr(row, "general_id")] = attr(row, "startlevel");
        // Only generals with a fragment item get an entry, so a lookup that finds nothing means
        // there is none.
        if (attr(row, "frag") != 0) t.generalFragment[attr(row, "general_id")] = attr(row, "frag");
        // The index operator creates the list even when TroopList is empty, so each general read
        // here has an entry. A second row for the same general would append to it.
        std::vector<int>& troops = t.generalTroops[attr(row, "general_id")];
        for (const std::string& n : splitText(attrText(row, "TroopList"), ',', false)) troops.push_back(number(n));
    });
    // Troops and generals share unitHp, so one lookup serves both kinds of unit. Their ids must
    // not overlap: this read comes second and would overwrite a general's hp.
    read("t_troops.xml", [&t](const tinyxml2::XMLElement& row) { t.unitHp[attr(row, "troop_id")] = attr(row, "hp"); });
    read("buff_config.xml",
         [&t](const tinyxml2::XMLElement& row) { t.buffTurns[attr(row, "buff_id")] = attr(row, "turn"); });
    read("t_iteminfo.xml", [&t](const tinyxml2::XMLElement& row) {
        int type = attr(row, "itemType");
        t.itemType[attr(row, "itemID")] = type;
        t.itemValue[attr(row, "itemID")] = attr(row, "ItemValue");
        // The raw text is kept beside the number because some values are lists, as the strategies'
        // below, which one int cannot hold.
        if (const char* value = row.Attribute("ItemValue")) t.itemValueText[attr(row, "itemID")] = value;
        // The attribute test keeps out a row that has no itemType at all, whatever number its
        // empty text reads as.
        if (type >= 0 && type <= 9 && row.Attribute("itemType"))
            t.pieceStats[attr(row, "itemID")] = {attr(row, "atk"), attr(row, "def"), attr(row, "hp")};
        if (type == 14) {
            auto value = splitText(attrText(row, "ItemValue"), ',');
            // Makes indexes 1 and 2 valid for short values. "7,3,12" gives cost 3 and effect 12;
            // the first field is not used here.
            value.resize(3);
            BattleTables::Strategy& s = t.strategies[attr(row, "itemID")];
            s.cost = number(value[1]);
            s.effect = number(value[2]);
        }
    });
    // The strategy rows only add their value texts; a folder without them
    // keeps the items' strategies.
    eachRow(dir + "t_strategy.xml", [&t](const tinyxml2::XMLElement& row) {
        // Looks up with find so that a strategy row without a matching item adds no entry.
        auto it = t.strategies.find(attr(row, "strategyID"));
        if (it != t.strategies.end()) it->second.value = attrText(row, "value");
    });
    read("t_exchange.xml", [&t](const tinyxml2::XMLElement& row) {
        int team = attr(row, "team"), id = attr(row, "exchange_id");
        // The first row of an exchange id wins, unlike the stages, where the last one does. Teams
        // outside 1 to 5 are dropped.
        if (team < 1 || team > 5 || id == 0 || t.recipes.count(id)) return;
        BattleTables::Recipe r;
        // The five columns are flattened into one list, and a column may itself hold several
        // pairs. Pairs whose count is not positive are skipped, so a recipe's materials all have a
        // real amount.
        for (const char* name : {"item1", "item2", "item3", "item4", "item5"})
            for (const auto& m : rewards(attrText(row, name)))
                if (m.second > 0) r.materials.push_back(m);
        r.product = attr(row, "get_item");
        t.recipes[id] = r;
    });
    read("globalConfig.xml", [&t](const tinyxml2::XMLElement& row) {
        std::string key = attrText(row, "key");
        if (key == "baseMaxPower") t.baseMaxEnergy = attr(row, "value");
        if (key == "baseLvUpPower") t.levelUpEnergy = attr(row, "value");
        if (key == "maxPlayerLevel") t.maxLevel = attr(row, "value");
        if (key == "dailyChallengeRefreshPrice") t.challengeRefreshPrice = attr(row, "value");
        if (key == "WeeklyEventDailyLimit") t.eventDailyLimit = attr(row, "value");
        if (key == "expeditionRefreshPrice") t.expeditionRefreshPrice = attr(row, "value");
        if (key == "dailyEliteBattleCount") t.dailyEliteRuns = attr(row, "value");
        if (key == "dailyPillageBattleCount") t.dailyPillageRuns = attr(row, "value");
        // Two keys hold comma-separated lists and share the code below; for any other key the
        // pointer stays null and the row is done.
        std::vector<int>* list = key == "fragsNeededToBreak" ? &t.fragmentsToBreak
                                 : key == "skillExp"         ? &t.skillExp
                                                             : nullptr;
        if (!list) return;
        for (const std::string& n : splitText(attrText(row, "value"), ',', false)) list->push_back(number(n));
    });
    read("t_vipinfo.xml", [&t](const tinyxml2::XMLElement& row) {
        // Tests for presence, not for a non-zero value, so that a row for VIP level 0 is kept.
        if (!row.Attribute("viplv")) return;
        t.vipNeedPoints[attr(row, "viplv")] = attr(row, "needpoint");
        t.vipChallenges[attr(row, "viplv")] = attr(row, "challenge");
        t.vipEventBuys[attr(row, "viplv")] = attr(row, "weekbattle");
        t.vipExpeditionGenerals[attr(row, "viplv")] = attr(row, "crusadeHeroCount");
        t.vipExpeditionRefreshes[attr(row, "viplv")] = attr(row, "crusadeRefreshCount");
        // Stored only when the column exists, so a level without an entry differs from one whose
        // value is 0.
        if (row.Attribute("BuyCash")) t.vipBuyCash[attr(row, "viplv")] = attr(row, "BuyCash");
        t.vipArenaBuys[attr(row, "viplv")] = attr(row, "buyArena");
        const std::string repeats = attrText(row, "E_MopUp");
        // The column may say "true" or hold a non-zero number. Levels in this set may sweep more
        // than once per request, which sweepStage checks.
        if (repeats == "true" || number(repeats) != 0) t.vipRepeatedSweeps.insert(attr(row, "viplv"));
    });
    // The arena's point rewards are optional: a folder without them offers none.
    eachRow(dir + "pvpPointReward.xml", [&t](const tinyxml2::XMLElement& row) {
        if (row.Attribute("pvpPoint")) t.pointRewards[attr(row, "pvpPoint")] = attrText(row, "reward");
    });
    // The sweep's open level only; a folder without the unlock table opens
    // sweeps at every level.
    eachRow(dir + "system_open.xml", [&t](const tinyxml2::XMLElement& row) {
        // For the sweep level a later row with this array_id wins, whereas emplace below keeps the
        // first row of each id.
        if (attr(row, "array_id") == 4) t.sweepLevel = attr(row, "open_lv");
        t.unlockLevels.emplace(attr(row, "array_id"), attr(row, "open_lv"));
    });
    // The expedition, task and event tables; a folder without them has none.
    eachRow(dir + "expedition.xml", [&t](const tinyxml2::XMLElement& row) {
        int id = attr(row, "id");
        // Keeps file order and takes each id once; the linear search is what prevents duplicates.
        // A row without a name attribute is not taken as an expedition.
        if (id != 0 && row.Attribute("name") &&
            std::find(t.expeditions.begin(), t.expeditions.end(), id) == t.expeditions.end())
            t.expeditions.push_back(id);
    });
    // Shared by the daily, main and event task tables, which differ only in the map they fill and
    // the name of the id attribute.
    auto taskRow = [](const tinyxml2::XMLElement& row) {
        BattleTables::TaskRow r;
        r.type = attr(row, "type");
        r.startHour = attr(row, "starttime");
        r.endHour = attr(row, "endtime");
        r.info = attrText(row, "info");
        // A task without an info attribute gets a target of 1, so doing it once is enough; info
        // "5" gives a target of 5.
        r.target = row.Attribute("info") ? number(r.info) : 1;
        r.next = attr(row, "next");
        r.loot = rewards(attrText(row, "loot"));
        return r;
    };
    eachRow(dir + "t_dayquest.xml", [&](const tinyxml2::XMLElement& row) {
        // Here and in the next tables emplace keeps the first row of an id and ignores repeats.
        if (row.Attribute("quest_id")) t.dailyTasks.emplace(attr(row, "quest_id"), taskRow(row));
    });
    eachRow(dir + "t_questlist.xml", [&](const tinyxml2::XMLElement& row) {
        if (row.Attribute("quest_id")) t.mainTasks.emplace(attr(row, "quest_id"), taskRow(row));
    });
    eachRow(dir + "t_event_quest.xml", [&](const tinyxml2::XMLElement& row) {
        if (row.Attribute("id")) t.eventTasks.emplace(attr(row, "id"), taskRow(row));
    });
    eachRow(dir + "t_event_list.xml", [&t](const tinyxml2::XMLElement& row) {
        if (!row.Attribute("event_id")) return;
        BattleTables::EventRow e;
        for (const std::string& id : splitText(attrText(row, "eventlist"), ',', false)) e.tasks.push_back(number(id));
        e.end = attrText(row, "endtime");
        t.events.emplace(attr(row, "event_id"), e);
    });
    read("t_shopinfo.xml", [&t](const tinyxml2::XMLElement& row) {
        if (!row.Attribute("shopid")) return;
        BattleTables::ShopRow shop;
        for (const std::string& h : splitText(attrText(row, "time"), ',', false)) shop.hours.push_back(number(h));
        auto price = splitText(attrText(row, "refreshPrice"), '#');
        // Only the part after the first '#' holds the refresh prices: "1#10,20,40" gives 10, 20
        // and 40. Without a '#' the list stays empty.
        if (price.size() > 1)
            for (const std::string& p : splitText(price[1], ',', false)) shop.prices.push_back(number(p));
        shop.refreshCount = attr(row, "refreshCount");
        t.shops.emplace(attr(row, "shopid"), shop);
    });
    read("t_gameGuide.xml", [&t](const tinyxml2::XMLElement& row) {
        const auto actions = splitText(attrText(row, "endAction"), ';', false);
        // Compares whole actions, so "GotoBattle:100001" does not match. The ids in the end column
        // of the matching guides are what gets collected.
        if (std::find(actions.begin(), actions.end(), "GotoBattle:10000") == actions.end()) return;
        for (const std::string& id : splitText(attrText(row, "end"), ';', false))
            t.tutorialGuides.push_back(number(id));
    });
    // The events' merit rewards; a folder without the event table has none.
    eachRow(dir + "t_eventbattlefield.xml", [&t](const tinyxml2::XMLElement& row) {
        std::vector<std::array<int, 3>>& list = t.eventMeritRewards[attr(row, "ID")];
        for (const std::string& entry : splitText(attrText(row, "CreditLoot"), '#', false)) {
            auto f = splitText(entry, ',');
            // Pads to merit threshold, item and count, the order in which bookBattleEnd unpacks
            // them. "100,10,500" grants 500 of item 10 once the merit reaches 100; a padded entry
            // is skipped there if its item or count reads as 0.
            f.resize(3);
            list.push_back({number(f[0]), number(f[1]), number(f[2])});
        }
    });
    read("t_accountLevel.xml",
         [&t](const tinyxml2::XMLElement& row) { t.levelExp[attr(row, "toLevel")] = attr(row, "exp"); });
    // Clears the text on success, so the caller can test it for emptiness. Two failures read as
    // "cannot read t_enemy.xml, t_troops.xml".
    if (error) *error = missing.empty() ? std::string() : "cannot read " + missing;
    return t;
}

}  // namespace devserver
