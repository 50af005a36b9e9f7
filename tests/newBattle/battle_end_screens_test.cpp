// The result screens of a PVE battle: what the victory screen reads of an end
// reply and books with the player model and the inventory, its show and the
// screen that follows it; the defeat screen; the level-up popup's feature and
// guide rules and its show; the event result's merit, rank and threshold
// rewards, its show and its detail window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BattleFixture.h"
#include "base/CLanguage.h"
#include "engine/engine.h"
#include "model/Backpack.h"
#include "model/DB_User.h"
#include "newBattle/CLayerBattleEndGameOver.h"
#include "newBattle/CLayerBattleEndLevelUp.h"
#include "newBattle/CLayerBattleEndRewardShow.h"
#include "newBattle/CLayerNewEventBattleEnd.h"
#include "newBattle/NewBattleLayer.h"
#include "shell/NewGameGuideManager.h"
#include "shell/WindowManager.h"
#include "support/CaseNames.h"
#include "widgets/BattleResultAnimations.h"
#include "widgets/ItemAvatars.h"

namespace battletest {
namespace {

using Rewards = CLayerBattleEndRewardShow::Rewards;
using Items = std::vector<std::pair<int, int>>;

// ---------------------------------------------------------------- reading the end reply

struct ReplyCase {
    const char* name;
    const char* reply;
    long long experience, money;
    // Pairs of item id and count as the cards show them, one for each id.
    Items shown;
    // Booked items as "id,count,third".
    std::vector<std::string> booked;
    const char* event;  // the event record, "" for none
};

std::vector<std::string> bookedText(const Rewards& r) {
    std::vector<std::string> out;
    // Turns each booked entry into one short text, so a failed comparison prints readable values
    // and the table can stay compact.
    for (const auto& b : r.booked)
        out.push_back(std::to_string(b.id) + "," + std::to_string(b.count) + "," + std::to_string(b.third));
    return out;
}

// A reply is split at "|" and a record at "#". The fields read are kind, id, count and a third
// value that defaults to 0. In the first row id 20 gives 150 experience and id 10 gives 300 money.
// In the second, 1 + 3 of item 130001 make one card of 4, while the two bookings stay apart and in
// the order of the reply.
const ReplyCase kReplies[] = {
    {"ExperienceMoneyAndAnItem",
     "1#10101#8|5#20#150#0#0|5#10#300#0#0|5#130001#1#0#0",
     150,
     300,
     {{130001, 1}},
     {"130001,1,0"},
     ""},
    {"OneIdIsOneCardWithTheSum",
     "h|5#130001#1#0#0|5#170001#2#7#0|5#130001#3#0#0",
     0,
     0,
     {{130001, 4}, {170001, 2}},
     {"130001,1,0", "170001,2,7", "130001,3,0"},
     ""},
    {"KindTwoIsNoRewardOtherKindsAreBookedNotShown",
     "h|2#130001#1|7#170001#2#5#0|7#20#40#0#0",
     0,
     0,
     {},
     {"170001,2,5"},
     ""},
    {"TheEventRecordIsKept",
     "h|5#10#50#0#0|6#0#250#300#0#1000101,100;1000102,150#7",
     0,
     50,
     {},
     {},
     "6#0#250#300#0#1000101,100;1000102,150#7"},
    {"TheHeaderIsNeverARecord", "5#130001#1#0#0", 0, 0, {}, {}, ""},
    {"BrokenRecordsAreSkipped",
     "h||5|5#abc#2|5#130001#-3#0#0|5#130001|5#20#-5#0#0|5#170001#2",
     0,
     0,
     {{170001, 2}},
     {"170001,2,0"},
     ""},
    {"EmptyReply", "", 0, 0, {}, {}, ""},
};

// Reading a reply is a static function of the text alone, so these cases do without the battle
// fixture.
class RewardReplyTest : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(RewardReplyTest, TheReplyGivesTheGainsTheCardsAndTheBookedItems) {
    const ReplyCase& c = GetParam();
    const Rewards r = CLayerBattleEndRewardShow::readReply(c.reply);
    EXPECT_EQ(r.experience, c.experience);
    EXPECT_EQ(r.money, c.money);
    EXPECT_EQ(r.items, c.shown);
    EXPECT_EQ(bookedText(r), c.booked);
    // The flag and the text must agree: a reply without an event record leaves the text empty.
    EXPECT_EQ(r.hasEvent, std::string(c.event) != "");
    EXPECT_EQ(r.eventRecord, c.event);
}

INSTANTIATE_TEST_SUITE_P(Replies, RewardReplyTest, ::testing::ValuesIn(kReplies),
                         testsupport::caseNames(&ReplyCase::name));

// ---------------------------------------------------------------- the screens on the battle layer

class BattleEndTest : public BattleServerTest {
protected:
    void SetUp() override {
        BattleServerTest::SetUp();
        // The player model is shared between tests, so each value that a booking changes is set
        // here. The expected numbers in the tables count from level 1, no experience, 60 of 60
        // energy and 1000 money.
        DB_User* user = DB_User::GetData();
        user->setMaxLevel(80);
        user->setLevel(1);
        user->setExp(0);
        user->setMaxEnergy(60);
        user->setEnergy(60);
        user->setUserMoney(1000);
        // The battle on screen has ended: its own touch block is lifted, as
        // the end of a battle does, so that taps reach the result screens.
        while (NewBattleLayer::getTouchBlockCount() > 0) NewBattleLayer::resumeTouch();
        // The closing of a screen is seen only through these notices. The counters show both that
        // a notice came and that it came once.
        engine::NotificationCenter::getInstance()->addObserver(this, CLayerBattleEndRewardShow::kClosedNotice,
                                                               [this](engine::Ref*) { ++closedNotices_; });
        engine::NotificationCenter::getInstance()->addObserver(this, CLayerBattleEndLevelUp::kClosedNotice,
                                                               [this](engine::Ref*) { ++levelUpNotices_; });
    }
    void TearDown() override {
        // The handlers capture this fixture, so they must be gone before it is.
        engine::NotificationCenter::getInstance()->removeAllObservers(this);
        BattleServerTest::TearDown();
    }
    static engine::Scene* scene() { return WindowManager::Self()->getRunScene(); }
    // The victory screen of `battle` for `reply`, on the battle layer's results.
    CLayerBattleEndRewardShow* victory(int battle, const std::string& reply, int margin, bool campaign) {
        // Clears what an earlier battle left in the shared data; the screen takes its stage from
        // the battle set up next. Creating the screen already books the reply, so the player has
        // to be prepared before this is called.
        data()->reset();
        EXPECT_TRUE(data()->initBattle(battle));
        auto* screen = CLayerBattleEndRewardShow::create(
            reply, NewBattleLayer::getInstance(), [this] { ++finished_; }, margin, campaign);
        NewBattleLayer::getInstance()->getLayerByIndex(6)->addChild(screen);
        return screen;
    }
    // Taps a fixed spot that lies on neither an item card nor a button, the way a player dismisses
    // a screen.
    void tap() { director()->getTouchDispatcher()->tap(engine::Vec2(1000, 600)); }
    template <class T>
    size_t shown() {
        // Searches the whole scene and not one layer, because follow-up screens are added directly
        // to the scene.
        return engine::findAllOfType<T>(scene()).size();
    }

