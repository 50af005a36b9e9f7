/*
 * Runs the screen where the player draws rewards from up to three panels, each tied to one kind of
 * draw. CLayerQuest first requests the quest data and builds the panels when it arrives; the
 * shared base lays out the widgets and each panel's decorate adapts them. A tap goes through
 * ButtonSelect and postSelect to select1 or select10, then through draw to the quest model, and
 * answered shows the result or a refusal. Titles, prices and the discount look are refreshed by
 * upDataTimeTitle on a one second tick, on a notification and after a successful draw.
 */
#include "generals/CLayerQuest.h"

#include <algorithm>

#include "base/CAudio.h"
#include "base/CLanguage.h"
#include "base/DesignCanvas.h"
#include "base/StringHelpers.h"
#include "base/TimeManager.h"
#include "base/UIConfig.h"
#include "data/CVipLevelData.h"
#include "generals/LotteryShow.h"
#include "model/DB_User.h"
#include "shell/NewGameGuideManager.h"
#include "shell/WindowManager.h"
#include "widgets/UserInfoPanel.h"

namespace {

constexpr const char* kBoldFont = "Arial-BoldMT";
const engine::Color3B kTitleColour(254, 207, 84);
constexpr const char* kFreeInfoChanged = "QuestFreeInfoUpData";
// Both values lie just below the largest 32-bit integer, so the show and the mark stay above their
// siblings. They are used under different parents and do not compete with each other.
constexpr int kShowZ = 0x7FFFFFFD;
constexpr int kNewMarkZ = 0x7FFFFFFE;

std::string tr(const std::string& text) { return CLanguage::Self()->getData(text); }

// The clock for the free draws. The discount countdown reads TimeManager instead, so the two
// should not be mixed in one subtraction.
long serverNow() { return DB_User::GetData()->getTime(); }

engine::LabelTTF* titleLabel(const std::string& text, const char* font, float size) {
    auto* label = engine::LabelTTF::create(text, font, size);
    label->setColor(kTitleColour);
    return label;
}

}  // namespace

// ---------------------------------------------------------------- title widgets

QuestTextFreeCount* QuestTextFreeCount::create() {
    return engine::make<QuestTextFreeCount>(&QuestTextFreeCount::initWidget);
}

bool QuestTextFreeCount::initWidget() {
    if (!engine::Node::init()) return false;
    caption_ = titleLabel(tr("免费次数"), kBoldFont, 20);
    // The caption's right edge is put at 8 and the value's left edge at 16, whatever the width of
    // the translation. A caption 80 wide is centred at -32 and so ends at 8.
    caption_->setPosition(8 - caption_->getContentSize().width / 2, 0);
    addChild(caption_);
    value_ = titleLabel("0/0", kBoldFont, 20);
    value_->setPosition(16 + value_->getContentSize().width / 2, 0);
    addChild(value_);
    return true;
}

void QuestTextFreeCount::setString(int left, int max) { value_->setString(IntToString(left) + "/" + IntToString(max)); }

QuestTextFreeTime* QuestTextFreeTime::create() {
    return engine::make<QuestTextFreeTime>(&QuestTextFreeTime::initWidget);
}

bool QuestTextFreeTime::initWidget() {
    if (!engine::Node::init()) return false;
    time_ = titleLabel("00:00:00", kBoldFont, 20);
    // Here the clock ends at 5 and the caption begins at 10, which leaves the line roughly centred
    // on the node.
    time_->setPosition(5 - time_->getContentSize().width / 2, 0);
    addChild(time_);
    caption_ = engine::LabelTTF::create(tr("后免费"), "HelveticaNeue-Medium", 18);
    caption_->setPosition(10 + caption_->getContentSize().width / 2, 0);
    addChild(caption_);
    return true;
}

void QuestTextFreeTime::setString(int seconds) { time_->setString(FormatTime(seconds)); }

// Shows a whole sentence in place of the clock: the time is hidden and the caption takes the
// middle.
void QuestTextFreeTime::setString(const std::string& text) {
    time_->setVisible(false);
    caption_->setString(text);
    caption_->setPosition(0, 0);
}

