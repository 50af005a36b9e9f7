/*
 * Sets a layer's touch mode, priority and swallowing before touch is switched on, and builds the
 * three-step scale sequence that a panel runs, 0.24 s in all.
 */
#include "base/WindowEntry.h"

namespace hollin {

void takeTouches(engine::Layer* layer, int priority, bool swallow) {
    layer->setTouchMode(engine::TouchMode::OneByOne);
    layer->setTouchPriority(priority);
    layer->setSwallowsTouches(swallow);
    layer->setTouchEnabled(true);
}

void popIn(engine::Node* panel) {
    panel->runAction(engine::Sequence::create(engine::ScaleTo::create(0.12f, 1.1f),
                                              engine::ScaleTo::create(0.08f, 0.95f),
                                              engine::ScaleTo::create(0.04f, 1.f)));
}

}  // namespace hollin
