/*
 * Wraps a Spine animation in a scene node and turns its listener calls into NSK events. A subclass
 * supplies the data and atlas paths, init builds the animation from them and installs the
 * listeners, and each listener passes its event to eventTrigger, which runs the callbacks
 * registered for it. Keys named inside an animation are matched against the name table and counted
 * until the next start. SKAnimationSprite builds its paths from two names and uses these same
 * callbacks to show itself at a start and, if asked, hide or reset at an end.
 */
#include "shell/NewSKBaseSprite.h"

#include <algorithm>
#include <set>

#include "engine/base/Log.h"

// The index is the NSKEvent value, so names and enum must keep the same order. Each value needs a
// name here, since onNamedEvent compares a key with the entries in turn and a gap would be a null
// pointer.
const char* const NSK_EVENT_NAMES[NSK_E_Count] = {
    "none",      "start",    "end",      "complete", "jiatexiao", "dongzuo",      "feixing",
    "shoushang", "shanghai", "zhenping", "gongji",   "shouji",    "jiaguangquan",
};

namespace {

// The sprites' animation-event trace; switched off, so the lines are dropped.
void skEventLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The format attribute still lets the compiler check the calls, and their arguments are still
// evaluated.
void skEventLog(const char* /*format*/, ...) {}

}  // namespace

// --- NewSKBaseSprite ---

NewSKBaseSprite::NewSKBaseSprite(int id) : id_(id) {}

NewSKBaseSprite::~NewSKBaseSprite() {
    // Someone may still hold the animation node; it must not call back into
    // this sprite once it is gone.
    if (animation_) {
        animation_->setStartListener(nullptr);
        animation_->setEndListener(nullptr);
        animation_->setCompleteListener(nullptr);
        animation_->setEventListener(nullptr);
    }
}

bool NewSKBaseSprite::init() {
    if (!engine::Node::init()) return false;
    // The paths must be set before the animation is created from them. A subclass that returns
    // false here makes init fail with no animation, so getAnimation must not be relied on after a
    // failed init.
    if (!generateAnimationDataAndAtlasPath()) return false;
    animation_ = spine::SkeletonManager::getInstance()->createAnimation(dataPath_, atlasPath_);
    if (!animation_) return false;
    addChild(animation_.get());
    installListeners();
    return true;
}

std::string NewSKBaseSprite::getDescriptionDetail() const {
    return "id=" + std::to_string(id_) + " skeleton=" + dataPath_;
}

void NewSKBaseSprite::installListeners() {
    // Each listener keeps the sprite alive while it runs: a callback may
    // release the sprite's last reference.
    animation_->setStartListener([this](engine::TrackEntry* entry) {
        engine::RefPtr<NewSKBaseSprite> keepAlive(this);
        skEventLog("$$ SKAnimationEvent : %s  start", entry->getAnimationName().c_str());
        // Cleared so that callbacks of this event do not read the text left by an earlier named
        // key.
        eventParam_.clear();
        eventTrigger(NSK_E_Start);
        // Cleared after the callbacks, so a start callback can still read the counts from before
        // this start. This access is also why the listener needs its own reference.
        triggerCounts_.clear();
    });
    animation_->setEndListener([this](engine::TrackEntry* entry) {
        skEventLog("$$ SKAnimationEvent : %s  end", entry->getAnimationName().c_str());
        eventParam_.clear();
        eventTrigger(NSK_E_End);
    });
    animation_->setCompleteListener([this](engine::TrackEntry* entry, int loopCount) {
        skEventLog("$$ SKAnimationEvent : %s  complete , loop : %d", entry->getAnimationName().c_str(), loopCount);
        eventParam_.clear();
        eventTrigger(NSK_E_Complete);
    });
    animation_->setEventListener([this](engine::TrackEntry* entry, const engine::EventKey& key) {
        skEventLog("$$ SKAnimationEvent : %s  event : %s", entry->getAnimationName().c_str(), key.name.c_str());
        engine::RefPtr<NewSKBaseSprite> keepAlive(this);
        onNamedEvent(key);
    });
}

void NewSKBaseSprite::onNamedEvent(const engine::EventKey& key) {
    // Text and count are set before the callbacks run, so a callback sees its own event included:
    // at the first "gongji" key after a start the count is already 1. A key with an unknown name
    // changes the text but triggers nothing.
    eventParam_ = key.stringValue;
    for (int i = 0; i < NSK_E_Count; ++i) {
        if (key.name == NSK_EVENT_NAMES[i]) {
            const auto event = static_cast<NSKEvent>(i);
            ++triggerCounts_[event];
            eventTrigger(event);
            return;
        }
    }
}

unsigned NewSKBaseSprite::addCallbackX(NSKEvent event, std::function<void(NewSKBaseSprite*)> function, bool repeat) {
    // Indexes only grow and are shared by all events, so one number is enough for
    // removeCallbackByIndex to find its callback in whichever list holds it.
    const unsigned index = nextCallbackIndex_++;
    callbacks_[event].push_back(NSKEventCallback{std::move(function), repeat, index});
    return index;
}

