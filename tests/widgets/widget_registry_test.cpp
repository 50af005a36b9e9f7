// Every shared widget built once from the sample tables and assets, in both
// languages, with the parts of its tree that later screens rely on: which
// pictures and texts it shows and where the layout puts them. A whole pass
// names no missing picture, row, skeleton or file.
#include <functional>
#include <string>
#include <vector>

#include "SampleWidgets.h"
#include "support/CaseNames.h"
#include "data/GameData.h"
#include "model/CFormationConfig.h"
#include "model/DB_User.h"
#include "model/GeneralInfoManager.h"
#include "newBattle/BattleSKPlayerSprite.h"
#include "base/StringHelpers.h"
#include "base/TextFormat.h"
#include "base/TimeManager.h"
#include "base/UIConfig.h"
#include "widgets/BattleBadges.h"
#include "widgets/BattleResultAnimations.h"
#include "widgets/BigPortraits.h"
#include "widgets/CLayerEnergyInfo.h"
#include "widgets/FloatingWindows.h"
#include "widgets/GeneralAvatar.h"
#include "widgets/GeneralRequirementEquip.h"
#include "widgets/HoverFrame.h"
#include "widgets/ItemAvatars.h"
#include "widgets/UserInfoPanel.h"

namespace {

using engine::Color3B;
using engine::LabelTTF;
using engine::Node;
using engine::Size;
using engine::Sprite;
using engine::Vec2;

using namespace widgettest;

// Builds the shared widgets from one prepared player state and compares their trees with expected
// picture names, texts, positions and draw order. SetUp fills the inventory, user and formation,
// and those numbers come back in the widgets' labels. The single test holds a table of named
// entries and runs them in order in the same scene, so an entry that opens a shared window closes
// it again. The log is cleared once before the entries and checked after the last, which makes the
// missing-resource check cover the whole pass. The suite runs once for each language.
Sprite* spriteAt(Node* node, size_t i) { return dynamic_cast<Sprite*>(childAt(node, i)); }
std::string frameAt(Node* node, size_t i) {
    Sprite* s = spriteAt(node, i);
    return s ? s->getFrameName() : "<none>";
}

// The parameter is the language code, "zh" or "en"; it picks the language in SetUp and the atlas
// name checked at the end of the test.
class WidgetRegistryTest : public widgettest::SampleWidgetTest, public ::testing::WithParamInterface<std::string> {
protected:
    // The language is chosen before the base fixture sets up, so whatever that step loads is
    // already under the right language. The amounts set afterwards are deliberately distinct,
    // which lets a label's text tell which value it came from: 88 for RMB, 66 for battle money, 95
    // of 100 for energy.
    void SetUp() override {
        useLanguage(GetParam());
        SampleWidgetTest::SetUp();
        // These 12 pieces are what the HoverFrame entry finds as its owned amount, and they also
        // put the requirement slot in its owned state.
        hold(130001, 12);
        hold(180001, 15);
        hold(170001, 4);
        // The 5 comes back as the level text of GeneralItemAvatar and the 3 as the number of stars
        // in its row. The 2 is the post that leaves the first post line of GenFloatingWindow in
        // the locked colour.
        own(110001, 5, 2, 3);
        DB_User* user = DB_User::GetData();
        user->setUserMoney(1234567);
        user->setUserRMB(88);
        user->setMaxEnergy(100);
        user->setEnergy(95);
        user->setVipLevel(3);
        user->setBattleMoney(66);
        user->setLevel(12);
        user->setName("Tester");
        // The first id is the leader that the test asserts and that UserInfoPanelAvatar shows. The
        // zeros fill the remaining places.
        CFormationConfig::Self()->initWithConfigInfo("110001,120001,0,0");
        CFormationConfig::Self()->setFocusFormationRoom(0);
        TimeManager::getInstance()->start();
        // Cleared last, so that lines logged during the set-up do not count against the widgets.
        log_.clear();
    }

