// The base of the framed full-screen windows: a background picture, a
// nine-slice frame with a border, a title plate with a title image and a back
// button. A subclass sets the frame image, size and centre and the touch
// priority before calling initWithUI, then adds its content to the container.
#pragma once

#include <string>

#include "engine/engine.h"

class WindowFrame : public engine::Layer {
public:
    static constexpr int kTagBack = 1;
    const char* getDescriptionClass() const override { return "WindowFrame"; }

    // Builds the frame.
    virtual bool initWithUI();
    // Closes the window with WindowManager::goBack and no argument.
    virtual void windowGoBack();

    engine::Node* getContainer() const { return container_; }
    engine::Sprite* getTitleImage() const { return titleImage_; }
    engine::Scale9Sprite* getFrameSprite() const { return frame_; }

protected:
    int priority_ = 0;
    engine::Node* container_ = nullptr;
    engine::Node* titleHolder_ = nullptr;
    engine::Sprite* titleImage_ = nullptr;
    engine::Scale9Sprite* frame_ = nullptr;
    std::string frameImage_ = "jun_tuan_bian_kuang_ti.png";
    engine::Size frameSize_{868.98f, 503.99f};
    // In design coordinates from the top-left corner.
    engine::Vec2 frameCentre_{568.f, 356.5f};
};
