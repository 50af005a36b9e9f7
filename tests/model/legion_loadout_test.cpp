// Legions (text round trip, slot changes, autofill, power, use counts) and
// the counselor and strategy loadout.
#include <gmock/gmock.h>

#include <functional>

#include "ModelFixture.h"
#include "base/StringHelpers.h"
#include "support/CaseNames.h"

namespace {

// A legion is stored as text, five positions of one general and three troops each.
// setFocusFormationRoom() loads one stored text into the working room, edits and autofill change
// just that room, and save() writes it back; focusing again before a save drops the edits. So the
// text has to be set before the focus. The strategy loadout works in a similar way around the
// current counselor, whose strategies are put aside on a switch and restored on the way back. A
// last group feeds broken login texts to the models one after another.
class LegionTest : public modeltest::ModelTest {
protected:
    CFormationConfig* config() { return CFormationConfig::Self(); }
    CFormationRoom& room() { return config()->getFocusFormationRoom(); }
};

struct RoundTripCase {
    const char* name;
    std::string text;
    std::string roomText;
};

class LegionTextTest : public LegionTest, public ::testing::WithParamInterface<RoundTripCase> {};

TEST_P(LegionTextTest, FocusedRoomHasFivePositions) {
    engine::LogCapture log;
    config()->setConfig(1, GetParam().text);
    // Reads the stored text into the room, so it has to follow setConfig().
    config()->setFocusFormationRoom(1);
    EXPECT_EQ(room().getCurPosNum(), 5);
    // Slots that are missing or not numbers read as 0, so "1,2$3" turns into "1,2,0,0$3,0,0,0" and
    // three empty positions, while a number too large for an int comes back as -1.
    EXPECT_EQ(room().getFormationRoomInfo(), GetParam().roomText);
    EXPECT_EQ(room().getGeneralCount() * 3, room().getTroopCount());
    EXPECT_FALSE(room().isChange());
}

INSTANTIATE_TEST_SUITE_P(
    Texts, LegionTextTest,
    ::testing::Values(
        RoundTripCase{"Full", "1,2,3,4$5,6,7,8$9,10,11,12$13,14,15,16$17,18,19,20",
                      "1,2,3,4$5,6,7,8$9,10,11,12$13,14,15,16$17,18,19,20"},
        RoundTripCase{"ThreePositionsPadded", "1,2,3,4$5,6,7,8$9,10,11,12",
                      "1,2,3,4$5,6,7,8$9,10,11,12$0,0,0,0$0,0,0,0"},
        RoundTripCase{"Empty", "", "0,0,0,0$0,0,0,0$0,0,0,0$0,0,0,0$0,0,0,0"},
        RoundTripCase{"SixPositionsKept", "1,0,0,0$2,0,0,0$3,0,0,0$4,0,0,0$5,0,0,0$6,0,0,0",
                      "1,0,0,0$2,0,0,0$3,0,0,0$4,0,0,0$5,0,0,0$6,0,0,0"},
        RoundTripCase{"ShortPositionReadAsEmptySlots", "1,2$3", "1,2,0,0$3,0,0,0$0,0,0,0$0,0,0,0$0,0,0,0"},
        RoundTripCase{"NotNumbers", "a,b,c,d$,,,", "0,0,0,0$0,0,0,0$0,0,0,0$0,0,0,0$0,0,0,0"},
        RoundTripCase{"HugeNumbers", "99999999999999999999,1,2,3", "-1,1,2,3$0,0,0,0$0,0,0,0$0,0,0,0$0,0,0,0"}),
    testsupport::caseNames(&RoundTripCase::name));

TEST_F(LegionTest, SlotChangesReachThePositionAndTheFlatList) {
    config()->setConfig(0, "");
    config()->setFocusFormationRoom(0);
    // Troop slots are numbered through the whole legion, three to a position: 7 / 3 = 2 and 7 % 3
    // = 1, so this is the middle troop of position 2.
    room().troopChange(7, 120009);
    room().generalChange(2, 110004);
    EXPECT_TRUE(room().isChange());
    EXPECT_EQ(room().getPositions()[2].troops[1].getPeopleID(), 120009);
    EXPECT_EQ(room().getPlyaerCount(120009), 1);
    EXPECT_EQ(room().getFirstGeneralID(), 110004);
    EXPECT_EQ(room().getFormationRoomInfo(), "0,0,0,0$0,0,0,0$110004,0,120009,0$0,0,0,0$0,0,0,0");
    // The next three changes must all be ignored: troop slots end at 14, positions at 4 and troops
    // within a position at 2. One general of 5 and one troop of 15 are set, which leaves 4 and 14
    // idle.
    room().troopChange(15, 1);
    room().troopChange(5, 3, 1);
    room().generalChange(9, 1);
    EXPECT_EQ(room().idleGeneral(), 4);
    EXPECT_EQ(room().idleTroop(), 14);
    config()->save();
    config()->unSave();
    EXPECT_FALSE(config()->isChange());
    EXPECT_EQ(config()->getConfig(0), room().getFormationRoomInfo());
    EXPECT_EQ(config()->getCurLegionUseCount(120009), 1);
    EXPECT_EQ(config()->getCurLegionUseCount(0), 14) << "empty troop slots count under 0";
    // Empties the working room but not the stored text, which is why focusing legion 0 again
    // brings 110004 back.
    room().clearFocusLegion();
    EXPECT_EQ(room().getFirstGeneralID(), 0);
    config()->setFocusFormationRoom(0);
    EXPECT_EQ(room().getFirstGeneralID(), 110004) << "refocusing discards unsaved edits";
}

TEST_F(LegionTest, LoginTextsAndFocusIndex) {
    engine::LogCapture log;
    config()->initWithConfigInfo("1,2,2,3#4,5,5,5#7,8,9,10#11,0,0,0#12,0,0,0#13,0,0,0");
    EXPECT_EQ(config()->getConfig(4), "12,0,0,0");
    EXPECT_TRUE(log.contains("after the fifth"));
    EXPECT_EQ(config()->getItemMaxCount(5), 3);
    EXPECT_EQ(config()->getItemMaxCount(2), 2);
    config()->setFocusFormationRoom(7);
    EXPECT_EQ(config()->getFocusFormationIndex(), 0) << "an index outside the five falls back to 0";
    EXPECT_EQ(config()->getLeaderID(), 1);
    // Filled beforehand to show that the call replaces the contents instead of adding to them; of
    // "7,8,9,10" just the general 7 is taken.
    std::vector<int> list{99};
    EXPECT_TRUE(config()->getFormationGeneralList(2, list));
    EXPECT_EQ(list, (std::vector<int>{7}));
    EXPECT_FALSE(config()->getFormationGeneralList(3, list));
    EXPECT_EQ(config()->getFormationFighting(3), 0);
}

TEST_F(LegionTest, PowerIsAttackPlusDefencePlusAQuarterOfTheHitPoints) {
    own(110001, 1, 0, 1);  // 100 / 80 / 800, troops 120001-120003 at level 1
    own(110002, 1, 0, 1);  // 112 / 89 / 860, troops 120002-120004
    // The troop slots are empty, yet the sums below include three troops for each general: the
    // figures come from the troops that belong to the general, not from the slots.
    config()->setConfig(0, "110001,0,0,0$110002,0,0,0");
    config()->setFocusFormationRoom(0);
    // By general: 238 + 268 = 506 attack, 185 + 209 = 394 defence and 1820 + 2000 = 3820 hit
    // points. The power is 506 + 394 + 955 = 1855.
    int attack = 100 + 40 + 46 + 52 + 112 + 46 + 52 + 58;
    int defence = 80 + 30 + 35 + 40 + 89 + 35 + 40 + 45;
    int hp = 800 + 300 + 340 + 380 + 860 + 340 + 380 + 420;
    EXPECT_EQ(room().getAttack(), attack);
    EXPECT_EQ(room().getDefense(), defence);
    EXPECT_EQ(room().getTroop(), hp);
    EXPECT_EQ(room().getPower(), attack + defence + hp / 4);
    EXPECT_EQ(config()->getFormationFighting(0), room().getPower());
    // Counts the hit points of the generals alone, 1660 here, without those of the troops.
    EXPECT_EQ(room().getMaxTroops(), 800 + 860);
}

TEST_F(LegionTest, AutofillPutsIdleGeneralsByFightingThenTheirTroops) {
    own(110001, 1, 0, 1);
    own(110002, 1, 0, 1);
    own(110003, 1, 0, 1);  // fighting grows with the id in the sample tables
    own(110004, 1, 0, 1);
    own(110005, 1, 0, 1);
    config()->setConfig(0, "110001,0,0,0$110002,0,0,0");
    config()->setFocusFormationRoom(0);
    // The strongest idle general comes first, so 110005, 110004 and 110003 take positions 2 to 4.
    // The two generals already placed keep their positions and have just their troop slots filled.
    // One troop id may stand in several positions, as 120003 does.
    EXPECT_TRUE(config()->autoFill());
    EXPECT_TRUE(room().isChange());
    EXPECT_EQ(room().getFormationRoomInfo(),
              "110001,120001,120002,120003$110002,120002,120003,120004$110005,120005,120006,120007$"
              "110004,120004,120005,120006$110003,120003,120004,120005");
    EXPECT_FALSE(room().fillGeneral()) << "no empty general slot left";
}

TEST_F(LegionTest, AutofillWithOneIdleGeneralStopsAtTheEmptyPosition) {
    own(110001, 1, 0, 1);
    own(110002, 1, 0, 1);
    own(110006, 1, 0, 1);
    config()->setConfig(0, "110001,0,0,0$110002,0,0,0");
    config()->setFocusFormationRoom(0);
    // One idle general fills position 2 and the rest stay empty. The call still answers true
    // although the legion is not full.
    EXPECT_TRUE(config()->autoFill());
    EXPECT_EQ(room().getFormationRoomInfo(),
              "110001,120001,120002,120003$110002,120002,120003,120004$110006,120006,120007,120008$0,0,0,0$0,0,0,0");
    room().unSave();
    EXPECT_FALSE(room().fillGeneral()) << "no idle general";
    EXPECT_FALSE(room().fillTroopUseGeneralInfo());
}

TEST_F(LegionTest, RaisingTroopsPriceIsCapped) {
    EXPECT_EQ(config()->getRaiseTroopsMoney(), 10);
    DB_User::GetData()->setTroopRestorrConnt(1);
    EXPECT_EQ(config()->getRaiseTroopsMoney(), 30);
    DB_User::GetData()->setTroopRestorrConnt(5);
    EXPECT_EQ(config()->getRaiseTroopsMoney(), 50);
}

TEST_F(LegionTest, TroopBonusOfAGeneral) {
    own(110001, 1, 2, 1);  // nation 1, troop type 11
    config()->setConfig(0, "110001,120001,120005,0");
    config()->setFocusFormationRoom(0);
    const CTroop* t1 = troop(120001);
    const CTroop* t5 = troop(120005);
    // Each troop has a fixed part, 8 for 120001 and 9 for 120005, and gets 5 more when its type
    // matches the general's and 3 more when its nation does.
    float expected1 = 0 + 2 + 2 * 3 + (t1->getTroopType() == 11 ? 5 : 0) + (t1->getNation() == 1 ? 3 : 0);
    float expected5 = 0 + 3 + 2 * 3 + (t5->getTroopType() == 11 ? 5 : 0) + (t5->getNation() == 1 ? 3 : 0);
    EXPECT_FLOAT_EQ(room().getPowerUpRatio(0, 0), expected1);
    EXPECT_FLOAT_EQ(room().getPowerUpRatio(0, 1), expected5);
    EXPECT_FLOAT_EQ(room().getPowerUpRatio(0, 2), 0.f);
    EXPECT_FLOAT_EQ(room().getPowerUpRatio(1), 0.f);
    int fighting = general(110001)->getFighting();
    // The ratios are percentages. They are added before the cast, so the fraction is dropped once
    // for the sum; cutting each troop's share separately could lose a point more.
    EXPECT_EQ(room().getGeneralPower(0), fighting + static_cast<int>((expected1 + expected5) * fighting / 100));
}

// --- strategy loadout --------------------------------------------------------

class LoadoutTest : public modeltest::ModelTest {
protected:
    CStrategyConfig* loadout() { return CStrategyConfig::Self(); }
};

// Counselors: 190001 "152001,1,2", 190002 "152002,1,2,3", 190003 "152001,1,2,3,4".
TEST_F(LoadoutTest, LoginRestoresTheCurrentCounselorsSavedLoadout) {
    // 190002 occurs twice and the later record wins. It has five strategies, of which the fifth,
    // 7, is dropped.
    loadout()->initWithConfigInfo("190002,151001,0,151003#190001,151004,151002#190002,151001,151002,0,151004,7");
    // Has to follow initWithConfigInfo(), because choosing the counselor looks up the saved
    // loadout.
    loadout()->setCurConfig("190002");
    EXPECT_EQ(loadout()->getCounselor(), 190002);
    EXPECT_EQ(loadout()->getSpecialStrategy(), 152002);
    EXPECT_EQ(loadout()->getStrategyList(), (std::vector<int>{151001, 151002, 0, 151004})) << "at most four";
    // The item value of 190002 is "152002,1,2,3": the first number is the special strategy, the
    // rest are the restrictions, and slots without one get -1.
    EXPECT_EQ(loadout()->getStrategyRestrict(), (std::vector<int>{1, 2, 3, -1}));
    // Unlike getFormationGeneralList(), this call appends: 5 stays in front, and the empty slot is
    // left out.
    std::vector<int> used{5};
    loadout()->getStrategyList(used);
    EXPECT_EQ(used, (std::vector<int>{5, 151001, 151002, 151004}));
}

TEST_F(LoadoutTest, CounselorWithoutSavedLoadoutGetsAnEmptyOne) {
    loadout()->setCurConfig("190001");
    EXPECT_EQ(loadout()->getStrategyList(), std::vector<int>(4, 0));
    EXPECT_EQ(loadout()->getSavedConfig(190001), "190001,0,0");
    loadout()->setCounselor(190003);
    EXPECT_EQ(loadout()->getSavedConfig(190003), "190003,0,0,0,0,0");
    EXPECT_EQ(loadout()->getStrategyRestrict(), (std::vector<int>{1, 2, 3, 4}));
    loadout()->setCurConfig("");
    EXPECT_EQ(loadout()->getCounselor(), 190003) << "an empty text changes nothing";
}

TEST_F(LoadoutTest, SwitchingBackRestoresTheStrategiesAndStaleChangesAreIgnored) {
    loadout()->setCounselor(190001);
    loadout()->setStrategy("190001,151001,151002");
    loadout()->setCounselor(190002);
    EXPECT_EQ(loadout()->getStrategyList(), std::vector<int>(4, 0));
    loadout()->setStrategy("190001,151003,151004");  // answer for a counselor no longer current
    EXPECT_EQ(loadout()->getStrategyList(), std::vector<int>(4, 0));
    loadout()->setStrategy("190002,0,7,0,9,11");
    EXPECT_EQ(loadout()->getStrategyList(), (std::vector<int>{0, 7, 0, 9}));
    loadout()->setCounselor(190001);
    EXPECT_EQ(loadout()->getStrategyList(), (std::vector<int>{151001, 151002, 0, 0}));
    EXPECT_EQ(loadout()->getSpecialStrategy(), 152001);
    EXPECT_EQ(loadout()->getStrategyRestrict(), (std::vector<int>{1, 2, -1, -1}));
    EXPECT_EQ(loadout()->getConfig(190001), "");
}

// A counselor whose item has no row (or no value) has no exclusive strategy
// and no restrictions, whatever the previous counselor had.
TEST_F(LoadoutTest, CounselorWithoutAnItemValueDropsThePreviousSpecialStrategy) {
    struct Case {
        const char* name;
        std::function<void()> choose;
    };
    for (const Case& c : {Case{"change", [this] { loadout()->setCounselor(199999); }},
                          Case{"login", [this] { loadout()->setCurConfig("199999"); }}}) {
        SCOPED_TRACE(c.name);
        // Each pass starts again from a counselor with a special strategy. If that were missing,
        // the 0 expected after the choice would prove nothing.
        loadout()->setCounselor(190002);
        ASSERT_EQ(loadout()->getSpecialStrategy(), 152002);
        c.choose();
        EXPECT_EQ(loadout()->getCounselor(), 199999);
        EXPECT_EQ(loadout()->getSpecialStrategy(), 0);
        EXPECT_EQ(loadout()->getStrategyRestrict(), std::vector<int>(4, -1));
    }
}

}  // namespace

