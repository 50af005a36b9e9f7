#include "support/RoundTrip.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>

namespace benchsupport {

namespace {

size_t collect(char* data, size_t size, size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

// Seconds one call of `once` took; false when it failed.
bool timed(const std::function<bool()>& once, double& seconds) {
    auto start = std::chrono::steady_clock::now();
    bool ok = once();
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return ok;
}

}  // namespace

RawCurl::RawCurl(const std::string& url, const std::string& body, const std::vector<std::string>& headers)
    : body_(body) {
    easy_ = curl_easy_init();
    headers_ = curl_slist_append(nullptr, "Expect:");
    for (const auto& h : headers) headers_ = curl_slist_append(headers_, h.c_str());
    curl_easy_setopt(easy_, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy_, CURLOPT_PROXY, "");
    curl_easy_setopt(easy_, CURLOPT_HTTPHEADER, headers_);
    curl_easy_setopt(easy_, CURLOPT_POST, 1L);
    curl_easy_setopt(easy_, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body_.size()));
    curl_easy_setopt(easy_, CURLOPT_POSTFIELDS, body_.data());
    curl_easy_setopt(easy_, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(easy_, CURLOPT_WRITEDATA, &reply_);
}

RawCurl::~RawCurl() {
    curl_easy_cleanup(easy_);
    curl_slist_free_all(headers_);
}

bool RawCurl::roundTrip(const std::string& expected) {
    reply_.clear();
    long status = 0;
    bool ok = curl_easy_perform(easy_) == CURLE_OK;
    curl_easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &status);
    return ok && status == 200 && reply_ == expected;
}

double median(std::vector<double> values) {
    if (values.empty()) return 0;
    size_t mid = values.size() / 2;
    std::nth_element(values.begin(), values.begin() + static_cast<long>(mid), values.end());
    double upper = values[mid];
    if (values.size() % 2) return upper;
    double lower = *std::max_element(values.begin(), values.begin() + static_cast<long>(mid));
    return (lower + upper) / 2;
}

bool alternate(benchmark::State& state, const std::function<bool()>& mine, const std::function<bool()>& baseline,
               const std::function<std::string()>& why, double& mineMedian, double& baseMedian) {
    std::vector<double> mineTimes, baseTimes;
    bool mineFirst = true;
    for (auto _ : state) {
        double m = 0, b = 0;
        bool ok = mineFirst ? timed(mine, m) && timed(baseline, b) : timed(baseline, b) && timed(mine, m);
        if (!ok) {
            state.SkipWithError(why().c_str());
            return false;
        }
        state.SetIterationTime(m);
        mineTimes.push_back(m);
        baseTimes.push_back(b);
        mineFirst = !mineFirst;
    }
    mineMedian = median(std::move(mineTimes));
    baseMedian = median(std::move(baseTimes));
    return mineMedian > 0 && baseMedian > 0;
}

}  // namespace benchsupport
