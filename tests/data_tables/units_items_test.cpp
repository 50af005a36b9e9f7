// Unit and item rows: their attribute formats, the list filter and the row
// class each item type gets.
#include <vector>

#include "TablesFixture.h"
#include "base/Singleton.h"

namespace {

// Sets up each unit case with the base tables fixture and then the "units" fixture set, so ids
// such as 110001 and 120001 are rows of that set.
class UnitTablesTest : public TablesTest {
protected:
    void SetUp() override {
        TablesTest::SetUp();
        useFixtures("units");
    }
    // Asks GameData for the table on each call and keeps no pointer to it, so a call made after a
    // registry reset goes through the accessor again.
    const CGeneral* general(int id) { return GameData::GeneralData()->getElementByID(id); }
};

// Checks one fully filled row field by field. The lookup is asserted first because everything
// after it dereferences the row.
TEST_F(UnitTablesTest, GeneralRowReadsItsListsAndTexts) {
    const CGeneral* g = general(110001);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->getPeopleType(), 1);
    EXPECT_EQ(g->getProperty(), 33);
    EXPECT_EQ(g->getPorkerColor(), 33);
    EXPECT_EQ(g->getNation(), Nation_Heart);
    EXPECT_EQ(g->getTroopType(), TroopType_Cavalry);
    EXPECT_EQ(g->getSkillInfo(), "3001,3002,3003,3004,3005");
    EXPECT_EQ((std::vector<int>{g->getSkillID(0), g->getSkillID(1), g->getSkillID(2), g->getSkillID(3)}),
              (std::vector<int>{3001, 3002, 3003, 3004}));
    // The text above lists a fifth skill, 3005, but index 4 reads 0. Only indexes 0 to 3 reach a
    // skill, and one outside that range gives 0 instead of failing.
    EXPECT_EQ(g->getSkillID(4), 0);
    EXPECT_EQ(g->getSkillID(-1), 0);
    EXPECT_EQ(g->getStartLevel(), 2);
    EXPECT_EQ(g->getDefaultSkillAnimationId(), 401);
    EXPECT_EQ(g->getFragID(), 180001);
    EXPECT_EQ(g->getFragNeedToSummon(), 20);
    EXPECT_EQ(g->getFollowingTroopList(), (std::vector<int>{120001, 120002, 120003}));
    // "800,600" stays one string: the comma does not separate entries in this list, unlike in the
    // skill and troop lists.
    EXPECT_EQ(g->getMaxValues(), (std::vector<std::string>{"60", "800,600"}));
    EXPECT_EQ(g->getPorkerAvatarName(), "_Icon_Assign.png");
    EXPECT_EQ(g->getFighting(), 900 + 100 + 80);
}

// The patterns form a map keyed by threshold, so a second pattern for the same threshold has no
// place of its own and the first one stays.
TEST_F(UnitTablesTest, CardEffectTriggersKeepTheFirstOfAThresholdAndNeedThreeParts) {
    const auto& triggers = general(110001)->getPokerTriggerPatterns();
    ASSERT_EQ(triggers.size(), 1u);
    // Asserted, not just expected, because at() throws on a missing key.
    ASSERT_EQ(triggers.count(3), 1u);
    EXPECT_EQ(triggers.at(3).kind, 2);
    EXPECT_EQ(triggers.at(3).values, (std::vector<int>{1, 13}));

    // Empty pieces and parts are dropped before counting.
    const auto& more = general(110003)->getPokerTriggerPatterns();
    // The three keys are 1, 5 and 0, and the lines below look at each. A pattern that fails to
    // parse into three parts must not add a fourth.
    ASSERT_EQ(more.size(), 3u);
    EXPECT_EQ(more.at(1).kind, 2);
    EXPECT_EQ(more.at(1).values, std::vector<int>{3});
    EXPECT_EQ(more.at(5).values, (std::vector<int>{7, 8}));
    EXPECT_EQ(more.at(0).kind, 0) << "x#y#z has three parts; the numbers read 0";
    EXPECT_EQ(more.count(4), 0u) << "4#1# has two parts";
    EXPECT_TRUE(general(110002)->getPokerTriggerPatterns().empty());
}

