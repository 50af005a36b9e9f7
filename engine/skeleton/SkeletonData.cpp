/*
 * Turns JSON text into a SkeletonData and answers lookups on it by name. createFromFile loads the
 * bytes and hands them to createFromJson, which parses them and lets a short-lived
 * SkeletonJsonReader fill the new object. The reader walks the sections in dependency order,
 * because later sections resolve names into indices through the same find methods that callers use
 * afterwards. Faulty entries are logged and left out while loading goes on; only an unreadable
 * file, a syntax error or a root that is not an object gives null.
 */
#include "engine/skeleton/SkeletonData.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/skeleton/Atlas.h"
#include "engine/support/FileUtils.h"

namespace engine {

using JsonValue = rapidjson::Value;

// Looks up in two steps, slot index and then attachment name, with find rather than operator[] so
// that a miss adds no empty entry. The pointer refers into the skin's own map, so it is good only
// as long as the skin is.
const RegionAttachment* Skin::find(int slot, const std::string& name) const {
    auto s = attachments.find(slot);
    if (s == attachments.end()) return nullptr;
    auto a = s->second.find(name);
    return a == s->second.end() ? nullptr : &a->second;
}

int SkeletonClip::countEventKeys(const std::string& eventName) const {
    return static_cast<int>(
        std::count_if(events_.begin(), events_.end(), [&](const EventKey& k) { return k.name == eventName; }));
}

// Builds SkeletonData from a parsed document, logging and skipping what it
// cannot use.
class SkeletonJsonReader {
public:
    // Holds references only: the data, and the atlas if there is one, must outlive the reader. The
    // scale applies to lengths and positions, not to angles or scale factors.
    SkeletonJsonReader(SkeletonData& data, Atlas* atlas, float scale) : data_(data), atlas_(atlas), scale_(scale) {}

    // The order of the sections matters, not their order in the file. Slots look up bones, skins
    // look up slots, and animations look up both bones and declared events, so reading a section
    // earlier would make its names unknown and drop its entries.
    void read(const JsonValue& root) {
        if (const JsonValue* header = member(root, "skeleton", &JsonValue::IsObject, "skeleton")) {
            data_.width_ = number(*header, "width", 0.f, "skeleton") * scale_;
            data_.height_ = number(*header, "height", 0.f, "skeleton") * scale_;
        }
        if (const JsonValue* bones = member(root, "bones", &JsonValue::IsArray, "bones"))
            for (const auto& b : bones->GetArray()) readBone(b);
        if (const JsonValue* slots = member(root, "slots", &JsonValue::IsArray, "slots"))
            for (const auto& s : slots->GetArray()) readSlot(s);
        if (const JsonValue* events = member(root, "events", &JsonValue::IsObject, "events"))
            for (const auto& e : events->GetObject()) readEvent(e.name.GetString(), e.value);
        if (const JsonValue* skins = member(root, "skins", &JsonValue::IsObject, "skins"))
            for (const auto& s : skins->GetObject()) readSkin(s.name.GetString(), s.value);
        if (const JsonValue* anims = member(root, "animations", &JsonValue::IsObject, "animations"))
            for (const auto& a : anims->GetObject()) readAnimation(a.name.GetString(), a.value);
    }

private:
    // Returns void so that the void readers can log and leave in one statement, "return bad(...)".
    void bad(const std::string& where, const std::string& why) {
        log("skeleton: %s: %s: %s", data_.fileName_.c_str(), where.c_str(), why.c_str());
    }

    // The member when present with the right type; absent is silent, the
    // wrong type is logged.
    const JsonValue* member(const JsonValue& obj, const char* key, bool (JsonValue::*is)() const,
                            const std::string& where) {
        // FindMember may only be called on an object, so this check lets callers pass list
        // elements of any type; those then read as if the member were absent.
        if (!obj.IsObject()) return nullptr;
        auto it = obj.FindMember(key);
        if (it == obj.MemberEnd()) return nullptr;
        // The caller passes the type test as a pointer to a rapidjson member function, so one
        // routine serves numbers, strings, arrays and objects.
        if (!(it->value.*is)()) {
            bad(where, std::string("\"") + key + "\" has the wrong type");
            return nullptr;
        }
        return &it->value;
    }

    float number(const JsonValue& obj, const char* key, float def, const std::string& where) {
        const JsonValue* v = member(obj, key, &JsonValue::IsNumber, where);
        return v ? v->GetFloat() : def;
    }

    // IsInt accepts only whole numbers that fit an int, so a value written as 1.5 is logged and
    // replaced by the default.
    int integer(const JsonValue& obj, const char* key, int def, const std::string& where) {
        const JsonValue* v = member(obj, key, &JsonValue::IsInt, where);
        return v ? v->GetInt() : def;
    }

