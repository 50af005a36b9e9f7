/*
 * Stores named timelines of keyframe tracks and plays one at a time on a root node. Sequences are
 * added first, then their tracks, and a root must be set before playback starts. Starting a
 * timeline restores the properties it doesn't animate, applies its first frame and runs an action
 * on the root; each update of that action interpolates the tracks and writes the values to the
 * nodes. When the action is done it reports back, and the manager clears its running state before
 * it tells the delegate and the callback.
 */
#include "engine/builder/BuilderAnimationManager.h"

#include <algorithm>
#include <cmath>

#include "engine/actions/Action.h"
#include "engine/actions/ActionEase.h"
#include "engine/base/Log.h"
#include "engine/nodes/Node.h"

namespace engine {

// Plays one timeline of a manager on the root node: each step applies the
// timeline's values at the elapsed time; reaching the end tells the manager.
class BuilderTimelineAction : public ActionInterval {
public:
    // The action keeps a plain pointer to the manager. The manager retains its running action, so
    // a counted pointer back would form a cycle; detach() cuts the link instead.
    static BuilderTimelineAction* create(BuilderAnimationManager* manager, size_t timeline, float duration) {
        return make<BuilderTimelineAction>([&](BuilderTimelineAction* a) {
            a->initWithDuration(duration);
            a->manager_ = manager;
            a->timeline_ = timeline;
        });
    }
    void update(float t) override {
        // Turns the fraction of the duration into a time on the timeline: t = 0.25 with a duration
        // of 4 applies the values at 1.
        if (manager_) manager_->applyAt(timeline_, t * duration_);
    }
    void step(float dt) override {
        ActionInterval::step(dt);
        if (isDone() && manager_) {
            BuilderAnimationManager* manager = manager_;
            // Cleared before the call so the end is reported only once, even if step runs again.
            // The listeners may destroy the manager, so it isn't used after the call.
            manager_ = nullptr;
            manager->timelineEnded(this);
        }
    }
    // The copy drives the same timeline, but its end is ignored, because timelineEnded accepts
    // only the action held in current_.
    BuilderTimelineAction* clone() const override { return create(manager_, timeline_, duration_); }
    // The manager is going away or has moved on: the action does nothing more.
    void detach() { manager_ = nullptr; }

private:
    BuilderAnimationManager* manager_ = nullptr;
    size_t timeline_ = 0;
};

namespace {

// Fills the components a property doesn't use with 0. A node without RGBAProtocol reads as 0 for
// opacity and colour, which does no harm later, as writeValue skips those properties for such a
// node. The node must not be null; addTrack checks that.
void readValue(Node* node, BuilderAnimationManager::Property property, float out[3]) {
    using P = BuilderAnimationManager::Property;
    out[0] = out[1] = out[2] = 0.f;
    auto* rgba = dynamic_cast<RGBAProtocol*>(node);
    switch (property) {
        case P::Position:
            out[0] = node->getPositionX();
            out[1] = node->getPositionY();
            break;
        case P::Scale:
            out[0] = node->getScaleX();
            out[1] = node->getScaleY();
            break;
        case P::Rotation: out[0] = node->getRotation(); break;
        case P::Visible: out[0] = node->isVisible() ? 1.f : 0.f; break;
        case P::Opacity:
            if (rgba) out[0] = rgba->getOpacity();
            break;
        case P::Color:
            if (rgba) {
                out[0] = rgba->getColor().r;
                out[1] = rgba->getColor().g;
                out[2] = rgba->getColor().b;
            }
            break;
    }
}

// Clamps before rounding, because a value outside 0 to 255 would not fit the byte: 300 becomes
// 255, and 127.5 becomes 128.
uint8_t toByte(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.f, 255.f))); }

void writeValue(Node* node, BuilderAnimationManager::Property property, const float v[3]) {
    using P = BuilderAnimationManager::Property;
    auto* rgba = dynamic_cast<RGBAProtocol*>(node);
    switch (property) {
        case P::Position: node->setPosition(v[0], v[1]); break;
        case P::Scale:
            node->setScaleX(v[0]);
            node->setScaleY(v[1]);
            break;
        case P::Rotation: node->setRotation(v[0]); break;
        // Visibility travels as a float like the other properties, 1 for shown and 0 for hidden,
        // and is split at one half.
        case P::Visible: node->setVisible(v[0] >= 0.5f); break;
        case P::Opacity:
            if (rgba) rgba->setOpacity(toByte(v[0]));
            break;
        case P::Color:
            if (rgba) rgba->setColor(Color3B(toByte(v[0]), toByte(v[1]), toByte(v[2])));
            break;
    }
}

