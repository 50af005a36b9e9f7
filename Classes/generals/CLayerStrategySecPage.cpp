/*
 * Lets the player choose a counselor and fill strategy slots, and sends a choice to the server
 * once it is confirmed. The page copies the saved setup from the configuration and rebuilds its
 * content through one view switch: loadout, counselor choice, strategy choice, or loadout after a
 * closed slot was tapped. Icons report taps through callbacks, and a pick is then broadcast as an
 * event carrying the item id, which moves the selection covers and, for strategies, tells the page
 * what to confirm. Picks stay local until confirmation; the answering "booked" event brings the
 * loadout back with freshly read data.
 */
#include "generals/CLayerStrategySecPage.h"

#include <algorithm>
#include <cmath>

#include "base/CAudio.h"
#include "base/CLanguage.h"
#include "base/DesignCanvas.h"
#include "base/StringHelpers.h"
#include "base/WindowEntry.h"
#include "data/GameData.h"
#include "model/Backpack.h"
#include "model/CStrategyConfig.h"
#include "model/CWeb.h"
#include "shell/DialogLayout.h"
#include "shell/NewGameGuideManager.h"
#include "shell/WindowManager.h"
#include "widgets/BigPortraits.h"
#include "widgets/ItemAvatars.h"
#include "widgets/UserInfoPanel.h"

using dialoglayout::fromCentre;

namespace {

// The 32-bit pattern read as a signed number: -2^30 + 2 = -1073741822. It is handed to the item
// icons created here, while the surrounding buttons use priorities derived from the page's own.
constexpr int kIconPriority = -1073741822;  // 0xC0000002
const char* const kFont = "FZDaHei-B02S";
const engine::Color3B kBlack(0, 0, 0);
const engine::Color3B kWhite(255, 255, 255);
const engine::Color3B kPanelText(141, 81, 44);
const engine::Color3B kDetailText(231, 195, 132);
const engine::Color3B kGreen(161, 253, 0);
const engine::Color3B kGold(252, 208, 35);
const engine::Color3B kSlotText(162, 143, 139);
const engine::Color3B kCost(255, 18, 0);
const engine::Vec2 kLeft(0.f, 0.5f);
const engine::Vec2 kCentre(0.5f, 0.5f);

std::string tr(const std::string& text) { return CLanguage::Self()->getData(text); }

// Null covers two cases, an unknown id and a row that is not a strategy, because dynamic_cast
// passes null through. Callers therefore test one pointer before reading strategy fields.
const StrategyItem* strategyRow(int id) {
    return dynamic_cast<const StrategyItem*>(GameData::ItemData()->getElementByID(id));
}

// An unknown id gives an empty string, so labels can be built without a separate check.
std::string itemName(int id) {
    const CItem* row = GameData::ItemData()->getElementByID(id);
    return row ? row->getName() : std::string();
}

// The cost of a strategy as text; "" when its value holds fewer than two fields.
std::string costText(int id) {
    // The raw value is checked before the typed row is asked for its cost. A row whose value has a
    // single field gives "", and drawExclusivePanel then leaves out both the number and its
    // caption.
    const CItem* row = GameData::ItemData()->getElementByID(id);
    if (!row || split(row->getItemValue(), ",").size() < 2) return "";
    const StrategyItem* strategy = strategyRow(id);
    return strategy ? std::to_string(strategy->getStrategyCost()) : "";
}

// Rows that are missing or not strategies give an empty text, so id 0 from a counselor without an
// exclusive strategy can be passed in.
std::string detailText(int id) {
    const StrategyItem* strategy = strategyRow(id);
    return strategy ? strategy->getDetailInfo() : std::string();
}

// The position goes through fromCentre, so the parent's origin has to lie in the middle of the
// design canvas, as it does for centre_ and the containers placed in it without an offset.
engine::Sprite* picture(engine::Node* parent, const std::string& frame, float x, float y, int z = 0) {
    auto* s = CommonUtils::loadSprite(frame);
    s->setPosition(fromCentre(x, y));
    parent->addChild(s, z);
    return s;
}

// A text drawn twice: a black copy `drop` units lower, then the text.
engine::LabelTTF* doubled(engine::Node* parent, const std::string& text, float size, const engine::Vec2& at,
                          const engine::Color3B& colour, const engine::Vec2& anchor = kCentre,
                          const engine::Size& box = engine::Size(), float drop = 1.f) {
    // Both copies share one z order, so the black one, added first, is drawn beneath. The coloured
    // label is the one returned: a name set by the caller lands on it, and changing its text later
    // would leave the black copy with the old wording. A box with a positive width gives
    // left-aligned text inside that box; the default size gives a plain label.
    engine::LabelTTF* made = nullptr;
    for (int copy = 0; copy < 2; ++copy) {
        auto* l = box.width > 0 ? engine::LabelTTF::create(text, kFont, size, box, engine::TextAlignment::Left)
                                : engine::LabelTTF::create(text, kFont, size);
        l->setAnchorPoint(anchor);
        l->setColor(copy == 0 ? kBlack : colour);
        l->setPosition(copy == 0 ? engine::Vec2(at.x, at.y - drop) : at);
        parent->addChild(l);
        made = l;
    }
    return made;
}

// Builds a button whose grey look is a hidden child named "disabled", which showEnabled finds by
// that name. The caption sits one level higher, so it stays readable over the grey picture.
CommonUtils::ButtonNode* controlButton(engine::Node* parent, const std::string& normal, const std::string& pressed,
                                       const std::string& text, float x, float y, int priority,
                                       std::function<void()> action, const std::string& name) {
    auto* button = dialoglayout::button(normal, pressed, std::move(action), priority);
    button->setName(name);
    button->setTouchSize(engine::Size(233, 63));
    button->setPosition(fromCentre(x, y));
    parent->addChild(button, 20);
    auto* disabled = CommonUtils::loadSprite("ji_ce_an_niu_hui.png");
    disabled->setName("disabled");
    disabled->setVisible(false);
    button->addChild(disabled, 1);
    auto* caption = CommonUtils::loadSprite(text);
    caption->setName("caption");
    button->addChild(caption, 2);
    return button;
}

// Switches input and look together. The lookup may find nothing, so a button built without the
// grey child is still enabled or disabled correctly.
void showEnabled(CommonUtils::ButtonNode* button, bool on) {
    button->setEnable(on);
    if (engine::Node* disabled = button->getChildByName("disabled")) disabled->setVisible(!on);
}

}  // namespace

