// Skeleton-animated sprites. NewSKBaseSprite builds its animation node through
// the skeleton cache from the paths a subclass names, turns the node's track
// events (start, end, complete, named events keyed in the skeleton file) into
// NSKEvent kinds, runs the callbacks registered per kind (once or repeating),
// counts the named events fired since the last start, and mirrors the figure
// through its camera. SKAnimationSprite plays one named skeleton and shows
// itself only while an animation runs.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/nodes/Node.h"
#include "base/SkeletonManager.h"
#include "shell/ChildOpacity.h"

// Event kinds; the value indexes NSK_EVENT_NAMES, which are also the names
// a skeleton file gives its named events.
enum NSKEvent : int {
    NSK_E_None = 0,
    NSK_E_Start = 1,          // an animation started on the track
    NSK_E_End = 2,            // an animation ended (replaced or cleared)
    NSK_E_Complete = 3,       // an animation completed one loop
    NSK_E_Jiatexiao = 4,      // add an effect
    NSK_E_Dongzuo = 5,        // the action moment
    NSK_E_Feixing = 6,        // a projectile flies
    NSK_E_Shoushang = 7,      // the target is hurt
    NSK_E_Shanghai = 8,       // damage is dealt
    NSK_E_Zhenping = 9,       // screen shake
    NSK_E_Gongji = 10,        // attack
    NSK_E_Shouji = 11,        // hit
    NSK_E_Jiaguangquan = 12,  // add a ring of light
    NSK_E_Count = 13,
};

extern const char* const NSK_EVENT_NAMES[NSK_E_Count];

// Facing: as drawn, or mirrored left to right; a new sprite has none yet.
enum SKDirection : int {
    SKDirection_None = 0,
    SKDirection_Mirrored = 1,
    SKDirection_AsDrawn = 2,
};

class NewSKBaseSprite;

struct NSKEventCallback {
    std::function<void(NewSKBaseSprite*)> function;
    bool repeat = false;  // stays registered after it fired
    unsigned index = 0;
};

class NewSKBaseSprite : public engine::Node, public engine::RGBAProtocol {
public:
    ~NewSKBaseSprite() override;

    // Initialises the node, asks the subclass for its paths, builds the
    // animation node through the cache, adds it as a child and installs the
    // track listeners. False when the paths or the animation cannot be had.
    bool init() override;

    const char* getDescriptionClass() const override { return "NewSKBaseSprite"; }
    std::string getDescriptionDetail() const override;

    // --- colour and opacity: opacity reaches the protocol nodes below; colour is inert ---
    HOLLIN_CHILD_OPACITY_PROTOCOL()

    // Fills the data and atlas paths; false when the subclass cannot name them.
    virtual bool generateAnimationDataAndAtlasPath() = 0;
    virtual const std::string& getDataPath() const { return dataPath_; }
    virtual const std::string& getAtlasPath() const { return atlasPath_; }
    virtual int getID() const { return id_; }
    // The string value of the named event being delivered ("" for start, end, complete).
    virtual const std::string& getTempEventParam() const { return eventParam_; }
    virtual spine::SkeletonRefAnimation* getAnimation() const { return animation_.get(); }

    // Appends a callback to the event's list; returns its index (never reused).
    unsigned addCallbackX(NSKEvent event, std::function<void(NewSKBaseSprite*)> function, bool repeat);
    // Removes the first callback with that index, events in ascending order.
    void removeCallbackByIndex(unsigned index);
    // Runs a copy of the event's callbacks in registration order, then drops
    // the one-shot callbacks of that copy from the live list.
    void eventTrigger(NSKEvent event);
    // How often the named event fired since the animation last started.
    int getEventTriggerCount(NSKEvent event) const;
    // Keys of the event's name in the named animation of this skeleton.
    int getEventCountInAnimation(NSKEvent event, const std::string& animationName) const;

    // 2 faces as drawn; any other value mirrors. Moves the camera eye only on a change.
    void changeDirection(int direction);
    SKDirection getDirection() const { return direction_; }

    // A further, unattached animation node for the same skeleton (null when
    // the paths or the animation cannot be had).
    spine::SkeletonRefAnimation* generatePureAnimation();

protected:
    explicit NewSKBaseSprite(int id);

    int id_;
    SKDirection direction_ = SKDirection_None;
    std::string dataPath_;
    std::string atlasPath_;
    engine::RefPtr<spine::SkeletonRefAnimation> animation_;
    unsigned nextCallbackIndex_ = 0;
    std::string eventParam_;
    std::map<NSKEvent, std::vector<NSKEventCallback>> callbacks_;
    std::map<NSKEvent, int> triggerCounts_;

private:
    void installListeners();
    void onNamedEvent(const engine::EventKey& key);
};

// Plays one skeleton ("Skeleton/<name>.json" with "SkeletonAtlas/<atlas>/skeleton.atlas")
// by name or number on track 1. Hidden until an animation starts; on its end
// hidden again and put back into the setup pose, as the two flags say.
class SKAnimationSprite : public NewSKBaseSprite {
public:
    // Auto-released; null when a name is empty or the skeleton cannot be built.
    static SKAnimationSprite* create(const std::string& animationName, const std::string& atlasName);

    bool init() override;
    const char* getDescriptionClass() const override { return "SKAnimationSprite"; }

    bool generateAnimationDataAndAtlasPath() override;

    virtual bool getNeedHideAfterEnd() const { return needHideAfterEnd_; }
    virtual void setNeedHideAfterEnd(bool on) { needHideAfterEnd_ = on; }
    virtual bool getNeedResetAfterEnd() const { return needResetAfterEnd_; }
    virtual void setNeedResetAfterEnd(bool on) { needResetAfterEnd_ = on; }

    // Plays "animation_<n>"; true when the skeleton has it.
    bool setAnimationByIndex(int n, bool loop);
    // Plays the named animation; false (and the current one keeps running) when absent.
    bool setAnimationByName(const std::string& name, bool loop);

protected:
    friend struct engine::MakeAccess;
    SKAnimationSprite(const std::string& animationName, const std::string& atlasName);

    std::string animationName_;
    std::string atlasName_;
    bool needHideAfterEnd_ = true;
    bool needResetAfterEnd_ = true;
};
