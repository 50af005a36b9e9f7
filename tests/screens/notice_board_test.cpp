// The announcement board and the social-page popup: how an announcement
// becomes lines, how the lines are stacked and wrapped in the scroll view,
// what the board does with touches and the touch lock, and what the popup
// hands to the host.
#include <gtest/gtest.h>

#include "ScreensFixture.h"
#include "host/DesktopHost.h"
#include "host/HostActivity.h"
#include "hub/CLayerNoticeBoard.h"
#include "shell/GameScene.h"
#include "shell/WindowManager.h"
#include "support/Taps.h"
#include "widgets/CommonUtils.h"

namespace {

// Adds two helpers to the shared screen fixture. The first puts a board on the running scene, the
// second reads back its text labels, so the tests below check what is laid out and not just what
// was passed in.
class NoticeBoardTest : public ScreensTest {
protected:
    // The board on the running scene at the login screen's z order.
    CLayerNoticeBoard* show(const std::string& text, bool lockTaken = false) {
        // The text and the lock mark are both set before addChild, because entering the scene is
        // the moment the board gives back a lock count taken for it. Marking it afterwards would
        // come too late for that.
        CLayerNoticeBoard* board = CLayerNoticeBoard::create();
        board->setNoticeContent(text);
        if (lockTaken) board->holdTouchLock();
        GameScene::getInstance()->addChild(board, 0x7ffffffe);
        pump(1);
        return board;
    }
    static std::vector<engine::LabelTTF*> lines(CLayerNoticeBoard* board) {
        std::vector<engine::LabelTTF*> out;
        // A board with an empty announcement has no text view, so the null check turns that case
        // into an empty list. Otherwise labels come back in child order, which the tests rely on
        // as top to bottom.
        if (!board->getTextView()) return out;
        for (engine::Node* child : board->getTextView()->getContainer()->getChildren())
            if (auto* label = dynamic_cast<engine::LabelTTF*>(child)) out.push_back(label);
        return out;
    }
};

TEST_F(NoticeBoardTest, AnAnnouncementIsSplitIntoLinesAndABlankLineKeepsItsHeight) {
    // Every "#" separates two pieces, and an empty piece is shown as three spaces so that its
    // label still has a height. "one#two#" therefore gives three lines, the last one blank, and a
    // lone "#" gives two blank ones.
    const struct {
        const char* text;
        std::vector<std::string> shown;
    } cases[] = {
        {"A##B", {"A", "   ", "B"}},
        {"one", {"one"}},
        {"one#two#", {"one", "two", "   "}},
        {"#", {"   ", "   "}},
    };
    for (const auto& c : cases) {
        CLayerNoticeBoard* board = show(c.text);
        std::vector<std::string> shown;
        for (engine::LabelTTF* label : lines(board)) shown.push_back(label->getString());
        EXPECT_EQ(shown, c.shown) << c.text;
        EXPECT_EQ(board->getParagraphs().size(), c.shown.size()) << c.text;
        board->close();
    }
}

TEST_F(NoticeBoardTest, LinesStackFromTheTopFivePointsApartAndALongLineWraps) {
    // The run of 120 letters has no space to break at, so the label has to wrap inside a word to
    // stay within the text width.
    const std::string longLine(120, 'w');
    CLayerNoticeBoard* board = show("A#" + longLine + "#B");
    auto labels = lines(board);
    ASSERT_EQ(labels.size(), 3u);
    const float oneLine = labels[0]->getContentSize().height;
    EXPECT_GT(labels[1]->getContentSize().height, oneLine) << "the long line wraps inside its label";
    for (engine::LabelTTF* label : labels) EXPECT_EQ(label->getContentSize().width, CLayerNoticeBoard::kTextWidth);
    const float content = board->getContentHeight();
    // Three lines have two gaps of 5 between them, which is the 10 added here. The gap is not
    // counted above the first line or below the last.
    EXPECT_FLOAT_EQ(content, 2 * oneLine + labels[1]->getContentSize().height + 10);
    EXPECT_FLOAT_EQ(labels[0]->getPositionY(), content) << "the first line's top is the content's top";
    EXPECT_FLOAT_EQ(labels[1]->getPositionY(), content - oneLine - 5);
    EXPECT_FLOAT_EQ(labels[2]->getPositionY(), content - oneLine - 5 - labels[1]->getContentSize().height - 5)
        << "the wrapped line pushes the next one down";
    engine::ScrollView* view = board->getTextView();
    EXPECT_EQ(view->getViewSize(), engine::Size(550, 260));
    EXPECT_FLOAT_EQ(board->getOffsetLimit(), 260 - content);
    // The start offset is the limit capped at zero. A content height of 400 gives 260 - 400 =
    // -140, while a height of 100 gives 160, which is cut to 0 so that short text is not shifted.
    const float top = std::min(0.f, 260 - content);
    EXPECT_FLOAT_EQ(view->getContentOffset().y, top) << "the view starts at the top of the text";
}

TEST_F(NoticeBoardTest, AnEmptyAnnouncementShowsTheFrameWithoutText) {
    CLayerNoticeBoard* board = show("");
    EXPECT_EQ(board->getTextView(), nullptr);
    EXPECT_NE(engine::findByName(board, "title"), nullptr);
    EXPECT_NE(engine::findByName(board, "close"), nullptr);
    // A new text replaces the old list.
    board->setNoticeContent("x#y");
    // If the second call appended to the first text, three labels would be found below instead of
    // one.
    board->setNoticeContent("z");
    EXPECT_EQ(lines(board).size(), 1u);
}

TEST_F(NoticeBoardTest, TheBoardSwallowsEveryTouchUntilItsButtonRemovesIt) {
    TouchCounter* below = TouchCounter::create();
    GameScene::getInstance()->addChild(below, 1);
    CLayerNoticeBoard* board = show("A##B");
    // The extra reference keeps the board alive after its button removes it, so its parent can
    // still be read.
    engine::RefPtr<CLayerNoticeBoard> held(board);
    EXPECT_EQ(board->getTouchPriority(), CLayerNoticeBoard::kPriority);
    director()->getTouchDispatcher()->tap(engine::Vec2(50, 50));
    EXPECT_EQ(below->touches, 0) << "modal";
    EXPECT_NE(board->getParent(), nullptr) << "a tap beside the button does not close it";
    ASSERT_TRUE(testsupport::tapNamed(board, "close"));
    EXPECT_EQ(board->getParent(), nullptr);
    director()->getTouchDispatcher()->tap(engine::Vec2(50, 50));
    EXPECT_EQ(below->touches, 1) << "touches reach the screen again";
}

TEST_F(NoticeBoardTest, EnteringGivesBackTheLockCountOnlyWhenOneWasTakenForIt) {
    // The count goes to 1 here and must stay there through the plain board. The second block
    // raises it to 2, and entering the marked board brings it back to 1. The unmarked board added
    // last changes nothing, and the final resume balances this first call.
    CommonUtils::blockTouch();  // a count held by someone else
    CLayerNoticeBoard* plain = show("A");
    EXPECT_EQ(CommonUtils::getTouchBlockCount(), 1) << "the board leaves a lock it did not get alone";
    plain->close();

    CommonUtils::blockTouch();  // the count taken for the board
    CLayerNoticeBoard* board = show("A", true);
    EXPECT_EQ(CommonUtils::getTouchBlockCount(), 1);
    board->removeFromParent();
    GameScene::getInstance()->addChild(CLayerNoticeBoard::create(), 0x7ffffffe);
    EXPECT_EQ(CommonUtils::getTouchBlockCount(), 1) << "once";
    CommonUtils::resumeTouch();
}

TEST_F(NoticeBoardTest, TheSocialPagePopupHandsTheAddressToTheHostAndStaysOpen) {
    switchAndSettle(GAME_SCENE_LOADING);
    engine::Layer* popup = WindowManager::Self()->addWindow(CLayerFaceBookRecommend::create);
    ASSERT_NE(popup, nullptr);
    pump(1);
    auto* words = dynamic_cast<engine::LabelTTF*>(engine::findByName(popup, "text"));
    ASSERT_NE(words, nullptr);
    EXPECT_FALSE(words->getString().empty());
    EXPECT_EQ(words->getColor(), engine::Color3B(255, 0, 0));
    host::DesktopHost* desktop = HostActivity::desktop();
    ASSERT_NE(desktop, nullptr);
    ASSERT_TRUE(testsupport::tapNamed(popup, "open"));
    // Checked with an assertion that stops the test, since back() on an empty list is undefined.
    ASSERT_FALSE(desktop->openedWebsites().empty());
    EXPECT_EQ(desktop->openedWebsites().back(), "https://social.example/hollin");
    EXPECT_NE(popup->getParent(), nullptr) << "the popup stays open";
}

TEST_F(NoticeBoardTest, TheSocialPagePopupClosesWithItsBackButton) {
    switchAndSettle(GAME_SCENE_LOADING);
    // Comparing with the count from before the popup shows that the back button also takes it off
    // the window stack, not just off its parent.
    const size_t before = WindowManager::Self()->getWindowStackCount();
    engine::RefPtr<engine::Layer> popup(WindowManager::Self()->addWindow(CLayerFaceBookRecommend::create));
    ASSERT_NE(popup, nullptr);
    pump(1);
    ASSERT_TRUE(testsupport::tapNamed(popup.get(), "back"));
    pump(1);
    EXPECT_EQ(popup->getParent(), nullptr) << "the modal layer let the back button have the tap";
    EXPECT_EQ(WindowManager::Self()->getWindowStackCount(), before);
}

}  // namespace
