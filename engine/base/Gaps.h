// When a list that leaves a gap where an entry was removed closes its gaps
// (the scheduler's timers, the action manager's records): at the end of a
// frame once half of it is gaps; between frames, while many entries go one
// after the other (a scene taken down), only once seven eighths are, so that
// the entries kept are not moved again and again while the rest go. The next
// frame closes what is left.
#pragma once

#include <cstddef>

namespace engine {

inline bool timeToCloseGaps(size_t gaps, size_t size, bool frameOver) {
    return gaps > 0 && (frameOver ? gaps * 2 >= size : gaps * 8 >= size * 7);
}

}  // namespace engine
