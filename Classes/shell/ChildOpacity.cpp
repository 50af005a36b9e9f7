/*
 * Pushes an opacity down to the nearest descendants that accept one, and reads it back from the
 * first direct child alone.
 */
#include "shell/ChildOpacity.h"

namespace childopacity {

void set(engine::Node* node, uint8_t opacity) {
    for (engine::Node* child : node->getChildren()) {
        if (auto* rgba = dynamic_cast<engine::RGBAProtocol*>(child))
            rgba->setOpacity(opacity);
        else
            set(child, opacity);
    }
}

uint8_t get(const engine::Node* node) {
    if (node->getChildren().empty()) return 255;
    auto* rgba = dynamic_cast<const engine::RGBAProtocol*>(node->getChildren().front());
    return rgba ? rgba->getOpacity() : 255;
}

const engine::Color3B& white() {
    // Static because callers receive a reference, which must outlive the call.
    static const engine::Color3B kWhite = engine::Color3B::white();
    return kWhite;
}

}  // namespace childopacity
