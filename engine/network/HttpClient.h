// The engine's HTTP client.
//
// `send` queues a request; one worker thread performs the transfers with
// libcurl, one after another in the order sent, on a single handle so that
// connections to the same host are kept and reused. Each completion is handed
// to the main thread through the main-thread queue, so response callbacks run
// only inside Director::tick, in the order the requests were sent.
//
// Timeouts are taken from the client when a request is sent: the connect
// timeout limits establishing the connection, the read timeout limits the
// whole transfer (a server that accepts but does not answer in time gives
// libcurl code 28). Zero or less leaves libcurl's defaults: no limit on the
// transfer, 300 s to connect.
//
// `destroyInstance` stops the worker (a transfer in progress is abandoned at
// once), drops the queued requests and joins; no callback runs after it. It
// must be called on the main thread before the director is destroyed, since the
// worker posts to the director's queue.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/network/HttpRequest.h"

namespace engine {

class HttpClient {
public:
    static HttpClient* getInstance();
    static void destroyInstance();
    static bool hasInstance();

    // Main thread. The request is retained until its callback has run (or the
    // client is destroyed); a null request is logged and ignored.
    void send(HttpRequest* request);

    void setTimeoutForConnect(double seconds) { connectTimeout_ = seconds; }
    double getTimeoutForConnect() const { return connectTimeout_; }
    void setTimeoutForRead(double seconds) { readTimeout_ = seconds; }
    double getTimeoutForRead() const { return readTimeout_; }

    // Requests sent whose callback has not run yet.
    size_t pendingCount() const { return held_.size(); }

private:
    HttpClient();
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // What the worker needs of a request, copied on the main thread.
    struct Job {
        uint64_t id = 0;
        HttpRequest::Type type = HttpRequest::Type::Get;
        std::string url;
        std::vector<char> body;
        std::vector<std::string> headers;
        double connectTimeout = 0;
        double readTimeout = 0;
    };
    // What the worker found, turned into an HttpResponse on the main thread.
    struct Result {
        uint64_t id = 0;
        int curlCode = 0;
        long status = 0;
        std::string error;
        std::vector<char> body;
        std::vector<std::string> headers;
    };

    void workerLoop();
    // Performs one transfer; false when it was abandoned because the client stops.
    bool perform(const Job& job, Result& out);
    bool stopRequested();
    // Runs on the main thread: delivers every finished transfer of the client
    // generation that posted it.
    static void deliver(uint64_t generation);

    uint64_t generation_;
    uint64_t lastId_ = 0;
    double connectTimeout_ = 30.0;
    double readTimeout_ = 60.0;
    std::map<uint64_t, RefPtr<HttpRequest>> held_;  // main thread only

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> queue_;
    std::deque<Result> done_;
    bool stopping_ = false;

    void* multi_ = nullptr;  // CURLM*, owned; used by the worker, woken from the main thread
    void* easy_ = nullptr;   // CURL*, owned; used by the worker only
    std::thread worker_;
};

}  // namespace engine
