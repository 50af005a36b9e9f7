// The battle layer's structure, clock and round state machine: the place
// table of the field, the clock's timing rules, the touch-block counter, and
// which signals act in which state.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine.h"
#include "newBattle/BattleUnit.h"
#include "newBattle/NewBattleData.h"
#include "newBattle/NewBattleLayer.h"
#include "model/NewWeb.h"
#include "newBattle/NewBattleUnitStateBar.h"
#include "support/EngineFixture.h"

namespace {

// One row of the expected layout. x and y are the bare point of a location and kind; the test adds
// its offset itself, so a row must not include one.
struct PlaceCase {
    int location;
    int kind;
    float x, y;
};

// Every location against every kind, as the field is laid out.
const PlaceCase kPlaces[] = {
    {0, 0, 1236, 365},  {0, 1, 773, 365},  {0, 2, 283, 280},  {0, 3, 383, 280},  {0, 4, 700, 280},  {0, 5, 881, 365},
    {1, 0, 1236, 280},  {1, 1, 953, 280},  {1, 2, 283, 280},  {1, 3, 383, 280},  {1, 4, 700, 280},  {1, 5, 700, 280},
    {2, 0, 1236, 180},  {2, 1, 773, 180},  {2, 2, 283, 280},  {2, 3, 383, 280},  {2, 4, 700, 280},  {2, 5, 881, 180},
    {-1, 0, -100, 280}, {-1, 1, 436, 280}, {-1, 2, 853, 280}, {-1, 3, 753, 280}, {-1, 4, 436, 280}, {-1, 5, 436, 280},
    {-2, 0, -100, 365}, {-2, 1, 255, 365}, {-2, 2, 673, 365}, {-2, 3, 753, 280}, {-2, 4, 436, 280}, {-2, 5, 255, 365},
    {-3, 0, -100, 180}, {-3, 1, 255, 180}, {-3, 2, 673, 180}, {-3, 3, 753, 280}, {-3, 4, 436, 280}, {-3, 5, 255, 180},
};

// The offset has different x and y parts, so a dropped, doubled or swapped offset fails. Row {0,
// 0, 1236, 365} with offset (1, 2) must come out as (1237, 367).
TEST(BattleFieldPlaces, EveryLocationAndKindHasItsPoint) {
    for (const PlaceCase& c : kPlaces) {
        const engine::Vec2 p = battlePosition(c.location, c.kind, engine::Vec2(1, 2));
        EXPECT_FLOAT_EQ(p.x, c.x + 1) << c.location << "/" << c.kind;
        EXPECT_FLOAT_EQ(p.y, c.y + 2) << c.location << "/" << c.kind;
    }
    // Location 9999 has no point of its own, so for kinds 0 to 5 the result is just the offset,
    // here (7, 9).
    for (int kind = 0; kind <= 5; ++kind) {
        const engine::Vec2 p = battlePosition(9999, kind, engine::Vec2(7, 9));
        EXPECT_FLOAT_EQ(p.x, 7);
        EXPECT_FLOAT_EQ(p.y, 9);
    }
    EXPECT_FLOAT_EQ(battlePosition(1, 6).x, 0.f) << "an unknown kind is no place";
}

// The order follows the height of the row in the place table: y 365 gets 1, y 280 gets 2 and y 180
// gets 3, the same on both sides. Locations off the field, such as 9999 and 7, get 0 and lie
// behind them all.
TEST(BattleFieldPlaces, TheBottomRowIsDrawnInFront) {
    const std::vector<std::pair<int, int>> z{{-3, 3}, {-2, 1}, {-1, 2}, {0, 1}, {1, 2}, {2, 3}, {9999, 0}, {7, 0}};
    for (const auto& [location, order] : z) EXPECT_EQ(battleLocationZ(location), order) << location;
}

// A unit with little HP left still shows a sliver: 2 of 100 gives 3, not 2. Zero or negative HP
// gives 0, 150 of 100 is held at 100, and a maximum of 0 or below gives 0 instead of being divided
// by.
TEST(StateBarPercent, AMaximumOfZeroShowsAnEmptyBar) {
    const std::vector<std::tuple<int, int, float>> cases{{2, 100, 3.f},   {0, 100, 0.f},     {-5, 100, 0.f},
                                                         {50, 100, 50.f}, {100, 100, 100.f}, {150, 100, 100.f},
                                                         {10, 0, 0.f},    {0, 0, 0.f},       {10, -4, 0.f}};
    for (const auto& [hp, maxHp, percent] : cases)
        EXPECT_FLOAT_EQ(NewBattleUnitStateBar::percentOf(hp, maxHp), percent) << hp << "/" << maxHp;
}

// Puts the one shared layer into a running scene for each test, so that pump() drives its clock
// frame by frame. Tests reach the layer through this pointer, while the touch counter and the
// hooks are reached through the class.
class BattleLayerClockTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::FileUtils::getInstance()->addSearchPath("Data/");
        layer = NewBattleLayer::getInstance();
        // Entering the running scene is what raises the touch-block count to 1, the starting value
        // the touch test relies on.
        runScene()->addChild(layer);
    }
    NewBattleLayer* layer = nullptr;
};

