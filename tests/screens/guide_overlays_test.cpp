// The tutorial's step overlays: page turning, what touches reach below a lit
// hole, the dimming, the hands and the caption.
#include <gtest/gtest.h>

#include "ScreensFixture.h"
#include "shell/NewGameGuideLayer.h"
#include "support/CaseNames.h"
#include "widgets/CommonUtils.h"

namespace {

// Puts a tutorial step's overlay on the running scene and drives it with dispatcher taps, counting
// what gets through. show() builds the layer with a callback that raises completions_, while
// placeButton() sets a real button beneath it that raises presses_. Comparing the two counters
// tells whether the overlay took a touch or let it pass. layer_ holds only the latest layer, so a
// test that shows two steps removes the first itself. TearDown removes the last one before the
// base fixture goes down.
class GuideOverlayTest : public ScreensTest {
protected:
    void TearDown() override {
        if (layer_) layer_->removeFromParent();
        layer_ = nullptr;
        ScreensTest::TearDown();
    }
    engine::Scene* scene() { return director()->getRunningScene(); }
    template <class T>
    T* show(const NewGuideItem& step) {
        // The callback captures the fixture, so the layer must be gone before the fixture is;
        // TearDown sees to that.
        T* layer = T::create(step, [this](NewGuideItem*) { ++completions_; });
        layer_ = layer;
        // One below the largest 32-bit int, which keeps the overlay above the button that is added
        // without a z order.
        scene()->addChild(layer, 2147483646);
        return layer;
    }
    // A real button under the overlay, at a scene point.
    void placeButton(const engine::Vec2& at) {
        button_ = CommonUtils::getButton("jun_tuan_geng_shai_an.png", "jun_tuan_geng_shai_an_down.png",
                                         [this] { ++presses_; });
        // A failed ASSERT leaves only this helper, not the test that called it, and button_ then
        // stays null.
        ASSERT_NE(button_, nullptr);
        button_->setPriority(-100);
        button_->setPosition(at);
        scene()->addChild(button_);
    }
    void tap(float x, float y) { director()->getTouchDispatcher()->tap(engine::Vec2(x, y)); }
    static NewGuideItem textStep(std::vector<std::string> pages) {
        NewGuideItem s;
        s.id = 1;
        s.type = "text";
        s.text = std::move(pages);
        return s;
    }
    // Leaves type, text and pointers at their defaults; each test fills in just the part it is
    // about.
    static NewGuideItem clickStep() {
        NewGuideItem s;
        s.id = 1;
        return s;
    }

