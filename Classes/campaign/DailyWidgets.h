// What the daily-battle and event windows share: texts, placing on the design
// canvas, named buttons, the full-screen touch claim, and the campaign windows
// their battles and sweeps go through.
#pragma once

#include <functional>
#include <string>

#include "engine/engine.h"
#include "shell/WindowManager.h"
#include "widgets/CommonUtils.h"

namespace daily {

// The localised text of a Chinese source text.
std::string tr(const char* chinese);
// A toast of a localised text.
void toast(const char* chinese);
// A point of the design canvas (from its top-left corner, y down) seen from a
// node centred on the canvas.
engine::Vec2 at(float x, float y);
// A sprite of a frame name at a design point of a centred parent.
engine::Sprite* sprite(engine::Node* parent, const std::string& frame, float x, float y, int z = 0);
engine::LabelTTF* label(const std::string& text, const char* font, float size,
                        const engine::Color3B& colour = engine::Color3B(255, 255, 255));
// A two-picture button named `name`, asked for touches at `priority`.
CommonUtils::ButtonNode* button(const std::string& normal, const std::string& pressed, std::function<void()> fn,
                                int priority, const std::string& name);
// The window takes every touch at its priority (swallowing), so that nothing
// below it is reached, and the back key.
void claimTouches(engine::Layer* layer, int priority);
// A boxed integer argument, or `fallback`.
int boxedInt(engine::Ref* argument, int fallback = 0);
// The point and font size of a layout key, or the fallback when the layout names none.
engine::Vec2 layoutAt(const char* key, const engine::Vec2& fallback);
int layoutSize(const char* key, int fallback);

// A vertical page of 832 x 500 showing the top of its content. It takes the
// touches that begin inside the content (at priority 1, swallowing) and hands
// them to the content; the engine scroll view itself scrolls at the window's
// priority minus 1.
class PageScrollView : public engine::Layer, public engine::ScrollViewDelegate {
public:
    void onEnter() override;
    bool ccTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void ccTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void ccTouchEnded(engine::Touch* touch, engine::Event* event) override;
    engine::ScrollView* getScrollView() const { return scroll_; }

protected:
    // `top`: the offset that shows the content's top, plus its height.
    bool initPage(engine::Layer* content, int priority, float top);
    engine::Layer* page() const { return content_; }

private:
    int priority_ = 0;
    engine::ScrollView* scroll_ = nullptr;
    engine::Layer* content_ = nullptr;
    bool contentTouched_ = false;
};

// The campaign windows every daily battle goes through: the legion choice
// (argument: the boxed battle id) and the sweep window (argument: [battle id, count]).
WindowFactory legionChoice();
WindowFactory sweepWindow();

}  // namespace daily