TEST_F(UnitTablesTest, GeneralTextGivesTheSkillTextAndOneOfficialPostPerField) {
    const CGeneral* g = general(110001);
    EXPECT_EQ(g->getSkillText(), "技能文本");
    // Each post is a pair of title and flag, in the order of the text.
    auto posts = g->getOfficialPostText();
    ASSERT_EQ(posts.size(), 2u);
    EXPECT_EQ(posts[0], std::make_pair(std::string("校尉"), true));
    EXPECT_EQ(posts[1], std::make_pair(std::string("都尉"), false));

    // A field without '#' is a title without a flag; empty fields are posts too.
    const CGeneral* odd = general(110003);
    EXPECT_EQ(odd->getSkillText(), "只有技能");
    auto oddPosts = odd->getOfficialPostText();
    ASSERT_EQ(oddPosts.size(), 3u);
    EXPECT_EQ(oddPosts[0], std::make_pair(std::string("无旗"), false));
    EXPECT_EQ(oddPosts[1], std::make_pair(std::string("官职"), false));
    // An empty title does not cost the post its flag, which still reads true here.
    EXPECT_EQ(oddPosts[2], std::make_pair(std::string(""), true));
}

// The index into the groups is the post number, so an empty group has to keep its place: dropping
// group 2 would move {4} from post 3 to post 2.
TEST_F(UnitTablesTest, EquipmentPerPostKeepsEmptyGroupsAndStopsAtPostTwelve) {
    const CGeneral* g = general(110001);
    EXPECT_EQ(g->getEquipList(0), (std::vector<int>{1, 2}));
    EXPECT_EQ(g->getEquipList(1), std::vector<int>{3});
    // An empty group reads as one zero, while a post without a group gives an empty list. Callers
    // can tell the two apart only by the size.
    EXPECT_EQ(g->getEquipList(2), std::vector<int>{0}) << "an empty group";
    EXPECT_EQ(g->getEquipList(3), std::vector<int>{4});
    EXPECT_TRUE(g->getEquipList(4).empty()) << "no group for post 4";
    EXPECT_TRUE(g->getEquipList(13).empty());
    EXPECT_TRUE(g->getEquipList(-1).empty());

    // The capture has to exist before the rows are read again. The first lookup has already used
    // the table, so the reset is what makes the next one load it and log its warning. The reset
    // may drop the row behind g, which is not used from here on.
    engine::LogCapture log;
    hollin::SingletonRegistry::reset({hollin::ResetScope::Tables});
    const CGeneral* many = general(110003);
    // Post 12 is the last one kept, and its own group survives although the row has more groups
    // than posts.
    EXPECT_EQ(many->getEquipList(12), std::vector<int>{13});
    EXPECT_TRUE(log.contains("equipment beyond post 12")) << log.joined();
}

// The absent lists do not all read alike: number lists give a single 0, while the max values and
// the official posts come back empty.
TEST_F(UnitTablesTest, AbsentListsReadAsSplittingAnEmptyTextGives) {
    const CGeneral* g = general(110002);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->getFollowingTroopList(), std::vector<int>{0});
    EXPECT_EQ(g->getEquipList(0), std::vector<int>{0});
    EXPECT_TRUE(g->getEquipList(1).empty());
    EXPECT_EQ(g->getSkillID(0), 7) << "fewer than four skills: what there is";
    EXPECT_EQ(g->getSkillID(1), 8);
    // Row 110002 has two skills, 7 and 8; the slots after them read 0, the same value an index out
    // of range gives.
    EXPECT_EQ(g->getSkillID(2), 0);
    EXPECT_TRUE(g->getMaxValues().empty());
    EXPECT_EQ(g->getSkillText(), "");
    EXPECT_TRUE(g->getOfficialPostText().empty());
}

TEST_F(UnitTablesTest, TroopRowReadsPropertyAndMolding) {
    const CTroop* t = GameData::TroopData()->getElementByID(120001);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->getPeopleType(), 0);
    EXPECT_EQ(t->getProperty(), 22);
    // The colour equals the property for this troop, 22, just as it does for general 110001, where
    // both are 33.
    EXPECT_EQ(t->getPorkerColor(), 22);
    EXPECT_EQ(t->getTroopMolding(), 3);
    EXPECT_EQ(t->getPorkerAvatarName(), "_Battle.png");
    EXPECT_EQ(t->getRequireTroop(), 300);
    EXPECT_EQ(t->getFighting(), 370);
    EXPECT_EQ(t->getAttacks(), 40);
    EXPECT_EQ(t->getText(), "描述");
}

