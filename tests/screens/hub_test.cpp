// The hub on a signed-in account of the local game server, by taps as a
// player makes them: the town and its buttons, the buildings' levels, the
// window behind every button, the daily sign-in (single, then the double
// half after a recharge; a general's card show), the energy claim and the
// gold mint, their refusals and broken answers (touch always comes back), and
// what a next login gives back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "AccountFixture.h"
#include "base/TextFormat.h"
#include "base/TouchLock.h"
#include "core/Battle.h"
#include "engine/engine.h"
#include "generals/CLayerGetNewCardAnimation.h"
#include "generals/CLayerStrategySecPage.h"
#include "generals/CollectionView.h"
#include "generals/CLayerTrainSecPage.h"
#include "host/InputScript.h"
#include "hub/CLayerEverydaySignIn.h"
#include "hub/CLayerGetEnergy.h"
#include "hub/CLayerGoldMint.h"
#include "hub/MainMenuButtons.h"
#include "hub/MainPage.h"
#include "model/CExpeditionConfig.h"
#include "model/DB_User.h"
#include "model/EveryDay.h"
#include "newBattle/BattlePVPLayer.h"
#include "newBattle/NewBattleLayer.h"
#include "newBattle/PVPBattleEndSuccess.h"
#include "shell/GameTips.h"
#include "shell/WindowManager.h"
#include "social/CLayerReceiveItemWindow.h"
#include "support/CaseNames.h"
#include "support/PumpUntil.h"
#include "support/Taps.h"

namespace {

// Signs in to the local game server, lands on the town page and plays it by tapping nodes found by
// name. A test usually prepares the account, calls enterHub(), taps, lets answer() finish the
// requests, and then compares the top window, the toasts, the touch block count and the client's
// DB_User with what the server keeps. Replies queued on the server stand in for its own answers
// where refusals or broken data are wanted. The last part walks through the windows while a log
// capture listens, and fails on any line that tells of absent art.
class HubTest : public AccountTest {
protected:
    MainPage* hub() {
        // The page sits at the front of the main scene's stack and opened windows go on the back,
        // so this finds it even while others cover it. An empty stack or another window in front
        // gives null.
        auto& stack = WindowManager::Self()->getWindowStack(GAME_SCENE_MAIN);
        return stack.empty() ? nullptr : dynamic_cast<MainPage*>(stack.front()->getWindow());
    }
    std::string topClass() {
        engine::Layer* layer = top();
        // The placeholder lets a comparison fail with readable text when there is no window.
        return layer ? layer->getDescriptionClass() : "(none)";
    }
    // Scrolls the building into view and taps it.
    void tapBuilding(const std::string& name) {
        engine::Node* area = engine::findByName(hub()->getBuildingLayer(), name);
        ASSERT_NE(area, nullptr) << name;
        // Brings the building to x 568. One at x 1000 needs an offset of 432, while one at x 400
        // would need -168 and is held at 0, the left end.
        const int offset = std::max(0, static_cast<int>(area->getPositionX()) - 568);
        engine::NotificationCenter::getInstance()->postNotification("MainPageContentOffset",
                                                                    engine::Integer::create(offset));
        ASSERT_TRUE(testsupport::tapNode(area));
        pump(1);
    }
    bool tapOnHub(const std::string& name) {
        // Searches below the hub page only, so a node of the same name in a popup is not hit. True
        // means that the tap was made, not that anything opened.
        if (!testsupport::tapNamed(hub(), name)) return false;
        pump(1);
        return true;
    }
    // Pumps until the request layer is idle and the popups have settled.
    void answer(float seconds = 0.5f) {
        settle();
        // Popups need this time after the answer. Tests that look at something still in motion
        // call settle() alone or pass a shorter time.
        pumpFor(seconds);
    }
    void closeTop() {
        WindowManager::Self()->goBack(nullptr);
        pump(2);
    }
    std::string receivedEntry() {
        auto* window = dynamic_cast<CLayerReceiveItemWindow*>(top());
        // Only the first entry is reported, as "id,count". Any other window on top, or an empty
        // list, gives "(none)", so a comparison also proves that the reward window is up.
        if (!window || window->getEntries().empty()) return "(none)";
        return std::to_string(window->getEntries()[0].first) + "," + std::to_string(window->getEntries()[0].second);
    }
};

// ---------------------------------------------------------------- the page

TEST_F(HubTest, TheLoginEndsOnTheTownWithItsButtons) {
    // Has to exist before enterHub(), because the lines of interest are written while the page is
    // being built.
    engine::LogCapture log;
    enterHub({});
    MainPage* page = hub();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->getTag(), MainPage::kTag);
    for (const char* name : {"town",         "buildings",     "chu_zheng",
                             "jiu_guan",     "jie_liang_dao", "lian_wu_chang",
                             "chuan_song",   "yuan_zheng",    "ming_jiang_shi_lian",
                             "signIn",       "timedEvents",   "recharge",
                             "getEnergy",    "firstBuy",      "social",
                             "ring",         "toggle",        "generals",
                             "legion",       "counselor",     "tasks",
                             "achievements", "friends",       "mail",
                             "collection",   "chat",          "avatar"})
        EXPECT_NE(engine::findByName(page, name), nullptr) << name;
    EXPECT_EQ(page->getTalkBubbles().size(), 7u);
    for (const char* fragment : {"missing", "no frame", "cannot", "@@ HUB"})
        EXPECT_FALSE(log.contains(fragment)) << fragment << "\n" << log.joined();
}

TEST_F(HubTest, ScrollingMovesTheStripsAndTheTutorialMovesTheTown) {
    enterHub({});
    MainPage* page = hub();
    // The posted offset is positive and the scroll view's is its negative: 500 becomes -500.
    engine::NotificationCenter::getInstance()->postNotification("MainPageContentOffset", engine::Integer::create(500));
    EXPECT_FLOAT_EQ(page->getScrollView()->getContentOffset().x, -500.f);
    page->getScrollView()->setContentOffset(engine::Vec2(-2098, 0));
    // For the same scroll of 2098 the middle strip moves 774 and the far one 274, so the further
    // layers lag behind the town.
    EXPECT_FLOAT_EQ(page->getMiddleStrip()->getPositionX(), -774.f);
    EXPECT_FLOAT_EQ(page->getFarStrip()->getPositionX(), -274.f);
}