    engine::RefPtr<NewGameGuideLayer> layer_;
    CommonUtils::ButtonNode* button_ = nullptr;
    int completions_ = 0;
    int presses_ = 0;
};

// The taps land right on the button under the overlay. The first two turn to "two" and "three",
// and only the third, with no page left, reaches the callback.
TEST_F(GuideOverlayTest, ThreePagesTakeThreeTaps) {
    placeButton(engine::Vec2(568, 320));
    auto* layer = show<NewGameGuideLayerText>(textStep({"one", "two", "three"}));
    ASSERT_NE(layer->getTextLabel(), nullptr);
    EXPECT_EQ(layer->getTextLabel()->getString(), "one");
    tap(568, 320);
    EXPECT_EQ(layer->getTextLabel()->getString(), "two");
    tap(568, 320);
    EXPECT_EQ(layer->getTextLabel()->getString(), "three");
    EXPECT_EQ(completions_, 0);
    tap(568, 320);
    EXPECT_EQ(completions_, 1) << "the last tap reports the end";
    EXPECT_EQ(presses_, 0) << "nothing beneath a text step can be pressed";
    // As a signed int this is -2147483645, far below the button's -100. The cast is needed because
    // the hexadecimal literal does not fit an int.
    EXPECT_EQ(layer->getTouchPriority(), static_cast<int>(0x80000003u));
}

TEST_F(GuideOverlayTest, ATextStepWithoutItsBoxTurnsNoPages) {
    NewGuideItem step = textStep({"one", "two"});
    // With this textPos the layer builds neither the label nor the box, yet the usher still stands
    // there.
    step.textPos = engine::Vec2(0, 111.5f);
    auto* layer = show<NewGameGuideLayerText>(step);
    EXPECT_EQ(layer->getTextLabel(), nullptr);
    EXPECT_EQ(layer->getChildByName("box"), nullptr);
    EXPECT_NE(layer->getChildByName("usher"), nullptr);
    // Four taps are more than the two pages would need, so a hidden page count running out would
    // show up here.
    for (int i = 0; i < 4; ++i) tap(100, 100);
    EXPECT_EQ(completions_, 0) << "with pages it ends only through a trigger";
    layer->removeFromParent();

    // The counter is still 0 from the first half, so the 1 expected below comes wholly from this
    // second layer.
    step.text.clear();
    show<NewGameGuideLayerText>(step);
    tap(100, 100);
    EXPECT_EQ(completions_, 1) << "without pages its first tap ends it";
}

TEST_F(GuideOverlayTest, ATapInsideTheHoleReachesTheButtonBelow) {
    placeButton(engine::Vec2(300, 300));
    NewGuideItem step = clickStep();
    // The hole spans x 250 to 350 and y 270 to 330, so the button's centre at (300, 300) lies
    // inside it and (700, 500) does not.
    step.pointerRect = {engine::Rect(250, 270, 100, 60)};
    show<NewGameGuideLayerClick>(step);
    tap(700, 500);  // outside: taken by the overlay
    EXPECT_EQ(presses_, 0);
    EXPECT_EQ(completions_, 1) << "a taken touch that ends calls the completion";
    tap(300, 300);
    EXPECT_EQ(presses_, 1);
    EXPECT_EQ(completions_, 2) << "a touch into the hole calls it as it begins";
}

TEST_F(GuideOverlayTest, CirclesAreDrawnButOnlyRectanglesLetTouchesThrough) {
    placeButton(engine::Vec2(300, 300));
    NewGuideItem step = clickStep();
    // The first circle covers the button's centre, which makes the tap below a real try at getting
    // through.
    step.pointerCircle = {GuideCircle{300, 300, 50}, GuideCircle{800, 300, 40}};
    auto* layer = show<NewGameGuideLayerClick>(step);
    auto* holes = dynamic_cast<engine::DrawNode*>(layer->getChildByName("holes"));
    ASSERT_NE(holes, nullptr);
    EXPECT_EQ(holes->getShapes().size(), 2u);
    // The holes are drawn after the dim at -2. Their blend gives source times destination plus
    // destination, which brightens what is already there, so the dim has to come first.
    EXPECT_EQ(holes->getZOrder(), -1);
    EXPECT_EQ(holes->getBlendFunc().src, engine::blend::DST_COLOR);
    EXPECT_EQ(holes->getBlendFunc().dst, engine::blend::ONE);
    auto* dim = dynamic_cast<engine::LayerColor*>(layer->getChildByName("dim"));
    ASSERT_NE(dim, nullptr);
    EXPECT_EQ(dim->getOpacity(), 100);
    EXPECT_EQ(dim->getZOrder(), -2);
    tap(300, 300);
    EXPECT_EQ(presses_, 0) << "circles only: every touch is taken";
    layer->removeFromParent();

    // The circles stay in the step. The added rectangle lets the touch through although it is not
    // drawn itself.
    step.pointerRect = {engine::Rect(250, 270, 100, 60)};
    layer = show<NewGameGuideLayerClick>(step);
    EXPECT_EQ(layer->getChildByName("hole"), nullptr) << "with circles the rectangles are not drawn";
    tap(300, 300);
    EXPECT_EQ(presses_, 1);
}

TEST_F(GuideOverlayTest, RectanglesLightTheirArea) {
    NewGuideItem step = clickStep();
    step.pointerRect = {engine::Rect(620, 210, 123, 52)};
    auto* layer = show<NewGameGuideLayerClick>(step);
    auto* hole = dynamic_cast<engine::LayerColor*>(layer->getChildByName("hole"));
    ASSERT_NE(hole, nullptr);
    EXPECT_EQ(hole->getPosition(), engine::Vec2(620, 210));
    EXPECT_EQ(hole->getContentSize(), engine::Size(123, 52));
    EXPECT_EQ(hole->getBlendFunc().src, engine::blend::DST_COLOR);
    EXPECT_NE(layer->getChildByName("dim"), nullptr);
}

TEST_F(GuideOverlayTest, TouchMovesStopWhileAStepIsShown) {
    auto* touches = director()->getTouchDispatcher();
    std::vector<int> offsets;
    // The lambda writes to a local vector, so the observer has to be removed before the test
    // returns.
    engine::NotificationCenter::getInstance()->addObserver(this, "MainPageContentOffset", [&](engine::Ref* o) {
        if (auto* n = dynamic_cast<engine::Integer*>(o)) offsets.push_back(n->getValue());
    });
    NewGuideItem step = clickStep();
    auto* layer = show<NewGameGuideLayerClick>(step);
    EXPECT_FALSE(touches->isDispatchMoves());
    layer->removeFromParent();
    EXPECT_TRUE(touches->isDispatchMoves());
    EXPECT_TRUE(offsets.empty()) << "no offset, no scroll";

    step.ContentOffset = 250;
    show<NewGameGuideLayerText>(step);
    // Comparing the whole vector also checks that the offset was posted exactly once.
    EXPECT_EQ(offsets, std::vector<int>{250});
    engine::NotificationCenter::getInstance()->removeAllObservers(this);
}

// Angles run clockwise from straight up, so the unit movement is (sin, cos) of the angle: 90 gives
// {1, 0}.
struct HandCase {
    const char* name;
    int angle;
    const char* frame;
    float rotation;
    engine::Vec2 bob;  // where the default movement goes, per unit
};

class GuideHandTest : public GuideOverlayTest, public ::testing::WithParamInterface<HandCase> {};

TEST_P(GuideHandTest, PicksTheHandAndItsTurn) {
    const HandCase& c = GetParam();
    NewGuideItem step = clickStep();
    PointerInfo hand;
    hand.position = engine::Vec2(500, 300);
    hand.angle = c.angle;
    step.pointer = {hand};
    auto* layer = show<NewGameGuideLayerClick>(step);
    auto* sprite = dynamic_cast<engine::Sprite*>(layer->getChildByName("hand"));
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getFrameName(), c.frame);
    EXPECT_FLOAT_EQ(sprite->getRotation(), c.rotation);
    // At 181 degrees, for example, the hand should have moved 15 points to about (499.74, 285).
    pumpFor(0.3f);  // half of the 0.6 s move
    EXPECT_NEAR(sprite->getPositionX(), 500 + 15 * c.bob.x, 0.6);
    EXPECT_NEAR(sprite->getPositionY(), 300 + 15 * c.bob.y, 0.6);
}

