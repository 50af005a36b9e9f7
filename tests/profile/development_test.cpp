// A general's development against the local game server: the local checks
// and their toasts, the requests sent, the server's answers booked into the
// progress models and display records, and the server's refusals.
#include <gtest/gtest.h>

#include <functional>

#include "ProfileFixture.h"
#include "core/Battle.h"
#include "model/NewWeb.h"
#include "data/GameData.h"
#include "model/Backpack.h"
#include "model/DB_User.h"
#include "model/GeneralInfoManager.h"
#include "model/GeneralLevel.h"
#include "base/GameListener.h"
#include "support/PumpUntil.h"
#include "widgets/CommonUtils.h"

namespace profiletest {
namespace {

using devserver::LoginField;

constexpr int kGeneral = 110001;
// The six pieces general 110001 needs at official post 0, slots 0 to 5.
constexpr int kPieces[6] = {130001, 130101, 130201, 130301, 130401, 130501};

// Builds one entry of the Generals field. For example, level 5, post 0, flags "1,0,0,0,0,0" and
// rarity 2 give "110001,5,0,1,0,0,0,0,0,10,10,100,2". The flags must hold exactly six
// comma-separated values, or the fields after them shift. The fitting test relies on the fixed
// part giving an equipment attack of 10.
std::string generalRecord(int level, int post, const std::string& flags, int rarity) {
    return std::to_string(kGeneral) + "," + std::to_string(level) + "," + std::to_string(post) + "," + flags +
           ",10,10,100," + std::to_string(rarity);
}

// The fixture is its own listener: messages from the registered ids are collected in bus, so a
// test can compare what was posted and in which order.
class DevelopmentTest : public ProfileTest, public GameListener {
protected:
    void SetUp() override {
        ProfileTest::SetUp();
        // Only the two ids that the tests compare are registered, which keeps other messages out
        // of the exact comparisons of bus.
        for (int id : {93, 107}) EventRegistry::registerListener(id, this);
    }
    void TearDown() override {
        // The registry was given a pointer to this fixture, which is destroyed after the test, so
        // it must be taken out first.
        EventRegistry::removeListenerEverywhere(this);
        ProfileTest::TearDown();
    }
    // Id and payload are joined with a space, so message 93 with payload "0#3" is stored as "93
    // 0#3".
    void handleMessage(int id, std::string payload) override { bus.push_back(std::to_string(id) + " " + payload); }

    // Logs in with the sample record, changed by `edit`.
    void login(const std::function<void(devserver::LoginRecordBuilder&)>& edit) {
        devserver::LoginRecordBuilder record = sampleRecord();
        // The inventory holds the piece for slot 1 once and the piece for slot 4 twice, and
        // nothing for the other four slots. Tests of fitting depend on exactly this. The 25 pieces
        // of 180001 are the fragments for raising the rarity.
        record.set(LoginField::Generals, generalRecord(5, 0, "0,0,0,0,0,0", 2))
            .set(LoginField::Inventory, "110001,1,0#130101,1,0#130401,2,0#180001,25,0")
            .set(LoginField::Level, 12)
            .set(LoginField::Money, 100000)
            .set(LoginField::SkillRecords, "");
        // The edit runs after the defaults, so whatever a test sets here wins.
        edit(record);
        // A failed assertion leaves only this helper, not the calling test, which goes on and
        // fails further down.
        ASSERT_TRUE(loginWith(record));
        // Toasts shown during the login are thrown away, so the next takeToasts returns only what
        // the test itself caused.
        takeToasts();
    }
    const GeneralInfo& record() { return GeneralInfoManager::Self()->getGeneralInfoByID(kGeneral); }
    GeneralInfoManager* manager() { return GeneralInfoManager::Self(); }
    // The count covers the whole test and is not reset by a login. Loops therefore remember it
    // beforehand and expect one more.
    size_t sent(const std::string& path) { return server_.requestsTo(path).size(); }

