// The effects side of the battle field, frame-stepped on the battle layer's
// clock with the sample figures and tables: the events of an attack's skill
// timeline in their order, the missing-data paths that must still end the
// attack, effect placement, the screen shake, buffs that start, loop and
// expire, and the card effects' phases.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "newBattle/BattleBuffSprite.h"
#include "newBattle/BattleSKPlayerSprite.h"
#include "newBattle/BattleShakeScreen.h"
#include "newBattle/BattleSkillMap.h"
#include "newBattle/BattleUnit.h"
#include "newBattle/CPokerManager.h"
#include "newBattle/NewBattleBuff.h"
#include "newBattle/NewBattleData.h"
#include "newBattle/NewBattleLayer.h"
#include "newBattle/NewBattleUnitStateBar.h"
#include "newBattle/NewSKEffectSprite.h"
#include "support/CaseNames.h"
#include "support/EngineFixture.h"
#include "base/Singleton.h"

namespace {

using engine::RefPtr;

// The clock step of the suite. play() moves both the engine and the fixture's time by it, so event
// times are whole multiples of 1/60 s and tolerances are given in frames.
constexpr float kFrame = 1.f / 60.f;
constexpr int kGeneral = 110001;
constexpr int kEnemy = 1000101;


// Every effect sprite below a node.
void effectsBelow(engine::Node* node, std::vector<NewSKEffectSprite*>& out) {
    // Walks depth first and reports a parent before its children; the start node itself is not
    // tested. The list is appended to, not cleared, so a caller can gather several sub-layers into
    // one vector. The pointers hold no reference and may dangle once further frames run.
    for (engine::Node* child : node->getChildren()) {
        if (auto* effect = dynamic_cast<NewSKEffectSprite*>(child)) out.push_back(effect);
        effectsBelow(child, out);
    }
}

// The tests act through a figure or a singleton and let play() turn what they can observe into
// timed text events. They then ask at() for the order and count() for repetitions, so most checks
// need no access to the inner state of an attack.
class BattleEffectsTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Has to come before the layer is fetched, because the layer reads the sample effect
        // tables while it is set up.
        engine::FileUtils::getInstance()->addSearchPath("Data/");
        layer = NewBattleLayer::getInstance();
        runScene()->addChild(layer);
        layer->setBattleMode(NewBattleLayer::kModePVE);
        engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("Battle/PVR_Battle_2.plist");
        // Only the number of a signal is kept; its arguments are dropped. Signals are raised while
        // a frame is being pumped, so they carry the time at which that frame began, one frame
        // less than the effects, hurts and HP changes noted after the pump.
        NewBattleLayer::signalSink() = [this](int s, const std::vector<engine::Ref*>&) {
            note("signal " + std::to_string(s));
        };
    }
    void TearDown() override {
        // The set holds references to engine nodes, so they are released while the engine is still
        // up.
        seen.clear();
        EngineTest::TearDown();
    }

    // A unit on the field with its figure and state bar.
    BattleSKPlayerSprite* place(int unitId, int location, int hp = 100) {
        // Builds the figure on sub-layer 3, its bar on sub-layer 4, and registers both with the
        // layer under the location. Locations below zero belong to the player's side; the enemies
        // count from 0. The maximum is fixed at 100 HP, so damage in the tests reads as a
        // percentage.
        BattleSKPlayerSprite* figure = BattleSKPlayerSprite::create(unitId, static_cast<BattleUnitLocation>(location));
        EXPECT_NE(figure, nullptr) << unitId;
        // The fatal ASSERT macros of googletest need a function that returns void, so a failed
        // figure is reported softly and handed back as null. A test that uses the figure has to
        // check it itself.
        if (!figure) return nullptr;
        figure->setPosition(battlePosition(location, BP_STAND));
        layer->getLayerByIndex(3)->addChild(figure, battleLocationZ(location));
        BattleUnitStateInfo state;
        state.location = location;
        state.side = location < 0 ? BattleUnitFlag_Player : BattleUnitFlag_Enemy;
        state.hp = hp;
        state.maxHp = 100;
        state.unitId = unitId;
        NewBattleUnitStateBar* bar = NewBattleUnitStateBar::create(state, figure, 11);
        // A missing bar is tolerated here: the unit is then registered without one, and play()
        // skips its HP.
        if (bar) layer->getLayerByIndex(4)->addChild(bar);
        BattleUnit unit(location);
        unit.setCharacter(figure);
        unit.setStateBar(bar);
        layer->addBattleUnit(location, unit);
        return figure;
    }
    // The attacker is fixed as the general at the player's place; only the skill and the damage
    // vary. The map is keyed by the target's location, so one attack can carry separate damage for
    // several enemies. Tests change the remaining fields on the returned copy before they start
    // the attack.
    static BattleUnitAttackInfo attackOn(int skill, const std::map<int, BattleDamageInfo>& targets) {
        BattleUnitAttackInfo info;
        info.attackKind = BattleUnitAttackInfo::kNormal;
        info.unitId = kGeneral;
        info.location = BattleUnitLocation_Player;
        info.side = BattleUnitFlag_Player;
        info.skillAnimationId = skill;
        info.targets = targets;
        info.troopType = 11;
        return info;
    }

    void note(const std::string& what) { events.push_back({time, what}); }
    // Pumps frame by frame, noting the effects that appear, the figures
    // that start their hurt animation, the bars' HP and the shake.
    void play(float seconds) {
        // The end is fixed before the loop and whole frames are run until it is reached, so a
        // duration is rounded up: 0.01 s still gives one frame, and 0.02 s gives two, or 0.033 s.
        // The time carries over to the next call.
        for (float end = time + seconds; time < end;) {
            // The pump comes before the time step and the scan after it, so what a frame changes
            // is stamped with the end of that frame.
            pump(1, kFrame);
            time += kFrame;
            std::vector<NewSKEffectSprite*> effects;
            for (int i = 0; i < NewBattleLayer::kSubLayerCount; ++i) effectsBelow(layer->getLayerByIndex(i), effects);
            // The insertion succeeds only for a node not met before, which makes each effect count
            // once however many frames it lives. An effect with id 0 is remembered as well but
            // leaves no event.
            for (NewSKEffectSprite* e : effects)
                if (seen.insert(e).second && e->getEffectId() != 0) note("effect " + std::to_string(e->getEffectId()));
            for (const auto& [location, unit] : layer->getUnits()) {
                const int state = unit.getCharacter() ? unit.getCharacter()->getCurrentState() : 0;
                // Only the change into the hurt state is noted, not each frame spent in it. A
                // location met for the first time starts from the map's default of 0, and a figure
                // that leaves the state and enters it again is noted again.
                if (state == NSK_S_Hurt && lastState[location] != NSK_S_Hurt) note("hurt " + std::to_string(location));
                lastState[location] = state;
                if (NewBattleUnitStateBar* bar = unit.getStateBar()) {
                    // The first look at a bar only sets the base value. With 100 stored and 70
                    // shown, the event is "hp 1 70"; the same 70 in the next frame adds nothing.
                    if (hp.count(location) && hp[location] != bar->getShownHp())
                        note("hp " + std::to_string(location) + " " + std::to_string(bar->getShownHp()));
                    hp[location] = bar->getShownHp();
                }
            }
            const int shake = BattleShakeScreen::getInstance()->getCurrentShake();
            // Notes a shake when its number changes to another one above zero. The stored value
            // falls back to 0 between shakes, so the same shake played later is noted a second
            // time.
            if (shake > 0 && shake != lastShake) note("shake " + std::to_string(shake));
            lastShake = shake;
        }
    }
    // When the event was first noted (-1: never).
    float at(const std::string& what) const {
        // Events are stored in the order they happen, so the first match is the earliest. The -1
        // for a missing event is smaller than any real time and would pass as "earlier", which is
        // why callers also check the count or that the time is not negative.
        for (const auto& e : events)
            if (e.second == what) return e.first;
        return -1.f;
    }
    size_t count(const std::string& what) const {
        // Compares the whole text, so "hp 1 7" does not match "hp 1 70". The numbers of a note are
        // part of what is counted.
        return static_cast<size_t>(
            std::count_if(events.begin(), events.end(), [&](const auto& e) { return e.second == what; }));
    }
    std::string trace() const {
        std::string out;
        // Cuts the six decimals of to_string down to five characters, so 0.266667 prints as 0.266.
        // The text is meant for failure messages only.
        for (const auto& e : events) out += std::to_string(e.first).substr(0, 5) + " " + e.second + "\n";
        return out;
    }

    // A shared instance. SetUp puts it into the running scene, and the fixture only borrows the
    // pointer.
    NewBattleLayer* layer = nullptr;
    // Simulated seconds since the start of the test, not wall time. It is never set back, so a
    // test that measures a later attack subtracts its own start.
    float time = 0.f;
    std::vector<std::pair<float, std::string>> events;
    // Held, so that an effect made after one that is gone cannot take its
    // address and pass for it.
    std::set<engine::RefPtr<engine::Node>> seen;
    // Both maps are keyed by location, not by unit: a unit placed again at the same location is
    // compared with the values its predecessor left.
    std::map<int, int> lastState;
    std::map<int, int> hp;
    int lastShake = 0;
};

