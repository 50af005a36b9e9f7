// The battle's effect tables read from small fixture files: the skill
// timelines, the effect rows, the screen shakes, the buff looks and the card
// effects, with the rows and list items that the readers must skip; and the
// sample tables, which must cover every unit, effect and buff of the sample
// battles.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "data/CBattle.h"
#include "data/CPeople.h"
#include "data/CSkillData.h"
#include "data/GameData.h"
#include "data/TableLoader.h"
#include "newBattle/BattleBuffSprite.h"
#include "newBattle/BattleSKPlayerSprite.h"
#include "newBattle/BattleShakeScreen.h"
#include "newBattle/BattleSkillMap.h"
#include "newBattle/NewBattleBuff.h"
#include "newBattle/NewBattleData.h"
#include "newBattle/NewSKEffectSprite.h"
#include "support/EngineFixture.h"

namespace {

using engine::RefPtr;


// The same maps also read the sample tables in Data/, so for the values below to hold, the fixture
// folder has to win where both have a file of the same name.
class EffectTablesTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        auto* files = engine::FileUtils::getInstance();
        files->addSearchPath("Data/");
        files->addSearchPath(std::string(HOLLIN_TEST_DATA_DIR) + "/beffects/", true);
    }
};

TEST_F(EffectTablesTest, SkillTriggersAreNumberedAmongTheValidItemsAndBadOnesSkipped) {
    ASSERT_EQ(tables::currentLanguage(), "") << "no language chosen";
    // The capture starts before the first getSkill, because the complaints about bad items are
    // logged while the table is read.
    engine::LogCapture log;
    const BattleSkillInfo& s = BattleSkillMap::getInstance()->getSkill(1);
    EXPECT_EQ(s.attackAction, 10001);
    EXPECT_EQ(s.position, 4) << "the repeated row updates the position";
    EXPECT_EQ(s.moveAction, 10002) << "and keeps what it does not carry";
    EXPECT_TRUE(s.isHideSprite);
    EXPECT_EQ(s.skillName, "旧名") << "no language chosen: the plain name, which the later row does not carry";
    // Valid hit items, in their order: (1,1,1) (1,1,2) and the flying one (2,1,1).
    const BattleEventItem first = s.actionEvents.getItem(NSK_E_Shoushang, 1, 1);
    EXPECT_EQ(first.sequence, 1);
    EXPECT_EQ(first.param, 10002);
    EXPECT_FLOAT_EQ(first.delay, 0.25f);
    EXPECT_EQ(s.actionEvents.getItem(NSK_E_Shoushang, 1, 2).sequence, 2);
    // The sequence runs on across both stacks: the two action items took 1 and 2, so the flying
    // one is 3. Skipped items use up no number.
    EXPECT_EQ(s.flyEvents.getItem(NSK_E_Shoushang, 1, 1).sequence, 3);
    EXPECT_EQ(s.flyEvents.getItem(NSK_E_Shoushang, 1, 1).param, 5);
    EXPECT_TRUE(s.actionEvents.getItem(NSK_E_Shoushang, 1, 3).isEmpty());
    EXPECT_EQ(s.actionEvents.getItem(NSK_E_Shoushang, 1, 3).param, -1) << "the empty item";
    EXPECT_EQ(log.count("技能格式错误: id : 1"), 6u) << "x, kind 3, parent -1, occurrence 0, delay -5, four numbers";
    // Each event has its own numbering, so this one begins at 1 again although three hits were
    // numbered before it.
    EXPECT_EQ(s.actionEvents.getItem(NSK_E_Shanghai, 1, 1).sequence, 1) << "empty pieces are no items";
    // "0,1,,1": the second and the third value are 1 (the empty piece counts for nothing).
    EXPECT_FALSE(s.isMultiEffect(1));
    EXPECT_TRUE(s.isMultiEffect(2));
    EXPECT_TRUE(s.isMultiEffect(3));
    // Only three values are left in the list, and a position past its end is not a multi effect.
    EXPECT_FALSE(s.isMultiEffect(32));
}