// ---------------------------------------------------------------- rules

namespace strategypage {

// Decides whether a strategy fits a slot. A restriction below kAnyKind admits nothing, kAnyKind
// itself takes any row of strategy type, and another value has to equal the row's display type:
// restriction 3 takes display type 3 and turns down 2. Unknown ids and items of other types are
// refused even where the slot takes any kind.
bool admits(int restriction, int strategyItem) {
    if (restriction < kAnyKind) return false;
    const StrategyItem* row = strategyRow(strategyItem);
    if (!row || row->getItemType() != ItemType_Strategy) return false;
    return restriction == kAnyKind || row->getDisplayType() == restriction;
}

// Keeps the order of the input, so a list sorted by ownedStrategies stays sorted after filtering.
std::vector<int> admitted(const std::vector<int>& items, int restriction) {
    std::vector<int> out;
    for (int id : items)
        if (admits(restriction, id)) out.push_back(id);
    return out;
}

// Orders the backpack's strategies by ascending time, and equal times by descending id. Ids 7 and
// 9 at time 100 and id 3 at time 50 come out as 3, 9, 7. An id whose item record is not found
// counts as time 0 and so goes before positive times.
std::vector<int> ownedStrategies() {
    Backpack* backpack = Backpack::pSelf();
    std::vector<int> list;
    backpack->getEquipByType(ItemType_Strategy, list, false);
    auto timeOf = [backpack](int id) {
        const _ItemInfo* info = backpack->findItemByID(id);
        return info ? info->time : 0;
    };
    std::stable_sort(list.begin(), list.end(), [&](int a, int b) {
        if (timeOf(a) != timeOf(b)) return timeOf(a) < timeOf(b);
        return a > b;
    });
    return list;
}

std::vector<int> ownedCounselors() {
    std::vector<int> list;
    Backpack::pSelf()->getEquipByType(ItemType_Counselor, list, false);
    return list;
}

// The restriction is the array index itself, with 0 as the unrestricted entry. Values outside 0 to
// 5, such as the negative ones of closed slots, give an empty text. The trailing colon leads into
// the "1" that counselorDetailShow puts beside the label.
std::string restrictionLabel(int restriction) {
    static const char* const labels[] = {"无限制:", "换牌:", "弃牌:", "入牌:", "改牌:", "强制:"};
    return restriction >= 0 && restriction <= 5 ? tr(labels[restriction]) : std::string();
}

// Display types count from 1, hence the shift by one: type 4 reads names[3], "改牌类". Type 0 gives
// an empty text, which the detail card relies on when it has no strategy row.
std::string kindName(int displayType) {
    static const char* const names[] = {"换牌类", "弃牌类", "入牌类", "改牌类", "强制牌型类"};
    return displayType >= 1 && displayType <= 5 ? tr(names[displayType - 1]) : std::string();
}

// The unrestricted case gets its own wording before kindName is asked; closed slots end up with an
// empty text.
std::string slotKindName(int restriction) { return restriction == kAnyKind ? tr("任意类") : kindName(restriction); }

}  // namespace strategypage

// ---------------------------------------------------------------- avatars

bool CLayerLoadoutAvatar::initWith(int itemId, int touchPriority, bool selected, engine::CallFunc* callback,
                                   int message, bool counselor) {
    // Shared setup of both icon kinds. The message id decides which pick event moves the cover,
    // and the counselor flag changes the centre point and hides the frame. Touches are configured
    // here but switched on in onEnter.
    if (!engine::Layer::init()) return false;
    itemId_ = itemId;
    message_ = message;
    selected_ = selected;
    callback_ = callback;
    const engine::Vec2 at = counselor ? engine::Vec2(47, 47) : engine::Vec2(49, 49);
    frame_ = CommonUtils::loadSprite("ji_ce_pei_zhi_wu_ping_kuang.png");
    frame_->setName("frame");
    frame_->setPosition(at);
    // The frame is made transparent rather than left out, because ccTouchEnded uses its bounding
    // box as the tap area.
    if (counselor) frame_->setOpacity(0);
    addChild(frame_);
    // Without a valid item the avatar is just an empty frame, and a failed icon creation leaves
    // the same result.
    if (itemId > 0) {
        if (auto* icon = CItemAvatar::create(itemId, -1, false, false, kIconPriority)) {
            icon->setName("icon");
            icon->setPosition(at);
            addChild(icon);
        }
    }
    // Added after the icon, so the selection picture is drawn on top of it.
    cover_ = CommonUtils::loadSprite("ji_ce_pei_zhi_xuan_zhong.png");
    cover_->setName("cover");
    cover_->setPosition(at);
    cover_->setVisible(selected);
    addChild(cover_);
    setTouchMode(engine::TouchMode::OneByOne);
    setTouchPriority(touchPriority);
    // The avatars lie inside scrolling lists. Not swallowing lets the same touch reach the list as
    // well, so a drag that starts on an icon can still scroll.
    setSwallowsTouches(false);
    return true;
}

// The flag and the picture change together, so isCoverEnabled, which reads the picture, agrees
// with selected_.
void CLayerLoadoutAvatar::setCoverEnable(bool on) {
    selected_ = on;
    cover_->setVisible(on);
}

bool CLayerLoadoutAvatar::isCoverEnabled() const { return cover_->isVisible(); }

// Registration follows the time on stage: onExit removes it again, so an icon outside the scene
// gets no pick events.
void CLayerLoadoutAvatar::onEnter() {
    engine::Layer::onEnter();
    EventRegistry::registerListener(message_, this);
    setTouchEnabled(true);
}

// The callbacks handed in by the list and the page capture a counted reference to their owner,
// which in turn holds the icon. Clearing the callback breaks that cycle. An icon that has left the
// scene no longer answers taps, so its owner builds a new one instead of putting it back.
void CLayerLoadoutAvatar::onExit() {
    EventRegistry::removeListenerEverywhere(this);
    setTouchEnabled(false);
    // The callback is held until the icon leaves the scene.
    callback_ = nullptr;
    engine::Layer::onExit();
}

