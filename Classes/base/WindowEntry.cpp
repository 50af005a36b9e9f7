#include "base/WindowEntry.h"

namespace hollin {

void takeTouches(engine::Layer* layer, int priority, bool swallow) {
    layer->setTouchMode(engine::TouchMode::OneByOne);
    layer->setTouchPriority(priority);
    layer->setSwallowsTouches(swallow);
    layer->setTouchEnabled(true);
}

}  // namespace hollin
