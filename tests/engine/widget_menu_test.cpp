// Menus: which item a touch hits, selection while pressed, activation,
// priorities between menus, layout and fading.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/EngineFixture.h"

using namespace engine;

namespace {

// A plain node of a given size standing for a picture.
Node* image(float w, float h, const std::string& name) {
    // A NodeRGBA has an opacity of its own, which the fading test reads by casting an item's image
    // to RGBAProtocol.
    Node* n = NodeRGBA::create();
    n->setContentSize(Size(w, h));
    n->setName(name);
    return n;
}

class MenuTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        // The inherited SetUp has to be called explicitly; MenuHitTest does the same one level
        // down, because it needs scene_ to be set before it adds its menu.
        EngineTest::SetUp();
        scene_ = runScene();
    }
    TouchDispatcher* touches() { return director()->getTouchDispatcher(); }

    // An item that appends its name to log_ when activated.
    MenuItemSprite* item(const std::string& name, float w = 100, float h = 40) {
        // The callback keeps its own copy of the name, as it runs long after item() has returned.
        auto* it =
            MenuItemSprite::create(image(w, h, name + ".normal"), image(w, h, name + ".selected"),
                                   image(w, h, name + ".disabled"), [this, name](Ref*) { log_.push_back(name); });
        // Naming the node as well lets a test find the item again through getChildByName.
        it->setName(name);
        return it;
    }

    Scene* scene_ = nullptr;
    std::vector<std::string> log_;
};

// A menu at the window centre (568, 320) with items "a" over x 443..543 and
// "b" over x 593..693 (padding 50), both over y 300..340.
class MenuHitTest : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        a_ = item("a");
        b_ = item("b");
        menu_ = Menu::create(a_, b_);
        menu_->alignItemsHorizontallyWithPadding(50);
        scene_->addChild(menu_);
    }
    MenuItemSprite *a_ = nullptr, *b_ = nullptr;
    Menu* menu_ = nullptr;
};

TEST_F(MenuHitTest, LayoutWithPaddingCentresTheRowOnTheMenu) {
    // The row is 100 + 50 + 100 = 250 wide and starts at -125 from the menu's origin, which puts
    // the item centres at -75 and 75.
    EXPECT_EQ(a_->getPosition(), Vec2(-75, 0));
    EXPECT_EQ(b_->getPosition(), Vec2(75, 0));
    menu_->alignItemsVerticallyWithPadding(10);
    // The column is 40 + 10 + 40 = 90 high and starts at 45, so the centres are at 25 and -25,
    // with the first item on top.
    EXPECT_EQ(a_->getPosition(), Vec2(0, 25));
    EXPECT_EQ(b_->getPosition(), Vec2(0, -25));
}

// One touch played from start to end, together with the name of the item expected to run.
struct TouchPath {
    const char* name;
    Vec2 began;
    std::vector<Vec2> moves;
    Vec2 ended;
    std::string activated;  // "" when nothing runs
};