// Works like a radio group without a central owner: the picked id is broadcast as decimal text and
// each listening icon compares it with its own. With payload "1203" the icon of item 1203 shows
// its cover and the others hide theirs. Icons with the same id would light up together.
void CLayerLoadoutAvatar::handleMessage(int id, std::string payload) {
    if (id == message_) setCoverEnable(StringToInt(payload) == itemId_);
}

// Accepts the touch wherever it starts; whether it hit this icon is decided in ccTouchEnded.
// Resetting the flag here keeps an earlier drag from cancelling a new tap.
bool CLayerLoadoutAvatar::ccTouchBegan(engine::Touch*, engine::Event*) {
    moved_ = false;
    return true;
}

// Horizontal travel beyond the tolerance turns the touch into a drag. The flag stays set until the
// next touch begins, so moving away and back does not count as a tap. While the guide is showing,
// drags are ignored here and a shaky tap still counts.
void CLayerLoadoutAvatar::ccTouchMoved(engine::Touch* touch, engine::Event*) {
    if (std::fabs(touch->getLocation().x - touch->getStartLocation().x) > kMoveTolerance &&
        !NewGameGuideManager::Self()->isShowingGuide())
        moved_ = true;
}

void CLayerLoadoutAvatar::ccTouchEnded(engine::Touch* touch, engine::Event*) {
    if (moved_ || !callback_) return;
    // The frame's box is in this layer's coordinates, so the screen point has to be converted
    // before the test.
    if (!frame_->boundingBox().containsPoint(convertToNodeSpace(touch->getLocation()))) return;
    // The callback may rebuild the view that holds this icon, and leaving the scene clears
    // callback_. The two local references keep the icon and the action alive until execute
    // returns.
    engine::RefPtr<CLayerLoadoutAvatar> self(this);
    engine::RefPtr<engine::CallFunc> callback = callback_;
    callback->execute();
}

CLayerStrategyAvatar* CLayerStrategyAvatar::create(int itemId, int touchPriority, bool selected,
                                                   engine::CallFunc* callback) {
    return engine::make<CLayerStrategyAvatar>(&CLayerStrategyAvatar::initWith, itemId, touchPriority, selected,
                                              callback, GAME_EVENT_STRATEGY_PICKED, false);
}

CLayerCounselorAvatar* CLayerCounselorAvatar::create(int itemId, int touchPriority, bool selected,
                                                     engine::CallFunc* callback) {
    // Counselor icons listen to their own event, so picking a strategy leaves their covers alone
    // and the reverse. The last argument selects the 47-unit centre and the invisible frame.
    return engine::make<CLayerCounselorAvatar>(&CLayerCounselorAvatar::initWith, itemId, touchPriority, selected,
                                               callback, GAME_EVENT_COUNSELOR_PICKED, true);
}

// ---------------------------------------------------------------- detail window

CLayerStratDetailWindow* CLayerStratDetailWindow::create(int itemId) {
    return engine::make<CLayerStratDetailWindow>(&CLayerStratDetailWindow::initWith, itemId);
}

// Lays the card out around its own origin, so the opener places the whole card by moving the
// layer. The local helper adds one label and returns it so that it can be named. An id without a
// row still gives a card, with empty texts.
bool CLayerStratDetailWindow::initWith(int itemId) {
    if (!engine::Layer::init()) return false;
    itemId_ = itemId;
    auto* node = engine::Node::create();
    node->setName("card");
    addChild(node);
    node->addChild(CommonUtils::loadSprite("back_ji_ce.png"));
    auto text = [node](const std::string& value, float size, float x, float y, const engine::Color3B& colour,
                       const engine::Vec2& anchor, const engine::Size& box = engine::Size()) {
        auto* l = box.width > 0 ? engine::LabelTTF::create(value, kFont, size, box, engine::TextAlignment::Left)
                                : engine::LabelTTF::create(value, kFont, size);
        l->setColor(colour);
        l->setAnchorPoint(anchor);
        l->setPosition(x, y);
        node->addChild(l);
        return l;
    };
    text(itemName(itemId), 22, 0.5f, 184.5f, engine::Color3B(255, 208, 35), kCentre)->setName("name");
    if (auto* icon = CItemAvatar::create(itemId, -1, false, false, kIconPriority)) {
        icon->setScale(0.86f);
        icon->setPosition(-75, 108);
        node->addChild(icon);
    }
    const StrategyItem* row = strategyRow(itemId);
    // A missing row is passed on as type 0, for which kindName returns an empty text.
    text(strategypage::kindName(row ? row->getDisplayType() : 0), 22, -19, 140, kDetailText, kLeft)->setName("kind");
    text(costText(itemId), 22, -19, 110, kDetailText, kLeft)->setName("cost");
    text(tr("计策值"), 19, 10, 110, kDetailText, kLeft);
    text(detailText(itemId), 23, 0, -35, kDetailText, kCentre, engine::Size(180, 150))->setName("detail");
    return true;
}

void CLayerStratDetailWindow::close() { removeFromParent(); }

// The card hangs on the scene and not on the page, so removing the page's content does not remove
// it. The notification lets pageBack close it without holding a pointer to it.
void CLayerStratDetailWindow::onEnter() {
    engine::Layer::onEnter();
    engine::NotificationCenter::getInstance()->addObserver(this, kCloseNotification, [this](engine::Ref*) { close(); });
}

void CLayerStratDetailWindow::onExit() {
    engine::NotificationCenter::getInstance()->removeAllObservers(this);
    engine::Layer::onExit();
}

// ---------------------------------------------------------------- strategy list

CLayerStrategyListSelect* CLayerStrategyListSelect::create() {
    // The list is data source and delegate of its own table. The table's touch handling is
    // switched off because the layer takes the touches and forwards them, which lets it hold back
    // drags during the guide.
    return engine::make<CLayerStrategyListSelect>([&](CLayerStrategyListSelect* list) {
        if (!list->init()) return false;
        list->table_ = engine::TableView::create(list, engine::Size(512, 100));
        list->table_->setName("table");
        list->table_->setDirection(engine::ScrollViewDirection::Horizontal);
        list->table_->setDelegate(list);
        list->table_->setTouchEnabled(false);
        list->addChild(list->table_);
        return true;
    });
}

