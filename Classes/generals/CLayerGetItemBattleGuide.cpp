/*
 * Shows where an item can be won and leads from there to the battle. The popup reads the item's
 * row, builds the card, name and count on its panel, and then adds the battle list. The list turns
 * the drop text into entries once, when it is created; drawing a row and handling a tap both parse
 * the same entry by index, so a row and its action agree. Every position goes through onPanel, so
 * the panel must be loaded before anything is placed. Missing table rows lead to empty texts and a
 * log line, not to a failed window.
 */
#include "generals/CLayerGetItemBattleGuide.h"

#include <algorithm>

#include "base/CAudio.h"
#include "base/CLanguage.h"
#include "base/DesignCanvas.h"
#include "base/StringHelpers.h"
#include "base/TextFormat.h"
#include "base/WindowEntry.h"
#include "campaign/BattleSelectView.h"
#include "data/GameData.h"
#include "generals/DetailLayout.h"
#include "model/Backpack.h"
#include "model/GeneralInfoManager.h"
#include "model/PVEManager.h"
#include "shell/DialogLayout.h"
#include "shell/WindowManager.h"
#include "widgets/CommonUtils.h"
#include "widgets/ItemAvatars.h"

namespace {

constexpr int kEliteBattleType = 5;
constexpr int kCardPriority = -1073741822;
const engine::Color3B kRowText(87, 56, 45);
const engine::Color3B kElite(162, 0, 160);
const engine::Vec2 kLeftMiddle(0.f, 0.5f);

std::string tr(const std::string& text) { return CLanguage::Self()->getData(text); }

// "chapter#battle" as two numbers (0 where missing).
std::pair<int, int> splitEntry(const std::string& entry) {
    std::vector<std::string> f = split(entry, "#");
    // "12#3" gives {12, 3} and "12" gives {12, 0}. Relies on split returning at least one piece.
    // Callers treat chapter 0 as a row without a battle.
    return {StringToInt(f[0]), f.size() > 1 ? StringToInt(f[1]) : 0};
}

engine::LabelTTF* rowLabel(engine::Node* parent, const std::string& text, const char* font,
                           const engine::Color3B& colour, const engine::Vec2& at) {
    auto* l = engine::LabelTTF::create(text, font, 24);
    l->setColor(colour);
    l->enableShadow(engine::Size(1, -1), 1.f, 1.f);
    // The given point is the left edge of the text, so names of different length start in one
    // column and grow to the right.
    l->setAnchorPoint(kLeftMiddle);
    l->setPosition(at);
    parent->addChild(l);
    return l;
}

}  // namespace

// ---------------------------------------------------------------- row

CLayerGetItemBattleListCell* CLayerGetItemBattleListCell::create() {
    return engine::make<CLayerGetItemBattleListCell>(&CLayerGetItemBattleListCell::initWithUI);
}

bool CLayerGetItemBattleListCell::initWithUI() {
    if (!engine::Node::init()) return false;
    const engine::Size row(kRowWidth, kRowHeight);
    auto at = [&row](float x, float y) { return detaillayout::inBox(row, x, y); };
    auto* container = engine::Node::create();
    // The container sits in the middle of the row, at (162, 47), and the children's places are
    // worked out from the row size by the helper above.
    container->setPosition(kRowWidth / 2, kRowHeight / 2);
    addChild(container);
    container->addChild(dialoglayout::panel("jiu_gong_ge_jun_shi_zhuan_shu.png", 5, row));
    // Stays without an image until decorative finds a boss. It is added before the frame, so the
    // frame is drawn over its edges.
    boss_ = engine::Sprite::create();
    boss_->setName("boss");
    boss_->setScale(0.5472f);
    boss_->setPosition(at(60, 47.5f));
    container->addChild(boss_);
    auto* frame = CommonUtils::loadSprite("bu_dui_kuang_ti_07.png");
    frame->setScale(0.5472f);
    frame->setPosition(at(60, 47.5f));
    container->addChild(frame);
    // The texts set here are placeholders; decorative replaces the names and hides or fills the
    // elite pair.
    chapter_ = rowLabel(container, tr("本传"), "TrebuchetMS-Bold", kRowText, at(106, 30));
    battle_ = rowLabel(container, tr("战斗"), "TrebuchetMS-Bold", kRowText, at(106, 64));
    eliteMark_ = rowLabel(container, tr("精英"), "Arial-BoldMT", kElite, at(261, 30.56f));
    eliteCounter_ = rowLabel(container, "(1/1)", "Arial-BoldMT", kElite, at(261, 65.56f));
    // Unlike the names, these two are centred on x 261, so the mark and the counter stay in line
    // whatever their widths.
    for (engine::LabelTTF* l : {eliteMark_, eliteCounter_}) l->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    return true;
}

