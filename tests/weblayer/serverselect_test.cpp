// The server choice widgets: list layout, the framed list window, the cell's
// tap and drag rule, and the button following the choice and opening the list.
#include <gtest/gtest.h>

#include "WebFixture.h"
#include "login/ServerSelect.h"
#include "model/GameSave.h"
#include "shell/DialogLayout.h"
#include "shell/WindowManager.h"

namespace {

// The status numbers decide the text after the name: further down, status 2 is expected to read
// "(Full)" and status 3 "(Normal)". The count is odd, so the last row of the two-column list holds
// a single cell.
const char* const kFive =
    "<servers>"
    "<server name=\"A\" ip=\"a\" status=\"0\"/><server name=\"B\" ip=\"b\" status=\"1\"/>"
    "<server name=\"C\" ip=\"c\" status=\"2\"/><server name=\"D\" ip=\"d\" status=\"3\"/>"
    "<server name=\"E\" ip=\"e\" status=\"3\"/>"
    "</servers>";

// Runs each test on a fresh engine whose server list is kFive. The expected texts and indexes
// below depend on that order: index 2 is C and index 4 is E.
class ServerSelectTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The list must be on disk before a test first asks for the servers, and it needs
        // writableDir_ from the base fixture, so it is written after the base set-up.
        webtest::writeServerXml(writableDir_, kFive);
    }
    // Drives one touch on a targeted delegate through its handlers, in world
    // points: begins at `from`, moves to and ends at `to`.
    void drag(engine::TargetedTouchDelegate* target, engine::Vec2 from, engine::Vec2 to) {
        auto* d = director();
        engine::Touch touch;
        // The touch is filled in with UI coordinates while the callers think in world points,
        // hence the conversion here and before the move.
        touch.setTouchInfo(0, d->convertToUI(from));
        // A delegate that does not claim the touch gets neither the move nor the end, so a refused
        // touch leaves no trace of a pick.
        if (!target->ccTouchBegan(&touch, nullptr)) return;
        touch.setTouchInfo(0, d->convertToUI(to));
        target->ccTouchMoved(&touch, nullptr);
        target->ccTouchEnded(&touch, nullptr);
    }
    // The ip of the joined server as the settings hold it, which shows a pick without asking the
    // cell.
    std::string lastJoin() { return engine::UserDefault::getInstance()->getStringForKey("LastJoinServer"); }
};

}  // namespace

TEST_F(ServerSelectTest, LayoutPlacesTwoColumnsAndSizesTheContent) {
    const engine::Size cell(400.f, 100.f);
    struct Case {
        int servers;
        int rows;
        float height, holderY;
    };
    // Rows are the servers halved and rounded up, 5 giving 3. Each further row adds 118, the
    // cell's height of 100 plus 18, so 5 servers need 2 * 118 + 181 = 417. One row would need just
    // 181, so the height stays at its minimum of 407.02, as it does for an empty list.
    const Case cases[] = {
        {0, 0, 407.02f, 389.02f},
        {1, 1, 407.02f, 389.02f},
        {5, 3, 2 * 118.f + 181.f, 2 * 118.f + 161.f},
        {8, 4, 3 * 118.f + 181.f, 3 * 118.f + 161.f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.servers);
        ServerListLayout layout = serverListLayout(c.servers, cell);
        EXPECT_EQ(layout.rows, c.rows);
        EXPECT_FLOAT_EQ(layout.contentWidth, 787.02f);
        EXPECT_FLOAT_EQ(layout.contentHeight, c.height);
        EXPECT_FLOAT_EQ(layout.holderY, c.holderY);
    }
    // A cell width with half a point must still give a whole x for the right column. Index 4 is in
    // the third row, two steps of 118 down, hence y = -236.
    ServerListLayout layout = serverListLayout(5, engine::Size(400.5f, 100.f));
    EXPECT_EQ(layout.cellPosition(1, engine::Size(400.5f, 100.f)), engine::Vec2(410.f, 0.f)) << "whole points";
    EXPECT_EQ(layout.cellPosition(4, cell), engine::Vec2(0.f, -236.f)) << "the fifth cell is alone on the left";
}