TEST_F(BattleEffectsTest, AFlyingSkillShowsItsEventsInTimelineOrder) {
    BattleSKPlayerSprite* general = place(kGeneral, BattleUnitLocation_Player);
    place(kEnemy, BattleUnitLocation_Enemy1);
    ASSERT_NE(general, nullptr);
    BattleDamageInfo damage;
    // The second number of a hit is the HP it takes, here 100 - 30 = 70, which is the value the
    // "hp 1 70" event waits for.
    damage.hits = {{7, 30}};
    general->startAttack(5, attackOn(401, {{BattleUnitLocation_Enemy1, damage}}));
    // Compared before any frame has run, so the list has to be complete when startAttack returns.
    // Each of the five events is expected once and not yet marked.
    const BattlePendingEvents expected{
        {5, {{1, false}}}, {6, {{1, false}}}, {7, {{1, false}}}, {8, {{1, false}}}, {9, {{1, false}}}};
    EXPECT_EQ(general->getPendingEvents(), expected) << "the fireball's hit and number are counted from its skeleton";
    play(2.f);
    // The fireball flies at the attacker's "feixing", the shake follows at its
    // "zhenping"; the fireball's own "shoushang" hurts the target, its
    // "shanghai" shows the number; the hurt effect comes at the hurt
    // animation's impact.
    const std::vector<std::string> order{"effect 30002", "shake 1", "hurt 1", "hp 1 70"};
    // Checks each neighbouring pair. The first of a pair must exist, since a missing one would be
    // -1 and count as earlier. The last event needs no check of its own: it has to be later than a
    // time of at least 0, which -1 is not.
    for (size_t i = 1; i < order.size(); ++i) {
        EXPECT_GE(at(order[i - 1]), 0.f) << order[i - 1] << "\n" << trace();
        EXPECT_LT(at(order[i - 1]), at(order[i])) << order[i - 1] << " before " << order[i] << "\n" << trace();
    }
    for (const char* s : {"signal 11", "signal 12", "signal 13"}) {
        EXPECT_EQ(count(s), 1u) << s << "\n" << trace();
        EXPECT_LT(at(s), at("signal 99")) << s;
    }
    EXPECT_EQ(count("signal 99"), 1u) << trace();
    // A strict comparison across the two kinds of stamp. The HP event has the end of its frame and
    // the signal the start of its own, so the end must be reported at least two frames after the
    // number is shown.
    EXPECT_GT(at("signal 99"), at("hp 1 70"));
    EXPECT_GT(at("effect 10002"), at("hurt 1"));
    EXPECT_TRUE(general->isAttackFinished());
    // Goes through all sub-layers, since effects of one attack may be spread over several of them.
    std::vector<NewSKEffectSprite*> left;
    for (int i = 0; i < NewBattleLayer::kSubLayerCount; ++i) effectsBelow(layer->getLayerByIndex(i), left);
    EXPECT_TRUE(left.empty()) << "every effect removed itself";
}

