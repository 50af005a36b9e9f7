// What the server knows to fight battles: the stages, enemies, units and
// buffs of the game's own XML tables (read here with the server's own
// reader), and the state of an account's running battle.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace devserver {

struct StageRow {
    int id = 0;
    int type = 0;  // 1 campaign, 2 weekly event (a score battle), 3 pillage, 4 boss, 5 elite
    int needEnergy = 0;
    int minCards = 0;  // cards allowed before the medal is lost
    int baseCredit = 0;
    int lastBattle = 0;                          // the stage that opens this one (0: open from the start)
    std::vector<std::vector<int>> waves;         // three enemy ids per wave (0: empty slot)
    std::vector<std::pair<int, int>> loot;       // item id, count: every win
    std::vector<std::pair<int, int>> firstLoot;  // the first win only
    std::vector<std::pair<int, int>> sweepLoot;  // "Loot1": what a sweep's round may bring
};

struct EnemyRow {
    int id = 0;
    int maxHp = 0;
    int cooldown = 1;  // rounds between attacks
    int damage = 0;
    int level = 0;  // the first number of its action rules
    int buff = 0;   // the starting buff, 0 none
};

struct BattleTables {
    std::map<int, StageRow> stages;
    std::map<int, EnemyRow> enemies;
    std::map<int, int> unitHp;     // generals and troops
    std::map<int, int> buffTurns;  // buff id -> turns
    // A general's development: the attack, defence and hit points a piece of
    // equipment adds, each general's fragment item, and the fragments a
    // rarity step costs (index: the rarity before the step).
    std::map<int, std::array<int, 3>> pieceStats;
    std::map<int, int> generalFragment;
    std::vector<int> fragmentsToBreak;
    // Item exchange: the recipes of teams 1 to 5 by id (materials in order and
    // the product), each item's type and "ItemValue" number (a skill book's
    // experience), and the experience per skill level by skill index
    // ("skillExp").
    struct Recipe {
        std::vector<std::pair<int, int>> materials;
        int product = 0;
    };
    std::map<int, Recipe> recipes;
    std::map<int, int> itemType;
    std::map<int, int> itemValue;
    std::map<int, std::string> itemValueText;  // the whole "ItemValue" text
    std::vector<int> skillExp;
    std::map<int, int> generalRarity;     // a general's starting rarity
    std::map<int, int> generalStartRank;  // a general's starting official rank ("startlevel")
    // A general's three following troops ("TroopList"), which a saved legion
    // places beside him.
    std::map<int, std::vector<int>> generalTroops;
    // The VIP points each VIP level needs to rise to the next one.
    std::map<int, int> vipNeedPoints;
    std::map<int, int> vipBuyCash;  // gold-mint uses a day by VIP level
    // The arena battles each VIP level may buy a day ("buyArena"), and the
    // arena's point rewards by threshold ("pvpPointReward.xml").
    std::map<int, int> vipArenaBuys;
    std::map<int, std::string> pointRewards;
    // The experience that reaches each player level from the one below
    // ("t_accountLevel.xml"), and the energy rules of a level rise
    // ("baseMaxPower", "baseLvUpPower"), and the level cap ("maxPlayerLevel",
    // 0 for none).
    std::map<int, int64_t> levelExp;
    int baseMaxEnergy = 0;
    int levelUpEnergy = 0;
    int maxLevel = 0;
    // Strategy items (type 14): the cost and effect type of "ItemValue"
    // (display,cost,effect,...) and the value text of "t_strategy.xml".
    struct Strategy {
        int cost = 0;
        int effect = 0;
        std::string value;
    };
    std::map<int, Strategy> strategies;
    // The guides whose end the client reports as it starts the tutorial
    // battle (10000): the "end" lists of the "t_gameGuide.xml" steps whose
    // action is "GotoBattle:10000".
    std::vector<int> tutorialGuides;
    // The shops' refresh rows of "t_shopinfo.xml" by shop id: the daily
    // refresh hours (server time), the prices of the 1st, 2nd, ... manual
    // refresh and the manual refreshes a day.
    struct ShopRow {
        std::vector<int> hours;
        std::vector<int> prices;
        int refreshCount = 0;
    };
    std::map<int, ShopRow> shops;
    // The daily battles and the weekly event: the gems of a boss redraw
    // ("dailyChallengeRefreshPrice"), the event battles a day
    // ("WeeklyEventDailyLimit"), each VIP level's challenges a day
    // ("challenge") and event attempts it may buy ("weekbattle"), and each
    // event's merit rewards ("CreditLoot" of "t_eventbattlefield.xml":
    // threshold, item, count, ascending).
    int challengeRefreshPrice = 0;
    int eventDailyLimit = 0;
    std::map<int, int> vipChallenges;
    std::map<int, int> vipEventBuys;
    std::map<int, std::vector<std::array<int, 3>>> eventMeritRewards;
    // Expeditions, tasks and timed events: the expedition ids ("expedition.xml"),
    // the VIP levels' expedition generals and free refreshes, the paid
    // refresh's price, the feature-unlock levels ("system_open.xml"), the task
    // rows ("t_dayquest.xml", "t_questlist.xml") and the events with their
    // tasks ("t_event_list.xml", "t_event_quest.xml").
    std::vector<int> expeditions;
    std::map<int, int> vipExpeditionGenerals;
    std::map<int, int> vipExpeditionRefreshes;
    int expeditionRefreshPrice = 0;
    std::map<int, int> unlockLevels;
    struct TaskRow {
        int type = 0;
        int startHour = 0;
        int endHour = 0;
        int target = 1;
        std::string info;
        int next = 0;
        std::vector<std::pair<int, int>> loot;
    };
    std::map<int, TaskRow> dailyTasks;
    std::map<int, TaskRow> mainTasks;
    std::map<int, TaskRow> eventTasks;  // info: the target
    struct EventRow {
        std::vector<int> tasks;
        std::string end;  // "year/month/day/hour", server time
    };
    std::map<int, EventRow> events;
    // Sweeps: the elite runs and pillage runs a day ("dailyEliteBattleCount",
    // "dailyPillageBattleCount"), the level sweeps open at (row 4 of
    // "system_open.xml") and the VIP levels whose row allows repeated sweeps
    // ("E_MopUp").
    int dailyEliteRuns = 0;
    int dailyPillageRuns = 0;
    int sweepLevel = 0;
    std::set<int> vipRepeatedSweeps;
    bool empty() const { return stages.empty(); }
};

