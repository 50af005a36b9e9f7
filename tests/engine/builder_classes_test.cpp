// The builder loaders of the display nodes, labels and widgets: class
// properties read back through the getters, selectors of menu items and
// control buttons fired by taps, members of the right class, missing frames
// and bad values.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "builder_test_support.h"
#include "support/CaseNames.h"

using namespace engine;

namespace {

// Base fixture for every suite below. It adds the frames of one sprite sheet to the base set-up
// and offers two ways to build a node tree: load() for a fixture file and loadInline() for a node
// written in the test itself.
class BuilderClassesTest : public buildertest::BuilderTest {
protected:
    // A failed ASSERT here is fatal, and gtest then skips the test body. No case therefore runs
    // without the sheet, where a missing frame would look like a loader error.
    void SetUp() override {
        BuilderTest::SetUp();
        ASSERT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile("Uncompressed/sample_common.plist"));
    }

    // Builds a tree from the JSON object of a single node. The text is pasted unchanged as the
    // root of a version 1 document, so it must be one complete object with its own braces. The
    // document is named "inline" and laid out against 1136 by 640. Without an owner nothing is
    // there to take selectors or members. Callers must check the result for null.
    Node* loadInline(const std::string& node, Ref* owner = nullptr) {
        reader_ = BuilderReader::create();
        return reader_->readNodeGraphFromString(R"({"version": 1, "root": )" + node + "}", "inline", owner,
                                                Size(1136, 640));
    }
};

// Finds a node by name and casts it to T. The result is null both when the name is absent and when
// the node is of another class, since a dynamic_cast of null gives null. The failure is recorded
// but not fatal, because ASSERT cannot be used in a function that returns a value, so the caller
// must test the pointer before using it.
template <class T>
T* as(Node* root, const char* name) {
    auto* node = dynamic_cast<T*>(findByName(root, name));
    EXPECT_NE(node, nullptr) << name;
    return node;
}

// The frame name of an image node. A null image or one that is no Sprite yields "(no sprite)", so
// a comparison fails with a readable text instead of dereferencing null.
std::string frameOf(Node* image) {
    auto* sprite = dynamic_cast<Sprite*>(image);
    return sprite ? sprite->getFrameName() : "(no sprite)";
}

// ---- class properties ----

struct ClassCase {
    const char* node;  // its name in classes.ccbi
    // Takes the root of the loaded file, finds its own node and compares the values. An ASSERT or
    // a return inside it leaves only this function, not the test that calls it.
    std::function<void(Node* root)> check;
};

class BuilderClassPropertiesTest : public BuilderClassesTest, public ::testing::WithParamInterface<ClassCase> {};

// Each case loads the whole fixture afresh and then looks at its own node. One unknown or invalid
// property anywhere in the file therefore fails every case through the log check, not just the
// case of the node that has it.
TEST_P(BuilderClassPropertiesTest, ReadBackThroughTheGetters) {
    // Must exist before load(), as the messages to be checked are written while the file is read.
    LogCapture logs;
    Node* root = load("ccbi/classes");
    ASSERT_NE(root, nullptr);
    // Every property of the fixture is known to its class chain and valid.
    EXPECT_FALSE(logs.contains("builder:")) << logs.joined();
    GetParam().check(root);
}

