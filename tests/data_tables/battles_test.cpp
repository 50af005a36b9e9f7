// Stage, enemy, chapter, event and weekday set tables.
#include <vector>

#include "TablesFixture.h"

namespace {

// Reads stage, enemy, chapter, event and weekday set rows from small fixture files and compares
// every parsed value with the text it came from. Each fixture class points the search path at its
// own folder before a table is first asked for, because a table is loaded on first use and then
// kept. Reward lists are turned into pairs of id and count so that whole lists can be compared at
// once. Many cases pin down what absent, short or repeated texts give, which differs from one
// attribute to the next.
std::vector<std::pair<int, int>> pairs(const std::vector<_CReward>& rewards) {
    std::vector<std::pair<int, int>> out;
    for (const auto& r : rewards) out.emplace_back(r.itemId, r.count);
    return out;
}

class BattleTablesTest : public TablesTest {
protected:
    void SetUp() override {
        // The base setup has to run first, as it resets the tables and settings the fixture folder
        // is then chosen for.
        TablesTest::SetUp();
        useFixtures("battles");
    }
    const CBattle* battle(int id) { return GameData::BattleData()->getElementByID(id); }
    const CEnemy* enemy(int id) { return GameData::EnemyData()->getElementByID(id); }
};

TEST_F(BattleTablesTest, BattleRowReadsRoundsRewardsAndLinks) {
    const CBattle* b = battle(101);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->getName(), "一");
    EXPECT_EQ(b->getBattlePower(), 1200);
    EXPECT_EQ(b->getBattleType(), CBattle::Type_Campaign);
    EXPECT_EQ(b->getRoundMaxCount(), 3) << "an empty round still counts";
    // The middle round has no enemies but keeps its place, so the index in this list is the round
    // number counted from 0.
    EXPECT_EQ(b->getPointsList(), (std::vector<std::string>{"1,1000101,0", "", "1,305,2"}));
    EXPECT_EQ(b->getLoot(), (std::vector<int>{101, 102}));
    EXPECT_EQ(b->getLastBattle(), 100);
    EXPECT_EQ(b->getNextBattle(), (std::vector<int>{102, 501}));
    EXPECT_EQ(b->getNeedEn(), 6);
    EXPECT_EQ(b->getBackGroundName(), "bg_camp");
    EXPECT_EQ(b->getIcon(), "stage");
    EXPECT_EQ(b->getBossGeneralID(), 110001);
    EXPECT_EQ(b->getBaseCredit(), 50);
    EXPECT_EQ(b->getMinCardCount(), 15);
    EXPECT_EQ(b->getIntro(), "说明");
    EXPECT_EQ(b->getUnlockedLevel(), 3);
    EXPECT_EQ(pairs(b->getLevel0()), (std::vector<std::pair<int, int>>{{101, 2}, {102, 5}}));
    EXPECT_TRUE(b->getLevel1().empty()) << "\"0\"";
    EXPECT_TRUE(b->getLevel2().empty()) << "absent";
    EXPECT_EQ(pairs(b->getLevel3()), (std::vector<std::pair<int, int>>{{7, 8}})) << "incomplete entries skipped";
    // The largest unsigned 32-bit value has the same bits as the int -1, which is how the id comes
    // out negative.
    EXPECT_EQ(pairs(b->getLevelFinish()), (std::vector<std::pair<int, int>>{{-1, 3}})) << "read as unsigned";
}

TEST_F(BattleTablesTest, BossIsTheSecondNumberOfTheLastRound) {
    struct Case {
        int battle;
        int boss;
        const char* picture;
    };
    // The last round of stage 101 is "1,305,2", so its boss is enemy 305. The other rows each
    // break one step of that search and end in boss 0 with an empty picture name.
    const Case cases[] = {
        {101, 305, "boss_pic"},
        {102, 0, ""},  // no enemy list: one empty round
        {103, 0, ""},  // last round names one number
        {104, 0, ""},  // boss not in the enemy table
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.battle);
        const CBattle* b = battle(c.battle);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->getBossEnemyID(), c.boss);
        EXPECT_EQ(b->getEnemyNameID(), c.picture);
        // The boss row is null exactly when the id is 0. An id missing from the enemy table is
        // turned into 0 too, so a non-zero id can be relied on to have a row.
        EXPECT_EQ(b->getBossInfo() != nullptr, c.boss != 0);
    }
    EXPECT_EQ(battle(102)->getRoundMaxCount(), 1);
    // This stage answers a list holding a single 0, not an empty one, so code that walks the next
    // stages has to expect that 0.
    EXPECT_EQ(battle(102)->getNextBattle(), std::vector<int>{0});
}

