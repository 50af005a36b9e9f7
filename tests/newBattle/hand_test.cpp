// The battle hand on its card node: dealing and sorting, selection with its
// limit and order, the server's marks, breaking cards, type bans, touches on
// the cards (tap, drag, long touch), card states and the multiplier label.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "model/DB_User.h"
#include "newBattle/BattleBuffSprite.h"
#include "newBattle/NewSKEffectSprite.h"
#include "newBattle/CPoker.h"
#include "newBattle/CPokerManager.h"
#include "newBattle/NewBattleData.h"
#include "newBattle/NewBattleLayer.h"
#include "support/EngineFixture.h"

namespace {

using engine::RefPtr;
using engine::Vec2;

// A card text: troop id, general id, value, state 0.
std::string card(int troop, int general, int value) {
    return std::to_string(troop) + "," + std::to_string(general) + "," + std::to_string(value) + ",0";
}

// Joins the card texts with "$" between them and none at the ends. Cards "a" and "b" give "a$b",
// and an empty list gives an empty text.
std::string hand(const std::vector<std::string>& cards) {
    std::string out;
    for (const auto& c : cards) out += (out.empty() ? "" : "$") + c;
    return out;
}

// The manager works on a plain node in a running scene, so pumpFor() moves its animations.
// Observers write down each notice about the hand type and the long touches, and the small readers
// below turn the hand into lists that can be compared.
class HandTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The search paths come first, because the frame file on the next step is found through
        // them and the cards are built afterwards.
        engine::FileUtils::getInstance()->setSearchPaths(
            {std::string(HOLLIN_ASSET_DIR) + "/Data/", std::string(HOLLIN_ASSET_DIR) + "/FNT/", ""});
        engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("Battle/PVR_Battle_0.plist");
        cards_ = engine::Node::create();
        runScene()->addChild(cards_);
        manager_ = CPokerManager::create(cards_);
        auto* centre = engine::NotificationCenter::getInstance();
        // Each notice carries the hand type as an integer. Counting the entries shows how often
        // the selection really changed.
        centre->addObserver(this, "PokerATKChange",
                            [this](engine::Ref* o) { types_.push_back(static_cast<engine::Integer*>(o)->getValue()); });
        for (const char* name : {"PokerLongTouchInEvent304", "PokerLongTouchOutEvent378"})
            centre->addObserver(this, name, [this, name](engine::Ref* o) {
                // Name and card number go into one text, so a single comparison checks the event,
                // the card and the order.
                longTouches_.push_back(std::string(name) + " " +
                                       std::to_string(static_cast<engine::Integer*>(o)->getValue()));
            });
    }
    void TearDown() override {
        // The observers hold a pointer to this fixture, so they are removed before it goes away.
        // The manager is released next, while the engine is still up.
        engine::NotificationCenter::getInstance()->removeAllObservers(this);
        manager_ = nullptr;
        EngineTest::TearDown();
    }

    // Deals the hand and lets every animation end.
    void deal(const std::vector<std::string>& cards) {
        // New cards first wait in the adding list and join the hand when their animation ends. The
        // 2.5 s cover both this and the sorting, so tests that use deal() start with a settled
        // hand.
        manager_->initPorkerList(hand(cards));
        pumpFor(2.5f);
    }
    // The three readers go through the hand in its list order. After sorting, values() shows the
    // order, indices() the numbers by which cards are named in the selection, and slots() the
    // places on the screen.
    std::vector<int> values() const {
        std::vector<int> out;
        for (const auto& c : manager_->getPorkerList()) out.push_back(c->getValue());
        return out;
    }
    std::vector<int> indices() const {
        std::vector<int> out;
        for (const auto& c : manager_->getPorkerList()) out.push_back(c->getIndex());
        return out;
    }
    std::vector<int> slots() const {
        std::vector<int> out;
        for (const auto& c : manager_->getPorkerList()) out.push_back(c->getPokerPosition());
        return out;
    }
    // Takes the card's number, not its slot. The two differ when the cards were not dealt in
    // sorted order.
    void select(int index) { manager_->getPokerForIndex(index)->postSelected(); }
    // The centre of the card in a slot, in scene coordinates.
    static Vec2 slotCentre(int slot, bool selected = false) {
        // Slots are 127 apart and start at 135, and 60 and 84 lead from a card's corner to its
        // centre. Slot 1 gives x = 127 + 135 + 60 = 322 and y = 94, or 124 for a selected card,
        // which stands 30 higher.
        return Vec2(slot * 127.f + 135.f + 60.f, 10.f + 84.f + (selected ? 30.f : 0.f));
    }
    engine::TouchDispatcher* touches() { return director()->getTouchDispatcher(); }

    engine::Node* cards_ = nullptr;
    RefPtr<CPokerManager> manager_;
    // Hand types in the order they were announced. The last entry is the type of the present
    // selection.
    std::vector<int> types_;
    std::vector<std::string> longTouches_;
};