// The codes are read from left to right. A nation or type code settles the answer as soon as it is
// met, while a property code that does not match lets the next code have its turn.
TEST_F(UnitTablesTest, ListFilterDecidesOnTheFirstNationOrTypeCode) {
    const CTroop* troop = GameData::TroopData()->getElementByID(120001);  // nation 4, type 12, property 22
    const CGeneral* gen = general(110001);                                // nation 2, type 13, property 33
    // Both rows are dereferenced in the loop, so a missing one ends the case here.
    ASSERT_TRUE(troop && gen);
    struct Case {
        const char* filter;
        bool troopMatches;
        bool generalMatches;
    };
    // Order matters for the general of nation 2: "1,2" fails because 1 already decides, while
    // "2,1" passes. For the troop of property 22, "21,22" passes because 21 is only skipped. In
    // "99,16,12" the first two codes decide nothing and 12 matches its type. Both "" and "0" let
    // everything here through.
    const Case cases[] = {
        {"22", true, false},   {"0", true, true},         {"5,22", true, false}, {"11,23", false, false},
        {"4", true, false},    {"2", false, true},        {"12", true, false},   {"13", false, true},
        {"1,2", false, false}, {"2,1", false, true},      {"33", false, true},   {"21,22", true, false},
        {"", true, true},      {"99,16,12", true, false}, {"99", false, false},  {"31,35", false, false},
    };
    for (const Case& c : cases) {
        // Adds the filter text to a failure message, which would otherwise not say which case of
        // the loop broke.
        SCOPED_TRACE(c.filter);
        EXPECT_EQ(troop->isCompliance(c.filter), c.troopMatches);
        EXPECT_EQ(gen->isCompliance(c.filter), c.generalMatches);
    }
}

// The same arrangement as for units, with the "items" fixture set.
class ItemTableTest : public TablesTest {
protected:
    void SetUp() override {
        TablesTest::SetUp();
        useFixtures("items");
    }
    const CItem* item(int id) { return GameData::ItemData()->getElementByID(id); }
};

