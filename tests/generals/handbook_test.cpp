// The general handbook against the local game server: which generals it
// lists and how (owned, summonable, collecting), the cards' fragment bars, a
// summon by taps from the question to the reveal and the general's detail
// window, a refused summon, the reveal's cover, and the list's scroll
// position while a detail window is open.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "DetailFixture.h"
#include "base/CLanguage.h"
#include "base/TouchLock.h"
#include "generals/CLayerGeneralHandbook.h"
#include "generals/CLayerGetNewCardAnimation.h"
#include "generals/CLayerTrainSecPage.h"
#include "model/Backpack.h"
#include "shell/CLayerConfirmationDialog.h"
#include "shell/CLayerFilter.h"
#include "shell/WindowManager.h"
#include "support/GameReset.h"
#include "support/PumpUntil.h"
#include "support/Taps.h"

namespace gendevtest {
namespace {

using Listed = std::vector<std::pair<int, int>>;  // general id, kind
// One-letter names for the three kinds, so that an expected list reads as pairs such as {110002,
// S}.
constexpr int O = HandbookEntry::Owned, S = HandbookEntry::Summonable, C = HandbookEntry::Collecting;

// Builds one general as thirteen comma-separated fields, with the id first and the rarity last.
// The eleven fields between them are the same for each general here. Several records are joined
// with "#" before they go to login().
std::string record(int id, int rarity = 1) {
    return std::to_string(id) + ",1,0,0,0,0,0,0,0,10,10,100," + std::to_string(rarity);
}

// Reduces the entries to id and kind but keeps their order, so a comparison with an expected list
// checks the grouping and sorting and ignores the fragment numbers.
Listed listed(const std::vector<HandbookEntry>& entries) {
    Listed out;
    for (const HandbookEntry& e : entries) out.emplace_back(e.generalId, e.kind);
    return out;
}

class HandbookTest : public DetailTest {
protected:
    // Opens the window through the window manager and pumps two frames before the tests look at
    // it. The cast gives null if another kind of window came back, so callers assert on the result
    // first.
    CLayerGeneralHandbook* openHandbook() {
        auto* layer =
            dynamic_cast<CLayerGeneralHandbook*>(WindowManager::Self()->addWindow(CLayerGeneralHandbook::create));
        pump(2);
        return layer;
    }
    // The handbook's own cell sits inside the table's cell as a child named "entry". The result is
    // null when the table has no cell for the index or when that child is of another type.
    HandbookGeneralCell* cellAt(CLayerGeneralHandbook* handbook, ssize_t i) {
        engine::TableViewCell* cell = handbook->getList()->getTable()->cellAtIndex(i);
        return cell ? dynamic_cast<HandbookGeneralCell*>(cell->getChildByName("entry")) : nullptr;
    }
    // A tap on the middle of a card's background.
    void tapCard(HandbookGeneralCell* cell) {
        // A failed assertion leaves only this helper, not the test that called it, so the test
        // runs on without the tap.
        ASSERT_NE(cell, nullptr);
        engine::Node* bg = cell->getBackground();
        const engine::Size s = bg->getContentSize();
        // The tap goes through the touch dispatcher at a world position, not straight to the cell.
        // Converting from the background's own space gives the right point for a scrolled list
        // too.
        director()->getTouchDispatcher()->tap(bg->convertToWorldSpace(engine::Vec2(s.width / 2, s.height / 2)));
        pump(2);
    }
    // Answers the summon question with its OK or cancel button. The question has to be the top
    // window already, so this comes right after the tap that opened it.
    void tapDialog(bool ok) {
        auto* dialog = dynamic_cast<CLayerConfirmationDialog*>(topWindow());
        ASSERT_NE(dialog, nullptr);
        tapNode(
            engine::findByTag(dialog, ok ? CLayerConfirmationDialog::kTagOk : CLayerConfirmationDialog::kTagCancel));
    }
    // Searches the running scene's whole tree, because the reveal and its cover are looked for
    // there and not as the top window. An empty result means that none is showing.
    template <class T>
    std::vector<T*> onScene() {
        return engine::findAllOfType<T>(WindowManager::Self()->getRunScene());
    }
    // Summons the first entry by taps and waits for the answer; no touches meanwhile.
    void summonFirst(CLayerGeneralHandbook* handbook) {
        tapCard(cellAt(handbook, 0));
        // Checked before a frame runs: the answer may be applied on the very next one.
        auto* dialog = dynamic_cast<CLayerConfirmationDialog*>(topWindow());
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(testsupport::tapNode(engine::findByTag(dialog, CLayerConfirmationDialog::kTagOk)));
        EXPECT_FALSE(handbook->isTouchEnable());
        // The request having reached the server does not mean that the client has applied the
        // answer. The five extra frames give it time for that before the caller checks the
        // outcome.
        ASSERT_TRUE(waitForRequests("User/Exchange", 1));
        pump(5);
    }
};

// The sample tables: general 110001 + k needs fragment 180001 + k; summoning
// takes 10, 20 or 30 of them (110001: 10, 110002: 20, 110003: 30, 110005: 20,
// 110009: 30); troop types 11 (110001, 110005, 110009), 12 (110002, 110006,
// 110010), 13 (110003) and 14 (110004); card colours 21 hearts (110002,
// 110007), 24 spades (110001, 110005, 110006).
TEST_F(HandbookTest, ListsSummonableThenOwnedThenCollecting) {
    // The inventory holds entries joined by "#", each with an id, a count and the time obtained.
    // Generals and fragments are mixed in it. A troop type or colour of 0 filters nothing out.
    struct Case {
        const char* name;
        std::string inventory;
        int troop, colour, sort;
        Listed expected;
    };
    // In the first case 110002 is summonable because 20 fragments meet its need of 20, while
    // 110003 has 5 of 30 and is still collecting. General 110004 has 0 fragments and is not listed
    // at all. In the troop type case 110002, 110006 and 110010 drop out as type 12, which takes
    // one general from each group.
    const Case cases[] = {
        {"the three groups",
         "110001,1,0#180002,20,0#180003,5,0#180004,0,0",
         0,
         0,
         2,
         {{110002, S}, {110001, O}, {110003, C}}},
        {"an owned general's fragments are no summon", "110001,1,0#180001,25,0", 0, 0, 2, {{110001, O}}},
        {"one fragment short", "180002,19,0", 0, 0, 2, {{110002, C}}},
        {"summonables in fragment order", "180005,20,0#180002,20,0", 0, 0, 2, {{110002, S}, {110005, S}}},
        {"each group filtered by troop type",
         "110001,1,0#110002,1,0#180005,20,0#180006,30,0#180009,1,0#180010,1,0",
         11,
         0,
         2,
         {{110005, S}, {110001, O}, {110009, C}}},
        {"hearts", "110001,1,0#180002,20,0", 0, 21, 2, {{110002, S}}},
        {"each group filtered by colour",
         "110001,1,0#110002,1,0#180005,20,0#180006,1,0#180007,1,0",
         0,
         24,
         2,
         {{110005, S}, {110001, O}, {110006, C}}},
        {"owned by time obtained, latest first",
         "110001,1,100#110002,1,300#110003,1,200",
         0,
         0,
         2,
         {{110002, O}, {110003, O}, {110001, O}}},
        {"equal times keep the inventory order",
         "110003,1,5#110001,1,5#110002,1,9",
         0,
         0,
         2,
         {{110002, O}, {110001, O}, {110003, O}}},
        {"neither owned nor collected", "130001,1,0", 0, 0, 2, {}},
    };
    for (const Case& c : cases) {
        // The backpack is a single shared object that collectEntries() reads, so each case starts
        // from a fresh game. Otherwise items from the case before could show up in the list. No
        // window is needed, as the call is static.
        testsupport::resetGame();
        Backpack::pSelf()->init(c.inventory);
        EXPECT_EQ(listed(CLayerGeneralHandbookListSel::collectEntries(c.troop, c.colour, c.sort)), c.expected)
            << c.name;
    }
}

TEST_F(HandbookTest, FragmentBarsShowTheWayToTheNextStep) {
    // Rarity 2 needs 30 fragments for the next step; rarity 6 is the top.
    login(record(110001, 2) + "#" + record(110002, 6), "110001,1,0#110002,1,0#180001,12,0#180002,7,0");
    struct Case {
        const char* name;
        HandbookEntry entry;
        std::string text;
        float percent;
    };
    // The owned entries give only id and kind, so their numbers must come from the logged-in
    // state: 12 fragments towards 30 make 40 percent. The other entries carry fragment id, held
    // and needed counts themselves, so 3 of 20 makes 15 percent. A need of 0 gives a full bar
    // instead of a division by zero.
    const Case cases[] = {
        {"owned, towards the next rarity", {110001, O}, "12/30", 40.f},
        {"owned at the top rarity", {110002, O}, "7/--", 100.f},
        {"summonable", {110003, S, 180003, 30, 30}, tr("可召唤"), 100.f},
        {"collecting", {110003, C, 180003, 3, 20}, "3/20", 15.f},
        {"collecting with no need in the table", {110003, C, 180003, 5, 0}, "5/0", 100.f},
    };
    for (const Case& c : cases) {
        std::string text;
        // No case expects -1, so a call that leaves the percentage unset fails the comparison
        // below.
        float percent = -1;
        HandbookGeneralCell::progressOf(c.entry, text, percent);
        EXPECT_EQ(text, c.text) << c.name;
        EXPECT_FLOAT_EQ(percent, c.percent) << c.name;
    }
}

TEST_F(HandbookTest, SummoningByTapsRevealsTheGeneralAndOpensHisDetail) {
    login(record(110001), "110001,1,0#180002,20,0#180003,4,0");
    CLayerGeneralHandbook* handbook = openHandbook();
    ASSERT_NE(handbook, nullptr);
    // The order matters for what follows: index 0 is the card to summon and index 2 the one still
    // collecting.
    ASSERT_EQ(listed(handbook->getList()->getEntries()), (Listed{{110002, S}, {110001, O}, {110003, C}}));
    HandbookGeneralCell* summonable = cellAt(handbook, 0);
    ASSERT_NE(summonable, nullptr);
    EXPECT_NE(summonable->getGlow(), nullptr);
    EXPECT_EQ(summonable->getProgressLabel()->getString(), tr("可召唤"));
    EXPECT_EQ(cellAt(handbook, 2)->getProgressLabel()->getString(), "4/30");

    tapCard(summonable);
    ASSERT_NE(dynamic_cast<CLayerConfirmationDialog*>(topWindow()), nullptr);
    tapDialog(true);
    EXPECT_FALSE(handbook->isTouchEnable()) << "no touches while the summon is under way";
    ASSERT_TRUE(waitForRequests("User/Exchange", 1));
    // Reading the first request relies on the wait above having seen one arrive.
    EXPECT_EQ(server_.requestsTo("User/Exchange")[0].params.at("id"), "5002");
    EXPECT_EQ(server_.requestsTo("User/Exchange")[0].params.at("count"), "1");
    ASSERT_TRUE(testsupport::pumpUntil([&] { return !onScene<CLayerGetNewCardAnimation>().empty(); }));
    // By the time the reveal is on the scene the exchange is already booked on the client: the 20
    // fragments are spent and the general is in the backpack.
    EXPECT_EQ(handbook->getSummonedGeneral(), 110002);
    EXPECT_EQ(Backpack::pSelf()->getItemCount(110002), 1);
    EXPECT_EQ(Backpack::pSelf()->getItemCount(180002), 0);
    ASSERT_EQ(onScene<CLayerCoverHandbook>().size(), 1u);

    // One second outlasts both the reveal's own lock and the quarter second in which the cover
    // ignores touches, so the next tap counts.
    pumpFor(1.f);
    EXPECT_EQ(CommonUtils::getTouchBlockCount(), 0) << "the reveal gave its lock back";
    // The handbook's own touch flag is separate from the global block count. It stays off here
    // although the count is back at 0, and comes on again only after the detail window has opened.
    EXPECT_FALSE(handbook->isTouchEnable());
    // This tap lands on the cover, which goes away and lets the detail window of the new general
    // open.
    director()->getTouchDispatcher()->tap(engine::Vec2(568, 320));
    pump(2);
    EXPECT_TRUE(onScene<CLayerCoverHandbook>().empty());
    auto* detail = dynamic_cast<CLayerTrainSecPage*>(topWindow());
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->getGeneralId(), 110002);
    pumpFor(0.3f);
    EXPECT_TRUE(onScene<CLayerGetNewCardAnimation>().empty()) << "the closer removed the reveal";
    EXPECT_TRUE(handbook->isTouchEnable()) << "touch is back 0.2 s after the detail window opened";