TEST_F(MenuHitTest, TheItemUnderTheFingerWhenTheTouchEndsIsActivated) {
    // The touch must begin on an item for the menu to take it; after that the choice follows the
    // finger, so sliding from a to b runs b. Edges count as inside: (693, 340) hits b, while y 341
    // is already above the row. Starting outside and ending on a runs nothing.
    const TouchPath cases[] = {
        {"tap on a", {500, 320}, {}, {500, 320}, "a"},
        {"tap on b's far corner", {693, 340}, {}, {693, 340}, "b"},
        {"tap in the gap", {568, 320}, {}, {568, 320}, ""},
        {"tap above the row", {500, 341}, {}, {500, 341}, ""},
        {"slide from a to b", {500, 320}, {{550, 320}, {650, 320}}, {650, 320}, "b"},
        {"slide off a and release outside", {500, 320}, {{500, 400}}, {500, 400}, ""},
        {"slide off a and back", {500, 320}, {{500, 400}, {510, 330}}, {510, 330}, "a"},
        {"begin outside, end on a", {500, 400}, {{500, 320}}, {500, 320}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        log_.clear();
        touches()->touchBegan(0, c.began);
        for (const Vec2& m : c.moves) touches()->touchMoved(0, m);
        touches()->touchEnded(0, c.ended);
        // The first entry is compared with the expected name, and the size check below catches an
        // item that runs twice or two items that both run.
        std::string got = log_.empty() ? "" : log_[0];
        EXPECT_EQ(got, c.activated);
        EXPECT_LE(log_.size(), 1u);
        // Neither item may stay selected after the release, whether or not one of them ran.
        EXPECT_FALSE(a_->isSelected());
        EXPECT_FALSE(b_->isSelected());
    }
}

TEST_F(MenuHitTest, DisabledOrHiddenItemsAndMenusTakeNoTouch) {
    struct Case {
        const char* name;
        void (*change)(Menu*, MenuItem*);
    } cases[] = {
        {"item disabled", [](Menu*, MenuItem* a) { a->setEnabled(false); }},
        {"item hidden", [](Menu*, MenuItem* a) { a->setVisible(false); }},
        {"menu disabled", [](Menu* m, MenuItem*) { m->setEnabled(false); }},
        {"menu hidden", [](Menu* m, MenuItem*) { m->setVisible(false); }},
        {"menu's parent hidden", [](Menu* m, MenuItem*) { m->getParent()->setVisible(false); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The changes outlast their case, so all the switches are turned back on first. The scene
        // is among them because the last case hides the menu's parent, which is the scene.
        a_->setEnabled(true);
        a_->setVisible(true);
        menu_->setEnabled(true);
        menu_->setVisible(true);
        scene_->setVisible(true);
        c.change(menu_, a_);
        log_.clear();
        touches()->tap(Vec2(500, 320));
        EXPECT_TRUE(log_.empty());
    }
}

TEST_F(MenuHitTest, PressedItemShowsItsSelectedImageUntilTheFingerLeaves) {
    Node* normal = a_->getNormalImage();
    Node* selected = a_->getSelectedImage();
    EXPECT_TRUE(normal->isVisible());
    EXPECT_FALSE(selected->isVisible());
    touches()->touchBegan(0, Vec2(500, 320));
    EXPECT_TRUE(a_->isSelected());
    EXPECT_EQ(menu_->getSelectedItem(), a_);
    EXPECT_FALSE(normal->isVisible());
    EXPECT_TRUE(selected->isVisible());
    // y 200 is below the row, which starts at 300. The selection goes as soon as the finger
    // leaves, not at the release.
    touches()->touchMoved(0, Vec2(500, 200));
    EXPECT_FALSE(a_->isSelected());
    EXPECT_TRUE(normal->isVisible());
    // Ends the touch so that the menu is no longer tracking it when the item is disabled.
    touches()->touchEnded(0, Vec2(500, 200));

    a_->setEnabled(false);
    EXPECT_TRUE(a_->getDisabledImage()->isVisible());
    EXPECT_FALSE(normal->isVisible());
}

TEST_F(MenuHitTest, AMenuThatLeavesTheSceneWhilePressedForgetsTheTouch) {
    touches()->touchBegan(0, Vec2(500, 320));
    // The menu is out of the scene for a while and is added again later, so a reference has to
    // keep it and its items alive in between.
    RefPtr<Menu> keep(menu_);
    menu_->removeFromParent();
    EXPECT_FALSE(a_->isSelected());
    // Ends over the item that was pressed; it would run if the menu still remembered the touch.
    touches()->touchEnded(0, Vec2(500, 320));
    EXPECT_TRUE(log_.empty());
    // Back in the scene it works again.
    scene_->addChild(menu_);
    touches()->tap(Vec2(500, 320));
    EXPECT_EQ(log_, std::vector<std::string>{"a"});
}

TEST_F(MenuHitTest, ACallbackMayRemoveItsOwnMenu) {
    // This replaces the callback from item(), so "a" is no longer logged. It still uses its
    // captured fixture pointer after removing the menu, so the item and its callback have to
    // survive until the call returns.
    a_->setCallback([this](Ref* sender) {
        EXPECT_EQ(sender, a_);
        menu_->removeFromParent();
        log_.push_back("removed");
    });
    touches()->tap(Vec2(500, 320));
    pump(2);
    EXPECT_EQ(log_, std::vector<std::string>{"removed"});
    // The menu's entry in the dispatcher has to go along with the menu, or later touches would
    // still be offered to it.
    EXPECT_EQ(touches()->targetedCount(), 0u);
    touches()->tap(Vec2(500, 320));
    EXPECT_EQ(log_.size(), 1u);
}

TEST_F(MenuHitTest, ATouchWhoseEndWasNeverDeliveredDoesNotBlockTheMenu) {
    touches()->touchBegan(0, Vec2(500, 320));
    // With dispatching off, the release never reaches the menu, which is left believing that the
    // item a is still pressed.
    touches()->setDispatchEvents(false);
    touches()->touchEnded(0, Vec2(500, 320));
    touches()->setDispatchEvents(true);
    // A new touch has to replace the stale one: b runs, and the old selection of a is cleared.
    touches()->tap(Vec2(650, 320));
    EXPECT_EQ(log_, std::vector<std::string>{"b"});
    EXPECT_FALSE(a_->isSelected());
}

TEST_F(MenuTest, TheMenuAtTheLowerPriorityWinsAndSwallows) {
    auto* front = Menu::create(item("front"));
    auto* back = Menu::create(item("back"));
    EXPECT_EQ(back->getTouchPriority(), kMenuDefaultTouchPriority);
    // The other menu keeps the default priority, and the lower number wins. Both items are centred
    // on the same point, so a single tap could hit either one.
    front->setTouchPriority(-200);
    // Added first, drawn below: order in the tree does not matter, priority does.
    scene_->addChild(front);
    scene_->addChild(back);
    touches()->tap(Vec2(568, 320));
    EXPECT_EQ(log_, std::vector<std::string>{"front"});

    // A priority change while running takes effect at once.
    log_.clear();
    back->setTouchPriority(-300);
    touches()->tap(Vec2(568, 320));
    EXPECT_EQ(log_, std::vector<std::string>{"back"});

    // A touch that misses the winning menu's items goes on to the next menu.
    log_.clear();
    // Item positions are relative to the menu, so this one moves to x 868 and covers 818..918. The
    // tap at 568 misses it, although its menu still has the lowest number.
    back->getChildByName("back")->setPosition(Vec2(300, 0));
    touches()->tap(Vec2(568, 320));
    EXPECT_EQ(log_, std::vector<std::string>{"front"});
}

// Counts taps through a member function, to cover the form of create that takes a target and a
// selector instead of a lambda.
struct Receiver : Ref {
    int hits = 0;
    void onTap(Ref*) { ++hits; }
};

TEST_F(MenuTest, MemberSelectorsAndTheItemTagReachTheCallback) {
    Receiver r;
    auto* it = MenuItemSprite::create(image(50, 50, "n"), image(50, 50, "s"), &r, &Receiver::onTap);
    it->setTag(7);
    int tag = 0;
    // An item without images takes no size from them, so the test sets one below to make it
    // tappable. The sender handed to the callback is the item itself, which is how the tag 9 is
    // read.
    auto* plain = MenuItem::create([&tag](Ref* sender) { tag = static_cast<Node*>(sender)->getTag(); });
    plain->setContentSize(Size(50, 50));
    plain->setTag(9);
    plain->setPosition(Vec2(100, 0));
    scene_->addChild(Menu::create(it, plain));
    touches()->tap(Vec2(568, 320));
    // The second item is centred at 568 + 100 = 668 and covers 643..693, clear of the first one at
    // 543..593.
    touches()->tap(Vec2(668, 320));
    EXPECT_EQ(r.hits, 1);
    EXPECT_EQ(tag, 9);
}

TEST_F(MenuTest, ImageItemsComeFromFramesOrFilesAndMissingOnesStillWork) {
    // The frame names used below are looked up in the cache, so the test cannot go on without this
    // sheet.
    ASSERT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile("Uncompressed/sample_common.plist"));
    auto* framed = MenuItemImage::createWithSpriteFrameNames("btn_normal.png", "btn_selected.png", "",
                                                             [this](Ref*) { log_.push_back("framed"); });
    EXPECT_EQ(framed->getContentSize(), Size(32, 16));
    // An empty name means that the item has no such image, so the getter returns null.
    EXPECT_EQ(framed->getDisabledImage(), nullptr);
    auto* normal = dynamic_cast<Sprite*>(framed->getNormalImage());
    auto* selected = dynamic_cast<Sprite*>(framed->getSelectedImage());
    ASSERT_NE(normal, nullptr);
    ASSERT_NE(selected, nullptr);
    EXPECT_EQ(normal->getFrameName(), "btn_normal.png");

    LogCapture logs;
    // Both names are unknown. The item is still created and the unknown name is logged.
    auto* missing = MenuItemImage::createWithSpriteFrameNames("no_such_frame.png", "no_such_frame_down.png", "",
                                                              [this](Ref*) { log_.push_back("missing"); });
    EXPECT_TRUE(logs.contains("no_such_frame.png"));
    auto* filed = MenuItemImage::create("Uncompressed/sample_common.png", "", [this](Ref*) { log_.push_back("file"); });
    EXPECT_EQ(filed->getSelectedImage(), nullptr);

    // The offsets put the three items at x 368, 568 and 768. The first is 32 wide and covers
    // 352..384, so the taps below hit one item each.
    framed->setPosition(Vec2(-200, 0));
    missing->setPosition(Vec2(0, 0));
    filed->setPosition(Vec2(200, 0));
    scene_->addChild(Menu::create(framed, missing, filed));

    // Pressing and releasing are separate calls here so that the images can be checked in between.
    touches()->touchBegan(0, Vec2(368, 320));
    EXPECT_TRUE(selected->isVisible());
    EXPECT_FALSE(normal->isVisible());
    touches()->touchEnded(0, Vec2(368, 320));
    touches()->tap(Vec2(568, 320));  // the blank stand-in frame is small but tappable
    touches()->tap(Vec2(768, 320));
    EXPECT_EQ(log_, (std::vector<std::string>{"framed", "missing", "file"}));
}

TEST_F(MenuTest, FadingTheMenuFadesTheShownImages) {
    auto* it = item("a");
    auto* menu = Menu::create(it);
    scene_->addChild(menu);
    menu->setOpacity(0);
    // Images are handed out as plain nodes, so opacity has to be reached through a cast, which is
    // checked before use.
    auto* normal = dynamic_cast<RGBAProtocol*>(it->getNormalImage());
    ASSERT_NE(normal, nullptr);
    // The opacity was set on the menu alone; the image's displayed value includes what comes down
    // from its parents.
    EXPECT_EQ(normal->getDisplayedOpacity(), 0);
    menu->runAction(FadeIn::create(0.3f));
    // Pumping for as long as the action runs takes the fade to its end, so the full 255 is
    // expected.
    pumpFor(0.3f);
    EXPECT_EQ(normal->getDisplayedOpacity(), 255);
}

}  // namespace
