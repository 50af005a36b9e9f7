/*
 * Converts design coordinates into positions below a centred node, builds sprites and labels
 * placed that way, and reads numbers from the general table. Both sprite and plainLabel go through
 * place, and label goes through plainLabel after looking its text up, so a change to the
 * coordinate rule reaches them all. No state is kept between calls. The caller must place and add
 * the bar from leftFillBar itself.
 */
#include "generals/DetailLayout.h"

#include "base/Numbers.h"
#include "data/GameData.h"
#include "base/CLanguage.h"
#include "shell/DialogLayout.h"
#include "base/StringHelpers.h"

namespace detaillayout {

void place(engine::Node* node, float x, float y) { node->setPosition(dialoglayout::fromCentre(x, y)); }

engine::ProgressTimer* leftFillBar(const std::string& frame) {
    auto* bar = engine::ProgressTimer::create(CommonUtils::loadSprite(frame));
    bar->setType(engine::ProgressTimerType::Bar);
    // A midpoint at x 0 and a change rate of (1, 0) make the bar grow in width only, from its left
    // edge: 40 percent shows the left 40 percent.
    bar->setMidpoint(engine::Vec2(0, 0.5f));
    bar->setBarChangeRate(engine::Vec2(1, 0));
    bar->setAnchorPoint(engine::Vec2(0, 0.5f));
    return bar;
}

// In a box of 100 x 60 the point (10, 10) becomes (-40, 20).
engine::Vec2 inBox(const engine::Size& box, float x, float y) {
    return engine::Vec2(x - box.width / 2, box.height / 2 - y);
}

engine::Sprite* sprite(engine::Node* parent, const std::string& frame, float x, float y, float scale) {
    auto* s = engine::Sprite::createWithSpriteFrame(CommonUtils::loadSpriteFrame(frame));
    place(s, x, y);
    s->setScale(scale);
    parent->addChild(s);
    return s;
}

engine::LabelTTF* plainLabel(engine::Node* parent, const std::string& text, const std::string& font, float size,
                             float x, float y, const engine::Color3B& colour, const engine::Vec2& anchor) {
    auto* l = engine::LabelTTF::create(text, font, size);
    l->setColor(colour);
    l->setAnchorPoint(anchor);
    place(l, x, y);
    parent->addChild(l);
    return l;
}

engine::LabelTTF* label(engine::Node* parent, const std::string& text, const std::string& font, float size, float x,
                        float y, const engine::Color3B& colour, const engine::Vec2& anchor) {
    return plainLabel(parent, CLanguage::Self()->getData(text), font, size, x, y, colour, anchor);
}

std::string nationIcon(int nation) {
    switch (nation) {
        case 1: return "icon_hei_tao_new.png";
        case 2: return "icon_hong_tao_new.png";
        case 3: return "icon_fang_pian_new.png";
        case 7: return "icon_mei_hua_new.png";
        default: return "";
    }
}

// With the text "5#7#6,80", field 2 gives {6, 80} and maxValue gives 6; field 3 is past the end
// and gives an empty list.
std::vector<int> maxValues(int generalId, size_t field) {
    const CGeneral* row = GameData::GeneralData()->getElementByID(generalId);
    if (!row) return {};
    std::vector<std::string> fields = row->getMaxValues();
    if (field >= fields.size()) return {};
    return hollin::readInts(fields[field], ",", hollin::kIntPieces);
}

int maxValue(int generalId, size_t field) {
    std::vector<int> v = maxValues(generalId, field);
    return v.empty() ? 0 : v.front();
}

}  // namespace detaillayout
