/*
 * Shows the arena store's goods as a two-row grid that scrolls sideways and sells them through a
 * confirm window. The store screen loads the shop data, then the goods list, and builds the cells;
 * a tap on one that is not sold out opens the buy window with its index. Cells and buy window keep
 * that index and look the goods up again in ShopManager, as a refresh can replace the list.
 * GoodsDataUpdate, posted after a purchase or a sold-out answer, makes the cells redraw
 * themselves, while ShopDataUpdate makes the screen fetch the goods and rebuild the grid.
 */
#include "arena/PVPStoreView.h"

#include <cmath>

#include "arena/ArenaDecisions.h"
#include "arena/ArenaWindows.h"
#include "base/CLanguage.h"
#include "base/TextFormat.h"
#include "base/TimeManager.h"
#include "base/UIConfig.h"
#include "base/WindowEntry.h"
#include "data/CItem.h"
#include "data/GameData.h"
#include "generals/LotteryShow.h"
#include "model/Backpack.h"
#include "model/DB_User.h"
#include "model/ShopManager.h"
#include "shell/WindowManager.h"
#include "social/SocialWindows.h"
#include "widgets/ItemAvatars.h"
#include "widgets/UserInfoPanel.h"

namespace {

constexpr int kArenaStore = 0;
constexpr const char* kGoodsUpdate = "GoodsDataUpdate";
constexpr const char* kShopUpdate = "ShopDataUpdate";
const engine::Size kViewSize(763, 388);

// Goods of store 0 at that index, looked up now; null when the store or the
// goods are gone (a refresh replaced them).
Goods* arenaGoods(int index) {
    // The pointer belongs to the store, so callers use it at once and keep only the index.
    Store* store = ShopManager::Self()->getStore(kArenaStore);
    return store ? store->getGoodsInfo(index) : nullptr;
}

// The sentence and the currency name are translated separately, then the name takes the place of
// %s.
std::string notEnough(int currency) {
    return formatText(CLanguage::Self()->getData("%s不足"), CLanguage::Self()->getData(arena::currencyName(currency)));
}

// A point given from the top-left corner of the design area, for a node at its centre.
engine::Vec2 fromTopLeft(float x, float y) {
    // Flips the y axis and moves the origin to the centre: (0, 0) becomes minus half the width and
    // plus half the height, the top-left corner.
    return engine::Vec2(x - social::kScreenWidth / 2, social::kScreenHeight / 2 - y);
}

}  // namespace

// ---------------------------------------------------------------- GoodsCell

GoodsCell* GoodsCell::create(const Goods& goods, int index) {
    return engine::make<GoodsCell>(&GoodsCell::init, goods, index);
}