// ---------------------------------------------------------------- panels

engine::Vec2 QuestSelectPanel::at(float x, float y) { return engine::Vec2(x - kWidth / 2, kHeight / 2 - y); }

bool QuestSelectPanel::init(engine::Ref*, int priority) {
    if (!engine::Node::init()) return false;
    // Both priorities must be set before initWithUI, since makeButton gives controlPriority_ to
    // each button it makes.
    priority_ = priority;
    controlPriority_ = priority - 1;
    setContentSize(engine::Size(kWidth, kHeight));
    initWithUI();
    return true;
}

// Makes a button whose tag is the size of the draw, 1 or 10, which ButtonSelect reads back. The
// text sprite is a child named "text" so that it can be found and changed later.
engine::ControlButton* QuestSelectPanel::makeButton(const std::string& normal, const std::string& pressed,
                                                    const std::string& text, const engine::Size& size,
                                                    const engine::Vec2& place, int tag) {
    auto* button = engine::ControlButton::create(CommonUtils::loadScale9Sprite(normal));
    button->setBackgroundSpriteForState(CommonUtils::loadScale9Sprite(pressed), engine::ControlState::Highlighted);
    button->setPreferredSize(size);
    button->setZoomOnTouchDown(false);
    button->setTouchPriority(controlPriority_);
    button->setTag(tag);
    button->setPosition(place);
    button->addTargetWithActionForControlEvents(
        this, [this](engine::Ref* sender, engine::ControlEvent event) { ButtonSelect(sender, event); },
        engine::ControlEvent::TouchUpInside);
    engine::Sprite* label = CommonUtils::loadSprite(text);
    label->setName("text");
    // Children are placed from the button's lower left corner, so half the size is the middle:
    // (60, 26) for a button of 120 by 52.
    label->setPosition(size.width / 2, size.height / 2);
    button->addChild(label, 100);
    layer_->addChild(button);
    return button;
}

// Creates every widget the panels share and calls decorate last, because the panels move, hide or
// fill widgets that must exist by then.
void QuestSelectPanel::initWithUI() {
    layer_ = engine::Layer::create();
    layer_->setName("panelLayer");
    addChild(layer_);

    background_ = engine::Sprite::create();
    background_->setName("background");
    layer_->addChild(background_, -1);

    previewRow_ = engine::Node::create();
    previewRow_->setName("preview");
    previewRow_->setPosition(at(133.5f, 341.5f));
    previewRow_->setScale(0.75f);
    layer_->addChild(previewRow_);

    button1_ = makeButton("lv_wu_jiang_xiang_xi_03.png", "lv_wu_jiang_xiang_xi_03_down.png", "txt_tan_suo_yi_ci.png",
                          engine::Size(120, 52), at(191.5f, 289), 1);
    button1_->setName("draw1");
    button10_ = makeButton("red_but_07.png", "red_but_07_down.png", "txt_tan_suo_shi_ci.png", engine::Size(130, 52),
                           at(190.5f, 447), 10);
    button10_->setName("draw10");
    button10Text_ = static_cast<engine::Sprite*>(button10_->getChildByName("text"));

    price1_ = engine::LabelTTF::create(tr("免费"), kBoldFont, 21);
    price1_->setName("price1");
    price1_->setPosition(at(204.19f, 205.13f));
    layer_->addChild(price1_);
    price2_ = engine::LabelTTF::create("--", kBoldFont, 21);
    price2_->setName("price2");
    price2_->setPosition(at(203.19f, 395.13f));
    layer_->addChild(price2_);

    counter_ = engine::LabelBMFont::create("10", "new_num_tan_suo_2.fnt");
    counter_->setName("counter");
    // A configured offset is added to the built-in place, so the counter can be shifted without
    // touching the layout here.
    UIConfigItem offset = UIConfig::Self()->getData("QuestSelectPanel_OnceMore");
    counter_->setPosition(at(172, 171) + engine::Vec2(offset.position.x, offset.position.y));
    layer_->addChild(counter_);

    freeCount_ = QuestTextFreeCount::create();
    freeCount_->setPosition(at(189.86f, 240.93f));
    layer_->addChild(freeCount_);
    freeTime_ = QuestTextFreeTime::create();
    // Same place as the free count: freeTitles shows at most one of the two at a time.
    freeTime_->setPosition(at(189.86f, 240.93f));
    layer_->addChild(freeTime_);

    hint_ = CommonUtils::loadSprite("txt_zai_tan_suo_bi_de_01.png");
    hint_->setName("hint");
    hint_->setPosition(at(197.5f, 169));
    layer_->addChild(hint_);
    hint2_ = CommonUtils::loadSprite("txt_lian_xu_tan_suo_bi_de_01.png");
    hint2_->setName("hint2");
    hint2_->setPosition(at(197.5f, 355.5f));
    layer_->addChild(hint2_);

    decorate();
}

