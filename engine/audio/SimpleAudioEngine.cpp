/*
 * Keeps the state of a music player and of the active effects in memory, and logs each control
 * call in calls_. A control method first appends its AudioCall through record, then fills in the
 * arguments; those that preload or start a file pass its name through resolve and change no player
 * state when the path comes back empty. Music moves between Stopped, Playing and Paused, while
 * effects sit in a map by id that is trimmed before a new one goes in. Loaded files are tracked by
 * full path, so names that resolve to one path count as one file.
 */
#include "engine/audio/SimpleAudioEngine.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/base/Log.h"
#include "engine/support/FileUtils.h"

namespace engine {

namespace {

SimpleAudioEngine* gAudio = nullptr;

// With %g, trailing zeros are dropped: 1.0 prints as "1" and 0.25 as "0.25".
std::string number(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
    return buf;
}

// Brings a volume into 0..1: 1.5 gives 1 and -0.2 gives 0. NaN counts as silence, so neither the
// state nor the recorded call holds it.
float clampVolume(float v) {
    if (std::isnan(v)) return 0.f;
    return std::min(1.f, std::max(0.f, v));
}

}  // namespace

std::string AudioCall::text() const {
    std::string out = method;
    if (!file.empty()) out += " " + file;
    if (!found) out += " (missing)";
    if (method == "playBackgroundMusic") out += std::string(" loop=") + (loop ? "1" : "0");
    if (method == "playEffect")
        out += std::string(" loop=") + (loop ? "1" : "0") + " pitch=" + number(pitch) + " pan=" + number(pan) +
               " gain=" + number(gain);
    if (method == "stopBackgroundMusic") out += std::string(" release=") + (releaseData ? "1" : "0");
    if (method == "setBackgroundMusicVolume" || method == "setEffectsVolume") out += " " + number(volume);
    // Ids start at 1, so 0 means that the call names no effect.
    if (effectId) out += " id=" + std::to_string(effectId);
    return out;
}

SimpleAudioEngine* SimpleAudioEngine::getInstance() {
    if (!gAudio) gAudio = new SimpleAudioEngine();
    return gAudio;
}

void SimpleAudioEngine::end() {
    delete gAudio;
    gAudio = nullptr;
}

bool SimpleAudioEngine::hasInstance() { return gAudio != nullptr; }

std::string SimpleAudioEngine::resolve(const std::string& file, const char* method) {
    auto* files = FileUtils::getInstance();
    if (file.empty() || !files->isFileExist(file)) {
        log("SimpleAudioEngine: %s: file not found: \"%s\"", method, file.c_str());
        return std::string();
    }
    return files->fullPathForFilename(file);
}

// Returns a reference into calls_ so that the caller can fill in the rest. It holds only until the
// next record or clearCalls, since another push_back may move the vector's storage.
AudioCall& SimpleAudioEngine::record(const std::string& method, const std::string& file) {
    AudioCall call;
    call.method = method;
    call.file = file;
    calls_.push_back(std::move(call));
    return calls_.back();
}

size_t SimpleAudioEngine::callCount(const std::string& method) const {
    return static_cast<size_t>(
        std::count_if(calls_.begin(), calls_.end(), [&](const AudioCall& c) { return c.method == method; }));
}

// ---------------------------------------------------------------- music

void SimpleAudioEngine::preloadBackgroundMusic(const std::string& file) {
    auto& call = record("preloadBackgroundMusic", file);
    std::string path = resolve(file, "preloadBackgroundMusic");
    call.found = !path.empty();
    if (call.found) loadedMusic_.insert(path);
}

void SimpleAudioEngine::playBackgroundMusic(const std::string& file, bool loop) {
    auto& call = record("playBackgroundMusic", file);
    call.loop = loop;
    std::string path = resolve(file, "playBackgroundMusic");
    call.found = !path.empty();
    // A missing file leaves the player as it was: a track already playing goes on, and musicPath_
    // still names it.
    if (!call.found) return;
    // One music player: the new track replaces the old one.
    loadedMusic_.insert(path);
    musicPath_ = path;
    music_ = MusicState::Playing;
    musicFile_ = file;
    musicLoop_ = loop;
}

void SimpleAudioEngine::stopBackgroundMusic(bool releaseData) {
    auto& call = record("stopBackgroundMusic");
    call.releaseData = releaseData;
    // musicPath_ outlives a plain stop, so a later stop with releaseData still unloads that track.
    // Once it is cleared, a further release has nothing to erase.
    if (releaseData && !musicPath_.empty()) {
        loadedMusic_.erase(musicPath_);
        musicPath_.clear();
    }
    music_ = MusicState::Stopped;
    musicFile_.clear();
    musicLoop_ = false;
}

void SimpleAudioEngine::pauseBackgroundMusic() {
    record("pauseBackgroundMusic");
    // Only a playing track may become paused; otherwise a pause after a stop, followed by a
    // resume, would report music playing without a track.
    if (music_ == MusicState::Playing) music_ = MusicState::Paused;
}

void SimpleAudioEngine::resumeBackgroundMusic() {
    record("resumeBackgroundMusic");
    if (music_ == MusicState::Paused) music_ = MusicState::Playing;
}

void SimpleAudioEngine::rewindBackgroundMusic() {
    record("rewindBackgroundMusic");
    if (music_ != MusicState::Stopped) music_ = MusicState::Playing;
}

bool SimpleAudioEngine::isBackgroundMusicLoaded(const std::string& file) const {
    return loadedMusic_.count(FileUtils::getInstance()->fullPathForFilename(file)) > 0;
}

void SimpleAudioEngine::setBackgroundMusicVolume(float volume) {
    auto& call = record("setBackgroundMusicVolume");
    // The clamped value goes to the call and the state alike: setting 2 records 1 and stores 1.
    musicVolume_ = call.volume = clampVolume(volume);
}

// Unlike a stop, this records no call, and it leaves the track loaded with musicPath_ kept for a
// later release. Since the state is Stopped, a rewind does not revive the track either.
void SimpleAudioEngine::endBackgroundMusicForTesting() {
    music_ = MusicState::Stopped;
    musicFile_.clear();
    musicLoop_ = false;
}

// ---------------------------------------------------------------- effects

void SimpleAudioEngine::preloadEffect(const std::string& file) {
    auto& call = record("preloadEffect", file);
    std::string path = resolve(file, "preloadEffect");
    call.found = !path.empty();
    if (call.found) loadedEffects_.insert(path);
}

unsigned SimpleAudioEngine::playEffect(const std::string& file, bool loop, float pitch, float pan, float gain) {
    // The id is used up even when the file turns out to be missing, so the id of a failed play
    // never comes to name a later effect.
    unsigned id = ++lastEffectId_;
    auto& call = record("playEffect", file);
    call.loop = loop;
    call.pitch = pitch;
    call.pan = pan;
    call.gain = gain;
    call.effectId = id;
    std::string path = resolve(file, "playEffect");
    call.found = !path.empty();
    if (!call.found) return id;
    loadedEffects_.insert(path);
    // Room is made before the insert, so the new effect cannot be the victim: with 32 active, one
    // goes and the new one makes 32 again.
    makeRoomForEffect();
    effects_[id] = Effect{path, loop, false, ++startCounter_};
    return id;
}

void SimpleAudioEngine::makeRoomForEffect() {
    while (effects_.size() >= kMaxActiveEffects) {
        // The oldest one-shot effect would have ended by now; looping ones
        // only when nothing else is left.
        auto victim = effects_.end();
        for (auto it = effects_.begin(); it != effects_.end(); ++it) {
            // The first entry is the starting choice; then a one-shot beats a looping effect, and
            // between two of a kind the lower startOrder wins. With a loop started first and
            // one-shots second and third, the second goes. Being paused makes no difference.
            bool better = victim == effects_.end() || (victim->second.loop && !it->second.loop) ||
                          (victim->second.loop == it->second.loop && it->second.startOrder < victim->second.startOrder);
            if (better) victim = it;
        }
        effects_.erase(victim);
    }
}

void SimpleAudioEngine::pauseEffect(unsigned id) {
    // Recorded before the lookup, so a call with an unknown id still shows up in calls_.
    record("pauseEffect").effectId = id;
    auto it = effects_.find(id);
    if (it != effects_.end()) it->second.paused = true;
}

void SimpleAudioEngine::pauseAllEffects() {
    record("pauseAllEffects");
    for (auto& e : effects_) e.second.paused = true;
}

void SimpleAudioEngine::resumeEffect(unsigned id) {
    record("resumeEffect").effectId = id;
    auto it = effects_.find(id);
    if (it != effects_.end()) it->second.paused = false;
}

void SimpleAudioEngine::resumeAllEffects() {
    record("resumeAllEffects");
    for (auto& e : effects_) e.second.paused = false;
}

void SimpleAudioEngine::stopEffect(unsigned id) {
    record("stopEffect").effectId = id;
    effects_.erase(id);
}

void SimpleAudioEngine::stopAllEffects() {
    record("stopAllEffects");
    effects_.clear();
}

void SimpleAudioEngine::unloadEffect(const std::string& file) {
    record("unloadEffect", file);
    // Active effects hold the full path, so the name is resolved before it is compared with
    // theirs.
    std::string path = FileUtils::getInstance()->fullPathForFilename(file);
    loadedEffects_.erase(path);
    for (auto it = effects_.begin(); it != effects_.end();) {
        // erase returns the entry after the erased one, so the iterator is advanced only when
        // nothing was erased.
        if (it->second.path == path)
            it = effects_.erase(it);
        else
            ++it;
    }
}

void SimpleAudioEngine::setEffectsVolume(float volume) {
    auto& call = record("setEffectsVolume");
    effectsVolume_ = call.volume = clampVolume(volume);
}

bool SimpleAudioEngine::isEffectPlaying(unsigned id) const {
    auto it = effects_.find(id);
    // A paused effect stays in the map and counts towards the limit, but is not playing; an id no
    // longer in the map is neither playing nor paused.
    return it != effects_.end() && !it->second.paused;
}

bool SimpleAudioEngine::isEffectPaused(unsigned id) const {
    auto it = effects_.find(id);
    return it != effects_.end() && it->second.paused;
}

bool SimpleAudioEngine::isEffectLoaded(const std::string& file) const {
    return loadedEffects_.count(FileUtils::getInstance()->fullPathForFilename(file)) > 0;
}

}  // namespace engine
