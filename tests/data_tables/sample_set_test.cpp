// The shipped sample tables load and refer only to rows that exist.
#include <set>
#include <vector>

#include "TablesFixture.h"

namespace {

// Every test here reads the real asset folder instead of a small fixture set, so a failure points
// at the data as often as at the code. The two helpers only tell whether an id has a row; they do
// not look at its content.
class SampleSetTest : public TablesTest {
protected:
    void SetUp() override {
        TablesTest::SetUp();
        useFolder(std::string(HOLLIN_ASSET_DIR) + "/Data/");
    }
    bool item(int id) { return GameData::ItemData()->getElementByID(id) != nullptr; }
    bool battle(int id) { return GameData::BattleData()->getElementByID(id) != nullptr; }
};

TEST_F(SampleSetTest, LoadsWithoutSkippedData) {
    // The capture has to exist before the first table is touched, so that messages written while
    // the tables load are caught. The last check then searches all of them for the marker and
    // prints the log if it is found.
    engine::LogCapture log;
    EXPECT_GE(GameData::GeneralData()->size(), 12u);
    EXPECT_GE(GameData::TroopData()->size(), 12u);
    EXPECT_GT(GameData::ItemData()->size(), 0u);
    EXPECT_GT(GameData::BattleData()->size(), 0u);
    EXPECT_GT(GameData::EnemyData()->size(), 0u);
    // Chapters and weekday sets are counted exactly, while the other tables have lower bounds and
    // may grow. Adding a chapter means changing this number.
    EXPECT_EQ(GameData::ScreenplayData()->size(), 3u);
    EXPECT_GT(GameData::EventScreenplayData()->size(), 0u);
    EXPECT_GT(GameData::SkillData()->size(), 0u);
    EXPECT_GT(GameData::PVPPointRewardData()->size(), 0u);
    EXPECT_GT(GameData::PVPRankRewardData()->size(), 0u);
    EXPECT_GT(CStrategyData::Self()->size(), 0u);
    EXPECT_GT(CCharacterAnimationData::Self()->size(), 0u);
    EXPECT_GT(BufferConfig::Self()->size(), 0u);
    EXPECT_EQ(CWeekScreenplayData::Self()->getElementByAll().size(), 7u);
    EXPECT_GT(CPayInfoData::Self()->size(), 0u);
    EXPECT_GT(CNoticeData::Self()->size(), 0u);
    EXPECT_GT(CFriendGeneralData::Self()->size(), 0u);
    EXPECT_FALSE(log.contains("@@ DATAD")) << log.joined();
}

TEST_F(SampleSetTest, UnitsCoverEveryNationTypeAndColour) {
    std::set<int> nations, types, colours, troopNations, troopTypes, troopColours;
    for (const auto& [id, g] : GameData::GeneralData()->getAllElement()) {
        nations.insert(g->getNation());
        types.insert(g->getTroopType());
        colours.insert(g->getProperty());
    }
    for (const auto& [id, t] : GameData::TroopData()->getAllElement()) {
        troopNations.insert(t->getNation());
        troopTypes.insert(t->getTroopType());
        troopColours.insert(t->getProperty());
    }
    // The sets are compared for equality, so an unexpected code fails the test just as a missing
    // one does. New nations, types or colours have to be added here.
    EXPECT_EQ(nations, (std::set<int>{1, 2, 3, 7}));
    EXPECT_EQ(troopNations, (std::set<int>{1, 2, 3, 7}));
    EXPECT_EQ(types, (std::set<int>{11, 12, 13, 14}));
    EXPECT_EQ(troopTypes, (std::set<int>{11, 12, 13, 14}));
    EXPECT_EQ(colours, (std::set<int>{21, 22, 23, 24})) << "the four suits the selector filters by";
    // Troops use three of the four colours; 24 occurs among the generals only.
    EXPECT_EQ(troopColours, (std::set<int>{21, 22, 23}));
}

TEST_F(SampleSetTest, GeneralsReferToExistingTroopsSkillsFragmentsEquipmentAndFigures) {
    for (const auto& [id, g] : GameData::GeneralData()->getAllElement()) {
        SCOPED_TRACE(id);
        EXPECT_GE(g->getFollowingTroopList().size(), 3u);
        for (int troop : g->getFollowingTroopList())
            EXPECT_NE(GameData::TroopData()->getElementByID(troop), nullptr) << troop;
        for (int i = 0; i < CGeneral::kSkillCount; ++i)
            EXPECT_NE(GameData::SkillData()->getElementByID(g->getSkillID(i)), nullptr) << g->getSkillID(i);
        // Follows the link both ways: the general names its fragment item, and the fragment's
        // value, stored as text, has to be the general's id again.
        const CItem* frag = GameData::ItemData()->getElementByID(g->getFragID());
        // ASSERT is used where the pointer is read next. It ends the whole test, so generals after
        // the faulty one are not checked in that run.
        ASSERT_NE(frag, nullptr);
        EXPECT_EQ(frag->getItemType(), ItemType_Fragment);
        EXPECT_EQ(StringToInt(frag->getItemValue()), id);
        // A general and its card item share one id. The card leads to an exchange recipe, and that
        // recipe has to produce the same id, which closes the circle from general to card to
        // recipe and back.
        const CItem* card = GameData::ItemData()->getElementByID(id);
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(card->getItemType(), ItemType_General);
        const ExchangeData* summon = GameData::ExchangeData()->getElementByID(card->getExchangeID());
        ASSERT_NE(summon, nullptr);
        EXPECT_EQ(summon->get_item, id);
        for (int post = 0; post < CGeneral::kPostCount; ++post) {
            std::vector<int> equip = g->getEquipList(post);
            // Each post needs exactly six pieces, and each piece has to be an item whose type is
            // not above ItemType_EquipLast.
            EXPECT_EQ(equip.size(), 6u) << post;
            for (int piece : equip) {
                const CItem* row = GameData::ItemData()->getElementByID(piece);
                ASSERT_NE(row, nullptr) << piece;
                EXPECT_LE(row->getItemType(), ItemType_EquipLast);
            }
        }
        EXPECT_EQ(g->getOfficialPostText().size(), static_cast<size_t>(CGeneral::kPostCount));
        EXPECT_NE(CCharacterAnimationData::Self()->getElementByID(g->getAnimateName()), nullptr);
        EXPECT_NE(CCharacterAnimationData::Self()->getElementByID(g->getDefaultSkillAnimationId()), nullptr);
        EXPECT_FALSE(g->getPokerTriggerPatterns().empty());
        EXPECT_EQ(g->getMaxValues().size(), 7u);
    }
    for (const auto& [id, t] : GameData::TroopData()->getAllElement()) {
        EXPECT_NE(CCharacterAnimationData::Self()->getElementByID(t->getAnimateName()), nullptr) << id;
        // Like generals, troops have an item under their own id.
        EXPECT_NE(GameData::ItemData()->getElementByID(id), nullptr) << id;
    }
}

TEST_F(SampleSetTest, ItemsCoverEveryTypeAndTheIdsTheGameNames) {
    std::set<int> types;
    for (const auto& [id, row] : GameData::ItemData()->getAllElement()) types.insert(row->getItemType());
    // Only the listed types are required. 15, 16 and 20 are not asked for, and a type outside the
    // list does not fail the test.
    for (int type : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 17, 18, 19, 21})
        EXPECT_EQ(types.count(type), 1u) << type;
    for (int id : {10, 20, 30, 40, 80, 81, 82, 110011, 110013, 220001, 153001}) EXPECT_TRUE(item(id)) << id;
    // Id 153001 is needed in two tables, as an item above and as a strategy here.
    EXPECT_NE(CStrategyData::Self()->getElementByID(153001), nullptr);
    EXPECT_GT(StringToInt(GameData::ItemData()->getElementByID(220001)->getItemValue()), 0) << "experience per book";
    // Strategies, counselors and poker skills parse into usable values.
    for (const auto& [id, row] : GameData::ItemData()->getAllElement()) {
        SCOPED_TRACE(id);
        // The cast gives null for rows of another class, so each block runs only for its own kind
        // of item and the rest pass through untouched.
        if (auto* strategy = dynamic_cast<const StrategyItem*>(row)) {
            EXPECT_GE(strategy->getDisplayType(), 0);
            EXPECT_GT(strategy->getStrategyCost(), 0);
            // A strategy item is tied to its strategy by a shared id. Items of type 19 below are
            // tied differently: their value text holds the strategy id.
            EXPECT_NE(CStrategyData::Self()->getElementByID(id), nullptr);
        }
        if (auto* skill = dynamic_cast<const PokerSkillItem*>(row)) {
            EXPECT_GT(skill->getCost(), 0);
        }
        if (row->getItemType() == 19) {
            EXPECT_NE(CStrategyData::Self()->getElementByID(StringToInt(row->getItemValue())), nullptr);
        }
        // Drop sources name chapters and battles that exist.
        std::string sources = row->getItemType() <= ItemType_EquipLast
                                  ? static_cast<const CEquip*>(row)->getBattleList()
                                  : row->getBattleList();
        // Equipment reads its list through CEquip, the other items through their own row. Either
        // way, an empty text and "0" both mean that there is no drop source.
        if (sources.empty() || sources == "0") continue;
        for (const auto& entry : split(sources, ",")) {
            // An entry has the form chapter#battle, and entries are separated by commas. "1#10101"
            // gives the pair 1 and 10101, checked against the chapter table and the battle table
            // in that order.
            std::vector<int> pair = split_int(entry, "#");
            ASSERT_EQ(pair.size(), 2u) << entry;
            EXPECT_NE(GameData::ScreenplayData()->getElementByID(pair[0]), nullptr) << entry;
            EXPECT_TRUE(battle(pair[1])) << entry;
        }
    }
}

