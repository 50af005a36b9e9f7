/*
 * Plays the result of a draw and then offers another one. initShow copies the items, builds their
 * cells, which wait in cells_ outside the node tree, and runs six timed steps through step(). The
 * last step starts doSendItem, which calls itself again by timer and moves next_ along cells_
 * until the buttons are added. For a reveal, freezing_ and waiting_ stop that chain:
 * callShowFinish clears waiting_, and the next touch on the show resumes with the same item.
 * removeView closes the show and can run the caller's action afterwards.
 */
#include "generals/LotteryShow.h"

#include "base/DesignCanvas.h"
#include "base/WindowEntry.h"
#include "data/CItem.h"
#include "data/GameData.h"
#include "generals/CLayerGetNewCardAnimation.h"
#include "model/QuestManager.h"
#include "newBattle/BattleFrameAnimation.h"
#include "shell/NewGameGuideManager.h"
#include "shell/WindowManager.h"

namespace {

// The cast turns the high hexadecimal value into a large negative int. It goes to initWithUI for
// the icon's set-up; initCell then gives the cell itself kCellPriority.
constexpr int kCellCardPriority = static_cast<int>(0xC0000002);
// At 0.04 seconds a picture, the 18 chest pictures take 0.72 seconds and the 28 burst pictures
// 1.12.
constexpr float kFrameDelay = 0.04f;
// The pauses before the six opening steps.
constexpr float kStepDelays[6] = {0.0f, 0.96f, 0.0f, 0.4f, 1.16f, 0.16f};

// A point given from the top-left of the 960 x 640 frame, seen from the centre node.
engine::Vec2 fromFrame(float x, float y) { return engine::Vec2(x - 480.f, 320.f - y); }

// The places of a show of exactly six and of exactly ten items, from the
// top-left of the 960 x 640 frame: two rows under the chest.
constexpr float kSixPlaces[6][2] = {{355, 300}, {480, 300}, {605, 300}, {355, 450}, {480, 450}, {605, 450}};
// Columns are 125 apart and rows 150. Item 0 at (230, 300) becomes (-250, 20) once fromFrame has
// moved it to the centre node.
constexpr float kTenPlaces[10][2] = {{230, 300}, {355, 300}, {480, 300}, {605, 300}, {730, 300},
                                     {230, 450}, {355, 450}, {480, 450}, {605, 450}, {730, 450}};

engine::Vec2 windowCentre() { return engine::Vec2(hollin::kDesignWidth / 2, hollin::kDesignHeight / 2); }

// The result can be null for an unknown id, so callers test it before reading a name, rarity or
// type.
const CItem* itemRow(int id) { return GameData::ItemData()->getElementByID(id); }

}  // namespace

// ---------------------------------------------------------------- the cell

LotteryShowCell* LotteryShowCell::create(const _ItemInfo* item, LotteryShow* show) {
    return engine::make<LotteryShowCell>(&LotteryShowCell::initCell, item, show);
}

// The item pointer is kept, not copied. It points into the show's items_, so that vector must not
// be resized or reassigned while cells exist.
bool LotteryShowCell::initCell(const _ItemInfo* item, LotteryShow* show) {
    if (!engine::Layer::init() || !initWithUI(item->itemId, item->count, true, false, kCellCardPriority)) return false;
    item_ = item;
    show_ = show;
    isNeedShow_ = item->extraFlag;
    // The cell answers before the show, which swallows everything else.
    setTouchPriority(LotteryShow::kCellPriority);
    setSwallowsTouches(true);
    // The cover must match the icon as drawn, so the frame's size is multiplied by its scale.
    // Without a frame, a 100 by 100 cover is used.
    engine::Size size = frame_ ? frame_->getContentSize() : engine::Size(100, 100);
    if (frame_) size = engine::Size(size.width * frame_->getScaleX(), size.height * frame_->getScaleY());
    cover_ = engine::LayerColor::create(engine::Color4B(255, 255, 255, 255), size.width, size.height);
    // A colour layer extends from its lower left corner, so half its size is taken off to centre
    // it on the cell. Order 10000 puts it over the icon, and the name plate later goes one above
    // it.
    cover_->setPosition(-size.width / 2, -size.height / 2);
    addChild(cover_, 10000);
    // This is the starting pose of the flight; sendTo brings the scale to 1 and the turn to 720
    // degrees, which is upright again.
    setRotation(45);
    setScale(0.5f);
    return true;
}

