// Renaming the lord: the name rules, and the road from the account window
// through the rename window, the confirmation and the server's answer to the
// result popup, with the gems the server charged shown on the top bar.
#include <gtest/gtest.h>

#include "AccountFixture.h"
#include "hub/CLayerAccount.h"
#include "hub/CLayerChangeName.h"
#include "model/DB_User.h"
#include "support/CaseNames.h"
#include "shell/WindowManager.h"
#include "widgets/CommonUtils.h"
#include "widgets/UserInfoPanel.h"

namespace {

// One row of the rule table: the name to check and the text the check must return. That text is
// compared as returned, without the text() call that the toast checks further down use.
struct NameCase {
    const char* title;
    std::string name;
    std::string problem;  // Chinese source of the toast, "" when the name passes
};

// The current name is "Aster".
const NameCase kNameCases[] = {
    {"empty", "", "输入不能包含特殊字符"},
    {"percent", "Ab%c", "输入不能包含特殊字符"},
    {"ampersand", "Ab&c", "输入不能包含特殊字符"},
    {"apostrophe", "Ab'c", "输入不能包含特殊字符"},
    {"comma", "Ab,c", "输入不能包含特殊字符"},
    {"semicolon", "Ab;c", "输入不能包含特殊字符"},
    {"equals", "Ab=c", "输入不能包含特殊字符"},
    {"question mark", "Ab?c", "输入不能包含特殊字符"},
    {"dollar", "Ab$c", "输入不能包含特殊字符"},
    {"double quote", "Ab\"c", "输入不能包含特殊字符"},
    {"hash", "Ab#c", "输入不能包含特殊字符"},
    {"bar", "Ab|c", "输入不能包含特殊字符"},
    {"caret", "Ab^c", "输入不能包含特殊字符"},
    {"underscore", "Ab_c", "输入不能包含特殊字符"},
    {"parenthesis", "Ab(c", "输入不能包含特殊字符"},
    {"a separator before the length rule", "%", "输入不能包含特殊字符"},
    {"a banned word", "theGMlord", "不允许输入"},
    {"a banned Chinese word", "大客服", "不允许输入"},
    {"the current name", "Aster", "输入名字和原名一样"},
    {"eight Chinese characters", "一二三四五六七八", ""},
    {"nine Chinese characters", "一二三四五六七八九", "输入名字过长"},
    {"sixteen Latin letters", "abcdefghijklmnop", ""},
    {"seventeen Latin letters", "abcdefghijklmnopq", "输入名字过长"},
    {"seven Chinese and two Latin", "一二三四五六七ab", ""},
    {"seven Chinese and three Latin", "一二三四五六七abc", "输入名字过长"},
    {"the last heavy character", "龥龥龥龥龥龥龥龥龥", "输入名字过长"},
    {"a character below the heavy range weighs 1", "〇〇〇〇〇〇〇〇〇〇〇〇〇〇〇〇", ""},
    {"one letter", "A", "输入名字过短"},
    {"one Chinese character", "龥", "输入名字过短"},
    {"two letters", "Al", ""},
    {"the current name in another case", "aster", ""},
};

// The word list comes with the game's tables.
class NameRulesTest : public ScreensTest {};

// Rows that break two rules pin the order of the checks. A lone "%" is also too short, yet it must
// give the special-character text, and so must the empty name. Each row is checked against "Aster"
// as the current name, and the match is case-sensitive, so "aster" passes.
TEST_F(NameRulesTest, TheFirstRuleThatFailsGivesItsText) {
    for (const NameCase& c : kNameCases)
        EXPECT_EQ(CLayerChangeName::nameProblem(c.name, "Aster"), c.problem) << c.title;
}

// The result is 0 for too short, 1 for fitting and 2 for too long. Fewer than two characters is
// too short whatever they weigh: "一" weighs 2 but still gives 0. Above that the weight decides,
// with a limit of 16: eight Chinese characters weigh 16 and fit, nine weigh 18 and don't; seven
// Chinese and two Latin make 16, a third Latin letter makes 17.
TEST_F(NameRulesTest, TheLengthTestCountsCharactersFirst) {
    const std::pair<std::string, int> cases[] = {
        {"", 0},
        {"a", 0},
        {"一", 0},
        {"ab", 1},
        {"一二", 1},
        {"一二三四五六七八", 1},
        {"一二三四五六七八九", 2},
        {"abcdefghijklmnop", 1},
        {"abcdefghijklmnopq", 2},
        {"é"
         "é",
         1},
    };
    for (const auto& [name, expected] : cases) EXPECT_EQ(CLayerChangeName::checkNameLength(name), expected) << name;
}

// Adds the steps shared by the rename tests on top of the account window. The helpers leave the
// outcome open, so the same road serves renames that succeed and renames that fail.
class RenameTest : public AccountTest {
protected:
    // Opens the rename window from the account window.
    CLayerChangeName* openRename() {
        // The tap happens only once the account window is really open. Any step that fails gives
        // null, so callers must assert the result before using it.
        if (!dynamic_cast<CLayerAccountInfo*>(openAccount()) || !tap("rename")) return nullptr;
        return dynamic_cast<CLayerChangeName*>(top());
    }
    // Types the name, confirms it and agrees in the confirmation popup.
    void renameTo(const std::string& name) {
        // The assertions here end only this helper, not the calling test, so callers still have to
        // check which window is on top afterwards.
        type(name);
        ASSERT_TRUE(tap("confirm"));
        auto* confirm = dynamic_cast<CLayerNewNameConfirm*>(top());
        ASSERT_NE(confirm, nullptr) << "the confirmation asks once more";
        EXPECT_EQ(confirm->getNewName(), name);
        ASSERT_TRUE(tap("ok"));
        ASSERT_TRUE(settle());
        pump(1);
    }
    // Reads the text drawn on the top bar rather than the model, so a balance that was booked but
    // never redrawn is noticed.
    std::string topBarGems() { return gems_->getValueLabel()->getString(); }
};

// Follows 250 gems through two renames in one session: the free one leaves 250, the next leaves
// 150. The second price appears without a new login, so the client must remember that a name has
// now been set.
TEST_F(RenameTest, TheFirstRenameIsFreeAndTheNextCostsTheGemsTheServerCharged) {
    enterHub({{"name", "Aster"}, {"gems", "250"}, {"nameSet", "0"}});
    CLayerChangeName* rename = openRename();
    ASSERT_NE(rename, nullptr);
    EXPECT_NE(engine::findByName(rename, "free"), nullptr) << "no name was ever set";
    EXPECT_EQ(engine::findByName(rename, "cost"), nullptr);
    EXPECT_EQ(rename->getNameEntered(), "Aster") << "the current name to start with";

    renameTo("Bram");
    auto* result = dynamic_cast<CLayerNewNameAlert*>(top());
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->getNewName(), "Bram");
    // The whole list is compared, so a second request for the same rename would fail here too.
    EXPECT_EQ(sentParams("user/SetName", "name"), std::vector<std::string>{"Bram"});
    EXPECT_EQ(windows(), 3u) << "hub, account window, result; the rename window went";
    EXPECT_EQ(CommonUtils::getTouchBlockCount(), 0);
    EXPECT_EQ(DB_User::GetData()->getName(), "Bram");
    EXPECT_EQ(topBarGems(), "250");
    ASSERT_TRUE(tap("ok"));
    auto* account = dynamic_cast<CLayerAccountInfo*>(top());
    ASSERT_NE(account, nullptr);
    EXPECT_EQ(account->getNameLabel()->getString(), "Bram") << "the account window shows the new name";