    // The name goes into the failure trace, and the function builds one widget and checks it
    // straight away.
    struct Entry {
        const char* name;
        std::function<void()> buildAndCheck;
    };
};

TEST_P(WidgetRegistryTest, EveryWidgetBuildsItsTreeFromTheSampleData) {
    // Outside the entries, so a wrong leader ends the whole test. An ASSERT inside an entry's
    // lambda returns from that lambda alone, and the following entries still run.
    ASSERT_EQ(CFormationConfig::Self()->getLeaderID(), 110001);
    const GeneralInfo& record = GeneralInfoManager::Self()->getGeneralInfoByID(110001);
    const CItem* weapon = GameData::ItemData()->getElementByID(130001);
    const CItem* skillCard = GameData::ItemData()->getElementByID(210101);
    const std::string lang = GetParam();

    // The lambdas capture by reference. That holds because the table is run within this body,
    // while record, weapon and skillCard are still in scope.
    const std::vector<Entry> entries = {
        {"CItemAvatar of equipment",
         [&] {
             auto* card = show(CItemAvatar::create(130001, 12, true, false, -10));
             EXPECT_EQ(frames(card), (std::vector<std::string>{"tan_suo_fang_wu_bei_1.png", "equip_130001_icon.png",
                                                               "wu_pin_bian_kuang_1.png"}));
             EXPECT_EQ(card->getContentSize(), Size(105, 105));
             EXPECT_EQ(card->getCountLabel()->getString(), "12");
             // Positions count from the middle of the 105 x 105 card. The anchor of 1 pins the
             // right edge of the number at x = 40, so longer counts grow to the left.
             EXPECT_EQ(at(card->getCountLabel()), Vec2(40, -28));
             EXPECT_EQ(card->getCountLabel()->getAnchorPoint(), Vec2(1, 0.5f));
             EXPECT_EQ(card->getFrame()->getZOrder(), 2);
             EXPECT_TRUE(card->isTouchRegistered());
         }},
        {"CItemAvatar of a fragment",
         [&] {
             auto* card = show(CItemAvatar::create(180001, 3, true, false, -10));
             // The middle picture carries no frame name, so it is recognised by its place in the
             // order and by its half turn and 0.8 scale below.
             EXPECT_EQ(frames(card),
                       (std::vector<std::string>{"tan_suo_fang_wu_bei_2.png", "", "tan_suo_fang_sui_1.png"}));
             EXPECT_FLOAT_EQ(childAt(card, 0)->getScale(), 1.2f);
             EXPECT_FLOAT_EQ(childAt(card, 1)->getRotation(), 180);
             EXPECT_FLOAT_EQ(childAt(card, 1)->getScale(), 0.8f);
         }},
        {"CItemAvatar of an owned general with its rarity",
         [&] {
             auto* card = show(CItemAvatar::create(110001, 1, true, true, -10));
             EXPECT_EQ(frameAt(card, 2), "wu_pin_bian_kuang_3.png");
             // Brings a 105 wide picture down to 78, inside the frame.
             EXPECT_FLOAT_EQ(childAt(card, 1)->getScale(), 78.f / 105.f);
             // A count of 1 is not written out, whereas the 12 of the equipment card is.
             EXPECT_EQ(card->getCountLabel()->getString(), "");
             EXPECT_EQ(card->getTooltipParameter(), 1);
             Node* row = card->getStarRow();
             ASSERT_EQ(row->getChildrenCount(), 3u);
             for (size_t i = 0; i < 3; ++i)
                 EXPECT_FLOAT_EQ(row->getPositionX() + childAt(row, i)->getPositionX(), -16.f + 16 * i);
             // Half of 105, which puts the row on the card's lower edge.
             EXPECT_FLOAT_EQ(row->getPositionY(), -52.5f);
         }},
        {"CGrayItemAvatar",
         [&] {
             auto* card = show(CGrayItemAvatar::create(130101, 5, true, -10));
             EXPECT_EQ(frames(card), (std::vector<std::string>{"tan_suo_fang_wu_bei_1.png", "equip_130101_icon.png",
                                                               "wu_pin_bian_kuang_1.png"}));
             // The backing and the picture are greyed, while the quality frame keeps its colour.
             EXPECT_TRUE(childAt(card, 0)->isGreyed());
             EXPECT_TRUE(childAt(card, 1)->isGreyed());
             EXPECT_FALSE(childAt(card, 2)->isGreyed());
             EXPECT_EQ(card->getGreyCountLabel()->getFntFile(), "Item_Number0.fnt");
             // The 5 passed to create does not appear: the grey card's label stays empty and its
             // item count reads 0.
             EXPECT_EQ(card->getGreyCountLabel()->getString(), "");
             EXPECT_EQ(at(card->getGreyCountLabel()), Vec2(41, -23));
             EXPECT_EQ(card->getItemCount(), 0);
         }},
        {"BaseItemAvatar of a counselor",
         [&] {
             auto* icon = show(BaseItemAvatar::create(190001));
             EXPECT_EQ(frames(icon), (std::vector<std::string>{"tan_suo_fang_wu_bei_1.png", "counselor_190001_icon.png",
                                                               "bac_ban_tou_tou_xiang.png", "tan_suo_fang_jun_3.png"}));
             EXPECT_FALSE(icon->getMarkSprite()->isVisible());
             // Scale times width is compared instead of the scale alone, so the check asks for a
             // mark 78 wide whatever size its picture has.
             EXPECT_FLOAT_EQ(icon->getMarkSprite()->getScale() * icon->getMarkSprite()->getContentSize().width, 78);
         }},
        {"GeneralItemAvatar",
         [&] {
             auto* icon = show(GeneralItemAvatar::create(110001));
             EXPECT_EQ(icon->getFrame()->getFrameName(), "wu_jiang_tu_biao_kuang_2.png");
             EXPECT_EQ(at(icon->getFrame()), Vec2(0, 3.5f));
             EXPECT_EQ(icon->getLevelLabel()->getString(), "5");
             EXPECT_EQ(at(icon->getLevelLabel()), Vec2(-24, -15.5f));
             // The plate behind the level shares the label's position, so moving one without the
             // other fails here.
             EXPECT_EQ(at(spriteOf(icon, "bac_general_level.png")), Vec2(-24, -15.5f));
             EXPECT_EQ(icon->getStarRow()->getChildrenCount(), 3u);
         }},
        {"PokerSkillItemAvatar",
         [&] {
             auto* icon = show(PokerSkillItemAvatar::create(210101));
             // The bar is reached through its label because the caption, the cost and the bar's
             // picture are laid out in the bar's own coordinates.
             Node* bar = icon->getCostLabel()->getParent();
             EXPECT_EQ(at(bar), Vec2(0, -30));
             EXPECT_EQ(frameAt(bar, 0), "bac_xiao_hao.png");
             // The caption's place is read from the layout table, so the expected value follows
             // the table instead of repeating its numbers.
             EXPECT_EQ(at(labelOf(bar, tr("消耗:"))), UIConfig::Self()->getData("PokerSkillItemAvatar_text").position);
             EXPECT_EQ(icon->getCostLabel()->getString(), "20");
             EXPECT_EQ(at(icon->getCostLabel()), Vec2(20, 0));
             EXPECT_EQ(icon->getCostLabel()->getColor(), Color3B(120, 207, 202));
         }},
        {"StrategyItemAvatar",
         [&] {
             auto* icon = show(StrategyItemAvatar::create(151001));
             EXPECT_EQ(frameAt(icon, 1), "item_151001_icon.png");
             // The cost is set after the icon is built, and the label has to follow without a
             // rebuild.
             icon->setCost(7);
             EXPECT_EQ(icon->getCostLabel()->getString(), "7");
         }},
        {"EquipAvatar",
         [&] {
             auto* icon = show(EquipAvatar::create(130001));
             EXPECT_EQ(frames(icon), (std::vector<std::string>{"equip_130001_icon.png", "wu_pin_bian_kuang_1.png"}));
         }},
        {"UserAvatar",
         [&] {
             auto* portrait = show(UserAvatar::create(110001, 12));
             EXPECT_EQ(frames(portrait),
                       (std::vector<std::string>{"general_110001_icon.png", "tou_xiang_kuang_ti_02.png",
                                                 "group_info_inputBg.png"}));
             EXPECT_FLOAT_EQ(childAt(portrait, 0)->getScale(), 78.f / 105.f);
             EXPECT_EQ(at(childAt(portrait, 2)), Vec2(-25, -25));
             // The level text sits on the small plate checked just above, at the same point.
             EXPECT_EQ(at(labelOf(portrait, "12")), Vec2(-25, -25));
         }},
        {"HoverFrame of equipment",
         [&] {
             HoverFrame* tip = HoverFrame::getInstence();
             tip->open(130001, true, Vec2(568, 300), 50, 0);
             ASSERT_EQ(tip->getParent(), scene_);
             // One below the largest 32-bit signed value, which leaves a single order free above
             // the tip.
             EXPECT_EQ(tip->getZOrder(), 0x7ffffffe);
             EXPECT_FALSE(tip->isVisible()) << "shows after 0.2 s";
             // The tip opens hidden and appears after a delay of 0.2 s, so 0.25 s of frames is
             // just enough to pass it.
             pumpFor(0.25f);
             EXPECT_TRUE(tip->isVisible());
             Node* box = tip->getContent();
             // The box is placed by its lower left corner and centred on the given x: 568 - 305 /
             // 2 = 415.5. Its y fits the given 300 plus the 50 passed as distance plus 10 more.
             EXPECT_EQ(at(box), Vec2(415.5f, 360));
             EXPECT_EQ(tip->getBackground()->getContentSize(), Size(305, 178));
             EXPECT_EQ(at(spriteOf(box, "equip_130001_icon.png")), Vec2(72.5f, 113.5f));
             EXPECT_EQ(at(spriteOf(box, "wu_pin_bian_kuang_1.png")), Vec2(71.5f, 112.5f));
             EXPECT_EQ(at(labelOf(box, weapon->getName())), Vec2(200, 142));
             EXPECT_EQ(at(labelOf(box, tr("拥有"))), Vec2(200, 112));
             // The amount is the 12 pieces held since SetUp. It sits between its caption and the
             // unit word, which are separate labels on the same line.
             EXPECT_EQ(at(labelOf(box, "12")), Vec2(249, 112));
             EXPECT_EQ(at(labelOf(box, tr("件"))), Vec2(276, 112));
             EXPECT_EQ(at(labelOf(box, tr("攻击"))), Vec2(83, 76));
             EXPECT_EQ(at(labelOf(box, "+12")), Vec2(183, 76));
             EXPECT_EQ(at(labelOf(box, "+2")), Vec2(183, 51));
             EXPECT_EQ(at(labelOf(box, "+10")), Vec2(183, 26));
             // The tip is one shared object added to the scene, so it is closed before the next
             // entry runs.
             tip->close();
         }},
        {"SkillFrame",
         [&] {
             SkillFrame* tip = SkillFrame::getInstence();
             tip->open("破军", "破军：造成10%额外伤害", 2, Vec2(300, 400), 0);
             // Unlike the item tip, this one is visible at once, with no frames pumped.
             ASSERT_TRUE(tip->isVisible());
             // The box hangs below the given point: 400 minus its height of 190 gives 210.
             EXPECT_EQ(at(tip->getContent()), Vec2(300, 210));
             LabelTTF* name = labelOf(tip, "破军");
             ASSERT_NE(name, nullptr);
             EXPECT_EQ(at(name), UIConfig::Self()->getData("SkillFrame_itemName").position);
             // The level follows the name, so its x starts from the measured width of the name
             // label. A fixed number would break as soon as the font or the text changed.
             EXPECT_EQ(at(labelOf(tip, "Lv2")), Vec2(name->getContentSize().width, 0) +
                                                    UIConfig::Self()->getData("SkillFrame_itemLevel").position);
             EXPECT_EQ(tip->getBackground()->getContentSize().height, 190);
             tip->close();
         }},
        {"GenFloatingWindow of a general",
         [&] {
             GenFloatingWindow* box = GenFloatingWindow::getInstance();
             box->open(110001, true, Vec2(300, 300), 40);
             Node* content = box->getContent();
             // The content's origin is the middle of the window: 300 plus half the width, 228.5,
             // plus 10 gives 538.5.
             EXPECT_EQ(at(content), Vec2(538.5f, 320));
             EXPECT_EQ(box->getBackground()->getContentSize(), Size(457, 432)) << "post lines are shown";
             // The name is drawn twice with the same text, a black copy and the coloured one over
             // it. A search by text cannot tell them apart, so both are collected in tree order.
             std::vector<LabelTTF*> names;
             for (auto* l : engine::findAllOfType<LabelTTF>(content))
                 if (l->getString() == record.name) names.push_back(l);
             ASSERT_EQ(names.size(), 2u);
             EXPECT_EQ(names[0]->getColor(), Color3B::black());
             // The differences keep the layout's own figures readable. They count from the left
             // edge and are shifted by 228.5, half of the 457 width; for the attack value below,
             // 213 - 228.5 = -15.5.
             EXPECT_EQ(at(names[1]), Vec2(212.61f - 228.5f, 196 - 45));
             EXPECT_EQ(at(labelOf(content, IntToString(record.attack))), Vec2(213 - 228.5f, 196 - 93));
             // The pattern is translated with %d still in it and filled in afterwards, because the
             // text table is looked up by the unfilled pattern.
             LabelTTF* firstPost = labelOf(content, formatText(tr("强化%d:"), 1));
             ASSERT_NE(firstPost, nullptr);
             EXPECT_EQ(at(firstPost), Vec2(39 - 228.5f, 196 - 220));
             EXPECT_EQ(firstPost->getColor(), GenFloatingWindow::kLockedColour) << "post 3 is above post 2";
             box->close();
         }},
        {"PokerFloatingWindow",
         [&] {
             PokerFloatingWindow* box = PokerFloatingWindow::getInstance();
             box->open(210101, true, Vec2(20, 100), 80);
             // The y follows the same sum as the item tip: 100 plus the distance of 80 plus 10.
             EXPECT_EQ(at(box->getContent()), Vec2(10, 190));
             EXPECT_EQ(at(labelOf(box, skillCard->getName())), Vec2(82, 100));
             EXPECT_EQ(at(labelOf(box, tr("消耗:"))), Vec2(27, 44));
             EXPECT_EQ(at(labelOf(box, "20")), Vec2(85, 44));
             box->close();
         }},
        {"CGeneralAvatar",
         [&] {
             auto* figure = show(CGeneralAvatar::create(110001));
             ASSERT_NE(figure->getPlayerSelf(), nullptr);
             EXPECT_EQ(figure->getPlayerSelf()->getDirection(), SKDirection_AsDrawn);
             // The getter returns a more general type. The cast proves that the avatar built the
             // battle's class, and the location then shows that the figure knows it stands outside
             // a battle.
             auto* battleFigure = dynamic_cast<BattleSKPlayerSprite*>(figure->getPlayerSelf());
             ASSERT_NE(battleFigure, nullptr) << "the battle's figure of the general";
             EXPECT_EQ(battleFigure->getLocation(), BattleUnitLocation_OutsideBattle);
         }},
        {"SkillAvatar",
         [&] {
             auto* icon = show(SkillAvatar::create(110001, 1, -10));
             EXPECT_EQ(icon->getIcon()->getFrameName(), "skill_3002");
             EXPECT_EQ(icon->getFrame()->getFrameName(), "wu_pin_bian_kuang_2.png");
             // The frame at 12 stays above the icon, and the level text at 100 above both.
             EXPECT_EQ(icon->getFrame()->getZOrder(), 12);
             EXPECT_EQ(icon->getLevelLabel()->getString(), "Lv1");
             EXPECT_EQ(at(icon->getLevelLabel()), Vec2(40, -30));
             EXPECT_EQ(icon->getLevelLabel()->getZOrder(), 100);
         }},
        {"GeneralImageBig",
         [&] {
             auto* portrait = show(GeneralImageBig::create(110001, true, false));
             EXPECT_EQ(portrait->getFrame()->getFrameName(), "xiang_xi_kuang_0.png");
             // The negative order puts the large picture behind the frame, so the frame's border
             // covers its edges.
             EXPECT_EQ(spriteOf(portrait, "general_110001_detail.png")->getZOrder(), -1);
             EXPECT_EQ(at(spriteOf(portrait, "troop_type_11.png")), Vec2(-88, -180));
             Sprite* name = spriteOf(portrait, "general_name_110001.png");
             EXPECT_EQ(at(name), Vec2(-42, -180));
             // Anchored at its left edge, the name picture starts at x = -42 in both languages,
             // however wide each one's picture is.
             EXPECT_EQ(name->getAnchorPoint(), Vec2(0, 0.5f));
             EXPECT_EQ(at(spriteOf(portrait, "text_guo_jia_wei_da.png")), Vec2(95, 165));
             // Two pictures share this spot, one over the other, so they have to move together.
             EXPECT_EQ(at(spriteOf(portrait, "ming_jiang_shi_lian_hei.png")), Vec2(95, 165));
             EXPECT_EQ(at(portrait->getStarColumn()), Vec2(111, -190));
             // One star, although the general was given three in SetUp: this portrait reads the
             // table and not the owned general.
             EXPECT_EQ(portrait->getStarColumn()->getChildrenCount(), 1u) << "the table rarity of the item";
         }},
        {"CounselorImageBig",
         [&] {
             auto* card = show(CounselorImageBig::create(190001));
             Sprite* frame = spriteAt(card, 0);
             EXPECT_EQ(frame->getFrameName(), "jun_shi_ka_bian_kuang_3.png");
             // The picture and the name are children of the frame, so their positions are in the
             // frame's coordinates and not the card's.
             Sprite* picture = spriteOf(frame, "counselor_190001_image.png");
             EXPECT_EQ(at(picture), Vec2(7, 4));
             EXPECT_EQ(picture->getZOrder(), -1);
             EXPECT_EQ(at(spriteOf(frame, "counselor_190001_name.png")), Vec2(25, 40));
         }},
        {"StrategySecImage", [&] { EXPECT_EQ(show(StrategySecImage::create(0))->getChildrenCount(), 0u); }},
        {"LegionCard",
         [&] {
             auto* card = show(LegionCard::create(110001, 0, nullptr, false, false));
             EXPECT_EQ(at(spriteOf(card, "110001_choose.png")), Vec2(0, -4));
             EXPECT_EQ(card->getFrame()->getFrameName(), "jun_tuan_kuang_2.png");
             std::vector<float> starYs;
             // The stars are direct children of the card among other pictures, so they are picked
             // out by frame name.
             for (Node* c : card->getChildren())
                 if (auto* s = dynamic_cast<Sprite*>(c); s && s->getFrameName() == LegionCard::kStar) {
                     EXPECT_FLOAT_EQ(s->getPositionX(), 52);
                     starYs.push_back(s->getPositionY());
                 }
             // Three stars stacked upwards in steps of 21.5, as many as the owned general has.
             EXPECT_EQ(starYs, (std::vector<float>{-104.5f, -83.f, -61.5f}));
             EXPECT_EQ(at(spriteOf(card, "troop_type_11.png")), Vec2(-25, -87));
             EXPECT_EQ(card->getContentSize(), Size(137, 317));
             card->setMainMark();
             // Measured from the card's left and top edges: half of 137 is 68.5 and half of 317 is
             // 158.5, which gives (-38.5, 126.5).
             EXPECT_EQ(at(spriteOf(card, "jun_tuan_shuai_pai.png")), Vec2(30 - 68.5f, 158.5f - 32));
         }},
        {"GeneralRequirementEquip",
         [&] {
             auto* slot = show(GeneralRequirementEquip::create(
                 110001, 0, [](int) {}, false));
             // Slot 0 of this general asks for the sword-piece id that SetUp put in the inventory,
             // so the slot is owned but not yet worn. That is why the greyed icon still shows and
             // the highlight stays off.
             EXPECT_EQ(slot->getItemID(), 130001);
             EXPECT_EQ(slot->getState(), GeneralRequirementEquip::State_Owned);
             EXPECT_EQ(slot->getMarkSprite()->getFrameName(), "wu_jiang_xin_ke_zhuang_bei_zi.png");
             EXPECT_EQ(slot->getIcon()->getZOrder(), 39);
             EXPECT_EQ(slot->getFrame()->getZOrder(), 40);
             EXPECT_TRUE(slot->getGreyIcon()->isVisible() && slot->getGreyIcon()->isGreyed());
             EXPECT_FALSE(slot->getHighlight()->isVisible());
             EXPECT_EQ(slot->getHighlight()->getZOrder(), 200);
         }},
        {"BattleEndRewardText",
         [&] {
             // make takes the init function to run on the new object; a member pointer is enough
             // as long as init needs no arguments.
             auto* row = engine::make<BattleEndRewardText>(&BattleEndRewardText::init);
             show(row);
             row->play(12, 300, 1500, [] {});
             EXPECT_EQ(at(labelOf(row, "LV : ")), Vec2(-157, 40));
             EXPECT_EQ(at(row->getLevelLabel()), Vec2(-105, 40));
             // The texts are checked with no frame pumped after play, so they have to hold their
             // final values from the start.
             EXPECT_EQ(row->getLevelLabel()->getString(), "12");
             EXPECT_EQ(row->getExperienceLabel()->getString(), "+300");
             EXPECT_EQ(at(row->getExperienceLabel()), Vec2(94, 40));
             EXPECT_EQ(row->getMoneyLabel()->getString(), "+1500");
             EXPECT_EQ(at(spriteOf(row, "gui_ze_jing_bi.png")), Vec2(135, 36));
         }},
        {"BattleEndCupAnimate",
         [&] {
             auto* cup = engine::make<BattleEndCupAnimate>(&BattleEndCupAnimate::init);
             show(cup);
             cup->play(3, true, [] {});
             // Gives the cup's entrance half a second to run before its place and its parts are
             // checked.
             pumpFor(0.5f);
             EXPECT_EQ(at(cup->getCupContainer()), Vec2(99, 32));
             EXPECT_EQ(engine::findAllOfType<SKAnimationSprite>(cup->getCupContainer()).size(), 1u);
             // The count is the single bitmap-font label in the tree, so it can be found by type
             // alone.
             auto count = engine::findAllOfType<engine::LabelBMFont>(cup);
             ASSERT_EQ(count.size(), 1u);
             EXPECT_EQ(count[0]->getString(), "3");
             EXPECT_EQ(at(count[0]), Vec2(-7, 37));
         }},
        {"CircleAnimate",
         [&] {
             auto* ring = engine::make<CircleAnimate>(&CircleAnimate::init);
             EXPECT_EQ(frames(show(ring)), (std::vector<std::string>{"wu_jiang_chu_guang.png", "wu_jiang_flash.png"}));
         }},
        {"BattleClearAnimate",
         [&] {
             auto* medals = engine::make<BattleClearAnimate>(&BattleClearAnimate::init);
             show(medals);
             // All four pictures exist after init, before anything is played.
             EXPECT_EQ(frames(medals),
                       (std::vector<std::string>{"jie_liang_dao_tong_guan.png", "jie_liang_dao_jin_gong.png",
                                                 "txt_zheng_tao_cheng_gong.png", "txt_zheng_tao_da_cheng_gong.png"}));
             // The node takes its size from medal 4, so code that lays it out gets the extent of
             // that picture.
             EXPECT_EQ(medals->getContentSize(), medals->getMedal(4)->getContentSize());
         }},
        {"BattleEnergyNode",
         [&] {
             auto* badge = show(BattleEnergyNode::create());
             EXPECT_EQ(badge->getIcon()->getFrameName(), "xuan_guan_bao_zi.png");
             EXPECT_EQ(badge->getNumberLabel()->getString(), "0");
             EXPECT_EQ(at(badge->getNumberLabel()), Vec2(-14, 0));
             EXPECT_EQ(badge->getNumberLabel()->getColor(), Color3B(252, 226, 50));
         }},
        {"BattleEnergyNodeBig",
         [&] {
             auto* badge = show(BattleEnergyNodeBig::create());
             EXPECT_EQ(badge->getBackground()->getFrameName(), "xuan_guan_xiao_bei_1.png");
             // The background's width comes from its picture. The icon and the number are laid out
             // from its left edge, at 9 and 56.5, and shifted by half the width to suit a centred
             // origin.
             const float half = badge->getBackground()->getContentSize().width / 2;
             EXPECT_EQ(at(badge->getIcon()), Vec2(9 - half, 0));
             EXPECT_EQ(at(badge->getNumberLabel()), Vec2(56.5f - half, 0));
         }},
        {"BattleRunCountNode",
         [&] {
             auto* badge = show(BattleRunCountNode::create());
             EXPECT_EQ(badge->getIcon()->getFrameName(), "xuan_guan_dao_zi.png");
             // The text before any count has been set; a screen that forgets to set one would show
             // it as it is.
             EXPECT_EQ(badge->getNumberLabel()->getString(), "n/n");
         }},
        {"RadioButtonNode",
         [&] {
             auto* button = show(RadioButtonNode::create("xi_tong_she_kuang.png", "xi_tong_she_kuang.png",
                                                         "xi_tong_she_dui_gou.png", "Sound", [](bool) {}));
             // The normal and pressed pictures are the same file here, so a frame name could not
             // tell the two sprites apart. Their visibility is what shows the resting, unticked
             // state.
             EXPECT_FALSE(button->getPressedSprite()->isVisible());
             EXPECT_TRUE(button->getNormalSprite()->isVisible());
             EXPECT_FALSE(button->getMarkSprite()->isVisible());
             EXPECT_EQ(button->getMarkSprite()->getFrameName(), "xi_tong_she_dui_gou.png");
             EXPECT_EQ(button->getTouchSize(), button->getNormalSprite()->getContentSize());
             EXPECT_EQ(at(labelOf(button, "Sound")), Vec2(35, 0));
         }},
        {"UserInfoPanelMoney",
         [&] {
             auto* money = show(UserInfoPanelMoney::create());
             EXPECT_EQ(money->getBackground()->getContentSize(), Size(202, 39));
             EXPECT_EQ(at(money->getPlus()), Vec2(79.5f, -1));
             // The pressed picture of the plus exists from the start and stays hidden while
             // nothing touches it.
             EXPECT_FALSE(money->getPlusDown()->isVisible());
             EXPECT_EQ(at(spriteOf(money, "zhu_jie_mian_tong_zi.png")), Vec2(-90, 0));
             // The amount is written in full, with no digit grouping or shortening.
             EXPECT_EQ(money->getValueLabel()->getString(), "1234567");
             EXPECT_EQ(at(money->getValueLabel()), Vec2(-7, -5));
         }},
        {"UserInfoPanelRMB",
         [&] {
             auto* gems = show(UserInfoPanelRMB::create());
             EXPECT_EQ(at(spriteOf(gems, "gui_ze_zuan_shi.png")), Vec2(-90, 0));
             EXPECT_EQ(gems->getValueLabel()->getString(), "88");
         }},
        {"UserInfoPanelEnergy",
         [&] {
             auto* energy = show(UserInfoPanelEnergy::create());
             EXPECT_EQ(energy->getCurrentLabel()->getString(), "95");
             EXPECT_EQ(at(energy->getCurrentLabel()), Vec2(-9, -5));
             // The current value ends at x = -9 and the maximum starts at -5, so the two numbers
             // grow away from each other and the gap holds for any number of digits.
             EXPECT_EQ(energy->getCurrentLabel()->getAnchorPoint(), Vec2(1, 0.5f));
             EXPECT_EQ(energy->getMaxLabel()->getString(), "100");
             EXPECT_EQ(at(energy->getMaxLabel()), Vec2(-5, -5));
             EXPECT_EQ(energy->getMaxLabel()->getAnchorPoint(), Vec2(0, 0.5f));
         }},
        {"UserInfoPanelVIP",
         [&] {
             auto* vip = show(engine::make<UserInfoPanelVIP>(&UserInfoPanelVIP::init));
             EXPECT_EQ(vip->getValueLabel()->getString(), "3");
             EXPECT_EQ(at(vip->getValueLabel()), Vec2(86, 35));
             EXPECT_FLOAT_EQ(vip->getValueLabel()->getScale(), 0.65f);
             // The number belongs to the VIP picture, so (86, 35) is a point in that picture's
             // coordinates. Giving the label another parent would move it.
             EXPECT_EQ(vip->getValueLabel()->getParent(), spriteOf(vip, "zhu_xin_vip.png"));
             EXPECT_FALSE(vip->getBackground()->isVisible());
             EXPECT_FALSE(vip->getPlus()->isVisible());
         }},
        {"UserInfoPanelBattleMoney",
         [&] {
             auto* arena = show(engine::make<UserInfoPanelBattleMoney>(&UserInfoPanelBattleMoney::init));
             EXPECT_EQ(arena->getValueLabel()->getString(), "66");
             // The high order keeps the coin above the panel's other pictures. This panel shows no
             // plus in either state.
             EXPECT_EQ(spriteOf(arena, "icon_pvp_gold.png")->getZOrder(), 100);
             EXPECT_FALSE(arena->getPlus()->isVisible());
             EXPECT_FALSE(arena->getPlusDown()->isVisible());
         }},
        {"UserInfoPanelAvatar",
         [&] {
             // This init takes an action and a number, so a lambda passes them where the other
             // panels hand over a plain member pointer.
             auto* portrait = engine::make<UserInfoPanelAvatar>(
                 [](UserInfoPanelAvatar* p) { return p->init(engine::CallFunc::create([] {}), -129); });
             show(portrait);
             Sprite* frame = portrait->getFrame();
             EXPECT_EQ(frame->getFrameName(), "zhu_jie_mian_tou_xiang.png");
             // The portrait is that of the formation's leader, which is why SetUp fills the
             // formation and selects its room before the panel is built.
             EXPECT_EQ(portrait->getLeader()->getFrameName(), "110001_icon.png");
             EXPECT_EQ(at(portrait->getLeader()), Vec2(77.5f, 98.5f));
             EXPECT_FLOAT_EQ(portrait->getLeader()->getScale(), 89.f / 105.f);
             EXPECT_EQ(at(spriteOf(frame, "bac_general_03.png")), Vec2(77, 98.5f));
             // The name is placed from the frame's top edge, so the frame's height enters the
             // expected y.
             const float h = frame->getContentSize().height;
             EXPECT_EQ(portrait->getNameLabel()->getString(), "Tester");
             EXPECT_EQ(at(portrait->getNameLabel()), Vec2(84, h - 129.5f));
             // The shadow lies one unit right of the name and one below it.
             EXPECT_EQ(at(portrait->getNameShadow()), Vec2(85, h - 130.5f));
             EXPECT_EQ(portrait->getLevelLabel()->getString(), "12");
             EXPECT_EQ(at(portrait->getLevelLabel()), Vec2(28, 59.5f));
         }},
        {"CLayerEnergyInfo",
         [&] {
             CLayerEnergyInfo* popup = CLayerEnergyInfo::getInstance();
             popup->open(nullptr);
             ASSERT_EQ(popup->getParent(), scene_);
             EXPECT_EQ(at(popup->getContainer()), Vec2(568, 490));
             const char* captions[] = {"当前时间:", "已买体力次数:", "下点体力恢复:", "恢复全部体力:", "恢复时间间隔:"};
             // The captions run down in steps of 25, from y = 50 to y = -50. They are looked up
             // through tr, so the same loop serves both languages.
             for (int i = 0; i < 5; ++i) EXPECT_EQ(at(labelOf(popup, tr(captions[i]))), Vec2(-120, 50 - 25.f * i));
             EXPECT_EQ(popup->getCurrentTimeLabel()->getString(), "06:13:20");
             EXPECT_EQ(at(popup->getCurrentTimeLabel()), Vec2(35, 50));
             // The value on the last caption's line, at y = -50; the number is joined to a
             // translated unit.
             EXPECT_EQ(at(labelOf(popup, "5" + tr("分钟"))), Vec2(-20, -50));
             // A non-zero id shows that the open popup has registered its observer.
             EXPECT_TRUE(popup->getObserverId() != 0);
             popup->close();
         }},
    };

    for (const Entry& entry : entries) {
        // Adds the entry's name to failures inside it, which otherwise would give just a line in a
        // long table.
        SCOPED_TRACE(entry.name);
        entry.buildAndCheck();
    }
    // The language's text pictures come from its own atlas.
    engine::SpriteFrame* name = engine::SpriteFrameCache::getInstance()->spriteFrameByName("general_name_110001.png");
    // Stops before the pointer is used below. The source file must then contain the language's own
    // atlas name, such as "Common_zh" for "zh", so a picture left over from the other language
    // fails.
    ASSERT_NE(name, nullptr);
    EXPECT_NE(name->getSourceFile().find("Common_" + lang), std::string::npos) << name->getSourceFile();
    // Comes after the loop, so a resource missing in one of the entries fails here with its log
    // line in the message.
    EXPECT_EQ(missingLines(), std::vector<std::string>());
}

// Runs the same table under both codes; caseNames supplies the suffix that tells the two runs
// apart in the results.
INSTANTIATE_TEST_SUITE_P(Languages, WidgetRegistryTest, ::testing::Values("zh", "en"), testsupport::caseNames());

}  // namespace