// Refusing the touch while frozen lets it pass on to the show, whose own ccTouchBegan needs it to
// close the reveal. After forgetShow the pointer is null and the freeze test is skipped.
bool LotteryShowCell::ccTouchBegan(engine::Touch* touch, engine::Event* event) {
    if (show_ && show_->getIsFreezing()) return false;
    return CItemAvatar::ccTouchBegan(touch, event);
}

// Rarities outside 2 to 6 share the default colour, including the 0 that showName passes when the
// item has no row.
engine::Color3B LotteryShowCell::rarityColour(int rarity) {
    switch (rarity) {
        case 2: return engine::Color3B(212, 221, 94);
        case 3: return engine::Color3B(125, 211, 233);
        case 4: return engine::Color3B(238, 122, 255);
        case 5: return engine::Color3B(255, 205, 107);
        case 6: return engine::Color3B(255, 107, 122);
        default: return engine::Color3B(201, 188, 169);
    }
}

// The cover fades through its own action while the cell waits the same 0.16 seconds, so the name
// and marks come after the fade. With a duration of 0.2 they appear 0.36 seconds after the start.
// The captured reference keeps the cell alive until the sequence is released.
void LotteryShowCell::sendTo(const engine::Vec2& place, float duration) {
    engine::RefPtr<LotteryShowCell> self(this);
    runAction(engine::Sequence::create(
        engine::Spawn::create(engine::ScaleTo::create(duration, 1.f), engine::MoveTo::create(duration, place),
                              engine::RotateTo::create(duration, 720)),
        engine::CallFunc::create([self] { self->cover_->runAction(engine::FadeOut::create(0.16f)); }),
        engine::DelayTime::create(0.16f), engine::CallFunc::create(this, &LotteryShowCell::showName),
        engine::CallFunc::create(this, &LotteryShowCell::showMarks)));
}

// A second call returns at once, so a cell gets one plate at most. An item without a row gets an
// empty name.
void LotteryShowCell::showName() {
    if (namePlate_) return;
    const CItem* row = itemRow(item_->itemId);
    namePlate_ = engine::Node::create();
    namePlate_->setName("namePlate");
    namePlate_->setPosition(0, -60);
    namePlate_->addChild(CommonUtils::loadSprite("xin_tan_suo_xiao_bei.png"));
    auto* name = engine::LabelTTF::create(row ? row->getName() : std::string(), "Arial", 20);
    name->setColor(rarityColour(row ? row->getRarity() : 0));
    namePlate_->addChild(name);
    addChild(namePlate_, 10001);
}

// The two marks are independent: the badge and spot depend on isNew, while the card frame depends
// on the item type and also appears on a troop or general already owned.
void LotteryShowCell::showMarks() {
    if (item_->isNew) {
        showNew();
        showSpot();
    }
    const CItem* row = itemRow(item_->itemId);
    if (row && (row->getItemType() == ItemType_Troop || row->getItemType() == ItemType_General)) showCard();
}

// ---------------------------------------------------------------- the show

LotteryShow* LotteryShow::create(const std::vector<_ItemInfo>& items, int price, int kind, engine::CallFunc* again) {
    return engine::make<LotteryShow>(&LotteryShow::initShow, items, price, kind, again);
}

// A cell's flight holds its own reference, so a cell can outlive the show. Clearing the back
// pointer keeps its touch handler from reading a destroyed show.
LotteryShow::~LotteryShow() {
    for (auto& cell : cells_) cell->forgetShow();
}

