// The VIP and recharge page and the first-purchase window on a signed-in
// account of the local game server: the header at the ends of the VIP table,
// the package slots with and without the monthly card, the payment route by
// the host's package version, recharges the desktop host pays, refuses or
// cancels, and the first-purchase window's routes and closing.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "FlowFixture.h"
#include "base/TouchLock.h"
#include "core/Battle.h"
#include "data/CGlobalConfig.h"
#include "data/CVipLevelData.h"
#include "engine/inspect/Inspect.h"
#include "engine/network/Transfers.h"
#include "host/DesktopHost.h"
#include "host/HostActivity.h"
#include "activities/CLayerGameEvents.h"
#include "hub/CLayerVipPage.h"
#include "hub/FirstBuy.h"
#include "model/CWeb.h"
#include "model/DB_User.h"
#include "model/NewWeb.h"
#include "model/PayController.h"
#include "model/PushManager.h"
#include "shell/WindowManager.h"
#include "support/CaseNames.h"
#include "support/PumpUntil.h"
#include "base/Singleton.h"

namespace {

using Profile = std::map<std::string, std::string>;

// VIP points that reach each level: level k needs kNeed[k].
const int kNeed[16] = {0, 10, 100, 300, 500, 1000, 2000, 3000, 5000, 7000, 10000, 15000, 20000, 30000, 50000, 80000};

// Configuration and tables come from files that are held by singletons once read. A test therefore
// calls configure() or vipTable() before openPage(), which signs in and builds the page from them.
class VipPageTest : public FlowTest {
protected:
    void SetUp() override {
        // The base set-up comes first, because the lines below write into its directory.
        FlowTest::SetUp();
        // No guide runs over the page.
        std::ofstream(writableDir_ + "t_gameGuide.xml") << "<root/>";
        engine::FileUtils::getInstance()->purgeCachedEntries();
    }
    // The sample configuration with these values in place.
    void configure(const Profile& values) {
        // The sample file is edited as text, so all settings that a test does not name keep their
        // sample values.
        std::ifstream in(std::string(HOLLIN_ASSET_DIR) + "/Data/globalConfig.xml");
        std::stringstream text;
        text << in.rdbuf();
        std::string xml = text.str();
        for (const auto& [key, value] : values) {
            // This matches a row only if key and value stand in this order with one space between
            // them. The match ends just before the value's first character, so the value runs from
            // at + row.size() up to the next quote. Both quotes stay in place.
            const std::string row = "key=\"" + key + "\" value=\"";
            const size_t at = xml.find(row);
            // A failed ASSERT leaves configure() and not the calling test. The key is reported,
            // nothing is written, and the test goes on with the sample configuration.
            ASSERT_NE(at, std::string::npos) << key;
            const size_t end = xml.find('"', at + row.size());
            xml.replace(at + row.size(), end - at - row.size(), value);
        }
        std::ofstream(writableDir_ + "globalConfig.xml") << xml;
        engine::FileUtils::getInstance()->purgeCachedEntries();
        // The purge makes the new file visible and the reset drops the object that holds the old
        // values. With one of the two missing, a test could still meet the former configuration.
        hollin::SingletonRegistry::reset({hollin::ResetOrder::CGlobalConfig});
    }
    // The page reads this table in place of the sample's, so that the expected points and gaps of
    // a case can be worked out from kNeed.
    void vipTable() {
        std::ofstream out(writableDir_ + "t_vipinfo.xml");
        out << "<root>";
        for (int k = 0; k <= 15; ++k)
            out << "<row viplv=\"" << k << "\" needpoint=\"" << kNeed[k] << "\" intro=\"$YVIP " << k
                << "$Rprivileges#$Yline two\"/>";
        out << "</root>";
        // Unlike the temporaries used elsewhere, this stream lives to the end of the function. It
        // is closed by hand so that the file is complete before the caches are dropped.
        out.close();
        engine::FileUtils::getInstance()->purgeCachedEntries();
        hollin::SingletonRegistry::reset({hollin::ResetOrder::CVipLevelData});
    }
    // Returns null if the window on top is not the page. The sign-in is an EXPECT because an
    // ASSERT cannot be used in a function that returns a value, so callers check the pointer
    // themselves.
    CLayerVipPage* openPage(const Profile& player) {
        EXPECT_TRUE(login(player));
        enterMainScene();
        auto* page = dynamic_cast<CLayerVipPage*>(WindowManager::Self()->addWindow(
            [](engine::Ref* a, int p) -> engine::Layer* { return CLayerVipPage::create(a, p); }));
        pumpFor(0.5f);  // popped in
        // Toasts from signing in and entering the hub are thrown away here. A later takeToasts()
        // then holds what the test's own taps have caused.
        takeToasts();
        return page;
    }
    // Takes the node itself or, for a wrapper, its child named "text". A null node passes the cast
    // as null and ends at "(none)", so a header part that is absent can be compared like a text.
    static std::string labelText(engine::Node* node) {
        if (auto* label = dynamic_cast<engine::LabelTTF*>(node)) return label->getString();
        if (node && node->getChildByName("text")) return labelText(node->getChildByName("text"));
        return "(none)";
    }
    host::DesktopHost* desk() { return HostActivity::desktop(); }
};

// ---------------------------------------------------------------- header

struct HeaderCase {
    const char* name;
    int level, points;
    // In percent, from 0 to 100.
    float bar;
    std::string pointsText, missing;
    // True when there is no next level: the header then has its "top" part and lacks the
    // "recharge" part.
    bool top;
};

class VipHeaderTest : public VipPageTest, public ::testing::WithParamInterface<HeaderCase> {};

TEST_P(VipHeaderTest, BarPointsAndWhatIsMissing) {
    const HeaderCase& c = GetParam();
    vipTable();
    CLayerVipPage* page = openPage({{"vipLevel", std::to_string(c.level)}, {"vipPoints", std::to_string(c.points)}});
    ASSERT_NE(page, nullptr);
    engine::Node* header = engine::findByName(page, "header");
    ASSERT_NE(header, nullptr);
    auto* bar = dynamic_cast<engine::ProgressTimer*>(header->getChildByName("bar"));
    ASSERT_NE(bar, nullptr);
    // The share is counted from the current level's need and not from zero. At VIP 3 with 400
    // points it is (400 - 300) / (500 - 300) = 50 percent, where 400 / 500 would give 80.
    EXPECT_FLOAT_EQ(bar->getPercentage(), c.bar);
    EXPECT_EQ(labelText(header->getChildByName("points")), c.pointsText);
    EXPECT_EQ(labelText(header->getChildByName("missing")), c.missing);
    EXPECT_EQ(header->getChildByName("top") != nullptr, c.top);
    EXPECT_EQ(header->getChildByName("recharge") != nullptr, !c.top);
}

// Level and points are set separately in the profile and need not agree. VIP 14 with 90000 points
// is past the need of 80000: the bar stops at 100 and the missing points at 0 instead of going
// negative. Level 20 is outside the table and is treated as the top.
const HeaderCase kHeaderCases[] = {
    {"VipZeroNoPoints", 0, 0, 0.f, "0/10", "10", false},
    {"VipZeroHalfway", 0, 5, 50.f, "5/10", "5", false},
    {"VipThreeHalfway", 3, 400, 50.f, "400/500", "100", false},
    {"VipFourteenPastTheNextNeed", 14, 90000, 100.f, "90000/80000", "0", false},
    {"VipFifteenIsTheTop", 15, 90000, 100.f, "90000/--", "(none)", true},
    {"ALevelBeyondTheTableIsTheTop", 20, 90000, 100.f, "90000/--", "(none)", true},
};
INSTANTIATE_TEST_SUITE_P(Header, VipHeaderTest, ::testing::ValuesIn(kHeaderCases),
                         testsupport::caseNames(&HeaderCase::name));

// The level the profile raises from the points and the header the page shows
// for it read the VIP table alike: the header's target is never already met.
struct AgreementCase {
    const char* name;
    int points;
    int level;
    std::string pointsText, missing;
};

class VipAgreementTest : public VipPageTest, public ::testing::WithParamInterface<AgreementCase> {};

TEST_P(VipAgreementTest, TheProfilesLevelAndThePagesTarget) {
    const AgreementCase& c = GetParam();
    vipTable();
    // The sign-in starts from zero, so the level checked below can come from setVipPoint() alone.
    // openPage() is not used, because the points have to change after the hub is entered and
    // before the page is built.
    ASSERT_TRUE(login({{"vipLevel", "0"}, {"vipPoints", "0"}}));
    enterMainScene();
    DB_User::GetData()->setVipPoint(c.points);
    EXPECT_EQ(DB_User::GetData()->getVipLevel(), c.level);
    auto* page = dynamic_cast<CLayerVipPage*>(WindowManager::Self()->addWindow(
        [](engine::Ref* a, int p) -> engine::Layer* { return CLayerVipPage::create(a, p); }));
    ASSERT_NE(page, nullptr);
    engine::Node* header = engine::findByName(page, "header");
    ASSERT_NE(header, nullptr);
    // The level is a bitmap-font label, which labelText() does not read, so it is cast here.
    auto* level = dynamic_cast<engine::LabelBMFont*>(header->getChildByName("level"));
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->getString(), std::to_string(c.level));
    EXPECT_EQ(labelText(header->getChildByName("points")), c.pointsText);
    EXPECT_EQ(labelText(header->getChildByName("missing")), c.missing);
}