// One row per node of the fixture. The checks return early once as() has reported a missing node,
// so a renamed node gives one failure and no crash. The expected numbers mirror the fixture file
// and have to be changed together with it.
const ClassCase kClassCases[] = {
    {"sprite",
     [](Node* root) {
         auto* s = as<Sprite>(root, "sprite");
         if (!s) return;
         EXPECT_EQ(s->getFrameName(), "icon_star.png");
         // The flag has to arrive with the frame, as the sheet holds this picture turned. The size
         // below must still be that of the upright, untrimmed picture.
         EXPECT_TRUE(s->isTextureRectRotated());
         EXPECT_EQ(s->getContentSize(), Size(16, 16));  // the untrimmed size
         EXPECT_TRUE(s->isFlipX());
         EXPECT_TRUE(s->isFlipY());
         EXPECT_EQ(s->getBlendFunc(), (BlendFunc{1, 1}));
         EXPECT_EQ(s->getOpacity(), 128);
         EXPECT_EQ(s->getColor(), Color3B(10, 20, 30));
     }},
    {"spriteFile",
     [](Node* root) {
         auto* s = as<Sprite>(root, "spriteFile");
         if (!s) return;
         EXPECT_EQ(s->getFileName(), "Uncompressed/sample_common.png");
         ASSERT_NE(s->getTexture(), nullptr);
         EXPECT_EQ(s->getContentSize(), s->getTexture()->getContentSize());
         // The anchor given before the file stays.
         EXPECT_EQ(s->getAnchorPoint(), Vec2(0, 1));
     }},
    {"nine",
     [](Node* root) {
         auto* s = as<Scale9Sprite>(root, "nine");
         if (!s) return;
         EXPECT_EQ(s->getFrameName(), "frame_panel.png");
         EXPECT_EQ(s->getOriginalSize(), Size(30, 16));
         // A preferred size given before the frame stays.
         EXPECT_EQ(s->getPreferredSize(), Size(120, 40));
         // The insets are a rectangle inside the 30 by 16 picture. They leave a border of 4 on
         // each side: 30 - 4 - 22 = 4 across and 16 - 4 - 8 = 4 upwards.
         EXPECT_EQ(s->getCapInsets(), Rect(4, 4, 22, 8));
     }},
    {"nineNatural",
     [](Node* root) {
         auto* s = as<Scale9Sprite>(root, "nineNatural");
         if (s) {
             EXPECT_EQ(s->getPreferredSize(), Size(30, 16));  // the picture's size
         }
     }},
    {"bar",
     [](Node* root) {
         auto* t = as<ProgressTimer>(root, "bar");
         if (!t) return;
         EXPECT_EQ(t->getType(), ProgressTimerType::Bar);
         EXPECT_EQ(t->getPercentage(), 40.f);
         EXPECT_EQ(t->getMidpoint(), Vec2(0, 0));
         // A rate of 1 across and 0 upwards lets the bar grow in width only, starting from the
         // midpoint at x 0 before the direction is reversed.
         EXPECT_EQ(t->getBarChangeRate(), Vec2(1, 0));
         EXPECT_TRUE(t->isReverseDirection());
         ASSERT_NE(t->getSprite(), nullptr);
         EXPECT_EQ(t->getSprite()->getFrameName(), "btn_normal.png");
         // The timer takes the size of its sprite; the menu item below, showing the same frame,
         // has the same 32 by 16.
         EXPECT_EQ(t->getContentSize(), Size(32, 16));
     }},
    {"clip",
     [](Node* root) {
         auto* c = as<ClippingNode>(root, "clip");
         if (!c) return;
         EXPECT_EQ(c->getAlphaThreshold(), 0.5f);
         EXPECT_TRUE(c->isInverted());
         auto* stencil = dynamic_cast<DrawNode*>(c->getStencil());
         ASSERT_NE(stencil, nullptr);
         // Fatal, because front() on an empty vector is undefined.
         ASSERT_EQ(stencil->getShapes().size(), 1u);
         const DrawShape& shape = stencil->getShapes().front();
         EXPECT_EQ(shape.kind, DrawShape::Kind::Polygon);
         // The stencil rectangle arrives as its four corners, starting at the origin and going
         // round by way of (100, 0). Vectors compare element by element, so another starting
         // corner or the other direction would fail even though the shape is the same.
         EXPECT_EQ(shape.points, (std::vector<Vec2>{Vec2(0, 0), Vec2(100, 0), Vec2(100, 50), Vec2(0, 50)}));
     }},
    {"clipFrame",
     [](Node* root) {
         auto* c = as<ClippingNode>(root, "clipFrame");
         if (!c) return;
         EXPECT_EQ(frameOf(c->getStencil()), "btn_normal.png");
         // This value and the next differ from those of the "clip" case, so a loader that ignored
         // the file and used fixed values would fail one of the two cases.
         EXPECT_EQ(c->getAlphaThreshold(), 1.f);
         EXPECT_FALSE(c->isInverted());
     }},
    {"draw",
     [](Node* root) {
         auto* d = as<DrawNode>(root, "draw");
         if (d) {
             EXPECT_EQ(d->getBlendFunc(), (BlendFunc{770, 771}));
         }
     }},
    {"ttf",
     [](Node* root) {
         auto* l = as<LabelTTF>(root, "ttf");
         if (!l) return;
         EXPECT_EQ(l->getString(), "Hello world");
         EXPECT_EQ(l->getFontName(), "FZDaHei-B02S");
         EXPECT_EQ(l->getFontSize(), 20.f);
         EXPECT_EQ(l->getDimensions(), Size(100, 0));
         EXPECT_EQ(l->getHorizontalAlignment(), TextAlignment::Right);
         EXPECT_EQ(l->getVerticalAlignment(), VerticalTextAlignment::Bottom);
         // 11 characters of 10 points wrap at 100 points.
         EXPECT_EQ(l->getLineCount(), 2u);
     }},
    {"bmf",
     [](Node* root) {
         auto* l = as<LabelBMFont>(root, "bmf");
         if (!l) return;
         EXPECT_EQ(l->getString(), "123");
         EXPECT_EQ(l->getFntFile(), "FNT/num_zhu_ye_bai_01.fnt");
         EXPECT_EQ(l->getLineHeight(), 24.f);  // read from the font file
         EXPECT_EQ(l->getWidth(), 80.f);
         EXPECT_EQ(l->getAlignment(), TextAlignment::Center);
     }},
    {"menu",
     [](Node* root) {
         auto* m = as<Menu>(root, "menu");
         auto* item = as<MenuItemImage>(root, "item");
         // Both lookups come before this test so that a missing menu and a missing item are
         // reported in the same run.
         if (!m || !item) return;
         EXPECT_FALSE(m->isEnabled());
         EXPECT_EQ(m->getTouchPriority(), -200);
         EXPECT_EQ(m->getPosition(), Vec2(0, 0));  // not the window's centre
         EXPECT_EQ(item->getParent(), m);
         EXPECT_FALSE(item->isEnabled());
         EXPECT_EQ(frameOf(item->getNormalImage()), "btn_normal.png");
         EXPECT_EQ(frameOf(item->getSelectedImage()), "btn_selected.png");
         EXPECT_EQ(frameOf(item->getDisabledImage()), "frame_panel.png");
         // The item is disabled, so exactly this image may show and the normal one must be hidden.
         // Reading the frames alone would not reveal two images drawn on top of each other.
         EXPECT_TRUE(item->getDisabledImage()->isVisible());
         EXPECT_FALSE(item->getNormalImage()->isVisible());
         EXPECT_EQ(item->getContentSize(), Size(32, 16));
     }},
    {"button",
     [](Node* root) {
         auto* b = as<ControlButton>(root, "button");
         if (!b) return;
         EXPECT_EQ(b->getTitleForState(ControlState::Normal), "Go");
         EXPECT_EQ(b->getTitleForState(ControlState::Highlighted), "Going");
         EXPECT_EQ(b->getTitleColorForState(ControlState::Normal), Color3B(1, 2, 3));
         EXPECT_EQ(b->getTitleColorForState(ControlState::Disabled), Color3B(4, 5, 6));
         auto* title = dynamic_cast<LabelTTF*>(b->getTitleLabel());
         ASSERT_NE(title, nullptr);
         EXPECT_EQ(title->getFontName(), "Arial-BoldMT");
         EXPECT_EQ(title->getFontSize(), 26.f);
         EXPECT_EQ(b->getBackgroundSpriteForState(ControlState::Normal)->getFrameName(), "btn_normal.png");
         EXPECT_EQ(b->getBackgroundSpriteForState(ControlState::Highlighted)->getFrameName(), "btn_selected.png");
         // The size given in the file wins over the picture: the background frame is 32 by 16, yet
         // both the preferred and the content size are 150 by 60.
         EXPECT_EQ(b->getPreferredSize(), Size(150, 60));
         EXPECT_EQ(b->getContentSize(), Size(150, 60));
         EXPECT_FALSE(b->getZoomOnTouchDown());
         EXPECT_EQ(b->getTouchPriority(), -130);
         // Disabled: the disabled colour over the normal title and background.
         EXPECT_FALSE(b->isEnabled());
         EXPECT_EQ(b->getCurrentTitle(), "Go");
         EXPECT_EQ(title->getColor(), Color3B(4, 5, 6));
         EXPECT_EQ(b->getBackgroundSprite()->getFrameName(), "btn_normal.png");
     }},
    {"scroll",
     [](Node* root) {
         auto* v = as<ScrollView>(root, "scroll");
         Node* row = findByName(root, "row");
         if (!v || !row) return;
         EXPECT_EQ(v->getViewSize(), Size(300, 200));
         EXPECT_EQ(v->getDirection(), ScrollViewDirection::Vertical);
         EXPECT_EQ(v->getContentSize(), Size(300, 900));
         EXPECT_FALSE(v->isBounceable());
         EXPECT_EQ(v->getTouchPriority(), -5);
         // The file's children are the content, placed against its size.
         EXPECT_EQ(row->getParent(), v->getContainer());
         // 450 is half of the content height of 900. Placing the row against the view, which is
         // 200 high, would have given 100.
         EXPECT_EQ(row->getPosition(), Vec2(0, 450));
     }},
    {"edit",
     [](Node* root) {
         auto* e = as<EditBox>(root, "edit");
         if (!e) return;
         EXPECT_EQ(e->getPreferredSize(), Size(240, 50));
         EXPECT_EQ(e->getText(), "abc");
         EXPECT_EQ(e->getPlaceHolder(), "name");
         EXPECT_EQ(e->getMaxLength(), 8);
         EXPECT_EQ(e->getInputMode(), EditBoxInputMode::Numeric);
         EXPECT_EQ(e->getInputFlag(), EditBoxInputFlag::Password);
         EXPECT_EQ(e->getReturnType(), KeyboardReturnType::Done);
         // The password flag changes only what is shown: three characters become three stars,
         // while getText() still returns "abc".
         EXPECT_EQ(e->getDisplayedText(), "***");
         LabelTTF* text = e->getTextLabel();
         ASSERT_NE(text, nullptr);
         EXPECT_EQ(text->getFontName(), "Arial");
         EXPECT_EQ(text->getFontSize(), 18.f);
         EXPECT_EQ(text->getColor(), Color3B(9, 8, 7));
         // Halfway is 25, from the preferred height of 50. The x comes from the class constant, so
         // a change of the padding needs no change here.
         EXPECT_EQ(text->getPosition(), Vec2(EditBox::kTextPadding, 25));  // halfway up the box
     }},
};

