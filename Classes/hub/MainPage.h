// The hub, the main scene's first window: a town that scrolls sideways in
// front of two slower strips, seven buildings that open the features (five
// locked until a level), unit figures, talk bubbles, the top bar, the menu
// row, the folding ring and the chat button. Buildings are named after their
// animations ("chu_zheng", "jiu_guan", ...), the menu row "signIn",
// "timedEvents", "recharge", "getEnergy", "firstBuy" and "social", the ring
// "ring" (its toggle "toggle"), the chat button "chat".
#pragma once

#include <string>
#include <vector>

#include "base/Seam.h"
#include "engine/engine.h"
#include "hub/HubWindowLayer.h"

namespace CommonUtils {
class ButtonNode;
}
class RotationButton;
class ChatRoomButton;

class MainPage : public HubWindowLayer, public engine::ScrollViewDelegate {
public:
    // The hub window carries this tag (the tutorial finds it by it).
    static constexpr int kTag = 100000;
    static constexpr int kChildPriority = -129;
    static constexpr int kScrollPriority = -130;
    static constexpr int kPagePriority = -128;
    static constexpr float kTownWidth = 3234.f;
    static constexpr float kTownHeight = 338.f;
    static constexpr float kMiddleWidth = 1910.f;
    static constexpr float kFarWidth = 1410.f;

    // A uniform whole number in [lo, hi] for the talk bubbles (a seam; the
    // game draws from a Mersenne twister seeded from the random device).
    static hollin::Seam<int(int lo, int hi)>& random();

    // Window factory (opened with no argument).
    static MainPage* create(engine::Ref* argument, int priority);
    const char* getDescriptionClass() const override { return "MainPage"; }

    void onEnter() override;
    void onExit() override;
    bool ccTouchBegan(engine::Touch*, engine::Event*) override { return true; }
    void scrollViewDidScroll(engine::ScrollView* view) override;
    void scrollViewDidZoom(engine::ScrollView*) override {}

    void initWithUI();
    // A layer of the size covered from the left by copies of the image.
    static engine::Layer* tileBG(const std::string& image, const engine::Size& size);
    // The observer of "MainPageContentOffset": the town to (-x, 0) at once.
    void setContentOffset(engine::Ref* x);
    void expeditionHighlightCallBack(engine::Ref* object = nullptr);
    // The portrait's action: opens the account information.
    void accountInfo();
    // A building's tap (after the drag and area checks).
    void openBuilding(const std::string& name);

    void initTextList();
    void hideTextList();
    void ActionRandomshowText();
    void randomshowText();

    engine::ScrollView* getScrollView() const { return scroll_; }
    engine::Node* getMiddleStrip() const { return middle_; }
    engine::Node* getFarStrip() const { return far_; }
    engine::Node* getBuildingLayer() const { return buildings_; }
    engine::Node* getMenuLayer() const { return menu_; }
    const std::vector<engine::Sprite*>& getTalkBubbles() const { return bubbles_; }
    engine::Sprite* getRecruitingDot() const { return recruitingDot_; }
    engine::Sprite* getExpeditionDot() const { return expeditionDot_; }
    RotationButton* getRing() const { return ring_; }
    bool isTalkArmed() const { return talkArmed_; }

private:
    bool initPage(engine::Ref* argument, int priority);
    void addBuildings();
    void addMenuRow();
    void buildingTouchEnded(CommonUtils::ButtonNode* area, engine::Touch* touch, const std::string& name);
    void refreshRecruitingDot();

    engine::Layer* menu_ = nullptr;
    engine::Layer* buildings_ = nullptr;
    bool talkArmed_ = false;
    engine::Layer* town_ = nullptr;
    engine::Layer* middle_ = nullptr;
    engine::Layer* far_ = nullptr;
    engine::Layer* top_ = nullptr;
    engine::ScrollView* scroll_ = nullptr;
    std::vector<engine::Node*> strips_;
    std::vector<engine::Sprite*> bubbles_;
    engine::Sprite* recruitingDot_ = nullptr;
    engine::Sprite* expeditionDot_ = nullptr;
    RotationButton* ring_ = nullptr;
};
