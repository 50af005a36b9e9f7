/*
 * Carries a rename from the typed name to its result through three windows. The rename window
 * checks the name locally and opens a confirmation, handing it the name and a callback. Accepting
 * runs the callback, which sends the request and blocks touches until a notification brings the
 * answer. Success stores the new name and gem balance in DB_User and replaces the rename window
 * with the result window; failure leaves it open for another try. The flag waiting_ and the touch
 * lock go together: each path that clears the flag gives the lock back once.
 */
#include "hub/CLayerChangeName.h"

#include <vector>

#include "base/CAudio.h"
#include "base/FilterManager.h"
#include "base/Numbers.h"
#include "base/StringHelpers.h"
#include "base/UIConfig.h"
#include "base/WindowEntry.h"
#include "engine/labels/TextMetrics.h"
#include "hub/AccountPopups.h"
#include "model/CWeb.h"
#include "model/DB_User.h"
#include "shell/WindowManager.h"
#include "social/SocialWindows.h"

namespace {

using account::text;

// CWeb's changeName is given no callback; the answer comes back as one of these two notifications,
// so the strings must match the posted ones letter for letter.
const char* const kSuccessNotification = "SetNameSucess";
const char* const kErrorNotification = "SetNameError";
const char* const kPanel = "jun_tuan_san_jie_bei.png";
const char* const kOkButton = "jun_tuan_geng_shai_an.png";
const char* const kOkButtonDown = "jun_tuan_geng_shai_an_down.png";
const char* const kOkButtonDisabled = "jun_tuan_hui_an.png";
const char* const kCancelButton = "jun_tuan_geng_xing_an.png";
const char* const kOkWords = "you_xiang_que_ding_zi.png";
const char* const kCancelWords = "ji_ce_qu_xiao_zi.png";

// Chinese characters of the basic CJK block count double in a name's length. Letters, digits, kana
// and full-width punctuation lie outside the range and count once.
bool heavy(uint32_t codePoint) { return codePoint >= 0x4E00 && codePoint <= 0x9FA5; }

// Labels laid side by side, the row centred on `y` of `parent`.
engine::Node* row(engine::Node* parent, const std::vector<engine::Node*>& parts, float y) {
    auto* line = engine::Node::create();
    float width = 0;
    // The content size leaves out a part's own scale, so it is multiplied in. Parts 60 and 40 wide
    // make a row of 100 that starts at -50, with their middles at -20 and 30.
    for (engine::Node* part : parts) width += part->getContentSize().width * part->getScale();
    float x = -width / 2;
    for (engine::Node* part : parts) {
        const float w = part->getContentSize().width * part->getScale();
        part->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        part->setPosition(x + w / 2, 0);
        line->addChild(part);
        x += w;
    }
    line->setPosition(0, y);
    parent->addChild(line);
    return line;
}

// A button of two pictures with its words, swallowing its touches at `priority`.
CommonUtils::ButtonNode* button(const char* normal, const char* pressed, const char* words, int priority,
                                std::function<void()> onClick) {
    return social::frameButton(normal, pressed, std::move(onClick), priority, engine::Size(), words);
}

}  // namespace

// ---------------------------------------------------------------- the rules

int CLayerChangeName::checkNameLength(const std::string& name) {
    // Gives 0 for too short, 1 for fitting and 2 for too long. The minimum counts characters, the
    // maximum counts weight: four Chinese characters and two letters are 6 characters but weigh
    // 10. Decoding first matters, as a Chinese character takes three bytes in UTF-8.
    const std::vector<uint32_t> characters = engine::decodeUtf8(name);
    if (characters.size() < static_cast<size_t>(kMinCharacters)) return 0;
    int weight = 0;
    for (uint32_t c : characters) weight += heavy(c) ? 2 : 1;
    return weight > kMaxWeight ? 2 : 1;
}

// The first test that fails names the problem, and "" means the name can be used. An empty name is
// caught by the first test, so it gets the special-character text and not the too-short one.
std::string CLayerChangeName::nameProblem(const std::string& name, const std::string& currentName) {
    if (name.empty() || name.find_first_of(kForbiddenCharacters) != std::string::npos) return "输入不能包含特殊字符";
    if (FilterManager::Self()->findText(name)) return "不允许输入";
    if (name == currentName) return "输入名字和原名一样";
    switch (checkNameLength(name)) {
        case 2: return "输入名字过长";
        case 0: return "输入名字过短";
        default: return "";
    }
}

bool CLayerChangeName::isNameOK(const std::string& name) {
    return nameProblem(name, DB_User::GetData()->getName()).empty();
}