// The cards come as Ace, 9, 5 with the numbers 0, 1, 2. Sorting moves the cards but leaves their
// numbers with them, so the hand reads 5, 9, Ace with the numbers 2, 1, 0.
TEST_F(HandTest, DealsCardsByTheirNumberThenSortsThemWithTheAceHighest) {
    EXPECT_EQ(NewBattleData::getInstance()->getHand(), manager_.get());
    // This goes around deal() to see the moment before the animations: all three cards are in the
    // adding list and the hand itself is still empty.
    manager_->initPorkerList(hand({card(120001, 110001, 1), card(120002, 110001, 9), card(120003, 110001, 5)}));
    ASSERT_EQ(manager_->getAddingPorkerList().size(), 3u);
    EXPECT_TRUE(manager_->getPorkerList().empty());
    pumpFor(2.5f);
    EXPECT_EQ(values(), (std::vector<int>{5, 9, 1}));
    EXPECT_EQ(indices(), (std::vector<int>{2, 1, 0}));
    EXPECT_EQ(slots(), (std::vector<int>{0, 1, 2}));
    for (const auto& c : manager_->getPorkerList()) {
        // Once the animations are over, each card must rest exactly on its slot and not merely
        // near it, since touches are matched to cards by place.
        EXPECT_EQ(c->getPosition(), c->slotPosition());
        EXPECT_EQ(c->getParent(), cards_);
    }
}

