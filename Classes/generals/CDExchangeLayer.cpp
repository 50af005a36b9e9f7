/*
 * Turns an item into its exchange recipe and lets the player carry that recipe out. The item row
 * names the recipe, the recipe gives the materials, and each of up to three materials gets an
 * avatar that follows its own owned count. A tap on the forge button checks the backpack and sends
 * the request; nothing moves until the success notification arrives. That starts a timed show of
 * flying materials and glows, whose end is announced by a notification of its own.
 */
#include "generals/CDExchangeLayer.h"

#include <string>

#include "base/CLanguage.h"
#include "base/UIConfig.h"
#include "data/GameData.h"
#include "generals/CLayerGetItemBattleGuide.h"
#include "generals/DetailLayout.h"
#include "model/Backpack.h"
#include "model/CExchangeManager.h"
#include "shell/DialogLayout.h"
#include "shell/WindowManager.h"
#include "widgets/ItemAvatars.h"

namespace {

const engine::Size kPanel(274, 444);
// Used both for the card of the piece and as the point where the materials and glows meet, so the
// show follows if the card is moved.
const engine::Vec2 kProduct(135, 128);
constexpr int kCardPriority = -1073741822;
const engine::Color3B kCount(61, 39, 10);
const engine::Color3B kShort(255, 0, 0);
constexpr const char* kCountFont = "STHeitiJ-Medium";

// Converts a position in the kPanel box with inBox. The second form serves points kept as a Vec2.
engine::Vec2 at(float x, float y) { return detaillayout::inBox(kPanel, x, y); }
engine::Vec2 at(const engine::Vec2& p) { return at(p.x, p.y); }

engine::LabelTTF* countLabel(engine::Node* parent, const std::string& text, const engine::Vec2& anchor, float x) {
    auto* l = engine::LabelTTF::create(text, kCountFont, 22);
    l->setColor(kCount);
    l->setAnchorPoint(anchor);
    l->setPosition(x, -60);
    parent->addChild(l);
    return l;
}

}  // namespace

// ---------------------------------------------------------------- material

ExchangeItemAvatar* ExchangeItemAvatar::create(int itemId, int touchPriority) {
    return engine::make<ExchangeItemAvatar>(&ExchangeItemAvatar::initWith, itemId, touchPriority);
}

bool ExchangeItemAvatar::initWith(int itemId, int touchPriority) {
    if (!engine::Node::init()) return false;
    itemId_ = itemId;
    BaseItemAvatar* picture = BaseItemAvatar::create(itemId);
    // Without a picture the button is made 2 by 2, so icon_ exists for later calls even when there
    // is nothing to draw.
    engine::Size size = picture ? picture->getContentSize() : engine::Size(2, 2);
    icon_ = CommonUtils::ButtonNode::create(size);
    icon_->setName("icon");
    icon_->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    icon_->setPriority(touchPriority);
    if (picture) {
        picture->setPosition(size.width / 2, size.height / 2);
        icon_->addChild(picture);
    }
    // A touch released outside the icon is ignored, so the player can slide off to cancel.
    icon_->setTouchDoEnd([this](bool inside) {
        if (inside)
            WindowManager::Self()->addWindow(CLayerGetItemBattleGuide::create, engine::Integer::create(itemId_));
    });
    addChild(icon_);
    // The owned count is anchored at its right edge and the needed count at its left. Numbers such
    // as 5 and 1200 therefore grow away from the slash, which stays in the middle.
    owned_ = countLabel(this, "0", engine::Vec2(1.f, 0.5f), -8);
    owned_->setName("owned");
    owned_->setHorizontalAlignment(engine::TextAlignment::Right);
    countLabel(this, "/", engine::Vec2(0.5f, 0.5f), 0);
    neededLabel_ = countLabel(this, "0", engine::Vec2(0.f, 0.5f), 10);
    neededLabel_->setName("needed");
    return true;
}

void ExchangeItemAvatar::onEnter() {
    engine::Node::onEnter();
    engine::NotificationCenter::getInstance()->addObserver(this, "ItemCountChange",
                                                           [this](engine::Ref*) { countChange(); });
}

void ExchangeItemAvatar::onExit() {
    engine::NotificationCenter::getInstance()->removeAllObservers(this);
    engine::Node::onExit();
}

