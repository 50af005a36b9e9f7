// Named notifications carrying an optional object.
//
// Observers are keyed by (target, name). An observer removed while a post is
// running is not called afterwards in that post; one added during a post is
// first called by the next post.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Ref;

class NotificationCenter {
public:
    using Callback = std::function<void(Ref* object)>;

    static NotificationCenter* getInstance();
    static void destroyInstance();

    // `sender` filters: when not null, only posts with that object reach the
    // observer. Adding the same (target, name) twice keeps the first.
    void addObserver(const void* target, const std::string& name, Callback fn, Ref* sender = nullptr);
    void removeObserver(const void* target, const std::string& name);
    // Removes every observer of the target; returns how many were removed.
    int removeAllObservers(const void* target);
    bool hasObserver(const void* target, const std::string& name) const;
    size_t observerCount(const std::string& name) const;
    // Observers of every name.
    size_t observerCount() const;

    void postNotification(const std::string& name, Ref* object = nullptr);

private:
    struct Observer {
        const void* target;
        std::string name;
        Callback fn;
        Ref* sender;
        bool dead = false;
    };
    std::vector<std::shared_ptr<Observer>> observers_;
    int posting_ = 0;
    void purge();
};

}  // namespace engine