// The member pointer tells caseNames which field to name the cases by. gtest refuses duplicate
// names within a suite, so each row needs its own node.
INSTANTIATE_TEST_SUITE_P(Classes, BuilderClassPropertiesTest, ::testing::ValuesIn(kClassCases),
                         testsupport::caseNames(&ClassCase::node));

// ---- selectors, tapped ----

class TapOwner : public Ref, public BuilderSelectorResolver {
public:
    // Answers each selector it is asked for with a callback that records the name and the sender,
    // so tests can compare what fired. The name is captured by value, as the reference is gone by
    // the time of a tap. The owner is captured as a bare pointer and must outlive the nodes that
    // hold the callback.
    BuilderCallback onResolveBuilderSelector(const std::string& selectorName, Node*) override {
        return [this, selectorName](Ref* sender) {
            // A sender that is null or no Node is recorded as "?", which makes the comparison fail
            // without a crash.
            auto* n = dynamic_cast<Node*>(sender);
            fired.push_back(selectorName + " from " + (n ? n->getName() : "?"));
        };
    }
    // In the order of firing. Tests clear it before a tap, as it otherwise keeps growing.
    std::vector<std::string> fired;
};

// Runs from the loaded file to the callback: the owner supplies the callbacks during load, real
// taps go through the touch dispatcher, and the owner's list shows which selector fired and from
// which node.
TEST_F(BuilderClassesTest, TappedMenuItemsAndButtonsCallTheOwner) {
    RefPtr<TapOwner> owner = make<TapOwner>();
    LogCapture logs;
    Node* root = load("ccbi/buttons", owner);
    ASSERT_NE(root, nullptr);
    runScene()->addChild(root);
    pump(1);
    // The unknown event is dropped on its own. The button stays bound through the rest of its
    // entry, as the tap at (700, 100) below shows.
    EXPECT_TRUE(logs.contains("buttons.ccbi: ControlButton 'down': unknown control event 'pressed' ignored"));
    // With no known event left there is nothing to bind to, so the selector is reported and
    // dropped while the file still loads.
    EXPECT_TRUE(logs.contains("ControlButton 'deaf': selector 'onDeaf' names no known control event; not bound"));

    struct Tap {
        Vec2 point;
        // The complete expected list. A selector that fires twice fails as surely as one that does
        // not fire, and an empty list means the tap must reach no callback.
        std::vector<std::string> fired;
    };
    const Tap taps[] = {
        {Vec2(100, 100), {"onPlay from play"}},
        {Vec2(300, 100), {}},  // a disabled item
        {Vec2(500, 100), {"onGo from go"}},
        {Vec2(700, 100), {"onDown from down"}},
        {Vec2(900, 100), {"onPlain from plain"}},  // no events named: a tap
        {Vec2(500, 300), {}},
        {Vec2(100, 300), {}},  // nothing there
    };
    for (const Tap& tap : taps) {
        // Cleared for each tap, or the entries of the earlier taps would be compared as well.
        owner->fired.clear();
        director()->getTouchDispatcher()->tap(tap.point);
        pump(1);
        // Not fatal, so the remaining points are still tried; the message names the point that
        // failed.
        EXPECT_EQ(owner->fired, tap.fired) << tap.point.x << "," << tap.point.y;
    }

    // A control's registration carries the owner, so the owner can drop it.
    auto* go = as<ControlButton>(root, "go");
    ASSERT_NE(go, nullptr);
    // The owner is the key for the removal, as a std::function cannot be compared with another.
    // The same point fired "onGo from go" in the table above, so the silence afterwards is the
    // effect of this call.
    go->removeTargetWithActionForControlEvents(owner, ControlEvent::TouchUpInside);
    owner->fired.clear();
    director()->getTouchDispatcher()->tap(Vec2(500, 100));
    EXPECT_TRUE(owner->fired.empty());
}

