// Functions handed to the main (GL) thread from any thread, optionally after a
// delay in frame time. The director drains the queue once per tick: a function
// runs on the first tick at which its delay has passed, in the order posted;
// functions posted while the queue drains run on a later tick. A thread with
// nothing else to do can sleep until something is posted (waitForWork).
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

namespace engine {

class MainThreadQueue {
public:
    void post(std::function<void()> fn, float delaySeconds = 0.f);
    // Runs what is due; `now` is the director's accumulated frame time.
    void drain(double now);
    // Functions posted and not run yet. Read without the lock, so that a
    // thread that watches for work does not contend with the posters.
    size_t pending() const { return count_.load(std::memory_order_acquire); }
    // Sleeps until a function is pending (posted and not run yet) or
    // `deadline` has passed; true when one is pending. A post wakes it at
    // once; posts cost nothing extra while no thread waits.
    bool waitForWork(std::chrono::steady_clock::time_point deadline);
    void clear();

private:
    struct Item {
        std::function<void()> fn;
        float delay;
        double due = -1.0;  // set when the main thread first sees it
    };
    mutable std::mutex mutex_;
    std::condition_variable posted_;
    int waiters_ = 0;  // threads in waitForWork, kept under mutex_
    std::vector<Item> incoming_;
    std::vector<Item> waiting_;
    std::atomic<size_t> count_{0};  // incoming_ + waiting_, kept under mutex_
};

// Posts to the director's queue (thread-safe).
void runOnMainThread(std::function<void()> fn, float delaySeconds = 0.f);

}  // namespace engine
