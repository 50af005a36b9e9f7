// The battle screen playing recorded rounds: the tutorial battle's script
// (which never reaches a server) on the real battle scene, stepped frame by
// frame at the game's 1/30 s. The layer's signals, the figures' actions and
// the bars' refreshes go into one ordered log, and the tests check their
// order through a turn, a kill, a wave change and the victory; a turn whose
// attacker has no attack animation still ends; and a battle left in the
// middle of a turn leaves nothing behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "model/CFormationConfig.h"
#include "model/GeneralInfoManager.h"
#include "newBattle/BattleSKPlayerSprite.h"
#include "newBattle/CBattleTutorial.h"
#include "newBattle/CPoker.h"
#include "newBattle/CPokerManager.h"
#include "newBattle/NewBattleBuff.h"
#include "newBattle/NewSKEffectSprite.h"
#include "newBattle/NewBattleData.h"
#include "newBattle/NewBattleLayer.h"
#include "newBattle/NewBattleUI.h"
#include "newBattle/NewBattleUnitStateBar.h"
#include "shell/NewSKBaseSprite.h"
#include "shell/WindowManager.h"
#include "TutorialBattleFixture.h"
#include "support/EngineFixture.h"
#include "support/PumpUntil.h"
#include "support/ShellScene.h"

namespace {

using engine::RefPtr;


class BattlePlaybackTest : public battletest::TutorialBattleTest {
protected:
    void SetUp() override {
        TutorialBattleTest::SetUp();
        // Every signal joins the log that the figures and bars write, so
        // that one list holds the order of all of them.
        const auto production = NewBattleLayer::signalSink().function();
        NewBattleLayer::signalSink() = [production](int signal, const std::vector<engine::Ref*>& arguments) {
            std::string line = "SIGNAL " + std::to_string(signal);
            for (engine::Ref* argument : arguments)
                if (auto* number = dynamic_cast<engine::Integer*>(argument))
                    line += " " + std::to_string(number->getValue());
            engine::logLine(line);
            production(signal, arguments);
        };
        log_ = std::make_unique<engine::LogCapture>();
    }
    void TearDown() override {
        log_.reset();
        TutorialBattleTest::TearDown();
    }
    // Lines that name a frame, file or skeleton of the battle field's own
    // pieces (figures, bars, the round alert, the hand, the banner, the speed
    // lines and the numbers) that the battle lacks.
    std::vector<std::string> missing() const {
        std::vector<std::string> out;
        for (const std::string& line : log_->lines()) {
            bool lacks = false;
            for (const char* sign : {"missing", "cannot read", "cannot parse", "not found", "no such"})
                lacks = lacks || line.find(sign) != std::string::npos;
            if (!lacks) continue;
            for (const char* piece :
                 {"Skeleton", "hp_bar", "zhan_dou_", "troop_type", "_head.png", "di_ying", "su_du_xian", "cardBurst",
                  "cardThunder", "guangqiu", "zong_fen", "_buff_", "liug", "ccbi"})
                if (line.find(piece) != std::string::npos) {
                    out.push_back(line);
                    break;
                }
        }
        return out;
    }
    // The log lines that record signals, figures and bars (and those a test
    // adds to `alsoEvents_`), without the rest.
    std::vector<std::string> events() const {
        std::vector<std::string> out;
        for (const std::string& line : log_->lines()) {
            bool event = line.rfind("SIGNAL", 0) == 0 || line.rfind("@@ SPRIT: BAT_", 0) == 0 ||
                         line.rfind("=> HPCHG", 0) == 0 || line.rfind("@@ ANIM  ", 0) == 0 ||
                         line.rfind("@@ ANIMD", 0) == 0;
            for (const std::string& also : alsoEvents_) event = event || line.rfind(also, 0) == 0;
            if (event) out.push_back(line);
        }
        return out;
    }
    // The position of the first event at or after `from` that is `words`
    // or begins with them and a blank; -1 without.
    int find(const std::string& words, int from = 0) const {
        const std::vector<std::string> all = events();
        for (int i = std::max(from, 0); i < static_cast<int>(all.size()); ++i) {
            const std::string& e = all[static_cast<size_t>(i)];
            if (e.rfind(words, 0) == 0 && (e.size() == words.size() || e[words.size()] == ' ' ||
                                           e[words.size()] == '.' || e[words.size()] == '\n'))
                return i;
        }
        return -1;
    }

