// The design canvas that every layout value is given on (shown on any screen
// with the show-all policy), and the place of the overlays: modal dialogs,
// toasts, the busy indicator, the loading page and floating windows go on the
// running scene at kOverlayZ and take touches at kOverlayPriority, above every
// screen.
#pragma once

namespace hollin {

constexpr float kDesignWidth = 1136.f;
constexpr float kDesignHeight = 640.f;

constexpr int kOverlayZ = 0x7ffffffe;
constexpr int kOverlayPriority = static_cast<int>(0x80000003u);

}  // namespace hollin
