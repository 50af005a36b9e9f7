/*
 * Builds the picture shared by framed windows as one tree: the background sits on the layer
 * itself, and all else hangs from a container at the middle of the design area. Positions given
 * from the top-left corner therefore go through fromCentre before they reach the container's
 * children.
 */
#include "shell/WindowFrame.h"

#include "shell/DialogLayout.h"
#include "shell/WindowManager.h"

using dialoglayout::fromCentre;

bool WindowFrame::initWithUI() {
    auto* background = engine::Sprite::createWithSpriteFrameName("jun_tuan_bian_bei_jing.png");
    background->setPosition(568, 320);
    background->setScale(1.44f);
    addChild(background);

    container_ = engine::Node::create();
    container_->setName("container");
    container_->setPosition(568, 320);
    addChild(container_);

    engine::Vec2 centre = fromCentre(frameCentre_.x, frameCentre_.y);
    // The border is 20 units smaller than the frame each way, 848.98 by 483.99 by default, and its
    // z of 0 puts it behind the frame at 10.
    auto* border = dialoglayout::centredPanel("jun_tuan_bian_kuang_ti_1.png", 0, 5,
                                              engine::Size(frameSize_.width - 20, frameSize_.height - 20));
    border->setName("border");
    border->setPosition(centre);
    container_->addChild(border);

    frame_ = dialoglayout::centredPanel(frameImage_, 1, 1, frameSize_);
    frame_->setName("frame");
    frame_->setPosition(centre);
    container_->addChild(frame_, 10);

    if (engine::Node* back = dialoglayout::button(
            "jun_tuan_fan_hui_an.png", "jun_tuan_fan_hui_an_down.png",
            [this] {
                // Closing releases the window; keep it to the end of the tap.
                engine::RefPtr<WindowFrame> self(this);
                windowGoBack();
            },
            priority_)) {
        back->setName("back");
        back->setPosition(fromCentre(74.03f, 47.23f));
        container_->addChild(back, 0, kTagBack);
    }

    titleHolder_ = engine::Node::create();
    titleHolder_->setName("title");
    titleHolder_->setPosition(fromCentre(562, 111));
    container_->addChild(titleHolder_, 10);
    titleHolder_->addChild(engine::Sprite::createWithSpriteFrameName("ren_wu_biao_ti.png"));
    // Starts without a picture; getTitleImage hands the sprite out so that one can be set.
    titleImage_ = engine::Sprite::create();
    titleHolder_->addChild(titleImage_);
    return true;
}

void WindowFrame::windowGoBack() { WindowManager::Self()->goBack(nullptr); }
