// What the round-trip benchmarks share: raw libcurl as the baseline (one
// reused handle, set up as the engine's client sets up its transfers), and
// timing loops that stop at the first failed round trip.
#pragma once

#include <benchmark/benchmark.h>

#include <functional>
#include <string>
#include <vector>

typedef void CURL;
struct curl_slist;

namespace benchsupport {

class RawCurl {
public:
    // POSTs `body` to `url` with the extra header lines on every round trip.
    RawCurl(const std::string& url, const std::string& body, const std::vector<std::string>& headers);
    ~RawCurl();
    RawCurl(const RawCurl&) = delete;
    RawCurl& operator=(const RawCurl&) = delete;
    // True when the transfer worked, the status was 200 and the reply is `expected`.
    bool roundTrip(const std::string& expected);

private:
    CURL* easy_ = nullptr;
    curl_slist* headers_ = nullptr;
    std::string body_;
    std::string reply_;
};

// Seconds per call of `once` over `n` calls; 0 when a call failed.
double secondsPer(int n, const std::function<bool()>& once);

// The benchmark's loop over `once`: the seconds per iteration, or 0 once an
// iteration failed (then the benchmark stops with the text `why` gives).
double timedLoop(benchmark::State& state, const std::function<bool()>& once, const std::function<std::string()>& why);

}  // namespace benchsupport