// The fields are set before reloadData because the table then asks for cells, and those read the
// items, the pick and the priority. A picked id that the restriction filters out matches no cell,
// so no icon is covered and no card opens.
void CLayerStrategyListSelect::openListShow(std::vector<int>& items, int restriction, int pickedId, int touchPriority) {
    restriction_ = restriction;
    picked_ = pickedId;
    priority_ = touchPriority;
    items_ = strategypage::admitted(items, restriction);
    table_->reloadData();
}

void CLayerStrategyListSelect::onEnter() {
    engine::Layer::onEnter();
    hollin::takeTouches(this, kHandlerPriority, false);
}

// The detail card is a child of the scene, so it would stay on screen after the list is gone if it
// were not closed here.
void CLayerStrategyListSelect::onExit() {
    setTouchEnabled(false);
    closeDetail();
    engine::Layer::onExit();
}

bool CLayerStrategyListSelect::ccTouchBegan(engine::Touch* touch, engine::Event* event) {
    return table_->ccTouchBegan(touch, event);
}

// Moves are withheld while the guide is showing, so the list does not scroll away beneath it.
void CLayerStrategyListSelect::ccTouchMoved(engine::Touch* touch, engine::Event* event) {
    if (!NewGameGuideManager::Self()->isShowingGuide()) table_->ccTouchMoved(touch, event);
}

void CLayerStrategyListSelect::ccTouchEnded(engine::Touch* touch, engine::Event* event) {
    table_->ccTouchEnded(touch, event);
}

ssize_t CLayerStrategyListSelect::numberOfCellsInTableView(engine::TableView*) {
    return static_cast<ssize_t>(items_.size());
}

engine::Size CLayerStrategyListSelect::cellSizeForTable(engine::TableView*) { return engine::Size(98, 98); }

// Fills a new or recycled cell for one position of the filtered list. Besides returning the cell
// it can open the detail card, so a reload also brings back the card of the current pick.
engine::TableViewCell* CLayerStrategyListSelect::tableCellAtIndex(engine::TableView* table, ssize_t idx) {
    engine::TableViewCell* cell = table->dequeueCell();
    if (!cell) cell = engine::TableViewCell::create();
    // A recycled cell still carries the icon of its former position, which has to go before the
    // new one is added.
    cell->removeAllChildren();
    if (idx < 0 || static_cast<size_t>(idx) >= items_.size()) return cell;
    const int id = items_[static_cast<size_t>(idx)];
    const int index = static_cast<int>(idx);
    // The action keeps the list alive while an icon can call it. It captures the position and not
    // the id, and click_strategy looks the position up again at the time of the tap.
    engine::RefPtr<CLayerStrategyListSelect> self(this);
    auto* avatar = CLayerStrategyAvatar::create(
        id, priority_, id == picked_, engine::CallFunc::create([self, index] { self->click_strategy(index); }));
    avatar->setName("strategy");
    cell->addChild(avatar);
    // The picked strategy's card shows beside the list (a rebuilt cell replaces it).
    if (id == picked_) openDetail(id, engine::Vec2(276, 38));
    return cell;
}

// The position was captured when the cell was built, so it is checked against the current list.
// The pick is stored first, so cells built later show the cover; the broadcast then updates the
// icons on stage and lets the page enable its confirm button.
void CLayerStrategyListSelect::click_strategy(int index) {
    if (index < 0 || static_cast<size_t>(index) >= items_.size()) return;
    picked_ = items_[static_cast<size_t>(index)];
    Notification(GAME_EVENT_STRATEGY_PICKED, std::to_string(picked_));
    openDetail(picked_, engine::Vec2(280, 40));
    NewGameGuideManager::Self()->fireTrigger("select");
}

// Closing first keeps this list to one card at a time. With no scene to show on, the old card is
// gone and no new one is made.
void CLayerStrategyListSelect::openDetail(int itemId, const engine::Vec2& offset) {
    closeDetail();
    engine::Scene* scene = WindowManager::sceneToShowOn("CLayerStrategyListSelect");
    if (!scene) return;
    detail_ = CLayerStratDetailWindow::create(itemId);
    // The offset is taken away from the middle of the canvas: (280, 40) puts the card 280 units
    // left of it and 40 below.
    detail_->setPosition(hollin::kDesignWidth / 2 - offset.x, hollin::kDesignHeight / 2 - offset.y);
    scene->addChild(detail_.get(), 5);
}

// The list keeps its own reference, so the pointer is still valid if the card has already removed
// itself on the close notification.
void CLayerStrategyListSelect::closeDetail() {
    if (detail_) detail_->close();
    detail_ = nullptr;
}

// ---------------------------------------------------------------- page

engine::Layer* CLayerStrategySecPage::create(engine::Ref*, int priority) {
    return engine::make<CLayerStrategySecPage>(&CLayerStrategySecPage::initWith, priority);
}

// Touch priorities derive from the page's: with -128 the action buttons and slots get -129, the
// counselor list -138 and the back button -228. The data is read before the layout because drawing
// uses the counselor and the slots.
bool CLayerStrategySecPage::initWith(int priority) {
    if (!engine::Layer::init()) return false;
    priority_ = priority;
    controlPriority_ = priority - 1;
    reloadData();
    buildLayout();
    return true;
}

// Takes a fresh copy of the saved setup and drops an unconfirmed counselor pick. Lists of another
// length are brought to kSlots entries: missing strategies become 0 (empty) and missing
// restrictions become closed. The drawing code depends on this, since it indexes both lists
// without a size check.
void CLayerStrategySecPage::reloadData() {
    CStrategyConfig* config = CStrategyConfig::Self();
    counselor_ = config->getCounselor();
    special_ = config->getSpecialStrategy();
    slots_ = config->getStrategyList();
    restrictions_ = config->getStrategyRestrict();
    slots_.resize(CStrategyConfig::kSlots, 0);
    restrictions_.resize(CStrategyConfig::kSlots, strategypage::kClosedSlot);
    strategies_ = strategypage::ownedStrategies();
    counselors_ = strategypage::ownedCounselors();
    pickedCounselor_ = counselor_;
}

