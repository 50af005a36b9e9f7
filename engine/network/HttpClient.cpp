#include "engine/network/HttpClient.h"

#include <curl/curl.h>

#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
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

// Connections opened to one host at most; further transfers to it wait inside
// libcurl for one of them to come free. Servers give each open connection a
// worker of their own, so a client that opened one per request could take
// them all.
constexpr long kMaxConnectionsPerHost = 6;

// Handles of finished transfers kept for the next ones.
constexpr size_t kSpareHandles = 8;

// Distinct sets of header lines whose lists are kept; transfers with other
// lines build and free their own.
constexpr size_t kKeptHeaderLists = 8;

// Events read from a wait at a time.
constexpr int kMaxEvents = 16;

// The worker waits this long at most when nothing wakes it; the client's end,
// and a send whose timer comes earlier, wake it at once.
constexpr int kIdlePollMs = 1000;

// While the worker stands aside for a main thread that waits for its
// replies, it looks this often whether the main thread still waits; once it
// has not waited between two looks, the worker drives the transfers again. A
// reply that comes while the main thread is busy instead is read no later
// than two looks after the main thread's last wait.
constexpr int kStandAsideMs = 4;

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

struct HttpClient::Transfer {
    Job job;  // owns the body libcurl sends from
    Result result;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    bool ownsHeaders = false;  // else one of the client's kept lists
    char error[CURL_ERROR_SIZE] = {};
};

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
    for (int* fd : {&epoll_, &workerEpoll_}) *fd = ::epoll_create1(EPOLL_CLOEXEC);
    for (int* fd : {&wake_, &idleWake_}) *fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    auto watch = [](int set, int fd) {
        epoll_event event{};
        event.events = EPOLLIN;
        event.data.fd = fd;
        return set >= 0 && fd >= 0 && ::epoll_ctl(set, EPOLL_CTL_ADD, fd, &event) == 0;
    };
    bool ready = multi_ && watch(workerEpoll_, wake_) && watch(workerEpoll_, epoll_) && watch(epoll_, idleWake_);
    if (!ready) {
        log("HttpClient: libcurl could not be initialised; requests will fail");
        if (multi_) curl_multi_cleanup(static_cast<CURLM*>(multi_));
        multi_ = nullptr;
        return;
    }
    auto* multi = static_cast<CURLM*>(multi_);
    curl_multi_setopt(multi, CURLMOPT_MAX_HOST_CONNECTIONS, kMaxConnectionsPerHost);
    curl_multi_setopt(multi, CURLMOPT_SOCKETFUNCTION, &HttpClient::onSocket);
    curl_multi_setopt(multi, CURLMOPT_SOCKETDATA, this);
    curl_multi_setopt(multi, CURLMOPT_TIMERFUNCTION, &HttpClient::onTimer);
    curl_multi_setopt(multi, CURLMOPT_TIMERDATA, this);
    worker_ = std::thread([this] { workerLoop(); });
    Director::getInstance()->getMainThreadQueue()->setIdleWait(this);
}

HttpClient::~HttpClient() {
    // Destroyed on the main thread, which is not in waitForWork then.
    if (Director::hasInstance()) Director::getInstance()->getMainThreadQueue()->removeIdleWait(this);
    {
        std::lock_guard<std::mutex> l(mutex_);
        stopping_ = true;
        done_.clear();
    }
    wakeWorker();
    if (worker_.joinable()) worker_.join();
    if (multi_) {
        std::lock_guard<std::mutex> m(multiMutex_);
        dropAll();
        for (void* easy : spareEasy_) curl_easy_cleanup(static_cast<CURL*>(easy));
        spareEasy_.clear();
        curl_multi_cleanup(static_cast<CURLM*>(multi_));
        multi_ = nullptr;
        for (auto& kept : headerLists_) curl_slist_free_all(static_cast<curl_slist*>(kept.second));
        headerLists_.clear();
    }
    for (int* fd : {&epoll_, &workerEpoll_, &wake_, &idleWake_})
        if (*fd >= 0) ::close(*fd), *fd = -1;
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
    if (!multi_) {
        Result failed;
        failed.id = job.id;
        failed.curlCode = CURLE_FAILED_INIT;
        failed.error = "libcurl could not be initialised";
        post(std::move(failed));
        return;
    }
    bool wake;
    {
        // The transfer starts here: on a kept connection the request is
        // written before send returns. Its socket joins the worker's wait on
        // the way; the worker needs waking only for a timer that comes
        // before the end of its current wait.
        std::lock_guard<std::mutex> m(multiMutex_);
        start(std::move(job));
        drive(CURL_SOCKET_TIMEOUT, 0);
        wake = workerWatches_ && timerSet_ && timerDue_ < workerWakes_;
    }
    if (wake) wakeWorker();
}