TEST_F(HubTest, OneTalkBubbleAtATimeWithinTheView) {
    std::vector<std::pair<int, int>> draws;
    // Returns the upper bound each time and records the range asked for, which makes the bubbles'
    // timing and choice predictable. It must be in place before enterHub(), as the page makes its
    // first draw while it is set up.
    MainPage::random() = [&draws](int lo, int hi) {
        draws.push_back({lo, hi});
        return hi;
    };
    enterHub({});
    MainPage* page = hub();
    ASSERT_FALSE(draws.empty());
    // The first draw is the wait before a bubble. The stub answers 10, so one must show by 10.2 s.
    EXPECT_EQ(draws.front(), std::make_pair(8, 10));
    auto shown = [page] {
        int n = 0;
        // Each comparison adds 1 for a bubble that can be seen at all, even one that is still
        // fading.
        for (engine::Sprite* bubble : page->getTalkBubbles()) n += bubble->getOpacity() > 0;
        return n;
    };
    pumpFor(10.2f);
    EXPECT_EQ(shown(), 1);
    // Of the three bubbles in view at the left end, the last drawn index.
    EXPECT_EQ(draws[1], std::make_pair(0, 2));
    EXPECT_GT(page->getTalkBubbles()[2]->getOpacity(), 0);
    // 13.3 s in all: the 3 s have passed, and the next wait has only just begun.
    pumpFor(3.1f);
    EXPECT_EQ(shown(), 0) << "a bubble stays 3 s";
}

// ---------------------------------------------------------------- the buildings

struct BuildingCase {
    const char* name;
    // The node's name in the building layer, as tapBuilding() looks it up.
    const char* building;
    int openLevel;  // of the sample unlock table; 0: always open
    const char* window;
};

class HubBuildingTest : public HubTest, public ::testing::WithParamInterface<BuildingCase> {};

TEST_P(HubBuildingTest, AtItsLevelItOpensAndOneBelowTheToastNamesTheLevel) {
    const BuildingCase& c = GetParam();
    if (c.openLevel > 1) {
        // One level short: Pillage opens at 3, so the player signs in at 2.
        enterHub({{"level", std::to_string(c.openLevel - 1)}});
        tapBuilding(c.building);
        // The hub itself counts as one window.
        EXPECT_EQ(windows(), 1u) << "nothing opens";
        EXPECT_EQ(takeToasts(), std::vector<std::string>{formatText(text("军团等级达到%d级才能进入"), c.openLevel)})
            << "the toast names the level";
        // Raises the level in the client's model without a new login, so the second tap also shows
        // that the building reads the level at the time of the tap.
        DB_User::GetData()->setLevel(c.openLevel);
    } else {
        // A building that is always open is listed with 0, which becomes level 1 here.
        enterHub({{"level", std::to_string(std::max(c.openLevel, 1))}});
    }
    tapBuilding(c.building);
    answer();
    EXPECT_EQ(topClass(), c.window);
    // The toast of the refused tap was already taken above, so anything found here comes from the
    // second tap.
    EXPECT_TRUE(takeToasts().empty());
}

// The levels are those of the sample unlock table; when that table changes, these rows have to
// change with it.
const BuildingCase kBuildingCases[] = {
    {"Campaign", "chu_zheng", 0, "BattleMapSelectView"},
    {"Recruiting", "jiu_guan", 0, "CLayerQuest"},
    {"Pillage", "jie_liang_dao", 3, "WeekBattleSelectView"},
    {"Challenge", "ming_jiang_shi_lian", 5, "CLayerChallenge"},
    {"WeeklyEvent", "chuan_song", 8, "CLayerEventMainPageAndSelector"},
    {"Arena", "lian_wu_chang", 6, "CLayerPVPMainPage"},
    {"Expedition", "yuan_zheng", 12, "ExpeditionView"},
};
INSTANTIATE_TEST_SUITE_P(Hub, HubBuildingTest, ::testing::ValuesIn(kBuildingCases),
                         testsupport::caseNames(&BuildingCase::name));

TEST_F(HubTest, ADragOrAFingerLeavingTheBuildingOpensNothing) {
    enterHub({});
    engine::Node* area = engine::findByName(hub()->getBuildingLayer(), "jiu_guan");
    ASSERT_NE(area, nullptr);
    // The dispatcher takes scene points, while the building's position is relative to the scrolled
    // layer.
    const engine::Vec2 at = area->getParent()->convertToWorldSpace(area->getPosition());
    auto* touches = director()->getTouchDispatcher();
    touches->touchBegan(1, at);
    // No move is sent in between, so the building has to judge by where the touch ends: 30 points
    // to the side here, 150 points up for the second touch.
    touches->touchEnded(1, at + engine::Vec2(30, 0));
    pump(1);
    touches->touchBegan(2, at);
    touches->touchEnded(2, at + engine::Vec2(0, 150));
    pump(1);
    EXPECT_EQ(windows(), 1u);
}

TEST_F(HubTest, ThePillageBuildingPassesTheWeekdaysSet) {
    // kNow, 1700000000, is a Wednesday in the server's zone: the third set.
    enterHub({{"level", "30"}});
    tapBuilding("jie_liang_dao");
    // The entry at the back is the window just opened. An argument of another type makes the cast
    // give null, which the next line catches.
    auto* argument =
        dynamic_cast<engine::Integer*>(WindowManager::Self()->getWindowStack(GAME_SCENE_MAIN).back()->getArgument());
    ASSERT_NE(argument, nullptr);
    EXPECT_EQ(argument->getValue(), 3);
}

// ---------------------------------------------------------------- the buttons

struct ButtonCase {
    const char* name;
    const char* button;
    const char* window;
};

class HubButtonTest : public HubTest, public ::testing::WithParamInterface<ButtonCase> {};

// Runs once per row, each time on a fresh login, so no button depends on a window that another one
// left behind.
TEST_P(HubButtonTest, EveryButtonOpensItsWindow) {
    const ButtonCase& c = GetParam();
    enterHub({{"level", "30"}});
    ASSERT_TRUE(tapOnHub(c.button)) << c.button;
    answer();
    EXPECT_EQ(topClass(), c.window);
}

TEST_P(HubButtonTest, AScriptsTapOnTheButtonsMiddleOpensItsWindow) {
    // A script taps the middle of the node it names; the button's box is its
    // picture, so the tap lands on it.
    const ButtonCase& c = GetParam();
    enterHub({{"level", "30"}});
    // Differs from the test above only in how the tap is made: through the input script's own
    // function instead of the test helper.
    engine::Node* button = engine::findByName(hub(), c.button);
    ASSERT_NE(button, nullptr) << c.button;
    host::tapNode(button);
    pump(1);
    answer();
    EXPECT_EQ(topClass(), c.window);
}

