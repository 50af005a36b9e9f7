// A text input box: a nine-slice background with the text (or, while the
// text is empty, the placeholder) on it.
//
// A tap inside the enabled box starts editing: the keyboard opens. Only one
// box edits at a time; starting another ends the first. There is no real
// keyboard here: the host or a test types through typeText(), deleteBackward()
// and pressReturn(), in the order a person would, and the delegate hears:
//   editBoxEditingDidBegin, then editBoxTextChanged after each change of the
//   text by typing, then editBoxEditingDidEnd and editBoxReturn when editing
//   ends (the return key in a single-line box, or endEditing()).
// setText() changes the text without telling the delegate. A box that leaves
// the scene while editing closes its keyboard without telling the delegate.
//
// Typing keeps the text within the maximum length, counted in characters
// (UTF-8 code points): what goes past it is cut. The input mode picks the
// keyboard: the numeric keyboards type only their keys (digits; decimal adds
// '.'; phone adds "+*#-() " and spaces), and only the Any mode is multi-line
// (its return key types a new line). Password boxes show one '*' per
// character. The capital flags capitalise ASCII letters as the keyboard would.
#pragma once

#include <string>

#include "engine/widgets/ControlButton.h"

namespace engine {

class EditBox;
class LabelTTF;

enum class EditBoxInputMode { Any, EmailAddress, Numeric, PhoneNumber, Url, Decimal, SingleLine };
// None (the default) types letters as given.
enum class EditBoxInputFlag {
    None,
    Password,
    Sensitive,
    InitialCapsWord,
    InitialCapsSentence,
    InitialCapsAllCharacters
};
enum class KeyboardReturnType { Default, Done, Send, Search, Go };

class EditBoxDelegate {
public:
    virtual ~EditBoxDelegate() = default;
    virtual void editBoxEditingDidBegin(EditBox* box) {}
    virtual void editBoxEditingDidEnd(EditBox* box) {}
    virtual void editBoxTextChanged(EditBox* box, const std::string& text) {}
    virtual void editBoxReturn(EditBox* box) {}
};

class EditBox : public ControlButton {
public:
    static EditBox* create(const Size& size, Scale9Sprite* normalBackground, Scale9Sprite* pressedBackground = nullptr,
                           Scale9Sprite* disabledBackground = nullptr);
    bool initWithSizeAndBackgroundSprite(const Size& size, Scale9Sprite* normalBackground);
    ~EditBox() override;
    const char* getDescriptionClass() const override { return "EditBox"; }
    std::string getDescriptionDetail() const override;

    void setText(const std::string& text);
    const std::string& getText() const { return text_; }
    void setPlaceHolder(const std::string& text);
    const std::string& getPlaceHolder() const { return placeholder_; }

    void setFont(const std::string& name, float size);
    void setFontName(const std::string& name);
    void setFontSize(float size);
    void setFontColor(const Color3B& color);
    void setPlaceholderFont(const std::string& name, float size);
    void setPlaceholderFontName(const std::string& name);
    void setPlaceholderFontSize(float size);
    void setPlaceholderFontColor(const Color3B& color);

    // 0 or less: no limit.
    void setMaxLength(int characters) { maxLength_ = characters; }
    int getMaxLength() const { return maxLength_; }
    void setInputMode(EditBoxInputMode mode) { inputMode_ = mode; }
    EditBoxInputMode getInputMode() const { return inputMode_; }
    void setInputFlag(EditBoxInputFlag flag);
    EditBoxInputFlag getInputFlag() const { return inputFlag_; }
    void setReturnType(KeyboardReturnType type) { returnType_ = type; }
    KeyboardReturnType getReturnType() const { return returnType_; }

    void setDelegate(EditBoxDelegate* d) { delegate_ = d; }
    EditBoxDelegate* getDelegate() const { return delegate_; }

    // --- the keyboard ---
    // Opens the keyboard on this box (nothing when disabled or already editing).
    void beginEditing();
    bool isEditing() const { return editing_; }
    // Types text at the end of the box's text; ignored (and logged) while not editing.
    void typeText(const std::string& utf8);
    // Deletes the last character.
    void deleteBackward();
    // The return key: a new line in a multi-line box, else the end of editing.
    void pressReturn();
    // Closes the keyboard.
    void endEditing();
    // The box being edited, if any.
    static EditBox* getEditingBox();

    // The labels, for inspection.
    LabelTTF* getTextLabel() const { return textLabel_; }
    LabelTTF* getPlaceholderLabel() const { return placeholderLabel_; }
    // The text as shown (stars for passwords).
    std::string getDisplayedText() const;

    void ccTouchEnded(Touch* touch, Event* event) override;
    void onExit() override;

    // Distance of the text from the box's left edge.
    static constexpr float kTextPadding = 5.f;

protected:
    void refreshLabels();
    bool acceptsKey(uint32_t codePoint) const;
    uint32_t capitalised(uint32_t codePoint) const;

    std::string text_, placeholder_;
    LabelTTF* textLabel_ = nullptr;         // a child
    LabelTTF* placeholderLabel_ = nullptr;  // a child
    int maxLength_ = 0;
    EditBoxInputMode inputMode_ = EditBoxInputMode::Any;
    EditBoxInputFlag inputFlag_ = EditBoxInputFlag::None;
    KeyboardReturnType returnType_ = KeyboardReturnType::Default;
    EditBoxDelegate* delegate_ = nullptr;
    bool editing_ = false;
};

}  // namespace engine