// Up to 180 the right hand is turned by angle - 90, above that the left hand by angle - 270: 181
// gives -89. 450 is first reduced to 90, but -90 is not wrapped, hence the left hand at -90 - 270
// = -360.
INSTANTIATE_TEST_SUITE_P(Angles, GuideHandTest,
                         ::testing::Values(HandCase{"Up", 0, "hand_Right.png", -90, {0, 1}},
                                           HandCase{"Right", 90, "hand_Right.png", 0, {1, 0}},
                                           HandCase{"Down", 180, "hand_Right.png", 90, {0, -1}},
                                           HandCase{"JustPastDown", 181, "hand_Left.png", -89, {-0.01745f, -0.99985f}},
                                           HandCase{"Left", 270, "hand_Left.png", 0, {-1, 0}},
                                           HandCase{"FullTurnAndRight", 450, "hand_Right.png", 0, {1, 0}},
                                           HandCase{"NegativeCountsAsAbove180", -90, "hand_Left.png", -360, {-1, 0}}),
                         testsupport::caseNames(&HandCase::name));

TEST_F(GuideOverlayTest, TheCaptionPlateFitsTheText) {
    NewGuideItem step = clickStep();
    step.pointerText = "Tap OK";  // 6 bytes
    step.pointerTextPos = engine::Vec2(681.5f, 160);
    auto* layer = show<NewGameGuideLayerClick>(step);
    engine::Node* caption = layer->getChildByName("caption");
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->getPosition(), engine::Vec2(681.5f, 160));
    auto plates = engine::findAllOfType<engine::Scale9Sprite>(caption);
    ASSERT_EQ(plates.size(), 1u);
    // The width grows by 12 per byte plus 50, here 122.
    EXPECT_FLOAT_EQ(plates[0]->getPreferredSize().width, 12 * 6 + 50);
    auto* text = dynamic_cast<engine::LabelTTF*>(caption->getChildByName("text"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getString(), "Tap OK");
    // Relative to the caption node, which itself carries the step's position.
    EXPECT_EQ(text->getPosition(), engine::Vec2(0, 2));
}

}  // namespace
