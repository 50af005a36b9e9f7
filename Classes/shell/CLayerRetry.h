// The one-button retry box: a message under a title and a single button that
// runs the retry function and closes the box. Its argument is an engine array:
//   0 engine string: the message and the title joined by "{{::}}";
//   1 retry call-function (optional, retained while the box lives);
//   2 engine string: the button label (optional; the localised "重试").
// It is added straight to a scene, takes every touch at the overlay priority
// while it is shown and turns touch delivery on, so the player can always
// answer it. A script reaches its button by name: "CLayerRetry/retry".
#pragma once

#include <string>

#include "base/DesignCanvas.h"
#include "engine/engine.h"

class CLayerRetry : public engine::Layer {
public:
    static constexpr int kTagButton = 1;
    // The names of the box and of its button.
    static constexpr const char* kName = "CLayerRetry";
    static constexpr const char* kButtonName = "retry";
    static constexpr const char* kSeparator = "{{::}}";

    // The box takes touches at kPriority; its button is asked just before
    // it. None when the arguments are not an array holding the text.
    static constexpr int kPriority = hollin::kOverlayPriority;
    static CLayerRetry* create(engine::Ref* arguments);
    const char* getDescriptionClass() const override { return "CLayerRetry"; }

    void onEnter() override;
    void onExit() override;
    bool ccTouchBegan(engine::Touch*, engine::Event*) override { return true; }

    // The button's action: "click_normal", the tutorial's "select", the retry
    // function, then the box leaves its parent.
    void retry();

    const std::string& getTitle() const { return title_; }
    const std::string& getMessage() const { return message_; }

private:
    bool init(engine::Array* arguments);
    void build(const std::string& label);

    std::string message_, title_;
    engine::RefPtr<engine::CallFunc> retry_;
};
