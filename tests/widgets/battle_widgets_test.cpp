// The battle result animations (when their end functions run, what the cup
// and the medals show) and the stage badges and two-state button.
#include <string>
#include <vector>

#include "SampleWidgets.h"
#include "shell/NewGameGuideManager.h"
#include "shell/NewSKBaseSprite.h"
#include "support/Journal.h"
#include "widgets/BattleBadges.h"
#include "widgets/BattleResultAnimations.h"

namespace {

using engine::Vec2;

template <class T>
T* made() {
    return engine::make<T>(&T::init);
}

class ResultAnimationTest : public widgettest::SampleWidgetTest {};

// The end of the fade is bracketed from both sides: at 0.15 s the function has not run, at 0.17 s
// it has run once and the experience label is opaque.
TEST_F(ResultAnimationTest, RewardRowEndsWhenItsFadeInHasFinished) {
    auto* row = show(made<BattleEndRewardText>());
    int ended = 0;
    row->play(3, 40, 500, [&] { ++ended; });
    EXPECT_EQ(row->getLevelLabel()->getOpacity(), 0);
    pumpFor(0.15f, 0.01f);
    EXPECT_EQ(ended, 0);
    EXPECT_GT(row->getMoneyLabel()->getOpacity(), 0) << "every label fades in with the row";
    pumpFor(0.02f, 0.01f);
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(row->getExperienceLabel()->getOpacity(), 255);
}

// Setting and reading take different ways. The setter goes down through the plain node to its
// label, while the getters answer from the first child; that is the plain node, so they give 255
// and white although the label below it stands at 80.
TEST_F(ResultAnimationTest, OpacityOfANodeReachesLabelsInsidePlainNodes) {
    auto* node = show(made<OpacityNode>());
    auto* plain = engine::Node::create();
    auto* label = engine::LabelTTF::create("x", "Arial", 10);
    plain->addChild(label);
    node->addChild(plain);
    node->addChild(engine::LabelTTF::create("y", "Arial", 10));
    node->setOpacity(80);
    EXPECT_EQ(label->getOpacity(), 80);
    EXPECT_EQ(node->getOpacity(), 255) << "the first child has no colour protocol";
    EXPECT_EQ(node->getDisplayedOpacity(), 255);
    EXPECT_EQ(node->getColor(), engine::Color3B::white());
}

TEST_F(ResultAnimationTest, CupShowsTheLeftoverCountAndEndsAfterOneSecondAndASixth) {
    struct Case {
        int count;
        bool picture;
    };
    // Counts of 0 and -2 give a third sprite and no bitmap label; 3 leaves two sprites and a label
    // reading "3".
    for (const Case& c : {Case{0, true}, Case{-2, true}, Case{3, false}}) {
        SCOPED_TRACE(c.count);
        auto* cup = show(made<BattleEndCupAnimate>());
        int ended = 0;
        cup->play(c.count, false, [&] { ++ended; });
        auto labels = engine::findAllOfType<engine::LabelBMFont>(cup);
        EXPECT_EQ(labels.size(), c.picture ? 0u : 1u);
        EXPECT_EQ(frames(cup).size(), c.picture ? 3u : 2u);
        if (c.picture)
            EXPECT_EQ(frames(cup)[2], "zhan_dou_shen_yu_pai_0.png");
        else
            EXPECT_EQ(labels[0]->getString(), std::to_string(c.count));
        // The waits add up: no cup at 0.47 s, one at 0.49 s, not ended at 1.15 s, ended once at
        // 1.17 s. One and a sixth seconds, about 1.167, lies between the last two.
        pumpFor(0.47f, 0.01f);
        EXPECT_TRUE(cup->getCupContainer()->getChildren().empty());
        pumpFor(0.02f, 0.01f);
        EXPECT_EQ(engine::findAllOfType<SKAnimationSprite>(cup).size(), 1u) << "the cup comes at 0.48 s";
        pumpFor(0.66f, 0.01f);
        EXPECT_EQ(ended, 0);
        pumpFor(0.02f, 0.01f);
        EXPECT_EQ(ended, 1);
        cup->removeFromParent();
    }
}

TEST_F(ResultAnimationTest, GlowingCupAddsTheRingWhenItsSkeletonSaysSo) {
    auto* cup = show(made<BattleEndCupAnimate>());
    cup->play(2, true, [] {});
    // The cup comes at 0.48 s and its ring event 0.4 s later, near 0.88 s. Half a second therefore
    // shows the cup alone and a full second shows both, with the ring on the lower z order.
    pumpFor(0.5f, 0.01f);
    engine::Node* container = cup->getCupContainer();
    auto cups = engine::findAllOfType<SKAnimationSprite>(container);
    ASSERT_EQ(cups.size(), 1u);
    EXPECT_EQ(cups[0]->getZOrder(), 2);
    EXPECT_TRUE(engine::findAllOfType<CircleAnimate>(container).empty());
    pumpFor(0.5f, 0.01f);  // the ring event of the sample cup lies at 0.4 s
    auto rings = engine::findAllOfType<CircleAnimate>(container);
    ASSERT_EQ(rings.size(), 1u);
    EXPECT_FLOAT_EQ(rings[0]->getScale(), 0.28f);
    EXPECT_EQ(rings[0]->getZOrder(), 1);
    pumpFor(1.f, 0.05f);
    EXPECT_TRUE(cups[0]->isVisible()) << "the cup stays after its animation";
}

TEST_F(ResultAnimationTest, CupAskedForBeforeItPlaysIsABugThatAddsNothing) {
    auto* cup = show(made<BattleEndCupAnimate>());
    cup->cup(engine::Bool::create(true));
    EXPECT_EQ(cup->getChildrenCount(), 0u);
    EXPECT_TRUE(log_.contains("@@ SPRIT: bug: BattleEndCupAnimate: the cup comes before play"));
}

TEST_F(ResultAnimationTest, MedalsShowOneStatusAndAnInvalidOneNeverEnds) {
    auto* medals = show(made<BattleClearAnimate>());
    medals->setStatus(3);
    for (int s = 1; s <= 4; ++s) EXPECT_EQ(medals->getMedal(s)->getOpacity(), s == 3 ? 255 : 0) << s;
    medals->setStatus(9);
    for (int s = 1; s <= 4; ++s) EXPECT_EQ(medals->getMedal(s)->getOpacity(), 0) << s;

    int ended = 0;
    // No medal answers to 5: the end function is stored but no animation runs it, so ended stays 0
    // until callBack is called directly.
    medals->playerAnimate(5, [&] { ++ended; });
    pumpFor(2.f, 0.05f);
    EXPECT_EQ(ended, 0);
    medals->callBack();
    EXPECT_EQ(ended, 1) << "the stored function is kept";

    // This replaces the stored function: ended goes from 1 to 11, not 12, so the earlier one has
    // not run again.
    medals->playerAnimate(2, [&] { ended += 10; });
    // The medal is opaque at once and comes in by growing from scale 0 to 1, which ends between
    // 0.74 and 0.77 s.
    EXPECT_EQ(medals->getMedal(2)->getOpacity(), 255);
    EXPECT_FLOAT_EQ(medals->getMedal(2)->getScale(), 0);
    pumpFor(0.74f, 0.01f);
    EXPECT_EQ(ended, 1);
    pumpFor(0.03f, 0.01f);
    EXPECT_EQ(ended, 11);
    EXPECT_FLOAT_EQ(medals->getMedal(2)->getScale(), 1);
}

TEST_F(ResultAnimationTest, RingFadesInAndTurns) {
    auto* ring = show(made<CircleAnimate>());
    auto* flash = dynamic_cast<engine::Sprite*>(ring->getChildren()[1]);
    pumpFor(0.2f, 0.01f);
    EXPECT_EQ(flash->getOpacity(), 255);
    const float early = flash->getRotation();
    EXPECT_GT(early, 0);
    pumpFor(9.f, 0.1f);
    EXPECT_NE(flash->getRotation(), early);
    EXPECT_GT(flash->numberOfRunningActions(), 0u) << "it turns for ever";
}

// ---- badges and the two-state button ----

class BadgeTest : public widgettest::SampleWidgetTest {};

TEST_F(BadgeTest, NumbersOfTheBadges) {
    auto* energy = show(BattleEnergyNode::create());
    // A negative energy count is shown as 0, so -3 and 0 read alike.
    const std::pair<int, std::string> cases[] = {{6, "6"}, {0, "0"}, {-3, "0"}};
    for (const auto& [n, text] : cases) {
        energy->setNumber(n);
        EXPECT_EQ(energy->getNumberLabel()->getString(), text) << n;
    }
    auto* runs = show(BattleRunCountNode::create());
    runs->setNumber(2, 5);
    EXPECT_EQ(runs->getNumberLabel()->getString(), "2/5");
}

class RadioButtonNodeTest : public widgettest::SampleWidgetTest {
protected:
    void SetUp() override {
        SampleWidgetTest::SetUp();
        // Two of the pictures share one frame, so the tests tell them apart through the button's
        // getters, not by frame name.
        button_ =
            show(RadioButtonNode::create("xi_tong_she_kuang.png", "xi_tong_she_kuang.png", "xi_tong_she_dui_gou.png",
                                         nullptr, [this](bool on) { changes_.push_back(on); }));
    }
    // Counts the select triggers in the journal: a tap adds one, setSelect none.
    size_t selects() const { return testsupport::journal("NewGameGuideManager::fireTrigger select").size(); }
    RadioButtonNode* button_ = nullptr;
    std::vector<bool> changes_;
};

TEST_F(RadioButtonNodeTest, TapFlipsTheStateOnceAndReportsIt) {
    // show places the button at (568, 320), so this touch lands on it. The press swaps the normal
    // picture for the pressed one and the lift takes that away again.
    began(568, 320);
    EXPECT_TRUE(button_->getPressedSprite()->isVisible());
    EXPECT_FALSE(button_->getNormalSprite()->isVisible());
    ended(568, 320);
    EXPECT_TRUE(button_->getSelect());
    EXPECT_TRUE(button_->getMarkSprite()->isVisible());
    EXPECT_FALSE(button_->getPressedSprite()->isVisible());
    tap(568, 320);
    EXPECT_FALSE(button_->getSelect());
    EXPECT_EQ(changes_, (std::vector<bool>{true, false}));
    EXPECT_EQ(selects(), 2u);
}

TEST_F(RadioButtonNodeTest, SidewaysSlideBeyondFifteenPointsFlipsNothing) {
    struct Case {
        float dx, dy;
        bool flips;
    };
    // Only the sideways distance counts: 16 points either way cancel the tap, 14 do not, and 20
    // points vertically still flip.
    for (const Case& c : {Case{16, 0, false}, Case{-16, 0, false}, Case{14, 0, true}, Case{0, 20, true}}) {
        SCOPED_TRACE(c.dx);
        // One button serves every case and keeps its state between them, so the reports are
        // cleared and the state is read anew before each touch.
        changes_.clear();
        const bool before = button_->getSelect();
        began(568, 320);
        moved(568 + c.dx, 320 + c.dy);
        // The lift is back at the starting point, so what cancels the tap is the move in between,
        // not the place of the lift.
        ended(568, 320);
        EXPECT_EQ(button_->getSelect(), c.flips ? !before : before);
        EXPECT_EQ(changes_.size(), c.flips ? 1u : 0u);
        EXPECT_TRUE(button_->getNormalSprite()->isVisible());
    }
}

TEST_F(RadioButtonNodeTest, SettingTheStateCallsNothingAndALiftOutsideRestoresThePicture) {
    button_->setSelect(true);
    EXPECT_TRUE(button_->getMarkSprite()->isVisible());
    EXPECT_TRUE(changes_.empty());
    EXPECT_EQ(selects(), 0u);
    began(568, 320);
    // A lift at x = 900 misses the button, so the state stays as setSelect left it and only the
    // pressed picture is undone.
    ended(900, 320);
    EXPECT_TRUE(button_->getSelect());
    EXPECT_TRUE(button_->getNormalSprite()->isVisible());
    EXPECT_FALSE(button_->getPressedSprite()->isVisible());
    began(900, 320);
    EXPECT_FALSE(button_->getPressedSprite()->isVisible()) << "a touch outside is not taken";
}

}  // namespace
