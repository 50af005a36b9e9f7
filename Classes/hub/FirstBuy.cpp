/*
 * Builds the first-recharge window on top of WindowFrame and steers it by the buy total in
 * DB_User. The total is read when the label is chosen, again when the button is pressed and again
 * on a FirstBuyChange notice, so a press follows the current total and not the label drawn
 * earlier. The touch claim and the notification observer last from onEnter to onExit.
 */
#include "hub/FirstBuy.h"

#include "base/CLanguage.h"
#include "activities/CLayerGameEvents.h"
#include "base/WindowEntry.h"
#include "hub/CLayerVipPage.h"
#include "model/DB_User.h"
#include "shell/DialogLayout.h"
#include "shell/WindowManager.h"
#include "widgets/CommonUtils.h"

using dialoglayout::fromCentre;

namespace {
constexpr const char* kFirstBuyChange = "FirstBuyChange";
}  // namespace

engine::Layer* FirstBuy::create(engine::Ref* argument, int priority) {
    return engine::make<FirstBuy>(&FirstBuy::init, argument, priority);
}

bool FirstBuy::init(engine::Ref*, int priority) {
    if (!engine::Layer::init()) return false;
    setName("FirstBuy");
    priority_ = priority;
    // The button gets its own priority, 10 below the window's (-200 gives -210), because the
    // window itself claims every touch it is offered.
    buttonPriority_ = priority - 10;
    return initWithUI();
}

bool FirstBuy::initWithUI() {
    // Size and centre are set before the base builds the frame; the title and container nodes are
    // used only once that has succeeded.
    frameSize_ = engine::Size(819.f, 540.f);
    frameCentre_ = engine::Vec2(568.f, 365.f);
    if (!WindowFrame::initWithUI()) return false;
    titleHolder_->setPosition(titleHolder_->getPosition() + engine::Vec2(0, 20));
    titleImage_->setDisplayFrame(CommonUtils::loadSpriteFrame("shou_chong_biao_ti_zi.png"));
    auto* content = CommonUtils::loadSprite("shou_chong_nei_rong.png");
    content->setName("content");
    content->setPosition(fromCentre(553.5f, 373.5f));
    container_->addChild(content, 11);

    // Chosen once, while the window is built: a total of 0 gives the recharge picture, a total
    // above 0 with a cLang of "en" gives shou_chong_ling_qu_en.png.
    buttonLabel_ = DB_User::GetData()->getBuyTotal() <= 0
                       ? std::string("shou_chong_chong_zhi.png")
                       : "shou_chong_ling_qu_" + CLanguage::Self()->getData("cLang") + ".png";
    CommonUtils::ButtonNode* button =
        CommonUtils::getButton(CommonUtils::loadSprite("jun_tuan_geng_xing_an.png"),
                               CommonUtils::loadSprite("jun_tuan_geng_xing_an_down.png"), [this] {
                                   // The action replaces this window.
                                   engine::RefPtr<FirstBuy> keep(this);
                                   buttonAction();
                               });
    // Without a button the window still opens, showing its frame, title and content.
    if (button) {
        button->setName("button");
        button->setPriority(buttonPriority_);
        button->setPosition(fromCentre(690.5f, 578.f));
        auto* label = CommonUtils::loadSprite(buttonLabel_);
        label->setName("label");
        button->addChild(label, 1);
        container_->addChild(button, 12);
    }
    return true;
}

void FirstBuy::onEnter() {
    WindowFrame::onEnter();
    hollin::takeTouches(this, priority_);
    engine::NotificationCenter::getInstance()->addObserver(this, kFirstBuyChange,
                                                           [this](engine::Ref* object) { firstBuyChange(object); });
}

void FirstBuy::onExit() {
    setTouchEnabled(false);
    // The observer's lambda holds a bare this, so it must be removed before the window can be
    // destroyed.
    engine::NotificationCenter::getInstance()->removeAllObservers(this);
    WindowFrame::onExit();
}

void FirstBuy::buttonAction() {
    if (DB_User::GetData()->getBuyTotal() <= 0) {
        WindowManager::Self()->replaceWindow([](engine::Ref* argument, int priority) -> engine::Layer* {
            return CLayerVipPage::create(argument, priority);
        });
    } else {
        WindowManager::Self()->replaceWindow([](engine::Ref* argument, int priority) -> engine::Layer* {
            return CLayerGameEvents::create(argument, priority);
        });
    }
}

void FirstBuy::firstBuyChange(engine::Ref*) {
    // A notice that arrives while the total is still 0 leaves the window open.
    if (DB_User::GetData()->getBuyTotal() > 0) WindowManager::Self()->goBack(nullptr);
}
