// The skills page and its level-up window, the item exchange, the equip and
// forge panels and the item-source popup against the local game server:
// opened by taps, each request sent, the reply booked into the player model
// and the panel redrawn; their refusals; their rules; and panels closed while
// a request runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "DetailFixture.h"
#include "base/GameListener.h"
#include "base/TextFormat.h"
#include "campaign/BattleSelectView.h"
#include "data/GameData.h"
#include "generals/CDEquipLayer.h"
#include "generals/CDExchangeLayer.h"
#include "generals/CLayerGetItemBattleGuide.h"
#include "generals/CLayerTrainSecPage.h"
#include "generals/EquipInformationPage.h"
#include "generals/SkillInformationPage.h"
#include "model/Backpack.h"
#include "model/CExchangeManager.h"
#include "model/DB_User.h"
#include "model/GeneralInfoManager.h"
#include "model/GeneralLevel.h"
#include "model/NewWeb.h"
#include "shell/WindowManager.h"
#include "support/CaseNames.h"
#include "support/PumpUntil.h"
#include "widgets/CommonUtils.h"
#include "widgets/GeneralAvatar.h"

namespace gendevtest {
namespace {

using devserver::LoginField;

const std::string kNoneFitted = "0,0,0,0,0,0";
// The text colours the panels give their numbers: kCountColour where enough of a material is held,
// red where too little is, white for a book count that can be paid.
const engine::Color3B kCountColour(61, 39, 10);
const engine::Color3B kRedText(255, 0, 0);
const engine::Color3B kWhiteText(255, 255, 255);
// Chapter 1's battles 10101 to 10105 cleared: chapter 1 and the first elite battle are open.
const char* const kCleared = "10000,10101,10102,10103,10104,10105";

// One general's skill record: his id, then a level and an experience for each of the four skills.
// The arguments fill skill 0, and the other three stay at 0,0.
std::string skills(int level, int exp) {
    return "110001," + std::to_string(level) + "," + std::to_string(exp) + ",0,0,0,0,0,0";
}

CLayerTrainSecPage* detail(engine::Layer* layer) { return dynamic_cast<CLayerTrainSecPage*>(layer); }

// Gives null for an empty page area as well as for a page of another type, so a null result also
// means that a different page is open.
template <class Page>
Page* pageOf(CLayerTrainSecPage* window) {
    auto& children = window->getPageArea()->getChildren();
    return children.empty() ? nullptr : dynamic_cast<Page*>(children.front());
}

// The same for the left column, whose content is replaced whenever another slot or panel is
// chosen. A pointer from here is good until the next replacement, so tests ask again after each
// switch.
template <class Panel>
Panel* columnPanel(CLayerTrainSecPage* window) {
    auto& children = window->getLeftColumn()->getContent()->getChildren();
    return children.empty() ? nullptr : dynamic_cast<Panel*>(children.front());
}

class BusRecorder : public GameListener {
public:
    // Listens to several event ids with one list, so the order of messages across ids is recorded
    // as well.
    explicit BusRecorder(std::initializer_list<int> ids) {
        for (int id : ids) EventRegistry::registerListener(id, this);
    }
    ~BusRecorder() override { EventRegistry::removeListenerEverywhere(this); }
    void handleMessage(int id, std::string payload) override { seen.push_back(std::to_string(id) + " " + payload); }
    std::vector<std::string> seen;
};

// Counts a notification while it lives.
class NoteCounter {
public:
    // The node serves as the key under which the observer is registered and later removed, and the
    // RefPtr keeps it alive until then. The callback points at this object, so the removal in the
    // destructor is what ends it in time.
    explicit NoteCounter(const char* name) : owner_(engine::Node::create()) {
        engine::NotificationCenter::getInstance()->addObserver(owner_.get(), name, [this](engine::Ref*) { ++count; });
    }
    ~NoteCounter() { engine::NotificationCenter::getInstance()->removeAllObservers(owner_.get()); }
    int count = 0;

private:
    engine::RefPtr<engine::Node> owner_;
};

// ---------------------------------------------------------------- skill rules

TEST(SkillRules, CellNeedAndTopLevel) {
    struct Need {
        int level, hidden, need;
    };
    // The two arguments act through their sum n: the need is 5 x n x (n + 1) x (n / 10 + 1) + 40,
    // with a whole-number division. Level 5 with 3 hidden gives 5 x 8 x 9 x 1 + 40 = 400; 9 with 1
    // crosses into the next factor, 5 x 10 x 11 x 2 + 40 = 1140.
    for (const Need& c : {Need{0, 0, 40}, Need{1, 0, 50}, Need{5, 3, 400}, Need{9, 1, 1140}, Need{19, 1, 6340}})
        EXPECT_EQ(skillrules::cellNeed(c.level, c.hidden), c.need) << c.level << "+" << c.hidden;
    struct Top {
        int index, post, top;
    };
    // Five levels come with each further post: skill 3 may reach 5 at post 8 and 25 at post 12. A
    // skill that the post does not reach yet has 0, and so has an index outside 0 to 3.
    for (const Top& c : {Top{0, 0, 5}, Top{1, 3, 20}, Top{2, 3, 0}, Top{2, 5, 10}, Top{3, 8, 5}, Top{3, 12, 25},
                         Top{4, 12, 0}, Top{-1, 12, 0}})
        EXPECT_EQ(skillrules::maxLevel(c.index, c.post), c.top) << c.index << " at " << c.post;
}

TEST(SkillRules, BooksRequiredAndTheSimulator) {
    struct Books {
        const char* name;
        int level, max, exp, need, perBook, books;
    };
    // The missing experience is divided by a book's worth and rounded up: 100 - 30 = 70 takes two
    // books of 50. At the top level books still fill the bar, and a full bar gives -1. A zero need
    // or a worthless book gives -1 too, so no division by zero arises.
    const Books books[] = {
        {"need 100, experience 30, 50 a book", 0, 5, 30, 100, 50, 2},
        {"one experience short", 0, 5, 99, 100, 50, 1},
        {"empty bar, exact books", 0, 5, 0, 100, 50, 2},
        {"top level, bar not full", 5, 5, 60, 100, 50, 1},
        {"top level, bar full", 5, 5, 100, 100, 50, -1},
        {"a book worth nothing", 0, 5, 0, 100, 0, -1},
        {"a level worth nothing", 0, 5, 0, 0, 50, -1},
    };
    for (const Books& c : books)
        EXPECT_EQ(skillrules::booksRequired(c.level, c.max, c.exp, c.need, c.perBook), c.books) << c.name;

    struct Sim {
        const char* name;
        int level, max, exp, need, levelAfter, expAfter;
    };
    // Every level passed takes the same need off the experience: 230 from level 1 becomes level 3
    // with 30 left. At the top level the rest is capped: 350 from level 4 pays 100 for level 5,
    // and the remaining 250 are cut to 100.
    const Sim sims[] = {
        {"short of a level", 0, 5, 80, 100, 0, 80},     {"exactly one level", 0, 5, 100, 100, 1, 0},
        {"across two levels", 1, 5, 230, 100, 3, 30},   {"into the top level: capped at need", 4, 5, 350, 100, 5, 100},
        {"need 0 changes nothing", 0, 5, 50, 0, 0, 50},
    };
    for (const Sim& c : sims) {
        // Copies, because simulate changes both numbers in place and the table is constant.
        int level = c.level, exp = c.exp;
        skillrules::simulate(level, c.max, exp, c.need);
        EXPECT_EQ(level, c.levelAfter) << c.name;
        EXPECT_EQ(exp, c.expAfter) << c.name;
    }
    // A need of 0 gives an empty bar instead of a division by zero.
    EXPECT_FLOAT_EQ(skillrules::percent(50, 0), 0.f);
    EXPECT_FLOAT_EQ(skillrules::percent(0, 40), 0.f);
    EXPECT_FLOAT_EQ(skillrules::percent(30, 40), 75.f);
}

// ---------------------------------------------------------------- skills page

TEST_F(DetailTest, SkillsStayGreyUntilTheirPositionAndAGreyCellDoesNothing) {
    // The flags are the grey state of skills 0 to 3. Skill 0 is open from the start, the others
    // from posts 2, 5 and 9, and the list has a post just below each of these limits.
    const std::pair<int, std::array<bool, 4>> positions[] = {
        {0, {false, true, true, true}},   {1, {false, true, true, true}},   {2, {false, false, true, true}},
        {4, {false, false, true, true}},  {5, {false, false, false, true}}, {8, {false, false, false, true}},
        {9, {false, false, false, false}}};
    login(generalRecord(5, 1, kNoneFitted, 2), "110001,1,0#220001,5,0");
    for (const auto& [post, grey] : positions) {
        // Sets the post in the client's model alone and builds a new page for it, since this part
        // is about how a page starts out. The server is not involved.
        GeneralLevel::Self()->setGeneralOfficialPos(kGeneral, post);
        auto* page = SkillInformationPage::create(kGeneral, -100, false);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(page->getCell(i)->isGray(), grey[i]) << "post " << post << " skill " << i;
        // In preview the post plays no part, so the four cells are open at all of these posts.
        auto* preview = SkillInformationPage::create(kGeneral, -100, true);
        for (int i = 0; i < 4; ++i) EXPECT_FALSE(preview->getCell(i)->isGray());
        // The preview shows the table's skill levels (field 6: four 10s).
        EXPECT_EQ(preview->getCell(3)->getIcon()->getDisplayedLevel(), 10);
    }

    // The loop has left the general at post 9. Logging in again puts him back to post 1, where
    // skill 1 is still closed.
    login(generalRecord(5, 1, kNoneFitted, 2), "110001,1,0#220001,5,0");
    auto* w = detail(openDetail(kGeneral));
    tapNode(w->getTab(TrainButtonTab_Skills)->getButton());
    auto* page = pageOf<SkillInformationPage>(w);
    ASSERT_NE(page, nullptr);
    tapNode(page->getCell(1)->getLevelUpButton());
    EXPECT_EQ(topWindow(), w);
    // A promotion to 2 opens skill 1 at the next update; nothing is greyed again.
    DB_User::GetData()->promotionSuccess("110001#2");
    EXPECT_FALSE(page->getCell(1)->isGray());
    EXPECT_TRUE(page->getCell(2)->isGray());
    tapNode(page->getCell(1)->getLevelUpButton());
    EXPECT_NE(dynamic_cast<SkillLevelUpView*>(topWindow()), nullptr);
}

TEST_F(DetailTest, SkillBooksByTapAreBookedOnBothSidesAndRedrawTheCellAndTheWindow) {
    login(generalRecord(5, 1, kNoneFitted, 2), "110001,1,0#220001,5,0", 100000, 12,
          {{LoginField::SkillRecords, skills(0, 0)}});
    auto* w = detail(openDetail(kGeneral));
    tapNode(w->getTab(TrainButtonTab_Skills)->getButton());
    SkillInformationCell* cell = pageOf<SkillInformationPage>(w)->getCell(0);
    // The cell and the level-up window measure by different needs: the cell by cellNeed, 40 at
    // level 0, the window by the table's 150. That is why the two bars differ after the same
    // booking.
    EXPECT_EQ(cell->getNeed(), 40);  // stored level 0, hidden level 0
    tapNode(cell->getLevelUpButton());
    auto* view = dynamic_cast<SkillLevelUpView*>(topWindow());
    ASSERT_NE(view, nullptr);
    // "skillExp" of skill 0 is 150 and a book gives 100: two books for the next level.
    EXPECT_EQ(view->getMaxLevel(), 10);
    EXPECT_EQ(view->getBooksLabel()->getString(), "2");
    EXPECT_EQ(view->getBooksLabel()->getColor(), kWhiteText);
    EXPECT_EQ(view->getBookButton()->getCount(), 5);

    tapNode(view->getBookButton()->getTouchNode());
    EXPECT_TRUE(view->isLocked());
    // The count drops from 5 to 3 at the press, before any reply: the button shows what will be
    // left once two books are spent. The lock lasts until the answer is in.
    EXPECT_EQ(view->getBookButton()->getCount(), 3);
    // A second press while locked does nothing.
    tapNode(view->getBookButton()->getTouchNode());
    ASSERT_TRUE(waitForRequests("user/skilllevelup", 1));
    // The end of the request and the end of the lock are awaited separately, so the labels below
    // are read after the window has settled.
    ASSERT_TRUE(testsupport::pumpUntil([&] { return !view->isLocked(); }));
    const auto params = server_.requestsTo("user/skilllevelup")[0].params;
    EXPECT_EQ(params.at("itemid"), "220001");
    EXPECT_EQ(params.at("index"), "0");
    EXPECT_EQ(params.at("id"), "110001");
    EXPECT_EQ(params.at("count"), "2");
    // One request after two presses shows that the lock stopped the second.
    EXPECT_EQ(sent("user/skilllevelup"), 1u);

    // Two books give 200: 150 pay for level 1 and 50 remain.
    _SkillLevelInfo skill = GeneralLevel::Self()->GetGeneralSkill(kGeneral, 0);
    EXPECT_EQ(skill.level, 1);
    EXPECT_EQ(skill.exp, 50);
    EXPECT_EQ(Backpack::pSelf()->getItemCount(220001), 3);
    EXPECT_EQ(view->getBookButton()->getCount(), 3);
    EXPECT_EQ(view->getBooksLabel()->getString(), "1");  // 100 more of 150
    // Levels are shown one higher than they are stored: stored level 1 reads "Lv 2", here and on
    // the cell's icon.
    EXPECT_EQ(view->getProgress()->getLabel()->getString(), "Lv 2");
    // The cell redraws by its own measure: level 1 needs 50, so the bar is full.
    EXPECT_EQ(cell->getIcon()->getDisplayedLevel(), 2);
    EXPECT_FLOAT_EQ(cell->getBar()->getPercentage(), 100.f);
    EXPECT_EQ(CommonUtils::getTouchBlockCount(), 0);
    EXPECT_EQ(serverProfile("skills"), skills(1, 50));
    EXPECT_NE(serverProfile("inventory").find("220001,3"), std::string::npos);

    tapNode(view->getCloseButton());
    EXPECT_EQ(topWindow(), w);
}

TEST_F(DetailTest, SkillLevelUpChecksAndRefusalsShowTheirTexts) {
    struct Case {
        const char* name;
        int accountLevel;
        int books;
        int level, exp;
        std::map<std::string, std::string> server;  // changed on the server after login
        bool windowOpens;
        const char* booksShown;
        bool booksRed;
        bool sent;
        std::string toast;
    };
    // At post 1 the top level is 10. With 150 of 150 there is nothing left to fill and the count
    // reads "---"; with 100 the missing 50 take one book. A red count means fewer books than
    // needed, which stops the request only when none is held.
    const Case cases[] = {
        {"below the skill feature's level",
         6,
         5,
         0,
         0,
         {},
         false,
         "",
         false,
         false,
         formatText(tr("技能系统%d级开启"), {7})},
        {"no books", 12, 0, 0, 0, {}, true, "2", true, false, tr("技能书数量不足")},
        {"fewer books than needed: one is spent", 12, 1, 0, 0, {}, true, "2", true, true, ""},
        {"top level with a full bar", 12, 5, 10, 150, {}, true, "---", true, false, tr("技能等级已达上限")},
        {"top level with room in the bar", 12, 5, 10, 100, {}, true, "1", false, true, ""},
        {"server: the books are gone",
         12,
         5,
         0,
         0,
         {{"inventory", "110001,1,0"}},
         true,
         "2",
         false,
         true,
         tr("物品不足")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        login(generalRecord(5, 1, kNoneFitted, 2), "110001,1,0#220001," + std::to_string(c.books) + ",0", 100000,
              c.accountLevel, {{LoginField::SkillRecords, skills(c.level, c.exp)}});
        // Changed behind the client's back: it still shows five books and sends the request, and
        // the server answers that they are gone.
        setServerProfile(c.server);
        auto* w = detail(openDetail(kGeneral));
        tapNode(w->getTab(TrainButtonTab_Skills)->getButton());
        tapNode(pageOf<SkillInformationPage>(w)->getCell(0)->getLevelUpButton());
        auto* view = dynamic_cast<SkillLevelUpView*>(topWindow());
        EXPECT_EQ(view != nullptr, c.windowOpens);
        size_t before = sent("user/skilllevelup");
        // When the window was refused, the request count and the toast below are what is left to
        // check.
        if (view) {
            EXPECT_EQ(view->getBooksLabel()->getString(), c.booksShown);
            EXPECT_EQ(view->getBooksLabel()->getColor(), c.booksRed ? kRedText : kWhiteText);
            tapNode(view->getBookButton()->getTouchNode());
            if (c.sent) {
                ASSERT_TRUE(waitForRequests("user/skilllevelup", before + 1));
                ASSERT_TRUE(testsupport::pumpUntil([&] { return !view->isLocked(); }));
            }
            pump(5);
            EXPECT_FALSE(view->isLocked());
            // The button counts down at the press, so after a refusal it has to return to what the
            // backpack holds.
            EXPECT_EQ(view->getBookButton()->getCount(), Backpack::pSelf()->getItemCount(220001));
        }
        EXPECT_EQ(sent("user/skilllevelup"), before + (c.sent ? 1 : 0));
        std::vector<std::string> want;
        if (!c.toast.empty()) want.push_back(c.toast);
        EXPECT_EQ(takeToasts(), want);
        // Checked after refusals as well as successes: both paths have to give back the hold taken
        // for the request.
        EXPECT_EQ(CommonUtils::getTouchBlockCount(), 0);
        while (topWindow() != w) WindowManager::Self()->goBack();
        tapNode(w->getBackButton());
    }
    // One book of the two needed: the bar stops short of the next level.
    EXPECT_EQ(GeneralLevel::Self()->GetGeneralSkill(kGeneral, 0).level, 0);
}

TEST_F(DetailTest, LevelUpWindowClosedBeforeItsReplyArrives) {
    login(generalRecord(5, 1, kNoneFitted, 2), "110001,1,0#220001,5,0", 100000, 12,
          {{LoginField::SkillRecords, skills(0, 0)}});
    // The reply names the general, skill 0, its new level 1, experience 50, two books spent and
    // the book's id, the same result as two real books would bring.
    server_.queueReply("user/skilllevelup", devserver::ScriptedReply{"1#110001#0#1#50#2#220001", 200, 300});
    auto* w = detail(openDetail(kGeneral));
    tapNode(w->getTab(TrainButtonTab_Skills)->getButton());
    tapNode(pageOf<SkillInformationPage>(w)->getCell(0)->getLevelUpButton());
    auto* view = dynamic_cast<SkillLevelUpView*>(topWindow());
    ASSERT_NE(view, nullptr);
    tapNode(view->getBookButton()->getTouchNode());
    // Waits only until the server has seen the request. waitForRequests would also wait for the
    // reply, and the window has to close between the two.
    ASSERT_TRUE(testsupport::pumpUntil([&] { return sent("user/skilllevelup") == 1; }));
    EXPECT_TRUE(view->isPending());
    EXPECT_GT(CommonUtils::getTouchBlockCount(), 0);
    WindowManager::Self()->goBack();
    EXPECT_EQ(topWindow(), w);
    ASSERT_TRUE(waitForRequests("user/skilllevelup", 1));
    pump(2);
    // The result is read from the model, since the window that asked for it is gone. Level and
    // books were booked without it, and its touch hold was returned.
    EXPECT_EQ(GeneralLevel::Self()->GetGeneralSkill(kGeneral, 0).level, 1);
    EXPECT_EQ(Backpack::pSelf()->getItemCount(220001), 3);
    EXPECT_EQ(CommonUtils::getTouchBlockCount(), 0);
}

// ---------------------------------------------------------------- item exchange

TEST_F(DetailTest, ExchangeRepliesAreBookedAndAnnounced) {
    login(generalRecord(5, 5, kNoneFitted, 2), "110001,1,0#130001,1,0#170001,4,0#170002,1,0#180002,20,0");
    CExchangeManager::Self();  // made on first use, as a request makes it
    struct Case {
        const char* name;
        std::string payload;
        std::vector<std::string> events;
        int notes;
        std::vector<std::pair<int, int>> counts;  // item, count afterwards
    };
    // Records are separated by '|' and fields by '#': kind 6 spends an item, kind 5 gains one. The
    // cases build on each other after a single login, so 170002 goes from 1 to 3 and then to 0.
    // The event's last figure is 1 for an item that was not held before and 0 otherwise.
    const Case cases[] = {
        {"a forge: two materials spent, a new product",
         "6#130001#1|6#170001#4|5#130002#1#1700000000#0",
         {"10021 130002#1"},
         1,
         {{130001, 0}, {170001, 0}, {130002, 1}}},
        {"the product already held", "5#130002#1#1700000000#0", {"10021 130002#0"}, 1, {{130002, 2}}},
        {"two gained: the second is announced",
         "5#170003#1#0#0|5#170002#2#0#0",
         {"10021 170002#0"},
         1,
         {{170003, 1}, {170002, 3}}},
        {"only spent", "6#170002#3", {"10021 "}, 1, {{170002, 0}}},
        {"a general summoned", "6#180002#20|5#110002#1#0#0", {"10082 110002"}, 0, {{180002, 0}, {110002, 1}}},
        {"unknown kinds and empty records are skipped", "|7#130002#5||6|9", {"10021 "}, 1, {{130002, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // New for each case, so the events and the count start empty although the backpack carries
        // over.
        BusRecorder bus({GAME_EVENT_EXCHANGE_BOOKED, GAME_EVENT_HANDBOOK_EXCHANGE_RESULT});
        NoteCounter notes(CExchangeManager::kSuccessNotification);
        // The payload is posted as the event itself, so parsing and booking are tested without a
        // request. The manager has to exist by now to hear it.
        Notification(GAME_EVENT_EXCHANGE_SUCCESS, c.payload);
        EXPECT_EQ(bus.seen, c.events);
        EXPECT_EQ(notes.count, c.notes);
        for (const auto& [item, count] : c.counts) EXPECT_EQ(Backpack::pSelf()->getItemCount(item), count) << item;
    }
    // Remembering only: nothing is sent.
    CExchangeManager::Self()->requestExchange(5002, 1, true);
    pump(5);
    EXPECT_EQ(sent("User/Exchange"), 0u);
    EXPECT_EQ(CExchangeManager::Self()->getLastRecipe(), 5002);

    // A summon on the server: 20 fragments of 110002 make the general, on both sides.
    login(generalRecord(5, 5, kNoneFitted, 2), "110001,1,0#180002,20,0#110002,0,0");
    // Registered after the second login, so whatever the login announces stays out of the list.
    BusRecorder bus({GAME_EVENT_EXCHANGE_BOOKED, GAME_EVENT_HANDBOOK_EXCHANGE_RESULT});
    CExchangeManager::Self()->requestExchange(5002, 1, false);
    ASSERT_TRUE(waitForRequests("User/Exchange", 1));
    EXPECT_EQ(bus.seen, std::vector<std::string>{"10082 110002"});
    EXPECT_EQ(Backpack::pSelf()->getItemCount(180002), 0);
    EXPECT_EQ(Backpack::pSelf()->getItemCount(110002), 1);
    EXPECT_NE(serverProfile("inventory").find("180002,0"), std::string::npos);
    // At his row's starting rank, 2, as a new general's progress has him.
    EXPECT_NE(serverGenerals().find("#110002,1,2,0,0,0,0,0,0,0,0,0,"), std::string::npos) << serverGenerals();
}

// ---------------------------------------------------------------- forge and equip panels

// General 110001 at position 5 needs 130002 in slot 0, forged by recipe 1002
// from 130001 x 1, 170001 x 4 and 4000 coins (item 10: the player's money).
const std::string kForgeable = "110001,1,0#130001,1,0#170001,4,0";

TEST_F(DetailTest, ForgeByTapThenEquipTheForgedPiece) {
    // Twice the recipe's 4000 coins, so exactly half is left to compare afterwards.
    login(generalRecord(5, 5, kNoneFitted, 2), kForgeable, 8000);
    auto* w = detail(openDetail(kGeneral));
    auto* page = pageOf<EquipInformationPage>(w);
    ASSERT_NE(page, nullptr);
    tapNode(engine::findByName(page, "slot0"));
    // Lets the column finish its flip before its content is read.
    pumpFor(0.5f);
    // The piece for slot 0 is not held but has a recipe, so the column goes to the forge and not
    // to the equip panel.
    EXPECT_EQ(w->getLeftColumn()->getCurrentIndex(), LEFT_SECTION_EXCHANGE);
    auto* forge = columnPanel<CDExchangeLayer>(w);
    ASSERT_NE(forge, nullptr);
    EXPECT_EQ(forge->getArrow()->getFrameName(), CDExchangeLayer::kOtherArrow);
    ASSERT_EQ(forge->getMaterials().size(), 3u);
    // The order is the recipe's. The coins are listed as item 10 like any material, although they
    // are paid from the player's money.
    const std::pair<int, int> shown[] = {{130001, 1}, {170001, 4}, {10, 4000}};
    for (size_t i = 0; i < 3; ++i) {
        ExchangeItemAvatar* m = forge->getMaterials()[i];
        EXPECT_EQ(m->getItemId(), shown[i].first);
        EXPECT_EQ(m->getNeededLabel()->getString(), std::to_string(shown[i].second));
        EXPECT_EQ(m->getOwnedLabel()->getColor(), kCountColour) << "held at least at the needed count";
    }

    // A material's icon opens its item source when released on it, not when dragged off.
    CommonUtils::ButtonNode* ore = forge->getMaterials()[1]->getIconButton();
    engine::Vec2 onOre = ore->getParent()->convertToWorldSpace(ore->getPosition());
    auto* touches = director()->getTouchDispatcher();
    // Begins on the icon and is released 300 units beside it, so the press has to count as
    // cancelled.
    touches->touchBegan(1, onOre);
    touches->touchMoved(1, onOre + engine::Vec2(300, 0));
    touches->touchEnded(1, onOre + engine::Vec2(300, 0));
    pump(2);
    EXPECT_EQ(topWindow(), w);
    tapNode(ore);
    auto* source = dynamic_cast<CLayerGetItemBattleGuide*>(topWindow());
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->getItemId(), 170001);
    tapNode(source->getCloseButton());
    EXPECT_EQ(topWindow(), w);

    // Created before the tap, so the end of the animation cannot pass unnoticed.
    NoteCounter ended(CDExchangeLayer::kAnimateEndNotification);
    tapNode(forge->getForgeButton());
    ASSERT_TRUE(waitForRequests("User/Exchange", 1));
    EXPECT_EQ(server_.requestsTo("User/Exchange")[0].params.at("id"), "1002");
    EXPECT_EQ(server_.requestsTo("User/Exchange")[0].params.at("count"), "1");
    EXPECT_EQ(Backpack::pSelf()->getItemCount(130001), 0);
    EXPECT_EQ(Backpack::pSelf()->getItemCount(170001), 0);
    EXPECT_EQ(DB_User::GetData()->getMoney(), 4000) << "the recipe's coins are the player's money";
    EXPECT_EQ(Backpack::pSelf()->getItemCount(10), 4000);
    EXPECT_EQ(Backpack::pSelf()->getItemCount(130002), 1);
    // The forge panel is still in the column while its animation runs, and its counts are already
    // redrawn. The pointer is used up to here and not after the column has turned back.
    EXPECT_EQ(forge->getMaterials()[1]->getOwnedLabel()->getString(), "0");
    EXPECT_EQ(forge->getMaterials()[1]->getOwnedLabel()->getColor(), kRedText);
    EXPECT_NE(engine::findByName(forge, "whiteGlow"), nullptr);
    pumpFor(1.2f);
    EXPECT_EQ(ended.count, 1);
    // The column is back on the equip panel of slot 0, which now holds the piece.
    auto* equip = columnPanel<CDEquipLayer>(w);
    ASSERT_NE(equip, nullptr);
    EXPECT_EQ(equip->getSlotInfo().itemId, 130002);
    EXPECT_EQ(equip->getActionCaption(), CDEquipLayer::kEquipCaption);
    EXPECT_EQ(equip->getCountLabel()->getString(), "1");
    std::string inventory = serverProfile("inventory");
    for (const char* entry : {"130001,0", "170001,0", "130002,1"})
        EXPECT_NE(inventory.find(entry), std::string::npos) << entry << " in " << inventory;
    // The added '#' makes an entry at the very start of the text match as well, so the search
    // covers all positions.
    EXPECT_EQ(("#" + inventory).find("#10,"), std::string::npos) << "money is no inventory entry: " << inventory;
    EXPECT_EQ(serverProfile("money"), "4000");

    tapNode(equip->getActionButton());
    ASSERT_TRUE(waitForRequests("user/equip_general", 1));
    EXPECT_EQ(server_.requestsTo("user/equip_general")[0].params.at("equipid"), "130002");
    EXPECT_EQ(GeneralLevel::Self()->getEquipStatus(kGeneral)[0], 1);
    // The last piece is worn: the panel offers to obtain another.
    EXPECT_EQ(equip->getActionCaption(), CDEquipLayer::kObtainCaption);
    EXPECT_EQ(equip->getCountLabel()->getString(), "0");
    // The first twenty characters end after the fifth flag. The later fields hold the equipment
    // values, which changed with the fitted piece.
    EXPECT_EQ(serverGenerals().substr(0, 20), "110001,5,5,1,0,0,0,0");
    EXPECT_EQ(CommonUtils::getTouchBlockCount(), 0);
}

TEST_F(DetailTest, ForgeRefusalsSendNothingOrShowNoAnimation) {
    struct Case {
        const char* name;
        std::string inventory;
        long long money;
        std::map<std::string, std::string> server;
        bool sent;
        std::vector<std::string> toasts;
        engine::Color3B ore;
    };
    // Every material has to suffice: three ore of four, or 3999 coins of 4000, stop the request on
    // the client. Coins lying in the inventory as item 10 do not help, since the player's money is
    // what is compared. In the server cases the client has enough, so the request is sent.
    const Case cases[] = {
        {"one ore short", "110001,1,0#130001,1,0#170001,3,0", 8000, {}, false, {tr("素材不足")}, kRedText},
        {"everything but the coins",
         "110001,1,0#130001,1,0#170001,9,0",
         3999,
         {},
         false,
         {tr("素材不足")},
         kCountColour},
        {"coins held as an item do not count",
         "110001,1,0#130001,1,0#170001,4,0#10,8000,0",
         0,
         {},
         false,
         {tr("素材不足")},
         kCountColour},
        {"server: the ore is gone", kForgeable, 8000, {{"inventory", "110001,1,0#130001,1,0"}}, true, {}, kCountColour},
        {"server: the coins are gone", kForgeable, 8000, {{"money", "3999"}}, true, {}, kCountColour},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        login(generalRecord(5, 5, kNoneFitted, 2), c.inventory, c.money);
        setServerProfile(c.server);
        auto* w = detail(openDetail(kGeneral));
        tapNode(engine::findByName(pageOf<EquipInformationPage>(w), "slot0"));
        pumpFor(0.5f);
        auto* forge = columnPanel<CDExchangeLayer>(w);
        ASSERT_NE(forge, nullptr);
        EXPECT_EQ(forge->getMaterials()[1]->getOwnedLabel()->getColor(), c.ore);
        size_t before = sent("User/Exchange");
        // A hold of some other owner while the forge button acts: the
        // refused exchange, which took none, gives none back.
        CommonUtils::blockTouch();
        // Called directly instead of by a tap, as the hold taken just above keeps touches back.
        forge->equipIdAble();
        if (c.sent) {
            ASSERT_TRUE(waitForRequests("User/Exchange", before + 1));
        }
        // The same time in which a successful forge finishes its animation and turns the column.
        // If the panel is unchanged after it, no animation was started.
        pumpFor(1.2f);
        // Still the foreign hold and nothing else: 0 would mean the refusal gave back a hold it
        // never took, 2 that it kept one.
        EXPECT_EQ(CommonUtils::getTouchBlockCount(), 1);
        CommonUtils::resumeTouch();
        EXPECT_EQ(sent("User/Exchange"), before + (c.sent ? 1 : 0));
        EXPECT_EQ(takeToasts(), c.toasts);
        // The column still holds the very same panel, neither turned to the equip panel nor
        // rebuilt.
        EXPECT_EQ(columnPanel<CDExchangeLayer>(w), forge);
        EXPECT_EQ(engine::findByName(forge, "whiteGlow"), nullptr);
        tapNode(w->getBackButton());
    }
}

TEST_F(DetailTest, EquipPanelChoosesItsButtonByTheOwnedCountOnly) {
    // Slot 1 worn with another 130101 held; slot 3 neither worn nor held.
    login(generalRecord(5, 0, "0,1,0,0,0,0", 2), "110001,1,0#130101,1,0");
    auto* w = detail(openDetail(kGeneral));
    auto* page = pageOf<EquipInformationPage>(w);
    tapNode(engine::findByName(page, "slot1"));
    pumpFor(0.5f);
    auto* equip = columnPanel<CDEquipLayer>(w);
    ASSERT_NE(equip, nullptr);
    EXPECT_TRUE(equip->getSlotInfo().fitted);
    // The worn state does not enter the choice: one spare piece in the backpack is enough for the
    // equip caption. The press is then answered with a text, and no request is made.
    EXPECT_EQ(equip->getActionCaption(), CDEquipLayer::kEquipCaption);
    tapNode(equip->getActionButton());
    pump(3);
    EXPECT_EQ(takeToasts(), std::vector<std::string>{tr("已经装备")});
    EXPECT_EQ(sent("user/equip_general"), 0u);
    EXPECT_EQ(columnPanel<CDEquipLayer>(w), equip);

    tapNode(engine::findByName(page, "slot3"));
    pumpFor(0.5f);
    // Picking another slot replaced the panel, so the earlier pointer is no longer valid and is
    // fetched again.
    equip = columnPanel<CDEquipLayer>(w);
    ASSERT_NE(equip, nullptr);
    EXPECT_EQ(equip->getSlotInfo().itemId, kPieces[3]);
    EXPECT_EQ(equip->getActionCaption(), CDEquipLayer::kObtainCaption);
    tapNode(equip->getActionButton());
    auto* source = dynamic_cast<CLayerGetItemBattleGuide*>(topWindow());
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->getItemId(), kPieces[3]);
    tapNode(source->getCloseButton());
    EXPECT_EQ(topWindow(), w);
}

TEST_F(DetailTest, EquipPanelReplacedBeforeItsReplyArrivesIsLeftAlone) {
    login(generalRecord(5, 0, kNoneFitted, 2), "110001,1,0#130101,1,0#130401,1,0");
    server_.queueReply("user/equip_general", devserver::ScriptedReply{"1#110001#130101#1", 200, 300});
    auto* w = detail(openDetail(kGeneral));
    auto* page = pageOf<EquipInformationPage>(w);
    tapNode(engine::findByName(page, "slot1"));
    pumpFor(0.5f);
    // Only the column holds the panel: once replaced it is gone.
    CDEquipLayer* first = columnPanel<CDEquipLayer>(w);
    ASSERT_NE(first, nullptr);
    tapNode(first->getActionButton());
    EXPECT_GT(NewWeb::getInstance()->pendingCount(), 0u);  // the reply is on its way
    // Another slot is picked before the reply: the column drops the first panel.
    engine::NotificationCenter::getInstance()->postNotification(TrainLeftSectionView::kSlotSelectedNotification,
                                                                engine::Integer::create(4));
    // The notification carries the slot number, 4, and picks the slot without a tap. After the
    // flip the first panel is gone while its request is still open.
    pumpFor(0.5f);
    EXPECT_EQ(columnPanel<CDEquipLayer>(w)->getSlotInfo().itemId, kPieces[4]);
    ASSERT_TRUE(waitForRequests("user/equip_general", 1));
    pump(2);
    // The late reply is booked for slot 1 in the model, while the panel now shown keeps the piece
    // of slot 4.
    EXPECT_EQ(GeneralLevel::Self()->getEquipStatus(kGeneral)[1], 1);
    EXPECT_EQ(columnPanel<CDEquipLayer>(w)->getSlotInfo().itemId, kPieces[4]);
    EXPECT_EQ(CommonUtils::getTouchBlockCount(), 0);
}

// ---------------------------------------------------------------- item source

class ItemSourceTest : public DetailTest {
protected:
    // Returns null when something other than the item source is on top, for instance because the
    // popup was refused.
    CLayerGetItemBattleGuide* openSource(int item) {
        WindowManager::Self()->addWindow(CLayerGetItemBattleGuide::create, engine::Integer::create(item));
        pump(2);
        return dynamic_cast<CLayerGetItemBattleGuide*>(topWindow());
    }
    // The rows from the top of the list down.
    static std::vector<engine::TableViewCell*> rowsTopDown(CLayerGetItemBattleGuide* popup) {
        // Works on a copy sorted by height on the screen, so the tests read rows as a player does,
        // independent of the order in which the table keeps its cells.
        std::vector<engine::TableViewCell*> cells = popup->getList()->getTable()->getLiveCells();
        std::sort(cells.begin(), cells.end(), [](engine::TableViewCell* a, engine::TableViewCell* b) {
            return a->convertToWorldSpace(engine::Vec2()).y > b->convertToWorldSpace(engine::Vec2()).y;
        });
        return cells;
    }
    // An entry without a chapter has a cell but no "row" node inside, so null stands for an empty
    // row.
    static CLayerGetItemBattleListCell* rowOf(engine::TableViewCell* cell) {
        return dynamic_cast<CLayerGetItemBattleListCell*>(engine::findByName(cell, "row"));
    }
    // Aims at the middle of the cell and not at the "row" node, which an empty row does not have.
    // The height includes the 4 units added to the row.
    void tapRow(engine::TableViewCell* cell) {
        const engine::Size size(CLayerGetItemBattleListCell::kRowWidth, CLayerGetItemBattleListCell::kRowHeight + 4);
        director()->getTouchDispatcher()->tap(cell->convertToWorldSpace(engine::Vec2(size.width / 2, size.height / 2)));
        pump(2);
    }
};

TEST_F(ItemSourceTest, BattlesReadInTheDropListsOrderAndATapOpensTheStage) {
    login(generalRecord(5, 0, kNoneFitted, 2), "110001,1,0", 100000, 12, {{LoginField::ClearedBattles, kCleared}});
    EXPECT_EQ(CLayerGetItemBattleGuide::create(engine::String::create("220001"), -100), nullptr);

    // A drop list of 10103, an entry without a chapter (an empty row), then 10203.
    CLayerGetItemBattleList::dropList() = [](int item) {
        // Replaces the list for this one item; other items still go through dropListOf, which the
        // elite part further down relies on.
        return item == 220001 ? std::string("1#10103,0#0,2#10203") : CLayerGetItemBattleList::dropListOf(item);
    };
    auto* popup = openSource(220001);
    ASSERT_NE(popup, nullptr);
    // Entries are kept in the reverse of the drop list's order. On the screen they read from the
    // top in the list's own order again, with 10103 first.
    EXPECT_EQ(popup->getList()->getEntries(), (std::vector<std::string>{"2#10203", "0#0", "1#10103"}));
    std::vector<engine::TableViewCell*> rows = rowsTopDown(popup);
    ASSERT_EQ(rows.size(), 3u);
    ASSERT_NE(rowOf(rows[0]), nullptr);
    EXPECT_EQ(rowOf(rows[0])->getBattleLabel()->getString(), GameData::BattleData()->getElementByID(10103)->getName());
    EXPECT_EQ(rowOf(rows[0])->getChapterLabel()->getString(),
              GameData::ScreenplayData()->getElementByID(1)->getName() + tr("传"));
    EXPECT_EQ(rowOf(rows[1]), nullptr);
    EXPECT_EQ(rowOf(rows[2])->getBattleLabel()->getString(), GameData::BattleData()->getElementByID(10203)->getName());
    EXPECT_FALSE(rowOf(rows[0])->getEliteMark()->isVisible());
    EXPECT_FALSE(rowOf(rows[0])->getEliteCounter()->isVisible());

    // The empty row does nothing; a battle not open yet only says so.
    tapRow(rows[1]);
    EXPECT_EQ(topWindow(), popup);
    EXPECT_TRUE(takeToasts().empty());
    // Battle 10203 is in chapter 2, which the cleared battles do not open, so the popup stays and
    // a text explains why.
    tapRow(rows[2]);
    EXPECT_EQ(topWindow(), popup);
    EXPECT_EQ(takeToasts(), std::vector<std::string>{tr("关卡尚未解锁")});
    // An open battle: the stage window takes the popup's place, on battle 10103 (index 2 of chapter 1).
    engine::Layer* below = WindowManager::Self()->getWindowStack(GAME_SCENE_MAIN).size() > 1
                               ? WindowManager::Self()->getWindowStack(GAME_SCENE_MAIN).end()[-2]->getWindow()
                               : nullptr;
    tapRow(rows[0]);
    auto* stage = dynamic_cast<BattleSelectView*>(topWindow());
    ASSERT_NE(stage, nullptr);
    // Map, tab, index and entry code are compared together, so a failure prints all four. 10103 is
    // the third battle of chapter 1, hence index 2.
    EXPECT_EQ(std::vector<int>({stage->getMapId(), stage->getTab(), stage->getInitialIndex(), stage->getEntryCode()}),
              std::vector<int>({1, 0, 2, 1}));
    WindowManager::Self()->goBack();
    EXPECT_EQ(topWindow(), below);

    // An elite battle shows its mark and today's bought resets, and opens the elite list.
    popup = openSource(kPieces[0]);
    rows = rowsTopDown(popup);
    // This piece takes its battles from the sample tables: a normal one first and an elite one
    // second.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_FALSE(rowOf(rows[0])->getEliteMark()->isVisible());
    EXPECT_TRUE(rowOf(rows[1])->getEliteMark()->isVisible());
    EXPECT_EQ(rowOf(rows[1])->getEliteCounter()->getString(), "(0/3)");
    tapRow(rows[1]);
    stage = dynamic_cast<BattleSelectView*>(topWindow());
    ASSERT_NE(stage, nullptr);
    // The elite list is tab 1, with its own counting: the first elite battle is index 0.
    EXPECT_EQ(std::vector<int>({stage->getMapId(), stage->getTab(), stage->getInitialIndex()}),
              std::vector<int>({1, 1, 0}));
    WindowManager::Self()->goBack();

    // No drop list, or no item row: an empty list.
    for (int item : {10, 999999}) {
        // Item 10 stands for the missing drop list and 999999 for the missing row. The popup has
        // to open for both.
        popup = openSource(item);
        ASSERT_NE(popup, nullptr) << item;
        EXPECT_TRUE(popup->getList()->getEntries().empty()) << item;
        EXPECT_TRUE(popup->getList()->getTable()->getLiveCells().empty()) << item;
        tapNode(popup->getCloseButton());
    }
}

TEST_F(ItemSourceTest, FragmentProgressComesFromTheRecordOrTheSummonNeed) {
    struct Case {
        const char* name;
        int rarity;        // of the owned general 110001
        std::string held;  // inventory besides the general
        int item;
        const char* text;
        float percent;
    };
    // An owned general's need comes from his record, an unowned one's from the summon need of 20.
    // At the top rarity the need is -1: it is printed as it is, and the bar stays at 0. 24 of 20
    // would be 120 percent and is capped at 100.
    const Case cases[] = {
        {"owned general, 25 of 30", 2, "180001,25,0", kFragment, "25/30", 100.f * 25 / 30},
        {"owned general at the top rarity", 6, "180001,25,0", kFragment, "25/-1", 0.f},
        {"unowned general, 4 of 20", 2, "180002,4,0", 180002, "4/20", 20.f},
        {"unowned general, 24 of 20", 2, "180002,24,0", 180002, "24/20", 100.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        login(generalRecord(5, 0, kNoneFitted, c.rarity), "110001,1,0#" + c.held);
        auto* popup = openSource(c.item);
        ASSERT_NE(popup, nullptr);
        ASSERT_NE(popup->getFragmentBar(), nullptr);
        EXPECT_EQ(popup->getCountLabel()->getString(), c.text);
        EXPECT_NEAR(popup->getFragmentBar()->getPercentage(), c.percent, 0.01f);
        tapNode(popup->getCloseButton());
    }
    // 170001 is a material and not a fragment, so the popup has no bar and shows the plain count
    // held, here 0.
    auto* popup = openSource(170001);
    EXPECT_EQ(popup->getFragmentBar(), nullptr);
    EXPECT_EQ(popup->getCountLabel()->getString(), "0");
}

}  // namespace
}  // namespace gendevtest
