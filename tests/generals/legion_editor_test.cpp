// The legion editor and the general selector against the local game server:
// a general swapped in by taps, the totals recomputed, the legion saved and
// the server's record matching; switching legions and leaving with unsaved
// changes; the selector's refusals, filters and sort orders.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DetailFixture.h"
#include "base/TouchLock.h"
#include "engine/support/NotificationCenter.h"
#include "generals/CLayerGeneralSelector.h"
#include "generals/CLayerLegion.h"
#include "generals/CLayerTrainSecPage.h"
#include "model/CFormationConfig.h"
#include "shell/CLayerConfirmationDialog.h"
#include "shell/CLayerFilter.h"
#include "shell/WindowManager.h"
#include "support/PumpUntil.h"
#include "support/Taps.h"

namespace gendevtest {
namespace {

using devserver::LoginField;

// Five generals: inventory times, levels and rarities chosen so that every
// sort key gives its own order (110003 and 110004 were obtained at once).
constexpr const char* kInventory = "110001,1,50#110002,1,300#110003,1,100#110004,1,100#110005,1,400";
// Here the second number of a record is the general's level and the last his rarity. 110001 and
// 110003 both have rarity 1, so sorting by rarity also shows how a tie is settled: the later
// obtained 110003 (time 100) comes before 110001 (time 50).
constexpr const char* kGenerals =
    "110001,1,0,0,0,0,0,0,0,0,0,0,1#110002,5,0,0,0,0,0,0,0,0,0,0,2#110003,20,0,0,0,0,0,0,0,0,0,0,1#"
    "110004,20,0,0,0,0,0,0,0,0,0,0,4#110005,30,0,0,0,0,0,0,0,0,0,0,3";
// Legion 0: 110001 leads; legion 1: 110003 alone.
constexpr const char* kLegions =
    "110001,120001,120002,120003$0,0,0,0$0,0,0,0$0,0,0,0$0,0,0,0#0,0,0,0$110003,120003,120004,120005";

// Logs in a player with five generals and two filled legions, then drives the editor by taps. The
// helpers look up the window on top afresh at each call, so they follow the editor, the selector
// and the question dialog as these open and close.
class LegionTest : public DetailTest {
protected:
    void SetUp() override {
        DetailTest::SetUp();
        login("", kInventory, 100000, 40, {{LoginField::Generals, kGenerals}, {LoginField::Legions, kLegions}});
        // Registered under this fixture's address, which is also the key that TearDown removes it
        // by. The count lets a test tell one announcement from none or two.
        engine::NotificationCenter::getInstance()->addObserver(this, "SYSTEM_EDIT_BATTLE_ARRAY_SUCCESS",
                                                               [this](engine::Ref*) { ++savedNotes_; });
    }
    void TearDown() override {
        // The observer's lambda holds this fixture's pointer, so it has to go before the fixture
        // does; a later notification would otherwise write to a destroyed object.
        engine::NotificationCenter::getInstance()->removeAllObservers(this);
        DetailTest::TearDown();
    }

