// What the round-trip benchmarks share: raw libcurl as the baseline (one
// reused handle, set up as the engine's client sets up its transfers). They
// time a round trip beside it with benchsupport::alternate (SideBySide.h).
#pragma once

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

}  // namespace benchsupport
