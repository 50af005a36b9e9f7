// The sound service: the name table, music call sequences on the recording
// audio engine, the two switches and their settings, and timed effects.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/CAudio.h"
#include "base/Singleton.h"
#include "host/HostLoop.h"
#include "model/ServiceCalls.h"
#include "model/SystemSetup.h"
#include "support/EngineFixture.h"
#include "support/Journal.h"

using engine::SimpleAudioEngine;

namespace {

// Tests drive the service by logical names and judge it by the calls the player recorded, the
// stored settings and the service's own state. That state outlives a single table case, so the
// loops reset the singletons they depend on, and initialise the service again where they use it,
// before the next case runs.
class AudioTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // As at start-up: the sounds and "audio.xml" sit in the "Audio" folder.
        engine::FileUtils::getInstance()->addSearchPath("Audio");
        // The switches' requests are recorded only.
        ServiceCalls::sender() = nullptr;
    }

    // Looked up on each use rather than kept in the fixture, because cases reset the service and
    // end the player, after which an older pointer must not be used.
    static CAudio* audio() { return CAudio::Self(); }
    static SimpleAudioEngine* player() { return SimpleAudioEngine::getInstance(); }

    // The recorded calls of the given methods (all when empty), as text.
    static std::vector<std::string> calls(const std::vector<std::string>& methods = {}) {
        std::vector<std::string> out;
        for (const auto& call : player()->calls()) {
            // An empty filter starts as a match and keeps everything; otherwise one equal method
            // name is enough. The recorded order is kept, which the sequence tests rely on.
            bool wanted = methods.empty();
            for (const auto& m : methods) wanted = wanted || call.method == m;
            if (wanted) out.push_back(call.text());
        }
        return out;
    }

    // Puts an "audio.xml" in front of the sample one.
    void useAudioXml(const std::string& text) {
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_TRUE(engine::FileUtils::writeFileAtomically(writableDir_ + "audio.xml", text));
        engine::FileUtils::getInstance()->addSearchPath(writableDir_, true);
        // The table is held by a singleton, so the new file is seen only after that is dropped.
        // The file and its search path have to be in place before the next lookup.
        hollin::SingletonRegistry::reset({hollin::ResetOrder::CAudioData});
    }
};

TEST_F(AudioTest, SampleTableNamesAnExistingFileForEveryLogicalName) {
    const char* const names[] = {"hollin_02",  "hollin_03",          "hollin_04",    "hollin_05",      "click_normal",
                                 "click_01",   "click_02",           "popup_window", "card_come_2",    "card_move",
                                 "card_break", "card_number_change", "no_pair",      "Texas_holdem",   "enemy_come_0",
                                 "boss_come",  "count_dow",          "get_s",        "player_levelup", "battle_victory",
                                 "battle_fail"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        // The lookup gives a file name relative to the search paths, so the existence check
        // depends on the "Audio" path added in SetUp.
        std::string file = CAudioData::Self()->getElementByName(name);
        ASSERT_FALSE(file.empty());
        EXPECT_TRUE(engine::FileUtils::getInstance()->isFileExist(file));
    }
    // An unknown name gives an empty string, not an error.
    EXPECT_EQ(CAudioData::Self()->getElementByName("no_such_sound"), "");
}

// One table file with the lookups it must answer. The size is compared too, because a lookup alone
// can't tell a skipped row from one stored with an empty file.
struct TableCase {
    const char* label;
    const char* xml;                                           // nullptr: no file at all
    std::vector<std::pair<std::string, std::string>> lookups;  // name -> expected file
    size_t size;
};

