/*
 * Drives the shell's dialogs, the retry box, a framed window and the choice lists with simulated
 * taps. A test opens its subject in the loading scene, directly or through the WindowManager,
 * finds a button by tag, name or index, taps it and lets frames pass. It then checks which
 * callbacks ran, which sounds and triggers were recorded and whether the subject is gone. Touch
 * priorities matter throughout: a lower number is asked first, so a button must lie below its own
 * dialog. The window stack and the records are shared state, so cases in a loop reset them where
 * they need to.
 */
#include <gtest/gtest.h>

#include "ScreensFixture.h"
#include "shell/BaseDialog.h"
#include "shell/CLayerConfirmationDialog.h"
#include "shell/CLayerFilter.h"
#include "shell/CLayerRetry.h"
#include "base/CLanguage.h"
#include "widgets/CommonControls.h"
#include "shell/WindowFrame.h"
#include "shell/WindowManager.h"

namespace {

// As a signed 32-bit number this is -2147483645, three above the smallest int. That leaves room
// for kModal - 1 on the buttons without overflow.
constexpr int kModal = static_cast<int>(0x80000003u);

class DialogsTest : public ScreensTest {
protected:
    // The scene must be running before a test starts, because scene() hands it out as the parent
    // for dialogs that are added without the WindowManager.
    void SetUp() override {
        ScreensTest::SetUp();
        switchAndSettle(GAME_SCENE_LOADING);
    }
    engine::Scene* scene() { return WindowManager::Self()->getRunScene(); }
    // A null node, or one that takes no targeted touches, gives 0. A missing button then fails the
    // comparison with a negative priority instead of crashing the test.
    int priorityOf(engine::Node* button) {
        auto* delegate = dynamic_cast<engine::TargetedTouchDelegate*>(button);
        return delegate ? director()->getTouchDispatcher()->getPriority(delegate) : 0;
    }
};

TEST_F(DialogsTest, BaseDialogRunsOkAfterTheShrinkAndCancelBefore) {
    struct Case {
        int button;
        // The sign picks the branch below: above 0, the function must still be waiting 0.1 s after
        // the tap; at 0, it must have run within the tap.
        float ranAt;  // when the function must have run (seconds after the tap)
    };
    for (Case c : {Case{BaseDialog::kTagOk, 0.16f}, Case{BaseDialog::kTagCancel, 0.f}}) {
        SCOPED_TRACE(c.button);
        int okRuns = 0, cancelRuns = 0;
        auto* data = DialogData::create();
        data->title = "t";
        data->text = "question";
        data->okFunction = [&] { ++okRuns; };
        data->cancelFunction = [&] { ++cancelRuns; };
        auto* dialog = BaseDialog::create(data, kModal);
        // The dialog removes itself from the scene while frames are pumped. This reference keeps
        // it alive so that getParent() can still be asked afterwards.
        engine::RefPtr<BaseDialog> keep(dialog);
        scene()->addChild(dialog, 0x7ffffffe);
        pumpFor(0.3f);  // the opening bounce

        engine::Node* button = dialog->getBox()->getChildByTag(c.button);
        ASSERT_NE(button, nullptr);
        // One below the dialog's own priority; otherwise the modal dialog would take the touch
        // before its button.
        EXPECT_EQ(priorityOf(button), kModal - 1);
        tapNode(button);
        // A reference to the counter of the tapped button, so the same checks serve both cases.
        int& mine = c.button == BaseDialog::kTagOk ? okRuns : cancelRuns;
        if (c.ranAt > 0) {
            EXPECT_EQ(mine, 0);
            pumpFor(0.1f);
            EXPECT_EQ(mine, 0);
            // OK waits for the shrink, so the dialog must still be attached while its function is
            // pending.
            EXPECT_NE(dialog->getParent(), nullptr);
        } else {
            EXPECT_EQ(mine, 1);
            // Cancel calls back first and closes afterwards, so its function runs with the dialog
            // still in the scene.
            EXPECT_NE(dialog->getParent(), nullptr);
        }
        pumpFor(0.2f);
        // The sum proves two things at once: the other button's function did not run, and the
        // tapped one did not run twice by the end of the animation.
        EXPECT_EQ(okRuns + cancelRuns, 1);
        EXPECT_EQ(mine, 1);
        EXPECT_EQ(dialog->getParent(), nullptr);
    }
}

TEST_F(DialogsTest, BaseDialogButtonsFollowTheStyle) {
    struct Case {
        int style;
        bool ok, cancel;
        // Relative to the middle of the box, hence the 568 subtracted from the screen x: 575.5
        // becomes 7.5 and 681.5 becomes 113.5. Not compared when the style has no OK button.
        float okX;
    };
    // Style 0 has OK alone near the middle, 1 has both buttons, 2 has OK alone but in the place it
    // takes beside Cancel, and 3 has none.
    for (Case c : {Case{0, true, false, 575.5f - 568}, Case{1, true, true, 681.5f - 568},
                   Case{2, true, false, 681.5f - 568}, Case{3, false, false, 0}}) {
        SCOPED_TRACE(c.style);
        auto* data = DialogData::create();
        data->style = c.style;
        auto* dialog = BaseDialog::create(data, -50);
        engine::Node* ok = dialog->getBox()->getChildByTag(BaseDialog::kTagOk);
        EXPECT_EQ(ok != nullptr, c.ok);
        EXPECT_EQ(dialog->getBox()->getChildByTag(BaseDialog::kTagCancel) != nullptr, c.cancel);
        if (ok) {
            EXPECT_FLOAT_EQ(ok->getPositionX(), c.okX);
        }
    }
    // Not a DialogData: no texts, no buttons.
    auto* empty = BaseDialog::create(engine::String::create("x"), -50);
    EXPECT_EQ(empty->getBox()->getChildByTag(BaseDialog::kTagOk), nullptr);
    EXPECT_EQ(empty->getTitleLabel()->getString(), "");
}

TEST_F(DialogsTest, ConfirmationDialogClosesThroughTheWindowManager) {
    struct Case {
        int button;
        bool goBack;
        // Sounds in the order they were recorded; the first one comes from opening the window.
        std::vector<std::string> effects;
    };
    for (const Case& c : {Case{CLayerConfirmationDialog::kTagOk, true, {"popup_window", "click_normal"}},
                          Case{CLayerConfirmationDialog::kTagCancel, true, {"popup_window", "click_02"}},
                          Case{CLayerConfirmationDialog::kTagOk, false, {"popup_window", "click_normal"}}}) {
        // Folds both values into one number for the failure message: tag times ten, plus 1 when
        // the window goes back.
        SCOPED_TRACE(c.button * 10 + c.goBack);
        // The case without going back leaves its window open, so the stack is emptied first. The
        // records are cleared after that, so that nothing recorded by the removal is counted.
        WindowManager::Self()->removeAll();
        clearRecords();
        int okRuns = 0, cancelRuns = 0;
        // The arguments go by position: message, title, OK action, Cancel action. A '|' in the
        // message splits it into two labels, found as message1 and message2.
        auto* args = engine::Array::createWithObjects(
            {engine::String::create("first|second"), engine::String::create("title"),
             engine::CallFunc::create([&] { ++okRuns; }), engine::CallFunc::create([&] { ++cancelRuns; })});
        auto* dialog = dynamic_cast<CLayerConfirmationDialog*>(
            WindowManager::Self()->addWindow(CLayerConfirmationDialog::create, args));
        ASSERT_NE(dialog, nullptr);
        // Decides whether a button also closes the window; without it the action runs and the
        // window stays.
        dialog->setWindowGoBack(c.goBack);
        EXPECT_EQ(triggers(), std::vector<std::string>{"popupView"});
        EXPECT_NE(engine::findByName(dialog, "message1"), nullptr);
        EXPECT_FLOAT_EQ(engine::findByName(dialog, "message2")->getPositionY(), 320 - 302.5f);

        engine::Node* button = engine::findByTag(dialog, c.button);
        // The window itself opened at -100000, and its buttons sit two below it.
        EXPECT_EQ(priorityOf(button), -100000 - 2);
        tapNode(button);
        pump(2);
        EXPECT_EQ(effects(), c.effects);
        EXPECT_EQ(c.button == CLayerConfirmationDialog::kTagOk ? okRuns : cancelRuns, 1);
        EXPECT_EQ(okRuns + cancelRuns, 1);
        // The order of triggers shows the order of work: OK closes the window and then runs its
        // selection, Cancel selects and then closes. Without going back there is no "closeView" at
        // all.
        std::vector<std::string> expected{"popupView"};
        if (c.goBack && c.button == CLayerConfirmationDialog::kTagCancel)
            expected = {"popupView", "select", "closeView"};
        if (c.goBack && c.button == CLayerConfirmationDialog::kTagOk) expected = {"popupView", "closeView", "select"};
        if (!c.goBack) expected = {"popupView", "select"};
        EXPECT_EQ(triggers(), expected);
        // Confirms the same through the stack: empty after going back, one window left otherwise.
        EXPECT_EQ(WindowManager::Self()->getWindowStackCount(), c.goBack ? 0u : 1u);
    }
}

TEST_F(DialogsTest, ConfirmationDialogArguments) {
    // Null, a value that is no list and a list with too few entries are refused with a null
    // result, so callers must check what they get.
    EXPECT_EQ(CLayerConfirmationDialog::create(nullptr, -10), nullptr);
    EXPECT_EQ(CLayerConfirmationDialog::create(engine::String::create("x"), -10), nullptr);
    EXPECT_EQ(CLayerConfirmationDialog::create(engine::Array::createWithObjects({engine::String::create("x")}), -10),
              nullptr);
    // A Bool in the place of an action stands for no action. The fifth entry names a priority that
    // takes precedence over the -10 passed to the factory.
    auto* oneLine = CLayerConfirmationDialog::create(
        engine::Array::createWithObjects({engine::String::create("only"), engine::String::create("t"),
                                          engine::Bool::create(false), engine::Bool::create(false),
                                          engine::Integer::create(-700)}),
        -10);
    ASSERT_NE(oneLine, nullptr);
    // Two below the -700 from the arguments, not below the factory's -10.
    EXPECT_EQ(oneLine->getButtonPriority(), -702);
    // Text without a '|' makes a single label called "message" instead of the numbered pair.
    auto* message = engine::findByName(oneLine, "message");
    ASSERT_NE(message, nullptr);
    EXPECT_FLOAT_EQ(message->getPositionY(), 40);

    // Opened as a window, the dialog still takes touches at the priority its
    // arguments name, not at the window's.
    auto* window = dynamic_cast<CLayerConfirmationDialog*>(WindowManager::Self()->addWindow(
        CLayerConfirmationDialog::create,
        engine::Array::createWithObjects({engine::String::create("only"), engine::String::create("t"),
                                          engine::Bool::create(false), engine::Bool::create(false),
                                          engine::Integer::create(-700)})));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(director()->getTouchDispatcher()->getPriority(window), -700);
    EXPECT_EQ(priorityOf(engine::findByTag(window, CLayerConfirmationDialog::kTagOk)), -702);
}

TEST_F(DialogsTest, RetryBoxRunsItsFunctionOnceAndLeaves) {
    // Lies under the box and counts the touches that reach it, which shows whether the box
    // swallows them.
    auto* below = TouchCounter::create();
    scene()->addChild(below);
    int retries = 0;
    auto* box = CLayerRetry::create(engine::Array::createWithObjects(
        {engine::String::create("connection lost{{::}}Network"), engine::CallFunc::create([&] { ++retries; }),
         engine::String::create("Again")}));
    ASSERT_NE(box, nullptr);
    // The box leaves the scene when its button is used, and the test still reads its parent after
    // that.
    engine::RefPtr<CLayerRetry> keep(box);
    EXPECT_EQ(box->getMessage(), "connection lost");
    EXPECT_EQ(box->getTitle(), "Network");
    EXPECT_EQ(count(effects(), "popup_window"), 1);

    // Entering the scene has to switch dispatching back on. Otherwise the button that is meant to
    // repeat the request could not be tapped.
    director()->getTouchDispatcher()->setDispatchEvents(false);  // a request held the lock
    scene()->addChild(box, 0x7ffffffe);
    EXPECT_TRUE(director()->getTouchDispatcher()->isDispatchEvents());
    EXPECT_EQ(director()->getTouchDispatcher()->getPriority(box), kModal);

    const engine::Size visible = director()->getVisibleSize();
    struct Place {
        const char* name;
        float x, y;
    };
    // The heights are subtracted from the visible height, so the layout hangs from the top edge
    // and the expected values hold for other screen heights too.
    for (const Place& p :
         {Place{"box", visible.width / 2, visible.height - 297}, Place{"title", 485.5f, visible.height - 202.5f},
          Place{"message", 485.5f, visible.height - 282.5f}}) {
        SCOPED_TRACE(p.name);
        engine::Node* node = engine::findByName(box, p.name);
        ASSERT_NE(node, nullptr);
        EXPECT_FLOAT_EQ(node->getPositionX(), p.x);
        EXPECT_FLOAT_EQ(node->getPositionY(), p.y);
    }
    EXPECT_EQ(engine::findByName(box, "box")->getContentSize(), engine::Size(510, 300));
    auto* button = dynamic_cast<CommonControls::ButtonNormal*>(box->getChildByTag(CLayerRetry::kTagButton));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->getLabel()->getString(), "Again");
    EXPECT_LT(priorityOf(button->getControlButton()), kModal) << "the button is asked before the box";
    EXPECT_EQ(button->getPosition(), engine::Vec2(visible.width / 2, visible.height - 386));

