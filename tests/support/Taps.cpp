/*
 * Turns a node, given directly or found by name, into a tap at its world position.
 */
#include "support/Taps.h"

namespace testsupport {

bool tapNode(engine::Node* node) {
    if (!node || !node->getParent()) return false;
    // A position is in the parent's space, hence the parent converts: (10, 5) under an unscaled
    // parent at (100, 50) taps (110, 55).
    engine::Director::getInstance()->getTouchDispatcher()->tap(
        node->getParent()->convertToWorldSpace(node->getPosition()));
    return true;
}

bool tapNamed(engine::Node* root, const std::string& name) { return root && tapNode(engine::findByName(root, name)); }

}  // namespace testsupport
