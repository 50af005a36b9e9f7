// The item, general and player portraits: which pictures an item shows by its
// type and rarity, the player's rarity of an owned general, counts and stars,
// and the item card's touch rules with its tooltip and callbacks.
#include <string>
#include <vector>

#include "SampleWidgets.h"
#include "support/CaseNames.h"
#include "model/Backpack.h"
#include "model/GeneralInfoManager.h"
#include "model/GeneralLevel.h"
#include "widgets/HoverFrame.h"
#include "widgets/ItemAvatars.h"
#include "base/Singleton.h"

namespace {

using engine::Node;
using engine::Sprite;
using engine::Vec2;

using widgettest::childAt;

// One row feeds one run of the test below. The frames must stand in the order background, icon,
// frame: the test scales-checks child 1 as the icon and takes the last entry as the frame to
// compare with the light icon.
struct PictureCase {
    const char* name;
    int itemId;
    std::vector<std::string> frames;  // of the card's sprites in child order; "" for a drawn picture
    float iconScale;
};

class PortraitChoiceTest : public widgettest::SampleWidgetTest, public ::testing::WithParamInterface<PictureCase> {};

TEST_P(PortraitChoiceTest, ItemTypeAndRarityChooseBackgroundIconAndFrame) {
    // The count of 1 keeps the count text empty, and both flags are off, so the choice of pictures
    // depends on the item id alone.
    const PictureCase& c = GetParam();
    auto* card = show(CItemAvatar::create(c.itemId, 1, false, false, 0));
    EXPECT_EQ(frames(card), c.frames);
    // Child 1 is the icon, between the background and the frame. A general's picture is shrunk to
    // 78/105, about 0.743, and a fragment's to 0.8; the other types keep their full size.
    EXPECT_FLOAT_EQ(childAt(card, 1)->getScale(), c.iconScale);
    EXPECT_EQ(card->getFrame()->getZOrder(), 2);
    EXPECT_EQ(card->getContentSize(), engine::Size(105, 105)) << "the background picture's size";
    // The light icon of lists makes the same choice.
    auto* icon = show(BaseItemAvatar::create(c.itemId));
    // Only the frame picture is compared for the light icon; its background and icon names are not
    // checked here.
    EXPECT_EQ(icon->getFrame()->getFrameName(), c.frames.back());
    EXPECT_EQ(missingLines(), std::vector<std::string>());
}

INSTANTIATE_TEST_SUITE_P(
    SampleItems, PortraitChoiceTest,
    ::testing::Values(
        PictureCase{"Equipment",
                    130103,
                    {"tan_suo_fang_wu_bei_1.png", "equip_130103_icon.png", "wu_pin_bian_kuang_3.png"},
                    1.f},
        PictureCase{"GeneralCard",
                    110002,
                    {"tan_suo_fang_wu_bei_1.png", "general_110002_icon.png", "wu_pin_bian_kuang_2.png"},
                    78.f / 105.f},
        PictureCase{"Fragment", 180001, {"tan_suo_fang_wu_bei_2.png", "", "tan_suo_fang_sui_1.png"}, 0.8f},
        PictureCase{"Counselor",
                    190001,
                    {"tan_suo_fang_wu_bei_1.png", "counselor_190001_icon.png", "tan_suo_fang_jun_3.png"},
                    1.f},
        PictureCase{
            "Strategy", 151001, {"tan_suo_fang_wu_bei_1.png", "item_151001_icon.png", "wu_pin_bian_kuang_1.png"}, 1.f},
        PictureCase{
            "Troop", 120001, {"tan_suo_fang_wu_bei_1.png", "troop_120001_icon.png", "wu_pin_bian_kuang_1.png"}, 1.f}),
    testsupport::caseNames(&PictureCase::name));

class PortraitTest : public widgettest::SampleWidgetTest {
protected:
    // Makes a card that answers touches, at priority -5, which the re-entering test reads back
    // from the dispatcher. Tests that need the player's own rarity pass true as the last argument.
    CItemAvatar* card(int itemId, int count = 1, bool ownedRarity = false) {
        return show(CItemAvatar::create(itemId, count, true, ownedRarity, -5));
    }
    // The world x of each star of a row.
    static std::vector<float> starXs(Node* row) {
        std::vector<float> xs;
        // A star's x is relative to its row, so the row's own x is added. A centred row therefore
        // gives values that are symmetric about 0, wherever the row's origin lies.
        for (Node* star : row->getChildren()) xs.push_back(row->getPositionX() + star->getPositionX());
        return xs;
    }
};

// General 110002 has rarity 2 in the tables and is owned at rarity 5. Both conditions must hold
// before the 5 shows in the frame, the stars and the tooltip parameter; if either fails, all three
// fall back together.
TEST_F(PortraitTest, OwnedRarityIsThePlayersOnlyWhenAskedForAnOwnedGeneral) {
    struct Case {
        const char* what;
        bool owned;
        bool asked;
        std::string frame;
        size_t stars;
        int parameter;
    };
    const Case cases[] = {
        {"owned and asked", true, true, "wu_pin_bian_kuang_5.png", 5, 1},
        {"owned, not asked", true, false, "wu_pin_bian_kuang_2.png", 2, 0},
        {"not owned, asked", false, true, "wu_pin_bian_kuang_2.png", 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The card of the previous case goes first, so the touch at (568, 320) reaches only the
        // new one.
        scene_->removeAllChildren();
        // Ownership lives in singletons and would outlast a case: without the reset the third row
        // would still find the general owned by the second.
        hollin::SingletonRegistry::reset({hollin::ResetOrder::GeneralLevel, hollin::ResetOrder::Backpack});
        if (c.owned) own(110002, 1, 0, 5);
        CItemAvatar* general = card(110002, 1, c.asked);
        EXPECT_EQ(general->getFrame()->getFrameName(), c.frame);
        EXPECT_EQ(general->getStarRow()->getChildrenCount(), c.stars);
        EXPECT_EQ(general->getTooltipParameter(), c.parameter);
        began(568, 320);
        // The parameter is read while the finger is down, because the tooltip is open only until
        // the release.
        EXPECT_EQ(HoverFrame::getInstence()->getExtra(), c.parameter) << "the tooltip gets the parameter";
        ended(568, 320);
    }
}

TEST_F(PortraitTest, CountShowsAboveOneAndShortensThousands) {
    // 999 is the last count written in full. From 1000 on the text gives thousands, so 12345
    // becomes 12K, while 0 and 1 write nothing.
    const std::pair<int, std::string> cases[] = {{0, ""},      {1, ""},      {2, "2"},
                                                 {999, "999"}, {1000, "1K"}, {12345, "12K"}};
    for (const auto& [count, text] : cases) {
        SCOPED_TRACE(count);
        EXPECT_EQ(card(130001, count)->getCountLabel()->getString(), text);
    }
    CItemAvatar* c = card(130001, 7);
    // Text and stored count part ways here: the label is emptied, yet getItemCount still answers
    // 7. The label is thus no guide to the stored number.
    c->setItemCount(0);
    EXPECT_EQ(c->getCountLabel()->getString(), "");
    EXPECT_EQ(c->getItemCount(), 7) << "a count of 1 or less is not stored";
    c->setItemCount(40);
    EXPECT_EQ(c->getItemCount(), 40);
}

// Star i of n, counted from 0, stands at (i - (n - 1) / 2) * 16. For n = 4 the first is at -1.5 *
// 16 = -24 and the last at 24. Zero and negative numbers give an empty row.
TEST_F(PortraitTest, StarRowsAreCentredSixteenApart) {
    CItemAvatar* general = card(110001);
    const std::pair<int, std::vector<float>> cases[] = {
        {1, {0}}, {3, {-16, 0, 16}}, {4, {-24, -8, 8, 24}}, {0, {}}, {-2, {}}};
    for (const auto& [n, xs] : cases) {
        SCOPED_TRACE(n);
        // The same card is used for all the rows, so each call must replace the stars of the one
        // before; going from 4 to 0 has to leave none behind.
        general->setStar(n);
        EXPECT_EQ(starXs(general->getStarRow()), xs);
    }
    GeneralItemAvatar* icon = show(GeneralItemAvatar::create(110001));
    icon->setStar(4);
    EXPECT_EQ(starXs(icon->getStarRow()), (std::vector<float>{-24, -8, 8, 24}));
    // The general icon spaces its stars like the card does but draws them smaller, so the scale
    // does not alter the step of 16.
    for (Node* star : icon->getStarRow()->getChildren()) EXPECT_FLOAT_EQ(star->getScale(), 0.7917f);
}

TEST_F(PortraitTest, TouchInsideTheFrameShowsTheTooltipAndAReleaseThereClicks) {
    // The card at (568, 320); its frame is 108 points square.
    struct Case {
        const char* what;
        Vec2 begin, end;
        bool claimed;
        bool clicked;
    };
    // Half of 108 is 54, so the frame spans x 514 to 622 and y 266 to 374. The tap's end at (570,
    // 322) is inside it, and x = 700 is outside.
    const Case cases[] = {
        {"tap", Vec2(568, 320), Vec2(570, 322), true, true},
        {"slides off before lifting", Vec2(568, 320), Vec2(700, 320), true, false},
        {"begins outside", Vec2(700, 320), Vec2(568, 320), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CItemAvatar* item = card(130001, 3);
        int clicks = 0;
        // Records each value the freeze callback receives, in order, so that a missing, doubled or
        // swapped call shows up in the comparison below.
        std::vector<bool> freezes;
        item->setClickDelegate(engine::CallFunc::create([&] { ++clicks; }));
        item->changeFreezeStatus(engine::CallFuncO::create(
            [&](engine::Ref* o) { freezes.push_back(dynamic_cast<engine::Bool*>(o)->getValue()); }, nullptr));
        began(c.begin.x, c.begin.y);
        EXPECT_EQ(HoverFrame::getInstence()->isOpen(), c.claimed);
        if (c.claimed) {
            EXPECT_EQ(HoverFrame::getInstence()->getItemId(), 130001);
            EXPECT_FLOAT_EQ(HoverFrame::getInstence()->getOffset(), 54) << "half the frame's height";
        }
        ended(c.end.x, c.end.y);
        EXPECT_FALSE(HoverFrame::getInstence()->isOpen());
        EXPECT_EQ(clicks, c.clicked ? 1 : 0);
        // A claimed touch sends false when it begins and true when it ends, also when it slid off
        // and no click follows. A touch that began outside sends nothing.
        const std::vector<bool> expected = c.claimed ? std::vector<bool>{false, true} : std::vector<bool>();
        EXPECT_EQ(freezes, expected);
        // The lists and counters captured by the callbacks belong to this pass of the loop, so the
        // card is taken away before they go out of scope.
        item->removeFromParent();
    }
}

TEST_F(PortraitTest, TouchHandlingChangesTakeEffectWhenTheCardEntersAgain) {
    CItemAvatar* item = card(130001);
    // unTouch and TouchEnable only change what the card does at its next entry. Leaving the scene
    // always ends the registration, and entering makes a new one only if touch is enabled at that
    // moment.
    item->unTouch();
    EXPECT_TRUE(item->isTouchRegistered()) << "still registered until it leaves";
    // This reference keeps the card alive while it has no parent, since the test takes it out of
    // the scene and puts it back twice.
    engine::RefPtr<CItemAvatar> keep(item);
    item->removeFromParent();
    EXPECT_FALSE(item->isTouchRegistered());
    scene_->addChild(item);
    EXPECT_FALSE(item->isTouchRegistered());
    tap(568, 320);
    EXPECT_FALSE(HoverFrame::getInstence()->isOpen());
    item->TouchEnable();
    item->removeFromParent();
    scene_->addChild(item);
    EXPECT_TRUE(item->isTouchRegistered());
    // The priority given at creation survives both a spell without touch and the new registration.
    EXPECT_EQ(director()->getTouchDispatcher()->getPriority(item), -5);
}

TEST_F(PortraitTest, CardLeavingTheSceneDropsItsCallbacksAndItsTooltip) {
    CItemAvatar* item = card(130001);
    bool frozen = true;
    item->setClickDelegate(engine::CallFunc::create([] {}));
    // The value is turned round: the touch's beginning sends false, which makes frozen true, and
    // the end of the freeze sends true, which makes it false.
    item->changeFreezeStatus(engine::CallFuncO::create(
        [&](engine::Ref* o) { frozen = !dynamic_cast<engine::Bool*>(o)->getValue(); }, nullptr));
    began(568, 320);
    EXPECT_TRUE(frozen);
    // The card leaves with the finger still down, so no release will reach it; leaving must itself
    // close the tooltip and send the closing true.
    item->removeFromParent();
    EXPECT_FALSE(HoverFrame::getInstence()->isOpen());
    EXPECT_FALSE(frozen) << "the freeze ends with the card";
    ended(568, 320);
}

TEST_F(PortraitTest, OpacityReachesEveryPictureOfTheCard) {
    CItemAvatar* item = card(110001, 5);
    item->setOpacity(100);
    EXPECT_EQ(item->getOpacity(), 100);
    // The stars are grandchildren of the card, under a node that is not a picture, so the card has
    // to hand the opacity on past that node for them to change.
    for (Node* star : item->getStarRow()->getChildren())
        EXPECT_EQ(dynamic_cast<Sprite*>(star)->getOpacity(), 100) << "through the plain star row";
    EXPECT_EQ(item->getCountLabel()->getOpacity(), 100);
    EXPECT_EQ(item->getColor(), engine::Color3B::white());
}

TEST_F(PortraitTest, GeneralIconOfAGeneralNotOwnedShowsPostZeroAndItsPlaceholderRecord) {
    GeneralItemAvatar* icon = show(GeneralItemAvatar::create(110003));
    EXPECT_EQ(icon->getFrame()->getFrameName(), "wu_jiang_tu_biao_kuang_0.png");
    // The display record of a general not owned is a placeholder of rarity 6.
    EXPECT_EQ(icon->getLevelLabel()->getString(),
              std::to_string(GeneralInfoManager::Self()->getGeneralInfoByID(110003).level));
    EXPECT_EQ(icon->getStarRow()->getChildrenCount(), 6u);
    GeneralItemAvatar* item = show(GeneralItemAvatar::create(130001));
    // The level label is null for such an item, so a caller must test it before use.
    EXPECT_EQ(item->getLevelLabel(), nullptr) << "no badge for an item that is no general";
    EXPECT_EQ(item->getFrame()->getFrameName(), "wu_pin_bian_kuang_1.png");
}

TEST_F(PortraitTest, MarkOverlayShowsOnRequest) {
    BaseItemAvatar* icon = show(BaseItemAvatar::create(130001));
    EXPECT_FALSE(icon->getMarkSprite()->isVisible());
    icon->setMark(true);
    EXPECT_TRUE(icon->getMarkSprite()->isVisible());
}

TEST_F(PortraitTest, StrategyCostTurnsRedWhenThePointsFallShort) {
    StrategyItemAvatar* icon = show(StrategyItemAvatar::create(151001));
    icon->setCost(3);
    // With a cost of 3, 2 points fall short and give red; exactly 3 are enough and give the normal
    // colour.
    const std::pair<int, engine::Color3B> cases[] = {
        {2, engine::Color3B(255, 28, 28)}, {3, engine::Color3B(120, 207, 202)}, {9, engine::Color3B(120, 207, 202)}};
    for (const auto& [points, colour] : cases) {
        SCOPED_TRACE(points);
        icon->setSP(points);
        EXPECT_EQ(icon->getCostLabel()->getColor(), colour);
    }
    // Tinting the icon must not reach the cost text. The last points set were 9, so the text keeps
    // its colour for enough points.
    icon->setColor(engine::Color3B(1, 2, 3));
    EXPECT_EQ(icon->getCostLabel()->getColor(), engine::Color3B(120, 207, 202));
    PokerSkillItemAvatar* skill = show(PokerSkillItemAvatar::create(210101));
    skill->setCost(12);
    EXPECT_EQ(skill->getCostLabel()->getString(), "12");
}

TEST_F(PortraitTest, RecruitingEffectsRunAndTheSpotRemovesItself) {
    CItemAvatar* item = card(110001);
    // The card has children of its own, so the effects are counted as a difference from this
    // number.
    const size_t before = item->getChildrenCount();
    item->showSpot();
    item->showCard();
    item->showNew();
    EXPECT_EQ(item->getChildrenCount(), before + 3);
    // 0.4 s is past the spot's 0.32 s, and only the spot removes itself: of the three added
    // children two remain.
    pumpFor(0.4f);
    EXPECT_EQ(item->getChildrenCount(), before + 2) << "the spot is gone after 0.32 s";
}

class PortraitDataTest : public widgettest::SampleWidgetTest {
protected:
    void SetUp() override {
        SampleWidgetTest::SetUp();
        // The test tables hold the rows with rarity 0 and 9 that the cases below ask for.
        useTestTables();
    }
};

TEST_F(PortraitDataTest, ItemsTheTablesLackOrRaritiesOutOfRangeShowTheStandInAndLogOnce) {
    struct Case {
        int itemId;
        const char* logged;
    };
    const Case cases[] = {
        {424242, "no item row for id 424242"},
        {130998, "rarity 0 of item 130998 is out of range"},
        {130999, "rarity 9 of item 130999 is out of range"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.itemId);
        // Each case counts its log lines from zero; otherwise messages of earlier rows would add
        // to the count.
        log_.clear();
        auto* item = show(CItemAvatar::create(c.itemId, 2, true, false, 0));
        EXPECT_EQ(item->getFrame()->getContentSize(), engine::Size(2, 2)) << "the 2 x 2 stand-in";
        // Counted before the lighter widgets are made, so the single line is the card's own.
        EXPECT_EQ(log_.count(c.logged), 1u);
        EXPECT_EQ(log_.count("missing sprite frame"), 0u);
        // The lighter widgets stand in the same way.
        for (Node* other :
             std::vector<Node*>{show(BaseItemAvatar::create(c.itemId)), show(EquipAvatar::create(c.itemId)),
                                show(UserAvatar::create(c.itemId, 3))})
            EXPECT_GT(other->getChildrenCount(), 0u);
        EXPECT_EQ(log_.count("missing sprite frame"), 0u);
    }
}

}  // namespace