bool GoodsCell::init(const Goods& goods, int index) {
    if (!engine::Node::init()) return false;
    // Index and store id are what update() needs to find the goods again; the reference passed in
    // is used only while the cell is built.
    index_ = index;
    storeId_ = goods.storeId;
    currency_ = goods.currency;
    setName("goods" + std::to_string(index));
    setContentSize(engine::Size(kWidth, kHeight));
    // The grid places cells by their centres.
    setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    // Layout points are measured from the cell's top-left corner, while node positions count from
    // the bottom, so y is turned round: 95 from the top becomes kHeight - 95.
    auto at = [](float x, float y) { return engine::Vec2(x, kHeight - y); };
    background_ = social::nineSlice("bac_shang_dian_05.png", engine::Size(kWidth, kHeight));
    background_->setName("background");
    background_->setPosition(kWidth / 2, kHeight / 2);
    addChild(background_);
    if (auto* avatar = CItemAvatar::create(goods.itemId, goods.stock, true, false, 0)) {
        avatar->unTouch();
        avatar->setName("avatar");
        avatar->setPosition(at(93, 95));
        addChild(avatar, 1);
    }
    auto* icon = CommonUtils::loadSprite(HollinCommonData::currencyIcon(goods.currency));
    icon->setName("currency");
    icon->setPosition(at(41.5f, 162.5f));
    addChild(icon, 10);
    std::string badge = arena::discountBadge(goods.discount);
    // An empty badge name means no discount picture for these goods.
    if (!badge.empty()) {
        auto* sprite = CommonUtils::loadSprite(badge);
        sprite->setName("discount");
        sprite->setPosition(kWidth / 2, -50);
        addChild(sprite, 10);
    }
    auto* strip = CommonUtils::loadSprite("bac_shang_dian_06.png");
    strip->setPosition(at(97.18f, 166.59f));
    addChild(strip, 5);
    price_ = engine::LabelTTF::create(std::to_string(goods.shownPrice()), "Arial-BoldMT-bold", 25);
    price_->setName("price");
    price_->setPosition(at(97.18f, 166.59f));
    addChild(price_, 10);
    // The item table may not know the id; the name is then empty and takes the colour of rarity 0.
    const CItem* item = GameData::ItemData()->getElementByID(goods.itemId);
    auto* name = engine::LabelTTF::create(item ? item->getName() : std::string(), "Arial-BoldMT", 18);
    name->setName("name");
    name->setColor(LotteryShowCell::rarityColour(item ? item->getRarity() : 0));
    name->setPosition(at(93.75f, 28.02f));
    addChild(name, 10);
    // Drawn at order 100, above the price, icon and name at 10. Its visibility is also the cell's
    // only sold-out state, which isSoldOut() reads.
    soldOut_ = CommonUtils::loadSprite("yi_shou_chu_03.png");
    soldOut_->setName("soldOut");
    soldOut_->setPosition(kWidth / 2, kHeight / 2);
    soldOut_->setVisible(false);
    addChild(soldOut_, 100);
    // Comes last because update() writes to price_ and soldOut_, which must both exist by now. It
    // sets the price colour and the sold-out mark for the first time.
    update();
    return true;
}

void GoodsCell::onEnter() {
    engine::Node::onEnter();
    // The callback holds a plain pointer to the cell, so onExit() has to remove it before the cell
    // can go away.
    engine::NotificationCenter::getInstance()->addObserver(this, kGoodsUpdate, [this](engine::Ref*) { update(); });
}

void GoodsCell::onExit() {
    engine::NotificationCenter::getInstance()->removeAllObservers(this);
    engine::Node::onExit();
}

// Redraws the cell from the store's present data, not from what it was created with. It runs at
// creation, on each goods notification and just before a tap is acted on.
void GoodsCell::update() {
    Store* store = ShopManager::Self()->getStore(storeId_);
    const Goods* goods = store ? store->getGoodsInfo(index_) : nullptr;
    // Goods that can no longer be found count as sold out, which also stops postSelected() from
    // opening the buy window. The last price stays on display.
    if (!goods) {
        soldOut_->setVisible(true);
        return;
    }
    // The player pays the shown price, so the colour follows it.
    bool red = arena::priceIsRed(Goods::balanceOf(goods->currency), goods->shownPrice());
    price_->setColor(red ? engine::Color3B(255, 1, 1) : engine::Color3B(255, 255, 255));
    price_->setString(std::to_string(goods->shownPrice()));
    // Set in both directions, so the mark disappears again if the goods are back in stock: stock 0
    // shows it, stock 1 hides it.
    soldOut_->setVisible(goods->stock < 1);
}

bool GoodsCell::isSoldOut() const { return soldOut_->isVisible(); }

// Reads the state back from the label's colour, so this value must stay equal to the red that
// update() sets.
bool GoodsCell::isPriceRed() const { return price_->getColor() == engine::Color3B(255, 1, 1); }

void GoodsCell::postSelected() {
    // Refreshes the mark first, since the stock may have changed since the last redraw and
    // isSoldOut() only looks at that mark.
    update();
    if (isSoldOut()) return;
    // The window factory takes one engine object as its argument, so the index travels wrapped in
    // an engine Integer, which GoodsBuyView::create() unpacks.
    WindowManager::Self()->addWindow(GoodsBuyView::create, engine::Integer::create(index_));
}

