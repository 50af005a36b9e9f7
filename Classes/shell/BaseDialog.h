// The question dialog decorated from a DialogData record. Callers add it to
// the current scene at hollin::kOverlayZ with touch priority hollin::kOverlayPriority; it
// takes every touch at its priority and closes itself with a shrink: OK's
// function runs after the shrink, Cancel's before it. A script reaches its
// buttons by name: "BaseDialog/ok" and "BaseDialog/cancel".
#pragma once

#include <functional>
#include <string>

#include "engine/engine.h"

class DialogData : public engine::Ref {
public:
    enum Style { OneCentred = 0, OkAndCancel = 1, OneRight = 2 };
    static DialogData* create();

    std::string title;
    std::string text;
    // Carried but not shown: the buttons show fixed text pictures.
    std::string okLabel;
    std::string cancelLabel;
    // 0 one centred confirm button, 1 confirm and cancel, 2 one confirm button
    // in the right-hand place; other values show no button.
    int style = OkAndCancel;
    std::function<void()> okFunction;
    std::function<void()> cancelFunction = [] {};
};

class BaseDialog : public engine::Layer {
public:
    static constexpr int kTagOk = 1;
    static constexpr int kTagCancel = 2;
    // The names of the dialog and of its buttons.
    static constexpr const char* kName = "BaseDialog";
    static constexpr const char* kOkName = "ok";
    static constexpr const char* kCancelName = "cancel";

    // A data object that is not a DialogData leaves the box empty.
    static BaseDialog* create(engine::Ref* dialogData, int priority);
    const char* getDescriptionClass() const override { return "BaseDialog"; }

    virtual void decorate(DialogData* data);
    virtual void clickOK();
    virtual void clickCancel();
    virtual void postOK();
    void close();

    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;
    bool ccTouchBegan(engine::Touch*, engine::Event*) override { return true; }

    int getDialogPriority() const { return dialogPriority_; }
    int getButtonPriority() const { return buttonPriority_; }
    engine::Node* getBox() const { return box_; }
    engine::LabelTTF* getTitleLabel() const { return titleLabel_; }
    engine::LabelTTF* getTextLabel() const { return textLabel_; }

private:
    bool init(engine::Ref* dialogData, int priority);
    void addButton(const std::string& normal, const std::string& pressed, const std::string& textPicture,
                   const engine::Vec2& designPoint, int tag, const char* name, std::function<void()> fn);

    int dialogPriority_ = 0;
    int buttonPriority_ = 0;
    engine::Node* box_ = nullptr;
    engine::LabelTTF* titleLabel_ = nullptr;
    engine::LabelTTF* textLabel_ = nullptr;
    std::function<void()> okFunction_;
    std::function<void()> cancelFunction_;
    std::function<void()> pending_;
    bool closing_ = false;
};