// A level is reached at equality: 9 points stay at VIP 0 with 1 missing, while 10 give VIP 1 with
// 100 - 10 = 90 to the next. 450 lies between the needs 300 and 500, which makes VIP 3 with 50
// missing. From 80000 on there is no next need to show.
const AgreementCase kAgreementCases[] = {
    {"NoPointsStayAtVipZero", 0, 0, "0/10", "10"},
    {"OnePointShortOfVipOne", 9, 0, "9/10", "1"},
    {"VipOneExactly", 10, 1, "10/100", "90"},
    {"AMiddleLevel", 450, 3, "450/500", "50"},
    {"VipFifteenExactly", 80000, 15, "80000/--", "(none)"},
    {"BeyondTheTable", 10000000, 15, "10000000/--", "(none)"},
};
INSTANTIATE_TEST_SUITE_P(Levels, VipAgreementTest, ::testing::ValuesIn(kAgreementCases),
                         testsupport::caseNames(&AgreementCase::name));

// ---------------------------------------------------------------- package slots

struct SlotCase {
    const char* name;
    const char* monthlyCardOpen;
    // One flag for each gem package, in order. 1 means bought before, so the doubled first
    // purchase is used up.
    const char* packFlags;
    int cardDays;
    // Each cell in slot order: pay id, 'm' for the monthly card, its column and row, its description.
    std::vector<std::string> cells;
};

