// The UI builder reader: builds a node tree from a builder file (our own JSON
// description, see FORMAT.md), binds its members and selectors through an
// owner, and gives the root the file's timelines.
//
// Loading "ccbi/BattleUI" reads "ccbi/BattleUI.ccbi" through the file search
// paths (the extension is added when the name has none). In order:
//   1. the tree is built: each node by its class's loader (an unknown class
//      is logged and built as a plain Node), its properties applied (unknown
//      ones logged and skipped), its children added;
//   2. members and selectors are bound through the owner, in file order;
//   3. the auto-play timeline starts (its time-0 values are applied at once);
//   4. the owner hears that the tree is loaded.
// A file that cannot be read or parsed, or has no root node, gives none and
// a log line. The root carries its BuilderAnimationManager as user object.
#pragma once

#include <string>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "engine/builder/BuilderAnimationManager.h"
#include "engine/builder/NodeLoaderLibrary.h"

namespace engine {

class Node;

// Takes the nodes that the file names as members. Returns whether the owner
// knows the name; the reader logs names that nobody took.
class BuilderMemberAssigner {
public:
    virtual ~BuilderMemberAssigner() = default;
    virtual bool onAssignBuilderMember(const std::string& memberName, Node* node) = 0;
};

// Turns the selector names of menu items and controls into callbacks; an
// empty callback means the owner does not know the name.
class BuilderSelectorResolver {
public:
    virtual ~BuilderSelectorResolver() = default;
    virtual BuilderCallback onResolveBuilderSelector(const std::string& selectorName, Node* node) = 0;
};

// Told when the whole tree is built and bound (and the auto-play timeline started).
class BuilderNodeLoadedListener {
public:
    virtual ~BuilderNodeLoadedListener() = default;
    virtual void onBuilderNodeLoaded(Node* root, BuilderAnimationManager* animationManager) = 0;
};

// Stores `node` in `field` when it is a T. A node of another class is logged
// with the engine's assertion text ("%s function:%s line:%d") and the field is
// emptied. Returns true: the name was the owner's either way.
template <class T, class Field>
bool bindBuilderMember(Node* node, Field& field, const char* memberName, const char* function, int line);

// In an owner's onAssignBuilderMember: takes the member NAME into FIELD when
// memberName matches, checking that the node is a TYPE.
#define ENGINE_BUILDER_MEMBER(memberName, node, NAME, TYPE, FIELD) \
    if ((memberName) == (NAME)) return ::engine::bindBuilderMember<TYPE>((node), FIELD, (NAME), __FUNCTION__, __LINE__)

void logBuilderAssertion(const std::string& message, const char* function, int line);

template <class T, class Field>
bool bindBuilderMember(Node* node, Field& field, const char* memberName, const char* function, int line) {
    T* typed = dynamic_cast<T*>(node);
    if (node && !typed)
        logBuilderAssertion(std::string("builder member ") + memberName + " is not of the expected class", function,
                            line);
    field = typed;
    return true;
}

class BuilderReader : public Ref {
public:
    // A reader over the shared default library, or over `library` (not owned;
    // it must outlive the reader).
    static BuilderReader* create(NodeLoaderLibrary* library = nullptr);

    // The window size is the parent size.
    Node* readNodeGraphFromFile(const std::string& fileName, Ref* owner = nullptr);
    // The parent size is what percent positions and sizes of the root refer to.
    Node* readNodeGraphFromFile(const std::string& fileName, Ref* owner, const Size& parentSize);
    // Reads a description held in memory; `label` names it in log lines.
    Node* readNodeGraphFromString(const std::string& text, const std::string& label, Ref* owner,
                                  const Size& parentSize);

    // The timelines of the last tree read; none after a failed read.
    BuilderAnimationManager* getAnimationManager() const { return animationManager_.get(); }
    NodeLoaderLibrary* getNodeLoaderLibrary() const { return library_; }

private:
    NodeLoaderLibrary* library_ = nullptr;
    RefPtr<BuilderAnimationManager> animationManager_;
};

}  // namespace engine
