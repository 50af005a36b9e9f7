// The hub's buttons besides its buildings: the menu row along the top (each
// opens one window and some carry a red dot), the folding ring of eight
// buttons to the inner screens, and the chat button that pulses while chat
// is on. Every button has a name, so a script can press it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "hub/HubRules.h"

class MainMenuButton : public engine::Layer {
public:
    static constexpr int kPriority = -129;

    // A button with the same look for both states when the images are equal;
    // `callback` (may be empty) runs on a tap.
    static MainMenuButton* create(const std::string& normal, const std::string& pressed,
                                  std::function<void()> callback);
    const char* getDescriptionClass() const override { return "MainMenuButton"; }

    virtual bool init(const std::string& normal, const std::string& pressed, std::function<void()> callback);
    using engine::Layer::init;
    // The tap's action: the callback; the menu row's buttons open their window.
    virtual void clickEvent(engine::Ref* object);
    // Shows or hides the red dot.
    virtual void setHighlight(bool on);
    bool isHighlighted() const;

    void onEnter() override;
    void onExit() override;
    bool ccTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void ccTouchMoved(engine::Touch*, engine::Event*) override {}
    void ccTouchEnded(engine::Touch* touch, engine::Event* event) override;

    engine::Sprite* getNormal() const { return normal_; }
    engine::Sprite* getPressed() const { return pressed_; }
    engine::Sprite* getRedDot() const { return redDot_; }

protected:
    // Centred buttons: both images anchored at their centre, the dot at (24, 22.5).
    void centre();
    // Anchors the button and its pictures at `anchor` and puts the dot at
    // `dot` from the anchor.
    void place(const engine::Vec2& anchor, const engine::Vec2& dot);
    bool inside(engine::Touch* touch) const;

    bool touchHit_ = false;
    std::function<void()> callback_;
    engine::Sprite* normal_ = nullptr;
    engine::Sprite* pressed_ = nullptr;
    engine::Sprite* redDot_ = nullptr;
    bool centred_ = false;
};

// The menu row's buttons: each opens its window; the badged ones follow
// their badge while they are in the running scene.
template <class T>
T* createMenuButton(const std::string& normal, const std::string& pressed) {
    return engine::make<T>([&](T* b) { return b->init(normal, pressed, nullptr); });
}

class BadgedMenuButton : public MainMenuButton {
public:
    void onEnter() override;
    void onExit() override;
    // Sets the dot from the badge rule.
    virtual void checkHighlight() = 0;
};

class MMBRegistration : public BadgedMenuButton {
public:
    const char* getDescriptionClass() const override { return "MMBRegistration"; }
    void clickEvent(engine::Ref*) override;
    void checkHighlight() override;
};

class MMBGameEvent : public BadgedMenuButton {
public:
    const char* getDescriptionClass() const override { return "MMBGameEvent"; }
    void clickEvent(engine::Ref*) override;
    void checkHighlight() override;
};

class MMBRecharge : public MainMenuButton {
public:
    const char* getDescriptionClass() const override { return "MMBRecharge"; }
    void onEnter() override;
    void clickEvent(engine::Ref*) override;
};

class MMBGetEnergy : public BadgedMenuButton {
public:
    const char* getDescriptionClass() const override { return "MMBGetEnergy"; }
    void clickEvent(engine::Ref*) override;
    void checkHighlight() override;
};

class MMBFirst : public MainMenuButton {
public:
    const char* getDescriptionClass() const override { return "MMBFirst"; }
    void onEnter() override;
    void clickEvent(engine::Ref*) override;
};

class MMBFaceBook : public MainMenuButton {
public:
    const char* getDescriptionClass() const override { return "MMBFaceBook"; }
    void onEnter() override;
    void clickEvent(engine::Ref*) override;
};

// The folding ring in the lower right corner: a toggle that slides a bar of
// eight buttons out and in. Starts open.
class RotationButton : public engine::Layer {
public:
    static constexpr float kAnimationTime = 0.6f;
    static RotationButton* create();
    const char* getDescriptionClass() const override { return "RotationButton"; }

    bool init() override;
    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;
    bool ccTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void ccTouchMoved(engine::Touch*, engine::Event*) override {}
    void ccTouchEnded(engine::Touch* touch, engine::Event* event) override;

    void showButtonList();
    void closeButtonList();
    void animateEnd();
    void upDataHighlight(engine::Ref* object = nullptr);

    // generals, legion, counselor, tasks, friends, mail, achievements, collection
    void buttonEvent_1();
    void buttonEvent_2();
    void buttonEvent_3();
    void buttonEvent_4();
    void buttonEvent_5();
    void buttonEvent_6();
    void buttonEvent_7();
    void buttonEvent_8();

    const hub::RingState& getState() const { return state_; }
    engine::Sprite* getToggle() const { return toggle_; }
    engine::Sprite* getRedDot() const { return redDot_; }
    MainMenuButton* getButton(const std::string& name) const;

private:
    bool onToggle(engine::Touch* touch) const;
    // Runs the ring button's action while the ring is ready.
    bool proceed();

    engine::Sprite* toggle_ = nullptr;
    engine::Sprite* arrow_ = nullptr;
    engine::Sprite* bar_ = nullptr;
    engine::Layer* buttonLayer_ = nullptr;
    engine::Sprite* redDot_ = nullptr;
    std::vector<MainMenuButton*> animationOrder_;  // mail ... collection
    bool touchHit_ = false;
    bool anyBadge_ = false;
    hub::RingState state_;
};

// The chat button in the lower left corner.
class ChatRoomButton : public engine::Layer {
public:
    static ChatRoomButton* create(const std::string& image);
    const char* getDescriptionClass() const override { return "ChatRoomButton"; }

    virtual bool init(const std::string& image);
    using engine::Layer::init;
    void onEnter() override;
    void onExit() override;
    bool ccTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void ccTouchMoved(engine::Touch*, engine::Event*) override {}
    void ccTouchEnded(engine::Touch* touch, engine::Event* event) override;

    void getNewChatNote(engine::Ref* object);
    void noNewChatNote(engine::Ref* object);
    void buttonStatusChange();
    void clickEvent(engine::Ref* object);

    bool hasNewMessages() const { return newMessages_; }
    engine::Sprite* getStill() const { return still_; }
    engine::Sprite* getPulsing() const { return pulsing_; }

private:
    bool inside(engine::Touch* touch) const;
    bool touchHit_ = false;
    engine::Sprite* still_ = nullptr;
    engine::Sprite* pulsing_ = nullptr;
    bool newMessages_ = false;
};
