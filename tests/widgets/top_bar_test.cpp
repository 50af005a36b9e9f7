// The top information bar: its counters follow the profile, also after an
// energy purchase answered by the local game server; the plus of each counter,
// the energy popup while the counter is held, the portrait's tap, and the
// registrations that exist only while a counter is on the screen.
#include <string>
#include <vector>

#include "SampleWidgets.h"
#include "core/DevServer.h"
#include "hub/CLayerGoldMint.h"
#include "hub/CLayerVipPage.h"
#include "model/CFormationConfig.h"
#include "model/CWeb.h"
#include "model/DB_User.h"
#include "model/GameSave.h"
#include "model/NewWeb.h"
#include "shell/WindowManager.h"
#include "support/CaseNames.h"
#include "support/Journal.h"
#include "support/PumpUntil.h"
#include "support/ServerList.h"
#include "widgets/CLayerEnergyInfo.h"
#include "widgets/UserInfoPanel.h"
#include "host/HostLoop.h"

namespace {

using engine::Vec2;
using namespace widgettest;

// Counts the touches that reach it.
struct TouchCounter : engine::TargetedTouchDelegate {
    int began = 0;
    bool ccTouchBegan(engine::Touch*, engine::Event*) override {
        ++began;
        // Refusing the touch after counting it means this delegate never claims one, so it can
        // watch without changing what the others receive.
        return false;
    }
};

// Each test starts from the same profile: 500 money, 40 gems and 100 of 120 energy. The label
// checks that expect "500" or "120" without setting them rely on it.
class TopBarTest : public SampleWidgetTest {
protected:
    void SetUp() override {
        SampleWidgetTest::SetUp();
        // The journal is shared, and the tests compare total numbers of purchases, so it has to
        // start empty.
        testsupport::clearJournal();
        user()->setUserMoney(500);
        user()->setUserRMB(40);
        user()->setMaxEnergy(120);
        user()->setEnergy(100);
    }
    static DB_User* user() { return DB_User::GetData(); }
    // A parent layer at a touch priority holding the counter at (568, 320).
    template <class T>
    T* inLayer(T* counter, int priority) {
        auto* layer = engine::Layer::create();
        // The layer has its priority and is in the scene before the counter is added, because the
        // counter takes its own priority from the layer when it enters.
        layer->setTouchPriority(priority);
        scene_->addChild(layer);
        counter->setPosition(568, 320);
        layer->addChild(counter);
        return counter;
    }
    // The window classes opened on the window manager's current stack.
    static std::vector<std::string> windows() {
        std::vector<std::string> out;
        WindowManager* wm = WindowManager::Self();
        // Lists the oldest window first. An entry without a window object gives an empty name, so
        // the list keeps the stack's length.
        for (CWindow* w : wm->getWindowStack(wm->getCurrentScene()))
            out.push_back(w->getWindow() ? w->getWindow()->getDescriptionClass() : "");
        return out;
    }
    // The plus of a counter at (568, 320) sits at (647.5, 319).
    static constexpr float kPlusX = 647.5f, kPlusY = 319;
};

TEST_F(TopBarTest, CountersFollowTheProfileNotifications) {
    auto* money = show(UserInfoPanelMoney::create());
    auto* gems = show(UserInfoPanelRMB::create());
    auto* energy = show(UserInfoPanelEnergy::create());
    auto* arena = show(engine::make<UserInfoPanelBattleMoney>(&UserInfoPanelBattleMoney::init));
    auto* vip = show(engine::make<UserInfoPanelVIP>(&UserInfoPanelVIP::init));
    // The amount is above 2147483647, the largest signed 32-bit number, so a value or format
    // narrowed on the way to the label would show.
    user()->setUserMoney(3000000000LL);  // beyond 32 bits, in full
    user()->setUserRMB(1234567);
    user()->setEnergy(77);
    user()->setBattleMoney(9);
    user()->setVipLevel(4);
    engine::NotificationCenter::getInstance()->postNotification("SYSTEM_USERINFO_CHANGE");
    EXPECT_EQ(money->getValueLabel()->getString(), "3000000000");
    EXPECT_EQ(gems->getValueLabel()->getString(), "1234567");
    EXPECT_EQ(energy->getCurrentLabel()->getString(), "77");
    EXPECT_EQ(energy->getMaxLabel()->getString(), "120");
    EXPECT_EQ(arena->getValueLabel()->getString(), "9");
    EXPECT_EQ(vip->getValueLabel()->getString(), "4");
}

TEST_F(TopBarTest, EnergyAboveItsMaximumShowsInBlue) {
    struct Case {
        int energy, max;
        const char* font;
    };
    auto* energy = show(UserInfoPanelEnergy::create());
    // Only energy strictly above the maximum changes the font: 130 of 120 does, 120 of 120 does
    // not. The maximum's own label keeps its font in each case.
    for (const Case& c : {Case{130, 120, "num_zhu_ye_lan_01.fnt"}, Case{120, 120, "num_zhu_ye_bai_01.fnt"},
                          Case{3, 120, "num_zhu_ye_bai_01.fnt"}}) {
        SCOPED_TRACE(c.energy);
        // The maximum goes first, so that the change posted by setEnergy finds both numbers of the
        // row in place.
        user()->setMaxEnergy(c.max);
        user()->setEnergy(c.energy);  // posts the change
        EXPECT_EQ(energy->getCurrentLabel()->getFntFile(), c.font);
        EXPECT_EQ(energy->getMaxLabel()->getFntFile(), "num_zhu_ye_bai_01.fnt");
    }
}

TEST_F(TopBarTest, CounterRegistersBeforeItsParentLayerAndOnlyWhileShown) {
    struct Case {
        bool inLayer;
        int expected;
    };
    // Lower priorities are asked first, so the counter takes its layer's -200 less 1. With no
    // layer above it to go by it uses 0.
    for (const Case& c : {Case{true, -201}, Case{false, 0}}) {
        SCOPED_TRACE(c.inLayer);
        auto* money = UserInfoPanelMoney::create();
        if (c.inLayer)
            inLayer(money, -200);
        else
            show(money);
        ASSERT_TRUE(money->isTouchRegistered());
        auto* asDelegate = static_cast<engine::TargetedTouchDelegate*>(money);
        EXPECT_EQ(director()->getTouchDispatcher()->getPriority(asDelegate), c.expected);
        // The counter is still read after it has left its parent, so this reference has to keep it
        // alive.
        engine::RefPtr<UserInfoPanelMoney> keep(money);
        money->removeFromParent();
        EXPECT_FALSE(money->isTouchRegistered());
        EXPECT_FALSE(engine::NotificationCenter::getInstance()->hasObserver(money, "SYSTEM_USERINFO_CHANGE"));
        user()->setUserMoney(42);
        EXPECT_EQ(money->getValueLabel()->getString(), "500") << "a counter off the screen is not told";
        // The next case builds a new counter, which has to start from 500 for the label check
        // above to mean the same.
        user()->setUserMoney(500);
    }
}

// A window that takes every touch at its own priority, as the pages do.
struct SwallowingWindow : engine::Layer {
    // Claiming the touch, together with the swallowing set below, keeps it from all delegates
    // asked later; a counter asked after the window would get nothing.
    bool ccTouchBegan(engine::Touch*, engine::Event*) override { return true; }
};

// Pages lay their counters out under plain nodes of the window; the counters
// are still asked just before the window that swallows every touch, so their
// plus opens its window and holding the energy counter shows the popup.
class CounterInWindowTest : public TopBarTest, public ::testing::WithParamInterface<int> {
protected:
    template <class T>
    T* inWindow(T* counter, int plainNodes) {
        auto* window = new SwallowingWindow();
        window->init();
        window->autorelease();
        // Mode, priority and swallowing are all set before touch is enabled and the window enters
        // the scene, so it registers with these values.
        window->setTouchMode(engine::TouchMode::OneByOne);
        window->setTouchPriority(-200);
        window->setSwallowsTouches(true);
        window->setTouchEnabled(true);
        scene_->addChild(window);
        engine::Node* holder = window;
        // Builds a chain below the window: with 0 the counter is its direct child, with 2 it
        // stands under two nested nodes. These nodes have no touch priority, so the counter must
        // look further up to find the -200.
        for (int i = 0; i < plainNodes; ++i) {
            engine::Node* plain = engine::Node::create();
            holder->addChild(plain);
            holder = plain;
        }
        counter->setPosition(568, 320);
        holder->addChild(counter);
        return counter;
    }
};

TEST_P(CounterInWindowTest, TheCounterIsAskedBeforeTheWindowItStandsIn) {
    auto* money = inWindow(UserInfoPanelMoney::create(), GetParam());
    EXPECT_EQ(director()->getTouchDispatcher()->getPriority(static_cast<engine::TargetedTouchDelegate*>(money)), -201);
    tap(kPlusX, kPlusY);
    EXPECT_EQ(windows(), (std::vector<std::string>{"CLayerGoldMint"}));
    // The two counters would share one place and one priority, so the first leaves before the
    // second comes. The first window stays behind at -200, still asked after the new counter's
    // -201.
    money->getParent()->removeChild(money);

    auto* energy = inWindow(UserInfoPanelEnergy::create(), GetParam());
    // (540, 320) is on the counter but away from its plus, which is what shows the popup instead
    // of pressing the button.
    began(540, 320);
    EXPECT_EQ(CLayerEnergyInfo::getInstance()->getParent(), scene_) << "held: the popup shows";
    ended(540, 320);
    EXPECT_EQ(CLayerEnergyInfo::getInstance()->getParent(), nullptr);
    tap(kPlusX, kPlusY);
    EXPECT_EQ(testsupport::journal("WindowManager::buyEnergy").size(), 1u);
    energy->removeFromParent();
}

// The number leads the case's name, for example 2PlainNodesBetween.
INSTANTIATE_TEST_SUITE_P(PlainNodes, CounterInWindowTest, ::testing::Values(0, 1, 2),
                         testsupport::caseNames([](int n) { return std::to_string(n) + "PlainNodesBetween"; }));

TEST_F(TopBarTest, MoneyAndGemPlusOpenTheirWindowsOnlyWhenReleasedOnThePlus) {
    auto* money = show(UserInfoPanelMoney::create());
    began(kPlusX, kPlusY);
    EXPECT_TRUE(money->getPlusDown()->isVisible());
    EXPECT_FALSE(money->getPlus()->isVisible());
    // The release is 60 right of the plus's centre, at x = 707.5. The pressed picture must give
    // way to the normal one even though the tap does not count.
    moved(kPlusX + 60, kPlusY);
    ended(kPlusX + 60, kPlusY);
    EXPECT_TRUE(money->getPlus()->isVisible());
    EXPECT_FALSE(money->getPlusDown()->isVisible());
    EXPECT_TRUE(windows().empty()) << "dragged off the plus";
    tap(568, 320);
    EXPECT_TRUE(windows().empty()) << "the counter's middle does nothing";
    tap(kPlusX, kPlusY);
    EXPECT_EQ(windows(), (std::vector<std::string>{"CLayerGoldMint"}));
    // The gem counter takes the same place, so the money counter has to go first. Its window stays
    // on the stack, which is why the last list names both.
    money->removeFromParent();
    show(UserInfoPanelRMB::create());
    tap(kPlusX, kPlusY);
    EXPECT_EQ(windows(), (std::vector<std::string>{"CLayerGoldMint", "CLayerVipPage"}));
}

TEST_F(TopBarTest, ButtonsOffHidesThePlusIgnoresTapsAndCentresTheMoney) {
    // The money counter stands apart at x = 300, so each can be tapped by itself. The plus is 79.5
    // right of a counter's centre, hence the second tap at 379.5.
    auto* money = show(UserInfoPanelMoney::create(), 300, 320);
    auto* gems = show(UserInfoPanelRMB::create());
    money->setButtonStatus(false);
    gems->setButtonStatus(false);
    EXPECT_FALSE(money->getPlus()->isVisible());
    EXPECT_FALSE(money->getPlusDown()->isVisible());
    EXPECT_FALSE(money->isTapEnabled());
    // With the plus gone the money's value moves to the middle, x = 0, while the gems' value
    // stands at -7.
    EXPECT_EQ(money->getValueLabel()->getPosition(), Vec2(0, -5));
    EXPECT_EQ(gems->getValueLabel()->getPosition(), Vec2(-7, -5));
    tap(kPlusX, kPlusY);
    tap(300 + 79.5f, kPlusY);
    EXPECT_TRUE(windows().empty());
}

TEST_F(TopBarTest, HoldingTheEnergyCounterShowsThePopupAndOnlyTheReleaseOnThePlusBuys) {
    auto* energy = show(UserInfoPanelEnergy::create());
    CLayerEnergyInfo* popup = CLayerEnergyInfo::getInstance();
    began(540, 320);
    EXPECT_EQ(popup->getParent(), scene_);
    // The release is still on the counter but not on its plus, so the popup closes and nothing is
    // bought.
    ended(560, 320);
    EXPECT_EQ(popup->getParent(), nullptr);
    EXPECT_TRUE(testsupport::journal("WindowManager::buyEnergy").empty());

    // Where the finger lifts decides the purchase, not where it went down: this touch opens the
    // popup, slides onto the plus and buys on release.
    began(540, 320);
    moved(kPlusX, kPlusY);
    ended(kPlusX, kPlusY);
    EXPECT_EQ(popup->getParent(), nullptr);
    EXPECT_EQ(testsupport::journal("WindowManager::buyEnergy").size(), 1u) << "slid onto the plus";

    began(kPlusX, kPlusY);
    EXPECT_TRUE(energy->getPlusDown()->isVisible());
    EXPECT_EQ(popup->getParent(), nullptr) << "the plus shows no popup";
    ended(kPlusX, kPlusY);
    // The journal is not cleared between the steps, so the expected size grows by one with each
    // purchase.
    EXPECT_EQ(testsupport::journal("WindowManager::buyEnergy").size(), 2u);
    EXPECT_TRUE(energy->getPlus()->isVisible());

    // Unlike the money and gem counters, this one goes on taking taps with its buttons off, so
    // hiding the plus does not stop purchases.
    energy->setButtonStatus(false);
    tap(kPlusX, kPlusY);
    EXPECT_EQ(testsupport::journal("WindowManager::buyEnergy").size(), 3u) << "the energy counter keeps its taps";
    began(900, 320);
    EXPECT_EQ(popup->getParent(), nullptr) << "outside the counter";
    ended(900, 320);
}

TEST_F(TopBarTest, EnergyCounterTakenAwayWhileHeldTakesThePopupWithIt) {
    auto* energy = show(UserInfoPanelEnergy::create());
    began(540, 320);
    ASSERT_EQ(CLayerEnergyInfo::getInstance()->getParent(), scene_);
    // The popup is shared and hangs on the scene, not on the counter, so it would stay open if the
    // counter did not close it on leaving.
    energy->removeFromParent();
    EXPECT_EQ(CLayerEnergyInfo::getInstance()->getParent(), nullptr);
    // The finger lifts when the counter is already gone; the touch still has to end without it.
    ended(540, 320);
}

TEST_F(TopBarTest, VipAndArenaCountersTakeEveryTouchAndDoNothing) {
    auto* vip = show(engine::make<UserInfoPanelVIP>(&UserInfoPanelVIP::init));
    auto* arena = show(engine::make<UserInfoPanelBattleMoney>(&UserInfoPanelBattleMoney::init));
    TouchCounter below;
    // Priority 10 puts the watcher after both counters, which stand directly in the scene. It sees
    // a touch only if neither of them swallows it.
    director()->getTouchDispatcher()->addTargetedDelegate(&below, 10, false);
    // (10, 10) is far from both counters, yet they claim this touch as well as the one on the
    // plus.
    tap(10, 10);
    tap(kPlusX, kPlusY);
    EXPECT_TRUE(windows().empty());
    EXPECT_TRUE(testsupport::journal().empty());
    EXPECT_TRUE(vip->isTouchRegistered() && arena->isTouchRegistered());
    EXPECT_EQ(below.began, 2) << "claimed, not swallowed";
    // The watcher lives on the stack, so the dispatcher must forget it before the test returns or
    // it would keep a dangling pointer.
    director()->getTouchDispatcher()->removeDelegate(&below);
}

class PortraitPanelTest : public SampleWidgetTest {
protected:
    void SetUp() override {
        SampleWidgetTest::SetUp();
        DB_User::GetData()->setName("Mira");
        DB_User::GetData()->setLevel(7);
        // Name, level and legion are set before the panel is made, so its first display already
        // has them. The first number of the legion is its leader.
        CFormationConfig::Self()->initWithConfigInfo("110003,0,0,0");
        CFormationConfig::Self()->setFocusFormationRoom(0);
        // init takes the action and the touch priority, so it is wrapped in a lambda. The action
        // only counts, which lets the tests tell no tap from one or two.
        portrait_ = engine::make<UserInfoPanelAvatar>(
            [this](UserInfoPanelAvatar* p) { return p->init(engine::CallFunc::create([this] { ++taps_; }), -129); });
        // Its frame (170 x 200) centred at (568, 320).
        show(portrait_);
    }
    // A plain pointer that does not keep the panel alive; the test that takes the panel out of the
    // scene adds its own reference.
    UserInfoPanelAvatar* portrait_ = nullptr;
    int taps_ = 0;
};

TEST_F(PortraitPanelTest, TapRunsTheActionWhereverItEndsAndIsSwallowed) {
    TouchCounter below;
    director()->getTouchDispatcher()->addTargetedDelegate(&below, 0, false);
    // The frame spans x 483 to 653 and y 220 to 420, so (600, 350) is inside. The end at (1000,
    // 50) is far outside and still counts: only the beginning is checked.
    began(600, 350);
    ended(1000, 50);
    EXPECT_EQ(taps_, 1);
    EXPECT_EQ(below.began, 0);
    tap(900, 320);
    EXPECT_EQ(taps_, 1) << "outside the frame";
    // The watcher at priority 0 is asked after the panel's -129. It gets the touch beside the
    // frame but not the earlier one, which the panel swallowed.
    EXPECT_EQ(below.began, 1);
    director()->getTouchDispatcher()->removeDelegate(&below);
    auto* asDelegate = static_cast<engine::TargetedTouchDelegate*>(portrait_);
    EXPECT_EQ(director()->getTouchDispatcher()->getPriority(asDelegate), -129);
}

TEST_F(PortraitPanelTest, LeaderNameAndLevelFollowTheProfileAndTheLegion) {
    EXPECT_EQ(portrait_->getLeader()->getFrameName(), "110003_icon.png");
    EXPECT_EQ(portrait_->getNameLabel()->getString(), "Mira");
    // The name is drawn twice, once as a shadow, so both labels have to be kept the same.
    EXPECT_EQ(portrait_->getNameShadow()->getString(), "Mira");
    EXPECT_EQ(portrait_->getLevelLabel()->getString(), "7");
    CFormationConfig::Self()->initWithConfigInfo("110002,0,0,0");
    CFormationConfig::Self()->setFocusFormationRoom(0);
    // The test posts the legion's change itself; the panel changes its leader when it hears of it.
    engine::NotificationCenter::getInstance()->postNotification("SYSTEM_EDIT_BATTLE_ARRAY_SUCCESS");
    EXPECT_EQ(portrait_->getLeader()->getFrameName(), "110002_icon.png");
    DB_User::GetData()->setLevel(8);  // posts the change
    EXPECT_EQ(portrait_->getLevelLabel()->getString(), "8");
    // A legion without a leader shows the backing alone.
    CFormationConfig::Self()->initWithConfigInfo("0,0,0,0");
    CFormationConfig::Self()->setFocusFormationRoom(0);
    // Called directly, since this step posts no notification.
    portrait_->infoChange();
    EXPECT_FALSE(portrait_->getLeader()->isVisible());
    EXPECT_EQ(missingLines(), std::vector<std::string>());
}

TEST_F(PortraitPanelTest, LeavingTheSceneDropsTheActionObserversAndTouch) {
    // The panel is questioned after it has left the scene, so it must not be freed with its
    // parent's reference.
    engine::RefPtr<UserInfoPanelAvatar> keep(portrait_);
    portrait_->removeFromParent();
    // The action captures the fixture. Dropping it on leaving means a panel kept elsewhere no
    // longer refers to the test.
    EXPECT_EQ(portrait_->getAction(), nullptr);
    EXPECT_FALSE(portrait_->isTouchRegistered());
    auto* centre = engine::NotificationCenter::getInstance();
    EXPECT_FALSE(centre->hasObserver(portrait_, "SYSTEM_USERINFO_CHANGE"));
    EXPECT_FALSE(centre->hasObserver(portrait_, "SYSTEM_EDIT_BATTLE_ARRAY_SUCCESS"));
}

// ---- after a purchase on the local game server ----

class TopBarPurchaseTest : public SampleWidgetTest {
protected:
    static constexpr const char* kUser = "100001";
    void SetUp() override {
        SampleWidgetTest::SetUp();
        devserver::GameState state;
        state.accounts[kUser] = devserver::Account{kUser, "pw-1", "", {}};
        auto& p = state.accounts[kUser].profile;
        p["energy"] = "50";
        p["maxEnergy"] = "120";
        p["gems"] = "300";
        p["energyBought"] = "0";
        // The server's clock stands still at kNow, so its answer does not depend on when the test
        // runs.
        state.fixedNow = kNow;
        // The state is in place before the server starts, so its first request already finds the
        // account.
        server_.withState([&](devserver::GameState& s) { s = state; });
        // Port 0 lets the system pick a free port. The address is known only after this, so the
        // client's server list is written afterwards.
        ASSERT_TRUE(server_.start(0));
        testsupport::useServerList(writableDir_, server_.baseUrl());
        // The key must name the same user and password as the account above, or the server could
        // not match the request to it.
        GameSave::setUserKey(std::string("1#") + kUser + "#pw-1");
        // The client begins with the server's own numbers, 50 of 120 energy and 300 gems, so a
        // later difference comes from the purchase.
        DB_User::GetData()->setMaxEnergy(120);
        DB_User::GetData()->setEnergy(50);
        DB_User::GetData()->setUserRMB(300);
    }
    void TearDown() override {
        // The client's kept-alive connections close first, so the server's
        // stop does not wait for them to time out.
        host::stopTransfers();
        server_.stop();
        // The base class cleans up last, when neither client transfers nor the server are running
        // any more.
        SampleWidgetTest::TearDown();
    }
    devserver::Server server_;
};

TEST_F(TopBarPurchaseTest, EnergyAndGemCountersShowWhatTheServerBooked) {
    auto* energy = show(UserInfoPanelEnergy::create(), 568, 500);
    auto* gems = show(UserInfoPanelRMB::create(), 568, 400);
    EXPECT_EQ(energy->getCurrentLabel()->getString(), "50");
    EXPECT_EQ(gems->getValueLabel()->getString(), "300");
    CWeb::Request()->RaiseEnergy();
    // Both conditions are needed: the server may have the request while the client still waits for
    // the answer, and the pending count alone could be 0 before anything was sent.
    ASSERT_TRUE(testsupport::pumpUntil(
        [&] { return !server_.requestsTo("User/BuyEn").empty() && NewWeb::getInstance()->pendingCount() == 0; }));
    std::string energyNow, gemsNow;
    // The values are copied out inside withState, the same access used to put the state in, and
    // compared afterwards.
    server_.withState([&](devserver::GameState& s) {
        energyNow = s.accounts[kUser].profile["energy"];
        gemsNow = s.accounts[kUser].profile["gems"];
    });
    // Makes sure the purchase changed the energy; otherwise a counter that was never updated would
    // pass the next check with its old 50.
    EXPECT_NE(energyNow, "50");
    EXPECT_EQ(energy->getCurrentLabel()->getString(), energyNow);
    EXPECT_EQ(gems->getValueLabel()->getString(), gemsNow);
    EXPECT_EQ(DB_User::GetData()->getEnergyRestoreCount(), 1);
}

}  // namespace
