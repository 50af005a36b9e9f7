// The auto battle: its choice of cards as a table of hands, and the layer's
// steps on the tutorial battle: a turn chosen on a worker thread, selected and
// fired; a choice that comes back after auto battle was switched off or the
// screen was left is dropped; while it runs the cards take no touch and the
// auto button still switches it off; below its unlock level the button
// explains itself.
#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "TutorialBattleFixture.h"
#include "engine/engine.h"
#include "model/DB_User.h"
#include "newBattle/AutoBattle.h"
#include "newBattle/CPoker.h"
#include "newBattle/CPokerManager.h"
#include "shell/WindowManager.h"
#include "support/CaseNames.h"
#include "support/PumpUntil.h"
#include "support/ShellScene.h"
#include "widgets/CommonUtils.h"

namespace {

// ---------------------------------------------------------------- the choice

struct Held {
    int value;
    int colour;
    PokerState state;
};

struct ChoiceCase {
    const char* name;
    std::vector<Held> hand;   // card i has index i
    std::vector<int> chosen;  // indices, in the order chosen
    AutoBattle::Step step;
};

std::vector<AutoBattle::Card> handOf(const std::vector<Held>& held) {
    std::vector<AutoBattle::Card> hand;
    for (size_t i = 0; i < held.size(); ++i)
        hand.push_back(
            AutoBattle::Card{Poker(120001, 110001, held[i].value, static_cast<int>(i), held[i].state), held[i].colour});
    return hand;
}

constexpr PokerState N = PokerState_None, L = PokerState_Locked, P = PokerState_PreSelected, F = PokerState_Forced,
                     B = PokerState_Banned;

const std::vector<ChoiceCase> kChoices = {
    // A banned card is left out and the rest plays its best hand; the
    // pre-selected 12 and the forced 2 are not consulted.
    {"ABannedCardLeavesTheRestToTheirBestHand",
     {{8, 1, B}, {4, 1, N}, {4, 2, N}, {12, 3, P}, {2, 4, F}},
     {2, 1},
     AutoBattle::Step_Chosen},
    {"ALockedCardIsNeverPlayedEither", {{9, 1, L}, {9, 2, N}, {3, 3, N}}, {2}, AutoBattle::Step_Chosen},
    // Two pre-selected 3s: one more 3 makes three of a kind, the first pair of
    // 3s among the others four of a kind, which no later set beats; the added
    // cards come from the higher position to the lower.
    {"PreSelectedCardsAreCompletedByTheFirstBestSet",
     {{3, 1, P}, {3, 2, P}, {3, 3, N}, {3, 4, N}, {9, 1, N}, {9, 2, N}, {9, 3, N}},
     {0, 1, 3, 2},
     AutoBattle::Step_Chosen},
    {"PreSelectedCardsThatNothingImprovesPlayAlone",
     {{2, 1, P}, {2, 2, P}, {5, 3, N}, {8, 4, N}, {11, 1, N}, {13, 2, N}, {6, 3, N}},
     {0, 1},
     AutoBattle::Step_Chosen},
    {"SixPreSelectedCardsAreAllPlayed",
     {{2, 1, P}, {5, 2, P}, {7, 3, N}, {9, 4, P}, {11, 1, P}, {13, 2, P}, {4, 3, P}},
     {0, 1, 3, 4, 5, 6},
     AutoBattle::Step_Chosen},
    {"AForcedCardPlaysAlone", {{6, 1, N}, {6, 2, N}, {10, 3, F}, {11, 4, F}}, {2}, AutoBattle::Step_Chosen},
    {"OtherwiseTheBestHandPlays", {{2, 1, N}, {7, 2, N}, {12, 3, N}, {7, 4, N}}, {3, 1}, AutoBattle::Step_Chosen},
    {"AHandWithoutATypePlaysItsLastCard", {{2, 1, N}, {5, 2, N}, {9, 3, N}, {12, 4, N}}, {3}, AutoBattle::Step_Chosen},
    {"AnEmptyHandHasNothingToPlay", {}, {}, AutoBattle::Step_Nothing},
    {"AHandOfBannedCardsHasNothingToPlay", {{4, 1, B}, {4, 2, B}}, {}, AutoBattle::Step_Nothing},
};

class AutoChoice : public testing::TestWithParam<ChoiceCase> {};

TEST_P(AutoChoice, FollowsTheFourRulesInTheirOrder) {
    const ChoiceCase& c = GetParam();
    const AutoBattle::Choice choice = AutoBattle::choose(handOf(c.hand));
    std::vector<int> chosen;
    for (const AutoBattle::Card& card : choice.cards) chosen.push_back(card.data.index);
    EXPECT_EQ(chosen, c.chosen);
    EXPECT_EQ(choice.step, c.step);
}

INSTANTIATE_TEST_SUITE_P(Hands, AutoChoice, testing::ValuesIn(kChoices), testsupport::caseNames(&ChoiceCase::name));

// ---------------------------------------------------------------- the layer

// The tutorial's first hand: 10, 10 and the run 5 to 9 of one general's
// colour; the straight flush 5 to 9 is its best hand.
const std::vector<std::pair<int, int>> kFirstTurn{{120002, 5}, {120003, 6}, {120001, 7}, {120002, 8}, {120003, 9}};

class AutoBattleTest : public battletest::TutorialBattleTest {
protected:
    void SetUp() override {
        TutorialBattleTest::SetUp();
        // The workers are kept so that the test decides when they run.
        NewBattleLayer::autoWorker() = [this](std::function<void()> job) {
            std::lock_guard<std::mutex> lock(mutex_);
            jobs_.push_back(std::move(job));
        };
    }
    void TearDown() override {
        for (std::thread& worker : threads_) worker.join();
        TutorialBattleTest::TearDown();
    }
    // The tutorial without its ban on auto battle, at a level that has it.
    void startWithAutoBattle() {
        DB_User::GetData()->setLevel(10);
        startTutorial();
        layer()->setAutoAttackEnable(true);
        hud()->setAutoButtonShown(true);
    }
    size_t pendingJobs() {
        std::lock_guard<std::mutex> lock(mutex_);
        return jobs_.size();
    }
    // Runs the kept choices on threads of their own.
    void runJobs() {
        std::lock_guard<std::mutex> lock(mutex_);
        for (std::function<void()>& job : jobs_) threads_.emplace_back(std::move(job));
        jobs_.clear();
    }
    void joinJobs() {
        for (std::thread& worker : threads_) worker.join();
        threads_.clear();
    }
    engine::Vec2 autoButtonPoint() const {
        CommonUtils::ButtonNode* button = hud()->getAutoButton();
        return button->getParent()->convertToWorldSpace(button->getPosition());
    }

