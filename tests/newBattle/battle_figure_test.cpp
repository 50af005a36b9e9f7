// The battle figures on their own: which animation each state plays and when
// a state is restarted, the walk and its arrival, and what each action
// reports to the battle layer, with the skeleton's animations present and
// with a skeleton that lacks them (the report then comes at once, so a round
// never waits for an animation that cannot play).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine.h"
#include "newBattle/BattleSKPlayerSprite.h"
#include "newBattle/NewBattleData.h"
#include "newBattle/NewBattleLayer.h"
#include "shell/SkeletonTestSupport.h"

namespace {

using engine::RefPtr;

// A report of a figure as the battle layer receives it.
struct Report {
    int signal;
    int key;
    BattleSKPlayerSprite* figure;
};

class BattleFigureTest : public sktest::SkeletonTest {
protected:
    void SetUp() override {
        SkeletonTest::SetUp();
        engine::FileUtils::getInstance()->addSearchPath("Data/");  // the unit and animation tables
        NewBattleLayer::signalSink() = [this](int signal, const std::vector<engine::Ref*>& arguments) {
            Report report{signal, -1, nullptr};
            for (engine::Ref* argument : arguments) {
                if (auto* number = dynamic_cast<engine::Integer*>(argument)) report.key = number->getValue();
                if (auto* figure = dynamic_cast<BattleSKPlayerSprite*>(argument)) report.figure = figure;
            }
            reports.push_back(report);
        };
        scene = runScene();
        scene->addChild(NewBattleLayer::getInstance());  // its clock carries the reports
    }
    // A general whose skeleton has every state's animation (wujiang_01:
    // attack 0.9 s, death 0.8 s, vanish 0.5 s; it walks 960 px in 1 s).
    BattleSKPlayerSprite* fullFigure(BattleUnitLocation location = BattleUnitLocation_Player) {
        BattleSKPlayerSprite* figure = BattleSKPlayerSprite::create(110001, location);
        if (figure) scene->addChild(figure);
        return figure;
    }
    // A figure whose skeleton (a reward cup's) has none of the battle's animations.
    BattleSKPlayerSprite* bareFigure() {
        BattleSKPlayerSprite::skeletonFiles() = [](int, std::string& d, std::string& a) {
            d = "Skeleton/jiang_bei_en.json";
            a = "SkeletonAtlas/SKAnimationAtlas_en/skeleton.atlas";
            return true;
        };
        BattleSKPlayerSprite* figure = BattleSKPlayerSprite::create(110001, BattleUnitLocation_Player);
        BattleSKPlayerSprite::skeletonFiles().restore();
        if (figure) scene->addChild(figure);
        return figure;
    }
    std::vector<int> signals() const {
        std::vector<int> out;
        for (const Report& r : reports) out.push_back(r.signal);
        return out;
    }
    engine::Scene* scene = nullptr;
    std::vector<Report> reports;
};

TEST(BattleFigureStates, EachStatePlaysItsAnimation) {
    const std::vector<std::pair<int, std::string>> cases{
        {0, "none"},    {1, "daiji"},        {2, "yidong"},        {3, "shouji_1"}, {4, "siwang"},
        {5, "xiaoshi"}, {10001, "gongji_1"}, {10012, "gongji_12"}, {6, ""},         {10000, ""}};
    for (const auto& [state, name] : cases) EXPECT_EQ(NewSKPlayerSprite::getAnimationNameByState(state), name) << state;
}

TEST_F(BattleFigureTest, ALoopingStateIsNotRestartedAndAnAttackAlwaysIs) {
    RefPtr<BattleSKPlayerSprite> figure(fullFigure());
    ASSERT_NE(figure, nullptr);
    EXPECT_EQ(figure->getCurrentState(), NSK_S_Idle);
    pump(12, 0.05f);
    const float idleTime = figure->getAnimation()->getCurrent(1)->getTime();
    ASSERT_GT(idleTime, 0.5f);
    EXPECT_TRUE(figure->setState(NSK_S_Idle, false));
    EXPECT_FLOAT_EQ(figure->getAnimation()->getCurrent(1)->getTime(), idleTime) << "idle goes on";

    ASSERT_TRUE(figure->setState(10001, false));
    pump(4, 0.05f);
    EXPECT_GT(figure->getAnimation()->getCurrent(1)->getTime(), 0.1f);
    ASSERT_TRUE(figure->setState(10001, false));
    EXPECT_FLOAT_EQ(figure->getAnimation()->getCurrent(1)->getTime(), 0.f) << "the attack starts again";
    EXPECT_FALSE(figure->getAnimation()->getCurrent(1)->getLoop());

    EXPECT_FALSE(figure->setState(10002, false)) << "no gongji_2 in this skeleton";
    EXPECT_EQ(figure->getCurrentState(), 10001) << "the previous pose stays";
    pump(30, 0.05f);
    EXPECT_EQ(figure->getCurrentState(), NSK_S_Idle) << "a finished attack falls back to idle";
}

TEST_F(BattleFigureTest, AWalkReportsItsArrivalAndATinyOneReportsAtOnce) {
    RefPtr<BattleSKPlayerSprite> figure(fullFigure());
    ASSERT_NE(figure, nullptr);
    figure->setPosition(engine::Vec2(100.f, 280.f));
    figure->moveToPosition(4, engine::Vec2(100.5f, 300.f), 0, false);
    EXPECT_EQ(figure->getCurrentState(), NSK_S_Idle) << "no walk for half a pixel";
    EXPECT_EQ(figure->getDirection(), SKDirection_AsDrawn);
    pump(2, 0.01f);
    ASSERT_EQ(signals(), std::vector<int>{BS_IN_POSITION});
    EXPECT_EQ(reports[0].key, 4);
    EXPECT_EQ(reports[0].figure, figure.get());
    reports.clear();

    // 480 px to the left: half the figure's time for 960 px, facing left.
    const float walk = 0.5f * figure->getMoveSpeed();
    ASSERT_GT(walk, 0.2f);
    figure->moveToPosition(7, engine::Vec2(-480.f, 0.f), 0, true);
    EXPECT_EQ(figure->getCurrentState(), NSK_S_Move);
    EXPECT_EQ(figure->getDirection(), SKDirection_Mirrored);
    pumpFor(walk - 0.05f, 0.01f);
    EXPECT_TRUE(reports.empty()) << "still walking";
    pumpFor(0.08f, 0.01f);
    ASSERT_EQ(signals(), std::vector<int>{BS_IN_POSITION});
    EXPECT_EQ(reports[0].key, 7);
    EXPECT_FLOAT_EQ(figure->getPositionX(), -380.f);
    EXPECT_EQ(figure->getCurrentState(), NSK_S_Idle);
}

TEST_F(BattleFigureTest, AnAttackReportsTheEndOfItsAnimationThenItsEndOnce) {
    RefPtr<BattleSKPlayerSprite> figure(fullFigure());
    ASSERT_NE(figure, nullptr);
    BattleUnitAttackInfo attack;
    attack.attackIndex = 3;
    attack.attackKind = 1;
    attack.unitId = 110001;
    attack.skillAnimationId = 1;  // one attack animation; its hit and number find no target
    figure->startAttack(3, attack);
    EXPECT_EQ(figure->getCurrentState(), 10001);
    pump(16, 0.05f);
    EXPECT_TRUE(reports.empty()) << "0.8 s of a 0.9 s attack";
    pump(6, 0.05f);
    ASSERT_EQ(signals(), (std::vector<int>{BS_ATTACK_MOVED, BS_ATTACK_DONE}));
    EXPECT_EQ(reports[1].key, 3);
    EXPECT_TRUE(figure->isAttackFinished());
    figure->finishAttack(3);
    pump(3, 0.05f);
    EXPECT_EQ(reports.size(), 2u) << "a second finish reports nothing";

    reports.clear();
    attack.attackKind = BattleUnitAttackInfo::kNoAttack;
    figure->startAttack(5, attack);
    pump(2, 0.01f);
    EXPECT_EQ(signals(), std::vector<int>{BS_ATTACK_DONE}) << "an attack without attacker ends at once";
}

// Each action once on a figure that has the animation and once on one that
// lacks it: the reports are the same, and without the animation they come
// within the next frames instead of at the animation's end.
struct ActionCase {
    const char* name;
    int type;
    int aiD;
    std::vector<int> reported;
    float animated;  // seconds until the last report with the animation
};

const ActionCase kActions[] = {
    {"attack", BAT_ATTACK, 10001, {BS_ATTACK_MOVED, BS_ATTACK_DONE}, 0.9f},
    {"death", BAT_DEAD, 0, {BS_UNIT_DEAD}, 0.8f},
    {"vanish", BAT_VANISH, 0, {BS_ATTACKER_GONE}, 0.5f},
    {"injure", BAT_INJURE, 0, {BS_INJURED}, 0.f},
    {"effect", BAT_EFFECT, 0, {BS_EFFECT_DONE}, 0.f},
};

TEST_F(BattleFigureTest, EveryReportedActionReportsWithOrWithoutItsAnimation) {
    for (const ActionCase& c : kActions) {
        for (bool bare : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (bare ? " without the animation" : " with the animation"));
            reports.clear();
            RefPtr<BattleSKPlayerSprite> figure(bare ? bareFigure() : fullFigure());
            ASSERT_NE(figure, nullptr);
            figure->addBuff(30001, 0);
            engine::LogCapture log;
            figure->action(9, c.type, c.aiD, 1, true);
            if (!bare && c.animated > 0.f) {
                pumpFor(c.animated - 0.1f, 0.05f);
                EXPECT_TRUE(reports.empty());
                pumpFor(0.2f, 0.05f);
            } else {
                pump(2, 0.01f);
            }
            EXPECT_EQ(signals(), c.reported);
            for (const Report& r : reports) {
                EXPECT_EQ(r.key, 9);
                EXPECT_EQ(r.figure, figure.get());
            }
            if (c.type == BAT_DEAD) {
                EXPECT_TRUE(figure->getIsDead());
                EXPECT_TRUE(figure->getBuffs().empty()) << "a death takes the buffs";
            }
            if (bare && c.animated > 0.f) {
                EXPECT_TRUE(log.contains("; the ")) << log.joined();
            }
            figure->removeFromParent();
        }
    }
}

