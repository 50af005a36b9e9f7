// How the server tells a resend from a new request. The game's request layer
// resends a request whose answer it did not get with the same path, the same
// body and the same time-valued "key"; the server may have run it already (the
// answer was lost on the way back, or the client gave up waiting). So the
// answer to every request that carries a "key" is kept for a while, per
// account, by path and body, and the same request again gets that answer
// without being run a second time.
//
// Requests without a "key" that is a number (tests, tools, and the gift code,
// which sends its code as its "key") are always run. Requests of no
// known account (a new guest's account creation) are kept under the empty
// account. Each account keeps at most `perAccount` answers, the oldest going
// first, and an answer is forgotten once `keep` has passed; an answer longer
// than `answerBytes` is not kept (the game's long answers are reads, which
// may run again).
#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <map>
#include <string>

namespace devserver {

struct KeptAnswer {
    int httpStatus = 200;
    std::string body;
};

struct ResendLimits {
    std::chrono::seconds keep{1800};
    size_t perAccount = 256;
    size_t answerBytes = 256 * 1024;
};

class ResendMemory {
public:
    using Clock = std::chrono::steady_clock;
    using Limits = ResendLimits;

    explicit ResendMemory(Limits limits = {}) : limits_(limits) {}

    // The kept answer to `request` (path and body) of the account; false when
    // there is none younger than the limit.
    bool find(const std::string& account, const std::string& request, Clock::time_point now, KeptAnswer& out);
    void remember(const std::string& account, const std::string& request, const KeptAnswer& answer,
                  Clock::time_point now);
    void clear() { accounts_.clear(); }
    // Answers kept for the account.
    size_t kept(const std::string& account) const;

    // The text a request is remembered by.
    static std::string requestText(const std::string& path, const std::string& body);

private:
    struct Entry {
        KeptAnswer answer;
        Clock::time_point at;
    };
    struct Account {
        std::map<std::string, Entry> byRequest;
        std::deque<std::string> order;  // requests, oldest first
    };
    void forgetOld(Account& account, Clock::time_point now);

    Limits limits_;
    std::map<std::string, Account> accounts_;
};

}  // namespace devserver
