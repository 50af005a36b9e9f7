/*
 * Shows a question with OK and Cancel and runs the engine call-function that belongs to the
 * answer. create checks the arguments, init reads them and build lays out the window from the
 * stored texts and priorities. Either callback first takes references to the dialog and its
 * function, then closes through the window manager, and runs the function last. That order matters
 * because onExit clears both stored functions.
 */
#include "shell/CLayerConfirmationDialog.h"

#include "base/DesignCanvas.h"
#include "base/WindowEntry.h"
#include "shell/DialogLayout.h"
#include "base/CAudio.h"
#include "shell/NewGameGuideManager.h"
#include "base/StringHelpers.h"
#include "shell/WindowManager.h"

using dialoglayout::fromCentre;

CLayerConfirmationDialog* CLayerConfirmationDialog::create(engine::Ref* arguments, int priority) {
    auto* array = engine::as<engine::Array>(arguments);
    if (!array) return nullptr;
    // init dereferences items 0 and 1 without a test of its own, so they must be proved to be
    // strings here.
    if (!engine::isA<engine::String>(array->objectAtIndex(0)) ||
        !engine::isA<engine::String>(array->objectAtIndex(1))) {
        engine::log("@@ DEBUG: question dialog without its message and title");
        return nullptr;
    }
    return engine::make<CLayerConfirmationDialog>(&CLayerConfirmationDialog::init, array, priority);
}

bool CLayerConfirmationDialog::init(engine::Array* arguments, int priority) {
    engine::Layer::init();
    setName(kName);
    message_ = engine::as<engine::String>(arguments->objectAtIndex(0))->getString();
    title_ = engine::as<engine::String>(arguments->objectAtIndex(1))->getString();
    // An item that is not a call-function leaves a null reference, and the callbacks then just
    // close the window.
    ok_ = engine::as<engine::CallFunc>(arguments->objectAtIndex(2));
    cancel_ = engine::as<engine::CallFunc>(arguments->objectAtIndex(3));
    dialogPriority_ = priority;
    // The argument wins over the factory's priority: with -500 here the buttons get -502.
    if (auto* p = engine::as<engine::Integer>(arguments->objectAtIndex(4))) dialogPriority_ = p->getValue();
    buttonPriority_ = dialogPriority_ - 2;
    goBack_ = true;
    hollin::takeTouches(this, dialogPriority_);
    CAudio::Self()->playEffect("popup_window");
    // Has to come after the texts and buttonPriority_ are set, since build reads them.
    build();
    return true;
}

