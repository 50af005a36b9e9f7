// A label in a system (TTF) font. Nothing is drawn; the text is laid out by
// the deterministic metrics of TextMetrics.h with ttfTextStyle(fontSize):
// ASCII characters are 0.5 x fontSize wide, other characters 1.0 x fontSize,
// a line is round(fontSize x 1.2) high.
//
// Content size: with dimensions given (width above 0) the text wraps at the
// dimensions' width and the size is the dimensions, where a height of 0 grows
// to the wrapped lines' height. A dimensions width of 0 means no wrapping: the
// width is the natural width and a height above 0 is kept. Without dimensions
// the size is the natural size of the text. Alignment never changes the size.
#pragma once

#include <string>
#include <vector>

#include "engine/labels/TextMetrics.h"
#include "engine/nodes/Node.h"
#include "engine/nodes/Protocols.h"

namespace engine {

enum class TextAlignment { Left, Center, Right };
enum class VerticalTextAlignment { Top, Center, Bottom };

struct FontShadow {
    bool enabled = false;
    Size offset;
    float opacity = 0.f;
    float blur = 0.f;
};

struct FontStroke {
    bool enabled = false;
    Color3B color = Color3B::black();
    float size = 0.f;
};

class LabelTTF : public NodeRGBA, public LabelProtocol, public BlendProtocol {
public:
    static LabelTTF* create();
    static LabelTTF* create(const std::string& text, const std::string& fontName, float fontSize);
    static LabelTTF* create(const std::string& text, const std::string& fontName, float fontSize,
                            const Size& dimensions, TextAlignment hAlign,
                            VerticalTextAlignment vAlign = VerticalTextAlignment::Top);
    bool initWithString(const std::string& text, const std::string& fontName, float fontSize, const Size& dimensions,
                        TextAlignment hAlign, VerticalTextAlignment vAlign);

    const char* getDescriptionClass() const override { return "LabelTTF"; }
    // The text in double quotes.
    std::string getDescriptionDetail() const override;

    void setString(const std::string& text) override;
    const std::string& getString() const override { return text_; }

    void setFontName(const std::string& name) { fontName_ = name; }
    const std::string& getFontName() const { return fontName_; }
    void setFontSize(float size);
    float getFontSize() const { return fontSize_; }
    void setDimensions(const Size& dimensions);
    const Size& getDimensions() const { return dimensions_; }
    void setHorizontalAlignment(TextAlignment a) { hAlign_ = a; }
    TextAlignment getHorizontalAlignment() const { return hAlign_; }
    void setVerticalAlignment(VerticalTextAlignment a) { vAlign_ = a; }
    VerticalTextAlignment getVerticalAlignment() const { return vAlign_; }

    void enableShadow(const Size& offset, float opacity, float blur);
    void disableShadow() { shadow_.enabled = false; }
    const FontShadow& getShadow() const { return shadow_; }
    void enableStroke(const Color3B& color, float size);
    void disableStroke() { stroke_.enabled = false; }
    const FontStroke& getStroke() const { return stroke_; }
    // The fill colour of the glyphs, kept apart from the node colour.
    void setFontFillColor(const Color3B& color) { fillColor_ = color; }
    const Color3B& getFontFillColor() const { return fillColor_; }

    void setBlendFunc(const BlendFunc& blend) override { blend_ = blend; }
    const BlendFunc& getBlendFunc() const override { return blend_; }

    // The laid-out lines (after wrapping) and their widths.
    const TextLayout& getLayout() const { return layout_; }
    size_t getLineCount() const { return layout_.lines.size(); }
    // Height of one line at the current font size.
    float getLineHeight() const;

private:
    void relayout();

    std::string text_, fontName_;
    float fontSize_ = 12.f;
    Size dimensions_;
    TextAlignment hAlign_ = TextAlignment::Center;
    VerticalTextAlignment vAlign_ = VerticalTextAlignment::Top;
    FontShadow shadow_;
    FontStroke stroke_;
    Color3B fillColor_ = Color3B::white();
    BlendFunc blend_{blend::ONE, blend::ONE_MINUS_SRC_ALPHA};
    TextLayout layout_;
};

}  // namespace engine