void HttpClient::cancelAll() {
    if (multi_) {
        std::lock_guard<std::mutex> m(multiMutex_);
        dropAll();
    }
    {
        std::lock_guard<std::mutex> l(mutex_);
        done_.clear();
    }
    // Released outside the locks: a request's callback objects may run
    // destructors of their own.
    auto dropped = std::move(held_);
    held_.clear();
}

void HttpClient::post(Result result) {
    {
        std::lock_guard<std::mutex> l(mutex_);
        if (stopping_) return;
        done_.push_back(std::move(result));
    }
    uint64_t generation = generation_;
    runOnMainThread([generation] { deliver(generation); });
}

void HttpClient::wakeWorker() {
    if (wake_ >= 0) (void)!::eventfd_write(wake_, 1);
}

int HttpClient::onSocket(void*, int socket, int what, void* client, void*) {
    auto* self = static_cast<HttpClient*>(client);
    // The thread waiting on the socket set sees these changes while it waits.
    if (what == CURL_POLL_REMOVE) {
        auto it = self->sockets_.find(socket);
        if (it == self->sockets_.end()) return 0;
        Watched& watched = it->second;
        if (!watched.connection) {
            // Not a connection's socket (the resolver's): libcurl may close
            // it without a word, so it leaves the set now.
            if (watched.events) ::epoll_ctl(self->epoll_, EPOLL_CTL_DEL, socket, nullptr);
            self->sockets_.erase(it);
            return 0;
        }
        // A kept connection's socket stays registered for reading (parked),
        // so that the next transfer on it, which reads first, costs nothing
        // here; libcurl reports when it closes the socket.
        watched.parked = true;
        if (watched.events & ~static_cast<uint32_t>(EPOLLIN)) self->watch(socket, watched, EPOLLIN);
        return 0;
    }
    uint32_t wanted = 0;
    if (what & CURL_POLL_IN) wanted |= EPOLLIN;
    if (what & CURL_POLL_OUT) wanted |= EPOLLOUT;
    Watched& watched = self->sockets_[socket];
    watched.parked = false;
    if (watched.events != wanted) self->watch(socket, watched, wanted);
    return 0;
}

void HttpClient::watch(int socket, Watched& watched, uint32_t events) {
    epoll_event event{};
    event.events = events;
    event.data.fd = socket;
    bool registered = watched.events != 0;
    // Should the set hold the socket otherwise than recorded (closed and its
    // number taken again unseen), the other operation is the one that fits.
    if (::epoll_ctl(epoll_, registered ? EPOLL_CTL_MOD : EPOLL_CTL_ADD, socket, &event) != 0)
        ::epoll_ctl(epoll_, registered ? EPOLL_CTL_ADD : EPOLL_CTL_MOD, socket, &event);
    watched.events = events;
}

// Connection sockets are known from their opening to their close, so that a
// parked one can stay in the socket set: its number cannot come back for
// another socket unseen.
struct HttpClient::SocketLife {
    static int opened(void* client, curl_socket_t socket, curlsocktype purpose) {
        if (purpose == CURLSOCKTYPE_IPCXN) {
            Watched fresh;
            fresh.connection = true;
            static_cast<HttpClient*>(client)->sockets_[socket] = fresh;
        }
        return CURL_SOCKOPT_OK;
    }
    static int close(void* client, curl_socket_t socket) {
        // The close takes the socket out of the socket set.
        static_cast<HttpClient*>(client)->sockets_.erase(socket);
        return ::close(socket);
    }
};

