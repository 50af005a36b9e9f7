// The battle HUD: what each mode and battle type shows, the SP bar and its
// percentage, the attack button's look and flare by the selected hand, a
// second click while a handler runs, and the sprite hit test's box and
// alpha rules.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TutorialBattleFixture.h"
#include "engine/engine.h"
#include "newBattle/CPoker.h"
#include "newBattle/CPokerManager.h"
#include "newBattle/SpriteTouchManager.h"
#include "support/CaseNames.h"
#include "widgets/CommonUtils.h"

namespace {

// ---------------------------------------------------------------- building

struct HudCase {
    // The suites below take the test name's suffix from this member, so googletest needs it unique
    // and made of letters, digits and underscores.
    const char* name;
    int mode;
    int type;
    // Whether create returns a HUD at all. When false, the test ends after the null check and the
    // flags behind it in the row are not read.
    bool built;
    // Expected visibility. The first four are looked up as nodes by these very names; the last is
    // asked of the HUD itself.
    bool score, count, deck, wave, autoButton;
    bool buttonsEnabled;
};

// The mode 1 rows run through types 0 to 6, so both neighbours of the accepted range 1 to 5 are
// covered.
const std::vector<HudCase> kHuds = {
    {"ScoreBattleShowsEverything", 1, 2, true, true, true, true, true, true, true},
    {"TypeFourHidesScoreAndCount", 1, 4, true, false, false, true, true, true, true},
    {"CampaignHidesTheScore", 1, 1, true, false, true, true, true, true, true},
    {"TypeThreeHidesTheScore", 1, 3, true, false, true, true, true, true, true},
    {"TypeFiveHidesTheScore", 1, 5, true, false, true, true, true, true, true},
    {"ArenaHidesTheDeckAndDisablesTheButtons", 2, 0, true, false, false, false, false, false, false},
    {"NoHudForAPVETypeBelowOne", 1, 0, false, false, false, false, false, false, false},
    {"NoHudForAPVETypeAboveFive", 1, 6, false, false, false, false, false, false, false},
    {"NoHudForAnotherMode", 3, 1, false, false, false, false, false, false, false},
};

class HudBuild : public testsupport::EngineTest, public testing::WithParamInterface<HudCase> {};

TEST_P(HudBuild, ShowsWhatItsModeAndBattleTypeHave) {
    const HudCase& c = GetParam();
    NewBattleUI* hud = NewBattleUI::create(c.mode, c.type);
    ASSERT_EQ(hud != nullptr, c.built);
    if (!hud) return;
    // A node that is missing counts as not shown, so a false flag holds both for a hidden node and
    // for one the HUD does not have.
    auto shown = [hud](const char* name) {
        engine::Node* node = engine::findByName(hud, name);
        return node && node->isVisible();
    };
    EXPECT_EQ(shown("score"), c.score);
    EXPECT_EQ(shown("count"), c.count);
    EXPECT_EQ(shown("deck"), c.deck);
    EXPECT_EQ(shown("wave"), c.wave);
    EXPECT_EQ(hud->isAutoButtonShown(), c.autoButton);
    for (CommonUtils::ButtonNode* button :
         {hud->getAttackButton(), hud->getStrategyButton(), hud->getAutoButton(), hud->getExitButton()}) {
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->getEnable(), c.buttonsEnabled);
        EXPECT_TRUE(button->getSwallow());
    }
    EXPECT_EQ(hud->getAttackButton()->getPriority(), -128);
    EXPECT_EQ(hud->getStrategyButton()->getPriority(), -128);
    // The literal is too large for an int and becomes negative in the cast: 0x800003eb is
    // -2147482645, and the exit button's 0x800186a3 is -2147383645. Both lie far below the -128 of
    // the other two buttons, with auto lowest.
    EXPECT_EQ(hud->getAutoButton()->getPriority(), static_cast<int>(0x800003eb));
    EXPECT_EQ(hud->getExitButton()->getPriority(), static_cast<int>(0x800186a3));
    // The value -1 lies outside the 0 to 100 that setSP clamps to, so it cannot be mistaken for a
    // real SP.
    EXPECT_EQ(hud->getSP(), -1) << "no SP shown before the first setSP";
    EXPECT_NE(hud->getPokerNode(), static_cast<engine::Node*>(hud)) << "the card row comes from the builder file";
}

INSTANTIATE_TEST_SUITE_P(Modes, HudBuild, testing::ValuesIn(kHuds), testsupport::caseNames(&HudCase::name));

// ---------------------------------------------------------------- SP

struct SPCase {
    const char* name;
    int value;
    int shown;
};

const std::vector<SPCase> kSPs = {
    {"AboveAHundredFillsTheBar", 120, 100},
    {"BelowZeroEmptiesIt", -5, 0},
    {"InBetweenShowsItself", 37, 37},
};

class HudSP : public testsupport::EngineTest, public testing::WithParamInterface<SPCase> {};

