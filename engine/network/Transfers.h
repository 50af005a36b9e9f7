// Transfers in flight, wherever they run. The HTTP client counts its own
// (pendingCount); a transfer that runs elsewhere (a download on a worker
// thread of its own) holds a TransferInFlight from its start until its
// outcome has reached the main thread. Whoever paces frames by the network
// (the desktop host's fast mode) asks transfersInFlight().
#pragma once

namespace engine {

class TransferInFlight {
public:
    // Holds nothing.
    TransferInFlight() = default;
    ~TransferInFlight() { end(); }
    TransferInFlight(TransferInFlight&& other) noexcept : held_(other.held_) { other.held_ = false; }
    TransferInFlight& operator=(TransferInFlight&& other) noexcept;
    TransferInFlight(const TransferInFlight&) = delete;
    TransferInFlight& operator=(const TransferInFlight&) = delete;

    // A transfer that has started.
    static TransferInFlight begin();
    // The transfer is over (done, failed or abandoned); ending twice is harmless.
    void end();
    bool held() const { return held_; }

private:
    bool held_ = false;
};

// The HTTP client's transfers and every TransferInFlight held; on the main thread.
int transfersInFlight();

}  // namespace engine
