// Renaming the lord: the rename window takes and checks the new name, a
// confirmation popup asks once more, and after the server's answer a popup
// shows the new name. The first rename is free; later ones cost gems, which
// the server charges and reports back with the new name.
#pragma once

#include <functional>
#include <string>

#include "engine/engine.h"

class CLayerChangeName : public engine::Layer, public engine::EditBoxDelegate {
public:
    static constexpr int kMaxCharacters = 20;
    // The heaviest name: a character of U+4E00 to U+9FA5 weighs 2, any other 1.
    static constexpr int kMaxWeight = 16;
    static constexpr int kMinCharacters = 2;
    // Characters no name may hold: the ones the form and the records of
    // other players, rankings, replays and the rename answer itself use as
    // separators.
    static constexpr const char* kForbiddenCharacters = "%&',;=?$\"#|^_(";

    // Window factory (the argument is not used).
    static engine::Layer* create(engine::Ref* argument, int priority);
    const char* getDescriptionClass() const override { return "CLayerChangeName"; }
    bool ccTouchBegan(engine::Touch*, engine::Event*) override { return true; }
    void onEnter() override;
    void onExit() override;

    // The rules, in this order; the Chinese source text of the first that
    // fails, "" when the name may be used:
    //   "输入不能包含特殊字符"  empty, or holding a forbidden character
    //   "不允许输入"            holding a word of the word list
    //   "输入名字和原名一样"    the current name
    //   "输入名字过长"          weighing more than 16
    //   "输入名字过短"          fewer than 2 characters
    static std::string nameProblem(const std::string& name, const std::string& currentName);
    // The rules against the player's current name.
    static bool isNameOK(const std::string& name);
    // 0 for fewer than 2 characters, 2 for a weight above 16, else 1.
    static int checkNameLength(const std::string& name);

    // Confirm: the rules, then the confirmation popup.
    void yesAction();
    void noAction();
    void changeName();
    // "user/SetName" with the name being entered, touches locked until the answer.
    void sendChangeNameMessage();
    // "SetNameSucess" ("name#gems") and "SetNameError".
    void changeNameSuccess(const std::string& payload);
    void changeNameError();
    void showFreeTag();
    void showConsumeDiaTag();

    void editBoxEditingDidBegin(engine::EditBox* box) override;
    void editBoxEditingDidEnd(engine::EditBox* box) override;

    const std::string& getNameEntered() const { return name_; }
    engine::EditBox* getEditBox() const { return editBox_; }
    engine::ControlButton* getConfirmButton() const { return confirm_; }
    // Whether this window holds a count of the touch lock for its request.
    bool isWaiting() const { return waiting_; }

private:
    bool init(int priority);
    int priority_ = 0;
    int controlsPriority_ = 0;
    engine::Node* content_ = nullptr;
    engine::Node* costLine_ = nullptr;
    engine::EditBox* editBox_ = nullptr;
    engine::ControlButton* confirm_ = nullptr;
    std::string name_;
    bool waiting_ = false;
};

// "将要使用名字 <name> 确定吗?": OK runs the callback and closes, cancel closes.
class CLayerNewNameConfirm : public engine::Layer {
public:
    // The argument is an array [string with the new name, callback object];
    // anything else yields no window.
    static engine::Layer* create(engine::Ref* argument, int priority);
    const char* getDescriptionClass() const override { return "CLayerNewNameConfirm"; }
    bool ccTouchBegan(engine::Touch*, engine::Event*) override { return true; }

    const std::string& getNewName() const { return name_; }

private:
    bool init(const std::string& name, engine::RefPtr<engine::Ref> callback, int priority);
    std::string name_;
    engine::RefPtr<engine::Ref> callback_;
};

// "名字已成功更改为" over the new name, with one button that closes it.
class CLayerNewNameAlert : public engine::Layer {
public:
    // The argument is a string with the new name; anything else yields no window.
    static engine::Layer* create(engine::Ref* argument, int priority);
    const char* getDescriptionClass() const override { return "CLayerNewNameAlert"; }
    bool ccTouchBegan(engine::Touch*, engine::Event*) override { return true; }

    const std::string& getNewName() const { return name_; }

private:
    bool init(const std::string& name, int priority);
    std::string name_;
};
