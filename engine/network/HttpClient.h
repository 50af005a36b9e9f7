// The engine's HTTP client.
//
// `send` queues a request; one worker thread runs every transfer at the same
// time on one libcurl multi handle, so a slow or hung transfer never holds
// back the others (up to six connections per host; transfers beyond them wait
// for a connection to come free). The multi handle keeps the connections of finished
// transfers and hands them to later ones to the same host. Each completion is
// handed to the main thread through the main-thread queue as soon as its
// transfer ends, so response callbacks run only inside Director::tick, in the
// order the transfers finished.
//
// Timeouts are taken from the client when a request is sent: the connect
// timeout limits establishing the connection, the read timeout limits the
// whole transfer (a server that accepts but does not answer in time gives
// libcurl code 28). Zero or less leaves libcurl's defaults: no limit on the
// transfer, 300 s to connect. The read timeout starts at 15 s, the time after
// which the game's request layer gives a request up, so a transfer that hangs
// is ended and its connection closed no later than the game stops waiting.
//
// `cancelAll` abandons every queued and running transfer: no callback runs for
// them, their libcurl handles are freed before it returns, and the requests
// are released. `destroyInstance` does the same, stops the worker and joins;
// no callback runs after it. It must be called on the main thread before the
// director is destroyed, since the worker posts to the director's queue.
#pragma once

#include <atomic>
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
    static constexpr double kDefaultConnectTimeout = 30.0;
    static constexpr double kDefaultReadTimeout = 15.0;

    static HttpClient* getInstance();
    static void destroyInstance();
    static bool hasInstance();

    // Main thread. The request is retained until its callback has run (or the
    // transfer is cancelled); a null request is logged and ignored.
    void send(HttpRequest* request);

    // Main thread. Drops every request sent whose callback has not run yet.
    void cancelAll();

    void setTimeoutForConnect(double seconds) { connectTimeout_ = seconds; }
    double getTimeoutForConnect() const { return connectTimeout_; }
    void setTimeoutForRead(double seconds) { readTimeout_ = seconds; }
    double getTimeoutForRead() const { return readTimeout_; }

    // Requests sent whose callback has not run yet.
    size_t pendingCount() const { return held_.size(); }
    // Transfers that hold libcurl state on the worker right now.
    size_t liveTransferCount() const { return liveTransfers_.load(); }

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
    struct Transfer;  // one running transfer: its job, its easy handle, what came back

    void workerLoop();
    // Worker: adds the job's transfer to the multi handle, or finishes it at
    // once with the error that kept it from starting.
    void start(Job job);
    // Worker: hands the finished transfer's result to the main thread and
    // frees its libcurl state.
    void finish(Transfer* transfer, int curlCode);
    // Worker: frees every running transfer without a result.
    void dropAll();
    void post(Result result);
    // Runs on the main thread: delivers every finished transfer of the client
    // generation that posted it.
    static void deliver(uint64_t generation);

    uint64_t generation_;
    uint64_t lastId_ = 0;
    double connectTimeout_ = kDefaultConnectTimeout;
    double readTimeout_ = kDefaultReadTimeout;
    std::map<uint64_t, RefPtr<HttpRequest>> held_;  // main thread only

    std::mutex mutex_;
    std::condition_variable cancelled_;
    std::deque<Job> queue_;
    std::deque<Result> done_;
    bool stopping_ = false;
    uint64_t cancelRequests_ = 0;  // raised by cancelAll
    uint64_t cancelsDone_ = 0;     // raised by the worker once it dropped its transfers

    void* multi_ = nullptr;  // CURLM*, owned; used by the worker, woken from the main thread
    std::map<void*, Transfer*> running_;  // worker only: by easy handle
    std::vector<void*> spareEasy_;        // worker only: handles of finished transfers, options cleared
    std::atomic<size_t> liveTransfers_{0};
    std::thread worker_;
};

}  // namespace engine