    std::unique_ptr<engine::LogCapture> log_;
    std::vector<std::string> alsoEvents_;
};

// The tutorial's turns: the cards each turn plays, as the script has them.
const std::vector<std::pair<int, int>> kTurn1{{120002, 5}, {120003, 6}, {120001, 7}, {120002, 8}, {120003, 9}};
const std::vector<std::pair<int, int>> kTurn2{{110001, 10}, {120001, 10}, {120001, 10}};
const std::vector<std::pair<int, int>> kTurn3{{120003, 10}, {120001, 11}, {120002, 12}, {120002, 13}, {120001, 1}};

TEST_F(BattlePlaybackTest, TheTutorialIsPlayedTurnByTurnThroughAKillAWaveChangeAndTheVictory) {
    startTutorial();
    EXPECT_EQ(layer()->getUnits().size(), 3u) << "the player and two enemies";
    EXPECT_EQ(layer()->getBattleUI()->getWaveText(), "1/2");

    // Turn 1: five troop attacks, the two enemies die, the next wave comes.
    select(kTurn1);
    EXPECT_EQ(missing(), std::vector<std::string>{}) << "the battle has every frame, file and skeleton";
    log_->clear();
    layer()->clickAttack();
    ASSERT_TRUE(stepUntil([] { return layer()->getBattleState() == LS_PLAYBACK; }));
    ASSERT_TRUE(stepUntil([] { return layer()->getBattleState() == LS_CHOOSE; }));
    const int handShown = find("SIGNAL 1");
    EXPECT_LT(find("SIGNAL 20 18"), handShown);
    EXPECT_LT(handShown, find("SIGNAL 2"));
    EXPECT_LT(find("SIGNAL 2"), find("SIGNAL 7 1"));
    for (int i = 1; i <= 5; ++i) {
        SCOPED_TRACE("attack " + std::to_string(i));
        const std::string n = " " + std::to_string(i);
        int at = find("SIGNAL 7" + n);
        ASSERT_GE(at, 0);
        for (const char* step :
             {"SIGNAL 8", "SIGNAL 5", "SIGNAL 21", "SIGNAL 11", "SIGNAL 99", "SIGNAL 6", "SIGNAL 16"}) {
            const int next = find(step + n, at);
            EXPECT_GT(next, at) << step;
            at = next;
        }
    }
    EXPECT_LT(find("SIGNAL 7 2"), find("SIGNAL 16 1")) << "troop attacks overlap";
    const int playersDone = find("SIGNAL 9");
    EXPECT_GT(playersDone, find("SIGNAL 16 5"));
    EXPECT_EQ(find("SIGNAL 9", playersDone + 1), -1) << "the side is done once";
    const int enemiesDone = find("SIGNAL 10", find("SIGNAL 3", playersDone));
    ASSERT_GT(enemiesDone, playersDone);
    // The bars take the hits' numbers as they land: both enemies die during
    // the player's attacks.
    const int firstDeath = find("@@ SPRIT: BAT_DEAD", find("SIGNAL 7 1"));
    EXPECT_GT(firstDeath, find("SIGNAL 7 1"));
    EXPECT_GT(find("@@ SPRIT: BAT_DEAD", firstDeath + 1), firstDeath);
    const int dead = find("SIGNAL 15", firstDeath);
    EXPECT_GT(dead, firstDeath);
    EXPECT_GT(find("SIGNAL 15", dead + 1), dead);
    // The next wave walks in and its turn starts.
    EXPECT_GT(find("SIGNAL 21 0", dead), dead);
    EXPECT_EQ(data()->getCurrentRound(), 1);
    EXPECT_EQ(layer()->getBattleUI()->getWaveText(), "2/2");
    for (const auto& [location, unit] : layer()->getUnits()) {
        ASSERT_NE(unit.getCharacter(), nullptr) << location << " " << data()->getState(location).unitId;
        EXPECT_EQ(unit.getCharacter()->getUnitId(), data()->getState(location).unitId) << location;
        EXPECT_TRUE(unit.getCharacter()->isVisible());
        EXPECT_EQ(unit.getCharacter()->getParent(), layer()->getLayerByIndex(3));
    }
    EXPECT_TRUE(layer()->getAttackers().empty());
    EXPECT_EQ(NewBattleLayer::getTouchBlockCount(), 0) << "the player may touch again";

    // Turn 2: the player's attacks, then both enemies attack and walk home.
    select(kTurn2);
    EXPECT_EQ(missing(), std::vector<std::string>{}) << "the battle has every frame, file and skeleton";
    log_->clear();
    layer()->clickAttack();
    ASSERT_TRUE(stepUntil([] { return layer()->getBattleState() == LS_PLAYBACK; }));
    ASSERT_TRUE(stepUntil([] { return layer()->getBattleState() == LS_CHOOSE; }));
    const int enemyTurn = find("SIGNAL 3", find("SIGNAL 9"));
    ASSERT_GT(enemyTurn, 0);
    const int enemyStart = find("SIGNAL 7", enemyTurn);
    ASSERT_GT(enemyStart, enemyTurn) << "the enemies attack";
    const std::string enemyIndex = events()[static_cast<size_t>(enemyStart)].substr(9);
    // An enemy walks out (21 with flag 99), attacks, walks home (21 with flag 100).
    const int out = find("SIGNAL 21 " + enemyIndex, enemyStart);
    const int attacked = find("SIGNAL 99 " + enemyIndex, out);
    const int home = find("SIGNAL 21 " + enemyIndex, attacked);
    EXPECT_GT(out, enemyStart);
    EXPECT_GT(attacked, out);
    EXPECT_GT(home, attacked);
    EXPECT_GT(find("SIGNAL 10", home), home);
    EXPECT_EQ(data()->getCurrentRound(), 1) << "the wave goes on";
    for (const auto& [location, unit] : layer()->getUnits()) {
        if (location < 0) continue;
        EXPECT_FLOAT_EQ(unit.getCharacter()->getPositionX(), battlePosition(location, BP_STAND).x) << location;
        EXPECT_EQ(unit.getCharacter()->getDirection(), SKDirection_Mirrored) << "facing the player again";
        EXPECT_EQ(unit.getStateBar()->isOpen(), data()->getState(location).hp > 0)
            << location << " hp " << data()->getState(location).hp;
    }

    // Turn 3 wins: the end reply halts the machine under the reward screen.
    select(kTurn3);
    EXPECT_EQ(missing(), std::vector<std::string>{}) << "the battle has every frame, file and skeleton";
    log_->clear();
    layer()->clickAttack();
    ASSERT_TRUE(stepUntil([] { return layer()->getBattleState() == LS_HALTED; }, 60.f));
    EXPECT_GT(find("SIGNAL 20 24"), find("SIGNAL 4"));
    EXPECT_EQ(find("SIGNAL 20 24"), static_cast<int>(events().size()) - 1) << "nothing after the end";
    EXPECT_EQ(missing(), std::vector<std::string>{});
}

// The second wave's chief (location 1) walks in with his own buff 30001,
// whose life is one round: it starts and loops once he stands, and the next
// turn's script lets it expire after the enemies' attacks. Each frame the
// buff's state and effect, the hit numbers on the field and the chief's
// countdown join the signal log, so that one list holds their order.
TEST_F(BattlePlaybackTest, AWavesBuffWithALifeOfOneRoundStartsLoopsAndExpiresInItsOrder) {
    engine::RefPtr<NewBattleBuff> buff;
    std::string last;
    size_t numbers = 0;
    int countdown = -1;
    auto watch = [&] {
        const BattleUnit chief = layer()->getBattleUnit(1);
        BattleSKPlayerSprite* figure = chief.getCharacter();
        if (!buff && figure && figure->getUnitId() == 1000201) {
            auto found = figure->getBuffs().find(30001);
            if (found != figure->getBuffs().end()) buff = found->second;
        }
        if (buff) {
            auto* effect = dynamic_cast<NewSKEffectSprite*>(buff->getChildByTag(NewBattleBuff::kStateEffectTag));
            const std::string now = buff->getParent() == nullptr
                                        ? "WATCH buff gone"
                                        : "WATCH buff " + std::to_string(buff->getState()) + " effect " +
                                              std::to_string(effect ? effect->getEffectId() : 0);
            if (now != last) engine::logLine(last = now);
        }
        const size_t shown =
            engine::findAll(layer(), [](engine::Node* n) { return n->getName() == "hitNumber"; }).size();
        if (shown > numbers) engine::logLine("WATCH number");
        numbers = shown;
        if (figure && figure->getUnitId() == 1000201 && chief.getStateBar() &&
            chief.getStateBar()->getShownCountdown() != countdown) {
            countdown = chief.getStateBar()->getShownCountdown();
            engine::logLine("WATCH countdown " + std::to_string(countdown));
        }
        return false;
    };
    auto until = [&](int state, float seconds) {
        return stepUntil([&] { return watch() || layer()->getBattleState() == state; }, seconds);
    };
    // The watched lines, the buff records and the player's bar join the events.
    alsoEvents_ = {"WATCH", "@@ BUFFD: Removing", "@@ HPCHG: (-1) Change"};

    startTutorial();
    select(kTurn1);
    log_->clear();
    layer()->clickAttack();
    ASSERT_TRUE(until(LS_PLAYBACK, 30.f));
    ASSERT_TRUE(until(LS_CHOOSE, 30.f));
    // Turn 1 clears the first wave; the chief walks in and his buff starts
    // once he stands, then loops.
    ASSERT_NE(buff.get(), nullptr) << "the chief brings his buff";
    const int walkIn = find("SIGNAL 21 0", find("SIGNAL 10"));
    const int started = find("WATCH buff 1 effect 40001");
    const int looping = find("WATCH buff 2 effect 40002");
    EXPECT_GT(walkIn, 0);
    EXPECT_GT(started, walkIn);
    EXPECT_GT(looping, started);
    EXPECT_EQ(buff->getState(), BuffState_Looping) << "looping when the player's next turn begins";
    const BattleUnitStateInfo& chief = data()->getState(1);
    ASSERT_EQ(chief.buffs.size(), 1u);
    EXPECT_EQ(chief.buffs[0].buffId, 30001);
    EXPECT_EQ(chief.buffs[0].turns, 1) << "the buff's life in the buff table";

    // Turn 2: both enemies attack; the chief's buff loops through his own
    // attack (his hit lands on the player's bar as a number), his countdown
    // starts again once the enemies are done, and only then the script lets
    // the buff expire: it plays its end effect and leaves the figure.
    select(kTurn2);
    log_->clear();
    last.clear();
    layer()->clickAttack();
    ASSERT_TRUE(until(LS_PLAYBACK, 30.f));
    ASSERT_TRUE(until(LS_CHOOSE, 30.f));
    const int enemyTurn = find("SIGNAL 3", find("SIGNAL 9"));
    const int chiefAttacks = find("SIGNAL 7", enemyTurn);
    const int hit = find("@@ HPCHG: (-1) Change to the HP: -88", chiefAttacks);
    const int number = find("WATCH number", hit);
    const int enemiesDone = find("SIGNAL 10", number);
    const int restarted = find("WATCH countdown 2", enemiesDone);
    const int expired = find("@@ BUFFD: Removing Buff 30001.", restarted);
    const int ending = find("WATCH buff 3 effect 40003");
    const int gone = find("WATCH buff gone");
    EXPECT_GT(enemyTurn, 0);
    EXPECT_GT(chiefAttacks, enemyTurn);
    EXPECT_GT(hit, chiefAttacks);
    EXPECT_GT(number, hit);
    EXPECT_GT(enemiesDone, number);
    EXPECT_GT(restarted, enemiesDone);
    EXPECT_GT(expired, restarted);
    EXPECT_GT(ending, expired) << "the buff ends only when it expires";
    EXPECT_GT(gone, ending);
    EXPECT_EQ(find("WATCH buff"), find("WATCH buff 2 effect 40002")) << "it loops until then";
    EXPECT_EQ(find("WATCH buff", ending + 1), gone);
    EXPECT_TRUE(data()->getState(1).buffs.empty());
    ASSERT_NE(layer()->getBattleUnit(1).getCharacter(), nullptr);
    EXPECT_TRUE(layer()->getBattleUnit(1).getCharacter()->getBuffs().empty());
    EXPECT_EQ(buff->getParent(), nullptr);
    EXPECT_EQ(buff->getReferenceCount(), 1u) << "only the test holds the expired buff";
}

// A troop and an enemy whose skeletons have none of the battle's animations:
// every step that would wait for one goes on at once, and the turn ends.
TEST_F(BattlePlaybackTest, ATurnWithoutTheAttackAnimationsStillEnds) {
    BattleSKPlayerSprite::setSkeletonResolver([](int unit, std::string& d, std::string& a) {
        if (unit != 120001 && unit != 1000101) return BattleSKPlayerSprite::skeletonFilesOfRow(unit, d, a);
        d = "Skeleton/jiang_bei_en.json";
        a = "SkeletonAtlas/SKAnimationAtlas_en/skeleton.atlas";
        return true;
    });
    startTutorial();
    select(kTurn1);
    log_->clear();
    layer()->clickAttack();
    ASSERT_TRUE(stepUntil([] { return layer()->getBattleState() == LS_PLAYBACK; }));
    ASSERT_TRUE(stepUntil([] { return layer()->getBattleState() == LS_CHOOSE; }));
    EXPECT_TRUE(log_->contains("has no animation gongji_1; the attack ends at once")) << log_->joined();
    EXPECT_TRUE(log_->contains("has no vanish animation; the figure goes at once"));
    EXPECT_TRUE(log_->contains("has no death animation; the unit dies at once"));
    // Attack 3 is the troop without animations: its steps are all there.
    int at = find("SIGNAL 7 3");
    ASSERT_GE(at, 0);
    for (const char* step : {"SIGNAL 8 3", "SIGNAL 21 3", "SIGNAL 11 3", "SIGNAL 99 3", "SIGNAL 16 3"}) {
        const int next = find(step, at);
        EXPECT_GT(next, at) << step;
        at = next;
    }
    EXPECT_EQ(data()->getCurrentRound(), 1) << "the kill still changed the wave";
}

// An enemy without a figure is simply there (nobody waits for its walk),
// and attacks whose card is not among the selected come in without one.
TEST_F(BattlePlaybackTest, AnEnemyWithoutAFigureAndAttacksWithoutACardDoNotStopTheTurn) {
    BattleSKPlayerSprite::setSkeletonResolver([](int unit, std::string& d, std::string& a) {
        return unit != 1000102 && BattleSKPlayerSprite::skeletonFilesOfRow(unit, d, a);
    });
    startTutorial();
    EXPECT_EQ(layer()->getBattleUnit(1).getCharacter(), nullptr);
    EXPECT_TRUE(log_->contains("@@ LOGIC: No figure for unit 1000102 at 1; it does not walk in."));
    select({{110001, 10}});
    log_->clear();
    layer()->clickAttack();
    ASSERT_TRUE(stepUntil([] { return layer()->getBattleState() == LS_PLAYBACK; }));
    ASSERT_TRUE(stepUntil([] { return layer()->getBattleState() == LS_CHOOSE; }));
    EXPECT_EQ(log_->count("@@ POKER: No selected card of unit"), 5u) << log_->joined();
    for (int i = 1; i <= 5; ++i) {
        const int started = find("SIGNAL 7 " + std::to_string(i));
        ASSERT_GE(started, 0) << i;
        EXPECT_GT(find("SIGNAL 8 " + std::to_string(i), started), started) << i;
    }
    EXPECT_EQ(data()->getCurrentRound(), 1) << "the turn ended with the wave cleared";
}

// The hand of turn 1 is a straight of five (level 2), that of turn 3 a
// straight to the ace (level 3): each plays its animation, bursts on the
// played cards at its attack point and speed lines until the player's
// attacks are over; the attacks wait for the animation's end.
TEST_F(BattlePlaybackTest, TheHandShowsItsTypeBeforeTheAttacks) {
    startTutorial();
    select(kTurn1);
    log_->clear();
    layer()->clickAttack();
    ASSERT_TRUE(stepUntil([] { return layer()->getBattleState() == LS_PLAYBACK; }));
    auto hands = engine::findAllOfType<SKAnimationSprite>(layer()->getLayerByIndex(4));
    ASSERT_EQ(hands.size(), 1u);
    ASSERT_NE(hands[0]->getAnimation()->getCurrent(1), nullptr);
    EXPECT_EQ(hands[0]->getAnimation()->getCurrent(1)->getAnimationName(), "run5");
    engine::Node* cards = layer()->getPokerManager()->getSelectedPorkerList().front()->getParent();
    ASSERT_TRUE(stepUntil([&] { return engine::findByName(cards, "cardBurst_2") != nullptr; }, 1.f))
        << "bursts at the attack point";
    EXPECT_EQ(engine::findAll(cards, [](engine::Node* n) { return n->getName() == "cardBurst_2"; }).size(), 5u);
    EXPECT_EQ(find("SIGNAL 1"), -1) << "the attacks wait for the animation";
    ASSERT_TRUE(stepUntil([&] { return find("SIGNAL 1") >= 0; }, 2.f));
    engine::Node* lines = engine::findByName(layer()->getLayerByIndex(1), "speedLines");
    ASSERT_NE(lines, nullptr);
    EXPECT_EQ(lines->getChildrenCount(), 1u);
    ASSERT_TRUE(stepUntil([&] { return find("SIGNAL 9") >= 0; }, 30.f));
    EXPECT_EQ(lines->getChildrenCount(), 0u) << "the lines go with the player's attacks";
    ASSERT_TRUE(stepUntil([] { return layer()->getBattleState() == LS_CHOOSE; }));

    select(kTurn2);
    layer()->clickAttack();
    ASSERT_TRUE(stepUntil([] { return layer()->getBattleState() == LS_PLAYBACK; }));
    ASSERT_TRUE(stepUntil([] { return layer()->getBattleState() == LS_CHOOSE; }));
    select(kTurn3);
    log_->clear();
    layer()->clickAttack();
    ASSERT_TRUE(stepUntil([] { return layer()->getBattleState() == LS_PLAYBACK; }));
    EXPECT_EQ(hands[0]->getAnimation()->getCurrent(1)->getAnimationName(), "royal_run");
    // The screen is the scene the window manager shows.
    engine::Scene* scene = WindowManager::Self()->getRunScene();
    ASSERT_NE(scene, nullptr);
    bool shook = false;
    size_t arcs = 0;
    ASSERT_TRUE(stepUntil(
        [&] {
            shook = shook || scene->getPosition() != engine::Vec2();
            arcs = std::max(
                arcs, engine::findAll(cards, [](engine::Node* n) { return n->getName() == "cardThunder"; }).size());
            return find("SIGNAL 1") >= 0;
        },
        2.f));
    EXPECT_TRUE(shook) << "a hand of level 3 shakes the screen";
    EXPECT_EQ(arcs, 10u) << "two thunder arcs on each of the five cards";
    EXPECT_EQ(engine::findAll(cards, [](engine::Node* n) { return n->getName() == "cardThunder"; }).size(), 0u)
        << "the arcs go with their burst";
    EXPECT_EQ(lines->getChildrenCount(), 2u) << "running lines and what runs them";
    stepUntil([] { return false; }, 0.5f);
    EXPECT_EQ(scene->getPosition(), engine::Vec2()) << "the shake ends where it began";
}

TEST_F(BattlePlaybackTest, TheSkillBannerShowsItsOwnersNameUntilTheOwnerClosesIt) {
    startTutorial();
    layer()->addSkillName("", 1);
    SKAnimationSprite* banner = layer()->getSkillBanner();
    ASSERT_NE(banner, nullptr);
    EXPECT_FALSE(banner->isVisible()) << "no name, no banner";
    layer()->addSkillName("Fire Arrow", 3);
    EXPECT_TRUE(banner->isVisible());
    EXPECT_EQ(layer()->getSkillBannerText(), "") << "the name shows when the banner is open";
    stepUntil([] { return false; }, 0.4f);
    EXPECT_EQ(layer()->getSkillBannerText(), "Fire Arrow");
    layer()->removeSkillName(4);
    stepUntil([] { return false; }, 0.4f);
    EXPECT_TRUE(banner->isVisible()) << "another attack cannot close it";
    layer()->removeSkillName(3);
    EXPECT_EQ(layer()->getSkillBannerText(), "");
    stepUntil([] { return false; }, 0.4f);
    EXPECT_FALSE(banner->isVisible());

    // Closed while it opens: the name shows, then it closes.
    layer()->addSkillName("Ice Wall", 5);
    layer()->removeSkillName(5);
    EXPECT_TRUE(banner->isVisible());
    stepUntil([] { return layer()->getSkillBannerText() == "Ice Wall"; }, 0.4f);
    EXPECT_EQ(layer()->getSkillBannerText(), "Ice Wall");
    stepUntil([] { return false; }, 0.5f);
    EXPECT_FALSE(banner->isVisible());
}

TEST_F(BattlePlaybackTest, ScoresArrivingWhileTheLabelAnimatesShowInTheirOrder) {
    startTutorial();
    engine::LabelBMFont* score = layer()->getBattleUI()->getScoreLabel();
    std::vector<std::string> shown;
    layer()->updateScoreLabel(score, 10);
    layer()->updateScoreLabel(score, 20);
    layer()->updateScoreLabel(score, 30);
    for (float t = 0.f; t < 2.f; t += kFrame) {
        if (shown.empty() || shown.back() != score->getString()) shown.push_back(score->getString());
        director()->tick(kFrame);
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"10", "20", "30"}));
    EXPECT_EQ(score->getTag(), 0) << "the label is free again";

    // The count label changes its number after 0.4 s.
    engine::LabelBMFont* count = layer()->getBattleUI()->getCountLabel();
    const std::string before = count->getString();
    layer()->updateScoreLabel(count, 77);
    stepUntil([] { return false; }, 0.3f);
    EXPECT_EQ(count->getString(), before);
    stepUntil([] { return false; }, 0.2f);
    EXPECT_EQ(count->getString(), "77");

    // The score: kills times 1 + multiplier x "WeeklyEventRemainderCard" (2.5) %.
    data()->setEnemyKillScore(100);
    data()->setTotalMultiply(5);
    EXPECT_EQ(layer()->calculateScore(), 112);
}

