/*
 * Repeats one fixed POST over a single libcurl easy handle: the constructor sets the options once,
 * and each round trip only empties the reply buffer, performs the transfer and compares what the
 * write callback gathered.
 */
#include "support/RoundTrip.h"

#include <curl/curl.h>

namespace benchsupport {

namespace {

size_t collect(char* data, size_t size, size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

}  // namespace

RawCurl::RawCurl(const std::string& url, const std::string& body, const std::vector<std::string>& headers)
    : body_(body) {
    easy_ = curl_easy_init();
    // An empty Expect header keeps libcurl from waiting for a 100-continue on larger bodies, which
    // would count in the round trip.
    headers_ = curl_slist_append(nullptr, "Expect:");
    for (const auto& h : headers) headers_ = curl_slist_append(headers_, h.c_str());
    curl_easy_setopt(easy_, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy_, CURLOPT_PROXY, "");
    curl_easy_setopt(easy_, CURLOPT_HTTPHEADER, headers_);
    curl_easy_setopt(easy_, CURLOPT_POST, 1L);
    curl_easy_setopt(easy_, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body_.size()));
    // libcurl keeps this pointer without copying the bytes, so it must point into body_, which
    // lives as long as the handle.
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

}  // namespace benchsupport
