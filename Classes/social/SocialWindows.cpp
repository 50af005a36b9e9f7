/*
 * Supplies the building blocks the social popups and lists are assembled from: framed pictures,
 * buttons, portraits, player rows and tables. Most helpers create a node and either return it for
 * the caller to place or attach it to a given parent. closeWindowOf and toast go through the
 * window manager instead. Nothing is kept here between calls apart from constants, so the helpers
 * can be called in any order.
 */
#include "social/SocialWindows.h"

#include <algorithm>

#include "model/COtherPlayer.h"
#include "base/CLanguage.h"
#include "base/TextFormat.h"
#include "base/UIConfig.h"
#include "shell/WindowManager.h"
#include "widgets/ItemAvatars.h"
#include "widgets/UserInfoPanel.h"

namespace social {

const char* const kFont = "HelveticaNeue-Medium";
const char* const kReaderFont = "FZDaHei-B02S";
const engine::Color3B kReaderColour(238, 204, 119);

namespace {

const engine::Size kRowSize(827, 147);
const engine::Color3B kRowText(118, 48, 3);

engine::LabelTTF* label(const std::string& text, float size, const engine::Color3B& colour) {
    auto* l = engine::LabelTTF::create(text, kFont, size);
    l->setColor(colour);
    return l;
}

}  // namespace

engine::Scale9Sprite* nineSlice(const std::string& frame, const engine::Size& size) {
    auto* sprite = CommonUtils::loadScale9Sprite(frame);
    sprite->setPreferredSize(size);
    return sprite;
}

CommonUtils::ButtonNode* frameButton(const std::string& normal, const std::string& pressed,
                                     std::function<void()> onClick, int priority, const engine::Size& size,
                                     const std::string& labelFrame) {
    CommonUtils::ButtonNode* button = CommonUtils::getButton(
        CommonUtils::loadSprite(normal), CommonUtils::loadSprite(pressed), std::move(onClick), size);
    // getButton can fail, so callers have to test the result before naming or placing the button.
    if (!button) return nullptr;
    button->setPriority(priority);
    button->setSwallow(true);
    // The label is a child of the button at z 1, so it moves with the button and is drawn over its
    // picture.
    if (!labelFrame.empty()) button->addChild(CommonUtils::loadSprite(labelFrame), 1);
    return button;
}

void toast(const std::string& source) { WindowManager::Self()->alert(CLanguage::Self()->getData(source)); }

bool closeWindowOf(engine::Layer* layer) {
    WindowManager* windows = WindowManager::Self();
    auto& stack = windows->getWindowStack(windows->getCurrentScene());
    // goBack takes no layer and acts on the window stack, so without this test a late call from a
    // covered window would close whatever lies above it. An empty stack is caught first because
    // back() needs an element.
    if (stack.empty() || stack.back()->getWindow() != layer) {
        engine::log("@@ SOCIAL: a window that is no longer on top was not closed");
        return false;
    }
    windows->goBack(nullptr);
    return true;
}

void addTopBarCounters(engine::Node* window) {
    // The largest int, so no sibling on the window can have a higher z order.
    constexpr int kTopZ = 0x7fffffff;
    const float y = kScreenHeight - 35.5f;
    const std::pair<engine::Node*, float> counters[] = {{UserInfoPanelRMB::create(), 323.f},
                                                        {UserInfoPanelEnergy::create(), 582.f},
                                                        {UserInfoPanelMoney::create(), 830.f}};
    for (const auto& [counter, x] : counters) {
        counter->setPosition(x, y);
        window->addChild(counter, kTopZ);
    }
}

engine::LayerColor* shade() {
    return engine::LayerColor::create(engine::Color4B(0, 0, 0, 178), kScreenWidth, kScreenHeight);
}

// Every part is added to parent rather than to the panel, so later parts are drawn over earlier
// ones and all positions count from the parent's origin. With a height of 400, the header and
// title sit at y 190 and the close button at (288.5, 180).
ReaderFrame buildReaderFrame(engine::Node* parent, float height, const std::string& title,
                             std::function<void()> onClose, int priority) {
    ReaderFrame frame;
    frame.panel = nineSlice("jun_tuan_san_jie_bei.png", engine::Size(617, height));
    frame.panel->setName("panel");
    parent->addChild(frame.panel);
    auto* inner = nineSlice("jun_tuan_san_kuang.png", engine::Size(469, 159));
    inner->setPosition(0, -10);
    parent->addChild(inner);
    auto* header = CommonUtils::loadSprite("jun_tuan_san_jie_biao.png");
    header->setPosition(0, height / 2 - 10);
    parent->addChild(header);
    auto* titleSprite = CommonUtils::loadSprite(title);
    titleSprite->setName("title");
    titleSprite->setPosition(0, height / 2 - 10);
    parent->addChild(titleSprite);
    frame.close = frameButton("jun_tuan_guan_bi_an.png", "jun_tuan_guan_bi_an_down.png", std::move(onClose), priority);
    // Without its pictures the reader has no close button and frame.close stays null, so callers
    // must check it before use.
    if (frame.close) {
        frame.close->setName("close");
        frame.close->setPosition(617.f / 2 - 20, height / 2 - 20);
        parent->addChild(frame.close, 5);
    }
    return frame;
}

// The order of the three children is the drawing order: backing first, then the head, then the
// ring over its edge. The head's file name is built from the id, so 12 loads "12_head.png".
engine::Node* playerPortrait(int generalId) {
    auto* portrait = engine::Node::create();
    portrait->setName("portrait");
    portrait->addChild(CommonUtils::loadSprite("hao_you_lei_tou_xiang_1.png"));
    auto* head = CommonUtils::loadSprite(std::to_string(generalId) + "_head.png");
    head->setName("head");
    portrait->addChild(head);
    portrait->addChild(CommonUtils::loadSprite("hao_you_lei_tou_xiang.png"));
    return portrait;
}

engine::Node* itemAvatar(int itemId, int count, bool details) {
    // The portraits of these popups take their touches before any window's.
    constexpr int kAvatarPriority = -1073741822;
    // details is passed for two separate switches of the avatar, so they are turned on or off
    // together.
    CItemAvatar* avatar = CItemAvatar::create(itemId, count, details, details, kAvatarPriority);
    avatar->setName("item");
    return avatar;
}

// A null player still gives a complete row, with general id 0, the unknown name, power 0 and an
// empty sign-in text, so a list can show an entry whose record is not there.
engine::Node* playerRow(const CFriend* player) {
    CLanguage* language = CLanguage::Self();
    auto* row = engine::Node::create();
    row->setContentSize(kRowSize);
    auto* frame = nineSlice("ren_wu_fang_kuang.png", kRowSize);
    // The frame is anchored at its bottom left corner, so the row's positions count from there;
    // the portrait's 73.5 is half the row height of 147.
    frame->setAnchorPoint(engine::Vec2(0, 0));
    row->addChild(frame);

    engine::Node* portrait = playerPortrait(player ? player->getGeneralID() : 0);
    portrait->setPosition(85, 73.5f);
    row->addChild(portrait);

    auto* nameBox = CommonUtils::loadSprite("ren_wu_ming_kuang.png");
    nameBox->setAnchorPoint(engine::Vec2(0, 0.5f));
    nameBox->setPosition(160, 94.5f);
    row->addChild(nameBox);
    std::string name = player ? player->getName() : language->getData("未知");
    // The same name in black, 2 lower and added before the white label, so that it shows behind it
    // as a shadow.
    auto* shadow = label(name, 22, engine::Color3B(0, 0, 0));
    shadow->setAnchorPoint(engine::Vec2(0, 0.5f));
    shadow->setPosition(168, 92.5f);
    row->addChild(shadow);
    auto* nameLabel = label(name, 22, engine::Color3B(255, 255, 255));
    nameLabel->setName("name");
    nameLabel->setAnchorPoint(engine::Vec2(0, 0.5f));
    nameLabel->setPosition(168, 94.5f);
    row->addChild(nameLabel);

    auto* powerTitle = label(language->getData("战力:"), 27, engine::Color3B(56, 22, 1));
    powerTitle->setAnchorPoint(engine::Vec2(0, 0.5f));
    powerTitle->setPosition(168, 47.5f);
    row->addChild(powerTitle);
    auto* power = label(std::to_string(player ? player->getPower() : 0), 28, kRowText);
    power->setName("power");
    power->setAnchorPoint(engine::Vec2(0, 0.5f));
    power->setPosition(UIConfig::Self()->getData("CLayerStranger_Cup").position);
    row->addChild(power);

    std::string seen = player ? formatText(language->getData("上次登陆%s"), player->getSignInTime()) : "";
    auto* signIn = label(seen, 27, kRowText);
    signIn->setName("signIn");
    // Anchored at its right edge, so a longer text grows to the left and still ends at 781.
    signIn->setAnchorPoint(engine::Vec2(1, 0.5f));
    signIn->setPosition(781, 47.5f);
    row->addChild(signIn);
    return row;
}

engine::TableView* rowTable(engine::Node* parent, engine::TableViewDataSource* source,
                            engine::TableViewDelegate* delegate, int priority, const engine::Vec2& position) {
    auto* table = engine::TableView::create(source, engine::Size(830, 445));
    table->setName("table");
    table->setDirection(engine::ScrollViewDirection::Vertical);
    table->setVerticalFillOrder(engine::TableViewFillOrder::TopDown);
    table->setDelegate(delegate);
    table->setTouchPriority(priority);
    table->setPosition(position);
    parent->addChild(table);
    return table;
}

void reloadTable(engine::TableView* table) {
    auto fromTop = [table] {
        return table->getViewSize().height - table->getContentSize().height - table->getContentOffset().y;
    };
    float scrolled = std::max(0.f, fromTop());
    table->reloadData();
    float y = table->getViewSize().height - table->getContentSize().height - scrolled;
    y = std::min(std::max(y, table->getMinContainerOffset().y), table->getMaxContainerOffset().y);
    table->setContentOffset(engine::Vec2(table->getContentOffset().x, y));
}

// The limit counts decoded characters, not bytes, so a cut cannot split a multi-byte character.
// With a limit of 20, a text of 20 comes back unchanged and one of 21 becomes 20 characters plus
// the dots.
std::string previewText(const std::string& text, size_t limit) {
    std::vector<uint32_t> chars = engine::decodeUtf8(text);
    if (chars.size() <= limit) return text;
    chars.resize(limit);
    return engine::encodeUtf8(chars) + "...";
}

}  // namespace social
