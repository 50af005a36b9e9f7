// The skeletal animation node: plays the animations of shared skeleton data
// on numbered tracks, poses the bones, and calls listeners as time passes.
// Nothing is drawn.
//
// Timing, per track, driven by update(dt) (scheduled when the node enters the
// running scene; calling update directly works as well):
// - setAnimation replaces the track's entry at once. The replaced entry, if it
//   had started, gets "end" right there (inside setAnimation); entries that
//   never started, and anything queued behind them, are dropped silently.
// - An entry starts at the first update after it became current (after its
//   delay, for a delayed entry on an empty track): "start" fires, then the
//   same update plays its first stretch of time, events at time 0 included.
// - Each update plays the stretch (previous, current] of the entry's time and
//   fires, in time order: each event key in the stretch, and "complete" at
//   each loop end (with the number of loops completed so far). A key that
//   sits exactly on a loop end fires before that loop's "complete"; a key at
//   time 0 of the next loop fires after it. A stretch that covers several
//   keys or loops fires all of them in order. Times within 10 microseconds of
//   a key count as reaching it, so frame deltas that do not add up exactly
//   still reach the key once.
// - An animation without length fires its keys and "complete" once, at its
//   start, looping or not.
// - A looping entry never ends on its own. A non-looping entry completes once
//   at its duration; then, unless an entry is queued behind it, it ends
//   ("end") and the track becomes empty. The bones keep the last pose until
//   another animation or a setup-pose call changes them.
// - A queued entry (addAnimation) takes over when the entry ahead of it has
//   played `delay` seconds, or with delay <= 0 when it reaches the end of its
//   animation (for a looping entry: the next loop end). The entry ahead gets
//   its keys up to that point (a looping one: not the keys of the loop that
//   would begin there), then "end"; the queued one gets "start", and the rest
//   of the frame's time is played on it.
// - clearTrack ends the track's entry ("end" if it had started) and drops its
//   queue; clearTracks does so for every track in ascending order.
// - Tracks are processed in ascending order. For each occurrence the entry's
//   own listener runs first, then the node's. Listeners may set, queue or
//   clear animations; when an entry is no longer current on its track after
//   an occurrence, nothing more of it fires.
// - Before an event key fires, the bones are posed at that key's time, so
//   listeners read bone positions as of the event.
//
// Bone maths: a bone's local transform is translate(x, y) rotate(rotation,
// degrees counter-clockwise) scale(scaleX, scaleY); its world transform is
// its parent's times its own, the root's parent being the node's own space.
// World positions are therefore in the node's coordinate space.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/nodes/Node.h"
#include "engine/nodes/Protocols.h"
#include "engine/skeleton/Atlas.h"
#include "engine/skeleton/SkeletonData.h"

namespace engine {

class SkeletonAnimation;
class TrackEntry;

using TrackListener = std::function<void(TrackEntry* entry)>;
using CompleteListener = std::function<void(TrackEntry* entry, int loopCount)>;
using EventListener = std::function<void(TrackEntry* entry, const EventKey& event)>;

// One animation playing, or queued, on a track.
class TrackEntry : public Ref {
public:
    int getTrackIndex() const { return track_; }
    const SkeletonClip* getAnimation() const { return animation_; }
    const std::string& getAnimationName() const { return animation_->getName(); }
    bool getLoop() const { return loop_; }
    void setLoop(bool loop) { loop_ = loop; }
    float getDelay() const { return delay_; }
    // Seconds played since the entry started.
    float getTime() const { return static_cast<float>(time_); }
    // The time within the animation: wrapped for loops, held at the end otherwise.
    float getAnimationTime() const;
    // The animation's duration.
    float getEndTime() const { return animation_->getDuration(); }
    float getTimeScale() const { return timeScale_; }
    void setTimeScale(float s) { timeScale_ = s; }
    // The mix recorded for the previous animation of the track to this one.
    float getMixDuration() const { return mixDuration_; }
    int getLoopCount() const { return loopCount_; }
    bool isStarted() const { return started_; }
    TrackEntry* getNext() const { return next_.get(); }

    void setStartListener(TrackListener fn) { onStart_ = std::move(fn); }
    void setEndListener(TrackListener fn) { onEnd_ = std::move(fn); }
    void setCompleteListener(CompleteListener fn) { onComplete_ = std::move(fn); }
    void setEventListener(EventListener fn) { onEvent_ = std::move(fn); }

private:
    friend class SkeletonAnimation;
    TrackEntry(SkeletonData* data, int track, const SkeletonClip* animation, bool loop, float delay)
        : data_(data), track_(track), animation_(animation), loop_(loop), delay_(delay) {}

    RefPtr<SkeletonData> data_;  // keeps the animation alive while the entry is held
    int track_;
    const SkeletonClip* animation_;
    bool loop_;
    float delay_;
    double delayLeft_ = 0;  // waiting time of a delayed entry on an empty track
    double switchAt_ = 0;   // this entry's time at which its queued successor takes over
    double time_ = 0;
    float timeScale_ = 1.f;
    float mixDuration_ = 0.f;
    int loopCount_ = 0;
    bool started_ = false;
    bool ended_ = false;
    bool firstStretch_ = true;
    RefPtr<TrackEntry> next_;
    TrackListener onStart_, onEnd_;
    CompleteListener onComplete_;
    EventListener onEvent_;
};

// A bone's current pose: local values and the world transform computed from them.
struct Bone {
    const BoneData* data = nullptr;
    int parent = -1;
    float x = 0.f, y = 0.f, rotation = 0.f, scaleX = 1.f, scaleY = 1.f;
    // World transform: x' = a*x + c*y + worldX, y' = b*x + d*y + worldY.
    float a = 1.f, b = 0.f, c = 0.f, d = 1.f, worldX = 0.f, worldY = 0.f;
    const std::string& getName() const { return data->name; }
    // Degrees counter-clockwise.
    float getWorldRotation() const;
    float getWorldScaleX() const;
    float getWorldScaleY() const;
    void setToSetupPose();
};

struct Slot {
    const SlotData* data = nullptr;
    std::string attachment;  // current attachment, empty for none
    const std::string& getName() const { return data->name; }
};

class SkeletonAnimation : public Node, public RGBAProtocol, public BlendProtocol {
public:
    static constexpr int kMaxTracks = 16;

