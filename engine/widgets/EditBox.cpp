/*
 * Holds a UTF-8 string and shows it through one of two labels laid over a button background. A
 * touch that ends inside leads to beginEditing(); typed text then passes the key filter, the
 * length limit and the capitalisation before it is appended, and refreshLabels() brings the labels
 * in line. Which box is being edited is kept twice, in the box's editing_ flag and in the
 * file-wide gEditing pointer, so both must change together. The delegate is called only after that
 * state is updated, while a RefPtr keeps the box alive in case the delegate lets go of it.
 */
#include "engine/widgets/EditBox.h"

#include <vector>

#include "engine/base/Log.h"
#include "engine/display/Scale9Sprite.h"
#include "engine/labels/LabelTTF.h"
#include "engine/labels/TextMetrics.h"

namespace engine {

namespace {
// A plain pointer that keeps nothing alive, so the destructor and onExit() have to clear it.
EditBox* gEditing = nullptr;
const char* const kDefaultFont = "Arial";
constexpr float kDefaultFontSize = 20.f;

bool isAsciiLower(uint32_t c) { return c >= 'a' && c <= 'z'; }
bool isDigit(uint32_t c) { return c >= '0' && c <= '9'; }
bool isBlank(uint32_t c) { return c == ' ' || c == '\n'; }
}  // namespace

EditBox* EditBox::create(const Size& size, Scale9Sprite* normalBackground, Scale9Sprite* pressedBackground,
                         Scale9Sprite* disabledBackground) {
    return make<EditBox>([&](EditBox* box) {
        // A null normal background becomes an empty sprite; the other two stay unset when null.
        if (!box->initWithSizeAndBackgroundSprite(size, normalBackground ? normalBackground : Scale9Sprite::create()))
            return false;
        if (pressedBackground) box->setBackgroundSpriteForState(pressedBackground, ControlState::Highlighted);
        if (disabledBackground) box->setBackgroundSpriteForState(disabledBackground, ControlState::Disabled);
        return true;
    });
}

bool EditBox::initWithSizeAndBackgroundSprite(const Size& size, Scale9Sprite* normalBackground) {
    ControlButton::initWithLabelAndBackgroundSprite(nullptr, normalBackground);
    // The labels are children, so a zoom on press would scale the text as well.
    setZoomOnTouchDown(false);
    setPreferredSize(size);
    textLabel_ = LabelTTF::create("", kDefaultFont, kDefaultFontSize);
    placeholderLabel_ = LabelTTF::create("", kDefaultFont, kDefaultFontSize);
    placeholderLabel_->setColor(Color3B::gray());
    for (LabelTTF* label : {textLabel_, placeholderLabel_}) {
        // Anchored at the middle of the left edge, the text grows rightwards and stays centred
        // vertically: in a 200 by 40 box both labels sit at (5, 20).
        label->setAnchorPoint(Vec2(0, 0.5f));
        label->setHorizontalAlignment(TextAlignment::Left);
        label->setPosition(Vec2(kTextPadding, size.height / 2.f));
        addChild(label, 2);
    }
    refreshLabels();
    return true;
}

EditBox::~EditBox() {
    // The comparison matters: destroying an idle box must not end the editing of another.
    if (gEditing == this) gEditing = nullptr;
}

std::string EditBox::getDescriptionDetail() const {
    // Built from the displayed text, so a password appears as stars here too.
    std::string d = "text=\"" + getDisplayedText() + "\"";
    if (editing_) d += " editing";
    return d;
}

EditBox* EditBox::getEditingBox() { return gEditing; }

std::string EditBox::getDisplayedText() const {
    if (inputFlag_ == EditBoxInputFlag::Password) return std::string(utf8Length(text_), '*');
    return text_;
}

void EditBox::refreshLabels() {
    textLabel_->setString(getDisplayedText());
    placeholderLabel_->setString(placeholder_);
    textLabel_->setVisible(!text_.empty());
    placeholderLabel_->setVisible(text_.empty());
}

// Stores the text as given: the input mode, maximum length and capital flags apply only to typing.
void EditBox::setText(const std::string& text) {
    text_ = text;
    refreshLabels();
}

void EditBox::setPlaceHolder(const std::string& text) {
    placeholder_ = text;
    refreshLabels();
}

void EditBox::setFont(const std::string& name, float size) {
    setFontName(name);
    setFontSize(size);
}
void EditBox::setFontName(const std::string& name) { textLabel_->setFontName(name); }
void EditBox::setFontSize(float size) { textLabel_->setFontSize(size); }
void EditBox::setFontColor(const Color3B& color) { textLabel_->setColor(color); }
void EditBox::setPlaceholderFont(const std::string& name, float size) {
    setPlaceholderFontName(name);
    setPlaceholderFontSize(size);
}
void EditBox::setPlaceholderFontName(const std::string& name) { placeholderLabel_->setFontName(name); }
void EditBox::setPlaceholderFontSize(float size) { placeholderLabel_->setFontSize(size); }
void EditBox::setPlaceholderFontColor(const Color3B& color) { placeholderLabel_->setColor(color); }

// Switching to or from Password changes how the present text is shown, hence the refresh. Letters
// already typed keep their case.
void EditBox::setInputFlag(EditBoxInputFlag flag) {
    inputFlag_ = flag;
    refreshLabels();
}

bool EditBox::acceptsKey(uint32_t c) const {
    // Decided before the control character test, which would otherwise reject the new line in
    // every mode.
    if (c == '\n') return inputMode_ == EditBoxInputMode::Any;
    if (c < 0x20 || c == 0x7f) return false;  // no key types control characters
    switch (inputMode_) {
        case EditBoxInputMode::Numeric: return isDigit(c);
        case EditBoxInputMode::Decimal: return isDigit(c) || c == '.';
        case EditBoxInputMode::PhoneNumber:
            return isDigit(c) || c == '+' || c == '*' || c == '#' || c == '-' || c == '(' || c == ')' || c == ' ';
        default: return true;
    }
}

void EditBox::beginEditing() {
    if (!enabled_ || editing_) return;
    // Ending the other box calls its delegate, which could release this one.
    RefPtr<EditBox> keep(this);
    if (gEditing && gEditing != this) gEditing->endEditing();
    // Set before the delegate hears of it, so it can already call typeText() from the callback.
    editing_ = true;
    gEditing = this;
    if (delegate_) delegate_->editBoxEditingDidBegin(this);
}

void EditBox::typeText(const std::string& utf8) {
    if (!editing_) {
        log("EditBox: typing while the box is not being edited is ignored");
        return;
    }
    // Worked on as code points, so the limit counts characters and not bytes.
    std::vector<uint32_t> chars = decodeUtf8(text_);
    size_t before = chars.size();
    for (uint32_t c : decodeUtf8(utf8)) {
        if (c == '\r') c = '\n';
        // A rejected key is skipped and uses up no length, while a full box stops the loop. With a
        // limit of 5, typing "defg" after "abc" gives "abcde".
        if (!acceptsKey(c)) continue;
        if (maxLength_ > 0 && chars.size() >= static_cast<size_t>(maxLength_)) break;
        if (isAsciiLower(c)) {
            // Capitals as the keyboard sets them, judged from what precedes.
            bool upper = false;
            // The preceding characters include those added by this same call: in sentence mode,
            // "hi. you" typed into an empty box becomes "Hi. You".
            switch (inputFlag_) {
                case EditBoxInputFlag::InitialCapsAllCharacters: upper = true; break;
                case EditBoxInputFlag::InitialCapsWord: upper = chars.empty() || isBlank(chars.back()); break;
                case EditBoxInputFlag::InitialCapsSentence: {
                    size_t i = chars.size();
                    while (i > 0 && chars[i - 1] == ' ') --i;
                    upper = i == 0 || chars[i - 1] == '.' || chars[i - 1] == '!' || chars[i - 1] == '?' ||
                            chars[i - 1] == '\n';
                    break;
                }
                default: break;
            }
            if (upper) c = c - 'a' + 'A';
        }
        chars.push_back(c);
    }
    // Nothing was accepted, so the delegate hears of no change.
    if (chars.size() == before) return;
    // Only the new characters are encoded, which leaves the bytes already in the text untouched.
    text_ += encodeUtf8(std::vector<uint32_t>(chars.begin() + static_cast<long>(before), chars.end()));
    refreshLabels();
    RefPtr<EditBox> keep(this);
    // The text is passed by reference to the member, so a setText() made inside the callback
    // changes what the delegate is reading.
    if (delegate_) delegate_->editBoxTextChanged(this, text_);
}

void EditBox::deleteBackward() {
    if (!editing_ || text_.empty()) return;
    size_t end = text_.size() - 1;
    // Back over continuation bytes to the start of the last character.
    for (int i = 0; i < 3 && end > 0 && (static_cast<unsigned char>(text_[end]) & 0xC0) == 0x80; ++i) --end;
    text_.erase(end);
    refreshLabels();
    RefPtr<EditBox> keep(this);
    if (delegate_) delegate_->editBoxTextChanged(this, text_);
}

void EditBox::pressReturn() {
    if (!editing_) return;
    // Going through typeText() makes the new line obey the maximum length.
    if (inputMode_ == EditBoxInputMode::Any)
        typeText("\n");
    else
        endEditing();
}

void EditBox::endEditing() {
    if (!editing_) return;
    RefPtr<EditBox> keep(this);
    // Cleared before the delegate runs, so a nested endEditing() returns at once and the end is
    // not reported twice.
    editing_ = false;
    if (gEditing == this) gEditing = nullptr;
    if (delegate_) delegate_->editBoxEditingDidEnd(this);
    // Tested again because the previous callback may have set the delegate to null.
    if (delegate_) delegate_->editBoxReturn(this);
}

void EditBox::ccTouchEnded(Touch* touch, Event* event) {
    // Decided before the base class handles the end of the touch and may change this state.
    // beginEditing() checks enabled_ again, so a box disabled in between stays closed.
    bool opens = tracked_.is(touch) && enabled_ && isTouchInside(touch);
    RefPtr<EditBox> keep(this);
    ControlButton::ccTouchEnded(touch, event);
    if (opens) beginEditing();
}

void EditBox::onExit() {
    if (editing_) {
        editing_ = false;
        if (gEditing == this) gEditing = nullptr;
    }
    ControlButton::onExit();
}

}  // namespace engine