    // Neither login nor takeToasts empties this; a test that needs a fresh start clears it itself.
    std::vector<std::string> bus;
};

TEST_F(DevelopmentTest, TrainingIsCheckedLocallyBeforeItIsSent) {
    struct Case {
        const char* name;
        int generalLevel, accountLevel;
        long long money;
        bool tenLevels;
        const char* toast;  // none: sent
    };
    // The rows with a level limit carry plenty of money, so a shortage cannot be what stops them.
    // Levels 30 and 30 give the maximum-level toast while 12 and 12 give the account-level toast,
    // so the two limits are told apart even though general and account are equal in both. The
    // second row's money of 0 is only a start value and is replaced after the login.
    const Case cases[] = {
        {"no money for one level", 5, 12, 0, false, "铜钱不足"},
        {"money for one level, not for ten", 5, 12, 0, true, "铜钱不足"},
        {"general at the account's max level", 30, 30, 10000000, false, "武将已达等级上限"},
        {"general far above the max level", 15011, 30, 10000000, true, "武将已达等级上限"},
        {"general at the account level", 12, 12, 10000000, false, "武将等级无法高于账户等级，请提升账户等级后再来训练"},
        {"trainable", 5, 12, 10000000, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        login([&](devserver::LoginRecordBuilder& r) {
            r.set(LoginField::Generals, generalRecord(c.generalLevel, 0, "0,0,0,0,0,0", 2))
                .set(LoginField::Level, c.accountLevel)
                .set(LoginField::Money, c.money);
        });
        // The price is looked up by the level to be reached, so a general at level 5 asks for
        // level 6.
        long long oneLevel = GeneralLevel::Self()->getLevelUpMoney(kGeneral, c.generalLevel + 1);
        // Leaves the client exactly the price of one level, which must still be too little for the
        // ten-level request. The row is found by its name, so the name here and the one in the
        // table have to change together.
        if (std::string(c.name) == "money for one level, not for ten") DB_User::GetData()->setUserMoney(oneLevel);
        const std::string path = c.tenLevels ? "User/maxlvup" : "User/lvup";
        size_t before = sent(path);
        bool result = c.tenLevels ? manager()->sendTrain10(kGeneral) : manager()->sendTrain(kGeneral);
        EXPECT_EQ(result, c.toast == nullptr);
        if (c.toast) {
            EXPECT_EQ(takeToasts(), std::vector<std::string>{text(c.toast)});
            // Pumping first gives a wrongly sent request the chance to arrive; without it the
            // unchanged count would prove nothing.
            pump(5);
            EXPECT_EQ(sent(path), before);
        } else {
            ASSERT_TRUE(waitForRequests(path, before + 1));
            EXPECT_TRUE(takeToasts().empty());
        }
    }
}

TEST_F(DevelopmentTest, TrainingAnswersAreBookedIntoTheGeneralAndTheMoney) {
    login([](devserver::LoginRecordBuilder&) {});
    // Read before training, while level 6 is still the next one to pay for.
    long long price = GeneralLevel::Self()->getLevelUpMoney(kGeneral, 6);
    ASSERT_TRUE(manager()->sendTrain(kGeneral));
    ASSERT_TRUE(waitForRequests("User/lvup", 1));
    // The level is kept in two places, the progress model and the display record, and the answer
    // has to reach both.
    EXPECT_EQ(GeneralLevel::Self()->getGeneralLevel(kGeneral), 6);
    EXPECT_EQ(record().level, 6);
    EXPECT_EQ(DB_User::GetData()->getMoney(), 100000 - price);  // the server charges the same price
    EXPECT_EQ(serverProfile("money"), std::to_string(100000 - price));

    // Ten levels, capped by the account level 12 on the server.
    ASSERT_TRUE(manager()->sendTrain10(kGeneral));
    ASSERT_TRUE(waitForRequests("User/maxlvup", 1));
    // The general stands at 6 after the first training, so ten more would give 16; the cap makes
    // it 12.
    EXPECT_EQ(GeneralLevel::Self()->getGeneralLevel(kGeneral), 12);
}

// The server's values are changed after the login, so the client still believes in 100000 money
// and account level 12. Its local checks pass, and the refusal has to come from the server.
TEST_F(DevelopmentTest, TrainingRefusalsShowTheirCodesTexts) {
    struct Case {
        const char* name;
        const char* path;
        std::map<std::string, std::string> serverValues;
        // Empty means that the refusal is expected to show no toast at all.
        std::vector<const char*> toasts;
    };
    // The second and third rows put the server's account level at 5, equal to the general's. The
    // single-level request reports this with a toast, the ten-level request stays silent.
    const Case cases[] = {
        {"money spent elsewhere", "User/lvup", {{"money", "0"}}, {"铜钱不足"}},
        {"account level lower on the server", "User/lvup", {{"level", "5"}}, {"武将已达等级上限"}},
        {"ten levels at the account level", "User/maxlvup", {{"level", "5"}}, {}},
        {"unknown general", "User/lvup", {{"generals", ""}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        login([](devserver::LoginRecordBuilder&) {});
        setServerProfile(c.serverValues);
        size_t before = sent(c.path);
        bool lvup = std::string(c.path) == "User/lvup";
        ASSERT_TRUE(lvup ? manager()->sendTrain(kGeneral) : manager()->sendTrain10(kGeneral));
        ASSERT_TRUE(waitForRequests(c.path, before + 1));
        // Leaves room for a repeated request to show up before the count is compared.
        pump(5);
        EXPECT_EQ(sent(c.path), before + 1);  // a refusal is not sent again
        std::vector<std::string> want;
        for (const char* t : c.toasts) want.push_back(text(t));
        EXPECT_EQ(takeToasts(), want);
        EXPECT_EQ(GeneralLevel::Self()->getGeneralLevel(kGeneral), 5);
    }
}

TEST_F(DevelopmentTest, PromotionNeedsAllSixPiecesAndHoldsTheTouchLockWhileItRuns) {
    struct Case {
        const char* name;
        int post;
        const char* flags;
        const char* toast;
    };
    // The second row has all six pieces fitted, so only the rank of 12 can be the reason for its
    // refusal.
    const Case cases[] = {
        {"five of six fitted", 0, "1,1,1,1,1,0", "目前装备不完全不能升官"},
        {"highest rank", 12, "1,1,1,1,1,1", "已经满级不能继续升官"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        login([&](devserver::LoginRecordBuilder& r) {
            r.set(LoginField::Generals, generalRecord(5, c.post, c.flags, 2));
        });
        // The lock is a counter that may already be above zero, so the test compares with the
        // value found here instead of with 0.
        int locks = CommonUtils::getTouchBlockCount();
        EXPECT_FALSE(manager()->checkOfficialUP(kGeneral));
        EXPECT_FALSE(manager()->sendOfficialUP(kGeneral));
        // The check and the send are both refused, yet exactly one toast is expected from the two
        // calls together.
        EXPECT_EQ(takeToasts(), std::vector<std::string>{text(c.toast)});
        EXPECT_EQ(CommonUtils::getTouchBlockCount(), locks);
    }
    int unowned = CommonUtils::getTouchBlockCount();
    EXPECT_FALSE(manager()->sendOfficialUP(999999));  // no record: no toast, lock released
    EXPECT_EQ(CommonUtils::getTouchBlockCount(), unowned);
    EXPECT_TRUE(takeToasts().empty());
    // None of the local refusals reached the server, which is why the waits below can use the
    // absolute counts 1 and 2.
    EXPECT_EQ(sent("User/general_lvup"), 0u);

    login([](devserver::LoginRecordBuilder& r) { r.set(LoginField::Generals, generalRecord(5, 0, "1,1,1,1,1,1", 2)); });
    int locks = CommonUtils::getTouchBlockCount();
    // Promotion clears the six fitted flags but must keep what the pieces added, so the attack sum
    // has to be the same afterwards.
    int sumBefore = GeneralLevel::Self()->getEquipAttack(kGeneral);
    EXPECT_TRUE(manager()->checkOfficialUP(kGeneral));
    ASSERT_TRUE(manager()->sendOfficialUP(kGeneral));
    ASSERT_TRUE(waitForRequests("User/general_lvup", 1));
    EXPECT_EQ(GeneralLevel::Self()->getGeneralOfficialPos(kGeneral), 1);
    EXPECT_EQ(GeneralLevel::Self()->getEquipStatus(kGeneral), std::vector<int>(6, 0));
    EXPECT_EQ(GeneralLevel::Self()->getEquipAttack(kGeneral), sumBefore);
    EXPECT_EQ(record().officialPos, 1);
    // No screen took the promotion's hold over for its show: it ended with
    // the answer (a showing screen gives it back when its show ends).
    EXPECT_EQ(CommonUtils::getTouchBlockCount(), locks);

    // The server refuses: the pieces of the new rank are missing there.
    login([](devserver::LoginRecordBuilder& r) { r.set(LoginField::Generals, generalRecord(5, 0, "1,1,1,1,1,1", 2)); });
    // Only the server's copy lacks the piece in slot 2. The client still sees six fitted pieces
    // and sends the request.
    setServerProfile({{"generals", generalRecord(5, 0, "1,1,0,1,1,1", 2)}});
    locks = CommonUtils::getTouchBlockCount();
    // The successful promotion above ran with the same listener, so its messages must not mix with
    // the refusal's.
    bus.clear();
    ASSERT_TRUE(manager()->sendOfficialUP(kGeneral));
    ASSERT_TRUE(waitForRequests("User/general_lvup", 2));
    // The refusal reaches listeners of 93 with the server's answer unchanged as the payload.
    EXPECT_EQ(bus, std::vector<std::string>{"93 0#3"});
    EXPECT_EQ(CommonUtils::getTouchBlockCount(), locks);
    EXPECT_EQ(GeneralLevel::Self()->getGeneralOfficialPos(kGeneral), 0);
}

// Every answer that ends a promotion without its result display hands the
// touch lock back: a refusal and a client too old for the server.
TEST_F(DevelopmentTest, PromotionAnswersWithoutAResultReleaseTheTouchLock) {
    struct Case {
        const char* name;
        const char* reply;
    };
    // Runs on across both cases, because the server keeps counting requests through the second
    // login.
    size_t requests = 0;
    for (const Case& c : {Case{"client too old", "3#"}, Case{"refused", "0#3"}}) {
        SCOPED_TRACE(c.name);
        login([](devserver::LoginRecordBuilder& r) {
            r.set(LoginField::Generals, generalRecord(5, 0, "1,1,1,1,1,1", 2));
        });
        int locks = CommonUtils::getTouchBlockCount();
        // The prepared reply is queued before sending, so it is the answer this request gets,
        // whatever the account holds.
        server_.queueReply("User/general_lvup", c.reply);
        ASSERT_TRUE(manager()->sendOfficialUP(kGeneral));
        // Nothing has been pumped yet, so the lock must be taken inside sendOfficialUP itself and
        // not when the answer arrives.
        EXPECT_GT(CommonUtils::getTouchBlockCount(), locks) << "held while the request runs";
        ASSERT_TRUE(waitForRequests("User/general_lvup", ++requests));
        pump(5);
        EXPECT_EQ(sent("User/general_lvup"), requests) << "not sent again";
        EXPECT_EQ(CommonUtils::getTouchBlockCount(), locks);
        EXPECT_EQ(GeneralLevel::Self()->getGeneralOfficialPos(kGeneral), 0);
    }
}

TEST_F(DevelopmentTest, FittingOnePieceChecksTheSlotThenBooksTheAnswer) {
    login([](devserver::LoginRecordBuilder& r) { r.set(LoginField::Generals, generalRecord(5, 0, "1,0,0,0,0,0", 2)); });
    std::vector<bool> outcomes;
    auto done = [&](bool ok) { outcomes.push_back(ok); };

    // Four local refusals follow: slot 0 is already fitted, the piece for slot 2 is not in the
    // inventory, slot 6 lies outside 0 to 5, and general 999999 has no record. The first two
    // explain themselves with a toast, the last two are silent.
    EXPECT_FALSE(manager()->sendEquip(kGeneral, 0, done));
    EXPECT_EQ(takeToasts(), std::vector<std::string>{text("已经装备")});
    EXPECT_FALSE(manager()->sendEquip(kGeneral, 2, done));
    EXPECT_EQ(takeToasts(), std::vector<std::string>{text("装备数量不足")});
    EXPECT_FALSE(manager()->sendEquip(kGeneral, 6, done));
    EXPECT_FALSE(manager()->sendEquip(999999, 1, done));
    EXPECT_TRUE(takeToasts().empty());
    // A local refusal is told by the return value alone and the completion is not called.
    // sendAllEquip differs: there the completion gets false as well.
    EXPECT_TRUE(outcomes.empty());

    const CEquip* row = dynamic_cast<const CEquip*>(GameData::ItemData()->getElementByID(kPieces[1]));
    ASSERT_NE(row, nullptr);
    ASSERT_TRUE(manager()->sendEquip(kGeneral, 1, done));
    // Waits for the completion rather than for the request count, since the completion marks the
    // answer as handled.
    ASSERT_TRUE(testsupport::pumpUntil([&] { return !outcomes.empty(); }));
    EXPECT_EQ(outcomes, std::vector<bool>{true});
    auto params = server_.requestsTo("user/equip_general")[0].params;
    EXPECT_EQ(params.at("equipid"), std::to_string(kPieces[1]));
    EXPECT_EQ(params.at("src"), "1");
    EXPECT_EQ(Backpack::pSelf()->getItemCount(kPieces[1]), 0);
    EXPECT_EQ(GeneralLevel::Self()->getEquipStatus(kGeneral)[1], 1);
    // 10 is the attack sum the general logged in with; the piece's own attack is added to it.
    EXPECT_EQ(GeneralLevel::Self()->getEquipAttack(kGeneral), 10 + row->getAttacks());
    EXPECT_TRUE(record().requirements[1].fitted);
    // lastEquip describes the latest fitting: the general, the slot and, third, the attack gained.
    EXPECT_EQ(record().lastEquip[0], kGeneral);
    EXPECT_EQ(record().lastEquip[1], 1);
    EXPECT_EQ(record().lastEquip[2], row->getAttacks());

    // The server refuses a piece it sees as fitted already: the completion first, then bus 107.
    setServerProfile({{"generals", generalRecord(5, 0, "1,0,0,0,1,0", 2)}});
    outcomes.clear();
    // The client has slot 4 free and two pieces in hand, so it sends; only the server's copy marks
    // the slot as fitted.
    ASSERT_TRUE(manager()->sendEquip(kGeneral, 4, done));
    ASSERT_TRUE(testsupport::pumpUntil([&] { return !outcomes.empty(); }));
    EXPECT_EQ(outcomes, std::vector<bool>{false});
    // bus was not cleared in this test, so the exact match also shows that the successful fitting
    // posted neither 93 nor 107.
    EXPECT_EQ(bus, std::vector<std::string>{"107 0#3"});
    // A refused piece stays in the inventory: still two, as at the login.
    EXPECT_EQ(Backpack::pSelf()->getItemCount(kPieces[4]), 2);
}

TEST_F(DevelopmentTest, FittingAllPiecesSendsTheHeldOnesInSlotOrder) {
    login([](devserver::LoginRecordBuilder&) {});
    std::vector<bool> outcomes;
    auto done = [&](bool ok) { outcomes.push_back(ok); };
    ASSERT_TRUE(manager()->sendAllEquip(kGeneral, done));
    ASSERT_TRUE(testsupport::pumpUntil([&] { return !outcomes.empty(); }));
    EXPECT_EQ(outcomes, std::vector<bool>{true});
    // Each entry is piece and slot, joined by "#", here "130101,1#130401,4". Slots without a held
    // piece are left out.
    EXPECT_EQ(server_.requestsTo("user/equip_all")[0].params.at("list"),
              std::to_string(kPieces[1]) + ",1#" + std::to_string(kPieces[4]) + ",4");
    EXPECT_EQ(GeneralLevel::Self()->getEquipStatus(kGeneral), (std::vector<int>{0, 1, 0, 0, 1, 0}));
    // Two were held and one is used, since a slot takes a single piece.
    EXPECT_EQ(Backpack::pSelf()->getItemCount(kPieces[4]), 1);
    // With several pieces fitted at once, the record describes the last one in the list, slot 4.
    EXPECT_EQ(record().lastEquip[1], 4);

    // Nothing left to fit, and no record at all.
    outcomes.clear();
    // One piece 130401 is still held, but its slot is taken, and the open slots 0, 2, 3 and 5 have
    // no piece.
    EXPECT_FALSE(manager()->sendAllEquip(kGeneral, done));
    EXPECT_FALSE(manager()->sendAllEquip(999999, done));
    EXPECT_EQ(takeToasts(), (std::vector<std::string>{text("目前不能装备"), text("当前武将不存在")}));
    EXPECT_EQ(outcomes, (std::vector<bool>{false, false}));

    // A refusal ends the flow with false; it is not sent again.
    login([](devserver::LoginRecordBuilder&) {});
    // The pieces vanish only from the server's account, so the client still sends its list.
    setServerProfile({{"inventory", ""}});
    outcomes.clear();
    ASSERT_TRUE(manager()->sendAllEquip(kGeneral, done));
    ASSERT_TRUE(testsupport::pumpUntil([&] { return !outcomes.empty(); }));
    pump(5);
    EXPECT_EQ(outcomes, std::vector<bool>{false});
    // One request from the successful run and one from the refused run; the two local refusals in
    // between sent nothing.
    EXPECT_EQ(sent("user/equip_all"), 2u);
}

// After a development the local game server's record agrees with what the
// client booked: the next login gives the same general and inventory.
TEST_F(DevelopmentTest, TheNextLoginAgreesWithWhatTheClientBooked) {
    // The state made in SetUp is given no battle tables. They are loaded here, before the first
    // login, because this test compares the attack, defence and hp sums of two logins.
    server_.withState(
        [](devserver::GameState& s) { s.tables = devserver::loadBattleTables(HOLLIN_ASSET_DIR "/Data"); });
    // A copy by value of what the client's models hold, so the first snapshot outlives the login
    // that refills them.
    struct Booked {
        int attack, defence, hp, rarity, fragments, piece;
        std::vector<int> fitted;
    };
    auto booked = [] {
        GeneralLevel* g = GeneralLevel::Self();
        return Booked{g->getEquipAttack(kGeneral),
                      g->getEquipDefense(kGeneral),
                      g->getEquipHP(kGeneral),
                      g->getGeneralRarity(kGeneral),
                      Backpack::pSelf()->getItemCount(180001),
                      Backpack::pSelf()->getItemCount(kPieces[1]),
                      g->getEquipStatus(kGeneral)};
    };
    struct Case {
        const char* name;
        std::function<bool()> develop;
        const char* path;
    };
    const Case cases[] = {
        {"fit a piece", [this] { return manager()->sendEquip(kGeneral, 1, [](bool) {}); }, "user/equip_general"},
        {"rarity up", [this] { return manager()->sendLimitBreak(kGeneral); }, "user/GeneralRarityUp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        login([](devserver::LoginRecordBuilder&) {});
        size_t before = sent(c.path);
        ASSERT_TRUE(c.develop());
        // The wait ends only when the request layer is idle as well, so the answer is booked
        // before the snapshot is taken.
        ASSERT_TRUE(waitForRequests(c.path, before + 1));
        const Booked client = booked();

        bool done = false, ok = false;
        // Logs in directly and not through loginWith, which would overwrite the server's account
        // with a fresh record and wipe out the development to be compared.
        DB_User::GetData()->initUserData([&](bool result) {
            done = true;
            ok = result;
        });
        // The completion alone is not enough: requests still pending could change the models
        // during the snapshot or run into the next case.
        ASSERT_TRUE(testsupport::pumpUntil([&] { return done && NewWeb::getInstance()->pendingCount() == 0; }));
        ASSERT_TRUE(ok);
        // Read from the same client models as before, but now they hold what the server's account
        // gave them.
        const Booked server = booked();
        EXPECT_EQ(server.attack, client.attack);
        EXPECT_EQ(server.defence, client.defence);
        EXPECT_EQ(server.hp, client.hp);
        EXPECT_EQ(server.rarity, client.rarity);
        EXPECT_EQ(server.fragments, client.fragments);
        EXPECT_EQ(server.piece, client.piece);
        EXPECT_EQ(server.fitted, client.fitted);
    }
}

TEST_F(DevelopmentTest, RarityUpUsesTheFragmentsOnlyWhenTheRarityRises) {
    login([](devserver::LoginRecordBuilder&) {});
    int fragments = Backpack::pSelf()->getItemCount(record().fragId);
    int needed = record().fragsNeeded;
    // With a need of 0 the subtraction below would hold even if no fragments were removed.
    ASSERT_GT(needed, 0);
    ASSERT_TRUE(manager()->sendLimitBreak(kGeneral));
    ASSERT_TRUE(waitForRequests("user/GeneralRarityUp", 1));
    // The general logs in with rarity 2, so one successful rise gives 3.
    EXPECT_EQ(GeneralLevel::Self()->getGeneralRarity(kGeneral), 3);
    EXPECT_EQ(record().rarity, 3);
    EXPECT_EQ(Backpack::pSelf()->getItemCount(record().fragId), fragments - needed);

    // An answer with the rarity the record has already removes nothing.
    int left = Backpack::pSelf()->getItemCount(record().fragId);
    // The answer is handed in directly, without a request. It names general 110001 and rarity 3,
    // which the record already has, so a repeated answer must not charge the fragments twice.
    DB_User::GetData()->generalRarityUpSuccess("1#110001#3");
    EXPECT_EQ(Backpack::pSelf()->getItemCount(record().fragId), left);
}

TEST_F(DevelopmentTest, AllEquipAnswerWithAPieceWithoutAnEquipmentRowFitsTheOthers) {
    login([](devserver::LoginRecordBuilder& r) {
        r.set(LoginField::Inventory, "110001,1,0#130101,1,0#170001,3,0#130401,1,0");
    });
    // The part before "$" is the general, and each entry after it is piece and slot. Piece 170001
    // for slot 2 and the entry without a slot must not stop the entries around them.
    DB_User::GetData()->generalAllEquipOnSuccess("110001$130101,1#170001,2#130401,4#broken");
    // One of the three is still used up, although slot 2 stays unfitted in the status checked
    // next.
    EXPECT_EQ(Backpack::pSelf()->getItemCount(170001), 2);
    EXPECT_EQ(GeneralLevel::Self()->getEquipStatus(kGeneral), (std::vector<int>{0, 1, 0, 0, 1, 0}));
    EXPECT_EQ(Backpack::pSelf()->getItemCount(130401), 0);
    // Without the general id part nothing is booked.
    DB_User::GetData()->generalAllEquipOnSuccess("130101,1");
    // The first answer already took the only piece, so the count stays at 0.
    EXPECT_EQ(Backpack::pSelf()->getItemCount(130101), 0);
}

}  // namespace
}  // namespace profiletest
