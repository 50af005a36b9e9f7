// Edit boxes: the order of delegate events, the maximum length in
// characters, input modes and flags, and one box editing at a time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/EngineFixture.h"

using namespace engine;

namespace {

// Types into edit boxes the way a keyboard would and checks the text, the delegate calls and which
// box is being edited. Recorder turns each delegate call into a string that starts with its own
// name, so order and content are compared as one list. A tap or beginEditing opens a box,
// typeText, deleteBackward and pressReturn work on its text, and closing it reports "ended" and
// then "return". The box being edited is state shared by all boxes, so the table tests end editing
// and remove each box before they make the next one.
struct Recorder : EditBoxDelegate {
    std::vector<std::string> events;
    std::string name = "box";
    void editBoxEditingDidBegin(EditBox*) override { events.push_back(name + " began"); }
    void editBoxEditingDidEnd(EditBox*) override { events.push_back(name + " ended"); }
    void editBoxTextChanged(EditBox*, const std::string& t) override { events.push_back(name + " changed " + t); }
    void editBoxReturn(EditBox*) override { events.push_back(name + " return"); }
};

class EditBoxTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        scene_ = runScene();
    }
    // A 300 x 50 box centred at (400, 300): x 250..550, y 275..325.
    EditBox* makeBox(Recorder* r, const Vec2& at = Vec2(400, 300)) {
        auto* box = EditBox::create(Size(300, 50), Scale9Sprite::create());
        box->setPosition(at);
        // The box reports to the recorder through this pointer, so the recorder has to live at
        // least as long as the box can send events.
        box->setDelegate(r);
        scene_->addChild(box);
        return box;
    }
    TouchDispatcher* touches() { return director()->getTouchDispatcher(); }

    Scene* scene_ = nullptr;
    Recorder rec_;
};

TEST_F(EditBoxTest, DelegateEventsFollowTheOrderOfEditing) {
    EditBox* box = makeBox(&rec_);
    // In this mode Return closes the box; in the default mode used by the next test it types a new
    // line.
    box->setInputMode(EditBoxInputMode::SingleLine);
    touches()->tap(Vec2(400, 300));
    EXPECT_TRUE(box->isEditing());
    EXPECT_EQ(EditBox::getEditingBox(), box);
    // A change carries the whole text after the edit, not the piece that was typed: "hi", then
    // "hi!", then "hi" again after the deletion.
    box->typeText("hi");
    box->typeText("!");
    box->deleteBackward();
    box->pressReturn();
    EXPECT_FALSE(box->isEditing());
    EXPECT_EQ(EditBox::getEditingBox(), nullptr);
    EXPECT_EQ(rec_.events, (std::vector<std::string>{"box began", "box changed hi", "box changed hi!", "box changed hi",
                                                     "box ended", "box return"}));
    EXPECT_EQ(box->getText(), "hi");
}

TEST_F(EditBoxTest, AMultiLineBoxTypesNewLinesAndEndsOnlyWhenClosed) {
    EditBox* box = makeBox(&rec_);
    box->beginEditing();
    box->typeText("a");
    // Here Return is ordinary input: it adds "\n" and is reported as a change.
    box->pressReturn();
    box->typeText("b");
    EXPECT_TRUE(box->isEditing());
    // Closing from code reports "return" as well as "ended", so that event does not mean that the
    // Return key was pressed.
    box->endEditing();
    box->endEditing();  // already closed: nothing more
    EXPECT_EQ(box->getText(), "a\nb");
    EXPECT_EQ(rec_.events, (std::vector<std::string>{"box began", "box changed a", "box changed a\n",
                                                     "box changed a\nb", "box ended", "box return"}));
}

