// The notification centre.
#include <string>
#include <vector>

#include "support/EngineFixture.h"

namespace {

// Checks which observers a post reaches when the list changes during the post, when an observer is
// added twice and when it is bound to one sender. Observers are identified by a target address and
// an event name, so plain local ints serve as targets.
class NotificationTest : public testsupport::EngineTest {
protected:
    engine::NotificationCenter* nc() { return engine::NotificationCenter::getInstance(); }
};

TEST_F(NotificationTest, ObserverRemovedDuringPostIsNotCalled) {
    std::vector<std::string> calls;
    int a = 0, b = 0, c = 0;
    nc()->addObserver(&a, "evt", [&](engine::Ref*) {
        calls.push_back("a");
        nc()->removeObserver(&b, "evt");
        nc()->addObserver(&c, "evt", [&](engine::Ref*) { calls.push_back("c"); });
    });
    nc()->addObserver(&b, "evt", [&](engine::Ref*) { calls.push_back("b"); });
    nc()->postNotification("evt");
    EXPECT_EQ(calls, (std::vector<std::string>{"a"})) << "b was removed, c arrives for the next post";
    calls.clear();
    // a's callback runs again and adds c once more, yet c is called only once.
    nc()->postNotification("evt");
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "c"}));
}

TEST_F(NotificationTest, ObjectsSendersAndRemoval) {
    int target = 0;
    engine::RefPtr<engine::String> sender(engine::String::create("me"));
    std::vector<std::string> seen;
    nc()->addObserver(&target, "any",
                      [&](engine::Ref* o) { seen.push_back(o ? engine::as<engine::String>(o)->getString() : "null"); });
    // The target already observes "any", so this second callback is ignored and the first stays.
    nc()->addObserver(&target, "any", [&](engine::Ref*) { seen.push_back("duplicate"); });
    // Bound to sender: a post of "mine" with a different object does not reach it.
    nc()->addObserver(
        &target, "mine", [&](engine::Ref*) { seen.push_back("mine"); }, sender.get());
    nc()->postNotification("any", engine::String::create("x"));
    nc()->postNotification("any");
    nc()->postNotification("mine", engine::String::create("someone else"));
    nc()->postNotification("mine", sender.get());
    EXPECT_EQ(seen, (std::vector<std::string>{"x", "null", "mine"}));
    // Counts "any" and "mine"; the ignored duplicate was never registered.
    EXPECT_EQ(nc()->removeAllObservers(&target), 2);
    nc()->postNotification("any");
    EXPECT_EQ(seen.size(), 3u);
}

}  // namespace
