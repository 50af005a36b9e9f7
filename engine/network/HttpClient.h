// The engine's HTTP client.
//
// `send` starts the transfer at once on the calling (main) thread: libcurl
// takes a kept connection to the host, or begins a new one, and writes the
// request as far as the socket takes it without waiting. The transfers' sockets
// and libcurl's timer are then waited on together, and each transfer is run
// on as its socket becomes ready, so a slow or hung transfer never holds back
// the others (up to six connections per host; transfers beyond them wait for
// a connection to come free). Sockets join and leave that wait (an epoll set)
// as libcurl asks, from whichever thread is driving it.
//
// Two threads take turns at the wait. While the main thread sleeps in
// MainThreadQueue::waitForWork with transfers running, it waits on them
// itself (the client installs itself as the queue's idle wait), so a reply
// wakes the thread that will run its callback and is read there; a post from
// another thread still ends that wait at once. The rest of the time a worker
// thread waits, so transfers progress while the main thread is busy. The
// worker stands aside without being woken (the socket set leaves its wait)
// and takes over again when the main thread's wait ends with transfers still
// out. After a wait that ended with none out it stays aside, since a main
// thread that waits for its replies is expected to wait for the next one too:
// it looks every few milliseconds whether the main thread still waits, and
// takes over once it has not waited between two looks. A send does not wake
// the worker either: it wakes when a socket is ready, when libcurl's timer is
// due, or when a send or the main thread's wait set a timer due before the
// worker would wake anyway. Kept connections' sockets stay in the socket set
// between transfers, watched for reading: one that reports then is a
// connection the server closed, and leaves the set. All transfers share one
// libcurl multi handle, used by one thread at a time under a lock; it keeps
// the connections of finished transfers and hands them to later ones to the
// same host. Each completion is handed to the main thread through the
// main-thread queue as soon as its transfer ends, so response callbacks run
// only inside Director::tick, in the order the transfers finished.
//
// Timeouts are taken from the client when a request is sent: the connect
// timeout limits establishing the connection, the read timeout limits the
// whole transfer (a server that accepts but does not answer in time gives
// libcurl code 28). Zero or less leaves libcurl's defaults: no limit on the
// transfer, 300 s to connect. The read timeout starts at 15 s, the time after
// which the game's request layer gives a request up, so a transfer that hangs
// is ended and its connection closed no later than the game stops waiting.
//
// `cancelAll` abandons every running transfer: no callback runs for them,
// their libcurl handles are freed before it returns, and the requests are
// released. `destroyInstance` does the same, stops the worker and joins; no
// callback runs after it. It must be called on the main thread before the
// director is destroyed, since the worker posts to the director's queue.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/MainThreadQueue.h"
#include "engine/base/Ref.h"
#include "engine/network/HttpRequest.h"

namespace engine {

class HttpClient : private IdleWait {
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
    ~HttpClient() override;
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // What a transfer needs of a request, copied on the main thread.
    struct Job {
        uint64_t id = 0;
        HttpRequest::Type type = HttpRequest::Type::Get;
        std::string url;
        std::vector<char> body;
        std::vector<std::string> headers;
        double connectTimeout = 0;
        double readTimeout = 0;
    };
    // What a transfer found, turned into an HttpResponse on the main thread.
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
    // The main thread's wait while it waits for work (see above).
    bool waitIdle(std::chrono::steady_clock::time_point deadline, const MainThreadQueue& queue) override;
    void wakeIdle() override;
    // Under multiMutex_: switches the socket set in or out of the worker's wait.
    void setWorkerWatches(bool on);
    // Under multiMutex_: runs on every transfer whose socket is among the
    // `count` events of the socket set, then on libcurl's timer when it is
    // due.
    void driveReady(const void* events, int count);
    // Under multiMutex_: adds the job's transfer to the multi handle, or
    // finishes it at once with the error that kept it from starting.
    void start(Job job);
    // Under multiMutex_: lets libcurl act on a ready socket (or on its timers
    // with CURL_SOCKET_TIMEOUT), then finishes every transfer that ended.
    void drive(int socket, int readiness);
    // Under multiMutex_: hands the finished transfer's result to the main
    // thread and frees its libcurl state.
    void finish(Transfer* transfer, int curlCode);
    // Under multiMutex_: frees every running transfer without a result.
    void dropAll();
    // Under multiMutex_: the header list (a curl_slist) sent with these
    // lines; `owned` tells whether the transfer must free it.
    void* headerList(const std::vector<std::string>& lines, bool& owned);
    void post(Result result);
    // Ends the worker's wait at once (a timer due before the one it waits
    // for, or the client's end).
    void wakeWorker();
    // libcurl's socket and timer callbacks (under multiMutex_).
    static int onSocket(void* easy, int socket, int what, void* client, void* socketData);
    static int onTimer(void* multi, long timeoutMs, void* client);
    struct SocketLife;  // libcurl's callbacks for a connection socket's opening and close, with libcurl's types
    // Runs on the main thread: delivers every finished transfer of the client
    // generation that posted it.
    static void deliver(uint64_t generation);

    uint64_t generation_;
    uint64_t lastId_ = 0;
    double connectTimeout_ = kDefaultConnectTimeout;
    double readTimeout_ = kDefaultReadTimeout;
    std::map<uint64_t, RefPtr<HttpRequest>> held_;  // main thread only

    std::mutex mutex_;  // done_, stopping_
    std::deque<Result> done_;
    bool stopping_ = false;

    // The multi handle and what belongs to it, used by the main thread (send,
    // cancel) and the worker, one at a time.
    std::mutex multiMutex_;
    void* multi_ = nullptr;               // CURLM*, owned
    std::map<void*, Transfer*> running_;  // by easy handle
    std::vector<void*> spareEasy_;        // handles of finished transfers, with the options all share
    // Header lists (curl_slist*, owned) kept for the header lines they were
    // built from: requests that send the same lines share one.
    std::vector<std::pair<std::vector<std::string>, void*>> headerLists_;
    // A socket libcurl uses, as the socket set holds it.
    struct Watched {
        uint32_t events = 0;      // the epoll events it is registered with (0: not in the set)
        bool connection = false;  // a connection's socket: libcurl reports its close to the client
        bool parked = false;      // a kept connection's socket that no transfer uses
    };
    // Under multiMutex_: registers the socket for `events` (or changes them).
    void watch(int socket, Watched& watched, uint32_t events);
    std::map<int, Watched> sockets_;
    bool timerSet_ = false;  // libcurl wants to act at timerDue_
    std::chrono::steady_clock::time_point timerDue_;
    // The latest moment the worker's current wait lasts to: a timer due
    // before it needs a wake-up, a later one does not.
    std::chrono::steady_clock::time_point workerWakes_ = std::chrono::steady_clock::time_point::min();
    bool mainWaits_ = false;  // the main thread waits on the sockets
    // The worker's wait holds the socket set. Off while the main thread
    // waits, and after a wait that ended with no transfer out (the worker
    // stands aside, see workerLoop).
    bool workerWatches_ = true;
    bool mainWaited_ = false;  // the main thread waited since the worker standing aside last looked
    // The socket set, and the main thread's wait: libcurl's sockets
    // (registered by whichever thread drives) and idleWake_.
    int epoll_ = -1;
    int workerEpoll_ = -1;  // the worker's wait: wake_, and epoll_ while the worker has the turn
    int wake_ = -1;         // an eventfd; a write ends the worker's wait
    int idleWake_ = -1;     // an eventfd; a write ends the main thread's wait
    std::atomic<size_t> liveTransfers_{0};
    std::thread worker_;
};

}  // namespace engine