    std::mutex mutex_;
    std::vector<std::function<void()>> jobs_;
    std::vector<std::thread> threads_;
};

TEST_F(AutoBattleTest, ATurnIsChosenOnAWorkerThenSelectedThenFired) {
    startWithAutoBattle();
    layer()->setAutoAttackFlag(true);
    EXPECT_TRUE(layer()->getAutoAttackFlag());
    ASSERT_TRUE(stepUntil([this] { return pendingJobs() == 1; }, 1.f)) << "the first tick starts a choice";
    EXPECT_EQ(layer()->getAutoAttackStep(), AutoBattle::Step_Busy);
    pumpFor(0.5f, kFrame);
    EXPECT_EQ(pendingJobs(), 1u) << "one worker per turn";
    runJobs();
    joinJobs();
    ASSERT_TRUE(stepUntil([] { return layer()->getAutoAttackStep() != AutoBattle::Step_Busy; }, 1.f));
    // The tick took the choice over and selected it at once.
    EXPECT_EQ(selectedCards(), kFirstTurn);
    EXPECT_EQ(layer()->getBattleState(), LS_CHOOSE) << "0.15 s pass before the attack";
    ASSERT_TRUE(stepUntil([] { return layer()->getBattleState() != LS_CHOOSE; }, 1.f));
    EXPECT_EQ(layer()->getAutoAttackStep(), AutoBattle::Step_Start);
    // The auto button shows its pressed image while auto battle is on.
    CommonUtils::ButtonNode* button = hud()->getAutoButton();
    EXPECT_FALSE(button->getChildByTag(CommonUtils::kButtonNormalTag)->isVisible());
    EXPECT_TRUE(button->getChildByTag(CommonUtils::kButtonPressedTag)->isVisible());
}

TEST_F(AutoBattleTest, AChoiceThatComesBackAfterSwitchingOffIsDropped) {
    startWithAutoBattle();
    const int blocks = NewBattleLayer::getTouchBlockCount();
    layer()->setAutoAttackFlag(true);
    EXPECT_EQ(NewBattleLayer::getTouchBlockCount(), blocks + 1) << "the cards and buttons are blocked";
    ASSERT_TRUE(stepUntil([this] { return pendingJobs() == 1; }, 1.f));
    layer()->setAutoAttackFlag(false);
    EXPECT_EQ(NewBattleLayer::getTouchBlockCount(), blocks);
    runJobs();
    joinJobs();
    pumpFor(1.f, kFrame);
    EXPECT_TRUE(selectedCards().empty());
    EXPECT_TRUE(layer()->getAutoSelectList().empty());
    EXPECT_EQ(layer()->getAutoAttackStep(), AutoBattle::Step_Start);
    EXPECT_EQ(layer()->getBattleState(), LS_CHOOSE);
    CommonUtils::ButtonNode* button = hud()->getAutoButton();
    EXPECT_TRUE(button->getChildByTag(CommonUtils::kButtonNormalTag)->isVisible());

    // Switched on again, the new run chooses anew.
    layer()->setAutoAttackFlag(true);
    ASSERT_TRUE(stepUntil([this] { return pendingJobs() == 1; }, 1.f));
    runJobs();
    joinJobs();
    ASSERT_TRUE(stepUntil([] { return layer()->getBattleState() != LS_CHOOSE; }, 2.f));
}

TEST_F(AutoBattleTest, LeavingTheScreenWhileTheWorkerRunsIsSafe) {
    startWithAutoBattle();
    layer()->setAutoAttackFlag(true);
    ASSERT_TRUE(stepUntil([this] { return pendingJobs() == 1; }, 1.f));
    runJobs();  // the worker runs while the screen goes
    WindowManager::Self()->switchTo(GAME_SCENE_MAIN);
    ASSERT_TRUE(stepUntil([] { return layer()->getParent() == nullptr; }, 5.f));
    joinJobs();
    pumpFor(1.f, kFrame);
    EXPECT_FALSE(layer()->getAutoAttackFlag());
    EXPECT_EQ(layer()->getClockEntryCount(), 0u);
    EXPECT_EQ(NewBattleLayer::getTouchBlockCount(), 0);
    EXPECT_TRUE(layer()->getAutoSelectList().empty());
}

TEST_F(AutoBattleTest, TheProductionWorkerPlaysTheTurnOnItsOwnThread) {
    NewBattleLayer::autoWorker().restore();
    startWithAutoBattle();
    layer()->setAutoAttackFlag(true);
    // The detached worker's result is taken over by a later tick.
    ASSERT_TRUE(testsupport::pumpUntil([] { return layer()->getBattleState() != LS_CHOOSE; }, 10.0, kFrame));
    EXPECT_EQ(selectedCards(), kFirstTurn);
}

TEST_F(AutoBattleTest, WhileOnTheCardsTakeNoTouchButTheAutoButtonSwitchesItOff) {
    startWithAutoBattle();
    layer()->setAutoAttackFlag(true);
    ASSERT_TRUE(stepUntil([this] { return pendingJobs() == 1; }, 1.f));
    CPoker* card = layer()->getPokerManager()->getPorkerList().front().get();
    tapAt(card->getParent()->convertToWorldSpace(card->getPosition()));
    pump(2, kFrame);
    EXPECT_TRUE(selectedCards().empty()) << "a card touched during auto battle";
    tapAt(autoButtonPoint());
    EXPECT_FALSE(layer()->getAutoAttackFlag());
    tapAt(autoButtonPoint());
    EXPECT_TRUE(layer()->getAutoAttackFlag()) << "and on again";
}

TEST_F(AutoBattleTest, BelowItsUnlockLevelTheAutoButtonExplainsItself) {
    DB_User::GetData()->setLevel(3);  // auto battle opens at 4 (system_open.xml row 5)
    startTutorial();
    layer()->setAutoAttackEnable(true);
    hud()->setAutoButtonShown(true);
    testsupport::clearToasts();
    tapAt(autoButtonPoint());
    EXPECT_FALSE(layer()->getAutoAttackFlag());
    const std::vector<std::string> toasts = testsupport::toastTexts();
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_NE(toasts[0].find('4'), std::string::npos) << toasts[0];
    EXPECT_EQ(pendingJobs(), 0u);
}

TEST_F(AutoBattleTest, TheTutorialBattleHasNoAutoBattle) {
    startTutorial();
    EXPECT_FALSE(hud()->isAutoButtonShown());
    layer()->setAutoAttackFlag(true);
    EXPECT_FALSE(layer()->getAutoAttackFlag());
    EXPECT_EQ(layer()->getAutoTickId(), 0u);
}

}  // namespace
