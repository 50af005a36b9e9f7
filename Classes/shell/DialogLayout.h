// Placing dialog parts given on the 1136 x 640 design canvas, measured from
// its top-left corner with y downwards, inside a box centred on the screen.
#pragma once

#include <functional>
#include <string>

#include "engine/engine.h"
#include "base/DesignCanvas.h"
#include "widgets/CommonUtils.h"

namespace dialoglayout {

using hollin::kDesignHeight;
using hollin::kDesignWidth;
// Text colour of the question dialogs.
const engine::Color3B kTextColor(255, 221, 164);

// A design point (x, y) seen from the box centre at (568, 320).
inline engine::Vec2 fromCentre(float x, float y) { return engine::Vec2(x - kDesignWidth / 2, kDesignHeight / 2 - y); }

// The font size of a layout key.
int fontSize(const std::string& key);

// A nine-slice picture by frame name with `inset` kept on every side of the
// picture, sized to `size`.
engine::Scale9Sprite* panel(const std::string& frame, float inset, const engine::Size& size);
// A nine-slice picture whose stretchable centre is `side` x `side`, starting
// `before` pixels before the picture's middle, sized to `size`.
engine::Scale9Sprite* centredPanel(const std::string& frame, float before, float side, const engine::Size& size);

// A two-picture button (normal and pressed frame names) that calls `function`
// when released inside, asked for touches at `priority`. The pictures are
// sprite frames (a missing one shows the white stand-in frame); the caller
// positions the button.
CommonUtils::ButtonNode* button(const std::string& normal, const std::string& pressed, std::function<void()> function,
                                int priority);

// A centred text label in "FZDaHei-B02S" in the dialog colour.
engine::LabelTTF* text(const std::string& value, const std::string& sizeKey, const engine::Size& area);

}  // namespace dialoglayout
