// The question window: message, title, OK and Cancel, opened through the
// window manager with an engine array of arguments:
//   0 message (engine string; "first|second" shows two lines), 1 title,
//   2 OK call-function (optional), 3 Cancel call-function (optional),
//   4 dialog priority (engine integer, optional; else the factory's).
// OK and Cancel close it through WindowManager::goBack unless the go-back
// flag is turned off. A script reaches its buttons by name:
// "CLayerConfirmationDialog/ok" and "CLayerConfirmationDialog/cancel".
#pragma once

#include <string>

#include "engine/engine.h"

class CLayerConfirmationDialog : public engine::Layer {
public:
    static constexpr int kTagOk = 1;
    static constexpr int kTagCancel = 2;
    // The names of the dialog and of its buttons.
    static constexpr const char* kName = "CLayerConfirmationDialog";
    static constexpr const char* kOkName = "ok";
    static constexpr const char* kCancelName = "cancel";

    // None when the arguments are not an array or lack the two texts.
    static CLayerConfirmationDialog* create(engine::Ref* arguments, int priority);
    const char* getDescriptionClass() const override { return "CLayerConfirmationDialog"; }

    virtual bool getWindowGoBack() const { return goBack_; }
    virtual void setWindowGoBack(bool on) { goBack_ = on; }
    virtual void okCallback();
    virtual void cancelCallback();

    void onEnter() override;
    void onExit() override;
    bool ccTouchBegan(engine::Touch*, engine::Event*) override { return true; }

    int getDialogPriority() const { return dialogPriority_; }
    int getButtonPriority() const { return buttonPriority_; }

private:
    bool init(engine::Array* arguments, int priority);
    void build();

    int buttonPriority_ = 0;
    engine::LabelTTF* messageLabel_ = nullptr;
    std::string message_, title_, extra_;
    engine::RefPtr<engine::CallFunc> ok_;
    engine::RefPtr<engine::CallFunc> cancel_;
    int dialogPriority_ = 0;
    bool goBack_ = true;
};
