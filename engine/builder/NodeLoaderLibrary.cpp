/*
 * Maps class names to loaders and uses them to apply properties, bind selectors and find the node
 * that takes the children. Each request starts at the loader of the given class and climbs by base
 * class name until one loader takes it, so a derived class is asked before its base and can
 * override it. The functions at the top are the loaders' property setters for nodes and layers;
 * false from them sends the name further up. The shared default library is filled on its first
 * use, with the basic nodes first and then the display, label and widget families.
 */
#include "engine/builder/NodeLoaderLibrary.h"

#include "engine/base/Log.h"
#include "engine/builder/BuilderClassLoaders.h"
#include "engine/nodes/Node.h"
#include "engine/nodes/Scene.h"

namespace engine {

namespace {

// Base chains longer than this are taken as a loop in the registrations.
constexpr int kMaxBaseChain = 16;

// Returns null after logging when the node lacks the colour protocol. Callers ask for it before
// they read the value, so such a node gives this message and the value is not looked at.
RGBAProtocol* rgbaOf(Node* node, const BuilderProperty& p) {
    auto* rgba = dynamic_cast<RGBAProtocol*>(node);
    if (!rgba)
        log("builder: %s: property '%s' needs a node with colour and opacity; ignored", p.where().c_str(),
            p.name().c_str());
    return rgba;
}

// The properties every node shares. Colour and opacity apply to nodes with
// the colour protocol and are logged on others.
bool applyNodeProperty(Node* node, const BuilderProperty& p) {
    const std::string& n = p.name();
    Vec2 v;
    Size s;
    float f = 0.f;
    bool b = false;
    int i = 0;
    uint8_t byte = 0;
    if (n == "position") {
        if (p.getVec2(v)) node->setPosition(v);
    } else if (n == "percentPosition") {
        // Percent of the parent's size, from its lower left corner.
        if (p.getVec2(v)) node->setPosition(p.parentSize().width * v.x / 100.f, p.parentSize().height * v.y / 100.f);
    } else if (n == "anchor") {
        if (p.getVec2(v)) node->setAnchorPoint(v);
    } else if (n == "size") {
        if (p.getSize(s)) node->setContentSize(s);
    } else if (n == "percentSize") {
        // Worked out once, from the parent size known at load: 50 and 100 percent of a 480 by 320
        // parent give 240 by 320. A later resize of the parent does not repeat it.
        if (p.getSize(s))
            node->setContentSize(
                Size(p.parentSize().width * s.width / 100.f, p.parentSize().height * s.height / 100.f));
    } else if (n == "scale") {
        // Both factors are set together, or neither when the value cannot be read.
        float sx = 1.f, sy = 1.f;
        if (p.getScale(sx, sy)) {
            node->setScaleX(sx);
            node->setScaleY(sy);
        }
    } else if (n == "rotation") {
        if (p.getFloat(f)) node->setRotation(f);
    } else if (n == "visible") {
        if (p.getBool(b)) node->setVisible(b);
    } else if (n == "zOrder") {
        if (p.getInt(i)) node->setZOrder(i);
    } else if (n == "ignoreAnchorPointForPosition") {
        if (p.getBool(b)) node->ignoreAnchorPointForPosition(b);
    } else if (n == "opacity") {
        if (auto* rgba = rgbaOf(node, p))
            if (p.getByte(byte)) rgba->setOpacity(byte);
    } else if (n == "color") {
        Color3B c;
        if (auto* rgba = rgbaOf(node, p))
            if (p.getColor3(c)) rgba->setColor(c);
    } else if (n == "cascadeOpacity") {
        if (auto* rgba = rgbaOf(node, p))
            if (p.getBool(b)) rgba->setCascadeOpacityEnabled(b);
    } else if (n == "cascadeColor") {
        if (auto* rgba = rgbaOf(node, p))
            if (p.getBool(b)) rgba->setCascadeColorEnabled(b);
    } else {
        return false;
    }
    return true;
}

bool applyLayerProperty(Layer* layer, const BuilderProperty& p) {
    const std::string& n = p.name();
    bool b = false;
    int i = 0;
    if (n == "touchEnabled") {
        if (p.getBool(b)) layer->setTouchEnabled(b);
    } else if (n == "touchPriority") {
        if (p.getInt(i)) layer->setTouchPriority(i);
    } else if (n == "swallowsTouches") {
        if (p.getBool(b)) layer->setSwallowsTouches(b);
    } else if (n == "keypadEnabled") {
        if (p.getBool(b)) layer->setKeypadEnabled(b);
    } else if (n == "touchMode") {
        std::string mode;
        // A value that is not a string stops here; reportInvalid below is for strings that name no
        // mode.
        if (!p.getString(mode)) return true;
        if (mode == "oneByOne")
            layer->setTouchMode(TouchMode::OneByOne);
        else if (mode == "allAtOnce")
            layer->setTouchMode(TouchMode::AllAtOnce);
        else
            p.reportInvalid("\"oneByOne\" or \"allAtOnce\"");
    } else {
        return false;
    }
    return true;
}

bool applyLayerColorProperty(LayerColor* layer, const BuilderProperty& p) {
    if (p.name() != "blendFunc") return false;
    BlendFunc blend;
    if (p.getBlendFunc(blend)) layer->setBlendFunc(blend);
    return true;
}

}  // namespace

// Built on the first call, and the language makes that initialisation run once even with several
// threads. The library stays owned by the static pointer, so callers must not delete it.
NodeLoaderLibrary* NodeLoaderLibrary::getDefault() {
    static std::unique_ptr<NodeLoaderLibrary> library = [] {
        auto lib = std::make_unique<NodeLoaderLibrary>();
        lib->registerDefaultLoaders();
        return lib;
    }();
    return library.get();
}

// Node is registered without a base class, which ends every chain that reaches it. The family
// functions get this library as an argument; calling getDefault from them would enter its static
// initialisation again while it is still running.
void NodeLoaderLibrary::registerDefaultLoaders() {
    NodeLoader node;
    node.create = [] { return Node::create(); };
    node.setProperty = applyNodeProperty;
    registerNodeLoader("Node", std::move(node));
    registerClass<NodeRGBA>("NodeRGBA", "Node");
    registerClass<Scene>("Scene", "Node");
    registerClass<Layer>("Layer", "Node", applyLayerProperty);
    registerClass<LayerColor>("LayerColor", "Layer", applyLayerColorProperty);
    // Node families add their registration calls here.
    registerDisplayLoaders(*this);
    registerLabelLoaders(*this);
    registerWidgetLoaders(*this);
}

// An existing entry is replaced as a whole, including its selector binder and childParent. To
// change one part, copy the loader first, as the scroll view registration does.
void NodeLoaderLibrary::registerNodeLoader(const std::string& className, NodeLoader loader) {
    if (className.empty() || !loader.create) {
        logBug("builder: a node loader needs a class name and a factory");
        return;
    }
    loaders_[className] = std::move(loader);
}

// Changes only the binder of an existing entry, so the class must be registered first, and
// registering it again afterwards drops the binder unless the new loader carries one.
void NodeLoaderLibrary::setSelectorBinder(const std::string& className,
                                          std::function<bool(Node*, const BuilderSelector&)> binder) {
    auto it = loaders_.find(className);
    if (it == loaders_.end()) {
        logBug(("builder: selector binder for the unregistered class '" + className + "'").c_str());
        return;
    }
    it->second.bindSelector = std::move(binder);
}

// An unknown name is ignored. Classes that name this one as their base stay registered, but their
// chains now end before it.
void NodeLoaderLibrary::unregisterNodeLoader(const std::string& className) { loaders_.erase(className); }

// Points at the stored entry, not at a copy, so the pointer must not be used after the class is
// unregistered.
const NodeLoader* NodeLoaderLibrary::getNodeLoader(const std::string& className) const {
    auto it = loaders_.find(className);
    return it == loaders_.end() ? nullptr : &it->second;
}

// Stops at the first loader for which handles returns true. For "position" on a MenuItemImage it
// asks MenuItemImage, MenuItemSprite, MenuItem, NodeRGBA and then Node, which takes it. An
// unregistered class or base ends the walk with false, and a loop of bases ends after 16 loaders.
bool NodeLoaderLibrary::walkChain(const std::string& className,
                                  const std::function<bool(const NodeLoader&)>& handles) const {
    const NodeLoader* loader = getNodeLoader(className);
    for (int depth = 0; loader && depth < kMaxBaseChain; ++depth) {
        if (handles(*loader)) return true;
        if (loader->baseClass.empty()) break;
        loader = getNodeLoader(loader->baseClass);
    }
    return false;
}

// A loader without a property function counts as not knowing the name, so the walk goes on to its
// base.
bool NodeLoaderLibrary::applyProperty(const std::string& className, Node* node, const BuilderProperty& property) const {
    return walkChain(className, [&](const NodeLoader& l) { return l.setProperty && l.setProperty(node, property); });
}

bool NodeLoaderLibrary::applySelector(const std::string& className, Node* node, const BuilderSelector& selector) const {
    return walkChain(className, [&](const NodeLoader& l) { return l.bindSelector && l.bindSelector(node, selector); });
}

// The nearest class with a childParent decides, and the walk stops there even when it gives null.
// In that case, or when no class in the chain has one, the children go to the node itself.
Node* NodeLoaderLibrary::childParentOf(const std::string& className, Node* node) const {
    Node* parent = node;
    walkChain(className, [&](const NodeLoader& l) {
        if (!l.childParent) return false;
        if (Node* p = l.childParent(node)) parent = p;
        return true;
    });
    return parent;
}

}  // namespace engine