    // A touch beside the button reaches nothing below.
    director()->getTouchDispatcher()->tap(engine::Vec2(20, 20));
    EXPECT_EQ(below->touches, 0);
    EXPECT_EQ(retries, 0);

    // The opening sound is already recorded; clearing leaves just what the tap causes.
    clearRecords();
    tapNode(button->getControlButton());
    pump(2);
    EXPECT_EQ(retries, 1);
    EXPECT_EQ(effects(), std::vector<std::string>{"click_normal"});
    EXPECT_EQ(triggers(), std::vector<std::string>{"select"});
    EXPECT_EQ(box->getParent(), nullptr) << "the backdrop would swallow every touch";
    // The same touch as before now gets through to the counter, which proves that the backdrop
    // went away together with the box.
    director()->getTouchDispatcher()->tap(engine::Vec2(20, 20));
    EXPECT_EQ(below->touches, 1);
}

TEST_F(DialogsTest, RetryBoxArguments) {
    // An argument that is no list is refused, while a list holding just a message is enough.
    EXPECT_EQ(CLayerRetry::create(nullptr), nullptr);
    EXPECT_EQ(CLayerRetry::create(engine::String::create("x")), nullptr);
    // Without a function or a label: the localised label, and the button only closes.
    auto* box = CLayerRetry::create(engine::Array::createWithObjects({engine::String::create("only a message")}));
    ASSERT_NE(box, nullptr);
    engine::RefPtr<CLayerRetry> keep(box);
    EXPECT_EQ(box->getMessage(), "only a message");
    EXPECT_EQ(box->getTitle(), "");
    auto* button = dynamic_cast<CommonControls::ButtonNormal*>(box->getChildByTag(CLayerRetry::kTagButton));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->getLabel()->getString(), CLanguage::Self()->getData("重试"));
    scene()->addChild(box, 0x7ffffffe);
    // Called directly, as the button would do. With no function given it must still remove the
    // box.
    box->retry();
    EXPECT_EQ(box->getParent(), nullptr);
}

