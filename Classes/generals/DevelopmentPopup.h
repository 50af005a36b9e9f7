// The frame both development result popups share: a dim layer, a container
// at the design centre, the panel's close button, the title, glow and flash
// that appear after the container has popped up, and the modal touch
// handling (the popup gives back one hold of the touch lock when it enters).
#pragma once

#include "engine/engine.h"
#include "widgets/CommonUtils.h"

class DevelopmentPopup : public engine::Layer {
public:
    bool ccTouchBegan(engine::Touch*, engine::Event*) override { return true; }
    void onEnter() override;

    void close();
    void moveAction1();
    void moveAction2();

    engine::Node* getContainer() const { return container_; }
    engine::Sprite* getTitle() const { return title_; }
    engine::Sprite* getFlash() const { return flash_; }
    CommonUtils::ButtonNode* getCloseButton() const { return close_; }

protected:
    // Dim layer and container; the subclass then lays out its content.
    bool initFrame(int priority);
    // The close button, the title, glow and flash, then the appearance.
    void finishFrame(const char* titleFrame, const engine::Vec2& titleAt, const engine::Vec2& glowAt,
                     const engine::Vec2& flashAt, int titleZ);
    virtual void closed() {}

    int priority_ = 0;
    engine::LayerColor* dim_ = nullptr;
    engine::Node* container_ = nullptr;
    engine::Sprite* title_ = nullptr;
    engine::Sprite* glow_ = nullptr;
    engine::Sprite* flash_ = nullptr;
    CommonUtils::ButtonNode* close_ = nullptr;
};