int HttpClient::onTimer(void*, long timeoutMs, void* client) {
    auto* self = static_cast<HttpClient*>(client);
    self->timerSet_ = timeoutMs >= 0;
    if (self->timerSet_) self->timerDue_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    return 0;
}

void HttpClient::drive(int socket, int readiness) {
    int still = 0;
    CURLMcode mc = curl_multi_socket_action(static_cast<CURLM*>(multi_), socket, readiness, &still);
    if (mc != CURLM_OK) {
        // The multi handle itself failed: every transfer on it ends.
        std::string text = curl_multi_strerror(mc);
        while (!running_.empty()) {
            Transfer* t = running_.begin()->second;
            std::snprintf(t->error, sizeof t->error, "%s", text.c_str());
            finish(t, CURLE_FAILED_INIT);
        }
        return;
    }
    int queued = 0;
    while (CURLMsg* msg = curl_multi_info_read(static_cast<CURLM*>(multi_), &queued)) {
        if (msg->msg != CURLMSG_DONE) continue;
        auto it = running_.find(msg->easy_handle);
        if (it != running_.end()) finish(it->second, msg->data.result);
    }
}

void HttpClient::driveReady(const void* readyEvents, int count) {
    const auto* events = static_cast<const epoll_event*>(readyEvents);
    for (int i = 0; i < count; ++i) {
        int fd = events[i].data.fd;
        uint32_t got = events[i].events;
        if (fd == idleWake_) {
            // Read by the worker, a wake-up that came after the main
            // thread's wait: waitIdle looks at the queue before it sleeps.
            eventfd_t drained;
            (void)::eventfd_read(idleWake_, &drained);
            continue;
        }
        // A socket libcurl has let go of meanwhile is no longer watched; a
        // parked one that reports is a kept connection the server closed or
        // reset (or sent what nobody asked for), and leaves the set: libcurl
        // finds the connection dead when it next tries it.
        auto watched = sockets_.find(fd);
        if (watched == sockets_.end()) continue;
        if (watched->second.parked) {
            ::epoll_ctl(epoll_, EPOLL_CTL_DEL, fd, nullptr);
            watched->second.events = 0;
            continue;
        }
        int readiness = 0;
        if (got & (EPOLLIN | EPOLLHUP)) readiness |= CURL_CSELECT_IN;
        if (got & EPOLLOUT) readiness |= CURL_CSELECT_OUT;
        if (got & (EPOLLERR | EPOLLHUP)) readiness |= CURL_CSELECT_ERR;
        drive(fd, readiness);
    }
    if (timerSet_ && std::chrono::steady_clock::now() >= timerDue_) {
        timerSet_ = false;
        drive(CURL_SOCKET_TIMEOUT, 0);
    }
}

void HttpClient::setWorkerWatches(bool on) {
    epoll_event watch{};
    watch.events = on ? static_cast<uint32_t>(EPOLLIN) : 0u;
    watch.data.fd = epoll_;
    ::epoll_ctl(workerEpoll_, EPOLL_CTL_MOD, epoll_, &watch);
    workerWatches_ = on;
}

void HttpClient::workerLoop() {
    using Clock = std::chrono::steady_clock;
    epoll_event events[kMaxEvents];
    for (;;) {
        {
            std::lock_guard<std::mutex> l(mutex_);
            if (stopping_) break;
        }
        int waitMs = kIdlePollMs;
        {
            std::lock_guard<std::mutex> m(multiMutex_);
            auto now = Clock::now();
            if (!workerWatches_) {
                // Standing aside: libcurl's timer is the main thread's
                // business, and the worker looks again soon whether the
                // main thread still takes its turns.
                waitMs = kStandAsideMs;
            } else if (timerSet_) {
                auto left = std::chrono::duration_cast<std::chrono::milliseconds>(timerDue_ - now).count();
                waitMs = static_cast<int>(std::clamp<long long>(left, 0, kIdlePollMs));
            }
            workerWakes_ = now + std::chrono::milliseconds(waitMs);
        }
        // Wakes on socket activity (while it watches the sockets), libcurl's
        // next timer, the end of a look-out while it stands aside, or
        // wakeWorker.
        int ready = ::epoll_wait(workerEpoll_, events, 2, waitMs);
        std::lock_guard<std::mutex> m(multiMutex_);
        workerWakes_ = Clock::time_point::min();  // not waiting: a timer set now is seen before the next wait
        bool sockets = false;
        for (int i = 0; i < ready; ++i) {
            sockets |= events[i].data.fd == epoll_;
            if (events[i].data.fd != wake_) continue;
            eventfd_t drained;
            (void)::eventfd_read(wake_, &drained);
        }
        if (mainWaits_) continue;
        if (!workerWatches_) {
            if (mainWaited_) {
                mainWaited_ = false;
                continue;
            }
            // The main thread has not waited since the worker last looked:
            // it is busy, and the worker drives the transfers again.
            setWorkerWatches(true);
            sockets = true;
        }
        // What is ready now, read under the lock: what the wait saw may have
        // been handled by the main thread since.
        int count = sockets ? ::epoll_wait(epoll_, events, kMaxEvents, 0) : 0;
        driveReady(events, count < 0 ? 0 : count);
    }
}