TEST_F(DialogsTest, FrameBackButtonClosesTheTopWindow) {
    class Framed : public WindowFrame {
    public:
        // Has the signature that addWindow expects of a factory; the WindowManager supplies the
        // priority.
        static engine::Layer* create(engine::Ref*, int priority) {
            return engine::make<Framed>([&](Framed* f) {
                if (!f->init()) return false;
                // Priority and size are set before initWithUI, which builds the frame and its back
                // button from them. Set later, they would come too late for the parts already
                // built.
                f->priority_ = priority;
                f->frameSize_ = engine::Size(600, 400);
                f->initWithUI();
                return true;
            });
        }
    };
    auto* lower = dynamic_cast<RecordingWindow*>(WindowManager::Self()->addWindow(RecordingWindow::create));
    auto* framed = dynamic_cast<Framed*>(WindowManager::Self()->addWindow(Framed::create));
    ASSERT_NE(framed, nullptr);
    EXPECT_EQ(framed->getFrameSprite()->getPosition(), engine::Vec2(0, -36.5f));
    EXPECT_FLOAT_EQ(framed->getFrameSprite()->getContentSize().width, 600);
    engine::Node* back = framed->getContainer()->getChildByTag(WindowFrame::kTagBack);
    // The back button takes touches at the window's own priority, unlike the buttons of the
    // confirmation dialog, which lie two below.
    EXPECT_EQ(priorityOf(back), -100000);
    tapNode(back);
    EXPECT_EQ(WindowManager::Self()->getWindowStackCount(), 1u);
    // Closing the top window updates the one that comes to light once, and without an argument.
    EXPECT_EQ(lower->updates, 1);
    EXPECT_EQ(lower->lastUpdate, nullptr);
}

