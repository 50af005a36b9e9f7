// The campaign end to end as hollin-desktop plays assets/scenarios/
// campaign.input against the local game server with the campaign scenario:
// the login, the map list as the hub opens it, a medal stage swept once and
// ten times, the next stage fought with legion 2 and, back on the stage list,
// its clear and the unlock of the map's last stage, which is fought too; its
// clear brings the map list back with map 3 opening. What the client booked
// the server booked, and the next login gives it back.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "WholeRunSetup.h"
#include "app/AppDelegate.h"
#include "app/ScriptWindows.h"
#include "base/Singleton.h"
#include "campaign/BattleMapSelectView.h"
#include "model/Backpack.h"
#include "model/CFormationConfig.h"
#include "model/DB_User.h"
#include "model/NewWeb.h"
#include "model/PVEManager.h"
#include "shell/WindowManager.h"
#include "support/EngineFixture.h"
#include "support/GameReset.h"
#include "support/PumpUntil.h"
#include "support/ServerAccount.h"

namespace {

// The item stage 10203's sweeps may bring.
constexpr int kPiece = 130002;

struct Picture {
    long long money = 0, exp = 0;
    int level = 0, energy = 0, pieces = 0, legion = 0;
    std::vector<int> cleared;
    bool operator==(const Picture& o) const {
        return money == o.money && exp == o.exp && level == o.level && energy == o.energy && pieces == o.pieces &&
               legion == o.legion && cleared == o.cleared;
    }
};

void PrintTo(const Picture& p, std::ostream* out) {
    *out << "money " << p.money << " exp " << p.exp << " level " << p.level << " energy " << p.energy << " pieces "
         << p.pieces << " legion " << p.legion << " cleared " << ::testing::PrintToString(p.cleared);
}

Picture clientPicture() {
    Picture p;
    DB_User* user = DB_User::GetData();
    p.money = user->getMoney();
    p.exp = user->getExp();
    p.level = user->getLevel();
    p.energy = user->getEnergy();
    p.pieces = Backpack::pSelf()->getItemCount(kPiece);
    p.legion = CFormationConfig::Self()->getFocusFormationIndex();
    p.cleared = PVEManager::Self()->getClearedBattles();
    std::sort(p.cleared.begin(), p.cleared.end());
    return p;
}

class CampaignRunTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        testsupport::resetGame();
    }
    std::vector<std::string> sent(const std::string& path, const std::string& key) {
        std::vector<std::string> out;
        for (const auto& request : setup_.server->requestsTo(path)) {
            auto it = request.params.find(key);
            out.push_back(it == request.params.end() ? "(none)" : it->second);
        }
        return out;
    }
    std::string serverProfile(const std::string& key) {
        std::string out;
        setup_.server->withState([&](devserver::GameState& s) {
            for (auto& [id, account] : s.accounts) out = account.profile[key];
        });
        return out;
    }
    shelltest::WholeRunSetup setup_;
};

TEST_F(CampaignRunTest, TheScriptedCampaignIsBookedOnBothSidesAndTheNextLoginAgrees) {
    ASSERT_TRUE(shelltest::prepareWholeRun("campaign.json", "campaign.input", writableDir_, false, setup_));
    engine::LogCapture log;
    rendererInit(1136, 640);
    host::InputScriptPlayer input(std::move(setup_.commands), hollin::openScriptWindow);
    input.start();
    const float frame = 1.f / 30.f;
    ASSERT_TRUE(testsupport::pumpUntil(
        [&] {
            EXPECT_TRUE(testsupport::tickAndAnswer(frame));
            return input.finished() && NewWeb::getInstance()->pendingCount() == 0;
        },
        600.0, 0.f))
        << log.joined();
    ASSERT_FALSE(input.failed()) << log.joined();

    // The script's road, as the server saw it.
    EXPECT_EQ(sent("User/MopUp", "id"), (std::vector<std::string>{"10203", "10203"}));
    EXPECT_EQ(sent("User/MopUp", "count"), (std::vector<std::string>{"1", "10"}));
    EXPECT_EQ(sent("User/ChangeBattleArray", "id"), (std::vector<std::string>{"2", "2"}));
    EXPECT_EQ(sent("user/creatbattle_pve1", "id"), (std::vector<std::string>{"10204", "10205"}));
    EXPECT_EQ(setup_.server->requestsTo("user/endbattle").size(), 2u);
    EXPECT_EQ(serverProfile("focusLegion"), "2");

    // Back on the map list, map 3 open.
    auto& stack = WindowManager::Self()->getWindowStack(GAME_SCENE_MAIN);
    ASSERT_FALSE(stack.empty());
    EXPECT_NE(dynamic_cast<BattleMapSelectView*>(stack.back()->getWindow()), nullptr);
    EXPECT_TRUE(PVEManager::Self()->isBattleMapOpen(3));
    EXPECT_EQ(PVEManager::Self()->getNewBattleMap(), 0) << "its unlock was shown";
    // The stage list showed the first battle's clear and the unlock it
    // brought; the map's last stage, whose clear sent the list back to the
    // map list, shows its clear at once when the list is opened again.
    const BattleEnabledInfo* fourth = PVEManager::Self()->getBattleEnabledInfo(10204);
    const BattleEnabledInfo* last = PVEManager::Self()->getBattleEnabledInfo(10205);
    ASSERT_TRUE(fourth && last);
    EXPECT_TRUE(fourth->clear && !fourth->clearToShow);
    EXPECT_TRUE(last->clear && !last->isNew);

    std::vector<std::string> missing;
    for (const std::string& line : log.lines())
        for (const char* mark : {"cannot read", "not found", "cannot load", "no frame", "cannot be built", "bug:"})
            if (line.find(mark) != std::string::npos) {
                missing.push_back(line);
                break;
            }
    EXPECT_TRUE(missing.empty()) << ::testing::PrintToString(missing);

    // Both sides agree, and the next login gives back what the client booked.
    const Picture booked = clientPicture();
    EXPECT_EQ(std::to_string(booked.money), serverProfile("money"));
    EXPECT_EQ(std::to_string(booked.exp), serverProfile("exp"));
    EXPECT_EQ(std::to_string(booked.energy), serverProfile("energy"));
    EXPECT_GT(booked.pieces, 0) << "the seeded sweeps brought the stage's piece";
    hollin::SingletonRegistry::resetForNewGame();
    DB_User::GetData()->setUserMoney(-1);
    ASSERT_TRUE(testsupport::logIn());
    EXPECT_EQ(clientPicture(), booked);

    host::stopTransfers();
    setup_.server->stop();
}

}  // namespace
