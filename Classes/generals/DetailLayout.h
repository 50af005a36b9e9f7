// What the general detail window and its pages share: placing parts given in
// design coordinates of the 1136 x 640 screen (from the top-left corner, y
// downwards) below the window's centre node, their labels and pictures, the
// nation icons, and the table maxima a preview shows.
#pragma once

#include <string>
#include <vector>

#include "engine/engine.h"

namespace detaillayout {

// The text colours of the pages.
const engine::Color3B kBrown(68, 51, 51);
const engine::Color3B kDarkRed(157, 0, 8);
const engine::Color3B kWhite(255, 255, 255);
const engine::Color3B kRed(255, 0, 0);

// Adds a sprite of the frame at the design point to the parent.
engine::Sprite* sprite(engine::Node* parent, const std::string& frame, float x, float y, float scale = 1.f);
// Adds a TTF label (text through the text table) at the design point.
engine::LabelTTF* label(engine::Node* parent, const std::string& text, const std::string& font, float size, float x,
                        float y, const engine::Color3B& colour = kWhite,
                        const engine::Vec2& anchor = engine::Vec2(0.5f, 0.5f));
// The same without the text table (numbers, names).
engine::LabelTTF* plainLabel(engine::Node* parent, const std::string& text, const std::string& font, float size,
                             float x, float y, const engine::Color3B& colour = kWhite,
                             const engine::Vec2& anchor = engine::Vec2(0.5f, 0.5f));
// A horizontal bar of the frame that fills from the left, anchored at its
// left middle, at 0 percent.
engine::ProgressTimer* leftFillBar(const std::string& frame);
// Gives a node a position in design coordinates.
void place(engine::Node* node, float x, float y);
// A point given from the top-left corner of a box of that size (y downwards),
// seen from the box's centre: (x - w / 2, h / 2 - y).
engine::Vec2 inBox(const engine::Size& box, float x, float y);

// The suit icon of nations 1, 2, 3 and 7; "" for any other nation.
std::string nationIcon(int nation);

// Field `field` of the general's "max_value" text (split on '#'), split on
// ',' into numbers with empty pieces dropped; empty when the general or the
// field is missing.
std::vector<int> maxValues(int generalId, size_t field);
// The first number of that field, 0 when missing.
int maxValue(int generalId, size_t field);

}  // namespace detaillayout