TEST_F(BuilderClassesTest, SampleLayoutStartButtonCallsOnStart) {
    RefPtr<TapOwner> owner = make<TapOwner>();
    Node* root = load("ccbi/Sample", owner);
    ASSERT_NE(root, nullptr);
    runScene()->addChild(root);
    pumpFor(0.7f);  // past the intro
    auto* emblem = as<Sprite>(root, "emblem");
    auto* title = as<LabelTTF>(root, "title");
    auto* start = as<ControlButton>(root, "start");
    // The lookups have already reported which one is missing; this stops the test before any of
    // the three is dereferenced.
    ASSERT_TRUE(emblem && title && start);
    EXPECT_EQ(emblem->getFrameName(), "btn_normal.png");
    EXPECT_EQ(emblem->getContentSize(), Size(32, 16));
    EXPECT_EQ(title->getString(), "Hollin");
    // The middle of the button in its own coordinates, turned into a world point because that is
    // what tap() is given. The test thus keeps hitting the button when the layout moves it.
    Vec2 centre =
        start->convertToWorldSpace(Vec2(start->getContentSize().width / 2, start->getContentSize().height / 2));
    director()->getTouchDispatcher()->tap(centre);
    // No frame is pumped between the tap and this check, so the callback has to run within the tap
    // itself.
    EXPECT_EQ(owner->fired, std::vector<std::string>{"onStart from start"});
}