    // Counts runs of the finish action that victory() and the event screen's open() hand over. It
    // must end at exactly one for each battle.
    int finished_ = 0;
    int closedNotices_ = 0;
    int levelUpNotices_ = 0;
};

struct BookingCase {
    const char* name;
    int battle;
    // The level set before the reply is booked. The fields after it are the state expected
    // afterwards.
    int startLevel;
    int level, energy;
    long long exp, money;
    int held130001, held170001;
    bool levelledUp;
};

class VictoryBookingTest : public BattleEndTest, public ::testing::WithParamInterface<BookingCase> {};

TEST_P(VictoryBookingTest, EnergyExperienceMoneyAndItemsAreBookedBeforeTheShow) {
    const BookingCase& c = GetParam();
    // The first row at work: 150 experience pass the 100 needed, leaving level 2 with 50. Energy
    // goes 60 - 6 + 10 = 64, so the bonus may exceed the cap of 60. Money goes 1000 + 300. At
    // level 3 the 150 stay below 900, so there is no bonus and 54 remain.
    DB_User::GetData()->setLevel(c.startLevel);
    CLayerBattleEndRewardShow* screen =
        victory(c.battle, "1#x#8|5#20#150#0#0|5#10#300#0#0|5#130001#1#0#0|5#170001#2#0#0", 3, true);
    const DB_User* user = DB_User::GetData();
    EXPECT_EQ(user->getLevel(), c.level);
    EXPECT_EQ(user->getExp(), c.exp);
    EXPECT_EQ(user->getEnergy(), c.energy);
    EXPECT_EQ(user->getMoney(), c.money);
    EXPECT_EQ(Backpack::pSelf()->getItemCount(130001), c.held130001);
    EXPECT_EQ(Backpack::pSelf()->getItemCount(170001), c.held170001);
    EXPECT_EQ(screen->isLevelledUp(), c.levelledUp);
    // The screen has to remember the level from before the booking, since the player model already
    // has the new one.
    EXPECT_EQ(screen->getOldLevel(), c.startLevel);
    EXPECT_EQ(finished_, 0) << "nothing of the show has run yet";
}

// Stage 10101 costs 6 energy, the tutorial battle none; level 2 needs 100
// experience, level 4 900, and a level rise adds 10 energy.
const BookingCase kBookings[] = {
    {"CampaignBattleBooksItems", 10101, 1, 2, 64, 50, 1300, 1, 2, true},
    {"NoLevelRiseBelowTheThreshold", 10101, 3, 3, 54, 150, 1300, 1, 2, false},
    {"TheTutorialBattleBooksNoItems", 10000, 1, 2, 70, 50, 1300, 0, 0, true},
};
INSTANTIATE_TEST_SUITE_P(Bookings, VictoryBookingTest, ::testing::ValuesIn(kBookings),
                         testsupport::caseNames(&BookingCase::name));

TEST_F(BattleEndTest, TheShowRunsItsPartsInTurnAndOnlyThenCloses) {
    CLayerBattleEndRewardShow* screen =
        victory(10101, "h|5#20#10#0#0|5#10#300#0#0|5#130001#1#0#0|5#170001#2#0#0|5#130001#1#0#0", 4, true);
    // The last tap takes the screen off its parent, which may be its only owner; the checks after
    // that still read it.
    engine::RefPtr<CLayerBattleEndRewardShow> keep(screen);
    // The parts are due at 0.08, 0.36 and 0.56 s. The pumps stop at 0.1, 0.4 and 0.6 s, so each
    // check finds one part present and the next one still missing.
    pumpFor(0.1f);
    EXPECT_EQ(engine::findAllOfType<CircleAnimate>(screen).size(), 1u) << "the light after 0.08 s";
    EXPECT_EQ(screen->getChildByName("titleBack"), nullptr);
    pumpFor(0.3f);
    EXPECT_NE(screen->getChildByName("titleBack"), nullptr) << "the title after 0.36 s";
    EXPECT_EQ(engine::findAllOfType<BattleEndCupAnimate>(screen).size(), 0u);
    pumpFor(0.2f);
    ASSERT_EQ(engine::findAllOfType<BattleEndCupAnimate>(screen).size(), 1u) << "the medal after 0.56 s";
    tap();
    EXPECT_EQ(screen->getParent(), NewBattleLayer::getInstance()->getLayerByIndex(6)) << "a tap during the show";
    pumpFor(1.5f);
    EXPECT_EQ(screen->getRewardText()->getExperienceLabel()->getString(), "+10");
    EXPECT_EQ(screen->getRewardText()->getMoneyLabel()->getString(), "+300");
    // 10 experience do not reach the 100 for level 2, so the label keeps the old level.
    EXPECT_EQ(screen->getRewardText()->getLevelLabel()->getString(), "1");
    pumpFor(0.5f);
    EXPECT_FALSE(screen->isBusy());
    EXPECT_EQ(finished_, 1) << "the finish action, once";
    auto cards = engine::findAllOfType<CItemAvatar>(screen);
    ASSERT_EQ(cards.size(), 2u) << "experience and money appear only in the text";
    EXPECT_EQ(cards[0]->getItemID(), 130001);
    // The reply names the item twice with one each; the show has one card with the sum. Next to it
    // the second id gets its own card, 118 further right.
    EXPECT_EQ(cards[0]->getItemCount(), 2);
    EXPECT_EQ(cards[0]->getPosition(), engine::Vec2(333, 91));
    EXPECT_EQ(cards[1]->getPosition(), engine::Vec2(451, 91));

    // A held item card (its tooltip open) keeps the screen open.
    const engine::Vec2 onCard = screen->convertToWorldSpace(cards[0]->getPosition());
    // Finger 1 stays down on the card while another finger taps elsewhere. As long as the card is
    // held, closing is blocked for every finger.
    director()->getTouchDispatcher()->touchBegan(1, onCard);
    EXPECT_FALSE(screen->isCloseEnabled());
    tap();  // another finger
    EXPECT_NE(screen->getParent(), nullptr);
    // Lifting the finger only allows closing again. The screen goes with the tap after it, not
    // with the release.
    director()->getTouchDispatcher()->touchEnded(1, onCard);
    EXPECT_TRUE(screen->isCloseEnabled());
    tap();
    EXPECT_EQ(screen->getParent(), nullptr);
    EXPECT_EQ(closedNotices_, 1);
    // No level was gained, so no popup comes between the screen and the main scene.
    EXPECT_EQ(shown<CLayerBattleEndLevelUp>(), 0u);
    EXPECT_EQ(WindowManager::Self()->getCurrentScene(), GAME_SCENE_MAIN) << "the battle is left at once";
}

TEST_F(BattleEndTest, WithoutTheMedalTheRewardTextSitsHigherAndComesAtOnce) {
    CLayerBattleEndRewardShow* screen = victory(10101, "h|5#20#10#0#0", 2, false);
    pumpFor(0.5f);
    EXPECT_EQ(screen->getRewardText()->getPosition(), engine::Vec2(568, 205));
    // The text is already in place at 0.5 s but still shows zero. Its values are filled in when
    // its part of the show is due.
    EXPECT_EQ(screen->getRewardText()->getExperienceLabel()->getString(), "+0");
    pumpFor(0.1f);
    EXPECT_EQ(screen->getRewardText()->getExperienceLabel()->getString(), "+10") << "the text part at 0.56 s";
    EXPECT_EQ(engine::findAllOfType<BattleEndCupAnimate>(screen).size(), 0u);
    pumpFor(0.3f);
    EXPECT_EQ(finished_, 1);
}

// Which screen follows the victory screen.
struct FollowCase {
    // The two flags are independent of each other, and the table covers all four combinations.
    const char* name;
    const char* reply;
    bool eventScreen;  // after the show, instead of the finish action
    bool levelUp;      // on closing, instead of leaving at once
};

class VictoryFollowTest : public BattleEndTest, public ::testing::WithParamInterface<FollowCase> {};

TEST_P(VictoryFollowTest, TheEventResultAndTheLevelUpPopupFollowInTurn) {
    const FollowCase& c = GetParam();
    CLayerBattleEndRewardShow* screen = victory(10101, c.reply, 0, false);
    engine::RefPtr<CLayerBattleEndRewardShow> keep(screen);
    // The show has to be over first, because the event screen opens at its end and a tap during it
    // is ignored.
    pumpFor(1.5f);
    ASSERT_FALSE(screen->isBusy());
    EXPECT_EQ(shown<CLayerNewEventBattleEnd>(), c.eventScreen ? 1u : 0u);
    EXPECT_EQ(finished_, c.eventScreen ? 0 : 1) << "the event screen takes the finish action over";
    if (c.eventScreen) {
        auto* event = engine::findAllOfType<CLayerNewEventBattleEnd>(scene())[0];
        // One below the largest int, so the screen lies above the rest of the scene.
        EXPECT_EQ(event->getZOrder(), 0x7ffffffe);
        pumpFor(4.f);
        EXPECT_EQ(finished_, 1) << "run once, at the end of the event show";
        // The event screen is closed first, so that the next tap reaches the victory screen below
        // it. Closing it does not run the finish action again.
        event->close();
    }
    tap();
    EXPECT_EQ(screen->getParent(), nullptr);
    EXPECT_EQ(shown<CLayerBattleEndLevelUp>(), c.levelUp ? 1u : 0u);
    // With a level rise the battle stays on screen behind the popup, and closing the popup leaves
    // it. Without one, closing the victory screen leads straight to the main scene.
    EXPECT_EQ(WindowManager::Self()->getCurrentScene() == GAME_SCENE_MAIN, !c.levelUp);
}

// 99 and 100 experience lie on either side of the step to level 2, which shows that the exact
// amount is enough.
const FollowCase kFollows[] = {
    {"LeavesAtOnce", "h|5#20#99#0#0", false, false},
    {"LevelUpOnClosing", "h|5#20#100#0#0", false, true},
    {"EventResultAfterTheShow", "h|6#0#50#300#0##3", true, false},
    {"EventResultThenLevelUp", "h|5#20#250#0#0|6#0#50#300#0##3", true, true},
};
INSTANTIATE_TEST_SUITE_P(Follows, VictoryFollowTest, ::testing::ValuesIn(kFollows),
                         testsupport::caseNames(&FollowCase::name));

// ---------------------------------------------------------------- the defeat screen

struct DefeatCase {
    const char* name;
    // In mode 1 the screen has a confirm button in addition to closing on a tap; in mode 0 it has
    // no such button.
    int mode;
    bool byButton;
};

class DefeatTest : public BattleEndTest, public ::testing::WithParamInterface<DefeatCase> {};

TEST_P(DefeatTest, TheScreenClosesOnceItsHintsAreShown) {
    const DefeatCase& c = GetParam();
    // Both counters are captured by reference and live until the end of the test, so the screen's
    // actions can write to them safely only inside it.
    int closed = 0, second = 0;
    engine::CallFunc* replay = engine::CallFunc::create([&second] { ++second; });
    auto* screen = CLayerBattleEndGameOver::create([&closed] { ++closed; }, c.mode, replay);
    engine::RefPtr<CLayerBattleEndGameOver> keep(screen);
    NewBattleLayer::getInstance()->getLayerByIndex(6)->addChild(screen);
    pumpFor(0.1f);
    EXPECT_NE(screen->getChildByName("titleBack"), nullptr);
    // Falls at 0.1 s, inside the busy time. The tap has to be dropped and not kept for later, or
    // the screen would close by itself once the hints are in place.
    tap();
    EXPECT_EQ(closed, 0) << "busy for 0.28 s";
    pumpFor(0.2f);
    ASSERT_FALSE(screen->isBusy());
    // Reached only when the hints have stopped moving, so this also shows that the last of them
    // has arrived.
    EXPECT_EQ(engine::Vec2(screen->getChildByName("hint3")->getPosition()), engine::Vec2(871, 230));
    engine::Node* confirm = screen->getChildByName("confirm");
    EXPECT_EQ(confirm != nullptr, c.mode == 1);
    if (c.byButton) {
        ASSERT_NE(confirm, nullptr);
        director()->getTouchDispatcher()->tap(confirm->getPosition());
    } else {
        tap();
    }
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(screen->getParent(), nullptr);
    EXPECT_EQ(closedNotices_, 1);
    // The screen is gone, so a further tap must not run the close action a second time.
    tap();
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(second, 0) << "the second action is never run";
}

const DefeatCase kDefeats[] = {{"Battle", 0, false}, {"ReplayTap", 1, false}, {"ReplayConfirm", 1, true}};
INSTANTIATE_TEST_SUITE_P(Defeats, DefeatTest, ::testing::ValuesIn(kDefeats), testsupport::caseNames(&DefeatCase::name));

// ---------------------------------------------------------------- the level-up popup

struct FeatureCase {
    const char* name;
    // The level just reached. Only a feature opened by exactly this level counts, so level 2 gives
    // "None".
    int level;
    const char* feature;  // the English name ("None" without one)
};

class LevelUpFeatureTest : public BattleEndTest, public ::testing::WithParamInterface<FeatureCase> {};

TEST_P(LevelUpFeatureTest, TheFirstFeatureOfTheNewLevelIsShown) {
    // A static lookup by level that needs no popup. Where two features open at one level the lower
    // id wins: level 12 has 7 and 13 and gives the name of 7.
    EXPECT_EQ(CLayerBattleEndLevelUp::unlockedFeature(GetParam().level), GetParam().feature);
}

// Level 12 opens features 7 and 13, level 15 features 8 and 14.
const FeatureCase kFeatures[] = {{"Level3", 3, "Pillage"},
                                 {"Level2None", 2, "None"},
                                 {"Level12LowerId", 12, "Expedition I"},
                                 {"Level15LowerId", 15, "Expedition II"},
                                 {"Level10", 10, "Sweep"}};
INSTANTIATE_TEST_SUITE_P(Features, LevelUpFeatureTest, ::testing::ValuesIn(kFeatures),
                         testsupport::caseNames(&FeatureCase::name));

struct GuideCase {
    const char* name;
    int level;
    // Guides not finished yet, in no particular order. One that qualifies is enough.
    std::vector<int> pending;
    bool mainPage;
};

class LevelUpGuideTest : public BattleEndTest, public ::testing::WithParamInterface<GuideCase> {};

TEST_P(LevelUpGuideTest, APendingGuideOfALevelBelowReturnsToTheFirstWindow) {
    NewGameGuideManager::Self()->setPendingGuides(GetParam().pending);
    EXPECT_EQ(CLayerBattleEndLevelUp::guideWaitsOnMainPage(GetParam().level), GetParam().mainPage);
}

// The player's level must be above the guide's own, not equal to it: guide 300 counts at 13 but
// not at 12. In the row with 600 and 200, the first alone makes the answer true at level 12. Ids
// that the rule does not know never count, however high the level.
const GuideCase kGuides[] = {
    {"Guide300AtLevel13", 13, {300}, true},
    {"Guide300AtItsLevel", 12, {300}, false},
    {"AllFinished", 30, {}, false},
    {"Guide100AtLevel9", 9, {100}, true},
    {"Guide200AtLevel21", 21, {200}, false},
    {"Guide600AtLevel12", 12, {600, 200}, true},
    {"OtherGuidesDoNotCount", 30, {1, 2}, false},
    {"Guide400AtLevel11", 11, {400}, true},
};
INSTANTIATE_TEST_SUITE_P(Guides, LevelUpGuideTest, ::testing::ValuesIn(kGuides),
                         testsupport::caseNames(&GuideCase::name));

TEST_F(BattleEndTest, TheLevelUpPopupShowsTheRecordAndClosesAfterItsShow) {
    engine::LogCapture fonts;
    // The popup is built from the record of the last level rise. SetUp sets the level directly,
    // which leaves no such record.
    EXPECT_EQ(CLayerBattleEndLevelUp::create(), nullptr) << "no level rise, no popup";
    DB_User::GetData()->setLevel(2);
    DB_User::GetData()->setExp(0);
    // The rise has to go through addExp, as this is what writes the record. Setting the level to 3
    // would not do.
    DB_User::GetData()->addExp(400);  // to level 3, which opens the pillage battles
    CLayerBattleEndLevelUp* popup = CLayerBattleEndLevelUp::create();
    ASSERT_NE(popup, nullptr);
    engine::RefPtr<CLayerBattleEndLevelUp> keep(popup);
    scene()->addChild(popup, 0x7ffffffe);
    EXPECT_EQ(popup->getOldLevel(), 2);
    EXPECT_EQ(popup->getNewLevel(), 3);
    EXPECT_EQ(popup->getFeatureName(), "Pillage");
    EXPECT_FALSE(fonts.contains("font file")) << "the level labels' font is in the sample set: " << fonts.joined();
    std::vector<std::string> values;
    // The outer loop goes by name, so all "before" values precede the "after" ones. The cap goes
    // from 60 to 62, the energy from 60 to 60 + 10 = 70, and the training cap from 2 to 3.
    for (const char* name : {"before", "after"})
        for (auto* label : engine::findAllOfType<engine::LabelTTF>(popup->getContent()))
            if (label->getName() == name) values.push_back(label->getString());
    EXPECT_EQ(values, (std::vector<std::string>{"60", "60", "2", "62", "70", "3"}))
        << "energy cap, energy and training cap before and after";
    // The panel exists from the start but is hidden until the show reaches it, so tests have to
    // look at its visibility and not at its presence.
    EXPECT_FALSE(popup->getContent()->getChildByName("panelHolder")->getChildByName("panel")->isVisible());
    // Stops just short of the 2.58 s after which the popup may be closed; the 0.1 s below carries
    // it past.
    pumpFor(2.5f);
    tap();
    EXPECT_EQ(popup->getParent(), scene()) << "not closable before 2.58 s";
    EXPECT_EQ(levelUpNotices_, 0);
    pumpFor(0.1f);
    EXPECT_TRUE(popup->isClosable());
    tap();
    EXPECT_EQ(popup->getParent(), nullptr);
    EXPECT_EQ(levelUpNotices_, 1);
    EXPECT_EQ(WindowManager::Self()->getCurrentScene(), GAME_SCENE_MAIN);
}

// ---------------------------------------------------------------- the event result

struct WalkCase {
    const char* name;
    const char* list;
    int oldTotal, gained;
    // State 2 means that something was granted, 1 that a threshold is still ahead and nothing was
    // granted, and 0 that there is nothing left to win or no list at all.
    int state, next;
    std::vector<int> granted;  // thresholds
};

class EventRewardWalkTest : public ::testing::TestWithParam<WalkCase> {};

TEST_P(EventRewardWalkTest, TheNewTotalGrantsTheThresholdsItReaches) {
    const WalkCase& c = GetParam();
    const auto walk = CLayerNewEventBattleEnd::walkRewards(c.list, c.oldTotal, c.oldTotal + c.gained);
    EXPECT_EQ(walk.state, c.state);
    // In state 1 the next threshold is the one whose missing merit the screen displays, so this is
    // where the value matters.
    if (c.state == 1) {
        EXPECT_EQ(walk.next, c.next);
    }
    std::vector<int> granted;
    for (const auto& r : walk.granted) granted.push_back(r.threshold);
    EXPECT_EQ(granted, c.granted);
}

// A threshold is granted when the old total is below it and the new one reaches it. 900 + 250 =
// 1150 takes in 1000 and 1100 but not 1500. With an old total of exactly 1000, that threshold
// counts as taken and only 1500 is granted. An entry needs three numbers, so "1000,80" and "abc"
// are passed over.
const WalkCase kWalks[] = {
    {"TwoGranted", "1000,80,50#1100,220001,2#1500,80,100", 900, 250, 2, 1500, {1000, 1100}},
    {"FiftyMissing", "1000,80,50#1500,80,100", 900, 50, 1, 1000, {}},
    {"AllTakenBefore", "1000,80,50#1500,80,100", 1600, 100, 0, 0, {}},
    {"AThresholdReachedBeforeCountsOnce", "1000,80,50#1500,80,100", 1000, 500, 2, 0, {1500}},
    {"ReachedExactly", "1000,80,50#1500,80,100", 900, 100, 2, 1500, {1000}},
    {"NoMerit", "1000,80,50", 0, 0, 1, 1000, {}},
    {"BrokenEntriesSkipped", "1000,80#abc#1100,80,5", 900, 300, 2, 0, {1100}},
    {"NoRewards", "", 900, 300, 0, 0, {}},
};
INSTANTIATE_TEST_SUITE_P(Walks, EventRewardWalkTest, ::testing::ValuesIn(kWalks),
                         testsupport::caseNames(&WalkCase::name));

// Counted from 0, merit is field 2, best 3, the kills 5 and the rank 6. A record cut off after
// field 2 gives 0 and an empty text for the rest, not an error.
TEST(EventRecordTest, FieldsAreReadByPositionAndMissingOnesAreEmpty) {
    const auto full = CLayerNewEventBattleEnd::readRecord("6#0#250#300#0#1000101,100;1000102,150#7");
    EXPECT_EQ(full.merit, 250);
    EXPECT_EQ(full.best, 300);
    EXPECT_EQ(full.kills, "1000101,100;1000102,150");
    EXPECT_EQ(full.rank, 7);
    const auto shortRecord = CLayerNewEventBattleEnd::readRecord("6#0#250");
    EXPECT_EQ(shortRecord.merit, 250);
    EXPECT_EQ(shortRecord.best, 0);
    EXPECT_EQ(shortRecord.kills, "");
    EXPECT_EQ(shortRecord.rank, 0);
    // Entries are split at ";" and each into enemy and merit at ",". The order of the text is
    // kept, and an empty text gives an empty list.
    const auto kills = CLayerEventBattleEndDetailWindow::readKills("1000101,100;1000102,150");
    ASSERT_EQ(kills.size(), 2u);
    EXPECT_EQ(kills[1].enemy, 1000102);
    EXPECT_EQ(kills[1].merit, 150);
    EXPECT_TRUE(CLayerEventBattleEndDetailWindow::readKills("").empty());
}

TEST_F(BattleEndTest, CountsAreShownWithTheTenThousandSign) {
    const std::vector<std::pair<int, std::string>> cases = {{1, ""},
                                                            {0, ""},
                                                            {2, "x2"},
                                                            {9999, "x9999"},
                                                            {10000, "x1" + CLanguage::Self()->getData("万")},
                                                            {25000, "x2" + CLanguage::Self()->getData("万")}};
    for (const auto& [count, text] : cases) EXPECT_EQ(CLayerNewEventBattleEnd::countText(count), text) << count;
    // Whole ten thousands only: 25000 / 10000 = 2 and the rest is dropped. In this language the
    // sign is written "0K", so the 2 becomes "x20K".
    EXPECT_EQ(CLayerNewEventBattleEnd::countText(25000), "x20K");
}

class EventResultTest : public BattleEndTest {
protected:
    // The old total and rank are set before the screen is created, because create() books the new
    // ones at once. The record's merit is what gets added to the total.
    CLayerNewEventBattleEnd* open(int oldTotal, int oldRank, const std::string& record) {
        data()->reset();
        EXPECT_TRUE(data()->initBattle(60101));
        DB_User* user = DB_User::GetData();
        user->setCurEventInfo("1#1#0#0");
        user->setCurAchievement(oldTotal);
        user->setCurRank(oldRank);
        auto* screen = CLayerNewEventBattleEnd::create(record, [this] { ++finished_; });
        scene()->addChild(screen, 0x7ffffffe);
        return screen;
    }
    static std::string rowValue(engine::Node* row, const char* name) {
        auto* label = dynamic_cast<engine::LabelTTF*>(row->getChildByName(name));
        // A missing label gives "(none)", so a failure message tells it apart from a label that is
        // empty.
        return label ? label->getString() : "(none)";
    }
};

TEST_F(EventResultTest, TwoRewardsAreGrantedAndShownPageByPage) {
    const long long gems = DB_User::GetData()->getRMB();
    engine::LogCapture fonts;
    // Event 1 rewards 1000: 50 gems, 5000: 100 gems, 10000: five of item 220001.
    CLayerNewEventBattleEnd* screen = open(900, 0, "6#0#4200#4200#0#1000101,100;1000102,150#12");
    engine::RefPtr<CLayerNewEventBattleEnd> keep(screen);
    EXPECT_FALSE(fonts.contains("font file"))
        << "the score and threshold font is in the sample set: " << fonts.joined();
    // 900 + 4200 = 5100 reaches the thresholds 1000 and 5000 but not 10000, which gives 50 + 100
    // gems. All of this is booked before the first frame of the show.
    EXPECT_EQ(DB_User::GetData()->getCurAchievement(), 5100);
    EXPECT_EQ(DB_User::GetData()->getCurRank(), 12);
    EXPECT_EQ(DB_User::GetData()->getRMB(), gems + 150);
    ASSERT_EQ(screen->getRewards().state, 2);
    ASSERT_EQ(screen->getRewards().granted.size(), 2u);
    engine::Node* total = screen->getContent()->getChildByName("totalRow");
    engine::Node* rank = screen->getContent()->getChildByName("rankRow");
    EXPECT_EQ(rowValue(total, "before"), "900");
    EXPECT_EQ(rowValue(total, "after"), "5100");
    EXPECT_EQ(rowValue(rank, "before"), "-") << "no rank before";
    EXPECT_EQ(rowValue(rank, "after"), "12");
    pumpFor(0.6f);
    auto* score = engine::findAllOfType<engine::LabelBMFont>(screen->getContent()->getChildByName("scorePlate"))[0];
    // At 0.6 s the number is still running up; at 1.1 s it has reached its final value.
    EXPECT_NE(score->getString(), "4200") << "still counting";
    pumpFor(0.5f);
    EXPECT_EQ(score->getString(), "4200");
    EXPECT_EQ(finished_, 0);
    EXPECT_EQ(screen->getPageIndex(), 0);
    pumpFor(2.5f);
    EXPECT_EQ(screen->getPageIndex(), 1);
    // Each reward has a page of its own, and the second page moves the content left by one page
    // width of 435.
    EXPECT_EQ(screen->getRewardView()->getContentOffset(), engine::Vec2(-435, 0));
    // A new best: the banner plays once after the last page, and its end finishes the screen.
    EXPECT_NE(engine::findByName(screen, "newBest"), nullptr);
    EXPECT_EQ(finished_, 0);
    pumpFor(1.2f);
    EXPECT_EQ(finished_, 1) << "after the new-best banner";
    screen->close();
    EXPECT_EQ(screen->getParent(), nullptr);
    // The action already ran at the end of the show, so closing must not run it again.
    EXPECT_EQ(finished_, 1);
}

TEST_F(EventResultTest, ThePlateTellsTheMissingMeritOrThatAllIsTaken) {
    CLayerNewEventBattleEnd* missing = open(900, 4, "6#0#50#300#0##3");
    engine::Node* plate = missing->getContent()->getChildByName("rewardPlate");
    ASSERT_NE(plate, nullptr);
    // 900 + 50 = 950, which leaves 50 to the first threshold of 1000.
    EXPECT_EQ(rowValue(plate, "missing"), "50");
    EXPECT_EQ(rowValue(missing->getContent()->getChildByName("rankRow"), "before"), "4");
    // Taken away before a single frame has run. The finish action belongs to whoever waits for the
    // end of the battle, so it must not be lost with the screen.
    missing->removeFromParent();
    EXPECT_EQ(finished_, 1) << "a screen that goes before its show ends still runs the finish action";

    CLayerNewEventBattleEnd* taken = open(12000, 4, "6#0#50#300#0##3");
    plate = taken->getContent()->getChildByName("rewardPlate");
    ASSERT_NE(plate, nullptr);
    EXPECT_EQ(rowValue(plate, "allTaken"), CLanguage::Self()->getData("最好的奖励已经被你拿走了!"));
    pumpFor(2.f);
    // The merit of 50 is below the best of 300, so no banner holds up the end, and 2 s are enough.
    EXPECT_EQ(finished_, 2);
}

TEST_F(EventResultTest, TheDetailWindowListsTheKillsUnderTheClearMerit) {
    CLayerNewEventBattleEnd* screen = open(0, 0, "6#0#350#300#0#1000101,100;1000102,150#3");
    screen->checkEventDataWindow();
    screen->checkEventDataWindow();
    auto windows = engine::findAllOfType<CLayerEventBattleEndDetailWindow>(scene());
    ASSERT_EQ(windows.size(), 2u) << "each opening is a window of its own";
    CLayerEventBattleEndDetailWindow* window = windows[0];
    EXPECT_EQ(window->getTouchPriority(), -10003);
    // The merit for the clear is listed apart from the kills. In this record 100 + 100 + 150 make
    // up the 350 in total.
    EXPECT_EQ(window->getClearMerit(), 100) << "stage 60101's base credit";
    ASSERT_EQ(window->getKills().size(), 2u);
    engine::Node* list = window->getList()->getContainer();
    // The panel grows by 50 for each kill on top of 30: 30 + 2 x 50 = 130. The empty list at the
    // end of the test keeps just the 30.
    EXPECT_EQ(list->getChildByName("killPanel")->getContentSize().height, 130);
    // The rows are told by height: 90 is above 40 because y grows upwards, and they are one row
    // height of 50 apart.
    std::vector<float> meritRows;
    for (auto* label : engine::findAllOfType<engine::LabelBMFont>(list))
        if (label->getName() == "merit") meritRows.push_back(label->getPositionY());
    EXPECT_EQ(meritRows, (std::vector<float>{90, 40})) << "the first entry on top";
    engine::RefPtr<CLayerEventBattleEndDetailWindow> keep(window);
    window->close();
    // Closing takes a moment, so the window leaves the scene only after some frames; it is held to
    // be examined afterwards.
    pumpFor(0.2f);
    EXPECT_EQ(window->getParent(), nullptr);

    auto* empty = CLayerEventBattleEndDetailWindow::create(60101, "", -10002);
    scene()->addChild(empty);
    EXPECT_EQ(empty->getList()->getContainer()->getChildByName("killPanel")->getContentSize().height, 30);
}

}  // namespace
}  // namespace battletest
