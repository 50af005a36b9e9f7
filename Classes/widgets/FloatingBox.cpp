/*
 * Puts a layer onto the current scene, gives it a fresh content node at each opening and takes it
 * down again. A subclass calls beginOpen, fills content_, then places it and may delay its
 * showing; a non-null content_ is what marks the box as open.
 */
#include "widgets/FloatingBox.h"

#include <algorithm>

#include "shell/WindowManager.h"
#include "widgets/ItemPictures.h"

using namespace engine;

void FloatingBox::close() {
    if (!content_) return;
    // Leaving the parent may drop the last reference, so keep holds the layer until both fields
    // are cleared.
    RefPtr<FloatingBox> keep(this);
    removeAllChildren();
    removeFromParent();
    content_ = nullptr;
    background_ = nullptr;
}

bool FloatingBox::beginOpen() {
    if (content_) {
        removeAllChildren();
        content_ = nullptr;
        background_ = nullptr;
    }
    RefPtr<FloatingBox> keep(this);
    removeFromParent();
    Scene* scene = WindowManager::sceneToShowOn(getDescriptionClass());
    if (!scene) return false;
    setVisible(true);
    scene->addChild(this, itempictures::kOverlayZ);
    content_ = Node::create();
    content_->setPosition(0, 0);
    addChild(content_);
    return true;
}

void FloatingBox::showDelayed() {
    setVisible(false);
    runAction(Sequence::create(DelayTime::create(kShowDelay), Show::create()));
}

void FloatingBox::placeInScreen(float x, float y, const Size& box) {
    // A box 247 wide asked to stand at x = 900 goes to 703, which is 950 - 247.
    x = std::max(10.f, std::min(x, 950.f - box.width));
    y = std::max(10.f, std::min(y, 630.f - box.height));
    content_->setPosition(x, y);
}