void ExchangeItemAvatar::setCount(int owned, int needed) {
    // Kept so that countChange can refresh the owned count without knowing the recipe.
    needed_ = needed;
    // Equal counts suffice: 5 owned of 5 needed shows the normal colour, 4 of 5 shows red.
    owned_->setColor(owned < needed ? kShort : kCount);
    owned_->setString(std::to_string(owned));
    neededLabel_->setString(std::to_string(needed));
}

void ExchangeItemAvatar::countChange() { setCount(Backpack::pSelf()->getItemCount(itemId_), needed_); }

// ---------------------------------------------------------------- panel

CDExchangeLayer* CDExchangeLayer::create(int itemId, int, int touchPriority) {
    return engine::make<CDExchangeLayer>(&CDExchangeLayer::initWith, itemId, touchPriority);
}

bool CDExchangeLayer::initWith(int itemId, int touchPriority) {
    if (!engine::Layer::init()) return false;
    const CItem* row = GameData::ItemData()->getElementByID(itemId);
    if (!row) {
        engine::log("@@ GENDEV: no forge panel for item %d, which the item table lacks", itemId);
        return false;
    }
    itemId_ = itemId;
    priority_ = touchPriority;
    recipe_ = row->getExchangeID();
    // A recipe missing from the table is logged but does not stop creation. The panel then appears
    // without material avatars.
    if (const ExchangeData* recipe = GameData::ExchangeData()->getElementByID(recipe_))
        materials_ = recipe->materials;
    else
        engine::log("@@ GENDEV: item %d names recipe %d, which the exchange table lacks", itemId, recipe_);
    initWithUI();
    return true;
}

void CDExchangeLayer::initWithUI() {
    const CItem* row = GameData::ItemData()->getElementByID(itemId_);
    // Positions passed to this helper are in kPanel coordinates. Nodes placed by a position that
    // is already converted must not go through it.
    auto add = [this](engine::Node* node, const engine::Vec2& p, int z = 0) {
        node->setPosition(at(p));
        addChild(node, z);
        return node;
    };
    addChild(CommonUtils::loadSprite("bac_zhuang_bei_he_cheng.png"));
    UIConfigItem plateLayout = UIConfig::Self()->getData("CDExchangeLayer_image");
    auto* plate = CommonUtils::loadSprite("bac_tan_chu_kuang_001.png");
    plate->setScaleX(plateLayout.scale > 0 ? plateLayout.scale : 1.f);
    add(plate, {138, 59});
    int nameSize = UIConfig::Self()->getData("CDExchangeLayer_itemName").fontSize;
    auto* name = engine::LabelTTF::create(row ? row->getName() : std::string(), "TrebuchetMS-Bold",
                                          nameSize > 0 ? nameSize : 24);
    name->setName("name");
    add(name, {138, 59});
    // Depth 10 puts the card above the yellow glow at 0 and below the flying materials at 11 and
    // the white glow at 12.
    add(CItemAvatar::create(itemId_, -1, true, false, kCardPriority), kProduct, 10);
    forge_ = dialoglayout::button(
        "red_but_07.png", "red_but_07_down.png", [this] { equipIdAble(); }, priority_);
    forge_->setName("forge");
    forge_->addChild(CommonUtils::loadSprite("txt_he_cheng.png"), 1);
    add(forge_, {138.5f, 386});
    // Exactly two materials have their own arrow and positions. Any other count uses the other
    // arrow and the three-place row.
    const bool two = materials_.size() == 2;
    arrow_ = CommonUtils::loadSprite(two ? kTwoMaterialArrow : kOtherArrow);
    arrow_->setName("arrow");
    add(arrow_, two ? engine::Vec2(135, 211) : engine::Vec2(134.5f, 212));

    static const engine::Vec2 kTwo[2] = {{62.5f, 281.5f}, {209.5f, 281.5f}};
    static const engine::Vec2 kThree[3] = {{50.5f, 281.5f}, {136.5f, 281.5f}, {225.5f, 281.5f}};
    if (materials_.size() > 3)
        engine::log("@@ GENDEV: recipe %d has %zu materials; the panel shows the first three", recipe_,
                    materials_.size());
    // The limit of three matches the size of kThree; a longer recipe would read past its end.
    for (size_t i = 0; i < materials_.size() && i < 3; ++i) {
        const _CReward& m = materials_[i];
        ExchangeItemAvatar* avatar = ExchangeItemAvatar::create(m.itemId, priority_);
        avatar->setName("material" + std::to_string(i));
        // The same scale is given to the flying copies in exchangeSuccess, so a copy starts out
        // matching the icon it leaves.
        avatar->setScale(0.78f);
        avatar->setCount(Backpack::pSelf()->getItemCount(m.itemId), m.count);
        add(avatar, two ? kTwo[i] : kThree[i]);
        // The vector holds plain pointers. The nodes are kept alive as children of the panel, so
        // removing one would also require removing it here.
        avatars_.push_back(avatar);
    }
}