bool LotteryShow::initShow(const std::vector<_ItemInfo>& items, int price, int kind, engine::CallFunc* again) {
    if (!engine::Layer::init()) return false;
    setName("LotteryShow");
    items_ = items;
    price_ = price;
    kind_ = kind;
    again_ = again;
    hollin::takeTouches(this, kTouchPriority);

    centre_ = engine::Node::create();
    centre_->setName("centre");
    centre_->setPosition(windowCentre());
    addChild(centre_);
    // The loop variable must stay a reference, because the cell stores its address. A cell that
    // cannot be created is left out, so cells_ can be shorter than items_.
    for (const _ItemInfo& item : items_) {
        LotteryShowCell* cell = LotteryShowCell::create(&item, this);
        if (cell) cells_.emplace_back(cell);
    }

    std::vector<engine::FiniteTimeAction*> steps;
    // A delay is added only where it exceeds 0.01, so steps 0 and 2 follow directly. The steps
    // start at 0, 0.96, 0.96, 1.36, 2.52 and 2.68 seconds.
    for (int i = 0; i < 6; ++i) {
        if (kStepDelays[i] > 0.01f) steps.push_back(engine::DelayTime::create(kStepDelays[i]));
        engine::RefPtr<LotteryShow> self(this);
        steps.push_back(engine::CallFunc::create([self, i] { self->step(i); }));
    }
    runAction(engine::Sequence::create(steps));
    return true;
}

void LotteryShow::step(int i) {
    step_ = i;
    switch (i) {
        case 0: {
            // The light belongs to the show and not to centre_, so it takes window coordinates and
            // is not scaled when removeView shrinks centre_.
            engine::Sprite* light = BattleFrameAnimation::create("treasurelight", 30, kFrameDelay, 1);
            light->setScale(2.f);
            light->setPosition(windowCentre());
            addChild(light);
            break;
        }
        case 1:
            // The layer starts fully transparent and fades to 204 of 255, which is 80 percent
            // black. Order -1 keeps it behind centre_.
            dark_ =
                engine::LayerColor::create(engine::Color4B(0, 0, 0, 0), hollin::kDesignWidth, hollin::kDesignHeight);
            dark_->setName("dark");
            addChild(dark_, -1);
            dark_->runAction(engine::FadeTo::create(0.12f, 204));
            break;
        case 2: {
            chest_ = engine::Node::create();
            chest_->setName("chest");
            // The sheet must be loaded before the sprite and the animation ask for its frames by
            // name.
            engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("treasure_Chest.plist");
            engine::Sprite* box = engine::Sprite::createWithSpriteFrameName("treasure_Chest_0.png");
            box->setName("treasure_Chest");
            // Played once, the chest stays open on its last frame.
            box->runAction(engine::Animate::create(
                engine::Animation::createWithNumberedFrames("treasure_Chest", 18, kFrameDelay, 1)));
            chest_->addChild(box);
            // The flash sits behind the box, fades in over 0.28 seconds and goes on turning once
            // every 5 seconds.
            engine::Sprite* flash = CommonUtils::loadSprite("wu_jiang_flash.png");
            flash->setScale(0.75f);
            flash->setOpacity(0);
            flash->runAction(engine::RepeatForever::create(engine::RotateBy::create(5.f, 360)));
            flash->runAction(engine::FadeIn::create(0.28f));
            chest_->addChild(flash, -1);
            centre_->addChild(chest_);
            break;
        }
        case 3: {
            // The burst lasts 1.12 seconds and the next step comes after 1.16, so the chest moves
            // when the burst is over. The lighting loops and is a child of the chest, so it rises
            // and shrinks with it.
            engine::Sprite* burst = BattleFrameAnimation::create("treasure", 28, kFrameDelay, 1);
            burst->setScale(2.f);
            burst->setPosition(0, 90);
            centre_->addChild(burst);
            engine::Sprite* lighting =
                BattleFrameAnimation::create("Chest_Lighting", 26, kFrameDelay, BattleFrameAnimation::kForever);
            lighting->setPosition(-15, 40);
            if (chest_) chest_->addChild(lighting);
            break;
        }
        case 4:
            // The move takes 0.16 seconds, the same as the pause before step 5, so the items leave
            // from the raised chest at about (0, 178).
            if (chest_)
                chest_->runAction(engine::Spawn::create(engine::MoveTo::create(0.16f, engine::Vec2(0, 178)),
                                                        engine::ScaleTo::create(0.16f, 0.6f)));
            break;
        case 5: doSendItem(); break;
        default: break;
    }
}