bool GoodsCell::inside(engine::Touch* touch) const {
    // Converting into the background's own space undoes scrolling and the 0.95 press scale, so the
    // point can be compared with the unscaled size. Points on the edge count as inside.
    engine::Vec2 p = background_->convertToNodeSpace(touch->getLocation());
    const engine::Size& size = background_->getContentSize();
    return p.x >= 0 && p.y >= 0 && p.x <= size.width && p.y <= size.height;
}

// The screen passes the touch to every cell, not just the one under the finger, so each cell
// decides here whether it is pressed. This also clears what an earlier touch left in moved_ and
// pressed_.
void GoodsCell::touchBegan(engine::Touch* touch) {
    pressed_ = inside(touch);
    moved_ = false;
    startX_ = touch->getLocation().x;
    if (pressed_) setScale(0.95f);
}

void GoodsCell::touchMoved(engine::Touch* touch) {
    // Only sideways travel counts, as the list scrolls horizontally. A touch begun at x 100 is
    // still a tap at 115 and a drag at 116; once set, moved_ stays set even if the finger comes
    // back.
    if (pressed_ && std::fabs(touch->getLocation().x - startX_) > 15.f) moved_ = true;
}

void GoodsCell::touchEnded(engine::Touch* touch) {
    // A tap must begin and end inside the cell without a drag. The result is taken before pressed_
    // is cleared, and the scale is restored for cells that were not tapped too.
    bool tap = pressed_ && !moved_ && inside(touch);
    pressed_ = false;
    setScale(1.f);
    if (tap) postSelected();
}

// ---------------------------------------------------------------- PVPStoreView

engine::Layer* PVPStoreView::create(engine::Ref*, int priority) {
    return engine::make<PVPStoreView>(&PVPStoreView::init, priority);
}

bool PVPStoreView::init(int priority) {
    if (!engine::Layer::init()) return false;
    priority_ = priority;
    setName("PVPStoreView");
    hollin::takeTouches(this, priority);
    // Built before the request, so the container, scroll view and refresh label exist whenever the
    // answer arrives.
    initWithUI();
    // The callback holds a counted reference, which keeps the view alive until the answer comes,
    // even if the player has closed the window by then.
    engine::RefPtr<PVPStoreView> self(this);
    ShopManager::Self()->getShopData([self](StoreError e) {
        // Only a data error closes the window; any other result goes on to read the goods list.
        if (e == StoreError_DataError) {
            social::closeWindowOf(self.get());
            social::toast("连接错误");
            return;
        }
        self->getGoods();
    });
    return true;
}

