// General and troop progress: the login loaders, training prices and level
// caps, equipment fitting, and the stat formulas built on that progress.
#include <gmock/gmock.h>

#include "ModelFixture.h"
#include "support/CaseNames.h"

namespace {

using modeltest::generalRecord;

// Progress sits in GeneralLevel and TroopLevel, filled by the login loaders or by single changes,
// and the stat getters of CGeneral and CTroop combine it with the static rows. The tests therefore
// write progress first, through own(), a loader or a setter, and read the figures afterwards. A
// general's figure is the row's value times a level factor and a rarity factor, with the equipment
// bonus added last; a troop led by a general grows with the level of that general. The closing
// cases mix broken records with a good one and check that the good one still applies.
class ProgressTest : public modeltest::ModelTest {};

// --- stat formulas -----------------------------------------------------------

struct GeneralStatCase {
    const char* name;
    int level, post, rarity, equipAttack;
    int attack;      // getAttacks()
    int nextRarity;  // getNextRarityAttacks()
    int lastRarity;  // getLastRarityAttacks()
};

class GeneralStatTest : public modeltest::ModelTest, public ::testing::WithParamInterface<GeneralStatCase> {};

// General 110001 has atk 100 in the sample tables.
TEST_P(GeneralStatTest, AttackAndRarityPreviews) {
    const auto& c = GetParam();
    own(110001, c.level, c.post, c.rarity, {0, 0, 0, 0, 0, 0}, c.equipAttack);
    const CGeneral* g = general(110001);
    ASSERT_EQ(g->CPeople::getAttacks(), 100);
    // Each level above 1 adds a tenth, so level 11 gives factor 2, and rarity 3 gives another 2:
    // 100 x 2 x 2 + 15 = 415.
    EXPECT_EQ(g->getAttacks(), c.attack);
    // The previews multiply by the number of the neighbouring rarity: from rarity 3 it is 4 for
    // the next and 2 for the last. Rarity 6 has no next one and shows the current value.
    EXPECT_EQ(g->getNextRarityAttacks(), c.nextRarity);
    EXPECT_EQ(g->getLastRarityAttacks(), c.lastRarity);
}

INSTANTIATE_TEST_SUITE_P(
    Formulas, GeneralStatTest,
    ::testing::Values(GeneralStatCase{"Level1Rarity1", 1, 0, 1, 0, 100, 200, 100},  // next uses factor 2.0, not 1.5
                      GeneralStatCase{"Level11Rarity3Equip15", 11, 0, 3, 15, 415, 100 * 2 * 4 + 15, 100 * 2 * 2 + 15},
                      GeneralStatCase{"Rarity2StepUpShows150", 1, 0, 2, 0, 150, 300, 100},
                      GeneralStatCase{"Rarity5NextUsesSix", 1, 0, 5, 0, 300, 600, 400},
                      GeneralStatCase{"Rarity6NextIsCurrent", 1, 12, 6, 0, 350, 350, 500},
                      GeneralStatCase{"Level4FloorsTheProduct", 4, 3, 1, 0, 130, 260, 130}),
    testsupport::caseNames(&GeneralStatCase::name));

TEST_F(ProgressTest, FightingPowerRoundsTheQuarterUp) {
    // 110001: atk 100, def 80, hp 800. Level 11 rarity 3, +15 attack, +40 defence, +1 hp:
    // attack 415, defence 360, hp 3201 -> ceil(775 + 800.25) = 1576.
    own(110001, 11, 0, 3, {0, 0, 0, 0, 0, 0}, 15, 40, 1);
    const CGeneral* g = general(110001);
    EXPECT_EQ(g->getAttacks(), 415);
    // The equipment bonus is added after the factors: 80 x 2 x 2 + 40 = 360. Multiplying the bonus
    // as well would give 480.
    EXPECT_EQ(g->getDefenses(), 360);
    EXPECT_EQ(g->getHP(), 3201);
    EXPECT_EQ(g->getFighting(), 1576);
    // At level 12 (factor 2.1): attack 420 + 15, defence 336 + 40, hp 3360 + 1
    // -> ceil(811 + 840.25) = 1652.
    EXPECT_EQ(g->getAttacks(12, 0), 435);
    EXPECT_EQ(g->getDefenses(12, 0), 376);
    EXPECT_EQ(g->getHP(12, 0), 3361);
    EXPECT_EQ(g->getFighting(12, 0), 1652);
}

TEST_F(ProgressTest, OfficialBonusesOfEveryPostUpToTheCurrentOneAdd) {
    own(110002, 1, 2, 1);  // atk 112
    auto* g = const_cast<CGeneral*>(general(110002));
    g->addOfficialBonus("0,1001,100");   // +1 % attack at post 0
    g->addOfficialBonus("2,1004,400");   // +4 % all at post 2
    g->addOfficialBonus("3,1001,5000");  // post 3 is above the general's post
    g->addOfficialBonus("1,1099,9999");  // unknown code
    g->addOfficialBonus("1,1011,250");   // troop attack ratio
    g->addOfficialBonus("13,1001,100");  // no such post
    g->addOfficialBonus("1,1001");       // not three numbers
    // Posts 0 and 2 count, the general being at post 2: 100 + 400 = 500 ten-thousandths. 112 x
    // 0.05 = 5.6 is floored to 5, which gives 117.
    EXPECT_EQ(g->getAttacks(), 112 + static_cast<int>(std::floor(112 * 500 * 0.0001)));
    EXPECT_EQ(g->getDefenses(), 89 + static_cast<int>(std::floor(89 * 400 * 0.0001)));
    // Kept as the raw 250 and turned into a share where the troop's attack is worked out. The
    // general's own bonus for all values at post 2 does not spill over to the troops.
    EXPECT_FLOAT_EQ(g->getTroopPassiveAttackRatio(), 250.f);
    EXPECT_FLOAT_EQ(g->getTroopPassiveAllRatio(), 0.f);
    // Troop 120002 (atk 46) led by it at level 1: floor(46 + 46 x 250 x 0.0001) = 47.
    EXPECT_EQ(troop(120002)->getAttacks(110002), 47);
}

TEST_F(ProgressTest, GeneralWithoutValidRarityShowsItsStaticValues) {
    const CGeneral* g = general(110003);  // not owned: rarity 0
    EXPECT_EQ(g->getAttacks(), 124);
    // Without a rarity the full hit points are added, 124 + 98 + 920 = 1142, not the quarter used
    // for an owned general.
    EXPECT_EQ(g->getFighting(), 124 + 98 + 920);
    EXPECT_EQ(g->getNextRarityAttacks(), 124);
    GeneralLevel::Self()->addNewGeneral(110003, 1);
    // The row gives rarity 3, which would double the attack to 248. The expected 124 shows that 9
    // is stored and then treated as no rarity, not refused with the 3 left in place.
    GeneralLevel::Self()->setGeneralRarity(110003, 9);  // out of range from a reply
    EXPECT_EQ(g->getAttacks(), 124);
    EXPECT_EQ(g->getLastRarityFighting(), 124 + 98 + static_cast<int>(std::ceil(920 * 0.25)));
}

struct TroopStatCase {
    const char* name;
    int troopId, generalLevel;
    int attack, fighting;
    int unledFighting;  // attack + defence + hp of the row
};

class TroopStatTest : public modeltest::ModelTest, public ::testing::WithParamInterface<TroopStatCase> {};

TEST_P(TroopStatTest, ValuesWhenLedByAGeneral) {
    const auto& c = GetParam();
    own(110001, c.generalLevel, 0, 1);
    const CTroop* t = troop(c.troopId);
    // It is the general's level that counts, with a fifth more for each level above 1: level 6
    // gives 1 + 5 x 0.2 = 2, so 100 becomes 200.
    EXPECT_EQ(t->getAttacks(110001), c.attack);
    EXPECT_EQ(t->getFighting(110001), c.fighting);
    EXPECT_EQ(t->getFighting(), c.unledFighting);
    EXPECT_EQ(t->getAttacks(999999), t->getAttacks()) << "no general row: the static value";
}

// 120001: atk 40, def 30, hp 300; 120011: atk 100, def 80, hp 700.
INSTANTIATE_TEST_SUITE_P(Formulas, TroopStatTest,
                         ::testing::Values(TroopStatCase{"Level1", 120001, 1, 40, 40 + 30 + 75, 40 + 30 + 300},
                                           TroopStatCase{"Level6Doubles", 120011, 6, 200, 200 + 160 + 350,
                                                         100 + 80 + 700}),
                         testsupport::caseNames(&TroopStatCase::name));

// --- training price and caps -------------------------------------------------

struct TrainCase {
    const char* name;
    int level, target, accountLevel, maxLevel;
    int money;
};

class TrainCostTest : public modeltest::ModelTest, public ::testing::WithParamInterface<TrainCase> {};

TEST_P(TrainCostTest, PriceToTheTargetLevel) {
    const auto& c = GetParam();
    setAccount(c.accountLevel, c.maxLevel);
    own(110001, c.level, 0, 1);
    // Adds the price of each level from the current one up to, but not including, the target: 1 to
    // 3 costs 50 + 70 = 120. The bound is the maximum level and not the account level, so 18 to 28
    // with an account at level 20 is charged for all ten levels.
    EXPECT_EQ(GeneralLevel::Self()->getLevelUpMoney(110001, c.target), c.money);
}

INSTANTIATE_TEST_SUITE_P(
    Prices, TrainCostTest,
    ::testing::Values(TrainCase{"OneLevel", 1, 2, 20, 30, 50}, TrainCase{"TwoLevels", 1, 3, 20, 30, 120},
                      TrainCase{"Level9", 9, 10, 20, 30, 490}, TrainCase{"Level10", 10, 11, 20, 30, 1140},
                      TrainCase{"TargetBelowLevel", 5, 3, 20, 30, 0},
                      TrainCase{"OneBelowTheMaxLevel", 29, 30, 30, 30, 0},
                      // Levels are held at the max level before the price: 25 to 29 only.
                      TrainCase{"TenLevelsStopAtTheMaxLevel", 25, 35, 30, 30, 9790 + 10570 + 11380 + 12220 + 13090},
                      TrainCase{"LevelFarAboveTheMaxLevel", 15011, 15012, 30, 30, 0},
                      TrainCase{"LevelAtTheIntLimit", 2147483647, 2147483647, 30, 30, 0},
                      // Levels 18 to 27: 5k(k+1)(k/10+1)+40 each.
                      TrainCase{"TenLevelsPastTheCap", 18, 28, 20, 30,
                                3460 + 3840 + 6340 + 6970 + 7630 + 8320 + 9040 + 9790 + 10570 + 11380}),
    testsupport::caseNames(&TrainCase::name));

TEST_F(ProgressTest, PriceOfOneLevelMatchesTheClosedForm) {
    // k / 10 is an integer division, so the price jumps at each multiple of ten: level 19 costs
    // 3840 and level 20 costs 6340.
    for (int k = 1; k <= 60; ++k)
        EXPECT_EQ(GeneralLevel::levelUpCost(k), 5 * k * (k + 1) * (k / 10 + 1) + 40) << "level " << k;
}

TEST_F(ProgressTest, BrokenLevelFromTheServerDoesNotHangThePrice) {
    setAccount(20, 30);
    // The two levels lie 4,000,000,000 apart, more than a 32 bit int holds. The price must neither
    // walk that range step by step nor end up negative.
    GeneralLevel::Self()->setGeneralLevel(110001, -2000000000);
    EXPECT_GE(GeneralLevel::Self()->getLevelUpMoney(110001, 2000000000), 0);
}

TEST_F(ProgressTest, LevelCapsOfGeneralsAndTroops) {
    // The lower of account level and maximum level caps a general: 12 here, and 30 once the
    // account is at 40.
    setAccount(12, 30);
    EXPECT_EQ(GeneralLevel::Self()->getMaxLevel(110001), 12);
    EXPECT_TRUE(GeneralLevel::Self()->FullLevelOrNot(110001, 12));
    EXPECT_FALSE(GeneralLevel::Self()->FullLevelOrNot(110001, 11));
    setAccount(40, 30);
    EXPECT_EQ(GeneralLevel::Self()->getMaxLevel(110001), 30);
    // Troops have a cap of their own that goes by rarity. The 40 for rarity 3 lies above the
    // general's cap of 30, so that one does not limit it.
    EXPECT_EQ(TroopLevel::Self()->getMaxLevel(120001), 20);  // rarity 1
    EXPECT_EQ(TroopLevel::Self()->getMaxLevel(120009), 40);  // rarity 3
    EXPECT_EQ(TroopLevel::Self()->getTroopLevel(120009), 1) << "not held";
}

// --- loaders -----------------------------------------------------------------

TEST_F(ProgressTest, InventoryCreatesGeneralsWithLimitBreaksAndTroops) {
    // The first copy is the general himself and each further one a limit break, up to 4: 3 copies
    // give 2, 7 copies give 4 instead of 6, and one copy gives 0.
    GeneralLevel::Self()->init("110001,3,0#110002,7,0#110003,1,0#120001,4,0#130001,2,0");
    TroopLevel::Self()->init("110001,3,0#120001,4,0#130001,2,0");
    EXPECT_EQ(GeneralLevel::Self()->getLimitBreakNum(110001), 2);
    EXPECT_EQ(GeneralLevel::Self()->getLimitBreakNum(110002), 4);
    EXPECT_EQ(GeneralLevel::Self()->getLimitBreakNum(110003), 0);
    EXPECT_FALSE(GeneralLevel::Self()->hasGeneral(120001));
    EXPECT_FALSE(GeneralLevel::Self()->hasGeneral(130001));
    EXPECT_TRUE(TroopLevel::Self()->hasTroop(120001));
    EXPECT_FALSE(TroopLevel::Self()->hasTroop(110001));
}

TEST_F(ProgressTest, GeneralAndSkillRecordsOverwriteTheEntries) {
    GeneralLevel* p = GeneralLevel::Self();
    p->init("110001,1,0");
    // A record has 13 values: id, level, post, six fitted flags, three equipment bonuses and the
    // rarity.
    p->setGeneralInfo(generalRecord(110001, 8, 4, {1, 0, 1, 0, 0, 1}, 5, 6, 7, 3) + "#" +
                      generalRecord(120001, 8, 4, {0, 0, 0, 0, 0, 0}, 0, 0, 0, 3));
    EXPECT_EQ(p->getGeneralLevel(110001), 8);
    EXPECT_EQ(p->getGeneralOfficialPos(110001), 4);
    EXPECT_EQ(p->getGeneralOfficialName(110001), "偏将军三阶");
    EXPECT_EQ(p->getEquipStatus(110001), (std::vector<int>{1, 0, 1, 0, 0, 1}));
    EXPECT_EQ(p->getEquipAttack(110001) + p->getEquipDefense(110001) + p->getEquipHP(110001), 18);
    EXPECT_EQ(p->getGeneralRarity(110001), 3);
    EXPECT_FALSE(p->hasGeneral(120001)) << "a troop id is no general record";

    p->setGeneralSkilllv("110001,2,10,3,20,4,30,5,40#110002,1,1,1,1,1,1,1,1");
    auto skills = p->getSkillInfo(110001);
    ASSERT_EQ(skills.size(), 4u);
    EXPECT_EQ(skills[3].level, 5);
    EXPECT_EQ(skills[3].exp, 40);
    EXPECT_EQ(p->GetGeneralSkill(110002, 0).level, 1) << "a skill record creates the entry";
}

TEST_F(ProgressTest, ExperienceAndRankListsFillTheirEntries) {
    GeneralLevel* p = GeneralLevel::Self();
    // Three copies have to be held before the list is read, since the new entry takes its limit
    // breaks from the held count: 3 - 1 = 2.
    hold({110003}, 3);
    p->setGenExpList("110003,7,40#110002,2,5#120001,9,9#110001,4");
    EXPECT_EQ(p->getGeneralLevel(110003), 7);
    EXPECT_EQ(p->getGeneralExp(110003), 40);
    EXPECT_EQ(p->getGeneralOfficialPos(110003), 3) << "the row's start rank";
    EXPECT_EQ(p->getGeneralOfficialName(110003), GeneralLevel::getOfficialName(3));
    EXPECT_EQ(p->getLimitBreakNum(110003), 2) << "from the held count";
    EXPECT_EQ(p->getLimitBreakNum(110002), 0) << "not held";
    EXPECT_FALSE(p->hasGeneral(120001)) << "a troop is no general";
    EXPECT_FALSE(p->hasGeneral(110001)) << "a record of two values";

    // Posts run from 0 to 12. The two bad records leave 110002 at its start rank 2, and 999 gets
    // no entry.
    p->setGenOfficialPosList("110003,9#110002,13#110002,-1#999,4");
    EXPECT_EQ(p->getGeneralOfficialPos(110003), 9);
    EXPECT_EQ(p->getGeneralOfficialName(110003), GeneralLevel::getOfficialName(9));
    EXPECT_EQ(p->getGeneralOfficialPos(110002), 2) << "posts outside 0 to 12 are skipped";
    EXPECT_FALSE(p->hasGeneral(999));

    TroopLevel* t = TroopLevel::Self();
    t->getTroopExpList("120001,6,30#120005,2#,,");
    EXPECT_EQ(t->getTroopLevel(120001), 6);
    EXPECT_EQ(t->getTroopExp(120001), 30);
    EXPECT_FALSE(t->hasTroop(120005));
}

TEST_F(ProgressTest, NewGeneralStartsAtItsRowsRankAndRarity) {
    GeneralLevel* p = GeneralLevel::Self();
    EXPECT_TRUE(p->addNewGeneral(110003, 1));  // start level 3, rarity 3
    EXPECT_FALSE(p->addNewGeneral(110003, 1));
    EXPECT_EQ(p->getGeneralLevel(110003), 1);
    EXPECT_EQ(p->getGeneralOfficialPos(110003), 3);
    EXPECT_EQ(p->getGeneralRarity(110003), 3);
    EXPECT_EQ(p->getGeneralOfficialName(110002), "偏将军一阶") << "not owned: the row's start rank";
    EXPECT_EQ(p->getGeneralOfficialName(999), "");
    // A post past 12 falls back to the name of post 0, whereas a general without a row gives an
    // empty name.
    EXPECT_EQ(GeneralLevel::getOfficialName(13), "校尉一阶");
}

TEST_F(ProgressTest, FittingEquipmentOncePerSlotUntilTheRankChanges) {
    GeneralLevel* p = GeneralLevel::Self();
    EXPECT_FALSE(p->addEquip(110001, 0, 1, 1, 1)) << "no entry";
    p->addNewGeneral(110001, 1);
    EXPECT_TRUE(p->addEquip(110001, 2, 10, 20, 30));
    EXPECT_FALSE(p->addEquip(110001, 2, 10, 20, 30)) << "slot already fitted";
    EXPECT_FALSE(p->addEquip(110001, 6, 1, 1, 1));
    EXPECT_FALSE(p->addEquip(110001, -1, 1, 1, 1));
    EXPECT_FALSE(p->addEquip(110001, 3, -1, 1, 1));
    // Still the 10 of the first fitting: a refused call adds none of its bonuses.
    EXPECT_EQ(p->getEquipAttack(110001), 10);
    // Empties the slots but keeps the sums, so the pieces fitted afterwards add to the old
    // bonuses: 10 + 1 = 11 attack and 30 + 3 = 33 hit points.
    p->resetEquipStatus(110001);
    EXPECT_EQ(p->getEquipStatus(110001), std::vector<int>(6, 0));
    EXPECT_TRUE(p->addEquip(110001, 2, 1, 2, 3));
    EXPECT_EQ(p->getEquipAttack(110001), 11);
    EXPECT_EQ(p->getEquipHP(110001), 33);
}

TEST_F(ProgressTest, SkillSlotChangesPostTheirIndex) {
    modeltest::NotificationLog log({"SkillLevelChange"});
    GeneralLevel::Self()->UpdateGeneralSkill(110001, 2, 4, 50);
    // There are four skill slots, so index 7 is out of range and posts nothing; the log holds the
    // 2 of the first call alone.
    GeneralLevel::Self()->UpdateGeneralSkill(110001, 7, 4, 50);
    EXPECT_EQ(log.integers("SkillLevelChange"), std::vector<int>{2});
    EXPECT_EQ(GeneralLevel::Self()->GetGeneralSkill(110001, 2).level, 4);
    EXPECT_EQ(GeneralLevel::Self()->GetGeneralSkill(110001, 4).level, 0);
}

// Login records are outside input: broken records are logged and skipped, the
// rest still applies.
struct BrokenRecordCase {
    const char* name;
    std::string generalRecords;
    std::string skillRecords;
};

class BrokenProgressRecordTest : public modeltest::ModelTest, public ::testing::WithParamInterface<BrokenRecordCase> {};

TEST_P(BrokenProgressRecordTest, SkippedWithoutHarmingTheGoodRecord) {
    const auto& c = GetParam();
    const std::string good = generalRecord(110002, 5, 1, {0, 0, 0, 0, 0, 0}, 0, 0, 0, 2);
    engine::LogCapture log;
    // The good record stands last, so it is reached just when the loader goes on after each broken
    // one.
    GeneralLevel::Self()->setGeneralInfo(c.generalRecords + "#" + good);
    GeneralLevel::Self()->setGeneralSkilllv(c.skillRecords + "#110002,3,0,3,0,3,0,3,0");
    GeneralInfoManager::Self()->init(c.generalRecords + "#" + good);
    EXPECT_EQ(GeneralLevel::Self()->getGeneralLevel(110002), 5);
    EXPECT_EQ(GeneralLevel::Self()->getSkillInfo(110002)[0].level, 3);
    EXPECT_TRUE(GeneralInfoManager::Self()->isOwned(110002));
    EXPECT_FALSE(GeneralInfoManager::Self()->isOwned(110001));
    // No part of a broken record may be kept, not even its valid fields: rarity 0 means that none
    // was stored for 110001.
    EXPECT_EQ(GeneralLevel::Self()->getGeneralRarity(110001), 0);
    EXPECT_FALSE(GeneralLevel::Self()->hasGeneral(999)) << "no entry for an id the tables lack";
    EXPECT_FALSE(GeneralLevel::Self()->hasGeneral(120001)) << "no general entry for a troop";
    // Whatever was stored, the general not owned shows its row's values:
    // atk 100 + def 80 + hp 800.
    EXPECT_EQ(general(110001)->getFighting(), 100 + 80 + 800);
}

INSTANTIATE_TEST_SUITE_P(
    Malformed, BrokenProgressRecordTest,
    ::testing::Values(
        BrokenRecordCase{"TwelveValues", "110001,5,1,0,0,0,0,0,0,1,2,3", "110001,1,2,3,4,5,6,7"},
        BrokenRecordCase{"RarityZero", generalRecord(110001, 5, 1, {0, 0, 0, 0, 0, 0}, 0, 0, 0, 0), ""},
        BrokenRecordCase{"RaritySeven", generalRecord(110001, 5, 1, {0, 0, 0, 0, 0, 0}, 0, 0, 0, 7), "x,y"},
        BrokenRecordCase{"PostThirteen", generalRecord(110001, 5, 13, {0, 0, 0, 0, 0, 0}, 0, 0, 0, 2), ",,,"},
        BrokenRecordCase{"HugeNumbers", "110001,99999999999999999999,1,0,0,0,0,0,0,0,0,0,99999999999",
                         "110001,99999999999999999999"},
        BrokenRecordCase{"NotNumbers", "abc,def,1,0,0,0,0,0,0,0,0,0,2", "abc"},
        BrokenRecordCase{"UnknownGeneral", generalRecord(999, 5, 1, {0, 0, 0, 0, 0, 0}, 0, 0, 0, 2), "##"},
        BrokenRecordCase{"SkillsOfAnUnknownGeneral", "", "999,1,1,1,1,1,1,1,1#120001,1,1,1,1,1,1,1,1"},
        BrokenRecordCase{"EmptyPieces", "##,,#", "#,#"}),
    testsupport::caseNames(&BrokenRecordCase::name));

}  // namespace