void QuestSelectPanel::setBackground(const std::string& frame) {
    // A frame that cannot be loaded leaves the present picture; the size is set either way, so the
    // panel keeps its extent.
    if (engine::SpriteFrame* f = CommonUtils::loadSpriteFrame(frame)) background_->setDisplayFrame(f);
    background_->setContentSize(engine::Size(kWidth, kHeight));
}

void QuestSelectPanel::startTimeTitles() {
    timed_ = true;
    // Called once at once, so the placeholder texts are not on view for the first second.
    upDataTimeTitle(0);
    schedule(&QuestSelectPanel::upDataTimeTitle, 1.0f);
}

void QuestSelectPanel::onEnter() {
    engine::Node::onEnter();
    engine::NotificationCenter::getInstance()->addObserver(this, kFreeInfoChanged,
                                                           [this](engine::Ref*) { upDataTimeTitle(0); });
    // onExit stops the tick, so a panel that comes back has to start it again. timed_ limits this
    // to panels that called startTimeTitles, which the third panel does not.
    if (timed_) schedule(&QuestSelectPanel::upDataTimeTitle, 1.0f);
}

void QuestSelectPanel::onExit() {
    engine::NotificationCenter::getInstance()->removeObserver(this, kFreeInfoChanged);
    unschedule(&QuestSelectPanel::upDataTimeTitle);
    engine::Node::onExit();
}

void QuestSelectPanel::avatarList(QuestType kind) {
    previewRow_->removeAllChildren();
    const QuestInfo* info = QuestManager::Self()->getQuestInfo(kind);
    if (!info) return;
    // Works on a copy, so the reordering does not reach the model's own list.
    std::vector<_CReward> preview = info->rewards;
    // Flagged rewards move to the front while both groups keep their order. With B and D flagged,
    // A B C D E becomes B D A C E.
    std::stable_partition(preview.begin(), preview.end(), [](const _CReward& r) { return r.flag; });
    // Starts at 1: the first entry is left out of the row, and the third panel shows it as its
    // large icon. In the example above the row holds D, A and C at x 0, 80 and 160. An icon that
    // cannot be made leaves its place empty.
    for (size_t k = 1; k < preview.size() && k <= 3; ++k) {
        const _CReward& entry = preview[k];
        CItemAvatar* icon = CItemAvatar::create(entry.itemId, -1, true, false, kCardPriority);
        if (!icon) continue;
        icon->setItemCount(entry.count);
        icon->setPosition(80.f * static_cast<float>(k - 1), 0);
        icon->setScale(0.8f);
        if (entry.flag) {
            engine::Sprite* mark = CommonUtils::loadSprite("tan_suo_xin_zi.png");
            mark->setName("newMark");
            mark->setAnchorPoint(engine::Vec2(1, 1));
            // With its anchor in the top right corner the mark hangs from the frame's upper right
            // edge. An icon without a frame is treated as having an empty box.
            engine::Rect box = icon->getFrame() ? icon->getFrame()->boundingBox() : engine::Rect();
            mark->setPosition(box.getMaxX() + 1, box.getMaxY() - 1);
            icon->addChild(mark, kNewMarkZ);
        }
        previewRow_->addChild(icon);
    }
}

