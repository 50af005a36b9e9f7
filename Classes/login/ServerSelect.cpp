#include "login/ServerSelect.h"

#include <algorithm>
#include <cmath>

#include "shell/WindowManager.h"

namespace {

const engine::Size kDesign(1136.f, 640.f);
const char* const kFont = "Arial-BoldMT";

// Design point from the top-left (y down) to the bottom-left origin.
engine::Vec2 fromTopLeft(float x, float y) { return engine::Vec2(x, kDesign.height - y); }

bool touchOn(const engine::Node* node, engine::Touch* touch) {
    if (!node) return false;
    engine::Vec2 local = node->convertToNodeSpace(touch->getLocation());
    const engine::Size& size = node->getContentSize();
    return local.x >= 0 && local.y >= 0 && local.x <= size.width && local.y <= size.height;
}

}  // namespace

void applyServerLook(engine::LabelTTF* label, const HollinCommonData::ServerData& server) {
    ServerStateLook look = serverStateLook(server.status);
    label->setString(serverLabelText(server));
    label->setColor(engine::Color3B(look.r, look.g, look.b));
}

engine::Vec2 ServerListLayout::cellPosition(int index, const engine::Size& cell) const {
    float x = index % 2 == 0 ? 0.f : std::floor(cell.width + 10.f);
    float y = -static_cast<float>(index / 2) * (cell.height + 18.f);
    return engine::Vec2(x, y);
}

ServerListLayout serverListLayout(int serverCount, const engine::Size& cell) {
    ServerListLayout layout;
    layout.rows = serverCount <= 0 ? 0 : (serverCount + 1) / 2;
    float pitch = cell.height + 18.f;
    float span = pitch * static_cast<float>(std::max(layout.rows - 1, 0));
    layout.contentHeight = std::max(span + 181.f, 407.02f);
    layout.holderY = std::max(span + 161.f, 389.02f);
    return layout;
}

// ---- ServerCell

ServerCell* ServerCell::create(const HollinCommonData::ServerData& server) {
    auto* cell = new ServerCell();
    if (!cell->initWithServer(server)) {
        delete cell;
        return nullptr;
    }
    cell->autorelease();
    return cell;
}

bool ServerCell::initWithServer(const HollinCommonData::ServerData& server) {
    if (!engine::Layer::init()) return false;
    ip_ = server.ip;
    picture_ = engine::Sprite::createWithSpriteFrameName("deng_lv_bei_jing_1.png");
    picture_->setAnchorPoint(engine::Vec2(0.f, 0.f));
    addChild(picture_);
    setContentSize(picture_->getContentSize());
    label_ = engine::LabelTTF::create("", kFont, 25);
    applyServerLook(label_, server);
    label_->setPosition(engine::Vec2(picture_->getContentSize().width / 2, picture_->getContentSize().height / 2));
    picture_->addChild(label_);
    setTouchMode(engine::TouchMode::OneByOne);
    setTouchPriority(kTouchPriority);
    setSwallowsTouches(false);
    setTouchEnabled(true);
    return true;
}

bool ServerCell::isOnPicture(engine::Touch* touch) const { return touchOn(picture_, touch); }

bool ServerCell::ccTouchBegan(engine::Touch* touch, engine::Event*) {
    if (!isOnPicture(touch)) return false;
    picture_->setScale(0.95f);
    startY_ = touch->getLocation().y;
    dragging_ = false;
    return true;
}

void ServerCell::ccTouchMoved(engine::Touch* touch, engine::Event*) {
    if (std::fabs(touch->getLocation().y - startY_) > kDragThreshold) dragging_ = true;
}

void ServerCell::ccTouchEnded(engine::Touch* touch, engine::Event*) {
    picture_->setScale(1.0f);
    if (std::fabs(touch->getLocation().y - startY_) > kDragThreshold) dragging_ = true;
    if (!dragging_ && isOnPicture(touch)) select();
}

void ServerCell::ccTouchCancelled(engine::Touch*, engine::Event*) { picture_->setScale(1.0f); }

void ServerCell::select() {
    engine::RefPtr<ServerCell> keep(this);  // closing the window releases the cell
    std::string ip = ip_;
    WindowManager::Self()->goBack(nullptr);
    ServerManage::Self()->joinServer(ip);
    engine::NotificationCenter::getInstance()->postNotification(kJoinServerChangeNotification);
}

// ---- ServerSelectView

engine::Layer* ServerSelectView::create(engine::Ref*, int priority) {
    auto* view = new ServerSelectView();
    if (!view->initWithPriority(priority)) {
        delete view;
        return nullptr;
    }
    view->autorelease();
    return view;
}

