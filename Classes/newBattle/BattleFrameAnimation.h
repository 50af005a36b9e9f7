// The battle's frame animations: the numbered frames "<name>_0.png" ... of the
// frame list "<name>.plist", each shown `delay` seconds, played `loops` times
// (0x7ffffffe: for good) on a new sprite that then removes itself and runs
// `done`.
#pragma once

#include <functional>
#include <string>

#include "engine/display/Sprite.h"

namespace BattleFrameAnimation {

constexpr unsigned kForever = 0x7ffffffe;

// Auto-released, not yet added to a parent; the sprite is named `name`.
engine::Sprite* create(const std::string& name, int frames, float delay, unsigned loops,
                       std::function<void()> done = {});

}  // namespace BattleFrameAnimation