// Tasks and achievements lead to the same window class, and the collection's class name starts in
// lower case.
const ButtonCase kButtonCases[] = {
    {"SignIn", "signIn", "CLayerEverydaySignIn"},
    {"TimedEvents", "timedEvents", "CLayerGameEvents"},
    {"Recharge", "recharge", "CLayerVipPage"},
    {"Energy", "getEnergy", "CLayerGetEnergy"},
    {"FirstPurchase", "firstBuy", "FirstBuy"},
    {"SocialPage", "social", "CLayerFaceBookRecommend"},
    {"Generals", "generals", "CLayerGeneralHandbook"},
    {"Legion", "legion", "CLayerLegion"},
    {"Counselor", "counselor", "CLayerStrategySecPage"},
    {"Tasks", "tasks", "CLayerTask"},
    {"Achievements", "achievements", "CLayerTask"},
    {"Friends", "friends", "CLayerFriends"},
    {"Mail", "mail", "CLayerMailbox"},
    {"Collection", "collection", "collectionView"},
    {"Chat", "chat", "CLayerChatRoom"},
};
INSTANTIATE_TEST_SUITE_P(Hub, HubButtonTest, ::testing::ValuesIn(kButtonCases),
                         testsupport::caseNames(&ButtonCase::name));

TEST_F(HubTest, TheRingFoldsIgnoresTapsWhileMovingAndShowsItsDotFolded) {
    enterHub({});
    RotationButton* ring = hub()->getRing();
    ASSERT_TRUE(tapOnHub("toggle"));
    // The state flips as soon as the tap is taken, while the buttons are still on their way.
    EXPECT_TRUE(ring->getState().folded);
    pumpFor(0.3f);
    // The tap itself lands, hence the ASSERT; it is the ring that must not react 0.3 s into its
    // 0.6 s move.
    ASSERT_TRUE(tapOnHub("toggle"));
    EXPECT_TRUE(ring->getState().folded) << "a tap during the 0.6 s is ignored";
    ASSERT_TRUE(tapOnHub("mail"));
    EXPECT_EQ(windows(), 1u) << "the ring's buttons wait too";
    pumpFor(0.5f);
    EXPECT_TRUE(ring->getState().ready);
    // The folded ring hides its buttons, so its dot stands for all of them: it shows if at least
    // one of these four tips is on.
    EXPECT_EQ(ring->getRedDot()->isVisible(), GameTips::Self()->checkGameTips(GameTipsModules_Mail) ||
                                                  GameTips::Self()->checkGameTips(GameTipsModules_General) ||
                                                  GameTips::Self()->checkGameTips(GameTipsModules_MainTask) ||
                                                  GameTips::Self()->checkGameTips(GameTipsModules_DailyTask));
    ASSERT_TRUE(tapOnHub("toggle"));
    EXPECT_FALSE(ring->getState().folded);
    // Longer than the 0.6 s of the move, so the ring is at rest when the dot is checked.
    pumpFor(0.7f);
    EXPECT_FALSE(ring->getRedDot()->isVisible()) << "never while open";
}

TEST_F(HubTest, TheChatButtonPulsesWhileChatIsOnAndATapTurnsItOn) {
    // Set before the login so that the page is built with chat off. A note makes the button pulse
    // all the same.
    engine::UserDefault::getInstance()->setStringForKey("ChatEnabled", "No");
    enterHub({});
    auto* chat = dynamic_cast<ChatRoomButton*>(engine::findByName(hub(), "chat"));
    ASSERT_NE(chat, nullptr);
    EXPECT_FALSE(chat->hasNewMessages());
    engine::NotificationCenter::getInstance()->postNotification("system_chatnote_list_update");
    EXPECT_TRUE(chat->getPulsing()->isVisible());
    engine::NotificationCenter::getInstance()->postNotification("system_chatnote_list_update");
    EXPECT_TRUE(chat->hasNewMessages()) << "a second note changes nothing";
    ASSERT_TRUE(tapOnHub("chat"));
    EXPECT_EQ(engine::UserDefault::getInstance()->getStringForKey("ChatEnabled"), "Yes");
    // Opening the room clears the mark along with turning chat on.
    EXPECT_FALSE(chat->hasNewMessages());
    EXPECT_EQ(topClass(), "CLayerChatRoom");
}

// ---------------------------------------------------------------- the daily sign-in

TEST_F(HubTest, SignInSingleThenTheDoubleHalfAfterARecharge) {
    // Day 1 (index 1) doubles from VIP 1; the player is VIP 0.
    setServerProfile(
        {{"signInDays", "10,1000,0,0#80,10,1,0#30,30,0,0"}, {"signInReceived", "1"}, {"signInToday", "0"}});
    // The 5 gems make the sums easy to follow: 15 after the first half, 25 after the second.
    enterHub({{"gems", "5"}});
    // 1 while something is left to claim today; it falls to 0 only after the double half.
    EXPECT_EQ(DB_User::GetData()->getEverDay()->getReceiveToday(), 1);
    ASSERT_TRUE(tapOnHub("signIn"));
    pumpFor(0.3f);
    auto* window = dynamic_cast<CLayerEverydaySignIn*>(top());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->getCurrentDay(), 1);
    ASSERT_TRUE(tap("day1"));
    answer();
    EXPECT_EQ(receivedEntry(), "80,10");
    // The claim holds touch during its request, and the count must be back at 0 even with the
    // reward window open.
    EXPECT_EQ(CommonUtils::getTouchBlockCount(), 0);
    ASSERT_TRUE(tap("confirm"));
    pumpFor(0.5f);
    EXPECT_EQ(top(), window);
    // Today's state runs from 0, unclaimed, over 1, the single reward taken, to 2, both halves
    // taken.
    EXPECT_EQ(window->getTodayState(), 1);
    // One day was received before, and today makes two. The double half later adds no further day.
    EXPECT_EQ(window->getReceivedLabel()->getString(), "2");
    EXPECT_FALSE(window->getCheck()->isVisible()) << "the double half is still open";
    EXPECT_EQ(DB_User::GetData()->getRMB(), 15);

    // Below VIP 1 a tap asks for a recharge.
    ASSERT_TRUE(tap("day1"));
    pump(2);
    EXPECT_EQ(topClass(), "CLayerConfirmationDialog");
    closeTop();
    // A recharge raises the level to 1: the second half is claimed.
    setServerProfile({{"vipLevel", "1"}});
    // Client and server are both raised: the window decides by the client's level, and the server
    // must agree to grant the second half. The notification tells the open window of the change.
    DB_User::GetData()->setVipLevel(1);
    engine::NotificationCenter::getInstance()->postNotification("SYSTEM_RECHARGE_SUCCESS");
    ASSERT_TRUE(tap("day1"));
    answer();
    EXPECT_EQ(receivedEntry(), "80,10");
    ASSERT_TRUE(tap("confirm"));
    pumpFor(0.5f);
    EXPECT_EQ(window->getTodayState(), 2);
    EXPECT_TRUE(window->getCheck()->isVisible());
    EXPECT_EQ(DB_User::GetData()->getEverDay()->getReceiveToday(), 0);

    // A next login agrees.
    EXPECT_EQ(serverProfile("signInReceived"), "2");
    EXPECT_EQ(serverProfile("signInToday"), "2");
    ASSERT_TRUE(login());
    settle();
    EXPECT_EQ(DB_User::GetData()->getEverDay()->getReceive(), 2);
    EXPECT_EQ(DB_User::GetData()->getEverDay()->curReceive(), 2);
    // 5 + 10 + 10: the server kept both halves.
    EXPECT_EQ(DB_User::GetData()->getRMB(), 25);
}

