// Every booking request the game sends, against the faults that hit it after
// the local game server has booked it (the answer lost on the way back, or
// replaced by HTTP 500) and the one that hits it before (the transfer
// dropped): the client resends, and afterwards the server holds what a
// fault-free run leaves (nothing is booked twice), the client's models show
// what that run shows, and a next login agrees with them.
//
// A row is one line: its name, its path, and what the client does. The
// account's state (Booking::start) has what every row needs; a row that
// needs a step before its booking (a battle to end) names it too.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "core/DevServer.h"
#include "core/PlayerState.h"
#include "core/SocialRoutes.h"
#include "host/DesktopHost.h"
#include "engine/inspect/Inspect.h"
#include "engine/network/HttpClient.h"
#include "host/HostActivity.h"
#include "hub/CLayerChangeName.h"
#include "model/Backpack.h"
#include "model/CExchangeManager.h"
#include "model/CMailboxs.h"
#include "model/CWeb.h"
#include "model/ChatManager.h"
#include "model/DB_User.h"
#include "model/GameSave.h"
#include "model/GeneralInfoManager.h"
#include "model/GeneralLevel.h"
#include "model/NewWeb.h"
#include "model/PVEManager.h"
#include "model/PayController.h"
#include "model/PushManager.h"
#include "model/QuestManager.h"
#include "model/ShopManager.h"
#include "newBattle/NewBattleData.h"
#include "support/CaseNames.h"
#include "support/EngineFixture.h"
#include "support/GameReset.h"
#include "support/PumpUntil.h"
#include "support/ServerAccount.h"

