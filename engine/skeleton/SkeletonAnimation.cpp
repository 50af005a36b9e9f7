/*
 * Plays skeleton clips on numbered tracks and poses the bones from them. An update first advances
 * the tracks, firing start, event, complete and end listeners as their moments are passed, and
 * then poses the bones from what is still playing. A track holds its current entry, and queued
 * entries hang from it as a linked chain. Listeners may change tracks while they run, so the code
 * holds references to entries and checks after a call whether its entry is still current. Bone
 * world matrices are derived from the local values and must be recomputed whenever those change.
 */
#include "engine/skeleton/SkeletonAnimation.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/base/Log.h"

namespace engine {

namespace {

// Times this close to a key count as reaching it.
constexpr double kTimeEpsilon = 1e-5;
// Loops played per update at most; a longer stretch skips the older loops.
constexpr long kMaxLoopsPerUpdate = 1000;

// Linear interpolation between keys, holding the first and last values outside their range. Keys
// must be non-empty and sorted by time. With values 10 at time 0 and 30 at time 2, time 0.5 gives
// a fraction of 0.25 and the result 15.
template <class Key, class Get>
float sample(const std::vector<Key>& keys, float t, Get get) {
    if (t <= keys.front().time) return get(keys.front());
    if (t >= keys.back().time) return get(keys.back());
    // Finds the first key later than t, so where several keys share a time the last of them
    // becomes the lower one. The early returns guarantee a key on both sides.
    auto hi = std::upper_bound(keys.begin(), keys.end(), t, [](float v, const Key& k) { return v < k.time; });
    auto lo = hi - 1;
    const float span = hi->time - lo->time;
    if (span <= 0.f) return get(*hi);
    const float f = (t - lo->time) / span;
    return get(*lo) + (get(*hi) - get(*lo)) * f;
}

}  // namespace

// Maps the running time to a time within the clip. With a duration of 1.5 and a running time of 4,
// a looping entry gives 1.0 and a non-looping one stays at 1.5.
float TrackEntry::getAnimationTime() const {
    const double d = animation_->getDuration();
    if (d <= 0) return 0.f;
    if (loop_) return static_cast<float>(std::fmod(time_, d));
    return static_cast<float>(std::min(time_, d));
}

// The pair (a, b) is the bone's x axis in node space and (c, d) its y axis. Rotation is the angle
// of the x axis, and the scales are axis lengths, so a mirrored bone still reports positive
// scales.
float Bone::getWorldRotation() const { return radiansToDegrees(std::atan2(b, a)); }
float Bone::getWorldScaleX() const { return std::sqrt(a * a + b * b); }
float Bone::getWorldScaleY() const { return std::sqrt(c * c + d * d); }

void Bone::setToSetupPose() {
    x = data->x;
    y = data->y;
    rotation = data->rotation;
    scaleX = data->scaleX;
    scaleY = data->scaleY;
}

SkeletonAnimation* SkeletonAnimation::createWithData(SkeletonData* data, Atlas* atlas) {
    return make<SkeletonAnimation>(&SkeletonAnimation::initWithData, data, atlas);
}

// An atlas that fails to load doesn't stop creation by itself: the skeleton loader is then called
// with a null atlas, just as for an empty atlas path.
SkeletonAnimation* SkeletonAnimation::createWithFiles(const std::string& skeletonFile, const std::string& atlasFile,
                                                      float scale) {
    Atlas* atlas = atlasFile.empty() ? nullptr : Atlas::createFromFile(atlasFile);
    SkeletonData* data = SkeletonData::createFromFile(skeletonFile, atlas, scale);
    return data ? createWithData(data, atlas) : nullptr;
}

SkeletonAnimation::SkeletonAnimation() = default;
SkeletonAnimation::~SkeletonAnimation() = default;

bool SkeletonAnimation::initWithData(SkeletonData* data, Atlas* atlas) {
    if (!data) {
        log("skeleton: animation node without skeleton data");
        return false;
    }
    Node::init();
    data_ = data;
    atlas_ = atlas;
    bones_.clear();
    // Bones and slots are copied in the order of the data, because timelines and parents refer to
    // bones by index and the skin looks up attachments by slot index. They keep pointers to the
    // setup entries, so the data must outlive them.
    for (const auto& bd : data->getBones()) {
        Bone bone;
        bone.data = &bd;
        bone.parent = bd.parent;
        bones_.push_back(bone);
    }
    slots_.clear();
    for (const auto& sd : data->getSlots()) {
        Slot slot;
        slot.data = &sd;
        slots_.push_back(slot);
    }
    setToSetupPose();
    return true;
}

std::string SkeletonAnimation::getDescriptionDetail() const {
    std::string out = "skeleton=" + fileName();
    bool any = false;
    for (size_t i = 0; i < tracks_.size(); ++i) {
        if (!tracks_[i]) continue;
        any = true;
        out += " track" + std::to_string(i) + "=" + tracks_[i]->getAnimationName();
        if (tracks_[i]->getLoop()) out += "(loop)";
    }
    if (!any) out += " tracks=none";
    return out;
}

// --- tracks ---

bool SkeletonAnimation::validTrack(int track, const char* what) const {
    if (track >= 0 && track < kMaxTracks) return true;
    log("skeleton: %s: %s on track %d out of range", fileName().c_str(), what, track);
    return false;
}

// Tells code that has just called a listener whether the entry still owns its track. If not, the
// caller must stop working on that entry.
bool SkeletonAnimation::isCurrent(int track, const TrackEntry* entry) const {
    return track >= 0 && static_cast<size_t>(track) < tracks_.size() && tracks_[track].get() == entry;
}

// Without skeleton data there is no clip to find, so the result is null.
const SkeletonClip* SkeletonAnimation::findAnimation(const std::string& name) const {
    return data_ ? data_->findAnimation(name) : nullptr;
}

int SkeletonAnimation::countEventKeys(const std::string& animationName, const std::string& eventName) const {
    return data_ ? data_->countEventKeys(animationName, eventName) : 0;
}

const std::string& SkeletonAnimation::fileName() const {
    static const std::string kNone = "(no skeleton)";
    return data_ ? data_->getFileName() : kNone;
}

TrackEntry* SkeletonAnimation::getCurrent(int track) const {
    if (track < 0 || static_cast<size_t>(track) >= tracks_.size()) return nullptr;
    return tracks_[track].get();
}

// The pair is directed: a mix from "walk" to "run" says nothing about "run" to "walk". Pairs that
// were not set fall back to the default mix.
void SkeletonAnimation::setMix(const std::string& from, const std::string& to, float duration) {
    mixes_[{from, to}] = duration;
}

float SkeletonAnimation::getMix(const std::string& from, const std::string& to) const {
    auto it = mixes_.find({from, to});
    return it == mixes_.end() ? defaultMix_ : it->second;
}

RefPtr<TrackEntry> SkeletonAnimation::makeEntry(int track, const std::string& name, bool loop, float delay,
                                                const char* what) {
    if (!validTrack(track, what)) return nullptr;
    const SkeletonClip* anim = findAnimation(name);
    if (!anim) {
        log("skeleton: %s has no animation \"%s\"", fileName().c_str(), name.c_str());
        return nullptr;
    }
    // The track list grows only once the track number and the name have proved valid. After a
    // non-null result, callers can index tracks_[track] directly.
    if (tracks_.size() <= static_cast<size_t>(track)) tracks_.resize(track + 1);
    RefPtr<TrackEntry> entry(new TrackEntry(data_.get(), track, anim, loop, delay));
    entry->release();  // the RefPtr holds the only reference
    return entry;
}

// Replaces whatever plays on the track, along with its queue. The new entry starts at the next
// update, not here. The mix duration is recorded on the entry, but poseAt does not blend with it.
TrackEntry* SkeletonAnimation::setAnimation(int track, const std::string& name, bool loop) {
    RefPtr<TrackEntry> entry = makeEntry(track, name, loop, 0.f, "setAnimation");
    if (!entry) return nullptr;
    RefPtr<TrackEntry> old = tracks_[track];
    if (old) entry->mixDuration_ = getMix(old->getAnimationName(), name);
    // The new entry goes in before the old one is retired, so an end listener already sees it as
    // current and can replace it in turn.
    tracks_[track] = entry;
    if (old) retire(old.get());
    return entry.get();
}

// Appends to the end of the track's queue. On an empty track the delay is a wait before the start;
// otherwise a positive delay is a time on the preceding entry's own clock, and zero or less means
// after that entry's end.
TrackEntry* SkeletonAnimation::addAnimation(int track, const std::string& name, bool loop, float delay) {
    RefPtr<TrackEntry> entry = makeEntry(track, name, loop, delay, "addAnimation");
    if (!entry) return nullptr;
    TrackEntry* last = tracks_[track].get();
    if (!last) {
        entry->delayLeft_ = std::max(0.f, delay);
        tracks_[track] = entry;
        return entry.get();
    }
    while (last->next_) last = last->next_.get();
    if (delay > 0.f) {
        last->switchAt_ = delay;
    } else {
        const double d = last->getEndTime();
        if (d <= 0) {
            last->switchAt_ = last->time_;
        } else if (last->loop_ && last->started_) {
            // The next loop end from where the entry is now.
            last->switchAt_ = std::ceil((last->time_ + kTimeEpsilon) / d) * d;
        } else {
            last->switchAt_ = d;
        }
    }
    entry->mixDuration_ = getMix(last->getAnimationName(), name);
    last->next_ = entry;
    return entry.get();
}

// The slot is emptied before the end listener runs, so a listener may set a new animation on it.
// The bones keep their last pose.
void SkeletonAnimation::clearTrack(int track) {
    if (track < 0 || static_cast<size_t>(track) >= tracks_.size() || !tracks_[track]) return;
    RefPtr<TrackEntry> old = tracks_[track];
    tracks_[track] = nullptr;
    retire(old.get());
}

void SkeletonAnimation::clearTracks() {
    for (size_t i = 0; i < tracks_.size(); ++i) clearTrack(static_cast<int>(i));
}

// Dropping the queue discards its entries without any event, as they never started. The caller
// must hold a reference to the entry, since its track has already let go of it.
void SkeletonAnimation::retire(TrackEntry* entry) {
    entry->next_ = nullptr;
    if (entry->started_) fireEnd(entry);
}

// --- listeners ---

void SkeletonAnimation::fireStart(TrackEntry* entry) {
    if (entry->onStart_) entry->onStart_(entry);
    if (onStart_) onStart_(entry);
}

void SkeletonAnimation::fireEnd(TrackEntry* entry) {
    if (entry->ended_) return;
    // Marked before the listeners run, so a listener that causes another end call for this entry
    // can't make it fire twice.
    entry->ended_ = true;
    if (entry->onEnd_) entry->onEnd_(entry);
    if (onEnd_) onEnd_(entry);
}

void SkeletonAnimation::fireComplete(TrackEntry* entry, int loopCount) {
    if (entry->onComplete_) entry->onComplete_(entry, loopCount);
    if (onComplete_) onComplete_(entry, loopCount);
}

void SkeletonAnimation::fireEvent(TrackEntry* entry, const EventKey& key) {
    if (entry->onEvent_) entry->onEvent_(entry, key);
    if (onEvent_) onEvent_(entry, key);
}

// --- time ---

void SkeletonAnimation::onEnter() {
    Node::onEnter();
    scheduleUpdate();
}

void SkeletonAnimation::update(float dt) {
    // The negated comparison also catches NaN. Such an update moves no time, but it can still
    // start entries and refresh the pose.
    if (!(dt > 0.f) || !std::isfinite(dt)) dt = 0.f;
    RefPtr<SkeletonAnimation> keepAlive(this);  // a listener may remove the node
    // A negative time scale is clamped to a standstill, so time never runs backwards.
    const double delta = std::max(0.0, static_cast<double>(dt) * timeScale_);
    // The size is read again on each pass because a listener may add tracks. All tracks advance
    // before the final posing, which overwrites the poses set for individual events.
    for (size_t i = 0; i < tracks_.size(); ++i) advanceTrack(static_cast<int>(i), delta);
    applyTracks();
}

void SkeletonAnimation::advanceTrack(int track, double delta) {
    RefPtr<TrackEntry> entry = tracks_[track];
    if (!entry) return;
    double d = std::max(0.0, delta * entry->timeScale_);
    if (!entry->started_) {
        if (entry->delayLeft_ > 0) {
            if (d + kTimeEpsilon < entry->delayLeft_) {
                entry->delayLeft_ -= d;
                return;
            }
            // Time beyond the delay goes into playing. A step of 0.5 against a remaining delay of
            // 0.2 plays the first 0.3 of the clip.
            d = std::max(0.0, d - entry->delayLeft_);
            entry->delayLeft_ = 0;
        }
        entry->started_ = true;
        fireStart(entry.get());
        if (!isCurrent(track, entry.get())) return;
    }
    // One pass plays one entry. A hand-over carries the unused time into another pass, so a long
    // update can run through several queued entries.
    while (entry) {
        const double duration = entry->getEndTime();
        // Starting from minus infinity lets keys at time 0 fire on the first stretch. Later
        // stretches exclude their starting point, which was covered by the one before.
        const double from = entry->firstStretch_ ? -std::numeric_limits<double>::infinity() : entry->time_;
        const double to = entry->time_ + d;
        double stop = to;
        bool handOver = false;
        if (entry->next_ && to + kTimeEpsilon >= entry->switchAt_) {
            // At time 0.9 with a step of 0.3 and a switch at 1.0, the entry stops at 1.0 and
            // leaves 0.2 for its successor. A switch time already passed stops it where it stands.
            stop = std::min(to, std::max(entry->switchAt_, entry->time_));
            handOver = true;
        } else if (!entry->next_ && !entry->loop_ && to + kTimeEpsilon >= duration) {
            stop = std::max(duration, entry->time_);
        }
        entry->firstStretch_ = false;
        if (!fireStretch(track, entry.get(), from, stop, handOver)) return;
        entry->time_ = stop;
        const double leftover = std::max(0.0, to - stop);
        // Listeners may have queued a successor; look again.
        if (entry->next_ && entry->time_ + kTimeEpsilon >= entry->switchAt_) {
            RefPtr<TrackEntry> next = entry->next_;
            // The successor is detached and made current before the end listeners run. They
            // therefore see it on the track, and its start event follows the old entry's end
            // event.
            entry->next_ = nullptr;
            tracks_[track] = next;
            fireEnd(entry.get());
            if (!isCurrent(track, next.get())) return;
            next->started_ = true;
            fireStart(next.get());
            if (!isCurrent(track, next.get())) return;
            entry = next;
            d = leftover;
            continue;
        }
        if (!entry->next_ && !entry->loop_ && entry->time_ + kTimeEpsilon >= duration) {
            // The final frame has to be posed here, because applyTracks no longer finds the entry
            // once its track is emptied.
            poseAt(entry.get(), static_cast<float>(duration));
            tracks_[track] = nullptr;
            fireEnd(entry.get());
        }
        return;
    }
}

// Fires the events and loop completions whose times lie after from and up to and including to.
// Returns false as soon as a listener has taken the entry off its track, and the caller then
// abandons the rest of the step.
bool SkeletonAnimation::fireStretch(int track, TrackEntry* entry, double from, double to, bool handOver) {
    const SkeletonClip* anim = entry->animation_;
    const double duration = anim->getDuration();
    const auto& keys = anim->getEvents();
    if (duration <= 0) {
        // An animation without length plays once, at its start.
        if (from >= 0) return true;
        for (const auto& key : keys) {
            fireEvent(entry, key);
            if (!isCurrent(track, entry)) return false;
        }
        entry->loopCount_ = 1;
        fireComplete(entry, 1);
        return isCurrent(track, entry);
    }
    // Begins one loop early as a margin for rounding at loop ends. The window tests below discard
    // whatever has already been played.
    long loop = from < 0 ? 0 : std::max(0L, static_cast<long>(std::floor((from + kTimeEpsilon) / duration)) - 1);
    const long lastLoop = static_cast<long>(std::floor((to + kTimeEpsilon) / duration));
    if (lastLoop - loop > kMaxLoopsPerUpdate) {
        log("skeleton: %s: %s skipped %ld loops in one update", fileName().c_str(), anim->getName().c_str(),
            lastLoop - loop - kMaxLoopsPerUpdate);
        // Only the most recent loops are played after a very long step. Loop counts stay right
        // because they come from the loop's index, not from the number of calls.
        loop = lastLoop - kMaxLoopsPerUpdate;
    }
    for (;; ++loop) {
        if (!entry->loop_ && loop > 0) break;
        const double base = loop * duration;
        // At a hand-over the loop that would begin there is not played.
        if (handOver ? base + kTimeEpsilon > to && loop > 0 : base - kTimeEpsilon > to) break;
        for (const auto& key : keys) {
            const double at = base + key.time - kTimeEpsilon;
            if (at <= from || at > to) continue;
            // Clock and pose are moved to the key's own moment before the call, so a listener
            // reads bone positions as they were at the event and queues animations relative to it.
            entry->time_ = std::max(entry->time_, base + key.time);
            poseAt(entry, key.time);
            fireEvent(entry, key);
            if (!isCurrent(track, entry)) return false;
        }
        // Completion is tested after the loop's keys, so an event at the very end fires before it.
        // With a duration of 1, a stretch from 0.5 to 2.2 completes loops 1 and 2.
        const double end = base + duration - kTimeEpsilon;
        if (end > from && end <= to) {
            entry->time_ = std::max(entry->time_, base + duration);
            entry->loopCount_ = static_cast<int>(loop + 1);
            fireComplete(entry, entry->loopCount_);
            if (!isCurrent(track, entry)) return false;
        }
    }
    return true;
}

// --- pose ---

void SkeletonAnimation::poseAt(const TrackEntry* entry, float t) {
    for (const auto& tl : entry->animation_->getBoneTimelines()) {
        if (tl.bone < 0 || static_cast<size_t>(tl.bone) >= bones_.size()) continue;
        Bone& bone = bones_[tl.bone];
        const BoneData& setup = *bone.data;
        if (!tl.rotate.empty())
            bone.rotation = setup.rotation + sample(tl.rotate, t, [](const RotateKey& k) { return k.angle; });
        if (!tl.translate.empty()) {
            bone.x = setup.x + sample(tl.translate, t, [](const VectorKey& k) { return k.x; });
            bone.y = setup.y + sample(tl.translate, t, [](const VectorKey& k) { return k.y; });
        }
        if (!tl.scale.empty()) {
            bone.scaleX = setup.scaleX * sample(tl.scale, t, [](const VectorKey& k) { return k.x; });
            bone.scaleY = setup.scaleY * sample(tl.scale, t, [](const VectorKey& k) { return k.y; });
        }
    }
    updateWorldTransform();
}

void SkeletonAnimation::applyTracks() {
    // Tracks are applied in ascending order, so where two drive the same channel of a bone the
    // higher one wins. Entries still waiting for their delay don't pose.
    for (const auto& entry : tracks_)
        if (entry && entry->started_) poseAt(entry.get(), entry->getAnimationTime());
}

void SkeletonAnimation::setToSetupPose() {
    setBonesToSetupPose();
    setSlotsToSetupPose();
}

void SkeletonAnimation::setBonesToSetupPose() {
    for (auto& bone : bones_) bone.setToSetupPose();
    updateWorldTransform();
}

void SkeletonAnimation::setSlotsToSetupPose() {
    // Posing writes only to bones, so attachments stay as set until this puts the setup names
    // back.
    for (auto& slot : slots_) slot.attachment = slot.data->attachment;
}

// Parents must come before their children in bones_, as a child reads its parent's finished matrix
// in the same pass. With a parent at (10, 0) turned by 90 degrees, a child at local (5, 0) lands
// at (10, 5).
void SkeletonAnimation::updateWorldTransform() {
    for (auto& bone : bones_) {
        const float rad = degreesToRadians(bone.rotation);
        const float cs = std::cos(rad), sn = std::sin(rad);
        const float la = cs * bone.scaleX, lb = sn * bone.scaleX;
        const float lc = -sn * bone.scaleY, ld = cs * bone.scaleY;
        if (bone.parent >= 0) {
            const Bone& p = bones_[bone.parent];
            bone.a = p.a * la + p.c * lb;
            bone.b = p.b * la + p.d * lb;
            bone.c = p.a * lc + p.c * ld;
            bone.d = p.b * lc + p.d * ld;
            bone.worldX = p.a * bone.x + p.c * bone.y + p.worldX;
            bone.worldY = p.b * bone.x + p.d * bone.y + p.worldY;
        } else {
            bone.a = la;
            bone.b = lb;
            bone.c = lc;
            bone.d = ld;
            bone.worldX = bone.x;
            bone.worldY = bone.y;
        }
    }
}

// Returns a pointer into bones_, or null for an unknown name. After changing a bone's local values
// through it, call updateWorldTransform to bring the matrices up to date.
Bone* SkeletonAnimation::findBone(const std::string& name) {
    for (auto& bone : bones_)
        if (bone.data->name == name) return &bone;
    return nullptr;
}

const Bone* SkeletonAnimation::findBone(const std::string& name) const {
    return const_cast<SkeletonAnimation*>(this)->findBone(name);
}

Slot* SkeletonAnimation::findSlot(const std::string& name) {
    for (auto& slot : slots_)
        if (slot.data->name == name) return &slot;
    return nullptr;
}

// Gives the position in the node's own space. An unknown name leaves out untouched, and a null out
// merely tests whether the bone exists.
bool SkeletonAnimation::getBonePosition(const std::string& name, Vec2* out) const {
    const Bone* bone = findBone(name);
    if (!bone) return false;
    if (out) *out = Vec2(bone->worldX, bone->worldY);
    return true;
}

bool SkeletonAnimation::getBonePositionInParent(const std::string& name, Vec2* out) const {
    Vec2 local;
    if (!getBonePosition(name, &local)) return false;
    // Applies the node's own transform on top, giving the point in the space of the node's parent.
    if (out) *out = nodeToParentTransform().apply(local);
    return true;
}

// Encloses the attachments currently shown, in node space, by transforming the four corners of
// each. Only the default skin is searched, and slots that are empty or have no match in it add
// nothing.
Rect SkeletonAnimation::getSkeletonBounds() const {
    const Skin* skin = data_ ? data_->getDefaultSkin() : nullptr;
    if (!skin) return Rect();
    bool any = false;
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
    for (size_t i = 0; i < slots_.size(); ++i) {
        if (slots_[i].attachment.empty()) continue;
        const RegionAttachment* att = skin->find(static_cast<int>(i), slots_[i].attachment);
        if (!att) continue;
        const Bone& bone = bones_[slots_[i].data->bone];
        const float rad = degreesToRadians(att->rotation);
        const float cs = std::cos(rad), sn = std::sin(rad);
        // The attachment's position is its centre, so corners lie half a size away: 60 by 80 at
        // scale 1 gives offsets of 30 and 40.
        const float hw = att->width * att->scaleX / 2.f, hh = att->height * att->scaleY / 2.f;
        const float corners[4][2] = {{-hw, -hh}, {hw, -hh}, {hw, hh}, {-hw, hh}};
        for (const auto& corner : corners) {
            // Attachment space to bone space, then bone space to node space.
            const float bx = att->x + cs * corner[0] - sn * corner[1];
            const float by = att->y + sn * corner[0] + cs * corner[1];
            const float wx = bone.a * bx + bone.c * by + bone.worldX;
            const float wy = bone.b * bx + bone.d * by + bone.worldY;
            // The first corner seeds the limits. Starting from zero instead would always pull the
            // node's origin into the bounds.
            if (!any) {
                minX = maxX = wx;
                minY = maxY = wy;
                any = true;
            }
            minX = std::min(minX, wx);
            maxX = std::max(maxX, wx);
            minY = std::min(minY, wy);
            maxY = std::max(maxY, wy);
        }
    }
    return any ? Rect(minX, minY, maxX - minX, maxY - minY) : Rect();
}

}  // namespace engine
