// After each development step on a real account of the local game server,
// the next login gives back what the client booked: the step is taken, the
// client's picture of the player is noted, the client's models are reset
// (and its money and gems spoilt) so that no stale value can pass, and the
// next login's record is read back and compared with the note. Draws,
// summons, forging, skills, training and promotion each bring their own
// general and items.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "RecruitFixture.h"
#include "base/Singleton.h"
#include "generals/CLayerTrainSecPage.h"
#include "generals/SkillInformationPage.h"
#include "model/Backpack.h"
#include "model/CExchangeManager.h"
#include "model/DB_User.h"
#include "model/GeneralInfoManager.h"
#include "model/GeneralLevel.h"
#include "model/QuestManager.h"
#include "support/CaseNames.h"
#include "support/PumpUntil.h"
#include "support/ServerAccount.h"

namespace recruittest {
namespace {

using devserver::LoginField;

// What the client holds of the player: money, gems, the counts of the items
// a step touches, and every owned general's progress and display record.
struct Picture {
    long long money = 0, gems = 0;
    std::map<int, int> items;
    std::map<int, std::string> generals;
    bool operator==(const Picture& o) const {
        return money == o.money && gems == o.gems && items == o.items && generals == o.generals;
    }
};

std::ostream& operator<<(std::ostream& out, const Picture& p) {
    out << "money " << p.money << ", gems " << p.gems << ", items";
    for (const auto& [id, count] : p.items) out << " " << id << "x" << count;
    for (const auto& [id, text] : p.generals) out << "\n  general " << id << ": " << text;
    return out;
}

Picture picture(const std::vector<int>& items) {
    Picture p;
    DB_User* user = DB_User::GetData();
    p.money = user->getMoney();
    p.gems = user->getRMB();
    for (int id : items) p.items[id] = Backpack::pSelf()->getItemCount(id);
    GeneralLevel* progress = GeneralLevel::Self();
    for (const auto& [id, record] : GeneralInfoManager::Self()->getOwnedRecords()) {
        std::ostringstream text;
        text << "level " << progress->getGeneralLevel(id) << " rank " << progress->getGeneralOfficialPos(id) << " "
             << progress->getGeneralOfficialName(id) << " rarity " << progress->getGeneralRarity(id) << " fitted";
        for (int flag : progress->getEquipStatus(id)) text << flag;
        text << " sums " << progress->getEquipAttack(id) << "," << progress->getEquipDefense(id) << ","
             << progress->getEquipHP(id) << " skills";
        for (const _SkillLevelInfo& s : progress->getSkillInfo(id)) text << " " << s.level << "/" << s.exp;
        // The detail window reads the display record: it names the same rank.
        text << " | shown level " << record.level << " rank " << record.officialPos << " " << record.officialName;
        p.generals[id] = text.str();
    }
    return p;
}

class NextLoginTest;

struct Step {
    const char* name;
    // Logs the account in as the step needs it.
    std::function<void(NextLoginTest&)> prepare;
    // Takes the step; the request path and how many of it the step sends.
    std::function<void(NextLoginTest&)> take;
    const char* path;
    size_t requests;
    std::vector<int> items;
};

class NextLoginTest : public RecruitTest, public ::testing::WithParamInterface<Step> {
public:
    void serverHas(const std::map<std::string, std::string>& values) { setServerProfile(values); }
    void logIn(const std::string& generals, const std::string& inventory, long long money, int level = 12,
               const std::map<LoginField, std::string>& extra = {}) {
        login(generals, inventory, money, level, extra);
    }
    void fetchDrawState() {
        bool done = false;
        QuestManager::Self()->requestQuestData([&] { done = true; });
        ASSERT_TRUE(testsupport::pumpUntil([&] { return done; }));
    }
    void draw(bool ten) {
        bool called = false;
        auto done = [&](QuestError e, const QuestInfo*, std::vector<_ItemInfo>) {
            EXPECT_EQ(e, QuestError_None);
            called = true;
        };
        if (ten)
            QuestManager::Self()->quest10(QuestType_Money, "90000", done);
        else
            QuestManager::Self()->quest(QuestType_Money, done);
        ASSERT_TRUE(testsupport::pumpUntil([&] { return called; }));
    }
    // The skills tab of general 110001, the first skill's level-up window,
    // and one press on its book button.
    void feedBooks() {
        auto* w = dynamic_cast<CLayerTrainSecPage*>(openDetail(gendevtest::kGeneral));
        ASSERT_NE(w, nullptr);
        tapNode(w->getTab(TrainButtonTab_Skills)->getButton());
        auto* page = dynamic_cast<SkillInformationPage*>(w->getPageArea()->getChildren().front());
        ASSERT_NE(page, nullptr);
        tapNode(page->getCell(0)->getLevelUpButton());
        auto* view = dynamic_cast<SkillLevelUpView*>(topWindow());
        ASSERT_NE(view, nullptr);
        tapNode(view->getBookButton()->getTouchNode());
    }
    // The client forgets the player: its models are reset as the game's
    // reset does, and the money and gems the profile keeps through it are
    // spoilt, so that the next login must bring every value back.
    void forgetThePlayer() {
        hollin::SingletonRegistry::resetForNewGame();
        DB_User::GetData()->setUserMoney(-1);
        DB_User::GetData()->setUserRMB(-1);
    }
};

const std::string kOneGeneral = gendevtest::generalRecord(5, 0, "0,0,0,0,0,0", 2);

const Step kSteps[] = {
    {"Draw",
     [](NextLoginTest& t) {
         t.serverHas({{"explorePool1", "110002,1"}});
         t.logIn(kOneGeneral, "110001,1,0", 50000);
         t.fetchDrawState();
     },
     [](NextLoginTest& t) { t.draw(false); },
     "User/explore",
     1,
     {110002, 180002}},
    {"TenDraws",
     [](NextLoginTest& t) {
         t.serverHas({{"explorePool1", "110003,1#120001,1#170001,5"}});
         t.logIn(kOneGeneral, "110001,1,0", 200000);
         t.fetchDrawState();
     },
     [](NextLoginTest& t) { t.draw(true); },
     "User/explore10",
     1,
     {110003, 120001, 170001, 180003}},
    {"Summon",
     [](NextLoginTest& t) { t.logIn(kOneGeneral, "110001,1,0#180002,20,0", 50000); },
     [](NextLoginTest&) { CExchangeManager::Self()->requestExchange(5002, 1, false); },
     "User/Exchange",
     1,
     {110002, 180002}},
    {"Forge",
     [](NextLoginTest& t) {
         t.logIn(gendevtest::generalRecord(5, 5, "0,0,0,0,0,0", 2), "110001,1,0#130001,1,0#170001,4,0", 8000);
     },
     [](NextLoginTest&) { CExchangeManager::Self()->requestExchange(1002, 1, false); },
     "User/Exchange",
     1,
     {10, 130001, 130002, 170001}},
    {"SkillBeyondLevelFive",
     [](NextLoginTest& t) {
         t.logIn(gendevtest::generalRecord(5, 3, "0,0,0,0,0,0", 2), "110001,1,0#220001,9,0", 50000, 12,
                 {{LoginField::SkillRecords, "110001,5,0,0,0,0,0,0,0"}});
     },
     [](NextLoginTest& t) { t.feedBooks(); },
     "user/skilllevelup",
     1,
     {220001}},
    {"Training",
     [](NextLoginTest& t) { t.logIn(kOneGeneral, "110001,1,0", 50000); },
     [](NextLoginTest&) { GeneralInfoManager::Self()->sendTrain10(gendevtest::kGeneral); },
     "User/maxlvup",
     1,
     {}},
    {"TrainingOntoTheLevelCap",
     // Level 29 of the players' cap 30: the step shows no cost, and costs none.
     [](NextLoginTest& t) { t.logIn(gendevtest::generalRecord(29, 0, "0,0,0,0,0,0", 2), "110001,1,0", 50000, 30); },
     [](NextLoginTest&) { GeneralInfoManager::Self()->sendTrain(gendevtest::kGeneral); },
     "User/lvup",
     1,
     {}},
    {"Promotion",
     [](NextLoginTest& t) { t.logIn(gendevtest::generalRecord(5, 1, "1,1,1,1,1,1", 2), "110001,1,0", 50000); },
     [](NextLoginTest&) { GeneralInfoManager::Self()->sendOfficialUP(gendevtest::kGeneral); },
     "User/general_lvup",
     1,
     {}},
};

TEST_P(NextLoginTest, GivesBackWhatTheClientBooked) {
    const Step& step = GetParam();
    step.prepare(*this);
    ASSERT_FALSE(HasFatalFailure());
    const Picture before = picture(step.items);
    step.take(*this);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(waitForRequests(step.path, step.requests));
    pumpFor(3.f);  // the step's show ends
    const Picture booked = picture(step.items);
    EXPECT_FALSE(booked == before) << "the step booked nothing: " << booked;

    forgetThePlayer();
    ASSERT_TRUE(testsupport::logIn());
    EXPECT_EQ(picture(step.items), booked);
}

INSTANTIATE_TEST_SUITE_P(Steps, NextLoginTest, ::testing::ValuesIn(kSteps), testsupport::caseNames(&Step::name));

}  // namespace
}  // namespace recruittest
