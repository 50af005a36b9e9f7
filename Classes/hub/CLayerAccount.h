// The windows around the player's account: the account window (portrait,
// name, experience, level cap, account id, service address; renaming, the
// settings and logging out), the settings window (sound, language, the five
// notice switches and the gift-code button) and the gift-code window, which
// sends a code whose gift the server drops into the mailbox.
#pragma once

#include <string>

#include "engine/engine.h"
#include "model/SystemSetup.h"

class RadioButtonNode;
struct WebResponseInfo;

// The common frame of the account and settings windows.
class CLayerAccount : public engine::Layer {
public:
    // Builds the frame, then the virtual initWithUI, then plays "popup_window".
    virtual bool init(engine::Ref* argument, int priority);
    using engine::Layer::init;
    bool ccTouchBegan(engine::Touch*, engine::Event*) override { return true; }

    // The contents of the window; empty here.
    virtual bool initWithUI() { return true; }
    // The back button: this window goes.
    virtual void close();

    engine::Node* getRootNode() const { return root_; }
    engine::Scale9Sprite* getContentPanel() const { return panel_; }
    engine::Sprite* getTitleSprite() const { return title_; }

protected:
    // Replaces the title picture over the title plate.
    void setTitlePicture(const std::string& frame);

    int priority_ = 0;
    int controlsPriority_ = 0;
    engine::Node* root_ = nullptr;
    engine::Sprite* title_ = nullptr;
    engine::Scale9Sprite* panel_ = nullptr;
};

class CLayerAccountInfo : public CLayerAccount {
public:
    static engine::Layer* create(engine::Ref* argument, int priority);
    const char* getDescriptionClass() const override { return "CLayerAccountInfo"; }
    bool initWithUI() override;
    void onEnter() override;
    void onExit() override;

    // The name label shows the player's name again.
    void getNewName();
    engine::LabelTTF* getNameLabel() const { return name_; }

private:
    engine::LabelTTF* name_ = nullptr;
};

class CLayerSystemSetup : public CLayerAccount {
public:
    static constexpr const char* kChineseToast = "语言设置切换为中文。游戏即将关闭，请重新启动。";
    static constexpr const char* kEnglishToast = "Language set to English. Game will now close, please restart.";
    // Seconds between a language choice and the end of the application.
    static constexpr float kCloseDelay = 1.f;

    static engine::Layer* create(engine::Ref* argument, int priority);
    const char* getDescriptionClass() const override { return "CLayerSystemSetup"; }
    bool initWithUI() override;

    // Stores "UserLanguage" ("zh" or "en"), shows its toast as written and
    // ends the application a second later; the language takes effect at the
    // next start.
    void chooseLanguage(const std::string& code);
    // The switch of that type, or null.
    RadioButtonNode* getSwitch(SYSTEMSETUPTYPE type) const;

private:
    RadioButtonNode* switches_[6] = {};
    bool closing_ = false;
};

class CLayerInputRedemptionCode : public engine::Layer, public engine::EditBoxDelegate {
public:
    static constexpr int kMaxCharacters = 16;

    static engine::Layer* create(engine::Ref* argument, int priority);
    const char* getDescriptionClass() const override { return "CLayerInputRedemptionCode"; }
    bool ccTouchBegan(engine::Touch*, engine::Event*) override { return true; }

    // Confirm: an empty code shows "兑换码错误"; otherwise "User/addgift"
    // carries the code as its "key".
    void yesAction();
    void noAction();
    void editBoxTextChanged(engine::EditBox* box, const std::string& text) override;

    const std::string& getCode() const { return code_; }
    engine::EditBox* getEditBox() const { return editBox_; }

private:
    bool init(int priority);
    // The answer: success closes the window, refusals 1 and 2 have their texts.
    void answered(const WebResponseInfo& response);
    int priority_ = 0;
    int controlsPriority_ = 0;
    engine::Node* content_ = nullptr;
    engine::EditBox* editBox_ = nullptr;
    std::string code_;
};