void NewSKBaseSprite::removeCallbackByIndex(unsigned index) {
    if (index > nextCallbackIndex_) return;
    for (auto& [event, list] : callbacks_) {
        auto it =
            std::find_if(list.begin(), list.end(), [index](const NSKEventCallback& c) { return c.index == index; });
        if (it != list.end()) {
            list.erase(it);
            return;
        }
    }
}

void NewSKBaseSprite::eventTrigger(NSKEvent event) {
    auto found = callbacks_.find(event);
    if (found == callbacks_.end()) return;
    // A callback may release the last reference to this sprite.
    engine::RefPtr<NewSKBaseSprite> keepAlive(this);
    // Runs over a copy because a callback may add or remove others, which would invalidate
    // iterators into the live list. One added during the run waits for the next event, and one
    // removed during it is still called this time.
    const std::vector<NSKEventCallback> run = found->second;
    std::set<unsigned> oneShots;
    for (const auto& callback : run) {
        if (callback.function) callback.function(this);
        // Indexes are noted rather than positions, since the live list may have shifted by the
        // time the one-shots are erased.
        if (!callback.repeat) oneShots.insert(callback.index);
    }
    if (oneShots.empty()) return;
    // Callbacks may have changed the map; look the list up again.
    auto live = callbacks_.find(event);
    if (live == callbacks_.end()) return;
    auto& list = live->second;
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&oneShots](const NSKEventCallback& c) { return oneShots.count(c.index) != 0; }),
               list.end());
}

int NewSKBaseSprite::getEventTriggerCount(NSKEvent event) const {
    auto it = triggerCounts_.find(event);
    return it == triggerCounts_.end() ? 0 : it->second;
}

int NewSKBaseSprite::getEventCountInAnimation(NSKEvent event, const std::string& animationName) const {
    // The range is checked because the event indexes the name table directly.
    if (!animation_ || event < 0 || event >= NSK_E_Count) return 0;
    return animation_->countEventKeys(animationName, NSK_EVENT_NAMES[event]);
}

void NewSKBaseSprite::changeDirection(int direction) {
    if (direction == direction_) return;
    direction_ = static_cast<SKDirection>(direction);
    const float e = engine::Camera::getDefaultEyeDistance();
    // Turns the sprite by moving its camera to the other side along z, so the picture is seen from
    // behind and appears mirrored. Any direction other than SKDirection_AsDrawn has this effect.
    getCamera()->setEye(0.f, 0.f, direction == SKDirection_AsDrawn ? e : -e);
}

// Makes a further animation from the same files; it is not added to this node and gets none of its
// listeners.
spine::SkeletonRefAnimation* NewSKBaseSprite::generatePureAnimation() {
    if (!generateAnimationDataAndAtlasPath()) return nullptr;
    return spine::SkeletonManager::getInstance()->createAnimation(dataPath_, atlasPath_);
}

// --- SKAnimationSprite ---

SKAnimationSprite::SKAnimationSprite(const std::string& animationName, const std::string& atlasName)
    : NewSKBaseSprite(0), animationName_(animationName), atlasName_(atlasName) {}

SKAnimationSprite* SKAnimationSprite::create(const std::string& animationName, const std::string& atlasName) {
    return engine::make<SKAnimationSprite>(engine::constructWith(animationName, atlasName), &SKAnimationSprite::init);
}

bool SKAnimationSprite::init() {
    if (!NewSKBaseSprite::init()) return false;
    // Hidden until the first start event, so no unplayed pose shows. Both callbacks are registered
    // with repeat on, or they would work for the first animation only.
    setVisible(false);
    addCallbackX(
        NSK_E_Start, [](NewSKBaseSprite* sprite) { sprite->setVisible(true); }, true);
    addCallbackX(
        NSK_E_End,
        [](NewSKBaseSprite* sprite) {
            auto* self = static_cast<SKAnimationSprite*>(sprite);
            // The flags are read when the animation ends, so they can still be changed while it
            // plays.
            if (self->getNeedHideAfterEnd()) self->setVisible(false);
            if (self->getNeedResetAfterEnd()) self->getAnimation()->setToSetupPose();
        },
        true);
    return true;
}

bool SKAnimationSprite::generateAnimationDataAndAtlasPath() {
    // With either name empty no path is built, and init fails. Names "a" and "b" give
    // "Skeleton/a.json" and "SkeletonAtlas/b/skeleton.atlas".
    if (animationName_.empty() || atlasName_.empty()) return false;
    dataPath_ = "Skeleton/" + animationName_ + ".json";
    atlasPath_ = "SkeletonAtlas/" + atlasName_ + "/skeleton.atlas";
    return true;
}

bool SKAnimationSprite::setAnimationByIndex(int n, bool loop) {
    // Index 2 plays "animation_2".
    return setAnimationByName("animation_" + std::to_string(n), loop);
}

bool SKAnimationSprite::setAnimationByName(const std::string& name, bool loop) {
    // Looked up first, so an unknown name returns false and leaves the current animation playing.
    if (!getAnimation()->findAnimation(name)) return false;
    return getAnimation()->setAnimation(1, name, loop) != nullptr;
}
