/*
 * Puts the tutorial battle on screen and drives it frame by frame. SetUp registers the battle
 * layer and the current battle with the window manager and fills the army, so it must finish
 * before startTutorial requests the battle. From then on stepUntil is the clock that carries the
 * battle to its first choice of cards. select and selectedCards work on the layer's own list of
 * cards, so a test can compare what was chosen with what the hand shows.
 */
#include "TutorialBattleFixture.h"

#include <algorithm>

#include "model/CFormationConfig.h"
#include "newBattle/BattleSKPlayerSprite.h"
#include "newBattle/CPoker.h"
#include "newBattle/CPokerManager.h"
#include "shell/WindowManager.h"
#include "support/ShellScene.h"

namespace battletest {

void TutorialBattleTest::SetUp() {
    EngineTest::SetUp();
    testsupport::startLoadingScene(writableDir_);
    pumpFor(1.5f);
    WindowManager::screens().battleLayer = []() -> engine::Node* { return NewBattleLayer::getInstance(); };
    WindowManager::screens().currentBattle = [] { return NewBattleData::getInstance()->getBattle(); };
    // The player's army: general 110001 with troops 120001 to 120003.
    CFormationConfig::Self()->initWithConfigInfo("110001,120001,120002,120003$0,0,0,0$0,0,0,0$0,0,0,0$0,0,0,0");
    CFormationConfig::Self()->setFocusFormationRoom(0);
}

// The condition is tested before each tick, so a state that already holds costs no frame.
bool TutorialBattleTest::stepUntil(const std::function<bool()>& done, float seconds) {
    for (float t = 0.f; t < seconds; t += kFrame) {
        if (done()) return true;
        director()->tick(kFrame);
    }
    // The last tick may have met the condition, hence one more look.
    return done();
}

void TutorialBattleTest::startTutorial() {
    data()->requestBattleStart(10000);
    ASSERT_TRUE(stepUntil([] { return layer()->getBattleState() == LS_CHOOSE; }))
        << "state " << layer()->getBattleState();
}

std::vector<std::pair<int, int>> TutorialBattleTest::selectedCards() const {
    std::vector<std::pair<int, int>> out;
    for (const auto& card : layer()->getPokerManager()->getPorkerList())
        if (card->isSelected()) out.emplace_back(card->getTroopID(), card->getValue());
    return out;
}

void TutorialBattleTest::select(const std::vector<std::pair<int, int>>& cards) {
    std::vector<std::pair<int, int>> wanted = cards;
    for (const auto& card : layer()->getPokerManager()->getPorkerList()) {
        auto found = std::find(wanted.begin(), wanted.end(), std::make_pair(card->getTroopID(), card->getValue()));
        if (found == wanted.end()) continue;
        card->postSelected();
        // A matched pair is struck off, so a pair listed twice needs two cards of the hand, and
        // whatever is left over fails the assertion below.
        wanted.erase(found);
    }
    ASSERT_TRUE(wanted.empty()) << "the hand lacks a card of the turn";
}

void TutorialBattleTest::tapAt(const engine::Vec2& point) { director()->getTouchDispatcher()->tap(point); }

}  // namespace battletest
