// The fixture of the recruiting tests: a logged-in account on the local game
// server (the detail fixture's set-up), a client and server clock that move
// together, and helpers to read the draw requests the server saw.
#pragma once

#include <string>
#include <vector>

#include "DetailFixture.h"
#include "model/QuestManager.h"

namespace recruittest {

constexpr long kStart = 1700000000;

class RecruitTest : public gendevtest::DetailTest {
protected:
    void SetUp() override;

    // Logs in with that VIP level, money and gems; `profile` sets server
    // profile keys first (pools, seed, draw state).
    void loginWith(int vip, long long money, long long gems, const std::map<std::string, std::string>& profile = {},
                   const std::string& inventory = "");
    // Moves the device clock and the server clock on together.
    void advance(long seconds);
    long now() const { return static_cast<long>(wall_); }

    // A draw through the model, pumped until its callback ran.
    struct Drawn {
        bool called = false;
        QuestError error = QuestError_None;
        const QuestInfo* info = nullptr;
        std::vector<_ItemInfo> items;
    };
    Drawn drawOnce(QuestType type);
    Drawn drawTen(QuestType type, const std::string& money);
    // Fetches the state (the next request always goes out).
    void fetchState();

    std::string lastParam(const std::string& path, const std::string& key);

    double wall_ = kStart;
};

}  // namespace recruittest