class VipSlotTest : public VipPageTest, public ::testing::WithParamInterface<SlotCase> {};

// Cells are compared by where they stand on the screen and not just by their order in the list, so
// a wrong grid position fails as well.
TEST_P(VipSlotTest, CellsInSlotOrder) {
    const SlotCase& c = GetParam();
    configure({{"isMonthlyCardOpen", c.monthlyCardOpen}});
    CLayerVipPage* page = openPage({{"packFlags", c.packFlags}, {"monthlyCardDays", std::to_string(c.cardDays)}});
    ASSERT_NE(page, nullptr);
    std::vector<std::string> cells;
    const std::vector<VipPackageCell*> list = page->getPackageCells();
    // An ASSERT, since front() on an empty list is undefined.
    ASSERT_FALSE(list.empty());
    const float top = list.front()->getPositionY();
    for (VipPackageCell* cell : list) {
        // Columns are 412 points wide, and the cast cuts x down to the column. Rows lie 137 apart
        // and y falls as they go down, so the distance is taken from the first cell. The 0.5
        // rounds it to the nearest row: 274 / 137 + 0.5 = 2.5 becomes row 2.
        const int column = static_cast<int>(cell->getPositionX() / 412.f);
        const int row = static_cast<int>((top - cell->getPositionY()) / 137.f + 0.5f);
        cells.push_back(std::to_string(cell->getPayId()) + (cell->isMonthlyCard() ? "m" : "") + "@" +
                        std::to_string(column) + "," + std::to_string(row) + " " + cell->getIntroText());
    }
    // Slots fill from left to right, two to a row. With the monthly card in slot 0, package 5
    // moves to slot 6, which is column 0 of row 3. Without the card it stands in slot 5, column 1
    // of row 2. Flags missing from the profile read as 0, so those packages still offer the
    // double.
    EXPECT_EQ(cells, c.cells);
}

// Sample pay table: gem packages 0-5, the monthly card 6; English texts.
const SlotCase kSlotCases[] = {
    {"MonthlyCardFirst",
     "1",
     "1,0,0,0,0,0",
     0,
     {"6m@0,0 100 gems a day for 30 days", "0@1,0 Get 60 Gems", "1@0,1 Double on first purchase",
      "2@1,1 Double on first purchase", "3@0,2 Double on first purchase", "4@1,2 Double on first purchase",
      "5@0,3 Double on first purchase"}},
    {"NoMonthlyCardFillsFromTheFirstSlot",
     "0",
     "0,0,1,0,0,1",
     0,
     {"0@0,0 Double on first purchase", "1@1,0 Double on first purchase", "2@0,1 Get 980 Gems",
      "3@1,1 Double on first purchase", "4@0,2 Double on first purchase", "5@1,2 Get 6480 Gems"}},
    {"NoFlagsYetAreSixZeros",
     "0",
     "",
     0,
     {"0@0,0 Double on first purchase", "1@1,0 Double on first purchase", "2@0,1 Double on first purchase",
      "3@1,1 Double on first purchase", "4@0,2 Double on first purchase", "5@1,2 Double on first purchase"}},
    {"ShortFlagsCountAsNotBought",
     "1",
     "1",
     12,
     {"6m@0,0 Monthly card active, 12 days left", "0@1,0 Get 60 Gems", "1@0,1 Double on first purchase",
      "2@1,1 Double on first purchase", "3@0,2 Double on first purchase", "4@1,2 Double on first purchase",
      "5@0,3 Double on first purchase"}},
};
INSTANTIATE_TEST_SUITE_P(Slots, VipSlotTest, ::testing::ValuesIn(kSlotCases), testsupport::caseNames(&SlotCase::name));