// Counts other than 1, 6 and 10 fill rows of five, measured from the bottom left and then shifted
// to the centre. Item 7 of 12 has column 2 and row 1: 220 + 260 - 480 = 0 and 350 - 150 - 320 =
// -120.
engine::Vec2 LotteryShow::placeOf(size_t i, size_t n) {
    if (n == 1) return fromFrame(491, 363);
    if (n == 6 && i < 6) return fromFrame(kSixPlaces[i][0], kSixPlaces[i][1]);
    if (n == 10 && i < 10) return fromFrame(kTenPlaces[i][0], kTenPlaces[i][1]);
    return engine::Vec2(220.f + 130.f * static_cast<float>(i % 5) - 480.f,
                        350.f - 150.f * static_cast<float>(i / 5) - 320.f);
}

// next_ holds the progress: below n it is the item to send, at n the buttons are due, and n + 1
// means finished, so a later call does nothing. With no cells the buttons come at once.
void LotteryShow::doSendItem() {
    const size_t n = cells_.size();
    if (next_ > n) return;
    if (next_ == n) {
        addButton();
        next_ = n + 1;
        return;
    }
    LotteryShowCell* cell = cells_[next_].get();
    // The method returns without advancing next_, so the same item is sent once the reveal is
    // closed. If no reveal can be created, the mark is cleared and the item flies like the others.
    if (cell->getIsNeedShow()) {
        const _ItemInfo& item = *cell->getItem();
        auto* done = engine::CallFuncO::create(this, &LotteryShow::callShowFinish, nullptr);
        engine::Array* args = CLayerGetNewCardAnimation::paramAdapter(item.itemId, item.isNew ? 1 : 0,
                                                                      item.conversionId, item.count, done);
        if (auto* reveal = CLayerGetNewCardAnimation::create(args, kButtonPriority)) {
            if (engine::Scene* scene = WindowManager::sceneToShowOn("LotteryShow")) scene->addChild(reveal, kRevealZ);
            freezing_ = true;
            waiting_ = true;
            return;
        }
        cell->setIsNeedShow(false);
    }
    freezing_ = false;
    // Chest and cells are both children of centre_, so the position can be taken over as it is.
    cell->setPosition(chest_ ? chest_->getPosition() : engine::Vec2());
    cell->sendTo(placeOf(next_, n), kSendInterval);
    engine::RefPtr<LotteryShow> self(this);
    // The timer equals the flight time, so the next item leaves as this one lands. Ten items
    // without a reveal take 2 seconds from the first departure to the buttons.
    runAction(engine::Sequence::create(engine::DelayTime::create(kSendInterval),
                                       engine::CallFunc::create([self] { self->doSendItem(); })));
    centre_->addChild(cell, -1);
    ++next_;
}

// An object that is not a CallFunc leaves closer_ unchanged, but the wait still ends, so the next
// touch can continue the show.
void LotteryShow::callShowFinish(engine::Ref* object) {
    if (auto* closer = dynamic_cast<engine::CallFunc*>(object)) closer_ = closer;
    waiting_ = false;
}

bool LotteryShow::ccTouchBegan(engine::Touch*, engine::Event*) {
    // The closer is moved to a local reference that keeps it alive while it runs. The need-show
    // mark must be cleared before doSendItem, or the same reveal would open again.
    if (freezing_ && !waiting_ && next_ < cells_.size()) {
        engine::RefPtr<engine::CallFunc> closer = std::move(closer_);
        if (closer) closer->execute();
        cells_[next_]->setIsNeedShow(false);
        doSendItem();
    }
    return true;
}

