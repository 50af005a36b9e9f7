// Generals as tall cards: the big portrait of the detail page, the new-card
// reveal and the development screens (GeneralImageBig), the counselor's big
// card (CounselorImageBig), an unused empty card (StrategySecImage) and the
// general's card of the legion editor, the handbook and the collection
// (LegionCard). Each is built once from its id and afterwards changes only by
// setStar, fadeOutAndRemove and setMainMark.
#pragma once

#include <string>

#include "engine/engine.h"

namespace bigportraits {

// The nation glyph of nations 1, 2, 3 and 7; "" for any other nation.
std::string nationGlyph(int nation);

}  // namespace bigportraits

class GeneralImageBig : public engine::Layer {
public:
    static constexpr const char* kStar = "xi_you_du_xing_xing_05.png";
    static constexpr float kStarSpacing = 26.f;

    // withStars draws the star column; asTop shows the card at official post
    // 11 with rarity 5.
    static GeneralImageBig* create(const int& generalID, bool withStars, bool asTop);
    const char* getDescriptionClass() const override { return "GeneralImageBig"; }

    // Rebuilds the column: star i at (0, 26 i), growing upwards.
    void setStar(int n);
    // A fade-out of that duration (which a plain layer does not show), then
    // removal from the parent with clean-up.
    void fadeOutAndRemove(float seconds);
    void removeSelf();

    engine::Node* getStarColumn() const { return starColumn_; }
    engine::Sprite* getFrame() const { return frame_; }

private:
    bool initWith(int generalID, bool withStars, bool asTop);
    engine::Node* starColumn_ = nullptr;
    engine::Sprite* frame_ = nullptr;
};

class CounselorImageBig : public engine::Layer {
public:
    static CounselorImageBig* create(const int& itemID);
    const char* getDescriptionClass() const override { return "CounselorImageBig"; }

private:
    void build(int itemID);
};

class StrategySecImage : public engine::Layer {
public:
    static StrategySecImage* create(const int& unused);
    const char* getDescriptionClass() const override { return "StrategySecImage"; }
};

class LegionCard : public engine::Node {
public:
    static constexpr const char* kStar = "jun_tan_bian_xing_xing.png";
    static constexpr const char* kNeutralFrame = "jun_tuan_kuang_0.png";

    // The second and third arguments are not used.
    static LegionCard* create(const int& generalID, const int& ignored, engine::CallFunc* ignoredAction, bool greyed,
                              bool collection);
    const char* getDescriptionClass() const override { return "LegionCard"; }

    // The commander badge at the frame's upper left corner.
    void setMainMark();
    engine::Sprite* getFrame() const { return frame_; }

private:
    bool initWith(int generalID, bool greyed, bool collection);
    engine::Sprite* frame_ = nullptr;
};
