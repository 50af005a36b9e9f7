// The recruiting screen, the draw show and the new-card reveal, driven by
// taps against the local game server.
#include <gtest/gtest.h>

#include "RecruitFixture.h"
#include "generals/CLayerGetNewCardAnimation.h"
#include "generals/CLayerQuest.h"
#include "generals/LotteryShow.h"
#include "model/Backpack.h"
#include "model/DB_User.h"
#include "shell/WindowManager.h"
#include "support/CaseNames.h"
#include "support/PumpUntil.h"
#include "support/Taps.h"

namespace recruittest {
namespace {

// Shared steps for the screen tests. The show and the reveal are looked up in the running scene at
// each call, so a result describes that moment and may be null or a different object later.
class RecruitScreenTest : public RecruitTest {
protected:
    // Waits until the window has finished building and then runs one more frame. The checks are
    // EXPECT because ASSERT cannot be used in a function that returns a value, so callers have to
    // test the result for null themselves.
    CLayerQuest* openScreen() {
        auto* screen = dynamic_cast<CLayerQuest*>(WindowManager::Self()->addWindow(CLayerQuest::create, nullptr));
        EXPECT_NE(screen, nullptr);
        if (!screen) return nullptr;
        EXPECT_TRUE(testsupport::pumpUntil([&] { return screen->isBuilt(); }));
        pump(1);
        return screen;
    }
    // A failed ASSERT here leaves just this helper; the calling test goes on.
    void tap(engine::Node* node) {
        ASSERT_NE(node, nullptr);
        ASSERT_TRUE(testsupport::tapNode(node));
        // The draw's answer, then a frame for what it scheduled.
        testsupport::pumpUntilAnswered([] { return true; });
        pump(1);
    }
    LotteryShow* show() {
        auto shows = engine::findAllOfType<LotteryShow>(WindowManager::Self()->getRunScene());
        // While one show replaces another, both can be in the scene; the last one found is taken.
        return shows.empty() ? nullptr : shows.back();
    }
    CLayerGetNewCardAnimation* reveal() {
        auto reveals = engine::findAllOfType<CLayerGetNewCardAnimation>(WindowManager::Self()->getRunScene());
        return reveals.empty() ? nullptr : reveals.back();
    }
    // Touches the middle of the design area through the dispatcher, whatever lies there. It runs
    // one frame and does not wait for a server answer.
    void tapScreen() {
        engine::Director::getInstance()->getTouchDispatcher()->tap(engine::Vec2(568, 320));
        pump(1);
    }
};

// ---------------------------------------------------------------- the screen

struct VipCase {
    const char* name;
    int vip;
    // The length is the number of panels expected; kinds beyond it must have none.
    std::vector<float> xs;  // panel centres from the design area's left edge
};

class RecruitVipTest : public RecruitScreenTest, public ::testing::WithParamInterface<VipCase> {};

TEST_P(RecruitVipTest, TheVipRowDecidesOnTheThirdPanel) {
    loginWith(GetParam().vip, 100000, 1000);
    CLayerQuest* screen = openScreen();
    ASSERT_NE(screen, nullptr);
    const std::vector<float>& xs = GetParam().xs;
    for (int kind = 1; kind <= 3; ++kind) {
        SCOPED_TRACE(kind);
        QuestSelectPanel* panel = screen->getPanel(kind);
        if (kind > static_cast<int>(xs.size())) {
            EXPECT_EQ(panel, nullptr);
            continue;
        }
        ASSERT_NE(panel, nullptr);
        // Panels are placed relative to the middle of the screen, so 568 is added to compare with
        // a distance from the left edge: 348.5 stands for a position of -219.5. The height works
        // out as -23.5, slightly below the middle.
        EXPECT_FLOAT_EQ(panel->getPosition().x + 568, xs[kind - 1]);
        EXPECT_FLOAT_EQ(panel->getPosition().y, 320 - 343.5f);
    }
}

// VIP 4 is the first level with the third panel, and the levels on both sides of that step are
// tested. The first two panels move aside to make room for it.
INSTANTIATE_TEST_SUITE_P(Levels, RecruitVipTest,
                         ::testing::Values(VipCase{"Vip3TwoPanels", 3, {348.5f, 787.5f}},
                                           VipCase{"Vip4ThreePanels", 4, {216.5f, 570.5f, 922.5f}}),
                         testsupport::caseNames(&VipCase::name));

TEST_F(RecruitScreenTest, TimeTitlesFollowTheFreeDraws) {
    loginWith(4, 100000, 1000, {{"explorePool3", "110005,1#120001,1#110006,1#130001,1#120009,1"}});
    CLayerQuest* screen = openScreen();
    ASSERT_NE(screen, nullptr);
    struct Case {
        const char* label;
        QuestType kind;
        int used, max;
        long nextFromNow;
        bool countShown;
        const char* count;  // the free count's value
        bool timeShown;
        const char* time;     // the free time's time label, "" when hidden
        const char* caption;  // its caption (a source text)
        const char* price;    // price label 1; "免费" is translated
    };
    // The count shows the draws left, so 2 used of 5 reads "3/5", and it gives way to the
    // countdown when no draw is free now. 300 s reads as 00:05:00 and 82800 s as 23:00:00. Used-up
    // money draws show a caption without a time, while used-up gem draws still count down.
    const Case cases[] = {
        {"money: a free draw now", QuestType_Money, 2, 5, -5, true, "3/5", false, "", "后免费", "免费"},
        {"money: the next free draw later", QuestType_Money, 1, 5, 300, false, "", true, "00:05:00", "后免费", "10000"},
        {"money: free draws used up", QuestType_Money, 5, 5, 300, false, "", true, "", "每日5:00后前五抽免费", "10000"},
        {"gems: a free draw now", QuestType_Gems, 0, 1, 0, true, "1/1", false, "", "后免费", "免费"},
        {"gems: used up counts down", QuestType_Gems, 1, 1, 82800, false, "", true, "23:00:00", "后免费", "280"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A changed copy is put back into the model, because the panel reads the model when it
        // refreshes. Calling the refresh directly saves waiting for its timer.
        QuestInfo info = *QuestManager::Self()->getQuestInfo(c.kind);
        info.freeUsed = c.used;
        info.freeMax = c.max;
        info.nextFreeTime = static_cast<int>(now() + c.nextFromNow);
        QuestManager::Self()->setQuestInfo(info);
        QuestSelectPanel* panel = screen->getPanel(c.kind);
        panel->upDataTimeTitle(0);
        EXPECT_EQ(panel->getFreeCount()->isVisible(), c.countShown);
        if (c.countShown) {
            EXPECT_EQ(panel->getFreeCount()->getValueLabel()->getString(), c.count);
        }
        EXPECT_EQ(panel->getFreeTime()->isVisible(), c.timeShown);
        if (c.timeShown && *c.time) {
            EXPECT_TRUE(panel->getFreeTime()->getTimeLabel()->isVisible());
            EXPECT_EQ(panel->getFreeTime()->getTimeLabel()->getString(), c.time);
        }
        // With the time label hidden, the caption has to carry the whole message, so its text is
        // checked in this case.
        if (c.timeShown && !*c.time) {
            EXPECT_FALSE(panel->getFreeTime()->getTimeLabel()->isVisible());
            EXPECT_EQ(panel->getFreeTime()->getCaptionLabel()->getString(), tr(c.caption));
        }
        EXPECT_EQ(panel->getPriceLabel1()->getString(), tr(c.price));
    }
    // The VIP panel: one price, its first preview entry large, the next three in the row.
    QuestSelectPanel_3* vip = dynamic_cast<QuestSelectPanel_3*>(screen->getPanel(3));
    ASSERT_NE(vip, nullptr);
    ASSERT_NE(vip->getLargeIcon(), nullptr);
    EXPECT_EQ(vip->getLargeIcon()->getItemID(), 110005);
    std::vector<int> row;
    // Sorted with generals first, the five entries are 110005, 110006, 120001, 130001 and 120009.
    // The first is the large icon, the next three fill the row and the fifth is not shown.
    for (auto* icon : engine::findAllOfType<CItemAvatar>(vip->getPreviewRow())) row.push_back(icon->getItemID());
    EXPECT_EQ(row, (std::vector<int>{110006, 120001, 130001}));  // generals first, then in server order
    // The VIP panel offers a single button, so its ten-draw button must stay hidden.
    EXPECT_FALSE(vip->getButton10()->isVisible());
    EXPECT_EQ(vip->getPriceLabel1()->getString(), "3000");
}

TEST_F(RecruitScreenTest, APreviewOfTwoEntriesShowsOnlyTheSecond) {
    loginWith(0, 100000, 1000, {{"explorePool1", "120001,1#110002,1"}});
    CLayerQuest* screen = openScreen();
    ASSERT_NE(screen, nullptr);
    // The row starts at the second entry on this panel too. Sorting puts 110002 in front, which
    // leaves 120001 as the one icon.
    auto icons = engine::findAllOfType<CItemAvatar>(screen->getPanel(1)->getPreviewRow());
    ASSERT_EQ(icons.size(), 1u);
    EXPECT_EQ(icons[0]->getItemID(), 120001);  // the general went first
}

TEST_F(RecruitScreenTest, TheDiscountedTenDrawShowsAndSendsTheTruncatedPrice) {
    loginWith(0, 100000, 5000,
              {{"exploreDiscountTime", std::to_string(kStart + 3600)},
               {"exploreDiscount", "7"},
               {"explorePool2", "120001,1"}});
    CLayerQuest* screen = openScreen();
    ASSERT_NE(screen, nullptr);
    auto* panel = dynamic_cast<QuestSelectPanel_2*>(screen->getPanel(2));
    ASSERT_NE(panel, nullptr);
    // The countdown label exists just while the discount look is on, so a null check on it tells
    // which of the two looks the panel has.
    ASSERT_NE(panel->getCountDownLabel(), nullptr);
    EXPECT_EQ(panel->getDiscountLabel()->getString(), "1959");
    EXPECT_TRUE(panel->getDiscountLabel()->isVisible());
    EXPECT_FALSE(panel->getButton10Text()->isVisible());
    EXPECT_EQ(panel->getButton10()->getPreferredSize(), engine::Size(236, 68));
    // A little over one second lets the panel's timer tick once. The label still reads the full
    // hour because frames do not move the game clock; advance() does.
    pumpFor(1.1f);
    EXPECT_EQ(panel->getCountDownLabel()->getString(), "01:00:00");

    tap(panel->getButton10());
    EXPECT_EQ(lastParam("User/explore10", "money"), "1959");
    EXPECT_EQ(DB_User::GetData()->getRMB(), 5000 - 1959);
    EXPECT_EQ(DB_User::GetData()->getQuestCount(), 1);
    // The draw locks touch while it waits for its answer. A count of zero shows that the lock was
    // given back, otherwise the screen would stay dead.
    EXPECT_EQ(CommonUtils::getTouchBlockCount(), 0);
    // The discount is used: the panel's normal ten-draw button is back at once.
    EXPECT_EQ(panel->getCountDownLabel(), nullptr);
    EXPECT_FALSE(panel->getDiscountLabel()->isVisible());
    EXPECT_TRUE(panel->getButton10Text()->isVisible());
    EXPECT_EQ(panel->getButton10()->getPreferredSize(), engine::Size(130, 52));
    ASSERT_NE(show(), nullptr);
    EXPECT_EQ(show()->getItems().size(), 10u);
}

TEST_F(RecruitScreenTest, TheDiscountLookEndsWhenTheDiscountRunsOut) {
    loginWith(0, 100000, 5000, {{"exploreDiscountTime", std::to_string(kStart + 3)}, {"exploreDiscount", "7"}});
    CLayerQuest* screen = openScreen();
    ASSERT_NE(screen, nullptr);
    auto* panel = dynamic_cast<QuestSelectPanel_2*>(screen->getPanel(2));
    ASSERT_NE(panel->getCountDownLabel(), nullptr);
    // The clock first moves past the end at 3 s, then the frames give the panel a timer tick in
    // which to notice it.
    advance(4);
    pumpFor(1.1f);
    EXPECT_EQ(panel->getCountDownLabel(), nullptr);
    EXPECT_FALSE(panel->getDiscountLabel()->isVisible());
    // The ten-draw now sends the full price.
    tap(panel->getButton10());
    EXPECT_EQ(lastParam("User/explore10", "money"), "2800");
}

TEST_F(RecruitScreenTest, RefusalsShowTheirTextAndGiveTouchBack) {
    // VIP 4 is needed for the third panel. With the free draws used up and balances this small,
    // the server itself refuses the unscripted draws.
    loginWith(4, 100, 10, {{"exploreUsed", "5,0,0,9#1,0,0,9#0,0,0,9"}});
    CLayerQuest* screen = openScreen();
    ASSERT_NE(screen, nullptr);
    // Empties the list, so messages from the login or the opening are not counted for the first
    // case.
    takeToasts();
    struct Case {
        const char* label;
        int kind;
        bool ten;
        const char* scripted;  // a scripted refusal, or none for the route's own
        const char* text;      // the source text shown, "" for nothing
    };
    // The same code can speak on one button and be silent on another: code 4 shows the data error
    // for a single money draw, but nothing for ten money draws or for gems. Silent refusals must
    // still release touch.
    const Case cases[] = {
        {"money single: money", 1, false, nullptr, "铜钱不足"},
        {"money ten: money", 1, true, nullptr, "铜钱不足"},
        {"gems single: gems", 2, false, nullptr, "元宝不足"},
        {"vip draw: gems", 3, false, nullptr, "元宝不足"},
        {"used up", 2, false, "0#2", "免费次数已用尽"},
        {"cooling down", 1, false, "0#3", "免费冷却中"},
        {"money single: data error", 1, false, "0#4", "数据错误请重试，若此错误一直存在请重启游戏"},
        {"money ten: code 4 shows nothing", 1, true, "0#4", ""},
        {"gems: code 4 shows nothing", 2, false, "0#4", ""},
        {"an unknown code shows nothing", 2, true, "0#9", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        QuestSelectPanel* panel = screen->getPanel(c.kind);
        if (c.scripted) server_.queueReply(c.ten ? "User/explore10" : "User/explore", c.scripted);
        // The button of the VIP panel is its first one, yet it sends a ten draw, so kind 3 is
        // counted on that route.
        const size_t before = sent(c.ten || c.kind == 3 ? "User/explore10" : "User/explore");
        tap(c.ten ? panel->getButton10() : panel->getButton1());
        // The request goes out even when the balance is too small; the refusal comes from the
        // server and not from a check in the panel.
        EXPECT_EQ(sent(c.ten || c.kind == 3 ? "User/explore10" : "User/explore"), before + 1);
        EXPECT_EQ(CommonUtils::getTouchBlockCount(), 0);
        std::vector<std::string> toasts = takeToasts();
        if (*c.text)
            EXPECT_EQ(toasts, std::vector<std::string>{tr(c.text)});
        else
            EXPECT_TRUE(toasts.empty());
        // A refused draw has no items, so no show may open.
        EXPECT_EQ(show(), nullptr);
    }
}

// ---------------------------------------------------------------- the show

TEST(LotteryShowPlaces, ItemsGoToTheirPlaces) {
    struct Case {
        size_t i, n;
        float x, y;
    };
    // Most counts use rows of five, 130 apart: item 5 of 7 wraps to the left end of the second row
    // at -260, -120. Six and ten items have centred layouts of their own, ending at x 125 and 250,
    // and a single item has its own place.
    const Case cases[] = {
        {0, 1, 11, -43},    {0, 3, -260, 30},  {1, 3, -130, 30},   {2, 3, 0, 30},    {5, 7, -260, -120},
        {6, 7, -130, -120}, {0, 10, -250, 20}, {9, 10, 250, -130}, {0, 6, -125, 20}, {5, 6, 125, -130},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.i) + " of " + std::to_string(c.n));
        engine::Vec2 p = LotteryShow::placeOf(c.i, c.n);
        EXPECT_FLOAT_EQ(p.x, c.x);
        EXPECT_FLOAT_EQ(p.y, c.y);
    }
}

TEST_F(RecruitScreenTest, AFreeSingleDrawOfANewGeneralRevealsItThenDrawsAgain) {
    loginWith(0, 100000, 1000, {{"explorePool1", "110002,1"}});
    CLayerQuest* screen = openScreen();
    ASSERT_NE(screen, nullptr);
    QuestSelectPanel* panel = screen->getPanel(1);
    tap(panel->getButton1());
    EXPECT_EQ(lastParam("User/explore", "free"), "1");
    LotteryShow* s = show();
    ASSERT_NE(s, nullptr);
    // Held, so that the show drawn next cannot take its address.
    engine::RefPtr<LotteryShow> held(s);
    // The single draw yields one item, and its flag is what makes the show open the reveal.
    ASSERT_EQ(s->getItems().size(), 1u);
    EXPECT_TRUE(s->getItems()[0].extraFlag);
    EXPECT_EQ(panel->getCounterLabel()->getString(), "9");  // the server's counter 8, plus one

    // The opening runs 2.68 s; the item then opens the reveal.
    ASSERT_TRUE(testsupport::pumpUntil([&] { return reveal() != nullptr; }));
    EXPECT_EQ(s->getStep(), 5);
    EXPECT_TRUE(s->getIsFreezing());
    // The show waits until the reveal reports that it has appeared. Before that it has nothing
    // with which to close the reveal.
    EXPECT_TRUE(s->isWaiting());
    EXPECT_EQ(reveal()->getGeneralId(), 110002);
    // A new general comes under its own id, so there is no other general to show and no name
    // plate.
    EXPECT_EQ(reveal()->getShownId(), 0);
    EXPECT_EQ(reveal()->getNamePlate(), nullptr);
    EXPECT_EQ(CommonUtils::getTouchBlockCount(), 1);  // the reveal holds touch while it appears
    ASSERT_TRUE(testsupport::pumpUntil([&] { return !s->isWaiting(); }));
    EXPECT_EQ(CommonUtils::getTouchBlockCount(), 0);
    // The item does not count as dealt while its reveal is open, so the index still points at it.
    EXPECT_EQ(s->getNextItem(), 0u);
    EXPECT_EQ(s->getCells()[0]->getParent(), nullptr);  // still in the chest

    // The first touch closes the reveal and the item flies.
    tapScreen();
    EXPECT_FALSE(s->getIsFreezing());
    EXPECT_EQ(s->getNextItem(), 1u);
    // Long enough for the reveal to fade out and for the item to reach its place.
    pumpFor(0.5f);
    EXPECT_EQ(reveal(), nullptr);
    LotteryShowCell* cell = s->getCells()[0].get();
    // This is the place placeOf gives for item 0 of 1.
    EXPECT_FLOAT_EQ(cell->getPosition().x, 11);
    EXPECT_FLOAT_EQ(cell->getPosition().y, -43);
    ASSERT_NE(cell->getNamePlate(), nullptr);
    ASSERT_NE(s->getAgainButton(), nullptr);
    EXPECT_EQ(s->getAgainPicture()->getFrameName(), "xin_tan_suo_zai_yi_an_niu.png");
    EXPECT_EQ(s->getShownPrice(), 10000);  // the kind's single price

    // Again: the show goes and the panel draws once more (a paid draw now).
    const size_t before = sent("User/explore");
    // The button's position is in its parent's space, so the parent has to convert it before the
    // dispatcher can use it as a screen point.
    engine::Director::getInstance()->getTouchDispatcher()->tap(
        s->getAgainButton()->getParent()->convertToWorldSpace(s->getAgainButton()->getPosition()));
    ASSERT_TRUE(testsupport::pumpUntil([&] { return sent("User/explore") == before + 1; }));
    testsupport::pumpUntilAnswered([] { return true; });
    pump(1);
    EXPECT_EQ(lastParam("User/explore", "free"), "0");
    // The first draw was free and the second cost 10000, which leaves 90000 of 100000.
    EXPECT_EQ(DB_User::GetData()->getMoney(), 90000);
    EXPECT_NE(show(), s);
}

TEST_F(RecruitScreenTest, WhileARevealIsOpenTheShowIgnoresTouches) {
    loginWith(0, 100000, 1000, {{"explorePool1", "110002,1"}});
    CLayerQuest* screen = openScreen();
    tap(screen->getPanel(1)->getButton1());
    LotteryShow* s = show();
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(testsupport::pumpUntil([&] { return reveal() != nullptr; }));
    // Touches during the appearance are held back by the lock; the show takes
    // none until the reveal has reported.
    tapScreen();
    EXPECT_TRUE(s->getIsFreezing());
    EXPECT_EQ(s->getNextItem(), 0u);
    // The wait ends once the reveal has appeared and handed over its closer. The reveal itself
    // stays open until a touch.
    ASSERT_TRUE(testsupport::pumpUntil([&] { return !s->isWaiting(); }));
    EXPECT_NE(reveal(), nullptr);
    tapScreen();
    // This touch lets the item go. The next one must not advance the index again, since there is
    // no second item to deal.
    EXPECT_EQ(s->getNextItem(), 1u);
    tapScreen();  // a further touch does nothing more
    EXPECT_EQ(s->getNextItem(), 1u);
}

TEST_F(RecruitScreenTest, ATenDrawShowsTenItemsAndOffersTheTenDrawAgain) {
    // An owned general comes as fragments marked with the general: each opens the reveal.
    loginWith(0, 300000, 1000, {{"explorePool1", "120001,1#130001,1#110001,1"}, {"exploreSeed", "7"}});
    CLayerQuest* screen = openScreen();
    tap(screen->getPanel(1)->getButton10());
    EXPECT_EQ(lastParam("User/explore10", "money"), "90000");
    LotteryShow* s = show();
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->getItems().size(), 10u);
    size_t reveals = 0;
    // The number of reveals depends on the draw, so it is counted from the items and compared with
    // what was seen on screen.
    for (const _ItemInfo& item : s->getItems()) reveals += item.extraFlag ? 1 : 0;
    ASSERT_GT(reveals, 0u);  // seed 7 draws the general

