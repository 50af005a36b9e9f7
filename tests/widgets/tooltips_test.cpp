// The item and skill tooltips and the information boxes of held cards: which
// kind of tooltip an item gets, what each kind writes where, how big the box
// is, and where boxes go on the screen.
#include <string>
#include <vector>

#include "SampleWidgets.h"
#include "support/CaseNames.h"
#include "data/GameData.h"
#include "base/TextFormat.h"
#include "widgets/FloatingWindows.h"
#include "widgets/HoverFrame.h"

namespace {

using engine::Color3B;
using engine::LabelTTF;
using engine::Node;
using engine::Size;
using engine::Vec2;

using namespace widgettest;

// The tests work on the one shared HoverFrame and reopen it without closing it first. A box or
// label belongs to the opening it came from, so each test fetches them again after the next open.
class TooltipTest : public widgettest::SampleWidgetTest {
protected:
    void SetUp() override {
        SampleWidgetTest::SetUp();
        useTestTables();
    }
    // Opens the item tooltip in the middle of the screen and returns its box.
    Node* openTip(int itemId, int extra = 0) {
        // What extra means depends on the kind of item: for a troop it is a level, for a general 1
        // asks for the player's own rarity, and 0 asks for neither.
        HoverFrame::getInstence()->open(itemId, true, Vec2(568, 200), 40, extra);
        return HoverFrame::getInstence()->getContent();
    }
    Size boxSize() const { return HoverFrame::getInstence()->getBackground()->getContentSize(); }
};

TEST_F(TooltipTest, ItemTypeChoosesTheKindAndTheBoxSize) {
    struct Case {
        int itemId;
        HoverFrame::Kind kind;
        Size box;
    };
    // The kind sets the base height, 178 for equipment and troops and 160 for the rest. The
    // strategy is 185 because its description passes the length limit tested below. 210101 has no
    // kind of its own and gets the general's.
    const Case cases[] = {
        {130001, HoverFrame::Kind_Equipment, Size(305, 178)},
        {151001, HoverFrame::Kind_Strategy, Size(305, 185)},  // a 59-byte description
        {120001, HoverFrame::Kind_Troop, Size(305, 178)},
        {180001, HoverFrame::Kind_Fragment, Size(305, 160)},  // narrowed to its second line
        {110001, HoverFrame::Kind_General, Size(305, 160)},
        {210101, HoverFrame::Kind_General, Size(305, 160)},  // any other type
        {170001, HoverFrame::Kind_Material, Size(305, 160)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.itemId);
        openTip(c.itemId);
        EXPECT_EQ(HoverFrame::getInstence()->getKind(), c.kind);
        EXPECT_EQ(boxSize(), c.box);
    }
}

TEST_F(TooltipTest, DescriptionLengthInBytesSetsTheBoxHeightAtThirtySevenAndSeventyThree) {
    // The steps are at 37 and 73 bytes: the first item stays below 37, the next two lie between,
    // the last has reached 73. In UTF-8 a Chinese character takes three bytes, so 12 of them (36
    // bytes) still fit the low box and a 13th does not.
    const std::pair<int, float> cases[] = {{160101, 160}, {160102, 185}, {160103, 185}, {160104, 210}};
    for (const auto& [itemId, height] : cases) {
        SCOPED_TRACE(itemId);
        Node* box = openTip(itemId);
        EXPECT_EQ(boxSize().height, height);
        const CItem* item = GameData::ItemData()->getElementByID(itemId);
        // Name 48 below the top; the description area sits 20 above the bottom.
        EXPECT_EQ(at(labelOf(box, item->getName())), Vec2(200, height - 48));
        LabelTTF* description = labelOf(box, item->getItemText());
        ASSERT_NE(description, nullptr);
        const float area = description->getContentSize().height;
        EXPECT_EQ(at(description), Vec2(160, area / 2 + 20));
        // The area is the box height less 110: 160 gives 50, 185 gives 75 and 210 gives 100. Its
        // centre then lies at 45, 57.5 or 70, which keeps its lower edge at 20.
        EXPECT_EQ(area, itemId == 160101 ? 50 : itemId == 160104 ? 100 : 75);
    }
}

TEST_F(TooltipTest, HeldCountMovesThePiecesWordByItsDigits) {
    // The word starts at 265 for one digit and moves 11 for each further one: 12345 has five, so
    // 265 + 4 * 11 = 309. A count of 0 is still one digit.
    const std::pair<int, float> cases[] = {{0, 265}, {9, 265}, {12, 276}, {100, 287}, {12345, 309}};
    for (const auto& [count, x] : cases) {
        SCOPED_TRACE(count);
        // The count must be held before the tooltip opens, since the text is written on opening.
        hold(130001, count);
        Node* box = openTip(130001);
        EXPECT_EQ(labelOf(box, std::to_string(count))->getColor(), Color3B(0, 255, 42));
        EXPECT_EQ(at(labelOf(box, tr("件"))), Vec2(x, 178 - 66));
    }
}

TEST_F(TooltipTest, StrategyValueOfAHundredOrMoreMovesItsCaption) {
    Node* box = openTip(151001);
    // Both texts sit 66 below the top of the box; only the caption's x depends on the value.
    EXPECT_EQ(at(labelOf(box, "20")), Vec2(200, 185 - 66));
    EXPECT_EQ(at(labelOf(box, tr("计策值"))), Vec2(225, 185 - 66));
    // This item's value has three digits, so its caption stands 13 further right, at 238 instead
    // of 225. Its short description gives the 160 box, hence the other height.
    box = openTip(151009);
    EXPECT_EQ(at(labelOf(box, tr("计策值"))), Vec2(238, 160 - 66));
}

TEST_F(TooltipTest, TroopShowsBaseStatsUnlessExtraNamesALevel) {
    // Pikemen: attack 40, defence 30, hit points 300.
    struct Case {
        int extra;
        std::vector<std::string> stats;
    };
    // Level 5 gives 1.8 times each base value: 40 becomes 72, 30 becomes 54 and 300 becomes 540.
    // An extra of 1 is level 1 and equals the base, just as 0 does.
    const Case cases[] = {{0, {"40", "30", "300"}}, {1, {"40", "30", "300"}}, {5, {"72", "54", "540"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extra);
        Node* box = openTip(120001, c.extra);
        // The lines run from the top in the order attack, defence, hit points, 25 apart.
        const float ys[] = {76, 51, 26};
        for (int i = 0; i < 3; ++i) EXPECT_EQ(at(labelOf(box, c.stats[i])), Vec2(183, ys[i]));
    }
}

// One row gives the ownership and the number wanted after the slash. The needed count is text
// because it can also be "--", when there is no number to show.
struct FragmentCase {
    const char* name;
    int ownedRarity;  // 0: not owned
    const char* needed;
};

class FragmentNeedTest : public TooltipTest, public ::testing::WithParamInterface<FragmentCase> {};

// The test configuration lists fragments for rarities 0 and 1 only.
TEST_P(FragmentNeedTest, NeedFollowsOwnershipRarityAndTheConfiguredList) {
    hold(180001, 7);
    // 110001 is the general whose fragments 180001 are. It has to be owned before the tooltip
    // opens, and a rarity of 0 in the row skips this step.
    if (GetParam().ownedRarity) own(110001, 1, 0, GetParam().ownedRarity);
    Node* box = openTip(180001);
    // The held 7 comes before the slash in each case, so NotOwnedNeedsTheSummonCount looks for
    // "(7/10)" and OwnedBeyondTheList for "(7/--)".
    EXPECT_NE(labelOf(box, std::string("(7/") + GetParam().needed + ")"), nullptr)
        << ::testing::PrintToString(texts(box));
}

INSTANTIATE_TEST_SUITE_P(Fragments, FragmentNeedTest,
                         ::testing::Values(FragmentCase{"NotOwnedNeedsTheSummonCount", 0, "10"},
                                           FragmentCase{"OwnedAtRarity1", 1, "20"},
                                           FragmentCase{"OwnedBeyondTheList", 3, "--"},
                                           FragmentCase{"OwnedAtRarity6", 6, "--"}),
                         testsupport::caseNames(&FragmentCase::name));

TEST_F(TooltipTest, FragmentLinesFollowEachOtherAndWidenTheBox) {
    Node* box = openTip(180001);
    std::vector<LabelTTF*> first = {labelOf(box, tr("集齐")), labelOf(box, "10"), labelOf(box, tr("个可以召唤武将"))};
    // The first line is three labels laid end to end. They are anchored at their left edge, so
    // each must start where the widths of those before it add up to, beginning at 15.
    float x = 15;
    for (LabelTTF* part : first) {
        ASSERT_NE(part, nullptr);
        EXPECT_EQ(part->getAnchorPoint(), Vec2(0, 0.5f));
        EXPECT_EQ(at(part), Vec2(x, 57));
        x += part->getContentSize().width;
    }
    EXPECT_EQ(first[1]->getColor(), Color3B(0, 255, 42));
    LabelTTF* second = labelOf(box, tr("也可以用于") + " " + tr("升星"));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(at(second), Vec2(15, 32));
    // The second line sets the width, with 65 added for the margins, but the box never gets
    // narrower than 305. A line of up to 240 therefore leaves it at 305.
    EXPECT_EQ(boxSize().width, std::max(305.f, second->getContentSize().width + 65));
}

TEST_F(TooltipTest, FragmentOfAGeneralTheTablesLackShowsNameAndCountsOnly) {
    hold(180099, 2);
    Node* box = openTip(180099);
    EXPECT_EQ(texts(box), (std::vector<std::string>{"无名碎片", "(2/--)"}));
    // With no general there is no second line to fit the box to, so it keeps its width of 405.
    EXPECT_EQ(boxSize(), Size(405, 160));
}

TEST_F(TooltipTest, GeneralRarityFrameIsThePlayersOnlyWhenAskedAndOwned) {
    // The player's copy has rarity 4 and the table's general rarity 1, so the number in the
    // frame's name tells which of the two was used.
    own(110001, 1, 0, 4);
    const std::pair<int, std::string> cases[] = {{0, "wu_pin_bian_kuang_1.png"}, {1, "wu_pin_bian_kuang_4.png"}};
    for (const auto& [extra, frame] : cases) {
        SCOPED_TRACE(extra);
        Node* box = openTip(110001, extra);
        bool found = false;
        // The frame may lie at any depth in the box, so all its sprites are searched.
        for (auto* s : engine::findAllOfType<engine::Sprite>(box)) found |= s->getFrameName() == frame;
        EXPECT_TRUE(found);
    }
}

TEST_F(TooltipTest, UnknownItemShowsTheBoxAloneAndLogsOnce) {
    Node* box = openTip(424242);
    // The one child is the background: the box still opens, but nothing is written in it.
    EXPECT_EQ(box->getChildrenCount(), 1u);
    EXPECT_EQ(log_.count("no item row for id 424242"), 1u);
}

TEST_F(TooltipTest, BoxStaysWithinTheScreenAndShowsAfterAFifthOfASecond) {
    struct Case {
        Vec2 point;
        float offset;
        Vec2 box;
    };
    // The box is centred on the point and sits 10 above point plus offset, then is held between 10
    // and 950 across and 10 and 630 up. First row: 20 - 152.5 is below 10, so x is 10, and y is
    // 100 + 80 + 10 = 190. In the last row only y is corrected, from -290 to 10.
    const Case cases[] = {
        {Vec2(20, 100), 80, Vec2(10, 190)},
        {Vec2(940, 600), 20, Vec2(950 - 305, 630 - 178)},
        {Vec2(568, -300), 0, Vec2(568 - 152.5f, 10)},
    };
    HoverFrame* tip = HoverFrame::getInstence();
    for (const Case& c : cases) {
        tip->open(130001, true, c.point, c.offset, 0);
        EXPECT_EQ(at(tip->getContent()), c.box);
        // Each opening hides the tip again and restarts its wait, even though the previous case
        // left it visible. It is still hidden after 0.15 s and shown after 0.25 s.
        EXPECT_FALSE(tip->isVisible());
        pumpFor(0.15f);
        EXPECT_FALSE(tip->isVisible());
        pumpFor(0.1f);
        EXPECT_TRUE(tip->isVisible());
    }
    tip->close();
    EXPECT_EQ(tip->getParent(), nullptr);
    // Closing also empties the tip, so boxes and labels taken from it earlier must not be used
    // afterwards.
    EXPECT_EQ(tip->getChildrenCount(), 0u);
    EXPECT_FALSE(tip->isOpen());
    tip->close();  // closing a closed box does nothing
}

TEST_F(TooltipTest, SkillBoxIsBelowOrAboveAndAsWideAsItsWidestPart) {
    SkillFrame* tip = SkillFrame::getInstence();
    // The last argument picks the side: with 1 the box hangs below the point, its lower edge at
    // 400 - 190 = 210, and with 2 it stands on the point at 400.
    tip->open("火", "短", 1, Vec2(100, 400), 1);
    EXPECT_EQ(at(tip->getContent()), Vec2(100, 210));
    EXPECT_EQ(tip->getBackground()->getContentSize(), Size(320, 190)) << "the text area is 270 wide";
    tip->open(std::string(60, 'n'), "短", 1, Vec2(100, 400), 2);
    EXPECT_EQ(at(tip->getContent()), Vec2(100, 400));
    // The name needs 60 * 12 = 720, more than the 270 text area, so it decides the width: 720 + 80
    // = 800.
    EXPECT_EQ(tip->getBackground()->getContentSize().width, 60 * 12 + 80) << "a 24-point name of 60 letters";
    LabelTTF* level = labelOf(tip, "Lv1");
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->getColor(), Color3B(35, 252, 55));
}

// ---- information boxes of held cards ----

class FloatingWindowTest : public widgettest::SampleWidgetTest {};

TEST_F(FloatingWindowTest, GeneralBoxOpensBesideTheCardTowardsTheMiddle) {
    // The centre is 238.5 from the card, half the box's 457 plus a gap of 10. It goes right for x
    // below 568, the middle of the screen, and left from 568 on: 567 + 238.5 = 805.5, but 568 -
    // 238.5 = 329.5. The height stays at 320 whatever the point's y.
    const std::pair<float, float> cases[] = {{100, 338.5f}, {567, 805.5f}, {568, 329.5f}, {700, 461.5f}};
    GenFloatingWindow* box = GenFloatingWindow::getInstance();
    for (const auto& [x, centre] : cases) {
        SCOPED_TRACE(x);
        box->open(110001, true, Vec2(x, 90), 40);
        EXPECT_EQ(at(box->getContent()), Vec2(centre, 320));
    }
}

TEST_F(FloatingWindowTest, PostLinesAboveTheGeneralsPositionAreGrey) {
    // The sample general's flagged posts are its 3rd, 6th, 9th and 12th.
    own(110001, 10, 6, 3);
    GenFloatingWindow* box = GenFloatingWindow::getInstance();
    box->open(110001, true, Vec2(100, 300), 40);
    const Color3B grey = GenFloatingWindow::kLockedColour;
    const std::vector<std::pair<std::string, Color3B>> lines = {
        {"什长", Color3B(252, 208, 35)}, {"军侯", Color3B(252, 208, 35)}, {"中郎将", grey}, {"杂号将军", grey}};
    float y = 196 - 220;
    for (size_t n = 0; n < lines.size(); ++n) {
        SCOPED_TRACE(lines[n].first);
        LabelTTF* caption = labelOf(box, formatText(tr("强化%d:"), static_cast<int>(n + 1)));
        LabelTTF* title = labelOf(box, lines[n].first);
        ASSERT_NE(caption, nullptr);
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->getColor(), lines[n].second);
        // A reached line has two colours, a white caption before the yellow title; a locked one is
        // grey throughout.
        EXPECT_EQ(caption->getColor(), lines[n].second == grey ? grey : Color3B::white());
        EXPECT_FLOAT_EQ(title->getPositionY(), y);
        EXPECT_FLOAT_EQ(caption->getPositionY(), y);
        // Lines are placed by the measured height of the title plus 5, so a taller font moves all
        // the lines below it.
        y -= title->getContentSize().height + 5;
    }
    EXPECT_EQ(box->getBackground()->getContentSize(), Size(457, 432));
}

