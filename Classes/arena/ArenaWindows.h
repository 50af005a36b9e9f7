// What the arena windows share: the question dialog over the running scene,
// the question window of the window manager, and the recharge page.
#pragma once

#include <functional>
#include <string>

namespace engine {
class Layer;
class Node;
}  // namespace engine

namespace arenaui {

// The content node of a full-screen arena window: at the centre of the design
// area, with the windows' background picture; added to `window`.
engine::Node* fullScreenContent(engine::Layer* window);

// A question dialog (BaseDialog) on the running scene with the message as
// given and the title looked up; OK runs `ok`. `cancel` adds a cancel button.
void question(const std::string& message, const std::string& titleSource, std::function<void()> ok,
              bool cancel = false);

// The question window (CLayerConfirmationDialog) with the message as given and
// the title looked up; OK runs `ok`.
void confirmation(const std::string& message, const std::string& titleSource, std::function<void()> ok);

// The VIP and recharge page.
void openRecharge();

// The arena's rules window.
void openRules();

// Plays a fight's replay script on the battle scene.
void startReplay(const std::string& script);

// A confirmation that leads to the recharge page.
void rechargeConfirmation(const std::string& messageSource, const std::string& titleSource);

}  // namespace arenaui