// Bends the linear progress p between two keyframes, using the easing and rate of the earlier one.
// Easings not listed fall through to linear; Instant never gets this far, since valueAt handles
// it.
float eased(const BuilderAnimationManager::Keyframe& k, float p) {
    using E = BuilderAnimationManager::Easing;
    switch (k.easing) {
        case E::EaseIn: return ease::rateIn(p, k.rate);
        case E::EaseOut: return ease::rateOut(p, k.rate);
        case E::EaseInOut: return ease::rateInOut(p, k.rate);
        default: return p;
    }
}

}  // namespace

BuilderAnimationManager* BuilderAnimationManager::create() { return make<BuilderAnimationManager>(); }

// The manager is found through the root's user object, so the result is null when the root is null
// or carries a user object of another type.
BuilderAnimationManager* BuilderAnimationManager::fromNode(const Node* root) {
    return root ? dynamic_cast<BuilderAnimationManager*>(root->getUserObject()) : nullptr;
}

BuilderAnimationManager::~BuilderAnimationManager() {
    // Only reached once the root has released the manager, so no action of
    // ours still runs on it; make sure a stray copy does nothing.
    if (current_) {
        current_->detach();
        current_->release();
        current_ = nullptr;
    }
}

// Returns the index of the timeline, or -1. Names are unique because addSequence refuses
// duplicates, and since it appends, indexes handed out earlier stay valid.
int BuilderAnimationManager::find(const std::string& name) const {
    for (size_t i = 0; i < timelines_.size(); ++i)
        if (timelines_[i].name == name) return static_cast<int>(i);
    return -1;
}

std::vector<std::string> BuilderAnimationManager::getSequenceNames() const {
    std::vector<std::string> names;
    for (const auto& t : timelines_) names.push_back(t.name);
    return names;
}

float BuilderAnimationManager::getSequenceDuration(const std::string& name) const {
    int i = find(name);
    // -1 can't be mistaken for a real duration, as addSequence refuses negative ones.
    return i < 0 ? -1.f : timelines_[static_cast<size_t>(i)].duration;
}

bool BuilderAnimationManager::addSequence(const std::string& name, float duration, bool autoPlay) {
    // Written as a negated comparison so that NaN is refused too; a plain duration < 0 would let
    // it through.
    if (name.empty() || find(name) >= 0 || !(duration >= 0.f)) return false;
    timelines_.push_back(Timeline{name, duration, {}});
    // The first sequence marked for automatic play wins. Only its name is recorded; nothing is
    // started here.
    if (autoPlay && autoPlay_.empty()) autoPlay_ = name;
    return true;
}