TEST_F(EffectTablesTest, ASkillWithoutAttackHasNoAttackAndDuplicateTriggersKeepTheFirst) {
    engine::LogCapture log;
    const BattleSkillInfo& s = BattleSkillMap::getInstance()->getSkill(2);
    EXPECT_EQ(s.attackAction, 0) << "no \"attack\" attribute: no attack, whatever attackAction says";
    EXPECT_EQ(s.actionEvents.getItem(NSK_E_Feixing, 1, 1).param, 30002);
    EXPECT_TRUE(log.contains("技能触发点重复: 类型 : 6 , id : 2"));
    // An id that is not in the table gives a usable default record rather than a failure: no
    // attack, position 2 and no events.
    const BattleSkillInfo& unknown = BattleSkillMap::getInstance()->getSkill(777);
    EXPECT_EQ(unknown.attackAction, 0);
    EXPECT_EQ(unknown.position, 2);
    EXPECT_TRUE(unknown.actionEvents.empty());
    // The count is taken after asking for 777, so it also shows that looking up an unknown id
    // stores no new entry.
    EXPECT_EQ(BattleSkillMap::getInstance()->size(), 5u) << "the row without id is skipped";
}

// Following each started animation without remembering the visited ones would never end here. The
// item must appear once, and the walk must come back.
TEST_F(EffectTablesTest, AChainedAttackThatStartsItselfIsWalkedOnce) {
    // The skill's first attack item (sequence 1) hangs under the first
    // attack animation (parent 1) and starts that same animation again.
    RefPtr<BattleSKPlayerSprite> figure(BattleSKPlayerSprite::create(110001, BattleUnitLocation_Player));
    ASSERT_NE(figure, nullptr);
    const BattlePendingEvents table = BattleSkillMap::getInstance()->getSkill(5).getSkillSimulator(figure.get());
    // The table maps each event to its sequence numbers, with false for those still open. Events
    // that this skill does not use keep an empty entry, and the comparison needs those too.
    const BattlePendingEvents expected{{5, {{1, false}}}, {6, {}}, {7, {{1, false}}}, {8, {}}, {9, {}}};
    EXPECT_EQ(table, expected);
}

// The event sits above the low 16 bits and the parent within them: 7 * 65536 + 3 = 458755. Parents
// below 65536 therefore cannot run into the next event's keys.
TEST(EventStack, KeysJoinEventAndParentAndOccurrencesAreTakenOnce) {
    EXPECT_EQ(BattleEventStack::calculateKey(7, 3), 7 * 65536 + 3);
    BattleEventStack stack;
    BattleEventItem a{1, 10, 0.f, 7, 3};
    BattleEventItem b{2, 20, 0.f, 7, 3};
    EXPECT_TRUE(stack._pushItem(7, 3, 1, a));
    // A taken occurrence refuses the newcomer and keeps what it has, which is why the param read
    // below is still 10. The same item is then accepted as occurrence 2.
    EXPECT_FALSE(stack._pushItem(7, 3, 1, b));
    EXPECT_TRUE(stack._pushItem(7, 3, 2, b));
    EXPECT_EQ(stack.getItem(7, 3, 1).param, 10);
    EXPECT_EQ(stack.getItem(7, 3, 2).param, 20);
    EXPECT_TRUE(stack.getItem(7, 4, 1).isEmpty());
    // Removes both occurrences under parent 3 with one call, since only the event is given;
    // nothing else was pushed, so the stack is empty.
    stack.removeEvent(7);
    EXPECT_TRUE(stack.empty());
}

TEST(PendingEvents, TheLastEventIsTheOnlyOneOfItsKindStillOpen) {
    // true marks an event that has already happened. For event 7 only number 2 is open, so it is
    // the last; for event 8 two are open, so neither is.
    const BattlePendingEvents table{{7, {{1, true}, {2, false}}}, {8, {{1, false}, {2, false}}}};
    EXPECT_TRUE(BattleSkillInfo::isLastEvent(7, 2, table));
    EXPECT_FALSE(BattleSkillInfo::isLastEvent(7, 1, table)) << "another hit is still open";
    EXPECT_FALSE(BattleSkillInfo::isLastEvent(8, 1, table));
    EXPECT_FALSE(BattleSkillInfo::isLastEvent(7, 3, table)) << "not expected at all";
    EXPECT_FALSE(BattleSkillInfo::isLastEvent(9, 1, table));
}