TEST_F(BattleFigureTest, ADeathWithoutReportNeverMarksTheFigureDead) {
    RefPtr<BattleSKPlayerSprite> figure(fullFigure(BattleUnitLocation(1)));
    ASSERT_NE(figure, nullptr);
    figure->addBuff(30001, 0);
    figure->action(0, BAT_DEAD, 0, 1, false);
    EXPECT_EQ(figure->getCurrentState(), NSK_S_Dead);
    pumpFor(2.f, 0.05f);
    EXPECT_TRUE(reports.empty());
    EXPECT_FALSE(figure->getIsDead());
    EXPECT_EQ(figure->getBuffs().size(), 1u);
    EXPECT_EQ(figure->getCurrentState(), NSK_S_Dead) << "the dead stay dead";
}

TEST_F(BattleFigureTest, AVanishDuringAnAttackWaitsForTheNextAnimation) {
    RefPtr<BattleSKPlayerSprite> figure(fullFigure());
    ASSERT_NE(figure, nullptr);
    figure->action(0, BAT_ATTACK, 10001, 1, false);
    pumpFor(0.2f, 0.05f);
    figure->action(2, BAT_VANISH, 0, 1, true);
    pumpFor(0.6f, 0.05f);
    EXPECT_EQ(figure->getCurrentState(), 10001) << "the attack plays on";
    EXPECT_TRUE(reports.empty());
    pumpFor(1.5f, 0.05f);
    EXPECT_EQ(signals(), std::vector<int>{BS_ATTACKER_GONE});
    EXPECT_EQ(figure->getCurrentState(), NSK_S_Vanish);
    EXPECT_FALSE(figure->getAnimation()->isVisible());
}

