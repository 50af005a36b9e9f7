/*
 * Holds the entries in one function-local static list, created on first use. The recorder captures
 * nothing and appends to that list.
 */
#include "support/Journal.h"

#include "model/ServiceCalls.h"

namespace testsupport {

namespace {
std::vector<std::string>& entries() {
    static std::vector<std::string> list;
    return list;
}
}  // namespace

void startJournal() {
    entries().clear();
    ServiceCalls::recorder() = [](const std::string& entry) { entries().push_back(entry); };
}

// Refers to the live list, which later calls extend and clearJournal empties; the prefix overload
// returns a copy.
const std::vector<std::string>& journal() { return entries(); }

std::vector<std::string> journal(const std::string& prefix) {
    std::vector<std::string> out;
    for (const auto& e : entries())
        if (e.compare(0, prefix.size(), prefix) == 0) out.push_back(e);
    return out;
}

void clearJournal() { entries().clear(); }

}  // namespace testsupport
