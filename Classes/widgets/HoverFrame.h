// The tooltips shown above a held card: HoverFrame for any item (equipment,
// strategy, troop, general fragment, material, general) and SkillFrame for a
// skill. Item cards, equipment slots and skill icons open them when a touch
// begins on them and close them when it ends. They take no touches.
#pragma once

#include <string>

#include "engine/engine.h"
#include "widgets/FloatingBox.h"

class CItem;

class HoverFrame : public FloatingBox {
public:
    // The tooltip kinds and the item types that choose them.
    enum Kind : int {
        Kind_Equipment = 0,  // types 0-9
        Kind_Strategy = 1,   // 14
        Kind_Troop = 2,      // 10
        Kind_Fragment = 3,   // 18
        Kind_General = 4,    // every other type, generals (11) among them
        Kind_Material = 5,   // 17
    };
    static constexpr const char* kBackgroundFrame = "wu_jiang_xin_zhong_bei_1.png";
    static constexpr float kBackgroundInset = 14.f;

    static HoverFrame* getInstence();
    static void destroyInstance();

    static Kind kindForItemType(int itemType);
    // Height of a box that shows a description: 160 below 37 bytes, 210 from
    // 73 bytes, 185 otherwise.
    static float heightForDescription(const std::string& description);
    // Height of the description area: 50 below 37 bytes, 100 above 72, 75 otherwise.
    static float descriptionAreaHeight(const std::string& description);
    // The needed-fragments text of a fragment box (see open).
    static std::string fragmentsNeededText(int generalId);

    const char* getDescriptionClass() const override { return "HoverFrame"; }

    // Shows the tooltip of the item above the point (world space); offset is
    // half the card's shown height; flag is not used. For a general, extra 1
    // asks for the rarity of the player's own general; for a troop, extra 2 or
    // more is the troop level whose stats are shown. An item id without a row
    // shows the background only (and logs it).
    void open(int itemId, bool flag, const engine::Vec2& point, float offset, int extra);

    Kind getKind() const { return kind_; }
    int getItemId() const { return itemId_; }
    int getExtra() const { return extra_; }
    float getOffset() const { return offset_; }

private:
    void buildEquipment(const CItem& item, float H);
    void buildStrategy(const CItem& item, float H);
    void buildTroop(const CItem& item, float H);
    // Returns the box width.
    float buildFragment(const CItem& item, float H);
    void buildName(const CItem& item, float y);
    void buildCount(const CItem& item, float H);
    void buildDescription(const CItem& item);
    void buildStats(int attack, int defence, int hp, const std::string& prefix);
    engine::LabelTTF* addText(const std::string& text, float size, const engine::Size& area, const engine::Vec2& at,
                              const engine::Color3B& colour = engine::Color3B::white());

    Kind kind_ = Kind_General;
    int itemId_ = 0;
    int extra_ = 0;
    float offset_ = 0.f;
};

class SkillFrame : public FloatingBox {
public:
    static constexpr float kHeight = 190.f;

    static SkillFrame* getInstence();
    static void destroyInstance();

    const char* getDescriptionClass() const override { return "SkillFrame"; }

    // Shows a skill's name, text and level; placement below 2 puts the box
    // below the point, otherwise above it. It shows at once and is not kept
    // within the screen.
    void open(const std::string& name, const std::string& text, int level, const engine::Vec2& point, int placement);
};
