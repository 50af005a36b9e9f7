// The picture rules that the item, general and player widgets share: which
// icon, background and rarity frame an item shows, the star rows, the grey
// look, and the stand-in picture for what the tables lack.
//
// Outside data never stops a widget: an item id without a row, or a rarity
// outside 1 to 6, gives the 2 x 2 white stand-in picture and one "@@ SPRIT"
// log line; a picture that the atlases lack is the sprite helpers' concern
// (CommonUtils::loadSpriteFrame logs it and stands in the same way).
#pragma once

#include <string>

#include "data/CItem.h"
#include "base/DesignCanvas.h"
#include "engine/engine.h"

namespace itempictures {

// The z order of modal layers on the running scene.
using hollin::kOverlayZ;

// Rarities with pictures of their own.
constexpr int kMinRarity = 1;
constexpr int kMaxRarity = 6;

// Item type 19 has a rarity frame of its own.
constexpr int kItemTypeCounselor = 19;

constexpr const char* kBackground = "tan_suo_fang_wu_bei_1.png";
constexpr const char* kFragmentBackground = "tan_suo_fang_wu_bei_2.png";
constexpr float kFragmentBackgroundScale = 1.2f;
constexpr const char* kFragmentMask = "tan_suo_fang_sui_zi_bai.png";
constexpr const char* kMark = "bac_ban_tou_tou_xiang.png";
constexpr float kMarkWidth = 78.f;
// General cards are drawn 78 points wide from 105-point pictures.
constexpr float kGeneralIconScale = 78.f / 105.f;
constexpr const char* kStar = "jun_tan_bian_xing_xing.png";
constexpr float kStarScale = 0.7917f;
constexpr float kStarSpacing = 16.f;

// The item row, or none with one log line naming the widget that asked.
const CItem* findItem(int itemId, const char* widget);
// True for 1 to 6; otherwise one log line naming the widget and the item.
bool checkRarity(int rarity, int itemId, const char* widget);

// A star count from a rarity: 0 to 6 as it is; outside, one log line and
// the nearest of 0 and 6.
int starCount(int rarity, int itemId, const char* widget);

// image name + "_icon.png".
std::string iconName(const CItem& item);
// "tan_suo_fang_sui_" + r (type 18), "tan_suo_fang_jun_" + r (type 19),
// otherwise "wu_pin_bian_kuang_" + r, each + ".png".
std::string frameName(int itemType, int rarity);
// "wu_pin_bian_kuang_" + r + ".png".
std::string plainFrameName(int rarity);

// A sprite of the 2 x 2 white stand-in picture.
engine::Sprite* placeholder();
// The rarity frame of an item; the stand-in (logged) for a rarity out of range.
engine::Sprite* frameSprite(const CItem& item, int itemType, int rarity, const char* widget);

// The grey look: saturation shift -99.9 with the colour shift on; off is 0 and off.
void setGrey(engine::Node* node, bool grey);

// Rebuilds a centred star row: its children are removed, star i (0 to n - 1)
// goes to x = spacing x i and the row to x = -spacing / 2 x (n - 1). With n of
// 0 or less the row stays empty and is not moved. A count beyond the highest
// rarity is cut to it.
void fillStarRow(engine::Node* row, int n);

// Draws the item's fragment picture (the icon cut by the fragment mask) into
// an off-screen target and returns a sprite of it, turned by 180 degrees and
// scaled to 0.8.
engine::Sprite* fragmentPicture(const CItem& item);

// A TTF label with the given area (none for natural size), alignment and colour.
engine::LabelTTF* label(const std::string& text, const std::string& font, float size,
                        const engine::Size& area = engine::Size(),
                        engine::TextAlignment align = engine::TextAlignment::Center,
                        const engine::Color3B& colour = engine::Color3B::white());
// The count label style of the item cards: white, shadow (-1, -1) blur 1
// opacity 1, black outline 1.
void outline(engine::LabelTTF* label, bool withShadow);

}  // namespace itempictures
