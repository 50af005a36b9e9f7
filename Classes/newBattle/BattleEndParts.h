// What the result screens share: the full-screen touch claim, the dimming
// colour layer, the content node at the screen centre, the pop-in of their
// titles and the settle of their parts.
#pragma once

#include "engine/engine.h"

namespace battleend {

// The layer claims every touch, one by one, at `priority` and swallows it.
void claimTouches(engine::Layer* layer, int priority);
// A black colour layer of `opacity` over the 1136 x 640 design area.
void addDim(engine::Node* parent, uint8_t opacity, int z = 0);
// An empty node at the screen centre (568, 320), named "content".
engine::Node* addContent(engine::Node* parent);

// Adds a title of two pictures (background and text) at `at`: both start
// transparent at scale 1.4; the background fades in over 0.12 s while it
// scales to 0.8 (0.12 s), 1.15 (0.08 s) and 1 (0.08 s); the text does the
// same 0.12 s later.
void addTitle(engine::Node* parent, const char* background, const char* text, const engine::Vec2& at, int z);

// A wait of `delay` seconds, then `fn`: the steps of the shows.
engine::Sequence* after(float delay, std::function<void()> fn);

// Shows a node at `from` and lets it settle: to 0.9 in 0.04 s, then to 1 in
// 0.04 s.
void settle(engine::Node* node, float from);

}  // namespace battleend
