/*
 * Builders that keep no state: popupContent attaches its nodes to the popup itself, while caption
 * returns a label the caller still has to position and add.
 */
#include "hub/AccountPopups.h"

#include "base/CLanguage.h"
#include "base/DesignCanvas.h"

namespace account {

const char* const kFont = "FZDaHei-B02S";
const engine::Color3B kGold(238, 204, 119);
const engine::Color3B kRed(254, 0, 0);
const engine::Color3B kYellow(252, 208, 35);

// The shade goes in at the default order 0 and the content at 1, so contents stay above the
// dimming. Children of the returned node use coordinates measured from the screen's centre.
engine::Node* popupContent(engine::Layer* popup, unsigned char shadeOpacity) {
    auto* shade =
        engine::LayerColor::create(engine::Color4B(0, 0, 0, shadeOpacity), hollin::kDesignWidth, hollin::kDesignHeight);
    shade->setName("shade");
    popup->addChild(shade);
    auto* node = engine::Node::create();
    node->setName("content");
    node->setPosition(hollin::kDesignWidth / 2, hollin::kDesignHeight / 2);
    popup->addChild(node, 1);
    return node;
}

std::string text(const std::string& source) { return CLanguage::Self()->getData(source); }

engine::LabelTTF* caption(const std::string& text, float size, const engine::Color3B& colour) {
    auto* label = engine::LabelTTF::create(text, kFont, size);
    label->setColor(colour);
    return label;
}

}  // namespace account
