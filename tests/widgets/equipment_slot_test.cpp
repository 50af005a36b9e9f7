// The equipment slot of a general's rank: its four states from the display
// record, the inventory and the forging recipe, the single highlight among
// the slots on screen, the tooltip while pressed and the equip animation.
#include <string>
#include <vector>

#include "SampleWidgets.h"
#include "support/CaseNames.h"
#include "model/Backpack.h"
#include "widgets/GeneralRequirementEquip.h"
#include "widgets/HoverFrame.h"
#include "shell/NewSKBaseSprite.h"

namespace {

using engine::Vec2;

// Rank 5 of the sample general 110001 needs 130002 in slot 0, forged by
// recipe 1002 from 130001 x 1, 170001 x 4 and money (id 10) x 4000.
struct StateCase {
    // Also used as the generated test's name, so it must be unique and hold no spaces.
    const char* name;
    // Whether the display record marks slot 0 as filled.
    bool fitted;
    // Pairs of item id and count put into the inventory before the slot is built.
    std::vector<std::pair<int, int>> held;
    int state;
};

class EquipStateTest : public widgettest::SampleWidgetTest, public ::testing::WithParamInterface<StateCase> {};

TEST_P(EquipStateTest, RecordInventoryAndRecipeChooseTheState) {
    const StateCase& c = GetParam();
    // Inventory and record are filled before create, because the state is read below without a
    // refresh.
    for (const auto& [id, count] : c.held) hold(id, count);
    own(110001, 30, 5, 3, {c.fitted ? 1 : 0, 0, 0, 0, 0, 0});
    auto* slot = show(GeneralRequirementEquip::create(110001, 0, nullptr, false));
    EXPECT_EQ(slot->getItemID(), 130002);
    EXPECT_EQ(slot->getState(), c.state);
    // Equipped is the single state without a mark and without grey copies. The other three differ
    // in the picture of their mark.
    const bool marked = c.state != GeneralRequirementEquip::State_Equipped;
    EXPECT_EQ(slot->getMarkSprite()->isVisible(), marked);
    if (marked) {
        EXPECT_EQ(slot->getMarkSprite()->getFrameName(), GeneralRequirementEquip::markFor(c.state));
    }
    EXPECT_EQ(slot->getGreyIcon()->isVisible(), marked);
    EXPECT_EQ(slot->getGreyFrame()->isVisible(), marked);
    // The coloured icon stays untouched in all states. The grey look comes from separate copies
    // that are shown or hidden, so a change of state does not have to undo a tint.
    EXPECT_FALSE(slot->getIcon()->isGreyed());
}

// The rows fix the order of the checks: a fitted piece, then one in the inventory, then a complete
// set of materials, and otherwise missing. OwnedBeatsForgeable meets both middle conditions and
// must end as owned. OneMaterialShort holds 3 of the 4 pieces of 170001, and one shortage is
// enough to fail.
INSTANTIATE_TEST_SUITE_P(States, EquipStateTest,
                         ::testing::Values(StateCase{"Equipped", true, {}, GeneralRequirementEquip::State_Equipped},
                                           StateCase{"OwnedBeatsForgeable",
                                                     false,
                                                     {{130002, 1}, {130001, 1}, {170001, 4}, {10, 4000}},
                                                     GeneralRequirementEquip::State_Owned},
                                           StateCase{"EveryMaterialHeld",
                                                     false,
                                                     {{130001, 1}, {170001, 4}, {10, 4000}},
                                                     GeneralRequirementEquip::State_Forgeable},
                                           StateCase{"OneMaterialShort",
                                                     false,
                                                     {{130001, 1}, {170001, 3}, {10, 4000}},
                                                     GeneralRequirementEquip::State_Missing},
                                           StateCase{"NothingHeld", false, {}, GeneralRequirementEquip::State_Missing}),
                         testsupport::caseNames(&StateCase::name));

class EquipSlotTest : public widgettest::SampleWidgetTest {
protected:
    void SetUp() override {
        SampleWidgetTest::SetUp();
        // Rank 0 here, unlike the rank 5 of the state tests, so slot 0 asks for 130001 and not for
        // 130002.
        own(110001, 10, 0, 2);
    }
    // Places a slot at height 300. Tests with two slots use x 300 and 600, so that a tap reaches
    // one of them.
    GeneralRequirementEquip* slotAt(int index, float x, std::function<void(int)> onSelect) {
        return show(GeneralRequirementEquip::create(110001, index, std::move(onSelect), false), x, 300);
    }
};

TEST_F(EquipSlotTest, PieceWithoutARecipeIsMissing) {
    // Rank 0 asks for 130001, which no recipe makes.
    EXPECT_EQ(slotAt(0, 300, nullptr)->getState(), GeneralRequirementEquip::State_Missing);
}

TEST_F(EquipSlotTest, PreviewShowsTheTopRankPieceAndNeverAState) {
    auto* preview = show(GeneralRequirementEquip::create(110001, 0, nullptr, true));
    // The general is at rank 0 and would need 130001, so 130003 shows that the preview ignores the
    // rank reached.
    EXPECT_EQ(preview->getItemID(), 130003);
    EXPECT_EQ(preview->getState(), GeneralRequirementEquip::State_Equipped);
    EXPECT_FALSE(preview->getMarkSprite()->isVisible());
    EXPECT_FALSE(preview->getGreyIcon()->isVisible());
    // A refresh works out the state again for ordinary slots. For a preview it must not bring the
    // marks or grey copies back.
    preview->refreshStatus();
    EXPECT_FALSE(preview->getGreyFrame()->isVisible());
}

TEST_F(EquipSlotTest, TappingASlotHighlightsItAndOnlyIt) {
    std::vector<int> chosen;
    // Records the index passed on selection, which shows both the number of calls and their order.
    auto onSelect = [&](int index) { chosen.push_back(index); };
    auto* first = slotAt(0, 300, onSelect);
    auto* second = slotAt(1, 600, onSelect);
    tap(300, 300);
    EXPECT_TRUE(first->isSelected() && first->getHighlight()->isVisible());
    EXPECT_FALSE(second->getHighlight()->isVisible());
    // Choosing the second slot has to clear the first one too, although neither slot was given a
    // pointer to the other.
    tap(600, 300);
    EXPECT_FALSE(first->isSelected() || first->getHighlight()->isVisible());
    EXPECT_TRUE(second->isSelected() && second->getHighlight()->isVisible());
    EXPECT_EQ(chosen, (std::vector<int>{0, 1}));
    began(300, 300);
    // Pressed on the first slot and released far to the right of both. The selection stays with
    // the second slot and the callback is not run a third time.
    ended(800, 300);
    EXPECT_TRUE(second->isSelected()) << "a touch lifted outside selects nothing";
    EXPECT_EQ(chosen.size(), 2u);
}

TEST_F(EquipSlotTest, PressShowsTheTooltipAndWithoutACallbackNothingIsHighlighted) {
    auto* slot = slotAt(2, 300, nullptr);
    began(300, 300);
    HoverFrame* tip = HoverFrame::getInstence();
    // Stops here if the tooltip did not open, since its contents would then belong to an earlier
    // use.
    ASSERT_TRUE(tip->isOpen());
    EXPECT_EQ(tip->getItemId(), slot->getItemID());
    EXPECT_EQ(tip->getExtra(), 110001) << "the general id";
    EXPECT_FLOAT_EQ(tip->getOffset(), 5 + 54);
    ended(300, 300);
    EXPECT_FALSE(tip->isOpen());
    // Selecting depends on having a callback. A slot built without one offers its tooltip and
    // nothing more.
    EXPECT_FALSE(slot->isSelected());
    EXPECT_FALSE(slot->getHighlight()->isVisible());
}

TEST_F(EquipSlotTest, SlotOffTheSceneHoldsNoTouchOrObserver) {
    auto* slot = slotAt(0, 300, [](int) {});
    auto* centre = engine::NotificationCenter::getInstance();
    EXPECT_TRUE(slot->isTouchEnabled());
    EXPECT_TRUE(centre->hasObserver(slot, GeneralRequirementEquip::kUnselectNotification));
    // Keeps the slot alive after the removal, so that its registrations can be checked while the
    // object still exists.
    engine::RefPtr<GeneralRequirementEquip> keep(slot);
    began(300, 300);
    slot->removeFromParent();
    EXPECT_FALSE(HoverFrame::getInstence()->isOpen()) << "its tooltip goes with it";
    EXPECT_FALSE(centre->hasObserver(slot, GeneralRequirementEquip::kUnselectNotification));
    // The dispatcher knows the slot through its delegate base. With several bases that address may
    // differ from the slot's own, hence the explicit conversion.
    EXPECT_FALSE(director()->getTouchDispatcher()->isRegistered(static_cast<engine::TargetedTouchDelegate*>(slot)));
    // The finger is still down when the slot leaves, so its release has to pass without reaching
    // the slot.
    ended(300, 300);
}

TEST_F(EquipSlotTest, AnotherItemGetsNewPicturesAndGreyCopies) {
    auto* slot = slotAt(0, 300, nullptr);
    // Changes the item on an existing slot. The icon, the frame and both grey copies have to
    // follow, or the slot would mix pictures of two items.
    slot->itemChange(130103);
    EXPECT_EQ(slot->getItemID(), 130103);
    EXPECT_EQ(slot->getIcon()->getFrameName(), "equip_130103_icon.png");
    EXPECT_EQ(slot->getFrame()->getFrameName(), "wu_pin_bian_kuang_3.png");
    EXPECT_EQ(slot->getGreyIcon()->getFrameName(), "equip_130103_icon.png");
    EXPECT_TRUE(slot->getGreyFrame()->isGreyed());
    EXPECT_EQ(slot->getGreyFrame()->getZOrder(), 50);
}

TEST_F(EquipSlotTest, EquipAnimationOfASlotOffTheScreenIsABugThatKeepsItsHighlight) {
    auto* slot = GeneralRequirementEquip::create(
        110001, 0, [](int) {}, false);
    engine::RefPtr<GeneralRequirementEquip> keep(slot);
    slot->selected();
    slot->playRefreshAnimate();
    // The animation cannot run without a scene, and its end is what would show the highlight
    // again. Hiding it here would therefore lose it for good.
    EXPECT_TRUE(slot->getHighlight()->isVisible());
    EXPECT_EQ(log_.count("bug: GeneralRequirementEquip: an equip animation of a slot off the screen"), 1u);
}

TEST_F(EquipSlotTest, EquipAnimationHidesTheHighlightUntilItEnds) {
    auto* slot = slotAt(0, 300, [](int) {});
    slot->selected();
    slot->playRefreshAnimate();
    EXPECT_FALSE(slot->getHighlight()->isVisible());
    // The animation sprite is looked for in the whole scene, because it is added beside the slot
    // and not inside it.
    auto sprites = engine::findAllOfType<SKAnimationSprite>(scene_);
    ASSERT_EQ(sprites.size(), 1u);
    EXPECT_EQ(sprites[0]->getParent(), scene_);
    // The two positions can be compared directly, since the slot is a child of the scene as well.
    EXPECT_EQ(sprites[0]->getPosition(), slot->getPosition());
    EXPECT_EQ(sprites[0]->getZOrder(), 100);
    // The highlight is back by 0.6 s while the sprite is required to be gone only by 0.7 s, so the
    // two ends are checked separately.
    pumpFor(0.6f);
    EXPECT_TRUE(slot->getHighlight()->isVisible());
    pumpFor(0.1f);
    EXPECT_TRUE(engine::findAllOfType<SKAnimationSprite>(scene_).empty());
    auto* other = slotAt(1, 600, [](int) {});
    // This slot was not selected, so the end of the animation must not switch on a highlight that
    // was off before it.
    other->playRefreshAnimate();
    pumpFor(0.7f);
    EXPECT_FALSE(other->getHighlight()->isVisible()) << "not selected";
}

}  // namespace