TEST_F(ServerSelectTest, ViewListsEveryServerUnderTheChosenOne) {
    // The view keeps its own touch priority, while its scroll view takes the number one below the
    // -500 passed in.
    auto* view = static_cast<ServerSelectView*>(ServerSelectView::create(nullptr, -500));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->getTouchPriority(), ServerSelectView::kTouchPriority);
    EXPECT_EQ(view->getScrollView()->getTouchPriority(), -501);
    ASSERT_EQ(view->getHolder()->getChildrenCount(), 5u);
    EXPECT_EQ(view->getHeaderLabel()->getString(), "E (Normal)") << "no account: the last server is chosen";
    // The holder's children follow the order of the server list, so index 4 is the server with ip
    // "e".
    auto* fifth = static_cast<ServerCell*>(view->getHolder()->getChildren()[4]);
    auto* first = static_cast<ServerCell*>(view->getHolder()->getChildren()[0]);
    EXPECT_EQ(fifth->getIp(), "e");
    EXPECT_FLOAT_EQ(fifth->getPosition().x, first->getPosition().x) << "the fifth cell is alone on the left";
    EXPECT_EQ(fifth->getLabel()->getString(), "E (Normal)");
    EXPECT_EQ(first->getLabel()->getColor(), engine::Color3B(98, 93, 93));
    EXPECT_EQ(first->getPriority(), ServerCell::kTouchPriority);
    EXPECT_FALSE(first->getSwallow()) << "the list scrolls under the cells";
}

TEST_F(ServerSelectTest, ViewIsAFramedWindowWithItsOwnSizeAndTitle) {
    auto* view = dynamic_cast<ServerSelectView*>(ServerSelectView::create(nullptr, -500));
    ASSERT_NE(view, nullptr);
    // The frame sprite is checked with ASSERT because the next lines dereference it.
    ASSERT_NE(view->getFrameSprite(), nullptr);
    EXPECT_EQ(view->getFrameSprite()->getContentSize(), engine::Size(924.f, 473.f));
    EXPECT_EQ(view->getFrameSprite()->getPosition(), dialoglayout::fromCentre(568.f, 371.5f));
    engine::Node* title = view->getContainer()->getChildByName("title");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->getPosition(), dialoglayout::fromCentre(567.f, 141.f));
    EXPECT_NE(view->getContainer()->getChildByTag(WindowFrame::kTagBack), nullptr) << "the frame's back button";
    EXPECT_EQ(view->getScrollView()->getParent(), view->getContainer());
    EXPECT_EQ(view->getScrollView()->getPosition(), dialoglayout::fromCentre(134.f, 581.f));
    // It shows 869 x 407.02 of the 787.02 wide content, scrolled to its top.
    engine::ScrollView* scroll = view->getScrollView();
    EXPECT_EQ(scroll->getViewSize(), engine::Size(869.f, 407.02f));
    EXPECT_FLOAT_EQ(scroll->getContentSize().width, 787.02f);
    // The offset is the view's height minus the content's: a content 417 points high would sit at
    // -9.98, which brings its top edge to the top of the view.
    EXPECT_FLOAT_EQ(scroll->getContentOffset().y, 407.02f - scroll->getContentSize().height);
}

