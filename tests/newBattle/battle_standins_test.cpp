// The battle services the shell relies on before the battle itself exists:
// resuming an unfinished battle, starting a campaign battle, the singletons
// the full reset recreates, and the battle figure's random attack.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "base/Singleton.h"
#include "newBattle/BattleSKPlayerSprite.h"
#include "newBattle/CBattleTutorial.h"
#include "newBattle/NewBattleData.h"
#include "newBattle/NewBattleLayer.h"
#include "newBattle/StrategyManager.h"
#include "shell/SkeletonTestSupport.h"

namespace {

using engine::RefPtr;

// A "User/GetBattle" reply of `count` fields with the battle id in field 1.
std::string reply(int count, const std::string& battleId) {
    // Field 0 is "1", field 1 the battle id, and each later field its own index: three fields with
    // id 301 give "1#301#2". An empty id still takes up its field, as in "1##2".
    std::string text = "1";
    for (int i = 1; i < count; ++i) text += "#" + (i == 1 ? battleId : std::to_string(i));
    return text;
}

// Both singletons and the skeleton resolver outlive a single test, so they are cleared before and
// after each one. A test therefore starts without a battle lookup, a request sender or a recorded
// reply from the one before.
class BattleStandInTest : public sktest::SkeletonTest {
protected:
    void SetUp() override {
        SkeletonTest::SetUp();
        NewBattleData::destroyInstance();
        NewBattleLayer::destroyInstance();
        // An empty resolver brings back the default, under which figures are built from the common
        // skeleton.
        BattleSKPlayerSprite::setSkeletonResolver({});
    }
    void TearDown() override {
        NewBattleData::destroyInstance();
        NewBattleLayer::destroyInstance();
        BattleSKPlayerSprite::setSkeletonResolver({});
        SkeletonTest::TearDown();
    }
    // Asks for the instance on every call, so no pointer is kept across a destroyInstance.
    static NewBattleData* data() { return NewBattleData::getInstance(); }
    static void useTestSkeleton() {
        BattleSKPlayerSprite::setSkeletonResolver([](int, std::string& d, std::string& a) {
            d = sktest::kTestSkeleton;
            a = sktest::kTestAtlas;
            return true;
        });
    }
};

// One row of the table: the label is printed on failure, the text is the raw reply, and the flag
// tells whether the battle should be taken up again.
struct ExistBattleCase {
    const char* label;
    std::string text;
    bool resumes;
};

class ParseExistBattleTest : public BattleStandInTest, public ::testing::WithParamInterface<ExistBattleCase> {};

TEST_P(ParseExistBattleTest, ResumesOnlyAFullReplyOfAKnownBattle) {
    const auto& c = GetParam();
    // Only these two ids count as known, so 999 is refused even in a reply of full length.
    data()->setBattleLookup([](int id) { return id == 301 || id == 302; });
    EXPECT_EQ(data()->parseExistBattle(c.text), c.resumes) << c.label;
    // The reply is recorded whether it is accepted or refused.
    EXPECT_EQ(data()->getExistBattleTexts(), std::vector<std::string>{c.text});
    EXPECT_EQ(NewBattleLayer::getInstance()->getResumeSignals(), c.resumes ? 1 : 0);
    // A refused reply leaves no trace of its id: the battle id stays 0 and the layer gets no
    // signal.
    EXPECT_EQ(data()->getResumedBattleId(), c.resumes ? 301 : 0);
}

// The rows at 28 and 29 fields mark the limit, and 40 shows that extra fields do no harm. The
// twelve-digit id does not fit a 32-bit int. Test names are built from the index, giving "Case0"
// and so on, since GoogleTest does not accept the spaces and commas of the labels.
INSTANTIATE_TEST_SUITE_P(
    Table, ParseExistBattleTest,
    ::testing::Values(ExistBattleCase{"29 fields, known", reply(29, "301"), true},
                      ExistBattleCase{"more fields, known", reply(40, "301"), true},
                      ExistBattleCase{"28 fields, known", reply(28, "301"), false},
                      ExistBattleCase{"29 fields, unknown", reply(29, "999"), false},
                      ExistBattleCase{"id not a number", reply(29, "30x"), false},
                      ExistBattleCase{"id empty", reply(29, ""), false},
                      ExistBattleCase{"id negative", reply(29, "-301"), false},
                      ExistBattleCase{"id too long", reply(29, "301301301301"), false},
                      ExistBattleCase{"nothing unfinished", "0#0", false},
                      ExistBattleCase{"empty", "", false}),
    [](const ::testing::TestParamInfo<ExistBattleCase>& info) { return "Case" + std::to_string(info.index); });

// No lookup is set here, so even a full reply with an id accepted elsewhere is refused.
TEST_F(BattleStandInTest, WithoutABattleTableNoBattleIsKnown) {
    EXPECT_FALSE(data()->parseExistBattle(reply(29, "301")));
    EXPECT_EQ(NewBattleLayer::getInstance()->getResumeSignals(), 0);
}

TEST_F(BattleStandInTest, TheTutorialStageSendsNoRequestOtherStagesDo) {
    std::vector<NewBattleData::OutgoingRequest> sent;
    // The sender writes into a local vector by reference, so the model must send nothing once the
    // test body has ended.
    data()->setRequestSender([&sent](const NewBattleData::OutgoingRequest& r) { sent.push_back(r); });

    data()->requestBattleStart(10000);
    EXPECT_TRUE(sent.empty());
    // Stage 10000 is answered inside the model: the counter rises and nothing goes out.
    EXPECT_EQ(data()->getTutorialBattleAnswers(), 1);

    data()->requestBattleStart(10103);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].path, "user/creatbattle_pve1");
    EXPECT_EQ(sent[0].params, (std::map<std::string, std::string>{{"id", "10103"}}));
    EXPECT_TRUE(sent[0].busy);
    // The model keeps its own record of what it sent, next to handing it to the sender.
    EXPECT_EQ(data()->getSentRequests().size(), 1u);
    // Still 1, because an ordinary stage must not count as a tutorial answer.
    EXPECT_EQ(data()->getTutorialBattleAnswers(), 1);
}

