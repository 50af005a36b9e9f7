// The node loaders of the builder reader, by class name.
//
// A loader makes a node of its class and applies the properties that its
// class adds; a property that it does not know goes on to the loader of its
// base class, up to "Node", whose loader knows the properties every node
// shares (and the colour and opacity of nodes with the colour protocol).
// A loader may also accept a selector (the callback of a menu item or a
// control) for its nodes.
//
// Node families register their classes with one call each, e.g.
//
//   library.registerClass<Sprite>("Sprite", "NodeRGBA",
//       [](Sprite* s, const BuilderProperty& p) {
//           if (p.name() != "frame") return false;  // not ours: try the base
//           std::string frame;
//           if (p.getString(frame)) s->setDisplayFrameName(frame);
//           return true;
//       });
//
// from their registration function listed in registerDefaultLoaders()
// (the display nodes, labels and widgets are in BuilderClassLoaders.h).
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/builder/BuilderProperty.h"

namespace engine {

class Node;
class Ref;

// The callback a selector name resolves to; the sender is the menu item or
// control that fired.
using BuilderCallback = std::function<void(Ref* sender)>;

// A selector of a node, resolved through the owner.
struct BuilderSelector {
    std::string name;
    // Control events named in the file ("touchUpInside", ...); empty for menu items.
    std::vector<std::string> controlEvents;
    BuilderCallback callback;
    // The owner that resolved the name (names a control's registration).
    Ref* owner = nullptr;
    // The file and the node, for log lines.
    std::string where;
};

struct NodeLoader {
    // The class whose loader handles what this one does not ("" for none).
    std::string baseClass;
    // A new auto-released node of the class.
    std::function<Node*()> create;
    // Applies one property; false when the loader does not know its name.
    // A known property with a bad value is logged by the property's readers
    // and still counts as known.
    std::function<bool(Node* node, const BuilderProperty& property)> setProperty;
    // Hands a resolved selector to the node; false when the class takes none.
    std::function<bool(Node* node, const BuilderSelector& selector)> bindSelector;
    // The node that takes the node's children from the file (the node itself
    // when unset; a scroll view's container).
    std::function<Node*(Node* node)> childParent;
};

class NodeLoaderLibrary {
public:
    // The library shared by every reader that is not given another one; it
    // holds the default loaders.
    static NodeLoaderLibrary* getDefault();

    // An empty library; call registerDefaultLoaders() to fill it.
    NodeLoaderLibrary() = default;

    // The core classes: "Node", "NodeRGBA", "Layer", "LayerColor", "Scene",
    // then every node family's registration.
    void registerDefaultLoaders();

    // Adds or replaces the loader of a class.
    void registerNodeLoader(const std::string& className, NodeLoader loader);
    void unregisterNodeLoader(const std::string& className);
    const NodeLoader* getNodeLoader(const std::string& className) const;
    bool hasNodeLoader(const std::string& className) const { return getNodeLoader(className) != nullptr; }

    // Registers a class T made by T::create(), whose own properties `setter`
    // applies (returning false for names it does not know).
    template <class T>
    void registerClass(const std::string& className, const std::string& baseClass,
                       std::function<bool(T*, const BuilderProperty&)> setter = {}) {
        registerClass<T>(
            className, baseClass, [] { return T::create(); }, std::move(setter));
    }
    // The same for a class made by `factory`.
    template <class T>
    void registerClass(const std::string& className, const std::string& baseClass, std::function<T*()> factory,
                       std::function<bool(T*, const BuilderProperty&)> setter) {
        NodeLoader loader;
        loader.baseClass = baseClass;
        loader.create = [factory] { return static_cast<Node*>(factory()); };
        if (setter) {
            loader.setProperty = [setter](Node* node, const BuilderProperty& p) {
                T* typed = dynamic_cast<T*>(node);
                return typed && setter(typed, p);
            };
        }
        registerNodeLoader(className, std::move(loader));
    }
    // Lets the registered class take selectors: `binder` hands one to a node
    // of the class (and its subclasses) and returns whether it was taken.
    template <class T>
    void registerSelectorBinder(const std::string& className, std::function<bool(T*, const BuilderSelector&)> binder) {
        setSelectorBinder(className, [binder](Node* node, const BuilderSelector& s) {
            T* typed = dynamic_cast<T*>(node);
            return typed && binder(typed, s);
        });
    }

    // Applies a property along the class's base chain; false when no loader
    // of the chain knows it.
    bool applyProperty(const std::string& className, Node* node, const BuilderProperty& property) const;
    // Hands a selector along the class's base chain; false when no loader takes it.
    bool applySelector(const std::string& className, Node* node, const BuilderSelector& selector) const;
    // The node that takes the file's children of `node` (see NodeLoader::childParent).
    Node* childParentOf(const std::string& className, Node* node) const;

private:
    void setSelectorBinder(const std::string& className, std::function<bool(Node*, const BuilderSelector&)> binder);
    // Offers the class's loader, then its bases', until one handles it.
    bool walkChain(const std::string& className, const std::function<bool(const NodeLoader&)>& handles) const;
    std::map<std::string, NodeLoader> loaders_;
};

}  // namespace engine