    CLayerLegion* openEditor() {
        // Noted before the editor is added, because afterwards the editor itself is the top
        // window. Tests compare against it to see that the editor has closed.
        hub_ = topWindow();
        auto* editor = dynamic_cast<CLayerLegion*>(WindowManager::Self()->addWindow(CLayerLegion::create, nullptr));
        pump(40);  // the opening fade
        return editor;
    }
    // Taps the middle of the node's box, where a player aims.
    void tapInside(engine::Node* node) {
        ASSERT_NE(node, nullptr);
        engine::Rect box = node->boundingBox();
        engine::Vec2 middle(box.getMidX(), box.getMidY());
        // A bounding box is given in the parent's coordinates, so it is the parent, not the node,
        // that converts the middle to world space for the dispatcher.
        engine::Director::getInstance()->getTouchDispatcher()->tap(node->getParent()->convertToWorldSpace(middle));
        pump(1);
    }
    LegionGeneralCell* position(CLayerLegion* editor, int i) {
        return dynamic_cast<LegionGeneralCell*>(engine::findByName(editor, "position" + std::to_string(i)));
    }
    LegionGeneralCell* candidate(int general) {
        // Searches from the top window, so it finds a general's cell only while the selector is on
        // top; position() searches the editor it is given instead.
        return dynamic_cast<LegionGeneralCell*>(engine::findByName(topWindow(), "general" + std::to_string(general)));
    }
    // The cast doubles as a check of which window is on top: another kind of window gives null.
    // The same holds for question(), and tests compare both with null.
    CLayerGeneralSelector* selector() { return dynamic_cast<CLayerGeneralSelector*>(topWindow()); }
    CLayerConfirmationDialog* question() { return dynamic_cast<CLayerConfirmationDialog*>(topWindow()); }
    void answer(int tag) {
        ASSERT_NE(question(), nullptr);
        tapNode(engine::findByName(question(), "box")->getChildByTag(tag));
    }
    void tapButton(engine::Node* root, const std::string& name) { tapNode(engine::findByName(root, name)); }
    // Opens the selector from an empty position and picks the general by his change button.
    void place(CLayerLegion* editor, int at, int general) {
        // The "empty" node is what is tapped here, so the position must hold no general. An
        // occupied position is opened by the change button of its cell, as the selector's refusal
        // test does.
        tapInside(engine::findByName(position(editor, at), "empty"));
        ASSERT_NE(selector(), nullptr);
        tapInside(engine::findByName(candidate(general), "buttonPressed"));
    }
    std::vector<int> listed() {
        std::vector<int> ids = selector()->getList()->getIds();
        return ids;
    }
    // The client's working copy of the focused legion: five positions joined by '$', each a
    // general and three troops, with "0,0,0,0" for an empty one. Unsaved changes show here, while
    // getConfig() gives the stored legion.
    std::string room() { return CFormationConfig::Self()->getFocusFormationRoom().getFormationRoomInfo(); }
    std::string legionOnServer(size_t i) {
        std::vector<std::string> legions;
        std::string all = serverProfile("legions"), piece;
        // The '#' added at the end flushes the last legion, which has no separator after it: "A#B"
        // becomes "A#B#" and yields A and B. An index past the last legion gives an empty string.
        for (char c : all + "#") {
            if (c == '#') {
                legions.push_back(piece);
                piece.clear();
            } else {
                piece += c;
            }
        }
        return i < legions.size() ? legions[i] : "";
    }
    int label(engine::LabelBMFont* l) { return std::stoi(l->getString()); }

