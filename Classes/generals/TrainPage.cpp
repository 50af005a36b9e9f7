/*
 * Lays out a general's figures with two train buttons and keeps them current through
 * GeneralInfoManager. initWith builds the nodes once and fills them from maxValues and maxValue in
 * preview, or from the general's record otherwise. A button press sends a request and leaves the
 * labels alone; they change when the manager calls onGeneralInfoUpdate, for which the page is
 * registered between onEnter and onExit.
 */
#include "generals/TrainPage.h"

#include <string>

#include "data/GameData.h"
#include "generals/DetailLayout.h"
#include "model/DB_User.h"
#include "model/GeneralLevel.h"
#include "shell/DialogLayout.h"
#include "shell/NewGameGuideManager.h"

using namespace detaillayout;

namespace {

const engine::Vec2 kLeftMiddle(0.f, 0.5f);
constexpr const char* kButton = "lv_wu_jiang_xiang_xi_03.png";
constexpr const char* kButtonDown = "lv_wu_jiang_xiang_xi_03_down.png";

// Swells to 1.4, dips to 0.8 and settles at 1.0, in 0.28 seconds altogether. The scales are
// absolute, so a node passed here ends at 1.0 whatever scale it was laid out with.
void pop(engine::Node* node) {
    node->runAction(engine::Sequence::create(engine::ScaleTo::create(0.08f, 1.4f), engine::ScaleTo::create(0.12f, 0.8f),
                                             engine::ScaleTo::create(0.08f, 1.0f)));
}

}  // namespace

TrainPage* TrainPage::create(int generalId, int buttonPriority, bool preview) {
    return engine::make<TrainPage>(&TrainPage::initWith, generalId, buttonPriority, preview);
}

bool TrainPage::initWith(int generalId, int buttonPriority, bool preview) {
    if (!engine::Node::init()) return false;
    generalId_ = generalId;
    priority_ = buttonPriority;
    preview_ = preview;

    sprite(this, "tiao_hua_wen_05.png", 737, 76.5f);
    sprite(this, "tiao_hua_wen_05.png", 737, 544.5f);
    struct Corner {
        float x, y;
        bool flipX, flipY;
    };
    for (const Corner& c : {Corner{541.5f, 157.5f, false, true}, Corner{936.27f, 157.39f, true, true},
                            Corner{906, 235.5f, true, false}, Corner{572, 235.5f, false, false}}) {
        auto* corner = sprite(this, "icon_vip_06.png", c.x, c.y, 0.4057f);
        corner->setFlipX(c.flipX);
        corner->setFlipY(c.flipY);
    }
    sprite(this, "bac_tan_chu_kuang_001.png", 734.5f, 112);
    sprite(this, "txt_zhan_dou_li.png", 666, 113);
    power_ = engine::LabelBMFont::create("0", "num_jun_tuan_new_new_05.fnt");
    place(power_, 790, 114);
    addChild(power_);

    const float rows[4] = {161, 192, 223.56f, 254.56f};
    // Captions, rows and the values array share one index; the four assignments after the loop
    // depend on this order.
    const char* captions[4] = {"攻击:", "防御:", "生命:", "官位:"};
    engine::LabelTTF* values[4];
    for (int i = 0; i < 4; ++i) {
        label(this, captions[i], "TrebuchetMS-Bold", 24, 662, rows[i], kBrown, kLeftMiddle);
        values[i] = plainLabel(this, "", "STHeitiJ-Medium", 24, 731, rows[i], kDarkRed, kLeftMiddle);
    }
    attack_ = values[0];
    defence_ = values[1];
    hp_ = values[2];
    official_ = values[3];

    auto* coin1 = sprite(this, "gui_ze_jing_bi.png", 573.5f, 325.5f);
    auto* coin10 = sprite(this, "gui_ze_jing_bi.png", 780.5f, 325.5f);
    cost1_ = plainLabel(this, "", "Arial-BoldMT", 26, 600, 324, kWhite, kLeftMiddle);
    cost10_ = plainLabel(this, "", "Arial-BoldMT", 26, 808, 324, kWhite, kLeftMiddle);

    // Takes a member pointer so one lambda serves both buttons; the pointer is captured by copy
    // because the parameter is gone when a press comes.
    auto makeButton = [this](const char* caption, float x, void (TrainPage::*action)()) {
        auto* button = dialoglayout::button(
            kButton, kButtonDown,
            [this, action] {
                (this->*action)();
                NewGameGuideManager::Self()->fireTrigger("select");
            },
            priority_);
        auto* captionSprite = engine::Sprite::createWithSpriteFrame(CommonUtils::loadSpriteFrame(caption));
        button->addChild(captionSprite, 1);
        place(button, x, 375);
        addChild(button);
        return button;
    };
    trainButton_ = makeButton("txt_xun_lian_02.png", 635.5f, &TrainPage::train);
    trainButton_->setName("train");
    train10Button_ = makeButton("txt_yi_jian_xun_lian.png", 843.5f, &TrainPage::autoTrain);
    train10Button_->setName("train10");

    addChild(dialoglayout::panel("jiu_gong_ge_jun_shi_zhuan_shu.png", 5, engine::Size(440, 114)));
    // back() is the panel added just above, so no other child may be added between these two
    // lines.
    getChildren().back()->setPosition(dialoglayout::fromCentre(739, 478));
    const CGeneral* row = GameData::GeneralData()->getElementByID(generalId_);
    description_ = engine::LabelTTF::create(row ? row->getText() : "", "TrebuchetMS-Bold", 19, engine::Size(410, 80),
                                            engine::TextAlignment::Left);
    description_->setColor(kBrown);
    description_->setAnchorPoint(engine::Vec2(0.f, 1.f));
    place(description_, 540, 434);
    addChild(description_);

    if (preview_) {
        std::vector<int> stats = maxValues(generalId_, 1);
        // Pads a short list with zeros so the three reads below stay in range: a list holding just
        // 90 becomes 90, 0, 0.
        stats.resize(3, 0);
        showValues(stats[0], stats[1], stats[2]);
        official_->setString(GeneralLevel::getOfficialName(maxValue(generalId_, 4)));
        power_->setString(std::to_string(maxValue(generalId_, 2)));
        // The element type is spelled out because the list mixes buttons, sprites and labels, from
        // which no common pointer type is deduced.
        for (engine::Node* hidden :
             std::initializer_list<engine::Node*>{trainButton_, train10Button_, coin1, coin10, cost1_, cost10_})
            hidden->setVisible(false);
        trainButton_->setEnable(false);
        train10Button_->setEnable(false);
    } else {
        const GeneralInfo& record = GeneralInfoManager::Self()->getGeneralInfoByID(generalId_);
        showValues(record.attack, record.defense, record.hp);
        official_->setString(GeneralLevel::Self()->getGeneralOfficialName(generalId_));
    }
    // Needs the cost and power labels already created. In preview it returns at once, which leaves
    // the power set above in place.
    refreshStatus();
    return true;
}

