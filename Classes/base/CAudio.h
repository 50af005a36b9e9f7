// The game's sound service: background music and sound effects by logical
// name, the two player switches (effects on, music on) kept in the settings
// store, and a short list of timed effects (an effect that starts after a
// delay, or one that is stopped after a duration) run on the per-frame update.
//
// Logical names map to files through `CAudioData` ("audio.xml"). Until
// `initAudio` has run every operation does nothing, so screens built before
// start-up has finished are silent rather than wrong.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "base/Singleton.h"
#include "engine/base/Ref.h"

// The table of logical sound names and their files, read from "audio.xml":
// the root element's children are rows with the attributes "name" and "url";
// element names are not checked, a later row with the same name replaces the
// earlier one, a row without both attributes is skipped.
class CAudioData {
public:
    // The table, read on first use; lives for the process.
    static CAudioData* Self();
    // Drops the table so that the next Self reads the file again (process
    // reset in tests; the game never deletes it).
    static void destroyInstance();

    // The file of a logical name, or "" when the name is unknown.
    std::string getElementByName(const std::string& name) const;
    // Empties the table and reads "audio.xml" again; a missing or broken
    // file leaves the table empty.
    void readXmlData();

    size_t size() const { return files_.size(); }

private:
    friend class hollin::Singleton<CAudioData>;
    CAudioData() = default;
    std::map<std::string, std::string> files_;
};

class CAudio : public engine::Ref {
public:
    // A timed effect waiting to start or to be stopped.
    struct AudioEffectInfo {
        std::string path;
        float duration = 0.f;  // seconds; below kNoTime means none
        float delay = 0.f;     // seconds
        bool loop = false;
        float startTime = 0.f;  // the service clock when the entry was queued
        bool started = false;
        unsigned effectId = 0;  // the audio engine's id once played
    };

    // Durations and delays below this count as none.
    static constexpr float kNoTime = 0.001f;

    // The service, created on first call with every switch off, no current
    // music and no timed effects.
    static CAudio* Self();
    // Stops the per-frame update and drops the service (process reset in
    // tests; the game never deletes it).
    static void destroyInstance();

    // Reads the switches ("CloseEffect", "CloseBackgroundMusic", both default
    // false), marks the service initialised, sets the clock to 0 and registers
    // the per-frame update at priority 0.
    void initAudio();

    // Plays the named effect once, when effects are on; an unknown name plays
    // nothing.
    void playEffect(const std::string& name);
    // A timed effect: plays now or after `delay`, and stops after `duration`
    // (counted from this call). A looping effect without a duration is
    // refused, so a loop always ends.
    void playEffectManual(const std::string& name, float duration, float delay, bool loop);

    // Starts the named track looped, when music is on and the name differs
    // from the current track; the same name again does not restart it.
    void playBackgroundMusic(const std::string& name);
    // Forgets the current track and stops the player (its data stays loaded).
    void stopBackgroundMusic();
    void pauseBackgroundMusic();
    // Resumes the current track; when the platform has dropped it, starts it
    // again from the beginning.
    void resumeBackgroundMusic();

    // The switches; each stores its setting and flushes the store.
    void openEffect();
    void closeEffect();           // effects already playing go on
    void openBackgroundMusic();   // starts nothing; the caller plays a track
    void closeBackgroundMusic();  // stops the music

    // The per-frame step: advances the clock and starts or stops timed effects.
    void update(float dt);

    bool isInitialised() const { return initialised_; }
    bool isEffectOn() const { return effectOn_; }
    bool isMusicOn() const { return musicOn_; }
    const std::string& getCurrentMusic() const { return currentMusic_; }
    float getClock() const { return clock_; }
    const std::vector<AudioEffectInfo>& getTimedEffects() const { return timedEffects_; }

private:
    friend class hollin::Singleton<CAudio>;
    CAudio() = default;
    // Plays a file once or looped at pitch 1, pan 0, gain 1.
    static unsigned playFile(const std::string& path, bool loop);

    bool effectOn_ = false;
    bool musicOn_ = false;
    bool initialised_ = false;
    std::string currentMusic_;
    float clock_ = 0.f;
    std::vector<AudioEffectInfo> timedEffects_;
};