void PVPStoreView::initWithUI() {
    auto* content = arenaui::fullScreenContent(this);
    auto* panel = CommonUtils::loadSprite("bac_shang_dian_03.png");
    panel->setPosition(fromTopLeft(567, 359.5f));
    content->addChild(panel);
    auto* plate = CommonUtils::loadSprite("ren_wu_biao_ti.png");
    plate->setPosition(fromTopLeft(562, 99));
    content->addChild(plate);
    auto* title = CommonUtils::loadSprite("txt_yan_wu_chang_shang_dian.png");
    title->setPosition(fromTopLeft(562, 99));
    content->addChild(title);

    container_ = engine::Node::create();
    container_->setName("goods");
    container_->setPosition(112, 96);
    scroll_ = engine::ScrollView::create(kViewSize, container_);
    scroll_->setName("scroll");
    scroll_->setDirection(engine::ScrollViewDirection::Horizontal);
    // The store forwards the touches to the scroll view itself.
    scroll_->setTouchEnabled(false);
    scroll_->setPosition(fromTopLeft(188, 594));
    content->addChild(scroll_);

    if (auto* back = social::frameButton(
            "jun_tuan_fan_hui_an.png", "jun_tuan_fan_hui_an_down.png", [this] { close(); }, priority_ - 1)) {
        back->setName("back");
        back->setPosition(fromTopLeft(74.03f, 47.23f));
        content->addChild(back, 5);
    }
    if (auto* refresh = social::frameButton(
            "jun_tuan_geng_shai_an.png", "jun_tuan_geng_shai_an_down.png", [this] { askRefresh(); }, priority_ - 1,
            engine::Size(), "hao_you_shua_xin_zi.png")) {
        refresh->setName("refresh");
        refresh->setScale(0.8f);
        refresh->setPosition(fromTopLeft(904.5f, 140));
        content->addChild(refresh, 5);
    }
    UIConfig* config = UIConfig::Self();
    auto* strip = social::nineSlice("bac_shang_dian_04.png", config->getData("PVPStoreView_timeBG").sizeMake);
    strip->setPosition(fromTopLeft(568.5f, 149));
    content->addChild(strip);
    auto* tip = engine::LabelTTF::create(CLanguage::Self()->getData("下次自动刷新时间："), "Arial-BoldMT", 20);
    tip->setPosition(config->getData("PVPStoreView_tip").position);
    content->addChild(tip);
    // Anchored at its left edge, so the text grows to the right, away from the caption before it.
    // It stays empty until showGoods() fills it.
    refreshLabel_ = engine::LabelTTF::create("", "Arial-BoldMT", 20);
    refreshLabel_->setName("nextRefresh");
    refreshLabel_->setAnchorPoint(engine::Vec2(0, 0.5f));
    refreshLabel_->setPosition(config->getData("PVPStoreView_time").position);
    content->addChild(refreshLabel_);

    const float y = social::kScreenHeight - 35.5f;
    // The counters are laid out on a 960-point strip centred on the screen. With a width of 1136,
    // for example, left is 88 and the first counter stands at x 411.
    const float left = social::kScreenWidth / 2 - 480;
    const std::pair<engine::Node*, float> counters[] = {{UserInfoPanelRMB::create(), left + 323},
                                                        {UserInfoPanelBattleMoney::create(), left + 582},
                                                        {UserInfoPanelMoney::create(), left + 830}};
    for (const auto& [counter, x] : counters) {
        counter->setPosition(x, y);
        addChild(counter, 100);
    }
}

void PVPStoreView::onEnter() {
    engine::Layer::onEnter();
    // A refetch after a stale purchase or a refresh hour replaces the goods.
    engine::NotificationCenter::getInstance()->addObserver(this, kShopUpdate, [this](engine::Ref*) { getGoods(); });
}

void PVPStoreView::onExit() {
    engine::NotificationCenter::getInstance()->removeAllObservers(this);
    engine::Layer::onExit();
}

void PVPStoreView::getGoods() {
    Store* store = ShopManager::Self()->getStore(kArenaStore);
    if (!store) {
        engine::log("@@ ARENA: the shop has no arena store");
        return;
    }
    store->getGoodsList([this](StoreError e, const std::vector<Goods>& goods) {
        // On an error the cells already on screen stay as they are.
        if (e == StoreError_None) showGoods(goods);
    });
}

void PVPStoreView::showGoods(const std::vector<Goods>& goods) {
    // The container holds the cells and cells_ only points to them, so both are emptied together;
    // otherwise the touch methods would walk over removed cells.
    container_->removeAllChildren();
    cells_.clear();
    float lastX = 0;
    for (size_t i = 0; i < goods.size(); ++i) {
        GoodsCell* cell = GoodsCell::create(goods[i], static_cast<int>(i));
        if (!cell) continue;
        // Goods fill the grid column by column, the even index in the upper row and the odd one
        // below. Index 4 goes to the top of the third column and index 5 under it, both at x = 2 *
        // (kWidth + 44).
        float x = static_cast<float>(i / 2) * (GoodsCell::kWidth + 44);
        cell->setPosition(x, i % 2 == 0 ? GoodsCell::kHeight : 0);
        container_->addChild(cell);
        cells_.push_back(cell);
        lastX = x;
    }
    // The width follows the last column's centre plus a fixed 220 points, so an empty list still
    // gets a content width of 220. The height equals the view's, which leaves nothing to scroll
    // vertically.
    scroll_->setContentSize(engine::Size(lastX + 220, kViewSize.height));
    refreshLabel_->setString(getRefreshText());
}