    // Shares the data and the atlas (both retained while the node lives).
    // Null when data is null.
    static SkeletonAnimation* createWithData(SkeletonData* data, Atlas* atlas = nullptr);
    // Loads its own atlas and data; null when the skeleton cannot be read.
    static SkeletonAnimation* createWithFiles(const std::string& skeletonFile, const std::string& atlasFile,
                                              float scale = 1.f);
    SkeletonAnimation();
    ~SkeletonAnimation() override;
    bool initWithData(SkeletonData* data, Atlas* atlas);

    const char* getDescriptionClass() const override { return "SkeletonAnimation"; }
    // The skeleton file and the animation of each busy track, or "tracks=none".
    std::string getDescriptionDetail() const override;

    SkeletonData* getSkeletonData() const { return data_.get(); }
    Atlas* getAtlas() const { return atlas_.get(); }

    // --- tracks ---
    // Null (and a log line) when the name is unknown or the track is out of
    // range; the track is left as it was.
    TrackEntry* setAnimation(int track, const std::string& name, bool loop);
    TrackEntry* addAnimation(int track, const std::string& name, bool loop, float delay = 0.f);
    TrackEntry* getCurrent(int track = 0) const;
    void clearTrack(int track = 0);
    void clearTracks();
    const SkeletonClip* findAnimation(const std::string& name) const;
    int countEventKeys(const std::string& animationName, const std::string& eventName) const;

    void setTimeScale(float s) { timeScale_ = s; }
    float getTimeScale() const { return timeScale_; }
    // Mix durations are recorded and handed to entries; poses are not blended.
    void setMix(const std::string& from, const std::string& to, float duration);
    float getMix(const std::string& from, const std::string& to) const;
    void setDefaultMix(float duration) { defaultMix_ = duration; }

    void setStartListener(TrackListener fn) { onStart_ = std::move(fn); }
    void setEndListener(TrackListener fn) { onEnd_ = std::move(fn); }
    void setCompleteListener(CompleteListener fn) { onComplete_ = std::move(fn); }
    void setEventListener(EventListener fn) { onEvent_ = std::move(fn); }

    // --- pose ---
    void setToSetupPose();
    void setBonesToSetupPose();
    void setSlotsToSetupPose();
    void updateWorldTransform();
    const std::vector<Bone>& getBones() const { return bones_; }
    const std::vector<Slot>& getSlots() const { return slots_; }
    Bone* findBone(const std::string& name);
    const Bone* findBone(const std::string& name) const;
    Slot* findSlot(const std::string& name);
    // A bone's world position in this node's space; false when there is no such bone.
    bool getBonePosition(const std::string& bone, Vec2* out) const;
    // The same point in the parent's space, where effects placed beside the node go.
    bool getBonePositionInParent(const std::string& bone, Vec2* out) const;
    // The union of the attachments' rectangles in node space (empty when none).
    Rect getSkeletonBounds() const;

    // --- node ---
    void update(float dt) override;
    void onEnter() override;

    ENGINE_RGBA_PROTOCOL_IMPL(rgba_)
    void setBlendFunc(const BlendFunc& blend) override { blend_ = blend; }
    const BlendFunc& getBlendFunc() const override { return blend_; }

private:
    const std::string& fileName() const;
    bool validTrack(int track, const char* what) const;
    // A new entry for the track, which is made to exist; null (logged) when
    // the track or the name is not valid.
    RefPtr<TrackEntry> makeEntry(int track, const std::string& name, bool loop, float delay, const char* what);
    bool isCurrent(int track, const TrackEntry* entry) const;
    void advanceTrack(int track, double delta);
    // Fires the keys and loop ends of (from, to]; false when the entry stopped
    // being current. With handOver, keys of a loop starting at `to` are left out.
    bool fireStretch(int track, TrackEntry* entry, double from, double to, bool handOver);
    void poseAt(const TrackEntry* entry, float animationTime);
    void applyTracks();
    void fireStart(TrackEntry* entry);
    void fireEnd(TrackEntry* entry);
    void fireComplete(TrackEntry* entry, int loopCount);
    void fireEvent(TrackEntry* entry, const EventKey& key);
    // Ends an entry that leaves its track (replaced or cleared).
    void retire(TrackEntry* entry);

    RefPtr<SkeletonData> data_;
    RefPtr<Atlas> atlas_;
    std::vector<Bone> bones_;
    std::vector<Slot> slots_;
    std::vector<RefPtr<TrackEntry>> tracks_;
    std::map<std::pair<std::string, std::string>, float> mixes_;
    float defaultMix_ = 0.f;
    float timeScale_ = 1.f;
    TrackListener onStart_, onEnd_;
    CompleteListener onComplete_;
    EventListener onEvent_;
    RGBAState rgba_;
    BlendFunc blend_;
};

}  // namespace engine
