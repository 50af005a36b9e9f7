// Background music and sound effects. Nothing is heard on these machines: the
// engine keeps the player state a device would have (which track is loaded,
// playing or paused, which effects are active, the volumes) and records every
// control call with its arguments, so tests can observe what the game asked
// for. Queries (is playing, volumes, state getters) are not recorded.
//
// Files are resolved through FileUtils. A file that is found nowhere is logged
// and the call is still recorded (with `found` false), but nothing starts:
// the music does not count as playing and the effect id returned is never
// active. Effect ids are unique for the life of the engine and start at 1.
//
// Calls that do not apply are harmless: stopping when nothing plays, pausing
// what is not playing, resuming what is not paused, and any call naming an
// unknown effect id change nothing. Sounds have no length here: a track or
// effect plays until it is stopped. The mixer keeps at most
// kMaxActiveEffects effects; past that the oldest one-shot effect counts as
// finished, as it would have on a device.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

namespace engine {

struct AudioCall {
    std::string method;  // the member function's name, e.g. "playEffect"
    std::string file;    // as given; "" for calls without a file
    bool found = true;   // false when `file` was not found
    bool loop = false;
    float pitch = 1.f, pan = 0.f, gain = 1.f;  // playEffect
    float volume = 0.f;                        // set...Volume (after clamping)
    bool releaseData = false;                  // stopBackgroundMusic
    unsigned effectId = 0;                     // the id named, or returned by playEffect
    // One line, e.g. "playEffect sfx/click.wav loop=0 pitch=1 pan=0 gain=1 id=3".
    std::string text() const;
};

class SimpleAudioEngine {
public:
    static constexpr size_t kMaxActiveEffects = 32;

    static SimpleAudioEngine* getInstance();
    // Stops everything and destroys the engine; the next getInstance starts afresh.
    static void end();
    static void destroyInstance() { end(); }
    static bool hasInstance();

    // Background music: one track at a time.
    void preloadBackgroundMusic(const std::string& file);
    // Starts the file from its beginning (also when it is the current track),
    // replacing whatever track was loaded.
    void playBackgroundMusic(const std::string& file, bool loop = false);
    // Keeps the track's data loaded unless `releaseData`.
    void stopBackgroundMusic(bool releaseData = false);
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    // Restarts a playing or paused track from the beginning (it plays afterwards).
    void rewindBackgroundMusic();
    bool isBackgroundMusicPlaying() const { return music_ == MusicState::Playing; }
    bool isBackgroundMusicPaused() const { return music_ == MusicState::Paused; }
    // The track playing or paused ("" when stopped), as the game named it.
    const std::string& getCurrentBackgroundMusic() const { return musicFile_; }
    bool getCurrentBackgroundMusicLoops() const { return musicLoop_; }
    bool isBackgroundMusicLoaded(const std::string& file) const;
    float getBackgroundMusicVolume() const { return musicVolume_; }
    void setBackgroundMusicVolume(float volume);  // clamped to 0..1

    // Effects.
    void preloadEffect(const std::string& file);
    unsigned playEffect(const std::string& file, bool loop = false, float pitch = 1.f, float pan = 0.f,
                        float gain = 1.f);
    void pauseEffect(unsigned id);
    void pauseAllEffects();
    void resumeEffect(unsigned id);
    void resumeAllEffects();
    void stopEffect(unsigned id);
    void stopAllEffects();
    // Drops the file's data and stops its active effects.
    void unloadEffect(const std::string& file);
    float getEffectsVolume() const { return effectsVolume_; }
    void setEffectsVolume(float volume);  // clamped to 0..1
    bool isEffectPlaying(unsigned id) const;
    bool isEffectPaused(unsigned id) const;
    size_t activeEffectCount() const { return effects_.size(); }
    bool isEffectLoaded(const std::string& file) const;

    // The recorded calls, oldest first.
    const std::vector<AudioCall>& calls() const { return calls_; }
    void clearCalls() { calls_.clear(); }
    // How many recorded calls have this method name.
    size_t callCount(const std::string& method) const;

    // Test hook: the platform ended the music by itself (the track finished or
    // was dropped while the game was in the background); resume does nothing.
    void endBackgroundMusicForTesting();

private:
    SimpleAudioEngine() = default;
    enum class MusicState { Stopped, Playing, Paused };
    struct Effect {
        std::string path;
        bool loop;
        bool paused;
        unsigned long startOrder;
    };
    // Resolves and logs a missing file; returns the full path or "".
    std::string resolve(const std::string& file, const char* method);
    AudioCall& record(const std::string& method, const std::string& file = std::string());
    void makeRoomForEffect();

    MusicState music_ = MusicState::Stopped;
    std::string musicFile_;
    std::string musicPath_;  // full path of the last track started; its data stays loaded after a stop
    bool musicLoop_ = false;
    std::set<std::string> loadedMusic_;    // full paths
    std::set<std::string> loadedEffects_;  // full paths
    std::map<unsigned, Effect> effects_;
    unsigned lastEffectId_ = 0;
    unsigned long startCounter_ = 0;
    float musicVolume_ = 1.f;
    float effectsVolume_ = 1.f;
    std::vector<AudioCall> calls_;
};

}  // namespace engine