TEST_F(BattleEffectsTest, ATriggerDelayPostponesItsAction) {
    auto launchTime = [this](int skill) {
        BattleSKPlayerSprite* general = place(kGeneral, BattleUnitLocation_Player);
        place(kEnemy, BattleUnitLocation_Enemy1);
        // Without this, at() would find the launch of the run before. The set of seen effects
        // stays, so the new effect is still recognised as new.
        events.clear();
        const float start = time;
        general->startAttack(1,
                             attackOn(skill, {{BattleUnitLocation_Enemy1, BattleDamageInfo{{{1, 5}}, false, false}}}));
        play(1.5f);
        EXPECT_EQ(count("signal 99"), 1u) << skill << "\n" << trace();
        return at("effect 30002") - start;  // the next place() replaces both units
    };
    const float plain = launchTime(401);
    const float delayed = launchTime(405);  // the same flight 250 ms later
    // 250 ms are 15 frames. Both launches are rounded to frame ends, so the difference may be one
    // frame off; one and a half frames allow that and leave room for float rounding, but not for a
    // second frame.
    EXPECT_NEAR(delayed - plain, 0.25f, 1.5f * kFrame);
}

TEST_F(BattleEffectsTest, AOnePerTargetEffectFliesToEveryTargetAndHitsOnlyItsOwn) {
    BattleSKPlayerSprite* general = place(kGeneral, BattleUnitLocation_Player);
    place(kEnemy, BattleUnitLocation_Enemy0);
    place(kEnemy, BattleUnitLocation_Enemy2);
    general->startAttack(2, attackOn(402, {{BattleUnitLocation_Enemy0, BattleDamageInfo{{{1, 10}}, false, false}},
                                           {BattleUnitLocation_Enemy2, BattleDamageInfo{{{2, 40}}, false, false}}}));
    play(2.f);
    // Two separate sprites with the same id give two events, one for each target. The HP goes 100
    // - 10 = 90 at location 0 and 100 - 40 = 60 at location 2; a swapped or shared hit would show
    // other values.
    EXPECT_EQ(count("effect 30003"), 2u) << trace();
    EXPECT_EQ(count("hp 0 90"), 1u) << trace();
    EXPECT_EQ(count("hp 2 60"), 1u) << trace();
    EXPECT_EQ(count("hurt 0"), 1u);
    EXPECT_EQ(count("hurt 2"), 1u);
    EXPECT_EQ(count("signal 99"), 1u);
}