TEST_F(BattleLayerClockTest, ShortDelaysRunAtOnceAndOthersOnTheFrameAfterTheirTime) {
    std::vector<std::string> fired;
    // A delay this short runs inside the call itself, before any frame, and returns 0. Stored
    // entries are numbered from 1, so 0 can't be mistaken for one of them.
    EXPECT_EQ(layer->delayCallback(0.005f, [&] { fired.push_back("now"); }), 0u);
    EXPECT_EQ(fired, std::vector<std::string>{"now"});
    layer->delayCallback(0.011f, [&] { fired.push_back("next"); });
    layer->delayCallback(0.02f, [&] { fired.push_back("later"); });
    // An entry fires only when the elapsed time is greater than its delay. The frames bring it to
    // 0.011, 0.016 and 0.021: the first fires nothing, the second passes 0.011 and the third
    // passes 0.02.
    pump(1, 0.011f);
    EXPECT_EQ(fired.size(), 1u) << "0.011 s does not exceed 0.011 s";
    pump(1, 0.005f);
    EXPECT_EQ(fired.back(), "next");
    pump(1, 0.005f);
    EXPECT_EQ(fired.back(), "later");
    // Entries that don't repeat leave the clock once they have fired.
    EXPECT_EQ(layer->getClockEntryCount(), 0u);
}

TEST_F(BattleLayerClockTest, AnEmptyClockDoesNotAdvanceAndARepeatFiresEveryPeriod) {
    pump(10, 0.1f);  // nothing stored: the clock's time stands still
    int ticks = 0;
    const unsigned id = layer->delayCallback(
        0.1f, [&] { ++ticks; }, true);
    EXPECT_EQ(id, 1u) << "ids restart with each visit";
    // The time since the entry was stored goes 0.05, 0.11, 0.17, 0.23. The period of 0.1 is first
    // passed at 0.11.
    pump(1, 0.05f);
    EXPECT_EQ(ticks, 0);
    pump(1, 0.06f);
    EXPECT_EQ(ticks, 1);
    // Of these two frames only the one reaching 0.23 fires. That holds whether the second period
    // is counted from 0.1 or from the late firing at 0.11.
    pump(2, 0.06f);
    EXPECT_EQ(ticks, 2);
}

// Both entries are due in the same 0.05 frame, and the first one empties the clock while it is
// being walked. The walk has to stop there: going on would run an entry that has already been
// removed.
TEST_F(BattleLayerClockTest, ACallbackThatClearsTheClockEndsTheWalk) {
    int second = 0;
    layer->delayCallback(0.02f, [&] { layer->clearBattleStack(); });
    layer->delayCallback(0.02f, [&] { ++second; });
    pump(1, 0.05f);
    EXPECT_EQ(second, 0);
    EXPECT_EQ(layer->getClockEntryCount(), 0u);
}

TEST_F(BattleLayerClockTest, TheTouchBlockNeverGoesBelowZero) {
    EXPECT_EQ(NewBattleLayer::getTouchBlockCount(), 1) << "entering the screen blocks once";
    // Three resumes against a single block must leave 0, not -2. From -2 the next blockTouch()
    // would only reach -1, and the screen would still accept touches.
    for (int i = 0; i < 3; ++i) NewBattleLayer::resumeTouch();
    EXPECT_EQ(NewBattleLayer::getTouchBlockCount(), 0);
    NewBattleLayer::blockTouch();
    EXPECT_EQ(NewBattleLayer::getTouchBlockCount(), 1);
}

// Which signals change the state: a battle is running, and the state is set
// by hand before each signal.
struct SignalCase {
    int state;
    int signal;
    int argument;  // -1: no argument
    int after;
};

