// The recording audio engine: call sequences and the player state they leave,
// effect ids, the recorded calls, and missing files.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/audio/SimpleAudioEngine.h"
#include "support/EngineFixture.h"

using engine::SimpleAudioEngine;

namespace {

// Runs short call sequences against the audio engine's single instance and checks the state,
// effect ids and call records they leave. The two sequence tests are tables: each row holds a
// function that makes the calls and the values its loop then compares. Those loops end the
// instance before each row, so nothing carries over from one row to the next. The other tests keep
// one instance across several calls and look at ids, recorded texts, log messages, volume limits
// and a restart.
const char* const kMain = "music_main.wav";
const char* const kBattle = "music_battle.wav";
const char* const kClick = "click.wav";
const char* const kPopup = "popup.wav";
const char* const kMissing = "no_such_sound.wav";

class AudioEngineTest : public testsupport::EngineTest {
protected:
    // The base fixture is set up first. The added search path is what lets the bare file names
    // above be found; without it every file would count as missing.
    void SetUp() override {
        EngineTest::SetUp();
        engine::FileUtils::getInstance()->addSearchPath(HOLLIN_TEST_DATA_DIR "/audio/");
    }
    // Asks for the instance at each use instead of keeping a pointer, because the tests call end()
    // and a pointer held across that would be stale. After end() the next call here makes a new
    // instance.
    SimpleAudioEngine* audio() { return SimpleAudioEngine::getInstance(); }
};

// One row of the music table: run makes the calls, the other fields are what the queries must
// answer afterwards. A paused track counts as not playing, so no row sets both playing and paused.
struct MusicCase {
    const char* name;
    std::function<void(SimpleAudioEngine*)> run;
    bool playing;
    bool paused;
    // Empty when there is no current track. A paused track is still the current one.
    std::string track;  // current track afterwards
    // Asked about kMain in every row, even where another track ends up current.
    bool mainLoaded;    // kMain's data still loaded
};

TEST_F(AudioEngineTest, MusicCallSequencesLeaveAConsistentState) {
    const std::vector<MusicCase> cases = {
        {"nothing yet", [](SimpleAudioEngine*) {}, false, false, "", false},
        {"preload loads without playing", [](SimpleAudioEngine* a) { a->preloadBackgroundMusic(kMain); }, false, false,
         "", true},
        {"play starts", [](SimpleAudioEngine* a) { a->playBackgroundMusic(kMain, true); }, true, false, kMain, true},
        {"stop after stop is harmless",
         [](SimpleAudioEngine* a) {
             // A stop without an argument keeps the data: the track name is cleared but kMain
             // stays loaded, and the second stop changes neither.
             a->playBackgroundMusic(kMain, true);
             a->stopBackgroundMusic();
             a->stopBackgroundMusic();
         },
         false, false, "", true},
        {"stop releasing data unloads the track",
         [](SimpleAudioEngine* a) {
             // Passing true drops the data along with the track, so this row differs from the one
             // above only in its last value.
             a->playBackgroundMusic(kMain, true);
             a->stopBackgroundMusic(true);
         },
         false, false, "", false},
        {"stop, then stop releasing data, still unloads",
         [](SimpleAudioEngine* a) {
             // After the first stop the current track is already empty, yet the second one must
             // still unload kMain. The engine therefore has to remember which file it played last
             // beyond the stop.
             a->playBackgroundMusic(kMain, true);
             a->stopBackgroundMusic(false);
             a->stopBackgroundMusic(true);
         },
         false, false, "", false},
        {"pause and resume when nothing plays do nothing",
         [](SimpleAudioEngine* a) {
             // With no track ever started there is nothing to act on, and none of the three calls
             // may start or load one.
             a->pauseBackgroundMusic();
             a->resumeBackgroundMusic();
             a->rewindBackgroundMusic();
         },
         false, false, "", false},
        {"pause",
         [](SimpleAudioEngine* a) {
             a->playBackgroundMusic(kMain, true);
             a->pauseBackgroundMusic();
         },
         false, true, kMain, true},
        {"pause twice then resume",
         [](SimpleAudioEngine* a) {
             // Pauses do not add up: one resume undoes both.
             a->playBackgroundMusic(kMain, true);
             a->pauseBackgroundMusic();
             a->pauseBackgroundMusic();
             a->resumeBackgroundMusic();
         },
         true, false, kMain, true},
        {"resume while playing keeps playing",
         [](SimpleAudioEngine* a) {
             a->playBackgroundMusic(kMain, true);
             a->resumeBackgroundMusic();
         },
         true, false, kMain, true},
        {"rewind of a paused track plays it",
         [](SimpleAudioEngine* a) {
             // Rewinding also lifts the pause, so no resume is needed for the track to play again.
             a->playBackgroundMusic(kMain, true);
             a->pauseBackgroundMusic();
             a->rewindBackgroundMusic();
         },
         true, false, kMain, true},
        {"stop while paused stops",
         [](SimpleAudioEngine* a) {
             // The closing resume shows that the stop also forgot the pause; were it still
             // remembered, the track could come back to life here.
             a->playBackgroundMusic(kMain, true);
             a->pauseBackgroundMusic();
             a->stopBackgroundMusic();
             a->resumeBackgroundMusic();
         },
         false, false, "", true},
        {"a new track replaces the current one",
         [](SimpleAudioEngine* a) {
             // The replaced track is no longer current, but its data is not unloaded, hence true
             // for kMain at the end.
             a->playBackgroundMusic(kMain, true);
             a->playBackgroundMusic(kBattle, false);
         },
         true, false, kBattle, true},
        {"a missing track leaves the current one playing",
         [](SimpleAudioEngine* a) {
             // The missing file has to be noticed before the current track is touched, or the
             // failed call would leave silence.
             a->playBackgroundMusic(kMain, true);
             a->playBackgroundMusic(kMissing, true);
         },
         true, false, kMain, true},
        {"a track ended by the platform does not resume",
         [](SimpleAudioEngine* a) {
             // Ending the track while it is paused must clear the pause as well, so that the later
             // resume finds nothing to start. The data stays loaded, as after a plain stop.
             a->playBackgroundMusic(kMain, true);
             a->pauseBackgroundMusic();
             a->endBackgroundMusicForTesting();
             a->resumeBackgroundMusic();
         },
         false, false, "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Throws away the instance the previous row used; otherwise its loaded data or current
        // track would leak into this row, and "nothing yet" would depend on the order of rows.
        SimpleAudioEngine::end();
        c.run(audio());
        EXPECT_EQ(audio()->isBackgroundMusicPlaying(), c.playing);
        EXPECT_EQ(audio()->isBackgroundMusicPaused(), c.paused);
        EXPECT_EQ(audio()->getCurrentBackgroundMusic(), c.track);
        EXPECT_EQ(audio()->isBackgroundMusicLoaded(kMain), c.mainLoaded);
    }
}

// One row of the effects table. The ids returned by run and the expected list are matched by
// position, so they must have the same length.
struct EffectCase {
    const char* name;
    // Plays and controls effects; returns the ids it wants checked.
    std::function<std::vector<unsigned>(SimpleAudioEngine*)> run;
    std::vector<int> expected;  // per id: 0 inactive, 1 playing, 2 paused
    // Counts paused effects as well as playing ones, and covers the whole engine, so it can be
    // larger than the number of ids checked.
    size_t active;
};

TEST_F(AudioEngineTest, EffectCallSequencesLeaveAConsistentState) {
    const std::vector<EffectCase> cases = {
        {"play", [](SimpleAudioEngine* a) { return std::vector<unsigned>{a->playEffect(kClick)}; }, {1}, 1},
        {"stop, stop again and stop an unknown id",
         [](SimpleAudioEngine* a) {
             // Stopping an id that has ended, or one never given out, must be ignored.
             unsigned id = a->playEffect(kClick);
             a->stopEffect(id);
             a->stopEffect(id);
             a->stopEffect(9999);
             return std::vector<unsigned>{id};
         },
         {0},
         0},
        {"pause one, resume one",
         [](SimpleAudioEngine* a) {
             // x stays paused, y is paused and resumed, z was never paused, giving 2, 1, 1. The
             // unknown id changes nothing, and the paused x still counts among the three active
             // effects.
             unsigned x = a->playEffect(kClick);
             unsigned y = a->playEffect(kPopup, true);
             unsigned z = a->playEffect(kPopup);
             a->pauseEffect(x);
             a->pauseEffect(y);
             a->resumeEffect(y);
             a->resumeEffect(z);  // not paused: stays playing
             a->pauseEffect(424242);
             return std::vector<unsigned>{x, y, z};
         },
         {2, 1, 1},
         3},
        {"pause all pauses what plays, not what starts later",
         [](SimpleAudioEngine* a) {
             unsigned x = a->playEffect(kClick);
             unsigned y = a->playEffect(kPopup, true);
             // Acts once on the effects present at this moment and is no lasting mode: z, started
             // below, plays while x and y stay paused.
             a->pauseAllEffects();
             std::vector<unsigned> ids{x, y};
             unsigned z = a->playEffect(kClick);  // started after the pause
             ids.push_back(z);
             return ids;
         },
         {2, 2, 1},
         3},
        {"stop all, and stop all again",
         [](SimpleAudioEngine* a) {
             // One effect is paused first to show that stopping all reaches paused effects too.
             // The resume at the end must not revive any of them.
             std::vector<unsigned> ids{a->playEffect(kClick), a->playEffect(kPopup, true)};
             a->pauseEffect(ids[0]);
             a->stopAllEffects();
             a->stopAllEffects();
             a->resumeAllEffects();
             return ids;
         },
         {0, 0},
         0},
        {"unload stops that file's effects only",
         [](SimpleAudioEngine* a) {
             // The ids at 0 and 2 belong to kClick, looping or not, and both end; the one at 1
             // plays another file and goes on.
             std::vector<unsigned> ids{a->playEffect(kClick), a->playEffect(kPopup), a->playEffect(kClick, true)};
             a->unloadEffect(kClick);
             return ids;
         },
         {0, 1, 0},
         1},
        {"a missing file gives an id that never plays",
         [](SimpleAudioEngine* a) {
             // A missing file still uses up an id, which a caller can pass to the other calls
             // without checking it first.
             unsigned id = a->playEffect(kMissing);
             a->resumeEffect(id);
             return std::vector<unsigned>{id};
         },
         {0},
         0},
        {"the mixer drops the oldest one-shot effects first",
         [](SimpleAudioEngine* a) {
             // The looping effect starts first and so is the oldest of all. Dropping purely by age
             // would take it; its expected 1 shows that one-shots go before it.
             std::vector<unsigned> ids{a->playEffect(kPopup, true)};
             // One looping and kMax + 2 one-shots: three effects too many.
             for (size_t i = 0; i < SimpleAudioEngine::kMaxActiveEffects + 2; ++i) ids.push_back(a->playEffect(kClick));
             // The looping effect, the three oldest one-shots (dropped) and the newest.
             return std::vector<unsigned>{ids[0], ids[1], ids[2], ids[3], ids[4], ids.back()};
         },
         {1, 0, 0, 0, 1, 1},
         SimpleAudioEngine::kMaxActiveEffects},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SimpleAudioEngine::end();
        auto ids = c.run(audio());
        // Stops the test on a length mismatch, since the loop below indexes expected by the
        // position in ids.
        ASSERT_EQ(ids.size(), c.expected.size());
        for (size_t i = 0; i < ids.size(); ++i) {
            SCOPED_TRACE(i);
            // Both queries are checked for each id, so 0 means neither playing nor paused, and 2
            // means paused and not playing.
            EXPECT_EQ(audio()->isEffectPlaying(ids[i]), c.expected[i] == 1);
            EXPECT_EQ(audio()->isEffectPaused(ids[i]), c.expected[i] == 2);
        }
        EXPECT_EQ(audio()->activeEffectCount(), c.active);
    }
}

TEST_F(AudioEngineTest, EffectIdsAreUniqueAndNeverReused) {
    std::vector<unsigned> ids;
    for (int i = 0; i < 5; ++i) {
        // Even turns ask for the missing file and odd ones for kClick, so failed plays take part
        // in the numbering. Each effect is stopped before the next starts, which would expose an
        // id being used again.
        unsigned id = audio()->playEffect(i % 2 ? kClick : kMissing);
        audio()->stopEffect(id);
        ids.push_back(id);
    }
    for (size_t i = 0; i < ids.size(); ++i) {
        // No play, failed or not, may return zero.
        EXPECT_NE(ids[i], 0u);
        if (i) {
            // Strictly rising ids are also unique, so no separate check for duplicates is needed.
            EXPECT_GT(ids[i], ids[i - 1]);
        }
    }
}

TEST_F(AudioEngineTest, EveryControlCallIsRecordedWithItsArguments) {
    auto* a = audio();
    a->preloadEffect(kClick);
    a->playBackgroundMusic(kMain, true);
    // All the arguments differ from one another and from the defaults, so a swapped or dropped one
    // shows in the text.
    unsigned id = a->playEffect(kClick, true, 1.5f, -0.5f, 0.25f);
    a->pauseEffect(id);
    a->stopEffect(id);
    a->setBackgroundMusicVolume(0.5f);
    // Above the limit on purpose: the record must read 1, the volume kept, not the 2 that was
    // passed.
    a->setEffectsVolume(2.f);
    a->stopBackgroundMusic(true);
    // Leaves out the optional arguments, so the record shows their defaults, and takes id 2
    // although nothing plays.
    a->playEffect(kMissing);
    (void)a->isBackgroundMusicPlaying();  // queries are not recorded
    std::vector<std::string> texts;
    for (const auto& call : a->calls()) texts.push_back(call.text());
    const std::vector<std::string> expected = {
        "preloadEffect click.wav",
        "playBackgroundMusic music_main.wav loop=1",
        "playEffect click.wav loop=1 pitch=1.5 pan=-0.5 gain=0.25 id=1",
        "pauseEffect id=1",
        "stopEffect id=1",
        "setBackgroundMusicVolume 0.5",
        "setEffectsVolume 1",
        "stopBackgroundMusic release=1",
        "playEffect no_such_sound.wav (missing) loop=0 pitch=1 pan=0 gain=1 id=2",
    };
    // The whole list is compared, so an extra entry, such as one for the query above, fails as
    // surely as a missing one.
    EXPECT_EQ(texts, expected);
    EXPECT_EQ(a->callCount("playEffect"), 2u);
    ASSERT_EQ(a->calls()[2].effectId, id);
    EXPECT_FLOAT_EQ(a->calls()[2].pitch, 1.5f);
    a->clearCalls();
    EXPECT_TRUE(a->calls().empty());
    // Nothing is playing by now, yet the call must still be recorded.
    a->stopAllEffects();
    EXPECT_EQ(a->callCount("stopAllEffects"), 1u);
}

TEST_F(AudioEngineTest, MissingFilesAreLoggedAndRecorded) {
    engine::LogCapture logs;
    struct Case {
        // Serves as both the start of the expected log message and the recorded method name, so it
        // must be spelled exactly as the engine spells it.
        const char* method;
        std::function<void(SimpleAudioEngine*)> run;
    };
    const std::vector<Case> cases = {
        {"preloadBackgroundMusic", [](SimpleAudioEngine* a) { a->preloadBackgroundMusic(kMissing); }},
        {"playBackgroundMusic", [](SimpleAudioEngine* a) { a->playBackgroundMusic(kMissing, true); }},
        {"preloadEffect", [](SimpleAudioEngine* a) { a->preloadEffect(kMissing); }},
        {"playEffect", [](SimpleAudioEngine* a) { a->playEffect(kMissing); }},
        {"playEffect", [](SimpleAudioEngine* a) { a->playEffect(""); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.method);
        // Log and calls are emptied for each row; the two playEffect rows expect the same message,
        // and the second could otherwise pass on the first one's.
        logs.clear();
        audio()->clearCalls();
        c.run(audio());
        EXPECT_TRUE(logs.contains(std::string(c.method) + ": file not found")) << logs.joined();
        // Exactly one record, even on failure. The check also guards the indexing below.
        ASSERT_EQ(audio()->calls().size(), 1u);
        EXPECT_EQ(audio()->calls()[0].method, c.method);
        EXPECT_FALSE(audio()->calls()[0].found);
    }
    // The instance is not ended between rows, so these last checks cover what all five failed
    // calls left behind together.
    EXPECT_FALSE(audio()->isBackgroundMusicPlaying());
    EXPECT_EQ(audio()->activeEffectCount(), 0u);
    EXPECT_FALSE(audio()->isEffectLoaded(kMissing));
}

TEST_F(AudioEngineTest, VolumesAreClampedToTheUnitRange) {
    struct Case {
        float given;
        float kept;
    };
    // NaN compares false with everything, so a clamp made of plain comparisons can let it through;
    // it has to become 0. The last row shows that a normal value is accepted again after it.
    const std::vector<Case> cases = {{0.25f, 0.25f}, {1.5f, 1.f}, {-0.2f, 0.f}, {std::nanf(""), 0.f}, {1.f, 1.f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        audio()->setBackgroundMusicVolume(c.given);
        audio()->setEffectsVolume(c.given);
        EXPECT_FLOAT_EQ(audio()->getBackgroundMusicVolume(), c.kept);
        EXPECT_FLOAT_EQ(audio()->getEffectsVolume(), c.kept);
    }
}

TEST_F(AudioEngineTest, EndStartsTheNextInstanceAfresh) {
    audio()->playBackgroundMusic(kMain, true);
    audio()->playEffect(kClick, true);
    // Moved away from the default of 1, so that the check at the end can tell a fresh instance
    // from the old one.
    audio()->setEffectsVolume(0.1f);
    SimpleAudioEngine::end();
    // Must be asked before audio() is used again, because that call would create the next
    // instance.
    EXPECT_FALSE(SimpleAudioEngine::hasInstance());
    SimpleAudioEngine::end();  // twice is harmless
    EXPECT_FALSE(audio()->isBackgroundMusicPlaying());
    EXPECT_EQ(audio()->activeEffectCount(), 0u);
    EXPECT_TRUE(audio()->calls().empty());
    EXPECT_FLOAT_EQ(audio()->getEffectsVolume(), 1.f);
    EXPECT_FALSE(audio()->isEffectLoaded(kClick));
}

}  // namespace