TEST_F(BattleStandInTest, SpStaysWithinItsRange) {
    // Pairs of the value given and the value kept: -5 rises to 0, 130 falls to 100, and both
    // limits stay as they are.
    const std::vector<std::pair<int, int>> cases{{-5, 0}, {0, 0}, {55, 55}, {100, 100}, {130, 100}};
    for (const auto& [given, kept] : cases) {
        data()->setCurrentSP(given);
        EXPECT_EQ(data()->getCurrentSP(), kept) << given;
    }
}

TEST_F(BattleStandInTest, ResetModelsAreRecreatedEmpty) {
    // Looks the name up in the registry, which shows whether a model exists without creating it,
    // as Self would.
    auto alive = [](const char* name) {
        auto names = hollin::SingletonRegistry::existing();
        return std::find(names.begin(), names.end(), name) != names.end();
    };
    // Runs one model through creation, reset, creation again and a double reset. The name must be
    // the one the registry lists for that model.
    auto check = [&](const char* name, auto self, auto reset) {
        auto* first = self();
        EXPECT_EQ(self(), first);
        EXPECT_TRUE(alive(name));
        reset();
        EXPECT_FALSE(alive(name)) << name;
        // Compared with null and not with the first pointer, since a new object may be placed at
        // the old address.
        EXPECT_NE(self(), nullptr);
        EXPECT_TRUE(alive(name));
        reset();
        reset();  // resetting a model that is not there is harmless
        EXPECT_FALSE(alive(name));
    };
    check("CBattleTutorial", &CBattleTutorial::Self, &CBattleTutorial::reset);
    check("StrategyManager", &StrategyManager::Self, &StrategyManager::reset);
}

