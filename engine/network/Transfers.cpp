/*
 * Tokens that begin and end on different threads share one atomic count, to which the HTTP
 * client's pending requests are added when the total is asked for.
 */
#include "engine/network/Transfers.h"

#include <atomic>

#include "engine/network/HttpClient.h"

namespace engine {

namespace {
std::atomic<int> gHeld{0};
}  // namespace

TransferInFlight& TransferInFlight::operator=(TransferInFlight&& other) noexcept {
    if (this != &other) {
        // The token held so far ends first, or its count would never come down.
        end();
        held_ = other.held_;
        other.held_ = false;
    }
    return *this;
}

TransferInFlight TransferInFlight::begin() {
    TransferInFlight t;
    t.held_ = true;
    ++gHeld;
    return t;
}

void TransferInFlight::end() {
    if (!held_) return;
    held_ = false;
    --gHeld;
}

int transfersInFlight() {
    const int own = HttpClient::hasInstance() ? static_cast<int>(HttpClient::getInstance()->pendingCount()) : 0;
    return own + gHeld.load();
}

}  // namespace engine
