// Expeditions end to end against the local server, by taps, the window
// opened as the hub opens it (the state fetched first, then
// ExpeditionView::create through the window manager): a general is chosen
// with the slot's nation first and sent, the server's clock passes the end,
// the slot turns claimable within a frame with the tab's dot, the claim
// shows the reward view and books on both sides, a running expedition is
// cancelled after two confirmations, a free and then a paid refresh; a next
// login gives back what the client holds.
#include <gtest/gtest.h>

#include "ActivityFixture.h"
#include "activities/ExpeditionPopups.h"
#include "activities/ExpeditionView.h"
#include "data/CPeople.h"
#include "data/GameData.h"
#include "model/Backpack.h"
#include "model/CExpeditionConfig.h"
#include "model/DB_User.h"
#include "shell/BaseDialog.h"
#include "shell/WindowManager.h"
#include "support/PumpUntil.h"

namespace activitytest {
namespace {

class ExpeditionEndToEnd : public ActivityTest {
protected:
    ExpeditionView* open() {
        bool fetched = false;
        CExpeditionConfig::Self()->getExpeditionInfo([&](bool ok) { fetched = ok; });
        EXPECT_TRUE(testsupport::pumpUntil([&] { return fetched; }));
        auto* view = dynamic_cast<ExpeditionView*>(WindowManager::Self()->addWindow(ExpeditionView::create));
        pump(2);
        return view;
    }
    ExpeditionViewCell* cell(ExpeditionView* view, int index) {
        return dynamic_cast<ExpeditionViewCell*>(view->getPage()->getTable()->cellAtIndex(index));
    }
    // The client's rows as the server writes them: "id,general,end" per slot.
    static std::string clientRows() {
        std::string out;
        for (int r = 0; r < 4; ++r) {
            for (const auto& s : CExpeditionConfig::Self()->getExpeditionItemPage(r))
                out += std::to_string(s.expeditionId) + "," + std::to_string(s.generalId) + "," +
                       std::to_string(s.endTime) + ";";
            out += "|";
        }
        return out;
    }
    std::string serverRows() {
        std::string out;
        expedition::Rows rows = expedition::parseState(serverProfile("expedition"));
        for (const auto& row : rows) {
            for (const auto& s : row)
                out += std::to_string(s.expeditionId) + "," + std::to_string(s.generalId) + "," +
                       std::to_string(s.endTime) + ";";
            out += "|";
        }
        return out;
    }
    // Confirms the question dialog on top of the scene.
    void confirm() {
        pumpFor(0.3f);
        tap(path("BaseDialog/ok"));
        pumpFor(0.5f);
    }
};

TEST_F(ExpeditionEndToEnd, SendClaimCancelAndRefresh) {
    login();
    EXPECT_EQ(CExpeditionConfig::Self()->getMaxGenPos(), 3) << "VIP 4 sends one general more than two";
    ExpeditionView* view = open();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->getPage()->getSlots().size(), 6u) << "three offers, then the slots of levels 15, 18 and 22";
    EXPECT_EQ(cell(view, 3)->getState(), expedition::SlotState::Locked);
    EXPECT_EQ(static_cast<engine::LabelBMFont*>(find(cell(view, 3), "openLevel"))->getString(), "15");

    // Choose a general: the slot's nation first.
    const _expeditionBattleInfo slot = view->getPage()->getSlots()[0];
    tap(find(cell(view, 0), "choose"));
    auto* chooser = dynamic_cast<ExpeditionGeneralSelectView*>(path("ExpeditionGeneralSelectView"));
    ASSERT_NE(chooser, nullptr);
    ASSERT_EQ(chooser->getShown().size(), 3u);
    auto nationOf = [](int g) { return static_cast<int>(GameData::GeneralData()->getElementByID(g)->getNation()); };
    bool othersBegan = false;
    for (int g : chooser->getShown()) {
        if (nationOf(g) != slot.nation) othersBegan = true;
        EXPECT_FALSE(othersBegan && nationOf(g) == slot.nation) << "the slot's nation comes first";
    }
    const int general = chooser->getShown().back();
    tap(find(find(chooser, "general" + std::to_string(general)), "touch"));
    EXPECT_EQ(chooser->getChosen(), general);
    tap(find(chooser, "start"));
    ASSERT_TRUE(waitFor("user/expedition", 1));
    EXPECT_EQ(sentTo("user/expedition")[0],
              (std::map<std::string, std::string>{{"type", "0"},
                                                  {"index", "0"},
                                                  {"id", std::to_string(slot.expeditionId)},
                                                  {"general", std::to_string(general)}}));
    pump(1);
    ASSERT_EQ(cell(view, 0)->getState(), expedition::SlotState::Running);
    EXPECT_FALSE(find(view, "dot0")->isVisible());
    EXPECT_EQ(CExpeditionConfig::Self()->idleCount(), 2);

    // The hour passes on both clocks: within a frame the slot is claimable.
    advance(3600);
    pump(2);
    ASSERT_EQ(cell(view, 0)->getState(), expedition::SlotState::Finished);
    EXPECT_NE(find(cell(view, 0), "claim"), nullptr);
    EXPECT_TRUE(find(view, "dot0")->isVisible());