    int savedNotes_ = 0;
    engine::Layer* hub_ = nullptr;  // the window below the editor
};

TEST_F(LegionTest, AGeneralSwappedInByTapsIsSavedAndTheServerKeepsTheSameLegion) {
    CLayerLegion* editor = openEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(position(editor, 0)->getGeneralId(), 110001);
    for (int i = 1; i < 5; ++i) EXPECT_FALSE(position(editor, i)->isShowingGeneral()) << i;
    // Read before the change, since the same labels are rewritten when the general is placed; the
    // later comparisons need the old totals as plain numbers.
    const int power = label(editor->getPowerLabel()), troops = label(editor->getTroopsLabel()),
              defence = label(editor->getDefenceLabel());

    place(editor, 1, 110004);
    EXPECT_EQ(topWindow(), editor) << "the selector closed";
    EXPECT_EQ(position(editor, 1)->getGeneralId(), 110004);
    // He brings his three following troops.
    EXPECT_EQ(room(), "110001,120001,120002,120003$110004,120004,120005,120006$0,0,0,0$0,0,0,0$0,0,0,0");
    EXPECT_TRUE(editor->isChange());
    EXPECT_GT(label(editor->getPowerLabel()), power);
    EXPECT_GT(label(editor->getTroopsLabel()), troops);
    EXPECT_GT(label(editor->getDefenceLabel()), defence);
    // Builds a second room from the text of the first, so the label is checked against a power
    // computed from scratch and not against a running total.
    EXPECT_EQ(label(editor->getPowerLabel()), CFormationRoom(room()).getPower());
    // The totals pulse and come back to their own sizes.
    EXPECT_EQ(editor->getTroopsLabel()->numberOfRunningActions(), 1u);
    // Long enough for the pulse to run out. The sizes are checked only afterwards, and they
    // differ: the power label rests at 1, the troops label at 0.75.
    pumpFor(0.5f);
    EXPECT_FLOAT_EQ(editor->getPowerLabel()->getScale(), 1.f);
    EXPECT_FLOAT_EQ(editor->getTroopsLabel()->getScale(), 0.75f);

    // Back with changes asks; OK saves the five generals and closes once answered.
    tapButton(editor, "back");
    EXPECT_NE(question(), nullptr);
    // Tapped without a frame after it: on a quick machine the answer closes (and frees)
    // the editor within the next frame.
    ASSERT_NE(question(), nullptr);
    ASSERT_TRUE(
        testsupport::tapNode(engine::findByName(question(), "box")->getChildByTag(CLayerConfirmationDialog::kTagOk)));
    EXPECT_FALSE(editor->isReady());
    ASSERT_TRUE(waitForRequests("User/EditBattleArray", 1));
    pump(2);
    auto request = server_.requestsTo("User/EditBattleArray").at(0);
    EXPECT_EQ(request.params.at("id"), "0");
    // Only the five generals travel in this parameter, with 0 for an empty position and no troops.
    // The later comparison of the server's full record with room() therefore also shows that both
    // sides arrive at the same troops.
    EXPECT_EQ(request.params.at("info"), "110001$110004$0$0$0");
    EXPECT_EQ(topWindow(), hub_) << "the editor closed after the answer";
    EXPECT_EQ(savedNotes_, 1);
    EXPECT_EQ(CFormationConfig::Self()->getConfig(0), room());
    EXPECT_FALSE(CFormationConfig::Self()->isChange());
    EXPECT_EQ(legionOnServer(0), room()) << "the server's record matches";
    EXPECT_EQ(CommonUtils::getTouchBlockCount(), 0);
    for (const std::string& line : log_.lines())
        EXPECT_TRUE(line.find("missing") == std::string::npos && line.find("not found") == std::string::npos) << line;
}

TEST_F(LegionTest, WhileASaveIsOutstandingTabsAndBackDoNothing) {
    CLayerLegion* editor = openEditor();
    place(editor, 2, 110002);
    // The save's answer is held back until the test lets it go.
    devserver::ScriptedReply held{"1#"};
    held.hang = true;
    server_.queueReply("User/EditBattleArray", held);
    editor->save();
    EXPECT_FALSE(editor->isReady());
    // The taps must fall while the save is outstanding, so the test first waits until the server
    // really holds the reply.
    ASSERT_TRUE(testsupport::pumpUntil([&] { return server_.heldReplies() == 1; }));
    tapButton(editor, "tab1");
    tapButton(editor, "back");
    EXPECT_EQ(topWindow(), editor);
    EXPECT_EQ(question(), nullptr);
    server_.releaseHeldReplies();
    ASSERT_TRUE(testsupport::pumpUntil([&] { return editor->isReady(); }));
    EXPECT_TRUE(editor->isReady());
    // Counted after the held reply has been released, so this also rules out a tab tap that was
    // merely put off until the save ended.
    EXPECT_EQ(server_.requestsTo("User/ChangeBattleArray").size(), 0u);
    EXPECT_EQ(topWindow(), editor) << "a save that did not come from the back button leaves the editor open";
}

TEST_F(LegionTest, ARefusedSaveKeepsTheChangesAndLetsThePlayerLeave) {
    CLayerLegion* editor = openEditor();
    place(editor, 1, 110002);
    // The server no longer holds the general: it refuses the legion.
    setServerProfile({{"inventory", "110001,1,50"}});
    tapButton(editor, "back");
    answer(CLayerConfirmationDialog::kTagOk);
    ASSERT_TRUE(waitForRequests("User/EditBattleArray", 1));
    pump(2);
    EXPECT_EQ(topWindow(), editor);
    EXPECT_TRUE(editor->isReady());
    EXPECT_TRUE(editor->isChange());
    EXPECT_EQ(savedNotes_, 0);
    EXPECT_EQ(legionOnServer(0), "110001,120001,120002,120003$0,0,0,0$0,0,0,0$0,0,0,0$0,0,0,0");
    EXPECT_EQ(CommonUtils::getTouchBlockCount(), 0);
    // Back again asks again; Cancel discards and closes.
    tapButton(editor, "back");
    answer(CLayerConfirmationDialog::kTagCancel);
    EXPECT_EQ(topWindow(), hub_);
    EXPECT_EQ(CFormationConfig::Self()->getConfig(0), "110001,120001,120002,120003$0,0,0,0$0,0,0,0$0,0,0,0$0,0,0,0");
}

TEST_F(LegionTest, SwitchingLegionsAsksFirstWhenTheLegionChanged) {
    CLayerLegion* editor = openEditor();
    auto* caption = engine::findByName(editor, "activeCaption");
    const float firstY = caption->getPositionY();

    // The tab of the legion shown still asks the server, and the copy is rebuilt.
    tapButton(editor, "tab0");
    ASSERT_TRUE(waitForRequests("User/ChangeBattleArray", 1));
    pump(2);
    EXPECT_EQ(editor->getFocusIndex(), 0);

    place(editor, 1, 110002);
    tapButton(editor, "tab1");
    EXPECT_NE(question(), nullptr) << "changes: the question, no switch";
    // Still the single request from tapping tab 0 above; the tap on tab 1 has added none.
    EXPECT_EQ(server_.requestsTo("User/ChangeBattleArray").size(), 1u);
    answer(CLayerConfirmationDialog::kTagCancel);
    EXPECT_EQ(editor->getFocusIndex(), 0) << "the tab must be tapped again";
    EXPECT_FALSE(editor->isChange());
    EXPECT_EQ(position(editor, 1)->getGeneralId(), 0);

    tapButton(editor, "tab1");
    ASSERT_TRUE(waitForRequests("User/ChangeBattleArray", 2));
    pump(2);
    EXPECT_EQ(server_.requestsTo("User/ChangeBattleArray").at(1).params.at("id"), "1");
    EXPECT_EQ(editor->getFocusIndex(), 1);
    EXPECT_EQ(serverProfile("focusLegion"), "1");
    EXPECT_EQ(position(editor, 1)->getGeneralId(), 110003);
    EXPECT_EQ(position(editor, 0)->getGeneralId(), 0);
    // Looked up again because the editor's contents were rebuilt after the switch, so the earlier
    // pointer may no longer be the marker on screen.
    caption = engine::findByName(editor, "activeCaption");
    // Tab positions are measured downwards from the top while a node's y grows upwards, hence
    // first minus present. From tab 0 to tab 1 the marker drops 362.5 - 198 = 164.5.
    EXPECT_FLOAT_EQ(firstY - caption->getPositionY(), CLayerLegion::kTabY[1] - CLayerLegion::kTabY[0]);

    // Saving from the switch question keeps the editor open, on the same legion.
    place(editor, 0, 110005);
    tapButton(editor, "tab2");
    answer(CLayerConfirmationDialog::kTagOk);
    ASSERT_TRUE(waitForRequests("User/EditBattleArray", 1));
    pump(2);
    EXPECT_EQ(topWindow(), editor);
    EXPECT_EQ(editor->getFocusIndex(), 1);
    EXPECT_EQ(legionOnServer(1), "110005,120005,120006,120007$110003,120003,120004,120005$0,0,0,0$0,0,0,0$0,0,0,0");
    // Saving does not go on to the switch that raised the question: the count stays at the two
    // earlier requests, and tab 2 must be tapped again.
    EXPECT_EQ(server_.requestsTo("User/ChangeBattleArray").size(), 2u);
}

TEST_F(LegionTest, AChosenGeneralBringsHisFollowingTroopsAndBadChoicesChangeNothing) {
    // A payload is "position#general" with positions 0 to 4. So 5 and -1 are out of range, and
    // "110002" has no separator; each leaves the room as it was. In the valid case 110002 brings
    // 120002, 120003 and 120004.
    const struct {
        const char* payload;
        const char* room;
    } cases[] = {
        {"2#110002", "110001,120001,120002,120003$0,0,0,0$110002,120002,120003,120004$0,0,0,0$0,0,0,0"},
        // A general the table lacks keeps no troops.
        {"2#999999", "110001,120001,120002,120003$0,0,0,0$999999,0,0,0$0,0,0,0$0,0,0,0"},
        {"5#110002", "110001,120001,120002,120003$0,0,0,0$0,0,0,0$0,0,0,0$0,0,0,0"},
        {"-1#110002", "110001,120001,120002,120003$0,0,0,0$0,0,0,0$0,0,0,0$0,0,0,0"},
        {"110002", "110001,120001,120002,120003$0,0,0,0$0,0,0,0$0,0,0,0$0,0,0,0"},
    };
    CLayerLegion* editor = openEditor();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.payload);
        Notification(GAME_EVENT_LEGION_GENERAL_PICKED, c.payload);
        EXPECT_EQ(room(), c.room);
        // Puts the working copy back to the stored legion, so each case starts from 110001 alone.
        editor->unSave();
    }
}

