/*
 * Turns the JSON text of a builder file into a node tree with its timelines and its links to an
 * owner object. A read parses the text, then a ReadSession fills the timelines, builds the nodes
 * depth first and finally binds members and selectors. Timelines come first because keyframes are
 * checked against them, and binding waits until the tree is complete and its root carries the
 * animation manager. Most faults in a part of the file are logged and that part is skipped or
 * defaulted; a read gives null when the file cannot be read or parsed or no root node comes out of
 * it.
 */
#include "engine/builder/BuilderReader.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include <cmath>
#include <vector>

#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/nodes/Node.h"
#include "engine/support/FileUtils.h"

namespace engine {

void logBuilderAssertion(const std::string& message, const char* function, int line) {
    // A null function name is printed as an empty text, since passing null for %s is undefined.
    log("%s function:%s line:%d", message.c_str(), function ? function : "", line);
}

namespace {

// Deeper node trees are cut here, so a hostile file cannot exhaust the stack.
constexpr int kMaxDepth = 64;
constexpr int kFormatVersion = 1;

using Json = rapidjson::Value;

// The value must be a string, so callers test IsString first; member names of a JSON object always
// are.
std::string text(const Json& v) { return std::string(v.GetString(), v.GetStringLength()); }

// One read of one file: builds the tree, collects the bindings, fills the
// timelines.
class ReadSession {
public:
    // The session borrows all these pointers and is meant to live only for one read; the caller
    // keeps the manager alive meanwhile.
    ReadSession(NodeLoaderLibrary* library, const std::string& label, Ref* owner, BuilderAnimationManager* manager)
        : library_(library), label_(label), owner_(owner), manager_(manager) {}

    void readTimelines(const Json& list);
    Node* buildNode(const Json& v, const Size& parentSize, const std::string& path, int depth);
    void bind();

private:
    // A node's wish to be linked to the owner, noted while the tree is built and carried out by
    // bind(). It holds a reference to the node and copies of the texts, so it depends neither on
    // the node's place in the tree nor on the JSON document.
    struct Binding {
        RefPtr<Node> node;
        std::string className, where, member, selector;
        std::vector<std::string> controlEvents;
    };

    void readKeyframes(const Json& byTimeline, Node* node, const std::string& where);
    bool readKeyframe(const Json& k, BuilderAnimationManager::Property property, const std::string& where,
                      const std::string& propertyName, float duration, BuilderAnimationManager::Keyframe& out);
    void bindOne(const Binding& b);