// Attacks that cannot play as their timeline says still end, with a log line.
struct EndCase {
    // Becomes part of the test's name, so it has to be unique in the table and made of characters
    // that googletest accepts.
    const char* name;
    int skill;
    int attackKind;
    int figureAt;        // where the enemy stands
    int targetAt;        // where the attack's damage goes
    bool dropTheFlight;  // the flying effect is taken away before it lands
    // A part of the expected log line, compared as it stands. A change of wording in the battle
    // code has to be repeated here.
    const char* logged;
    // Counted from the start of the attack, or, where the flight is dropped, from the moment it is
    // taken away.
    float within;  // seconds until the end is reported
};

// The first two rows fail at the start and end within 0.1 s. The third lets the flight run its
// time. The last can end only when the wait for the skeleton's events is given up, hence its 6 s.
const EndCase kEnds[] = {
    {"UnknownSkill", 777, BattleUnitAttackInfo::kNormal, 1, 1, false, "无出击技能", 0.1f},
    {"NoAttacker", 401, BattleUnitAttackInfo::kNoAttack, 1, 1, false, "无出击角色", 0.1f},
    {"FlightWithoutTarget", 401, BattleUnitAttackInfo::kNormal, 2, 2, false, "has no target; it counts as landed",
     1.5f},
    {"EventsThatNeverCome", 401, BattleUnitAttackInfo::kNormal, 1, 1, true, "skeleton events that never came", 6.f},
};

// The base fixture already derives from googletest's Test, so only the parameter interface is
// added; TestWithParam would bring in a second Test base.
class AttackEndTest : public BattleEffectsTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(AttackEndTest, TheAttackStillEnds) {
    const EndCase& c = GetParam();
    // Opened before the attack starts, because some of the rows log their line while startAttack
    // is still running.
    engine::LogCapture log;
    BattleSKPlayerSprite* general = place(kGeneral, BattleUnitLocation_Player);
    place(kEnemy, c.figureAt);
    BattleUnitAttackInfo info = attackOn(c.skill, {{c.targetAt, BattleDamageInfo{{{3, 20}}, false, false}}});
    info.attackKind = c.attackKind;
    general->startAttack(9, info);
    if (c.dropTheFlight) {
        // After 0.45 s the flying effect is on sub-layer 6 and has not landed; the size check
        // confirms it. Taking it from the tree stops its skeleton, so the hit and number events it
        // was counted for cannot arrive.
        play(0.45f);
        std::vector<NewSKEffectSprite*> flights;
        effectsBelow(layer->getLayerByIndex(6), flights);
        ASSERT_EQ(flights.size(), 1u) << trace();
        flights[0]->removeFromParent();
    }
    play(c.within);
    EXPECT_EQ(count("signal 99"), 1u) << trace();
    EXPECT_TRUE(log.contains(c.logged)) << log.joined();
    // Runs on well past the reported end, so that a late step or a time-out still waiting would
    // show up as a second signal.
    play(6.f);
    EXPECT_EQ(count("signal 99"), 1u) << "the end is reported once";
}

INSTANTIATE_TEST_SUITE_P(Cases, AttackEndTest, ::testing::ValuesIn(kEnds), testsupport::caseNames(&EndCase::name));

