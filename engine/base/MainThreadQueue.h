// Functions handed to the main (GL) thread from any thread, optionally after a
// delay in frame time. The director drains the queue once per tick: a function
// runs on the first tick at which its delay has passed, in the order posted;
// functions posted while the queue drains run on a later tick. A thread with
// nothing else to do can sleep until something is posted (waitForWork).
//
// Another part of the engine with work of its own for the waiting thread (the
// HTTP client's transfers) can put its wait in place of the queue's sleep: the
// waiting thread then runs that work as it becomes ready, and a post from any
// other thread still ends the wait at once.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace engine {

// A wait that takes the place of the queue's own sleep while it has something
// to wait for.
class MainThreadQueue;

class IdleWait {
public:
    virtual ~IdleWait() = default;
    // On the thread in waitForWork, without the queue's lock: false at once
    // when there is nothing of its own to wait for. Else sleeps until
    // `deadline`, until its own work was done (which may have posted), or
    // until wakeIdle, and returns true; the queue looks again and calls it
    // again while nothing is pending and the deadline has not passed. Once
    // it is ready to be woken, it must not sleep while `queue` has
    // something pending (a wakeIdle may have come before).
    virtual bool waitIdle(std::chrono::steady_clock::time_point deadline, const MainThreadQueue& queue) = 0;
    // Any thread, under the queue's lock: ends the waitIdle in progress at
    // once (or the next one, when it comes too late for this one).
    virtual void wakeIdle() = 0;
};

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
    // The wait waitForWork uses while it has something to wait for (null:
    // none). Not while a thread is in waitForWork.
    void setIdleWait(IdleWait* wait);
    // Removes `wait` if it is the one installed.
    void removeIdleWait(IdleWait* wait);
    bool hasIdleWait() const;

private:
    struct Item {
        std::function<void()> fn;
        float delay;
        double due = -1.0;  // set when the main thread first sees it
    };
    mutable std::mutex mutex_;
    std::condition_variable posted_;
    int waiters_ = 0;  // threads asleep on posted_, kept under mutex_
    IdleWait* idle_ = nullptr;
    // The thread in idle_'s wait (none: default id), kept under mutex_; its
    // own posts need no wake-up.
    std::thread::id idleWaiter_;
    std::vector<Item> incoming_;
    std::vector<Item> waiting_;
    std::atomic<size_t> count_{0};  // incoming_ + waiting_, kept under mutex_
};

// Posts to the director's queue (thread-safe).
void runOnMainThread(std::function<void()> fn, float delaySeconds = 0.f);

}  // namespace engine