// Gives the text for the next automatic refresh, or an empty one without a store. Both times are
// whole hours. It is worked out only when showGoods() runs, so the label does not advance by
// itself while the window stays open.
std::string PVPStoreView::getRefreshText() const {
    const Store* store = ShopManager::Self()->getStore(kArenaStore);
    if (!store) return "";
    int hour = ShopRefreshDataManager::Self()->getRefreshTime(kArenaStore, store->getUpdataTime());
    // The server's clock, read in UTC+8.
    int now = TimeManager::getInstance()->getCurrentTime().hour;
    return arena::refreshLabel(now, hour, CLanguage::Self()->getData("今日"), CLanguage::Self()->getData("明日"));
}

void PVPStoreView::askRefresh() {
    const Store* store = ShopManager::Self()->getStore(kArenaStore);
    if (!store) return;
    // The price depends on the store's reset count, so it is read anew each time the question is
    // asked.
    int price = ShopRefreshDataManager::Self()->getRefreshPrice(kArenaStore, store->getResteCount());
    engine::RefPtr<PVPStoreView> self(this);
    arenaui::question(
        formatText(CLanguage::Self()->getData("确定花费%d元宝来刷新商品？"), price), "提示",
        [self] { self->resetGoods(); }, true);
}

void PVPStoreView::resetGoods() {
    // Looked up again, because the question may have stood open for a while since askRefresh()
    // found the store.
    Store* store = ShopManager::Self()->getStore(kArenaStore);
    if (!store) return;
    // Back to the first column, so that the new goods are seen from the start.
    scroll_->setContentOffset(engine::Vec2(0, 0));
    engine::RefPtr<PVPStoreView> self(this);
    store->resetStore([self](StoreError e, const std::vector<Goods>& goods) {
        switch (e) {
            case StoreError_None: self->showGoods(goods); break;
            case StoreError_NotEnough: WindowManager::Self()->alert(notEnough(Goods::kGems)); break;
            // For a reset this code means that no refreshes are left, unlike in buy(), where it
            // means the goods are gone.
            case StoreError_SoldOut: social::toast("刷新次数已达上限"); break;
            default: break;
        }
    });
}

void PVPStoreView::close() { social::closeWindowOf(this); }

bool PVPStoreView::ccTouchBegan(engine::Touch* touch, engine::Event* event) {
    // The scroll view decides whether the touch belongs to the list; cells hear of it only if it
    // does. The view returns true either way, so scrollTouch_ tells the later touch methods to
    // ignore a touch that began outside the list.
    scrollTouch_ = scroll_->ccTouchBegan(touch, event);
    if (scrollTouch_)
        for (GoodsCell* cell : cells_) cell->touchBegan(touch);
    return true;
}

void PVPStoreView::ccTouchMoved(engine::Touch* touch, engine::Event* event) {
    if (!scrollTouch_) return;
    scroll_->ccTouchMoved(touch, event);
    for (GoodsCell* cell : cells_) cell->touchMoved(touch);
}

void PVPStoreView::ccTouchEnded(engine::Touch* touch, engine::Event* event) {
    if (!scrollTouch_) return;
    // Cleared before the cells are told, because a tap can open another window from inside this
    // call.
    scrollTouch_ = false;
    scroll_->ccTouchEnded(touch, event);
    // A tap may open the buy window; the cells are walked on a copy.
    engine::RefPtr<PVPStoreView> self(this);
    std::vector<engine::RefPtr<GoodsCell>> cells(cells_.begin(), cells_.end());
    for (auto& cell : cells) cell->touchEnded(touch);
}

void PVPStoreView::ccTouchCancelled(engine::Touch* touch, engine::Event* event) {
    if (!scrollTouch_) return;
    scrollTouch_ = false;
    scroll_->ccTouchCancelled(touch, event);
    // A cancelled touch must not buy anything, so touchEnded() is not called and only the press
    // scale is undone.
    for (GoodsCell* cell : cells_) cell->setScale(1.f);
}