TEST_F(BattleEffectsTest, TheShakeMovesItsLayersAndPutsThemBack) {
    // Shake 1: (6, 0) and (-6, 0), 0.04 s each, twice, on sub-layers 1, 3 and 4.
    engine::Node* field = layer->getLayerByIndex(3);
    engine::Node* hud = layer->getLayerByIndex(5);
    BattleShakeScreen::shake(1);
    // One frame, or 0.017 s, lies within the first step of 0.04 s, in which the offset is to the
    // right.
    play(0.01f);
    EXPECT_GT(field->getPositionX(), 0.f);
    EXPECT_FLOAT_EQ(hud->getPositionX(), 0.f) << "a layer the shake does not list stays";
    BattleShakeScreen::shake(1);  // the same shake again does not restart
    // The steps add up to 4 x 0.04 = 0.16 s. This call rounds up to ten frames; with the one
    // before, 0.183 s have passed since the start.
    play(0.16f);
    EXPECT_FLOAT_EQ(field->getPositionX(), 0.f);
    EXPECT_EQ(BattleShakeScreen::getInstance()->getCurrentShake(), 0) << "over after its 0.16 s";
    BattleShakeScreen::shake(1);
    // Two frames, 0.033 s, are still inside the first step, so the field is away from home when
    // the other shake takes over.
    play(0.03f);
    BattleShakeScreen::shake(2);  // a different shake restarts from home
    // Read with no frame in between: the call to shake() itself puts the layers back, not the next
    // update. The same holds for cancel() below.
    EXPECT_FLOAT_EQ(field->getPositionX(), 0.f);
    EXPECT_EQ(BattleShakeScreen::getInstance()->getCurrentShake(), 2);
    play(0.02f);
    EXPECT_NE(field->getPositionY(), 0.f);
    BattleShakeScreen::cancel();
    EXPECT_FLOAT_EQ(field->getPositionY(), 0.f);
    EXPECT_EQ(BattleShakeScreen::getInstance()->getCurrentShake(), 0);
    BattleShakeScreen::shake(99);
    EXPECT_EQ(BattleShakeScreen::getInstance()->getCurrentShake(), 0) << "an unknown shake does nothing";
}

TEST_F(BattleEffectsTest, ABuffStartsLoopsAndExpires) {
    BattleSKPlayerSprite* general = place(kGeneral, BattleUnitLocation_Player);
    auto stateEffect = [&]() -> int {
        // Looks the buff up anew on each call and gives 0 when it or its effect is absent. Once
        // delBuff has taken the buff out of the map this is always 0, so the end effect is read
        // through the held pointer instead.
        auto found = general->getBuffs().find(30001);
        engine::Node* buff = found == general->getBuffs().end() ? nullptr : found->second.get();
        auto* effect =
            buff ? dynamic_cast<NewSKEffectSprite*>(buff->getChildByTag(NewBattleBuff::kStateEffectTag)) : nullptr;
        return effect ? effect->getEffectId() : 0;
    };
    general->addBuff(30001, 0);
    ASSERT_EQ(general->getBuffs().size(), 1u);
    NewBattleBuff* buff = general->getBuffs().at(30001).get();
    // Deleting the buff drops the map's reference and its end effect takes it off the figure. This
    // reference keeps the object alive for the checks that follow.
    RefPtr<NewBattleBuff> held(buff);
    EXPECT_EQ(buff->getState(), BuffState_Started);
    EXPECT_EQ(stateEffect(), 40001);
    play(0.4f);
    EXPECT_EQ(buff->getState(), BuffState_Looping);
    EXPECT_EQ(stateEffect(), 40002);
    general->hideBuff();
    EXPECT_FALSE(buff->getChildByTag(NewBattleBuff::kStateEffectTag)->isVisible());
    general->showBuff();
    // The map loses the buff at once, but the node stays a child of the figure until its end
    // effect has played. Code that walks the figure's children can therefore meet buffs that the
    // map no longer has.
    general->delBuff(30001, false);
    EXPECT_TRUE(general->getBuffs().empty());
    EXPECT_EQ(buff->getState(), BuffState_Ending);
    EXPECT_EQ(dynamic_cast<NewSKEffectSprite*>(buff->getChildByTag(NewBattleBuff::kStateEffectTag))->getEffectId(),
              40003);
    EXPECT_EQ(buff->getParent(), general);
    play(0.4f);
    EXPECT_EQ(buff->getParent(), nullptr) << "gone once its end effect played";
}

TEST_F(BattleEffectsTest, BuffsTheTablesLackAreSkippedAndAMissOnlyShowsItsTip) {
    BattleSKPlayerSprite* general = place(kGeneral, BattleUnitLocation_Player);
    engine::LogCapture log;
    general->addBuff(99999, 0);
    EXPECT_TRUE(general->getBuffs().empty());
    EXPECT_TRUE(log.contains("Buff 99999 is not in BuffMap.xml"));
    // A mode other than 0 stands for a miss: the buff node lives only as long as its tip and never
    // enters the map.
    general->addBuff(30002, BMT_Resisted);
    EXPECT_TRUE(general->getBuffs().empty()) << "a missed buff is not kept";
    engine::Node* tips = layer->getLayerByIndex(5);
    // The tip is found by the image name in the printed tree, so the test depends on neither its
    // class nor its place below the sub-layer.
    const std::string dump = engine::dumpTree(tips);
    EXPECT_NE(dump.find("skilltips_dikang.png"), std::string::npos) << dump;
    play(0.7f);
    EXPECT_EQ(engine::dumpTree(tips).find("skilltips_"), std::string::npos) << "the tip is over";
    size_t buffNodes = 0;
    for (engine::Node* child : general->getChildren()) buffNodes += dynamic_cast<NewBattleBuff*>(child) ? 1 : 0;
    EXPECT_EQ(buffNodes, 0u) << "the missed buff removed itself after its tip";
}