void QuestSelectPanel::ButtonSelect(engine::Ref* sender, engine::ControlEvent) {
    NewGameGuideManager::Self()->fireTrigger("select");
    auto* node = dynamic_cast<engine::Node*>(sender);
    // A sender that is not a node counts as tag 0, and tags other than 1 and 10 are ignored.
    const int tag = node ? node->getTag() : 0;
    if (tag == 1 || tag == 10) postSelect(engine::Integer::create(tag));
}

// The common entry for the panel's buttons and for the repeat action handed to the lottery show,
// so both start a draw in the same way.
void QuestSelectPanel::postSelect(engine::Ref* value) {
    auto* n = dynamic_cast<engine::Integer*>(value);
    if (!n) return;
    if (n->getValue() == 1) select1();
    if (n->getValue() == 10) select10();
}

// Chooses between the free count and the waiting time and sets the single price to match. With
// free draws left and the wait over, 2 used of 5 shows 3/5 and the price reads as free. With free
// draws left but the wait still running, the clock is shown with the normal price. With none left,
// the argument picks the clock or a fixed sentence.
void QuestSelectPanel::freeTitles(bool countDownWhenUsedUp) {
    // Both are hidden first, so a panel without quest data shows neither.
    freeTime_->setVisible(false);
    freeCount_->setVisible(false);
    const QuestInfo* info = getInfo();
    if (!info) return;
    // Seconds until the next free draw: a next time of 1000 at 940 leaves 60. Zero or less means
    // that the wait is over.
    const long left = static_cast<long>(info->nextFreeTime) - serverNow();
    const bool freeLeft = QuestManager::Self()->getFreeCount(kind_) != 0;
    if (freeLeft && left < 1) {
        freeCount_->setString(info->freeMax - info->freeUsed, info->freeMax);
        freeCount_->setVisible(true);
        price1_->setString(tr("免费"));
        return;
    }
    if (freeLeft || countDownWhenUsedUp) {
        // The time may already have passed when the free draws are used up, so the clock is held
        // at zero and does not go negative.
        freeTime_->setString(static_cast<int>(std::max(0L, left)));
    } else {
        freeTime_->setString(tr("每日5:00后前五抽免费"));
    }
    freeTime_->setVisible(true);
    price1_->setString(IntToString(info->price));
}

// Returns null for errors that are to pass without an alert. A data error is reported only for the
// single draw of the money panel.
const char* QuestSelectPanel::refusalText(bool ten, QuestError error) const {
    switch (error) {
        case QuestError_NotEnoughCurrency: return kind_ == QuestType_Money ? "铜钱不足" : "元宝不足";
        case QuestError_FreeUsedUp: return "免费次数已用尽";
        case QuestError_FreeCoolingDown: return "免费冷却中";
        case QuestError_DataError:
            return kind_ == QuestType_Money && !ten ? "数据错误请重试，若此错误一直存在请重启游戏" : nullptr;
        default: return nullptr;
    }
}

void QuestSelectPanel::draw(bool ten, const std::string& money) {
    // One hold of the touch lock per draw; its answer, whatever it is, gives it back.
    CommonUtils::blockTouch();
    // The answer may come after the player has left the screen; the counted pointer keeps the
    // panel alive until then.
    engine::RefPtr<QuestSelectPanel> self(this);
    auto answer = [self, ten](QuestError error, const QuestInfo* info, std::vector<_ItemInfo> items) {
        CommonUtils::resumeTouch();
        self->answered(ten, error, info, items);
    };
    // Only the ten-draw sends its price, as text. The single draw call takes none, so the money
    // argument is unused in that case.
    if (ten)
        QuestManager::Self()->quest10(kind_, money, answer);
    else
        QuestManager::Self()->quest(kind_, answer);
}

void QuestSelectPanel::drawn(bool ten, const QuestInfo& info) {
    // The label runs one ahead of the model's counter: a counter of 4 is shown as 5. A ten-draw
    // leaves the label alone.
    if (!ten) counter_->setString(IntToString(info.counter + 1));
}

