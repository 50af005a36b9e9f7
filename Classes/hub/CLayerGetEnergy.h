// The daily energy popup: the claims left as buns on a plate, the countdown
// to the next claim and the claim button ("claim"); "close" closes it.
// Claims while the energy is below 600 only. Modal.
#pragma once

#include "engine/engine.h"

class CLayerGetEnergy : public engine::Layer {
public:
    static engine::Layer* create(engine::Ref* argument, int priority);
    const char* getDescriptionClass() const override { return "CLayerGetEnergy"; }

    bool init(engine::Ref* argument, int priority);
    using engine::Layer::init;
    void onEnter() override;
    void onExit() override;
    bool ccTouchBegan(engine::Touch*, engine::Event*) override { return true; }

    void getEnergyFunc();
    void setButtonStatus();
    void updateTimer();
    void getEnergySuccessCallBack(engine::Ref* object);
    void getEnergyFailCallBack(engine::Ref* object);
    void showAnima();
    void stuffedBunReduce();
    void close();

    int getStatus() const { return status_; }
    int getClaimsLeft() const { return claimsLeft_; }
    unsigned getTimerId() const { return timerId_; }
    engine::LabelTTF* getCountdown() const { return countdown_; }
    engine::LabelTTF* getLeftLabel() const { return leftLabel_; }
    engine::Sprite* getBun(int i) const { return buns_[i]; }
    engine::Sprite* getGlow() const { return glow_; }

private:
    void showBuns();
    void stopTimer();
    void setCountdown(const std::string& text, const engine::Color3B& colour);

    int priority_ = 0;
    int childPriority_ = 0;
    engine::Node* panel_ = nullptr;
    engine::LabelTTF* leftLabel_ = nullptr;
    engine::Sprite* buns_[3] = {nullptr, nullptr, nullptr};
    engine::Sprite* glow_ = nullptr;
    engine::LabelTTF* countdown_ = nullptr;
    engine::LabelTTF* countdownShadow_ = nullptr;
    int claimsLeft_ = 0;
    long nextClaim_ = 0;
    unsigned timerId_ = 0;
    int status_ = 0;
};
