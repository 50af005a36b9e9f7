// Control buttons: the events a touch produces, disabled buttons, zoom on
// touch, per-state titles and backgrounds, sizes and priorities.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/EngineFixture.h"

using namespace engine;

namespace {

// Drives ControlButton with synthetic touches and direct setter calls, then compares what it
// reports and shows with fixed expectations. makeButton registers a handler for the whole
// kAllEvents mask that appends the button's name and the eventName text to events_, so a touch can
// be read back as an ordered list of strings. Touches enter through the director's dispatcher at
// absolute points, so the expected hits depend on the position and preferred size that makeButton
// sets. events_ is shared by the buttons of a test and keeps growing, so a test that needs a fresh
// list has to clear it first.
const char* eventName(ControlEvent e) {
    switch (e) {
        case ControlEvent::TouchDown: return "down";
        case ControlEvent::TouchDragInside: return "drag-in";
        case ControlEvent::TouchDragOutside: return "drag-out";
        case ControlEvent::TouchUpInside: return "up-in";
        case ControlEvent::TouchUpOutside: return "up-out";
        case ControlEvent::TouchCancel: return "cancel";
        case ControlEvent::ValueChanged: return "changed";
    }
    return "?";
}

// Holds the same seven flags that eventName can name. A new event has to be added in both places:
// left out here it is never logged, left out there it is logged as "?". eventName compares the
// whole value, so a combination of flags also gives "?".
const ControlEvent kAllEvents = ControlEvent::TouchDown | ControlEvent::TouchDragInside |
                                ControlEvent::TouchDragOutside | ControlEvent::TouchUpInside |
                                ControlEvent::TouchUpOutside | ControlEvent::TouchCancel | ControlEvent::ValueChanged;

class ControlButtonTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        // Overriding SetUp replaces the inherited one, so the base version has to be called by
        // hand before the scene is started.
        EngineTest::SetUp();
        scene_ = runScene();
    }
    // A 100 x 40 button centred at (300, 300): x 250..350, y 280..320.
    ControlButton* makeButton(const std::string& name = "b") {
        auto* b = ControlButton::create("OK", "Arial", 20);
        b->setPreferredSize(Size(100, 40));
        b->setPosition(Vec2(300, 300));
        // The name is captured by copy because the handler runs after makeButton has returned and
        // its argument is gone. The events land in events_ through the captured fixture pointer.
        b->addTargetWithActionForControlEvents(
            nullptr, [this, name](Ref*, ControlEvent e) { events_.push_back(name + " " + eventName(e)); }, kAllEvents);
        scene_->addChild(b);
        return b;
    }
    TouchDispatcher* touches() { return director()->getTouchDispatcher(); }

    Scene* scene_ = nullptr;
    std::vector<std::string> events_;
};