// A tutorial script of our own: the enemies' hits take 60 SP (kind 1501)
// from a player who holds 50 after the turn's gain; the SP stops at 0.
TEST_F(BattlePlaybackTest, AnSPLossLargerThanTheSPLeavesNone) {
    std::ofstream(writableDir_ + "battleTutorial.xml")
        << "<root><creation text=\"10000#110001,110001,10,0$120001,110001,10,0$120002,110001,5,0$120003,110001,6,0$"
           "120001,110001,7,0$120002,110001,8,0$120003,110001,9,0#1900#1000101#1000102#0#2#3#0##15#0\"/>"
           "<round text=\"6#1#110001,110001,10|22#110001#1#10#0|1#0#0,1,0,50#550|8#1#1000102#2|13#0#1501#60#1812|"
           "5#40|9#550#750#0#1812|2#120003,110001,10\"/></root>";
    CBattleTutorial::reset();
    startTutorial();
    data()->setCurrentSP(10);
    layer()->getBattleUI()->setSP(10, false);
    select({{110001, 10}});
    layer()->clickAttack();
    ASSERT_TRUE(stepUntil([] { return layer()->getBattleState() == LS_PLAYBACK; }));
    ASSERT_TRUE(stepUntil([] { return layer()->getBattleState() == LS_CHOOSE; }));
    EXPECT_GT(find("SIGNAL 6"), find("SIGNAL 99")) << "the loss comes after the enemy's hits";
    EXPECT_EQ(data()->getCurrentSP(), 0);
    EXPECT_EQ(layer()->getBattleUI()->getSP(), 0);
}