// ---------------------------------------------------------------- the rename window

engine::Layer* CLayerChangeName::create(engine::Ref*, int priority) {
    return engine::make<CLayerChangeName>(&CLayerChangeName::init, priority);
}

bool CLayerChangeName::init(int priority) {
    if (!engine::Layer::init()) return false;
    priority_ = priority;
    controlsPriority_ = priority - 1;
    // Starting from the current name means that confirming without any editing compares the name
    // with itself and, if the earlier tests pass, ends in the same-name text.
    name_ = DB_User::GetData()->getName();
    hollin::takeTouches(this, priority);
    content_ = account::popupContent(this);
    content_->addChild(social::nineSlice(kPanel, engine::Size(491, 359)));

    auto* title = account::caption(text("请输入要使用的名字"), 24, account::kGold);
    title->setName("caption");
    title->setPosition(0, 130);
    content_->addChild(title);
    // The numbers shown are a fixed text, separate from the constants checkNameLength works with;
    // a change of the limits has to be made in both places.
    auto* hintRed = account::caption("3-8", 24, account::kRed);
    row(content_,
        {account::caption(text("(长度限制"), 24, account::kGold), hintRed,
         account::caption(text("个字)"), 24, account::kGold)},
        95);

    // This choice affects only what is shown: the request sent later is the same for a free and a
    // paid rename, and the new balance comes from the answer.
    if (DB_User::GetData()->haveSetName())
        showConsumeDiaTag();
    else
        showFreeTag();

    editBox_ = engine::EditBox::create(engine::Size(359, 69),
                                       social::nineSlice("jun_tuan_san_kuang.png", engine::Size(359, 69)));
    editBox_->setName("editBox");
    editBox_->setFont("Arial", 32);
    editBox_->setPlaceholderFontColor(account::kGold);
    editBox_->setPlaceHolder(name_);
    editBox_->setMaxLength(kMaxCharacters);
    editBox_->setReturnType(engine::KeyboardReturnType::Done);
    editBox_->setInputMode(engine::EditBoxInputMode::Any);
    // The box is asked for touches well before the buttons: with priority -100 it sits at -300 and
    // they at -101.
    editBox_->setTouchPriority(priority - 200);
    editBox_->setDelegate(this);
    editBox_->setPosition(0, -10);
    content_->addChild(editBox_);

    // Unlike cancel, confirm is a control button, because it needs a third picture for the
    // disabled state it is in while the name is being edited.
    confirm_ = engine::ControlButton::create(social::nineSlice(kOkButton, engine::Size(153, 62)));
    confirm_->setName("confirm");
    confirm_->setBackgroundSpriteForState(social::nineSlice(kOkButtonDown, engine::Size(153, 62)),
                                          engine::ControlState::Highlighted);
    confirm_->setBackgroundSpriteForState(social::nineSlice(kOkButtonDisabled, engine::Size(153, 62)),
                                          engine::ControlState::Disabled);
    confirm_->setPreferredSize(engine::Size(153, 62));
    confirm_->setZoomOnTouchDown(false);
    confirm_->setTouchPriority(controlsPriority_);
    confirm_->addTargetWithActionForControlEvents(
        this, [this](engine::Ref*, engine::ControlEvent) { yesAction(); }, engine::ControlEvent::TouchUpInside);
    confirm_->addChild(CommonUtils::loadSprite(kOkWords), 1);
    confirm_->setPosition(-110, -120);
    content_->addChild(confirm_);

    if (auto* cancel = button(kCancelButton, kCancelButton, kCancelWords, controlsPriority_, [this] { noAction(); })) {
        cancel->setName("cancel");
        cancel->setPosition(110, -120);
        content_->addChild(cancel);
    }
    CAudio::Self()->playEffect("popup_window");
    return true;
}

// Shares costLine_ with showConsumeDiaTag: whichever runs removes the other's row first, so one
// line at a time stands at y 60. The labels are children of the row and go with it.
void CLayerChangeName::showFreeTag() {
    if (costLine_) costLine_->removeFromParent();
    costLine_ = row(content_,
                    {account::caption(text("可免费改名"), 24, account::kGold), account::caption("1", 24, account::kRed),
                     account::caption(text("次"), 24, account::kGold)},
                    60);
    costLine_->setName("free");
}