    size_t seen = 0;
    // The condition also drives the show: on each check it looks for a reveal that is ready, tests
    // it and taps it away, until the button for another draw appears.
    ASSERT_TRUE(testsupport::pumpUntil(
        [&] {
            // All three conditions are needed. Before the reveal has reported, a tap would be
            // lost. After the tap the reveal may still be closing while the show is no longer
            // frozen, and without that test the same reveal would be counted twice.
            if (CLayerGetNewCardAnimation* r = reveal(); r && !s->isWaiting() && s->getIsFreezing()) {
                // A fragment record opens the reveal with the general it names.
                EXPECT_EQ(r->getGeneralId(), 180001);
                EXPECT_EQ(r->getShownId(), 110001);
                EXPECT_NE(r->getNamePlate(), nullptr);
                EXPECT_EQ(r->getCountLabel()->getString(), "10");
                ++seen;
                tapScreen();
            }
            return s->getAgainButton() != nullptr;
        },
        20.0));
    // Each flagged item opened one reveal, with none skipped and none shown twice.
    EXPECT_EQ(seen, reveals);
    EXPECT_EQ(s->getAgainPicture()->getFrameName(), "xin_tan_suo_zai_shi_an_niu.png");
    EXPECT_EQ(s->getShownPrice(), 90000);
    for (size_t i = 0; i < 10; ++i) {
        engine::Vec2 place = LotteryShow::placeOf(i, 10);
        EXPECT_FLOAT_EQ(s->getCells()[i]->getPosition().x, place.x) << i;
    }