// ---------------------------------------------------------------- the payment route

struct RouteCase {
    const char* name;
    const char* published;  // "androidPublishedVersion"
    // The version the host reports for its own package, compared with the published one.
    int apk;
    const char* cell;  // the tapped cell
    int cardDays;
    std::string shown;  // "store <product>", "methods" or "toast <text>"
};

class VipRouteTest : public VipPageTest, public ::testing::WithParamInterface<RouteCase> {};

TEST_P(VipRouteTest, TheTapGoesToTheStoreOrTheMethods) {
    const RouteCase& c = GetParam();
    configure({{"androidPublishedVersion", c.published}});
    // Both versions are in place before the page is opened and tapped, since the route depends on
    // comparing them.
    desk()->config().apkVersion = c.apk;
    CLayerVipPage* page = openPage({{"monthlyCardDays", std::to_string(c.cardDays)}});
    ASSERT_NE(page, nullptr);
    tapNode(engine::findByName(page, c.cell));
    // The host answers in a later frame, and a store purchase goes on to the
    // server. No game time passes meanwhile: a push poll would bring the
    // booked recharge, a later outcome than the route.
    ASSERT_TRUE(testsupport::pumpUntil(
        [this] {
            // All three must be zero at the same moment. The host's answer can lead to a server
            // request and that to a transfer, so one of them being empty does not show that the
            // chain is over.
            return director()->getMainThreadQueue()->pending() == 0 && NewWeb::getInstance()->pendingCount() == 0 &&
                   engine::transfersInFlight() == 0;
        },
        12.0, 0.f));
    // The pieces are joined into one string without a separator. An outcome that comes on top of
    // the expected one, such as a store purchase that also opens the methods, makes the comparison
    // fail.
    std::string shown;
    if (!desk()->storeProducts().empty()) shown = "store " + desk()->storeProducts().front();
    if (page->getPaymentMethodLayer()) shown += "methods";
    for (const auto& t : takeToasts()) shown += "toast " + t;
    EXPECT_EQ(shown, c.shown);
    EXPECT_TRUE(director()->getTouchDispatcher()->isDispatchEvents()) << "touches work again";
}

// A published version below the host's goes straight to the store: 5 against 6 does, while 5
// against 5 and 7 against 6 open the methods. The monthly-card cases use 0 against 1 to stay on
// the store route, which leaves the days to decide: 3 left can be bought again, 4 cannot.
const RouteCase kRouteCases[] = {
    {"OlderPublishedVersionBuysAtOnce", "5", 6, "package1", 0, "store com.vintrels.kvtm.t1"},
    {"SamePublishedVersionOffersTheMethods", "5", 5, "package1", 0, "methods"},
    {"NewerPublishedVersionOffersTheMethods", "7", 6, "package1", 0, "methods"},
    {"MonthlyCardWithThreeDaysLeft", "0", 1, "monthlyCard", 3, "store com.vintrels.kvtm.t6"},
    {"MonthlyCardWithFourDaysLeft", "0", 1, "monthlyCard", 4, "toast You cannot buy the monthly card yet"},
};
INSTANTIATE_TEST_SUITE_P(Routes, VipRouteTest, ::testing::ValuesIn(kRouteCases),
                         testsupport::caseNames(&RouteCase::name));

TEST_F(VipPageTest, ADragOfMoreThanTenPointsIsNoTap) {
    // With published version 0 a tap buys at once, so the recorded store products tell whether a
    // gesture counted as a tap.
    configure({{"androidPublishedVersion", "0"}});
    CLayerVipPage* page = openPage({});
    ASSERT_NE(page, nullptr);
    VipPackageCell* cell = dynamic_cast<VipPackageCell*>(engine::findByName(page, "package2"));
    ASSERT_NE(cell, nullptr);
    const engine::Vec2 start =
        cell->convertToWorldSpace(engine::Vec2(VipPackageCell::kWidth / 2, VipPackageCell::kHeight / 2));
    engine::TouchDispatcher* touches = director()->getTouchDispatcher();
    // The refused drag comes first. The same list is checked after both rounds, so it would hold
    // two products if the 11-point move had bought as well.
    for (float move : {11.f, 9.f}) {
        touches->touchBegan(1, start);
        touches->touchMoved(1, start + engine::Vec2(move, 0));
        touches->touchEnded(1, start + engine::Vec2(move, 0));
        // The host's answer and what follows from it are finished before the next round, so that a
        // purchase still under way does not block the next gesture.
        pump(3);
        settle();
    }
    EXPECT_EQ(desk()->storeProducts(), std::vector<std::string>{"com.vintrels.kvtm.t2"})
        << "only the 9-point move buys";
}

