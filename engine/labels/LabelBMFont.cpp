/*
 * Computes the size of a bitmap-font label from its text, wrap width and the line height in the
 * font file. Changing any of these through its setter leads to relayout, which rebuilds layout_
 * and sets the node's content size from it.
 */
#include "engine/labels/LabelBMFont.h"

#include <cmath>
#include <cstdlib>
#include <memory>
#include <sstream>

#include "engine/base/Log.h"
#include "engine/support/FileUtils.h"

namespace engine {

LabelBMFont* LabelBMFont::create() { return create("", "", 0.f); }

LabelBMFont* LabelBMFont::create(const std::string& text, const std::string& fntFile) {
    return create(text, fntFile, 0.f);
}

LabelBMFont* LabelBMFont::create(const std::string& text, const std::string& fntFile, float width,
                                 TextAlignment alignment) {
    return make<LabelBMFont>(&LabelBMFont::initWithString, text, fntFile, width, alignment);
}

bool LabelBMFont::initWithString(const std::string& text, const std::string& fntFile, float width,
                                 TextAlignment alignment) {
    anchorPoint_ = Vec2(0.5f, 0.5f);
    text_ = text;
    // NaN, infinite, zero and negative widths all become 0, which means no wrapping.
    width_ = std::isfinite(width) && width > 0.f ? width : 0.f;
    alignment_ = alignment;
    // Comes last because it ends in relayout, which needs the text and width set above.
    setFntFile(fntFile);
    return true;
}

std::string LabelBMFont::getDescriptionDetail() const {
    std::string s = "\"" + text_ + "\"";
    if (!fntFile_.empty()) s += " font=\"" + fntFile_ + "\"";
    return s;
}

float LabelBMFont::parseLineHeight(const std::string& fntText) {
    std::istringstream in(fntText);
    std::string line;
    while (std::getline(in, line)) {
        if (line.compare(0, 7, "common ") != 0) continue;
        size_t at = line.find(" lineHeight=");
        if (at == std::string::npos) return 0.f;
        // 12 is the length of " lineHeight=". In "common lineHeight=40 base=30" the match is at 6,
        // so parsing starts at 18 and stops at the space, giving 40.
        double v = std::strtod(line.c_str() + at + 12, nullptr);
        return std::isfinite(v) && v > 0 && v <= 4096 ? static_cast<float>(v) : 0.f;
    }
    return 0.f;
}

void LabelBMFont::setFntFile(const std::string& fntFile) {
    fntFile_ = fntFile;
    // Resetting first keeps the previous font's height from surviving a failed load.
    lineHeight_ = kDefaultLineHeight;
    if (!fntFile.empty()) {
        // A screen shows many labels of one font: its file is read once.
        FileUtils* files = FileUtils::getInstance();
        std::shared_ptr<const std::string> data = files->getKeptFileData(files->fullPathForFilename(fntFile));
        float h = data ? parseLineHeight(*data) : 0.f;
        if (!data)
            log("LabelBMFont: font file \"%s\" not found", fntFile.c_str());
        else if (h <= 0.f)
            log("LabelBMFont: font file \"%s\" has no line height", fntFile.c_str());
        else
            lineHeight_ = h;
    }
    relayout();
}

void LabelBMFont::setString(const std::string& text) {
    if (text == text_) return;
    text_ = text;
    relayout();
}

void LabelBMFont::setWidth(float width) {
    width_ = std::isfinite(width) && width > 0.f ? width : 0.f;
    relayout();
}

void LabelBMFont::relayout() {
    // The half, full and full heights make 16, 32 and 32 at the default line height.
    layout_ = layoutText(text_, TextStyle{lineHeight_ / 2.f, lineHeight_, lineHeight_}, width_);
    // A wrap width fixes the label's width even when the text is narrower; the height follows the
    // layout either way.
    setContentSize(Size(width_ > 0.f ? width_ : layout_.width, layout_.height));
}

}  // namespace engine
