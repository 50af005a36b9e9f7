/*
 * Builds the popup that follows a star raise, comparing three growth values before and after. The
 * factory gets the general's id and the gains as one comma-separated text; the values after the
 * raise come from the general's table row, and those before it are found by subtraction. As in
 * other development popups, the frame is set up first, the content goes into container_, and
 * finishFrame closes the work with the title.
 */
#include "generals/CLayerTrainSecRarityUpSuccess.h"

#include "data/GameData.h"
#include "generals/DetailLayout.h"
#include "model/Backpack.h"
#include "model/GeneralLevel.h"
#include "base/CLanguage.h"
#include "shell/DialogLayout.h"
#include "shell/NewGameGuideManager.h"
#include "base/StringHelpers.h"
#include "base/TextFormat.h"
#include "widgets/ItemAvatars.h"

using namespace detaillayout;

namespace {

const engine::Color3B kYellow(252, 208, 35);
const engine::Color3B kGain(24, 255, 0);
const engine::Vec2 kLeftMiddle(0.f, 0.5f);
constexpr int kCardPriority = -1073741822;

// Adds a left-anchored label and returns it, so that the caller can name it or measure its width.
engine::LabelTTF* addLabel(engine::Node* parent, const std::string& text, const char* font, float size, float x,
                           float y, const engine::Color3B& colour = engine::Color3B(255, 255, 255), int z = 10) {
    auto* l = engine::LabelTTF::create(text, font, size);
    l->setColor(colour);
    l->setAnchorPoint(kLeftMiddle);
    place(l, x, y);
    parent->addChild(l, z);
    return l;
}

}  // namespace

engine::Layer* CLayerTrainSecRarityUpSuccess::create(engine::Ref* argument, int touchPriority) {
    auto* text = engine::as<engine::String>(argument);
    if (!text) return nullptr;
    std::vector<int> v = split_int(text->getString(), ",");
    // Makes sure that four entries can be read: "1001,5,4,60" gives id 1001 with gains 5, 4 and
    // 60, while "1001" alone gives gains of 0. Entries past the fourth are dropped.
    v.resize(4, 0);
    return engine::make<CLayerTrainSecRarityUpSuccess>(&CLayerTrainSecRarityUpSuccess::initWith, v[0], v[1], v[2], v[3],
                                                       touchPriority);
}

bool CLayerTrainSecRarityUpSuccess::initWith(int generalId, int attackGain, int defenceGain, int hpGain, int priority) {
    if (!initFrame(priority)) return false;
    generalId_ = generalId;
    // The order attack, defence, life is shared with now and rows in initWithUI, which are read
    // with the same index; all three must change together.
    gains_[0] = attackGain;
    gains_[1] = defenceGain;
    gains_[2] = hpGain;
    initWithUI();
    finishFrame("txt_xing_ji_ti_sheng.png", engine::Vec2(0, 188), engine::Vec2(0, 187), engine::Vec2(0, 194), 3);
    return true;
}