    std::string text(const JsonValue& obj, const char* key, const std::string& def, const std::string& where) {
        const JsonValue* v = member(obj, key, &JsonValue::IsString, where);
        return v ? std::string(v->GetString(), v->GetStringLength()) : def;
    }

    void readBone(const JsonValue& b) {
        const std::string name = text(b, "name", "", "bone");
        // An element that is not an object also ends here, since text gives an empty name for it.
        // This keeps the HasMember call below from running on a non-object.
        if (name.empty()) return bad("bones", "a bone without a name");
        // Names must stay unique because the lookup returns the first match; the earlier bone is
        // the one kept.
        if (data_.findBoneIndex(name) >= 0) return bad("bone " + name, "defined twice");
        BoneData bone;
        bone.name = name;
        if (b.HasMember("parent")) {
            const std::string parent = text(b, "parent", "", "bone " + name);
            // The bone itself is not in the list yet, so it cannot be its own parent, and a
            // parent's index is smaller than its child's. One pass in list order can therefore
            // compute a parent before its children.
            bone.parent = data_.findBoneIndex(parent);
            // A parent member that is present but unusable drops the bone instead of making it a
            // root. Bones that name the dropped one as parent are then dropped too.
            if (bone.parent < 0) return bad("bone " + name, "unknown parent \"" + parent + "\"");
        }
        const std::string where = "bone " + name;
        bone.x = number(b, "x", 0.f, where) * scale_;
        bone.y = number(b, "y", 0.f, where) * scale_;
        bone.rotation = number(b, "rotation", 0.f, where);
        bone.scaleX = number(b, "scaleX", 1.f, where);
        bone.scaleY = number(b, "scaleY", 1.f, where);
        bone.length = number(b, "length", 0.f, where) * scale_;
        data_.bones_.push_back(bone);
    }

    void readSlot(const JsonValue& s) {
        const std::string name = text(s, "name", "", "slot");
        if (name.empty()) return bad("slots", "a slot without a name");
        if (data_.findSlotIndex(name) >= 0) return bad("slot " + name, "defined twice");
        const std::string boneName = text(s, "bone", "", "slot " + name);
        SlotData slot;
        slot.name = name;
        slot.bone = data_.findBoneIndex(boneName);
        // A missing "bone" member ends here as well: its name reads as empty, and no stored bone
        // has an empty name.
        if (slot.bone < 0) return bad("slot " + name, "unknown bone \"" + boneName + "\"");
        slot.attachment = text(s, "attachment", "", "slot " + name);
        data_.slots_.push_back(slot);
    }

    void readEvent(const std::string& name, const JsonValue& e) {
        if (!e.IsObject()) return bad("event " + name, "not an object");
        // rapidjson keeps repeated members of an object, so a name can really turn up twice; the
        // first declaration wins.
        if (data_.findEvent(name)) return bad("event " + name, "defined twice");
        EventData ev;
        ev.name = name;
        ev.intValue = integer(e, "int", 0, "event " + name);
        ev.floatValue = number(e, "float", 0.f, "event " + name);
        ev.stringValue = text(e, "string", "", "event " + name);
        data_.events_.push_back(ev);
    }

    void readSkin(const std::string& name, const JsonValue& s) {
        if (!s.IsObject()) return bad("skin " + name, "not an object");
        if (data_.findSkin(name)) return bad("skin " + name, "defined twice");
        Skin skin;
        skin.name = name;
        // Bad entries are skipped one by one, and the skin is stored even if nothing in it was
        // usable.
        for (const auto& slotEntry : s.GetObject()) {
            const std::string slotName = slotEntry.name.GetString();
            const int slot = data_.findSlotIndex(slotName);
            if (slot < 0 || !slotEntry.value.IsObject()) {
                bad("skin " + name, "unknown slot \"" + slotName + "\"");
                continue;
            }
            for (const auto& att : slotEntry.value.GetObject()) {
                if (!att.value.IsObject()) {
                    bad("skin " + name, std::string("attachment ") + att.name.GetString() + " is not an object");
                    continue;
                }
                // Attachments are filed under the slot's index, not its name. If an attachment
                // name repeats within a slot, the later one replaces the earlier, unlike bones,
                // slots and events, where the first is kept.
                skin.attachments[slot][att.name.GetString()] = readAttachment(att.name.GetString(), att.value);
            }
        }
        data_.skins_.push_back(std::move(skin));
    }