TEST_F(DialogsTest, ChoiceListReportsTheTappedIndex) {
    std::vector<int> chosen;
    // The receiver gets the choice as an object. Anything that is not an Integer is ignored here,
    // so a wrong type shows up as a missing entry in chosen.
    auto* receiver = engine::CallFuncO::create(
        [&](engine::Ref* o) {
            if (auto* i = engine::as<engine::Integer>(o)) chosen.push_back(i->getValue());
        },
        nullptr);
    // The receiver comes first, followed by the names of three pictures.
    auto* args = engine::Array::createWithObjects({receiver, engine::String::create("jun_tuan_hua_se_shai_xuan_zi.png"),
                                                   engine::String::create("jun_tuan_geng_shai_an.png"),
                                                   engine::String::create("jun_tuan_geng_shai_an_down.png")});
    EXPECT_EQ(CLayerFilterProperty::create(nullptr, -1), nullptr);
    auto* filter = dynamic_cast<CLayerFilter*>(WindowManager::Self()->addWindow(CLayerFilterProperty::create, args));
    ASSERT_NE(filter, nullptr);
    pumpFor(0.2f);
    ASSERT_EQ(filter->getButtons()->count(), 5u);
    // Three per row: the fourth and fifth items share the second row.
    auto* fourth = engine::as<engine::Node>(filter->getButtons()->objectAtIndex(3));
    // Both lie at y = 320 - 390 = -70, and x goes from -189.5 to 5.5, one column of 195.
    auto* fifth = engine::as<engine::Node>(filter->getButtons()->objectAtIndex(4));
    EXPECT_EQ(fourth->getPosition(), engine::Vec2(378.5f - 568, 320 - 390));
    EXPECT_EQ(fifth->getPosition(), engine::Vec2(573.5f - 568, 320 - 390));

    // A touch outside the box is swallowed and keeps the popup.
    director()->getTouchDispatcher()->tap(engine::Vec2(5, 5));
    EXPECT_EQ(WindowManager::Self()->getWindowStackCount(), 1u);
    EXPECT_TRUE(chosen.empty());

    clearRecords();
    // The choice is reported by its index from 0, so the third button gives 2.
    tapNode(engine::as<engine::Node>(filter->getButtons()->objectAtIndex(2)));
    EXPECT_EQ(chosen, std::vector<int>{2});
    EXPECT_EQ(effects(), (std::vector<std::string>{"click_normal", "click_02"}));
    EXPECT_EQ(WindowManager::Self()->getWindowStackCount(), 0u);
}