TEST_F(BattleEffectsTest, AddingABuffAgainReplacesItAndADispelShowsItsTip) {
    BattleSKPlayerSprite* general = place(kGeneral, BattleUnitLocation_Player);
    general->addBuff(30001, 0);
    // The second addBuff gives the map entry to a new object, so the old one has to be held to be
    // examined.
    RefPtr<NewBattleBuff> first(general->getBuffs().at(30001).get());
    general->addBuff(30001, 0);
    EXPECT_EQ(first->getState(), BuffState_Ending) << "the old one plays its end";
    EXPECT_NE(general->getBuffs().at(30001).get(), first.get());
    EXPECT_EQ(general->getBuffs().at(30001)->getState(), BuffState_Started);
    // The true flag marks a dispel, which brings up the tip; a plain removal passes false.
    general->delBuff(30001, true);
    play(0.35f);
    const std::string dump = engine::dumpTree(layer->getLayerByIndex(5));
    EXPECT_NE(dump.find("skilltips_qusan.png"), std::string::npos) << dump;
    play(0.7f);
    // By now 1.05 s have passed since the removal, enough for both the replaced buff and the
    // dispelled one to leave the figure.
    for (engine::Node* child : general->getChildren()) EXPECT_EQ(dynamic_cast<NewBattleBuff*>(child), nullptr);
}

TEST_F(BattleEffectsTest, TurnReactionsHealPoisonAndBanAsTheRoundSays) {
    BattleSKPlayerSprite* general = place(kGeneral, BattleUnitLocation_Player, 50);
    NewBattleData* model = NewBattleData::getInstance();
    // 30003 poisons, 30010 is an ordinary buff; 30008 bans the hand type its value names.
    general->addBuff(30003, 0);
    general->addBuff(30010, 0);
    play(0.4f);
    // The round's value arrives as text and is taken off the bar: 50 - 12 = 38. The stage returns
    // true as long as the unit lives.
    model->addBuffData(BattleUnitLocation_Player, 30003, "12", 0);
    EXPECT_TRUE(general->reactBuffStage(BRS_Turn));
    NewBattleUnitStateBar* bar = layer->getBattleUnit(BattleUnitLocation_Player).getStateBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->getShownHp(), 38);
    play(0.6f);
    // Removes the record of the first round, so that the second reaction sees only the deadly one.
    model->reset();
    model->addBuffData(BattleUnitLocation_Player, 30003, "40", BattleBuffData::kDiesOfIt);
    EXPECT_FALSE(general->reactBuffStage(BRS_Turn)) << "the poison killed the unit";
    // 38 - 40 would be -2; the bar shows 0.
    EXPECT_EQ(bar->getShownHp(), 0);
    general->addBuff(30008, 0);
    ASSERT_NE(layer->getPokerManager(), nullptr);
    // The ban is in force as soon as addBuff returns and is lifted as soon as delBuff does; no
    // frame runs between these checks.
    EXPECT_EQ(layer->getPokerManager()->getTypeBan(), 12);
    general->delBuff(30008, false);
    EXPECT_EQ(layer->getPokerManager()->getTypeBan(), 0);
}

TEST_F(BattleEffectsTest, ACardEffectStartsLoopsAndEndsAfterItsLoopsPass) {
    engine::Node* cards = layer->getLayerByIndex(2);
    RefPtr<BattleBuffSprite> effect(BattleBuffSprite::create(100000, engine::blend::ONE_MINUS_SRC_ALPHA));
    ASSERT_NE(effect, nullptr);
    cards->addChild(effect.get());
    // Lists only the visible effects, so a phase that is prepared or finished but hidden does not
    // count. The order is that of the tree.
    auto phases = [&] {
        std::vector<NewSKEffectSprite*> all;
        effectsBelow(effect.get(), all);
        std::vector<int> ids;
        for (NewSKEffectSprite* e : all)
            if (e->isVisible()) ids.push_back(e->getEffectId());
        return ids;
    };
    EXPECT_EQ(phases(), std::vector<int>{50001});
    play(0.25f);
    EXPECT_EQ(phases(), std::vector<int>{50002});
    auto* loop = dynamic_cast<NewSKEffectSprite*>(effect->getChildByTag(BattleBuffSprite::kLoopTag));
    ASSERT_NE(loop, nullptr);
    // The blend factor given to create() has to reach the animation of the loop, not just the
    // outer node.
    EXPECT_EQ(loop->getAnimation()->getBlendFunc().dst, engine::blend::ONE_MINUS_SRC_ALPHA);
    effect->endBuff(true);
    EXPECT_EQ(phases(), std::vector<int>{50002}) << "the loop finishes its pass first";
    // Long enough for the running pass to finish and the end effect to begin, but too short for
    // that effect to finish as well.
    play(0.8f);
    EXPECT_EQ(phases(), std::vector<int>{50003});
    play(0.35f);
    EXPECT_EQ(effect->getParent(), nullptr);

    RefPtr<BattleBuffSprite> unknown(BattleBuffSprite::create(4, engine::blend::ONE_MINUS_SRC_ALPHA));
    ASSERT_NE(unknown, nullptr) << "an unknown card effect shows nothing but exists";
    cards->addChild(unknown.get());
    EXPECT_EQ(unknown->getChildrenCount(), 0u);
    unknown->endBuff(true);
    play(0.05f);
    EXPECT_EQ(unknown->getParent(), cards);
    play(0.1f);
    EXPECT_EQ(unknown->getParent(), nullptr) << "removed 0.1 s after its end";
}