// No frame is pumped here: without animation the value, the bar and the label must agree as soon
// as setSP returns. An input of 120 is stored as 100 and labelled "100%".
TEST_P(HudSP, IsClampedAndShownAtOnce) {
    const SPCase& c = GetParam();
    NewBattleUI* hud = NewBattleUI::create(1, 1);
    ASSERT_NE(hud, nullptr);
    hud->setSP(c.value, false);
    EXPECT_EQ(hud->getSP(), c.shown);
    EXPECT_EQ(hud->getShownPercentage(), c.shown);
    EXPECT_EQ(hud->getStrategyLabel()->getString(), std::to_string(c.shown) + "%");
}

INSTANTIATE_TEST_SUITE_P(Values, HudSP, testing::ValuesIn(kSPs), testsupport::caseNames(&SPCase::name));

class HudTest : public battletest::TutorialBattleTest {};

TEST_F(HudTest, AnAnimatedSPRunsForAThirdOfASecondFromWhatTheBarShows) {
    startTutorial();
    hud()->setSP(0, false);
    hud()->setSP(60, true);
    // The stored SP jumps to the target at once, while the bar and its label lag behind until the
    // animation has run.
    EXPECT_EQ(hud()->getSP(), 60);
    EXPECT_EQ(hud()->getShownPercentage(), 0) << "the bar moves frame by frame";
    // At an even pace 0.15 s of a third of a second covers about 45 percent of the way, 27 of 60;
    // the check accepts 26 to 34.
    pumpFor(0.15f, 1.f / 60.f);
    EXPECT_NEAR(hud()->getShownPercentage(), 30, 4);
    EXPECT_EQ(hud()->getStrategyLabel()->getString(), std::to_string(hud()->getShownPercentage()) + "%");
    // A new value restarts from where the bar stands.
    hud()->setSP(100, true);
    // Read before any further frame, so the next check proves the bar rose from here towards 100.
    const int from = hud()->getShownPercentage();
    pumpFor(0.1f, 1.f / 60.f);
    EXPECT_GT(hud()->getShownPercentage(), from);
    // Together with the 0.1 s before, this makes 0.4 s, more than the third of a second the
    // animation needs.
    pumpFor(0.3f, 1.f / 60.f);
    EXPECT_EQ(hud()->getShownPercentage(), 100);
    EXPECT_EQ(hud()->getStrategyLabel()->getString(), "100%");
    // The same value again starts nothing.
    hud()->setSP(100, true);
    // The bar is set by hand behind setSP's back. Had the repeated 100 started an animation, the
    // frames below would move the bar away from 50.
    hud()->getSPBar()->setPercentage(50.f);
    pumpFor(0.4f, 1.f / 60.f);
    EXPECT_EQ(hud()->getShownPercentage(), 50);
}

// ---------------------------------------------------------------- the attack button

TEST_F(HudTest, TheAttackButtonShowsWhetherTheSelectionMakesAHand) {
    startTutorial();
    NewBattleUI* ui = hud();
    EXPECT_EQ(ui->getAttackSprite()->getFrameName(), "zhan_dou_chu_zhan_an_hui.png");
    // Two cards of the one general's colour that make no hand.
    select({{120002, 5}, {120001, 10}});
    // A selection that makes no hand changes only the look: the button stays enabled, unlike with
    // nothing selected.
    EXPECT_EQ(ui->getAttackSprite()->getFrameName(), "zhan_dou_chu_zhan_an_huang.png");
    EXPECT_TRUE(ui->getAttackButton()->getEnable());
    EXPECT_FALSE(ui->getFlareNode()->isVisible());
    // The general's own 10 completes a pair.
    select({{110001, 10}});
    // Selections add up: this 10 pairs with the 10 of 120001 chosen before, and the 5 of 120002
    // stays selected beside them.
    EXPECT_EQ(ui->getAttackSprite()->getFrameName(), "zhan_dou_chu_zhan_an.png");
    ASSERT_TRUE(ui->getFlareNode()->isVisible());
    ASSERT_EQ(ui->getFlareNode()->getChildrenCount(), 1u);
    // This plain pointer is read again after the flare is hidden, so the child has to stay alive
    // when its holder becomes invisible.
    engine::Node* flare = ui->getFlareNode()->getChildren().front();
    EXPECT_TRUE(flare->isColorShiftEnabled());
    EXPECT_FLOAT_EQ(flare->getHue(), -46.f);
    const std::string first = static_cast<engine::Sprite*>(flare)->getFrameName();
    // The check needs another frame on show at this moment; a loop whose length divides 0.2 s
    // evenly would be back at the first name.
    pumpFor(0.2f, 1.f / 60.f);
    EXPECT_NE(static_cast<engine::Sprite*>(flare)->getFrameName(), first) << "the flare loops its frames";
    // Nothing selected: grey, disabled, no flare.
    layer()->getPokerManager()->unSelectedPokerAll();
    EXPECT_EQ(ui->getAttackSprite()->getFrameName(), "zhan_dou_chu_zhan_an_hui.png");
    EXPECT_FALSE(ui->getAttackButton()->getEnable());
    EXPECT_FALSE(ui->getFlareNode()->isVisible());
    EXPECT_FALSE(flare->isColorShiftEnabled());
}

