// The login screen with an announcement: the board shows its lines over the
// start buttons, takes every touch while it is shown, and its button gives
// the touches back to the login screen.
#include "LoginFixture.h"
#include "engine/inspect/Inspect.h"
#include "hub/CLayerNoticeBoard.h"
#include "widgets/CommonUtils.h"

namespace logintest {
namespace {

TEST_F(LoginTest, TheAnnouncementBoardHoldsTheStartButtonsUntilItsButtonIsPressed) {
    offer(0, 0);
    server_.withState([](devserver::GameState& s) { s.cannedReplies["user/Getannouncement"] = "1#A##B"; });
    boot();
    ASSERT_TRUE(pumpNoting([&] { return !buttons().empty(); }));
    settle();
    auto* board = dynamic_cast<CLayerNoticeBoard*>(engine::findByName(screen(), "notice"));
    ASSERT_NE(board, nullptr);
    ASSERT_NE(board->getTextView(), nullptr);
    std::vector<std::string> lines;
    for (engine::Node* child : board->getTextView()->getContainer()->getChildren())
        if (auto* label = dynamic_cast<engine::LabelTTF*>(child)) lines.push_back(label->getString());
    EXPECT_EQ(lines, (std::vector<std::string>{"A", "   ", "B"}));

    ASSERT_TRUE(tap("UpdateLayer/buttons/guest"));
    settle();
    EXPECT_TRUE(server_.requestsTo("User/CreatUser").empty()) << "the board takes the tap";

    ASSERT_TRUE(tap("UpdateLayer/notice/root/close"));
    EXPECT_FALSE(shown("UpdateLayer/notice"));
    EXPECT_EQ(CommonUtils::getTouchBlockCount(), 0);
    ASSERT_TRUE(tap("UpdateLayer/buttons/guest"));
    settle();
    EXPECT_FALSE(server_.requestsTo("User/CreatUser").empty()) << "the start button works again";
}

}  // namespace
}  // namespace logintest
