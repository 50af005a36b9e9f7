// The full-screen cartoon over the main scene: the prologue the first time the
// main scene is entered on the device, the opening cartoon once after the first
// tutorial. It takes every touch; a skip button asks whether to skip. Its
// completion runs once, whether the cartoon ends or is skipped (or both).
#pragma once

#include <functional>

#include "engine/engine.h"

class OpeningAnimation : public engine::Layer {
public:
    static constexpr int kTagSkip = 10000;
    static constexpr int kTagSkipDialog = 10001;
    static constexpr int kTagCartoon = 10002;

    static OpeningAnimation* create();
    const char* getDescriptionClass() const override { return "OpeningAnimation"; }

    // The opening cartoon.
    void playAnimation_1(std::function<void()> completion);
    // The prologue.
    void playAnimation_2(std::function<void()> completion);
    // Asks whether to skip.
    void skip();
    // Ends the layer: removed on the next action update, the completion runs now.
    void close();

    bool ccTouchBegan(engine::Touch*, engine::Event*) override { return true; }

private:
    bool init() override;
    void play(const std::string& skeleton, const std::string& animation, bool centred,
              std::function<void()> completion);

    std::function<void()> completion_;
    bool closed_ = false;
};