TEST_F(EditBoxTest, TypingStopsAtTheMaximumLengthInCharacters) {
    // The limit counts characters, not bytes: three characters of "中文字符" fit a limit of 3 although
    // they take nine bytes in UTF-8. Input that fits in part is cut, so "abc" then "def" at 5
    // gives "abcde" with two changes. A full box and an empty string report no change, and a limit
    // of 0 means no limit.
    const struct {
        int maxLength;
        std::vector<std::string> typed;
        std::string text;
        size_t changes;
    } cases[] = {
        {5, {"abc", "def"}, "abcde", 2},
        {5, {"abcde", "f"}, "abcde", 1},
        {3, {"中文字符"}, "中文字", 1},
        {4, {"a", "é", "中", "😀", "x"}, "aé中😀", 4},
        {16, {"0123456789", "0123456789"}, "0123456789012345", 2},
        {0, {"no limit at all"}, "no limit at all", 1},
        {2, {"", "ab"}, "ab", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Each case gets its own recorder so its count starts at zero. The box that points to it
        // is closed and removed before the recorder goes out of scope.
        Recorder r;
        EditBox* box = makeBox(&r);
        box->setMaxLength(c.maxLength);
        box->beginEditing();
        for (const auto& t : c.typed) box->typeText(t);
        EXPECT_EQ(box->getText(), c.text);
        // The extra one is the "began" event; the count is taken before endEditing adds its own
        // events.
        EXPECT_EQ(r.events.size(), 1 + c.changes);
        box->endEditing();
        box->removeFromParent();
    }
}

TEST_F(EditBoxTest, TheInputModePicksTheKeysThatType) {
    // Unwanted characters are dropped one by one and the rest of the input is kept: "a1b2.3"
    // becomes "123" in Numeric and "12.3" in Decimal. SingleLine also drops tabs and line breaks,
    // while Any keeps line breaks and turns "\r" into "\n".
    const struct {
        EditBoxInputMode mode;
        const char* typed;
        const char* text;
    } cases[] = {
        {EditBoxInputMode::Numeric, "a1b2.3", "123"},
        {EditBoxInputMode::Decimal, "a1b2.3", "12.3"},
        {EditBoxInputMode::PhoneNumber, "+1 (555)-x#", "+1 (555)-#"},
        {EditBoxInputMode::SingleLine, "a\nb\r\tc", "abc"},
        {EditBoxInputMode::EmailAddress, "me@x.org\n", "me@x.org"},
        {EditBoxInputMode::Any, "a\nb\rc", "a\nb\nc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // The recorder only fills the delegate slot in this test; the events it gathers over the
        // cases are not read.
        EditBox* box = makeBox(&rec_);
        box->setInputMode(c.mode);
        box->beginEditing();
        box->typeText(c.typed);
        EXPECT_EQ(box->getText(), c.text);
        box->endEditing();
        box->removeFromParent();
    }
}

TEST_F(EditBoxTest, FlagsChangeHowTextIsTypedAndShown) {
    // The capital flags change the stored text itself, while Password changes only what is shown.
    // The mask has one star per character, so "pa中s" gives four. With InitialCapsSentence, "yes"
    // gets its capital because it follows a full stop and a space.
    const struct {
        EditBoxInputFlag flag;
        const char* typed;
        const char* text;
        const char* shown;
    } cases[] = {
        {EditBoxInputFlag::None, "hello world. yes", "hello world. yes", "hello world. yes"},
        {EditBoxInputFlag::InitialCapsWord, "hello world. yes", "Hello World. Yes", "Hello World. Yes"},
        {EditBoxInputFlag::InitialCapsSentence, "hello world. yes", "Hello world. Yes", "Hello world. Yes"},
        {EditBoxInputFlag::InitialCapsAllCharacters, "hello 1", "HELLO 1", "HELLO 1"},
        {EditBoxInputFlag::Password, "pa中s", "pa中s", "****"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        EditBox* box = makeBox(&rec_);
        box->setInputFlag(c.flag);
        box->beginEditing();
        box->typeText(c.typed);
        EXPECT_EQ(box->getText(), c.text);
        EXPECT_EQ(box->getDisplayedText(), c.shown);
        EXPECT_EQ(box->getTextLabel()->getString(), c.shown);
        box->endEditing();
        box->removeFromParent();
    }
}

TEST_F(EditBoxTest, OnlyOneBoxEditsAtATime) {
    Recorder other;
    // The two recorders need different names so that a call sent to the wrong delegate shows in
    // the lists.
    other.name = "other";
    EditBox* a = makeBox(&rec_);
    EditBox* b = makeBox(&other, Vec2(400, 100));
    touches()->tap(Vec2(400, 300));
    // The second box covers y 75..125, clear of the first at 275..325. Tapping it closes the
    // first, which gets both closing events before the test reads its list.
    touches()->tap(Vec2(400, 100));
    EXPECT_FALSE(a->isEditing());
    EXPECT_TRUE(b->isEditing());
    EXPECT_EQ(rec_.events, (std::vector<std::string>{"box began", "box ended", "box return"}));
    EXPECT_EQ(other.events, std::vector<std::string>{"other began"});
    // Tapping the box being edited again changes nothing.
    touches()->tap(Vec2(400, 100));
    EXPECT_EQ(other.events.size(), 1u);
    // A box that leaves the scene closes its keyboard quietly.
    b->removeFromParent();
    pump(2);
    EXPECT_EQ(EditBox::getEditingBox(), nullptr);
    // Leaving the scene adds neither "ended" nor "return", unlike endEditing.
    EXPECT_EQ(other.events.size(), 1u);
}

TEST_F(EditBoxTest, DisabledBoxesAndTypingWithoutEditingDoNothing) {
    LogCapture logs;
    EditBox* box = makeBox(&rec_);
    // Text typed into a box that is not being edited is discarded with a log message.
    box->typeText("lost");
    EXPECT_EQ(box->getText(), "");
    EXPECT_TRUE(logs.contains("EditBox"));
    box->setEnabled(false);
    touches()->tap(Vec2(400, 300));
    // Being disabled blocks the direct call as well as the tap.
    box->beginEditing();
    EXPECT_FALSE(box->isEditing());
    touches()->tap(Vec2(400, 400));  // outside an enabled box
    box->setEnabled(true);
    // The box is enabled now, so the position alone makes this tap miss: y 400 is above its top
    // edge at 325.
    touches()->tap(Vec2(400, 400));
    EXPECT_FALSE(box->isEditing());
    EXPECT_TRUE(rec_.events.empty());
}

TEST_F(EditBoxTest, ThePlaceholderShowsWhileTheTextIsEmpty) {
    EditBox* box = makeBox(&rec_);
    box->setPlaceHolder("输入名字");
    box->setPlaceholderFontColor(Color3B(120, 120, 120));
    box->setFontColor(Color3B::yellow());
    EXPECT_TRUE(box->getPlaceholderLabel()->isVisible());
    EXPECT_EQ(box->getPlaceholderLabel()->getString(), "输入名字");
    EXPECT_EQ(box->getPlaceholderLabel()->getColor(), Color3B(120, 120, 120));
    box->setText("名");
    EXPECT_TRUE(rec_.events.empty());  // set from code: no delegate call
    EXPECT_FALSE(box->getPlaceholderLabel()->isVisible());
    EXPECT_TRUE(box->getTextLabel()->isVisible());
    EXPECT_EQ(box->getTextLabel()->getColor(), Color3B::yellow());
    box->beginEditing();
    // This removes the single character, and the change is reported with an empty text, which is
    // why the expected entry ends in a space.
    box->deleteBackward();
    box->deleteBackward();  // nothing left: no change reported
    EXPECT_EQ(box->getText(), "");
    EXPECT_TRUE(box->getPlaceholderLabel()->isVisible());
    EXPECT_EQ(rec_.events, (std::vector<std::string>{"box began", "box changed "}));
    EXPECT_EQ(box->getContentSize(), Size(300, 50));
}

}  // namespace
