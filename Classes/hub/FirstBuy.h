// The first-purchase window: advertises the reward of the first recharge.
// Before any purchase its button opens the recharge page in its place; once
// the player has bought anything it opens the timed events screen, where the
// reward is claimed. A recharge booked while it is open ("FirstBuyChange"
// with a buy total above 0) closes it. Modal: it claims every touch.
#pragma once

#include "shell/WindowFrame.h"

class FirstBuy : public WindowFrame {
public:
    // Window factory (the argument is not used); none when the window cannot be built.
    static engine::Layer* create(engine::Ref* argument, int priority);
    const char* getDescriptionClass() const override { return "FirstBuy"; }

    bool init(engine::Ref* argument, int priority);
    bool initWithUI() override;
    void onEnter() override;
    void onExit() override;
    bool ccTouchBegan(engine::Touch*, engine::Event*) override { return true; }

    // The button's action, by the buy total when pressed.
    void buttonAction();
    // The observer of "FirstBuyChange".
    void firstBuyChange(engine::Ref* object);

    int getButtonPriority() const { return buttonPriority_; }
    // The label picture the button shows.
    const std::string& getButtonLabel() const { return buttonLabel_; }

private:
    int buttonPriority_ = 0;
    std::string buttonLabel_;
};
