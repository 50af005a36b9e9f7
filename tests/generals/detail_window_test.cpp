// The general detail window and its pages against the local game server:
// opened by the window manager, driven by taps, each request sent, the reply
// booked into the player model and the page redrawn; the refusals' texts; the
// pages' rules; and windows closed while a request or a show is running.
#include <gtest/gtest.h>

#include "DetailFixture.h"
#include "data/GameData.h"
#include "generals/CLayerGetItemBattleGuide.h"
#include "generals/CLayerTrainSecPage.h"
#include "generals/CLayerTrainSecPromoteSuccess.h"
#include "generals/CLayerTrainSecRarityUpSuccess.h"
#include "generals/EquipInformationPage.h"
#include "generals/TrainPage.h"
#include "generals/TroopInformationPage.h"
#include "model/Backpack.h"
#include "model/DB_User.h"
#include "model/GeneralInfoManager.h"
#include "model/GeneralLevel.h"
#include "base/GameListener.h"
#include "base/TextFormat.h"
#include "shell/WindowManager.h"
#include "support/PumpUntil.h"
#include "widgets/CommonUtils.h"
#include "widgets/GeneralRequirementEquip.h"

namespace gendevtest {
namespace {

// The fitted flags of slots 0 to 5 in a general's record, all empty.
const std::string kNoneFitted = "0,0,0,0,0,0";
// General 110001, the pieces of slots 1 and 4, and 25 fragments.
const std::string kInventory = "110001,1,0#130101,1,0#130401,2,0#180001,25,0";

CLayerTrainSecPage* detail(engine::Layer* layer) { return dynamic_cast<CLayerTrainSecPage*>(layer); }

// Returns the window's current page, or null when the page area is empty or shows another type.
// Tests therefore use it both to reach a page and to check which one is open.
template <class Page>
Page* pageOf(CLayerTrainSecPage* window) {
    auto& children = window->getPageArea()->getChildren();
    return children.empty() ? nullptr : dynamic_cast<Page*>(children.front());
}

// Collects the messages of one event id as "id payload" for as long as it lives. The destructor
// takes it off the registry, so a recorder in a block hears just what happens inside that block.
class BusRecorder : public GameListener {
public:
    explicit BusRecorder(int id) { EventRegistry::registerListener(id, this); }
    ~BusRecorder() override { EventRegistry::removeListenerEverywhere(this); }
    void handleMessage(int id, std::string payload) override { seen.push_back(std::to_string(id) + " " + payload); }
    std::vector<std::string> seen;
};

// The window priority is the lower of the manager's priority and the opener's minus 100: an opener
// at -300000 gives -300100 whenever the manager's is higher. The control priority follows the
// manager's alone, 10 below it, whatever the opener.
TEST_F(DetailTest, WindowTakesTheOpenersPriorityAndItsArgument) {
    login(generalRecord(5, 0, kNoneFitted, 2), kInventory);
    struct Case {
        const char* name;
        int opener;
        bool withFlag, preview;
        int level;  // the header
    };
    const Case cases[] = {
        {"opener above the manager's priority", 0, false, false, 5},
        {"opener below it", -300000, false, false, 5},
        {"preview shows the table's top level", 0, true, true, 60},
        {"third element false", 0, true, false, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* w = detail(openDetail(kGeneral, c.opener, c.preview, c.withFlag));
        ASSERT_NE(w, nullptr);
        // Read while the window is open, so the back of the stack is the entry the manager made
        // for this window.
        int manager = WindowManager::Self()->getWindowStack(GAME_SCENE_MAIN).back()->getPriority();
        EXPECT_EQ(w->getWindowPriority(), std::min(manager, c.opener - 100));
        EXPECT_EQ(w->getControlPriority(), manager - 10);
        EXPECT_EQ(w->isPreview(), c.preview);
        EXPECT_EQ(w->getLevelLabel()->getString(), "Lv" + std::to_string(c.level));
        EXPECT_NE(pageOf<EquipInformationPage>(w), nullptr);
        EXPECT_EQ(pageOf<EquipInformationPage>(w)->getOfficialButton()->isVisible(), !c.preview);
        // Made inside the loop and after the opening, so it records one close per case. The
        // payload is the general's id, after the event number.
        BusRecorder closed(GAME_EVENT_TRAINING_PAGE_CLOSED);
        w->close();
        EXPECT_EQ(closed.seen, std::vector<std::string>{"10084 110001"});
        EXPECT_NE(topWindow(), w);
    }
    // A bare general id is not the argument this window takes, and create answers it with null.
    EXPECT_EQ(CLayerTrainSecPage::create(engine::Integer::create(kGeneral), -100000), nullptr);
}

TEST_F(DetailTest, TabsSwitchThePageAndOnlyOneIsSelected) {
    login(generalRecord(5, 0, kNoneFitted, 2), kInventory);
    auto* w = detail(openDetail(kGeneral));
    ASSERT_NE(w, nullptr);
    // Equipment comes last because a newly opened window already shows that page. In this order
    // each tap has to change the page.
    const std::pair<TrainButtonTab, const char*> tabs[] = {{TrainButtonTab_Training, "TrainPage"},
                                                           {TrainButtonTab_Troops, "TroopInformationPage"},
                                                           {TrainButtonTab_Skills, "SkillInformationPage"},
                                                           {TrainButtonTab_Equipment, "EquipInformationPage"}};
    for (const auto& [tab, page] : tabs) {
        SCOPED_TRACE(page);
        tapNode(w->getTab(tab)->getButton());
        ASSERT_EQ(w->getPageArea()->getChildren().size(), 1u);
        engine::Node* shown = w->getPageArea()->getChildren().front();
        // A page without a node name is identified by its class description instead.
        std::string what = shown->getName().empty() ? shown->getDescriptionClass() : shown->getName();
        EXPECT_EQ(what, page);
        // Reading all four tabs after each tap shows that the new one is selected and the previous
        // one released.
        for (int t = 0; t < 4; ++t) EXPECT_EQ(w->getTab(static_cast<TrainButtonTab>(t))->isSelected(), t == tab);
    }
}

TEST_F(DetailTest, TrainingByTapIsBookedAndRedrawsThePageAndTheHeader) {
    login(generalRecord(5, 0, kNoneFitted, 2), kInventory);
    auto* w = detail(openDetail(kGeneral));
    tapNode(w->getTab(TrainButtonTab_Training)->getButton());
    auto* page = pageOf<TrainPage>(w);
    ASSERT_NE(page, nullptr);
    // Level 5 to 6 costs 5 x 5 x 6 x 1 + 40 = 190; ten levels sum the steps 5 .. 14.
    EXPECT_EQ(page->getCostLabel()->getString(), "190");
    long long ten = 0;
    // The factor k / 10 + 1 is a whole-number division, so it doubles from level 10: the step from
    // 9 costs 5 x 9 x 10 x 1 + 40 = 490, the step from 10 costs 5 x 10 x 11 x 2 + 40 = 1140.
    for (int k = 5; k < 15; ++k) ten += 5LL * k * (k + 1) * (k / 10 + 1) + 40;
    EXPECT_EQ(page->getCost10Label()->getString(), std::to_string(ten));

    tapNode(page->getTrainButton());
    // This wait ends when nothing is pending any more, so the reply is already booked when the
    // model and the labels are read below.
    ASSERT_TRUE(waitForRequests("User/lvup", 1));
    EXPECT_EQ(GeneralLevel::Self()->getGeneralLevel(kGeneral), 6);
    EXPECT_EQ(DB_User::GetData()->getMoney(), 100000 - 190);
    EXPECT_EQ(w->getLevelLabel()->getString(), "Lv6");
    // The labels are compared with the model's record and not with fixed numbers: what counts here
    // is that the page was redrawn from the booked values.
    const GeneralInfo& record = GeneralInfoManager::Self()->getGeneralInfoByID(kGeneral);
    EXPECT_EQ(page->getAttackLabel()->getString(), std::to_string(record.attack));
    EXPECT_EQ(page->getPowerLabel()->getString(), std::to_string(record.getFighting()));
    EXPECT_EQ(page->getCostLabel()->getString(), "250");  // 5 x 6 x 7 + 40
    // The next login record agrees with what the client booked.
    EXPECT_EQ(serverGenerals(), generalRecord(6, 0, kNoneFitted, 2));
    EXPECT_EQ(serverProfile("money"), std::to_string(100000 - 190));
}

TEST_F(DetailTest, TrainingChecksAndRefusalsShowTheirTexts) {
    struct Case {
        const char* name;
        int level, account;
        long long money;
        std::map<std::string, std::string> server;  // changed on the server after login
        bool sent;
        const char* toast;
        engine::Color3B costColour;
    };
    // The step from level 5 costs 190, so 190 coins are just enough and 189 turn the label red and
    // stop the request. The server cases start with a client that believes it may train, so the
    // request goes out and the refusal comes from the reply.
    const Case cases[] = {
        {"money equal to the cost", 5, 12, 190, {}, true, nullptr, engine::Color3B(255, 255, 255)},
        {"one copper short", 5, 12, 189, {}, false, "铜钱不足", engine::Color3B(255, 0, 0)},
        {"at the account level",
         12,
         12,
         100000,
         {},
         false,
         "武将等级无法高于账户等级，请提升账户等级后再来训练",
         engine::Color3B(255, 255, 255)},
        {"server: money spent elsewhere",
         5,
         12,
         100000,
         {{"money", "0"}},
         true,
         "铜钱不足",
         engine::Color3B(255, 255, 255)},
        {"server: account level lower",
         5,
         12,
         100000,
         {{"level", "5"}},
         true,
         "武将已达等级上限",
         engine::Color3B(255, 255, 255)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        login(generalRecord(c.level, 0, kNoneFitted, 2), kInventory, c.money, c.account);
        // Set after the login, so the client keeps its earlier values and its own checks pass
        // where the server's will not.
        setServerProfile(c.server);
        auto* w = detail(openDetail(kGeneral));
        tapNode(w->getTab(TrainButtonTab_Training)->getButton());
        auto* page = pageOf<TrainPage>(w);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->getCostLabel()->getColor(), c.costColour);
        // The server keeps counting requests through all cases, so each case measures from where
        // the last one ended.
        size_t before = sent("User/lvup");
        tapNode(page->getTrainButton());
        if (c.sent) {
            ASSERT_TRUE(waitForRequests("User/lvup", before + 1));
        }
        // Some extra frames give an unwanted request or toast the time to show up before the
        // counts are compared.
        pump(5);
        EXPECT_EQ(sent("User/lvup"), before + (c.sent ? 1 : 0));
        std::vector<std::string> want;
        if (c.toast) want.push_back(tr(c.toast));
        EXPECT_EQ(takeToasts(), want);
        // Closes the window, so the next case opens its own on the same stack as this one did.
        tapNode(w->getBackButton());
    }
}

TEST_F(DetailTest, EquipAllThenPromotionEndInThePromotionPopup) {
    // Four of six worn, the other two held: equip all fits both, then the
    // button promotes.
    login(generalRecord(5, 1, "1,0,1,1,0,1", 2), kInventory);
    auto* w = detail(openDetail(kGeneral));
    auto* page = pageOf<EquipInformationPage>(w);
    ASSERT_NE(page, nullptr);
    // One button serves several actions, and its caption's frame name tells which one a tap will
    // start.
    EXPECT_EQ(page->getOfficialCaption()->getFrameName(), EquipInformationPage::kEquipAllCaption);
    tapNode(page->getOfficialButton());
    ASSERT_TRUE(waitForRequests("user/equip_all", 1));
    // The list pairs each piece with its slot: 130101 goes to slot 1 and 130401 to slot 4. The
    // second number is not a count, as two of 130401 are held.
    EXPECT_EQ(server_.requestsTo("user/equip_all")[0].params.at("list"), "130101,1#130401,4");
    EXPECT_EQ(page->getOfficialCaption()->getFrameName(), EquipInformationPage::kPromoteCaption);
    EXPECT_EQ(GeneralLevel::Self()->getEquipStatus(kGeneral), std::vector<int>(6, 1));
    // The server added the same piece values the client booked.
    GeneralLevel* progress = GeneralLevel::Self();
    // The record starts with an attack of 10, so a higher value shows that fitted pieces were
    // added. This keeps the comparison with the server from passing on two unchanged records.
    EXPECT_GT(progress->getEquipAttack(kGeneral), 10);
    // The order in the record is id, level, post, the six flags, attack, defence, HP and rarity.
    EXPECT_EQ(serverGenerals(), "110001,5,1,1,1,1,1,1,1," + std::to_string(progress->getEquipAttack(kGeneral)) + "," +
                                    std::to_string(progress->getEquipDefense(kGeneral)) + "," +
                                    std::to_string(progress->getEquipHP(kGeneral)) + ",2");

    // The same button as before, which now promotes because all six slots are worn.
    tapNode(page->getOfficialButton());
    ASSERT_TRUE(waitForRequests("User/general_lvup", 1));
    EXPECT_EQ(GeneralLevel::Self()->getGeneralOfficialPos(kGeneral), 2);
    EXPECT_GT(CommonUtils::getTouchBlockCount(), 0);  // the show runs with touches held
    // The popup comes up after the show and not with the reply, so the test waits for the window's
    // type to appear on top.
    ASSERT_TRUE(testsupport::pumpUntil([&] { return dynamic_cast<CLayerTrainSecPromoteSuccess*>(topWindow()); }));
    // The popup can be on top before the last hold is given back, so the count is read after
    // another half second.
    pumpFor(0.5f);
    EXPECT_EQ(CommonUtils::getTouchBlockCount(), 0);
    auto* popup = dynamic_cast<CLayerTrainSecPromoteSuccess*>(topWindow());
    // Rank 2 unlocks the general's skill number 1.
    EXPECT_NE(engine::findByName(popup, "skill"), nullptr);
    EXPECT_EQ(page->getOfficialLabel()->getString(), GeneralLevel::getOfficialName(2));
    tapNode(popup->getCloseButton());
    EXPECT_EQ(topWindow(), w);
}

TEST_F(DetailTest, RarityRiseTakesTheFragmentsOnBothSidesAndOpensThePopup) {
    login(generalRecord(5, 0, kNoneFitted, 2), kInventory);
    auto* w = detail(openDetail(kGeneral));
    auto* page = pageOf<EquipInformationPage>(w);
    const GeneralInfo& before = GeneralInfoManager::Self()->getGeneralInfoByID(kGeneral);
    // Copied out as a number, because before refers to the manager's own record of a general whose
    // rarity rises further down.
    int needed = before.fragsNeeded;
    ASSERT_EQ(needed, 30);  // "fragsNeededToBreak" at rarity 2
    EXPECT_EQ(page->getFragmentLabel()->getString(), "25/30");
    EXPECT_FLOAT_EQ(page->getFragmentBar()->getPercentage(), 100.f * 25 / 30);
    EXPECT_EQ(page->getRarityCaption()->getFrameName(), EquipInformationPage::kGetFragmentsCaption);
    // Too few fragments: the item source opens, nothing is sent.
    tapNode(page->getRarityButton());
    auto* source = dynamic_cast<CLayerGetItemBattleGuide*>(topWindow());
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->getItemId(), kFragment);
    tapNode(engine::findByName(topWindow(), "close"));
    EXPECT_EQ(topWindow(), w);

    _ItemInfo five;
    five.count = 5;
    // This adds to the client's backpack alone. The server's inventory is set by hand in the next
    // step, so both sides hold 25 + 5 = 30 when the rise is requested.
    Backpack::pSelf()->add_Item(kFragment, five, "");  // 30 now
    setServerProfile({{"inventory", "110001,1,0#130101,1,0#130401,2,0#180001,30,0"}});
    pump(1);
    EXPECT_EQ(page->getRarityCaption()->getFrameName(), EquipInformationPage::kRaiseCaption);
    tapNode(page->getRarityButton());
    ASSERT_TRUE(waitForRequests("user/GeneralRarityUp", 1));
    EXPECT_EQ(GeneralLevel::Self()->getGeneralRarity(kGeneral), 3);
    EXPECT_EQ(Backpack::pSelf()->getItemCount(kFragment), 0);
    // A used-up item stays in the server's inventory as an entry with count 0, so the test looks
    // for that entry and not for its absence.
    EXPECT_NE(serverProfile("inventory").find("180001,0"), std::string::npos);
    // Stars count from 0, so index 2 is the third star, the one that rarity 3 adds.
    EXPECT_TRUE(page->getStar(2)->isVisible());
    ASSERT_TRUE(testsupport::pumpUntil([&] { return dynamic_cast<CLayerTrainSecRarityUpSuccess*>(topWindow()); }));
    pump(2);
    EXPECT_EQ(CommonUtils::getTouchBlockCount(), 0);
    auto* popup = dynamic_cast<CLayerTrainSecRarityUpSuccess*>(topWindow());
    EXPECT_EQ(popup->getStarCount(), 3);
    EXPECT_EQ(engine::findByName(popup, "stars")->getChildren().size(), 3u);

    // The server refuses a rise without the fragments: nothing changes.
    _ItemInfo more;
    more.count = 60;
    // Given to the client only: its own check passes with 60 fragments while the server still has
    // none, so the second request goes out and is refused.
    Backpack::pSelf()->add_Item(kFragment, more, "");
    tapNode(popup->getCloseButton());
    tapNode(page->getRarityButton());
    ASSERT_TRUE(waitForRequests("user/GeneralRarityUp", 2));
    EXPECT_EQ(GeneralLevel::Self()->getGeneralRarity(kGeneral), 3);
}

TEST_F(DetailTest, WindowClosedBeforeTheReplyArrivesIsLeftAlone) {
    login(generalRecord(5, 0, "1,1,1,1,1,1", 2), kInventory);
    // Taken before the window opens, so the later comparison shows whether the closed window left
    // a delegate registered with the manager.
    size_t listeners = GeneralInfoManager::Self()->delegateCount(GeneralInfoUpdate_All);
    server_.queueReply("User/general_lvup", devserver::ScriptedReply{"1#110001#1", 200, 300});
    // The scripted reply carries the money left, the general and his new level: 100000 - 190 =
    // 99810, and level 6.
    server_.queueReply("User/lvup", devserver::ScriptedReply{"1#99810#110001#6", 200, 300});
    auto* w = detail(openDetail(kGeneral));
    tapNode(w->getTab(TrainButtonTab_Training)->getButton());
    tapNode(pageOf<TrainPage>(w)->getTrainButton());
    // Touches are held while the request runs; the window is closed from outside.
    EXPECT_GT(CommonUtils::getTouchBlockCount(), 0);
    // From here on the window pointer is not used until it is assigned again. The reply still has
    // to reach the player model, which is why the level is checked there and not on a label.
    w->close();
    EXPECT_NE(topWindow(), w);
    pump(2);
    ASSERT_TRUE(waitForRequests("User/lvup", 1));
    EXPECT_EQ(GeneralLevel::Self()->getGeneralLevel(kGeneral), 6);
    EXPECT_EQ(GeneralInfoManager::Self()->delegateCount(GeneralInfoUpdate_All), listeners);

    // A promotion whose show is cut short by leaving the window gives its hold back.
    w = detail(openDetail(kGeneral));
    tapNode(pageOf<EquipInformationPage>(w)->getOfficialButton());
    ASSERT_TRUE(waitForRequests("User/general_lvup", 1));
    // A few frames let the show begin, so that going back interrupts it. The two seconds pumped
    // afterwards leave time for a late step to touch the count.
    pump(3);
    WindowManager::Self()->goBack();
    pumpFor(2.f);
    EXPECT_EQ(CommonUtils::getTouchBlockCount(), 0);
    EXPECT_EQ(GeneralLevel::Self()->getGeneralOfficialPos(kGeneral), 1);
}

// Every touch hold the window's steps take is given back once, by its owner,
// when the window goes before the step ends: a hold of some other owner
// stays, and none of the window's stays behind.
TEST_F(DetailTest, AWindowClosedMidwayGivesEveryHoldBackOnce) {
    login(generalRecord(5, 1, "1,1,1,1,1,1", 2), kInventory);

    // The left column's flip to a slot's panel, cut off by closing the window.
    auto* w = detail(openDetail(kGeneral));
    tapNode(engine::findByName(pageOf<EquipInformationPage>(w), "slot0"));
    // Without a flip in progress the close below would cut nothing off, and the test would prove
    // nothing.
    ASSERT_TRUE(w->getLeftColumn()->isAnimating());
    EXPECT_EQ(CommonUtils::getTouchBlockCount(), 1) << "the flip holds touches";
    // The holds are one shared count: the flip's and this one make two. After the close one must
    // be left, where zero would mean that the window gave back a hold it did not own.
    CommonUtils::blockTouch();  // some other owner's
    w->close();
    pumpFor(1.f);
    EXPECT_EQ(CommonUtils::getTouchBlockCount(), 1) << "the flip's hold went with the window";

    // A promotion answered after its window has gone.
    server_.queueReply("User/general_lvup", devserver::ScriptedReply{"1#110001#2", 200, 300});
    w = detail(openDetail(kGeneral));
    EquipInformationPage* page = pageOf<EquipInformationPage>(w);
    // Checks that the promotion is allowed, so a failure further on is not mistaken for a lost
    // touch hold.
    ASSERT_TRUE(GeneralInfoManager::Self()->checkOfficialUP(kGeneral));
    // The foreign hold is lifted for the tap and taken again right after it. The count goes from 1
    // to 0, the tap adds the promotion's, the foreign one makes at least 2, and the late answer
    // brings it back to 1.
    CommonUtils::resumeTouch();  // the page's button works only without a hold
    tapNode(page->getOfficialButton());
    CommonUtils::blockTouch();
    EXPECT_GE(CommonUtils::getTouchBlockCount(), 2) << "the promotion holds touches";
    w->close();
    ASSERT_TRUE(waitForRequests("User/general_lvup", 1));
    pumpFor(2.f);
    EXPECT_EQ(GeneralLevel::Self()->getGeneralOfficialPos(kGeneral), 2);
    EXPECT_EQ(CommonUtils::getTouchBlockCount(), 1) << "the promotion's hold ended with its answer";
    // Gives back the test's own hold, so the shared count ends at zero.
    CommonUtils::resumeTouch();
}

TEST_F(DetailTest, TroopsPageShowsTheRecordOrThePreviewMaxima) {
    login(generalRecord(5, 0, kNoneFitted, 2), kInventory);
    const std::pair<int, const char*> types[] = {{11, "枪兵"},   {12, "步兵"}, {13, "骑兵"},
                                                 {14, "特种兵"}, {15, ""},     {0, ""}};
    // Types 11 to 14 have a name; the neighbouring 15 and the value 0 give an empty text, which is
    // compared without going through the translation.
    for (const auto& [type, name] : types)
        EXPECT_EQ(TroopInformationPage::troopTypeName(type), std::string(*name ? tr(name) : "")) << type;

    for (bool preview : {false, true}) {
        SCOPED_TRACE(preview ? "preview" : "owned");
        auto* page = TroopInformationPage::create(kGeneral, preview);
        const GeneralInfo& record = GeneralInfoManager::Self()->getGeneralInfoByID(kGeneral);
        // Asserted before the loop, which indexes the three troops directly.
        ASSERT_EQ(record.troops.size(), 3u);
        for (int k = 0; k < 3; ++k) {
            engine::Node* column = engine::findByName(page, "troop" + std::to_string(k));
            ASSERT_NE(column, nullptr);
            // Looks inside one column, because the three columns use the same label names. The
            // cast is static, so the name has to belong to a label.
            auto value = [&](const char* which) {
                return static_cast<engine::LabelTTF*>(engine::findByName(column, which))->getString();
            };
            // The sample general's preview troops are nine 9s.
            EXPECT_EQ(value("attack"), preview ? "9" : std::to_string(record.troops[k].attack));
            EXPECT_EQ(value("hp"), preview ? "9" : std::to_string(record.troops[k].hp));
        }
    }
}

TEST_F(DetailTest, PromotionPopupShowsASkillOnlyAtTheRanksThatUnlockOne) {
    // Posts 2, 5 and 9 unlock skills 1, 2 and 3. The other posts give 0, which stands for no
    // skill, so index 0 is not reported as unlocked.
    const std::pair<int, int> ranks[] = {{1, 0}, {2, 1}, {4, 0}, {5, 2}, {9, 3}, {12, 0}};
    for (const auto& [pos, skill] : ranks) EXPECT_EQ(CLayerTrainSecPromoteSuccess::unlockedSkill(pos), skill) << pos;
    // The two popups take different argument types: the promotion an Integer, the rarity rise a
    // String. Each answers the other's type with null.
    EXPECT_EQ(CLayerTrainSecPromoteSuccess::create(engine::String::create("110001"), -100), nullptr);
    EXPECT_EQ(CLayerTrainSecRarityUpSuccess::create(engine::Integer::create(kGeneral), -100), nullptr);

    login(generalRecord(5, 5, kNoneFitted, 4), kInventory);
    // Created directly and not through the window manager. The login above is needed first, as the
    // popup takes its frame from the general's post, here 5.
    auto* promote = dynamic_cast<CLayerTrainSecPromoteSuccess*>(
        CLayerTrainSecPromoteSuccess::create(engine::Integer::create(kGeneral), -100));
    ASSERT_NE(promote, nullptr);
    auto* frame = dynamic_cast<engine::Sprite*>(engine::findByName(promote, "frame"));
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->getFrameName(), "wu_pin_bian_kuang_3.png");

    // Gains of 0 show equal values and "+0".
    auto* rarity = CLayerTrainSecRarityUpSuccess::create(engine::String::create("110001,7,0,20"), -100);
    ASSERT_NE(rarity, nullptr);
    const CGeneral* row = GameData::GeneralData()->getElementByID(kGeneral);
    // Finds a label by row and name, since the rows share the names "before", "after" and "gain".
    auto text = [&](int r, const char* which) {
        engine::Node* rowNode = engine::findByName(rarity, "row" + std::to_string(r));
        return static_cast<engine::LabelTTF*>(engine::findByName(rowNode, which))->getString();
    };
    EXPECT_EQ(text(0, "before"), std::to_string(row->getAttacks() - 7));
    EXPECT_EQ(text(1, "before"), text(1, "after"));
    EXPECT_EQ(text(1, "gain"), formatText(tr("(防御+%d)"), {0}));
    // The number of stars is the rarity of the logged-in record, 4, and is not part of the
    // argument.
    EXPECT_EQ(engine::findByName(rarity, "stars")->getChildren().size(), 4u);
}

}  // namespace
}  // namespace gendevtest