TEST_F(VipPageTest, PrivilegesStartAtTheLevelAndTurnByTheButtons) {
    vipTable();
    CLayerVipPage* page = openPage({{"vipLevel", "1"}, {"vipPoints", "20"}});
    ASSERT_NE(page, nullptr);
    tapNode(engine::findByName(page, "toggle"));
    ASSERT_TRUE(page->isShowingPrivileges());
    // The two modes replace each other: while the privileges are shown, the page has no package
    // cells.
    EXPECT_TRUE(page->getPackageCells().empty());
    EXPECT_EQ(page->getPrivilegePage(), 1);
    // Page 1 is the first page, there being none for VIP 0, so there is nothing to go back to.
    EXPECT_FALSE(engine::findByName(page, "previousPage")->isVisible());
    page->turnRight();
    page->turnRight();  // ignored while the first turn runs
    EXPECT_EQ(page->getPrivilegePage(), 2);
    // Long enough for a turn to finish. Until then further turns are ignored, and so the loop
    // below waits after each one too.
    pumpFor(0.4f);
    EXPECT_TRUE(engine::findByName(page, "previousPage")->isVisible());
    // Thirteen turns lead from page 2 to page 15. The other seven must leave it there.
    for (int i = 0; i < 20; ++i) {
        page->turnRight();
        pumpFor(0.4f);
    }
    EXPECT_EQ(page->getPrivilegePage(), 15);
    EXPECT_FALSE(engine::findByName(page, "nextPage")->isVisible());
    tapNode(engine::findByName(page, "toggle"));
    EXPECT_FALSE(page->isShowingPrivileges());
    // Six gem packages and the monthly card, built again after the way back.
    EXPECT_EQ(page->getPackageCells().size(), 7u);
}

TEST_F(VipPageTest, EveryPictureOfThePagesIsInTheSampleAtlases) {
    // Published version 9 is above the host's, so the tap opens the method layer and its pictures
    // are loaded too.
    configure({{"androidPublishedVersion", "9"}});
    // The capture starts before the page is built, since a picture that is not found is logged at
    // the time it is loaded.
    engine::LogCapture log;
    CLayerVipPage* page = openPage({});
    ASSERT_NE(page, nullptr);
    tapNode(engine::findByName(page, "package0"));
    ASSERT_NE(page->getPaymentMethodLayer(), nullptr);
    tapNode(engine::findByName(page->getPaymentMethodLayer(), "close"));
    EXPECT_EQ(page->getPaymentMethodLayer(), nullptr) << "the close button removes the methods";
    EXPECT_TRUE(desk()->storeProducts().empty() && desk()->payOrders().empty()) << "and buys nothing";
    tapNode(engine::findByName(page, "toggle"));
    // By now the packages, the method layer and the privileges have been shown. The first-purchase
    // window is the last set of pictures to load.
    WindowManager::Self()->addWindow(FirstBuy::create);
    pump(2);
    // These are pieces of the messages looked for in the log. On failure the whole log is printed,
    // which names the picture.
    for (const char* fragment : {"missing", "no frame", "cannot"}) EXPECT_FALSE(log.contains(fragment)) << log.joined();
}

// ---------------------------------------------------------------- recharges the desktop host answers

struct RechargeCase {
    const char* name;
    host::HostOutcome outcome;
    bool booked;
};

class VipRechargeTest : public VipPageTest, public ::testing::WithParamInterface<RechargeCase> {};

