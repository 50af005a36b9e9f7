// Battles fought to their end against the local game server through the
// battle model and the hand alone (no battle screen): the creation, the
// rounds with the hand kept in step with the server's, the waves, the score
// of an event battle, the end booked into the campaign progress, and a
// battle resumed after the client started again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BattleFixture.h"
#include "engine/engine.h"
#include "model/DB_User.h"
#include "model/PVEManager.h"
#include "newBattle/CLayerBattleEndRewardShow.h"
#include "newBattle/CPoker.h"
#include "newBattle/CPokerManager.h"
#include "newBattle/NewBattleLayer.h"
#include "base/Singleton.h"

namespace battletest {
namespace {

using engine::RefPtr;

// Plays whole battles with just the battle model and a hand of cards, checking after each deal and
// round that the client's hand matches the server's. A round picks cards from the hand, sends
// their text with the wave and the target, waits for the answer, moves the model to the next wave
// when there is one, then refills the hand from the model's new cards. The helpers depend on
// order: the creation must be answered before the starting hand is dealt, and a battle is played
// until won before its end is requested. Failures inside a helper only leave that helper, so the
// round loop looks for them itself.
class BattleAgainstServerTest : public BattleServerTest {
protected:
    void SetUp() override {
        BattleServerTest::SetUp();
        newHand();
    }
    // The hand is let go first, so the fixture holds no reference to it while the base fixture
    // cleans up.
    void TearDown() override {
        hand_ = nullptr;
        BattleServerTest::TearDown();
    }
    // Also called in mid-test when the client is restarted. The old hand is dropped before a new
    // node is made, and the new manager puts its cards under that node in the running scene.
    void newHand() {
        hand_ = nullptr;
        cards_ = engine::Node::create();
        engine::Director::getInstance()->getRunningScene()->addChild(cards_);
        hand_ = CPokerManager::create(cards_);
    }
    // Gives the latest signal as its number, a colon and its first integer, such as "20:18". A
    // signal without integers ends at the colon, and an empty list gives an empty text.
    std::string lastSignal() const {
        const auto& s = receivedSignals();
        if (s.empty()) return "";
        return std::to_string(s.back().signal) + ":" +
               (s.back().integers.empty() ? "" : std::to_string(s.back().integers[0]));
    }
    // The client's hand and the server's, card for card: unit, value and number.
    void expectSameHand() {
        // Both lists are compared in order, so the same cards in another sequence fail too. A
        // server card of troop 1, general 2, value 3 and index 4 becomes "1,2,3,0#4"; the fixed 0
        // means a client card with another fourth field does not match.
        std::vector<std::string> client, kept;
        for (const auto& c : hand_->getPorkerList())
            client.push_back(c->getPokerData().toText() + "#" + std::to_string(c->getIndex()));
        server.withState([&](devserver::GameState& s) {
            for (const devserver::ServerCard& c : s.battles[kUserId].hand)
                kept.push_back(std::to_string(c.troop) + "," + std::to_string(c.general) + "," +
                               std::to_string(c.value) + ",0#" + std::to_string(c.index));
        });
        EXPECT_EQ(client, kept);
        EXPECT_EQ(client.size(), 7u);
    }
    void dealStartingHand() {
        // Time has to pass between the deal and the comparison, so that the hand can settle first.
        hand_->initPorkerList(data()->getPokerList());
        pumpFor(2.5f);
        expectSameHand();
    }
    // One round as the player and the battle layer would play it: the best
    // hand of at most five cards (else the highest card) against the first
    // living enemy; then the next wave and the new cards.
    void playRound() {
        const CPokerManager::CardList all = hand_->getPorkerList();
        CPokerManager::TypeCards best;
        POKER_TYPE type = EMPTY;
        CPokerManager::generatePokerType(all, best, type);
        // The fallback takes the last card of the hand. A longer combination loses cards from its
        // back: seven cards become five by dropping the last two.
        if (best.empty()) best.push_back(all.back());
        while (best.size() > 5) best.pop_back();
        for (const auto& c : best) c->postSelected();
        // The request below reads the selection from the hand, not from the local list, so both
        // must agree before anything is sent.
        ASSERT_EQ(hand_->getSelectedCount(), static_cast<int>(best.size()));
        // The search stops at 2 without testing that enemy: with enemies 0 and 1 at no hp, 2 is
        // taken as it is.
        int target = 0;
        while (target < 2 && data()->getState(target).hp <= 0) ++target;
        // Requests are counted over the whole test, so the wait is for one more than were there
        // before this attack.
        const size_t before = server.requestsTo("user/battle_pve1").size();
        data()->requestAttack({{"stage", std::to_string(data()->getCurrentRound())},
                               {"poke", hand_->getSelectedParam()},
                               {"enemy", std::to_string(target)}});
        ASSERT_TRUE(waitForAnswers("user/battle_pve1", before + 1));
        ASSERT_EQ(lastSignal(), "20:18") << server.requestsTo("user/battle_pve1").back().rawBody;
        ASSERT_NE(data()->queryRoundState(), 2) << "the player's army fell";
        // The wave changes only when the next round is neither 0 nor the won mark; after the
        // winning attack the model stays on its last wave.
        if (data()->getNextRound() != 0 && data()->getNextRound() != NewBattleData::kBattleWon) data()->initNextRound();
        // The new cards are copied out, the played ones leave the hand, and the model's list is
        // emptied last so that the same cards are not added again next round.
        std::vector<std::string> fresh = data()->getNewPokers();
        hand_->clearSelected();
        hand_->addPokerList(fresh, static_cast<int>(fresh.size()));
        data()->getNewPokers().clear();
        pumpFor(1.5f);
        expectSameHand();
    }
    int playUntilWon() {
        int rounds = 0;
        // A failed assertion in playRound returns only from playRound, hence the check here. The
        // limit of 60 ends a battle that is never won, which the expectation after the loop then
        // reports.
        while (data()->getNextRound() != NewBattleData::kBattleWon && rounds < 60 && !HasFatalFailure()) {
            playRound();
            ++rounds;
        }
        EXPECT_EQ(data()->getNextRound(), NewBattleData::kBattleWon);
        return rounds;
    }
    // Waits for the first end request of the test, so it is meant to be called once per test.
    void endBattle() {
        data()->requestBattleEnd();
        ASSERT_TRUE(waitForAnswers("user/endbattle", 1));
        ASSERT_EQ(lastSignal(), "20:24");
    }