// The rows run in order on one layer. Row two chooses target 2, and the later target 0 in
// LS_WAIT_SERVER must not replace it, which the check after the loop depends on. For BS_REPLY the
// argument is the reply's code.
const SignalCase kSignals[] = {
    {LS_CHOOSE, BS_IN_POSITION, -1, LS_CHOOSE},
    {LS_CHOOSE, BS_TARGET, 2, LS_CHOOSE},
    {LS_CHOOSE, BS_EXIT, -1, LS_HALTED},
    {LS_CHOOSE, BS_REPLY, BS_NEW_BATTLE, LS_CHOOSE},
    {LS_WAIT_SERVER, BS_ATTACK, -1, LS_WAIT_SERVER},
    {LS_WAIT_SERVER, BS_REPLY, BS_EXIT, LS_HALTED},
    {LS_WAIT_SERVER, BS_REPLY, BS_END, LS_HALTED},
    {LS_WAIT_SERVER, BS_TARGET, 0, LS_WAIT_SERVER},
    {LS_HALTED, BS_ATTACK, -1, LS_HALTED},
    {LS_HALTED, BS_REPLY, BS_ATTACK, LS_HALTED},
    {LS_PVP_ROUND, BS_IN_POSITION, -1, LS_PVP_ROUND},
    {LS_PVP_ATTACK, BS_EXIT, -1, LS_PVP_ATTACK},
    {LS_UNITS_ENTER, BS_ATTACK, -1, LS_UNITS_ENTER},
    {LS_IDLE, BS_ATTACK, -1, LS_IDLE},
};

TEST_F(BattleLayerClockTest, SignalsActOnlyInTheStatesThatExpectThem) {
    ASSERT_TRUE(NewBattleData::getInstance()->initBattle(10101));
    ASSERT_TRUE(NewBattleData::getInstance()->isInBattle());
    for (const SignalCase& c : kSignals) {
        // Setting the state by hand keeps a row independent of where the previous one left the
        // machine. The chosen target is not cleared by this.
        layer->changeBattleState(c.state);
        // A negative argument becomes an empty list, which leaves 0 free to be sent as a real
        // argument.
        layer->handleSignal(c.signal, c.argument < 0 ? std::vector<engine::Ref*>{}
                                                     : std::vector<engine::Ref*>{engine::Integer::create(c.argument)});
        EXPECT_EQ(layer->getBattleState(), c.after) << "state " << c.state << " signal " << c.signal;
    }
    EXPECT_EQ(layer->getCurrentTarget(), 2) << "the target chosen in state 2 stays";
    layer->changeBattleState(LS_CHOOSE);
    layer->requestExit();
    EXPECT_EQ(layer->getBattleState(), LS_CHOOSE) << "the cancel request goes out only from the halted state";
    // Cancelling the exit question leads from the halted state back to LS_CHOOSE, so the player
    // can go on with the turn.
    layer->changeBattleState(LS_HALTED);
    layer->cancelExit();
    EXPECT_EQ(layer->getBattleState(), LS_CHOOSE);
}

TEST_F(BattleLayerClockTest, CountersAndFlagsLiveUntilTheNextStateChange) {
    layer->addSignalCount(BS_IN_POSITION);
    layer->addSignalCount(BS_IN_POSITION);
    layer->setFlag(NewBattleLayer::altFlagKey(BS_IN_POSITION, 3), 99);
    // The signal is multiplied by 65536 and the second number added, so 21 and 3 give 1376259.
    // Keys of different signals can't meet as long as the second number stays within 0 to 65535.
    EXPECT_EQ(NewBattleLayer::altFlagKey(21, 3), 21 * 65536 + 3);
    // Each call takes one off the count and is true only when that was the last. After two
    // additions the first call leaves one and says false, and the second says true.
    EXPECT_FALSE(layer->delAndCheckSignalCount(BS_IN_POSITION));
    EXPECT_TRUE(layer->delAndCheckSignalCount(BS_IN_POSITION));
    EXPECT_EQ(layer->getFlag(NewBattleLayer::altFlagKey(BS_IN_POSITION, 3)), 99);
    layer->changeBattleState(LS_CHOOSE);
    // A flag that is not set reads as 0, so a stored 0 can't be told from a missing one.
    EXPECT_EQ(layer->getFlag(NewBattleLayer::altFlagKey(BS_IN_POSITION, 3)), 0);
}

// Every state against every signal (and signal 20 with every reply code):
// the state it leaves the machine in, whether the turn's playback starts,
// whether the arena director hears it, and whether a request goes out. The
// playback state's steps are the subject of the playback tests.
struct Outcome {
    int state;
    // The effects default to false, so Outcome{state} means that nothing but the state is expected
    // to be seen.
    bool fight = false;
    bool arena = false;
    bool request = false;
};

