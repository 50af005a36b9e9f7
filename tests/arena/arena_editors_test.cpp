// The arena team editors against the local game server: picking and removing
// on the focused team with the positions redrawn, the refusals of a full team
// and of the cost, the automatic arrangement, the defence save with the
// server's check, back restoring the team, the hold that shows the
// information box, and the attack editor's confirm with no battles left.
#include <gtest/gtest.h>

#include "ArenaFixture.h"
#include "arena/PVPFormationView.h"
#include "model/DB_User.h"
#include "model/PVPManager.h"
#include "shell/WindowManager.h"
#include "support/CaseNames.h"
#include "support/PumpUntil.h"
#include "widgets/FloatingWindows.h"

namespace {

class ArenaEditorTest : public ArenaTest {
protected:
    // Returns null when the login fails or the top window is no formation editor, so callers
    // assert on it before tapping. The default cost of 100 leaves room for all five skills, which
    // cost 58 together.
    PVPFormationView* openDefence(int cost = 100) {
        if (!enterGame(arenaPlayer(cost))) return nullptr;
        WindowManager::Self()->addWindow(PVPFormationDefView::create);
        pump(2);
        return dynamic_cast<PVPFormationView*>(topWindow());
    }
    PvPTeam* defence() { return PVPManager::Self()->getPVPFormation()->getPvPTeam(PVPFormationType_Defence); }
    PvPTeam* attack() { return PVPManager::Self()->getPVPFormation()->getPvPTeam(PVPFormationType_Attack); }
    // Joins the positions in order. chackGeneralEmpty returns the general's id, or 0 for an empty
    // position, so a gap shows as "0" at its own place.
    std::string generalsOf(PvPTeam* t) {
        std::string out;
        for (int i = 0; i < PvPTeam::kPositions; ++i) out += (i ? "," : "") + std::to_string(t->chackGeneralEmpty(i));
        return out;
    }
    // Taps a list cell (the list of the tab that shows it).
    bool pick(int id) { return tap("item" + std::to_string(id)); }
};

// Follows one team through all its states, so each step depends on the team the step before left
// behind.
TEST_F(ArenaEditorTest, PickingRemovingAndTheRefusals) {
    PVPFormationView* view = openDefence(30);
    ASSERT_NE(view, nullptr);
    for (int id = 110001; id <= 110005; ++id) ASSERT_TRUE(pick(id)) << id;
    EXPECT_EQ(generalsOf(defence()), "110001,110002,110003,110004,110005");
    EXPECT_NE(engine::findByName(find("general2"), "avatar"), nullptr) << "a placed general is drawn";
    auto* cell = dynamic_cast<PVPFormationCell*>(find("item110003"));
    ASSERT_NE(cell, nullptr);
    EXPECT_TRUE(cell->isSelected());
    // The toasts so far are dropped because the next check compares the whole list, not just its
    // last entry.
    takeToasts();
    ASSERT_TRUE(pick(110006));
    EXPECT_EQ(takeToasts(), std::vector<std::string>{"上阵的武将数量已满"});
    EXPECT_EQ(generalsOf(defence()), "110001,110002,110003,110004,110005") << "a sixth general changes nothing";
    // Picking a placed general again takes it out.
    ASSERT_TRUE(pick(110003));
    // The gap stays at its position; the generals behind it do not move up.
    EXPECT_EQ(generalsOf(defence()), "110001,110002,0,110004,110005");
    EXPECT_FALSE(cell->isSelected());
    // A tapped position empties and shows the generals' tab.
    ASSERT_TRUE(tap("skillsTab"));
    EXPECT_EQ(view->getTab(), PVPFormationViewTab_PokerSkills);
    ASSERT_TRUE(tap("general0"));
    EXPECT_EQ(generalsOf(defence()), "0,110002,0,110004,110005");
    EXPECT_EQ(view->getTab(), PVPFormationViewTab_Generals);
    EXPECT_EQ(engine::findByName(find("general0"), "avatar"), nullptr);

    // Skills within the cost of 30: 20 fits, 15 more does not.
    ASSERT_TRUE(tap("skillsTab"));
    ASSERT_TRUE(pick(210101));
    EXPECT_EQ(view->getCostText(), "20/30");
    // The second skill would bring the cost to 20 + 15 = 35 of 30. It is refused and its position
    // stays empty, while 210104 still fits with 20 + 8 = 28.
    ASSERT_TRUE(pick(210102));
    EXPECT_EQ(takeToasts(), std::vector<std::string>{"牌型消耗不足"});
    EXPECT_EQ(defence()->chackPokerSkillEmpty(1), 0);
    ASSERT_TRUE(pick(210104));
    EXPECT_EQ(view->getCostText(), "28/30");
}

TEST_F(ArenaEditorTest, AutoRemoveAndSave) {
    PVPFormationView* view = openDefence();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(tap("auto"));
    EXPECT_TRUE(defence()->chackTeam());
    // All five skills are placed: 20 + 15 + 10 + 8 + 5 = 58.
    EXPECT_EQ(view->getCostText(), "58/100");
    // An emptied position is refused before any request.
    ASSERT_TRUE(tap("skill4"));
    takeToasts();
    ASSERT_TRUE(tap("confirm"));
    EXPECT_EQ(takeToasts(), std::vector<std::string>{"阵型未满"});
    EXPECT_EQ(requests("User/EditPvPDefTeam"), 0u);
    ASSERT_TRUE(tap("auto"));
    // Taken before the confirm, because this text must match both what is sent and what the server
    // stores.
    const std::string team = defence()->getTeamData();
    // The server's own refusal text is shown and the editor stays.
    server_.queueReply("User/EditPvPDefTeam", "0#阵容重复");
    ASSERT_TRUE(tap("confirm"));
    EXPECT_EQ(takeToasts(), std::vector<std::string>{"阵容重复"});
    EXPECT_EQ(topWindow(), view);
    ASSERT_TRUE(tap("confirm"));
    // Both confirms sent a team, so the last request is the one to compare.
    EXPECT_EQ(sentParams("User/EditPvPDefTeam", "team").back(), team);
    EXPECT_NE(topWindow(), view) << "a saved team closes the editor";
    EXPECT_EQ(serverProfile("arenaDefenceTeam"), team);
}

// Posts straight to the server, past the editor, whose own checks would stop an incomplete team
// before any request.
TEST_F(ArenaEditorTest, TheServerRefusesTeamsThatAreNotThePlayers) {
    ASSERT_TRUE(enterGame(arenaPlayer(100)));
    // The qualified name is needed: inside the lambda a plain post would mean the variable being
    // declared.
    auto post = [&](const std::string& team) { return ArenaTest::post("User/EditPvPDefTeam", {{"team", team}}); };
    // Five "general,skill" pairs joined by '#'. Each refused team below differs from this one in a
    // single point: a missing fifth pair, an empty skill, a general and then a skill the player
    // does not own, and general 110001 placed twice.
    const std::string good = "110001,210101#110002,210102#110003,210103#110004,210104#110005,210105";
    EXPECT_EQ(post("110001,210101#110002,210102#110003,210103#110004,210104"), "0#阵容需要五个位置");
    EXPECT_EQ(post("110001,210101#110002,210102#110003,210103#110004,210104#110005,0"), "0#阵容不完整");
    EXPECT_EQ(post("110001,210101#110002,210102#110003,210103#110004,210104#119999,210105"), "0#未拥有该武将");
    EXPECT_EQ(post("110001,210101#110002,210102#110003,210103#110004,210104#110005,120001"), "0#未拥有该牌型");
    EXPECT_EQ(post("110001,210101#110002,210102#110003,210103#110004,210104#110001,210105"), "0#阵容重复");
    EXPECT_EQ(serverProfile("arenaDefenceTeam"), "") << "no refused team is stored";
    EXPECT_EQ(post(good), "1#");
    EXPECT_EQ(serverProfile("arenaDefenceTeam"), good);
}

TEST_F(ArenaEditorTest, BackRestoresTheTeamAsOnEntry) {
    ASSERT_TRUE(enterGame(arenaPlayer(100)));
    // The team is set before the editor opens, since the state on entry is what back must bring
    // back.
    attack()->parseTeam("110001,210101#0,0#0,0#0,0#0,0");
    WindowManager::Self()->addWindow(PVPFormationATKView::create, engine::Integer::create(0));
    pump(2);
    ASSERT_NE(dynamic_cast<PVPFormationATKView*>(topWindow()), nullptr);
    ASSERT_TRUE(tap("auto"));
    // The automatic arrangement adds to the team and this tap empties the first position, so back
    // has to undo both an addition and a removal.
    ASSERT_TRUE(tap("general0"));
    ASSERT_TRUE(tap("back"));
    EXPECT_EQ(attack()->getTeamData(), "110001,210101#0,0#0,0#0,0#0,0");
    // Only the hub is left in the stack.
    EXPECT_EQ(windowCount(), 1u);
}

TEST_F(ArenaEditorTest, HoldShowsTheInformationAndADragCancels) {
    ASSERT_NE(openDefence(), nullptr);
    engine::Node* cell = find("item110002");
    ASSERT_NE(cell, nullptr);
    auto* touch = director()->getTouchDispatcher();
    const engine::Vec2 at = cell->convertToWorldSpace(engine::Vec2(50, 50));
    touch->touchBegan(1, at);
    // Slightly longer than the hold time, so that the box has opened before the release.
    pumpFor(0.35f);
    EXPECT_TRUE(GenFloatingWindow::getInstance()->isOpen()) << "a hold of 0.3 s shows the box";
    touch->touchEnded(1, at);
    pump(1);
    EXPECT_FALSE(GenFloatingWindow::getInstance()->isOpen());
    EXPECT_FALSE(defence()->chackGeneral(110002)) << "the release after a hold picks nothing";

    touch->touchBegan(2, at);
    touch->touchMoved(2, at + engine::Vec2(11, 0));
    // The touch rests past the hold time after moving 11 units, so a missing box is due to the
    // move and not to a short wait.
    pumpFor(0.4f);
    EXPECT_FALSE(GenFloatingWindow::getInstance()->isOpen()) << "a drag cancels the hold";
    touch->touchEnded(2, at + engine::Vec2(11, 0));
    pump(1);
    EXPECT_FALSE(defence()->chackGeneral(110002)) << "and the pick";

    // A plain tap at the same point does pick the general, which shows that the two touches before
    // failed because of the hold and the drag, not because of the place.
    touch->tap(at);
    pump(1);
    EXPECT_TRUE(defence()->chackGeneral(110002));
}

TEST_F(ArenaEditorTest, NoBattlesLeftOffersAPurchaseAtThePrice) {
    ASSERT_TRUE(enterGame(arenaPlayer(100)));
    // The counts are set in the client's model after the login, which would otherwise bring the
    // server's own.
    PVPManager::Self()->setBattleCount(0);
    // The price in the question depends on this count: with 2 it asks for 100.
    PVPManager::Self()->setBattleResetCount(2);
    WindowManager::Self()->addWindow(PVPFormationATKView::create, engine::Integer::create(0));
    pump(2);
    // A full team leaves the missing battles as the only reason not to fight.
    ASSERT_TRUE(tap("auto"));
    ASSERT_TRUE(tap("confirm"));
    EXPECT_EQ(requests("User/EditPvPTeam"), 0u) << "nothing is saved";
    auto* dialog = find("BaseDialog");
    ASSERT_NE(dialog, nullptr);
    auto* message = dynamic_cast<engine::LabelTTF*>(engine::findByName(dialog, "text"));
    if (message) {
        EXPECT_EQ(message->getString(), "是否花费100元宝购买1次挑战次数?");
    }
}

}  // namespace