// ---- members and timelines ----

class HudOwner : public Ref, public BuilderMemberAssigner {
public:
    // Offers each member name of the file to one line per field, pairing the name with the class
    // the field expects. The test below relies on a node of the wrong class leaving its field null
    // and logging a message.
    bool onAssignBuilderMember(const std::string& memberName, Node* node) override {
        ENGINE_BUILDER_MEMBER(memberName, node, "m_deckNode", Node, deck);
        ENGINE_BUILDER_MEMBER(memberName, node, "m_strategyButton", Sprite, strategyButton);
        ENGINE_BUILDER_MEMBER(memberName, node, "m_strategyLabel", LabelBMFont, strategyLabel);
        ENGINE_BUILDER_MEMBER(memberName, node, "m_battleDialog", LabelTTF, dialog);
        ENGINE_BUILDER_MEMBER(memberName, node, "m_leftCover", LayerColor, cover);
        ENGINE_BUILDER_MEMBER(memberName, node, "m_startButton", ControlButton, start);
        ENGINE_BUILDER_MEMBER(memberName, node, "m_list", ScrollView, list);
        // The file has a TTF label where a bitmap label is expected.
        ENGINE_BUILDER_MEMBER(memberName, node, "m_waveLabel", LabelBMFont, wave);
        // Reached by a name that none of the lines above takes, and tells the reader that the
        // owner did not assign it.
        return false;
    }
    RefPtr<Node> deck;
    RefPtr<Sprite> strategyButton;
    RefPtr<LabelBMFont> strategyLabel;
    RefPtr<LabelTTF> dialog;
    RefPtr<LayerColor> cover;
    RefPtr<ControlButton> start;
    RefPtr<ScrollView> list;
    // Starts with a label on purpose. The test expects null after loading, which can then only
    // come from the mismatch clearing the field and not from it never having been set.
    RefPtr<LabelBMFont> wave = LabelBMFont::create();
};