TEST_F(DialogsTest, ChoiceListsOfferTheirItems) {
    // An empty list is accepted where null is not, and it simply means that there is no receiver.
    auto* args = engine::Array::create();
    struct Case {
        WindowFactory factory;
        size_t items;
    };
    for (const Case& c : {Case{CLayerFilterProperty::create, 5}, Case{CLayerFilterToopType::create, 5},
                          Case{CLayerSortTrain::create, 4}, Case{CLayerFilterMail::create, 5}}) {
        // Made straight from the factory just to count the items. Closing goes through the window
        // stack, so a second one is opened below with addWindow for the choice.
        auto* filter = dynamic_cast<CLayerFilter*>(c.factory(args, -100));
        ASSERT_NE(filter, nullptr);
        EXPECT_EQ(filter->getButtons()->count(), c.items);
        // Without a receiver a choice only closes.
        WindowManager::Self()->addWindow(c.factory, args);
        auto* shown = dynamic_cast<CLayerFilter*>(WindowManager::Self()->getPopLayer());
        // Passes the button itself, as a tap would, and must cope with the missing receiver.
        shown->select(shown->getButtons()->objectAtIndex(0));
        EXPECT_EQ(WindowManager::Self()->getWindowStackCount(), 0u);
    }
}

}  // namespace