namespace logintest {
namespace {

constexpr const char* kUser = "100001";
constexpr const char* kPassword = "pw-1";
constexpr const char* kFriend = "100002";
constexpr const char* kStranger = "100003";
constexpr long kNow = 1700000000;
constexpr int kGeneral = 110001;     // level 5 of 20, nothing fitted
constexpr int kPromotable = 110011;  // every piece of his rank fitted
constexpr int kStage = 10101;

void wait(bool ok, const char* what) { EXPECT_TRUE(ok) << what; }

// The client's actions, each ending when its request is out.
void buyEnergy() { CWeb::Request()->RaiseEnergy(); }
void train() { GeneralInfoManager::Self()->sendTrain(kGeneral); }
void trainTen() { GeneralInfoManager::Self()->sendTrain10(kGeneral); }
void promote() { GeneralInfoManager::Self()->sendOfficialUP(kPromotable); }
void fitPiece() {
    GeneralInfoManager::Self()->sendEquip(kGeneral, 1, [](bool) {});
}
void fitAll() {
    GeneralInfoManager::Self()->sendAllEquip(kGeneral, [](bool) {});
}
void raiseRarity() { GeneralInfoManager::Self()->sendLimitBreak(kGeneral); }
void feedSkillBooks() { CWeb::Request()->SKILL_TRAIN(kGeneral, 220001, 2, 0); }
void exchange() { CExchangeManager::Self()->requestExchange(5001, 1, false); }
void draw() {
    QuestManager::Self()->quest(QuestType_Money, [](QuestError, const QuestInfo*, std::vector<_ItemInfo>) {});
}
void drawTen() {
    QuestManager::Self()->quest10(QuestType_Money, "90000",
                                  [](QuestError, const QuestInfo*, std::vector<_ItemInfo>) {});
}
// The slot of item 120001 (one for 50 gems): no general card.
void buyGoods() {
    Store* store = ShopManager::Self()->getStore(0);
    const std::vector<Goods>& goods = store->getGoods();
    for (size_t i = 0; i < goods.size(); ++i)
        if (goods[i].itemId == 120001) store->buyGoods(static_cast<int>(i), [](StoreError) {});
}
void refreshStore() {
    ShopManager::Self()->getStore(0)->resetStore([](StoreError, const std::vector<Goods>&) {});
}
void recharge() {
    RechargeDataSave::setRechargeList({"r1"}, {"receipt-1"});
    RechargeDataSave::setRechargeKeyFlag(true);
    CWeb::Request()->recharge("r1", "receipt-1");
}
void storePurchase() {
    PayController::buyItemGooglePlay(0, [](bool) {});
}
void resetElite() {
    PVEManager::Self()->BuyEliteCount(50101, [](bool) {});
}
void rename() {
    for (CLayerChangeName* window :
         engine::findAllOfType<CLayerChangeName>(engine::Director::getInstance()->getRunningScene()))
        window->sendChangeNameMessage();
}
void sendMail() { CWeb::Request()->SendMail("greetings", "", std::stoi(kFriend)); }
void inviteFriend() { CWeb::Request()->SendFriend(std::stoi(kStranger)); }
void claimMail() { CMailboxs::Self()->requestSystemReward(1); }
void chat() { ChatManager::Self()->postMessage("hello all"); }
void startBattle() { NewBattleData::getInstance()->requestBattleStart(kStage); }
void playRound() { NewBattleData::getInstance()->requestAttack({{"stage", "0"}, {"poke", "0"}, {"enemy", "0"}}); }
void endBattle() { NewBattleData::getInstance()->requestBattleEnd(); }

// Steps some rows take before their booking, with the server at hand.
using Step = std::function<void(devserver::Server&)>;
void fetchStores(devserver::Server&) {
    bool done = false;
    ShopManager::Self()->getShopData([&](StoreError) { done = true; });
    wait(testsupport::pumpUntil([&] { return done; }), "the stores");
}
void fetchRecruiting(devserver::Server&) {
    bool done = false;
    QuestManager::Self()->requestQuestData([&] { done = true; });
    wait(testsupport::pumpUntil([&] { return done; }), "the recruiting state");
}
void inBattle(devserver::Server& server) {
    startBattle();
    wait(testsupport::waitForRequests(server, "user/creatbattle_pve1", 1), "the battle");
}
// The rename window, open with the new name typed.
void renameWindow(devserver::Server&) {
    auto* scene = engine::Scene::create();
    engine::Director::getInstance()->runWithScene(scene);
    auto* window = static_cast<CLayerChangeName*>(CLayerChangeName::create(nullptr, -100));
    scene->addChild(window);
    testsupport::pumpUntil([] { return true; });
    window->getEditBox()->setText("Hollin");
    window->editBoxEditingDidEnd(window->getEditBox());
}
// The recharge pushed by the server reaches the client with the next poll.
void pollPush(devserver::Server& server) {
    const size_t polls = server.requestsTo("user/push").size();
    PushManager::getInstance()->requestPush(0);
    wait(testsupport::pumpUntil([&] {
             return server.requestsTo("user/push").size() > polls &&
                    engine::HttpClient::getInstance()->pendingCount() == 0;
         }),
         "the push poll");
    testsupport::pumpUntil([] { return false; }, 0.2);
}
void wonBattle(devserver::Server& server) {
    inBattle(server);
    server.withState([](devserver::GameState& s) { s.battles[kUser].won = true; });
}

struct Row {
    const char* name;
    const char* path;
    void (*book)();
    Step before = nullptr;  // before the booking
    Step after = nullptr;   // before the client's models are read
    bool resent = true;     // false: a failed request is dropped, as the chat drops its message
};

// Every booking request the game sends today. The sign-in claim, the sweep,
// the gold mint, expeditions, task and event claims, arena fights and point
// claims join when the game sends them; the forge (an exchange that takes
// money as item 10) joins once both sides book item 10 as money.
const Row kRows[] = {
    {"EnergyPurchase", "User/BuyEn", buyEnergy},
    {"Training", "User/lvup", train},
    {"TrainingTenLevels", "User/maxlvup", trainTen},
    {"Promotion", "User/general_lvup", promote},
    {"FitAPiece", "user/equip_general", fitPiece},
    {"FitEveryPiece", "user/equip_all", fitAll},
    {"RarityUp", "user/GeneralRarityUp", raiseRarity},
    {"SkillBooks", "user/skilllevelup", feedSkillBooks},
    {"Exchange", "User/Exchange", exchange},
    {"Draw", "User/explore", draw, fetchRecruiting},
    {"TenDraws", "User/explore10", drawTen, fetchRecruiting},
    {"StorePurchase", "User/BuyItem", buyGoods, fetchStores},
    {"StoreRefresh", "User/ResetStore", refreshStore, fetchStores},
    {"Recharge", "User/AddGold", recharge},
    {"StoreRecharge", "User/GooglePay", storePurchase, nullptr, pollPush},
    {"EliteReset", "User/BuyElite", resetElite},
    {"Rename", "user/SetName", rename, renameWindow},
    {"MailSend", "User/SendMail", sendMail},
    {"FriendRequest", "User/SendFriend", inviteFriend},
    {"MailClaim", "User/get_mail_item", claimMail},
    {"ChatMessage", "User/SendMessage", chat, nullptr, nullptr, false},
    {"BattleStart", "user/creatbattle_pve1", startBattle},
    {"BattleRound", "user/battle_pve1", playRound, inBattle},
    {"BattleEnd", "user/endbattle", endBattle, wonBattle},
};

enum Fault { None, LostAfterBooking, ServerErrorAfterBooking, DroppedBefore };
const char* const kFaultNames[] = {"None", "LostAfterBooking", "ServerErrorAfterBooking", "DroppedBefore"};

devserver::ScriptedReply faultReply(Fault fault) {
    devserver::ScriptedReply r;
    r.run = fault != DroppedBefore;
    r.drop = fault != ServerErrorAfterBooking;
    if (fault == ServerErrorAfterBooking) r.httpStatus = 500;
    return r;
}

struct Cell {
    std::string name;
    const Row* row;
    Fault fault;
};

std::vector<Cell> cells() {
    std::vector<Cell> out;
    for (const Row& row : kRows)
        for (Fault f : {LostAfterBooking, ServerErrorAfterBooking, DroppedBefore})
            out.push_back({std::string(row.name) + kFaultNames[f], &row, f});
    return out;
}

// The account every row starts from: enough of everything for each booking.
devserver::GameState startingState() {
    devserver::GameState s;
    s.fixedNow = kNow;
    s.tables = devserver::loadBattleTables(std::string(HOLLIN_ASSET_DIR) + "/Data");
    devserver::Profile p{{"name", "Lord"},
                         {"nameSet", "1"},
                         {"level", "20"},
                         {"exp", "100"},
                         {"money", "500000"},
                         {"gems", "5000"},
                         {"energy", "30"},
                         {"maxEnergy", "80"},
                         {"energyBought", "0"},
                         {"energyBuyLimit", "10"},
                         {"vipLevel", "3"},
                         {"vipPoints", "400"},
                         {"battleMoney", "300"},
                         {"packFlags", "0,0,0,0,0,0"},
                         {"inventory", "180001,40,0#130101,2,0#130401,1,0#220001,5,0#110011,1,0#110001,1,0"},
                         {"generals", "110001,5,0,0,0,0,0,0,0,10,10,100,2#110011,3,0,1,1,1,1,1,1,0,0,0,1"},
                         {"skills", "110001,0,0,0,0,0,0,0,0"},
                         {"legions", "110001,110011,0,0,0#0,0,0,0,0#0,0,0,0,0"},
                         {"focusLegion", "0"},
                         // Cleared before, so that its end brings no new general.
                         {"clearedBattles", "10000,10101"},
                         // Draws of no general card.
                         {"explorePool1", "170001,5#170002,5#220001,2#130001,1"},
                         {"eliteRuns", "50101,2"},
                         {"eliteBuys", ""},
                         {"friends", kFriend}};
    s.accounts[kUser] = devserver::Account{kUser, kPassword, "", p};
    devserver::Profile f{{"name", "Friend"}, {"level", "9"}, {"friends", kUser}};
    s.accounts[kFriend] = devserver::Account{kFriend, "pw-2", "", f};
    s.accounts[kStranger] = devserver::Account{kStranger, "pw-3", "", {{"name", "Stranger"}, {"level", "4"}}};
    devserver::MailRecord gift;
    gift.name = "Reward";
    gift.text = "for you";
    gift.items = "180001,2$220001,1";
    devserver::deliverMail(s, kUser, gift);
    return s;
}

// What the server holds of the world, as lines.
std::string serverDump(const devserver::GameState& s) {
    std::ostringstream out;
    for (const auto& [id, a] : s.accounts) {
        for (const auto& [key, value] : a.profile) out << id << " " << key << "=" << value << "\n";
        for (const auto& record : a.push) out << id << " push " << record << "\n";
        for (const auto& order : a.bookedOrders) out << id << " order " << order << "\n";
    }
    for (const auto& [id, box] : s.social.mailboxes)
        for (const auto& m : box)
            out << id << " mail " << m.index << "#" << m.name << "#" << m.text << "#" << m.sender << "#" << m.type
                << "#" << m.items << "\n";
    for (const auto& line : s.social.chat) out << "chat " << line.sender << " " << line.text << "\n";
    for (const auto& [id, b] : s.battles) {
        out << id << " battle " << b.active << " " << b.stage << " " << b.wave << " " << b.playerHp << " " << b.sp
            << " " << b.cardsPlayed << " " << b.won << " hand";
        for (const auto& c : b.hand) out << " " << c.index << ":" << c.value;
        out << "\n";
    }
    return out.str();
}

// What the client's models show of the account: what a login record brings.
std::string clientDump() {
    std::ostringstream out;
    DB_User* u = DB_User::GetData();
    out << "level " << u->getLevel() << " exp " << u->getExp() << " money " << u->getMoney() << " gems " << u->getRMB()
        << " energy " << u->getEnergy() << "/" << u->getMaxEnergy() << " bought " << u->getEnergyRestoreCount()
        << " vip " << u->getVipLevel() << "/" << u->getVipPoint() << " battleMoney " << u->getBattleMoney() << "\n";
    for (const auto& [id, item] : Backpack::pSelf()->getAllItems())
        if (item.count > 0) out << "item " << id << " " << item.count << "\n";
    for (const auto& [id, g] : GeneralLevel::Self()->getAllGenerals()) {
        out << "general " << id << " level " << g.level << " post " << g.officialPos << " rarity " << g.rarity
            << " fitted";
        for (int f : g.equipStatus) out << " " << f;
        out << " sums " << g.equipAttack << "," << g.equipDefense << "," << g.equipHP << " skills";
        for (const auto& skill : GeneralLevel::Self()->getSkillInfo(id)) out << " " << skill.level << "," << skill.exp;
        out << "\n";
    }
    for (int id : PVEManager::Self()->getClearedBattles()) out << "cleared " << id << "\n";
    return out.str();
}

struct Outcome {
    std::string server, client, nextLogin;
    std::string serverBefore;  // before the booking
    size_t sent = 0;
};

class BookingFaultsTest : public testsupport::EngineTest, public ::testing::WithParamInterface<Cell> {
protected:
    void TearDown() override {
        testsupport::stopServing(server_);
        EngineTest::TearDown();
    }

