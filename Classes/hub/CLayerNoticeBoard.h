// The game's announcement on the login screen, and the popup of the main
// menu that advertises the product's page on the social network.
#pragma once

#include <string>
#include <vector>

#include "engine/engine.h"
#include "shell/WindowFrame.h"

// The announcement board: lives on the login layer (not on a window stack)
// from the announcement answer until its button removes it. While it is in
// the running scene it takes every touch at -300 and swallows it.
class CLayerNoticeBoard : public engine::Layer, public engine::ScrollViewDelegate {
public:
    static constexpr int kPriority = -300;
    static constexpr int kControlsPriority = -301;
    static constexpr float kTextWidth = 550.f;
    static constexpr float kViewHeight = 260.f;
    static constexpr float kLineGap = 5.f;

    static CLayerNoticeBoard* create();
    bool init() override;
    const char* getDescriptionClass() const override { return "CLayerNoticeBoard"; }
    void onEnter() override;
    bool ccTouchBegan(engine::Touch*, engine::Event*) override { return true; }

    // The announcement: lines joined by '#', an empty line a blank one. The
    // lines replace the old ones and the list is built again; an empty text
    // leaves the list out.
    void setNoticeContent(const std::string& text);
    const std::vector<std::string>& getParagraphs() const { return lines_; }
    // Builds the scroll view from the lines.
    void showTextList();
    // Removes the board from its parent.
    void close();

    // The login screen took one count of the touch lock for this board: the
    // board gives it back when it enters the running scene, once. Without
    // this the board leaves the lock alone.
    void holdTouchLock() { holdsLock_ = true; }
    bool holdsTouchLock() const { return holdsLock_; }

    engine::ScrollView* getTextView() const { return textView_; }
    // The view height minus the content height, the view height and the
    // content height, as measured when the list was built.
    float getOffsetLimit() const { return offsetLimit_; }
    float getContentHeight() const { return contentHeight_; }

private:
    engine::Node* root_ = nullptr;
    engine::Sprite* track_ = nullptr;
    engine::Sprite* thumb_ = nullptr;
    engine::ScrollView* textView_ = nullptr;
    std::vector<std::string> lines_;
    float offsetLimit_ = 0.f;
    float viewHeight_ = kViewHeight;
    float contentHeight_ = 0.f;
    bool holdsLock_ = false;
};

// The social-page popup: the text of "RecommendText" and a button that asks
// the host to open the product's page ("SocialPageURL", a setting of the
// deployment). It stays open afterwards and is closed by its back button.
class CLayerFaceBookRecommend : public WindowFrame {
public:
    static engine::Layer* create(engine::Ref* argument, int priority);
    const char* getDescriptionClass() const override { return "CLayerFaceBookRecommend"; }
    bool ccTouchBegan(engine::Touch*, engine::Event*) override { return true; }

private:
    bool init(int priority);
    int buttonPriority_ = 0;
};