TEST_F(HudTest, ASecondClickWhileTheHandlerRunsIsIgnored) {
    startTutorial();
    select({{110001, 10}, {120001, 10}});
    CommonUtils::ButtonNode* attack = hud()->getAttackButton();
    // The button's position is relative to its parent, so the parent does the conversion to world
    // space.
    const engine::Vec2 point = attack->getParent()->convertToWorldSpace(attack->getPosition());
    int attacks = 0;
    bool tappedAgain = false;
    // A copy of the sink in place, held by value in the wrapper below, so that each signal still
    // reaches the battle after being counted.
    const auto production = NewBattleLayer::signalSink().function();
    NewBattleLayer::signalSink() = [&, production](int signal, const std::vector<engine::Ref*>& arguments) {
        if (signal == BS_ATTACK) {
            ++attacks;
            if (!tappedAgain) {
                // Set before the tap, because the tap may re-enter this very function; otherwise a
                // second click that got through would tap again without end.
                tappedAgain = true;
                tapAt(point);  // while the first click's handler runs
            }
        }
        production(signal, arguments);
    };
    tapAt(point);
    // Without this check a count of one could also mean that the second tap was never made.
    EXPECT_TRUE(tappedAgain);
    EXPECT_EQ(attacks, 1);
    EXPECT_EQ(layer()->getBattleState(), LS_WAIT_SERVER);
}

// ---------------------------------------------------------------- the sprite hit test

class SpriteHitTest : public testsupport::EngineTest {
protected:
    // A 4 x 2 picture whose left half is opaque and whose right half is
    // clear, shown 10 times larger at (300, 200) inside a parent at (100, 50).
    engine::Sprite* makeSprite(uint8_t rightAlpha = 0) {
        std::vector<uint8_t> pixels;
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 4; ++x) {
                const uint8_t a = x < 2 ? 255 : rightAlpha;
                pixels.insert(pixels.end(), {200, 10, 10, a});
            }
        // The alpha is part of the cache key, so the half clear and the fully opaque picture are
        // kept as separate textures.
        engine::Texture2D* texture = engine::TextureCache::getInstance()->addImageData(
            "hit-test-" + std::to_string(rightAlpha), pixels.data(), pixels.size(), 4, 2);
        engine::Sprite* sprite = engine::Sprite::createWithTexture(texture);
        sprite->setScale(10.f);
        sprite->setPosition(engine::Vec2(300.f, 200.f));
        parent_ = engine::Node::create();
        parent_->setPosition(engine::Vec2(100.f, 50.f));
        parent_->addChild(sprite);
        runScene()->addChild(parent_);
        return sprite;
    }
    bool hit(engine::Sprite* sprite, float x, float y) {
        engine::Touch touch;
        // The tests give y upwards from the bottom, while the touch takes it downwards from the
        // top of a 640 high screen: 245 becomes 395.
        touch.setTouchInfo(0, engine::Vec2(x, 640.f - y));
        return SpriteTouchManager::getInstance()->isTouchAlpha(sprite, &touch);
    }
    engine::Node* parent_ = nullptr;
};

TEST_F(SpriteHitTest, OnlyOpaquePixelsInsideTheBoxAreHits) {
    engine::Sprite* sprite = makeSprite();
    // The box: 40 x 20 centred on (400, 250) in the world, from (380, 240).
    EXPECT_TRUE(hit(sprite, 385.f, 245.f)) << "opaque left half";
    // Ten units make one pixel: x 410 is 30 from the left edge, column 3, which is clear; x 385
    // falls in column 0, which is opaque.
    EXPECT_FALSE(hit(sprite, 410.f, 245.f)) << "clear right half";
    EXPECT_FALSE(hit(sprite, 379.f, 245.f)) << "left of the box";
    EXPECT_FALSE(hit(sprite, 385.f, 261.f)) << "above the box";
    EXPECT_EQ(sprite->getPosition(), engine::Vec2(300.f, 200.f)) << "the sprite stays where it was";
}

TEST_F(SpriteHitTest, TheLastColumnAndRowOfTheBoxAreOutside) {
    // With every pixel opaque, only the box can decide the result.
    engine::Sprite* sprite = makeSprite(255);
    // The offsets 39.5 and 19.5 fall in column 3 and row 1, the last ones. At 40 or 20 the index
    // would be past the picture, so the box includes its lower bounds and excludes its upper ones.
    EXPECT_TRUE(hit(sprite, 419.5f, 259.5f)) << "the last pixel inside";
    EXPECT_FALSE(hit(sprite, 420.f, 250.f)) << "the box's right edge";
    EXPECT_FALSE(hit(sprite, 400.f, 260.f)) << "the box's top edge";
}

TEST_F(SpriteHitTest, ASpriteWithoutParentIsNeverHit) {
    engine::Sprite* sprite = makeSprite(255);
    // Holds a reference across the removal, since the parent gives up its own and the sprite is
    // still used afterwards.
    engine::RefPtr<engine::Sprite> held(sprite);
    sprite->removeFromParent();
    // The point is one that hits in the first test and the picture is fully opaque, so the missing
    // parent alone accounts for the miss.
    EXPECT_FALSE(hit(sprite, 385.f, 245.f));
}

}  // namespace