void QuestSelectPanel::answered(bool ten, QuestError error, const QuestInfo* info,
                                const std::vector<_ItemInfo>& items) {
    // A refusal ends here, with nothing counted and no show. The touch lock has already been given
    // back by the caller.
    if (error != QuestError_None) {
        if (const char* text = refusalText(ten, error)) WindowManager::Self()->alert(tr(text));
        return;
    }
    // The panel updates itself before the show is made, so what lies beneath the show is already
    // current.
    if (info) drawn(ten, *info);
    // After a ten-draw of panel 1 or 2 the show offers another ten-draw; after
    // a single draw and after the VIP draw, the same single button again.
    const int again = ten && kind_ != QuestType_Vip ? 10 : 1;
    engine::RefPtr<QuestSelectPanel> self(this);
    // The show can outlive the panel's place on screen, so its repeat action owns a reference to
    // the panel.
    auto* action = engine::CallFunc::create([self, again] { self->postSelect(engine::Integer::create(again)); });
    LotteryShow* show = LotteryShow::create(items, info ? info->price : 0, kind_, action);
    // Both the show and a scene for it may be lacking; the draw still counts, and only the display
    // is skipped.
    engine::Scene* scene = show ? WindowManager::sceneToShowOn("QuestSelectPanel") : nullptr;
    if (scene) scene->addChild(show, kShowZ);
    // Brings the free titles up to date now, without waiting for the next tick.
    upDataTimeTitle(0);
}

QuestSelectPanel_1* QuestSelectPanel_1::create(engine::Ref* argument, int priority) {
    return engine::make<QuestSelectPanel_1>([&](QuestSelectPanel_1* panel) { return panel->init(argument, priority); });
}

void QuestSelectPanel_1::decorate() {
    // Set first because freeTitles, which startTimeTitles runs immediately, depends on the kind.
    kind_ = QuestType_Money;
    setBackground("bac_jin_lin_tan_suo.png");
    avatarList(kind_);
    if (const QuestInfo* info = getInfo()) {
        counter_->setString(IntToString(info->counter + 1));
        price1_->setString(IntToString(info->price));
        price2_->setString(IntToString(info->price10));
    }
    // Comes after the prices, since it may replace the single price with the text for a free draw.
    startTimeTitles();
}

// When the free draws are used up, this panel shows the fixed sentence; the second panel passes
// true and keeps the clock.
void QuestSelectPanel_1::upDataTimeTitle(float) { freeTitles(false); }

void QuestSelectPanel_1::select1() { draw(false, ""); }

void QuestSelectPanel_1::select10() {
    const QuestInfo* info = getInfo();
    draw(true, IntToString(info ? info->price10 : 0));
}

QuestSelectPanel_2* QuestSelectPanel_2::create(engine::Ref* argument, int priority) {
    return engine::make<QuestSelectPanel_2>([&](QuestSelectPanel_2* panel) { return panel->init(argument, priority); });
}

// The discount is given in tenths of the full price and the result is cut to a whole number: "8"
// turns 2800 into 2240 and 999 into 799. The label and the amount sent both come from here, so
// they are rounded alike.
int QuestSelectPanel_2::discountedPrice(int price10, const std::string& discount) {
    return static_cast<int>(static_cast<double>(price10) * (static_cast<double>(StringToFloat(discount)) / 10.0));
}

