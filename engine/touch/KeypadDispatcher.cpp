/*
 * Treats a plain vector as a stack: a new delegate goes to the back and a key is handed to the
 * back entry alone, so removing that entry gives the keys to the one before it.
 */
#include "engine/touch/KeypadDispatcher.h"

#include <algorithm>

#include "engine/base/Director.h"

namespace engine {

void KeypadDispatcher::addDelegate(KeypadDelegate* d) {
    // A delegate added twice keeps its old place; to bring it to the front, remove it first.
    if (d && !isRegistered(d)) delegates_.push_back(d);
}

void KeypadDispatcher::removeDelegate(KeypadDelegate* d) {
    delegates_.erase(std::remove(delegates_.begin(), delegates_.end(), d), delegates_.end());
}

bool KeypadDispatcher::isRegistered(const KeypadDelegate* d) const {
    return std::find(delegates_.begin(), delegates_.end(), d) != delegates_.end();
}

void KeypadDispatcher::dispatchBackClicked() {
    if (!delegates_.empty()) delegates_.back()->keyBackClicked();
}

void KeypadDispatcher::dispatchMenuClicked() {
    if (!delegates_.empty()) delegates_.back()->keyMenuClicked();
}

void KeypadDispatcher::forget(KeypadDelegate* d) {
    if (Director::hasInstance())
        if (KeypadDispatcher* k = Director::getInstance()->getKeypadDispatcher()) k->removeDelegate(d);
}

}  // namespace engine