// A long press on a card shows its panel until it is released: a general's
// card with his skill and three strengthenings (grey below the official
// ranks 2, 5 and 9 they need), a troop's card without skills.
TEST_F(BattlePlaybackTest, ALongPressedCardShowsItsPanelUntilReleased) {
    startTutorial();
    engine::NotificationCenter* center = engine::NotificationCenter::getInstance();
    int generalCard = -1, troopCard = -1;
    for (const auto& card : layer()->getPokerManager()->getPorkerList())
        (card->isGeneralCard() ? generalCard : troopCard) = card->getIndex();
    ASSERT_GE(generalCard, 0);
    ASSERT_GE(troopCard, 0);
    center->postNotification("PokerLongTouchInEvent304", engine::String::create("3"));
    EXPECT_EQ(layer()->getCardInfoPanel(), nullptr) << "only a card index opens it";
    center->postNotification("PokerLongTouchInEvent304", engine::Integer::create(generalCard));
    engine::Node* panel = layer()->getCardInfoPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->getParent(), layer()->getLayerByIndex(5));
    EXPECT_EQ(layer()->getCardInfoIndex(), generalCard);
    engine::Node* skills = engine::findByName(panel, "skills");
    ASSERT_NE(skills, nullptr);
    std::vector<engine::LabelTTF*> lines = engine::findAllOfType<engine::LabelTTF>(skills);
    ASSERT_EQ(lines.size(), 8u) << "a heading and a text for the skill and each strengthening";
    EXPECT_EQ(lines[0]->getColor(), engine::Color3B(255, 208, 130));
    const int rank = GeneralInfoManager::Self()->getGeneralInfoByID(110001).officialPos;
    const int needed[] = {2, 5, 9};
    for (int k = 0; k < 3; ++k) {
        const bool locked = rank < needed[k];
        const engine::Color3B grey(97, 96, 96);
        EXPECT_EQ(lines[2 + 2 * k]->getColor(), locked ? grey : engine::Color3B(9, 5, 5)) << k << " at rank " << rank;
        EXPECT_EQ(lines[3 + 2 * k]->getColor(), locked ? grey : engine::Color3B(157, 0, 8)) << k << " at rank " << rank;
    }
    EXPECT_NE(lines[2]->getString().find('1'), std::string::npos) << lines[2]->getString();
    for (size_t i = 3; i < 8; i += 2)
        EXPECT_LT(lines[i]->getPositionY(), lines[i - 2]->getPositionY()) << "lines go down";

    center->postNotification("PokerLongTouchInEvent304", engine::Integer::create(troopCard));
    EXPECT_EQ(panel->getParent(), nullptr) << "one panel at a time";
    ASSERT_NE(layer()->getCardInfoPanel(), nullptr);
    EXPECT_EQ(engine::findByName(layer()->getCardInfoPanel(), "skills"), nullptr);
    center->postNotification("PokerLongTouchOutEvent378", engine::Integer::create(troopCard));
    EXPECT_EQ(layer()->getCardInfoPanel(), nullptr);
    EXPECT_EQ(layer()->getCardInfoIndex(), -1);
    EXPECT_TRUE(engine::findAll(layer()->getLayerByIndex(5), [](engine::Node* n) {
                    return n->getName() == "cardInfo";
                }).empty());
}

