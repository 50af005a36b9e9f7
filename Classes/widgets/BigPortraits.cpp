/*
 * Assembles tall cards from sprites whose file names are put together from an id, an official
 * post, a rarity or a troop type. Each create function runs the engine's init and then a building
 * step, which looks up table rows and, for generals, the player's own data. A missing item or
 * general row does not stop the building: a placeholder is used or the parts that need the row are
 * left out. Children are placed around the card's origin, with negative orders behind the frame
 * and order 10 in front.
 */
#include "widgets/BigPortraits.h"

#include "data/GameData.h"
#include "model/Backpack.h"
#include "model/GeneralInfoManager.h"
#include "model/GeneralLevel.h"
#include "base/StringHelpers.h"
#include "widgets/CommonUtils.h"
#include "widgets/ItemPictures.h"

using namespace engine;
namespace pics = itempictures;

namespace bigportraits {

// The empty string means that there is no glyph, and callers have to test for it: GeneralImageBig
// then draws none, LegionCard draws a substitute picture.
std::string nationGlyph(int nation) {
    switch (nation) {
        case Nation_Spade: return "text_guo_jia_wei_da.png";
        case Nation_Heart: return "text_guo_jia_shu_da.png";
        case Nation_Diamond: return "text_guo_jia_wu_da.png";
        case Nation_Club: return "text_guo_jia_xiong_da.png";
        default: return "";
    }
}

}  // namespace bigportraits

namespace {

const char* const kDisc = "ming_jiang_shi_lian_hei.png";

// A missing item yields the placeholder, so callers can position and add the result in the same
// way in both cases.
Sprite* pictureOf(const CItem* item, const std::string& suffix) {
    return item ? CommonUtils::loadSprite(item->getItemImageName() + suffix) : pics::placeholder();
}

// May return null after logging, so callers guard everything they read from the row. The widget
// name serves only the log line.
const CGeneral* findGeneral(int id, const char* widget) {
    const CGeneral* general = GameData::GeneralData()->getElementByID(id);
    if (!general) log("@@ SPRIT - %s: no general row for id %d, its troop type and nation are left out", widget, id);
    return general;
}

}  // namespace

// ---- GeneralImageBig ----

GeneralImageBig* GeneralImageBig::create(const int& generalID, bool withStars, bool asTop) {
    return engine::make<GeneralImageBig>(
        [&](GeneralImageBig* portrait) { return portrait->init() && portrait->initWith(generalID, withStars, asTop); });
}

bool GeneralImageBig::initWith(int generalID, bool withStars, bool asTop) {
    const CItem* item = pics::findItem(generalID, "GeneralImageBig");
    const int tableRarity = item ? item->getRarity() : 0;
    // Post and rarity start as 0 and the table's value. asTop overrides them without asking about
    // ownership; the player's own values are read only for an owned general on a card without
    // stars. An unowned general therefore gets frame "xiang_xi_kuang_0.png", a top card
    // "xiang_xi_kuang_11.png".
    int post = 0, rarity = tableRarity;
    if (asTop) {
        post = 11;
        rarity = 5;
    } else if (!withStars && Backpack::pSelf()->isHave(generalID)) {
        post = GeneralLevel::Self()->getGeneralOfficialPos(generalID);
        rarity = GeneralLevel::Self()->getGeneralRarity(generalID);
    }

    frame_ = CommonUtils::loadSprite("xiang_xi_kuang_" + IntToString(post) + ".png");
    addChild(frame_);
    const Size frameSize = frame_->getContentSize();
    Sprite* picture = pictureOf(item, "_detail.png");
    picture->setPosition(0, 0);
    // Order -1 puts the portrait behind the frame, which was added first with the default order.
    addChild(picture, -1);

    if (const CGeneral* general = findGeneral(generalID, "GeneralImageBig")) {
        Sprite* type = CommonUtils::loadSprite("troop_type_" + IntToString(general->getTroopType()) + ".png");
        type->setPosition(-88, -180);
        addChild(type);
        Sprite* name = CommonUtils::loadSprite("general_name_" + IntToString(generalID) + ".png");
        name->setAnchorPoint(Vec2(0, 0.5f));
        name->setPosition(-42, -180);
        addChild(name);
        // The frame's upper right corner.
        const Vec2 corner(frameSize.width / 2 - 45, frameSize.height / 2 - 45);
        // Disc and glyph share one point, so the disc must be added first to lie under the glyph.
        Sprite* disc = CommonUtils::loadSprite(kDisc);
        disc->setPosition(corner);
        addChild(disc);
        const std::string glyph = bigportraits::nationGlyph(general->getNation());
        if (!glyph.empty()) {
            Sprite* nation = CommonUtils::loadSprite(glyph);
            nation->setPosition(corner);
            addChild(nation);
        }
    }

    // The column exists even without stars, because setStar uses it unchecked and may be called
    // later.
    starColumn_ = Node::create();
    starColumn_->setPosition(111, -190);
    starColumn_->setAnchorPoint(Vec2(0.5f, 0));
    addChild(starColumn_, 10);
    if (withStars) setStar(pics::starCount(rarity, generalID, "GeneralImageBig"));
    return true;
}

// Clears the old stars first, so repeated calls replace rather than add. Above kMaxRarity the
// count is cut; zero or less leaves the column empty. With n = 3 the stars stand at y = 0, 26 and
// 52.
void GeneralImageBig::setStar(int n) {
    starColumn_->removeAllChildren();
    for (int i = 0; i < std::min(n, pics::kMaxRarity); ++i) {
        Sprite* star = CommonUtils::loadSprite(kStar);
        star->setPosition(0, kStarSpacing * i);
        starColumn_->addChild(star);
    }
}

