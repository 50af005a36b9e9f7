#include "engine/network/HttpClient.h"

#include <curl/curl.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/MainThreadQueue.h"

namespace engine {

namespace {

HttpClient* gClient = nullptr;
uint64_t gGeneration = 0;
std::once_flag gCurlInit;

long toMillis(double seconds) {
    if (!(seconds > 0)) return 0;  // no limit (also for NaN)
    double ms = std::ceil(seconds * 1000.0);
    return ms > 2e9 ? 2000000000L : static_cast<long>(ms);
}

size_t collectBody(char* data, size_t size, size_t count, void* user) {
    auto* body = static_cast<std::vector<char>*>(user);
    body->insert(body->end(), data, data + size * count);
    return size * count;
}

size_t collectHeader(char* data, size_t size, size_t count, void* user) {
    auto* headers = static_cast<std::vector<std::string>*>(user);
    size_t n = size * count;
    size_t len = n;
    while (len > 0 && (data[len - 1] == '\n' || data[len - 1] == '\r')) --len;
    if (len > 0) headers->emplace_back(data, len);
    return n;
}

}  // namespace

HttpClient* HttpClient::getInstance() {
    if (!gClient) gClient = new HttpClient();
    return gClient;
}

void HttpClient::destroyInstance() {
    HttpClient* client = gClient;
    gClient = nullptr;
    delete client;
}

bool HttpClient::hasInstance() { return gClient != nullptr; }

HttpClient::HttpClient() : generation_(++gGeneration) {
    std::call_once(gCurlInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    multi_ = curl_multi_init();
    easy_ = curl_easy_init();
    if (!multi_ || !easy_) log("HttpClient: libcurl could not be initialised; requests will fail");
    worker_ = std::thread([this] { workerLoop(); });
}

HttpClient::~HttpClient() {
    {
        std::lock_guard<std::mutex> l(mutex_);
        stopping_ = true;
        queue_.clear();
        done_.clear();
    }
    wake_.notify_all();
    if (multi_) curl_multi_wakeup(static_cast<CURLM*>(multi_));
    if (worker_.joinable()) worker_.join();
    if (easy_) curl_easy_cleanup(static_cast<CURL*>(easy_));
    if (multi_) curl_multi_cleanup(static_cast<CURLM*>(multi_));
    held_.clear();
}

void HttpClient::send(HttpRequest* request) {
    if (!request) {
        log("HttpClient: send of a null request ignored");
        return;
    }
    // The worker posts completions to the director's queue; make sure the
    // director exists here on the main thread rather than there.
    Director::getInstance();
    Job job;
    job.id = ++lastId_;
    job.type = request->getRequestType();
    job.url = request->getUrl();
    job.body = request->getRequestData();
    job.headers = request->getHeaders();
    job.connectTimeout = connectTimeout_;
    job.readTimeout = readTimeout_;
    held_[job.id] = request;
    {
        std::lock_guard<std::mutex> l(mutex_);
        queue_.push_back(std::move(job));
    }
    wake_.notify_one();
}

bool HttpClient::stopRequested() {
    std::lock_guard<std::mutex> l(mutex_);
    return stopping_;
}

void HttpClient::workerLoop() {
    for (;;) {
        Job job;
        {
            std::unique_lock<std::mutex> l(mutex_);
            wake_.wait(l, [this] { return stopping_ || !queue_.empty(); });
            if (stopping_) return;
            job = std::move(queue_.front());
            queue_.pop_front();
        }
        Result result;
        result.id = job.id;
        if (!perform(job, result)) return;
        {
            std::lock_guard<std::mutex> l(mutex_);
            if (stopping_) return;
            done_.push_back(std::move(result));
        }
        uint64_t generation = generation_;
        runOnMainThread([generation] { deliver(generation); });
    }
}

bool HttpClient::perform(const Job& job, Result& out) {
    auto* easy = static_cast<CURL*>(easy_);
    auto* multi = static_cast<CURLM*>(multi_);
    if (!easy || !multi) {
        out.curlCode = CURLE_FAILED_INIT;
        out.error = "libcurl could not be initialised";
        return true;
    }
    // Reset clears the options of the previous transfer but keeps its live
    // connections, which the multi handle's cache hands to the next transfer.
    curl_easy_reset(easy);
    char errorBuffer[CURL_ERROR_SIZE];
    errorBuffer[0] = '\0';
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(easy, CURLOPT_URL, job.url.c_str());
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // Proxies from the environment are not used: the game talks to its server directly.
    curl_easy_setopt(easy, CURLOPT_PROXY, "");
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, toMillis(job.connectTimeout));
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, toMillis(job.readTimeout));
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, collectBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &out.body);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, collectHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &out.headers);

    curl_slist* headers = nullptr;
    for (const auto& h : job.headers) headers = curl_slist_append(headers, h.c_str());
    // No "100 continue" round before large bodies.
    headers = curl_slist_append(headers, "Expect:");
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);

    const char* body = job.body.empty() ? "" : job.body.data();
    auto bodySize = static_cast<curl_off_t>(job.body.size());
    switch (job.type) {
        case HttpRequest::Type::Get:
            curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
            break;
        case HttpRequest::Type::Post:
            curl_easy_setopt(easy, CURLOPT_POST, 1L);
            curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, bodySize);
            curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body);
            break;
        case HttpRequest::Type::Put:
        case HttpRequest::Type::Delete:
            curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, HttpRequest::typeName(job.type));
            if (job.type == HttpRequest::Type::Put || !job.body.empty()) {
                curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, bodySize);
                curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body);
            }
            break;
    }

    bool abandoned = false;
    CURLcode code = CURLE_OK;
    CURLMcode mc = curl_multi_add_handle(multi, easy);
    if (mc != CURLM_OK) {
        code = CURLE_FAILED_INIT;
        std::snprintf(errorBuffer, sizeof errorBuffer, "%s", curl_multi_strerror(mc));
    } else {
        int running = 1;
        bool finished = false;
        while (!finished) {
            mc = curl_multi_perform(multi, &running);
            if (mc != CURLM_OK) {
                code = CURLE_FAILED_INIT;
                std::snprintf(errorBuffer, sizeof errorBuffer, "%s", curl_multi_strerror(mc));
                break;
            }
            int queued = 0;
            while (CURLMsg* msg = curl_multi_info_read(multi, &queued)) {
                if (msg->msg == CURLMSG_DONE && msg->easy_handle == easy) {
                    code = msg->data.result;
                    finished = true;
                }
            }
            if (finished) break;
            if (running == 0) {
                // Nothing left to run yet no completion reported: do not spin.
                code = CURLE_RECV_ERROR;
                break;
            }
            if (stopRequested()) {
                abandoned = true;
                break;
            }
            // Wakes on socket activity, libcurl's own timeouts, or curl_multi_wakeup from destroy.
            curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
            if (stopRequested()) {
                abandoned = true;
                break;
            }
        }
        curl_multi_remove_handle(multi, easy);
    }
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, nullptr);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, nullptr);
    curl_slist_free_all(headers);
    if (abandoned) return false;

    out.curlCode = static_cast<int>(code);
    if (code == CURLE_OK) {
        long status = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        out.status = status;
    } else {
        out.error = errorBuffer[0] ? errorBuffer : curl_easy_strerror(code);
    }
    return true;
}

void HttpClient::deliver(uint64_t generation) {
    for (;;) {
        // A callback may destroy the client (and a new one may exist): check
        // before every completion.
        HttpClient* client = gClient;
        if (!client || client->generation_ != generation) return;
        Result result;
        {
            std::lock_guard<std::mutex> l(client->mutex_);
            if (client->done_.empty()) return;
            result = std::move(client->done_.front());
            client->done_.pop_front();
        }
        auto it = client->held_.find(result.id);
        if (it == client->held_.end()) continue;
        RefPtr<HttpRequest> request = it->second;
        client->held_.erase(it);

        RefPtr<HttpResponse> response = HttpResponse::create(request.get());
        response->setErrorCode(result.curlCode);
        response->setErrorBuffer(result.error);
        response->setResponseCode(result.status);
        response->setSucceed(result.curlCode == 0 && result.status >= 200 && result.status < 300);
        response->setResponseData(std::move(result.body));
        response->setResponseHeader(std::move(result.headers));
        request->invokeCallback(client, response.get());
    }
}

}  // namespace engine