void CLayerStrategySecPage::buildLayout() {
    // A later build replaces the earlier one.
    if (centre_) centre_->removeFromParent();
    // These pointers refer to nodes inside the tree just removed. They are cleared before anything
    // is redrawn, because drawPortrait and button_End call removeFromParent on whatever they still
    // hold.
    for (auto*& b : slotButtons_) b = nullptr;
    highlight_ = exclusiveIcon_ = portrait_ = nullptr;
    list_ = nullptr;
    centre_ = engine::Node::create();
    centre_->setName("centre");
    centre_->setPosition(hollin::kDesignWidth / 2, hollin::kDesignHeight / 2);
    addChild(centre_);

    auto* background = CommonUtils::loadSprite("jun_tuan_bian_bei_jing.png");
    background->setScale(1.44f);
    centre_->addChild(background, -1);
    // The top bar's counters, placed from the bottom-left corner.
    const std::pair<engine::Layer*, engine::Vec2> counters[] = {
        {UserInfoPanelMoney::create(), engine::Vec2(867, 604.5f)},
        {UserInfoPanelEnergy::create(), engine::Vec2(619, 604.5f)},
        {UserInfoPanelRMB::create(), engine::Vec2(360, 604.5f)}};
    for (const auto& [counter, at] : counters) {
        if (!counter) continue;
        // The centre node's origin is the middle of the canvas, so half the design size is taken
        // off the corner-based position.
        counter->setPosition(at.x - hollin::kDesignWidth / 2, at.y - hollin::kDesignHeight / 2);
        centre_->addChild(counter, 10);
    }
    picture(centre_, "ji_ce_bei_jing.png", 567, 359.5f);
    picture(centre_, "ren_wu_biao_ti.png", 562, 99);
    picture(centre_, "ji_ce_pei_zhi_zi.png", 562, 99);
    // Container 0 holds the slots, 1 the panel or choice below or beside them, and 2 the counselor
    // details. The split lets a strategy choice replace container 1 while the slots and the
    // highlight in container 0 stay in place.
    for (int i = 0; i < 3; ++i) {
        containers_[i] = engine::Node::create();
        containers_[i]->setName("content" + std::to_string(i + 1));
        centre_->addChild(containers_[i], 5);
    }

    back_ = dialoglayout::button(
        "jun_tuan_fan_hui_an.png", "jun_tuan_fan_hui_an_down.png", [this] { pageBack(); }, priority_ - 100);
    back_->setName("back");
    back_->setPosition(fromCentre(69, 49));
    centre_->addChild(back_, 20);
    change_ = controlButton(
        centre_, "ji_ce_an_niu.png", "ji_ce_an_niu_down.png", "ji_ce_geng_huan_zi.png", 286.5f, 565, controlPriority_,
        [this] { changeAction(); }, "change");
    confirm_ = controlButton(
        centre_, "ji_ce_an_niu.png", "ji_ce_an_niu_down.png", "you_xiang_que_ding_zi.png", 838.5f, 565.5f,
        controlPriority_, [this] { yesAction(); }, "confirm");
    cancel_ = controlButton(
        centre_, "ji_ce_an_niu_h.png", "ji_ce_an_niu_h_down.png", "ji_ce_qu_xiao_zi.png", 548.5f, 565.5f,
        controlPriority_, [this] { noAction(); }, "cancel");
    drawPortrait(counselor_);
    // Comes last because the switch fills the containers and changes the state of the three action
    // buttons, all of which have to exist by then.
    pageShowSwith(STRATEGY_PAGE_LOADOUT);
}

// Replaces the portrait in view. An id of 0 or less just removes the old one, and the pointer is
// cleared first so that it does not outlive its node.
void CLayerStrategySecPage::drawPortrait(int counselor) {
    if (portrait_) portrait_->removeFromParent();
    portrait_ = nullptr;
    if (counselor <= 0) return;
    portrait_ = CounselorImageBig::create(counselor);
    portrait_->setName("portrait");
    portrait_->setPosition(fromCentre(286.5f, 336));
    centre_->addChild(portrait_, 10);
}

// The page may come back after the setup changed elsewhere, so it reads the data and builds the
// layout again. Re-entry therefore lands on the plain loadout with no slot selected.
void CLayerStrategySecPage::onEnter() {
    engine::Layer::onEnter();
    for (int id : {GAME_EVENT_STRATEGY_PICKED, GAME_EVENT_COUNSELOR_CHANGE_BOOKED, GAME_EVENT_STRATEGY_CHANGE_BOOKED})
        EventRegistry::registerListener(id, this);
    reloadData();
    buildLayout();
    hollin::takeTouches(this, priority_);
}

void CLayerStrategySecPage::onExit() {
    setTouchEnabled(false);
    EventRegistry::removeListenerEverywhere(this);
    engine::Layer::onExit();
}

// Gives null for a slot out of range and also while the counselor choice is showing, when the slot
// buttons have been removed.
engine::Node* CLayerStrategySecPage::getSlotButton(int slot) const {
    return slot >= 0 && slot < CStrategyConfig::kSlots ? slotButtons_[slot] : nullptr;
}

bool CLayerStrategySecPage::isConfirmShown() const { return confirm_ && confirm_->isVisible(); }

// Empties the containers from the given one upwards. With 1 the slots survive, and so do the
// pointers to them and to the highlight. The strategy list lives in container 1, so its pointer is
// dropped in both uses, 0 and 1.
void CLayerStrategySecPage::emptyContainers(int from) {
    for (int i = from; i < 3; ++i) containers_[i]->removeAllChildren();
    if (from == 0) {
        for (auto*& b : slotButtons_) b = nullptr;
        highlight_ = exclusiveIcon_ = nullptr;
    }
    list_ = nullptr;
}

// A hidden confirm button counts as disabled whatever the second argument says. The stored flags
// are what yesAction and noAction test, so a call that does not come from a visible button is
// ignored too.
void CLayerStrategySecPage::setControls(bool confirmShown, bool confirmEnabled, bool cancelShown) {
    confirmEnabled_ = confirmShown && confirmEnabled;
    cancelShown_ = cancelShown;
    confirm_->setVisible(confirmShown);
    showEnabled(confirm_, confirmEnabled_);
    cancel_->setVisible(cancelShown);
    cancel_->setEnable(cancelShown);
}

// Keeps the flag that changeAction tests in step with the button's look.
void CLayerStrategySecPage::setChange(bool allowed) {
    changeAllowed_ = allowed;
    showEnabled(change_, allowed);
}

