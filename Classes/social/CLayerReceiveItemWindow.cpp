/*
 * Turns a title and an entry text into a modal list of received currencies and items that closes
 * itself on confirm. create checks the argument array, init parses the text into entries_, and
 * build draws one row per pair at heights receivedItemsLayout computed from the same entry count.
 * priority_, title_ and entries_ therefore have to be set before build runs. The callback is held
 * from init until confirm copies it out and onExit lets it go.
 */
#include "social/CLayerReceiveItemWindow.h"

#include <map>

#include "base/WindowEntry.h"
#include "data/CItem.h"
#include "data/GameData.h"
#include "base/StringHelpers.h"
#include "base/UIConfig.h"
#include "social/SocialWindows.h"

namespace {

const engine::Color3B kTextColour(255, 221, 164);
constexpr float kRowStep = 46.f;
constexpr float kGrowthPerEntry = 35.f;
constexpr float kIconGap = 8.f;

struct CurrencyPicture {
    const char* frame;
    float scale;
};

// Built on the first call and shared by isReceivedCurrency and build, so an id added here is both
// recognised as a currency and drawn with its picture.
const std::map<int, CurrencyPicture>& currencies() {
    static const std::map<int, CurrencyPicture> table = {
        {10, {"zhu_jie_mian_tong_zi.png", 1.f}}, {20, {"zhan_dou_shen_jin_yan.png", 0.9f}},
        {30, {"zhu_jie_mian_bao_zi.png", 1.f}},  {80, {"zhu_jie_mian_yun_zuan_shi.png", 1.f}},
        {81, {"icon_pvp_gold.png", 0.9f}},
    };
    return table;
}

}  // namespace

// Three entries give m = 70, so a panel 411 high and an inner frame 178 high, rows at 94, 48 and
// 2, and the button at -112.
ReceivedItemsLayout receivedItemsLayout(size_t entries) {
    ReceivedItemsLayout layout;
    // The count is unsigned, so subtracting 1 from an empty list would wrap to a huge number; zero
    // and one entry both use the base height.
    float m = entries <= 1 ? 0.f : static_cast<float>(entries - 1) * kGrowthPerEntry;
    layout.panel = engine::Size(531, 341 + m);
    layout.inner = engine::Size(455, 108 + m);
    float n = static_cast<float>(entries);
    // One and two entries have their own starting heights; the general formula would put them at
    // 28 and 61 instead of 42 and 66.
    float first = entries == 1 ? 42.f : entries == 2 ? 66.f : 33.f * n - 5.f;
    for (size_t i = 0; i < entries; ++i) layout.rowY.push_back(first - kRowStep * static_cast<float>(i));
    layout.confirmY = entries <= 1 ? -88.f : -12.f * n - 76.f;
    return layout;
}

// "10,500##2001" yields (10, 500) and (2001, 0). Order is kept, and repeated ids are not merged,
// so each gets its own row.
std::vector<std::pair<int, int>> parseReceivedItems(const std::string& text) {
    std::vector<std::pair<int, int>> entries;
    for (const std::string& entry : split(text, "#")) {
        if (entry.empty()) continue;
        std::vector<std::string> pair = split(entry, ",");
        entries.emplace_back(StringToInt(pair[0]), pair.size() > 1 ? StringToInt(pair[1]) : 0);
    }
    return entries;
}

bool isReceivedCurrency(int itemId) { return currencies().count(itemId) != 0; }

engine::Layer* CLayerReceiveItemWindow::create(engine::Ref* argument, int priority) {
    auto* list = engine::as<engine::Array>(argument);
    auto* title = list ? engine::as<engine::String>(list->objectAtIndex(0)) : nullptr;
    auto* entries = list ? engine::as<engine::String>(list->objectAtIndex(1)) : nullptr;
    if (!title || !entries) {
        engine::log("@@ SOCIAL: the received-items popup was opened without its title and entries");
        return nullptr;
    }
    return engine::make<CLayerReceiveItemWindow>(&CLayerReceiveItemWindow::init, title->getString(),
                                                 entries->getString(),
                                                 engine::as<engine::CallFunc>(list->objectAtIndex(2)), priority);
}

bool CLayerReceiveItemWindow::init(const std::string& title, const std::string& entries, engine::CallFunc* callback,
                                   int priority) {
    engine::Layer::init();
    priority_ = priority;
    title_ = title;
    callback_ = callback;
    entries_ = parseReceivedItems(entries);
    hollin::takeTouches(this, priority);
    build();
    return true;
}