TEST_F(ServerSelectTest, CellPicksOnTapButNotAfterADrag) {
    GameSave::setUserKey("1#1001#pw");
    ServerManage::Self()->joinServer("a");
    int posted = 0;
    // The lambda holds a reference to the local counter, so the observer is removed again at the
    // end of the test, before the counter goes out of scope.
    engine::NotificationCenter::getInstance()->addObserver(this, kJoinServerChangeNotification,
                                                           [&posted](engine::Ref*) { ++posted; });
    engine::Scene* scene = runScene();
    // Index 2 is the server marked full, so the last case also shows that a full server can be
    // picked.
    ServerCell* cell = ServerCell::create(ServerManage::Self()->getList()[2]);
    ASSERT_NE(cell, nullptr);
    cell->setPosition(engine::Vec2(100.f, 100.f));
    // The sample assets lack the picture.
    cell->getPicture()->setContentSize(engine::Size(400.f, 100.f));
    cell->setTouchSize(engine::Size(400.f, 100.f));
    scene->addChild(cell);
    const engine::Vec2 centre(100.f, 100.f);  // the cell's position is the centre of its picture

    struct Case {
        float moveY;
        bool picks;
    };
    // A vertical move of 10 points still counts as a tap, and 11 in either direction is a drag
    // that leaves the choice alone.
    const Case cases[] = {{11.f, false}, {-11.f, false}, {10.f, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.moveY);
        // Each case starts from server a again. The counter is cleared after the join, so that a
        // notification from the join itself would not be counted.
        ServerManage::Self()->joinServer("a");
        posted = 0;
        drag(cell, centre, centre + engine::Vec2(0.f, c.moveY));
        // The picture must be back at full size after a drag as well as after a tap.
        EXPECT_FLOAT_EQ(cell->getPicture()->getScale(), 1.0f);
        EXPECT_EQ(lastJoin(), c.picks ? "c" : "a");
        EXPECT_EQ(posted, c.picks ? 1 : 0);
    }
    engine::Touch outside;
    // The picture covers x from -100 to 300 and y from 50 to 150, so the point (5, 5) is within
    // its width but below its lower edge.
    outside.setTouchInfo(0, director()->convertToUI(engine::Vec2(5.f, 5.f)));
    EXPECT_FALSE(cell->ccTouchBegan(&outside, nullptr)) << "a touch beside the picture is not taken";
    engine::NotificationCenter::getInstance()->removeAllObservers(this);
}

TEST_F(ServerSelectTest, ButtonFollowsTheChoice) {
    engine::Scene* scene = runScene();
    ServerSelectButton* button = ServerSelectButton::create(-200);
    ASSERT_NE(button, nullptr);
    scene->addChild(button);
    EXPECT_EQ(button->getLabel()->getString(), "E (Normal)");
    // The test posts the notification itself after the join, and the button then reads the new
    // choice from the server manager.
    ServerManage::Self()->joinServer("c");
    engine::NotificationCenter::getInstance()->postNotification(kJoinServerChangeNotification);
    EXPECT_EQ(button->getLabel()->getString(), "C (Full)");
    EXPECT_EQ(button->getLabel()->getColor(), engine::Color3B(157, 0, 8));
    // Leaving the scene gives up the parent's reference, so this one keeps the button alive for
    // the last check of its label.
    engine::RefPtr<ServerSelectButton> keep(button);
    button->removeFromParent();
    ServerManage::Self()->joinServer("b");
    engine::NotificationCenter::getInstance()->postNotification(kJoinServerChangeNotification);
    EXPECT_EQ(button->getLabel()->getString(), "C (Full)") << "off the scene it no longer observes";
}

TEST_F(ServerSelectTest, ButtonOpensTheListOnATapInside) {
    engine::Scene* scene = runScene();
    ServerSelectButton* button = ServerSelectButton::create(-200);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->getPriority(), -200);
    // With a touch size of 300 x 60 around (300, 300), the button takes x from 150 to 450 and y
    // from 270 to 330.
    button->setTouchSize(engine::Size(300.f, 60.f));  // the sample assets lack the picture
    button->setPosition(engine::Vec2(300.f, 300.f));
    scene->addChild(button);
    struct Case {
        engine::Vec2 at;
        size_t windows;
    };
    // The first two taps miss by one point, at x 451 and y 331. The window count carries over from
    // case to case, so the second hit is expected to make it 2.
    const Case cases[] = {{{451.f, 300.f}, 0u}, {{300.f, 331.f}, 0u}, {{300.f, 300.f}, 1u}, {{440.f, 320.f}, 2u}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.x << "," << c.at.y);
        director()->getTouchDispatcher()->tap(c.at);
        // The button is back at its normal scale after a hit and after a miss alike.
        EXPECT_FLOAT_EQ(button->getScale(), 1.0f);
        EXPECT_EQ(WindowManager::Self()->getWindowStackCount(), c.windows);
    }
    auto& stack = WindowManager::Self()->getWindowStack(WindowManager::Self()->getCurrentScene());
    ASSERT_FALSE(stack.empty());
    // The window on top of the stack has to be the server list, not just some window.
    EXPECT_NE(dynamic_cast<ServerSelectView*>(stack.back()->getWindow()), nullptr);
}
