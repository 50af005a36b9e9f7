// The tutorial battle from end to end on a new account: the hub's first guide
// starts it, the battle guide leads the first turn through its holes, the
// script's three turns are played by taps on the cards and the attack button
// through both waves and the boss splash, the end screen shows, and the hub
// comes back with the next guide, which leads to the village gate. The battle
// logs no missing picture, file or skeleton.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "FlowFixture.h"
#include "engine/engine.h"
#include "model/PVEManager.h"
#include "newBattle/BattleDialogue.h"
#include "newBattle/CLayerBattleEndRewardShow.h"
#include "newBattle/CPoker.h"
#include "newBattle/CPokerManager.h"
#include "newBattle/NewBattleData.h"
#include "newBattle/NewBattleLayer.h"
#include "newBattle/NewBattleUI.h"
#include "newBattle/NewBattleUnitStateBar.h"
#include "shell/NewGameGuideLayer.h"
#include "shell/NewGameGuideManager.h"
#include "shell/WindowManager.h"
#include "support/PumpUntil.h"
#include "widgets/CommonUtils.h"

namespace {

constexpr float kFrame = 1.f / 30.f;

class TutorialBattleFlowTest : public FlowTest {
protected:
    static NewBattleLayer* layer() { return NewBattleLayer::getInstance(); }
    NewGameGuideLayer* guide() { return NewGameGuideManager::Self()->getShownLayer(); }
    std::string guidePage() {
        auto* text = dynamic_cast<NewGameGuideLayerText*>(guide());
        return text && text->getTextLabel() ? text->getTextLabel()->getString() : "";
    }
    // Ticks frames of 1/30 s (answering the requests they send) until `done`.
    bool stepUntil(const std::function<bool()>& done, float seconds = 30.f) {
        for (float t = 0.f; t < seconds; t += kFrame) {
            if (done()) return true;
            testsupport::tickAndAnswer(kFrame);
        }
        return done();
    }
    static engine::Vec2 onScreen(engine::Node* node) {
        return node->getParent()->convertToWorldSpace(node->getPosition());
    }
    // Taps the hand's card of that unit and value that is not yet selected.
    void tapCard(int troop, int value) {
        for (const auto& card : layer()->getPokerManager()->getPorkerList())
            if (card->getTroopID() == troop && card->getValue() == value && !card->isSelected()) {
                tapNode(card.get());
                return;
            }
        ADD_FAILURE() << "no card " << troop << "," << value << " to tap";
    }
    void tapAttack() {
        engine::Vec2 at = onScreen(layer()->getBattleUI()->getAttackButton());
        tapAt(at.x, at.y);
    }
    std::vector<std::pair<int, int>> selected() {
        std::vector<std::pair<int, int>> out;
        for (const auto& card : layer()->getPokerManager()->getPorkerList())
            if (card->isSelected()) out.emplace_back(card->getTroopID(), card->getValue());
        return out;
    }
    // Lines that say a picture, file or skeleton is missing.
    std::vector<std::string> missing(const engine::LogCapture& log) const {
        std::vector<std::string> out;
        for (const std::string& line : log.lines())
            for (const char* sign : {"not found", "missing", "cannot read", "cannot parse", "no such", "lacks"})
                if (line.find(sign) != std::string::npos) {
                    if (std::find(out.begin(), out.end(), line) == out.end()) out.push_back(line);
                    break;
                }
        return out;
    }
};

TEST_F(TutorialBattleFlowTest, ANewLordPlaysTheTutorialBattleToItsEndAndComesBackToTheHub) {
    // The starting general and his troops, whose cards the script deals.
    ASSERT_TRUE(login({{"level", "1"},
                       {"tutorial", ""},
                       {"energy", "10"},
                       {"focusLegion", "0"},
                       {"legions", "110001,120001,120002,120003$0,0,0,0"}}));
    enterMainScene();
    ASSERT_EQ(NewGameGuideManager::Self()->getRunningGuide(), 1);
    auto log = std::make_unique<engine::LogCapture>();
    // The adviser's pages; the last tap starts the battle.
    for (int page = 0; page < 4; ++page) tapAt(60, 600);
    ASSERT_EQ(NewBattleData::getInstance()->getBattleId(), 10000);
    ASSERT_TRUE(stepUntil([] { return layer()->getParent() && layer()->getBattleState() == LS_CHOOSE; }))
        << "state " << layer()->getBattleState();
    EXPECT_EQ(WindowManager::Self()->getCurrentScene(), GAME_SCENE_BATTLE);
    NewBattleUI* hud = layer()->getBattleUI();
    ASSERT_NE(hud, nullptr);
    EXPECT_FALSE(hud->isAutoButtonShown()) << "no auto battle in the tutorial";
    EXPECT_FALSE(hud->isExitButtonShown()) << "no way out of the tutorial";
    EXPECT_EQ(hud->getWaveText(), "1/2");

    // The battle's own guide is for the village gate; the tutorial's turns are
    // the script's: each plays the cards the script has the player play.
    EXPECT_EQ(NewGameGuideManager::Self()->getRunningGuide(), 0);
    tapAt(60, 300);
    EXPECT_TRUE(selected().empty()) << "a touch beside the cards";

    const std::vector<std::vector<std::pair<int, int>>> turns{
        {{120002, 5}, {120003, 6}, {120001, 7}, {120002, 8}, {120003, 9}},
        {{110001, 10}, {120001, 10}, {120001, 10}},
        {{120003, 10}, {120001, 11}, {120002, 12}, {120002, 13}, {120001, 1}}};
    for (size_t turn = 0; turn < turns.size(); ++turn) {
        SCOPED_TRACE("turn " + std::to_string(turn + 1));
        for (const auto& [troop, value] : turns[turn]) tapCard(troop, value);
        std::vector<std::pair<int, int>> wanted = turns[turn], got = selected();
        std::sort(wanted.begin(), wanted.end());
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, wanted);
        tapAttack();
        ASSERT_EQ(layer()->getBattleState(), LS_WAIT_SERVER);
        const int end = turn + 1 == turns.size() ? LS_HALTED : LS_CHOOSE;
        bool splash = false;
        ASSERT_TRUE(stepUntil(
            [end, &splash] {
                splash = splash || !engine::findAllOfType<CBossLayer>(layer()->getLayerByIndex(6)).empty();
                return layer()->getBattleState() == end;
            },
            60.f))
            << "state " << layer()->getBattleState();
        if (turn == 0) {
            // The first wave is beaten; the boss's wave came in after the splash.
            EXPECT_EQ(NewBattleData::getInstance()->getCurrentRound(), 1);
            EXPECT_EQ(hud->getWaveText(), "2/2");
            EXPECT_TRUE(splash) << "the boss splash before the last wave";
        }
    }

