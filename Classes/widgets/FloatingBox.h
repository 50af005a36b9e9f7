// The common part of the information boxes that a held card shows (the item
// and skill tooltips, the general and poker-skill boxes): a singleton layer
// that goes onto the running scene at the top z order while a box is open,
// with a content node holding the box, and no touches of its own.
#pragma once

#include "engine/engine.h"

class FloatingBox : public engine::Layer {
public:
    // Seconds from `open` until a delayed box shows.
    static constexpr float kShowDelay = 0.2f;

    // When a box is open: removes all children, takes the layer off its
    // parent and forgets the content node; otherwise nothing.
    virtual void close();
    // Hides the layer; setVisibleTrue shows it.
    void removeSelf() { setVisible(false); }
    void setVisibleTrue() { setVisible(true); }

    bool isOpen() const { return content_ != nullptr; }
    engine::Node* getContent() const { return content_; }
    engine::Scale9Sprite* getBackground() const { return background_; }

protected:
    // Closes an open box, puts the layer onto the running scene at the top z
    // order and adds a fresh content node at (0, 0). False (nothing shown)
    // without a running scene.
    bool beginOpen();
    // Hides the layer and shows it again after kShowDelay.
    void showDelayed();
    // The content node goes to x limited to 10 .. 950 - width and y limited
    // to 10 .. 630 - height (the lower limits win on a box too large).
    void placeInScreen(float x, float y, const engine::Size& box);

    engine::Node* content_ = nullptr;             // a child while open
    engine::Scale9Sprite* background_ = nullptr;  // a child of the content node
};