    // A fresh server and client, logged in.
    void startWorld() {
        testsupport::stopServing(server_);
        EngineTest::TearDown();
        EngineTest::SetUp();
        engine::platform::setWallClock([] { return static_cast<double>(kNow); });
        engine::FileUtils::getInstance()->setSearchPaths({std::string(HOLLIN_ASSET_DIR) + "/Data/", ""});
        ASSERT_TRUE(testsupport::serveAccount(server_, startingState(), writableDir_, kUser, kPassword));
        ASSERT_TRUE(testsupport::logIn()) << "the login";
    }

    Outcome run(const Row& row, Fault fault) {
        Outcome o;
        startWorld();
        if (HasFatalFailure()) return o;
        if (row.before) row.before(server_);
        const size_t before = server_.requestsTo(row.path).size();
        server_.withState([&](devserver::GameState& s) { o.serverBefore = serverDump(s); });
        if (fault != None) server_.queueReply(row.path, faultReply(fault));
        row.book();
        EXPECT_TRUE(testsupport::pumpUntil(
            [&] { return server_.requestsTo(row.path).size() > before && NewWeb::getInstance()->pendingCount() == 0; },
            20.0))
            << "the booking ends";
        pump(5);
        o.sent = server_.requestsTo(row.path).size() - before;
        if (row.after) row.after(server_);
        o.client = clientDump();
        server_.withState([&](devserver::GameState& s) { o.server = serverDump(s); });
        // The next login, on a client whose models start afresh.
        testsupport::resetGame();
        EXPECT_TRUE(testsupport::logIn()) << "the next login";
        o.nextLogin = clientDump();
        return o;
    }

    devserver::Server server_;
};

TEST_P(BookingFaultsTest, NothingIsBookedTwiceAndTheNextLoginAgrees) {
    const Cell& c = GetParam();
    const Outcome clean = run(*c.row, None);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(clean.sent, 1u);
    ASSERT_NE(clean.server, clean.serverBefore) << "the row books something";
    EXPECT_EQ(clean.nextLogin, clean.client) << "without a fault, a next login agrees with the client";
    const Outcome faulted = run(*c.row, c.fault);
    ASSERT_FALSE(HasFatalFailure());
    if (!c.row->resent && c.fault == DroppedBefore) {
        EXPECT_EQ(faulted.server, faulted.serverBefore) << "a request that never arrived books nothing";
    } else {
        EXPECT_EQ(faulted.server, clean.server) << "the server holds what a run without the fault leaves";
        EXPECT_EQ(faulted.client, clean.client) << "the client shows what a run without the fault shows";
    }
    EXPECT_EQ(faulted.nextLogin, faulted.client) << "a next login agrees with the client";
}

INSTANTIATE_TEST_SUITE_P(Bookings, BookingFaultsTest, ::testing::ValuesIn(cells()),
                         testsupport::caseNames(&Cell::name));

}  // namespace
}  // namespace logintest