TEST_F(FloatingWindowTest, ItemThatIsNoGeneralShowsBackgroundAndIconOnly) {
    GenFloatingWindow* box = GenFloatingWindow::getInstance();
    box->open(130001, true, Vec2(100, 300), 40);
    EXPECT_EQ(box->getContent()->getChildrenCount(), 2u);
    // The box is 40 lower than the 432 of the general in the test above.
    EXPECT_EQ(box->getBackground()->getContentSize(), Size(457, 392));
}

TEST_F(FloatingWindowTest, PokerSkillBoxStaysOnTheScreenAndWritesOnlyForPokerSkills) {
    PokerFloatingWindow* box = PokerFloatingWindow::getInstance();
    // The limits are those of the item tooltip, 10 to 950 and 10 to 630. The second corner puts
    // this box against both far edges, which makes it 247 wide and 125 high.
    const std::pair<Vec2, Vec2> places[] = {{Vec2(20, 100), Vec2(10, 190)}, {Vec2(940, 600), Vec2(703, 505)}};
    for (const auto& [point, corner] : places) {
        box->open(210101, true, point, 80);
        EXPECT_EQ(at(box->getContent()), corner);
    }
    EXPECT_EQ(texts(box), (std::vector<std::string>{"同花顺", tr("消耗:"), "20"}));
    // Opening for another kind of item must clear the texts of the poker skill before it; the
    // empty box still appears after its wait.
    box->open(130001, true, Vec2(300, 300), 80);
    EXPECT_EQ(texts(box), std::vector<std::string>());
    EXPECT_FALSE(box->isVisible());
    pumpFor(0.25f);
    EXPECT_TRUE(box->isVisible());
}

}  // namespace