    NodeLoaderLibrary* library_;
    std::string label_;
    Ref* owner_;
    BuilderAnimationManager* manager_;
    std::vector<Binding> bindings_;
};

void ReadSession::readTimelines(const Json& list) {
    if (!list.IsArray()) {
        log("builder: %s: 'timelines' must be a list; ignored", label_.c_str());
        return;
    }
    for (rapidjson::SizeType i = 0; i < list.Size(); ++i) {
        const Json& t = list[i];
        // The order of the tests matters: RapidJSON allows the [] lookup only on an object that
        // has the member.
        if (!t.IsObject() || !t.HasMember("name") || !t["name"].IsString()) {
            log("builder: %s: timeline %u has no name; ignored", label_.c_str(), i);
            continue;
        }
        std::string name = text(t["name"]);
        float duration = 0.f;
        if (t.HasMember("duration")) {
            const Json& d = t["duration"];
            // A missing duration stays at 0, which is valid. One that is negative, not a number or
            // above 1e6 seconds drops the whole timeline, whereas a bad autoPlay only loses the
            // flag.
            if (d.IsNumber() && std::isfinite(d.GetDouble()) && d.GetDouble() >= 0.0 && d.GetDouble() <= 1e6) {
                duration = static_cast<float>(d.GetDouble());
            } else {
                log("builder: %s: timeline '%s' has a bad duration; ignored", label_.c_str(), name.c_str());
                continue;
            }
        }
        bool autoPlay = false;
        if (t.HasMember("autoPlay")) {
            if (t["autoPlay"].IsBool())
                autoPlay = t["autoPlay"].GetBool();
            else
                log("builder: %s: timeline '%s': autoPlay must be true or false", label_.c_str(), name.c_str());
        }
        for (auto m = t.MemberBegin(); m != t.MemberEnd(); ++m) {
            std::string key = text(m->name);
            if (key != "name" && key != "duration" && key != "autoPlay")
                log("builder: %s: timeline '%s': unknown key '%s' ignored", label_.c_str(), name.c_str(), key.c_str());
        }
        // Has to be read before addSequence, which may set the auto-play name. Read afterwards,
        // the first timeline that asks for auto-play would be reported as competing with itself.
        bool hadAutoPlay = !manager_->getAutoPlaySequenceName().empty();
        if (!manager_->addSequence(name, duration, autoPlay)) {
            log("builder: %s: timeline '%s' is repeated; ignored", label_.c_str(), name.c_str());
            continue;
        }
        if (autoPlay && hadAutoPlay)
            log("builder: %s: timeline '%s' also asks for auto-play; '%s' keeps it", label_.c_str(), name.c_str(),
                manager_->getAutoPlaySequenceName().c_str());
    }
}

// Builds one node and, through recursion, everything below it; null means the node was skipped and
// the caller goes on with its siblings. The path is the trail of child indexes, so "root/0/2" is
// the third child of the root's first child.
Node* ReadSession::buildNode(const Json& v, const Size& parentSize, const std::string& path, int depth) {
    if (!v.IsObject()) {
        log("builder: %s: node at %s is not an object; skipped", label_.c_str(), path.c_str());
        return nullptr;
    }
    std::string className = "Node";
    if (v.HasMember("class")) {
        if (v["class"].IsString())
            className = text(v["class"]);
        else
            log("builder: %s: node at %s: 'class' must be a text; built as Node", label_.c_str(), path.c_str());
    }
    const NodeLoader* loader = library_->getNodeLoader(className);
    if (!loader) {
        log("builder: %s: unknown class '%s' at %s; built as Node", label_.c_str(), className.c_str(), path.c_str());
        // The name is replaced along with the loader, because properties, the parent for children
        // and the selector are all looked up by class name later. With the unknown name kept,
        // those lookups would miss the Node loader.
        className = "Node";
        loader = library_->getNodeLoader(className);
        if (!loader) {
            logBug("builder: the node loader library has no \"Node\" loader");
            return nullptr;
        }
    }
    Node* node = loader->create();
    if (!node) {
        log("builder: %s: class '%s' at %s made no node; skipped", label_.c_str(), className.c_str(), path.c_str());
        return nullptr;
    }

    std::string name;
    if (v.HasMember("name")) {
        if (v["name"].IsString())
            name = text(v["name"]);
        else
            log("builder: %s: node at %s: 'name' must be a text", label_.c_str(), path.c_str());
    }
    node->setName(name);
    // The prefix for this node's log lines, such as "menu.ccbi: Sprite 'hero'", or "menu.ccbi:
    // Sprite at root/0" when it has no name.
    std::string where = label_ + ": " + className + (name.empty() ? " at " + path : " '" + name + "'");

    Binding binding;
    // The loop below only remembers where these three parts are; they are handled after it in a
    // fixed order, so the order of the keys in the file does not matter. The pointers lead into
    // the parsed document, which outlives the session.
    const Json* properties = nullptr;
    const Json* keyframes = nullptr;
    const Json* children = nullptr;
    for (auto m = v.MemberBegin(); m != v.MemberEnd(); ++m) {
        std::string key = text(m->name);
        const Json& value = m->value;
        if (key == "class" || key == "name") {
            continue;
        } else if (key == "tag") {
            if (value.IsInt())
                node->setTag(value.GetInt());
            else
                log("builder: %s: 'tag' must be a whole number", where.c_str());
        } else if (key == "member") {
            if (value.IsString() && value.GetStringLength() > 0)
                binding.member = text(value);
            else
                log("builder: %s: 'member' must be a name", where.c_str());
        } else if (key == "selector") {
            if (value.IsString() && value.GetStringLength() > 0)
                binding.selector = text(value);
            else
                log("builder: %s: 'selector' must be a name", where.c_str());
        } else if (key == "controlEvents") {
            // Wrapped as a property so that the list reader and its log line can be reused; a bad
            // value leaves the event list empty.
            BuilderProperty p(key, value, where, parentSize);
            p.getStringList(binding.controlEvents);
        } else if (key == "properties") {
            if (value.IsObject())
                properties = &value;
            else
                log("builder: %s: 'properties' must be an object", where.c_str());
        } else if (key == "keyframes") {
            if (value.IsObject())
                keyframes = &value;
            else
                log("builder: %s: 'keyframes' must be an object", where.c_str());
        } else if (key == "children") {
            if (value.IsArray())
                children = &value;
            else
                log("builder: %s: 'children' must be a list", where.c_str());
        } else {
            log("builder: %s: unknown key '%s' ignored", where.c_str(), key.c_str());
        }
    }

    // Applied in file order, so a loader may see what earlier properties of the same node have
    // set.
    if (properties) {
        for (auto m = properties->MemberBegin(); m != properties->MemberEnd(); ++m) {
            BuilderProperty p(text(m->name), m->value, where, parentSize);
            if (!library_->applyProperty(className, node, p))
                log("builder: %s: unknown property '%s' ignored", where.c_str(), p.name().c_str());
        }
    }
    // Comes after the properties because addTrack keeps the node's current value for use outside
    // the timeline. Read earlier, a position track would record the position from before the
    // file's own one was applied.
    if (keyframes) readKeyframes(*keyframes, node, where);

    // Control events alone make no binding; they are passed along with a selector. The entry is
    // added before the children are built, so parents are bound before their children and siblings
    // in file order.
    if (!binding.member.empty() || !binding.selector.empty()) {
        binding.node = node;
        binding.className = className;
        binding.where = where;
        bindings_.push_back(std::move(binding));
    }

    if (children) {
        // The root has depth 0, so a node at depth 63 is still built but its children are not,
        // which gives 64 levels at most.
        if (depth + 1 >= kMaxDepth) {
            log("builder: %s: children nested deeper than %d levels are skipped", where.c_str(), kMaxDepth);
        } else {
            // The class may name another node to hold the children, and its content size is the
            // one they are given. This comes after the properties so that a size set there is
            // already in place.
            Node* parent = library_->childParentOf(className, node);
            for (rapidjson::SizeType i = 0; i < children->Size(); ++i) {
                std::string childPath = path + "/" + std::to_string(i);
                // A child is complete with its own subtree before it is attached. It has no parent
                // while its properties are applied, which is why the parent's size is handed down
                // as an argument.
                if (Node* child = buildNode((*children)[i], parent->getContentSize(), childPath, depth + 1))
                    parent->addChild(child);
            }
        }
    }
    return node;
}

// The object maps timeline names to properties and those to lists of keyframes, as in {"intro":
// {"opacity": [...]}}. Each list that yields at least one usable keyframe becomes one track of
// this node.
void ReadSession::readKeyframes(const Json& byTimeline, Node* node, const std::string& where) {
    for (auto t = byTimeline.MemberBegin(); t != byTimeline.MemberEnd(); ++t) {
        std::string timeline = text(t->name);
        float duration = manager_->getSequenceDuration(timeline);
        // A stored duration is never negative, since addSequence refuses those, so a value below 0
        // can only mean an unknown name. A timeline that readTimelines dropped ends up here as
        // well.
        if (duration < 0.f) {
            log("builder: %s: keyframes for unknown timeline '%s' ignored", where.c_str(), timeline.c_str());
            continue;
        }
        if (!t->value.IsObject()) {
            log("builder: %s: keyframes of timeline '%s' must be an object", where.c_str(), timeline.c_str());
            continue;
        }
        std::string at = where + ", timeline '" + timeline + "'";
        for (auto p = t->value.MemberBegin(); p != t->value.MemberEnd(); ++p) {
            std::string propertyName = text(p->name);
            BuilderAnimationManager::Property property;
            if (!BuilderAnimationManager::propertyFromName(propertyName, property)) {
                log("builder: %s: property '%s' cannot be animated; ignored", at.c_str(), propertyName.c_str());
                continue;
            }
            bool colourOnly = property == BuilderAnimationManager::Property::Opacity ||
                              property == BuilderAnimationManager::Property::Color;
            // Opacity and colour belong to RGBAProtocol, so a node without it gets no such track.
            // Position, scale, rotation and visibility are accepted for any node.
            if (colourOnly && !dynamic_cast<RGBAProtocol*>(node)) {
                log("builder: %s: property '%s' needs a node with colour and opacity; ignored", at.c_str(),
                    propertyName.c_str());
                continue;
            }
            if (!p->value.IsArray()) {
                log("builder: %s: keyframes of '%s' must be a list", at.c_str(), propertyName.c_str());
                continue;
            }
            std::vector<BuilderAnimationManager::Keyframe> keys;
            for (const Json& k : p->value.GetArray()) {
                BuilderAnimationManager::Keyframe key;
                // A new key is used each time, so easing and rate start from their defaults. A
                // rejected keyframe is left out by itself and the rest still form the track.
                if (readKeyframe(k, property, at, propertyName, duration, key)) keys.push_back(key);
            }
            if (keys.empty()) {
                log("builder: %s: no usable keyframes for '%s'", at.c_str(), propertyName.c_str());
                continue;
            }
            manager_->addTrack(timeline, node, property, std::move(keys));
        }
    }
}

bool ReadSession::readKeyframe(const Json& k, BuilderAnimationManager::Property property, const std::string& where,
                               const std::string& propertyName, float duration,
                               BuilderAnimationManager::Keyframe& out) {
    using P = BuilderAnimationManager::Property;
    using E = BuilderAnimationManager::Easing;
    if (!k.IsObject() || !k.HasMember("time") || !k.HasMember("value")) {
        log("builder: %s: a keyframe of '%s' needs a time and a value; skipped", where.c_str(), propertyName.c_str());
        return false;
    }
    const Json& time = k["time"];
    if (!time.IsNumber() || !std::isfinite(time.GetDouble()) || time.GetDouble() < 0.0 || time.GetDouble() > 1e6) {
        log("builder: %s: a keyframe of '%s' has a bad time; skipped", where.c_str(), propertyName.c_str());
        return false;
    }
    out.time = static_cast<float>(time.GetDouble());
    // A late keyframe is reported but kept: with a duration of 2, a key at 3 logs this line and
    // stays in the track.
    if (out.time > duration)
        log("builder: %s: a keyframe of '%s' at %g s lies after the timeline's end (%g s)", where.c_str(),
            propertyName.c_str(), static_cast<double>(out.time), static_cast<double>(duration));

    // Uses the typed readers of node properties, so a bad value is logged with the node, timeline
    // and property. The parent size is left empty because none of the getters called below uses
    // it.
    BuilderProperty value(propertyName, k["value"], where, Size());
    bool ok = false;
    switch (property) {
        case P::Position: {
            Vec2 v;
            ok = value.getVec2(v);
            out.value[0] = v.x;
            out.value[1] = v.y;
            break;
        }
        case P::Scale: ok = value.getScale(out.value[0], out.value[1]); break;
        case P::Rotation: ok = value.getFloat(out.value[0]); break;
        case P::Opacity: {
            uint8_t o = 0;
            ok = value.getByte(o);
            // Opacity stays on its 0 to 255 scale and is only widened to a float; colour channels
            // are stored the same way.
            out.value[0] = o;
            break;
        }
        case P::Visible: {
            bool b = false;
            ok = value.getBool(b);
            out.value[0] = b ? 1.f : 0.f;
            break;
        }
        case P::Color: {
            Color3B c;
            ok = value.getColor3(c);
            out.value[0] = c.r;
            out.value[1] = c.g;
            out.value[2] = c.b;
            break;
        }
    }
    // The getter has already logged the reason. The key may hold leftover numbers by now, which is
    // harmless because the caller discards it on false.
    if (!ok) return false;

    if (k.HasMember("easing")) {
        static const std::pair<const char*, E> kEasings[] = {
            {"linear", E::Linear},   {"instant", E::Instant},     {"easeIn", E::EaseIn},
            {"easeOut", E::EaseOut}, {"easeInOut", E::EaseInOut},
        };
        const Json& e = k["easing"];
        // An unknown name, or a value that is not a text, leaves the easing at the Linear default
        // of Keyframe; the keyframe itself is kept.
        bool known = false;
        for (const auto& [n, easing] : kEasings) {
            if (e.IsString() && text(e) == n) {
                out.easing = easing;
                known = true;
            }
        }
        if (!known) log("builder: %s: unknown easing of '%s'; linear used", where.c_str(), propertyName.c_str());
    }
    if (k.HasMember("rate")) {
        const Json& r = k["rate"];
        // 0 is excluded because a power curve with exponent 0 is flat. A value outside the range
        // keeps the default rate, and the keyframe stays usable.
        if (r.IsNumber() && r.GetDouble() > 0.0 && r.GetDouble() <= 100.0)
            out.rate = static_cast<float>(r.GetDouble());
        else
            log("builder: %s: bad easing rate of '%s'; 2 used", where.c_str(), propertyName.c_str());
    }
    return true;
}

void ReadSession::bind() {
    for (const Binding& b : bindings_) bindOne(b);
}

void ReadSession::bindOne(const Binding& b) {
    if (!b.member.empty()) {
        // A dynamic_cast of a null owner gives null, so reading without an owner works; each
        // member then only ends in the log line below.
        auto* assigner = dynamic_cast<BuilderMemberAssigner*>(owner_);
        if (!assigner || !assigner->onAssignBuilderMember(b.member, b.node))
            log("builder: %s: member '%s' was not taken by the owner", b.where.c_str(), b.member.c_str());
    }
    if (!b.selector.empty()) {
        auto* resolver = dynamic_cast<BuilderSelectorResolver*>(owner_);
        // The callback starts empty and is filled only by a resolver. An owner that resolves
        // nothing and one that does not know this name therefore end in the same message, and the
        // class is asked to take the selector only once there is something to call.
        BuilderSelector selector{b.selector, b.controlEvents, {}, owner_, b.where};
        if (resolver) selector.callback = resolver->onResolveBuilderSelector(b.selector, b.node);
        if (!selector.callback)
            log("builder: %s: selector '%s' is not known to the owner", b.where.c_str(), b.selector.c_str());
        else if (!library_->applySelector(b.className, b.node, selector))
            log("builder: %s: class '%s' takes no selector; '%s' ignored", b.where.c_str(), b.className.c_str(),
                b.selector.c_str());
    }
}

// A dot counts only in the last part of the path: "ui/main.json" has an extension, while
// "ui.v2/main" has none because its dot comes before the slash.
bool hasExtension(const std::string& fileName) {
    size_t slash = fileName.find_last_of('/');
    size_t dot = fileName.find_last_of('.');
    return dot != std::string::npos && (slash == std::string::npos || dot > slash);
}

}  // namespace

BuilderReader* BuilderReader::create(NodeLoaderLibrary* library) {
    return make<BuilderReader>(
        [&](BuilderReader* reader) { reader->library_ = library ? library : NodeLoaderLibrary::getDefault(); });
}

Node* BuilderReader::readNodeGraphFromFile(const std::string& fileName, Ref* owner) {
    // Without a given size, the window size stands in for the parent of the root node.
    return readNodeGraphFromFile(fileName, owner, Director::getInstance()->getWinSize());
}

Node* BuilderReader::readNodeGraphFromFile(const std::string& fileName, Ref* owner, const Size& parentSize) {
    // Cleared before anything can fail, so after a failed read the manager of an earlier file is
    // not mistaken for this one's.
    animationManager_ = nullptr;
    std::string path = hasExtension(fileName) ? fileName : fileName + ".ccbi";
    bool ok = false;
    std::vector<uint8_t> data = FileUtils::getInstance()->getFileData(path, &ok);
    // Success is judged by the flag and not by the amount of data; an empty file passes here and
    // is then reported as a parse error.
    if (!ok) {
        log("builder: cannot read \"%s\"", path.c_str());
        return nullptr;
    }
    // The completed path becomes the label, so log lines show the name with its extension.
    return readNodeGraphFromString(std::string(data.begin(), data.end()), path, owner, parentSize);
}

Node* BuilderReader::readNodeGraphFromString(const std::string& source, const std::string& label, Ref* owner,
                                             const Size& parentSize) {
    animationManager_ = nullptr;
    rapidjson::Document doc;
    // The iterative parser keeps its stack on the heap, so deeply nested JSON cannot exhaust the
    // call stack before the depth limit of buildNode applies. The length is passed, so the text
    // needs no terminating zero.
    doc.Parse<rapidjson::kParseIterativeFlag>(source.data(), source.size());
    if (doc.HasParseError()) {
        log("builder: %s: not a builder file (%s at offset %zu)", label.c_str(),
            rapidjson::GetParseError_En(doc.GetParseError()), doc.GetErrorOffset());
        return nullptr;
    }
    if (!doc.IsObject() || !doc.HasMember("root")) {
        log("builder: %s: no root node", label.c_str());
        return nullptr;
    }
    for (auto m = doc.MemberBegin(); m != doc.MemberEnd(); ++m) {
        std::string key = text(m->name);
        if (key == "version") {
            // Another version, or one that is not a whole number, is only logged and the file is
            // read all the same. A file without the key gives no message.
            if (!m->value.IsInt() || m->value.GetInt() != kFormatVersion)
                log("builder: %s: unknown version; read as version %d", label.c_str(), kFormatVersion);
        } else if (key != "root" && key != "timelines") {
            log("builder: %s: unknown key '%s' ignored", label.c_str(), key.c_str());
        }
    }

    // This reference keeps the manager alive while the session uses it through a plain pointer,
    // until the root takes it as its user object.
    RefPtr<BuilderAnimationManager> manager = BuilderAnimationManager::create();
    ReadSession session(library_, label, owner, manager);
    if (doc.HasMember("timelines")) session.readTimelines(doc["timelines"]);
    RefPtr<Node> root = session.buildNode(doc["root"], parentSize, "root", 0);
    if (!root) {
        log("builder: %s: no root node", label.c_str());
        return nullptr;
    }
    // Has to come before the binding and the auto-play below: timelines run as actions on the
    // root, and owner code called from there can already find the manager through the root node.
    manager->setRootNode(root);
    root->setUserObject(manager);
    animationManager_ = manager;

    // The owner receives its members and selectors before the first timeline starts. The loaded
    // notice comes last, so the listener finds its members assigned and the auto-play timeline's
    // values at time 0 already applied.
    session.bind();
    if (!manager->getAutoPlaySequenceName().empty())
        manager->runAnimationsForSequenceNamed(manager->getAutoPlaySequenceName());
    if (auto* listener = dynamic_cast<BuilderNodeLoadedListener*>(owner)) listener->onBuilderNodeLoaded(root, manager);
    return root;
}

}  // namespace engine