bool ServerSelectView::initWithPriority(int priority) {
    if (!engine::Layer::init()) return false;
    setContentSize(kDesign);
    setTouchMode(engine::TouchMode::OneByOne);
    setTouchPriority(kTouchPriority);
    setSwallowsTouches(true);
    setTouchEnabled(true);

    // The frame: 924 x 473 centred on (568, 371.5), title picture on top.
    auto* frame = engine::Node::create();
    frame->setContentSize(engine::Size(924.f, 473.f));
    frame->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    frame->setPosition(fromTopLeft(568.f, 371.5f));
    addChild(frame);
    auto* title = engine::Sprite::createWithSpriteFrameName("deng_lv_shang_zi_1.png");
    title->setPosition(fromTopLeft(567.f, 141.f));
    addChild(title);

    auto* header = engine::Node::create();
    header->setPosition(fromTopLeft(551.f, 54.5f));
    addChild(header);
    auto* headerPicture = engine::Sprite::createWithSpriteFrameName("deng_lv_bei_jing_2.png");
    header->addChild(headerPicture);
    auto* headerTitle = engine::Sprite::createWithSpriteFrameName("deng_lv_shang_zi.png");
    headerTitle->setPosition(engine::Vec2(174.f - 726.f / 2, 97.f / 2 - 50.f));
    header->addChild(headerTitle);
    headerLabel_ = engine::LabelTTF::create("", kFont, 30);
    headerLabel_->setPosition(engine::Vec2(455.5f - headerPicture->getContentSize().width / 2,
                                           headerPicture->getContentSize().height / 2 - 49.5f));
    header->addChild(headerLabel_);
    if (const auto* chosen = ServerManage::Self()->getLastJoinServer()) applyServerLook(headerLabel_, *chosen);

    const auto& list = ServerManage::Self()->getList();
    engine::Size cellSize;
    if (!list.empty()) {
        if (ServerCell* probe = ServerCell::create(list.front())) cellSize = probe->getContentSize();
    }
    ServerListLayout layout = serverListLayout(static_cast<int>(list.size()), cellSize);

    auto* container = engine::Node::create();
    container->setContentSize(engine::Size(layout.contentWidth, layout.contentHeight));
    holder_ = engine::Node::create();
    holder_->setPosition(engine::Vec2(0.f, layout.holderY));
    container->addChild(holder_);
    for (size_t i = 0; i < list.size(); ++i) {
        ServerCell* cell = ServerCell::create(list[i]);
        if (!cell) continue;
        cell->setPosition(layout.cellPosition(static_cast<int>(i), cellSize));
        holder_->addChild(cell);
    }

    scroll_ = engine::ScrollView::create(engine::Size(869.f, 407.02f), container);
    scroll_->setDirection(engine::ScrollViewDirection::Vertical);
    scroll_->setContentSize(container->getContentSize());
    scroll_->setTouchPriority(priority - 1);
    scroll_->setPosition(fromTopLeft(134.f, 581.f));
    // Scrolled to the top: the content's upper edge at the view's upper edge.
    scroll_->setContentOffset(engine::Vec2(0.f, 407.02f - layout.contentHeight));
    addChild(scroll_);
    return true;
}

// ---- ServerSelectButton

ServerSelectButton* ServerSelectButton::create(int priority) {
    auto* button = new ServerSelectButton();
    if (!button->initWithPriority(priority)) {
        delete button;
        return nullptr;
    }
    button->autorelease();
    return button;
}

bool ServerSelectButton::initWithPriority(int priority) {
    if (!engine::Layer::init()) return false;
    picture_ = engine::Sprite::createWithSpriteFrameName("deng_lu_fu_wu_qi_bei_jing.png");
    picture_->setAnchorPoint(engine::Vec2(0.f, 0.f));
    addChild(picture_);
    setContentSize(picture_->getContentSize());
    label_ = engine::LabelTTF::create("", kFont, 26);
    label_->setPosition(engine::Vec2(picture_->getContentSize().width / 2, picture_->getContentSize().height / 2));
    addChild(label_);
    setTouchMode(engine::TouchMode::OneByOne);
    setTouchPriority(priority);
    setTouchEnabled(true);
    refresh();
    return true;
}

void ServerSelectButton::refresh() {
    const HollinCommonData::ServerData* server = ServerManage::Self()->getLastJoinServer();
    if (!server) server = ServerManage::Self()->getDefaultServer();
    if (server) applyServerLook(label_, *server);
}

void ServerSelectButton::onEnter() {
    engine::Layer::onEnter();
    engine::NotificationCenter::getInstance()->addObserver(this, kJoinServerChangeNotification,
                                                            [this](engine::Ref*) { refresh(); });
}

void ServerSelectButton::onExit() {
    engine::NotificationCenter::getInstance()->removeObserver(this, kJoinServerChangeNotification);
    engine::Layer::onExit();
}

bool ServerSelectButton::isOnPicture(engine::Touch* touch) const { return touchOn(picture_, touch); }

bool ServerSelectButton::ccTouchBegan(engine::Touch* touch, engine::Event*) {
    if (!isOnPicture(touch)) return false;
    setScale(0.98f);
    return true;
}

void ServerSelectButton::ccTouchEnded(engine::Touch* touch, engine::Event*) {
    setScale(1.0f);
    if (isOnPicture(touch)) WindowManager::Self()->addWindow(&ServerSelectView::create, nullptr);
}

void ServerSelectButton::ccTouchCancelled(engine::Touch*, engine::Event*) { setScale(1.0f); }
