// The overlays of tutorial steps, shown above every window. A text step is the
// adviser's dialogue box, tapped through page by page; a click step dims the
// screen, lights holes over the controls to press, points at them with hands
// and may show a caption. Both take touches one at a time at the overlays'
// priority, ahead of every other handler, and stop touch moves from being delivered while
// they are shown (lists do not scroll under a step).
#pragma once

#include <functional>

#include "engine/engine.h"
#include "shell/NewGameGuideManager.h"

class NewGameGuideLayer : public engine::Layer {
public:
    using Completion = std::function<void(NewGuideItem*)>;

    // Stores the step and the completion, then builds the overlay.
    virtual bool init(const NewGuideItem& step, Completion completion);
    virtual void initWithUI() = 0;
    // Calls the completion with the step copy.
    virtual void nextGuide();

    const NewGuideItem& getStep() const { return step_; }
    void onEnter() override;
    void onExit() override;

protected:
    NewGuideItem step_;
    Completion completion_;
};

class NewGameGuideLayerText : public NewGameGuideLayer {
public:
    static NewGameGuideLayerText* create(const NewGuideItem& step, Completion completion);
    const char* getDescriptionClass() const override { return "NewGameGuideLayerText"; }
    void initWithUI() override;

    // Every touch is taken; its end turns the page, or ends the step after the last.
    bool ccTouchBegan(engine::Touch*, engine::Event*) override { return true; }
    void ccTouchEnded(engine::Touch*, engine::Event*) override;

    unsigned getNextPage() const { return nextPage_; }
    engine::LabelTTF* getTextLabel() const { return textLabel_; }

private:
    void showPage();
    unsigned nextPage_ = 0;
    engine::LabelTTF* textLabel_ = nullptr;
};

class NewGameGuideLayerClick : public NewGameGuideLayer {
public:
    // Hands bob this far, in this time, when the step gives them no movement.
    static constexpr float kBobDistance = 30.f;
    static constexpr float kBobSeconds = 0.6f;

    static NewGameGuideLayerClick* create(const NewGuideItem& step, Completion completion);
    const char* getDescriptionClass() const override { return "NewGameGuideLayerClick"; }
    void initWithUI() override;

    // A touch that begins inside a lit rectangle reaches the control below;
    // any other touch is taken.
    bool ccTouchBegan(engine::Touch* touch, engine::Event*) override;
    void ccTouchEnded(engine::Touch*, engine::Event*) override;

    // The hand picture and its rotation for a pointer angle.
    static const char* handFrame(int angle);
    static float handRotation(int angle);
};