TEST_F(HandTest, NewCardsComeInOnTheLeftAndTheWholeHandIsSortedAfterwards) {
    deal({card(120001, 110001, 2), card(120002, 110001, 4), card(120003, 110001, 6), card(120001, 110001, 8),
          card(120002, 110001, 10)});
    // Texts of drawn cards have three numbers and no state. The five old cards move two slots to
    // the right at once, from 0 to 4 up to 2 to 6, which frees slots 0 and 1.
    manager_->addPokerList({"120001,110001,3", "120003,110001,13"}, 2);
    EXPECT_EQ(slots(), (std::vector<int>{2, 3, 4, 5, 6}));
    EXPECT_EQ(indices(), (std::vector<int>{0, 1, 2, 3, 4})) << "the hand is numbered again in its order";
    std::vector<int> adding;
    // Slot and number are packed into one value as slot * 10 + number, which is unambiguous while
    // the numbers stay below 10.
    for (const auto& c : manager_->getAddingPorkerList()) adding.push_back(c->getPokerPosition() * 10 + c->getIndex());
    EXPECT_EQ(adding, (std::vector<int>{5, 16})) << "slot 0 gets index 5, slot 1 index 6";
    // At 0.65 s the new cards are still kept apart from the hand. After one more second they have
    // joined it and all seven cards are sorted.
    pumpFor(0.65f);
    EXPECT_EQ(manager_->getPorkerList().size(), 5u);
    pumpFor(1.0f);
    EXPECT_EQ(values(), (std::vector<int>{2, 3, 4, 6, 8, 10, 13}));
    EXPECT_EQ(slots(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
}

// The selection is a list in the order of choosing, not of slots or values, and that order is what
// getSelectedParam() gives.
TEST_F(HandTest, SelectionKeepsItsOrderAndStopsAtFive) {
    deal({card(120001, 110001, 2), card(120002, 110001, 3), card(120003, 110001, 5), card(120001, 110001, 7),
          card(120002, 110001, 9), card(120003, 110001, 11), card(120001, 110001, 13)});
    for (int index : {4, 1, 6}) select(index);
    EXPECT_EQ(manager_->getSelectedParam(), "4,1,6");
    for (int index : {0, 2, 3}) select(index);
    EXPECT_EQ(manager_->getSelectedParam(), "4,1,6,0,2") << "a sixth card is not taken";
    EXPECT_FALSE(manager_->getPokerForIndex(3)->isSelected());
    // Taking a card out closes the gap and keeps the order of the rest. The card that was refused
    // before does not move up into the free place.
    manager_->getPokerForIndex(1)->postUnSelected();
    EXPECT_EQ(manager_->getSelectedParam(), "4,6,0,2");
    // Five accepted choices and one withdrawal make six. The refused card 3 sent no notice, and
    // neither did dealing the hand.
    EXPECT_EQ(types_.size(), 6u) << "one notice per change of the selection";
    manager_->unSelectedPokerAll();
    EXPECT_EQ(manager_->getSelectedParam(), "");
    EXPECT_EQ(types_.back(), EMPTY);
}

// A type set from outside replaces the computed one without touching the selection. The next
// choice computes it anew: with 7, 7 and 9 selected it is a pair again and RUN5 is gone.
TEST_F(HandTest, TheServersHandTypeStandsUntilTheSelectionChanges) {
    deal({card(120001, 110001, 7), card(120002, 110001, 7), card(120003, 110001, 9)});
    select(0);
    select(1);
    EXPECT_EQ(manager_->getCurrentPokerType(), PAIR);
    manager_->setCurrentPokerType(RUN5);
    EXPECT_EQ(manager_->getCurrentPokerType(), RUN5);
    select(2);
    EXPECT_EQ(manager_->getCurrentPokerType(), PAIR);
}

TEST_F(HandTest, SelectedCardsTheServerDidNotCountAreHidden) {
    deal({card(120001, 110001, 7), card(120002, 110001, 7), card(120003, 110001, 9)});
    for (int index : {0, 1, 2}) select(index);
    // The second entry has another general than the selected card and still matches it. The third
    // has the right troop but the value 8 instead of 9, so the selected 9 is left over.
    std::vector<Poker> counted{Poker(120001, 110001, 7, 0), Poker(120002, 110002, 7, 0), Poker(120003, 110001, 8, 0)};
    manager_->generateUselessList(counted);
    ASSERT_EQ(manager_->getUselessPorkerList().size(), 1u) << "troop id and value decide; the general does not";
    // The pointer is taken now because removeUseless() empties the list it comes from. The card is
    // hidden, not taken off the battle.
    CPoker* useless = manager_->getUselessPorkerList().front().get();
    EXPECT_EQ(useless->getValue(), 9);
    manager_->removeUseless();
    EXPECT_FALSE(useless->isVisible());
    EXPECT_TRUE(manager_->getUselessPorkerList().empty());
}

// The King is dealt as number 0 and sorted into slot 6, the Queen as number 1 into slot 5. In a
// hand dealt in sorted order, slot and number would be equal and a mix-up of the two would stay
// unseen.
TEST_F(HandTest, BrokenCardsAreTheOnesWhoseNumbersBrokeWhereverTheyStand) {
    // Dealt high to low, so the sorted hand stands in the reverse order of the numbers.
    deal({card(120001, 110001, 13), card(120002, 110001, 12), card(120003, 110001, 11), card(120001, 110001, 10),
          card(120002, 110001, 9), card(120003, 110001, 8), card(120001, 110001, 7)});
    // The replacements bring the numbers 5 and 6, the last two of a hand of seven. The five cards
    // that stay have to move down to 0 to 4 to make room for them.
    std::vector<Poker> replacements{Poker(120002, 110001, 2, 5), Poker(120003, 110001, 3, 6)};
    manager_->destroyPoker(replacements);
    pumpFor(1.6f);
    pumpFor(2.0f);
    EXPECT_EQ(values(), (std::vector<int>{2, 3, 7, 8, 9, 10, 11})) << "the King and the Queen broke";
    // The numbers are sorted before the comparison because the hand stands in the order of values.
    // What counts is that 0 to 6 appear once each, without a gap.
    std::vector<int> numbers = indices();
    std::sort(numbers.begin(), numbers.end());
    EXPECT_EQ(numbers, (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
    // The new 2 stands in the first slot but keeps the number 5 it was sent with, while the old 7
    // goes from number 6 to 0.
    EXPECT_EQ(manager_->getPokerForIndex(5)->getValue(), 2);
    EXPECT_EQ(manager_->getPokerForIndex(0)->getValue(), 7) << "the others are numbered again in their order";
}

TEST_F(HandTest, TypeBansMarkMatchingCardsOnceAndLiftOnlyTheirOwnBan) {
    // Troop 120001 is of troop type 11, troop 120002 of type 12.
    deal({card(120001, 110001, 2), card(120002, 110001, 5)});
    CPoker* spearmen = manager_->getPokerForIndex(0);
    CPoker* infantry = manager_->getPokerForIndex(1);
    // The ban names a troop type and not a troop id, so it reaches the card of troop 120001 and
    // leaves the other one as it was.
    manager_->triggerTypeBan(11);
    EXPECT_EQ(spearmen->getPokerData().state, PokerState_Banned);
    EXPECT_EQ(infantry->getPokerData().state, PokerState_None);
    // A state's effect is a child tagged with the number of that state. The lookup by tag is how
    // the next check tells the same effect from a new one.
    engine::Node* effect = spearmen->getEffectNode()->getChildByTag(PokerState_Banned);
    ASSERT_NE(effect, nullptr);
    manager_->triggerTypeBan(11);
    EXPECT_EQ(spearmen->getEffectNode()->getChildByTag(PokerState_Banned), effect) << "not applied twice";
    spearmen->pokerChangeSelectState();
    EXPECT_FALSE(spearmen->isSelected()) << "a banned card ignores taps";
    // The manager remembers the ban. A card that arrives later is marked while it is still in the
    // adding list, although its text names no state.
    manager_->addPokerList({"120001,110001,9"}, 1);
    EXPECT_EQ(manager_->getAddingPorkerList().front()->getPokerData().state, PokerState_Banned);
    // Lifting a ban on another type must change nothing. After the matching one is lifted, the
    // cards are free again and getTypeBan() is back at 0, which stands for no ban.
    manager_->cancelTypeBan(12);
    EXPECT_EQ(spearmen->getPokerData().state, PokerState_Banned);
    manager_->cancelTypeBan(11);
    EXPECT_EQ(spearmen->getPokerData().state, PokerState_None);
    EXPECT_EQ(manager_->getTypeBan(), 0);
}

// The values 2, 5, 7, 9 and 11 hold no pair and no three in a row, so colour alone decides between
// FLUSH and NONE.
TEST_F(HandTest, CardsAreClassifiedByTheColourOfTheirOwnUnit) {
    // Troop 120001 has colour 21, general 110001 colour 24, general 110002 colour 21.
    auto classify = [](const std::vector<Poker>& cards) {
        CPokerManager::CardList list;
        CPokerManager::TypeCards result;
        for (const Poker& p : cards) list.push_back(CPoker::create(p.index, p));
        POKER_TYPE type = EMPTY;
        CPokerManager::generatePokerType(list, result, type);
        return type;
    };
    // The generals' colours are mixed here, 24 and 21. Judging by the general would give NONE, so
    // the flush proves that the troop's colour is used.
    EXPECT_EQ(classify({Poker(120001, 110001, 2, 0), Poker(120001, 110002, 5, 1), Poker(120001, 110001, 7, 2),
                        Poker(120001, 110001, 9, 3), Poker(120001, 110002, 11, 4)}),
              FLUSH)
        << "a troop's card has its troop's colour, whatever general leads it";
    // One card has the same id for troop and general, which makes it the general's own with colour
    // 24. Among four cards of colour 21 it is enough to break the flush.
    EXPECT_EQ(classify({Poker(120001, 110001, 2, 0), Poker(110001, 110001, 5, 1), Poker(120001, 110001, 7, 2),
                        Poker(120001, 110001, 9, 3), Poker(120001, 110001, 11, 4)}),
              NONE)
        << "a general's own card has the general's colour";
    EXPECT_EQ(classify({Poker(110001, 110001, 2, 0), Poker(110002, 110002, 5, 1), Poker(110001, 110001, 7, 2),
                        Poker(110001, 110001, 9, 3), Poker(110001, 110001, 11, 4)}),
              NONE);
}

TEST_F(HandTest, ClassifiesIntoStorageTheCallerKeeps) {
    // Seventeen cards of troop 120001 (colour 21), more than are classified
    // on the stack: two of each value but the Ace, no three in a row. The
    // flush outranks the two pairs and the A, 2, 3, and holds every card.
    const int values[] = {2, 3, 5, 6, 8, 9, 11, 12, 1};
    CPokerManager::CardList many;
    // i % 9 goes through the nine values almost twice: the cards 0 to 8 and then 9 to 16, so that
    // the Ace comes just once.
    for (int i = 0; i < 17; ++i) many.push_back(CPoker::create(i, Poker(120001, 110001, values[i % 9], i)));
    CPokerManager::TypeCards result;
    POKER_TYPE type = EMPTY;
    CPokerManager::generatePokerType(many, result, type);
    EXPECT_EQ(type, FLUSH);
    // Comparing with both ends also checks the length. All seventeen cards must be there, in the
    // order in which they were given.
    EXPECT_TRUE(std::equal(result.begin(), result.end(), many.begin(), many.end()));

    // Fewer cards go into the same storage: 5, A, 3, 4, 2 of one colour are
    // a straight flush from the Ace to the 5.
    CPoker* const* storage = result.data();
    CPokerManager::CardList run;
    // The cards are given out of order, so the result shows whether the run is sorted. The Ace
    // comes first here because it counts as 1 in this run, although a sorted hand puts it last.
    for (int value : {5, 1, 3, 4, 2}) run.push_back(CPoker::create(value, Poker(120001, 110001, value, value)));
    CPokerManager::generatePokerType(run, result, type);
    EXPECT_EQ(type, STRAIGHT_FLUSH);
    std::vector<int> order;
    for (const auto& card : result) order.push_back(card->getValue());
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4, 5}));
    // Going from seventeen cards to five needs no more room, so the address must be the same as
    // before. A new one would mean that the caller's storage was replaced.
    EXPECT_EQ(result.data(), storage) << "the kept storage is reused";

    // An empty list also has to clear the result, or the five cards of the run would still be
    // standing in it.
    CPokerManager::generatePokerType(CPokerManager::CardList(), result, type);
    EXPECT_EQ(type, EMPTY);
    EXPECT_TRUE(result.empty());
}

TEST_F(HandTest, OneResultFollowsHandsOfEveryLengthTakingNoReference) {
    // Troop 120001's cards have colour 21, general 110001's own cards 24. In
    // a hand of seven of both colours the cards of a run of five are asked
    // for their own colours; the one result grows and shrinks, and takes no
    // reference to any card: the lists keep their cards.
    struct Step {
        // The second number is 1 for the general's own card, of colour 24, and 0 for a troop's
        // card, of colour 21.
        std::vector<std::pair<int, int>> cards;  // value, and whether it is the general's own card
        POKER_TYPE type;
        std::vector<int> values;  // of the type's cards, in their order
    };
    // The first two hands differ only in the 4. While it is the troop's, the run 2 to 6 has one
    // colour and is a straight flush; as the general's own card it leaves a plain run. In the same
    // way five 9s of both colours are FIVE_OF_A_KIND and of one colour FLUSH_FIVE. The last hand
    // has no type, so cards left over from the step before would show.
    const Step steps[] = {
        {{{9, 1}, {2, 0}, {3, 0}, {13, 1}, {4, 0}, {5, 0}, {6, 0}}, STRAIGHT_FLUSH, {2, 3, 4, 5, 6}},
        {{{9, 1}, {2, 0}, {3, 0}, {13, 1}, {4, 1}, {5, 0}, {6, 0}}, RUN5, {2, 3, 4, 5, 6}},
        {{{9, 1}, {2, 0}, {9, 0}}, PAIR, {9, 9}},
        {{{9, 1}, {9, 0}, {9, 1}, {9, 0}, {9, 0}, {2, 0}}, FIVE_OF_A_KIND, {9, 9, 9, 9, 9}},
        {{{9, 0}, {9, 0}, {9, 0}, {9, 0}, {9, 0}, {2, 1}}, FLUSH_FIVE, {9, 9, 9, 9, 9}},
        {{{2, 0}, {7, 1}}, NONE, {}},
    };
    CPokerManager::TypeCards result;
    std::vector<CPokerManager::CardList> lists;
    for (const Step& step : steps) {
        CPokerManager::CardList list;
        for (const auto& [value, own] : step.cards) {
            const int index = static_cast<int>(list.size());
            // Giving the troop id the general's id is what makes the card the general's own.
            list.push_back(CPoker::create(index, Poker(own ? 110001 : 120001, 110001, value, index)));
        }
        lists.push_back(list);
    }
    // The counts are taken after all lists are finished, because copying a list into lists adds
    // references for a while. From here on any difference comes from the classification.
    std::vector<std::vector<unsigned>> before;
    for (const auto& list : lists) {
        before.emplace_back();
        for (const auto& card : list) before.back().push_back(card->getReferenceCount());
    }
    for (size_t s = 0; s < std::size(steps); ++s) {
        POKER_TYPE type = EMPTY;
        CPokerManager::generatePokerType(lists[s], result, type);
        EXPECT_EQ(type, steps[s].type) << s;
        std::vector<int> values;
        for (const auto& card : result) values.push_back(card->getValue());
        EXPECT_EQ(values, steps[s].values) << s;
        // All lists are checked after each step, not just the one in use, since the shared result
        // held cards of the previous list until a moment ago.
        for (size_t l = 0; l < lists.size(); ++l) {
            size_t i = 0;
            for (const auto& card : lists[l]) {
                EXPECT_EQ(card->getReferenceCount(), before[l][i++]) << "step " << s << " list " << l;
            }
        }
    }
}

// The cards are dealt in rising order, so slot and number are the same and the touched slots can
// be compared directly with the selection.
TEST_F(HandTest, ATapSelectsAndADragSelectsInItsDirection) {
    deal({card(120001, 110001, 2), card(120002, 110001, 3), card(120003, 110001, 5), card(120001, 110001, 7),
          card(120002, 110001, 9), card(120003, 110001, 11), card(120001, 110001, 13)});
    touches()->tap(slotCentre(1));
    EXPECT_EQ(manager_->getSelectedParam(), "1");
    // The card needs a moment to rise. The next tap aims 30 higher, at the place where the
    // selected card then stands.
    pumpFor(0.2f);
    touches()->tap(slotCentre(1, true));
    EXPECT_EQ(manager_->getSelectedParam(), "");
    pumpFor(0.2f);
    // From the card in slot 6 leftwards over slot 5 to slot 4.
    touches()->touchBegan(1, slotCentre(6));
    touches()->touchMoved(1, slotCentre(6) - Vec2(20, 0));
    // The finger jumps from slot 6 to slot 4 without a point on slot 5. Card 5 still has to be
    // marked, so the drag covers everything between its start and its present place.
    touches()->touchMoved(1, slotCentre(4));
    for (int slot : {4, 5, 6}) EXPECT_TRUE(manager_->getPokerForLocation(slot)->isHighlighted()) << slot;
    EXPECT_FALSE(manager_->getPokerForLocation(3)->isHighlighted());
    // During the drag cards are only highlighted. The release turns the highlight into a
    // selection, from the starting card towards the end, which gives 6,5,4 and not 4,5,6.
    touches()->touchEnded(1, slotCentre(4));
    EXPECT_EQ(manager_->getSelectedParam(), "6,5,4");
    EXPECT_FALSE(manager_->getPokerForLocation(5)->isHighlighted());
}

TEST_F(HandTest, ALongTouchNeedsMoreThanSixTenthsOfStillFrames) {
    DB_User::GetData()->setNeedFireCardLongTouch(true);
    deal({card(120001, 110001, 2), card(120002, 110001, 3)});
    touches()->touchBegan(1, slotCentre(1));
    // Half a second is too short, and the next 0.15 s brings the total to 0.65 s, just over the
    // limit of 0.6 s.
    pumpFor(0.5f, 0.05f);
    EXPECT_TRUE(longTouches_.empty());
    pumpFor(0.15f, 0.05f);
    EXPECT_EQ(longTouches_, std::vector<std::string>{"PokerLongTouchInEvent304 1"});
    touches()->touchEnded(1, slotCentre(1));
    // The end of a long touch is announced for the same card, so a listener that opened something
    // on the first event can close it on the second.
    EXPECT_EQ(longTouches_.back(), "PokerLongTouchOutEvent378 1");
    EXPECT_EQ(manager_->getSelectedParam(), "") << "a long touch selects nothing";

    longTouches_.clear();
    touches()->touchBegan(2, slotCentre(0));
    // Moving by 15 is already a drag. The full second that follows would be more than long enough
    // for a long touch if the finger had kept still.
    touches()->touchMoved(2, slotCentre(0) + Vec2(15, 0));
    pumpFor(1.0f, 0.05f);
    EXPECT_TRUE(longTouches_.empty()) << "a drag is no long touch";
    touches()->touchEnded(2, slotCentre(0) + Vec2(15, 0));
}

TEST_F(HandTest, StatesStartTheirEffectOnceAndStatesAboveFortyAreRefused) {
    // This card has no parent, so the test's own reference keeps it alive. The state given at
    // creation starts its effect at once, without a call of setPokerState().
    RefPtr<CPoker> c(CPoker::create(0, Poker(120001, 110001, 4, 0, PokerState_PreSelected)));
    ASSERT_NE(c, nullptr);
    engine::Node* effect = c->getEffectNode()->getChildByTag(PokerState_PreSelected);
    ASSERT_NE(effect, nullptr);
    c->setPokerState(PokerState_PreSelected, -1);
    EXPECT_EQ(c->getEffectNode()->getChildByTag(PokerState_PreSelected), effect);
    // A state of 41 leaves the card as it is. Reading a card's text behaves differently: there the
    // same number gives a card without a state.
    c->setPokerState(static_cast<PokerState>(41), -1);
    EXPECT_EQ(c->getPokerData().state, PokerState_PreSelected);
    c->setPokerState(PokerState_Forced, -1);
    // The old effect is not cut off but plays its end. Its tag becomes -1 meanwhile, so a search
    // for the state's tag cannot find an effect that is on its way out.
    EXPECT_TRUE(static_cast<BattleBuffSprite*>(effect)->isEnding());
    EXPECT_EQ(effect->getTag(), -1);
    EXPECT_NE(c->getEffectNode()->getChildByTag(PokerState_Forced), nullptr);
    EXPECT_EQ(CPoker::create(0, "120001,110001,4"), nullptr) << "three numbers are no card";
}

TEST_F(HandTest, ThePairsCardsShowTheColourMultiplierOnlyInOneColour) {
    // Troops 120001 and 120004 share colour 21; 120002 has colour 22.
    deal({card(120001, 110001, 7), card(120004, 110001, 7), card(120002, 110001, 7), card(120003, 110001, 9)});
    select(0);
    select(1);
    // Both 7s have colour 21, so the pair gets the higher multiplier. The 9 belongs to no pair and
    // shows an empty label.
    EXPECT_EQ(manager_->getPokerForIndex(0)->getMultiplyText(), "*2.0");
    EXPECT_EQ(manager_->getPokerForIndex(1)->getMultiplyText(), "*2.0");
    EXPECT_EQ(manager_->getPokerForIndex(3)->getMultiplyText(), "");
    // Card 1 gives way to card 2 of colour 22. The pair stays a pair but has two colours, so the
    // label on card 0 drops from 2.0 to 1.5 and the one on card 1 is cleared.
    manager_->getPokerForIndex(1)->postUnSelected();
    select(2);
    EXPECT_EQ(manager_->getPokerForIndex(0)->getMultiplyText(), "*1.5");
    EXPECT_EQ(manager_->getPokerForIndex(1)->getMultiplyText(), "") << "no longer one of the pair";
}

TEST_F(HandTest, APlayedCardFliesToItsAttackerOnce) {
    // The flying cards are put on a layer of the battle layer, which must be in the running scene
    // for them to move.
    director()->getRunningScene()->addChild(NewBattleLayer::getInstance());
    deal({card(120001, 110001, 2), card(120002, 110001, 9), card(120001, 110001, 2)});
    select(0);
    select(2);
    // The callbacks add 1, 10 and 100, so the sum tells which of them ran and how often: 11 means
    // the first two once each and the third not at all.
    int landed = 0;
    manager_->sendPokerToBattle(0.f, Vec2(700, 280), 1, 120001, 0, [&landed] { ++landed; });
    manager_->sendPokerToBattle(0.f, Vec2(700, 280), 1, 120001, 2, [&landed] { landed += 10; });
    manager_->sendPokerToBattle(0.f, Vec2(700, 280), 1, 120002, 9, [&landed] { landed += 100; });
    // The cards count as served as soon as they are sent, well before they land. This is what
    // makes the second call take another card instead of the same one again.
    EXPECT_TRUE(manager_->getPokerForIndex(0)->getIsServed());
    EXPECT_TRUE(manager_->getPokerForIndex(2)->getIsServed()) << "the next selected card of that unit and value";
    EXPECT_FALSE(manager_->getPokerForIndex(1)->getIsServed()) << "a card that is not selected is not played";
    engine::Node* projectiles = NewBattleLayer::getInstance()->getLayerByIndex(6);
    EXPECT_EQ(projectiles->getChildrenCount(), 2u);
    // At 0.3 s both cards are in the air, at 0.5 s both have landed, and at 0.7 s the flying
    // pictures are gone from their layer. The card in the hand stays hidden afterwards.
    pumpFor(0.3f);
    EXPECT_EQ(landed, 0);
    pumpFor(0.2f);
    EXPECT_EQ(landed, 11);
    pumpFor(0.2f);
    EXPECT_EQ(projectiles->getChildrenCount(), 0u);
    EXPECT_FALSE(manager_->getPokerForIndex(0)->isVisible());
}

TEST_F(HandTest, ACardPlayedWithTheThirdKindRisesAndLandsWithItsEffects) {
    director()->getRunningScene()->addChild(NewBattleLayer::getInstance());
    deal({card(120001, 110001, 2)});
    select(0);
    CPoker* played = manager_->getPokerForIndex(0);
    manager_->sendPokerToBattle(0.f, Vec2(700, 280), 3, 120001, 0, [] {});
    // Gives the id of the first effect among a node's children, or 0 if there is none. One helper
    // can thus check both that an effect plays and that it has ended.
    auto effectOn = [](engine::Node* node) {
        for (engine::Node* child : node->getChildren())
            if (auto* effect = dynamic_cast<NewSKEffectSprite*>(child)) return effect->getEffectId();
        return 0;
    };
    EXPECT_EQ(effectOn(played), 20001) << "the rise plays on the card";
    engine::Node* ground = NewBattleLayer::getInstance()->getLayerByIndex(2);
    // The landing lies between 0.45 s and 0.55 s, so the ground layer is still empty at the first
    // look and has the effect at the second. Half a second later it must have removed itself.
    pumpFor(0.45f);
    EXPECT_EQ(effectOn(ground), 0) << "the card is still flying";
    pumpFor(0.1f);
    EXPECT_EQ(effectOn(ground), 20002) << "the landing plays where the card lands";
    pumpFor(0.5f);
    EXPECT_EQ(effectOn(ground), 0) << "and goes when it ends";
}

}  // namespace