bool HttpClient::waitIdle(std::chrono::steady_clock::time_point deadline, const MainThreadQueue& queue) {
    using Clock = std::chrono::steady_clock;
    std::unique_lock<std::mutex> m(multiMutex_);
    if (!multi_ || running_.empty()) return false;
    // The worker's wait stops watching the sockets (unless it stands aside
    // already); it is not woken for it.
    if (workerWatches_) setWorkerWatches(false);
    mainWaits_ = true;
    mainWaited_ = true;
    auto until = timerSet_ && timerDue_ < deadline ? timerDue_ : deadline;
    auto left = std::chrono::duration_cast<std::chrono::microseconds>(until - Clock::now()).count();
    // Rounded up: a wait that ends before the timer is due only comes back.
    int waitMs = static_cast<int>(std::clamp<long long>((left + 999) / 1000, 0, 1LL << 30));
    m.unlock();

    // From here on the worker leaves idleWake_ alone; a post that came
    // before may have lost its wake-up to it, so look at the queue first.
    epoll_event events[kMaxEvents];
    int ready = queue.pending() > 0 ? 0 : ::epoll_wait(epoll_, events, kMaxEvents, waitMs);

    m.lock();
    // Nobody else drove since the wait: what it saw is still so.
    driveReady(events, ready < 0 ? 0 : ready);
    mainWaits_ = false;
    bool wake;
    if (!running_.empty()) {
        // Transfers still out: the worker has the turn again. It wakes at
        // once for a socket that is ready, and needs waking for a timer due
        // before its wait ends.
        setWorkerWatches(true);
        wake = timerSet_ && timerDue_ < workerWakes_;
    } else {
        // Nothing out: the main thread, which waits for its replies, is the
        // one expected to wait for the next one too, and the worker stays
        // aside. Its wait must end soon, for it to look whether the main
        // thread goes on waiting.
        wake = workerWakes_ > Clock::now() + std::chrono::milliseconds(kStandAsideMs);
    }
    m.unlock();
    if (wake) wakeWorker();
    return true;
}

void HttpClient::wakeIdle() {
    if (idleWake_ >= 0) (void)!::eventfd_write(idleWake_, 1);
}