// A repeated id changes only the attributes that the later row carries. The type and param of 61
// come from its earlier row and the hue from the later one.
TEST_F(EffectTablesTest, EffectRowsKeepTheirDefaultsAndLaterRowsUpdate) {
    const BattleEffectMap* map = BattleEffectMap::getInstance();
    const BattleEffectInfo& slash = map->getEffect(61);
    EXPECT_EQ(slash.type, 1);
    EXPECT_FALSE(slash.relative);
    EXPECT_EQ(slash.zOrder, 1);
    EXPECT_EQ(slash.hue, 30) << "the repeated row adds its hue";
    EXPECT_EQ(slash.param, "100,30") << "and keeps the param";
    const BattleEffectInfo& spark = map->getEffect(10002);
    EXPECT_EQ(spark.param, "0,0");
    EXPECT_EQ(spark.zOrder, 2);
    EXPECT_TRUE(spark.relative);
    EXPECT_FLOAT_EQ(spark.scaleX, 1.f);
    EXPECT_FLOAT_EQ(spark.duration, 0.f);
    EXPECT_FALSE(spark.loop);
    EXPECT_EQ(map->getEffect("slash").type, 1) << "a repeated name: the first id wins";
    // An unknown id or name still returns a record, so it is the empty effectName that tells a
    // caller there is no such effect.
    EXPECT_TRUE(map->getEffect(12345).effectName.empty());
    EXPECT_TRUE(map->getEffect("none here").effectName.empty());
}

// The text inside the first parentheses names both the skeleton file, with "_effect" added, and
// the atlas folder. Without parentheses the common pair is used, and without a closing one the
// rest of the name counts.
TEST(EffectFiles, ASkeletonNameInParenthesesChoosesItsEffectFile) {
    const std::vector<std::tuple<std::string, std::string, std::string>> cases{
        {"slash", "Skeleton/common.json", "SkeletonAtlas/common/skeleton.atlas"},
        {"(jineng_01)skill_burst", "Skeleton/jineng_01_effect.json", "SkeletonAtlas/jineng_01/skeleton.atlas"},
        {"a(b)c(d)", "Skeleton/b_effect.json", "SkeletonAtlas/b/skeleton.atlas"},
        {"open(end", "Skeleton/end_effect.json", "SkeletonAtlas/end/skeleton.atlas"},
    };
    for (const auto& [name, data, atlas] : cases) {
        std::string d, a;
        NewSKEffectSprite::filesOfEffect(name, d, a);
        EXPECT_EQ(d, data) << name;
        EXPECT_EQ(a, atlas) << name;
    }
}

// A repeated row adds its points to those already read but replaces the loop. Each point is an x,
// a y and a time, so an item with two numbers cannot be used.
TEST_F(EffectTablesTest, ShakesAppendTheirPointsAndSkipBadItems) {
    const BattleShakeInfo& one = BattleShakeMap::getInstance()->getShake(1);
    ASSERT_EQ(one.points.size(), 3u) << "two of the first row (\"1,2\" has two numbers), one of the second";
    EXPECT_FLOAT_EQ(one.points[1].x, -6.f);
    EXPECT_FLOAT_EQ(one.points[2].y, 4.f);
    EXPECT_EQ(one.loop, 1) << "the later row replaces the loop";
    EXPECT_EQ(one.layers, (std::vector<int>{1, 3, 4}));
    EXPECT_FLOAT_EQ(one.totalTime(), 0.4f) << "a loop below 2 runs once";
    EXPECT_TRUE(BattleShakeMap::getInstance()->getShake(2).points.empty());
    EXPECT_TRUE(BattleShakeMap::getInstance()->getShake(9).layers.empty());
    // The total is the sum of the points' times multiplied by the loop: one point of 0.25 s run 3
    // times gives 0.75 s.
    const BattleShakeInfo twice{{{1, 1, 0.25f}}, 3, {1}};
    EXPECT_FLOAT_EQ(twice.totalTime(), 0.75f);
}