    // The second rename costs 100 gems, charged by the server.
    ASSERT_TRUE(tap("rename"));
    // The first rename window is gone by now, so the pointer has to be fetched again before it is
    // used.
    rename = dynamic_cast<CLayerChangeName*>(top());
    ASSERT_NE(rename, nullptr);
    EXPECT_NE(engine::findByName(rename, "cost"), nullptr);
    renameTo("Cato");
    ASSERT_NE(dynamic_cast<CLayerNewNameAlert*>(top()), nullptr);
    // The label, the player's model and the server's profile are each checked, since any one of
    // them could keep the old 250.
    EXPECT_EQ(topBarGems(), "150");
    EXPECT_EQ(DB_User::GetData()->getRMB(), 150);
    EXPECT_EQ(serverProfile("name"), "Cato");
    EXPECT_EQ(serverProfile("gems"), "150");
    EXPECT_TRUE(director()->getTouchDispatcher()->isDispatchEvents());
}

// An answer that must not count as a rename, with the gems the account starts and ends with.
struct UnusableAnswer {
    const char* title;
    std::string gems;
    std::string scripted;  // a reply in place of the server's, "" for none
};

// With 40 gems the server's own reply is the refusal, as the rename costs 100. The other two rows
// have gems enough, so only the scripted reply can make them fail.
const UnusableAnswer kUnusableAnswers[] = {
    {"the server refuses too few gems", "40", ""},
    {"a success without the gem balance", "500", "1#Bram"},
    {"an empty success", "500", "1#"},
};

