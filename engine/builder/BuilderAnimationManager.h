// The timelines of a loaded builder file.
//
// A timeline has a name, a duration and, per animated node, tracks of
// keyframes over one property (position, scale, rotation, opacity,
// visibility, colour). Running a timeline by name stops the one running (its
// end is not reported), puts the properties that only other timelines animate
// back to the values the file gave them, applies the timeline's values at
// time 0 at once and then plays it as an action on the root node, so it
// advances with Director ticks, pauses with the root and stops when the root
// is cleaned up. When it reaches its end its last values stay, the running
// name is cleared, and the delegate and the callback hear the name; either may
// run a timeline again (a timeline that repeats itself that way restarts on
// the next frame).
//
// The manager belongs to the file's root node (its user object) and keeps the
// other animated nodes alive.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/base/Ref.h"

namespace engine {

class Node;
class BuilderTimelineAction;

class BuilderAnimationDelegate {
public:
    virtual ~BuilderAnimationDelegate() = default;
    virtual void completedAnimationSequenceNamed(const std::string& name) = 0;
};

class BuilderAnimationManager : public Ref {
public:
    enum class Property { Position, Scale, Rotation, Opacity, Visible, Color };
    // How a keyframe moves to the next: straight, holding its value, or eased
    // by a power curve of `rate`.
    enum class Easing { Linear, Instant, EaseIn, EaseOut, EaseInOut };
    struct Keyframe {
        float time = 0.f;
        // Position and scale use x, y; rotation and opacity x; visibility x as
        // 0 or 1; colour r, g, b.
        float value[3] = {0.f, 0.f, 0.f};
        Easing easing = Easing::Linear;
        float rate = 2.f;
    };

    static BuilderAnimationManager* create();
    // The manager a loaded root node carries; none for other nodes.
    static BuilderAnimationManager* fromNode(const Node* root);
    ~BuilderAnimationManager() override;

    // Starts the named timeline; false (logged, nothing changed) for a name
    // the file does not have.
    bool runAnimationsForSequenceNamed(const std::string& name);
    // The running timeline's name; empty when none runs.
    const std::string& getRunningSequenceName() const { return runningName_; }
    bool hasSequenceNamed(const std::string& name) const { return find(name) >= 0; }
    std::vector<std::string> getSequenceNames() const;
    // Seconds; -1 for an unknown name.
    float getSequenceDuration(const std::string& name) const;
    const std::string& getAutoPlaySequenceName() const { return autoPlay_; }

    // Told the name of each timeline that reaches its end. Not retained.
    void setDelegate(BuilderAnimationDelegate* delegate) { delegate_ = delegate; }
    BuilderAnimationDelegate* getDelegate() const { return delegate_; }
    void setSequenceCompletedCallback(std::function<void(const std::string&)> fn) { completed_ = std::move(fn); }

    // --- building (the reader) ---
    // The node the timelines run on; not retained (it owns the manager).
    void setRootNode(Node* root);
    Node* getRootNode() const { return root_; }
    // False for an empty or repeated name or a negative duration. The first
    // timeline added with autoPlay becomes the auto-play one.
    bool addSequence(const std::string& name, float duration, bool autoPlay);
    // Keyframes need not be sorted. The node's current value of the property
    // is kept as its value outside timelines that do not animate it.
    bool addTrack(const std::string& sequence, Node* node, Property property, std::vector<Keyframe> keys);
    static bool propertyFromName(const std::string& name, Property& out);

    // The value of a track at a time (exposed for the reader's checks and tests).
    static void valueAt(const std::vector<Keyframe>& keys, Property property, float time, float out[3]);

private:
    friend class BuilderTimelineAction;
    struct Track {
        Node* node;
        Property property;
        std::vector<Keyframe> keys;
    };
    struct Timeline {
        std::string name;
        float duration = 0.f;
        std::vector<Track> tracks;
    };
    struct BaseValue {
        Node* node;
        Property property;
        float value[3];
    };

    int find(const std::string& name) const;
    void stopCurrent();
    void applyAt(size_t timeline, float time);
    void timelineEnded(BuilderTimelineAction* action);

    std::vector<Timeline> timelines_;
    std::vector<BaseValue> bases_;
    // The animated nodes but the root, kept alive even when the game takes
    // them out of the tree.
    std::vector<RefPtr<Node>> held_;
    std::string autoPlay_;
    std::string runningName_;
    Node* root_ = nullptr;
    BuilderTimelineAction* current_ = nullptr;  // retained while set
    BuilderAnimationDelegate* delegate_ = nullptr;
    std::function<void(const std::string&)> completed_;
};

}  // namespace engine