void CLayerChangeName::showConsumeDiaTag() {
    if (costLine_) costLine_->removeFromParent();
    auto* gem = CommonUtils::loadSprite("zhu_jie_mian_yun_zuan_shi.png");
    // The scale has to be set before row is called, since row measures the parts as it places
    // them: a gem 50 wide takes up 40.
    gem->setScale(0.8f);
    costLine_ = row(
        content_,
        {account::caption(text("改名消耗"), 24, account::kGold), account::caption("100", 24, account::kRed), gem}, 60);
    costLine_->setName("cost");
}

void CLayerChangeName::onEnter() {
    engine::Layer::onEnter();
    auto* centre = engine::NotificationCenter::getInstance();
    centre->addObserver(this, kSuccessNotification, [this](engine::Ref* object) {
        // A notification without a string becomes an empty payload, which changeNameSuccess then
        // treats as an answer without a balance.
        auto* payload = engine::as<engine::String>(object);
        changeNameSuccess(payload ? payload->getString() : "");
    });
    centre->addObserver(this, kErrorNotification, [this](engine::Ref*) { changeNameError(); });
}

void CLayerChangeName::onExit() {
    // The observers go first, so an answer that arrives later finds no listener here and cannot
    // release the lock a second time.
    engine::NotificationCenter::getInstance()->removeAllObservers(this);
    // A window taken away while its answer is outstanding (a game reset)
    // gives its count of the lock back.
    if (waiting_) {
        waiting_ = false;
        CommonUtils::resumeTouch();
    }
    engine::Layer::onExit();
}

// During editing name_ still holds the earlier text, so confirm is switched off to keep that from
// being sent. The end of editing copies the text first and only then switches confirm on again.
void CLayerChangeName::editBoxEditingDidBegin(engine::EditBox*) { confirm_->setEnabled(false); }

void CLayerChangeName::editBoxEditingDidEnd(engine::EditBox* box) {
    name_ = box->getText();
    confirm_->setEnabled(true);
}

void CLayerChangeName::yesAction() { changeName(); }

void CLayerChangeName::noAction() { social::closeWindowOf(this); }

void CLayerChangeName::changeName() {
    const std::string problem = nameProblem(name_, DB_User::GetData()->getName());
    if (!problem.empty()) return social::toast(problem);
    // The callback owns a reference to this window, so it can still be called safely from the
    // confirmation if this window has gone meanwhile; sendChangeNameMessage then finds it not
    // running and does nothing.
    engine::RefPtr<CLayerChangeName> self(this);
    auto* callback = engine::CallFunc::create([self] { self->sendChangeNameMessage(); });
    // The order in the array is a contract with CLayerNewNameConfirm::create, which reads the name
    // at index 0 and the callback at 1.
    WindowManager::Self()->addWindow(CLayerNewNameConfirm::create,
                                     engine::Array::createWithObjects({engine::String::create(name_), callback}));
}

void CLayerChangeName::sendChangeNameMessage() {
    // A second call while an answer is outstanding would send another request and block touches
    // twice for a single release.
    if (!isRunning() || waiting_) return;
    CWeb::Request()->changeName(name_);
    waiting_ = true;
    CommonUtils::blockTouch();
}

void CLayerChangeName::changeNameSuccess(const std::string& payload) {
    // An answer this window is not waiting for is ignored; handling it would release a touch lock
    // that this window does not hold.
    if (!waiting_) return;
    waiting_ = false;
    CommonUtils::resumeTouch();
    // The payload is the name and the gem balance parted by '#': "Li#900" stores the name "Li" and
    // a balance of 900. The name is taken from the answer, not from name_.
    std::vector<std::string> fields = split(payload, "#");
    if (fields.size() < 2) {
        // An answer without the balance cannot be booked: the rename is
        // shown as failed and the window stays.
        engine::logLine("@@ ACCOUNT: a rename answer without the gem balance: " + payload);
        social::toast("改名失败");
        return;
    }
    DB_User* user = DB_User::GetData();
    user->setName(fields[0]);
    user->setUserRMB(hollin::toInteger<long long>(fields[1]));
    // Closing may drop the last other reference to this window, so one is held until the function
    // returns. As waiting_ is already false, the onExit that closing brings does not release the
    // lock again.
    engine::RefPtr<CLayerChangeName> keep(this);
    social::closeWindowOf(this);
    WindowManager::Self()->addWindow(CLayerNewNameAlert::create, engine::String::create(fields[0]));
}

// The window stays open with name_ unchanged, so the player can confirm the same name again or
// type another.
void CLayerChangeName::changeNameError() {
    if (!waiting_) return;
    waiting_ = false;
    CommonUtils::resumeTouch();
    social::toast("改名失败");
}

