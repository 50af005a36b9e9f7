// The journal of the calls the game notes through ServiceCalls::record: the
// thin models' operations and the requests they send, one line each, in call
// order. The game reset of the tests (resetGame) empties it and installs it
// again, so every case starts with an empty journal that records.
#pragma once

#include <string>
#include <vector>

namespace testsupport {

// Installs the journal as the recorder of ServiceCalls, emptied.
void startJournal();
const std::vector<std::string>& journal();
// The entries that start with the prefix, in order.
std::vector<std::string> journal(const std::string& prefix);
void clearJournal();

}  // namespace testsupport