TEST_F(BattleEffectsTest, ACardEffectEndedDuringItsStartDoesNotLoop) {
    RefPtr<BattleBuffSprite> effect(BattleBuffSprite::create(100000, engine::blend::ONE_MINUS_SRC_ALPHA));
    layer->getLayerByIndex(2)->addChild(effect.get());
    play(0.05f);
    // Comes while the start effect still plays. The request has to be remembered: when the start
    // is over, the end follows directly and no loop node is made.
    effect->endBuff(true);
    play(0.3f);
    EXPECT_EQ(effect->getChildByTag(BattleBuffSprite::kLoopTag), nullptr);
    play(0.4f);
    EXPECT_EQ(effect->getParent(), nullptr);
}

// Placement of effects from fixture rows.
class EffectPlacementTest : public BattleEffectsTest {
protected:
    void SetUp() override {
        BattleEffectsTest::SetUp();
        // The base set-up has already filled the tables from the sample data. The fixture folder
        // must be in the search path before the emptied tables are next used, since that is when
        // they are read again.
        engine::FileUtils::getInstance()->addSearchPath(std::string(HOLLIN_TEST_DATA_DIR) + "/beffects/", true);
        // The battle layer read the sample effect tables.
        hollin::SingletonRegistry::reset({hollin::ResetOrder::BattleSkillMap, hollin::ResetOrder::BattleEffectMap,
                                          hollin::ResetOrder::BattleShakeMap, hollin::ResetOrder::NewBattleBuffMap,
                                          hollin::ResetOrder::BattleBuffEffectMap});
    }
};

TEST_F(EffectPlacementTest, EffectsGoToTheirLayerAtTheirPoint) {
    BattleSKPlayerSprite* general = place(kGeneral, BattleUnitLocation_Player);
    BattleSKPlayerSprite* enemy = place(kEnemy, BattleUnitLocation_Enemy1);
    // Type 1, not relative, layer 1 (sub-layer 2): the enemy's effect is mirrored about x = 568.
    NewSKBaseSprite* own = general->effect(enemy, 61, false);
    // The figure that makes the call decides the side, not the target. The row's x of 100 becomes
    // 568 - 100 = 468, and its y of 30 stays.
    NewSKBaseSprite* mirrored = enemy->effect(general, 61, false);
    ASSERT_TRUE(own && mirrored);
    EXPECT_EQ(own->getParent(), layer->getLayerByIndex(2));
    EXPECT_FLOAT_EQ(own->getPositionX(), 100.f);
    EXPECT_FLOAT_EQ(mirrored->getPositionX(), 568.f - 100.f);
    EXPECT_FLOAT_EQ(mirrored->getPositionY(), 30.f);
    EXPECT_EQ(mirrored->getDirection(), SKDirection_Mirrored);
    // Type 2, relative, layer 3 (sub-layer 4): at the target's injured point.
    NewSKBaseSprite* atTarget = general->effect(enemy, 62, false);
    ASSERT_NE(atTarget, nullptr);
    EXPECT_EQ(atTarget->getParent(), layer->getLayerByIndex(4));
    const engine::Vec2 hurt = enemy->getInjuredPoint();
    EXPECT_FLOAT_EQ(atTarget->getPositionX(), hurt.x + 10.f);
    EXPECT_FLOAT_EQ(atTarget->getPositionY(), hurt.y + 5.f);
    // Layer zero for hidden effects.
    NewSKBaseSprite* hidden = general->effect(general, 62, true);
    ASSERT_NE(hidden, nullptr);
    // The same row went to sub-layer 4 above; the hidden flag overrides the layer that the row
    // names.
    EXPECT_EQ(hidden->getParent(), layer->getLayerByIndex(0));
    // A skeleton of its own, a random whole angle, the row's scale.
    NewSKBaseSprite* burst = general->effect(enemy, 65, false);
    ASSERT_NE(burst, nullptr);
    EXPECT_EQ(burst->getDataPath(), "Skeleton/jineng_01_effect.json");
    // The angle is random, so only its being a whole number can be checked.
    EXPECT_FLOAT_EQ(burst->getRotation(), std::round(burst->getRotation()));
    EXPECT_FLOAT_EQ(burst->getScaleX(), 2.f);
    // What cannot be shown.
    engine::LogCapture log;
    EXPECT_EQ(general->effect(enemy, 64, false), nullptr) << "placement type 7";
    EXPECT_EQ(general->effect(enemy, 66, false), nullptr) << "no such animation";
    EXPECT_EQ(general->effect(enemy, 67, false), nullptr) << "no effect name";
    EXPECT_TRUE(log.contains("$$ BattleSKPlayerSprite::effect error : unknown effect : 67"));
    EXPECT_TRUE(log.contains("effect no animation : 66"));
}