TEST_F(LegionTest, TheMarkerStandsOnTheFocusedLegionsTab) {
    // Focus index, then the tab's y from the top of the screen.
    const std::pair<int, float> cases[] = {{0, 198.f}, {1, 362.5f}, {2, 527.f}, {3, 198.f}, {4, 198.f}};
    for (const auto& [focus, y] : cases) {
        SCOPED_TRACE(focus);
        // Set before the editor opens, because the test reads where the marker stands on opening.
        // The expected y is 320 minus the distance from the top, so index 2 gives 320 - 527 =
        // -207.
        CFormationConfig::Self()->setFocusFormationRoom(focus);
        CLayerLegion* editor = openEditor();
        EXPECT_FLOAT_EQ(engine::findByName(editor, "activeCaption")->getPositionY(), 320.f - y);
        tapButton(editor, "back");
        ASSERT_EQ(topWindow(), hub_);
    }
}

TEST_F(LegionTest, BackWithoutChangesClosesAtOnceAndForgetsTheScrollOffset) {
    // Any value but 0 would do; it makes the reset on closing visible.
    CFormationConfig::Self()->setLegionTableOffSet(35);
    CLayerLegion* editor = openEditor();
    tapButton(editor, "back");
    EXPECT_EQ(topWindow(), hub_);
    EXPECT_EQ(CFormationConfig::Self()->getLegionTableOffSet(), 0);
    EXPECT_EQ(server_.requestsTo("User/EditBattleArray").size(), 0u);
}

