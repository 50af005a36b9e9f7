// The server choice of the login screen: the button that shows the chosen
// server and opens the list, the list window, and its cells.
#pragma once

#include <string>

#include "engine/engine.h"
#include "base/DesignCanvas.h"
#include "model/ServerManage.h"
#include "shell/WindowFrame.h"
#include "widgets/CommonUtils.h"

// Posted when the player picked another server.
constexpr const char* kJoinServerChangeNotification = "JoinServerChange";

// Placement of the cells in the list's scrolled content (design points).
struct ServerListLayout {
    float contentWidth = 787.02f;
    float contentHeight = 0.f;
    float holderY = 0.f;  // y of the cells' holder in the content: the top of the first row
    int rows = 0;
    // Top-left corner of cell i in the holder: column i % 2, row i / 2 going down.
    engine::Vec2 cellPosition(int index, const engine::Size& cell) const;
};
ServerListLayout serverListLayout(int serverCount, const engine::Size& cell);

// One server of the list: a picture with the server's label, as a touch area
// of the picture's size centred on the cell's position. It does not swallow
// touches, so the list still scrolls under it. A touch that starts on it and
// ends on it without a vertical drag of more than 10 points picks the server.
class ServerCell : public CommonUtils::ButtonNode {
public:
    static constexpr float kDragThreshold = 10.f;
    static constexpr int kTouchPriority = hollin::kOverlayPriority;

    static ServerCell* create(const HollinCommonData::ServerData& server);
    const char* getDescriptionClass() const override { return "ServerCell"; }

    // Closes the window, stores the choice and posts "JoinServerChange".
    void select();
    const std::string& getIp() const { return ip_; }
    engine::Sprite* getPicture() const { return picture_; }
    engine::LabelTTF* getLabel() const { return label_; }

private:
    bool initWithServer(const HollinCommonData::ServerData& server);
    void noteMove(engine::Touch* touch);

    std::string ip_;
    engine::Sprite* picture_ = nullptr;
    engine::LabelTTF* label_ = nullptr;
    float startY_ = 0.f;
    bool dragging_ = false;
};

// The list window, a framed window: a header with the chosen server and a
// vertical scroll view of every server in two columns. The frame's back
// button closes it.
class ServerSelectView : public WindowFrame {
public:
    static constexpr int kTouchPriority = -400;

    // Window factory; the argument is not used.
    static engine::Layer* create(engine::Ref* argument, int priority);
    const char* getDescriptionClass() const override { return "ServerSelectView"; }
    bool ccTouchBegan(engine::Touch*, engine::Event*) override { return true; }

    engine::ScrollView* getScrollView() const { return scroll_; }
    engine::Node* getHolder() const { return holder_; }
    engine::LabelTTF* getHeaderLabel() const { return headerLabel_; }

private:
    bool initWithPriority(int priority);

    engine::ScrollView* scroll_ = nullptr;
    engine::Node* holder_ = nullptr;
    engine::LabelTTF* headerLabel_ = nullptr;
};

// The chosen server on the login screen: a touch area of the picture's size
// centred on its position; a tap opens the list window.
class ServerSelectButton : public CommonUtils::ButtonNode {
public:
    static ServerSelectButton* create(int priority);
    const char* getDescriptionClass() const override { return "ServerSelectButton"; }

    void onEnter() override;
    void onExit() override;

    // Shows the chosen server (or the default one) in its state colour.
    void refresh();
    engine::LabelTTF* getLabel() const { return label_; }
    engine::Sprite* getPicture() const { return picture_; }

private:
    bool initWithPriority(int priority);

    engine::Sprite* picture_ = nullptr;
    engine::LabelTTF* label_ = nullptr;
};

// Applies a server's label text and state colour.
void applyServerLook(engine::LabelTTF* label, const HollinCommonData::ServerData& server);