    // The end screen of the won battle.
    engine::Node* results = layer()->getLayerByIndex(6);
    std::vector<CLayerBattleEndRewardShow*> shown = engine::findAllOfType<CLayerBattleEndRewardShow>(results);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0]->getPayload().substr(0, 6), "10000#");
    EXPECT_EQ(missing(*log), std::vector<std::string>{}) << "the battle has every picture, file and skeleton";
    EXPECT_EQ(server_.requestsTo("user/creatbattle_pve1").size(), 0u) << "the tutorial never asks the server";

    // The end screen's show runs its course; a tap then closes it and the
    // battle: back to the hub.
    CLayerBattleEndRewardShow* victory = shown[0];
    ASSERT_TRUE(stepUntil([victory] { return !victory->isBusy(); }, 10.f));
    EXPECT_FALSE(victory->isLevelledUp());
    tapAt(568, 600);
    ASSERT_TRUE(stepUntil([] { return WindowManager::Self()->getCurrentScene() == GAME_SCENE_MAIN; }, 5.f));
    pumpFor(1.5f);
    settle();
    EXPECT_EQ(layer()->getParent(), nullptr);
    EXPECT_EQ(NewBattleLayer::getTouchBlockCount(), 0);
    const std::string tree = engine::dumpTree(WindowManager::Self()->getRunScene());
    EXPECT_NE(tree.find("MainPage"), std::string::npos) << tree;
    EXPECT_EQ(tree.find("NewBattleLayer"), std::string::npos) << tree;
    EXPECT_TRUE(NewGameGuideManager::Self()->chackGuide(1));
    EXPECT_EQ(serverProfile("tutorial"), "1") << "the first guide is booked on the server";

    // The hub goes on with the next guide at once: the adviser's pages lead
    // to the village gate.
    EXPECT_FALSE(PVEManager::Self()->isBattleClear(10000)) << "the tutorial battle is never booked";
    EXPECT_EQ(NewGameGuideManager::Self()->getRunningGuide(), 2);
    EXPECT_EQ(guidePage(), "A fine first victory!");
    tapAt(60, 600);
    tapAt(60, 600);
    EXPECT_EQ(NewGameGuideManager::Self()->getRunningGuide(), 0);
    ASSERT_TRUE(waitForRequests("user/creatbattle_pve1", 1));
    EXPECT_EQ(sentParams("user/creatbattle_pve1", "id"), std::vector<std::string>{"10101"});
    ASSERT_TRUE(waitForRequests("user/UpdateTutorial", 2));
    EXPECT_EQ(sentParams("user/UpdateTutorial", "text").back(), "1,2");
}

}  // namespace