void CLayerGetItemBattleListCell::decorative(int chapterId, int battleId) {
    const CScreenplay* chapter = GameData::ScreenplayData()->getElementByID(chapterId);
    const CBattle* battle = GameData::BattleData()->getElementByID(battleId);
    // An unknown chapter leaves only the suffix, an unknown battle an empty text; the row is still
    // shown.
    chapter_->setString((chapter ? chapter->getName() : std::string()) + tr("传"));
    battle_->setString(battle ? battle->getName() : std::string());
    if (!chapter || !battle)
        engine::log("@@ GENDEV: drop entry %d#%d names no chapter or battle of the tables", chapterId, battleId);
    const CEnemy* boss = battle ? GameData::EnemyData()->getElementByID(battle->getBossEnemyID()) : nullptr;
    // Without a battle or an enemy row for its boss, the icon keeps the frame it had, which is
    // none in a new row.
    if (boss) boss_->setDisplayFrame(CommonUtils::loadSpriteFrame(boss->getAvatarName() + "_icon.png"));
    bool elite = battle && battle->getBattleType() == kEliteBattleType;
    eliteMark_->setVisible(elite);
    eliteCounter_->setVisible(elite);
    // A count of 2 reads "(2/3)". For other battles the placeholder text stays, but hidden.
    if (elite) eliteCounter_->setString(formatText("(%d/3)", {PVEManager::Self()->getBattleBuyCount(battleId)}));
}

// ---------------------------------------------------------------- list

CLayerGetItemBattleList* CLayerGetItemBattleList::create(int touchPriority, int itemId) {
    return engine::make<CLayerGetItemBattleList>(&CLayerGetItemBattleList::initWith, touchPriority, itemId);
}

std::string CLayerGetItemBattleList::dropListOf(int itemId) {
    const CItem* row = GameData::ItemData()->getElementByID(itemId);
    if (!row) return "";
    int type = row->getItemType();
    // Equipment is asked through its own row type. A row with an equipment type that is not a
    // CEquip falls through to the plain item's list below.
    if (type >= ItemType_EquipFirst && type <= ItemType_EquipLast)
        if (auto* equip = dynamic_cast<const CEquip*>(row)) return equip->getBattleList();
    return row->getBattleList();
}

hollin::Seam<std::string(int)>& CLayerGetItemBattleList::dropList() {
    // One static object serves every call, so a function put in its place applies to all lists
    // created afterwards. Lists that already exist keep the entries they parsed.
    static hollin::Seam<std::string(int)> seam{"CLayerGetItemBattleList dropList",
                                               &CLayerGetItemBattleList::dropListOf};
    return seam;
}

bool CLayerGetItemBattleList::initWith(int touchPriority, int itemId) {
    if (!engine::Layer::init()) return false;
    priority_ = touchPriority;
    itemId_ = itemId;
    std::string drops = dropList()(itemId);
    // Both spellings of "no drops" must be caught here. Splitting "0" would yield one entry with
    // chapter 0 and so a blank row.
    if (drops != "0" && !drops.empty()) entries_ = split(drops, ",");
    // The table fills from the bottom, with index 0 lowest, so the reversal puts the first drop on
    // top. "3#1,3#2,4#5" becomes 4#5, 3#2, 3#1, and 3#1 ends up as the top row.
    std::reverse(entries_.begin(), entries_.end());
    table_ = engine::TableView::create(this, engine::Size(kViewWidth, kViewHeight));
    table_->setName("table");
    table_->setDirection(engine::ScrollViewDirection::Vertical);
    table_->setVerticalFillOrder(engine::TableViewFillOrder::BottomUp);
    table_->setDelegate(this);
    // One step ahead of the popup, which swallows everything else.
    table_->setTouchPriority(touchPriority - 1);
    addChild(table_);
    return true;
}

void CLayerGetItemBattleList::onEnter() {
    engine::Layer::onEnter();
    // Rows are built anew each time the list comes on stage, so the elite counters and names are
    // read again. The entries themselves are not.
    table_->reloadData();
}

ssize_t CLayerGetItemBattleList::numberOfCellsInTableView(engine::TableView*) {
    return static_cast<ssize_t>(entries_.size());
}

engine::Size CLayerGetItemBattleList::cellSizeForTable(engine::TableView*) {
    // The extra 4 is the gap between rows. A cell is 98 high, so the view of 304 shows a little
    // over three.
    return engine::Size(CLayerGetItemBattleListCell::kRowWidth, CLayerGetItemBattleListCell::kRowHeight + 4);
}

