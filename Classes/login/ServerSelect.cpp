/*
 * Lets the player see and change the chosen server. A tap on the button opens the list window,
 * which builds one cell per entry of ServerManage's list and lays the cells out in a scroll view.
 * A tapped cell closes the window, hands its address to ServerManage and posts a notification. The
 * button, which observes that notification while it is on stage, then reads the choice back from
 * ServerManage, so no cell needs to know the button.
 */
#include "login/ServerSelect.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/WindowEntry.h"
#include "shell/DialogLayout.h"
#include "shell/WindowManager.h"

using dialoglayout::fromCentre;

namespace {

const char* const kFont = "Arial-BoldMT";

// A touch area of the picture's size with the picture and a label centred on it.
engine::Sprite* addPictureWithLabel(CommonUtils::ButtonNode* area, const char* picture, engine::LabelTTF*& label,
                                    float fontSize) {
    engine::Sprite* sprite = engine::Sprite::createWithSpriteFrameName(picture);
    area->setTouchSize(sprite->getContentSize());
    area->addChild(sprite);
    label = engine::LabelTTF::create("", kFont, fontSize);
    area->addChild(label);
    return sprite;
}

}  // namespace

void applyServerLook(engine::LabelTTF* label, const HollinCommonData::ServerData& server) {
    ServerStateLook look = serverStateLook(server.status);
    label->setString(serverLabelText(server));
    label->setColor(engine::Color3B(look.r, look.g, look.b));
}

engine::Vec2 ServerListLayout::cellPosition(int index, const engine::Size& cell) const {
    // The y axis points up, so lower rows get negative y. With a cell of 400 x 60, index 3 is
    // column 1, row 1: x = 410 and y = -(60 + 18) = -78.
    float x = index % 2 == 0 ? 0.f : std::floor(cell.width + 10.f);
    float y = -static_cast<float>(index / 2) * (cell.height + 18.f);
    return engine::Vec2(x, y);
}

ServerListLayout serverListLayout(int serverCount, const engine::Size& cell) {
    ServerListLayout layout;
    // Rounds up, so an odd last server still gets a row: 5 servers take 3 rows.
    layout.rows = serverCount <= 0 ? 0 : (serverCount + 1) / 2;
    float pitch = cell.height + 18.f;
    float span = pitch * static_cast<float>(std::max(layout.rows - 1, 0));
    // The span runs from the top of the first row to the top of the last. For cells 60 high the
    // pitch is 78: 10 servers give a span of 312, a content height of 493 and a holder at 473.
    // With 5 servers the span is 156 and both minimums apply, so a short list still fills the
    // view's height of 407.02.
    layout.contentHeight = std::max(span + 181.f, 407.02f);
    layout.holderY = std::max(span + 161.f, 389.02f);
    return layout;
}

// ---- ServerCell

ServerCell* ServerCell::create(const HollinCommonData::ServerData& server) {
    return engine::make<ServerCell>(&ServerCell::initWithServer, server);
}

bool ServerCell::initWithServer(const HollinCommonData::ServerData& server) {
    // The size starts empty because addPictureWithLabel() sets the touch area once the picture is
    // known.
    if (!ButtonNode::init(engine::Size())) return false;
    ip_ = server.ip;
    picture_ = addPictureWithLabel(this, "deng_lv_bei_jing_1.png", label_, 25);
    applyServerLook(label_, server);
    setPriority(kTouchPriority);
    setSwallow(false);

    setTouchBegan([this](ButtonNode*, engine::Touch* touch, engine::Event*) {
        if (!isTouchInNode(touch)) return false;
        picture_->setScale(0.95f);
        startY_ = touch->getLocation().y;
        dragging_ = false;
        return true;
    });
    setTouchMoved([this](ButtonNode*, engine::Touch* touch, engine::Event*) { noteMove(touch); });
    setTouchEnded([this](ButtonNode*, engine::Touch* touch, engine::Event*) {
        picture_->setScale(1.0f);
        // The end point is checked as well, so a drag whose last stretch came without a move event
        // still counts as one.
        noteMove(touch);
        if (!dragging_ && isTouchInNode(touch)) select();
    });
    setTouchCancelled([this](ButtonNode*, engine::Touch*, engine::Event*) { picture_->setScale(1.0f); });
    return true;
}

void ServerCell::noteMove(engine::Touch* touch) {
    // The flag stays set until the next touch begins: going from y 300 to 315 and back to 301 is
    // still a drag. A distance of exactly 10 is a tap, and sideways movement is not counted.
    if (std::fabs(touch->getLocation().y - startY_) > kDragThreshold) dragging_ = true;
}

void ServerCell::select() {
    engine::RefPtr<ServerCell> keep(this);  // closing the window releases the cell
    std::string ip = ip_;
    WindowManager::Self()->goBack(nullptr);
    // The choice is stored before the notification goes out, because ServerSelectButton::refresh()
    // reads getLastJoinServer() as its answer to it.
    ServerManage::Self()->joinServer(ip);
    engine::NotificationCenter::getInstance()->postNotification(kJoinServerChangeNotification);
}

// ---- ServerSelectView

engine::Layer* ServerSelectView::create(engine::Ref*, int priority) {
    return engine::make<ServerSelectView>(&ServerSelectView::initWithPriority, priority);
}

