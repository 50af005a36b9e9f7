// Parsed skeleton data, shared by every animation node built from it: the
// setup pose of the bones, the slots with their setup attachments, the skins'
// region attachments, the declared events and the animations.
//
// Accepted JSON (unknown members are ignored everywhere; a member of the wrong
// type is logged and its default used):
//
//   {
//     "skeleton": {"width": 120, "height": 200},                 optional
//     "bones": [ {"name": "root"},
//                {"name": "body", "parent": "root", "x": 0, "y": 40,
//                 "rotation": 0, "scaleX": 1, "scaleY": 1, "length": 60} ],
//     "slots": [ {"name": "body", "bone": "body", "attachment": "body"} ],
//     "skins": { "default": { "<slot>": { "<attachment>": {
//                  "x": 0, "y": 0, "rotation": 0, "scaleX": 1, "scaleY": 1,
//                  "width": 60, "height": 80, "path": "<atlas region>" } } } },
//     "events": { "hit": {"int": 1, "float": 0.5, "string": "spark"} },
//     "animations": { "attack": {
//         "bones": { "<bone>": {
//             "rotate":    [ {"time": 0, "angle": 0}, {"time": 0.5, "angle": 45} ],
//             "translate": [ {"time": 0, "x": 0, "y": 0} ],
//             "scale":     [ {"time": 0, "x": 1, "y": 1} ] } },
//         "events": [ {"time": 0.3, "name": "hit", "string": "override"} ] } }
//   }
//
// Bones are listed parents first; a bone naming an unknown or later parent,
// a slot naming an unknown bone, a timeline naming an unknown bone, an event
// key naming an undeclared event and keys with a missing or negative time are
// logged and skipped. Rotations are degrees counter-clockwise (y up). Key
// values are relative to the setup pose: angles and translations are added to
// it, scales multiply it. An event key takes the declared event's values for
// the members it does not give. Keys are kept sorted by time; an animation's
// duration is the time of its last key of any timeline. Attachments take
// their size from the atlas region (by "path", else by name) when they give
// none.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/base/Ref.h"

namespace engine {

class Atlas;

struct BoneData {
    std::string name;
    int parent = -1;  // index of an earlier bone, -1 for a root
    float x = 0.f, y = 0.f, rotation = 0.f, scaleX = 1.f, scaleY = 1.f, length = 0.f;
};

struct SlotData {
    std::string name;
    int bone = 0;
    std::string attachment;  // setup attachment, empty for none
};

struct RegionAttachment {
    std::string name;
    std::string path;  // atlas region name
    float x = 0.f, y = 0.f, rotation = 0.f, scaleX = 1.f, scaleY = 1.f, width = 0.f, height = 0.f;
    bool hasRegion = false;  // the atlas holds its region
};

struct Skin {
    std::string name;
    // slot index -> attachment name -> attachment
    std::map<int, std::map<std::string, RegionAttachment>> attachments;
    const RegionAttachment* find(int slot, const std::string& name) const;
};

struct EventData {
    std::string name;
    int intValue = 0;
    float floatValue = 0.f;
    std::string stringValue;
};

// One key of an animation's event timeline, as delivered to listeners.
struct EventKey {
    float time = 0.f;
    std::string name;
    int intValue = 0;
    float floatValue = 0.f;
    std::string stringValue;
};

struct RotateKey {
    float time = 0.f;
    float angle = 0.f;
};

struct VectorKey {
    float time = 0.f;
    float x = 0.f, y = 0.f;
};

struct BoneTimeline {
    int bone = 0;
    std::vector<RotateKey> rotate;
    std::vector<VectorKey> translate;
    std::vector<VectorKey> scale;
};

class SkeletonClip {
public:
    const std::string& getName() const { return name_; }
    float getDuration() const { return duration_; }
    const std::vector<BoneTimeline>& getBoneTimelines() const { return bones_; }
    const std::vector<EventKey>& getEvents() const { return events_; }
    int countEventKeys(const std::string& eventName) const;

private:
    friend class SkeletonJsonReader;
    std::string name_;
    float duration_ = 0.f;
    std::vector<BoneTimeline> bones_;
    std::vector<EventKey> events_;
};

class SkeletonData : public Ref {
public:
    // Reads a JSON skeleton through the search paths. Null, with a log line,
    // when the file is unreadable or is not a JSON object. `atlas` may be
    // null (attachments then keep the sizes the file gives).
    static SkeletonData* createFromFile(const std::string& file, Atlas* atlas, float scale = 1.f);
    static SkeletonData* createFromJson(const std::string& json, Atlas* atlas, const std::string& sourceName,
                                        float scale = 1.f);

    const std::string& getFileName() const { return fileName_; }
    float getWidth() const { return width_; }
    float getHeight() const { return height_; }

    const std::vector<BoneData>& getBones() const { return bones_; }
    const std::vector<SlotData>& getSlots() const { return slots_; }
    const std::vector<Skin>& getSkins() const { return skins_; }
    const std::vector<EventData>& getEvents() const { return events_; }
    const std::vector<SkeletonClip>& getAnimations() const { return animations_; }

    int findBoneIndex(const std::string& name) const;
    int findSlotIndex(const std::string& name) const;
    const Skin* findSkin(const std::string& name) const;
    const Skin* getDefaultSkin() const { return findSkin("default"); }
    const EventData* findEvent(const std::string& name) const;
    const SkeletonClip* findAnimation(const std::string& name) const;
    // Keys of the named event in the named animation; 0 when either is absent.
    int countEventKeys(const std::string& animationName, const std::string& eventName) const;

private:
    friend class SkeletonJsonReader;
    std::string fileName_;
    float width_ = 0.f, height_ = 0.f;
    std::vector<BoneData> bones_;
    std::vector<SlotData> slots_;
    std::vector<Skin> skins_;
    std::vector<EventData> events_;
    std::vector<SkeletonClip> animations_;
};

}  // namespace engine
