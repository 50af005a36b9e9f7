// The information boxes shown beside a card while the player holds a finger
// on it: GenFloatingWindow for a general (name, attack, general skill,
// official posts) and PokerFloatingWindow for a poker-skill item (name and
// cost). The card's screen opens the box with the card's position in world
// coordinates when a hold is recognised and closes it when the finger lifts.
// Both appear 0.2 s after `open` and take no touches.
#pragma once

#include "engine/engine.h"
#include "widgets/FloatingBox.h"

class GenFloatingWindow : public FloatingBox {
public:
    static constexpr float kWidth = 457.f;
    static constexpr float kHeight = 392.f;
    // The box height once an official post line is shown.
    static constexpr float kHeightWithPosts = 432.f;
    // Grey of the lines of posts above the general's official position.
    static const engine::Color3B kLockedColour;

    static GenFloatingWindow* getInstance();
    static void destroyInstance();

    const char* getDescriptionClass() const override { return "GenFloatingWindow"; }
    bool init() override;

    // Beside the point (world space): to its right when it lies left of the
    // design centre, else to its left; always centred vertically. flag and
    // offset are not used for the placement.
    void open(int itemId, bool flag, const engine::Vec2& point, float offset);

    int getItemId() const { return itemId_; }
    float getOffset() const { return offset_; }

private:
    void buildGeneral(int generalId);
    // A point given from the box's top-left corner, y downwards, seen from the box centre.
    static engine::Vec2 at(float x, float y) { return engine::Vec2(x - kWidth / 2, kHeight / 2 - y); }

    int itemId_ = 0;
    float offset_ = 0.f;
};

class PokerFloatingWindow : public FloatingBox {
public:
    static constexpr float kWidth = 247.f;
    static constexpr float kHeight = 125.f;

    static PokerFloatingWindow* getInstance();
    static void destroyInstance();

    const char* getDescriptionClass() const override { return "PokerFloatingWindow"; }

    // Above the point (world space); offset is the height of the card held;
    // flag is not used. Kept within the screen.
    void open(int itemId, bool flag, const engine::Vec2& point, float offset);

    int getItemId() const { return itemId_; }
    float getOffset() const { return offset_; }

private:
    int itemId_ = 0;
    float offset_ = 0.f;
};