void QuestSelectPanel_2::decorate() {
    for (engine::Node* n : std::initializer_list<engine::Node*>{hint_, hint2_, counter_, price1_, price2_})
        n->setPosition(n->getPosition() + engine::Vec2(0, -3));
    setBackground("bac_zhong_yuan_tan_suo.png");
    if (engine::SpriteFrame* f = CommonUtils::loadSpriteFrame("txt_zai_tan_suo_bi_de_02.png"))
        hint_->setDisplayFrame(f);
    kind_ = QuestType_Gems;
    avatarList(kind_);
    if (const QuestInfo* info = getInfo()) {
        price1_->setString(IntToString(info->price));
        price2_->setString(IntToString(info->price10));
        counter_->setString(IntToString(info->counter + 1));
    }
    // This already runs upDataTimeTitle, before the discount widgets below exist. That works
    // because countDown_ is still null and the method returns before it gets to them.
    startTimeTitles();
    gem1_ = CommonUtils::loadSprite("yuan_bao_price_01.png");
    gem1_->setName("gem1");
    gem1_->setPosition(at(134.5f, 396.5f));
    layer_->addChild(gem1_);
    gem2_ = CommonUtils::loadSprite("yuan_bao_price_02.png");
    gem2_->setName("gem2");
    gem2_->setPosition(at(255.5f, 396.5f));
    layer_->addChild(gem2_);
    discountPrice_ = engine::LabelTTF::create("658751", kBoldFont, 21);
    discountPrice_->setName("discountPrice");
    discountPrice_->setPosition(at(203.19f, 395.13f));
    layer_->addChild(discountPrice_, 10);
    strike_ = CommonUtils::loadSprite("red_lin_zhe_kou_01.png");
    strike_->setName("strike");
    strike_->setPosition(at(157, 395.5f));
    layer_->addChild(strike_, 10);
    // Last, because it moves, fills or hides the widgets made just above.
    setDiscount();
}

// Switches the ten-draw between two looks according to the model and may be called repeatedly.
// With a discount, the old price stands on the left with the strike and the reduced one on the
// right. Without it, the single price returns to the middle and the discount widgets are hidden.
// The argument is not used.
void QuestSelectPanel_2::setDiscount(int) {
    QuestManager* model = QuestManager::Self();
    price2_->setPosition(at(151.19f, 395.13f));
    discountPrice_->setPosition(at(272.19f, 395.13f));
    auto background = [this](const char* normal, const char* pressed, const engine::Size& size, const engine::Vec2& p) {
        button10_->setBackgroundSpriteForState(CommonUtils::loadScale9Sprite(normal), engine::ControlState::Normal);
        button10_->setBackgroundSpriteForState(CommonUtils::loadScale9Sprite(pressed),
                                               engine::ControlState::Highlighted);
        button10_->setPreferredSize(size);
        button10_->setPosition(p);
        // The two looks differ in button size, so the text has to be centred again: (118, 34) for
        // the large one, (65, 26) for the normal one.
        button10Text_->setPosition(size.width / 2, size.height / 2);
    };
    if (model->checkDiscount()) {
        background("txt_tan_suo_shi_ci_big.png", "txt_tan_suo_shi_ci_big_down.png", engine::Size(236, 68),
                   at(195.5f, 447));
        button10Text_->setVisible(false);
        // The discount text names a picture; only a plain number is put into its name.
        std::string discount = model->getDiscount();
        if (!discount.empty() &&
            std::all_of(discount.begin(), discount.end(), [](char c) { return c >= '0' && c <= '9'; }))
            if (engine::SpriteFrame* f = CommonUtils::loadSpriteFrame("txt_tan_suo_you_hui_" + discount + ".png"))
                hint2_->setDisplayFrame(f);
        const QuestInfo* info = getInfo();
        discountPrice_->setString(IntToString(discountedPrice(info ? info->price10 : 0, discount)));
        discountPrice_->setVisible(true);
        gem2_->setVisible(true);
        strike_->setVisible(true);
        // Made once and kept while the discount lasts, however often this runs. Its text is empty
        // until the next upDataTimeTitle fills it.
        if (!countDown_) {
            countDown_ = engine::LabelTTF::create("", kBoldFont, 18);
            countDown_->setName("countDown");
            countDown_->setPosition(at(241.5f, 457));
            layer_->addChild(countDown_, 10);
        }
        return;
    }
    if (countDown_) {
        countDown_->removeFromParent();
        // Must be cleared with the removal: a null countDown_ tells upDataTimeTitle that no
        // discount is on view, and the old pointer would refer to a removed label.
        countDown_ = nullptr;
    }
    background("red_but_07.png", "red_but_07_down.png", engine::Size(130, 52), at(190.5f, 447));
    button10Text_->setVisible(true);
    if (engine::SpriteFrame* f = CommonUtils::loadSpriteFrame("txt_lian_xu_tan_suo_bi_de_02.png"))
        hint2_->setDisplayFrame(f);
    discountPrice_->setVisible(false);
    gem2_->setVisible(false);
    strike_->setVisible(false);
    price2_->setPosition(at(203.19f, 395.13f));
    gem1_->setPosition(at(189.5f, 395.13f));
}