TEST_F(HubTest, AGeneralShowsTheCardShowAsNewAndTheRewardAfterTheCover) {
    setServerProfile({{"signInDays", "110003,1,0,1#10,1000,0,0"}, {"signInReceived", "0"}, {"signInToday", "0"}});
    enterHub({});
    ASSERT_TRUE(tapOnHub("signIn"));
    pumpFor(0.3f);
    ASSERT_TRUE(tap("day0"));
    // settle() without the extra time of answer(), so the card show is still running when it is
    // looked for.
    settle();
    engine::Scene* scene = WindowManager::Self()->getRunScene();
    auto* show = dynamic_cast<CLayerGetNewCardAnimation*>(engine::findByName(scene, "CLayerGetNewCardAnimation"));
    CLayerCoverSignIn* cover = nullptr;
    // Looks among the scene's children by type as well, since the name search may find nothing.
    for (engine::Node* child : scene->getChildren()) {
        if (!show) show = dynamic_cast<CLayerGetNewCardAnimation*>(child);
        if (!cover) cover = dynamic_cast<CLayerCoverSignIn*>(child);
    }
    ASSERT_NE(show, nullptr);
    ASSERT_NE(cover, nullptr);
    EXPECT_EQ(show->getGeneralId(), 110003);
    EXPECT_EQ(show->getFlag(), 0) << "a general the player did not hold shows as new";
    // The reward must wait until the cover is tapped away.
    EXPECT_NE(topClass(), "CLayerReceiveItemWindow");
    pumpFor(6.f);  // the show reports that it is done
    // The middle of the screen, where the cover takes the tap.
    tapAt(568, 320);
    pump(2);
    EXPECT_EQ(receivedEntry(), "110003,1");
    EXPECT_EQ(CommonUtils::getTouchBlockCount(), 0);
}

struct SignInRefusalCase {
    const char* name;
    const char* reply;
    const char* toast;
};

class HubSignInRefusalTest : public HubTest, public ::testing::WithParamInterface<SignInRefusalCase> {};

TEST_P(HubSignInRefusalTest, TheServersTextIsShownAndTouchComesBack) {
    const SignInRefusalCase& c = GetParam();
    enterHub({});
    ASSERT_TRUE(tapOnHub("signIn"));
    pumpFor(0.3f);
    auto* window = dynamic_cast<CLayerEverydaySignIn*>(top());
    ASSERT_NE(window, nullptr);
    // Queued before the tap, so that it answers the claim this tap sends.
    server_.queueReply("User/GetEveryDay", c.reply);
    // The account has the default day list, so the index comes from the window rather than from a
    // fixed number.
    ASSERT_TRUE(tap("day" + std::to_string(window->getCurrentDay())));
    answer();
    EXPECT_EQ(CommonUtils::getTouchBlockCount(), 0);
    EXPECT_EQ(takeToasts(), std::vector<std::string>{c.toast});
    // Still 0, so the refused day can be claimed again.
    EXPECT_EQ(window->getTodayState(), 0);
    EXPECT_EQ(top(), window);
}

// What follows the '#' is shown as it came, even a bare "1".
const SignInRefusalCase kSignInRefusals[] = {
    {"Refused", "0#1", "1"},
    {"ServerMessage", "2#come back tomorrow", "come back tomorrow"},
};
INSTANTIATE_TEST_SUITE_P(Hub, HubSignInRefusalTest, ::testing::ValuesIn(kSignInRefusals),
                         testsupport::caseNames(&SignInRefusalCase::name));

TEST_F(HubTest, ARefusedDayListStillLightsTheBadgesAtLogin) {
    // Queued before the login because the day list is one of the requests the login itself makes.
    server_.queueReply("User/GetEveryDayView", "0#1");
    ASSERT_TRUE(login());
    settle();
    EXPECT_TRUE(DB_User::GetData()->getEverDay()->getItemList().empty());
    // The refused list must not stop the requests that follow it; the day count is still asked
    // for.
    EXPECT_FALSE(server_.requestsTo("User/GetEveryDayCount").empty()) << "the chain goes on";
    EXPECT_NE(GameTips::Self()->getTimerIds()[0], 0u) << "the badges were computed";
}

// ---------------------------------------------------------------- the energy claim

TEST_F(HubTest, EnergyIsClaimedAndTheCountdownRunsToTheNext) {
    // A next time of 0 means that a claim is ready at once, so the popup opens with status 2 and a
    // countdown at zero.
    enterHub({{"energy", "100"}, {"energyClaimsLeft", "2"}, {"nextEnergyTime", "0"}});
    ASSERT_TRUE(tapOnHub("getEnergy"));
    pumpFor(0.3f);
    auto* popup = dynamic_cast<CLayerGetEnergy*>(top());
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->getStatus(), 2);
    EXPECT_EQ(popup->getCountdown()->getString(), "0:00:00");
    ASSERT_TRUE(tap("claim"));
    answer();
    // The 60 is the difference between 100 and the 160 checked below.
    EXPECT_EQ(receivedEntry(), "30,60") << "what the claim granted";
    EXPECT_EQ(DB_User::GetData()->getEnergy(), 160);
    EXPECT_EQ(popup->getStatus(), 1);
    EXPECT_EQ(popup->getClaimsLeft(), 1);
    // A running countdown pads the hours to two digits, unlike the "0:00:00" of the ready state.
    EXPECT_EQ(popup->getCountdown()->getString(), "03:00:00");
    ASSERT_TRUE(tap("confirm"));
    pumpFor(0.5f);
    // The buns stand for the claims left: with one left, index 0 stays and index 1 goes.
    EXPECT_FALSE(popup->getBun(1)->isVisible());
    EXPECT_TRUE(popup->getBun(0)->isVisible());
    // A tap while it counts down: the wait text, no request.
    takeToasts();
    // Drops the first claim's request, so whatever is found below was sent by the second tap.
    server_.clearRequests();
    ASSERT_TRUE(tap("claim"));
    EXPECT_EQ(takeToasts(), std::vector<std::string>{text("请稍后再回来领取体力，包子还在制作中")});
    EXPECT_TRUE(server_.requestsTo("user/GetEn").empty());
    // The server holds the first claim's result, and the second tap took nothing from it.
    EXPECT_EQ(serverProfile("energy"), "160");
    EXPECT_EQ(serverProfile("energyClaimsLeft"), "1");
}