// The single place where the page changes view. Old content is emptied before new content is
// drawn, and the button states are set last. Callers set the slot and the pick beforehand, because
// the strategy view reads them.
void CLayerStrategySecPage::pageShowSwith(STRATEGY_PAGE_SHOW_INDEX index) {
    shown_ = index;
    switch (index) {
        case STRATEGY_PAGE_LOADOUT:
            emptyContainers(0);
            // Going back to the loadout discards local choices: data is read again before the
            // portrait, the panel and the slots are drawn from it.
            reloadData();
            selectedSlot_ = -1;
            pickedStrategy_ = 0;
            drawPortrait(counselor_);
            drawExclusivePanel();
            drawLoadout();
            setControls(false, false, false);
            setChange(true);
            break;
        case STRATEGY_PAGE_COUNSELOR:
            emptyContainers(0);
            drawCounselorChoice();
            setControls(true, true, true);
            setChange(false);
            break;
        case STRATEGY_PAGE_STRATEGY:
            // Starting at 1 leaves the slot row and its highlight on screen, so another slot can
            // be tapped while the list is open.
            emptyContainers(1);
            drawStrategyChoice();
            // Confirm starts enabled when the slot already holds a strategy and disabled when it
            // is empty. The change button is not touched, so it keeps its state from the loadout
            // and the counselor choice can be reached from here.
            setControls(true, pickedStrategy_ != 0, true);
            break;
        // Reached by tapping a closed slot: the strategy list gives way to the exclusive panel
        // while the slots stay as drawn.
        case STRATEGY_PAGE_LOADOUT_AGAIN:
            emptyContainers(1);
            drawExclusivePanel();
            setControls(false, false, false);
            break;
    }
}

void CLayerStrategySecPage::drawExclusivePanel() {
    engine::Node* c = containers_[1];
    auto* panel = dialoglayout::panel("jiu_gong_ge_jun_shi_zhuan_shu.png", 60, engine::Size(500, 230));
    panel->setPosition(fromCentre(693, 432));
    c->addChild(panel);
    auto* plate = dialoglayout::panel("bac_tan_chu_kuang_001.png", 10, engine::Size(219, 44));
    plate->setPosition(fromCentre(683.5f, 321));
    c->addChild(plate);
    doubled(c, tr("军师专属计策"), 24, fromCentre(683.5f, 321), kPanelText, kCentre, engine::Size(), 2);
    // Without an exclusive strategy the panel shows its frame and title alone.
    if (special_ <= 0) return;
    if (auto* icon = CItemAvatar::create(special_, -1, false, false, kIconPriority)) {
        icon->setScale(0.7f);
        icon->setPosition(fromCentre(505, 398));
        c->addChild(icon);
    }
    doubled(c, itemName(special_), 22, fromCentre(576, 366.5f), kPanelText, kLeft)->setName("exclusiveName");
    const std::string cost = costText(special_);
    if (!cost.empty()) {
        doubled(c, cost, 22, fromCentre(587.5f, 402), kCost, kLeft)->setName("exclusiveCost");
        // The caption starts after the number, with 14 units allowed per digit: cost "25" moves it
        // from 587.5 to 615.5.
        doubled(c, tr("计策值"), 22, fromCentre(587.5f + 14.f * static_cast<float>(cost.size()), 402), kPanelText,
                kLeft);
    }
    doubled(c, detailText(special_), 20, fromCentre(486, 428), kPanelText, engine::Vec2(0, 1), engine::Size(415, 35))
        ->setName("exclusiveDetail");
}

// Draws the counselor's exclusive icon and the slot row, and stores the slot buttons for
// button_End to attach the highlight to. Expects container 0 to be empty and both slot lists to
// have kSlots entries.
void CLayerStrategySecPage::drawLoadout() {
    engine::Node* c = containers_[0];
    picture(c, "ji_ce_bei_jing_2.png", 489.5f, 163);
    doubled(c, tr("军师专属"), 28, fromCentre(489.5f, 163), kWhite, kCentre, engine::Size(), 2);
    picture(c, "ji_ce_bei_jing_1.png", 756, 161);
    doubled(c, tr("可带计策"), 28, fromCentre(756, 161), kWhite, kCentre, engine::Size(), 2);
    if (counselor_ > 0 && special_ > 0) {
        exclusiveIcon_ = CItemAvatar::create(special_, -1, false, false, kIconPriority);
        if (exclusiveIcon_) {
            exclusiveIcon_->setName("exclusiveIcon");
            exclusiveIcon_->setPosition(fromCentre(488.5f, 238.5f));
            c->addChild(exclusiveIcon_);
        }
    }
    for (int i = 0; i < CStrategyConfig::kSlots; ++i) {
        auto* button = dialoglayout::button(
            "ji_ce_pei_zhi_wu_ping_kuang.png", "ji_ce_pei_zhi_wu_ping_kuang.png", [this, i] { button_End(i); },
            controlPriority_);
        button->setName("slot" + std::to_string(i));
        button->setTag(i);
        button->setTouchSize(engine::Size(94, 94));
        // Slots stand 95 units apart: slot 0 at 613.5, slot 1 at 708.5.
        button->setPosition(fromCentre(613.5f + 95.f * static_cast<float>(i), 238.5f));
        c->addChild(button);
        slotButtons_[i] = button;
        const int restriction = restrictions_[static_cast<size_t>(i)];
        // A closed slot keeps its button, so tapping it still reaches button_End, but it gets
        // neither strategy icon, arrow nor kind name.
        if (restriction < 0) {
            auto* closed = CommonUtils::loadSprite("ji_ce_pei_zhi_jing_zhi.png");
            closed->setName("closed");
            button->addChild(closed, 5);
            continue;
        }
        const int strategy = slots_[static_cast<size_t>(i)];
        if (strategy > 0) {
            if (auto* icon = CItemAvatar::create(strategy, -1, false, false, kIconPriority)) {
                icon->setName("strategy");
                button->addChild(icon, 1);
            }
        }
        auto* arrow = CommonUtils::loadSprite("ji_ce_pei_zhi_jian_tou.png");
        arrow->setPosition(0, -26);
        button->addChild(arrow, 2);
        // Restriction 5 has a five-character Chinese name against three for the others. At size 15
        // it takes about 75 units; at size 20 it would need about 100, more than the 95 between
        // slots.
        auto* kind =
            engine::LabelTTF::create(strategypage::slotKindName(restriction), kFont, restriction == 5 ? 15 : 20);
        kind->setName("kind");
        kind->setColor(kSlotText);
        kind->setPosition(0, -38);
        button->addChild(kind, 3);
    }
}