// ---------------------------------------------------------------- GoodsBuyView

engine::Layer* GoodsBuyView::create(engine::Ref* argument, int priority) {
    auto* index = engine::as<engine::Integer>(argument);
    if (!index) {
        engine::log("@@ ARENA: the buy window was opened without a goods index");
        return nullptr;
    }
    return engine::make<GoodsBuyView>(&GoodsBuyView::init, index->getValue(), priority);
}

bool GoodsBuyView::init(int index, int priority) {
    // Checked first, so no window is built for goods that have vanished since the tap. The pointer
    // serves only while the window is laid out; buy() looks the goods up again.
    const Goods* goods = arenaGoods(index);
    if (!goods) {
        engine::log("@@ ARENA: the arena store has no goods %d to show", index);
        return false;
    }
    if (!engine::Layer::init()) return false;
    priority_ = priority;
    index_ = index;
    setName("GoodsBuyView");
    hollin::takeTouches(this, priority);
    // Darkens the screen behind the panel: alpha 204 of 255 is 80 percent.
    addChild(engine::LayerColor::create(engine::Color4B(0, 0, 0, 204), social::kScreenWidth, social::kScreenHeight));
    const engine::Size size(368, 362);
    auto* panel = social::nineSlice("bac_xuan_fu_02.png", size);
    panel->setName("panel");
    panel->setPosition(social::kScreenWidth / 2, social::kScreenHeight / 2);
    addChild(panel);
    auto at = [&](float x, float y) { return engine::Vec2(x, size.height - y); };
    const CItem* item = GameData::ItemData()->getElementByID(goods->itemId);
    if (auto* avatar = BaseItemAvatar::create(goods->itemId)) {
        float width = avatar->getContentSize().width;
        // Brings any avatar to 60 points wide: one of 120 gets scale 0.5. The test avoids a
        // division by zero for an avatar without a size.
        if (width > 0) avatar->setScale(60.f / width);
        avatar->setPosition(at(73, 56.5f));
        panel->addChild(avatar);
    }
    auto* name = engine::LabelTTF::create(item ? item->getName() : std::string(), "Arial-BoldMT", 25);
    name->setName("name");
    name->setColor(LotteryShowCell::rarityColour(item ? item->getRarity() : 0));
    name->setAnchorPoint(engine::Vec2(0, 0.5f));
    name->setPosition(at(131, 42));
    panel->addChild(name);
    UIConfig* config = UIConfig::Self();
    const engine::Color3B yellow(255, 255, 0);
    // The spaces in the text leave a gap for the number, a separate yellow label whose place comes
    // from the UI configuration. Changing the text or its size means moving that place too; the
    // purchase line below works the same way.
    auto* owned = engine::LabelTTF::create(CLanguage::Self()->getData("拥有        件"), "Arial-BoldMT", 20);
    owned->setPosition(at(181.5f, 76.5f));
    panel->addChild(owned);
    auto* ownedCount =
        engine::LabelTTF::create(std::to_string(Backpack::pSelf()->getItemCount(goods->itemId)), "Arial-BoldMT", 20);
    ownedCount->setName("owned");
    ownedCount->setColor(yellow);
    ownedCount->setPosition(config->getData("GoodsBuyView_count").position);
    panel->addChild(ownedCount);
    auto* text = engine::LabelTTF::create(item ? item->getItemText() : std::string(), "Arial-BoldMT", 20,
                                          engine::Size(307, 76), engine::TextAlignment::Left);
    text->setColor(engine::Color3B(252, 213, 157));
    // Anchored at the top-left corner, so the description begins at a fixed height and wraps
    // downwards in its 307 by 76 box.
    text->setAnchorPoint(engine::Vec2(0, 1));
    text->setPosition(at(39, 106));
    panel->addChild(text);
    for (float y : {177.f, 260.f}) {
        auto* strip = CommonUtils::loadSprite("ji_ce_bei_jing_4.png");
        strip->setScale(0.72f);
        strip->setPosition(at(183.5f, y));
        panel->addChild(strip);
    }
    auto* buying = engine::LabelTTF::create(CLanguage::Self()->getData("购买        件"), "Arial-BoldMT", 21);
    buying->setPosition(at(124.5f, 221));
    panel->addChild(buying);
    auto* stock = engine::LabelTTF::create(std::to_string(goods->stock), "Arial-BoldMT", 21);
    stock->setColor(yellow);
    stock->setPosition(config->getData("GoodsBuyView_buyCount").position);
    panel->addChild(stock);
    auto* icon = CommonUtils::loadSprite(HollinCommonData::currencyIcon(goods->currency));
    if (goods->currency == Goods::kBattleMoney) icon->setScale(0.8f);
    icon->setPosition(at(221, 221));
    panel->addChild(icon);
    auto* price = engine::LabelTTF::create(std::to_string(goods->shownPrice()), "Arial-BoldMT", 21);
    price->setName("price");
    price->setPosition(at(269, 221));
    panel->addChild(price);
    struct ButtonSpec {
        const char *normal, *pressed, *label, *name;
        float x;
        void (GoodsBuyView::*action)();
    };
    const ButtonSpec buttons[] = {
        {"jun_tuan_geng_shai_an.png", "jun_tuan_geng_shai_an_down.png", "you_xiang_que_ding_zi.png", "confirm", 262,
         &GoodsBuyView::buy},
        {"jun_tuan_geng_xing_an.png", "jun_tuan_geng_xing_an_down.png", "ji_ce_qu_xiao_zi.png", "cancel", 96,
         &GoodsBuyView::close},
    };
    for (const ButtonSpec& b : buttons) {
        // Copied out of the table because the click handler runs long after init() has returned
        // and the local array is gone.
        auto action = b.action;
        auto* button = social::frameButton(
            b.normal, b.pressed, [this, action] { (this->*action)(); }, priority_ - 1, engine::Size(), b.label);
        if (!button) continue;
        button->setName(b.name);
        button->setScale(0.8065f);
        button->setPosition(at(b.x, 307));
        panel->addChild(button);
    }
    return true;
}