// First compares each assigned field with the node found by name, then plays a timeline and reads
// the animated values through those same fields, which proves the fields point at the nodes the
// timeline moves.
TEST_F(BuilderClassesTest, MembersOfEachClassAreTakenAndTheirPropertiesAnimate) {
    RefPtr<HudOwner> owner = make<HudOwner>();
    LogCapture logs;
    Node* root = load("ccbi/members", owner);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(owner->deck.get(), findByName(root, "deck"));
    EXPECT_EQ(owner->strategyButton.get(), findByName(root, "strategy"));
    EXPECT_EQ(owner->strategyLabel.get(), findByName(root, "strategyLabel"));
    EXPECT_EQ(owner->dialog.get(), findByName(root, "dialog"));
    EXPECT_EQ(owner->cover.get(), findByName(root, "cover"));
    EXPECT_EQ(owner->start.get(), findByName(root, "start"));
    EXPECT_EQ(owner->list.get(), findByName(root, "list"));
    EXPECT_EQ(owner->wave.get(), nullptr);
    EXPECT_TRUE(logs.contains("builder member m_waveLabel is not of the expected class function:"));

    runScene()->addChild(root);
    // The animation manager is fetched from the root node, and the sequence is started by its name
    // once the tree is in the running scene.
    ASSERT_TRUE(BuilderAnimationManager::fromNode(root)->runAnimationsForSequenceNamed("StrategyLine"));
    pumpFor(0.6f, 0.1f);
    ASSERT_TRUE(owner->strategyButton && owner->strategyLabel);
    // Opacity is a whole number computed from a moving fraction of time, so one step of rounding
    // either way is allowed.
    EXPECT_NEAR(owner->strategyButton->getOpacity(), 135, 1);
    EXPECT_EQ(owner->strategyLabel->getColor(), Color3B(120, 60, 30));
    EXPECT_FALSE(owner->strategyLabel->isVisible());
}

// ---- missing frames ----

struct MissingFrameCase {
    // The JSON of a node whose frame property names a picture that does not exist. It becomes the
    // root, so shownSize receives that very node.
    const char* node;
    // The size of what shows the missing frame.
    std::function<Size(Node* root)> shownSize;
};

class BuilderMissingFrameTest : public BuilderClassesTest, public ::testing::WithParamInterface<MissingFrameCase> {};

// A missing frame must not stop the load: the node is built, the log names the frame, and a square
// blank takes its place. The side is read from the cache's constant, so the blank can change size
// without touching the cases.
TEST_P(BuilderMissingFrameTest, ShowsTheBlankFrameAndLogs) {
    LogCapture logs;
    Node* root = loadInline(GetParam().node);
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(logs.contains("frame \"no_such_frame.png\" not found, using a blank frame")) << logs.joined();
    const float blank = SpriteFrameCache::kBlankFrameSize;
    EXPECT_EQ(GetParam().shownSize(root), Size(blank, blank));
}