// Pay item 0 (60 gems, doubled on the first purchase) through the method
// layer: the server books it and pushes the recharge; the page shows the new
// VIP points and the used first-purchase bonus.
TEST_P(VipRechargeTest, TheHostsAnswerAndThePushedRecharge) {
    const RechargeCase& c = GetParam();
    server_.withState([](devserver::GameState& s) {
        s.tables = devserver::loadBattleTables(std::string(HOLLIN_ASSET_DIR) + "/Data");
    });
    // The host will give this answer to the store purchase, so the three cases take the same path
    // up to that point.
    desk()->config().storePurchase.outcome = c.outcome;
    CLayerVipPage* page =
        openPage({{"gems", "100"}, {"vipPoints", "0"}, {"vipLevel", "0"}, {"packFlags", "0,0,0,0,0,0"}});
    ASSERT_NE(page, nullptr);
    engine::Node* header = engine::findByName(page, "header");
    // The starting value, so that a later "60/100" is known to come from the purchase.
    EXPECT_EQ(labelText(header->getChildByName("points")), "0/10");

    tapNode(engine::findByName(page, "package0"));
    ASSERT_NE(page->getPaymentMethodLayer(), nullptr) << "published version 1, package 1";
    tapNode(engine::findByName(page->getPaymentMethodLayer(), "menu"));  // its first item: the store
    EXPECT_EQ(page->getPaymentMethodLayer(), nullptr);
    pump(3);  // the host answers in a later frame
    settle();
    // Periodic polls may have gone out already, so the wait below is for one more than the number
    // seen so far and not for a fixed count.
    const size_t polls = server_.requestsTo("user/push").size();
    PushManager::getInstance()->requestPush(0);
    ASSERT_TRUE(waitForRequests("user/push", polls + 1));
    // The poll's answer reaches the profile in a later frame.
    testsupport::pumpUntil([&] { return page->getFirstBuyFlags()[0] == 1; }, c.booked ? 5.0 : 0.3);

    // For a refused or cancelled payment the wait above is meant to run out: nothing may be booked
    // within its 0.3 seconds. Touches and the charge lock must be back to normal in all three
    // cases.
    EXPECT_TRUE(director()->getTouchDispatcher()->isDispatchEvents());
    EXPECT_FALSE(CommonUtils::isChargeTouchBlocked());
    // The server hears of a payment just when the host reports it as paid.
    EXPECT_EQ(server_.requestsTo("User/GooglePay").size(), c.booked ? 1u : 0u);
    // Looked up again, because the page may have rebuilt its header and cells after the push,
    // which would leave the earlier pointer stale.
    header = engine::findByName(page, "header");
    auto* first = dynamic_cast<VipPackageCell*>(engine::findByName(page, "package0"));
    ASSERT_NE(first, nullptr);
    if (c.booked) {
        EXPECT_EQ(takeToasts(), std::vector<std::string>{text("充值成功")});
        // 100 gems to begin with and twice 60 from the package make 220. The VIP points checked
        // next count the 60 once, without the bonus.
        EXPECT_EQ(DB_User::GetData()->getRMB(), 220);
        EXPECT_EQ(labelText(header->getChildByName("points")), "60/100") << "VIP 1 from 60 points, VIP 2 at 100";
        EXPECT_EQ(DB_User::GetData()->getVipLevel(), 1);
        EXPECT_EQ(page->getFirstBuyFlags()[0], 1);
        EXPECT_EQ(first->getIntroText(), "Get 60 Gems") << "the bonus is used";
        EXPECT_EQ(serverProfile("packFlags"), "1,0,0,0,0,0");
        EXPECT_EQ(DB_User::GetData()->getVipPackStatus(), "1,0,0,0,0,0") << "the profile agrees with the server";
    } else {
        // A payment that the host fails or the player cancels passes without a toast, and the
        // first-purchase double stays on offer.
        EXPECT_TRUE(takeToasts().empty());
        EXPECT_EQ(DB_User::GetData()->getRMB(), 100);
        EXPECT_EQ(labelText(header->getChildByName("points")), "0/10");
        EXPECT_EQ(DB_User::GetData()->getVipPackStatus(), "0,0,0,0,0,0");
        EXPECT_EQ(first->getIntroText(), "Double on first purchase");
    }
}

const RechargeCase kRechargeCases[] = {
    {"Paid", host::HostOutcome::Success, true},
    {"Failed", host::HostOutcome::Failure, false},
    {"Cancelled", host::HostOutcome::Cancel, false},
};
INSTANTIATE_TEST_SUITE_P(Host, VipRechargeTest, ::testing::ValuesIn(kRechargeCases),
                         testsupport::caseNames(&RechargeCase::name));

// A host that cannot be asked to pay (it lacks the method) never answers: the
// purchase ends at once as a failure, the payment lock is lifted and the page
// takes taps again. An order that comes without an id is a failure as well,
// and no empty order goes to the host.
struct StrandedCase {
    const char* name;
    const char* method;      // the method layer's item: "google" or "zeph"
    const char* missing;     // the host method the host lacks, "" for none
    const char* orderReply;  // the order request's reply, "" for the server's own
    const char* toast;
};

class VipStrandedTest : public VipPageTest, public ::testing::WithParamInterface<StrandedCase> {};

TEST_P(VipStrandedTest, ThePurchaseFailsAndTouchesWorkAgain) {
    const StrandedCase& c = GetParam();
    CLayerVipPage* page = openPage({});
    ASSERT_NE(page, nullptr);
    // An empty string stands for "no change", so the case without a missing method fails on the
    // server's reply alone.
    if (*c.missing) desk()->config().missingMethods = {c.missing};
    if (*c.orderReply) server_.queueReply("user/BuyGoldNew_zeph", c.orderReply);
    tapNode(engine::findByName(page, "package0"));
    ASSERT_NE(page->getPaymentMethodLayer(), nullptr);
    tapNode(engine::findByName(page->getPaymentMethodLayer(), c.method));
    pump(3);
    settle();
    // Three separate states have to be cleared: the charge lock, the dispatcher's switch and the
    // pending purchase. One left set could keep the next purchase from starting.
    EXPECT_FALSE(CommonUtils::isChargeTouchBlocked());
    EXPECT_TRUE(director()->getTouchDispatcher()->isDispatchEvents());
    EXPECT_FALSE(PayController::isPending());
    EXPECT_EQ(takeToasts(), std::vector<std::string>{text(c.toast)});
    EXPECT_TRUE(desk()->payOrders().empty());
    EXPECT_TRUE(desk()->storeProducts().empty());
    // The flags above could be right while the page is still blocked. A real second tap that opens
    // the methods again settles it.
    tapNode(engine::findByName(page, "package0"));
    EXPECT_NE(page->getPaymentMethodLayer(), nullptr) << "the page takes taps again";
}

