/*
 * Passes functions from any thread to the one that drains the queue. A post lands in the incoming
 * list; the next drain gives it a due time, moves it to the waiting list and runs whatever is due.
 * One mutex guards both lists and the waiter state, and the pending count is stored under it after
 * each change.
 */
#include "engine/base/MainThreadQueue.h"

#include "engine/base/Director.h"

namespace engine {

void MainThreadQueue::post(std::function<void()> fn, float delaySeconds) {
    bool wake;
    {
        std::lock_guard<std::mutex> l(mutex_);
        incoming_.push_back(Item{std::move(fn), delaySeconds < 0.f ? 0.f : delaySeconds});
        count_.store(incoming_.size() + waiting_.size(), std::memory_order_release);
        // Waiters register under this same lock, so a post either sees the waiter here or is seen
        // by the waiter's own check before it sleeps.
        wake = waiters_ > 0;
        // Under the lock: the wait cannot be removed (and its wake-up closed)
        // meanwhile.
        if (idle_ && idleWaiter_ != std::thread::id() && idleWaiter_ != std::this_thread::get_id()) idle_->wakeIdle();
    }
    if (wake) posted_.notify_all();
}

bool MainThreadQueue::waitForWork(std::chrono::steady_clock::time_point deadline) {
    std::unique_lock<std::mutex> l(mutex_);
    // A delayed function counts as pending even before it is due, so waitForWork then returns true
    // at once.
    auto any = [this] { return !incoming_.empty() || !waiting_.empty(); };
    while (idle_ && !any() && std::chrono::steady_clock::now() < deadline) {
        IdleWait* idle = idle_;
        idleWaiter_ = std::this_thread::get_id();
        // Unlocked so that other threads can post, and wake this one, during the idle wait; the
        // lists are checked again once the lock is back.
        l.unlock();
        bool waited = idle->waitIdle(deadline, *this);
        l.lock();
        idleWaiter_ = std::thread::id();
        if (!waited) break;
    }
    ++waiters_;
    bool pending = posted_.wait_until(l, deadline, any);
    --waiters_;
    return pending;
}

void MainThreadQueue::setIdleWait(IdleWait* wait) {
    std::lock_guard<std::mutex> l(mutex_);
    idle_ = wait;
}

void MainThreadQueue::removeIdleWait(IdleWait* wait) {
    std::lock_guard<std::mutex> l(mutex_);
    if (idle_ == wait) idle_ = nullptr;
}

bool MainThreadQueue::hasIdleWait() const {
    std::lock_guard<std::mutex> l(mutex_);
    return idle_ != nullptr;
}

void MainThreadQueue::drain(double now) {
    // Take the due items out first: running them may post more.
    std::vector<Item> due;
    {
        std::lock_guard<std::mutex> l(mutex_);
        for (auto& it : incoming_) {
            // The delay starts at the first drain that sees the item, not at the post: a delay of
            // 0.5 first seen at 10.0 is due at 10.5.
            it.due = now + it.delay;
            waiting_.push_back(std::move(it));
        }
        incoming_.clear();
        std::vector<Item> later;
        for (auto& it : waiting_) {
            // The small margin absorbs rounding in the summed frame times, which could otherwise
            // hold an item back for one more frame.
            if (it.due <= now + 1e-9)
                due.push_back(std::move(it));
            else
                later.push_back(std::move(it));
        }
        waiting_.swap(later);
        count_.store(waiting_.size(), std::memory_order_release);
    }
    // Runs without the lock, so a function may post; its item goes to the incoming list and waits
    // for a later drain. The count has already dropped, so pending no longer includes the
    // functions being run here.
    for (auto& it : due)
        if (it.fn) it.fn();
}

void MainThreadQueue::clear() {
    std::lock_guard<std::mutex> l(mutex_);
    incoming_.clear();
    waiting_.clear();
    count_.store(0, std::memory_order_release);
}

void runOnMainThread(std::function<void()> fn, float delaySeconds) {
    Director::getInstance()->getMainThreadQueue()->post(std::move(fn), delaySeconds);
}

}  // namespace engine