// Unlike the skill and effect tables, later rows and repeated keys do not update anything here.
TEST_F(EffectTablesTest, BuffLooksKeepTheFirstRowAndTheFirstItemOfEachKey) {
    const NewBattleBuffInfo* info = NewBattleBuffMap::getInstance()->getInfo(30001);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->stateEffect, (std::map<int, int>{{1, 11}, {2, 13}}));
    EXPECT_EQ(info->reactEffect, (std::map<int, int>{{2, 21}}));
    ASSERT_EQ(info->reactTip.size(), 2u) << "items with fewer than three fields are skipped";
    EXPECT_EQ(info->reactTip.at(1).image, "skilltips_a");
    EXPECT_EQ(info->reactTip.at(1).type, BTT_Up);
    EXPECT_FLOAT_EQ(info->reactTip.at(1).offset.x, 3.f);
    EXPECT_FLOAT_EQ(info->reactTip.at(1).offset.y, 4.f);
    EXPECT_FLOAT_EQ(info->reactTip.at(2).offset.x, 0.f) << "an offset that is not two numbers is (0, 0)";
    EXPECT_EQ(info->tipLabel, 1);
    // getInfo returns a pointer that is null for an unknown buff, so callers have to check it,
    // whereas the other maps return a record.
    EXPECT_EQ(NewBattleBuffMap::getInstance()->getInfo(30002), nullptr);
}

TEST_F(EffectTablesTest, CardEffectsUpdateTheirPhasesAndUnknownIdsHaveNone) {
    const BattleBuffEffectMap* map = BattleBuffEffectMap::getInstance();
    const BattleBuffEffectRecord& five = map->getBuff(130005);
    EXPECT_EQ(five.start, 0);
    EXPECT_EQ(five.loop, 50004);
    EXPECT_EQ(five.end, 50003);
    // The start phase can hold this special value as well as 0 for no effect, so a caller must not
    // take every value for an effect id.
    EXPECT_EQ(map->getBuff(130003).start, BattleBuffEffectRecord::kNotCreatable);
    EXPECT_EQ(map->getBuff(4).loop, 0);
}

// The search paths are replaced before this test first asks for a map, so each read finds no file.
// The lookups must then answer as they do for unknown ids.
TEST_F(EffectTablesTest, MissingOrBrokenFilesLeaveTheTablesEmpty) {
    auto* files = engine::FileUtils::getInstance();
    files->setSearchPaths({std::string(HOLLIN_TEST_DATA_DIR) + "/nowhere/"});
    engine::LogCapture log;
    EXPECT_EQ(BattleSkillMap::getInstance()->size(), 0u);
    EXPECT_EQ(BattleEffectMap::getInstance()->size(), 0u);
    EXPECT_EQ(NewBattleBuffMap::getInstance()->getInfo(30001), nullptr);
    EXPECT_TRUE(BattleShakeMap::getInstance()->getShake(1).points.empty());
    EXPECT_EQ(BattleBuffEffectMap::getInstance()->getBuff(100000).loop, 0);
    EXPECT_TRUE(log.contains("@@ DATAD: skill_anim.xml - missing or does not parse")) << log.joined();
}

// The sample tables cover the sample battles: every unit attacks with a
// timeline that has an attack, every effect a timeline, buff or card effect
// names exists and plays from a skeleton that has its animation, and every
// buff of the buff table has its look.
class SampleEffectTablesTest : public testsupport::EngineTest {
protected:
    // Only Data/ is added here, so the maps read the sample tables and not the small fixtures.
    void SetUp() override {
        EngineTest::SetUp();
        engine::FileUtils::getInstance()->addSearchPath("Data/");
    }
    // A failed expectation does not stop the test, so one run reports every effect that cannot be
    // created, along with what uses it.
    static void expectEffect(int id, const std::string& user) {
        NewSKEffectSprite* effect = NewSKEffectSprite::create(id);
        EXPECT_NE(effect, nullptr) << "effect " << id << " of " << user;
    }
};