void QuestSelectPanel_2::upDataTimeTitle(float) {
    freeTitles(true);
    if (!countDown_) return;
    // The discount look ends as soon as the discount does (its time ran out
    // or a ten-draw used it).
    if (!QuestManager::Self()->checkDiscount()) {
        setDiscount();
        // setDiscount has normally removed the countdown by now, so the method must not go on to
        // write to it.
        return;
    }
    long left = QuestManager::Self()->getDiscountTime() - TimeManager::getInstance()->getCurrentTimeStamp();
    countDown_->setString(FormatDiscountTime(left));
}

void QuestSelectPanel_2::select1() { draw(false, ""); }

void QuestSelectPanel_2::select10() {
    const QuestInfo* info = getInfo();
    const int price10 = info ? info->price10 : 0;
    QuestManager* model = QuestManager::Self();
    // The price is worked out again at the tap, so a discount that ended since the last tick is no
    // longer applied. With 2800 and a discount of "8" the text sent is "2240".
    draw(true, IntToString(model->checkDiscount() ? discountedPrice(price10, model->getDiscount()) : price10));
}

void QuestSelectPanel_2::drawn(bool ten, const QuestInfo& info) {
    QuestSelectPanel::drawn(ten, info);
    if (!ten) return;
    DB_User* user = DB_User::GetData();
    // The draw is added to the user's count before setDiscount asks the model again, so the look
    // is chosen with this draw included.
    user->setQuestCount(user->getQuestCount() + 1);
    setDiscount();
}

// Reduces the shared layout to a single button. The other controls are hidden, and the first
// button and its price move to the places of the ten-draw. No tick is started, as this panel has
// no free draws to announce.
void QuestSelectPanel_3::decorate() {
    setBackground("bac_tian_xia_tan_suo.png");
    avatarList(QuestType_Vip);
    kind_ = QuestType_Vip;
    for (engine::Node* n :
         std::initializer_list<engine::Node*>{hint_, hint2_, price2_, button10_, counter_, freeCount_, freeTime_})
        n->setVisible(false);
    price1_->setPosition(price2_->getPosition());
    button1_->setPosition(button10_->getPosition());
    const QuestInfo* info = getInfo();
    if (info) {
        // The same ordering as in avatarList, so the large icon is the very entry that the row
        // leaves out.
        std::vector<_CReward> preview = info->rewards;
        std::stable_partition(preview.begin(), preview.end(), [](const _CReward& r) { return r.flag; });
        if (!preview.empty()) {
            large_ = CItemAvatar::create(preview[0].itemId, -1, true, false, kCardPriority);
            if (large_) {
                large_->setName("largeIcon");
                large_->setPosition(at(238.5f, 223.5f));
                large_->setScale(0.62f);
                layer_->addChild(large_);
            }
        }
        price1_->setString(IntToString(info->price));
    }
}

// The only button here makes a ten-draw at the ten-draw price. The show offers 1 as the repeat for
// this kind, which leads back to this method.
void QuestSelectPanel_3::select1() {
    const QuestInfo* info = getInfo();
    draw(true, IntToString(info ? info->price10 : 0));
}

// ---------------------------------------------------------------- the screen

CLayerQuest* CLayerQuest::create(engine::Ref*, int priority) {
    return engine::make<CLayerQuest>(&CLayerQuest::initScreen, priority);
}

bool CLayerQuest::initScreen(int priority) {
    if (!engine::Layer::init()) return false;
    priority_ = priority;
    setTouchMode(engine::TouchMode::OneByOne);
    setSwallowsTouches(true);
    setTouchPriority(priority - 1);
    engine::RefPtr<CLayerQuest> self(this);
    // The panels read their quest data while they are being made, so building waits for the
    // answer. Until then the screen is empty, and the captured pointer keeps it alive.
    QuestManager::Self()->requestQuestData([self] { self->build(); });
    return true;
}