TEST_F(BattleStandInTest, TheBattleLayerIsOneLayerOutsideAnyWindow) {
    auto* layer = NewBattleLayer::getInstance();
    EXPECT_EQ(NewBattleLayer::getInstance(), layer);
    EXPECT_EQ(layer->getBattleMode(), 0);
    // The layer is put into a scene so that it has a parent when it is destroyed. The local
    // pointer must not be used after that.
    runScene()->addChild(layer);
    NewBattleLayer::destroyInstance();  // leaves the scene too
    EXPECT_NE(NewBattleLayer::getInstance(), nullptr);
}

TEST_F(BattleStandInTest, FigureOutsideTheBattleFacesAsDrawn) {
    RefPtr<BattleSKPlayerSprite> figure(BattleSKPlayerSprite::create(110001, BattleUnitLocation_OutsideBattle));
    ASSERT_NE(figure, nullptr);
    EXPECT_EQ(figure->getUnitId(), 110001);
    EXPECT_EQ(figure->getID(), 110001);
    EXPECT_EQ(figure->getLocation(), BattleUnitLocation_OutsideBattle);
    // With no resolver set, the path is that of the common skeleton whatever the unit id.
    EXPECT_EQ(figure->getDataPath(), COMMON_SKELETON_FILE);
    figure->changeDirection(SKDirection_AsDrawn);
    EXPECT_GT(figure->getCamera()->getEye().z, 0.f);
}

TEST_F(BattleStandInTest, AFigureWithoutASkeletonIsNotBuilt) {
    // Creation can fail at two points, and both give null: first the resolver finds no files, then
    // it names files whose skeleton cannot be used.
    BattleSKPlayerSprite::setSkeletonResolver([](int, std::string&, std::string&) { return false; });
    EXPECT_EQ(BattleSKPlayerSprite::create(0, BattleUnitLocation(1)), nullptr);
    BattleSKPlayerSprite::setSkeletonResolver([](int, std::string& d, std::string& a) {
        d = sktest::kBrokenSkeleton;
        a = sktest::kTestAtlas;
        return true;
    });
    EXPECT_EQ(BattleSKPlayerSprite::create(120001, BattleUnitLocation(1)), nullptr);
}

TEST_F(BattleStandInTest, RandomActionEndsWhenTheSkeletonHasNoAttack) {
    // The common skeleton has none of the attack animations.
    RefPtr<BattleSKPlayerSprite> figure(BattleSKPlayerSprite::create(110001, BattleUnitLocation(1)));
    ASSERT_NE(figure, nullptr);
    // With nothing to play, the call reports false, the state stays 0 and track 1 stays empty.
    EXPECT_FALSE(figure->doRandomAction());
    EXPECT_EQ(figure->getCurrentState(), 0);
    EXPECT_EQ(figure->getAnimation()->getCurrent(1), nullptr);
}

TEST_F(BattleStandInTest, RandomActionPlaysOnlyAttacksTheSkeletonHas) {
    useTestSkeleton();  // has "gongji_2" and "gongji_5"
    std::set<int> states;
    // Fixed seeds make the run repeatable, and forty of them give both attacks the chance to come
    // up. Each seed gets a new figure, so no state carries over.
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        engine::platform::seedRandom(seed);
        RefPtr<BattleSKPlayerSprite> figure(BattleSKPlayerSprite::create(1000001, BattleUnitLocation(3)));
        ASSERT_NE(figure, nullptr);
        ASSERT_TRUE(figure->doRandomAction());
        const int state = figure->getCurrentState();
        states.insert(state);
        auto* entry = figure->getAnimation()->getCurrent(1);
        ASSERT_NE(entry, nullptr);
        // The state and the animation on track 1 must name the same attack, played once and not
        // looped.
        EXPECT_EQ(entry->getAnimationName(), BattleSKPlayerSprite::animationNameForState(state));
        EXPECT_FALSE(entry->getLoop());
    }
    // Equality of the sets proves two things: both attacks were drawn at least once, and no attack
    // missing from the skeleton was chosen.
    EXPECT_EQ(states, (std::set<int>{10002, 10005}));
}

}  // namespace