// "1#" has a success field and nothing after the separator, so the order has no id. That case has
// its own toast, which tells it apart from a host that lacks the payment method.
const StrandedCase kStrandedCases[] = {
    {"StoreNotOffered", "google", "doPayGooglePlay", "", "充值失败"},
    {"OrderPaymentNotOffered", "zeph", "doPay", "", "充值失败"},
    {"OrderWithoutAnId", "zeph", "", "1#", "充值失败，订单号获取失败！"},
};
INSTANTIATE_TEST_SUITE_P(Host, VipStrandedTest, ::testing::ValuesIn(kStrandedCases),
                         testsupport::caseNames(&StrandedCase::name));

TEST_F(VipPageTest, ARefusedRechargeAndMonthlyCardTurnTouchesBackOn) {
    CLayerVipPage* page = openPage({});
    ASSERT_NE(page, nullptr);
    // 85 is the notice for a recharge and 87 the one for the monthly card, each with its own
    // failure text.
    const std::pair<int, const char*> outcomes[] = {{85, "充值失败"}, {87, "购买月卡失败"}};
    for (const auto& [id, toast] : outcomes) {
        // The lock is set by hand, with no purchase behind it, so the notice handler alone can
        // lift it. Each round sets it anew because the round before has released it.
        CommonUtils::blockChargeTouch();
        // The first field, 0, marks a refusal.
        Notification(id, "0#1");
        EXPECT_FALSE(CommonUtils::isChargeTouchBlocked()) << id;
        EXPECT_EQ(takeToasts(), std::vector<std::string>{text(toast)}) << id;
    }
}

// ---------------------------------------------------------------- the first-purchase window

struct FirstBuyCase {
    const char* name;
    const char* packFlags;
    // The name of the picture on the button, which stands in for its text.
    std::string label;
    // The class name of the window expected on top after the tap.
    std::string opens;
};

class FirstBuyRouteTest : public VipPageTest, public ::testing::WithParamInterface<FirstBuyCase> {};

TEST_P(FirstBuyRouteTest, TheButtonByTheBuyTotal) {
    const FirstBuyCase& c = GetParam();
    ASSERT_TRUE(login({{"packFlags", c.packFlags}}));
    enterMainScene();
    auto* window = dynamic_cast<FirstBuy*>(WindowManager::Self()->addWindow(FirstBuy::create));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->getButtonLabel(), c.label);
    EXPECT_EQ(window->getButtonPriority(), window->getTouchPriority() - 10);
    // Counted while the first-purchase window is open. The same number after the tap means that
    // the new window took its place, where one stacked on top would make it one more.
    const size_t windows = WindowManager::Self()->getWindowStack(WindowManager::Self()->getCurrentScene()).size();
    tapNode(engine::findByName(window, "button"));
    pump(2);
    WindowManager* manager = WindowManager::Self();
    EXPECT_EQ(manager->getWindowStack(manager->getCurrentScene()).size(), windows) << "in the window's place";
    engine::Layer* top = manager->getPopLayer();
    ASSERT_NE(top, nullptr);
    // The class name is a C string, so its characters are compared and not its address.
    EXPECT_STREQ(top->getDescriptionClass(), c.opens.c_str());
}

// The flags are added up. A sum of 0, including an empty string, leads to the recharge page, and
// one bought package is enough to send the button to the events.
const FirstBuyCase kFirstBuyCases[] = {
    {"NeverBoughtRecharges", "0,0,0,0,0,0", "shou_chong_chong_zhi.png", "CLayerVipPage"},
    {"NoFlagsRecharges", "", "shou_chong_chong_zhi.png", "CLayerVipPage"},
    {"BoughtClaimsAtTheEvents", "0,0,1,0,0,0", "shou_chong_ling_qu_en.png", "CLayerGameEvents"},
};
INSTANTIATE_TEST_SUITE_P(Routes, FirstBuyRouteTest, ::testing::ValuesIn(kFirstBuyCases),
                         testsupport::caseNames(&FirstBuyCase::name));