    tapNode(detail->getBackButton());
    pump(2);
    EXPECT_EQ(topWindow(), handbook);
    EXPECT_EQ(listed(handbook->getList()->getEntries()), (Listed{{110002, O}, {110001, O}, {110003, C}}))
        << "the new general is listed as owned, obtained last";
    // The server's copy is checked as well as the client's. Only the id and count of each entry
    // are searched for, which leaves the time obtained out of the comparison.
    const std::string inventory = serverProfile("inventory");
    for (const char* entry : {"180002,0", "110002,1"})
        EXPECT_NE(inventory.find(entry), std::string::npos) << entry << " in " << inventory;
    EXPECT_NE(serverGenerals().find("110002,1,"), std::string::npos);
    EXPECT_EQ(CommonUtils::getTouchBlockCount(), 0);
}

TEST_F(HandbookTest, ARefusedSummonGivesTouchBack) {
    login(record(110001), "110001,1,0#180002,20,0");
    // The server holds fewer fragments than the client believes.
    setServerProfile({{"inventory", "110001,1,0#180002,10,0"}});
    // The list is built from the client's count of 20, so 110002 is still offered as the first
    // card. The refusal comes from the server, which holds 10 where 20 are needed.
    CLayerGeneralHandbook* handbook = openHandbook();
    ASSERT_NE(handbook, nullptr);
    summonFirst(handbook);
    EXPECT_TRUE(handbook->isTouchEnable());
    EXPECT_TRUE(onScene<CLayerGetNewCardAnimation>().empty());
    EXPECT_TRUE(onScene<CLayerCoverHandbook>().empty());
    EXPECT_EQ(topWindow(), handbook);
    EXPECT_EQ(Backpack::pSelf()->getItemCount(180002), 20) << "nothing booked";
    EXPECT_EQ(CommonUtils::getTouchBlockCount(), 0);

    // Cancelling the question sends nothing.
    tapCard(cellAt(handbook, 0));
    tapDialog(false);
    pump(5);
    // The single request is the refused one from before, so the count must not have grown.
    EXPECT_EQ(sent("User/Exchange"), 1u);
    EXPECT_TRUE(handbook->isTouchEnable());
}

TEST_F(HandbookTest, AnExchangeThatGainsNoGeneralGivesTouchBack) {
    login(record(110001), "110001,1,0#180002,20,0");
    // The answer brings 130001, which the handbook does not list as a general. The exchange
    // therefore succeeds and is booked, but there is nobody to reveal, and touch has to come back
    // without a reveal or a detail window.
    server_.queueReply("User/Exchange", "1#6#180002#20|5#130001#1#1700000000#0");
    CLayerGeneralHandbook* handbook = openHandbook();
    ASSERT_NE(handbook, nullptr);
    summonFirst(handbook);
    EXPECT_EQ(Backpack::pSelf()->getItemCount(130001), 1) << "the reply was booked";
    EXPECT_TRUE(handbook->isTouchEnable());
    EXPECT_TRUE(onScene<CLayerGetNewCardAnimation>().empty());
    EXPECT_EQ(topWindow(), handbook);
}

TEST_F(HandbookTest, TheFilterAndSortWindowsRebuildTheList) {
    login(record(110001) + "#" + record(110002), "110001,1,0#110002,1,0#180005,20,0");
    CLayerGeneralHandbook* handbook = openHandbook();
    ASSERT_NE(handbook, nullptr);
    ASSERT_EQ(listed(handbook->getList()->getEntries()), (Listed{{110005, S}, {110001, O}, {110002, O}}));
    // The choice is the index of the option in the window's button list. The troop type and sort
    // key are what the handbook must hold after that choice.
    struct Case {
        const char* button;
        int choice;
        int troop, sort;
        Listed expected;
    };
    // The cases share one handbook and run in order, so each starts from the filter left by the
    // one before. The third sets the troop type back to 0, without which the sort case would find
    // a shorter list.
    const Case cases[] = {
        {"troopFilter", 2, 12, 2, {{110002, O}}},
        {"troopFilter", 1, 11, 2, {{110005, S}, {110001, O}}},
        {"troopFilter", 0, 0, 2, {{110005, S}, {110001, O}, {110002, O}}},
        {"sort", 2, 0, 13, {{110005, S}, {110001, O}, {110002, O}}},
    };
    for (const Case& c : cases) {
        tapNode(engine::findByName(handbook, c.button));
        auto* window = dynamic_cast<CLayerFilter*>(topWindow());
        ASSERT_NE(window, nullptr) << c.button;
        auto* option = engine::as<engine::Node>(window->getButtons()->objectAtIndex(static_cast<size_t>(c.choice)));
        ASSERT_NE(option, nullptr);
        // The option is selected directly instead of by a tap. Choosing one also closes the
        // window, which the check of the top window below confirms.
        window->select(option);
        pump(2);
        EXPECT_EQ(topWindow(), handbook);
        EXPECT_EQ(handbook->getTroopFilter(), c.troop) << c.button << " " << c.choice;
        EXPECT_EQ(handbook->getSortKey(), c.sort) << c.button << " " << c.choice;
        EXPECT_EQ(listed(handbook->getList()->getEntries()), c.expected) << c.button << " " << c.choice;
    }
}

TEST_F(HandbookTest, TheCoverClosesOnTheFirstTouchAfterAQuarterSecond) {
    login(record(110001), "110001,1,0");
    int runs = 0;
    auto* cover = CLayerCoverHandbook::create(0, engine::CallFunc::create([&runs] { ++runs; }));
    ASSERT_NE(cover, nullptr);
    // The cover leaves its parent when it closes. This reference keeps it alive so that
    // getParent() can still be called on it afterwards.
    engine::RefPtr<CLayerCoverHandbook> held(cover);
    WindowManager::Self()->getRunScene()->addChild(cover, CLayerGeneralHandbook::kRevealZ);
    // The first tap comes at 0.1 s and must do nothing. The second comes at about 0.3 s, past the
    // quarter second, and must run the action and remove the cover.
    pumpFor(0.1f);
    director()->getTouchDispatcher()->tap(engine::Vec2(100, 100));
    EXPECT_EQ(runs, 0);
    EXPECT_NE(cover->getParent(), nullptr);
    pumpFor(0.2f);
    director()->getTouchDispatcher()->tap(engine::Vec2(100, 100));
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(cover->getParent(), nullptr);
    // Another tap after closing must not run the action a second time.
    director()->getTouchDispatcher()->tap(engine::Vec2(100, 100));
    EXPECT_EQ(runs, 1);
}

TEST_F(HandbookTest, TheListKeepsItsPlaceWhileADetailWindowIsOpen) {
    std::string generals, inventory;
    // Eight owned generals give the list enough cards to be scrolled.
    for (int id = 110001; id <= 110008; ++id) {
        generals += (generals.empty() ? "" : "#") + record(id);
        inventory += (inventory.empty() ? "" : "#") + std::to_string(id) + ",1,0";
    }
    login(generals, inventory);
    CLayerGeneralHandbook* handbook = openHandbook();
    ASSERT_NE(handbook, nullptr);
    // A negative x moves the content left, which shows later cards. The false sets the offset at
    // once, without an animation that would still be running when the card is tapped.
    handbook->getList()->getTable()->setContentOffset(engine::Vec2(-348, 0), false);
    pump(1);
    HandbookGeneralCell* third = cellAt(handbook, 3);
    ASSERT_NE(third, nullptr);
    tapCard(third);
    auto* detail = dynamic_cast<CLayerTrainSecPage*>(topWindow());
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->getGeneralId(), third->getGeneralId());
    tapNode(detail->getBackButton());
    pump(2);
    // Coming back from the detail window must leave the offset as it was set above.
    EXPECT_FLOAT_EQ(handbook->getList()->getTable()->getContentOffset().x, -348.f);

    tapNode(handbook->getBackButton());
    pump(2);
    // Leaving the handbook itself, unlike opening a detail window over it, must leave no saved
    // position behind. The handbook opened next is a new window, so the pointer is fetched again.
    EXPECT_EQ(WindowManager::Self()->getSaveData(UILAYER_GENERAL_BOOK), nullptr);
    handbook = openHandbook();
    ASSERT_NE(handbook, nullptr);
    EXPECT_FLOAT_EQ(handbook->getList()->getTable()->getContentOffset().x, 0.f) << "reopened at the beginning";
}

}  // namespace
}  // namespace gendevtest
