/*
 * Turns logical sound names into files and plays them through the engine's audio player. A name is
 * looked up in the CAudioData table, and an empty path ends the request in silence. Timed effects
 * go through a queue: playEffectManual stamps an entry with the service clock, and update,
 * scheduled by initAudio, starts or stops it once that clock has passed its mark. The two switches
 * are kept as on flags in memory but stored as their opposites.
 */
#include "base/CAudio.h"

#include <utility>

#include "base/Singleton.h"
#include "base/TableRows.h"
#include "engine/engine.h"

namespace {

hollin::Singleton<CAudioData> gAudioData{
    "CAudioData", hollin::ResetOrder::CAudioData, {[](CAudioData& made) { made.readXmlData(); }}};
// The audio service is scheduled for its per-frame step while it lives.
hollin::Singleton<CAudio> gAudio{"CAudio",
                                 hollin::ResetOrder::CAudio,
                                 {nullptr, [](CAudio* audio) {
                                      // The scheduled callback holds a bare pointer to the
                                      // service, so it must be removed before the release below.
                                      // With no director there is no scheduler to ask.
                                      if (engine::Director::hasInstance())
                                          engine::Director::getInstance()->getScheduler()->unscheduleUpdate(audio);
                                      audio->release();
                                  }}};

const char* const kCloseEffect = "CloseEffect";
const char* const kCloseMusic = "CloseBackgroundMusic";

engine::SimpleAudioEngine* player() { return engine::SimpleAudioEngine::getInstance(); }

void storeSwitch(const char* key, bool value) {
    auto* settings = engine::UserDefault::getInstance();
    settings->setBoolForKey(key, value);
    settings->flush();
}

}  // namespace

// ---------------------------------------------------------------- CAudioData

CAudioData* CAudioData::Self() { return gAudioData.get(); }

void CAudioData::destroyInstance() { gAudioData.drop(); }

std::string CAudioData::getElementByName(const std::string& name) const {
    auto it = files_.find(name);
    return it == files_.end() ? std::string() : it->second;
}

void CAudioData::readXmlData() {
    files_.clear();
    tables::forEachRow("audio.xml", [this](const tables::Row& row) {
        const char* name = row.attribute("name");
        const char* url = row.attribute("url");
        if (name && url) files_[name] = url;
    });
}

// ---------------------------------------------------------------- CAudio

CAudio* CAudio::Self() { return gAudio.get(); }

void CAudio::destroyInstance() { gAudio.drop(); }

unsigned CAudio::playFile(const std::string& path, bool loop) {
    return player()->playEffect(path, loop, 1.f, 0.f, 1.f);
}

void CAudio::initAudio() {
    auto* settings = engine::UserDefault::getInstance();
    // The stored keys mean closed, so a player with no saved setting gets false here and starts
    // with sound on.
    effectOn_ = !settings->getBoolForKey(kCloseEffect, false);
    musicOn_ = !settings->getBoolForKey(kCloseMusic, false);
    initialised_ = true;
    clock_ = 0.f;
    engine::Director::getInstance()->getScheduler()->scheduleUpdate(this, 0, false, [this](float dt) { update(dt); });
}

void CAudio::playEffect(const std::string& name) {
    if (!initialised_ || !effectOn_) return;
    std::string path = CAudioData::Self()->getElementByName(name);
    if (path.empty()) return;
    playFile(path, false);
}

void CAudio::playEffectManual(const std::string& name, float duration, float delay, bool loop) {
    if (!initialised_ || !effectOn_) return;
    std::string path = CAudioData::Self()->getElementByName(name);
    if (path.empty()) return;
    const bool hasDuration = duration >= kNoTime;
    // A loop without an end would play for ever.
    if (loop && !hasDuration) return;

    AudioEffectInfo entry;
    entry.path = path;
    entry.duration = duration;
    entry.delay = delay;
    entry.loop = loop;
    entry.startTime = clock_;
    if (delay < kNoTime) {
        entry.effectId = playFile(path, loop);
        entry.started = true;
        // Only an effect that must be stopped needs an entry.
        if (hasDuration) timedEffects_.push_back(entry);
        return;
    }
    // A delayed effect is queued even without a duration, since update needs the entry to start
    // it; the step after the start drops it.
    timedEffects_.push_back(entry);
}

void CAudio::update(float dt) {
    clock_ += dt;
    // Walks the entries in order and keeps those that are not done, in order.
    std::vector<AudioEffectInfo> kept;
    kept.reserve(timedEffects_.size());
    for (auto& entry : timedEffects_) {
        if (entry.started) {
            if (entry.duration < kNoTime) continue;  // it was only waiting to start
            if (entry.startTime + entry.duration < clock_) {
                player()->stopEffect(entry.effectId);
                continue;
            }
        } else if (entry.startTime + entry.delay < clock_) {
            entry.effectId = playFile(entry.path, entry.loop);
            entry.started = true;
        }
        // An entry started in this step is kept too, so its stop is examined no earlier than the
        // next step, even when the duration is shorter than the delay.
        kept.push_back(std::move(entry));
    }
    timedEffects_.swap(kept);
}

void CAudio::playBackgroundMusic(const std::string& name) {
    if (!initialised_ || !musicOn_ || name == currentMusic_) return;
    std::string path = CAudioData::Self()->getElementByName(name);
    if (path.empty()) return;
    player()->stopBackgroundMusic();
    player()->playBackgroundMusic(path, true);
    // Set only once a file was found, so an unknown name leaves the running track and its name
    // alone.
    currentMusic_ = name;
}

void CAudio::stopBackgroundMusic() {
    if (!initialised_) return;
    currentMusic_.clear();
    player()->stopBackgroundMusic(false);
}

void CAudio::pauseBackgroundMusic() {
    if (!initialised_) return;
    player()->pauseBackgroundMusic();
}

void CAudio::resumeBackgroundMusic() {
    if (!initialised_ || currentMusic_.empty()) return;
    if (player()->isBackgroundMusicPlaying()) return;
    player()->resumeBackgroundMusic();
    if (player()->isBackgroundMusicPlaying()) return;
    // The platform dropped the track: start it again from the beginning.
    std::string name = currentMusic_;
    // playBackgroundMusic refuses a name equal to the current one, so the field is cleared first
    // and the copy passed on.
    currentMusic_.clear();
    playBackgroundMusic(name);
}

void CAudio::openEffect() {
    if (!initialised_) return;
    effectOn_ = true;
    storeSwitch(kCloseEffect, false);
}

void CAudio::closeEffect() {
    if (!initialised_) return;
    effectOn_ = false;
    storeSwitch(kCloseEffect, true);
}

void CAudio::openBackgroundMusic() {
    if (!initialised_) return;
    musicOn_ = true;
    storeSwitch(kCloseMusic, false);
}

void CAudio::closeBackgroundMusic() {
    if (!initialised_) return;
    // With the name forgotten, resumeBackgroundMusic does nothing while music is off, and the same
    // track can be started again after openBackgroundMusic.
    currentMusic_.clear();
    musicOn_ = false;
    storeSwitch(kCloseMusic, true);
    stopBackgroundMusic();
}