void CLayerReceiveItemWindow::build() {
    ReceivedItemsLayout layout = receivedItemsLayout(entries_.size());
    addChild(social::shade());
    panel_ = engine::Node::create();
    panel_->setName("panel");
    panel_->setPosition(social::kScreenWidth / 2, social::kScreenHeight / 2);
    addChild(panel_);
    auto* background = social::nineSlice("jun_tuan_san_jie_bei.png", layout.panel);
    background->setName("background");
    panel_->addChild(background);
    auto* inner = social::nineSlice("hao_you_lei_bei_fang_1.png", layout.inner);
    inner->setName("inner");
    panel_->addChild(inner);
    auto* header = CommonUtils::loadSprite("jun_tuan_san_jie_biao.png");
    header->setPosition(0, layout.panel.height / 2 - 10);
    panel_->addChild(header);
    UIConfig* config = UIConfig::Self();
    auto* titleBack = CommonUtils::loadSprite("jun_tuan_san_jie_biao.png");
    titleBack->setPosition(config->getData("CLayerReceiveItemWindow_titleBg").position);
    panel_->addChild(titleBack);
    UIConfigItem titleLayout = config->getData("CLayerReceiveItemWindow_ttfTitle");
    auto* title = engine::LabelTTF::create(title_, social::kReaderFont, static_cast<float>(titleLayout.fontSize));
    title->setName("title");
    title->setColor(kTextColour);
    title->setPosition(titleLayout.position);
    panel_->addChild(title);

    for (size_t i = 0; i < entries_.size(); ++i) {
        auto [id, count] = entries_[i];
        engine::Node* icon = nullptr;
        engine::LabelTTF* text = nullptr;
        auto currency = currencies().find(id);
        if (currency != currencies().end()) {
            icon = CommonUtils::loadSprite(currency->second.frame);
            icon->setScale(currency->second.scale);
            text = engine::LabelTTF::create("x " + std::to_string(count), "FZXiYuan-M01S", 25);
            text->setColor(kTextColour);
        } else {
            const CItem* item = GameData::ItemData()->getElementByID(id);
            icon = social::itemAvatar(id);
            icon->setScale(0.45f);
            // An id that is not in the item table still gets its row, with an empty name before
            // the count.
            text = engine::LabelTTF::create((item ? item->getName() : std::string()) + "  x " + std::to_string(count),
                                            "FZXiYuan-M01S", 25);
            text->setColor(engine::Color3B(255, 255, 255));
        }
        auto* row = engine::Node::create();
        row->setName("row" + std::to_string(i));
        row->setPosition(0, layout.rowY[i]);
        panel_->addChild(row);
        // The content size ignores the scale, so the drawn width is worked out here and the icon,
        // gap and text are centred together. An icon drawn 45 wide with a text of 120 makes 173:
        // the icon's centre lands at -64, and the text runs from -33.5 to 86.5.
        float iconWidth = icon->getContentSize().width * icon->getScale();
        float width = iconWidth + kIconGap + text->getContentSize().width;
        icon->setPosition(-width / 2 + iconWidth / 2, 0);
        row->addChild(icon);
        text->setName("text");
        text->setAnchorPoint(engine::Vec2(0, 0.5f));
        text->setPosition(-width / 2 + iconWidth + kIconGap, 0);
        row->addChild(text);
    }

    // The layer claims every touch in ccTouchBegan, so the button needs a lower priority value
    // than the layer to be offered touches first.
    if (auto* ok = social::frameButton(
            "ji_ce_an_niu.png", "ji_ce_an_niu_down.png", [this] { confirm(); }, priority_ - 100, engine::Size(233, 63),
            "you_xiang_que_ding_zi.png")) {
        ok->setName("confirm");
        ok->setPosition(0, layout.confirmY);
        panel_->addChild(ok);
    }
}

void CLayerReceiveItemWindow::onEnter() {
    engine::Layer::onEnter();
    hollin::popIn(panel_);
}

void CLayerReceiveItemWindow::onExit() {
    // The callback is dropped on a later pass, after the function running now has returned.
    engine::RefPtr<engine::CallFunc> held = callback_;
    callback_ = nullptr;
    engine::runOnMainThread([held] {});
    engine::Layer::onExit();
}

// Closing can release the layer and makes onExit clear callback_. The two local references keep
// both alive until this function returns, so the callback must be copied before the close, not
// after it.
void CLayerReceiveItemWindow::confirm() {
    engine::RefPtr<CLayerReceiveItemWindow> self(this);
    engine::RefPtr<engine::CallFunc> callback = callback_;
    social::closeWindowOf(this);
    if (callback) callback->execute();
}