// Needs a valid selectedSlot_, since the restriction is looked up without a check. button_End sets
// it just before switching to this view.
void CLayerStrategySecPage::drawStrategyChoice() {
    engine::Node* c = containers_[1];
    auto* band = dialoglayout::panel("jun_tuan_san_jie_bei.png", 40, engine::Size(534, 126));
    band->setPosition(fromCentre(696, 462));
    c->addChild(band);
    picture(c, "ji_ce_hua_wen.png", 696, 462);
    picture(c, "ji_ce_bei_jing_4.png", 694.5f, 318);
    picture(c, "ji_ce_bei_jing_3.png", 687.5f, 359.5f);
    doubled(c, tr("请选择要放入栏位的计策"), 28, fromCentre(687.5f, 359.5f), kWhite, kCentre, engine::Size(), 2);
    list_ = CLayerStrategyListSelect::create();
    list_->setName("list");
    list_->setPosition(fromCentre(440, 512));
    c->addChild(list_);
    list_->openListShow(strategies_, restrictions_[static_cast<size_t>(selectedSlot_)], pickedStrategy_,
                        controlPriority_);
}

void CLayerStrategySecPage::drawCounselorChoice() {
    engine::Node* c = containers_[1];
    auto* band = dialoglayout::panel("jun_tuan_san_jie_bei.png", 40, engine::Size(304, 337));
    band->setPosition(fromCentre(811, 362.5f));
    c->addChild(band);
    picture(c, "ji_ce_bei_jing_3.png", 688, 160);
    doubled(c, tr("选择军师"), 28, fromCentre(688, 160), kWhite, kCentre, engine::Size(), 2);
    picture(c, "back_jun_shi.png", 539, 362.5f);

    auto* content = engine::Layer::create();
    // Rounds up to full rows of three: 7 counselors give (7 + 2) / 3 = 3 rows and a height of 324.
    // None at all gives 0 rows.
    const size_t rows = (counselors_.size() + 2) / 3;
    const float height = 108.f * static_cast<float>(rows);
    for (size_t i = 0; i < counselors_.size(); ++i) {
        const int id = counselors_[i];
        engine::RefPtr<CLayerStrategySecPage> self(this);
        auto* avatar =
            CLayerCounselorAvatar::create(id, controlPriority_, id == counselor_,
                                          engine::CallFunc::create([self, id] { self->counselorPicked(id); }));
        avatar->setName("counselor" + std::to_string(id));
        // Counts columns from the left and rows from the top, while y grows upwards. With 7
        // counselors, index 4 is column 1 of row 1: x = 94 + 2 = 96 and y = 324 - 100 - 100 = 124.
        avatar->setPosition(94.f * static_cast<float>(i % 3) + 2, height - 100.f - 100.f * static_cast<float>(i / 3));
        content->addChild(avatar);
    }
    auto* scroll = engine::ScrollView::create(engine::Size(300, 320), content);
    scroll->setName("counselors");
    scroll->setDirection(engine::ScrollViewDirection::Vertical);
    scroll->setTouchPriority(priority_ - 10);
    scroll->setDelegate(this);
    scroll->setContentSize(engine::Size(300, height));
    scroll->setPosition(fromCentre(666, 516.5f));
    // Lines the top of the content up with the top of the 320-unit view, so the first row is
    // visible at once. A height of 324 gives an offset of -4.
    scroll->setContentOffset(engine::Vec2(0, 320.f - height), false);
    c->addChild(scroll);
    counselorDetailShow(pickedCounselor_);
}

// Records the choice locally and sends nothing; yesAction does that. The broadcast moves the
// covers, then the portrait and the details follow the new id, so the player sees a counselor
// before confirming.
void CLayerStrategySecPage::counselorPicked(int counselor) {
    NewGameGuideManager::Self()->fireTrigger("select");
    pickedCounselor_ = counselor;
    Notification(GAME_EVENT_COUNSELOR_PICKED, std::to_string(counselor));
    counselorDetailShow(counselor);
}

// Shows the portrait and a scrollable description of one counselor. An id of 0 or less clears
// both; an id without a row still lists its headings, with empty names.
void CLayerStrategySecPage::counselorDetailShow(int counselor) {
    drawPortrait(counselor);
    engine::Node* c = containers_[2];
    c->removeAllChildren();
    if (counselor <= 0) return;
    const CItem* row = GameData::ItemData()->getElementByID(counselor);
    // The first field is the exclusive strategy and the following ones are slot restrictions, cut
    // off at kSlots. With room for three slots, "501,0,3,-1" gives strategy 501 and restrictions
    // 0, 3 and -1, the last of which has an empty label.
    std::vector<int> values = row ? split_int(row->getItemValue(), ",") : std::vector<int>();
    const int exclusive = values.empty() ? 0 : values[0];
    std::vector<int> restrictions;
    for (size_t i = 1; i < values.size() && i <= static_cast<size_t>(CStrategyConfig::kSlots); ++i)
        restrictions.push_back(values[i]);

    auto* content = engine::Layer::create();
    // The text is stacked from the bottom up, so the lines are added in reverse reading order and
    // the counselor's name, added last, ends up on top. y also becomes the content height.
    float y = 0;
    // Adds one line at the current height and moves y up by its measured height plus 5. Measuring
    // matters for the boxed lines: with a box height of 0 a long description can wrap into several
    // rows.
    auto line = [&](const std::string& text, float size, float x, const engine::Color3B& colour, float boxWidth,
                    const std::string& name) {
        auto* l = boxWidth > 0 ? engine::LabelTTF::create(text, kFont, size, engine::Size(boxWidth, 0),
                                                          engine::TextAlignment::Left)
                               : engine::LabelTTF::create(text, kFont, size);
        l->setName(name);
        l->setColor(colour);
        l->setAnchorPoint(engine::Vec2(0, 0));
        l->setPosition(x, y);
        content->addChild(l);
        y += l->getContentSize().height + 5;
        return l;
    };
    // Runs from the last restriction down to the first, so slot 0 stands highest. Testing before
    // the decrement lets the unsigned index finish at 0 and handles an empty list.
    for (size_t i = restrictions.size(); i-- > 0;) {
        auto* label = line(strategypage::restrictionLabel(restrictions[i]), 20, 10, kDetailText, 0,
                           "restriction" + std::to_string(i));
        auto* one = engine::LabelTTF::create("1", kFont, 20);
        one->setColor(kGreen);
        one->setAnchorPoint(engine::Vec2(0, 0));
        // Uses the label's own position because the helper has already moved y up to the next
        // line.
        one->setPosition(label->getPosition().x + label->getContentSize().width + 14, label->getPosition().y);
        content->addChild(one);
    }
    line(tr("可带计策"), 20, 12, kWhite, 0, "slotsTitle");
    line(detailText(exclusive), 18, 10, kDetailText, 180, "exclusiveDetail");
    line(costText(exclusive) + " " + tr("计策值"), 20, 10, kGreen, 192, "exclusiveCost");
    line(tr("(军师专属)"), 17, 17, kDetailText, 0, "exclusiveMark");
    line(itemName(exclusive), 20, 12, kWhite, 180, "exclusiveName");
    line(row ? row->getName() : std::string(), 24, 10, kGold, 192, "counselorName");

    auto* scroll = engine::ScrollView::create(engine::Size(540, 305), content);
    scroll->setName("details");
    scroll->setDirection(engine::ScrollViewDirection::Vertical);
    scroll->setTouchPriority(controlPriority_);
    scroll->setDelegate(this);
    scroll->setContentSize(engine::Size(540, y));
    scroll->setPosition(fromCentre(438, 515));
    // Starts the view at the top: with 405 units of text the offset is 305 - 405 = -100.
    scroll->setContentOffset(engine::Vec2(0, 305.f - y), false);
    c->addChild(scroll);
}

