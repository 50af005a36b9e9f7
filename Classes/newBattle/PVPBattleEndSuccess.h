// The arena's victory screen, which the replay shows when the player's side
// won: the glow, the victory title and a confirm button. Until the button is
// shown every touch is swallowed and ignored; then the button or a touch
// anywhere leaves the screen once: it removes itself and runs its completion
// with 0, staying alive until the completion has run.
#pragma once

#include <functional>
#include <string>

#include "engine/engine.h"

class PVPBattleEndSuccess : public engine::Layer {
public:
    static constexpr int kTouchPriority = static_cast<int>(0x80000067);
    static constexpr int kButtonPriority = static_cast<int>(0x80000003);
    static constexpr float kCircleAt = 0.08f;
    static constexpr float kTitleAt = 0.36f;
    // The title's two tracks end this long after it starts; then the button.
    static constexpr float kButtonAfterTitle = 0.4f;

    static PVPBattleEndSuccess* create(const std::string& text, std::function<void(int)> done);
    const char* getDescriptionClass() const override { return "PVPBattleEndSuccess"; }
    bool ccTouchBegan(engine::Touch*, engine::Event*) override { return true; }
    void ccTouchEnded(engine::Touch*, engine::Event*) override;

    bool isButtonShown() const { return buttonShown_; }
    const std::string& getText() const { return text_; }
    // Leaves the screen once the button is shown.
    void leave();

private:
    friend struct engine::MakeAccess;
    PVPBattleEndSuccess() = default;
    void showCircle();
    void showTitle();
    void showButton();

    std::string text_;
    std::function<void(int)> done_;
    bool buttonShown_ = false;
    bool left_ = false;
};