TEST_F(BattlePlaybackTest, ABattleLeftInTheMiddleOfATurnLeavesNothingBehind) {
    engine::NotificationCenter* notifications = engine::NotificationCenter::getInstance();
    engine::Scheduler* scheduler = director()->getScheduler();
    startTutorial();
    select(kTurn1);
    layer()->clickAttack();
    ASSERT_TRUE(stepUntil([] { return layer()->getAttackers().size() >= 2; }));
    // What the turn holds at this moment: attackers, unit figures and bars.
    std::vector<RefPtr<engine::Node>> held;
    for (const auto& [index, attacker] : layer()->getAttackers()) held.emplace_back(attacker.figure.get());
    for (const auto& [location, unit] : layer()->getUnits()) {
        ASSERT_NE(unit.getCharacter(), nullptr) << location;
        ASSERT_NE(unit.getStateBar(), nullptr) << location;
        held.emplace_back(unit.getCharacter());
        held.emplace_back(unit.getStateBar());
    }
    ASSERT_GE(held.size(), 8u);

    WindowManager::Self()->switchTo(GAME_SCENE_MAIN);
    ASSERT_TRUE(stepUntil([] { return layer()->getParent() == nullptr; }, 5.f));
    log_->clear();
    pumpFor(3.f, kFrame);
    EXPECT_TRUE(events().empty()) << "no signal after the screen closed: " << testing::PrintToString(events());
    EXPECT_EQ(layer()->getClockEntryCount(), 0u);
    EXPECT_TRUE(layer()->getAttackers().empty());
    EXPECT_TRUE(layer()->getUnits().empty());
    EXPECT_FALSE(scheduler->hasUpdate(layer()));
    EXPECT_EQ(NewBattleLayer::getTouchBlockCount(), 0);
    for (int i = 0; i < NewBattleLayer::kSubLayerCount; ++i)
        EXPECT_EQ(layer()->getLayerByIndex(i)->getChildrenCount(), 0u) << "sub-layer " << i;
    for (const RefPtr<engine::Node>& node : held) {
        EXPECT_EQ(node->getParent(), nullptr) << engine::describeNode(node.get());
        EXPECT_EQ(node->getReferenceCount(), 1u) << "only the test holds " << engine::describeNode(node.get());
        EXPECT_FALSE(scheduler->hasUpdate(node.get())) << engine::describeNode(node.get());
        EXPECT_EQ(director()->getActionManager()->numberOfRunningActionsInTarget(node.get()), 0u);
        EXPECT_EQ(notifications->removeAllObservers(node.get()), 0) << engine::describeNode(node.get());
    }
    EXPECT_EQ(notifications->removeAllObservers(layer()), 0);
}

}  // namespace