// Handles a tap on a slot. The old highlight goes first, whichever slot it was on, so one slot at
// most is marked. An open slot leads to the strategy choice; a closed one puts the exclusive panel
// back.
void CLayerStrategySecPage::button_End(int slot) {
    NewGameGuideManager::Self()->fireTrigger("select");
    if (highlight_) highlight_->removeFromParent();
    highlight_ = nullptr;
    if (slot < 0 || slot >= CStrategyConfig::kSlots) return;
    if (restrictions_[static_cast<size_t>(slot)] >= 0) {
        highlight_ = CommonUtils::loadSprite("ji_ce_pei_zhi_xuan_zhong_1.png");
        highlight_->setName("highlight");
        slotButtons_[slot]->addChild(highlight_, 10000);
        // Slot and pick are set before the switch because drawing the list reads both. The slot's
        // present strategy serves as the first pick, so it appears selected and can be confirmed
        // unchanged.
        selectedSlot_ = slot;
        pickedStrategy_ = slots_[static_cast<size_t>(slot)];
        pageShowSwith(STRATEGY_PAGE_STRATEGY);
    } else {
        pageShowSwith(STRATEGY_PAGE_LOADOUT_AGAIN);
    }
}

// Sends the choice of the view in front and leaves that view as it is; the switch back happens
// when the matching "booked" event arrives in handleMessage.
void CLayerStrategySecPage::yesAction() {
    if (!confirmEnabled_) return;
    if (shown_ == STRATEGY_PAGE_COUNSELOR) {
        CWeb::Request()->changeCounselor(pickedCounselor_);
    } else if (shown_ == STRATEGY_PAGE_STRATEGY && selectedSlot_ >= 0) {
        // The change is made in a copy, so slots_ keeps the saved state until the configuration is
        // read again. The request carries the full slot list, not just the altered slot.
        std::vector<int> slots = slots_;
        slots[static_cast<size_t>(selectedSlot_)] = pickedStrategy_;
        CWeb::Request()->changeStrategy(counselor_, slots);
    }
    NewGameGuideManager::Self()->fireTrigger("select");
}

// Drops the local pick of the view in front and goes back to the loadout without a request.
void CLayerStrategySecPage::noAction() {
    if (!cancelShown_) return;
    if (shown_ == STRATEGY_PAGE_COUNSELOR) {
        pickedCounselor_ = counselor_;
        drawPortrait(counselor_);
    } else if (shown_ == STRATEGY_PAGE_STRATEGY) {
        selectedSlot_ = -1;
        pickedStrategy_ = 0;
    }
    pageShowSwith(STRATEGY_PAGE_LOADOUT);
}

void CLayerStrategySecPage::changeAction() {
    if (!changeAllowed_) return;
    pageShowSwith(STRATEGY_PAGE_COUNSELOR);
    NewGameGuideManager::Self()->fireTrigger("select");
}

// Holds a reference to the page, because going back may release it while this method is still
// running. The content is emptied first, and the notification then closes a detail card attached
// to the scene.
void CLayerStrategySecPage::pageBack() {
    engine::RefPtr<CLayerStrategySecPage> self(this);
    NewGameGuideManager::Self()->fireTrigger("select");
    CAudio::Self()->playEffect("click_02");
    emptyContainers(0);
    engine::NotificationCenter::getInstance()->postNotification(CLayerStratDetailWindow::kCloseNotification);
    WindowManager::Self()->goBack(nullptr);
}

// Receives picks from the strategy list and the two "booked" events that end a choice. Ids are
// compared after conversion from the text payload.
void CLayerStrategySecPage::handleMessage(int id, std::string payload) {
    switch (id) {
        case GAME_EVENT_STRATEGY_PICKED:
            pickedStrategy_ = StringToInt(payload);
            // The stored pick is what yesAction will send. Confirm is enabled just in the strategy
            // view and for a non-zero id, so a pick event arriving in another view leaves the
            // buttons alone.
            if (shown_ == STRATEGY_PAGE_STRATEGY && pickedStrategy_ != 0) setControls(true, true, true);
            break;
        case GAME_EVENT_STRATEGY_CHANGE_BOOKED:
            // The selection is cleared, and the switch then reads the configuration again, so the
            // slots are drawn from saved data and not from the local pick.
            selectedSlot_ = -1;
            pickedStrategy_ = 0;
            pageShowSwith(STRATEGY_PAGE_LOADOUT);
            NewGameGuideManager::Self()->fireTrigger("select");
            break;
        case GAME_EVENT_COUNSELOR_CHANGE_BOOKED:
            counselor_ = pickedCounselor_;
            pageShowSwith(STRATEGY_PAGE_LOADOUT);
            break;
        default: break;
    }
}
