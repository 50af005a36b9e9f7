/*
 * Turns a label's text, font size and box into measured lines and a content size. The create
 * overloads end in initWithString, which stores its arguments before it calls relayout, where
 * layout_ is filled and the content size set. setString, setFontSize and setDimensions go through
 * relayout again. Shadow and stroke are just recorded and have no effect on the size.
 */
#include "engine/labels/LabelTTF.h"

#include <cmath>

namespace engine {

LabelTTF* LabelTTF::create() { return create("", "Arial", 12.f); }

LabelTTF* LabelTTF::create(const std::string& text, const std::string& fontName, float fontSize) {
    return create(text, fontName, fontSize, Size(), TextAlignment::Center, VerticalTextAlignment::Top);
}

LabelTTF* LabelTTF::create(const std::string& text, const std::string& fontName, float fontSize, const Size& dimensions,
                           TextAlignment hAlign, VerticalTextAlignment vAlign) {
    return make<LabelTTF>(&LabelTTF::initWithString, text, fontName, fontSize, dimensions, hAlign, vAlign);
}

bool LabelTTF::initWithString(const std::string& text, const std::string& fontName, float fontSize,
                              const Size& dimensions, TextAlignment hAlign, VerticalTextAlignment vAlign) {
    anchorPoint_ = Vec2(0.5f, 0.5f);
    text_ = text;
    fontName_ = fontName;
    // NaN, infinite and negative sizes become 0, which makes the text measure zero wide and zero
    // high.
    fontSize_ = std::isfinite(fontSize) && fontSize > 0.f ? fontSize : 0.f;
    dimensions_ = dimensions;
    hAlign_ = hAlign;
    vAlign_ = vAlign;
    relayout();
    return true;
}

std::string LabelTTF::getDescriptionDetail() const { return "\"" + text_ + "\""; }

void LabelTTF::setString(const std::string& text) {
    if (text == text_) return;
    text_ = text;
    relayout();
}

void LabelTTF::setFontSize(float size) {
    fontSize_ = std::isfinite(size) && size > 0.f ? size : 0.f;
    relayout();
}

void LabelTTF::setDimensions(const Size& dimensions) {
    dimensions_ = dimensions;
    relayout();
}

void LabelTTF::enableShadow(const Size& offset, float opacity, float blur) {
    shadow_ = FontShadow{true, offset, opacity, blur};
}

void LabelTTF::enableStroke(const Color3B& color, float size) { stroke_ = FontStroke{true, color, size}; }

float LabelTTF::getLineHeight() const { return ttfTextStyle(fontSize_).lineHeight; }

void LabelTTF::relayout() {
    float wrap = dimensions_.width > 0.f ? dimensions_.width : 0.f;
    layout_ = layoutText(text_, ttfTextStyle(fontSize_), wrap);
    Size size(layout_.width, layout_.height);
    // The box replaces the measured size where it is above 0: at font size 20, "Hello" in a 35 x 0
    // box breaks into "Hel" and "lo", 30 wide, and the size becomes 35 x 48.
    if (wrap > 0.f) size.width = wrap;
    if (dimensions_.height > 0.f) size.height = dimensions_.height;
    setContentSize(size);
}

}  // namespace engine
