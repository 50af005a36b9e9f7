// The colour-and-opacity protocol of container nodes whose pictures and
// labels fade together: setting the opacity walks the children (a child with
// the protocol receives it and handles its own children; any other child
// passes it on to its children the same way); the opacity is the first
// child's when that child has the protocol, else 255. Colours are inert and
// report white, the displayed opacity is 255, and the cascade and
// opacity-modifies-colour flags report true and ignore their setters.
#pragma once

#include <cstdint>

#include "engine/engine.h"

namespace childopacity {

void set(engine::Node* node, uint8_t opacity);
uint8_t get(const engine::Node* node);
const engine::Color3B& white();

}  // namespace childopacity

// Declares the whole protocol in a node class with these rules.
#define HOLLIN_CHILD_OPACITY_PROTOCOL()                                                           \
    uint8_t getOpacity() const override { return childopacity::get(this); }                       \
    void setOpacity(uint8_t opacity) override { childopacity::set(this, opacity); }               \
    void setColor(const ::engine::Color3B&) override {}                                           \
    const ::engine::Color3B& getColor() const override { return childopacity::white(); }          \
    const ::engine::Color3B& getDisplayedColor() const override { return childopacity::white(); } \
    uint8_t getDisplayedOpacity() const override { return 255; }                                  \
    void setOpacityModifyRGB(bool) override {}                                                    \
    bool isOpacityModifyRGB() const override { return true; }                                     \
    bool isCascadeColorEnabled() const override { return true; }                                  \
    void setCascadeColorEnabled(bool) override {}                                                 \
    void updateDisplayedColor(const ::engine::Color3B&) override {}                               \
    bool isCascadeOpacityEnabled() const override { return true; }                                \
    void setCascadeOpacityEnabled(bool) override {}                                               \
    void updateDisplayedOpacity(uint8_t) override {}