    const long long money = DB_User::GetData()->getMoney();
    tap(find(cell(view, 0), "claim"));
    ASSERT_TRUE(waitFor("user/end_expedition", 1));
    pump(2);
    auto* reward = dynamic_cast<ExpeditionRewardView*>(path("ExpeditionRewardView"));
    ASSERT_NE(reward, nullptr);
    const bool bonus = reward->getMedal() == 4;
    EXPECT_EQ(DB_User::GetData()->getMoney(), money + (bonus ? slot.rewards[0].bonusCount : slot.rewards[0].count));
    EXPECT_EQ(serverProfile("money"), std::to_string(DB_User::GetData()->getMoney()));
    tap(find(reward, "confirm"));
    EXPECT_EQ(path("ExpeditionRewardView"), nullptr);
    EXPECT_EQ(cell(view, 0)->getState(), expedition::SlotState::Idle) << "a new offer in its place";
    EXPECT_FALSE(find(view, "dot0")->isVisible());

    // Send again and cancel: two questions, then the request.
    tap(find(cell(view, 1), "choose"));
    chooser = dynamic_cast<ExpeditionGeneralSelectView*>(path("ExpeditionGeneralSelectView"));
    ASSERT_NE(chooser, nullptr);
    tap(find(find(chooser, "general" + std::to_string(chooser->getShown().front())), "touch"));
    tap(find(chooser, "start"));
    ASSERT_TRUE(waitFor("user/expedition", 2));
    pump(1);
    ASSERT_EQ(cell(view, 1)->getState(), expedition::SlotState::Running);
    tap(find(cell(view, 1), "cancel"));
    confirm();
    EXPECT_TRUE(server_.requestsTo("user/cancel_expedition").empty()) << "one confirmation is not enough";
    confirm();
    ASSERT_TRUE(waitFor("user/cancel_expedition", 1));
    pump(1);
    EXPECT_EQ(cell(view, 1)->getState(), expedition::SlotState::Idle);

    // VIP 4 refreshes once for free; the next one costs the configured gems.
    tap(find(view, "refresh"));
    ASSERT_TRUE(waitFor("user/resetexpedition", 1));
    EXPECT_EQ(sentTo("user/resetexpedition")[0].at("buy"), "0");
    EXPECT_EQ(CExpeditionConfig::Self()->getcurFreeResetCount(), 0);
    tap(find(view, "refresh"));
    confirm();
    ASSERT_TRUE(waitFor("user/resetexpedition", 2));
    EXPECT_EQ(sentTo("user/resetexpedition")[1].at("buy"), "1");
    EXPECT_EQ(DB_User::GetData()->getRMB(), 50);
    EXPECT_EQ(serverProfile("gems"), "50");

    // A next login gives back what the client holds.
    const std::string rows = clientRows();
    EXPECT_EQ(rows, serverRows());
    WindowManager::Self()->goBack();
    login();
    EXPECT_EQ(clientRows(), rows);
    EXPECT_EQ(CExpeditionConfig::Self()->getcurFreeResetCount(), 0);
}

TEST_F(ExpeditionEndToEnd, AFullCapacityToastsAndOpensNothing) {
    login();
    ExpeditionView* view = open();
    ASSERT_NE(view, nullptr);
    // Three generals away on the other rows fill the dispatch limit.
    for (int row = 1; row <= 3; ++row) {
        const auto& page = CExpeditionConfig::Self()->getExpeditionItemPage(row);
        ASSERT_FALSE(page.empty());
        bool done = false;
        const int generals[] = {110001, 110002, 110005};
        CExpeditionConfig::Self()->startExpedition(row, 0, generals[row - 1], [&] { done = true; });
        ASSERT_TRUE(testsupport::pumpUntil([&] { return done; }));
    }
    EXPECT_EQ(CExpeditionConfig::Self()->idleCount(), 0);
    takeToasts();
    tap(find(cell(view, 0), "choose"));
    EXPECT_EQ(takeToasts(), std::vector<std::string>{"位置已满"});
    EXPECT_EQ(path("ExpeditionGeneralSelectView"), nullptr);
}

TEST_F(ExpeditionEndToEnd, AStartWithoutAPickIsRefusedWithTheDataError) {
    login();
    ExpeditionView* view = open();
    ASSERT_NE(view, nullptr);
    tap(find(cell(view, 0), "choose"));
    auto* chooser = path("ExpeditionGeneralSelectView");
    ASSERT_NE(chooser, nullptr);
    takeToasts();
    tap(find(chooser, "start"));
    ASSERT_TRUE(waitFor("user/expedition", 1));
    EXPECT_EQ(sentTo("user/expedition")[0].at("general"), "0");
    EXPECT_EQ(takeToasts(), std::vector<std::string>{"数据错误"});
    EXPECT_EQ(cell(view, 0)->getState(), expedition::SlotState::Idle);
    pumpFor(1.f);
    EXPECT_EQ(server_.requestsTo("user/expedition").size(), 1u) << "a refusal is not sent again";
}

TEST_F(ExpeditionEndToEnd, ALoginWithoutExpeditionsEmptiesTheRows) {
    // Another account's slots must not stay: the model lives across logins.
    CExpeditionConfig::Self()->initWithInfo("1$0$1$10,1,2$20,3,4$110001$99");
    setProfile("expedition", "");
    login();
    for (int r = 0; r < 4; ++r) EXPECT_TRUE(CExpeditionConfig::Self()->getExpeditionItemPage(r).empty());
    EXPECT_EQ(CExpeditionConfig::Self()->idleCount(), 3);
}

}  // namespace
}  // namespace activitytest
