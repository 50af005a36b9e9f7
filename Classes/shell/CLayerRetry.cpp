/*
 * Shows a message with a single button over a dimmed screen and takes touches from entering the
 * scene until leaving it. create checks the arguments, init splits the text and picks the button
 * label, and build lays out the parts. A press leads to retry(), which runs the stored function
 * and then removes the box; leaving the scene drops that function.
 */
#include "shell/CLayerRetry.h"

#include "base/CAudio.h"
#include "base/CLanguage.h"
#include "base/WindowEntry.h"
#include "shell/DialogLayout.h"
#include "shell/NewGameGuideManager.h"
#include "widgets/CommonControls.h"

namespace {

const engine::Color3B kTitleColor(252, 208, 35);
const engine::Color3B kMessageColor(252, 195, 132);

}  // namespace

CLayerRetry* CLayerRetry::create(engine::Ref* arguments) {
    auto* array = engine::as<engine::Array>(arguments);
    // Only the text is required. Checking it here lets init use entry 0 without a null test.
    if (!array || !engine::isA<engine::String>(array->objectAtIndex(0))) {
        engine::log("@@ DEBUG: retry box without its text");
        return nullptr;
    }
    return engine::make<CLayerRetry>(&CLayerRetry::init, array);
}

bool CLayerRetry::init(engine::Array* arguments) {
    engine::Layer::init();
    setName(kName);
    const std::string text = engine::as<engine::String>(arguments->objectAtIndex(0))->getString();
    // "Connection lost{{::}}Notice" gives the message "Connection lost" and the title "Notice".
    // Without a separator the whole text is the message and the title stays empty.
    size_t cut = text.find(kSeparator);
    message_ = text.substr(0, cut);
    if (cut != std::string::npos) title_ = text.substr(cut + std::char_traits<char>::length(kSeparator));
    // An entry that is not a call-function leaves retry_ null, and the button then only closes the
    // box.
    retry_ = engine::as<engine::CallFunc>(arguments->objectAtIndex(1));
    std::string label = CLanguage::Self()->getData("重试");
    if (auto* given = engine::as<engine::String>(arguments->objectAtIndex(2))) label = given->getString();
    CAudio::Self()->playEffect("popup_window");
    build(label);
    return true;
}

void CLayerRetry::build(const std::string& label) {
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    addChild(engine::LayerColor::create(engine::Color4B(0, 0, 0, 178), visible.width, visible.height));

    auto* box = dialoglayout::panel("wu_jiang_xin_zhong_bei_1.png", 22, engine::Size(510, 300));
    box->setName("box");
    // Heights are measured down from the top of the visible area: at 640 high the box is centred
    // at y 343 and the button at 254.
    box->setPosition(visible.width / 2, visible.height - 297);
    addChild(box);
    const float decorationY = visible.height - 202.5f;
    const std::pair<const char*, float> decorations[] = {{"wu_jiang_xin_zhong_bei_2.png", 485.5f},
                                                         {"wu_jiang_xin_xiao_hua_wen.png", 375.5f},
                                                         {"wu_jiang_xin_xiao_hua_wen_1.png", 595.5f}};
    for (const auto& d : decorations) {
        auto* sprite = engine::Sprite::createWithSpriteFrameName(d.first);
        sprite->setPosition(d.second, decorationY);
        addChild(sprite);
    }

    auto* title = dialoglayout::text(title_, "CLayerConfirmationDialog_Font5", engine::Size(150, 40));
    title->setName("title");
    title->setColor(kTitleColor);
    title->setPosition(485.5f, visible.height - 202.5f);
    addChild(title);
    auto* message = dialoglayout::text(message_, "CLayerConfirmationDialog_Font6",
                                       engine::Size(box->getContentSize().width - 50, 40));
    message->setName("message");
    message->setColor(kMessageColor);
    message->setPosition(485.5f, visible.height - 282.5f);
    addChild(message);

    // The button is asked before the box, which swallows every touch it is
    // given (a priority behind the box's would leave the button dead).
    auto* button = CommonControls::ButtonNormal::create(label, engine::CallFunc::create([this] { retry(); }), 144, 54,
                                                        CommonControls::ButtonStyleNormal, kPriority - 1, 25);
    // The button's callback holds a plain pointer to the box; a retained one would form a cycle,
    // as the box owns the button.
    button->setName(kButtonName);
    button->setPosition(visible.width / 2, visible.height - 386);
    addChild(button, 1, kTagButton);
}

void CLayerRetry::retry() {
    // The function may itself take the box off the scene, and onExit then clears retry_. The two
    // local references keep the box and the function alive until this method returns.
    engine::RefPtr<CLayerRetry> self(this);
    engine::RefPtr<engine::CallFunc> fn = retry_;
    CAudio::Self()->playEffect("click_normal");
    NewGameGuideManager::Self()->fireTrigger("select");
    if (fn) fn->execute();
    // The whole box goes: a backdrop left behind would swallow every touch.
    removeFromParent();
}

void CLayerRetry::onEnter() {
    hollin::takeTouches(this, kPriority);
    engine::Layer::onEnter();
    // Delivery is turned on whatever its state was, and onExit does not put the old state back.
    engine::Director::getInstance()->getTouchDispatcher()->setDispatchEvents(true);
}

void CLayerRetry::onExit() {
    setTouchEnabled(false);
    engine::Layer::onExit();
    // Dropping the function here breaks a cycle if it refers back to the box. A box put back on a
    // scene would therefore have no retry function left.
    retry_ = nullptr;
}