    RegionAttachment readAttachment(const std::string& name, const JsonValue& a) {
        const std::string where = "attachment " + name;
        RegionAttachment att;
        att.name = name;
        att.path = text(a, "path", name, where);
        att.x = number(a, "x", 0.f, where) * scale_;
        att.y = number(a, "y", 0.f, where) * scale_;
        att.rotation = number(a, "rotation", 0.f, where);
        att.scaleX = number(a, "scaleX", 1.f, where);
        att.scaleY = number(a, "scaleY", 1.f, where);
        // The region is needed only during this call: its size and the fact that it exists are
        // copied, and no pointer to it is kept.
        const AtlasRegion* region = atlas_ ? atlas_->findRegion(att.path) : nullptr;
        att.hasRegion = region != nullptr;
        // Without an atlas nothing is logged, because a missing region is then expected.
        if (atlas_ && !region) bad(where, "no atlas region \"" + att.path + "\"");
        // The region's size is only the default, so an explicit width wins, even 0. Either one is
        // multiplied by the scale: a region 60 wide read at scale 0.5 gives 30.
        att.width = number(a, "width", region ? static_cast<float>(region->originalWidth) : 0.f, where) * scale_;
        att.height = number(a, "height", region ? static_cast<float>(region->originalHeight) : 0.f, where) * scale_;
        return att;
    }

    // The key's time, or false (logged) when it has none or a negative one.
    bool keyTime(const JsonValue& key, const std::string& where, float* time) {
        // A key that is not an object is treated like one without a time, so the fill callbacks of
        // readKeys receive objects only.
        const JsonValue* t = key.IsObject() ? member(key, "time", &JsonValue::IsNumber, where) : nullptr;
        if (!t || t->GetFloat() < 0.f) {
            bad(where, "a key without a valid time");
            return false;
        }
        *time = t->GetFloat();
        return true;
    }

    // Shared by the timelines of every key type: this part handles the time, the skipping and the
    // sorting, while fill reads the members particular to the type. Fill cannot reject a key, so a
    // caller that needs to must filter the result.
    template <class Key, class Fill>
    std::vector<Key> readKeys(const JsonValue& list, const std::string& where, Fill fill) {
        std::vector<Key> keys;
        if (!list.IsArray()) {
            bad(where, "not a list of keys");
            return keys;
        }
        for (const auto& k : list.GetArray()) {
            Key key;
            if (!keyTime(k, where, &key.time)) continue;
            fill(k, key);
            keys.push_back(key);
        }
        // The sort is stable so that keys with equal times keep their order in the file, which for
        // events decides the order of firing. Sorting also makes back() the latest key, which the
        // duration below relies on.
        std::stable_sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) { return a.time < b.time; });
        return keys;
    }

    void readAnimation(const std::string& name, const JsonValue& a) {
        const std::string where = "animation " + name;
        if (!a.IsObject()) return bad(where, "not an object");
        if (data_.findAnimation(name)) return bad(where, "defined twice");
        SkeletonClip anim;
        anim.name_ = name;
        if (const JsonValue* bones = member(a, "bones", &JsonValue::IsObject, where)) {
            for (const auto& b : bones->GetObject()) {
                const std::string boneName = b.name.GetString();
                const std::string bw = where + " bone " + boneName;
                BoneTimeline tl;
                tl.bone = data_.findBoneIndex(boneName);
                if (tl.bone < 0 || !b.value.IsObject()) {
                    bad(bw, "unknown bone");
                    continue;
                }
                // operator[] requires the member to exist, hence the HasMember test. The type is
                // left to readKeys, which logs anything that is not a list and returns no keys.
                if (b.value.HasMember("rotate"))
                    tl.rotate = readKeys<RotateKey>(
                        b.value["rotate"], bw + " rotate",
                        [&](const JsonValue& k, RotateKey& key) { key.angle = number(k, "angle", 0.f, bw); });
                if (b.value.HasMember("translate"))
                    tl.translate = readKeys<VectorKey>(b.value["translate"], bw + " translate",
                                                       [&](const JsonValue& k, VectorKey& key) {
                                                           // Offsets are lengths and take the load scale; the
                                                           // angles above and the factors below do not. A
                                                           // missing member defaults to the value that leaves
                                                           // the setup pose unchanged: 0 for angles and
                                                           // offsets, 1 for scale.
                                                           key.x = number(k, "x", 0.f, bw) * scale_;
                                                           key.y = number(k, "y", 0.f, bw) * scale_;
                                                       });
                if (b.value.HasMember("scale"))
                    tl.scale =
                        readKeys<VectorKey>(b.value["scale"], bw + " scale", [&](const JsonValue& k, VectorKey& key) {
                            key.x = number(k, "x", 1.f, bw);
                            key.y = number(k, "y", 1.f, bw);
                        });
                // The duration grows to the latest key seen so far. With a last rotate key at 0.5
                // and a last event at 0.8, the clip lasts 0.8. Rotate is handled apart because its
                // key type differs from the other two.
                for (const auto* keys : {&tl.translate, &tl.scale})
                    if (!keys->empty()) anim.duration_ = std::max(anim.duration_, keys->back().time);
                if (!tl.rotate.empty()) anim.duration_ = std::max(anim.duration_, tl.rotate.back().time);
                anim.bones_.push_back(std::move(tl));
            }
        }
        if (const JsonValue* events = member(a, "events", &JsonValue::IsArray, where)) {
            const std::string ew = where + " events";
            // Values come from the declaration; the key's own members win.
            auto keys = readKeys<EventKey>(*events, ew, [&](const JsonValue& k, EventKey& key) {
                key.name = text(k, "name", "", ew);
                // The pointer stays valid while keys are read because the events section is
                // finished by now and the list no longer grows.
                const EventData* declared = data_.findEvent(key.name);
                // The key keeps its name and default values here; the loop below finds it
                // undeclared and drops it.
                if (!declared) return;
                key.intValue = integer(k, "int", declared->intValue, ew);
                key.floatValue = number(k, "float", declared->floatValue, ew);
                key.stringValue = text(k, "string", declared->stringValue, ew);
            });
            for (auto& key : keys) {
                if (!data_.findEvent(key.name)) {
                    bad(ew, "undeclared event \"" + key.name + "\"");
                    continue;
                }
                anim.events_.push_back(std::move(key));
            }
            // Measured after the filtering, so a dropped event key does not lengthen the
            // animation.
            if (!anim.events_.empty()) anim.duration_ = std::max(anim.duration_, anim.events_.back().time);
        }
        data_.animations_.push_back(std::move(anim));
    }

    SkeletonData& data_;
    Atlas* atlas_;
    float scale_;
};

