// A label in a bitmap font (.fnt). Nothing is drawn; the text is laid out by
// TextMetrics.h with one size per font: the glyph height H is the font file's
// "common lineHeight" (found through the FileUtils search paths), or
// kDefaultLineHeight when the file is missing or gives none. An ASCII
// character advances H / 2, any other character H, and a line is H high.
// With a width above 0 the text wraps at that width and the label is that
// wide; otherwise it has the natural size. Alignment never changes the size.
#pragma once

#include <string>

#include "engine/labels/LabelTTF.h"
#include "engine/labels/TextMetrics.h"
#include "engine/nodes/Node.h"
#include "engine/nodes/Protocols.h"

namespace engine {

class LabelBMFont : public NodeRGBA, public LabelProtocol {
public:
    static constexpr float kDefaultLineHeight = 32.f;

    static LabelBMFont* create();
    static LabelBMFont* create(const std::string& text, const std::string& fntFile);
    static LabelBMFont* create(const std::string& text, const std::string& fntFile, float width,
                               TextAlignment alignment = TextAlignment::Left);
    bool initWithString(const std::string& text, const std::string& fntFile, float width, TextAlignment alignment);

    const char* getDescriptionClass() const override { return "LabelBMFont"; }
    // The text in double quotes and the font file.
    std::string getDescriptionDetail() const override;

    void setString(const std::string& text) override;
    const std::string& getString() const override { return text_; }

    // Changes the font; a missing file logs one line and uses the default size.
    void setFntFile(const std::string& fntFile);
    const std::string& getFntFile() const { return fntFile_; }
    float getLineHeight() const { return lineHeight_; }

    void setWidth(float width);
    float getWidth() const { return width_; }
    void setAlignment(TextAlignment a) { alignment_ = a; }
    TextAlignment getAlignment() const { return alignment_; }

    const TextLayout& getLayout() const { return layout_; }

    // The "common lineHeight" of .fnt text; 0 when absent or out of range.
    static float parseLineHeight(const std::string& fntText);

private:
    void relayout();

    std::string text_, fntFile_;
    float lineHeight_ = kDefaultLineHeight;
    float width_ = 0.f;
    TextAlignment alignment_ = TextAlignment::Left;
    TextLayout layout_;
};

}  // namespace engine