namespace {

// The login record hands these texts to the models in this order; broken
// texts of every kind are logged and skipped without a crash.
struct LoginTexts {
    const char* name;
    // Filled by position in the cases below, so the order here must match the order of the eleven
    // texts in each case.
    std::string inventory, legions, focus, cups, cleared, generals, loadouts, counselor, eliteRuns, eliteBuys, skills;
};

class BrokenLoginTextTest : public modeltest::ModelTest, public ::testing::WithParamInterface<LoginTexts> {};

TEST_P(BrokenLoginTextTest, ModelsTakeWhatIsUsable) {
    const auto& t = GetParam();
    setAccount(10, 30);
    // A good record follows the broken text after a separator, so a loader that gave up at the
    // first bad piece would lose 110001.
    Backpack::pSelf()->init(t.inventory + "#110001,1,0");
    GeneralLevel::Self()->init(t.inventory + "#110001,1,0");
    TroopLevel::Self()->init(t.inventory);
    CFormationConfig::Self()->initWithConfigInfo(t.legions);
    CFormationConfig::Self()->setFocusFormationRoom(StringToInt(t.focus));
    PVEManager::Self()->initBattleCup(t.cups);
    PVEManager::Self()->initClearBattle(t.cleared);
    // Placed last again, so that it must win over a broken record of the same general, as in
    // HugeNumbers.
    const std::string good = modeltest::generalRecord(110001, 3, 0, {0, 0, 0, 0, 0, 0}, 0, 0, 0, 1);
    GeneralLevel::Self()->setGeneralInfo(t.generals + "#" + good);
    GeneralInfoManager::Self()->init(t.generals + "#" + good);
    CStrategyConfig::Self()->initWithConfigInfo(t.loadouts);
    CStrategyConfig::Self()->setCurConfig(t.counselor);
    PVEManager::Self()->initEliteRunInfo(t.eliteRuns);
    PVEManager::Self()->initEliteBuyInfo(t.eliteBuys);
    GeneralLevel::Self()->setGeneralSkilllv(t.skills);

    EXPECT_TRUE(Backpack::pSelf()->isHave(110001));
    EXPECT_EQ(GeneralInfoManager::Self()->getGeneralInfoByID(110001).level, 3);
    EXPECT_EQ(CFormationConfig::Self()->getFocusFormationRoom().getCurPosNum(), 5);
    CFormationConfig::Self()->getFocusFormationRoom().getPower();
    CFormationConfig::Self()->autoFill();
    GeneralInfoManager::Self()->checkGeneralPartRemindStatus();
    PVEManager::Self()->getFocusBattleMapID();
    EXPECT_EQ(CStrategyConfig::Self()->getStrategyList().size(), 4u);
}

// Too large for a signed 64 bit integer, so a parser that reads into a wider type than int meets
// an overflow as well.
const std::string kHuge = "99999999999999999999";

INSTANTIATE_TEST_SUITE_P(
    Malformed, BrokenLoginTextTest,
    ::testing::Values(
        LoginTexts{"AllEmpty", "", "", "", "", "", "", "", "", "", "", ""},
        LoginTexts{"CutShort", "120001,2", "110001,120001$", "0", "10101,", "10101,1010", "110001,3,0,0,0",
                   "190001,151001", "1900", "50101,", "50101", "110001,1,1,1"},
        LoginTexts{"NotNumbers", "a,b,c#x", "a,b$c,d#e", "z", "x,y", "p,q", "a,b,c,d,e,f,g,h,i,j,k,l,m", "abc#def",
                   "abc", "a,b#c,d", "e,f", "a,b,c,d,e,f,g,h,i"},
        LoginTexts{"HugeNumbers", kHuge + "," + kHuge + "," + kHuge, kHuge + ",1,2,3", kHuge, kHuge, kHuge,
                   "110001," + kHuge + ",1,0,0,0,0,0,0,0,0,0,3", kHuge + "," + kHuge, kHuge, kHuge + "," + kHuge,
                   kHuge + ",-1", "110001," + kHuge + ",0,0,0,0,0,0,0"},
        LoginTexts{"NegativeAndOutOfRange", "-5,-5,-5", "-1,-1,-1,-1", "-3", "-1", "-1",
                   "110002,-4,99,0,0,0,0,0,0,0,0,0,-2", "-1,-1", "-1", "-1,-1", "-1,-1", "-1,-1,-1,-1,-1,-1,-1,-1,-1"},
        LoginTexts{"OnlySeparators", "###,,,", "$$$#$$", "", ",,,", ",,,", "#,,#", "##", ",", "#,#", ",#,", "#,,,#"}),
    testsupport::caseNames(&LoginTexts::name));

}  // namespace
