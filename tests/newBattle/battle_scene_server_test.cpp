// A campaign stage of the local game server played on the battle screen as
// a player would: taps on the cards of the best hand and on the first living
// enemy's bar, then the attack, turn after turn through its three waves until
// the stage is won and the reward screen shows. The scene tree is written at
// the start and at the end of the battle.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "BattleFixture.h"
#include "engine/engine.h"
#include "model/PVEManager.h"
#include "newBattle/BattleSKPlayerSprite.h"
#include "newBattle/CLayerBattleEndRewardShow.h"
#include "newBattle/CPoker.h"
#include "newBattle/CPokerManager.h"
#include "newBattle/NewBattleLayer.h"
#include "newBattle/NewBattleUnitStateBar.h"
#include "shell/WindowManager.h"
#include "widgets/CommonUtils.h"

namespace battletest {
namespace {

constexpr float kFrame = 1.f / 30.f;

class BattleSceneServerTest : public BattleServerTest {
protected:
    void SetUp() override {
        BattleServerTest::SetUp();
        showBattleScene();
    }
    static NewBattleLayer* layer() { return NewBattleLayer::getInstance(); }
    bool stepUntil(const std::function<bool()>& done, float seconds) {
        for (float t = 0.f; t < seconds; t += kFrame) {
            if (done()) return true;
            director()->tick(kFrame);
        }
        return done();
    }
    void tapNode(engine::Node* node, const engine::Vec2& offset = engine::Vec2()) {
        const engine::Vec2 at = node->getParent()->convertToWorldSpace(node->getPosition() + offset);
        director()->getTouchDispatcher()->tap(at);
    }
    // A point of the card that no other card of the hand covers.
    static engine::Vec2 pointOnlyOn(CPoker* card, const CPokerManager::CardList& hand) {
        const engine::Rect box = card->boundingBox();
        const float y = box.getMidY();
        for (float x = box.getMinX() + 2.f; x < box.getMaxX(); x += 2.f) {
            bool alone = true;
            for (const auto& other : hand)
                if (other.get() != card && other->boundingBox().containsPoint(engine::Vec2(x, y))) alone = false;
            if (alone) return card->getParent()->convertToWorldSpace(engine::Vec2(x, y));
        }
        return card->getParent()->convertToWorldSpace(engine::Vec2(box.getMidX(), y));
    }
    std::string dump(const std::string& file) {
        const std::string tree = engine::dumpTree(director()->getRunningScene());
        std::ofstream(writableDir_ + file) << tree;
        std::printf("---- %s ----\n%s", file.c_str(), tree.c_str());
        return tree;
    }
    static size_t count(const std::string& text, const std::string& word) {
        size_t n = 0;
        for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++n;
        return n;
    }
    // One turn by taps: the best hand of at most five cards (else the
    // highest card), the first living enemy, then the attack.
    void playTurn() {
        stepUntil([] { return false; }, 1.f);  // the new cards settle in the hand
        CPokerManager* hand = layer()->getPokerManager();
        ASSERT_NE(hand, nullptr);
        const CPokerManager::CardList all = hand->getPorkerList();
        CPokerManager::TypeCards best;
        POKER_TYPE type = EMPTY;
        CPokerManager::generatePokerType(all, best, type);
        if (best.empty()) best.push_back(all.back());
        while (best.size() > 5) best.pop_back();
        for (CPoker* card : best) {
            director()->getTouchDispatcher()->tap(pointOnlyOn(card, all));
            pump(1, kFrame);
        }
        std::set<CPoker*> chosen, selected;
        chosen.insert(best.begin(), best.end());
        for (const auto& card : hand->getSelectedPorkerList()) selected.insert(card.get());
        ASSERT_EQ(selected, chosen) << "the taps selected other cards";
        int target = 0;
        while (target < 2 && data()->getState(target).hp <= 0) ++target;
        NewBattleUnitStateBar* bar = layer()->getBattleUnit(target).getStateBar();
        ASSERT_NE(bar, nullptr);
        // A taunting enemy still standing takes the choice over.
        int expected = target;
        for (int location = 0; location <= 2; ++location) {
            NewBattleUnitStateBar* other = layer()->getBattleUnit(location).getStateBar();
            if (other && other->isTaunting() && other->isVisible()) expected = location;
        }
        tapNode(bar->getTouchButton());
        EXPECT_EQ(layer()->getCurrentTarget(), expected);
        const size_t sent = server.requestsTo("user/battle_pve1").size();
        layer()->clickAttack();  // what the HUD's attack button does
        ASSERT_EQ(layer()->getBattleState(), LS_WAIT_SERVER);
        ASSERT_TRUE(waitForAnswers("user/battle_pve1", sent + 1));
        ASSERT_TRUE(stepUntil([] { return layer()->getBattleState() == LS_PLAYBACK; }, 10.f));
        ASSERT_TRUE(stepUntil(
            [] {
                const int state = layer()->getBattleState();
                return state == LS_CHOOSE || state == LS_WAIT_SERVER || state == LS_HALTED;
            },
            60.f))
            << "state " << layer()->getBattleState();
        // The last turn ends with the end request; its answer (at once or later) halts the screen.
        if (layer()->getBattleState() == LS_WAIT_SERVER) {
            ASSERT_TRUE(waitForAnswers("user/endbattle", 1));
            ASSERT_TRUE(stepUntil([] { return layer()->getBattleState() == LS_HALTED; }, 5.f));
        }
    }
};

TEST_F(BattleSceneServerTest, ACampaignStageIsWonByTapsOnTheBattleScreen) {
    data()->requestBattleStart(10101);
    ASSERT_TRUE(waitForAnswers("user/creatbattle_pve1", 1));
    ASSERT_TRUE(stepUntil([] { return layer()->getBattleState() == LS_CHOOSE; }, 20.f))
        << "state " << layer()->getBattleState();
    EXPECT_EQ(WindowManager::Self()->getCurrentScene(), GAME_SCENE_BATTLE);
    const std::string start = dump("battle-start.txt");
    ASSERT_EQ(count(start, "NewBattleLayer"), 1u) << "the battle scene shows the layer";
    EXPECT_EQ(count(start, "NewBattleUnitStateBar"), 3u) << start;
    EXPECT_EQ(count(start, "BattleSKPlayerSprite"), 3u);
    EXPECT_EQ(count(start, "CPoker "), 7u) << "the starting hand";

    int turns = 0;
    while (layer()->getBattleState() == LS_CHOOSE && turns < 40 && !HasFatalFailure()) {
        playTurn();
        ++turns;
    }
    ASSERT_EQ(layer()->getBattleState(), LS_HALTED) << "after " << turns << " turns";
    EXPECT_GE(turns, 3) << "three waves";
    EXPECT_EQ(data()->getCurrentRound(), 2);
    EXPECT_TRUE(PVEManager::Self()->isBattleClear(10101));
    EXPECT_EQ(profile("clearedBattles"), "10101");
    EXPECT_EQ(server.requestsTo("user/battle_pve1").size(), static_cast<size_t>(turns));
    for (const auto& request : server.requestsTo("user/battle_pve1")) EXPECT_NE(request.params.at("poke"), "");
    const std::string end = dump("battle-end.txt");
    // The player's attackers have gone; the player and the last wave stay.
    EXPECT_EQ(engine::findAllOfType<BattleSKPlayerSprite>(layer()->getLayerByIndex(3)).size(),
              layer()->getUnits().size())
        << end;
    EXPECT_EQ(engine::findAllOfType<CLayerBattleEndRewardShow>(layer()->getLayerByIndex(6)).size(), 1u) << end;
    EXPECT_NE(end.find("CLayerBattleEndRewardShow"), std::string::npos);
}

}  // namespace
}  // namespace battletest
