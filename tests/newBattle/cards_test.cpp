// Card texts as the server and the hand send them, and the hand-type table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine.h"
#include "newBattle/Poker.h"
#include "newBattle/PokerPatternData.h"
#include "support/EngineFixture.h"

namespace {

// One text and what fromText() should make of it. Where read is false the card is not looked at,
// so those rows leave it at its default.
struct CardTextCase {
    const char* text;
    bool read;
    Poker card;  // with index 4
};

// An impossible value refuses the whole card, while an impossible state merely falls back to
// PokerState_None: value 14 is refused, but state 41 or -2 still gives a card.
TEST(PokerText, ReadsFourNumbersAndRefusesWhatNoCardCanBe) {
    const CardTextCase cases[] = {
        {"120001,110001,5,0", true, Poker(120001, 110001, 5, 4, PokerState_None)},
        {"110001,110001,1,3", true, Poker(110001, 110001, 1, 4, PokerState_PreSelected)},
        {"120001,110001,13,40", true, Poker(120001, 110001, 13, 4, PokerState_Max)},
        {"120001,110001,13,41", true, Poker(120001, 110001, 13, 4, PokerState_None)},
        {"120001,110001,13,-2", true, Poker(120001, 110001, 13, 4, PokerState_None)},
        {"120001,110001,5", false, Poker()},  // three numbers: a script card without its state
        {"120001,110001,0,0", false, Poker()},
        {"120001,110001,14,0", false, Poker()},
        {"a,b,c,d", false, Poker()},
        {"", false, Poker()},
    };
    for (const CardTextCase& c : cases) {
        // The card starts with numbers that no row produces. After a refusal it must still hold
        // them, which proves that fromText() leaves its output alone unless the whole text can be
        // read.
        Poker card(1, 1, 1, 1);
        EXPECT_EQ(Poker::fromText(c.text, 4, card), c.read) << c.text;
        EXPECT_EQ(card, c.read ? c.card : Poker(1, 1, 1, 1)) << c.text;
    }
    // The text has no place for the index: the four numbers are troop, general, value and state,
    // and the banned state is written as 8.
    EXPECT_EQ(Poker(120003, 110002, 12, 0, PokerState_Banned).toText(), "120003,110002,12,8");
    // A card is the general's own when its troop id equals its general id.
    EXPECT_TRUE(Poker(110002, 110002, 12, 0).isGeneralCard());
    EXPECT_FALSE(Poker(120003, 110002, 12, 0).isGeneralCard());
}

TEST(PokerText, AHandKeepsTheIndexOfEveryCardItCouldRead) {
    engine::LogCapture log;
    // Counting starts at 2, so the three texts have the indices 2, 3 and 4. The value 99 is
    // refused but still uses up index 3. Without that, the last card would become 3 and no longer
    // match its place in the sent text.
    const std::vector<Poker> hand = Poker::fromHandText("120001,110001,5,0$120002,110001,99,0$110001,110001,1,0", 2);
    EXPECT_EQ(hand, (std::vector<Poker>{Poker(120001, 110001, 5, 2), Poker(110001, 110001, 1, 4)}));
    EXPECT_TRUE(log.contains("@@ POKER: (3) Skipping card text '120002,110001,99,0'."));
    EXPECT_TRUE(Poker::fromHandText("").empty());
}

class PokerPatternTableTest : public testsupport::EngineTest {
protected:
    // The file is written first, then the search paths are replaced so that no other table of this
    // name is found, and last the remembered lookups are dropped. The tests call this before they
    // ask for the table.
    void useTable(const std::string& text) {
        // A failed ASSERT leaves this helper but not the test that called it.
        ASSERT_TRUE(engine::FileUtils::writeFileAtomically(writableDir_ + "t_pokerSkill.xml", text));
        engine::FileUtils::getInstance()->setSearchPaths({writableDir_});
        engine::FileUtils::getInstance()->purgeCachedEntries();
    }
};

// Two kinds of absence are told apart. A row that lacks an attribute gives 0 or an empty text, as
// for FULL_HOUSE, while a type without a row gives -1 for its numbers, as for RUN3.
TEST_F(PokerPatternTableTest, FirstRowOfATypeCountsAndMissingTypesHaveNoLabel) {
    useTable(R"(<root>
        <row id="1" multiply="1.5" multiplyColor="2.0" level="1" animation="pai_xing_1"/>
        <row id="1" multiply="9" multiplyColor="9" level="3" animation="other"/>
        <row multiply="4" level="2"/>
        <row id="9" level="3"/>
    </root>)");
    PokerPatternData* table = PokerPatternData::getInstance();
    EXPECT_FLOAT_EQ(table->getMultiply(PAIR), 1.5f);
    EXPECT_FLOAT_EQ(table->getMultiplyColor(PAIR), 2.0f);
    // The second row with id 1 has other values throughout, so taking over even one of them would
    // show here.
    EXPECT_EQ(table->getLevel(PAIR), 1);
    EXPECT_EQ(table->getAnimation(PAIR), "pai_xing_1");
    EXPECT_FLOAT_EQ(table->getMultiply(FULL_HOUSE), 0.f);
    EXPECT_EQ(table->getLevel(FULL_HOUSE), 3);
    EXPECT_EQ(table->getAnimation(FULL_HOUSE), "");
    EXPECT_FLOAT_EQ(table->getMultiply(RUN3), -1.f);
    EXPECT_FLOAT_EQ(table->getMultiplyColor(RUN3), -1.f);
    EXPECT_EQ(table->getLevel(RUN3), -1);
    EXPECT_EQ(table->getAnimation(RUN3), "");
    EXPECT_EQ(table->getLevel(NONE), -1) << "the row without an id gave nothing";
}

// The row's level could be read before the text breaks off, yet nothing of a damaged file is used.
TEST_F(PokerPatternTableTest, ABrokenFileGivesAnEmptyTable) {
    useTable("<root><row id=\"1\" level=\"2\"");
    EXPECT_EQ(PokerPatternData::getInstance()->getLevel(PAIR), -1);
}

TEST_F(PokerPatternTableTest, TheSampleTableNamesEveryType) {
    engine::FileUtils::getInstance()->setSearchPaths({std::string(HOLLIN_ASSET_DIR) + "/Data/"});
    for (POKER_TYPE type : {PAIR, RUN3, TWO_PAIRS, RUN4, FLUSH, THREE_OF_A_KIND, THREE_SEVENS, RUN5, FULL_HOUSE,
                            FOUR_OF_A_KIND, ROYAL_RUN, FLUSH_FULL_HOUSE, FIVE_OF_A_KIND, STRAIGHT_FLUSH, FLUSH_FIVE,
                            FIVE_SEVENS, FLUSH_FIVE_SEVENS, ROYAL_FLUSH}) {
        const int level = PokerPatternData::getInstance()->getLevel(type);
        // This also rules out a missing row, which would give -1. The comparison of the
        // multipliers below could not notice that, since both would be -1.
        EXPECT_GE(level, 1) << type;
        EXPECT_LE(level, 3) << type;
        EXPECT_GE(PokerPatternData::getInstance()->getMultiplyColor(type),
                  PokerPatternData::getInstance()->getMultiply(type))
            << type;
    }
}

}  // namespace