TEST_F(SampleSetTest, BattlesReferToExistingEnemiesRewardsAndBattles) {
    for (const auto& [id, b] : GameData::BattleData()->getAllElement()) {
        SCOPED_TRACE(id);
        EXPECT_GE(b->getBattleType(), 1);
        EXPECT_LE(b->getBattleType(), 5);
        EXPECT_NE(b->getBossInfo(), nullptr);
        for (const auto& round : b->getPointsList()) {
            // A round always has three slots, and 0 marks an empty one. A round such as "0,7,0"
            // has the right size and causes a single lookup, for enemy 7.
            std::vector<int> slots = split_int(round, ",");
            EXPECT_EQ(slots.size(), 3u) << round;
            for (int enemy : slots)
                if (enemy) {
                    EXPECT_NE(GameData::EnemyData()->getElementByID(enemy), nullptr) << enemy;
                }
        }
        // Puts the five reward lists through the same checks: the item has to exist and its count
        // has to be above zero.
        for (const auto& list : {b->getLevel0(), b->getLevel1(), b->getLevel2(), b->getLevel3(), b->getLevelFinish()})
            for (const auto& reward : list) {
                EXPECT_TRUE(item(reward.itemId)) << reward.itemId;
                EXPECT_GT(reward.count, 0);
            }
        for (int loot : b->getLoot()) EXPECT_TRUE(item(loot)) << loot;
        // 0 means that no battle comes before this one, so only other values are looked up. The
        // list of next battles uses 0 the same way.
        if (b->getLastBattle()) {
            EXPECT_TRUE(battle(b->getLastBattle()));
        }
        for (int next : b->getNextBattle())
            if (next) {
                EXPECT_TRUE(battle(next)) << next;
            }
        std::string bg = b->getBackGroundName();
        // Searching backwards from position 0 can match only at the very start, so this is a
        // prefix test. "bg_x" gives 0, while "x_bg_" gives npos and fails.
        EXPECT_EQ(bg.rfind("bg_", 0), 0u) << bg;
    }
    for (const auto& [id, e] : GameData::EnemyData()->getAllElement())
        EXPECT_NE(CCharacterAnimationData::Self()->getElementByID(e->getAnimateID()), nullptr) << id;
    for (int id : {10000, 10101, 10102, 10103, 10104, 50101}) EXPECT_TRUE(battle(id)) << id;
}

