// The units' state bars on a battle field of their own: the HP they show
// against what they are told, the deaths they start, the count-down, the
// choice of the target with a taunting enemy among the enemies, and the buff
// panels that a touch on a bar's head opens on every bar.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine.h"
#include "newBattle/BattleSKPlayerSprite.h"
#include "newBattle/NewBattleData.h"
#include "newBattle/NewBattleLayer.h"
#include "newBattle/NewBattleUnitStateBar.h"
#include "support/EngineFixture.h"
#include "widgets/CommonUtils.h"

namespace {

using engine::RefPtr;

// The side follows from the location: a negative one, such as -1, gives the player's flag, while
// 0, 1 and 2 give side 2. A test that needs another side has to overwrite it afterwards.
BattleUnitStateInfo stateOf(int location, int unitId, int hp, int maxHp, int countdown = 2) {
    BattleUnitStateInfo s;
    s.location = location;
    s.side = location < 0 ? BattleUnitFlag_Player : 2;
    s.unitId = unitId;
    s.hp = hp;
    s.maxHp = maxHp;
    s.countdown = countdown;
    return s;
}

// Each test places its bars through bar(), which keeps the model's record and the bar in step, and
// reads the choices of a target back from targets.
class StateBarTest : public testsupport::EngineTest {
protected:
    // The scene has to run before the battle layer joins it, because the tests advance time
    // through the running scene. The battle text is parsed last, and the model's records are
    // checked before a test writes to them.
    void SetUp() override {
        EngineTest::SetUp();
        engine::FileUtils::getInstance()->addSearchPath("Data/");
        engine::FileUtils::getInstance()->addSearchPath("FNT/");
        scene = runScene();
        scene->addChild(NewBattleLayer::getInstance());  // its clock and its sub-layers
        NewBattleLayer::resumeTouch();                   // the player's turn: touches reach the bars
        NewBattleLayer::signalSink() = [this](int signal, const std::vector<engine::Ref*>& arguments) {
            if (signal != BS_TARGET) return;
            // A signal without an integer as its first argument is recorded as -99, which is no
            // location in these tests. A malformed signal therefore fails the comparison of
            // targets instead of going unnoticed.
            auto* location = arguments.empty() ? nullptr : dynamic_cast<engine::Integer*>(arguments[0]);
            targets.push_back(location ? location->getValue() : -99);
        };
        // A created battle gives the model a record at every location.
        ASSERT_TRUE(NewBattleData::getInstance()->parseNewBattle(
            "10000#110001,110001,10,0$120001,110001,10,0$120002,110001,5,0$120003,110001,6,0$120001,110001,7,0$"
            "120002,110001,8,0$120003,110001,9,0#1900#1000101#1000102#1000103#2#3#2##15#0"));
        // bar() writes through getState(), so each location used here must already have a record
        // that carries its own number.
        for (int location : {-1, 0, 1, 2})
            ASSERT_EQ(NewBattleData::getInstance()->getState(location).location, location);
    }
    // A bar of this state, on the battle field, its record the model's.
    NewBattleUnitStateBar* bar(const BattleUnitStateInfo& s, BattleSKPlayerSprite* figure = nullptr) {
        // The model's record is set before the bar is made from the same state. A later refresh()
        // reads the model, so a bar whose record differed would change to other numbers at its
        // first refresh.
        NewBattleData::getInstance()->getState(s.location) = s;
        NewBattleUnitStateBar* made = NewBattleUnitStateBar::create(s, figure, 0);
        // create() gives null for a side that has no bar. The null is passed on to the caller,
        // whose ASSERT_NE then reports it, instead of being added to the layer.
        if (made) NewBattleLayer::getInstance()->getLayerByIndex(4)->addChild(made);
        return made;
    }
    // Figures stand on layer 3 and bars on layer 4. As with bar(), a failed creation comes back as
    // null and is left to the caller to check.
    BattleSKPlayerSprite* figure(int unitId, int location) {
        BattleSKPlayerSprite* f = BattleSKPlayerSprite::create(unitId, BattleUnitLocation(location));
        if (f) NewBattleLayer::getInstance()->getLayerByIndex(3)->addChild(f);
        return f;
    }
    engine::Scene* scene = nullptr;
    // Locations named by BS_TARGET signals, in the order they came. Tests that make several
    // choices clear it in between or compare the whole sequence.
    std::vector<int> targets;
};

TEST_F(StateBarTest, BarsComeFromTheirBuilderFilesAndOnlyFiveSidesHaveOne) {
    NewBattleUnitStateBar* player = bar(stateOf(-1, 110001, 80, 100));
    ASSERT_NE(player, nullptr);
    EXPECT_TRUE(player->hasBuilderFile());
    ASSERT_NE(player->getHpLabel(), nullptr);
    EXPECT_EQ(player->getHpLabel()->getString(), "80");
    EXPECT_EQ(player->getHpLabel()->getTag(), NewBattleUnitStateBar::kHpLabelTag);
    // 80 of 100 HP is 80 percent, with no animation needed after creation.
    EXPECT_FLOAT_EQ(player->getFrontBar()->getPercentage(), 80.f);
    EXPECT_EQ(player->getCountLabel(), nullptr) << "the player's bar has no count-down";
    NewBattleUnitStateBar* enemy = bar(stateOf(1, 1000102, 750, 750, 3));
    ASSERT_NE(enemy, nullptr);
    ASSERT_NE(enemy->getCountLabel(), nullptr);
    EXPECT_EQ(enemy->getCountLabel()->getString(), "3");
    EXPECT_FALSE(enemy->isTaunting());
    // An enemy bar stands 140 above the place where the unit at its location stands, so its height
    // follows battlePosition() and is not fixed.
    EXPECT_FLOAT_EQ(enemy->getPositionY(), 140.f + battlePosition(1, BP_STAND).y);
    BattleUnitStateInfo odd = stateOf(2, 1000101, 1, 1);
    // The sides 0 and 6 lie just outside the five that have a bar, and -1 is a negative one. The
    // state is otherwise kept the same, so the refusal comes from the side.
    for (int side : {0, 6, -1}) {
        odd.side = side;
        EXPECT_EQ(NewBattleUnitStateBar::create(odd, nullptr, 0), nullptr) << side;
    }
}

// Hits and heals on a bar of 100 HP: what it shows and how its two bars move.
struct HpCase {
    // Printed through SCOPED_TRACE, so that a failure inside the loop tells which row it belongs
    // to.
    const char* name;
    int start;
    int delta;
    // The HP after the change, held between 0 and the maximum: 100 + 1 stays 100, and 30 - 50
    // gives 0 and not -20.
    int shown;
    // Where both bars end. A living unit keeps at least 3 percent, so 2 of 100 HP shows 3, while 0
    // HP shows a truly empty bar.
    float percent;
    float backStart;  // the back bar right after the change
};

const HpCase kHp[] = {
    {"a hit", 100, -40, 60, 60.f, 100.f},
    {"a hit to 2 HP shows 3 %", 100, -98, 2, 3.f, 100.f},
    {"a hit of 0 on a full bar", 100, 0, 100, 100.f, 100.f},
    {"a heal of 1 on a full bar", 100, 1, 100, 100.f, 100.f},
    {"a heal", 40, 30, 70, 70.f, 40.f},
    {"more than the HP left", 30, -50, 0, 0.f, 30.f},
};

TEST_F(StateBarTest, HitsAndHealsMoveTheBarsAndTheNumber) {
    for (const HpCase& c : kHp) {
        SCOPED_TRACE(c.name);
        NewBattleUnitStateBar* b = bar(stateOf(-1, 110001, c.start, 100));
        ASSERT_NE(b, nullptr);
        b->changeHP(c.delta, true);
        EXPECT_EQ(b->getShownHp(), c.shown);
        // The back bar still stands at the old HP right after the call, for a hit and for a heal
        // alike: 40 + 30 leaves it at 40 until it moves.
        EXPECT_FLOAT_EQ(b->getBackBar()->getPercentage(), c.backStart);
        pumpFor(1.6f, 0.05f);
        EXPECT_FLOAT_EQ(b->getFrontBar()->getPercentage(), c.percent);
        pumpFor(6.f, 0.05f);  // the number slows down as it nears the HP
        EXPECT_FLOAT_EQ(b->getBackBar()->getPercentage(), c.percent);
        EXPECT_EQ(b->getHpLabel()->getString(), std::to_string(c.shown)) << "the number counts to the HP";
        // Every case uses location -1, so the old bar leaves the field before the next one takes
        // its place.
        b->removeFromParent();
    }
    // With a maximum of 0 there is nothing to divide by, so the percentage has to be a plain 0.
    // The HP still goes down from 10 and stops at 0, although 10 - 5 would be 5, because the
    // maximum also limits it.
    NewBattleUnitStateBar* none = bar(stateOf(-1, 110001, 10, 0));
    ASSERT_NE(none, nullptr);
    none->changeHP(-5, true);
    EXPECT_EQ(none->getShownHp(), 0);
    EXPECT_FLOAT_EQ(none->getFrontBar()->getPercentage(), 0.f) << "a maximum of 0 is an empty bar";
}

// Two enemies lose their last 50 HP in the same frame, and only the mark for poison differs
// between them. That shows that the mark, and not the amount, delays the death.
TEST_F(StateBarTest, APoisonKillWaitsAndAHitKillDoesNot) {
    // The test holds its own references, because it reads the figures' states after their deaths
    // have started and must not depend on the layer still keeping them.
    RefPtr<BattleSKPlayerSprite> hit(figure(1000101, 0));
    RefPtr<BattleSKPlayerSprite> poisoned(figure(1000102, 1));
    ASSERT_NE(hit, nullptr);
    ASSERT_NE(poisoned, nullptr);
    NewBattleUnitStateBar* hitBar = bar(stateOf(0, 1000101, 50, 600), hit.get());
    NewBattleUnitStateBar* poisonBar = bar(stateOf(1, 1000102, 50, 750), poisoned.get());
    // The mark has to be set before changeHP(), which decides during the call whether the death
    // starts at once or waits.
    poisonBar->setPendingBurn(NewBattleUnitStateBar::kPoisonKilled);
    hitBar->changeHP(-50, true);
    poisonBar->changeHP(-50, true);
    EXPECT_EQ(hit->getCurrentState(), NSK_S_Dead);
    EXPECT_NE(poisoned->getCurrentState(), NSK_S_Dead);
    // 0.25 s is still inside the wait of 0.3 s, and the next 0.1 s brings the total to 0.35 s,
    // just past it. The two checks hold the delay between these bounds.
    pumpFor(0.25f, 0.05f);
    EXPECT_NE(poisoned->getCurrentState(), NSK_S_Dead);
    pumpFor(0.1f, 0.05f);
    EXPECT_EQ(poisoned->getCurrentState(), NSK_S_Dead) << "0.3 s after the poison number";

    // A refresh that learns of a death plays it too.
    RefPtr<BattleSKPlayerSprite> third(figure(1000103, 2));
    NewBattleUnitStateBar* thirdBar = bar(stateOf(2, 1000103, 50, 600), third.get());
    // Only the model's record is changed here. The bar still shows 50 HP and has to find the 0 by
    // itself when it refreshes.
    NewBattleData::getInstance()->getState(2).hp = 0;
    thirdBar->refresh(false);
    EXPECT_EQ(third->getCurrentState(), NSK_S_Dead);
    // A dead unit's bar gives up its HP label, so code that asks for the label after a death has
    // to expect null.
    EXPECT_EQ(thirdBar->getHpLabel(), nullptr);
    EXPECT_EQ(thirdBar->getShownHp(), 0);
}

TEST_F(StateBarTest, TheCountDownIsSmallerFromTenAndAFlashShowsItLater) {
    NewBattleUnitStateBar* b = bar(stateOf(1, 1000102, 750, 750, 3));
    ASSERT_NE(b, nullptr);
    // Two digits are drawn at 0.8 to fit, one digit at full size, and a count below 0 reads as
    // "0". The 12 comes before the 9 so that the scale has to grow back, and the last row leaves
    // "0" on the label for the flash below.
    const std::vector<std::tuple<int, float, std::string>> cases{{12, 0.8f, "12"}, {9, 1.f, "9"}, {-2, 1.f, "0"}};
    for (const auto& [count, scale, shown] : cases) {
        b->changeCountDown(count, false, false);
        EXPECT_FLOAT_EQ(b->getCountLabel()->getScale(), scale) << count;
        EXPECT_EQ(b->getCountLabel()->getString(), shown) << count;
    }
    b->changeCountDown(5, true, false);
    // The stored count changes at once and only the label waits for the flash. Code that needs the
    // real count should ask getShownCountdown() and not read the label.
    EXPECT_EQ(b->getShownCountdown(), 5);
    EXPECT_EQ(b->getCountLabel()->getString(), "0") << "the flash comes first";
    // At 0.35 s the label still has the old text and at 0.45 s the new one, so the change falls
    // between these two moments.
    pumpFor(0.35f, 0.05f);
    EXPECT_EQ(b->getCountLabel()->getString(), "0");
    pumpFor(0.1f, 0.05f);
    EXPECT_EQ(b->getCountLabel()->getString(), "5");
    // The children are counted before the repeated call, so any node that a second flash would add
    // to the bar shows up as a difference.
    const size_t children = b->getChildrenCount();
    b->changeCountDown(5, true, false);
    EXPECT_EQ(b->getChildrenCount(), children) << "the same count changes nothing";
}

// Three enemies, the one at location 1 taunting (enemy 1000201): a touch on
// another selects the taunting one and says why; a touch on it selects it.
TEST_F(StateBarTest, ATauntingEnemyIsTheOnlyTargetWhileItStands) {
    NewBattleUnitStateBar* left = bar(stateOf(0, 1000101, 600, 600));
    NewBattleUnitStateBar* taunting = bar(stateOf(1, 1000201, 900, 900));
    NewBattleUnitStateBar* right = bar(stateOf(2, 1000103, 600, 600));
    ASSERT_TRUE(left && taunting && right);
    ASSERT_TRUE(taunting->isTaunting());
    // The capture has to exist before the touch, because the message is written during
    // touchSelect().
    engine::LogCapture log;
    left->touchSelect();
    // The list holds location 1 alone: the touched bar at location 0 sends no signal of its own
    // before the choice is handed on.
    EXPECT_EQ(targets, std::vector<int>{1}) << "the taunting enemy chose itself";
    EXPECT_TRUE(taunting->hasSelectArrow());
    EXPECT_FALSE(left->hasSelectArrow());
    EXPECT_FALSE(right->hasSelectArrow());
    EXPECT_TRUE(left->isTauntBlocked());
    EXPECT_TRUE(log.contains("请先攻击嘲讽目标")) << log.joined();

    targets.clear();
    // Closing the bar takes it out of the choice. The same touch on the left bar, which was
    // refused before, now selects it.
    taunting->closeBar();  // it died
    left->touchSelect();
    EXPECT_EQ(targets, std::vector<int>{0});
    EXPECT_TRUE(left->hasSelectArrow());
    EXPECT_FALSE(left->isTauntBlocked()) << "every choice starts by clearing the taunt";
    right->touchSelect();
    // Each accepted touch adds one signal, and the arrow moves with it, so no two bars carry an
    // arrow at the same time.
    EXPECT_EQ(targets, (std::vector<int>{0, 2}));
    EXPECT_FALSE(left->hasSelectArrow());
    EXPECT_TRUE(right->hasSelectArrow());
}

TEST_F(StateBarTest, ATapOnAnEnemyBarChoosesItAndAClosedBarTakesNoTap) {
    NewBattleUnitStateBar* enemy = bar(stateOf(2, 1000103, 600, 600));
    ASSERT_NE(enemy, nullptr);
    pump(1);
    // The button's position is relative to its parent, so the parent has to convert it. The point
    // is kept in a variable because the second tap must hit the same place after the bar has
    // closed.
    const engine::Vec2 at =
        enemy->getTouchButton()->getParent()->convertToWorldSpace(enemy->getTouchButton()->getPosition());
    director()->getTouchDispatcher()->tap(at);
    EXPECT_EQ(targets, std::vector<int>{2});
    enemy->closeBar();
    director()->getTouchDispatcher()->tap(at);
    // The list still has its single entry from the first tap, so the tap on the closed bar sent
    // nothing.
    EXPECT_EQ(targets, std::vector<int>{2});
}

// Five buffs on the player and one on an enemy: a touch on the player's head
// opens both panels, the release closes them.
TEST_F(StateBarTest, ATouchOnAHeadShowsEveryOpenBarsBuffs) {
    BattleUnitStateInfo player = stateOf(-1, 110001, 80, 100);
    // The ids 30001 and 30002 come twice on purpose: repeated buffs are not merged, and the panel
    // has to show five items.
    for (int id : {30001, 30002, 30003, 30001, 30002}) player.buffs.push_back(BattleBuffInfo{id, 2});
    NewBattleUnitStateBar* mine = bar(player);
    BattleUnitStateInfo enemyState = stateOf(1, 1000102, 700, 750);
    enemyState.buffs.push_back(BattleBuffInfo{30002, 3});
    enemyState.buffs.push_back(BattleBuffInfo{99999, 1});  // not in the buff table: the list ends there
    enemyState.buffs.push_back(BattleBuffInfo{30001, 1});
    NewBattleUnitStateBar* theirs = bar(enemyState);
    // The closed bar is there to prove that opening the panels passes over bars which are no
    // longer in use.
    NewBattleUnitStateBar* closed = bar(stateOf(2, 1000103, 600, 600));
    closed->closeBar();
    pump(1);
    ASSERT_NE(mine->getHeadSprite(), nullptr);
    engine::Sprite* head = mine->getHeadSprite();
    // The scale is read before the touch, because the head shrinks to nine tenths while it is held
    // and the release has to bring back exactly this value.
    const float scale = head->getScale();
    const engine::Vec2 at = head->getParent()->convertToWorldSpace(head->getPosition());
    engine::TouchDispatcher* touches = director()->getTouchDispatcher();
    touches->touchBegan(0, at);
    EXPECT_FLOAT_EQ(head->getScale(), scale * 0.9f);
    ASSERT_NE(mine->getBuffPanel(), nullptr);
    ASSERT_NE(theirs->getBuffPanel(), nullptr);
    EXPECT_EQ(closed->getBuffPanel(), nullptr) << "a closed bar shows no panel";
    EXPECT_TRUE(mine->getBuffPanel()->isVisible());
    // The background, then the five items in two columns and three rows.
    const auto& items = mine->getBuffPanel()->getChildren();
    ASSERT_EQ(items.size(), 6u);
    // The places follow from the item's own size with a gap of 10. For an item of 100 by 50 the
    // columns would stand at -55 and 55 and the rows at 60, 0 and -60. The fifth item starts the
    // last row on the left.
    const float w = items[1]->getContentSize().width, h = items[1]->getContentSize().height;
    const std::vector<std::pair<float, float>> places{{-(w + 10) / 2, h + 10},
                                                      {(w + 10) / 2, h + 10},
                                                      {-(w + 10) / 2, 0.f},
                                                      {(w + 10) / 2, 0.f},
                                                      {-(w + 10) / 2, -(h + 10)}};
    // Child 0 is the background, so item i is child i + 1.
    for (size_t i = 0; i < places.size(); ++i) {
        EXPECT_FLOAT_EQ(items[i + 1]->getPositionX(), places[i].first) << i;
        EXPECT_FLOAT_EQ(items[i + 1]->getPositionY(), places[i].second) << i;
    }
    // The two children are the background and buff 30002. The unknown id ends the list, so 30001
    // behind it is not shown although the table knows it.
    EXPECT_EQ(theirs->getBuffPanel()->getChildrenCount(), 2u) << "one known buff before the unknown one";
    EXPECT_FLOAT_EQ(theirs->getBuffPanel()->getPositionX(), 933.f);
    touches->touchEnded(0, at);
    EXPECT_FLOAT_EQ(head->getScale(), scale);
    // The release hides the panel but keeps the node, so getBuffPanel() still gives an object. Its
    // children, the background included, are removed, which lets the next touch fill it from
    // nothing.
    EXPECT_FALSE(mine->getBuffPanel()->isVisible());
    EXPECT_FALSE(theirs->getBuffPanel()->isVisible());
    EXPECT_EQ(mine->getBuffPanel()->getChildrenCount(), 0u);
}

}  // namespace