// Rows merge by name: in the first case three rows give a size of 2, and "one" ends as 1b.wav. In
// the unclosed file the row itself is complete, yet it is dropped, so a parse error discards the
// whole table and not just the rest of it.
TEST_F(AudioTest, TableReadsRowsByNameAndUrlAndSurvivesBrokenFiles) {
    const std::vector<TableCase> cases = {
        {"rows of any element name; a later row replaces an earlier one",
         "<a><x name='one' url='1.wav'/><y name='two' url='2.wav'/><z name='one' url='1b.wav'/></a>",
         {{"one", "1b.wav"}, {"two", "2.wav"}},
         2},
        {"a row without both attributes is skipped",
         "<a><r name='one'/><r url='x.wav'/><r name='two' url='2.wav'/></a>",
         {{"one", ""}, {"two", "2.wav"}},
         1},
        {"entities are processed and whitespace kept",
         "<a><r name='a&amp;b' url=' s p.wav'/></a>",
         {{"a&b", " s p.wav"}},
         1},
        {"a file that does not parse gives an empty table", "<a><r name='one' url='1.wav'>", {{"one", ""}}, 0},
        {"an empty file gives an empty table", "", {{"one", ""}}, 0},
        {"a root without rows gives an empty table", "<a/>", {{"one", ""}}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Each round overwrites the same file, so no rows of an earlier case can remain.
        useAudioXml(c.xml);
        for (const auto& [name, file] : c.lookups) EXPECT_EQ(CAudioData::Self()->getElementByName(name), file) << name;
        EXPECT_EQ(CAudioData::Self()->size(), c.size);
    }
}

TEST_F(AudioTest, MissingTableMakesEveryPlayCallSilent) {
    // This replaces the whole list instead of adding to it, which also hides the sample table.
    engine::FileUtils::getInstance()->setSearchPaths({writableDir_});
    // The capture begins before initAudio, so that the message about the missing table falls
    // within it.
    engine::LogCapture log;
    audio()->initAudio();
    audio()->playBackgroundMusic("hollin_02");
    audio()->playEffect("click_normal");
    audio()->playEffectManual("click_normal", 1.f, 0.f, true);
    // The list is unfiltered: a name without a file must not even cause the stop that precedes a
    // normal start.
    EXPECT_TRUE(calls().empty());
    EXPECT_EQ(audio()->getCurrentMusic(), "");
    EXPECT_TRUE(log.contains("@@ DATAD: audio.xml - missing or empty")) << log.joined();
}

// Expected texts are compared whole, arguments included. A successful start is recorded as a stop
// followed by a play, even when nothing was playing before.
const char* const kStop = "stopBackgroundMusic release=0";
const char* const kPlay02 = "playBackgroundMusic hollin_02.wav loop=1";
const char* const kPlay03 = "playBackgroundMusic hollin_03.wav loop=1";

// The run function receives a freshly initialised service. The current track and the playing flag
// are separate because they can differ: a paused track is still current but not playing.
struct MusicCase {
    const char* label;
    std::function<void(CAudio*)> run;
    std::vector<std::string> calls;  // recorded music calls
    std::string current;             // the service's current track afterwards
    bool playing;
};

TEST_F(AudioTest, MusicCallSequences) {
    const std::vector<MusicCase> cases = {
        {"a track starts looped",
         [](CAudio* a) { a->playBackgroundMusic("hollin_02"); },
         {kStop, kPlay02},
         "hollin_02",
         true},
        {"the same track twice starts once",
         [](CAudio* a) {
             // The second call returns before the stop, so the track isn't restarted.
             a->playBackgroundMusic("hollin_02");
             a->playBackgroundMusic("hollin_02");
         },
         {kStop, kPlay02},
         "hollin_02",
         true},
        {"after a stop the same track starts again",
         [](CAudio* a) {
             // Three stops are expected: one before the first play, one from the explicit call and
             // one before the second play. The explicit stop clears the current track, which is
             // why the same name isn't taken for a repeat.
             a->playBackgroundMusic("hollin_02");
             a->stopBackgroundMusic();
             a->playBackgroundMusic("hollin_02");
         },
         {kStop, kPlay02, kStop, kStop, kPlay02},
         "hollin_02",
         true},
        {"another track replaces the current one",
         [](CAudio* a) {
             a->playBackgroundMusic("hollin_02");
             a->playBackgroundMusic("hollin_03");
         },
         {kStop, kPlay02, kStop, kPlay03},
         "hollin_03",
         true},
        {"an unknown name leaves the current track",
         [](CAudio* a) {
             // The name is resolved before the old track is stopped, so a bad name doesn't silence
             // the music.
             a->playBackgroundMusic("hollin_02");
             a->playBackgroundMusic("no_such_track");
         },
         {kStop, kPlay02},
         "hollin_02",
         true},
        {"closing the music stops it and later plays are ignored",
         [](CAudio* a) {
             // The last play adds no call at all, not even its usual stop, and the current track
             // stays empty.
             a->playBackgroundMusic("hollin_02");
             a->closeBackgroundMusic();
             a->playBackgroundMusic("hollin_03");
         },
         {kStop, kPlay02, kStop},
         "",
         false},
        {"opening the music starts nothing; the next play does",
         [](CAudio* a) {
             // The first recorded stop comes from closing, although nothing was playing, and the
             // second belongs to the play. Opening adds none, and the closed track isn't
             // remembered.
             a->closeBackgroundMusic();
             a->openBackgroundMusic();
             EXPECT_EQ(a->getCurrentMusic(), "");
             a->playBackgroundMusic("hollin_03");
         },
         {kStop, kStop, kPlay03},
         "hollin_03",
         true},
        {"pause keeps the current track",
         [](CAudio* a) {
             a->playBackgroundMusic("hollin_02");
             a->pauseBackgroundMusic();
         },
         {kStop, kPlay02, "pauseBackgroundMusic"},
         "hollin_02",
         false},
        {"resume of a paused track resumes it",
         [](CAudio* a) {
             // Resuming continues the track without a new stop and play, so it doesn't begin
             // again.
             a->playBackgroundMusic("hollin_02");
             a->pauseBackgroundMusic();
             a->resumeBackgroundMusic();
         },
         {kStop, kPlay02, "pauseBackgroundMusic", "resumeBackgroundMusic"},
         "hollin_02",
         true},
        {"resume while playing does nothing",
         [](CAudio* a) {
             // The player is asked to resume only when the track isn't already playing, so no
             // resume is recorded here.
             a->playBackgroundMusic("hollin_02");
             a->resumeBackgroundMusic();
         },
         {kStop, kPlay02},
         "hollin_02",
         true},
        {"resume of a track the platform dropped starts it from the beginning",
         [](CAudio* a) {
             // The track ends behind the service's back, while the service still holds its name.
             // The resume is tried first; as nothing plays after it, the service starts the track
             // again with the usual stop and play, which makes six calls.
             a->playBackgroundMusic("hollin_02");
             a->pauseBackgroundMusic();
             SimpleAudioEngine::getInstance()->endBackgroundMusicForTesting();
             a->resumeBackgroundMusic();
         },
         {kStop, kPlay02, "pauseBackgroundMusic", "resumeBackgroundMusic", kStop, kPlay02},
         "hollin_02",
         true},
        {"resume without a current track does nothing",
         [](CAudio* a) {
             // The stop cleared the name, so there is nothing to resume or restart.
             a->playBackgroundMusic("hollin_02");
             a->stopBackgroundMusic();
             a->resumeBackgroundMusic();
         },
         {kStop, kPlay02, kStop},
         "",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // A new service and an ended player give each case an empty call list and no current
        // track. Without this, calls of the previous case would be compared as well.
        hollin::SingletonRegistry::reset({hollin::ResetOrder::CAudio});
        SimpleAudioEngine::end();
        audio()->initAudio();
        c.run(audio());
        EXPECT_EQ(
            calls({"playBackgroundMusic", "stopBackgroundMusic", "pauseBackgroundMusic", "resumeBackgroundMusic"}),
            c.calls);
        EXPECT_EQ(audio()->getCurrentMusic(), c.current);
        EXPECT_EQ(player()->isBackgroundMusicPlaying(), c.playing);
    }
}

TEST_F(AudioTest, EverythingIsIgnoredBeforeInit) {
    // Both the switches and the play calls are tried, since opening a switch must not stand in for
    // initAudio.
    auto* a = audio();
    a->openEffect();
    a->openBackgroundMusic();
    a->playBackgroundMusic("hollin_02");
    a->playEffect("click_normal");
    a->playEffectManual("click_normal", 1.f, 0.5f, false);
    a->pauseBackgroundMusic();
    a->resumeBackgroundMusic();
    a->stopBackgroundMusic();
    a->closeEffect();
    a->closeBackgroundMusic();
    // Frames run as well, to show that the service's updates make no calls either.
    pump(10);
    EXPECT_TRUE(calls().empty());
    EXPECT_FALSE(a->isEffectOn());
    EXPECT_FALSE(a->isMusicOn());
    // The keys must be absent, not just false: a close call before initAudio must not write a
    // setting that a later start would read.
    EXPECT_FALSE(engine::UserDefault::getInstance()->hasKey("CloseEffect"));
    EXPECT_FALSE(engine::UserDefault::getInstance()->hasKey("CloseBackgroundMusic"));
}

// The settings say "closed" while the service says "on", so the senses are opposite. The pair 1, 0
// stores true for effects and false for music, and expects effects off and music on.
struct SwitchCase {
    const char* label;
    int closeEffect, closeMusic;  // stored settings before init; -1 absent
    bool effectOn, musicOn;
};

TEST_F(AudioTest, InitReadsTheStoredSwitches) {
    const std::vector<SwitchCase> cases = {
        {"nothing stored: both on", -1, -1, true, true},
        {"effects closed", 1, 0, false, true},
        {"music closed", 0, 1, true, false},
        {"both closed", 1, 1, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        auto* settings = engine::UserDefault::getInstance();
        // Settings outlive the service, so old values are removed first; otherwise -1 would not
        // mean absent.
        settings->deleteValueForKey("CloseEffect");
        settings->deleteValueForKey("CloseBackgroundMusic");
        if (c.closeEffect >= 0) settings->setBoolForKey("CloseEffect", c.closeEffect == 1);
        if (c.closeMusic >= 0) settings->setBoolForKey("CloseBackgroundMusic", c.closeMusic == 1);
        // The switches are read in initAudio, so the service is renewed after the settings are
        // written.
        hollin::SingletonRegistry::reset({hollin::ResetOrder::CAudio});
        audio()->initAudio();
        EXPECT_EQ(audio()->isEffectOn(), c.effectOn);
        EXPECT_EQ(audio()->isMusicOn(), c.musicOn);
        EXPECT_TRUE(audio()->isInitialised());
    }
}

TEST_F(AudioTest, SwitchesAreStoredAndFlushedAtOnce) {
    struct Case {
        const char* label;
        std::function<void(CAudio*)> run;
        bool closeEffect, closeMusic;  // as read back from the settings file
    };
    const std::vector<Case> cases = {
        {"close effects", [](CAudio* a) { a->closeEffect(); }, true, false},
        {"close music", [](CAudio* a) { a->closeBackgroundMusic(); }, false, true},
        {"close and open again",
         [](CAudio* a) {
             a->closeEffect();
             a->closeBackgroundMusic();
             a->openEffect();
             a->openBackgroundMusic();
         },
         false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        engine::UserDefault::getInstance()->deleteValueForKey("CloseEffect");
        engine::UserDefault::getInstance()->deleteValueForKey("CloseBackgroundMusic");
        // The deletion is flushed too, or the file could still hold the previous case's values
        // when it is read again.
        engine::UserDefault::getInstance()->flush();
        hollin::SingletonRegistry::reset({hollin::ResetOrder::CAudio});
        audio()->initAudio();
        c.run(audio());
        // A fresh store reads the file: what was not flushed is lost.
        host::reopenSettings();
        // Fetched again after the reopening, because the earlier store has been replaced. The
        // false defaults make an absent key count as not closed.
        auto* settings = engine::UserDefault::getInstance();
        EXPECT_EQ(settings->getBoolForKey("CloseEffect", false), c.closeEffect);
        EXPECT_EQ(settings->getBoolForKey("CloseBackgroundMusic", false), c.closeMusic);
        // The next start reads them back.
        hollin::SingletonRegistry::reset({hollin::ResetOrder::CAudio});
        // The stored values are negated below: a closed setting of true has to come back as a
        // switch that is off.
        audio()->initAudio();
        EXPECT_EQ(audio()->isEffectOn(), !c.closeEffect);
        EXPECT_EQ(audio()->isMusicOn(), !c.closeMusic);
    }
}

TEST_F(AudioTest, PlainEffectPlaysOnceAtFullVolumeWhileEffectsAreOn) {
    audio()->initAudio();
    audio()->playEffect("click_normal");
    // Neither the unknown name nor the effect played while closed reaches the player. The ids show
    // it too: popup_window gets id 2, so nothing in between used one up.
    audio()->playEffect("no_such_effect");
    audio()->closeEffect();
    audio()->playEffect("click_02");
    audio()->openEffect();
    audio()->playEffect("popup_window");
    EXPECT_EQ(calls({"playEffect"}),
              (std::vector<std::string>{"playEffect click_normal.wav loop=0 pitch=1 pan=0 gain=1 id=1",
                                        "playEffect popup_window.wav loop=0 pitch=1 pan=0 gain=1 id=2"}));
}

// A recorded effect call and the frame it happened on (0 = during the setup).
struct Step {
    // Frame numbers start at 1 with the first pumped frame, which leaves 0 for calls made directly
    // by the setup.
    int frame;
    std::string call;
    // Needed to compare whole step vectors; the output operator below makes a mismatch readable in
    // the test's message.
    bool operator==(const Step& o) const { return frame == o.frame && call == o.call; }
};

std::ostream& operator<<(std::ostream& out, const Step& s) { return out << "frame " << s.frame << ": " << s.call; }

// The steps are the complete list of effect calls, so an extra call fails the case just as a
// missing one does.
struct TimedCase {
    const char* label;
    std::function<void(CAudio*)> setup;
    std::vector<Step> steps;
    // Frames must be in ascending order and within 0 to 12. The checks are walked with one cursor,
    // so an entry out of order would hold back itself and those behind it without failing.
    std::vector<std::pair<int, size_t>> entries;  // frame -> timed entries left after it
};

// The texts contain id 1, so they hold only for the first effect after the player was ended.
const char* const kLoopOn = "playEffect card_move.wav loop=1 pitch=1 pan=0 gain=1 id=1";
const char* const kOnceOn = "playEffect card_move.wav loop=0 pitch=1 pan=0 gain=1 id=1";
const char* const kStop1 = "stopEffect id=1";

// Frames are 0.25 s, a binary fraction, so the clock hits whole values exactly
// and the strict "less than the clock" comparisons are deterministic.
TEST_F(AudioTest, TimedEffectsStartAndStopOnTheServiceClock) {
    // A time is over only once the clock has passed it. A 2 s loop reaches 2.0 on frame 8 and
    // stops on frame 9, at 2.25; a 1.5 s delay is reached on frame 6 and the sound starts on frame
    // 7. Both times count from the call: with a 1 s delay and 0.5 s duration the sound starts on
    // frame 5 and, its duration being over already, stops on frame 6.
    const std::vector<TimedCase> cases = {
        {"a loop without a duration is refused",
         [](CAudio* a) { a->playEffectManual("card_move", 0.f, 0.f, true); },
         {},
         {{0, 0}}},
        {"a loop with a duration plays now and stops after it",
         [](CAudio* a) { a->playEffectManual("card_move", 2.f, 0.f, true); },
         {{0, kLoopOn}, {9, kStop1}},
         {{0, 1}, {8, 1}, {9, 0}}},
        {"a loop of the shortest duration still ends",
         [](CAudio* a) { a->playEffectManual("card_move", CAudio::kNoTime, 0.f, true); },
         {{0, kLoopOn}, {1, kStop1}},
         {{0, 1}, {1, 0}}},
        {"a plain effect plays now and needs no entry",
         [](CAudio* a) { a->playEffectManual("card_move", 0.f, 0.f, false); },
         {{0, kOnceOn}},
         {{0, 0}}},
        {"a delayed effect starts after its delay and leaves on the next frame",
         [](CAudio* a) { a->playEffectManual("card_move", 0.f, 1.5f, false); },
         {{7, kOnceOn}},
         {{0, 1}, {7, 1}, {8, 0}}},
        {"a delay longer than the duration stops the sound on the frame after it starts",
         [](CAudio* a) { a->playEffectManual("card_move", 0.5f, 1.f, false); },
         {{5, kOnceOn}, {6, kStop1}},
         {{5, 1}, {6, 0}}},
        {"a delayed loop stops at the duration counted from the call",
         [](CAudio* a) { a->playEffectManual("card_move", 1.f, 0.5f, true); },
         {{3, kLoopOn}, {5, kStop1}},
         {{4, 1}, {5, 0}}},
        {"an unknown name does nothing",
         [](CAudio* a) { a->playEffectManual("no_such_effect", 1.f, 0.5f, false); },
         {},
         {{0, 0}}},
        {"closed effects refuse new timed effects",
         [](CAudio* a) {
             // The switch is checked at the call, so nothing is queued and a later opening has
             // nothing to start.
             a->closeEffect();
             a->playEffectManual("card_move", 1.f, 0.5f, false);
         },
         {},
         {{0, 0}}},
        {"entries queued before closing still start and stop",
         [](CAudio* a) {
             // Closing doesn't touch the queue, and the clock doesn't ask the switch: the loop
             // starts on frame 3, at 0.75, and stops on frame 5, at 1.25. Otherwise a loop already
             // queued or playing could lose its stop.
             a->playEffectManual("card_move", 1.f, 0.5f, true);
             a->closeEffect();
         },
         {{3, kLoopOn}, {5, kStop1}},
         {{5, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The new service also starts its clock at 0, on which the frame numbers depend.
        hollin::SingletonRegistry::reset({hollin::ResetOrder::CAudio});
        SimpleAudioEngine::end();
        // Some cases close the effects, and that setting is stored; left in place it would silence
        // the cases after them.
        engine::UserDefault::getInstance()->deleteValueForKey("CloseEffect");
        audio()->initAudio();
        c.setup(audio());
        std::vector<Step> steps;
        size_t seen = 0;
        // The full list is read each time, and the cursor marks how far it was handled, so only
        // new calls get the current frame number.
        auto collect = [&](int frame) {
            auto now = calls({"playEffect", "stopEffect"});
            for (; seen < now.size(); ++seen) steps.push_back({frame, now[seen]});
        };
        // Collected before the first pump, so that immediate sounds count as frame 0.
        collect(0);
        size_t nextCheck = 0;
        for (int frame = 0; frame <= 12; ++frame) {
            if (frame > 0) {
                pump(1, 0.25f);
                collect(frame);
            }
            // Checked after the frame's update. A loop rather than a single test, so that several
            // entries could name the same frame.
            while (nextCheck < c.entries.size() && c.entries[nextCheck].first == frame) {
                EXPECT_EQ(audio()->getTimedEffects().size(), c.entries[nextCheck].second) << "after frame " << frame;
                ++nextCheck;
            }
        }
        EXPECT_EQ(steps, c.steps);
        // Twelve frames of 0.25 s make 3 s. The clock runs even when no entry is waiting, as the
        // refused cases show.
        EXPECT_FLOAT_EQ(audio()->getClock(), 3.f);
    }
}

TEST_F(AudioTest, StoppedLoopIsNoLongerActiveInThePlayer) {
    audio()->initAudio();
    audio()->playEffectManual("card_move", 1.f, 0.f, true);
    ASSERT_EQ(audio()->getTimedEffects().size(), 1u);
    // The id is read while the entry exists, since the entry is removed together with the stop.
    // The ASSERT above protects the index.
    unsigned id = audio()->getTimedEffects()[0].effectId;
    EXPECT_TRUE(player()->isEffectPlaying(id));
    // Six frames take the clock to 1.5; the loop of 1 s has been stopped on the fifth, at 1.25.
    pumpFor(1.5f, 0.25f);
    EXPECT_FALSE(player()->isEffectPlaying(id));
}

TEST_F(AudioTest, SoundSwitchDrivesMusicAndEffects) {
    // The expected calls are those of the switch alone. Turning it on opens the effects before the
    // click, which is therefore heard; turning it off makes no click.
    struct Case {
        const char* label;
        bool musicClosedBefore;
        bool on;
        std::vector<std::string> calls;
        bool musicOn, effectOn;
    };
    const std::vector<Case> cases = {
        {"on while the music was off starts the music and clicks",
         true,
         true,
         {kStop, kPlay02, "playEffect click_01.wav loop=0 pitch=1 pan=0 gain=1 id=1"},
         true,
         true},
        {"off stops the music at once", false, false, {kStop}, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Both records are renewed, as the setup keeps its own switch beside the two of the sound
        // service.
        hollin::SingletonRegistry::reset({hollin::ResetOrder::CAudio, hollin::ResetOrder::SystemSetup});
        SimpleAudioEngine::end();
        audio()->initAudio();
        if (c.musicClosedBefore)
            audio()->closeBackgroundMusic();
        else
            audio()->playBackgroundMusic("hollin_02");
        // Removes the calls made while preparing the case. Effect ids are unaffected, and the
        // click is still the first effect, with id 1.
        player()->clearCalls();
        SystemSetup::Self()->setSystemSetup(SYSTEMSETUPTYPE_SOUND, c.on);
        EXPECT_EQ(calls({"playBackgroundMusic", "stopBackgroundMusic", "playEffect"}), c.calls);
        EXPECT_EQ(audio()->isMusicOn(), c.musicOn);
        EXPECT_EQ(audio()->isEffectOn(), c.effectOn);
        EXPECT_EQ(SystemSetup::Self()->checkOpen(SYSTEMSETUPTYPE_SOUND), c.on);
        EXPECT_EQ(player()->isBackgroundMusicPlaying(), c.on);
    }
    // The switch is stored: a fresh record reads it back; the others default on.
    hollin::SingletonRegistry::reset({hollin::ResetOrder::SystemSetup});
    // What follows reads the last case's result, so the off case has to stay last. The settings
    // are reopened before the new record is first used, which makes it read from the file.
    host::reopenSettings();
    EXPECT_FALSE(SystemSetup::Self()->checkOpen(SYSTEMSETUPTYPE_SOUND));
    EXPECT_TRUE(SystemSetup::Self()->checkOpen(SYSTEMSETUPTYPE_ENERGYMAX));
}

TEST_F(AudioTest, ServerSideSwitchesAreSentTogether) {
    std::vector<ServiceRequest> sent;
    // The sender holds a reference to the local list, so it may be called only while this test
    // runs. Requests are recorded and never answered.
    ServiceCalls::sender() = ([&](const ServiceRequest& r, ServiceCalls::Answer) { sent.push_back(r); });
    SystemSetup::Self()->setSystemSetup(SYSTEMSETUPTYPE_INFORMATION, false);
    SystemSetup::Self()->setSystemSetup(SYSTEMSETUPTYPE_SHOPUPDATE, false);
    SystemSetup::Self()->setSystemSetup(SYSTEMSETUPTYPE_PVPATTACK, false);
    // Three switches change but two requests are sent, so one of the three isn't reported to the
    // server. The count is asserted before the entries are indexed.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].path, "User/setup");
    // A request carries both values, not just the changed one: the second keeps the 0 already sent
    // and changes the 1, giving "0,0".
    EXPECT_EQ(sent[0].params.at("info"), "1,0");
    EXPECT_EQ(sent[1].params.at("info"), "0,0");
    EXPECT_TRUE(sent[1].busy);
}

}  // namespace