class UnusableRenameAnswerTest : public RenameTest, public ::testing::WithParamInterface<UnusableAnswer> {};

// Whatever the reason for the failure, the player must be able to go on: touches work again, the
// same window is open, and neither name nor gems have changed.
TEST_P(UnusableRenameAnswerTest, ReleasesTheLockShowsTheFailureAndKeepsTheWindow) {
    const UnusableAnswer& c = GetParam();
    enterHub({{"name", "Aster"}, {"gems", c.gems}, {"nameSet", "1"}});
    // Queued before the rename starts, so that it is waiting when the request arrives.
    if (!c.scripted.empty()) server_.queueReply("user/SetName", c.scripted);
    CLayerChangeName* rename = openRename();
    ASSERT_NE(rename, nullptr);
    renameTo("Bram");
    EXPECT_EQ(top(), rename) << "the rename window stays";
    EXPECT_EQ(takeToasts(), std::vector<std::string>{text("改名失败")});
    EXPECT_EQ(CommonUtils::getTouchBlockCount(), 0);
    EXPECT_TRUE(director()->getTouchDispatcher()->isDispatchEvents());
    EXPECT_EQ(DB_User::GetData()->getName(), "Aster");
    EXPECT_EQ(topBarGems(), c.gems);
    EXPECT_EQ(serverProfile("gems"), c.gems);
}

INSTANTIATE_TEST_SUITE_P(Answers, UnusableRenameAnswerTest, ::testing::ValuesIn(kUnusableAnswers),
                         testsupport::caseNames(&UnusableAnswer::title));

// The account has gems enough for a paid rename, so only the name rules can stop these attempts.
TEST_F(RenameTest, ANameThatBreaksARuleIsToldAndNeverSent) {
    enterHub({{"name", "Aster"}, {"gems", "500"}, {"nameSet", "1"}});
    CLayerChangeName* rename = openRename();
    ASSERT_NE(rename, nullptr);
    const std::pair<std::string, std::string> cases[] = {{"Aster", "输入名字和原名一样"},
                                                         {"Lord#1", "输入不能包含特殊字符"},
                                                         {"Lord|1", "输入不能包含特殊字符"},
                                                         {"一二三四五六七八九", "输入名字过长"},
                                                         {"A", "输入名字过短"}};
    for (const auto& [name, problem] : cases) {
        type(name);
        ASSERT_TRUE(tap("confirm"));
        // Toasts are taken in every round, so each name must produce exactly one of its own.
        EXPECT_EQ(takeToasts(), std::vector<std::string>{text(problem)}) << name;
        EXPECT_EQ(top(), rename) << name << ": no confirmation";
    }
    // Cancelling the confirmation sends nothing either.
    type("Bram");
    ASSERT_TRUE(tap("confirm"));
    ASSERT_TRUE(tap("cancel"));
    EXPECT_EQ(top(), rename);
    // Leaves time for a late request to reach the server; without it the empty list would prove
    // little. The list covers the refused names as well as the cancelled one.
    pumpFor(0.5f);
    EXPECT_TRUE(server_.requestsTo("user/SetName").empty());
}

// The box's text becomes the entered name only when editing ends, so confirming earlier would use
// the old name. Of the 26 letters typed, 20 stay, ending at "t". That is still above the weight
// limit of 16, so the typing limit doesn't replace the length rule.
TEST_F(RenameTest, TheConfirmButtonWaitsWhileTheNameIsEdited) {
    enterHub({{"name", "Aster"}, {"nameSet", "0"}});
    CLayerChangeName* rename = openRename();
    ASSERT_NE(rename, nullptr);
    engine::EditBox* box = rename->getEditBox();
    EXPECT_EQ(box->getPlaceHolder(), "Aster");
    box->beginEditing();
    EXPECT_FALSE(rename->getConfirmButton()->isEnabled());
    box->typeText("abcdefghijklmnopqrstuvwxyz");
    EXPECT_EQ(rename->getNameEntered(), "Aster") << "the name is taken when the editing ends";
    box->endEditing();
    EXPECT_TRUE(rename->getConfirmButton()->isEnabled());
    EXPECT_EQ(rename->getNameEntered(), "abcdefghijklmnopqrst") << "at most 20 characters are typed";
}

}  // namespace