struct EnergyCase {
    const char* name;
    // Also the value expected afterwards, since no case may change the energy.
    const char* energy;
    const char* reply;  // "" for the route's own answer
    const char* toast;
    // False where the client refuses by itself, before any request goes out.
    bool sent;
};

class HubEnergyTest : public HubTest, public ::testing::WithParamInterface<EnergyCase> {};

TEST_P(HubEnergyTest, RefusalsAndBrokenAnswersChangeNothing) {
    const EnergyCase& c = GetParam();
    enterHub({{"energy", c.energy}, {"energyClaimsLeft", "2"}, {"nextEnergyTime", "0"}});
    ASSERT_TRUE(tapOnHub("getEnergy"));
    pumpFor(0.3f);
    // An empty reply queues nothing and leaves the route to answer for itself.
    if (*c.reply) server_.queueReply("user/GetEn", c.reply);
    // Login and opening the popup may have sent requests and toasts of their own; only those of
    // the claim are to be counted.
    server_.clearRequests();
    takeToasts();
    ASSERT_TRUE(tap("claim"));
    answer();
    EXPECT_EQ(server_.requestsTo("user/GetEn").size(), c.sent ? 1u : 0u);
    EXPECT_EQ(takeToasts(), std::vector<std::string>{text(c.toast)});
    EXPECT_EQ(topClass(), "CLayerGetEnergy");
    EXPECT_EQ(DB_User::GetData()->getEnergy(), std::stoi(c.energy));
    EXPECT_EQ(CommonUtils::getTouchBlockCount(), 0);
}

// At exactly 600 the client already refuses. "1#160" starts like a success but is too short, so
// the energy has to stay at 100 instead of becoming 160.
const EnergyCase kEnergyCases[] = {
    {"AtSixHundred", "600", "", "您的体力已经超过上限600，无法继续领取", false},
    {"NoneLeft", "100", "0#1", "今天的体力已经全部领完了~明早5点后再来吧", true},
    {"TooEarly", "100", "0#2", "请稍后再回来领取体力，包子还在制作中", true},
    {"RefusalWithoutReason", "100", "0", "领取体力失败", true},
    {"ShortAnswer", "100", "1#160", "领取体力返回异常", true},
};
INSTANTIATE_TEST_SUITE_P(Hub, HubEnergyTest, ::testing::ValuesIn(kEnergyCases),
                         testsupport::caseNames(&EnergyCase::name));

// ---------------------------------------------------------------- the gold mint

class HubMintTest : public HubTest {
protected:
    CLayerGoldMint* openMint() {
        engine::Node* money = engine::findByName(hub(), "money");
        // EXPECT instead of ASSERT, because ASSERT cannot be used in a function that returns a
        // value. A null result tells the caller to stop.
        EXPECT_NE(money, nullptr);
        if (!money || !testsupport::tapNamed(money, "plus")) return nullptr;
        pumpFor(0.3f);
        return dynamic_cast<CLayerGoldMint*>(top());
    }
    size_t rows(CLayerGoldMint* mint) {
        engine::ScrollView* list = mint->getResultWindow()->getList();
        // Before the first result there may be no list yet, which counts as no rows.
        return list ? list->getContainer()->getChildren().size() : 0;
    }
};

TEST_F(HubMintTest, OnceAndTenTimesRowsApartAndTouchBackAfterTheLast) {
    enterHub({{"vipLevel", "4"}, {"gems", "1000"}, {"money", "0"}, {"level", "10"}, {"mintTimes", "0"}});
    CLayerGoldMint* mint = openMint();
    ASSERT_NE(mint, nullptr);
    // VIP level 4 allows 11 uses, just enough for the single one and the ten that follow.
    EXPECT_EQ(mint->getDailyLimit(), 11);
    EXPECT_EQ(mint->getNextPrice(), 10);
    // The label shows the uses left, at most 10: 11 left give "10", 2 left give "2". With none
    // left it goes back to "10".
    EXPECT_EQ(mint->getBatchLabel()->getString(), "10");
    ASSERT_TRUE(tap("mint"));
    answer(0.1f);
    EXPECT_EQ(sentParams("user/GoldToCash", "count"), std::vector<std::string>{"1"});
    EXPECT_EQ(rows(mint), 1u);
    EXPECT_EQ(CommonUtils::getTouchBlockCount(), 0);
    EXPECT_EQ(mint->getUsesToday(), 1);
    // 1000 - 10 for the first use.
    EXPECT_EQ(DB_User::GetData()->getRMB(), 990);

    ASSERT_TRUE(tap("mintTen"));
    pump(2);
    ASSERT_EQ(topClass(), "CLayerConfirmationDialog");
    // Uses 2 to 11: 4 x 10 + 6 x 20 gems.
    ASSERT_TRUE(tap("ok"));
    // Only settles, without extra time, because the rows must still be coming when the lock and
    // their number are checked.
    settle();
    EXPECT_EQ(sentParams("user/GoldToCash", "count"), (std::vector<std::string>{"1", "10"}));
    EXPECT_GT(CommonUtils::getTouchBlockCount(), 0) << "held while the rows come";
    // Taken as it stands at this moment, so the test does not depend on how many rows settling let
    // in.
    const size_t first = rows(mint);
    pumpFor(0.3f);
    EXPECT_EQ(rows(mint), first + 1) << "a row every 0.28 s";
    pumpFor(3.f);
    // Ten and not eleven: the batch replaces the row of the single use.
    EXPECT_EQ(rows(mint), 10u);
    EXPECT_EQ(CommonUtils::getTouchBlockCount(), 0);
    EXPECT_EQ(DB_User::GetData()->getRMB(), 990 - 160);
    EXPECT_EQ(mint->getUsesToday(), 11);
    EXPECT_EQ(mint->getBatchLabel()->getString(), "10") << "no use left";

    // A next login agrees.
    const long long money = DB_User::GetData()->getMoney();
    ASSERT_TRUE(login());
    EXPECT_EQ(DB_User::GetData()->getMoney(), money);
    EXPECT_EQ(DB_User::GetData()->getRMB(), 830);
    EXPECT_EQ(DB_User::GetData()->getMintTimes(), 11);
}

// reply is queued as the server's whole answer to the mint request.
struct MintReplyCase {
    const char* name;
    const char* reply;
    const char* toast;  // "" for none
};

class HubMintReplyTest : public HubMintTest, public ::testing::WithParamInterface<MintReplyCase> {};