void CDExchangeLayer::onEnter() {
    engine::Layer::onEnter();
    engine::NotificationCenter::getInstance()->addObserver(this, CExchangeManager::kSuccessNotification,
                                                           [this](engine::Ref*) { exchangeSuccess(); });
}

void CDExchangeLayer::onExit() {
    engine::NotificationCenter::getInstance()->removeAllObservers(this);
    engine::Layer::onExit();
}

void CDExchangeLayer::equipIdAble() {
    // A result above 0 means at least one exchange is possible, and exactly one is requested.
    // Counts and show wait for the success notification, so a failed request changes nothing on
    // the panel.
    if (Backpack::pSelf()->checkExchangeItem(materials_) > 0) {
        CExchangeManager::Self()->requestExchange(recipe_, 1, false);
        return;
    }
    WindowManager::Self()->alert(CLanguage::Self()->getData("素材不足"));
}

void CDExchangeLayer::exchangeSuccess() {
    using namespace engine;
    const Vec2 product = at(kProduct);
    // Counts are read again here so they are current when the show begins. The flying pictures are
    // separate copies; the avatars themselves stay in place.
    for (size_t i = 0; i < avatars_.size(); ++i) {
        ExchangeItemAvatar* avatar = avatars_[i];
        avatar->setCount(Backpack::pSelf()->getItemCount(avatar->getItemId()), avatar->getNeeded());
        BaseItemAvatar* flying = BaseItemAvatar::create(avatar->getItemId());
        // A material without a picture misses just its flight; its count has already been
        // refreshed above.
        if (!flying) continue;
        flying->setName("flying");
        flying->setPosition(avatar->getPosition());
        flying->setScale(0.78f);
        addChild(flying, 11);
        // The steps last 0.08 + 0.08 + 0.2 = 0.36 seconds, the delay both glows wait for. Changing
        // one of these times means changing those delays, or the glow no longer meets the arrival.
        flying->runAction(Sequence::create(ScaleTo::create(0.08f, 1.08f), ScaleTo::create(0.08f, 1.0f),
                                           MoveTo::create(0.2f, product), RemoveSelf::create()));
    }
    auto* white = CommonUtils::loadSprite("wu_jiang_xin_bai_guang.png");
    white->setName("whiteGlow");
    white->setPosition(product);
    white->setOpacity(0);
    white->setScale(0.5f);
    addChild(white, 12);
    // The sequence runs 0.36 + 0.08 + 0.2 + 0.12 + 0.1 = 0.86 seconds before animateEnd. The end
    // is tied to this one glow and not to the materials, so it is posted once however many there
    // are, even with none.
    white->runAction(Sequence::create(
        DelayTime::create(0.36f), Spawn::create(ScaleTo::create(0.08f, 0.7f), FadeIn::create(0.08f)),
        ScaleTo::create(0.2f, 1.4f), Spawn::create(ScaleTo::create(0.12f, 1.7f), FadeTo::create(0.12f, 0)),
        DelayTime::create(0.1f), CallFunc::create([this] { animateEnd(); }), RemoveSelf::create()));
    // Lies at depth 0, behind the card, and is gone after 0.76 seconds, before the end is
    // announced.
    auto* yellow = CommonUtils::loadSprite("wu_jiang_xin_huang_guang.png");
    yellow->setName("yellowGlow");
    yellow->setPosition(product);
    yellow->setOpacity(0);
    addChild(yellow, 0);
    yellow->runAction(Sequence::create(DelayTime::create(0.36f), FadeIn::create(0.2f), FadeTo::create(0.2f, 0),
                                       RemoveSelf::create()));
}

void CDExchangeLayer::animateEnd() {
    engine::NotificationCenter::getInstance()->postNotification(kAnimateEndNotification);
}