TEST_F(EffectPlacementTest, AnEffectLongerThanItsAnimationStaysUntilItsDuration) {
    BattleSKPlayerSprite* general = place(kGeneral, BattleUnitLocation_Player);
    // Both effects remove themselves, so they are held to make asking for their parent valid
    // afterwards.
    RefPtr<NewSKBaseSprite> brief(general->effect(general, 61, false));    // 0.4 s of animation
    RefPtr<NewSKBaseSprite> lasting(general->effect(general, 63, false));  // 2 s of duration
    ASSERT_TRUE(brief && lasting);
    play(0.6f);
    EXPECT_EQ(brief->getParent(), nullptr) << "removed by its own end";
    EXPECT_NE(lasting->getParent(), nullptr);
    // Together with the 0.6 s before, 2.1 s have passed, just over the 2 s the row asks for.
    play(1.5f);
    EXPECT_EQ(lasting->getParent(), nullptr) << "removed by the delayed step";
}

}  // namespace

namespace {

TEST_F(EffectPlacementTest, EffectsNamedByTheSkeletonAttachAtTheirBones) {
    BattleSKPlayerSprite::skeletonFiles() = [](int, std::string& data, std::string& atlas) {
        data = "Skeleton/attach.json";
        atlas = "SkeletonAtlas/common/skeleton.atlas";
        return true;
    };
    BattleSKPlayerSprite* figure = BattleSKPlayerSprite::create(kGeneral, BattleUnitLocation_Player);
    // The replaced lookup is global. It is put back right after the figure is made and before the
    // check that could leave the test, so no later figure gets this skeleton.
    BattleSKPlayerSprite::skeletonFiles().restore();
    ASSERT_NE(figure, nullptr);
    layer->getLayerByIndex(3)->addChild(figure);
    engine::LogCapture log;
    ASSERT_TRUE(figure->setState(10001, false));
    play(0.3f);
    std::vector<NewSKEffectSprite*> attached;
    effectsBelow(figure, attached);
    std::vector<std::tuple<std::string, float, float, float>> got;
    for (NewSKEffectSprite* e : attached)
        got.emplace_back(e->getEffectData().effectName, e->getPositionX(), e->getPositionY(), e->getRotation());
    // Sorting makes the comparison independent of the order in which the effects were attached.
    // The two "slash" entries share a name, so x decides: -5 comes before 10.
    std::sort(got.begin(), got.end());
    // "slash": the numbered bones up to the first gap; "hurt_spark": its own
    // bone (world position); "fireball": no bone, at the origin.
    const std::vector<std::tuple<std::string, float, float, float>> expected{
        {"fireball", 0.f, 0.f, 0.f},
        {"hurt_spark", 4.f, 50.f, 0.f},
        {"slash", -5.f, 40.f, -30.f},
        {"slash", 10.f, 20.f, 0.f},
    };
    // A fatal check, because the loop below indexes both lists with the same counter.
    ASSERT_EQ(got.size(), expected.size()) << engine::dumpTree(figure);
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(std::get<0>(got[i]), std::get<0>(expected[i]));
        EXPECT_NEAR(std::get<1>(got[i]), std::get<1>(expected[i]), 0.01f) << std::get<0>(got[i]);
        EXPECT_NEAR(std::get<2>(got[i]), std::get<2>(expected[i]), 0.01f) << std::get<0>(got[i]);
        EXPECT_NEAR(std::get<3>(got[i]), std::get<3>(expected[i]), 0.01f) << std::get<0>(got[i]);
    }
    EXPECT_TRUE(log.contains("$$ No Bone in spine : fireball, character : Skeleton/attach.json"));
    EXPECT_TRUE(log.contains("@@ ANIMD: Empty EVENT string in skeleton json."));
    play(0.5f);
    attached.clear();
    effectsBelow(figure, attached);
    EXPECT_TRUE(attached.empty()) << "each went at the end of its animation";
}

}  // namespace
