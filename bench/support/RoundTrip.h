// What the round-trip benchmarks share: raw libcurl as the baseline (one
// reused handle, set up as the engine's client sets up its transfers), and
// the loop that times a round trip beside its baseline in the same run.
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

// The median of the values (0 for none).
double median(std::vector<double> values);

// The benchmark's loop: every iteration times one call of `mine` and one of
// `baseline`, in alternating order, so that the machine's noise hits both
// alike; the iteration time (manual time) is `mine`'s. Stops at the first
// failed call of either, the benchmark skipped with the text `why` gives.
// The medians of both go to `mineMedian` and `baseMedian`; true when the run
// finished and both are above 0.
bool alternate(benchmark::State& state, const std::function<bool()>& mine, const std::function<bool()>& baseline,
               const std::function<std::string()>& why, double& mineMedian, double& baseMedian);

}  // namespace benchsupport
