/*
 * Helpers that forward to the campaign, dialog and engine code, and a scrolling page that relays
 * touches to its content. A page must get through initPage before it enters the scene, because
 * onEnter uses the scroll view built there. A touch that begins inside the content and is accepted
 * by it raises a flag, and the moves and the end are passed on only while that flag stands.
 */
#include "campaign/DailyWidgets.h"

#include "base/CLanguage.h"
#include "base/WindowEntry.h"
#include "campaign/BattleLegionSelectView.h"
#include "campaign/BattleSweepView.h"
#include "campaign/CampaignWindows.h"
#include "base/UIConfig.h"
#include "shell/DialogLayout.h"

namespace daily {

std::string tr(const char* chinese) { return CLanguage::Self()->getData(chinese); }

void toast(const char* chinese) { campaign::toast(chinese); }

engine::Vec2 at(float x, float y) { return dialoglayout::fromCentre(x, y); }

engine::Sprite* sprite(engine::Node* parent, const std::string& frame, float x, float y, int z) {
    auto* s = CommonUtils::loadSprite(frame);
    s->setPosition(at(x, y));
    if (parent) parent->addChild(s, z);
    return s;
}

engine::LabelTTF* label(const std::string& text, const char* font, float size, const engine::Color3B& colour) {
    auto* l = engine::LabelTTF::create(text, font, size);
    l->setColor(colour);
    return l;
}

CommonUtils::ButtonNode* button(const std::string& normal, const std::string& pressed, std::function<void()> fn,
                                int priority, const std::string& name) {
    return campaign::button(name, normal, pressed, std::move(fn), priority);
}

void claimTouches(engine::Layer* layer, int priority) {
    hollin::takeTouches(layer, priority);
    layer->setKeypadEnabled(true);
}

int boxedInt(engine::Ref* argument, int fallback) {
    auto* value = engine::as<engine::Integer>(argument);
    return value ? value->getValue() : fallback;
}

engine::Vec2 layoutAt(const char* key, const engine::Vec2& fallback) {
    const engine::Vec2 p = UIConfig::Self()->getData(key).position;
    // Exactly (0, 0) counts as unset, so a layout cannot place anything at the origin; (0, 5) is
    // used as given.
    return p.x == 0 && p.y == 0 ? fallback : p;
}

int layoutSize(const char* key, int fallback) {
    const int size = UIConfig::Self()->getData(key).fontSize;
    return size > 0 ? size : fallback;
}

bool PageScrollView::initPage(engine::Layer* content, int priority, float top) {
    if (!engine::Layer::init() || !content) return false;
    priority_ = priority;
    content_ = content;
    scroll_ = engine::ScrollView::create(engine::Size(832, 500), content);
    scroll_->setName("page");
    scroll_->setDirection(engine::ScrollViewDirection::Vertical);
    scroll_->setDelegate(this);
    scroll_->setContentSize(content->getContentSize());
    // The offset places the content's lower edge: top 500 and a content 1200 high give -700, so
    // the upper edges of view and content meet.
    scroll_->setContentOffset(engine::Vec2(0, top - content->getContentSize().height));
    addChild(scroll_);
    return true;
}

void PageScrollView::onEnter() {
    hollin::takeTouches(this, 1);
    engine::Layer::onEnter();
    scroll_->setTouchPriority(priority_ - 1);
}

bool PageScrollView::ccTouchBegan(engine::Touch* touch, engine::Event* event) {
    const engine::Vec2 p = content_->convertTouchToNodeSpace(touch);
    const engine::Size s = content_->getContentSize();
    // The content is asked only when the point lies within its size, edges included, and its own
    // answer decides whether the page keeps the touch.
    contentTouched_ = p.x >= 0 && p.y >= 0 && p.x <= s.width && p.y <= s.height && content_->ccTouchBegan(touch, event);
    return contentTouched_;
}

void PageScrollView::ccTouchMoved(engine::Touch* touch, engine::Event* event) {
    if (contentTouched_) content_->ccTouchMoved(touch, event);
}

void PageScrollView::ccTouchEnded(engine::Touch* touch, engine::Event* event) {
    if (contentTouched_) content_->ccTouchEnded(touch, event);
    // Lowered after the content has seen the end, so the next touch starts undecided.
    contentTouched_ = false;
}

}  // namespace daily

// ---- the campaign's windows

namespace daily {

WindowFactory legionChoice() { return BattleLegionSelectView::create; }

WindowFactory sweepWindow() { return BattleSweepView::create; }

}  // namespace daily