// Reads "t_battleinfo.xml", "t_enemy.xml", "t_general.xml", "t_troops.xml",
// "buff_config.xml", "t_iteminfo.xml", "t_exchange.xml", "globalConfig.xml",
// "t_vipinfo.xml", "pvpPointReward.xml", "t_shopinfo.xml" and "t_accountLevel.xml" from a folder;
// tables that cannot be read stay empty (and `error` names them).
BattleTables loadBattleTables(const std::string& dataDir, std::string* error = nullptr);

// A card of the server's hand: the unit shown (troop id, or the general's
// own id), its general, its value (1 Ace .. 13 King) and its hand index.
struct ServerCard {
    int troop = 0;
    int general = 0;
    int value = 0;
    int index = 0;
};

struct ServerEnemy {
    int id = 0;  // 0: empty slot
    int hp = 0;
    int maxHp = 0;
    int countdown = 0;
    int cooldown = 1;
    int damage = 0;
    int level = 0;
    int buff = 0;
    int buffTurns = 0;
    bool alive() const { return id != 0 && hp > 0; }
};

// An account's battle: running from its creation until it is ended or
// cancelled. `won` and `lost` freeze it; rounds are then refused.
struct ServerBattle {
    bool active = false;
    int stage = 0;
    int type = 0;
    int wave = 0;
    ServerEnemy enemies[3];
    int playerHp = 0;
    int playerMaxHp = 0;
    int sp = 0;
    int cardsPlayed = 0;
    int killScore = 0;
    int multiply = 0;
    // A score battle's count: what the wave's cards may still add, and what
    // the cleared waves added to the battle's multiplier.
    int currentMultiply = 0;
    int totalMultiply = 0;
    bool won = false;
    bool lost = false;
    uint32_t rng = 1;
    std::vector<std::pair<int, int>> units;  // (troop, general) of the focused legion
    std::vector<ServerCard> hand;            // in the client's list order
    std::vector<ServerCard> offer;           // cards a strategy offered, until "user/end_wait"
    bool friendAssisted = false;             // the friend assist is used once a battle
};

}  // namespace devserver
