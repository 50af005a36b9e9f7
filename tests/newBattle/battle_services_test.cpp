// The battle services the shell relies on before the battle screen exists:
// the singletons the full reset recreates, the battle layer outside any
// window, and the battle figure's random attack.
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

class BattleServicesTest : public sktest::SkeletonTest {
protected:
    void SetUp() override {
        SkeletonTest::SetUp();
        engine::FileUtils::getInstance()->addSearchPath("Data/");  // the unit and animation tables
    }
    static void useTestSkeleton() {
        BattleSKPlayerSprite::skeletonFiles() = [](int, std::string& d, std::string& a) {
            d = sktest::kTestSkeleton;
            a = sktest::kTestAtlas;
            return true;
        };
    }
};

TEST_F(BattleServicesTest, ResetModelsAreRecreatedEmpty) {
    // The tutorial script starts again at its first line after a reset.
    hollin::SingletonRegistry::reset({hollin::ResetOrder::CBattleTutorial});
    CBattleTutorial* script = CBattleTutorial::Self();
    ASSERT_GE(script->getLineCount(), 2u);
    const std::string first = script->getBattleLog();
    const std::string second = script->getBattleLog();
    EXPECT_FALSE(first.empty());
    EXPECT_NE(first, second);
    hollin::SingletonRegistry::reset({hollin::ResetOrder::CBattleTutorial});
    hollin::SingletonRegistry::reset(
        {hollin::ResetOrder::CBattleTutorial});  // resetting a model that is not there is harmless
    EXPECT_EQ(CBattleTutorial::Self()->getBattleLog(), first);

    // The strategy manager holds nothing yet: a reset gives a fresh one, and
    // the registry no longer lists the old one.
    auto alive = [] {
        auto names = hollin::SingletonRegistry::existing();
        return std::find(names.begin(), names.end(), "StrategyManager") != names.end();
    };
    StrategyManager::Self();
    EXPECT_TRUE(alive());
    hollin::SingletonRegistry::reset({hollin::ResetOrder::StrategyManager});
    hollin::SingletonRegistry::reset({hollin::ResetOrder::StrategyManager});
    EXPECT_FALSE(alive());
    EXPECT_NE(StrategyManager::Self(), nullptr);
}

TEST_F(BattleServicesTest, TheBattleLayerIsOneLayerOutsideAnyWindow) {
    auto* layer = NewBattleLayer::getInstance();
    EXPECT_EQ(NewBattleLayer::getInstance(), layer);
    EXPECT_EQ(layer->getBattleMode(), 0);
    runScene()->addChild(layer);
    hollin::SingletonRegistry::reset({hollin::ResetOrder::NewBattleLayer});  // leaves the scene too
    EXPECT_NE(NewBattleLayer::getInstance(), nullptr);
}

TEST_F(BattleServicesTest, FigureOutsideTheBattleFacesAsDrawn) {
    RefPtr<BattleSKPlayerSprite> figure(BattleSKPlayerSprite::create(110001, BattleUnitLocation_OutsideBattle));
    ASSERT_NE(figure, nullptr);
    EXPECT_EQ(figure->getUnitId(), 110001);
    EXPECT_EQ(figure->getID(), 110001);
    EXPECT_EQ(figure->getLocation(), BattleUnitLocation_OutsideBattle);
    // General 110001 has animation 101, whose row names "wujiang_01".
    EXPECT_EQ(figure->getDataPath(), "Skeleton/wujiang_01.json");
    EXPECT_EQ(figure->getDirection(), SKDirection_Mirrored) << "outside the battle a figure faces left";
    figure->changeDirection(SKDirection_AsDrawn);
    EXPECT_GT(figure->getCamera()->getEye().z, 0.f);
}

TEST_F(BattleServicesTest, AFigureWithoutASkeletonIsNotBuilt) {
    BattleSKPlayerSprite::skeletonFiles() = [](int, std::string&, std::string&) { return false; };
    EXPECT_EQ(BattleSKPlayerSprite::create(0, BattleUnitLocation(1)), nullptr);
    BattleSKPlayerSprite::skeletonFiles() = [](int, std::string& d, std::string& a) {
        d = sktest::kBrokenSkeleton;
        a = sktest::kTestAtlas;
        return true;
    };
    EXPECT_EQ(BattleSKPlayerSprite::create(120001, BattleUnitLocation(1)), nullptr);
}

TEST_F(BattleServicesTest, RandomActionEndsWhenTheSkeletonHasNoAttack) {
    // The common skeleton has none of the attack animations.
    BattleSKPlayerSprite::skeletonFiles() = [](int, std::string& d, std::string& a) {
        d = COMMON_SKELETON_FILE;
        a = COMMON_SKELETON_ATLAS;
        return true;
    };
    RefPtr<BattleSKPlayerSprite> figure(BattleSKPlayerSprite::create(110001, BattleUnitLocation(1)));
    ASSERT_NE(figure, nullptr);
    EXPECT_FALSE(figure->doRandomAction());
    EXPECT_EQ(figure->getCurrentState(), 0);
    EXPECT_EQ(figure->getAnimation()->getCurrent(1), nullptr);
}

TEST_F(BattleServicesTest, RandomActionPlaysOnlyAttacksTheSkeletonHas) {
    useTestSkeleton();  // has "gongji_2" and "gongji_5"
    std::set<int> states;
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        engine::platform::seedRandom(seed);
        RefPtr<BattleSKPlayerSprite> figure(BattleSKPlayerSprite::create(1000001, BattleUnitLocation(3)));
        ASSERT_NE(figure, nullptr);
        ASSERT_TRUE(figure->doRandomAction());
        const int state = figure->getCurrentState();
        states.insert(state);
        auto* entry = figure->getAnimation()->getCurrent(1);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->getAnimationName(), BattleSKPlayerSprite::animationNameForState(state));
        EXPECT_FALSE(entry->getLoop());
    }
    EXPECT_EQ(states, (std::set<int>{10002, 10005}));
}

}  // namespace
