/*
 * Pops up a grid of choices, passes the number of the chosen one to a receiver and closes through
 * the window manager. The base class does the layout and the touches, while each subclass supplies
 * only items_ through setButtonList. The popup takes every touch itself and forwards the gesture
 * to the one button that accepted its start. That button's release leads to select, which calls
 * the receiver and then close.
 */
#include "shell/CLayerFilter.h"

#include "base/DesignCanvas.h"
#include "base/CLanguage.h"
#include "base/WindowEntry.h"
#include "shell/DialogLayout.h"
#include "base/CAudio.h"
#include "base/StringHelpers.h"
#include "shell/WindowManager.h"

using dialoglayout::fromCentre;

namespace {

// A missing or non-string argument becomes an empty string, which the layout code treats as "no
// picture".
std::string stringAt(engine::Array* array, size_t index) {
    auto* s = engine::as<engine::String>(array->objectAtIndex(index));
    return s ? s->getString() : std::string();
}

// A picture by frame name, or (for a text item) the shown text; none when empty.
engine::Node* itemPicture(const std::string& item) {
    if (item.empty()) return nullptr;
    // The size test keeps compare from starting before the string's beginning and needs a name
    // before ".png". Other texts are looked up in the language data and drawn as labels.
    if (item.size() > 4 && item.compare(item.size() - 4, 4, ".png") == 0)
        return engine::Sprite::createWithSpriteFrameName(item);
    auto* label = engine::LabelTTF::create(CLanguage::Self()->getData(item), "FZDaHei-B02S", 24);
    label->setColor(dialoglayout::kTextColor);
    return label;
}

}  // namespace

// The array must not be null. Its items are 0 the receiver, 1 the title, 2 the normal button
// picture and 3 the pressed one.
bool CLayerFilter::initWithArguments(engine::Array* arguments, int priority) {
    engine::Layer::init();
    receiver_ = engine::as<engine::CallFuncO>(arguments->objectAtIndex(0));
    titlePicture_ = stringAt(arguments, 1);
    buttonPicture_ = stringAt(arguments, 2);
    pressedPicture_ = stringAt(arguments, 3);
    priority_ = priority;
    buttons_ = engine::Array::create();
    // A virtual call that fills items_; it must come before initWithUI, which makes one button per
    // item.
    setButtonList();
    hollin::takeTouches(this, priority_);
    return initWithUI();
}

void CLayerFilter::initWithBackGround() {
    container_ = engine::Node::create();
    container_->setName("container");
    container_->setPosition(568, 320);
    addChild(container_);
    background_ = dialoglayout::panel("jun_tuan_san_jie_bei.png", 70, engine::Size(611, 319));
    background_->setPosition(fromCentre(571.5f, 325.5f));
    container_->addChild(background_);
    auto* plate = engine::Sprite::createWithSpriteFrameName("jun_tuan_san_jie_biao.png");
    plate->setPosition(fromCentre(567.5f, 163.5f));
    container_->addChild(plate);
    if (engine::Node* title = itemPicture(titlePicture_)) {
        title->setPosition(fromCentre(568, 161.5f));
        container_->addChild(title);
    }
}

bool CLayerFilter::initWithUI() {
    initWithBackGround();
    // Order -2 puts the dimming behind the container, although it is added later.
    addChild(engine::LayerColor::create(engine::Color4B(0, 0, 0, 178), hollin::kDesignWidth, hollin::kDesignHeight),
             -2);

    auto* holder = engine::Node::create();
    holder->setName("choices");
    container_->addChild(holder, 10);
    for (size_t i = 0; i < items_.size(); ++i) {
        // Three columns 195 apart and rows 110 apart: item 4 is in column 1 of row 1, so its
        // centre is x 573.5, y 390.
        float column = 195.f * static_cast<float>(i % 3);
        float y = 280.f + 110.f * static_cast<float>(i / 3);
        // Without a picture the button is an empty sprite, and the preferred size set below gives
        // it its area.
        auto* normal = buttonPicture_.empty() ? engine::Scale9Sprite::create()
                                              : engine::Scale9Sprite::createWithSpriteFrameName(buttonPicture_);
        auto* button = engine::ControlButton::create(normal);
        if (!pressedPicture_.empty())
            button->setBackgroundSpriteForState(engine::Scale9Sprite::createWithSpriteFrameName(pressedPicture_),
                                                engine::ControlState::Highlighted);
        // The tag is the item's place in items_ and the number the receiver gets, so reordering a
        // list changes what its numbers mean.
        button->setTag(static_cast<int>(i));
        button->setPosition(fromCentre(378.5f + column, y));
        button->setPreferredSize(engine::Size(153, 62));
        button->setZoomOnTouchDown(false);
        // The popup hands touches to its buttons itself.
        button->setTouchEnabled(false);
        button->setTouchPriority(priority_ - 100);
        button->addTargetWithActionForControlEvents(
            this, [this](engine::Ref* sender, engine::ControlEvent) { select(sender); },
            engine::ControlEvent::TouchUpInside);
        holder->addChild(button);
        buttons_->addObject(button);

        std::vector<std::string> parts = split(items_[i], "#");
        // Exactly two parts are drawn as an icon on the left, 36 units from the centre, and a text
        // 15 units to the right. Anything else is treated as one centred picture or text.
        if (parts.size() == 2) {
            if (engine::Node* icon = itemPicture(parts[0])) {
                icon->setPosition(fromCentre(342.5f + column, y));
                holder->addChild(icon);
            }
            if (engine::Node* text = itemPicture(parts[1])) {
                text->setPosition(fromCentre(393.5f + column, y));
                holder->addChild(text);
            }
        } else if (engine::Node* picture = itemPicture(items_[i])) {
            picture->setPosition(fromCentre(378.5f + column, y));
            holder->addChild(picture);
        }
    }

    // This button is not in buttons_, so the popup does not forward touches to it. It depends on
    // its own priority, 100 below the popup's, to be asked first.
    if (engine::Node* closeButton = dialoglayout::button(
            "jun_tuan_guan_bi_an.png", "jun_tuan_guan_bi_an_down.png", [this] { close(); }, priority_ - 100)) {
        closeButton->setPosition(fromCentre(873.5f, 183));
        container_->addChild(closeButton, 10, kTagClose);
    }
    // Starts almost invisible and grows to full size in 0.15 seconds.
    container_->setScale(0.001f);
    container_->runAction(engine::ScaleTo::create(0.15f, 1.f));
    return true;
}