void GoodsBuyView::buy() {
    Store* store = ShopManager::Self()->getStore(kArenaStore);
    const Goods* goods = store ? store->getGoodsInfo(index_) : nullptr;
    if (!goods) {
        // A refresh replaced the goods while the window was open.
        social::toast("商店数据错误");
        close();
        return;
    }
    // Copied because the answer arrives later, when the goods pointer may no longer be valid.
    const int currency = goods->currency;
    // Spares a request that cannot succeed. The store can still answer NotEnough, so the callback
    // handles that case as well.
    if (Goods::balanceOf(currency) < goods->shownPrice()) {
        WindowManager::Self()->alert(notEnough(currency));
        return;
    }
    engine::RefPtr<GoodsBuyView> self(this);
    // Success and data error leave the window, by closing it or by going to the main page. After
    // NotEnough or SoldOut it stays open, and the player closes it with cancel.
    store->buyGoods(index_, [self, currency](StoreError e) {
        switch (e) {
            case StoreError_None:
                // Makes the cells behind this window read the new stock and recolour their prices
                // against the reduced balance.
                engine::NotificationCenter::getInstance()->postNotification(kGoodsUpdate);
                self->close();
                break;
            case StoreError_NotEnough: WindowManager::Self()->alert(notEnough(currency)); break;
            case StoreError_SoldOut:
                social::toast("该道具已售出");
                // The cell still showed the goods as available, so it is told to read the stock
                // again.
                engine::NotificationCenter::getInstance()->postNotification(kGoodsUpdate);
                break;
            case StoreError_DataError:
                social::toast("商店数据错误");
                WindowManager::Self()->goToMainPage();
                break;
            default: break;
        }
    });
}

void GoodsBuyView::close() { social::closeWindowOf(this); }