TEST_P(HubMintReplyTest, RefusalsAndBrokenAnswersGiveTouchBack) {
    const MintReplyCase& c = GetParam();
    enterHub({{"vipLevel", "4"}, {"gems", "1000"}, {"level", "10"}, {"mintTimes", "0"}});
    CLayerGoldMint* mint = openMint();
    ASSERT_NE(mint, nullptr);
    server_.queueReply("user/GoldToCash", c.reply);
    // Empties the list, so that a case without a toast can ask for no toasts at all.
    takeToasts();
    ASSERT_TRUE(tap("mint"));
    answer();
    EXPECT_EQ(CommonUtils::getTouchBlockCount(), 0);
    EXPECT_EQ(takeToasts(), *c.toast ? std::vector<std::string>{text(c.toast)} : std::vector<std::string>{});
    // A use is counted only on a complete success, so a refused or broken answer leaves the count
    // at 0.
    EXPECT_EQ(mint->getUsesToday(), 0);
}

// The number after "0#" picks the text, and an unlisted one such as 7 falls back to the general
// failure. The last two begin with 1 but cannot be read in full, and they pass without a toast.
const MintReplyCase kMintReplies[] = {
    {"NotEnoughGems", "0#1", "元宝不足不能铸币"},
    {"NoUseLeft", "0#2", "铸币次数已经用完"},
    {"OtherReason", "0#7", "铸币失败"},
    {"ThreeParts", "1#100#990#1", ""},
    {"NoOutcome", "1#100#990#0#", ""},
};
INSTANTIATE_TEST_SUITE_P(Hub, HubMintReplyTest, ::testing::ValuesIn(kMintReplies),
                         testsupport::caseNames(&MintReplyCase::name));

TEST_F(HubMintTest, NoUseLeftAsksForARechargeAndARechargeRaisesTheLimit) {
    // The three uses already made are all that VIP level 0 has.
    enterHub({{"vipLevel", "0"}, {"gems", "1000"}, {"level", "10"}, {"mintTimes", "3"}});
    CLayerGoldMint* mint = openMint();
    ASSERT_NE(mint, nullptr);
    EXPECT_EQ(mint->getBatchLabel()->getString(), "10");
    ASSERT_TRUE(tap("mint"));
    pump(2);
    EXPECT_EQ(topClass(), "CLayerConfirmationDialog");
    closeTop();
    DB_User::GetData()->setVipLevel(1);
    engine::NotificationCenter::getInstance()->postNotification("SYSTEM_RECHARGE_SUCCESS");
    // Level 1 allows 5 uses and 3 are gone, which leaves the 2 on the label. The notification
    // refreshes the open window.
    EXPECT_EQ(mint->getDailyLimit(), 5);
    EXPECT_EQ(mint->getBatchLabel()->getString(), "2");
    // Covers the whole test: the refused tap asked for a recharge without bothering the server.
    EXPECT_TRUE(server_.requestsTo("user/GoldToCash").empty());
}

// ---------------------------------------------------------------- the sample assets

// Every window the hub leads to, on the sample assets alone: a walk through
// one part of the game, then no line of the log may tell of a missing
// picture, frame, font, figure, animation or skeleton.
class HubArtTest;
// Holds a pointer to a member function, which is why the class is declared ahead of this struct.
// The walks are public so that the table outside the class can take their addresses.
struct ArtCase {
    const char* name;
    void (HubArtTest::*walk)();
};

class HubArtTest : public HubTest, public ::testing::WithParamInterface<ArtCase> {
protected:
    // The server draws bosses, offers and ranks from the sample tables; a
    // rival ranks in the weekly event.
    void SetUp() override {
        // The base sets up the server, whose state is changed right after.
        HubTest::SetUp();
        server_.withState([](devserver::GameState& s) {
            s.tables = devserver::loadBattleTables(std::string(HOLLIN_ASSET_DIR) + "/Data");
            // A fixed seed gives the same bosses on every run.
            s.challengeSeed = 3;
            // Starts as a copy of the player's profile, so only the name and the score need
            // changing. Its 900 stands above the 250 the player gets in the test below.
            devserver::Account rival{"100002", "pw-rival", "", s.profile};
            rival.profile["name"] = "Rival";
            rival.profile["eventScore"] = "900";
            s.accounts["100002"] = rival;
        });
    }
    // The log's lines that tell of art the sample set lacks.
    std::vector<std::string> missingArt() const {
        static const char* const kMarks[] = {"missing",   "not found",    "no frame", "cannot",
                                             "no figure", "no animation", "has no",   "lacks"};
        std::vector<std::string> out;
        for (const std::string& line : log_.lines()) {
            std::string lower = line;
            // The parameter is an unsigned char because tolower() is undefined for negative
            // values, which the bytes of Chinese text can be.
            std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
            // Stops at the first mark, so a line with several of them is listed once.
            for (const char* mark : kMarks)
                if (lower.find(mark) != std::string::npos) {
                    out.push_back(line);
                    break;
                }
        }
        return out;
    }
    // Opens the window behind the hub's button or building, then closes
    // every window above the hub.
    void openAndClose(const char* button) {
        ASSERT_TRUE(tapOnHub(button)) << button;
        answer();
        EXPECT_GT(windows(), 1u) << button << " opens a window";
        while (windows() > 1) closeTop();
    }
    void visitBuilding(const char* building) {
        // Leaves the window open, so that a walk can go on inside it; the caller closes it.
        tapBuilding(building);
        answer();
        EXPECT_GT(windows(), 1u) << building << " opens a window";
    }
    void closeAll() {
        while (windows() > 1) closeTop();
    }
    // Taps the node of that name path below the running scene (its first
    // name may be the top window's class) and lets the answer come.
    bool tapPath(const std::string& path) {
        engine::Node* node = WindowManager::Self()->getRunScene();
        size_t from = 0;
        while (node && from <= path.size()) {
            // The last name has no slash after it, so npos is cut down to the length. from then
            // becomes length + 1, which ends the loop.
            const size_t slash = std::min(path.find('/', from), path.size());
            const std::string name = path.substr(from, slash - from);
            engine::Node* found = engine::findByName(node, name);
            // Only the first name may fall back on the top window's class; a later name that is
            // not found ends the walk with null.
            node = !found && from == 0 && topClass() == name ? top() : found;
            from = slash + 1;
        }
        if (!node || !testsupport::tapNode(node)) return false;
        pump(1);
        answer();
        return true;
    }

