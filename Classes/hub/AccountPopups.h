// What the account, renaming and notice windows share: the popup's content
// node centred over a shade, the text table and a caption in the popups'
// font.
#pragma once

#include <string>

#include "engine/engine.h"

namespace account {

extern const char* const kFont;        // "FZDaHei-B02S"
extern const engine::Color3B kGold;    // (238, 204, 119): captions and edit boxes
extern const engine::Color3B kRed;     // (254, 0, 0): the name and the numbers of the cost line
extern const engine::Color3B kYellow;  // (252, 208, 35): values and titles

// A full-screen shade of that opacity on the popup, and the content node
// centred on the screen above it.
engine::Node* popupContent(engine::Layer* popup, unsigned char shadeOpacity = 178);

// The shown text of a Chinese source text (the text table).
std::string text(const std::string& source);

// A label in the popups' font.
engine::LabelTTF* caption(const std::string& text, float size, const engine::Color3B& colour);

}  // namespace account