// The normal picture lies over the pressed one, so hiding it shows the button as pressed. Sliding
// off brings it back, and a release counts only inside. The node gets 70 percent of the picture's
// size.
CommonUtils::ButtonNode* LotteryShow::makeButton(engine::Sprite* normal, engine::Sprite* pressed,
                                                 const engine::Vec2& at, std::function<void()> released) {
    engine::Size size = normal->getContentSize();
    auto* button = CommonUtils::ButtonNode::create(engine::Size(size.width * 0.7f, size.height * 0.7f));
    button->setSwallow(true);
    button->setPriority(kButtonPriority);
    button->setPosition(at);
    button->addChild(pressed);
    button->addChild(normal);
    button->setTouchDoBegin([normal](bool) { normal->setVisible(false); });
    button->setTouchDoMove([normal](bool inside) { normal->setVisible(!inside); });
    button->setTouchDoEnd([normal, released = std::move(released)](bool inside) {
        normal->setVisible(true);
        if (inside) released();
    });
    button->setTouchDoCancel([normal](bool) { normal->setVisible(true); });
    centre_->addChild(button, 10);
    return button;
}

void LotteryShow::addButton() {
    const bool ten = items_.size() == 10;
    confirmNormal_ = CommonUtils::loadSprite("xin_tan_suo_zai_que_an_niu.png");
    confirmPressed_ = CommonUtils::loadSprite("xin_tan_suo_zai_que_an_niu_down.png");
    againNormal_ = CommonUtils::loadSprite(ten ? "xin_tan_suo_zai_shi_an_niu.png" : "xin_tan_suo_zai_yi_an_niu.png");
    againPressed_ =
        CommonUtils::loadSprite(ten ? "xin_tan_suo_zai_shi_an_niu_down.png" : "xin_tan_suo_zai_yi_an_niu_down.png");
    // A draw of ten shows price10 from the quest's record, or 0 without a record; other counts
    // show the price handed to create.
    shownPrice_ = price_;
    if (ten) {
        const QuestInfo* info = QuestManager::Self()->getQuestInfo(static_cast<QuestType>(kind_));
        shownPrice_ = info ? info->price10 : 0;
    }

    againButton_ =
        makeButton(againNormal_.get(), againPressed_.get(), fromFrame(279, 590), [this] { removeView(true); });
    againButton_->setName("again");
    NewGameGuideManager::Self()->fireTrigger("select");
    confirmButton_ = makeButton(confirmNormal_.get(), confirmPressed_.get(), fromFrame(690, 590), [this] {
        removeView(false);
        NewGameGuideManager::Self()->fireTrigger("select");
    });
    confirmButton_->setName("confirm");

    const bool money = kind_ == QuestType_Money;
    engine::Sprite* currency = CommonUtils::loadSprite(money ? "xin_tan_suo_jin_bi.png" : "xin_tan_suo_ming_shi.png");
    currency->setPosition(money ? fromFrame(279, 533) : fromFrame(278.5f, 535.5f));
    centre_->addChild(currency, 10);
    auto* price = engine::LabelTTF::create(std::to_string(shownPrice_), "Arial-BoldMT", 25);
    price->setName("price");
    price->setPosition(fromFrame(288.19f, 533));
    centre_->addChild(price, 10);
}

// closing_ stops a second tap during the closing time from running the caller's action twice. The
// centre swells for 0.08 seconds and then collapses, the dark layer fades from 0.08 to 0.16, and
// the show is removed at 0.16.
void LotteryShow::removeView(bool again) {
    if (closing_) return;
    closing_ = true;
    centre_->runAction(
        engine::Sequence::create(engine::ScaleTo::create(0.08f, 1.26f), engine::ScaleTo::create(0.01f, 0.08f)));
    if (dark_)
        dark_->runAction(engine::Sequence::create(engine::DelayTime::create(0.08f), engine::FadeOut::create(0.08f)));
    engine::RefPtr<LotteryShow> self(this);
    runAction(engine::Sequence::create(engine::DelayTime::create(0.16f), engine::CallFunc::create([self, again] {
                                           // Removal can drop the last outside reference to the
                                           // show, so the action is held locally. It runs after
                                           // the removal, so a new show does not meet this one in
                                           // the scene.
                                           engine::RefPtr<engine::CallFunc> action = self->again_;
                                           self->removeFromParentAndCleanup(true);
                                           if (again && action) action->execute();
                                       })));
}
