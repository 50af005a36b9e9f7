// The event bus: registration order, duplicates, changes of the registry made
// by listeners during a dispatch, payload copies and listener lifetimes.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/GameListener.h"
#include "base/Singleton.h"

namespace {

// Every case uses its own id so that registrations left by one case (the
// registry lives for the process) cannot reach another.
int freshId() {
    static int next = 50000;
    return next++;
}

using CallLog = std::vector<std::string>;

// A listener that writes "name:payload" to a shared log and then runs an
// optional action (which may change the registry or its own copy).
class ScriptedListener : public GameListener {
public:
    ScriptedListener(std::string name, CallLog* log) : name_(std::move(name)), log_(log) {}
    void handleMessage(int id, std::string payload) override {
        log_->push_back(name_ + ":" + payload);
        if (action) action(id, payload);
    }
    std::function<void(int, std::string&)> action;

private:
    std::string name_;
    CallLog* log_;
};

TEST(EventBus, PostWithoutListenersDoesNothing) {
    // A listener of another id hears nothing of the empty one.
    CallLog log;
    ScriptedListener a("a", &log);
    int own = freshId();
    EventRegistry::registerListener(own, &a);
    int id = freshId();
    Notification(id, "nobody");
    Notification(id);
    EXPECT_EQ(EventRegistry::listenerCount(id), 0u);
    EXPECT_TRUE(log.empty());
    // Removing it from an id that has no entry leaves its own registration.
    EventRegistry::removeListener(id, &a);
    Notification(own, "mine");
    EXPECT_EQ(log, CallLog{"a:mine"});
    EventRegistry::removeListener(own, &a);
}

TEST(EventBus, CallsInRegistrationOrderAndTwiceWhenRegisteredTwice) {
    int id = freshId();
    int other = freshId();
    CallLog log;
    ScriptedListener a("a", &log), b("b", &log);
    EventRegistry::registerListener(id, &a);
    EventRegistry::registerListener(id, &b);
    EventRegistry::registerListener(id, &a);
    EventRegistry::registerListener(other, &a);

    Notification(id, "x");
    EXPECT_EQ(log, (CallLog{"a:x", "b:x", "a:x"}));

    // One removal drops both registrations under that id, and only there.
    log.clear();
    EventRegistry::removeListener(id, &a);
    Notification(id, "y");
    Notification(other);
    EXPECT_EQ(log, (CallLog{"b:y", "a:"}));
    EventRegistry::removeListener(id, &b);
    EventRegistry::removeListener(other, &a);
}

TEST(EventBus, ListenerRegisteredDuringDispatchGetsTheSameMessage) {
    int id = freshId();
    CallLog log;
    ScriptedListener a("a", &log), late("late", &log);
    a.action = [&](int msg, std::string&) {
        if (EventRegistry::listenerCount(msg) == 1) EventRegistry::registerListener(msg, &late);
    };
    EventRegistry::registerListener(id, &a);
    Notification(id, "m");
    EXPECT_EQ(log, (CallLog{"a:m", "late:m"}));
    EventRegistry::removeListener(id, &a);
    EventRegistry::removeListener(id, &late);
}

TEST(EventBus, RemovalDuringDispatchMovesLaterEntriesUp) {
    // Listener at index 0 removes itself: b moves to index 0 and the walk
    // continues at index 1 (c), so b misses this message but gets the next.
    int id = freshId();
    CallLog log;
    ScriptedListener a("a", &log), b("b", &log), c("c", &log);
    a.action = [&](int msg, std::string&) { EventRegistry::removeListener(msg, &a); };
    for (auto* l : {&a, &b, &c}) EventRegistry::registerListener(id, l);

    Notification(id, "1");
    EXPECT_EQ(log, (CallLog{"a:1", "c:1"}));
    log.clear();
    Notification(id, "2");
    EXPECT_EQ(log, (CallLog{"b:2", "c:2"}));

    // Removing a later entry during the dispatch means it is not called.
    log.clear();
    b.action = [&](int msg, std::string&) { EventRegistry::removeListener(msg, &c); };
    Notification(id, "3");
    EXPECT_EQ(log, (CallLog{"b:3"}));
    EventRegistry::removeListener(id, &b);
}

TEST(EventBus, EveryListenerGetsItsOwnCopyOfThePayload) {
    int id = freshId();
    CallLog log;
    ScriptedListener a("a", &log), b("b", &log);
    std::string posted = "payload";
    a.action = [](int, std::string& copy) { copy = "changed"; };
    EventRegistry::registerListener(id, &a);
    EventRegistry::registerListener(id, &b);
    Notification(id, posted);
    EXPECT_EQ(log, (CallLog{"a:payload", "b:payload"}));
    EXPECT_EQ(posted, "payload");
    EventRegistry::removeListener(id, &a);
    EventRegistry::removeListener(id, &b);
}

TEST(EventBus, PayloadOwnedByAListenerIsCopiedBeforeTheWalk) {
    // A listener that posts its own member and changes it while handling the
    // message must not change what the later listeners receive.
    int id = freshId();
    CallLog log;
    ScriptedListener a("a", &log), b("b", &log);
    std::string state = "before";
    a.action = [&](int, std::string&) { state = "after"; };
    EventRegistry::registerListener(id, &a);
    EventRegistry::registerListener(id, &b);
    Notification(id, state);
    EXPECT_EQ(log, (CallLog{"a:before", "b:before"}));
    EventRegistry::removeListener(id, &a);
    EventRegistry::removeListener(id, &b);
}

TEST(EventBus, DestroyedListenerIsNeverCalled) {
    int id = freshId();
    int other = freshId();
    CallLog log;
    ScriptedListener keep("keep", &log);
    {
        ScriptedListener gone("gone", &log);
        EventRegistry::registerListener(id, &gone);
        EventRegistry::registerListener(id, &gone);
        EventRegistry::registerListener(other, &gone);
        EventRegistry::registerListener(id, &keep);
    }
    EXPECT_EQ(EventRegistry::listenerCount(id), 1u);
    EXPECT_EQ(EventRegistry::listenerCount(other), 0u);
    Notification(id, "x");
    Notification(other, "x");
    EXPECT_EQ(log, (CallLog{"keep:x"}));
    EventRegistry::removeListener(id, &keep);
}

TEST(EventBus, ListenerDestroyedByAnEarlierListenerInTheSameDispatchIsSkipped) {
    int id = freshId();
    CallLog log;
    ScriptedListener killer("killer", &log), last("last", &log);
    auto victim = std::make_unique<ScriptedListener>("victim", &log);
    killer.action = [&](int, std::string&) { victim.reset(); };
    EventRegistry::registerListener(id, &killer);
    EventRegistry::registerListener(id, victim.get());
    EventRegistry::registerListener(id, &last);
    Notification(id, "x");
    // The victim's entry is removed before the walk reaches it; the entry
    // behind it moves up into its place and is called.
    EXPECT_EQ(log, (CallLog{"killer:x", "last:x"}));
    EventRegistry::removeListener(id, &killer);
    EventRegistry::removeListener(id, &last);
}

// A screen-like listener that goes away while handling a message.
class SelfDestroyingListener : public GameListener {
public:
    explicit SelfDestroyingListener(CallLog* log) : log_(log) {}
    void handleMessage(int, std::string payload) override {
        log_->push_back("self:" + payload);
        delete this;
    }

private:
    CallLog* log_;
};

TEST(EventBus, ListenerDestroyingItselfWhileHandlingIsSafe) {
    int id = freshId();
    CallLog log;
    ScriptedListener after("after", &log);
    EventRegistry::registerListener(id, new SelfDestroyingListener(&log));
    EventRegistry::registerListener(id, &after);
    Notification(id, "x");  // its removal moves "after" up to the index just walked
    Notification(id, "y");
    EXPECT_EQ(log, (CallLog{"self:x", "after:y"}));
    EventRegistry::removeListener(id, &after);
}

}  // namespace