TEST_F(LegionTest, TheSelectorRefusesGeneralsStandingInTheLegion) {
    CLayerLegion* editor = openEditor();
    // The position's own general: the change button of his cell.
    tapInside(engine::findByName(position(editor, 0), "buttonPressed"));
    ASSERT_NE(selector(), nullptr);
    EXPECT_EQ(selector()->getPosition(), 0);
    LegionGeneralCell* own = candidate(110001);
    ASSERT_NE(own, nullptr);
    EXPECT_TRUE(own->isMarked());
    EXPECT_NE(engine::findByName(own, "selected"), nullptr);
    EXPECT_FALSE(candidate(110002)->isMarked());
    // Empties the list of toasts, so that the next reading holds only what the tap on the
    // general's own button brings up.
    takeToasts();
    tapInside(engine::findByName(own, "buttonPressed"));
    EXPECT_EQ(takeToasts(), std::vector<std::string>{tr("不能选择非空闲武将")});
    EXPECT_NE(selector(), nullptr) << "the selector stays";
    EXPECT_FALSE(editor->isChange());
    // The back button closes it without a choice.
    tapButton(selector(), "back");
    EXPECT_EQ(topWindow(), editor);
    EXPECT_FALSE(editor->isChange());
}

TEST_F(LegionTest, ACardOpensTheDetailWindowAndItsClosingRebuildsTheList) {
    openEditor();
    tapInside(engine::findByName(position(dynamic_cast<CLayerLegion*>(topWindow()), 1), "empty"));
    selector()->troopFilterChanged(1);
    ASSERT_EQ(listed(), (std::vector<int>{110005, 110001}));
    // Held, so that a new list cannot take its address.
    engine::RefPtr<CLayerLegionGeneralList> before = selector()->getList();
    // The card and the change button are separate targets in one cell: the card opens the
    // general's details, the button picks him.
    tapInside(engine::findByName(candidate(110005), "cardFrame"));
    auto* detail = dynamic_cast<CLayerTrainSecPage*>(topWindow());
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->getGeneralId(), 110005);
    detail->close();
    ASSERT_NE(selector(), nullptr);
    EXPECT_NE(selector()->getList(), before.get()) << "rebuilt";
    EXPECT_EQ(listed(), (std::vector<int>{110005, 110001})) << "with the same filter";
}

struct OrderCase {
    const char* name;
    int troop, colour, sort;  // choices in the option windows
    std::vector<int> expected;
};