void HttpClient::start(Job job) {
    auto* t = new Transfer();
    t->job = std::move(job);
    t->result.id = t->job.id;
    if (!spareEasy_.empty()) {
        t->easy = spareEasy_.back();
        spareEasy_.pop_back();
    } else if ((t->easy = curl_easy_init())) {
        // What every transfer sets alike stays with the handle.
        curl_easy_setopt(t->easy, CURLOPT_NOSIGNAL, 1L);
        // Proxies from the environment are not used: the game talks to its server directly.
        curl_easy_setopt(t->easy, CURLOPT_PROXY, "");
        curl_easy_setopt(t->easy, CURLOPT_WRITEFUNCTION, collectBody);
        curl_easy_setopt(t->easy, CURLOPT_HEADERFUNCTION, collectHeader);
        curl_easy_setopt(t->easy, CURLOPT_SOCKOPTFUNCTION, &SocketLife::opened);
        curl_easy_setopt(t->easy, CURLOPT_SOCKOPTDATA, this);
        curl_easy_setopt(t->easy, CURLOPT_CLOSESOCKETFUNCTION, &SocketLife::close);
        curl_easy_setopt(t->easy, CURLOPT_CLOSESOCKETDATA, this);
    }
    if (!t->easy) {
        Result failed = std::move(t->result);
        failed.curlCode = CURLE_FAILED_INIT;
        failed.error = "libcurl could not make a transfer";
        delete t;
        post(std::move(failed));
        return;
    }
    ++liveTransfers_;
    CURL* easy = t->easy;
    const Job& j = t->job;
    curl_easy_setopt(easy, CURLOPT_PRIVATE, t);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, t->error);
    curl_easy_setopt(easy, CURLOPT_URL, j.url.c_str());
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, toMillis(j.connectTimeout));
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, toMillis(j.readTimeout));
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &t->result.body);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &t->result.headers);

    t->headers = static_cast<curl_slist*>(headerList(j.headers, t->ownsHeaders));
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, t->headers);

    const char* body = j.body.empty() ? "" : j.body.data();
    auto bodySize = static_cast<curl_off_t>(j.body.size());
    // What a handle's earlier transfer set is undone (its body, which is
    // gone, and its method): GET without a body or a custom method, then
    // what this one needs.
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, static_cast<const char*>(nullptr));
    curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, static_cast<const char*>(nullptr));
    switch (j.type) {
        case HttpRequest::Type::Get: break;
        case HttpRequest::Type::Post:
            curl_easy_setopt(easy, CURLOPT_POST, 1L);
            curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, bodySize);
            curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body);
            break;
        case HttpRequest::Type::Put:
        case HttpRequest::Type::Delete:
            curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, HttpRequest::typeName(j.type));
            if (j.type == HttpRequest::Type::Put || !j.body.empty()) {
                curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, bodySize);
                curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body);
            }
            break;
    }

    running_[easy] = t;
    CURLMcode mc = curl_multi_add_handle(static_cast<CURLM*>(multi_), easy);
    if (mc != CURLM_OK) {
        std::snprintf(t->error, sizeof t->error, "%s", curl_multi_strerror(mc));
        finish(t, CURLE_FAILED_INIT);
    }
}

void HttpClient::finish(Transfer* t, int curlCode) {
    Result result = std::move(t->result);
    result.curlCode = curlCode;
    if (curlCode == CURLE_OK) {
        long status = 0;
        curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &status);
        result.status = status;
    } else {
        result.error = t->error[0] ? t->error : curl_easy_strerror(static_cast<CURLcode>(curlCode));
    }
    // The main thread may deliver while the rest is cleared away: a send
    // from the callback waits for multiMutex_, so it finds the connection
    // back in the cache.
    post(std::move(result));
    running_.erase(t->easy);
    // Removing a finished transfer leaves its connection in the multi
    // handle's cache for the next transfer to the same host; the handle
    // itself, with the options all transfers share, serves a later one
    // (start sets every other option again).
    curl_multi_remove_handle(static_cast<CURLM*>(multi_), t->easy);
    if (spareEasy_.size() < kSpareHandles) {
        spareEasy_.push_back(t->easy);
    } else {
        curl_easy_cleanup(t->easy);
    }
    if (t->ownsHeaders) curl_slist_free_all(t->headers);
    delete t;
    --liveTransfers_;
}

void HttpClient::dropAll() {
    for (auto& [easy, t] : running_) {
        curl_multi_remove_handle(static_cast<CURLM*>(multi_), t->easy);
        curl_easy_cleanup(t->easy);
        if (t->ownsHeaders) curl_slist_free_all(t->headers);
        delete t;
        --liveTransfers_;
    }
    running_.clear();
}

void* HttpClient::headerList(const std::vector<std::string>& lines, bool& owned) {
    for (const auto& [kept, list] : headerLists_)
        if (kept == lines) {
            owned = false;
            return list;
        }
    curl_slist* list = nullptr;
    for (const auto& h : lines) list = curl_slist_append(list, h.c_str());
    // No "100 continue" round before large bodies.
    list = curl_slist_append(list, "Expect:");
    owned = headerLists_.size() >= kKeptHeaderLists;
    if (!owned) headerLists_.emplace_back(lines, list);
    return list;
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