// A store purchase paid on the recharge page, and the window opened before
// the push poll brings the booking: the pushed recharge books the bought
// item's flag, and the window closes.
TEST_F(VipPageTest, TheFirstPurchaseWindowClosesWhenThePushBooksAStorePurchase) {
    server_.withState([](devserver::GameState& s) {
        s.tables = devserver::loadBattleTables(std::string(HOLLIN_ASSET_DIR) + "/Data");
    });
    desk()->config().storePurchase.outcome = host::HostOutcome::Success;
    // The empty flags are part of the case: the booking has to build the whole list before it can
    // set one flag in it.
    CLayerVipPage* page = openPage({{"gems", "100"}, {"vipPoints", "0"}, {"vipLevel", "0"}, {"packFlags", ""}});
    ASSERT_NE(page, nullptr);
    // The periodic poll is held while the purchase goes through, so that only
    // the poll asked for below can take the booking, however many frames the
    // purchase takes.
    PushManager::getInstance()->stopPush();
    ASSERT_TRUE(testsupport::tickAndAnswer(0.f)) << "a poll already out is answered first";
    // Counted after the last open poll has been answered, so that a higher number below can come
    // from a new poll alone.
    const size_t polls = server_.requestsTo("user/push").size();
    tapNode(engine::findByName(page, "package1"));
    ASSERT_NE(page->getPaymentMethodLayer(), nullptr);
    tapNode(engine::findByName(page->getPaymentMethodLayer(), "menu"));
    ASSERT_TRUE(waitForRequests("User/GooglePay", 1));
    // The lifted charge lock marks the end of the purchase on the client. The request seen above
    // shows just that it reached the server.
    ASSERT_TRUE(testsupport::pumpUntil([] { return !CommonUtils::isChargeTouchBlocked(); }));
    // If a poll had gone out in between, the profile could hold the booking already and the window
    // would open in its other state.
    ASSERT_EQ(server_.requestsTo("user/push").size(), polls) << "no poll has taken the booking yet";
    page->close();
    // Closing takes effect in later frames. The page has to be gone before the next window opens,
    // so that this window is met by itself.
    ASSERT_TRUE(testsupport::pumpUntil(
        [&] { return engine::findAllOfType<CLayerVipPage>(WindowManager::Self()->getRunScene()).empty(); }));

    WindowManager* manager = WindowManager::Self();
    auto* window = dynamic_cast<FirstBuy*>(manager->addWindow(FirstBuy::create));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->getButtonLabel(), "shou_chong_chong_zhi.png") << "nothing booked yet";
    // Polling was stopped above, so it is started again before a poll is asked for.
    PushManager::getInstance()->startPush();
    PushManager::getInstance()->requestPush(0);
    ASSERT_TRUE(waitForRequests("user/push", polls + 1));
    // Searched by type and not through the earlier pointer, since a closed window may have been
    // freed.
    EXPECT_TRUE(testsupport::pumpUntil([&] { return engine::findAllOfType<FirstBuy>(manager->getRunScene()).empty(); }))
        << "closed by the pushed recharge";
    DB_User* user = DB_User::GetData();
    // The bought item is package 1, so the second of six flags is set.
    EXPECT_EQ(user->getVipPackStatus(), "0,1,0,0,0,0") << "an empty status is sized by the pay table";
    EXPECT_EQ(user->getBuyTotal(), 1);
    // 100 gems to begin with and twice 300 make 700. The VIP points below count the 300 once, and
    // that is enough for level 3.
    EXPECT_EQ(user->getRMB(), 700) << "300 gems, doubled";
    EXPECT_EQ(user->getVipPoint(), 300);
    EXPECT_EQ(user->getVipLevel(), 3);
    EXPECT_EQ(serverProfile("packFlags"), "0,1,0,0,0,0");
}

// A pending recharge the server books while the window is open closes it; the
// same notice before any purchase leaves it.
TEST_F(VipPageTest, TheFirstPurchaseWindowClosesOnceARechargeIsBooked) {
    ASSERT_TRUE(login({{"packFlags", "0,0,0,0,0,0"}}));
    enterMainScene();
    WindowManager* manager = WindowManager::Self();
    auto* window = dynamic_cast<FirstBuy*>(manager->addWindow(FirstBuy::create));
    ASSERT_NE(window, nullptr);
    // The notice is posted by hand with no purchase on record. The window must look at the buy
    // total itself and not close on the notice alone.
    engine::NotificationCenter::getInstance()->postNotification("FirstBuyChange");
    pump(2);
    EXPECT_EQ(manager->getPopLayer(), window) << "no purchase yet";

    CWeb::Request()->recharge("7", "purchase-record");
    // settle() lets the server's answer arrive and be booked, and the frames after it give the
    // window time to be removed.
    settle();
    pump(2);
    EXPECT_GT(DB_User::GetData()->getBuyTotal(), 0);
    // As the window may be freed by now, the scene is searched for its type and the pointer is
    // left alone.
    EXPECT_EQ(engine::findAllOfType<FirstBuy>(manager->getRunScene()).size(), 0u) << "closed";
}

}  // namespace