// States the transition rules a second time, apart from the layer, so a changed rule has to be
// changed here too. The code matters only for BS_REPLY in LS_WAIT_SERVER; elsewhere it is ignored.
Outcome expectedOutcome(int state, int signal, int code) {
    const Outcome stays{state};
    switch (state) {
        case LS_IDLE: return stays;  // 20 with 17 switches scenes: the playback tests go through it
        case LS_CHOOSE:
            if (signal == BS_ATTACK) return Outcome{LS_WAIT_SERVER, false, false, true};
            if (signal == BS_EXIT) return Outcome{LS_HALTED};
            return stays;
        case LS_WAIT_SERVER:
            if (signal != BS_REPLY) return stays;
            if (code == BS_ATTACK) return Outcome{LS_PLAYBACK, true};
            if (code == BS_EXIT || code == BS_END) return Outcome{LS_HALTED};
            // The state is the same as for an ignored reply; only the new request tells the two
            // apart.
            if (code == BS_SCORE) return Outcome{LS_WAIT_SERVER, false, false, true};
            return stays;
        case LS_PVP_ENTER: return Outcome{state, false, signal == BS_IN_POSITION};
        case LS_PVP_ATTACK:
            return Outcome{state, false,
                           signal == BS_ATTACK_MOVED || signal == BS_UNIT_DEAD || signal == BS_ATTACKER_GONE ||
                               signal == BS_IN_POSITION || signal == BS_ATTACK_DONE};
        // The remaining states must ignore every signal. A state added to the loop's range without
        // a case here is tested as one of these.
        default: return stays;
    }
}

TEST_F(BattleLayerClockTest, EveryStateAgainstEverySignal) {
    ASSERT_TRUE(NewBattleData::getInstance()->initBattle(10101));
    int fights = 0;
    std::vector<std::pair<int, unsigned>> heard;
    // The hooks replace the real fight start and the arena director, and they capture locals by
    // reference, so they are usable only while this test body runs.
    NewBattleLayer::fightStarter() = [&] { ++fights; };
    NewBattleLayer::arena().signal = [&](int signal, unsigned key, BattleSKPlayerSprite*) {
        heard.emplace_back(signal, key);
    };
    std::vector<int> signals;
    for (int s = 1; s <= 24; ++s) signals.push_back(s);
    signals.push_back(BS_ATTACK_DONE);
    for (int state = LS_IDLE; state <= LS_PVP_RESULT; ++state) {
        if (state == LS_PLAYBACK) continue;  // its steps are the playback tests'
        for (int signal : signals) {
            // Signals other than BS_REPLY carry 7, which turns up again as the arena's key and as
            // the chosen target.
            const std::vector<int> codes =
                signal == BS_REPLY ? std::vector<int>{BS_NEW_BATTLE, BS_ATTACK, BS_EXIT, BS_SCORE, BS_END, 5}
                                   : std::vector<int>{7};
            for (int code : codes) {
                if (state == LS_IDLE && signal == BS_REPLY && code == BS_NEW_BATTLE) continue;
                SCOPED_TRACE("state " + std::to_string(state) + " signal " + std::to_string(signal) + " argument " +
                             std::to_string(code));
                layer->changeBattleState(state);
                fights = 0;
                heard.clear();
                // No frame is pumped in this loop, so requests of earlier combinations may still
                // be waiting. Only growth over this count shows that the signal sent one.
                const size_t pending = NewWeb::getInstance()->pendingCount();
                layer->handleSignal(signal, {engine::Integer::create(code)});
                const bool requested = NewWeb::getInstance()->pendingCount() > pending;
                const Outcome want = expectedOutcome(state, signal, code);
                EXPECT_EQ(layer->getBattleState(), want.state);
                EXPECT_EQ(fights, want.fight ? 1 : 0);
                EXPECT_EQ(requested, want.request);
                EXPECT_EQ(heard.size(), want.arena ? 1u : 0u);
                // A failed EXPECT does not end the test, so the list is checked again before its
                // first element is read.
                if (want.arena && !heard.empty()) {
                    EXPECT_EQ(heard[0].first, signal);
                    EXPECT_EQ(heard[0].second, 7u) << "the key travels";
                }
                layer->getLayerByIndex(7)->removeAllChildren();  // the exit question
            }
        }
    }
    EXPECT_EQ(layer->getCurrentTarget(), 7) << "signal 22 in state 2 chose the target";
}

TEST_F(BattleLayerClockTest, AnArenaReplayTakesItsUnitsFromTheArena) {
    NewBattleLayer::arena().unit = [&](int location) {
        BattleUnit unit;
        // The layer has to compare the record's location with the one it asked for. Asking for 1
        // yields a record of 2, which must be turned down; asking for 0 yields a match.
        unit.setLocation(location == 1 ? 2 : location);  // the record of 1 is another location's
        return unit;
    };
    layer->setBattleMode(NewBattleLayer::kModeArenaReplay);
    EXPECT_EQ(layer->getBattleUnit(0).getLocation(), 0);
    EXPECT_EQ(layer->getBattleUnit(1).getLocation(), BattleUnitLocation_OutsideBattle) << "the no-unit value";
    // The arena hook is still set here and would answer for location 0, so this shows that the PVE
    // mode does not ask it.
    layer->setBattleMode(NewBattleLayer::kModePVE);
    EXPECT_EQ(layer->getBattleUnit(0).getLocation(), BattleUnitLocation_OutsideBattle) << "no unit of the PVE field";
}

}  // namespace