    engine::Node* cards_ = nullptr;
    RefPtr<CPokerManager> hand_;
};

TEST_F(BattleAgainstServerTest, ACampaignStageIsFoughtToItsEndAndBooked) {
    data()->requestBattleStart(10101);
    ASSERT_TRUE(waitForAnswers("user/creatbattle_pve1", 1));
    EXPECT_EQ(server.requestsTo("user/creatbattle_pve1")[0].params.at("id"), "10101");
    ASSERT_TRUE(data()->isInBattle());
    EXPECT_EQ(lastSignal(), "20:17");
    // Location -1 is the player's side, while the enemies count from 0.
    EXPECT_EQ(data()->getState(-1).unitId, 110001);
    EXPECT_EQ(data()->getState(0).unitId, 1000101);
    EXPECT_EQ(data()->getState(1).unitId, 1000102);
    dealStartingHand();

    const int rounds = playUntilWon();
    EXPECT_GE(rounds, 3) << "three waves";
    // Waves are numbered from 0, so the third one is 2.
    EXPECT_EQ(data()->getCurrentRound(), 2);
    const int played = data()->getPokerUsedCount();
    EXPECT_GT(played, 0);
    endBattle();
    EXPECT_TRUE(PVEManager::Self()->isBattleClear(10101));
    // The cup needs fewer than 15 cards played: 14 earn it, 15 do not. The profile must agree with
    // the model.
    EXPECT_EQ(PVEManager::Self()->isObtainCup(10101), played < 15);
    EXPECT_EQ(profile("clearedBattles"), "10101");
    EXPECT_EQ(profile("medals"), played < 15 ? "10101" : "");
    EXPECT_EQ(profile("energy"), "54") << "the stage's energy is spent when it is won";
    auto screens = engine::findAllOfType<CLayerBattleEndRewardShow>(NewBattleLayer::getInstance()->getLayerByIndex(6));
    ASSERT_EQ(screens.size(), 1u);
    EXPECT_NE(screens[0]->getPayload().find("|5#10#500#0#0|5#20#30#0#0"), std::string::npos)
        << screens[0]->getPayload();
    // The margin is not cut off at zero: 17 cards played give -2.
    EXPECT_EQ(screens[0]->getMargin(), 15 - played);
}

TEST_F(BattleAgainstServerTest, AnEventBattleIsScoredBeforeItEnds) {
    data()->requestBattleStart(60101);
    ASSERT_TRUE(waitForAnswers("user/creatbattle_pve1", 1));
    ASSERT_TRUE(data()->getIsScoreBattle());
    EXPECT_EQ(data()->getCurrentMultiply(), 10);
    EXPECT_EQ(DB_User::GetData()->getEventClearTimes(), 1) << "one event battle started";
    dealStartingHand();
    playUntilWon();
    EXPECT_NE(data()->getKillScore(0), 0u);
    // The score is requested while the battle is still open; the end follows only after the score
    // has been checked.
    data()->requestBattleScore();
    ASSERT_TRUE(waitForAnswers("user/getscores", 1));
    EXPECT_EQ(lastSignal(), "20:23");
    const int played = data()->getPokerUsedCount();
    int killed = 0;
    server.withState([&](devserver::GameState& s) { killed = s.battles[kUserId].killScore; });
    ASSERT_GT(killed, 0);
    // Up to 16 cards cost nothing; beyond that each card costs one percent of the kill score,
    // rounded down in total. A score of 250 with 20 cards loses 50, so the text below is
    // "200#100#100#20": the score kept, 100, what is left above 100 but not below 0, and the cards
    // played.
    const int deduction = played > 16 ? killed * played / 100 : 0;
    EXPECT_EQ(DB_User::GetData()->getBattleEventScores(), std::to_string(killed - deduction) + "#100#" +
                                                              std::to_string(std::max(killed - 100 - deduction, 0)) +
                                                              "#" + std::to_string(played));
    endBattle();
    EXPECT_TRUE(PVEManager::Self()->isBattleClear(60101));
}

TEST_F(BattleAgainstServerTest, ABattleOpenOnTheServerIsResumedAndFinished) {
    data()->requestBattleStart(10101);
    ASSERT_TRUE(waitForAnswers("user/creatbattle_pve1", 1));
    dealStartingHand();
    playRound();
    playRound();
    // Kept as plain numbers, because the model they come from is discarded below.
    const int round = data()->getCurrentRound();
    const int used = data()->getPokerUsedCount();
    const int hp = data()->getState(-1).hp;

    // The client starts again: a new model, a new hand; the creation finds
    // the battle still open and resumes it.
    hand_ = nullptr;
    hollin::SingletonRegistry::reset({hollin::ResetOrder::NewBattleData});
    // Only the model is reset; the battle layer lives on, so what its layer 6 holds is cleared by
    // hand.
    NewBattleLayer::getInstance()->getLayerByIndex(6)->removeAllChildren();
    newHand();
    data()->requestBattleStart(10101);
    ASSERT_TRUE(waitForAnswers("User/GetBattle", 1));
    ASSERT_TRUE(data()->isInBattle());
    EXPECT_EQ(lastSignal(), "20:17");
    EXPECT_EQ(data()->getCurrentRound(), round);
    EXPECT_EQ(data()->getPokerUsedCount(), used);
    EXPECT_EQ(data()->getState(-1).hp, hp);
    // The multiplier follows from the cards already used: 8 used leave 7, and 15 or more leave 0.
    EXPECT_EQ(data()->getCurrentMultiply(), std::max(15 - used, 0));
    dealStartingHand();
    playUntilWon();
    endBattle();
    EXPECT_TRUE(PVEManager::Self()->isBattleClear(10101));
}

TEST_F(BattleAgainstServerTest, ACancelledBattleIsGoneFromTheServer) {
    data()->requestBattleStart(10102);
    ASSERT_TRUE(waitForAnswers("user/creatbattle_pve1", 1));
    dealStartingHand();
    // The screen is halted first, so finding it idle after the answer shows that the exit changed
    // the state.
    NewBattleLayer::getInstance()->changeBattleState(LS_HALTED);
    data()->requestExit();
    ASSERT_TRUE(waitForAnswers("user/cancelbattle1", 1));
    EXPECT_EQ(lastSignal(), "20:19");
    EXPECT_EQ(NewBattleLayer::getInstance()->getBattleState(), LS_IDLE);
    // Starts as true, so the check passes only if the server's own flag was read and is false.
    bool open = true;
    server.withState([&](devserver::GameState& s) { open = s.battles[kUserId].active; });
    EXPECT_FALSE(open);
}

}  // namespace
}  // namespace battletest