// The first three classes show the blank at its own size, so their content size is enough. The
// button is measured through the original size of its background, which does not depend on how far
// the background is stretched for the button.
INSTANTIATE_TEST_SUITE_P(
    Classes, BuilderMissingFrameTest,
    ::testing::Values(
        MissingFrameCase{R"({"class": "Sprite", "properties": {"frame": "no_such_frame.png"}})",
                         [](Node* root) {
                             // The sprite keeps the name that was asked for, not one of the blank.
                             EXPECT_EQ(dynamic_cast<Sprite*>(root)->getFrameName(), "no_such_frame.png");
                             return root->getContentSize();
                         }},
        MissingFrameCase{R"({"class": "Scale9Sprite", "properties": {"frame": "no_such_frame.png"}})",
                         [](Node* root) { return root->getContentSize(); }},
        MissingFrameCase{R"({"class": "MenuItemImage", "properties": {"normalFrame": "no_such_frame.png"}})",
                         [](Node* root) { return root->getContentSize(); }},
        MissingFrameCase{
            R"({"class": "ControlButton", "properties": {"normalBackground": "no_such_frame.png"}})",
            [](Node* root) { return dynamic_cast<ControlButton*>(root)->getBackgroundSprite()->getOriginalSize(); }}),
    testsupport::caseNames(&MissingFrameCase::node));

// ---- bad values ----

struct BadValueCase {
    // Names the case. A separate field is needed because several rows use the same class.
    const char* label;
    const char* node;
    // The part of the message that must appear. It names the property and what it expects, so
    // rewording a loader message means changing the row too.
    const char* logged;
    // Checks that the property kept its value from before.
    std::function<void(Node* root)> unchanged;
};

class BuilderBadValueTest : public BuilderClassesTest, public ::testing::WithParamInterface<BadValueCase> {};

// One bad property must cost only itself: it is logged, the node is still created, and the
// property stays as it was.
TEST_P(BuilderBadValueTest, IsLoggedAndSkipped) {
    const BadValueCase& c = GetParam();
    LogCapture logs;
    Node* root = loadInline(c.node);
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(logs.contains(c.logged)) << logs.joined();
    // The rest of the node is still built.
    EXPECT_EQ(root->getTag(), 5);
    c.unchanged(root);
}

// Wraps a check on a concrete class as the check on a plain Node that the case table stores. T
// cannot be deduced from a lambda, so callers write it out, as in expect<Sprite>. The inner check
// is copied into the result and is skipped when the root is of another class.
template <class T>
std::function<void(Node*)> expect(std::function<void(T*)> check) {
    return [check](Node* root) {
        T* typed = dynamic_cast<T*>(root);
        ASSERT_NE(typed, nullptr);
        check(typed);
    };
}

