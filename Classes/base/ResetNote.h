// What the full reset (SingletonRegistry::resetForNewGame) reaches, in order:
// it calls this seam with an entry's name just before it resets the entry.
// The game notes nothing; tests record the order.
#pragma once

#include "base/Seam.h"

namespace hollin {

Seam<void(const char*)>& gameResetNote();

}  // namespace hollin
