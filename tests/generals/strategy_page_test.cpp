// The strategy and counselor page against the local game server: which
// strategies a slot takes, the slots a counselor opens, the page's views and
// controls as the player taps through them, the loadout and counselor
// requests with what they send, a refused change, and taps that are drags.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "DetailFixture.h"
#include "base/TouchLock.h"
#include "data/GameData.h"
#include "generals/CLayerStrategySecPage.h"
#include "model/Backpack.h"
#include "model/CStrategyConfig.h"
#include "shell/WindowManager.h"

namespace gendevtest {
namespace {

// Sample tables: strategies 151001 (kind 0), 151002 (1), 151003 (2), 151004 (3),
// 152001 and 152002 (4), 153001 (5); counselor 190001 opens slots of kinds 1
// and 2 (exclusive 152001), 190002 kinds 1, 2 and 3 (exclusive 152002).
constexpr const char* kInventory =
    "110001,1,0#190001,1,0#190002,1,0#151001,1,300#151002,1,100#151003,1,100#151004,1,200#153001,1,50";

// Ties the page to a logged-in player and gives the tests their taps. Tests that open the page
// call loginWith first, then openPage, and reach icons through listIcon and press.
class StrategyPageTest : public DetailTest {
protected:
    // The loadout text is a counselor id followed by his slots, so "190001,151002,0,0,0" puts
    // 151002 in the first slot and leaves three empty. The second argument becomes the current
    // counselor, and the tests here pass the same id in both.
    void loginWith(const std::string& loadout, int counselor) {
        login(generalRecord(1, 0, "0,0,0,0,0,0", 1), kInventory, 100000, 12,
              {{devserver::LoginField::Loadouts, loadout},
               {devserver::LoginField::CurrentLoadout, std::to_string(counselor)}});
    }
    // Returns null if the window added is not this page, which is why callers assert on the result
    // before using it.
    CLayerStrategySecPage* openPage() {
        auto* page =
            dynamic_cast<CLayerStrategySecPage*>(WindowManager::Self()->addWindow(CLayerStrategySecPage::create));
        pump(2);
        return page;
    }
    // Searches from the running scene and not from the page, so detail windows are found wherever
    // they hang. The result is empty when there are none.
    template <class T>
    std::vector<T*> onScene() {
        return engine::findAllOfType<T>(WindowManager::Self()->getRunScene());
    }
    // Needs an open list, because getList() is used unchecked: tap an open slot first. A row
    // without a cell, or a cell without a strategy icon, gives null, which press reports as a
    // failure.
    CLayerStrategyAvatar* listIcon(CLayerStrategySecPage* page, ssize_t i) {
        engine::TableViewCell* cell = page->getList()->getTable()->cellAtIndex(i);
        return cell ? dynamic_cast<CLayerStrategyAvatar*>(cell->getChildByName("strategy")) : nullptr;
    }
    // A press on the icon's frame that moves by `by` before it is lifted.
    void press(CLayerLoadoutAvatar* icon, const engine::Vec2& by = engine::Vec2()) {
        // A fatal assertion in a helper returns only from the helper, so the calling test carries
        // on after a null icon.
        ASSERT_NE(icon, nullptr);
        // The frame's position is in its parent's coordinates, so the parent has to do the
        // conversion to world space.
        engine::Vec2 at = icon->getFrame()->getParent()->convertToWorldSpace(icon->getFrame()->getPosition());
        auto* touches = director()->getTouchDispatcher();
        touches->touchBegan(1, at);
        // A zero offset sends no move at all, which makes a plain tap. Otherwise the finger
        // travels in two moves, so an offset of (30, 0) passes through (15, 0) before it is lifted
        // at the full distance.
        if (by.x != 0 || by.y != 0) {
            touches->touchMoved(1, at + engine::Vec2(by.x / 2, by.y / 2));
            touches->touchMoved(1, at + by);
        }
        touches->touchEnded(1, at + by);
        pump(2);
    }
};

// Restriction 0 admits every kind of strategy, 1 to 5 admit only the equal kind, and -1 admits
// nothing. Being a strategy is checked even for 0, so counselor 190001 is turned away there.
TEST_F(StrategyPageTest, ASlotTakesItsKindOrAnyStrategy) {
    struct Case {
        int restriction, item;
        bool admitted;
    };
    const Case cases[] = {
        {0, 151001, true},  {0, 153001, true},   {1, 151002, true},  {1, 151003, false},
        {2, 151003, true},  {3, 151004, true},   {4, 152001, true},  {5, 153001, true},
        {5, 152001, false}, {-1, 151002, false}, {0, 190001, false},  // a counselor is no strategy
        {0, 99999, false},                                            // an item the table does not know
    };
    for (const Case& c : cases)
        EXPECT_EQ(strategypage::admits(c.restriction, c.item), c.admitted) << c.restriction << " " << c.item;
}

// The third inventory field decides the order: 153001 has 50, 151002 and 151003 share 100, 151004
// has 200 and 151001 has 300.
TEST_F(StrategyPageTest, OwnedStrategiesComeOldestFirst) {
    loginWith("190001,0,0,0", 190001);
    EXPECT_EQ(strategypage::ownedStrategies(), (std::vector<int>{153001, 151003, 151002, 151004, 151001}))
        << "same time obtained: the higher id first";
    // Both counselors have 0 as their third field and still come lower id first, so the tie rule
    // for strategies must not be carried over to them.
    EXPECT_EQ(strategypage::ownedCounselors(), (std::vector<int>{190001, 190002}));
}

TEST_F(StrategyPageTest, TheCounselorOpensTheSlotsOfHisItemValue) {
    loginWith("190001,151002,0,0,0", 190001);
    CLayerStrategySecPage* page = openPage();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->getCounselor(), 190001);
    // The list has four entries whatever the counselor opens. 190001 opens kinds 1 and 2, and the
    // rest is filled with -1, which marks a closed slot.
    EXPECT_EQ(page->getRestrictions(), (std::vector<int>{1, 2, -1, -1}));
    EXPECT_EQ(page->getSlots(), (std::vector<int>{151002, 0, 0, 0}));
    struct Slot {
        bool closed;
        std::string kind;
        bool holdsStrategy;
    };
    const Slot slots[] = {
        {false, tr("换牌类"), true}, {false, tr("弃牌类"), false}, {true, "", false}, {true, "", false}};
    for (int i = 0; i < 4; ++i) {
        engine::Node* button = page->getSlotButton(i);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->getChildByName("closed") != nullptr, slots[i].closed) << i;
        // The cast passes a missing label on as null, and the next line reads that as empty text,
        // so closed slots need no label.
        auto* kind = dynamic_cast<engine::LabelTTF*>(button->getChildByName("kind"));
        EXPECT_EQ(kind ? kind->getString() : "", slots[i].kind) << i;
        EXPECT_EQ(button->getChildByName("strategy") != nullptr, slots[i].holdsStrategy) << i;
    }
    // The exclusive strategy 152001 is not in the inventory, so the page has to show its icon and
    // name without the player owning it.
    EXPECT_NE(engine::findByName(page, "exclusiveIcon"), nullptr);
    auto* name = dynamic_cast<engine::LabelTTF*>(engine::findByName(page, "exclusiveName"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->getString(), GameData::ItemData()->getElementByID(152001)->getName());
}

TEST_F(StrategyPageTest, ViewsAndControlsFollowTheTaps) {
    loginWith("190001,151002,0,0,0", 190001);
    CLayerStrategySecPage* page = openPage();
    ASSERT_NE(page, nullptr);
    // One tap and the whole state expected after it. The index is 0 for the opening view, 1 for
    // the counselor choice, 2 for the strategy list and 3 after a tap on a closed slot; a selected
    // slot of -1 means none.
    struct Step {
        const char* name;
        std::function<void()> tap;
        int index;
        bool confirmShown, confirmEnabled, cancelShown, changeAllowed;
        int selectedSlot;
    };
    // The steps share one page and each starts from the state the last one left, so their order
    // matters. Slot 0 already holds 151002, so confirm is enabled at once there, while empty slot
    // 1 needs a pick first.
    const Step steps[] = {
        {"opened", [] {}, 0, false, false, false, true, -1},
        {"a closed slot", [&] { tapNode(page->getSlotButton(2)); }, 3, false, false, false, true, -1},
        {"an empty open slot", [&] { tapNode(page->getSlotButton(1)); }, 2, true, false, true, true, 1},
        {"a strategy picked", [&] { press(listIcon(page, 0)); }, 2, true, true, true, true, 1},
        {"cancel", [&] { tapNode(page->getCancelButton()); }, 0, false, false, false, true, -1},
        {"a filled open slot", [&] { tapNode(page->getSlotButton(0)); }, 2, true, true, true, true, 0},
        {"cancel again", [&] { tapNode(page->getCancelButton()); }, 0, false, false, false, true, -1},
        {"change", [&] { tapNode(page->getChangeButton()); }, 1, true, true, true, false, -1},
        {"change is not allowed now", [&] { tapNode(page->getChangeButton()); }, 1, true, true, true, false, -1},
        {"cancel the counselor choice", [&] { tapNode(page->getCancelButton()); }, 0, false, false, false, true, -1},
    };
    for (const Step& s : steps) {
        // The target is looked up only now, inside the lambda. The list icon, for one, does not
        // exist until the step before has opened the list.
        s.tap();
        EXPECT_EQ(page->getShownIndex(), s.index) << s.name;
        EXPECT_EQ(page->isConfirmShown(), s.confirmShown) << s.name;
        EXPECT_EQ(page->isConfirmEnabled(), s.confirmEnabled) << s.name;
        EXPECT_EQ(page->isCancelShown(), s.cancelShown) << s.name;
        EXPECT_EQ(page->isChangeAllowed(), s.changeAllowed) << s.name;
        EXPECT_EQ(page->getSelectedSlot(), s.selectedSlot) << s.name;
    }
    // The counts are unsigned, so a sum of zero means that neither request was sent.
    EXPECT_EQ(sent("user/EditStaff") + sent("user/ChangeStaff"), 0u) << "nothing confirmed, nothing sent";
}

TEST_F(StrategyPageTest, ASlotListsOnlyWhatItTakesAndConfirmSendsTheFourSlots) {
    loginWith("190001,151002,0,0,0", 190001);
    CLayerStrategySecPage* page = openPage();
    ASSERT_NE(page, nullptr);
    // Slot 1 is the second one 190001 opens, with restriction 2. The inventory has a single
    // strategy of that kind, so the picked icon is sure to be 151003.
    tapNode(page->getSlotButton(1));
    ASSERT_NE(page->getList(), nullptr);
    EXPECT_EQ(page->getList()->getItems(), (std::vector<int>{151003})) << "kind 2 only";
    EXPECT_TRUE(onScene<CLayerStratDetailWindow>().empty()) << "nothing picked yet";
    press(listIcon(page, 0));
    EXPECT_EQ(page->getPickedStrategy(), 151003);
    EXPECT_TRUE(listIcon(page, 0)->isCoverEnabled());
    ASSERT_EQ(onScene<CLayerStratDetailWindow>().size(), 1u);
    EXPECT_EQ(onScene<CLayerStratDetailWindow>()[0]->getItemId(), 151003);

    tapNode(page->getConfirmButton());
    ASSERT_TRUE(waitForRequests("user/EditStaff", 1));
    // The wait ends once the request has been made, so the page is pumped further to take in the
    // answer before its state is checked.
    pump(3);
    const auto params = server_.requestsTo("user/EditStaff")[0].params;
    EXPECT_EQ(params.at("id"), "190001");
    EXPECT_EQ(params.at("list"), "151002,151003,0,0") << "only the selected slot changed, empty slots as 0";
    EXPECT_EQ(page->getShownIndex(), 0);
    EXPECT_EQ(page->getSlots(), (std::vector<int>{151002, 151003, 0, 0}));
    // The request carries the counselor and his slots as two parameters, while the saved text
    // joins them with the counselor first. The server's copy is checked against the same text
    // below.
    EXPECT_EQ(CStrategyConfig::Self()->getSavedConfig(190001), "190001,151002,151003,0,0");
    EXPECT_NE(page->getSlotButton(1)->getChildByName("strategy"), nullptr);
    EXPECT_TRUE(onScene<CLayerStratDetailWindow>().empty()) << "the list closed its detail window";
    EXPECT_NE(serverProfile("loadouts").find("190001,151002,151003,0,0"), std::string::npos);
    // Whatever touch blocks the request took must be released again, or the page would stay deaf
    // to taps.
    EXPECT_EQ(CommonUtils::getTouchBlockCount(), 0);
}

TEST_F(StrategyPageTest, ARefusedChangeLeavesThePageAsItWas) {
    loginWith("190001,151002,0,0,0", 190001);
    // Has to come after the login, which sets the same field. The client still believes in 190001
    // while the server now has 190002, so the server refuses an edit of 190001.
    setServerProfile({{"currentLoadout", "190002"}});
    CLayerStrategySecPage* page = openPage();
    ASSERT_NE(page, nullptr);
    tapNode(page->getSlotButton(1));
    press(listIcon(page, 0));
    tapNode(page->getConfirmButton());
    ASSERT_TRUE(waitForRequests("user/EditStaff", 1));
    pump(5);
    // The list, the selected slot and the pick all stay after the refusal, so the player can
    // confirm again or cancel.
    EXPECT_EQ(page->getShownIndex(), 2);
    EXPECT_EQ(page->getSelectedSlot(), 1);
    EXPECT_EQ(page->getPickedStrategy(), 151003);
    // The stored slots still hold the old values: a change is taken over only once the server
    // accepts it.
    EXPECT_EQ(CStrategyConfig::Self()->getStrategyList(), (std::vector<int>{151002, 0, 0, 0}));
    EXPECT_EQ(CommonUtils::getTouchBlockCount(), 0);
}

TEST_F(StrategyPageTest, AnotherCounselorIsBookedAndOpensHisSlots) {
    loginWith("190001,151002,0,0,0", 190001);
    CLayerStrategySecPage* page = openPage();
    ASSERT_NE(page, nullptr);
    tapNode(page->getChangeButton());
    ASSERT_EQ(page->getShownIndex(), 1);
    auto* current = dynamic_cast<CLayerCounselorAvatar*>(engine::findByName(page, "counselor190001"));
    auto* other = dynamic_cast<CLayerCounselorAvatar*>(engine::findByName(page, "counselor190002"));
    ASSERT_NE(current, nullptr);
    ASSERT_NE(other, nullptr);
    // The cover marks the chosen counselor, and the choice starts at the current one.
    EXPECT_TRUE(current->isCoverEnabled());
    EXPECT_FALSE(other->isCoverEnabled());

    press(other, engine::Vec2(0, 40));  // a vertical drag still picks a counselor
    EXPECT_EQ(page->getPickedCounselor(), 190002);
    EXPECT_FALSE(current->isCoverEnabled());
    EXPECT_TRUE(other->isCoverEnabled());
    auto* name = dynamic_cast<engine::LabelTTF*>(engine::findByName(page->getContainer(2), "counselorName"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->getString(), GameData::ItemData()->getElementByID(190002)->getName());
    // One line per restriction, the first slot on top.
    for (int i = 0; i < 3; ++i) {
        auto* line = dynamic_cast<engine::LabelTTF*>(
            engine::findByName(page->getContainer(2), "restriction" + std::to_string(i)));
        ASSERT_NE(line, nullptr) << i;
        // Counselor 190002 opens kinds 1, 2 and 3 in that order, so line i must name kind i + 1.
        // Other sample kinds would need another formula.
        EXPECT_EQ(line->getString(), strategypage::restrictionLabel(i + 1));
        if (i > 0) {
            auto* above = engine::findByName(page->getContainer(2), "restriction" + std::to_string(i - 1));
            // The y axis points up, so a line higher on the page has the greater y.
            EXPECT_GT(above->getPosition().y, line->getPosition().y);
        }
    }

    tapNode(page->getConfirmButton());
    ASSERT_TRUE(waitForRequests("user/ChangeStaff", 1));
    pump(3);
    EXPECT_EQ(server_.requestsTo("user/ChangeStaff")[0].params.at("id"), "190002");
    EXPECT_EQ(page->getShownIndex(), 0);
    EXPECT_EQ(page->getCounselor(), 190002);
    // The new counselor opens a third slot of kind 3, which leaves only the last one closed.
    EXPECT_EQ(page->getRestrictions(), (std::vector<int>{1, 2, 3, -1}));
    EXPECT_EQ(page->getSlotButton(3)->getChildByName("closed") != nullptr, true);
    EXPECT_EQ(serverProfile("currentLoadout"), "190002");
}

TEST_F(StrategyPageTest, ASidewaysDragOnAStrategyPicksNothing) {
    loginWith("190002,0,0,0,0", 190002);
    CLayerStrategySecPage* page = openPage();
    ASSERT_NE(page, nullptr);
    // Slot 2 is open only under 190002, hence the different login. It takes kind 3, and 151004 is
    // the one such strategy owned.
    tapNode(page->getSlotButton(2));
    ASSERT_EQ(page->getList()->getItems(), (std::vector<int>{151004}));
    press(listIcon(page, 0), engine::Vec2(30, 0));
    EXPECT_EQ(page->getPickedStrategy(), 0);
    EXPECT_FALSE(page->isConfirmEnabled());
    // A plain tap on the same icon still picks it, so the drag before it left nothing stuck and
    // the icon itself was not the reason for the refusal.
    press(listIcon(page, 0));
    EXPECT_EQ(page->getPickedStrategy(), 151004);
    EXPECT_TRUE(page->isConfirmEnabled());
}

TEST_F(StrategyPageTest, TheBackButtonClosesThePageAndItsDetailWindows) {
    loginWith("190001,0,0,0,0", 190001);
    CLayerStrategySecPage* page = openPage();
    ASSERT_NE(page, nullptr);
    tapNode(page->getSlotButton(0));
    press(listIcon(page, 0));
    // Makes sure a detail window is really open, since its absence after the back button would
    // otherwise prove nothing.
    ASSERT_EQ(onScene<CLayerStratDetailWindow>().size(), 1u);
    tapNode(page->getBackButton());
    pump(2);
    // The page may be gone by now, so its pointer is only compared and must not be followed.
    EXPECT_NE(topWindow(), page);
    EXPECT_TRUE(onScene<CLayerStratDetailWindow>().empty());
}

}  // namespace
}  // namespace gendevtest