TEST_F(ControlButtonTest, ATouchReportsWhereItBeganMovedAndEnded) {
    // Edges belong to the button: a tap on the corner (250, 280) counts as inside. The end point
    // is tested by itself, so releasing at (100, 100) gives "up-out" even with no move before it.
    // A touch that begins at (200, 300) is not taken, and sliding it onto the button later reports
    // nothing.
    const struct {
        const char* name;
        Vec2 began;
        std::vector<Vec2> moves;
        Vec2 ended;
        bool cancel;
        std::vector<std::string> events;
    } cases[] = {
        {"tap", {300, 300}, {}, {300, 300}, false, {"b down", "b up-in"}},
        {"tap on the edge", {250, 280}, {}, {250, 280}, false, {"b down", "b up-in"}},
        {"drag inside", {300, 300}, {{320, 310}}, {320, 310}, false, {"b down", "b drag-in", "b up-in"}},
        {"drag out and release", {300, 300}, {{300, 400}}, {300, 400}, false, {"b down", "b drag-out", "b up-out"}},
        {"out and back",
         {300, 300},
         {{400, 300}, {340, 300}},
         {340, 300},
         false,
         {"b down", "b drag-out", "b drag-in", "b up-in"}},
        {"released outside without a move", {300, 300}, {}, {100, 100}, false, {"b down", "b up-out"}},
        {"cancelled", {300, 300}, {}, {300, 300}, true, {"b down", "b cancel"}},
        {"begins outside", {200, 300}, {{300, 300}}, {300, 300}, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ControlButton* b = makeButton();
        // With zoom off the pressed button keeps its 100 x 40 area, so the fixed rectangle used
        // below stays the right one to compare with.
        b->setZoomOnTouchDown(false);
        events_.clear();
        touches()->touchBegan(0, c.began);
        for (const Vec2& m : c.moves) {
            touches()->touchMoved(0, m);
            // Highlighting follows the finger only for a touch the button took. In "out and back"
            // the move to (400, 300) turns it off and (340, 300) turns it on again. In "begins
            // outside" the move is within the rectangle but the button stays plain, so that row is
            // skipped here.
            if (!c.events.empty()) {
                EXPECT_EQ(b->isHighlighted(), Rect(250, 280, 100, 40).containsPoint(m));
            }
        }
        if (c.cancel)
            touches()->touchCancelled(0, c.ended);
        else
            touches()->touchEnded(0, c.ended);
        EXPECT_EQ(events_, c.events);
        EXPECT_FALSE(b->isHighlighted());
        EXPECT_FALSE(b->isPushed());
        // The next case puts a new button at the same spot; leaving this one in the scene would
        // give two overlapping buttons competing for the touch.
        b->removeFromParent();
    }
}

TEST_F(ControlButtonTest, ADisabledButtonReportsNothing) {
    ControlButton* b = makeButton();
    auto* grey = Scale9Sprite::create();
    // The sprite is registered while the button is still enabled; it becomes the current
    // background only when setEnabled(false) changes the state.
    b->setBackgroundSpriteForState(grey, ControlState::Disabled);
    b->setEnabled(false);
    EXPECT_EQ(b->getState(), ControlState::Disabled);
    EXPECT_EQ(b->getBackgroundSprite(), grey);
    touches()->tap(Vec2(300, 300));
    EXPECT_TRUE(events_.empty());

    // Disabled by its own touch-down handler: the press ends silently.
    b->setEnabled(true);
    // This handler joins the recording one instead of replacing it, so "b down" is still logged.
    // By the time the tap's release arrives the button is disabled, and neither an "up-in" nor a
    // "cancel" follows.
    b->addTargetWithActionForControlEvents(
        nullptr, [b](Ref*, ControlEvent) { b->setEnabled(false); }, ControlEvent::TouchDown);
    touches()->tap(Vec2(300, 300));
    EXPECT_EQ(events_, std::vector<std::string>{"b down"});
}

TEST_F(ControlButtonTest, ZoomOnTouchDownGrowsThePressedButtonAndShrinksItBack) {
    for (bool zoom : {true, false}) {
        SCOPED_TRACE(zoom ? "zoom" : "no zoom");
        ControlButton* b = makeButton();
        EXPECT_TRUE(b->getZoomOnTouchDown());
        b->setZoomOnTouchDown(zoom);
        touches()->touchBegan(0, Vec2(300, 300));
        // Pumping for the full zoom duration lets the scaling finish, so the exact end value can
        // be compared instead of one from midway.
        pumpFor(kControlButtonZoomDuration);
        EXPECT_FLOAT_EQ(b->getScale(), zoom ? kControlButtonZoomScale : 1.f);
        touches()->touchEnded(0, Vec2(300, 300));
        pumpFor(kControlButtonZoomDuration);
        EXPECT_FLOAT_EQ(b->getScale(), 1.f);
        // Only the last entry is checked because events_ still holds the events of the first pass
        // during the second.
        EXPECT_EQ(events_.back(), "b up-in");
        b->removeFromParent();
    }
    // A button that leaves the scene while pressed is back to its size.
    ControlButton* b = makeButton();
    touches()->touchBegan(0, Vec2(300, 300));
    // A few frames give the zoom time to change the scale, so the reset checked below has
    // something to undo.
    pump(5);
    // The scene's reference goes away with removeFromParent, and b is still read afterwards, so
    // the test holds one of its own.
    RefPtr<ControlButton> keep(b);
    b->removeFromParent();
    EXPECT_FLOAT_EQ(b->getScale(), 1.f);
    EXPECT_FALSE(b->isPushed());
    // The release arrives after the button has left the scene. No expectation follows: the point
    // is that the late call comes through without trouble.
    touches()->touchEnded(0, Vec2(300, 300));
}

TEST_F(ControlButtonTest, EachStateShowsItsOwnTitleColourAndBackground) {
    ControlButton* b = makeButton();
    b->setZoomOnTouchDown(false);
    // Fetched before a highlighted background is registered, so this is the sprite the other
    // states are expected to fall back to.
    Scale9Sprite* normal = b->getBackgroundSprite();
    auto* pressed = Scale9Sprite::create();
    b->setBackgroundSpriteForState(pressed, ControlState::Highlighted);
    b->setTitleForState("Down", ControlState::Highlighted);
    b->setTitleColorForState(Color3B::red(), ControlState::Highlighted);
    // Selected gets a title but no colour or background of its own, and Disabled gets nothing.
    // Their rows therefore show the fallback: "On" in white on the normal background, and "OK" in
    // white on the normal background.
    b->setTitleForState("On", ControlState::Selected);
    auto* label = dynamic_cast<LabelTTF*>(b->getTitleLabel());
    // The label is dereferenced from here on, so a failed cast has to stop the test.
    ASSERT_NE(label, nullptr);

    const struct {
        const char* name;
        void (*enter)(ControlButton*);
        std::string title;
        Color3B color;
        bool pressedBackground;
    } states[] = {
        {"normal", [](ControlButton*) {}, "OK", Color3B::white(), false},
        {"highlighted", [](ControlButton* x) { x->setHighlighted(true); }, "Down", Color3B::red(), true},
        {"selected", [](ControlButton* x) { x->setSelected(true); }, "On", Color3B::white(), false},
        {"disabled", [](ControlButton* x) { x->setEnabled(false); }, "OK", Color3B::white(), false},
    };
    for (const auto& s : states) {
        SCOPED_TRACE(s.name);
        // All three switches are put back before each row, or the highlight set by the second row
        // would still be on when the third selects the button.
        b->setHighlighted(false);
        b->setSelected(false);
        b->setEnabled(true);
        s.enter(b);
        EXPECT_EQ(label->getString(), s.title);
        EXPECT_EQ(b->getCurrentTitle(), s.title);
        EXPECT_EQ(label->getColor(), s.color);
        EXPECT_EQ(b->getBackgroundSprite(), s.pressedBackground ? pressed : normal);
        // Both sprites are checked since a state change has to hide the old background as well as
        // show the new one.
        EXPECT_EQ(pressed->isVisible(), s.pressedBackground);
        EXPECT_EQ(normal->isVisible(), !s.pressedBackground);
    }
    // Pressing shows the highlighted look; releasing the normal one.
    b->setEnabled(true);
    b->setSelected(false);
    b->setHighlighted(false);
    touches()->touchBegan(0, Vec2(300, 300));
    EXPECT_EQ(label->getString(), "Down");
    touches()->touchEnded(0, Vec2(300, 300));
    EXPECT_EQ(label->getString(), "OK");
}

TEST_F(ControlButtonTest, ThePreferredSizeOrTheTitleDecidesTheSize) {
    auto* b = ControlButton::create("OK", "Arial", 20);  // title 20 x 24
    // Without a preferred size the content is the title plus a margin on both sides of each axis.
    EXPECT_EQ(b->getContentSize(),
              Size(20 + 2 * ControlButton::kDefaultHorizontalMargin, 24 + 2 * ControlButton::kDefaultVerticalMargin));
    b->setPreferredSize(Size(153, 62));
    EXPECT_EQ(b->getContentSize(), Size(153, 62));
    EXPECT_EQ(b->getBackgroundSprite()->getContentSize(), Size(153, 62));
    // The title sits at half the new size: 153 / 2 = 76.5 and 62 / 2 = 31.
    EXPECT_EQ(b->getTitleLabel()->getPosition(), Vec2(76.5f, 31));
    // A background added later takes the preferred size too.
    auto* later = Scale9Sprite::create();
    b->setBackgroundSpriteForState(later, ControlState::Disabled);
    EXPECT_EQ(later->getContentSize(), Size(153, 62));
    // An empty size withdraws the preference, and the title decides again: the width of 44 is the
    // 20 of the title plus two margins of 12.
    b->setPreferredSize(Size());
    EXPECT_TRUE(b->doesAdjustBackgroundImage());
    EXPECT_EQ(b->getContentSize().width, 44.f);

    // A non-text title is shown as it is.
    LogCapture logs;
    // A bare Node has no text to read, so the button displays it but logs a message and gives an
    // empty current title.
    Node* picture = Node::create();
    picture->setContentSize(Size(30, 30));
    auto* p = ControlButton::create(picture, Scale9Sprite::create());
    EXPECT_EQ(p->getTitleLabel(), picture);
    EXPECT_EQ(p->getCurrentTitle(), "");
    EXPECT_TRUE(logs.contains("ControlButton"));
}

TEST_F(ControlButtonTest, TheButtonAtTheLowerPriorityWinsAndSwallows) {
    ControlButton* a = makeButton("a");
    ControlButton* b = makeButton("b");
    EXPECT_EQ(a->getTouchPriority(), kControlDefaultTouchPriority);
    a->setZoomOnTouchDown(false);
    b->setZoomOnTouchDown(false);
    // Both buttons cover the same area, so priority alone picks the winner. The smaller number
    // goes first: b wins at -10, then a at -20. The loser logs nothing, because the winner
    // swallows the touch.
    b->setTouchPriority(-10);
    touches()->tap(Vec2(300, 300));
    EXPECT_EQ(events_, (std::vector<std::string>{"b down", "b up-in"}));
    events_.clear();
    a->setTouchPriority(-20);
    touches()->tap(Vec2(300, 300));
    EXPECT_EQ(events_, (std::vector<std::string>{"a down", "a up-in"}));
    // A hidden button takes no touch; the next one does.
    events_.clear();
    // a keeps its priority of -20, so b can only get this tap if hidden buttons are passed over.
    a->setVisible(false);
    touches()->tap(Vec2(300, 300));
    EXPECT_EQ(events_, (std::vector<std::string>{"b down", "b up-in"}));
}

// Receives events through a member function and keeps the raw values. Deriving from Ref lets an
// instance be given as the target, which is also the key for removing its handlers.
struct Owner : Ref {
    std::vector<ControlEvent> got;
    void onEvent(Ref*, ControlEvent e) { got.push_back(e); }
};

TEST_F(ControlButtonTest, HandlersAreRemovedByTargetAndEvent) {
    ControlButton* b = makeButton();
    Owner owner;
    b->addTargetWithActionForControlEvents(&owner, &Owner::onEvent,
                                           ControlEvent::TouchDown | ControlEvent::TouchUpInside);
    touches()->tap(Vec2(300, 300));
    EXPECT_EQ(owner.got, (std::vector<ControlEvent>{ControlEvent::TouchDown, ControlEvent::TouchUpInside}));
    // Removal works per event: the registration covered two events, loses TouchDown and goes on
    // delivering TouchUpInside.
    b->removeTargetWithActionForControlEvents(&owner, ControlEvent::TouchDown);
    owner.got.clear();
    events_.clear();
    touches()->tap(Vec2(300, 300));
    EXPECT_EQ(owner.got, (std::vector<ControlEvent>{ControlEvent::TouchUpInside}));
    EXPECT_EQ(events_.size(), 2u);  // the other registration is untouched
    // Events can also be sent from code with no touch at all. The owner never registered for
    // ValueChanged, so the fixture's handler is the one that records it.
    b->sendActionsForControlEvents(ControlEvent::ValueChanged);
    EXPECT_EQ(events_.back(), "b changed");
}

TEST_F(ControlButtonTest, AHandlerMayRemoveItsButton) {
    ControlButton* b = makeButton();
    // The button is removed while it is still sending its own event, so it has to stay alive until
    // that sending is over.
    b->addTargetWithActionForControlEvents(
        nullptr, [b](Ref*, ControlEvent) { b->removeFromParent(); }, ControlEvent::TouchUpInside);
    touches()->tap(Vec2(300, 300));
    pump(3);
    EXPECT_EQ(scene_->getChildrenCount(), 0u);
    // The list still has its two entries after this second tap, which shows that the removed
    // button no longer takes touches.
    touches()->tap(Vec2(300, 300));
    EXPECT_EQ(events_, (std::vector<std::string>{"b down", "b up-in"}));
}

}  // namespace