TEST_F(SampleSetTest, ChaptersEventsAndWeekdaySetsReferToExistingBattles) {
    for (const auto& [id, c] : GameData::ScreenplayData()->getAllElement()) {
        SCOPED_TRACE(id);
        EXPECT_EQ(c->getBattleList().size(), 5u);
        EXPECT_FALSE(c->getEliteBattleList().empty());
        // The battle type has to fit the list that names it: 1 for a chapter's normal list, 5 for
        // its elite list, 2 for events and 3 for weekday sets. Moving a battle between lists means
        // changing its type as well.
        for (int b : c->getBattleList()) EXPECT_EQ(GameData::BattleData()->getElementByID(b)->getBattleType(), 1);
        for (int b : c->getEliteBattleList()) EXPECT_EQ(GameData::BattleData()->getElementByID(b)->getBattleType(), 5);
        EXPECT_TRUE(battle(c->getLastBattleId()));
        // Despite its name this value is a chapter id, looked up among the chapters, and 0 ends
        // the chain. The last battle id above it is a true battle id.
        if (c->getnextBattle()) {
            EXPECT_NE(GameData::ScreenplayData()->getElementByID(c->getnextBattle()), nullptr);
        }
    }
    for (const auto& [id, e] : GameData::EventScreenplayData()->getAllElement()) {
        for (int b : e->getBattleList()) EXPECT_EQ(GameData::BattleData()->getElementByID(b)->getBattleType(), 2);
        EXPECT_FALSE(e->getScoreRewards().empty());
        EXPECT_FALSE(e->getRankRewards().empty());
        for (const auto& [key, reward] : e->getScoreRewards()) EXPECT_TRUE(item(reward.first));
    }
    for (const auto& set : CWeekScreenplayData::Self()->getElementByAll())
        for (int b : set.battleList) EXPECT_EQ(GameData::BattleData()->getElementByID(b)->getBattleType(), 3);
}

