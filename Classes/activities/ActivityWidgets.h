// What the expedition, task and event screens share: a named button, a label
// in the screens' font, a question dialog on the running scene, and a design
// point of the 1136 x 640 canvas (from its top-left corner, y downwards) seen
// from a node placed at the canvas centre.
#pragma once

#include <functional>
#include <string>

#include "base/DesignCanvas.h"
#include "engine/engine.h"
#include "widgets/CommonUtils.h"

namespace activities {

extern const char* const kFont;  // "Arial-BoldMT"

inline engine::Vec2 fromCentre(float x, float y) {
    return engine::Vec2(x - hollin::kDesignWidth / 2, hollin::kDesignHeight / 2 - y);
}

// A two-picture button named `name` at `priority`, swallowing its touches
// when `swallow`, with a caption picture on it when one is given.
CommonUtils::ButtonNode* button(const char* name, const std::string& normal, const std::string& pressed,
                                std::function<void()> action, int priority, const std::string& caption = "",
                                bool swallow = true);

engine::LabelTTF* label(const std::string& text, float size, const engine::Color3B& colour);

// The question dialog (title, text, "确定") at the overlay priority and z
// order on the running scene; confirming runs `ok`. Texts are looked up.
void ask(const std::string& title, const std::string& text, std::function<void()> ok);

// The localised text of a source text.
std::string text(const std::string& source);

}  // namespace activities