TEST_F(LegionTest, SelectorFiltersAndSortOrders) {
    const OrderCase cases[] = {
        // Equal times (110003, 110004) keep inventory order.
        {"all by time", 0, 0, 0, {110005, 110002, 110003, 110004, 110001}},
        {"all by rarity", 0, 0, 1, {110004, 110005, 110002, 110003, 110001}},
        // Equal levels keep the order the list had.
        {"all by level", 0, 0, 2, {110005, 110003, 110004, 110002, 110001}},
        {"all by fighting", 0, 0, 3, {110005, 110004, 110003, 110002, 110001}},
        {"spearmen", 1, 0, 0, {110005, 110001}},
        {"infantry", 2, 0, 0, {110002}},
        {"cavalry by level", 3, 0, 2, {110003}},
        {"special", 4, 0, 0, {110004}},
        // Colours of the held sample generals: 110002 hearts, 110003 diamonds,
        // 110004 clubs, 110001 and 110005 spades.
        {"hearts", 0, 1, 0, {110002}},
        {"diamonds", 0, 2, 0, {110003}},
        {"clubs", 0, 3, 0, {110004}},
        {"spades by rarity", 0, 4, 1, {110005, 110001}},
        {"spades among spearmen", 1, 4, 0, {110005, 110001}},
        {"hearts among cavalry", 3, 1, 0, {}},
    };
    // With both filters at 0, which let every listed general through, an unknown id is still
    // turned away.
    EXPECT_FALSE(generallist::passesFilter(999999, 0, 0)) << "a general the table lacks";
    CLayerLegion* editor = openEditor();
    for (const OrderCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new selector is opened for each case, and choices do not outlive the window: "hearts",
        // with no troop choice, follows "special" and still finds 110002.
        tapInside(engine::findByName(position(editor, 3), "empty"));
        ASSERT_NE(selector(), nullptr);
        if (c.troop) selector()->troopFilterChanged(c.troop);
        if (c.colour) selector()->colourFilterChanged(c.colour);
        // Sorting works on the order already there. By time the list is 110005, 110002, 110003,
        // 110004, 110001; by level (30, 5, 20, 20, 1) it becomes 110005, 110003, 110004, 110002,
        // 110001, with the two level 20 generals unswapped.
        if (c.sort) selector()->sortChanged(c.sort);
        EXPECT_EQ(listed(), c.expected);
        selector()->close();
        ASSERT_EQ(topWindow(), editor);
    }
}

TEST_F(LegionTest, TheOptionWindowsSetTheFilterTheSortAndTheirCaptions) {
    CLayerLegion* editor = openEditor();
    tapInside(engine::findByName(position(editor, 1), "empty"));
    CLayerGeneralSelector* s = selector();
    ASSERT_NE(s, nullptr);
    const struct {
        const char* button;
        int option;
        const char* caption;
        const char* frame;
    } steps[] = {
        {"troopFilter", 2, "troopCaption", "jun_tuan_xi_bu_bing_zi.png"},
        {"colourFilter", 0, "colourCaption", "jun_tuan_xi_quan_hua_se_zi.png"},
        {"sort", 3, "sortCaption", "jun_tuan_xi_zhan_li_zi.png"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.button);
        tapButton(s, step.button);
        auto* options = dynamic_cast<CLayerFilter*>(topWindow());
        ASSERT_NE(options, nullptr);
        // A button's place in the array is the option's number, the same number that the direct
        // calls such as troopFilterChanged() take.
        tapNode(dynamic_cast<engine::Node*>(options->getButtons()->objectAtIndex(step.option)));
        EXPECT_EQ(topWindow(), s) << "the option window closed";
        auto* caption = dynamic_cast<engine::Sprite*>(engine::findByName(s, step.caption));
        EXPECT_TRUE(caption->isFrameDisplayed(engine::SpriteFrameCache::getInstance()->spriteFrameByName(step.frame)));
    }
    // The filter keeps a value of its own, not the option's number: option 2 is held as 12, while
    // colour option 0 stays 0.
    EXPECT_EQ(s->getTroopFilter(), 12);
    EXPECT_EQ(s->getColourFilter(), 0);
    EXPECT_EQ(s->getSortKey(), generallist::kSortByFighting);
    EXPECT_EQ(listed(), std::vector<int>{110002});
}

}  // namespace
}  // namespace gendevtest