SkeletonData* SkeletonData::createFromFile(const std::string& file, Atlas* atlas, float scale) {
    bool ok = false;
    std::vector<uint8_t> bytes = FileUtils::getInstance()->getFileData(file, &ok);
    // Success is judged by the flag, not by the byte count, so an empty file that was read goes on
    // to the parser and is reported there as invalid JSON.
    if (!ok) {
        log("skeleton: cannot read skeleton %s", file.c_str());
        return nullptr;
    }
    return createFromJson(std::string(bytes.begin(), bytes.end()), atlas, file, scale);
}

SkeletonData* SkeletonData::createFromJson(const std::string& json, Atlas* atlas, const std::string& sourceName,
                                           float scale) {
    // The document lives only for this call. That is enough, as the reader copies the strings and
    // numbers it needs into the data.
    rapidjson::Document doc;
    doc.Parse(json.c_str(), json.size());
    if (doc.HasParseError()) {
        log("skeleton: %s is not valid JSON: %s (offset %zu)", sourceName.c_str(),
            rapidjson::GetParseError_En(doc.GetParseError()), doc.GetErrorOffset());
        return nullptr;
    }
    if (!doc.IsObject()) {
        log("skeleton: %s is not a JSON object", sourceName.c_str());
        return nullptr;
    }
    // From here on the load yields an object, even for "{}", which gives data without bones, slots
    // or animations.
    return make<SkeletonData>([&](SkeletonData* data) {
        data->fileName_ = sourceName;
        SkeletonJsonReader(*data, atlas, scale).read(doc);
    });
}

// A linear search that also runs during loading, where it sees just the bones accepted so far;
// readBone depends on this for its duplicate and parent checks.
int SkeletonData::findBoneIndex(const std::string& name) const {
    for (size_t i = 0; i < bones_.size(); ++i)
        if (bones_[i].name == name) return static_cast<int>(i);
    return -1;
}

int SkeletonData::findSlotIndex(const std::string& name) const {
    for (size_t i = 0; i < slots_.size(); ++i)
        if (slots_[i].name == name) return static_cast<int>(i);
    return -1;
}

// Like findEvent and findAnimation, returns a pointer into this object's vector, so it must not be
// used after the data is gone or the vector has grown.
const Skin* SkeletonData::findSkin(const std::string& name) const {
    for (const auto& s : skins_)
        if (s.name == name) return &s;
    return nullptr;
}

const EventData* SkeletonData::findEvent(const std::string& name) const {
    for (const auto& e : events_)
        if (e.name == name) return &e;
    return nullptr;
}

const SkeletonClip* SkeletonData::findAnimation(const std::string& name) const {
    for (const auto& a : animations_)
        if (a.getName() == name) return &a;
    return nullptr;
}

int SkeletonData::countEventKeys(const std::string& animationName, const std::string& eventName) const {
    // The 0 for an unknown animation looks the same as one without such keys; use findAnimation to
    // tell them apart.
    const SkeletonClip* a = findAnimation(animationName);
    return a ? a->countEventKeys(eventName) : 0;
}

}  // namespace engine