// ---------------------------------------------------------------- the confirmation

engine::Layer* CLayerNewNameConfirm::create(engine::Ref* argument, int priority) {
    // Both entries are checked before a window is made. A missing list, name or callback gives
    // null and a log line instead of a confirmation whose button could do nothing.
    auto* list = engine::as<engine::Array>(argument);
    auto* name = list ? engine::as<engine::String>(list->objectAtIndex(0)) : nullptr;
    engine::Ref* callback = list ? list->objectAtIndex(1) : nullptr;
    if (!name || !engine::as<engine::CallFunc>(callback)) {
        engine::log("@@ ACCOUNT: the rename confirmation was opened without a name and a callback");
        return nullptr;
    }
    return engine::make<CLayerNewNameConfirm>(&CLayerNewNameConfirm::init, name->getString(), callback, priority);
}

bool CLayerNewNameConfirm::init(const std::string& name, engine::RefPtr<engine::Ref> callback, int priority) {
    if (!engine::Layer::init()) return false;
    name_ = name;
    callback_ = std::move(callback);
    hollin::takeTouches(this, priority);
    engine::Node* content = account::popupContent(this);
    content->addChild(social::nineSlice(kPanel, engine::Size(493, 283)));
    auto* newName = account::caption(name, 28, account::kRed);
    newName->setName("name");
    engine::Node* line = row(content, {account::caption(text("将要使用名字"), 28, account::kGold), newName}, 60);
    // The row was centred on x 0; the layout entry replaces that x, while the height of 60 stays.
    line->setPositionX(static_cast<float>(UIConfig::Self()->getData("CLayerNewNameConfirm_length").position.x));
    content->addChild(account::caption(text("确定吗?"), 28, account::kGold));

    if (auto* ok = button(kOkButton, kOkButtonDown, kOkWords, priority - 1, [this] {
            CAudio::Self()->playEffect("click_normal");
            // Closing can destroy this window and callback_ with it, so both are held locally
            // until the callback has run. The window is closed first, and the request is sent and
            // touches are blocked after that.
            engine::RefPtr<CLayerNewNameConfirm> keep(this);
            engine::RefPtr<engine::Ref> callback = callback_;
            social::closeWindowOf(this);
            if (auto* run = engine::as<engine::CallFunc>(callback.get())) run->execute();
        })) {
        ok->setName("ok");
        ok->setPosition(-110, -85);
        content->addChild(ok);
    }
    // Cancelling drops the callback without running it: nothing is sent, and the rename window is
    // still there with the typed name.
    if (auto* cancel = button(kCancelButton, kCancelButton, kCancelWords, priority - 1, [this] {
            CAudio::Self()->playEffect("click_02");
            social::closeWindowOf(this);
        })) {
        cancel->setName("cancel");
        cancel->setPosition(110, -85);
        content->addChild(cancel);
    }
    CAudio::Self()->playEffect("popup_window");
    return true;
}

// ---------------------------------------------------------------- the result

engine::Layer* CLayerNewNameAlert::create(engine::Ref* argument, int priority) {
    auto* name = engine::as<engine::String>(argument);
    if (!name) {
        engine::log("@@ ACCOUNT: the rename result was opened without a name");
        return nullptr;
    }
    return engine::make<CLayerNewNameAlert>(&CLayerNewNameAlert::init, name->getString(), priority);
}

// The name and balance are already stored when this window opens, so it only reports the result
// and its single button has nothing to do but close it.
bool CLayerNewNameAlert::init(const std::string& name, int priority) {
    if (!engine::Layer::init()) return false;
    name_ = name;
    hollin::takeTouches(this, priority);
    engine::Node* content = account::popupContent(this);
    content->addChild(social::nineSlice(kPanel, engine::Size(493, 283)));
    auto* heading = account::caption(text("名字已成功更改为"), 28, account::kGold);
    heading->setPosition(0, 60);
    content->addChild(heading);
    auto* newName = account::caption(name, 28, account::kRed);
    newName->setName("name");
    newName->setPosition(0, 10);
    content->addChild(newName);
    if (auto* ok = social::frameButton(
            "ji_ce_an_niu.png", "ji_ce_an_niu_down.png",
            [this] {
                CAudio::Self()->playEffect("click_normal");
                social::closeWindowOf(this);
            },
            priority - 1, engine::Size(233, 63), kOkWords)) {
        ok->setName("ok");
        ok->setPosition(0, -85);
        content->addChild(ok);
    }
    CAudio::Self()->playEffect("popup_window");
    return true;
}
