/*
 * Builds the shared parts of dialogs: two-picture buttons, nine-slice panels and centred labels.
 * Each function returns a new node that the caller positions and adds; label sizes are looked up
 * in the UI configuration by key.
 */
#include "shell/DialogLayout.h"

#include <algorithm>
#include <utility>

#include "base/UIConfig.h"

namespace dialoglayout {

CommonUtils::ButtonNode* button(const std::string& normal, const std::string& pressed, std::function<void()> function,
                                int priority) {
    CommonUtils::ButtonNode* node =
        CommonUtils::getButton(CommonUtils::loadSprite(normal), CommonUtils::loadSprite(pressed), std::move(function));
    // A button that could not be made is passed on as null, so callers have to check.
    if (node) node->setPriority(priority);
    return node;
}

int fontSize(const std::string& key) { return UIConfig::Self()->getData(key).fontSize; }

engine::Scale9Sprite* panel(const std::string& frame, float inset, const engine::Size& size) {
    auto* sprite = engine::Scale9Sprite::createWithSpriteFrameName(frame);
    engine::Size original = sprite->getOriginalSize();
    // A 60 x 60 picture with inset 22 keeps a 16 x 16 stretchable centre. At 40 x 40 the result
    // would be -4, so it is held at 0.
    sprite->setCapInsets(engine::Rect(inset, inset, std::max(0.f, original.width - 2 * inset),
                                      std::max(0.f, original.height - 2 * inset)));
    sprite->setPreferredSize(size);
    return sprite;
}

engine::Scale9Sprite* centredPanel(const std::string& frame, float before, float side, const engine::Size& size) {
    auto* sprite = engine::Scale9Sprite::createWithSpriteFrameName(frame);
    engine::Size original = sprite->getOriginalSize();
    // For a picture 60 wide, before = 1 and side = 2 make the stretchable part cover x 29 to 31.
    sprite->setCapInsets(engine::Rect(std::max(0.f, original.width / 2 - before),
                                      std::max(0.f, original.height / 2 - before), side, side));
    sprite->setPreferredSize(size);
    return sprite;
}

engine::LabelTTF* text(const std::string& value, const std::string& sizeKey, const engine::Size& area) {
    auto* label = engine::LabelTTF::create(value, "FZDaHei-B02S", static_cast<float>(fontSize(sizeKey)), area,
                                           engine::TextAlignment::Center, engine::VerticalTextAlignment::Center);
    label->setColor(kTextColor);
    return label;
}

}  // namespace dialoglayout