TEST_F(BattleFigureTest, ARandomActionIsOneTheSkeletonHasOrNone) {
    RefPtr<BattleSKPlayerSprite> full(fullFigure(BattleUnitLocation_OutsideBattle));
    ASSERT_NE(full, nullptr);
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(full->doRandomAction());
        EXPECT_EQ(full->getCurrentState(), 10001) << "gongji_1 is its only attack";
    }
    RefPtr<BattleSKPlayerSprite> bare(bareFigure());
    ASSERT_NE(bare, nullptr);
    const int before = bare->getCurrentState();
    engine::LogCapture log;
    EXPECT_FALSE(bare->doRandomAction()) << "the draw ends without an attack animation";
    EXPECT_EQ(bare->getCurrentState(), before);
    EXPECT_TRUE(log.contains("has no attack animation"));
}

// An effect event whose name is blank is a fault of the skeleton file: it is
// reported and nothing is attached; a named one that no effect row knows
// attaches nothing either.
TEST_F(BattleFigureTest, AnEffectEventWithoutANameIsReported) {
    BattleSKPlayerSprite::skeletonFiles() = [](int, std::string& d, std::string& a) {
        d = "Skeleton/battle_events.json";
        a = sktest::kTestAtlas;
        return true;
    };
    RefPtr<BattleSKPlayerSprite> figure(BattleSKPlayerSprite::create(110001, BattleUnitLocation_Player));
    ASSERT_NE(figure, nullptr);
    scene->addChild(figure.get());
    engine::LogCapture log;
    figure->action(0, BAT_ATTACK, 10001, 1, false);
    pumpFor(0.3f, 0.05f);
    EXPECT_EQ(log.count("@@ ANIMD: Empty EVENT string in skeleton json."), 1u) << log.joined();
    EXPECT_TRUE(log.contains("Bug: Please report me - ID X8301"));
    EXPECT_FALSE(log.contains("No Bone in spine")) << "no effect row, nothing to place";
}

}  // namespace