void CLayerTrainSecRarityUpSuccess::initWithUI() {
    engine::Node* c = container_;
    const CItem* item = GameData::ItemData()->getElementByID(generalId_);
    // An owned general shows his current rarity, so the raise must be entered before the popup is
    // built. For one not owned the item table's rarity stands in, or 0 stars without an item.
    stars_ = Backpack::pSelf()->isHave(generalId_) ? GeneralLevel::Self()->getGeneralRarity(generalId_)
                                                   : (item ? item->getRarity() : 0);
    const CGeneral* general = GameData::GeneralData()->getElementByID(generalId_);
    const int now[3] = {general ? general->getAttacks() : 0, general ? general->getDefenses() : 0,
                        general ? general->getHP() : 0};

    auto* panel = dialoglayout::panel("jun_tuan_san_jie_bei.png", 70, engine::Size(520, 348));
    place(panel, 563, 311);
    c->addChild(panel);
    for (float y : {299.5f, 454.5f}) {
        auto* ornament = engine::Sprite::createWithSpriteFrame(CommonUtils::loadSpriteFrame("ban_tou_hua_wen_08.png"));
        place(ornament, 564, y);
        c->addChild(ornament, 2);
    }
    auto* band = dialoglayout::panel("xuan_guan_bei_jing_3.png", 8, engine::Size(470, 133));
    place(band, 564, 376.5f);
    c->addChild(band, 2);
    auto* card = CItemAvatar::create(generalId_, -1, true, false, kCardPriority);
    place(card, 423.5f, 238.5f);
    c->addChild(card, 10);
    auto* name = addLabel(c, item ? item->getName() : "", "HelveticaNeue-Medium", 26, 490, 216.5f);
    // The name starts at 490 and this text at 510 plus the name's width, which keeps a gap of 20:
    // a name 100 wide ends at 590 and the text starts at 610.
    addLabel(c, CLanguage::Self()->getData("已升至"), "HelveticaNeue-Medium", 26, 510 + name->getContentSize().width,
             217.5f, kYellow);
    auto* stars = engine::Node::create();
    stars->setName("stars");
    c->addChild(stars, 10);
    // Stars stand 27 apart from x 500, so the fifth is at 500 + 27 * 4 = 608. A count of 0 leaves
    // the node empty.
    for (int i = 0; i < stars_; ++i) {
        auto* s = engine::Sprite::createWithSpriteFrame(CommonUtils::loadSpriteFrame("wu_jiang_xin_xing_xing.png"));
        place(s, 500 + 27.f * i, 259.5f);
        stars->addChild(s);
    }
    // Caption and gain are keys for CLanguage, not final texts. Each part has its own height,
    // since they don't share one line exactly.
    struct Row {
        const char* caption;
        const char* gain;
        float y, captionY, gainY, arrowY;
    };
    const Row rows[3] = {{"攻击成长:", "(攻击+%d)", 339, 338.5f, 338.5f, 341},
                         {"防御成长:", "(防御+%d)", 379, 378.5f, 378.5f, 381},
                         {"生命成长:", "(生命+%d)", 418, 418, 417.5f, 420}};
    const char* kRowFont = "FZDaHei-B02S";
    for (int i = 0; i < 3; ++i) {
        const Row& r = rows[i];
        auto* row = engine::Node::create();
        row->setName("row" + std::to_string(i));
        c->addChild(row, 10);
        std::string caption = CLanguage::Self()->getData(r.caption);
        // The caption is drawn twice, black and then white shifted by 2, which gives it a shadow.
        // The white copy has to be added second to lie on top.
        addLabel(row, caption, kRowFont, 24, 358, r.captionY, engine::Color3B(0, 0, 0));
        addLabel(row, caption, kRowFont, 24, 358, r.captionY - 2);
        // The old value isn't passed in but worked out: a current value of 30 with a gain of 5
        // shows 25 here and 30 after the arrow.
        addLabel(row, std::to_string(now[i] - gains_[i]), kRowFont, 24, 473, r.y, kYellow)->setName("before");
        auto* arrow = engine::Sprite::createWithSpriteFrame(CommonUtils::loadSpriteFrame("wu_jiang_xin_jian_tou.png"));
        place(arrow, 565.5f, r.arrowY);
        row->addChild(arrow);
        addLabel(row, std::to_string(now[i]), kRowFont, 24, 587, r.y)->setName("after");
        // The gain replaces the %d of the translated text, so a translation has to keep that
        // placeholder; 5 turns "(攻击+%d)" into "(攻击+5)".
        addLabel(row, formatText(CLanguage::Self()->getData(r.gain), {gains_[i]}), kRowFont, 24, 665, r.gainY, kGain)
            ->setName("gain");
    }
}

// Closing counts as a "select" step for the guide, the same trigger the detail window's tabs and
// back button fire.
void CLayerTrainSecRarityUpSuccess::closed() { NewGameGuideManager::Self()->fireTrigger("select"); }
