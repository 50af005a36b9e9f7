// Buying energy and elite-stage resets on a signed-in account of the local
// game server: what the player is shown for each state of limits, prices and
// gems, what pressing OK leads to, and what the server's answer books.
#include <gtest/gtest.h>

#include <fstream>

#include "FlowFixture.h"
#include "engine/network/Transfers.h"
#include "host/InputScript.h"
#include "hub/CLayerVipPage.h"
#include "model/DB_User.h"
#include "model/NewWeb.h"
#include "model/PushManager.h"
#include "model/PVEManager.h"
#include "shell/BaseDialog.h"
#include "shell/CLayerConfirmationDialog.h"
#include "shell/WindowManager.h"
#include "support/CaseNames.h"
#include "support/PumpUntil.h"
#include "widgets/UserInfoPanel.h"

namespace {

using Profile = std::map<std::string, std::string>;

struct PurchaseCase {
    const char* name;
    Profile login;   // the account's values when it logs in
    Profile server;  // changed on the server after the login
    // What the player sees, one line per screen, pressing OK on every dialog.
    std::vector<std::string> shown;
    std::string booked;  // the player's values afterwards
};

class PurchaseTest : public FlowTest, public ::testing::WithParamInterface<PurchaseCase> {
protected:
    static constexpr int kElite = 50101;

    void SetUp() override {
        FlowTest::SetUp();
        // No guide runs over the dialogs.
        std::ofstream(writableDir_ + "t_gameGuide.xml") << "<root/>";
        engine::FileUtils::getInstance()->purgeCachedEntries();
    }