    // Confirm closes the show without drawing.
    const size_t before = sent("User/explore10");
    engine::Director::getInstance()->getTouchDispatcher()->tap(
        s->getConfirmButton()->getParent()->convertToWorldSpace(s->getConfirmButton()->getPosition()));
    pumpFor(0.5f);
    EXPECT_EQ(show(), nullptr);
    EXPECT_EQ(sent("User/explore10"), before);
    EXPECT_EQ(CommonUtils::getTouchBlockCount(), 0);
}

// The sample assets alone (none of the tests' own pictures): the screen with
// its three panels, a ten draw with its chest, bursts and a reveal, and the
// single draw offered again log no missing file, frame or skeleton.
TEST_F(RecruitScreenTest, TheScreenAndADrawLackNoPictureOfTheSamples) {
    // Set before the login, and the tests' own directory is also taken out of the search paths, so
    // a picture found there cannot hide a gap in the samples.
    testPictures_ = false;
    std::vector<std::string> paths;
    for (const std::string& p : engine::FileUtils::getInstance()->getSearchPaths())
        if (p.find(HOLLIN_TEST_DATA_DIR "/generals") == std::string::npos) paths.push_back(p);
    engine::FileUtils::getInstance()->setSearchPaths(paths);
    loginWith(15, 300000, 1000, {{"explorePool1", "120001,1#130001,1#110001,1"}, {"exploreSeed", "7"}});
    // Capturing starts after the login, so the log covers the screen, the draw and the reveals.
    engine::LogCapture log;
    CLayerQuest* screen = openScreen();
    ASSERT_NE(screen, nullptr);
    ASSERT_NE(screen->getPanel(3), nullptr) << "VIP 15 shows the third panel";
    tap(screen->getPanel(1)->getButton10());
    LotteryShow* s = show();
    ASSERT_NE(s, nullptr);
    size_t reveals = 0;
    ASSERT_TRUE(testsupport::pumpUntil(
        [&] {
            if (reveal() && !s->isWaiting() && s->getIsFreezing()) {
                ++reveals;
                tapScreen();
            }
            return s->getAgainButton() != nullptr;
        },
        20.0));
    // Without at least one reveal the run would say nothing about the reveal's pictures.
    EXPECT_GT(reveals, 0u);
    pumpFor(1.f);
    // Problems are recognised by words in the log text. On a failure the whole log is printed, so
    // the picture in question can be found.
    for (const char* fragment : {"missing", "no frame", "cannot", "not found"})
        EXPECT_FALSE(log.contains(fragment)) << fragment << "\n" << log.joined();
}

// ---------------------------------------------------------------- the reveal on its own

TEST_F(RecruitScreenTest, TheRevealHandsOverItsCloserOnceAndCloses) {
    loginWith(0, 100000, 1000);
    struct Case {
        const char* label;
        int generalId, shownId;
        bool plate;
    };
    // The plate needs a shown id that the general table knows. With 0 or an unknown id the reveal
    // still works, but leaves out the plate and the count.
    const Case cases[] = {
        {"a new general", 110003, 0, false},
        {"a shown general with its count", 180001, 110001, true},
        {"a shown id the table lacks", 110003, 999999, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        int calls = 0;
        engine::RefPtr<engine::CallFunc> closer;
        // The reveal passes its closer to this callback. The RefPtr keeps the closer alive after
        // the callback returns, as it is run later.
        auto* done = engine::CallFuncO::create(
            [&](engine::Ref* o) {
                ++calls;
                closer = dynamic_cast<engine::CallFunc*>(o);
            },
            nullptr);
        auto* r = CLayerGetNewCardAnimation::create(
            CLayerGetNewCardAnimation::paramAdapter(c.generalId, 1, c.shownId, 3, done), LotteryShow::kButtonPriority);
        ASSERT_NE(r, nullptr);
        WindowManager::Self()->getRunScene()->addChild(r, LotteryShow::kRevealZ);
        // Touch is locked as soon as the reveal is in the scene and released by the time it has
        // appeared, which the count of 0 after 0.7 s confirms.
        EXPECT_EQ(CommonUtils::getTouchBlockCount(), 1);
        pumpFor(0.7f);
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(CommonUtils::getTouchBlockCount(), 0);
        EXPECT_EQ(r->getNamePlate() != nullptr, c.plate);
        if (c.plate) {
            EXPECT_EQ(r->getCountLabel()->getString(), "3");
        }
        ASSERT_NE(closer, nullptr);
        // Running the closer stands in for the show's touch. The reveal then leaves the scene
        // within 0.3 s.
        closer->execute();
        pumpFor(0.3f);
        EXPECT_EQ(reveal(), nullptr);
        // One more second shows that closing does not call the callback again.
        pumpFor(1.f);
        EXPECT_EQ(calls, 1);
    }
    // Arguments that lack the callback build no reveal.
    EXPECT_EQ(CLayerGetNewCardAnimation::create(CLayerGetNewCardAnimation::paramAdapter(1, 0, 0, 1, nullptr), 0),
              nullptr);
    // An argument of another type is refused with null instead of being read as parameters.
    EXPECT_EQ(CLayerGetNewCardAnimation::create(engine::Integer::create(1), 0), nullptr);
}

TEST_F(RecruitScreenTest, ARevealTakenAwayEarlyGivesTouchBack) {
    loginWith(0, 100000, 1000);
    auto* done = engine::CallFuncO::create([](engine::Ref*) {}, nullptr);
    auto* r = CLayerGetNewCardAnimation::create(CLayerGetNewCardAnimation::paramAdapter(110003, 0, 0, 1, done), 0);
    ASSERT_NE(r, nullptr);
    WindowManager::Self()->getRunScene()->addChild(r);
    // Two frames leave the reveal in the middle of its appearance, while it still holds the touch
    // lock.
    pump(2);
    EXPECT_EQ(CommonUtils::getTouchBlockCount(), 1);
    r->removeFromParent();
    // The lock is a count shared by the whole game, so a reveal removed before it has reported
    // must give its share back itself. Otherwise touch would stay blocked after it is gone. No
    // frame is run in between, so this happens during the removal.
    EXPECT_EQ(CommonUtils::getTouchBlockCount(), 0);
}

}  // namespace
}  // namespace recruittest