bool BuilderAnimationManager::addTrack(const std::string& sequence, Node* node, Property property,
                                       std::vector<Keyframe> keys) {
    int i = find(sequence);
    if (i < 0 || !node || keys.empty()) return false;
    // The sort lets valueAt walk the keys in time order. Being stable, it keeps keys of equal time
    // in the order given, and valueAt then uses the last of them, which allows a sudden jump.
    std::stable_sort(keys.begin(), keys.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
    // The starting value is read once per node and property, at the first track that names the
    // pair, and shared by all timelines. Tracks must therefore be added while the nodes still have
    // their initial values.
    bool known = std::any_of(bases_.begin(), bases_.end(),
                             [&](const BaseValue& b) { return b.node == node && b.property == property; });
    if (!known) {
        BaseValue base{node, property, {0.f, 0.f, 0.f}};
        readValue(node, property, base.value);
        bases_.push_back(std::move(base));
    }
    timelines_[static_cast<size_t>(i)].tracks.push_back(Track{node, property, std::move(keys)});
    // Tracks and base values hold plain node pointers, so each animated node is retained once here
    // to keep them valid. The root is left out because it owns the manager.
    if (node != root_ && std::none_of(held_.begin(), held_.end(), [&](const RefPtr<Node>& n) { return n == node; }))
        held_.emplace_back(node);
    return true;
}

void BuilderAnimationManager::setRootNode(Node* root) {
    root_ = root;
    // The root owns this manager; holding it too would keep both alive forever.
    held_.erase(std::remove_if(held_.begin(), held_.end(), [&](const RefPtr<Node>& n) { return n == root; }),
                held_.end());
}

// The match is exact and case-sensitive. On failure out is left unchanged, so callers must check
// the result.
bool BuilderAnimationManager::propertyFromName(const std::string& name, Property& out) {
    static const std::pair<const char*, Property> kNames[] = {
        {"position", Property::Position}, {"scale", Property::Scale},     {"rotation", Property::Rotation},
        {"opacity", Property::Opacity},   {"visible", Property::Visible}, {"color", Property::Color},
    };
    for (const auto& [n, p] : kNames) {
        if (name == n) {
            out = p;
            return true;
        }
    }
    return false;
}

// Expects keys sorted by time. Before the first key its value holds, and from the last key on the
// last value holds. In between, with linear easing, keys 10 at time 0 and 30 at time 2 give p =
// 0.25 and a value of 15 at time 0.5.
void BuilderAnimationManager::valueAt(const std::vector<Keyframe>& keys, Property property, float time, float out[3]) {
    out[0] = out[1] = out[2] = 0.f;
    if (keys.empty()) return;
    const Keyframe* from = &keys.front();
    const Keyframe* to = nullptr;
    // Moves on to the last pair whose first key has been reached. If even the first key lies
    // ahead, to stays null and the first value is used.
    for (size_t i = 0; i + 1 < keys.size() && keys[i].time <= time; ++i) {
        from = &keys[i];
        to = &keys[i + 1];
    }
    if (to && time >= to->time) {  // at or past the last keyframe
        from = to;
        to = nullptr;
    }
    // Visible and Instant keys hold their value until the next key instead of blending. Past this
    // test, from->time < time < to->time, so the division below can't be by zero.
    if (!to || time <= from->time || property == Property::Visible || from->easing == Easing::Instant) {
        std::copy(from->value, from->value + 3, out);
        return;
    }
    float p = eased(*from, (time - from->time) / (to->time - from->time));
    for (int c = 0; c < 3; ++c) out[c] = from->value[c] + (to->value[c] - from->value[c]) * p;
}

void BuilderAnimationManager::applyAt(size_t timeline, float time) {
    if (timeline >= timelines_.size()) return;
    float v[3];
    // Tracks are written in the order they were added, so if two drive the same property of a
    // node, the later one wins.
    for (const Track& track : timelines_[timeline].tracks) {
        valueAt(track.keys, track.property, time, v);
        writeValue(track.node, track.property, v);
    }
}

void BuilderAnimationManager::stopCurrent() {
    if (!current_) return;
    BuilderTimelineAction* action = current_;
    // The state is cleared and the action detached before the root is asked to stop it, so nothing
    // it does on the way out reaches the manager. The manager's reference goes last, keeping the
    // action alive through stopAction. Listeners are not told about a timeline that is cut short.
    current_ = nullptr;
    runningName_.clear();
    action->detach();
    if (root_) root_->stopAction(action);
    action->release();
}

// Both checks come before stopCurrent, so a failed call leaves a running timeline playing.
bool BuilderAnimationManager::runAnimationsForSequenceNamed(const std::string& name) {
    int found = find(name);
    if (found < 0) {
        log("builder: no timeline named '%s'", name.c_str());
        return false;
    }
    if (!root_) {
        logBug("builder: a timeline manager without a root node");
        return false;
    }
    auto index = static_cast<size_t>(found);
    stopCurrent();
    // Properties that this timeline leaves alone return to the file's values.
    for (const BaseValue& base : bases_) {
        const auto& tracks = timelines_[index].tracks;
        bool animated = std::any_of(tracks.begin(), tracks.end(),
                                    [&](const Track& t) { return t.node == base.node && t.property == base.property; });
        // For example, if one timeline moved a node and the next only fades it, the node goes back
        // to its starting position here.
        if (!animated) writeValue(base.node, base.property, base.value);
    }
    // Shows the first frame at once instead of waiting for the action's first update.
    applyAt(index, 0.f);
    current_ = BuilderTimelineAction::create(this, index, timelines_[index].duration);
    // The manager's own reference, given back in stopCurrent, timelineEnded or the destructor. It
    // keeps current_ valid for the comparison in timelineEnded.
    current_->retain();
    runningName_ = name;
    root_->runAction(current_);
    return true;
}

void BuilderAnimationManager::timelineEnded(BuilderTimelineAction* action) {
    // A cloned action, or one that has already been replaced, must not end the timeline that is
    // playing now.
    if (action != current_) return;
    // Copied, because the member is cleared below and a listener may start another timeline, which
    // sets it anew.
    std::string name = runningName_;
    // Cleared before the listeners run, so one of them can start the next timeline from inside its
    // callback without that new action being wiped afterwards.
    current_ = nullptr;
    runningName_.clear();
    action->release();  // the action manager still holds it for this step
    // The listeners may drop the root, and with it this manager.
    RefPtr<BuilderAnimationManager> keep(this);
    if (delegate_) delegate_->completedAnimationSequenceNamed(name);
    if (completed_) {
        // Calls a copy, so the callback may replace or clear completed_ while it is still running.
        auto fn = completed_;
        fn(name);
    }
}

}  // namespace engine