TEST_F(BattleTablesTest, EnemyActionRulesChooseTheCooldown) {
    struct Case {
        int enemy;
        int skillLevel;
        int cooldown;
        bool taunt;
    };
    // Enemies 305 and 308 both end at skill level 0 and cooldown 4, though one has no rules and
    // the other the single rule 0. Enemy 306 takes its level 2 from the rules {2, 5}.
    const Case cases[] = {{305, 0, 4, true}, {306, 2, 6, true}, {307, 3, 9, false}, {308, 0, 4, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.enemy);
        const CEnemy* e = enemy(c.enemy);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->getSkillLevel(), c.skillLevel);
        EXPECT_EQ(e->getAttackCooldown(), c.cooldown);
        EXPECT_EQ(e->isTaunt(), c.taunt);
    }
    EXPECT_TRUE(enemy(305)->getActionRules().empty()) << "\"0\" is no rule";
    EXPECT_EQ(enemy(306)->getActionRules(), (std::vector<int>{2, 5}));
    EXPECT_EQ(enemy(308)->getActionRules(), std::vector<int>{0}) << "an absent rule text splits to one 0";
}

TEST_F(BattleTablesTest, SkillAnimationsByGradeStartAtTwo) {
    // The first listed animation belongs to grade 2, so grade 2 gives 7 and grade 3 gives 8. Grade
    // 1 lies before the list and answers 1, the same value enemy 307 gives for grade 2.
    for (int enemyId : {305, 306}) {
        SCOPED_TRACE(enemyId);
        const CEnemy* e = enemy(enemyId);
        EXPECT_EQ(e->getSkillIdByGrade(2), 7);
        EXPECT_EQ(e->getSkillIdByGrade(3), 8);
        EXPECT_EQ(e->getSkillIdByGrade(4), 1);
        EXPECT_EQ(e->getSkillIdByGrade(1), 1);
    }
    EXPECT_EQ(enemy(307)->getSkillIdByGrade(2), 1);
}

class ScreenplayTablesTest : public TablesTest {
protected:
    void SetUp() override {
        TablesTest::SetUp();
        useFixtures("screenplays");
    }
};

TEST_F(ScreenplayTablesTest, ChapterRowReadsItsStageLists) {
    CScreenplayData* chapters = GameData::ScreenplayData();
    const CScreenplay* c = chapters->getElementByID(1);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->getName(), "第一章");
    EXPECT_EQ(c->getBattleList(), (std::vector<int>{101, 102, 103}));
    EXPECT_EQ(c->getEliteBattleList(), std::vector<int>{501});
    EXPECT_EQ(c->getnextBattle(), 2);
    EXPECT_EQ(c->getLastBattleId(), 105);
    EXPECT_EQ(c->getStarLevel(), 3);
    EXPECT_EQ(c->getEnemyPicID(), "pic");
    EXPECT_EQ(c->getEnemyTitle(), "title");
    // As with next stages, a chapter may answer a list with one 0 where there is no elite stage.
    EXPECT_EQ(chapters->getElementByID(2)->getEliteBattleList(), std::vector<int>{0});
    std::vector<int> ids;
    chapters->getAllScreenplay(ids);
    EXPECT_EQ(ids, (std::vector<int>{1, 2}));
}