engine::TableViewCell* CLayerGetItemBattleList::tableCellAtIndex(engine::TableView*, ssize_t idx) {
    // A cell is returned in every case; a bad index or an entry with chapter 0 gives a blank one
    // that still takes up its height.
    auto* cell = engine::TableViewCell::create();
    if (idx < 0 || idx >= static_cast<ssize_t>(entries_.size())) return cell;
    auto [chapterId, battleId] = splitEntry(entries_[idx]);
    if (chapterId == 0) return cell;
    auto* row = CLayerGetItemBattleListCell::create();
    row->setName("row");
    row->decorative(chapterId, battleId);
    cell->addChild(row);
    return cell;
}

void CLayerGetItemBattleList::tableCellTouched(engine::TableView*, engine::TableViewCell* cell) {
    ssize_t idx = cell->getIdx();
    // The same checks as in tableCellAtIndex, so a cell drawn blank also does nothing when tapped.
    if (idx < 0 || idx >= static_cast<ssize_t>(entries_.size())) return;
    auto [chapterId, battleId] = splitEntry(entries_[idx]);
    // An empty row names no battle.
    if (chapterId == 0) return;
    // Checked before any window is touched, so after the alert the popup is still there and
    // another row can be tried.
    if (!PVEManager::Self()->isBattleOpen(battleId)) {
        WindowManager::Self()->alert(tr("关卡尚未解锁"));
        return;
    }
    const CBattle* battle = GameData::BattleData()->getElementByID(battleId);
    const CScreenplay* chapter = GameData::ScreenplayData()->getElementByID(chapterId);
    bool elite = battle && battle->getBattleType() == kEliteBattleType;
    // Stays 0, the first battle, when the chapter is unknown or does not list this battle.
    int index = 0;
    if (chapter) {
        // The index counts within the list of the battle's own kind, so the elite flag and the
        // index passed on below must come from the same choice. With battles 301, 302 and 305,
        // battle 305 gives 2.
        const std::vector<int>& battles = elite ? chapter->getEliteBattleList() : chapter->getBattleList();
        auto it = std::find(battles.begin(), battles.end(), battleId);
        if (it != battles.end())
            index = static_cast<int>(it - battles.begin());
        else
            engine::log("@@ GENDEV: battle %d is not in the lists of chapter %d; its first battle is selected",
                        battleId, chapterId);
    }
    // The values are passed by position: chapter id, elite flag, index in the matching list, then
    // a fixed 1 and true. The third elite battle of chapter 7 gives 7, 1, 2, 1, true.
    auto* argument = engine::Array::create();
    argument->addObject(engine::Integer::create(chapterId));
    argument->addObject(engine::Integer::create(elite ? 1 : 0));
    argument->addObject(engine::Integer::create(index));
    argument->addObject(engine::Integer::create(1));
    argument->addObject(engine::Bool::create(true));
    WindowManager::Self()->replaceWindow(BattleSelectView::create, argument);
}

// ---------------------------------------------------------------- popup

engine::Layer* CLayerGetItemBattleGuide::create(engine::Ref* argument, int priority) {
    auto* item = engine::as<engine::Integer>(argument);
    if (!item) return nullptr;
    return engine::make<CLayerGetItemBattleGuide>(&CLayerGetItemBattleGuide::initWith, item->getValue(), priority);
}

bool CLayerGetItemBattleGuide::initWith(int itemId, int priority) {
    if (!engine::Layer::init()) return false;
    itemId_ = itemId;
    priority_ = priority;
    // Lower numbers are served first. For a popup at -100 the battle table is at -101 and the
    // close button at -110, so the button comes before both.
    buttonPriority_ = priority - 10;
    hollin::takeTouches(this, priority);
    container_ = engine::Node::create();
    container_->setName("container");
    container_->setPosition(hollin::kDesignWidth / 2, hollin::kDesignHeight / 2);
    addChild(container_);
    CAudio::Self()->playEffect("popup_window");
    // Must come after container_ and the priorities are set, because the nodes built there use
    // them.
    initWithUI();
    return true;
}

engine::Vec2 CLayerGetItemBattleGuide::onPanel(float x, float y) const {
    // Converts a point on the panel into the container's coordinates. The panel is added without a
    // position, so its middle is the container's origin. Needs panel_ to be loaded.
    return detaillayout::inBox(panel_->getContentSize(), x, y);
}