namespace {

bool busIsListed() {
    for (const std::string& name : hollin::SingletonRegistry::existing())
        if (name == "bus listeners") return true;
    return false;
}

// The process reset empties the registry. From inside a dispatch it empties
// the lists, which ends the walk, and keeps the entry the walk holds on to.
TEST(EventBus, TheProcessResetEmptiesTheRegistryEvenFromInsideADispatch) {
    const int id = freshId();
    CallLog log;
    ScriptedListener first("first", &log);
    ScriptedListener second("second", &log);
    first.action = [](int, std::string&) { hollin::SingletonRegistry::resetAll(); };
    EventRegistry::registerListener(id, &first);
    EventRegistry::registerListener(id, &second);
    EventRegistry::registerListener(freshId(), &second);
    EXPECT_TRUE(busIsListed());

    Notification(id, "x");
    EXPECT_EQ(log, CallLog{"first:x"}) << "the walk ends with the reset";
    EXPECT_EQ(EventRegistry::listenerCount(), 0u);
    EXPECT_TRUE(busIsListed()) << "the emptied entries stay until a reset outside a walk";

    hollin::SingletonRegistry::resetAll();
    EXPECT_FALSE(busIsListed());
    Notification(id, "y");
    EXPECT_EQ(log, CallLog{"first:x"});
}

}  // namespace