void GeneralImageBig::fadeOutAndRemove(float seconds) {
    runAction(Sequence::create(FadeOut::create(seconds), CallFunc::create(this, &GeneralImageBig::removeSelf)));
}

void GeneralImageBig::removeSelf() {
    // The parent may hold the last reference, so this one keeps the card alive until the removal
    // has returned.
    RefPtr<GeneralImageBig> keep(this);
    removeFromParentAndCleanup(true);
}

// ---- CounselorImageBig, StrategySecImage ----

CounselorImageBig* CounselorImageBig::create(const int& itemID) {
    return engine::make<CounselorImageBig>([&](CounselorImageBig* card) {
        if (!card->init()) return false;
        card->build(itemID);
        return true;
    });
}

void CounselorImageBig::build(int itemID) {
    const CItem* item = pics::findItem(itemID, "CounselorImageBig");
    const int rarity = item ? item->getRarity() : 0;
    // The rarity goes into the file name only after it has passed the check. A missing item
    // arrives here as rarity 0.
    Sprite* frame = pics::checkRarity(rarity, itemID, "CounselorImageBig")
                        ? CommonUtils::loadSprite("jun_shi_ka_bian_kuang_" + IntToString(rarity) + ".png")
                        : pics::placeholder();
    addChild(frame);
    Sprite* picture = pictureOf(item, "_image.png");
    picture->setAnchorPoint(Vec2(0, 0));
    picture->setPosition(7, 4);
    // Picture and name are children of the frame, so their positions count from the frame's lower
    // left corner and not from the card's origin. Order -1 draws the picture behind the frame.
    frame->addChild(picture, -1);
    Sprite* name = pictureOf(item, "_name.png");
    name->setAnchorPoint(Vec2(0, 0.5f));
    name->setPosition(25, 40);
    frame->addChild(name);
}

StrategySecImage* StrategySecImage::create(const int&) {
    return engine::make<StrategySecImage>(&StrategySecImage::init);
}

// ---- LegionCard ----

LegionCard* LegionCard::create(const int& generalID, const int&, CallFunc*, bool greyed, bool collection) {
    return engine::make<LegionCard>(
        [&](LegionCard* card) { return card->init() && card->initWith(generalID, greyed, collection); });
}

bool LegionCard::initWith(int generalID, bool greyed, bool collection) {
    const std::string id = IntToString(generalID);
    // The picture is named by the id alone, so it needs no table row.
    Sprite* picture = CommonUtils::loadSprite(id + "_choose.png");
    picture->setPosition(0, -4);
    pics::setGrey(picture, greyed);
    addChild(picture);

    const bool owned = Backpack::pSelf()->isHave(generalID);
    // The post is asked for only when the general is owned; otherwise it is 0, which gives the
    // same file as kNeutralFrame. Greyed and collection cards take that frame even for an owned
    // general.
    const int post = owned ? GeneralLevel::Self()->getGeneralOfficialPos(generalID) : 0;
    frame_ =
        CommonUtils::loadSprite(greyed || collection ? kNeutralFrame : "jun_tuan_kuang_" + IntToString(post) + ".png");
    addChild(frame_, 2);

    const CGeneral* general = findGeneral(generalID, "LegionCard");
    // The table's rarity is the starting value, 0 without a row. The player's own rarity replaces
    // it for an owned general, except on collection cards, which keep showing the table's.
    // starCount then turns the result into the number of stars to draw.
    int rarity = general ? general->getRarity() : 0;
    if (owned && !collection) rarity = GeneralInfoManager::Self()->getGeneralInfoByID(generalID).rarity;
    rarity = pics::starCount(rarity, generalID, "LegionCard");
    for (int i = 0; i < rarity; ++i) {
        Sprite* star = CommonUtils::loadSprite(kStar);
        // Stars grow upwards from y = -104.5 in steps of 21.5, so the fifth (i = 4) stands at
        // -18.5.
        star->setPosition(52, 21.5f * i - 104.5f);
        pics::setGrey(star, greyed);
        addChild(star, 10);
    }

    const Vec2 corner(-25, -87);
    // The corner holds one of two things: the nation on a collection card, or the troop type on
    // the others. A missing row reaches the nation lookup as 0, which has no glyph and so selects
    // the substitute picture; the troop type is simply left out.
    if (collection) {
        Sprite* disc = CommonUtils::loadSprite(kDisc);
        disc->setPosition(corner);
        pics::setGrey(disc, greyed);
        addChild(disc, 10);
        const std::string glyph = bigportraits::nationGlyph(general ? general->getNation() : 0);
        Sprite* nation = CommonUtils::loadSprite(glyph.empty() ? "txt_huo_de_sui_pian.png" : glyph);
        nation->setPosition(corner);
        addChild(nation, 10);
    } else if (general) {
        Sprite* type = CommonUtils::loadSprite("troop_type_" + IntToString(general->getTroopType()) + ".png");
        type->setPosition(corner);
        pics::setGrey(type, greyed);
        addChild(type, 10);
    }
    // The size is fixed and does not follow the pictures, so lists can lay out every card alike.
    setContentSize(Size(137, 317));
    return true;
}

void LegionCard::setMainMark() {
    const Size frame = frame_->getContentSize();
    Sprite* badge = CommonUtils::loadSprite("jun_tuan_shuai_pai.png");
    // Measured from the frame's upper left corner: a frame of 137 x 317 puts the badge at (-38.5,
    // 126.5). Each call adds another badge.
    badge->setPosition(30 - frame.width / 2, frame.height / 2 - 32);
    addChild(badge, 10);
}
