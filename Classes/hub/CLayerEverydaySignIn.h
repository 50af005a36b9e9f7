// The daily sign-in window: the month's rewards in a grid of five columns,
// the current day's claim (a second claim on a double day once the VIP level
// reaches the day's), the reward presentation (the card show and a cover for
// a general, then the received-items popup) and the stamp of a claimed day.
// Modal. Cells are named "day<N>" (N from 0), the close button "close".
#pragma once

#include <string>
#include <vector>

#include "engine/engine.h"
#include "model/EveryDay.h"

class CItemAvatar;

// A frame animation from the atlas "<name>.plist": the frames
// "<name><separator><i>.png" for i = 0 to 12 that exist, 0.08 s each, looped.
engine::Sprite* createFrameAnimationSprite(const std::string& name, const std::string& separator);

// The transparent cover over a general's card show: after 0.25 s the first
// touch runs the callback and removes the cover.
class CLayerCoverSignIn : public engine::LayerColor {
public:
    static constexpr float kReadyAfter = 0.25f;
    static CLayerCoverSignIn* create(int priority, std::function<void()> callback);
    const char* getDescriptionClass() const override { return "CLayerCoverSignIn"; }
    virtual bool init(int priority, std::function<void()> callback);
    using engine::LayerColor::init;
    void onEnter() override;
    void onExit() override;
    bool ccTouchBegan(engine::Touch*, engine::Event*) override;
    bool isReady() const { return ready_; }

private:
    int priority_ = 0;
    bool ready_ = false;
    std::function<void()> callback_;
};

class CLayerEverydaySignIn : public engine::Layer {
public:
    static constexpr float kCell = 130.f;
    static engine::Layer* create(engine::Ref* argument, int priority);
    const char* getDescriptionClass() const override { return "CLayerEverydaySignIn"; }

    bool init(engine::Ref* argument, int priority);
    using engine::Layer::init;
    void onEnter() override;
    void onExit() override;
    bool ccTouchBegan(engine::Touch*, engine::Event*) override { return true; }

    void showItemList();
    void button_event(int day);
    void sendRequest();
    void receiveItemCallBack(engine::Ref* object);
    void showSignInWindow(int itemId, int count);
    void showSignInAnima();
    void callShowFinish(engine::Ref* closer);
    void afterGetNewGeneral();
    void updateData(engine::Ref* object = nullptr);
    void openVipPage();
    void close();

    int getCurrentDay() const { return currentDay_; }
    int getReceived() const { return received_; }
    int getTodayState() const { return todayState_; }
    engine::ScrollView* getGrid() const { return grid_; }
    engine::Sprite* getCheck() const { return check_; }
    engine::Sprite* getCover() const { return cover_; }
    engine::Node* getFrameAnimation() const { return frameAnimation_; }
    engine::LabelBMFont* getReceivedLabel() const { return receivedLabel_; }

private:
    void replaceFrameAnimation(const char* name);
    int doubleLevel() const { return currentRecord_.vipLevel; }

    int priority_ = 0;
    int childPriority_ = 0;
    engine::Node* panel_ = nullptr;
    engine::ScrollView* grid_ = nullptr;
    engine::Node* frameAnimation_ = nullptr;
    engine::Sprite* cover_ = nullptr;
    engine::Sprite* check_ = nullptr;
    engine::Node* currentCell_ = nullptr;
    engine::Node* overlayBack_ = nullptr;
    engine::Node* overlayFront_ = nullptr;
    engine::Node* currentCard_ = nullptr;
    engine::LabelBMFont* receivedLabel_ = nullptr;
    std::vector<EveryDayItem> list_;
    int received_ = 0;
    int todayState_ = 0;
    int currentDay_ = 0;
    int vipLevel_ = 0;
    EveryDayItem currentRecord_;
    engine::RefPtr<engine::CallFunc> closer_;
    bool closerReady_ = false;
    int rewardItemId_ = 0;
    bool ownedBefore_ = false;
};