void CLayerGetItemBattleGuide::initWithUI() {
    // Black at 178 of 255, about 70 percent, darkens the screen behind. At z -1 it stays beneath
    // the container.
    addChild(engine::LayerColor::create(engine::Color4B(0, 0, 0, 178), hollin::kDesignWidth, hollin::kDesignHeight),
             -1);
    panel_ = CommonUtils::loadSprite("bac_huo_qu.png");
    container_->addChild(panel_);

    const CItem* row = GameData::ItemData()->getElementByID(itemId_);
    if (!row) engine::log("@@ GENDEV: the item source of item %d, which the item table lacks", itemId_);
    std::string name = row ? row->getName() : std::string();
    // The number in the backpack. For fragments of a general the player already has, it is
    // replaced below by the count in the general's record.
    int owned = Backpack::pSelf()->getItemCount(itemId_);
    auto addAt = [this](engine::Node* node, float x, float y) {
        node->setPosition(onPanel(x, y));
        container_->addChild(node);
        return node;
    };
    auto plate = [&](float x, float y, float scaleX) {
        auto* s = CommonUtils::loadSprite("bac_tan_chu_kuang_001.png");
        s->setScaleX(scaleX);
        addAt(s, x, y);
    };
    auto nameLabel = [&](float x, float y) {
        name_ = engine::LabelTTF::create(name, "FZDaHei-B02S", 26);
        name_->setName("name");
        addAt(name_, x, y);
    };

    if (row && row->getItemType() == ItemType_Fragment) {
        addAt(CItemAvatar::create(itemId_, -1, true, false, kCardPriority), 85, 60);
        plate(237.5f, 85, 0.6997f);
        nameLabel(237.5f, 85);
        // For a fragment, the item value is the id of the general it belongs to.
        int general = StringToInt(row->getItemValue());
        int needed = 0;
        // The goal depends on ownership: an owned general brings both numbers from his record,
        // while for one not owned the backpack count is set against the fragments needed to summon
        // him. An unknown general leaves needed at 0.
        if (GeneralInfoManager::Self()->isOwned(general)) {
            const GeneralInfo& record = GeneralInfoManager::Self()->getGeneralInfoByID(general);
            owned = record.fragCount;
            needed = record.fragsNeeded;
        } else {
            const CGeneral* unit = GameData::GeneralData()->getElementByID(general);
            needed = unit ? unit->getFragNeedToSummon() : 0;
        }
        auto* back = CommonUtils::loadSprite("cao_wu_xi_you_du_02.png");
        back->setScaleX(0.8251f);
        back->setScaleY(0.7333f);
        addAt(back, 193, 120);
        bar_ = detaillayout::leftFillBar("cao_wu_xi_you_du_01.png");
        bar_->setName("bar");
        bar_->setScaleX(0.8251f);
        bar_->setScaleY(0.7333f);
        // No fragments needed (the top rarity, or a table without the count) leaves the bar empty.
        float share = needed > 0 ? static_cast<float>(owned) / static_cast<float>(needed) : 0.f;
        // The bar is held between 0 and 100, while the text below shows the real numbers. 30 of 80
        // fills 37.5 percent; 90 of 80 fills 100 and still reads "90/80".
        bar_->setPercentage(100.f * std::min(std::max(share, 0.f), 1.f));
        addAt(bar_, 42, 120);
        count_ = engine::LabelBMFont::create(formatText("%d/%d", {owned, needed}), "num_zhu_ye_bai_01.fnt");
        addAt(count_, 193, 124);
    } else {
        addAt(CItemAvatar::create(itemId_, -1, true, false, kCardPriority), 102, 88);
        plate(238, 74, 0.5942f);
        nameLabel(238, 73.86f);
        // The two captions stand on either side of the number, which is placed between them at x
        // 250.5.
        for (const auto& [text, x] : {std::pair<const char*, float>{"拥有:", 198.58f}, {"件", 290.26f}}) {
            auto* l = engine::LabelTTF::create(tr(text), "FZDaHei-B02S", 26);
            l->setColor(kRowText);
            addAt(l, x, 117.86f);
        }
        count_ = engine::LabelBMFont::create(std::to_string(owned), "kelp_xiao_pai.fnt");
        addAt(count_, 250.5f, 118.5f);
    }
    if (count_) count_->setName("count");

    close_ = dialoglayout::button(
        "jun_tuan_guan_bi_an.png", "jun_tuan_guan_bi_an_down.png", [this] { close(); }, buttonPriority_);
    close_->setName("close");
    addAt(close_, 358.5f, 22);
    // Called last, since the list is placed through onPanel and added to the container like the
    // rest.
    showBattleSelectButton();
}

void CLayerGetItemBattleGuide::showBattleSelectButton() {
    // Receives the popup's own priority; the list itself moves its table one step ahead.
    list_ = CLayerGetItemBattleList::create(priority_, itemId_);
    list_->setName("list");
    // The point is the corner from which the 337 by 304 view extends, not its middle.
    list_->setPosition(onPanel(34, 445));
    container_->addChild(list_);
}

void CLayerGetItemBattleGuide::close() { WindowManager::Self()->goBack(nullptr); }