void TrainPage::onEnter() {
    engine::Node::onEnter();
    // Registers the page itself as a listener, so onExit has to remove it with the same mask
    // before the node goes away.
    GeneralInfoManager::Self()->addDelegate(this, GeneralInfoUpdate_All);
}

void TrainPage::onExit() {
    GeneralInfoManager::Self()->removeDelegate(this, GeneralInfoUpdate_All);
    engine::Node::onExit();
}

void TrainPage::showValues(int attack, int defence, int hp) {
    attack_->setString(std::to_string(attack));
    defence_->setString(std::to_string(defence));
    hp_->setString(std::to_string(hp));
}

int TrainPage::recordPower() const { return GeneralInfoManager::Self()->getGeneralInfoByID(generalId_).getFighting(); }

void TrainPage::refreshStatus() {
    if (preview_) return;
    long long money = DB_User::GetData()->getMoney();
    int level = GeneralInfoManager::Self()->getGeneralInfoByID(generalId_).level;
    // The costs are asked for one and ten levels above the current one: at level 7, for 8 and 17.
    // Money equal to a cost still counts as enough and shows white.
    int c1 = GeneralLevel::Self()->getLevelUpMoney(generalId_, level + 1);
    int c10 = GeneralLevel::Self()->getLevelUpMoney(generalId_, level + 10);
    cost1_->setString(std::to_string(c1));
    cost10_->setString(std::to_string(c10));
    cost1_->setColor(money >= c1 ? kWhite : kRed);
    cost10_->setColor(money >= c10 ? kWhite : kRed);
    power_->setString(std::to_string(recordPower()));
}

void TrainPage::train() {
    GeneralInfoManager::Self()->sendTrain(generalId_);
    NewGameGuideManager::Self()->fireTrigger("select");
}

void TrainPage::autoTrain() {
    GeneralInfoManager::Self()->sendTrain10(generalId_);
    NewGameGuideManager::Self()->fireTrigger("select");
}

// A training update that carries a record redraws the figures from that record, then the costs and
// power, and plays the pop. Other updates rewrite just the power, which in preview stays as
// initWith set it.
void TrainPage::onGeneralInfoUpdate(GeneralInfoUpdate kind, const GeneralInfo* record) {
    if (kind == GeneralInfoUpdate_Training && record) {
        showValues(record->attack, record->defense, record->hp);
        refreshStatus();
        charaShowAfterTrain();
    }
    if (!preview_) power_->setString(std::to_string(recordPower()));
}

void TrainPage::charaShowAfterTrain() {
    // These four labels pop together whether or not their figure changed; the new texts are
    // already in place by then.
    for (engine::Node* n : std::initializer_list<engine::Node*>{power_, attack_, defence_, hp_}) pop(n);
}