TEST_F(ScreenplayTablesTest, EventTimesRewardsAndWeaknesses) {
    CEventScreenplayData* events = GameData::EventScreenplayData();
    const CEventScreenplay* e = events->getElementByID(1);
    ASSERT_NE(e, nullptr);
    int y, mo, d, h, mi;
    e->getEndTime(y, mo, d, h, mi);
    EXPECT_EQ((std::vector<int>{y, mo, d, h, mi}), (std::vector<int>{2015, 7, 31, 23, 59}));
    // The variables still hold 31, 23 and 59 from the end time, so the zeros show that missing
    // parts are written as 0 and not left alone.
    e->getOpenTime(y, mo, d, h, mi);
    EXPECT_EQ((std::vector<int>{y, mo, d, h, mi}), (std::vector<int>{2015, 7, 0, 0, 0})) << "a short time text";

    // The lists start with a 9 in each to show that the call clears them before filling. Keys and
    // values match by index: 1 goes with 20 and 3 with 70.
    std::vector<int> keys = {9}, values = {9};
    e->getWeaknessList(keys, values);
    EXPECT_EQ(keys, (std::vector<int>{1, 3}));
    EXPECT_EQ(values, (std::vector<int>{20, 70})) << "a repeated key keeps the later value";

    // The raw text is handed out unchanged, while the parsed map treats "0" as no reward.
    EXPECT_EQ(e->getAchieveListInfo(), "0");
    EXPECT_TRUE(e->getScoreRewards().empty());
    EXPECT_EQ(e->getRankRewardListInfo(), "1^80,500$220001,10#10^80,200");
    // Entries are split at '#', and the rank stands before '^'. Only the first reward of a rank is
    // kept, so "1^80,500$220001,10" gives rank 1 the pair 80, 500 and drops the part after '$'.
    EXPECT_EQ(e->getRankRewards(), (std::map<int, std::pair<int, int>>{{1, {80, 500}}, {10, {80, 200}}}));
    EXPECT_EQ(e->getBattleList(), (std::vector<int>{601, 602}));
    EXPECT_EQ(e->getEnemyPicID(), 1000201);
    EXPECT_EQ(e->getIntroductionText(), "介绍");
    EXPECT_EQ(e->getTitlePicName(), "t");
    EXPECT_EQ(e->getEventBossPicName(), "b");

    const CEventScreenplay* other = events->getElementByID(2);
    EXPECT_EQ(other->getScoreRewards(), (std::map<int, std::pair<int, int>>{{100, {10, 1}}, {200, {81, 7}}}));
    EXPECT_EQ(other->getRankRewards(), (std::map<int, std::pair<int, int>>{{5, {80, 1}}}));
    other->getWeaknessList(keys, values);
    // The lists were filled by the first event, so an event without weaknesses has to empty them.
    EXPECT_TRUE(keys.empty());
    EXPECT_TRUE(values.empty());
    other->getEndTime(y, mo, d, h, mi);
    EXPECT_EQ((std::vector<int>{y, mo, d, h, mi}), (std::vector<int>{0, 0, 0, 0, 0}));

    // Equal addresses prove that a reference is returned, not a copy made for each call.
    EXPECT_EQ(&events->getAllElement(), &events->getAllElement()) << "the table's own map";
    EXPECT_EQ(events->getAllElement().size(), 2u);
}

TEST_F(ScreenplayTablesTest, WeekdaySetsStayInFileOrder) {
    CWeekScreenplayData* sets = CWeekScreenplayData::Self();
    ASSERT_EQ(sets->getElementByAll().size(), 4u);
    // Rows are kept as a list here, not keyed by id. A lookup by id stops at the first match,
    // while the repeated row with stage 721 can still be reached by its index, 2.
    EXPECT_EQ(sets->getElementByID(3)->battleList, (std::vector<int>{701, 702})) << "the first of a repeated id";
    EXPECT_EQ(sets->getElementByIndex(1)->id, 1);
    EXPECT_EQ(sets->getElementByIndex(2)->battleList, std::vector<int>{721});
    EXPECT_EQ(sets->getElementByIndex(3)->id, 0);
    EXPECT_EQ(sets->getElementByIndex(3)->battleList, std::vector<int>{0});
    // An index past the end or below 0 answers null, so a caller can step through the rows until
    // it gets null.
    EXPECT_EQ(sets->getElementByIndex(4), nullptr);
    EXPECT_EQ(sets->getElementByIndex(-1), nullptr);
    EXPECT_EQ(sets->getElementByID(2), nullptr);
}

}  // namespace
