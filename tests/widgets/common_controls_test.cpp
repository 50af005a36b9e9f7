// The labelled push button and the star rows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WidgetFixture.h"
#include "widgets/CommonControls.h"
#include "support/CaseNames.h"

using namespace engine;
using CommonControls::ButtonNormal;

namespace {

// ---- star rows ----

struct StarSlot {
    std::string frame;
    float x;
};

// Lists the sprites among the children in child order, which the tests take as slot order.
// Children of other kinds are skipped, so pairing slot i with getChildren()[i] holds only while a
// row contains nothing but sprites.
std::vector<StarSlot> slotsOf(Node* row) {
    std::vector<StarSlot> out;
    for (Node* c : row->getChildren()) {
        auto* s = dynamic_cast<Sprite*>(c);
        if (s) out.push_back({s->getFrameName(), s->getPositionX()});
    }
    return out;
}

struct StarCase {
    int level;
    bool placeholders;
    // Slots expected to carry the star picture. They come first, before the placeholders.
    int stars;
    // Compared only for slots below stars, so it plays no part in rows without stars.
    const char* star;
    int holders;  // placeholders in a StarLevelNode
    const char* holder;
};

class StarRowTest : public widgettest::WidgetTest, public ::testing::WithParamInterface<StarCase> {};

TEST_P(StarRowTest, NodeRowShowsTierStarsAndPlaceholdersFromTheOrigin) {
    const StarCase& c = GetParam();
    auto* row = CommonControls::StarLevelNode::create(c.level, 30, c.placeholders);
    auto slots = slotsOf(row);
    // Stops the test on a wrong count, since comparing slot by slot would then report shifted
    // pictures instead of the real difference.
    ASSERT_EQ(static_cast<int>(slots.size()), c.stars + c.holders) << "level " << c.level;
    for (int i = 0; i < static_cast<int>(slots.size()); ++i) {
        // For level 8 with placeholders, slots 0 and 1 must show huo_d_zhu_xing_4.png and slots 2
        // to 5 the placeholder huo_d_zhu_xing_5.png.
        EXPECT_EQ(slots[i].frame, i < c.stars ? c.star : c.holder) << "level " << c.level << " slot " << i;
        // This row starts at 0 and grows to the right without centring, whatever the number of
        // slots.
        EXPECT_FLOAT_EQ(slots[i].x, i * 30.f);
        EXPECT_FLOAT_EQ(row->getChildren()[i]->getScale(), 1.f);
    }
}

TEST_P(StarRowTest, CentredRowSkipsFirstTierPlaceholdersAndCentresOnTheSlotsShown) {
    const StarCase& c = GetParam();
    auto* row = CommonControls::StarLevel::create(c.level, 30, c.placeholders);
    auto slots = slotsOf(row);
    bool firstTier = c.level >= 0 && c.level <= 6;
    // The holders column describes StarLevelNode. The centred row leaves them out in the first
    // tier, so level 3 has six slots there and three here.
    int holders = firstTier ? 0 : c.holders;
    ASSERT_EQ(static_cast<int>(slots.size()), c.stars + holders) << "level " << c.level;
    // The number of slots the row is centred on. The conditional applies to the whole condition
    // before it, so later tiers with placeholders count 6 and a plain row counts its stars. Level
    // 31 also gives 6, but it has no slots and the loop does not run.
    int n = (c.placeholders && !firstTier) || c.stars > 5 ? 6 : c.stars;
    // Puts the middle of n slots at 0. With n = 6 the row runs from -75 to 75, and with n = 2 from
    // -15 to 15.
    float x0 = (1 - n) * 30.f / 2;
    for (int i = 0; i < static_cast<int>(slots.size()); ++i) {
        EXPECT_FLOAT_EQ(slots[i].x, x0 + i * 30.f) << "level " << c.level << " slot " << i;
        EXPECT_FLOAT_EQ(row->getChildren()[i]->getScale(), 0.85f);
    }
}

// The levels touch both ends of the tiers: 0 to 6, then six levels each up to 30. Level 20 is the
// second star after 18, so it shows two stars and four placeholders in the picture of the tier
// below. Levels 31 and -1 lie outside and give empty rows.
INSTANTIATE_TEST_SUITE_P(Tiers, StarRowTest,
                         ::testing::Values(StarCase{0, true, 0, "", 6, "wu_jiang_xin_xing_xing_di.png"},
                                           StarCase{3, true, 3, "huo_d_zhu_xing_5.png", 3,
                                                    "wu_jiang_xin_xing_xing_di.png"},
                                           StarCase{6, false, 6, "huo_d_zhu_xing_5.png", 0, ""},
                                           StarCase{7, true, 1, "huo_d_zhu_xing_4.png", 5, "huo_d_zhu_xing_5.png"},
                                           StarCase{8, true, 2, "huo_d_zhu_xing_4.png", 4, "huo_d_zhu_xing_5.png"},
                                           StarCase{8, false, 2, "huo_d_zhu_xing_4.png", 0, ""},
                                           StarCase{12, true, 6, "huo_d_zhu_xing_4.png", 0, ""},
                                           StarCase{13, true, 1, "huo_d_zhu_xing_3.png", 5, "huo_d_zhu_xing_4.png"},
                                           StarCase{20, true, 2, "huo_d_zhu_xing_2.png", 4, "huo_d_zhu_xing_3.png"},
                                           StarCase{24, false, 6, "huo_d_zhu_xing_2.png", 0, ""},
                                           StarCase{25, true, 1, "huo_d_zhu_xing_1.png", 5, "huo_d_zhu_xing_2.png"},
                                           StarCase{30, true, 6, "huo_d_zhu_xing_1.png", 0, ""},
                                           StarCase{31, true, 0, "", 0, ""}, StarCase{-1, true, 0, "", 0, ""}),
                         testsupport::caseNames([](const StarCase& c) {
                             // Test names may hold letters, digits and underscores, so -1 is
                             // written minus1. The suffix keeps the two entries for level 8 apart.
                             return (c.level < 0 ? "minus" + std::to_string(-c.level)
                                                 : "level" + std::to_string(c.level)) +
                                    (c.placeholders ? "_placeholders" : "_plain");
                         }));

class StarLevelTest : public widgettest::WidgetTest {};

TEST_F(StarLevelTest, ThreeFirstTierStarsSitAroundTheCentreEvenWithPlaceholders) {
    // Three slots 40 apart start at (1 - 3) x 40 / 2 = -40. Counting the placeholders would have
    // started the row at -100.
    auto slots = slotsOf(CommonControls::StarLevel::create(3, 40, true));
    ASSERT_EQ(slots.size(), 3u);
    EXPECT_FLOAT_EQ(slots[0].x, -40.f);
    EXPECT_FLOAT_EQ(slots[1].x, 0.f);
    EXPECT_FLOAT_EQ(slots[2].x, 40.f);
}

// ---- ButtonNormal ----

class ButtonNormalTest : public widgettest::WidgetTest {
protected:
    // Builds a button whose clicks are counted in clicks_. The callback captures the fixture, so
    // it must not run after the test has ended.
    ButtonNormal* makeButton(int priority = -10) {
        auto* cb = CallFunc::create([this] { ++clicks_; });
        ButtonNormal* b = ButtonNormal::create("重试", cb, 144, 54, CommonControls::ButtonStyleNormal, priority, 25);
        // The inner control button is moved, not the layer, because that is what the taps at (300,
        // 300) have to hit.
        b->getControlButton()->setPosition(300, 300);
        scene_->addChild(b);
        return b;
    }
    int clicks_ = 0;
};

TEST_F(ButtonNormalTest, BuildsTheStyledControlButton) {
    ButtonNormal* b = makeButton(-10);
    ControlButton* cb = b->getControlButton();
    EXPECT_EQ(cb->getPreferredSize(), Size(144, 54));
    EXPECT_FALSE(cb->getZoomOnTouchDown());
    // Creation puts the control button one step ahead of the given priority: -10 becomes -11.
    EXPECT_EQ(cb->getTouchPriority(), -11);
    EXPECT_EQ(cb->getBackgroundSpriteForState(ControlState::Normal)->getFrameName(), "wu_jiang_xin_an_niu_up.png");
    EXPECT_EQ(cb->getBackgroundSpriteForState(ControlState::Highlighted)->getFrameName(),
              "wu_jiang_xin_an_niu_down.png");
    EXPECT_EQ(cb->getBackgroundSpriteForState(ControlState::Disabled)->getFrameName(), "wu_jiang_xin_an_niu_hui.png");
    LabelTTF* label = b->getLabel();
    EXPECT_EQ(label->getParent(), cb);
    EXPECT_EQ(label->getString(), "重试");
    EXPECT_EQ(label->getFontName(), "GurmukhiMN-Bold");
    EXPECT_EQ(label->getFontSize(), 25.f);
    // The label is a child of the control button, so this is in the button's own coordinates: half
    // of 144 x 54.
    EXPECT_EQ(label->getPosition(), Vec2(72, 27));
    EXPECT_EQ(label->getColor(), Color3B(255, 255, 255));

    // Unlike creation, the setter passes the number on unchanged, so -50 stays -50 and does not
    // become -51.
    b->setTouchPriority(-50);
    EXPECT_EQ(cb->getTouchPriority(), -50);
}

TEST_F(ButtonNormalTest, EnableSwitchesTheLabelBetweenBlackAndTheLastColour) {
    ButtonNormal* b = makeButton();
    struct Step {
        char op;  // e(nable), d(isable), c(olour)
        // Read only by the 'c' steps. The other rows leave it at its default.
        Color3B colour;
        Color3B shown;
        bool enabled;
    };
    const Color3B white(255, 255, 255), black(0, 0, 0), gold(252, 208, 35);
    // The steps run on one button and build on each other. The second enable shows gold only
    // because the third step gave it, so rows cannot be reordered on their own.
    const Step steps[] = {
        {'d', {}, black, false},  //
        {'e', {}, white, true},   // white by default
        {'c', gold, gold, true},  //
        {'d', {}, black, false},  //
        {'e', {}, gold, true},    // the last colour given
    };
    for (const auto& s : steps) {
        if (s.op == 'e') b->setEnable(true);
        if (s.op == 'd') b->setEnable(false);
        if (s.op == 'c') b->setColor(s.colour);
        EXPECT_EQ(b->getLabel()->getColor(), s.shown) << s.op;
        EXPECT_EQ(b->getControlButton()->isEnabled(), s.enabled) << s.op;
    }
    // A disabled button takes no tap.
    b->setEnable(false);
    // The last step left the button enabled, which is why it is disabled again before this tap.
    tap(300, 300);
    EXPECT_EQ(clicks_, 0);
}

TEST_F(ButtonNormalTest, ClickRunsOnReleaseInside) {
    makeButton();
    tap(300, 300);
    EXPECT_EQ(clicks_, 1);
    began(300, 300);
    // Released outside the button, so the press that started inside does not count as a click.
    ended(600, 600);
    EXPECT_EQ(clicks_, 1);
}

TEST_F(ButtonNormalTest, LeavingTheSceneReleasesTheCallback) {
    auto* cb = CallFunc::create([this] { ++clicks_; });
    // An extra reference of the test's own, so the count can still be read after the button has
    // let go.
    RefPtr<CallFunc> watch(cb);
    ButtonNormal* b = ButtonNormal::create("OK", cb, 100, 40, CommonControls::ButtonStyleNormal, 0, 20);
    b->getControlButton()->setPosition(300, 300);
    // Without this the removal below could destroy the button before its callback is inspected.
    RefPtr<ButtonNormal> keep(b);
    scene_->addChild(b);
    // Drops the references that create left in the pool, so the count that follows shows real
    // owners only.
    AutoreleasePool::instance().drain();
    EXPECT_EQ(watch->getReferenceCount(), 2u);  // the button and the test

    b->removeFromParent();
    EXPECT_EQ(b->getClickBack(), nullptr);
    EXPECT_EQ(watch->getReferenceCount(), 1u);

    // Entering the scene again does not bring the callback back. A button that is reused needs
    // setClickBack first, as the next step shows.
    scene_->addChild(b);
    tap(300, 300);
    EXPECT_EQ(clicks_, 0);  // needs a new callback
    b->setClickBack(cb);
    tap(300, 300);
    EXPECT_EQ(clicks_, 1);
}

TEST_F(ButtonNormalTest, MovedFingerSuppressesTheClickWhenTheLayerTakesTouches) {
    ButtonNormal* b = makeButton(-10);
    b->setTouchMode(TouchMode::OneByOne);
    // If the layer swallowed the touch, the control button behind it in the order would not
    // receive it and no click could happen in either case.
    b->setSwallowsTouches(false);
    b->setTouchEnabled(true);
    // The layer is asked after the control button (priority -11 vs 0), so let
    // it be asked first to see the start of the touch.
    Layer* asLayer = b;
    // The qualified call avoids ButtonNormal's own setTouchPriority, which would move the control
    // button. The layer goes to -20 while the button stays at -11.
    asLayer->Layer::setTouchPriority(-20);
    began(300, 300);
    // Sides of 4 and 3 make a distance of exactly 5, which still counts as a click.
    moved(304, 303);  // 5 points: not more than 5
    ended(304, 303);
    EXPECT_EQ(clicks_, 1);
    began(300, 300);
    moved(306, 300);
    // The finger is back within 1 point of its start, yet the click stays suppressed: having moved
    // once is remembered until the touch ends.
    ended(301, 300);
    EXPECT_EQ(clicks_, 1);
    EXPECT_TRUE(b->isMoved());
}

TEST_F(ButtonNormalTest, OtherStylesHaveNoPictures) {
    auto* b = ButtonNormal::create("x", nullptr, 80, 30, static_cast<CommonControls::ButtonStyle>(1), 0, 18);
    scene_->addChild(b);
    // Asking for the disabled picture gives the same result as asking for the normal one, so this
    // style has no separate look for a disabled button.
    EXPECT_EQ(b->getControlButton()->getBackgroundSpriteForState(ControlState::Disabled),
              b->getControlButton()->getBackgroundSpriteForState(ControlState::Normal));
    EXPECT_EQ(b->getLabel()->getFontName(), "");
    tap(40, 15);  // no callback: nothing happens
}

}  // namespace