bool ServerSelectView::initWithPriority(int priority) {
    if (!engine::Layer::init()) return false;
    priority_ = priority;
    // The frame's size and centre are set before initWithUI(); the title and container members are
    // touched only after it has succeeded.
    frameSize_ = engine::Size(924.f, 473.f);
    frameCentre_ = engine::Vec2(568.f, 371.5f);
    if (!initWithUI()) return false;
    titleImage_->setDisplayFrame(CommonUtils::loadSpriteFrame("deng_lv_shang_zi_1.png"));
    titleHolder_->setPosition(fromCentre(567.f, 141.f));

    hollin::takeTouches(this, kTouchPriority);

    auto* header = engine::Node::create();
    header->setPosition(fromCentre(551.f, 54.5f));
    container_->addChild(header);
    auto* headerPicture = engine::Sprite::createWithSpriteFrameName("deng_lv_bei_jing_2.png");
    header->addChild(headerPicture);
    auto* headerTitle = engine::Sprite::createWithSpriteFrameName("deng_lv_shang_zi.png");
    headerTitle->setPosition(engine::Vec2(174.f - 726.f / 2, 97.f / 2 - 50.f));
    header->addChild(headerTitle);
    headerLabel_ = engine::LabelTTF::create("", kFont, 30);
    headerLabel_->setPosition(engine::Vec2(455.5f - headerPicture->getContentSize().width / 2,
                                           headerPicture->getContentSize().height / 2 - 49.5f));
    header->addChild(headerLabel_);
    // With no server chosen yet the header label simply stays empty.
    if (const auto* chosen = ServerManage::Self()->getLastJoinServer()) applyServerLook(headerLabel_, *chosen);

    const auto& list = ServerManage::Self()->getList();
    std::vector<ServerCell*> cells;
    // A cell that could not be made is left out, and the layout counts the cells rather than the
    // list, so no gap appears.
    for (const auto& server : list)
        if (ServerCell* cell = ServerCell::create(server)) cells.push_back(cell);
    // The first cell's size stands for all of them, since they share one picture; an empty list
    // gives a zero size.
    engine::Size cellSize = cells.empty() ? engine::Size() : cells.front()->getTouchSize();
    ServerListLayout layout = serverListLayout(static_cast<int>(cells.size()), cellSize);

    auto* content = engine::Node::create();
    content->setContentSize(engine::Size(layout.contentWidth, layout.contentHeight));
    holder_ = engine::Node::create();
    holder_->setPosition(engine::Vec2(0.f, layout.holderY));
    content->addChild(holder_);
    // A cell hangs from its top-left corner; its own position is its centre.
    const engine::Vec2 toCentre(cellSize.width / 2, -cellSize.height / 2);
    for (size_t i = 0; i < cells.size(); ++i) {
        cells[i]->setPosition(layout.cellPosition(static_cast<int>(i), cellSize) + toCentre);
        holder_->addChild(cells[i]);
    }

    // Made 882.04 x 407.02 and narrowed to the 869 x 407.02 it shows.
    scroll_ = engine::ScrollView::create(engine::Size(882.04f, 407.02f), content);
    scroll_->setViewSize(engine::Size(869.f, 407.02f));
    scroll_->setDirection(engine::ScrollViewDirection::Vertical);
    scroll_->setContentSize(content->getContentSize());
    scroll_->setTouchPriority(priority - 1);
    scroll_->setPosition(fromCentre(134.f, 581.f));
    // Scrolled to the top: the content's upper edge at the view's upper edge.
    scroll_->setContentOffset(engine::Vec2(0.f, 407.02f - layout.contentHeight));
    container_->addChild(scroll_);
    return true;
}

// ---- ServerSelectButton

ServerSelectButton* ServerSelectButton::create(int priority) {
    return engine::make<ServerSelectButton>(&ServerSelectButton::initWithPriority, priority);
}

bool ServerSelectButton::initWithPriority(int priority) {
    if (!ButtonNode::init(engine::Size())) return false;
    picture_ = addPictureWithLabel(this, "deng_lu_fu_wu_qi_bei_jing.png", label_, 26);
    setPriority(priority);
    setTouchDoBegin([this](bool) { setScale(0.98f); });
    setTouchDoEnd([this](bool inside) {
        setScale(1.0f);
        // Only a touch that ends inside opens the list; the scale is restored either way.
        if (inside) WindowManager::Self()->addWindow(&ServerSelectView::create, nullptr);
    });
    setTouchDoCancel([this](bool) { setScale(1.0f); });
    refresh();
    return true;
}

void ServerSelectButton::refresh() {
    const HollinCommonData::ServerData* server = ServerManage::Self()->getLastJoinServer();
    // Falls back to the default server before any choice was made. With neither, the label keeps
    // the text it has.
    if (!server) server = ServerManage::Self()->getDefaultServer();
    if (server) applyServerLook(label_, *server);
}

void ServerSelectButton::onEnter() {
    ButtonNode::onEnter();
    engine::NotificationCenter::getInstance()->addObserver(this, kJoinServerChangeNotification,
                                                           [this](engine::Ref*) { refresh(); });
}

void ServerSelectButton::onExit() {
    // Pairs with the registration in onEnter(); the observer captures this and must not remain
    // once the button has left the stage.
    engine::NotificationCenter::getInstance()->removeObserver(this, kJoinServerChangeNotification);
    ButtonNode::onExit();
}
