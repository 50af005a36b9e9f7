// The announcement board of the login screen: a plain layer that takes every
// touch while it is shown and removes itself when closed. Until the hub's
// board is built, a tap anywhere closes it.
#pragma once

#include <string>
#include <vector>

#include "engine/nodes/Scene.h"

class CLayerNoticeBoard : public engine::Layer {
public:
    static CLayerNoticeBoard* create();
    bool init() override;
    const char* getDescriptionClass() const override { return "CLayerNoticeBoard"; }

    // The announcement: paragraphs joined by '#', shown one under the other;
    // an empty text shows nothing.
    void setNoticeContent(const std::string& text);
    const std::vector<std::string>& getParagraphs() const { return paragraphs_; }

    // Removes the board from its parent.
    void close();

    bool ccTouchBegan(engine::Touch* touch, engine::Event* event) override { return true; }
    void ccTouchEnded(engine::Touch* touch, engine::Event* event) override { close(); }

private:
    std::vector<std::string> paragraphs_;
};