// Each node is freshly built, so the value kept from before is the default of its class. The rows
// cover a wrong type (0 is not taken for false), an unknown word, a number out of range, and an
// array that is too short. The last row uses a property that LabelTTF has but LabelBMFont does
// not; its check is empty, as only the class and the log matter.
INSTANTIATE_TEST_SUITE_P(
    Classes, BuilderBadValueTest,
    ::testing::Values(
        BadValueCase{"flip", R"({"class": "Sprite", "tag": 5, "properties": {"flipX": "yes", "zOrder": 3}})",
                     "'flipX' expects true or false", expect<Sprite>([](Sprite* s) {
                         EXPECT_FALSE(s->isFlipX());
                         // The valid zOrder in the same property list still gets through, so one
                         // bad entry does not end the reading of the others.
                         EXPECT_EQ(s->getZOrder(), 3);
                     })},
        BadValueCase{"frameNumber", R"({"class": "Sprite", "tag": 5, "properties": {"frame": 5}})",
                     "'frame' expects a text", expect<Sprite>([](Sprite* s) { EXPECT_EQ(s->getFrameName(), ""); })},
        BadValueCase{"emptyFile", R"({"class": "Sprite", "tag": 5, "properties": {"file": ""}})",
                     "'file' expects a file name",
                     expect<Sprite>([](Sprite* s) { EXPECT_EQ(s->getTexture(), nullptr); })},
        BadValueCase{"blend", R"({"class": "Sprite", "tag": 5, "properties": {"blendFunc": "add"}})",
                     "'blendFunc' expects [source factor, destination factor]", expect<Sprite>([](Sprite* s) {
                         // The sprite's default. A plain word is not accepted in place of the pair
                         // of factors.
                         EXPECT_EQ(s->getBlendFunc(), (BlendFunc{blend::ONE, blend::ONE_MINUS_SRC_ALPHA}));
                     })},
        BadValueCase{"insets", R"({"class": "Scale9Sprite", "tag": 5, "properties": {"capInsets": [0, 0, -1, 2]}})",
                     "'capInsets' expects [x, y, width, height] without negative sizes",
                     expect<Scale9Sprite>([](Scale9Sprite* s) { EXPECT_EQ(s->getCapInsets(), Rect()); })},
        BadValueCase{"alignment", R"({"class": "LabelTTF", "tag": 5, "properties": {"horizontalAlignment": "middle"}})",
                     R"('horizontalAlignment' expects "left", "center" or "right")", expect<LabelTTF>([](LabelTTF* l) {
                         EXPECT_EQ(l->getHorizontalAlignment(), TextAlignment::Center);
                     })},
        BadValueCase{"fontSize", R"({"class": "LabelTTF", "tag": 5, "properties": {"fontSize": -3}})",
                     "'fontSize' expects a size above 0",
                     expect<LabelTTF>([](LabelTTF* l) { EXPECT_EQ(l->getFontSize(), 12.f); })},
        BadValueCase{"bmWidth", R"({"class": "LabelBMFont", "tag": 5, "properties": {"width": -1}})",
                     "'width' expects a width of 0 or more",
                     expect<LabelBMFont>([](LabelBMFont* l) { EXPECT_EQ(l->getWidth(), 0.f); })},
        BadValueCase{"timerType", R"({"class": "ProgressTimer", "tag": 5, "properties": {"type": "pie"}})",
                     R"('type' expects "radial" or "bar")", expect<ProgressTimer>([](ProgressTimer* t) {
                         EXPECT_EQ(t->getType(), ProgressTimerType::Radial);
                     })},
        BadValueCase{"percentage", R"({"class": "ProgressTimer", "tag": 5, "properties": {"percentage": "half"}})",
                     "'percentage' expects a number",
                     expect<ProgressTimer>([](ProgressTimer* t) { EXPECT_EQ(t->getPercentage(), 0.f); })},
        BadValueCase{"menuEnabled", R"({"class": "Menu", "tag": 5, "properties": {"enabled": 0}})",
                     "'enabled' expects true or false", expect<Menu>([](Menu* m) { EXPECT_TRUE(m->isEnabled()); })},
        BadValueCase{"titleColor", R"({"class": "ControlButton", "tag": 5, "properties": {"titleColor": [300, 0, 0]}})",
                     "'titleColor' expects [r, g, b]", expect<ControlButton>([](ControlButton* b) {
                         // 300 lies above the 255 that a colour channel can hold. Squeezed into a
                         // byte it would become 44, so the whole colour is refused and the title
                         // stays white.
                         EXPECT_EQ(b->getTitleColorForState(ControlState::Normal), Color3B::white());
                     })},
        BadValueCase{"direction", R"({"class": "ScrollView", "tag": 5, "properties": {"direction": "diagonal"}})",
                     R"('direction' expects "horizontal", "vertical" or "both")", expect<ScrollView>([](ScrollView* v) {
                         EXPECT_EQ(v->getDirection(), ScrollViewDirection::Both);
                     })},
        BadValueCase{"inputMode", R"({"class": "EditBox", "tag": 5, "properties": {"inputMode": "hex"}})",
                     "'inputMode' expects \"any\"",
                     expect<EditBox>([](EditBox* e) { EXPECT_EQ(e->getInputMode(), EditBoxInputMode::Any); })},
        BadValueCase{"stencil", R"({"class": "ClippingNode", "tag": 5, "properties": {"stencilRect": [0, 0, 1]}})",
                     "'stencilRect' expects [x, y, width, height]",
                     expect<ClippingNode>([](ClippingNode* c) { EXPECT_EQ(c->getStencil(), nullptr); })},
        BadValueCase{"otherClass", R"({"class": "LabelBMFont", "tag": 5, "properties": {"fontSize": 3}})",
                     "LabelBMFont at root: unknown property 'fontSize' ignored",
                     expect<LabelBMFont>([](LabelBMFont*) {})}),
    testsupport::caseNames(&BadValueCase::label));

}  // namespace
