// Inspection of node trees for tests and `hollin-desktop --dump`.
//
// The dump has one line per node, indented two spaces per level:
//   ClassName tag=3 name="ok" pos=(10,20) size=(100,40) visible=1 opacity=255 [detail]
// Opacity appears only for nodes with the colour protocol; the detail is the
// node's own (a frame name, a label's text).
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace engine {

class Node;

std::string dumpTree(const Node* root);
std::string describeNode(const Node* node);

// Depth-first searches of the subtree below (and including) root.
Node* findByTag(Node* root, int tag);
Node* findByName(Node* root, const std::string& name);
std::vector<Node*> findAll(Node* root, const std::function<bool(Node*)>& match);

template <class T>
std::vector<T*> findAllOfType(Node* root) {
    std::vector<T*> out;
    for (Node* n : findAll(root, [](Node* x) { return dynamic_cast<T*>(x) != nullptr; }))
        out.push_back(dynamic_cast<T*>(n));
    return out;
}

}  // namespace engine