void CLayerConfirmationDialog::build() {
    addChild(engine::LayerColor::create(engine::Color4B(0, 0, 0, 178), hollin::kDesignWidth, hollin::kDesignHeight));
    auto* box = engine::Node::create();
    box->setName("box");
    box->setPosition(568, 320);
    addChild(box);
    auto* background = dialoglayout::panel("jun_tuan_san_jie_bei.png", 70, engine::Size(504, 335));
    background->setPosition(fromCentre(580, 315.5f));
    box->addChild(background);
    auto* plate = engine::Sprite::createWithSpriteFrameName("jun_tuan_san_jie_biao.png");
    plate->setPosition(fromCentre(578.5f, 152));
    box->addChild(plate);
    auto* title = dialoglayout::text(title_, "CLayerConfirmationDialog_Font1", engine::Size());
    title->setName("title");
    title->setPosition(fromCentre(584, 150.86f));
    box->addChild(title);

    engine::Size area(background->getContentSize().width - 50, 40);
    std::vector<std::string> lines = split(message_, "|");
    // "a|b" gives two labels 35 units apart, at 267.5 and 302.5. Parts after the second are not
    // shown, and messageLabel_ is set only for a message without '|'.
    if (lines.size() < 2) {
        messageLabel_ = dialoglayout::text(message_, "CLayerConfirmationDialog_Font4", area);
        messageLabel_->setName("message");
        messageLabel_->setPosition(fromCentre(584.5f, 280));
        box->addChild(messageLabel_);
    } else {
        auto* first = dialoglayout::text(lines[0], "CLayerConfirmationDialog_Font2", area);
        first->setName("message1");
        first->setPosition(fromCentre(584.5f, 267.5f));
        box->addChild(first);
        auto* second = dialoglayout::text(lines[1], "CLayerConfirmationDialog_Font3", area);
        second->setName("message2");
        second->setPosition(fromCentre(584.5f, 302.5f));
        box->addChild(second);
    }

    // Holds what differs between the two buttons; both share the design height 404.
    struct ButtonSpec {
        const char* normal;
        const char* pressed;
        const char* text;
        float x;
        int tag;
        const char* name;
    };
    const ButtonSpec specs[] = {
        {"jun_tuan_geng_shai_an.png", "jun_tuan_geng_shai_an_down.png", "you_xiang_que_ding_zi.png", 681.5f, kTagOk,
         kOkName},
        {"jun_tuan_geng_xing_an.png", "jun_tuan_geng_xing_an_down.png", "ji_ce_qu_xiao_zi.png", 477.5f, kTagCancel,
         kCancelName},
    };
    for (const ButtonSpec& spec : specs) {
        std::function<void()> fn;
        // The lambdas call virtual methods, so a subclass that overrides a callback changes what
        // the button does.
        if (spec.tag == kTagOk)
            fn = [this] { okCallback(); };
        else
            fn = [this] { cancelCallback(); };
        engine::Node* button = dialoglayout::button(spec.normal, spec.pressed, fn, buttonPriority_);
        // Skips the text picture too, so no caption stands without its button.
        if (!button) continue;
        button->setName(spec.name);
        button->setPosition(fromCentre(spec.x, 404));
        box->addChild(button, 0, spec.tag);
        auto* text = engine::Sprite::createWithSpriteFrameName(spec.text);
        text->setPosition(fromCentre(spec.x, 404));
        box->addChild(text, 1);
    }
}

void CLayerConfirmationDialog::okCallback() {
    // Closing may release this dialog; the function is held until it has run.
    engine::RefPtr<CLayerConfirmationDialog> self(this);
    // Closing can reach onExit, which sets ok_ to null, so the copy has to be taken before goBack.
    engine::RefPtr<engine::CallFunc> fn = ok_;
    CAudio::Self()->playEffect("click_normal");
    if (goBack_) WindowManager::Self()->goBack(nullptr);
    NewGameGuideManager::Self()->fireTrigger("select");
    // Runs after goBack, so a window opened by the function is not the one being closed.
    if (fn) fn->execute();
}

// Works like okCallback, except that the "select" trigger fires before the window closes, not
// after. With goBack_ off the dialog stays open and the function still runs.
void CLayerConfirmationDialog::cancelCallback() {
    engine::RefPtr<CLayerConfirmationDialog> self(this);
    engine::RefPtr<engine::CallFunc> fn = cancel_;
    CAudio::Self()->playEffect("click_02");
    NewGameGuideManager::Self()->fireTrigger("select");
    if (goBack_) WindowManager::Self()->goBack(nullptr);
    if (fn) fn->execute();
}

void CLayerConfirmationDialog::onEnter() {
    // The window manager gives every window its own priority after building it;
    // the dialog takes touches at the priority its arguments asked for.
    setTouchPriority(dialogPriority_);
    // The priority is already set when the base class enters the layer.
    engine::Layer::onEnter();
    NewGameGuideManager::Self()->fireTrigger("popupView");
}

void CLayerConfirmationDialog::onExit() {
    // Released on a later pass, after the function that is running now has returned.
    engine::RefPtr<engine::CallFunc> ok = ok_, cancel = cancel_;
    ok_ = nullptr;
    cancel_ = nullptr;
    // The lambda has no work to do: its captures hold the two functions until the queued call is
    // dropped.
    engine::runOnMainThread([ok, cancel] {});
    engine::Layer::onExit();
    NewGameGuideManager::Self()->fireTrigger("closeView");
}
