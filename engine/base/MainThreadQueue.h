// Functions handed to the main (GL) thread from any thread, optionally after a
// delay in frame time. The director drains the queue once per tick: a function
// runs on the first tick at which its delay has passed, in the order posted;
// functions posted while the queue drains run on a later tick.
#pragma once

#include <functional>
#include <mutex>
#include <vector>

namespace engine {

class MainThreadQueue {
public:
    void post(std::function<void()> fn, float delaySeconds = 0.f);
    // Runs what is due; `now` is the director's accumulated frame time.
    void drain(double now);
    size_t pending() const;
    void clear();

private:
    struct Item {
        std::function<void()> fn;
        float delay;
        double due = -1.0;  // set when the main thread first sees it
    };
    mutable std::mutex mutex_;
    std::vector<Item> incoming_;
    std::vector<Item> waiting_;
};

// Posts to the director's queue (thread-safe).
void runOnMainThread(std::function<void()> fn, float delaySeconds = 0.f);

}  // namespace engine
