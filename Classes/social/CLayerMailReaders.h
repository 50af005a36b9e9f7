// The popups that read, answer and write mails. The mailbox opens the readers
// with the mail's index (an engine integer); the writer is opened with the
// recipient's player id by a reader's reply and by the friends window. Each
// is modal and closes with the window manager; a factory returns none when
// its set-up fails (no integer argument, or a mail that is no longer in the
// box).
#pragma once

#include <string>

#include "engine/engine.h"
#include "base/GameListener.h"

class CMail;

// A mail from another player; "reply" writes back, to friends only.
class CLayerMailInfo : public engine::Layer {
public:
    static engine::Layer* create(engine::Ref* argument, int priority);
    const char* getDescriptionClass() const override { return "CLayerMailInfo"; }
    bool ccTouchBegan(engine::Touch*, engine::Event*) override { return true; }
    // Reply: closes and opens the writer for a friend; otherwise a toast.
    void yes();

private:
    bool init(CMail* mail, int priority);
    int priority_ = 0;
    int controlPriority_ = 0;
    int index_ = 0;
    int sender_ = 0;
};

// A system mail without items; both buttons close it.
class CLayerSystemMailInfo : public engine::Layer {
public:
    static engine::Layer* create(engine::Ref* argument, int priority);
    const char* getDescriptionClass() const override { return "CLayerSystemMailInfo"; }
    bool ccTouchBegan(engine::Touch*, engine::Event*) override { return true; }

private:
    bool init(CMail* mail, int priority);
    int controlPriority_ = 0;
};

// A system mail with attached items: the items under the text and a claim
// button; the close button does nothing while the claim is in flight.
class CLayerSystemRewardMailInfo : public engine::Layer, public GameListener {
public:
    static engine::Layer* create(engine::Ref* argument, int priority);
    const char* getDescriptionClass() const override { return "CLayerSystemRewardMailInfo"; }
    bool ccTouchBegan(engine::Touch*, engine::Event*) override { return true; }
    void onEnter() override;
    void onExit() override;

    // Claim: "User/get_mail_item" with the mail's index.
    void getReward();
    // Closes unless a claim is in flight.
    void close();
    // Bus 10081 (claimed: closes) and 78 (refused: a toast, the popup stays).
    void handleMessage(int id, std::string payload) override;

    bool mayClose() const { return mayClose_; }
    engine::Node* getPanel() const { return panel_; }

private:
    bool init(CMail* mail, int priority);
    int controlPriority_ = 0;
    int index_ = 0;
    bool mayClose_ = true;
    engine::Node* panel_ = nullptr;
};

// A friend invitation: accept (both players become friends once the server
// agrees), ignore, close.
class CLayerMailInvite : public engine::Layer, public GameListener {
public:
    static engine::Layer* create(engine::Ref* argument, int priority);
    const char* getDescriptionClass() const override { return "CLayerMailInvite"; }
    bool ccTouchBegan(engine::Touch*, engine::Event*) override { return true; }
    void onEnter() override;
    void onExit() override;

    // Accept: "User/addFriend" with the invitation's index, the touch lock held
    // until the answer.
    void yes();
    // Ignore: closes.
    void no();
    // Bus 10076 (the friend list gained the sender) and 40 (refused).
    void handleMessage(int id, std::string payload) override;

    const std::string& getSenderName() const { return senderName_; }
    bool holdsTouchLock() const { return locked_; }

private:
    bool init(CMail* mail, int priority);
    void releaseLock();
    int controlPriority_ = 0;
    int index_ = 0;
    std::string senderName_;
    bool locked_ = false;
};

// Writes a mail to a friend: at most 200 characters, shown in a label over the
// edit box; '#' and '%' cannot be sent, since they separate a mail's fields.
class CLayerWriteMail : public engine::Layer, public engine::EditBoxDelegate, public GameListener {
public:
    static constexpr int kMaxCharacters = 200;

    static engine::Layer* create(engine::Ref* argument, int priority);
    const char* getDescriptionClass() const override { return "CLayerWriteMail"; }
    bool ccTouchBegan(engine::Touch*, engine::Event*) override { return true; }
    void onEnter() override;
    void onExit() override;

    // Send: an empty text or one holding a separator shows a toast; otherwise
    // "User/SendMail" {"text", "name": "", "to"}.
    void sendMail();
    // Bus 41 (sent): the saved text goes, the writer closes, a toast.
    void handleMessage(int id, std::string payload) override;

    void editBoxEditingDidBegin(engine::EditBox* box) override;
    void editBoxEditingDidEnd(engine::EditBox* box) override;
    void editBoxTextChanged(engine::EditBox* box, const std::string& text) override;
    void editBoxReturn(engine::EditBox* box) override;

    const std::string& getText() const { return text_; }
    int getRecipient() const { return recipient_; }
    engine::EditBox* getEditBox() const { return editBox_; }
    engine::LabelTTF* getTextLabel() const { return label_; }

private:
    bool init(int recipient, int priority);
    int controlPriority_ = 0;
    engine::EditBox* editBox_ = nullptr;
    engine::LabelTTF* label_ = nullptr;
    int recipient_ = 0;
    std::string text_;
    engine::Vec2 boxPlace_;
};
