/*
 * Turns an item's type, rarity and image name into picture names, and those into sprites, star
 * rows and labels for the widgets. A caller looks up the row first, since the picture functions
 * take it by reference, then asks for the icon, frame or fragment picture. Rarity is checked when
 * a frame sprite or star count is requested; the name builders accept whatever number they get.
 * The functions keep no state between calls.
 */
#include "widgets/ItemPictures.h"

#include <algorithm>

#include "data/GameData.h"
#include "widgets/CommonUtils.h"

using namespace engine;

namespace itempictures {

const CItem* findItem(int itemId, const char* widget) {
    const CItem* item = GameData::ItemData()->getElementByID(itemId);
    if (!item) log("@@ SPRIT - %s: no item row for id %d, a stand-in picture is shown", widget, itemId);
    return item;
}

bool checkRarity(int rarity, int itemId, const char* widget) {
    if (rarity >= kMinRarity && rarity <= kMaxRarity) return true;
    log("@@ SPRIT - %s: rarity %d of item %d is out of range, a stand-in frame is shown", widget, rarity, itemId);
    return false;
}

int starCount(int rarity, int itemId, const char* widget) {
    // Zero is valid here, unlike in checkRarity, and gives an empty row. Outside values are
    // clamped after the log line: -2 becomes 0 and 9 becomes 6.
    if (rarity >= 0 && rarity <= kMaxRarity) return rarity;
    log("@@ SPRIT - %s: rarity %d of item %d is out of range for its stars", widget, rarity, itemId);
    return std::clamp(rarity, 0, kMaxRarity);
}

std::string iconName(const CItem& item) { return item.getItemImageName() + "_icon.png"; }

std::string frameName(int itemType, int rarity) {
    const std::string r = std::to_string(rarity) + ".png";
    if (itemType == ItemType_Fragment) return "tan_suo_fang_sui_" + r;
    if (itemType == kItemTypeCounselor) return "tan_suo_fang_jun_" + r;
    return plainFrameName(rarity);
}

std::string plainFrameName(int rarity) { return "wu_pin_bian_kuang_" + std::to_string(rarity) + ".png"; }

Sprite* placeholder() {
    return Sprite::createWithSpriteFrame(SpriteFrame::create(CommonUtils::getWhiteTexture(), Rect(0, 0, 2, 2)));
}

Sprite* frameSprite(const CItem& item, int itemType, int rarity, const char* widget) {
    // The check comes before the name is built, so a rarity of 0 or 7 never becomes a file name.
    // The item supplies just the id for the log; type and rarity are the caller's.
    if (!checkRarity(rarity, item.getID(), widget)) return placeholder();
    return CommonUtils::loadSprite(frameName(itemType, rarity));
}

void setGrey(Node* node, bool grey) {
    if (!node) return;
    node->setSaturation(grey ? -99.9f : 0.f);
    node->setColorShiftEnabled(grey);
}

void fillStarRow(Node* row, int n) {
    row->removeAllChildren();
    n = std::min(n, kMaxRarity);
    if (n <= 0) return;
    for (int i = 0; i < n; ++i) {
        Sprite* star = CommonUtils::loadSprite(kStar);
        star->setScale(kStarScale);
        star->setPosition(kStarSpacing * i, 0);
        row->addChild(star);
    }
    // With n = 3 the stars sit at 0, 16 and 32 and the row moves to x = -16, which puts the middle
    // star at the parent's x = 0.
    row->setPositionX(-kStarSpacing / 2 * (n - 1));
}

Sprite* fragmentPicture(const CItem& item) {
    Sprite* mask = CommonUtils::loadSprite(kFragmentMask);
    const Size size = mask->getContentSize();
    RenderTexture* target = RenderTexture::create(static_cast<int>(size.width), static_cast<int>(size.height));
    Sprite* icon = CommonUtils::loadSprite(iconName(item));
    const Vec2 centre(size.width / 2, size.height / 2);
    mask->setPosition(centre);
    mask->setRotation(90);
    icon->setPosition(centre);
    // Only the icon's pixels under the mask's opaque area remain.
    icon->setBlendFunc(BlendFunc{blend::DST_ALPHA, blend::ZERO});
    // The mask must be drawn first: the icon's blend multiplies its pixels by the alpha already in
    // the target and drops the colour there.
    target->begin();
    mask->visit();
    icon->visit();
    target->end();
    Sprite* picture = Sprite::createWithTexture(target->getTexture());
    picture->setRotation(180);
    picture->setScale(0.8f);
    return picture;
}

LabelTTF* label(const std::string& text, const std::string& font, float size, const Size& area, TextAlignment align,
                const Color3B& colour) {
    LabelTTF* l = LabelTTF::create(text, font, size, area, align, VerticalTextAlignment::Center);
    l->setColor(colour);
    return l;
}

void outline(LabelTTF* l, bool withShadow) {
    // The fill colour stays as label() set it.
    if (withShadow) l->enableShadow(Size(-1, -1), 1, 1);
    l->enableStroke(Color3B::black(), 1);
}

}  // namespace itempictures
