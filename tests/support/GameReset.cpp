/*
 * Starts the journal last, so that anything noted during the reset is dropped.
 */
#include "support/GameReset.h"

#include "base/Singleton.h"
#include "support/Journal.h"

namespace testsupport {

void resetGame() {
    hollin::SingletonRegistry::resetAll();
    startJournal();
}

}  // namespace testsupport