void CLayerFilter::onEnter() {
    engine::Layer::onEnter();
    CAudio::Self()->playEffect("popup_window");
}

// The first button that accepts the touch owns the whole gesture. The result is true even when no
// button was hit, so the popup still claims the touch.
bool CLayerFilter::ccTouchBegan(engine::Touch* touch, engine::Event* event) {
    current_ = nullptr;
    for (engine::Ref* object : buttons_->data()) {
        auto* button = engine::as<engine::ControlButton>(object);
        if (button && button->ccTouchBegan(touch, event)) {
            current_ = button;
            break;
        }
    }
    return true;
}

void CLayerFilter::ccTouchMoved(engine::Touch* touch, engine::Event* event) {
    if (current_) current_->ccTouchMoved(touch, event);
}

void CLayerFilter::ccTouchEnded(engine::Touch* touch, engine::Event* event) {
    // The release can run select and close, which may drop the last other reference to the popup.
    engine::RefPtr<CLayerFilter> self(this);
    engine::ControlButton* button = current_;
    // Cleared before the call, so the button is forgotten even if its action closes the popup.
    current_ = nullptr;
    if (button) button->ccTouchEnded(touch, event);
}

void CLayerFilter::ccTouchCancelled(engine::Touch* touch, engine::Event* event) {
    engine::ControlButton* button = current_;
    current_ = nullptr;
    if (button) button->ccTouchCancelled(touch, event);
}

// The receiver runs while the popup is still open, unlike the confirmation dialog, which closes
// first. Without a receiver the popup just closes.
void CLayerFilter::select(engine::Ref* button) {
    engine::RefPtr<CLayerFilter> self(this);
    CAudio::Self()->playEffect("click_normal");
    auto* node = engine::as<engine::Node>(button);
    if (receiver_ && node) {
        receiver_->setObject(engine::Integer::create(node->getTag()));
        receiver_->execute();
    }
    close();
}

// The close button comes here directly, so the receiver hears nothing when no choice was made.
// select ends here too, so a choice plays both click sounds.
void CLayerFilter::close() {
    engine::RefPtr<CLayerFilter> self(this);
    CAudio::Self()->playEffect("click_02");
    WindowManager::Self()->goBack(nullptr);
}

// The single-picture item comes first and reports 0; the icon and text pairs report 1 to 4.
void CLayerFilterProperty::setButtonList() {
    items_ = {"jun_tuan_xi_quan_hua_se_zi.png", "jun_tuan_xi_hong_tao_biao.png#jun_tuan_xi_hong_tao_zi.png",
              "jun_tuan_xi_fang_pian_biao.png#jun_tuan_xi_fang_pian_zi.png",
              "jun_tuan_xi_mei_hua_biao.png#jun_tuan_xi_mei_hua_zi.png",
              "jun_tuan_xi_hei_tao_biao.png#jun_tuan_xi_hei_tao_zi.png"};
}

// The same shape and numbers 0 to 4 as the list above, so the number alone does not tell the
// receiver which popup it came from.
void CLayerFilterToopType::setButtonList() {
    items_ = {"jun_tuan_quan_bing_zhong_zi.png", "jun_tuan_qiang_bing_biao.png#jun_tuan_qiang_bing_zi.png",
              "jun_tuan_xi_bu_bing_biao.png#jun_tuan_xi_bu_bing_zi.png",
              "jun_tuan_xi_qi_bing_biao.png#jun_tuan_xi_qi_bing_zi.png",
              "jun_tuan_te_shu_biao.png#jun_tuan_te_shu_zi.png"};
}

// Four single pictures: item 3 starts the second row, at x 378.5 and y 390.
void CLayerSortTrain::setButtonList() {
    items_ = {"jun_tuan_huo_de_zi.png", "jun_tuan_xi_you_du_zi.png", "jun_tuan_xi_deng_ji_zi.png",
              "jun_tuan_xi_zhan_li_zi.png"};
}

// None of these ends in ".png", so itemPicture uses them as language keys and shows labels; they
// report 0 to 4 in this order.
void CLayerFilterMail::setButtonList() { items_ = {"全部邮件", "系统通知", "系统奖励", "好友申请", "好友信件"}; }
