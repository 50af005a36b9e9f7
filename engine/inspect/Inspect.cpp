/*
 * Renders node trees as text and searches them. Both the dump and the searches visit a parent
 * before its children and the children in their stored order, so search results follow the order
 * of the dump lines.
 */
#include "engine/inspect/Inspect.h"

#include <cstdio>

#include "engine/nodes/Node.h"

namespace engine {

namespace {
std::string num(float v) {
    char buf[32];
    // %g drops trailing zeros and keeps six significant digits: 10 prints as "10" and 0.5 as
    // "0.5".
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

void dumpInto(const Node* node, int depth, std::string& out) {
    out.append(static_cast<size_t>(depth) * 2, ' ');
    out += describeNode(node);
    out += '\n';
    for (const Node* child : node->getChildren()) dumpInto(child, depth + 1, out);
}
}  // namespace

// The node must not be null; dumpTree checks its root before coming here.
std::string describeNode(const Node* node) {
    std::string s = node->getDescriptionClass();
    if (node->getTag() != kNodeTagInvalid) s += " tag=" + std::to_string(node->getTag());
    if (!node->getName().empty()) s += " name=\"" + node->getName() + "\"";
    s += " pos=(" + num(node->getPositionX()) + "," + num(node->getPositionY()) + ")";
    s += " size=(" + num(node->getContentSize().width) + "," + num(node->getContentSize().height) + ")";
    s += std::string(" visible=") + (node->isVisible() ? "1" : "0");
    // The colour protocol is not part of Node, so a cast at run time decides whether opacity is
    // shown.
    if (auto* rgba = dynamic_cast<const RGBAProtocol*>(node))
        s += " opacity=" + std::to_string(static_cast<int>(rgba->getOpacity()));
    std::string detail = node->getDescriptionDetail();
    if (!detail.empty()) s += " [" + detail + "]";
    return s;
}

std::string dumpTree(const Node* root) {
    std::string out;
    if (root) dumpInto(root, 0, out);
    return out;
}

std::vector<Node*> findAll(Node* root, const std::function<bool(Node*)>& match) {
    std::vector<Node*> out;
    if (!root) return out;
    std::vector<Node*> stack{root};
    while (!stack.empty()) {
        Node* n = stack.back();
        stack.pop_back();
        if (match(n)) out.push_back(n);
        const auto& kids = n->getChildren();
        // Children are pushed in reverse because the stack pops the last one first: for A and B, A
        // and its whole subtree come before B.
        for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back(*it);
    }
    return out;
}

Node* findByTag(Node* root, int tag) {
    // The whole subtree is searched even after a hit; front() is the first match in visiting
    // order.
    auto all = findAll(root, [tag](Node* n) { return n->getTag() == tag; });
    return all.empty() ? nullptr : all.front();
}

Node* findByName(Node* root, const std::string& name) {
    auto all = findAll(root, [&name](Node* n) { return n->getName() == name; });
    return all.empty() ? nullptr : all.front();
}

}  // namespace engine