TEST_F(ItemTableTest, TheItemTypeChoosesTheRowClass) {
    struct Case {
        int id;
        bool equip, strategy, pokerSkill;
    };
    // The last two rows are plain items: they exist, but none of the three casts succeeds.
    const Case cases[] = {{130701, true, false, false}, {130001, true, false, false},  {151001, false, true, false},
                          {210101, false, false, true}, {220001, false, false, false}, {180001, false, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const CItem* row = item(c.id);
        ASSERT_NE(row, nullptr);
        // A pointer dynamic_cast gives null for a row of another class, so comparing it with
        // nullptr yields a yes or no to hold against the table.
        EXPECT_EQ(dynamic_cast<const CEquip*>(row) != nullptr, c.equip);
        EXPECT_EQ(dynamic_cast<const StrategyItem*>(row) != nullptr, c.strategy);
        EXPECT_EQ(dynamic_cast<const PokerSkillItem*>(row) != nullptr, c.pokerSkill);
    }
    EXPECT_EQ(item(220001)->getItemValue(), "100");
    EXPECT_EQ(item(220001)->getItemImageName(), "book");
    EXPECT_EQ(item(220001)->getRarity(), 2);
    EXPECT_EQ(item(220001)->getCount(), 0);
    EXPECT_EQ(item(220001)->getBattleList(), "0");
}

TEST_F(ItemTableTest, EquipmentKeepsItsOwnStatsAndTheListLeavesOutSlotSeven) {
    // The list starts with an entry of its own to show that getAllEquip appends and does not clear
    // what the caller passes in.
    std::vector<int> ids = {1};
    GameData::ItemData()->getAllEquip(ids);
    // Item 130701 is missing although it is a CEquip row, as the row class case shows.
    EXPECT_EQ(ids, (std::vector<int>{1, 130001, 130002, 130003, 130004}));

    auto* sword = dynamic_cast<const CEquip*>(item(130001));
    ASSERT_NE(sword, nullptr);
    EXPECT_EQ(sword->getBaseAttacks(), 7);
    EXPECT_EQ(sword->getBaseDefatlts(), 5);
    EXPECT_EQ(sword->getBaseHp(), 20);
    EXPECT_EQ(sword->getRarity(), 3);
    EXPECT_EQ(sword->getExchangeID(), 1012);
    EXPECT_EQ(sword->getItemAtk(), 0) << "the plain item fields stay empty for equipment";
    EXPECT_EQ(sword->getCoolDown(), 0);
    EXPECT_EQ(sword->getItemValue(), "");
    auto* manual = dynamic_cast<const CEquip*>(item(130701));
    EXPECT_EQ(manual->getSkillInfo(), "12,13");
    // The text comes back unchanged.
    EXPECT_EQ(manual->parseSkill("x"), "x");
    EXPECT_EQ(manual->getBattleList(), "1#10101");
    EXPECT_EQ(manual->getSource(), "关卡");
}

// Halving a defence of 5 toward zero gives 2, not 2.5; for a negative one such as -5 it would give
// -2, not -3.
TEST_F(ItemTableTest, EquipmentFightingHalvesDefenceTowardZero) {
    EXPECT_FLOAT_EQ(dynamic_cast<const CEquip*>(item(130001))->getFighting(), 16.f);
    EXPECT_FLOAT_EQ(dynamic_cast<const CEquip*>(item(130002))->getFighting(), 12.f);
}

TEST_F(ItemTableTest, EquipmentStatsAddTheEnhancementRecord) {
    auto* sword = dynamic_cast<const CEquip*>(item(130001));
    EXPECT_EQ(sword->getAttacks(), 7) << "no inventory installed";
    IntensifyInfo bonus{3, 4, 50, 0};
    // The lambda hands out the address of the local bonus, so the lookup must be restored before
    // the case ends. Later reads add the record to the base stats: 7 + 3 = 10, 5 + 4 = 9 and 20 +
    // 50 = 70.
    CEquip::intensifyLookup() = [&](int id) { return id == 130001 ? &bonus : nullptr; };
    EXPECT_EQ(sword->getAttacks(), 10);
    EXPECT_EQ(sword->getDefatlts(), 9);
    EXPECT_EQ(sword->getHp(), 70);
    // The lookup answers null for this id, and the base attack stands alone.
    EXPECT_EQ(dynamic_cast<const CEquip*>(item(130002))->getAttacks(), 7) << "an item without a record";
    CEquip::intensifyLookup().restore();
    // The sum is made on each read and never stored in the row, so the base value is back once the
    // lookup is gone.
    EXPECT_EQ(sword->getAttacks(), 7);
}

TEST_F(ItemTableTest, StrategyAndPokerSkillValuesNeedEnoughPieces) {
    auto* fire = dynamic_cast<const StrategyItem*>(item(151001));
    ASSERT_NE(fire, nullptr);
    EXPECT_EQ(fire->getDisplayType(), 2);
    EXPECT_EQ(fire->getStrategyCost(), 30);
    EXPECT_EQ(fire->getEffectType(), 5);
    EXPECT_EQ(fire->getEffectValue(), (std::vector<int>{10, 20}));
    EXPECT_EQ(fire->getDetailInfo(), "详情");
    EXPECT_EQ(fire->getEffectInfo(), "效果");
    EXPECT_EQ(fire->getHelpInfo(), "帮助");

    auto* shortOne = dynamic_cast<const StrategyItem*>(item(151002));
    // With too few pieces the defaults remain. The display type defaults to -1 and not to 0 like
    // the other numbers.
    EXPECT_EQ(shortOne->getDisplayType(), -1);
    EXPECT_EQ(shortOne->getStrategyCost(), 0);
    EXPECT_EQ(shortOne->getEffectType(), 0);
    EXPECT_TRUE(shortOne->getEffectValue().empty());
    EXPECT_EQ(shortOne->getDetailInfo(), "");

    auto* gaps = dynamic_cast<const StrategyItem*>(item(151003));
    EXPECT_EQ(gaps->getDisplayType(), 2);
    EXPECT_EQ(gaps->getStrategyCost(), 30);
    EXPECT_EQ(gaps->getEffectType(), 5);
    EXPECT_EQ(gaps->getDetailInfo(), "a");
    EXPECT_EQ(gaps->getHelpInfo(), "c");

    auto* skill = dynamic_cast<const PokerSkillItem*>(item(210101));
    EXPECT_EQ(skill->getCost(), 12);
    EXPECT_EQ(skill->getSkillID(), 300);
    auto* shortSkill = dynamic_cast<const PokerSkillItem*>(item(210102));
    EXPECT_EQ(shortSkill->getCost(), 0);
    EXPECT_EQ(shortSkill->getSkillID(), 0);
}

TEST_F(ItemTableTest, EquipmentPointsByItemIdText) {
    CEquipPoint points;
    // Comparing floats for equality works here because 12.5 and -3 have exact binary forms.
    EXPECT_EQ(points.getElementByID("130001"), std::make_pair(12.5f, -3.f));
    // An unknown id gives a zero pair, which a caller cannot tell from a stored point at zero.
    EXPECT_EQ(points.getElementByID("999"), std::make_pair(0.f, 0.f));
}

// Needs no tables, hence no fixture.
TEST(TroopCounter, OnlyTheThreeCounterPairs) {
    const TroopType types[] = {TroopType_None,    TroopType_Spearman, TroopType_Infantry,
                               TroopType_Cavalry, TroopType_Special,  TroopType_Filter};
    for (TroopType a : types) {
        for (TroopType b : types) {
            // The pairs form a ring: 11 over 13, 13 over 12, 12 over 11. Direction counts, so 13
            // against 11 is false, and so is a type against itself.
            bool expected = (a == 11 && b == 13) || (a == 12 && b == 11) || (a == 13 && b == 12);
            EXPECT_EQ(TroopJudged(a, b), expected) << a << " against " << b;
        }
    }
}

}  // namespace