    // A member, so it listens through the whole test, the login included.
    engine::LogCapture log_;

public:
    // The walks of the cases.
    void menuAndRing() {
        for (const char* button :
             {"signIn", "timedEvents", "recharge", "getEnergy", "firstBuy", "social", "generals", "legion", "counselor",
              "tasks", "achievements", "friends", "mail", "collection", "chat"})
            openAndClose(button);
        // The plus button belongs to the money bar and not to the hub's own buttons, so it is
        // tapped apart from the list.
        engine::Node* money = engine::findByName(hub(), "money");
        ASSERT_TRUE(money && testsupport::tapNamed(money, "plus"));
        answer();
        EXPECT_EQ(topClass(), "CLayerGoldMint");
        closeAll();
    }
    void buildings() {
        // The test signs in at level 30, above the highest opening level of 12, so no building
        // refuses.
        for (const char* building : {"chu_zheng", "jiu_guan", "jie_liang_dao", "ming_jiang_shi_lian", "chuan_song",
                                     "lian_wu_chang", "yuan_zheng"}) {
            visitBuilding(building);
            closeAll();
        }
    }
    // The general's detail window, which the generals' screens open, with each of its pages.
    void detailPages() {
        // Opened directly through the window manager, with the arguments packed in an array,
        // instead of by way of a general's screen.
        WindowManager::Self()->addWindow(
            CLayerTrainSecPage::create,
            engine::Array::createWithObjects({engine::Integer::create(110001), engine::Integer::create(-200)}));
        answer();
        auto* detail = dynamic_cast<CLayerTrainSecPage*>(top());
        ASSERT_NE(detail, nullptr);
        for (TrainButtonTab tab :
             {TrainButtonTab_Skills, TrainButtonTab_Training, TrainButtonTab_Troops, TrainButtonTab_Equipment}) {
            // The tab buttons are named after the enum's number, so renumbering the enum changes
            // the names looked for.
            ASSERT_TRUE(testsupport::tapNamed(detail, "tab" + std::to_string(tab))) << tab;
            answer();
        }
        closeAll();
    }
    // The handbook's filters, a general of the collection, a strategy slot's list.
    void generalsPages() {
        ASSERT_TRUE(tapOnHub("generals"));
        answer();
        for (const char* button : {"troopFilter", "sort"}) {
            ASSERT_TRUE(testsupport::tapNamed(top(), button)) << button;
            answer();
            // Hub, handbook and the popup make three; only the popup is closed, so the next button
            // is still there to tap.
            EXPECT_GT(windows(), 2u) << button;
            closeTop();
        }
        closeAll();
        ASSERT_TRUE(tapOnHub("collection"));
        answer();
        // The cell is reached from its touch area, the first one found in the window, by going up
        // to its parent.
        auto* cell = dynamic_cast<collectionViewGeneralCell*>(engine::findByName(top(), "touchArea")->getParent());
        ASSERT_NE(cell, nullptr);
        ASSERT_TRUE(testsupport::tapNode(cell->getTouchArea()));
        answer();
        EXPECT_EQ(topClass(), "CLayerTrainSecPage");
        closeAll();
        ASSERT_TRUE(tapOnHub("counselor"));
        answer();
        auto* strategies = dynamic_cast<CLayerStrategySecPage*>(top());
        ASSERT_NE(strategies, nullptr);
        for (int slot : {0, 1}) {
            ASSERT_TRUE(testsupport::tapNode(strategies->getSlotButton(slot)));
            answer();
            // The slot's list has to be cancelled before the next slot can be tapped.
            ASSERT_TRUE(testsupport::tapNode(strategies->getCancelButton()));
            answer();
        }
        ASSERT_TRUE(testsupport::tapNode(strategies->getChangeButton()));
        answer();
        closeAll();
    }
    // The pillage set with its legion choice, the challenge with a boss's
    // information, the weekly event's page, its details and their popups.
    void dailyBattles() {
        visitBuilding("jie_liang_dao");
        // A battle is chosen first, and fight then leads to the legion choice. The walk stops
        // there and starts no battle.
        ASSERT_TRUE(tapPath("WeekBattleSelectView/battle0"));
        ASSERT_TRUE(tapPath("WeekBattleSelectView/fight"));
        EXPECT_EQ(topClass(), "BattleLegionSelectView");
        closeAll();
        visitBuilding("ming_jiang_shi_lian");
        ASSERT_TRUE(tapPath("CLayerChallenge/boss0"));
        ASSERT_TRUE(tapPath("CLayerChallenge/card0/info"));
        ASSERT_TRUE(tapPath("CLayerChallenge/fight"));
        EXPECT_EQ(topClass(), "BattleLegionSelectView");
        closeAll();
        visitBuilding("chuan_song");
        ASSERT_TRUE(tapPath("CLayerEventMainPageAndSelector/details"));
        // Each button is paired with the class of its popup. The popup's own back button closes
        // it, which leaves the details page ready for the next pair.
        for (const auto& [button, popup] :
             {std::pair{"allMeritRewards", "AchievementReward"}, std::pair{"heroBoard", "HeroAchievement"},
              std::pair{"allRankRewards", "AchievementRanking"}}) {
            ASSERT_TRUE(tapPath(std::string("CLayerEventEntrance/") + button)) << button;
            ASSERT_TRUE(tapPath(std::string(popup) + "/back")) << popup;
        }
        closeAll();
    }
    // The arena's page with its editors, store, ranking, reports, points and rules.
    void arenaPages() {
        visitBuilding("lian_wu_chang");
        pumpFor(2.f);
        // Each window with what opens from it: a good's purchase, the hand guide.
        const std::pair<const char*, const char*> pages[] = {
            {"defence", nullptr}, {"store", "PVPStoreView/goods0/background"},
            {"ranking", nullptr}, {"reports", nullptr},
            {"points", nullptr},  {"rules", "CLayerPVPRules/handGuide"}};
        for (const auto& [button, inner] : pages) {
            ASSERT_TRUE(tapPath(std::string("CLayerPVPMainPage/") + button)) << button;
            pumpFor(1.f);
            // Hub and arena page are two windows, so the page just opened is the third and
            // anything opened from it the fourth.
            EXPECT_GT(windows(), 2u) << button;
            if (inner) {
                ASSERT_TRUE(tapPath(inner)) << inner;
                EXPECT_GT(windows(), 3u) << inner;
            }
            while (windows() > 2) closeTop();
        }
        ASSERT_TRUE(tapPath("CLayerPVPMainPage/opponent0/challenge"));
        EXPECT_EQ(topClass(), "PVPFormationATKView");
        closeAll();
    }
    // The sign-in's general: the card show, then the day's cover.
    void signInGeneral() {
        ASSERT_TRUE(tapOnHub("signIn"));
        pumpFor(0.3f);
        ASSERT_TRUE(tap("day0"));
        settle();
        // The cover must already be there while the card show runs.
        ASSERT_NE(engine::findByName(WindowManager::Self()->getRunScene(), "CLayerCoverSignIn"), nullptr);
        pumpFor(6.f);  // the show reports that it is done
        tapAt(568, 320);
        pump(2);
        EXPECT_EQ(receivedEntry(), "110003,1");
        closeAll();
    }
    // An arena replay played to its result on the battle scene and left for
    // the hub: both lords' figures and cards, a pair against a hand of no
    // type, the victory window.
    void replay() {
        // Two lords with one hand each: the first lord's cards share the value 3 and make the
        // pair, while the second's 9, 5 and 1 match nothing.
        const std::string script =
            "0#Ann#100001#110001#500#Bob#100002#110002#600|"
            "3#0#1_110001,110001,3,0$120001,110001,3,0#0_110002,110002,9,0$120002,110002,5,0$120003,110002,1,0#0|"
            "8#0|8#1|6#0|9#5";
        BattlePVPLayer* layer = BattlePVPLayer::getInstance();
        // The script has to be parsed before the scene switch, which plays what was read.
        ASSERT_TRUE(layer->parsePVPData(script));
        ASSERT_TRUE(layer->switchToPVP());
        // Ticks at 30 frames a second until the condition holds or the game time runs out. done()
        // is asked once more at the end, so a condition met by the last tick still counts.
        auto step = [](const std::function<bool()>& done, float seconds) {
            for (float t = 0.f; t < seconds && !done(); t += 1.f / 30.f) testsupport::tickAndAnswer(1.f / 30.f);
            return done();
        };
        // Looks the window up afresh on each call, in the battle's layer 7. It gives null while
        // there is no battle scene or no victory yet, so it can serve as a condition to wait for.
        auto victory = []() -> PVPBattleEndSuccess* {
            engine::Node* dialogs =
                NewBattleLayer::getInstance() ? NewBattleLayer::getInstance()->getLayerByIndex(7) : nullptr;
            if (!dialogs) return nullptr;
            for (engine::Node* child : dialogs->getChildren())
                if (auto* window = dynamic_cast<PVPBattleEndSuccess*>(child)) return window;
            return nullptr;
        };
        ASSERT_TRUE(step([&] { return victory() != nullptr; }, 120.f)) << "the replay ends in a victory";
        // Exactly once each, so a sound played twice fails as well as one left out.
        EXPECT_EQ(count(effects(), "no_pair"), 1) << "the hand of no type sounds as in a battle";
        EXPECT_EQ(count(effects(), "Texas_holdem"), 1) << "the pair's banner";
        // The button comes later than the window itself, and the walk leaves only once it is
        // shown.
        ASSERT_TRUE(step([&] { return victory()->isButtonShown(); }, 5.f));
        victory()->leave();
        // Leaving changes the scene, which takes some frames; the log is only complete once the
        // hub is back.
        ASSERT_TRUE(step([] { return WindowManager::Self()->getCurrentScene() == GAME_SCENE_MAIN; }, 5.f));
        pumpFor(1.f);
    }
    // A slot's general chooser, the task board's two tabs, each timed event.
    void activities() {
        for (const char* button : {"tasks", "achievements"}) openAndClose(button);
        ASSERT_TRUE(tapOnHub("timedEvents"));
        answer();
        for (const char* event : {"event8", "event7"})
            ASSERT_TRUE(tapPath(std::string("CLayerGameEvents/") + event)) << event;
        closeAll();
        visitBuilding("yuan_zheng");
        // Ends on tab0, so the first tab is showing again when dispatch is tapped.
        for (const char* tab : {"tab1", "tab2", "tab3", "tab0"})
            ASSERT_TRUE(tapPath(std::string("ExpeditionView/") + tab));
        ASSERT_TRUE(tapPath("ExpeditionView/dispatch"));
        EXPECT_EQ(topClass(), "ExpeditionDispatch");
        // Closes the dispatch window alone, because the expedition view is still needed below.
        closeTop();
        // The reward view as a claim shows it, with the bonus's medal.
        CExpeditionConfig::rewardView()({{10, 1000}, {130001, 1}}, 110001, 1);
        pump(2);
        // The reward view covers the expedition view, so it is confirmed before a slot is tapped.
        ASSERT_TRUE(tapPath("ExpeditionRewardView/confirm"));
        ASSERT_TRUE(tapPath("ExpeditionView/slot0/choose"));
        // Searched for below the whole scene, so it need not be the top window of the stack.
        EXPECT_NE(engine::findByName(WindowManager::Self()->getRunScene(), "ExpeditionGeneralSelectView"), nullptr);
    }
};