void CLayerQuest::build() {
    // A second answer would otherwise add every widget again.
    if (built_) return;
    built_ = true;
    const engine::Vec2 middle(hollin::kDesignWidth / 2, hollin::kDesignHeight / 2);
    engine::Sprite* background = CommonUtils::loadSprite("jun_tuan_bian_bei_jing.png");
    background->setName("background");
    background->setPosition(middle);
    background->setScale(1.44f);
    addChild(background, -1);

    centre_ = engine::Node::create();
    centre_->setName("centre");
    centre_->setPosition(middle);
    addChild(centre_);
    // The same conversion as the panels' at, but for the whole design area: from the top-left
    // corner with y downwards to the centre with y upwards.
    auto fromCentre = [](float x, float y) {
        return engine::Vec2(x - hollin::kDesignWidth / 2, hollin::kDesignHeight / 2 - y);
    };

    CommonUtils::ButtonNode* back =
        CommonUtils::getButton(CommonUtils::loadSprite("jun_tuan_fan_hui_an.png"),
                               CommonUtils::loadSprite("jun_tuan_fan_hui_an_down.png"), [this] { backPage(nullptr); });
    back->setName("back");
    back->setPriority(priority_ - 1);
    back->setPosition(fromCentre(74.03f, 47.23f));
    centre_->addChild(back, 10);

    const CVipLevel* vip = CVipLevelData::Self()->getElementByID(DB_User::GetData()->getVipLevel());
    // The third panel needs a row for the player's level that opens it. A missing row counts as
    // closed, and panels_[2] then stays null.
    const bool three = vip && vip->getisOpenExplore();
    const int panelPriority = priority_ - 1;
    panels_[0] = QuestSelectPanel_1::create(nullptr, panelPriority);
    panels_[1] = QuestSelectPanel_2::create(nullptr, panelPriority);
    if (three)
        panels_[2] = engine::make<QuestSelectPanel_3>(
            [&](QuestSelectPanel_3* panel) { return panel->init(nullptr, panelPriority); });
    const float xs3[3] = {216.5f, 570.5f, 922.5f};
    const float xs2[2] = {348.5f, 787.5f};
    for (int k = 0; k < 3; ++k) {
        if (!panels_[k]) continue;
        panels_[k]->setName("panel" + std::to_string(k + 1));
        // Two panels are spaced differently from three, so the column positions depend on whether
        // the third one exists.
        panels_[k]->setPosition(fromCentre(three ? xs3[k] : xs2[k], 343.5f));
        centre_->addChild(panels_[k]);
    }

    auto counter = [this](engine::Node* panel, float x, const char* name) {
        if (!panel) return;
        panel->setName(name);
        // These counters hang on the screen itself and not on centre_, so their position is
        // measured from the bottom-left corner.
        panel->setPosition(x, 604.5f);
        addChild(panel, 5);
    };
    counter(UserInfoPanelMoney::create(), 830, "money");
    counter(UserInfoPanelEnergy::create(), 582, "energy");
    counter(UserInfoPanelRMB::create(), 323, "gems");
}

// Kinds count from 1 while the array counts from 0. A kind outside 1 to 3 gives null, and so does
// 3 when the third panel was not opened.
QuestSelectPanel* CLayerQuest::getPanel(int kind) const { return kind >= 1 && kind <= 3 ? panels_[kind - 1] : nullptr; }

void CLayerQuest::onEnter() {
    engine::Layer::onEnter();
    setTouchPriority(priority_);
    setTouchEnabled(true);
    CAudio::Self()->playBackgroundMusic("hollin_03");
}

void CLayerQuest::onExit() {
    setTouchEnabled(false);
    engine::Layer::onExit();
}

void CLayerQuest::backPage(engine::Ref*) {
    NewGameGuideManager::Self()->fireTrigger("select");
    CAudio::Self()->playEffect("click_02");
    WindowManager::Self()->goBack();
    // Replaces the music that onEnter started. Only this way out does so, since onExit leaves the
    // music alone.
    CAudio::Self()->playBackgroundMusic("hollin_02");
}
