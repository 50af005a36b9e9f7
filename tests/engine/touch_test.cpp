// Touch dispatch: priority order, claiming, swallowing, priority changes and
// the delivery switches.
#include <string>
#include <vector>

#include "support/EngineFixture.h"

namespace {

using engine::Touch;
using engine::Vec2;

// Drives the touch and keypad dispatchers with small delegates and checks who was called and in
// which order. Touch recorders append "name:phase" to one vector owned by the fixture, so
// comparing that vector covers order, missing calls and extra calls at once. A targeted delegate
// answers the began phase with whether it claims the touch, and only claimants get the later
// phases. Dispatchers are given plain pointers to delegates that live in the test, so a delegate
// must stay alive while registered.
struct Recorder : engine::TargetedTouchDelegate {
    Recorder(std::string n, std::vector<std::string>& log, bool claims)
        : name(std::move(n)), log(log), claims(claims) {}
    bool ccTouchBegan(Touch*, engine::Event*) override {
        log.push_back(name + ":began");
        return claims;
    }
    void ccTouchMoved(Touch*, engine::Event*) override { log.push_back(name + ":moved"); }
    void ccTouchEnded(Touch*, engine::Event*) override { log.push_back(name + ":ended"); }
    void ccTouchCancelled(Touch*, engine::Event*) override { log.push_back(name + ":cancelled"); }
    std::string name;
    // A reference, so all recorders of a test write to the same vector and their calls appear in
    // the order they happened. The vector has to outlive them.
    std::vector<std::string>& log;
    // Read at each began, so a test can change a registered delegate's answer between two taps.
    bool claims;
};

// Standard delegates receive sets of touches and return nothing, so they cannot claim or swallow a
// touch.
struct StandardRecorder : engine::StandardTouchDelegate {
    explicit StandardRecorder(std::vector<std::string>& log) : log(log) {}
    void ccTouchesBegan(const engine::TouchSet& t, engine::Event*) override { log.push_back("std:began"); }
    void ccTouchesEnded(const engine::TouchSet& t, engine::Event*) override { log.push_back("std:ended"); }
    std::vector<std::string>& log;
};

class TouchTest : public testsupport::EngineTest {
protected:
    engine::TouchDispatcher* touch() { return director()->getTouchDispatcher(); }
    std::vector<std::string> log;
};

// Claiming is the delegate's own answer to began, while swallowing is fixed at registration.
// Swallowing has an effect only on a touch the delegate claims.
struct DelegateSpec {
    const char* name;
    int priority;
    bool claims;
    bool swallows;
};

struct OrderCase {
    const char* title;
    std::vector<DelegateSpec> delegates;
    std::vector<std::string> expected;  // for one tap
};

TEST_F(TouchTest, PriorityOrderClaimingAndSwallowing) {
    // In the second case a (5) claims without swallowing, so b (10) is asked too; b claims and
    // swallows, so c (20) never hears of the touch. The end then goes to a and b in the order in
    // which they were asked.
    const std::vector<OrderCase> cases = {
        {"lower priority is asked first; the swallowing claimant hides the touch",
         {{"a", 0, true, true}, {"b", -10, true, true}},
         {"b:began", "b:ended"}},
        {"a claimant that does not swallow lets later delegates see the touch",
         {{"a", 5, true, false}, {"b", 10, true, true}, {"c", 20, true, true}},
         {"a:began", "b:began", "a:ended", "b:ended"}},
        {"a delegate that does not claim passes the touch on even when it swallows",
         {{"a", 1, false, true}, {"b", 2, true, true}},
         {"a:began", "b:began", "b:ended"}},
        {"equal priorities keep the order in which they were added",
         {{"first", 3, true, false}, {"second", 3, true, false}},
         {"first:began", "second:began", "first:ended", "second:ended"}},
        {"nobody claims: nobody gets the end",
         {{"a", 1, false, false}, {"b", 2, false, false}},
         {"a:began", "b:began"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        log.clear();
        // The dispatcher holds the address of each recorder, so they are allocated one by one;
        // stored by value they would move when the vector grows.
        std::vector<std::unique_ptr<Recorder>> recs;
        for (const auto& d : c.delegates) {
            recs.push_back(std::make_unique<Recorder>(d.name, log, d.claims));
            touch()->addTargetedDelegate(recs.back().get(), d.priority, d.swallows);
        }
        touch()->tap(Vec2(10, 10));
        EXPECT_EQ(log, c.expected);
        recs.clear();  // destructors unregister
        // Each case must leave the dispatcher empty, or its delegates would show up in the next
        // one.
        EXPECT_EQ(touch()->targetedCount(), 0u);
    }
}

TEST_F(TouchTest, StandardDelegatesGetOnlyUnswallowedTouches) {
    Recorder swallower("t", log, true);
    StandardRecorder standard(log);
    // The standard delegate is added first and with the same priority, yet the targeted one is
    // asked before it. Swallowing depends on that order.
    touch()->addStandardDelegate(&standard, 0);
    touch()->addTargetedDelegate(&swallower, 0, true);
    touch()->tap(Vec2(1, 1));
    EXPECT_EQ(log, (std::vector<std::string>{"t:began", "t:ended"}));

    log.clear();
    swallower.claims = false;
    touch()->tap(Vec2(1, 1));
    EXPECT_EQ(log, (std::vector<std::string>{"t:began", "std:began", "std:ended"}));
}

TEST_F(TouchTest, PriorityChangeReordersDelegates) {
    Recorder a("a", log, true), b("b", log, true), c("c", log, true);
    touch()->addTargetedDelegate(&a, -10, true);
    touch()->addTargetedDelegate(&b, 0, true);
    touch()->addTargetedDelegate(&c, 10, true);
    touch()->tap(Vec2());
    EXPECT_EQ(log.front(), "a:began");

    // b moves ahead of a; a lowered behind c.
    touch()->setPriority(-20, &b);
    // The order is now b (-20), c (10), a (20). While b claims and swallows, neither of the others
    // is asked.
    touch()->setPriority(20, &a);
    EXPECT_EQ(touch()->getPriority(&b), -20);
    log.clear();
    touch()->tap(Vec2());
    EXPECT_EQ(log, (std::vector<std::string>{"b:began", "b:ended"}));

    b.claims = false;
    log.clear();
    touch()->tap(Vec2());
    // With b declining, the touch goes on to c and not to a, which shows that a really moved
    // behind c.
    EXPECT_EQ(log, (std::vector<std::string>{"b:began", "c:began", "c:ended"}));
}

// A delegate that changes priorities and registrations while a touch is being
// dispatched: the changes apply after the dispatch, never to the running one.
struct Reorderer : Recorder {
    using Recorder::Recorder;
    // This pointer and the two below must be set before the first touch, as the began handler uses
    // them unchecked.
    engine::TouchDispatcher* dispatcher = nullptr;
    Recorder* other = nullptr;
    Recorder* added = nullptr;
    bool ccTouchBegan(Touch* t, engine::Event* e) override {
        dispatcher->setPriority(-100, other);
        dispatcher->addTargetedDelegate(added, -200, true);
        // Recording comes after the changes, and the recorder is built not to claim, so the same
        // touch goes on to the delegates that were just changed.
        return Recorder::ccTouchBegan(t, e);
    }
};

TEST_F(TouchTest, ChangesDuringDispatchApplyAfterIt) {
    Reorderer first("first", log, false);
    Recorder other("other", log, true), added("added", log, true);
    first.dispatcher = touch();
    first.other = &other;
    first.added = &added;
    touch()->addTargetedDelegate(&first, 0, true);
    touch()->addTargetedDelegate(&other, 10, true);
    touch()->touchBegan(1, Vec2());
    // The running dispatch keeps its old list: "other" is still asked second, at priority 10, and
    // "added" is not asked despite its -200.
    EXPECT_EQ(log, (std::vector<std::string>{"first:began", "other:began"}));
    touch()->touchEnded(1, Vec2());
    EXPECT_EQ(log.back(), "other:ended");
    EXPECT_EQ(touch()->getPriority(&other), -100);
    EXPECT_TRUE(touch()->isRegistered(&added));
    touch()->removeDelegate(&first);  // its next began would reorder again
    log.clear();
    touch()->tap(Vec2());
    // The order is now "added" (-200), then "other" (-100). The first claims and swallows, so the
    // second stays silent.
    EXPECT_EQ(log, (std::vector<std::string>{"added:began", "added:ended"}));
}

TEST_F(TouchTest, RemovedClaimantGetsNoLaterPhases) {
    Recorder a("a", log, true);
    touch()->addTargetedDelegate(&a, 0, true);
    touch()->touchBegan(1, Vec2());
    // The removal falls between began and moved of touch 1. The claim has to go with the
    // registration, or the later phases would be sent to a delegate that may already be destroyed.
    touch()->removeDelegate(&a);
    touch()->touchMoved(1, Vec2(5, 5));
    touch()->touchEnded(1, Vec2(5, 5));
    EXPECT_EQ(log, (std::vector<std::string>{"a:began"}));
}

TEST_F(TouchTest, DeliveryAndMoveSwitches) {
    Recorder a("a", log, true);
    touch()->addTargetedDelegate(&a, 0, true);

    touch()->setDispatchEvents(false);
    touch()->tap(Vec2());
    EXPECT_TRUE(log.empty());
    touch()->setDispatchEvents(true);

    // This switch drops only the moves. The touch is still tracked, so its claimant gets the end.
    touch()->setDispatchMoves(false);
    touch()->touchBegan(2, Vec2());
    touch()->touchMoved(2, Vec2(3, 0));
    touch()->touchEnded(2, Vec2(3, 0));
    EXPECT_EQ(log, (std::vector<std::string>{"a:began", "a:ended"}));

    touch()->setDispatchMoves(true);
    log.clear();
    touch()->touchBegan(3, Vec2());
    touch()->touchMoved(3, Vec2(3, 0));
    touch()->touchCancelled(3, Vec2(3, 0));
    EXPECT_EQ(log, (std::vector<std::string>{"a:began", "a:moved", "a:cancelled"}));
}

TEST_F(TouchTest, TouchLocationsAndDelta) {
    struct Probe : engine::TargetedTouchDelegate {
        Vec2 start, loc, prev;
        bool ccTouchBegan(Touch*, engine::Event*) override { return true; }
        void ccTouchMoved(Touch* t, engine::Event*) override {
            start = t->getStartLocation();
            loc = t->getLocation();
            prev = t->getPreviousLocation();
        }
    } probe;
    touch()->addTargetedDelegate(&probe, 0, true);
    touch()->touchBegan(1, Vec2(100, 200));
    touch()->touchMoved(1, Vec2(110, 190));
    touch()->touchMoved(1, Vec2(130, 180));
    // Each move overwrites the probe's fields, so they show the second move: the start stays at
    // 100, 200, the previous location is that of the first move, and the location is the newest.
    EXPECT_EQ(probe.start, Vec2(100, 200));
    EXPECT_EQ(probe.prev, Vec2(110, 190));
    EXPECT_EQ(probe.loc, Vec2(130, 180));
    touch()->touchEnded(1, Vec2(130, 180));
}

// A layer registers when it enters a running scene with touch enabled, and
// leaves the dispatcher when it exits.
TEST_F(TouchTest, LayerRegistersWhileRunning) {
    struct TapLayer : engine::Layer {
        int taps = 0;
        bool ccTouchBegan(Touch*, engine::Event*) override {
            ++taps;
            return true;
        }
    };
    auto* scene = runScene();
    auto* layer = engine::make<TapLayer>(&TapLayer::init);
    layer->setTouchMode(engine::TouchMode::OneByOne);
    layer->setTouchEnabled(true);
    layer->setTouchPriority(-5);
    // Touch mode, enabling and priority are only remembered by the layer until it enters the
    // scene. The -5 set above reaches the dispatcher with addChild.
    EXPECT_FALSE(touch()->isRegistered(static_cast<engine::TargetedTouchDelegate*>(layer)));
    scene->addChild(layer);
    EXPECT_EQ(touch()->getPriority(layer), -5);
    // Once the layer is registered, a new priority has to reach the dispatcher at once, without
    // leaving and entering the scene again.
    layer->setTouchPriority(-7);
    EXPECT_EQ(touch()->getPriority(layer), -7);
    touch()->tap(Vec2(1, 1));
    EXPECT_EQ(layer->taps, 1);
    layer->removeFromParent();
    EXPECT_FALSE(touch()->isRegistered(static_cast<engine::TargetedTouchDelegate*>(layer)));
    pump(1);
}

TEST_F(TouchTest, KeypadBackGoesToTheLastAddedDelegate) {
    struct Key : engine::KeypadDelegate {
        int backs = 0;
        void keyBackClicked() override { ++backs; }
    };
    auto* keys = director()->getKeypadDispatcher();
    Key first, second;
    keys->addDelegate(&first);
    {
        // Added last, this delegate gets the first back press, and it must be out of the
        // dispatcher when the block ends. Otherwise the press after the removal of "second" would
        // go to a dead object instead of "first".
        Key temporary;
        keys->addDelegate(&temporary);
        keys->dispatchBackClicked();
        EXPECT_EQ(temporary.backs, 1);
    }
    keys->addDelegate(&second);
    keys->dispatchBackClicked();
    keys->removeDelegate(&second);
    keys->dispatchBackClicked();
    EXPECT_EQ(second.backs, 1);
    // Three presses went to three delegates, one each, so "first" was reached only when it was the
    // last one left.
    EXPECT_EQ(first.backs, 1);
}

}  // namespace