    // Starts the purchase, then describes every screen it leads to, pressing
    // OK on each dialog, until none is left.
    std::vector<std::string> playThrough(const std::function<void()>& start) {
        std::vector<std::string> shown;
        start();
        for (int step = 0; step < 6; ++step) {
            settle();
            for (const auto& toast : takeToasts()) shown.push_back("toast: " + toast);
            WindowManager* windows = WindowManager::Self();
            if (auto* confirm = dynamic_cast<CLayerConfirmationDialog*>(windows->getPopLayer())) {
                auto* box = confirm->getChildByName("box");
                auto* title = dynamic_cast<engine::LabelTTF*>(box->getChildByName("title"));
                auto* message = dynamic_cast<engine::LabelTTF*>(box->getChildByName("message"));
                shown.push_back("confirm: " + title->getString() + " | " + message->getString());
                tapNode(box->getChildByTag(CLayerConfirmationDialog::kTagOk));
                continue;
            }
            auto questions = engine::findAllOfType<BaseDialog>(windows->getRunScene());
            if (!questions.empty()) {
                BaseDialog* q = questions.front();
                shown.push_back("question: " + q->getTitleLabel()->getString() + " | " +
                                q->getTextLabel()->getString());
                pumpFor(0.5f);  // the box has grown
                tapNode(q->getBox()->getChildByTag(BaseDialog::kTagOk));
                pumpFor(0.3f);  // OK's function runs after the shrink
                continue;
            }
            if (dynamic_cast<CLayerVipPage*>(windows->getPopLayer())) shown.push_back("VIP page");
            break;
        }
        EXPECT_TRUE(director()->getTouchDispatcher()->isDispatchEvents()) << "no outcome leaves touches locked";
        return shown;
    }
    std::string energyBooked() {
        DB_User* user = DB_User::GetData();
        return "energy " + std::to_string(user->getEnergy()) + ", gems " + std::to_string(user->getRMB()) +
               ", bought " + std::to_string(user->getEnergyRestoreCount());
    }
    std::string eliteBooked() {
        PVEManager* pve = PVEManager::Self();
        return "resets " + std::to_string(pve->getBattleBuyCount(kElite)) + ", runs " +
               std::to_string(pve->getBattleRunCount(kElite)) + "; server resets " + serverProfile("eliteBuys") +
               ", gems " + serverProfile("gems");
    }
    void startWith(const PurchaseCase& c) {
        ASSERT_TRUE(login(c.login));
        enterMainScene();
        setServerProfile(c.server);
        server_.clearRequests();
    }
};

// ---------------------------------------------------------------- energy

class EnergyPurchaseTest : public PurchaseTest {};

TEST_P(EnergyPurchaseTest, ShowsAndBooks) {
    const PurchaseCase& c = GetParam();
    startWith(c);
    EXPECT_EQ(playThrough([] { WindowManager::Self()->buyEnergy(); }), c.shown);
    EXPECT_EQ(energyBooked(), c.booked);
}

// Sample tables: "accountPowerLimit" 200, "buyPowerValue" 60; VIP n allows n + 1 purchases a day.
const PurchaseCase kEnergyCases[] = {
    {"EnergyAtTheAccountLimit",
     {{"energy", "200"}},
     {},
     {"toast: Your energy is already full."},
     "energy 200, gems 100, bought 0"},
    {"FirstPurchaseCosts50",
     {{"energy", "10"}, {"gems", "100"}},
     {},
     {"confirm: Buy Energy | Spend 50 gems on 60 energy?   (bought 0 times today)"},
     "energy 70, gems 50, bought 1"},
    {"SecondPurchaseCosts50Too",
     {{"energy", "10"}, {"energyBought", "1"}, {"vipLevel", "3"}, {"gems", "100"}},
     {},
     {"confirm: Buy Energy | Spend 50 gems on 60 energy?   (bought 1 times today)"},
     "energy 70, gems 50, bought 2"},
    {"ThirdPurchaseCosts100",
     {{"energy", "10"}, {"energyBought", "2"}, {"vipLevel", "3"}, {"gems", "500"}},
     {},
     {"confirm: Buy Energy | Spend 100 gems on 60 energy?   (bought 2 times today)"},
     "energy 70, gems 400, bought 3"},
    {"ThirteenthPurchaseCosts400",
     {{"energy", "10"}, {"energyBought", "12"}, {"vipLevel", "15"}, {"gems", "500"}},
     {},
     {"confirm: Buy Energy | Spend 400 gems on 60 energy?   (bought 12 times today)"},
     "energy 70, gems 100, bought 13"},
    {"AllowanceUsedBelowTheTopVip",
     {{"energy", "10"}, {"energyBought", "4"}, {"vipLevel", "3"}},
     {},
     {"question: Recharge | You have used up today's energy purchases. A higher VIP level gives more. Recharge now?",
      "VIP page"},
     "energy 10, gems 100, bought 4"},
    {"AllowanceUsedAtTheTopVip",
     {{"energy", "10"}, {"energyBought", "16"}, {"vipLevel", "15"}},
     {},
     {"toast: No more energy purchases today."},
     "energy 10, gems 100, bought 16"},
    {"ServerFindsTheEnergyFull",
     {{"energy", "60"}, {"maxEnergy", "60"}},
     {},
     {"confirm: Buy Energy | Spend 50 gems on 60 energy?   (bought 0 times today)",
      "toast: Your energy is already full."},
     "energy 60, gems 100, bought 0"},
    {"ServerAllowsNoMoreToday",
     {{"energy", "10"}, {"vipLevel", "3"}},
     {{"energyBuyLimit", "0"}},
     {"confirm: Buy Energy | Spend 50 gems on 60 energy?   (bought 0 times today)",
      "toast: You have reached today's purchase limit."},
     "energy 10, gems 100, bought 0"},
    {"ServerFindsTooFewGems",
     {{"energy", "10"}, {"gems", "100"}},
     {{"gems", "20"}},
     {"confirm: Buy Energy | Spend 50 gems on 60 energy?   (bought 0 times today)",
      "question: Recharge | Not enough gems. Recharge now?", "VIP page"},
     "energy 10, gems 100, bought 0"},
};

INSTANTIATE_TEST_SUITE_P(Cases, EnergyPurchaseTest, ::testing::ValuesIn(kEnergyCases),
                         testsupport::caseNames(&PurchaseCase::name));

TEST(EnergyPrices, FollowThePurchasesMadeToday) {
    const int expected[] = {50, 50, 100, 100, 100, 100, 200, 200, 200, 300, 300, 300, 400, 400, 400};
    for (int bought = 0; bought < 15; ++bought)
        EXPECT_EQ(WindowManager::energyPrice(bought), expected[bought]) << bought;
    EXPECT_EQ(WindowManager::energyPrice(-1), 50);
}

TEST_F(PurchaseTest, TheEnergyPurchaseIsSentAgainAfterAFailure) {
    ASSERT_TRUE(login({{"energy", "10"}}));
    enterMainScene();
    server_.clearRequests();
    server_.queueReply("User/BuyEn", devserver::ScriptedReply{"", 500});
    WindowManager::Self()->buyEnergyConfirmation();
    ASSERT_TRUE(waitForRequests("User/BuyEn", 2));
    EXPECT_EQ(energyBooked(), "energy 70, gems 50, bought 1");
    EXPECT_TRUE(takeToasts().empty()) << "no dialog for a failure";
}

// A poll the server answered before it booked a purchase, but whose answer
// arrives after the purchase's: the energy it carries is older than the
// purchase's and must not undo it. The server reads the poll, then holds its
// answer; the purchase is booked and answered; then the poll's answer goes.
TEST_F(PurchaseTest, APollAnsweredBeforeThePurchaseDoesNotUndoIt) {
    ASSERT_TRUE(login({{"energy", "10"}, {"gems", "100"}}));
    enterMainScene();
    std::vector<std::string> heard;
    PushManager::getInstance()->addObserver(
        "4", [&heard](PushObserverInfo&, const std::string& value) { heard.push_back(value); }, true);
    devserver::ScriptedReply held;
    held.hang = true;
    held.run = true;
    // The hub's own poll answered first: the held poll is this one, and
    // none is asked for behind it.
    ASSERT_TRUE(testsupport::pumpUntil([] { return engine::transfersInFlight() == 0; }, 12.0, 0.f));
    server_.queueReply("user/push", held);
    PushManager::getInstance()->requestPush(0.f);
    ASSERT_TRUE(testsupport::waitUntil([&] { return server_.heldReplies() == 1; }));

    // No game time passes while the answers come in: no later poll goes out.
    WindowManager::Self()->buyEnergyConfirmation();
    ASSERT_TRUE(testsupport::pumpUntil([] { return NewWeb::getInstance()->pendingCount() == 0; }, 12.0, 0.f));
    EXPECT_EQ(energyBooked(), "energy 70, gems 50, bought 1");

    server_.releaseHeldReplies();
    ASSERT_TRUE(testsupport::pumpUntil([&] { return !heard.empty(); }, 12.0, 0.f));
    EXPECT_EQ(heard, std::vector<std::string>{"10"}) << "the poll read the energy before the purchase";
    EXPECT_EQ(energyBooked(), "energy 70, gems 50, bought 1");

    // A poll sent after the purchase sets the energy again. A poll asked for
    // while another was out goes after its answer, so the one that reads 75
    // is sent once no poll is out.
    setServerProfile({{"energy", "75"}});
    ASSERT_TRUE(testsupport::pumpUntil([] { return engine::transfersInFlight() == 0; }, 12.0, 0.f));
    PushManager::getInstance()->requestPush(0.f);
    ASSERT_TRUE(testsupport::pumpUntil([&] { return heard.back() == "75"; }, 12.0, 0.f));
    EXPECT_EQ(DB_User::GetData()->getEnergy(), 75);
}

// A purchase as a script gives it, by the names of what it presses: the
// energy counter's plus on the hub, then OK on the question; the server books
// the energy.
TEST_F(PurchaseTest, AScriptedEnergyPurchaseConfirmsTheQuestion) {
    ASSERT_TRUE(login({{"energy", "10"}, {"gems", "100"}}));
    enterMainScene();
    engine::Layer* hub = WindowManager::Self()->getPopLayer();
    ASSERT_NE(hub, nullptr);
    auto* counter = UserInfoPanelEnergy::create();
    counter->setPosition(582, 604.5f);
    hub->addChild(counter, 10);
    std::vector<host::InputCommand> commands;
    std::string error;
    ASSERT_TRUE(host::parseInputScript(
        "tap energy/plus; wait-for CLayerConfirmationDialog/ok 5; tap CLayerConfirmationDialog/ok", commands, &error))
        << error;
    host::InputScriptPlayer input(std::move(commands));
    input.start();
    ASSERT_TRUE(testsupport::pumpUntil([&] { return input.finished(); }, 10.0, 1.f / 30.f));
    EXPECT_FALSE(input.failed());
    ASSERT_TRUE(waitForRequests("User/BuyEn", 1));
    EXPECT_EQ(energyBooked(), "energy 70, gems 50, bought 1");
    EXPECT_EQ(counter->getCurrentLabel()->getString(), "70");
}

// ---------------------------------------------------------------- elite resets

class ElitePurchaseTest : public PurchaseTest {};

TEST_P(ElitePurchaseTest, ShowsAndBooks) {
    const PurchaseCase& c = GetParam();
    startWith(c);
    EXPECT_EQ(playThrough([] { WindowManager::Self()->buyEliteBattle(kElite); }), c.shown);
    EXPECT_EQ(eliteBooked(), c.booked);
}

// Sample VIP table: elite resets a day 0, 0, 1, 1, 2, 2, ... for VIP 0 to 15 (the top, VIP 15, 7).
const PurchaseCase kEliteCases[] = {
    {"TopAllowanceReached",
     {{"vipLevel", "15"}, {"eliteRuns", "50101,3"}, {"eliteBuys", "50101,7"}},
     {},
     {"toast: No more elite stage resets today."},
     "resets 7, runs 3; server resets 50101,7, gems 100"},
    {"FirstResetCosts20",
     {{"vipLevel", "2"}, {"eliteRuns", "50101,3"}},
     {},
     {"question: Buy Resets | Spend 20 gems to reset this stage?\n(reset 0/1 times today)",
      "toast: The stage's runs were reset."},
     "resets 1, runs 0; server resets 50101,1, gems 80"},
    {"SeventhResetCosts200",
     {{"vipLevel", "14"}, {"gems", "500"}, {"eliteRuns", "50101,3"}, {"eliteBuys", "50101,6"}},
     {},
     {"question: Buy Resets | Spend 200 gems to reset this stage?\n(reset 6/7 times today)",
      "toast: The stage's runs were reset."},
     "resets 7, runs 0; server resets 50101,7, gems 300"},
    {"OwnAllowanceUsed",
     {{"vipLevel", "2"}, {"eliteRuns", "50101,3"}, {"eliteBuys", "50101,1"}},
     {},
     {"question: Buy Resets | Spend 50 gems to reset this stage?\n(reset 1/1 times today)",
      "question: Buy Gems | Raise your VIP level to get more resets?", "VIP page"},
     "resets 1, runs 3; server resets 50101,1, gems 100"},
    {"NoAllowanceAtVip0",
     {{"vipLevel", "0"}, {"eliteRuns", "50101,3"}},
     {},
     {"question: Buy Resets | Spend 20 gems to reset this stage?\n(reset 0/0 times today)",
      "question: Buy Gems | Raise your VIP level to get more resets?", "VIP page"},
     "resets 0, runs 3; server resets , gems 100"},
    {"TooFewGems",
     {{"vipLevel", "2"}, {"gems", "10"}, {"eliteRuns", "50101,3"}},
     {},
     {"question: Buy Resets | Spend 20 gems to reset this stage?\n(reset 0/1 times today)",
      "question: Buy Gems | Not enough gems. Recharge now?", "VIP page"},
     "resets 0, runs 3; server resets , gems 10"},
    {"ServerFindsNoRunUsed",
     {{"vipLevel", "2"}},
     {},
     {"question: Buy Resets | Spend 20 gems to reset this stage?\n(reset 0/1 times today)",
      "toast: No run of this stage was used yet: nothing to reset."},
     "resets 0, runs 0; server resets , gems 100"},
    {"ServerAllowsNoMoreResets",
     {{"vipLevel", "2"}, {"eliteRuns", "50101,3"}},
     {{"eliteResetLimit", "0"}},
     {"question: Buy Resets | Spend 20 gems to reset this stage?\n(reset 0/1 times today)",
      "toast: No resets left today."},
     "resets 0, runs 3; server resets , gems 100"},
    {"ServerFindsTooFewGems",
     {{"vipLevel", "2"}, {"eliteRuns", "50101,3"}},
     {{"gems", "5"}},
     {"question: Buy Resets | Spend 20 gems to reset this stage?\n(reset 0/1 times today)", "toast: Not enough gems."},
     "resets 0, runs 3; server resets , gems 5"},
};

INSTANTIATE_TEST_SUITE_P(Cases, ElitePurchaseTest, ::testing::ValuesIn(kEliteCases),
                         testsupport::caseNames(&PurchaseCase::name));

TEST_F(PurchaseTest, AConfirmationWithoutABattleIdDoesNothing) {
    ASSERT_TRUE(login({{"vipLevel", "2"}, {"eliteRuns", "50101,3"}}));
    enterMainScene();
    server_.clearRequests();
    engine::LogCapture log;
    WindowManager::Self()->buyEliteBattleConfirmation(engine::String::create("50101"));
    WindowManager::Self()->buyEliteBattleConfirmation(nullptr);
    settle();
    EXPECT_TRUE(server_.requestsTo("User/BuyElite").empty());
    EXPECT_EQ(log.count("@@ DEBUG: bug: the elite reset was confirmed without a battle id"), 2u);
}

}  // namespace