TEST_P(HubArtTest, NothingTheWalkShowsIsMissing) {
    log_.clear();  // what the fixture's reset read before the game's files were found
    // One rich account for all walks: a level above every building's, an event that began two days
    // ago and ends in five, open tasks, two timed events and a general as the first sign-in
    // reward.
    enterHub({{"level", "30"},
              {"vipLevel", "4"},
              {"gems", "1000"},
              {"eventId", "1"},
              {"eventScore", "250"},
              {"eventStart", std::to_string(kNow - 2 * 86400)},
              {"eventEnd", std::to_string(kNow + 5 * 86400)},
              {"tasks", ";3,2#12,0#2,0#10,0#1001,0#1004,0"},
              {"timedEvents", "7,8;701,5#801,0;"},
              {"signInDays", "110003,1,0,1#10,1000,0,0"},
              {"signInReceived", "0"},
              {"signInToday", "0"}});
    (this->*GetParam().walk)();
    // An ASSERT that fails in a walk ends only the walk, so the log gathered up to then is still
    // examined.
    const std::vector<std::string> missing = missingArt();
    // Lists each different line once, while the number in the message counts the repeats too.
    std::string listed;
    for (const std::string& line : missing)
        if (listed.find(line + "\n") == std::string::npos) listed += line + "\n";
    EXPECT_TRUE(missing.empty()) << missing.size() << " lines\n" << listed;
}

// A new walk needs a row here to be run; every row signs in anew, so their order does not matter.
const ArtCase kArtCases[] = {
    {"MenuAndRing", &HubArtTest::menuAndRing},   {"Buildings", &HubArtTest::buildings},
    {"DetailPages", &HubArtTest::detailPages},   {"GeneralsPages", &HubArtTest::generalsPages},
    {"DailyBattles", &HubArtTest::dailyBattles}, {"ArenaPages", &HubArtTest::arenaPages},
    {"Activities", &HubArtTest::activities},     {"SignInGeneral", &HubArtTest::signInGeneral},
    {"ArenaReplay", &HubArtTest::replay},
};
INSTANTIATE_TEST_SUITE_P(Hub, HubArtTest, ::testing::ValuesIn(kArtCases), testsupport::caseNames(&ArtCase::name));

}  // namespace
