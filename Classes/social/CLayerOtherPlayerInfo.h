// Another player's public profile: name, last sign-in, level, official post
// and the leading general with its skill, with the actions the opener hands
// in: write mail and delete friend for a friend, add friend for anyone else.
//
// The argument is an engine array [player id (integer), first action
// (call-function), second action (call-function, or any other entry for
// none)]; the player's record must be in the record cache. Anything else
// makes the factory return none. An action button closes the popup first and
// then runs its action, which it holds until then; bus 10075 (a friend was
// deleted) closes it.
#pragma once

#include "engine/engine.h"
#include "base/GameListener.h"

class CLayerOtherPlayerInfo : public engine::Layer, public GameListener {
public:
    static engine::Layer* create(engine::Ref* argument, int priority);
    const char* getDescriptionClass() const override { return "CLayerOtherPlayerInfo"; }
    bool ccTouchBegan(engine::Touch*, engine::Event*) override { return true; }
    void onEnter() override;
    void onExit() override;
    void handleMessage(int id, std::string payload) override;

    // The buttons.
    void writeMail();
    void deleteFriend();
    void addFriend();
    void close();

    int getPlayerId() const { return playerId_; }
    bool hasSecondAction() const { return second_ != nullptr; }

private:
    bool init(int playerId, engine::CallFunc* first, engine::CallFunc* second, int priority);
    void build();
    void buildGeneral(engine::Node* panel);
    // Closes the popup, then runs the action.
    void closeThenRun(engine::CallFunc* action);

    int priority_ = 0;
    int playerId_ = 0;
    engine::RefPtr<engine::CallFunc> first_;
    engine::RefPtr<engine::CallFunc> addFriend_;
    engine::RefPtr<engine::CallFunc> second_;
    engine::Node* panel_ = nullptr;
};
