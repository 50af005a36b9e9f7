/*
 * Turns the recruiting calls, which answer through callbacks, into steps a test can run in order.
 * SetUp makes wall_ the client's clock, and advance moves it together with the server's fixedNow,
 * so time-based rules agree on both sides. loginWith comes before any draw or fetch, because it
 * logs in and waits for the quest state; the draw helpers then pump until their callback has
 * filled a result.
 */
#include "RecruitFixture.h"

#include "model/DB_User.h"
#include "support/PumpUntil.h"

namespace recruittest {

void RecruitTest::SetUp() {
    DetailTest::SetUp();
    engine::platform::setWallClock([this] { return wall_; });
}

void RecruitTest::loginWith(int vip, long long money, long long gems, const std::map<std::string, std::string>& profile,
                            const std::string& inventory) {
    using devserver::LoginField;
    // Written ahead of the login, so the login and the state request below both run against these
    // keys.
    setServerProfile(profile);
    login(gendevtest::generalRecord(1, 0, "0,0,0,0,0,0", 1), inventory.empty() ? "110001,1,0" : inventory, money, 12,
          {{LoginField::VipLevel, std::to_string(vip)}, {LoginField::Gems, std::to_string(gems)}});
    // The recruiting pictures (after the scene switch, which keeps only its own atlas sets).
    if (testPictures_) {
        engine::FileUtils::getInstance()->addSearchPath(std::string(HOLLIN_TEST_DATA_DIR) + "/recruiting/");
        engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("recruiting.plist");
    }
    // The state, as the game start asks for it once the profile is in.
    bool done = false;
    QuestManager::Self()->requestQuestData([&] { done = true; });
    ASSERT_TRUE(testsupport::pumpUntil([&] { return done; }));
}

void RecruitTest::advance(long seconds) {
    wall_ += static_cast<double>(seconds);
    server_.withState([&](devserver::GameState& s) { s.fixedNow += seconds; });
}

RecruitTest::Drawn RecruitTest::drawOnce(QuestType type) {
    Drawn out;
    // The callback writes into the local out, so the pump has to come before the return. After a
    // timeout called stays false, which tells no answer from an answer without an error.
    QuestManager::Self()->quest(type, [&](QuestError e, const QuestInfo* info, std::vector<_ItemInfo> items) {
        out = Drawn{true, e, info, std::move(items)};
    });
    EXPECT_TRUE(testsupport::pumpUntil([&] { return out.called; }));
    return out;
}

RecruitTest::Drawn RecruitTest::drawTen(QuestType type, const std::string& money) {
    Drawn out;
    QuestManager::Self()->quest10(type, money, [&](QuestError e, const QuestInfo* info, std::vector<_ItemInfo> items) {
        out = Drawn{true, e, info, std::move(items)};
    });
    EXPECT_TRUE(testsupport::pumpUntil([&] { return out.called; }));
    return out;
}

void RecruitTest::fetchState() {
    // One second past the freshness span, so the state already held counts as stale.
    advance(QuestManager::kFreshSeconds + 1);
    bool done = false;
    QuestManager::Self()->requestQuestData([&] { done = true; });
    ASSERT_TRUE(testsupport::pumpUntil([&] { return done; }));
}

std::string RecruitTest::lastParam(const std::string& path, const std::string& key) {
    auto requests = server_.requestsTo(path);
    // The two markers tell a path without requests from a latest request that lacks the key.
    if (requests.empty()) return "<none>";
    auto it = requests.back().params.find(key);
    return it == requests.back().params.end() ? "<absent>" : it->second;
}

}  // namespace recruittest