TEST_F(SampleSetTest, ProgressTablesCoverWhatTheProfileReads) {
    int maxLevel = StringToInt(CGlobalConfig::Self()->getData("maxPlayerLevel"));
    // Without this check a missing or unreadable maximum would let the loop below run zero times
    // and pass without testing anything.
    ASSERT_GT(maxLevel, 1);
    // Starts at 2, as no row is required for level 1. With a maximum of 3, rows 2 and 3 are
    // needed.
    for (int level = 2; level <= maxLevel; ++level)
        EXPECT_NE(GameData::LevelUpExpData()->getElementByID(level), nullptr) << level;
    for (int id : {1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 12})
        EXPECT_NE(GameData::SystemUnlockData()->getElementByID(id), nullptr) << id;
    for (int level = 0; level <= 15; ++level) EXPECT_NE(CVipLevelData::Self()->getElementByID(level), nullptr) << level;
    // 99 is the answer when no level opens quests, so a smaller value proves that some level does.
    EXPECT_LT(CVipLevelData::Self()->getOpenQuestVIPLevel(), 99);
    bool monthlyCard = false;
    // Collects over all rows, so one monthly card anywhere in the table is enough.
    for (const auto& [id, row] : CPayInfoData::Self()->getAllElement()) monthlyCard |= row->getMonthlyCardOrNot();
    EXPECT_TRUE(monthlyCard);
    std::vector<_ItemInfo> rewards;
    for (const auto& [id, row] : GameData::PVPRankRewardData()->getAllElement()) {
        // One vector serves all rows. This works because the call replaces its content, so rewards
        // of an earlier row cannot hide an empty one.
        row->getRewardItemList(rewards);
        EXPECT_FALSE(rewards.empty());
        for (const auto& r : rewards) EXPECT_TRUE(item(r.itemId)) << r.itemId;
    }
    // A team without recipes gives an empty list and passes unnoticed; only the recipes that are
    // present get checked.
    for (int team : {1, 2, 3, 4, 5, 10})
        for (const ExchangeData* recipe : GameData::ExchangeData()->getElementByTeam(team)) {
            EXPECT_TRUE(item(recipe->get_item)) << recipe->exchange_id;
            EXPECT_FALSE(recipe->materials.empty());
            for (const auto& m : recipe->materials) {
                EXPECT_TRUE(item(m.itemId)) << m.itemId;
                EXPECT_GT(m.count, 0) << recipe->exchange_id;
            }
        }
}

TEST_F(SampleSetTest, ConfigurationHoldsEveryKeyTheGameReads) {
    const char* keys[] = {"maxPlayerLevel",
                          "baseMaxPower",
                          "baseLvUpPower",
                          "secondsPerRegularPowerRecovery",
                          "regularPowerRecoveryValue",
                          "accountPowerLimit",
                          "buyPowerValue",
                          "dailyEliteBattleCount",
                          "dailyPillageBattleCount",
                          "WeeklyEventDailyLimit",
                          "WeeklyEventRemainderCard",
                          "dailyChallengeRefreshPrice",
                          "expeditionRefreshPrice",
                          "fragsNeededToBreak",
                          "skillExp",
                          "skillHiddenLevel",
                          "PokerSkillModulus",
                          "testCampaigns",
                          "imageForLoading",
                          "RecommendTime",
                          "RecommendText",
                          "ContactEmail",
                          "isGiftCodeOpen",
                          "isMonthlyCardOpen",
                          "androidPublishedVersion"};
    // An empty text counts as missing, so a key that is present without a value fails too. The key
    // is printed to show which one.
    for (const char* key : keys) EXPECT_NE(CGlobalConfig::Self()->getData(key), "") << key;
    // These two values are lists packed into one text, so being non-empty is not enough. The first
    // has to split into four numbers at commas, the second into five parts at slashes.
    EXPECT_EQ(split_int(CGlobalConfig::Self()->getData("skillHiddenLevel"), ",").size(), 4u);
    EXPECT_EQ(split(CGlobalConfig::Self()->getData("RecommendTime"), "/").size(), 5u);
}

}  // namespace