// The timeline ids are first gathered from all troops, generals and enemies into a set, so one
// shared by many units is examined once.
TEST_F(SampleEffectTablesTest, EverySampleUnitHasATimelineWhoseEffectsExist) {
    std::set<int> timelines;
    // unitId has to be set before parseAttackSkill, which finds the unit through it and fills in
    // the timeline id. Troops and generals are asked for skill 0, enemies for 1 and 2.
    auto timelineOf = [](int unitId, int skill) {
        BattleUnitAttackInfo info;
        info.unitId = unitId;
        EXPECT_TRUE(NewBattleData::getInstance()->parseAttackSkill(info, skill)) << unitId;
        return info.skillAnimationId;
    };
    for (const auto& [id, row] : GameData::TroopData()->getAllElement()) timelines.insert(timelineOf(id, 0));
    for (const auto& [id, row] : GameData::GeneralData()->getAllElement()) timelines.insert(timelineOf(id, 0));
    for (const auto& [id, row] : GameData::EnemyData()->getAllElement())
        for (int grade = 1; grade <= 2; ++grade) timelines.insert(timelineOf(id, grade));
    // With no timelines the loop below would check nothing and still pass.
    ASSERT_FALSE(timelines.empty());
    for (int id : timelines) {
        const BattleSkillInfo& skill = BattleSkillMap::getInstance()->getSkill(id);
        EXPECT_NE(skill.attackAction, 0) << "timeline " << id;
        // Probes 3 parents by 3 occurrences in both stacks, 18 places for each event; an unused
        // place returns an empty item. Items with higher numbers are not looked at, so the limits
        // must grow if the tables use them.
        for (const BattleEventStack* stack : {&skill.actionEvents, &skill.flyEvents})
            for (int parent = 1; parent <= 3; ++parent)
                for (int k = 1; k <= 3; ++k) {
                    for (int e : {NSK_E_Feixing, NSK_E_Shoushang}) {
                        const BattleEventItem item = stack->getItem(e, parent, k);
                        if (!item.isEmpty()) expectEffect(item.param, "timeline " + std::to_string(id));
                    }
                    // The param of this event is the id of a screen shake, not of an effect, so it
                    // is looked up in the shake table and must have points.
                    const BattleEventItem shake = stack->getItem(NSK_E_Zhenping, parent, k);
                    if (!shake.isEmpty()) {
                        EXPECT_FALSE(BattleShakeMap::getInstance()->getShake(shake.param).points.empty()) << id;
                    }
                }
    }
    for (int id : {10000, 10001, 20001, 20002}) expectEffect(id, "the battle");
    // Levels 2 to 4 give the effects 10003, 10004 and 10005.
    for (int level = 2; level <= 4; ++level) expectEffect(level + 10001, "an enemy's level mark");
    EXPECT_NE(NewSKEffectSprite::create("xiaoshi"), nullptr) << "the vanish smoke";
}

TEST_F(SampleEffectTablesTest, EveryBuffAndCardStateHasItsLook) {
    for (const auto& [id, row] : BufferConfig::Self()->getAllElement()) {
        const NewBattleBuffInfo* info = NewBattleBuffMap::getInstance()->getInfo(id);
        // Stops the test on a buff without a look, because the loops below read through the
        // pointer.
        ASSERT_NE(info, nullptr) << "buff " << id;
        for (const auto& [state, effect] : info->stateEffect) expectEffect(effect, "buff " + std::to_string(id));
        for (const auto& [stage, effect] : info->reactEffect) expectEffect(effect, "buff " + std::to_string(id));
    }
    for (int id = 130001; id <= 130010; ++id) {
        const BattleBuffEffectRecord& record = BattleBuffEffectMap::getInstance()->getBuff(id);
        // The looping phase is required of each card state, while the start and end may be absent;
        // the check for values above 0 passes over those.
        EXPECT_NE(record.loop, 0) << id;
        for (int phase : {record.start, record.loop, record.end})
            if (phase > 0) expectEffect(phase, "card effect " + std::to_string(id));
    }
}

}  // namespace
