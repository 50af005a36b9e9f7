// Actions: values at given times, sequences with delays and call-functions,
// repeats, eases and the manager's removal rules.
#include <cmath>
#include <string>
#include <vector>

#include "support/EngineFixture.h"

namespace {

using engine::Vec2;

// Runs actions on one node in a live scene and moves time by hand, in frames of a chosen length,
// so that every expected value follows from the time passed. The value table covers single actions
// and their combinations; the other tests record events or counts to show order, stopping, pausing
// and targets. The scene holds the node, and a test that removes the node keeps its own reference.
// The last test leaves time aside and follows who keeps a callback's receiver alive, through the
// callbacks, their clones and their release.
class ActionTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        scene = runScene();
        node = engine::NodeRGBA::create();
        scene->addChild(node);
    }
    engine::Scene* scene = nullptr;
    engine::NodeRGBA* node = nullptr;
};

struct Sample {
    float time;
    float expected;
};

// make builds a new action when the case runs, after the node has been reset; read picks the one
// value the case is about.
struct ValueCase {
    const char* title;
    std::function<engine::Action*()> make;
    std::function<float(engine::NodeRGBA*)> read;
    std::vector<Sample> samples;  // times after runAction, in 0.1 s frames
};

TEST_F(ActionTest, ValuesAtGivenTimes) {
    // Some values worked out: from 20 to 120 in 2 s gives 20 + 100 * 0.25 = 45 at 0.5 s. From 350
    // to 10 the short way is +20, so the angle passes 360 and ends at 370 without wrapping. The
    // repeat at 0.7 s has one full 10 plus 0.2 / 0.5 of the next, 14. The ease squares the
    // progress: 0.5 becomes 0.25, so 25.
    const std::vector<ValueCase> cases = {
        {"move by",
         [] { return engine::MoveBy::create(1.f, Vec2(100, 0)); },
         [](engine::NodeRGBA* n) { return n->getPositionX(); },
         {{0.1f, 10}, {0.5f, 50}, {1.0f, 100}, {1.5f, 100}}},
        {"move to from 20",
         [] { return engine::MoveTo::create(2.f, Vec2(120, 0)); },
         [](engine::NodeRGBA* n) { return n->getPositionX(); },
         {{0.5f, 45}, {2.0f, 120}}},
        {"scale to",
         [] { return engine::ScaleTo::create(1.f, 3.f); },
         [](engine::NodeRGBA* n) { return n->getScale(); },
         {{0.5f, 2.f}, {1.0f, 3.f}}},
        {"rotate by",
         [] { return engine::RotateBy::create(1.f, 90.f); },
         [](engine::NodeRGBA* n) { return n->getRotation(); },
         {{0.5f, 45.f}, {1.0f, 90.f}}},
        {"rotate to the short way from 350 to 10",
         [] { return engine::RotateTo::create(1.f, 10.f); },
         [](engine::NodeRGBA* n) { return n->getRotation(); },
         {{0.5f, 360.f}, {1.0f, 370.f}}},
        {"fade out",
         [] { return engine::FadeOut::create(1.f); },
         [](engine::NodeRGBA* n) { return float(n->getOpacity()); },
         {{0.5f, 127.5f}, {1.0f, 0.f}}},
        {"delay then move",
         [] {
             // At 0.7 s the move has run 0.2 of its 0.5 s, so it stands at 4.
             return engine::Sequence::create(engine::DelayTime::create(0.5f),
                                             engine::MoveBy::create(0.5f, Vec2(10, 0)));
         },
         [](engine::NodeRGBA* n) { return n->getPositionX(); },
         {{0.3f, 0}, {0.5f, 0}, {0.7f, 4}, {1.0f, 10}}},
        {"spawn keeps the longest",
         [] {
             // The spawn lasts 1 s with its delay, while the move is done at 0.4 s and must hold
             // 40 from then on.
             return engine::Spawn::create(engine::MoveBy::create(0.4f, Vec2(40, 0)), engine::DelayTime::create(1.f));
         },
         [](engine::NodeRGBA* n) { return n->getPositionX(); },
         {{0.2f, 20}, {0.6f, 40}}},
        {"repeat twice",
         [] { return engine::Repeat::create(engine::MoveBy::create(0.5f, Vec2(10, 0)), 2); },
         [](engine::NodeRGBA* n) { return n->getPositionX(); },
         {{0.5f, 10}, {0.7f, 14}, {1.0f, 20}, {1.3f, 20}}},
        {"ease in is slower at the start",
         [] { return engine::EaseIn(engine::MoveBy::create(1.f, Vec2(100, 0)), 2.f); },
         [](engine::NodeRGBA* n) { return n->getPositionX(); },
         {{0.5f, 25}, {1.0f, 100}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        // All cases share the node, so the old action is stopped before the start values are set;
        // one still running would overwrite them.
        node->stopAllActions();
        // The start position hangs on the exact title, and the start angle below on "350" in it,
        // so renaming those cases changes what they test.
        node->setPosition(std::string(c.title) == "move to from 20" ? 20.f : 0.f, 0);
        node->setScale(1.f);
        node->setRotation(std::string(c.title).find("350") != std::string::npos ? 350.f : 0.f);
        node->setOpacity(255);
        node->runAction(c.make());
        float t = 0;
        for (const auto& s : c.samples) {
            // Time only moves forward, so samples must be in rising order. The small slack keeps
            // rounding in the sum of 0.1 steps from adding a frame.
            while (t + 1e-4f < s.time) {
                director()->tick(0.1f);
                t += 0.1f;
            }
            // Wide enough for an opacity of 127 or 128 to pass for 127.5.
            EXPECT_NEAR(c.read(node), s.expected, 0.6f) << "at " << s.time;
        }
    }
}

TEST_F(ActionTest, SequenceWithDelayAndCallFunctionRunsInOrder) {
    std::vector<std::string> events;
    engine::RefPtr<engine::NodeRGBA> keep(node);  // outlives its removal
    engine::RefPtr<engine::Integer> payload(engine::Integer::create(1));
    auto* callO = engine::CallFuncO::create(
        [&](engine::Ref* o) { events.push_back("O:" + std::to_string(static_cast<engine::Integer*>(o)->getValue())); },
        engine::Integer::create(0));
    // The object can be replaced before the action runs.
    callO->setObject(payload.get());
    // Calls take no time, so the move and the delay put the later calls at 0.2 + 0.3 = 0.5 s.
    node->runAction(engine::Sequence::create(
        engine::CallFunc::create([&] { events.push_back("start x=" + std::to_string(int(node->getPositionX()))); }),
        engine::MoveBy::create(0.2f, Vec2(10, 0)), engine::DelayTime::create(0.3f),
        engine::CallFuncN::create(
            [&](engine::Node* n) { events.push_back("N x=" + std::to_string(int(std::lround(n->getPositionX())))); }),
        callO, engine::RemoveSelf::create()));
    pump(1, 0.1f);
    EXPECT_EQ(events, (std::vector<std::string>{"start x=0"}));
    pump(3, 0.1f);  // 0.4 s: inside the delay
    EXPECT_EQ(events.size(), 1u);
    pump(1, 0.1f);  // 0.5 s: the delay has ended
    // A further frame covers the case that five steps of 0.1 add up to slightly less than 0.5.
    pump(1, 0.1f);
    // "O:1" shows the replaced object was passed, not the 0 given at creation.
    EXPECT_EQ(events, (std::vector<std::string>{"start x=0", "N x=10", "O:1"}));
    EXPECT_EQ(node->getParent(), nullptr) << "remove-self ran last";
}

TEST_F(ActionTest, BlinkEndsVisibleStateAndRepeatForeverKeepsGoing) {
    node->setVisible(true);
    node->runAction(engine::Blink::create(1.f, 4));
    int toggles = 0;
    bool last = true;
    // Twenty frames of 0.05 s cover the whole second of the blink.
    for (int i = 0; i < 20; ++i) {
        director()->tick(0.05f);
        if (node->isVisible() != last) ++toggles, last = node->isVisible();
    }
    // Four blinks make about eight changes, and seen only once a frame some may be missed, so six
    // are enough.
    EXPECT_GE(toggles, 6);
    EXPECT_TRUE(node->isVisible());

    node->runAction(engine::RepeatForever::create(engine::RotateBy::create(1.f, 360.f)));
    pumpFor(10.f, 0.25f);
    // Ten full turns later it is still running, and still as a single action.
    EXPECT_EQ(node->numberOfRunningActions(), 1u);
}

TEST_F(ActionTest, StopByTagAndStopFromInsideACallback) {
    auto* move = engine::MoveBy::create(1.f, Vec2(100, 0));
    move->setTag(5);
    node->runAction(move);
    // The callback stops the very sequence it is called from, along with the move, while actions
    // are being stepped.
    node->runAction(engine::Sequence::create(engine::DelayTime::create(0.2f),
                                             engine::CallFunc::create([this] { node->stopAllActions(); })));
    EXPECT_EQ(node->getActionByTag(5), move);
    pump(5, 0.1f);
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
    float x = node->getPositionX();
    pump(5, 0.1f);
    // Exact equality is right here: with no action left, nothing writes the position.
    EXPECT_EQ(node->getPositionX(), x);
}

TEST_F(ActionTest, TintAndTargetedActionReachTheirTargets) {
    auto* other = engine::NodeRGBA::create();
    scene->addChild(other);
    // The spawn runs on node, but its second part moves other; node staying at y 0 shows the move
    // did not reach both.
    node->runAction(
        engine::Spawn::create(engine::TintTo::create(1.f, 0, 128, 255),
                              engine::TargetedAction::create(other, engine::MoveTo::create(1.f, Vec2(0, 50)))));
    pumpFor(1.f, 0.1f);
    EXPECT_EQ(node->getColor().g, 128);
    EXPECT_EQ(node->getColor().b, 255);
    EXPECT_NEAR(other->getPositionY(), 50.f, 1e-3);
    EXPECT_NEAR(node->getPositionY(), 0.f, 1e-3);
}

TEST_F(ActionTest, PausedDirectorHoldsActionsAndTimersButDrainsTheMainQueue) {
    int fired = 0, posted = 0;
    node->scheduleKeyed("t", [&](float) { ++fired; });
    node->runAction(engine::MoveBy::create(1.f, Vec2(10, 0)));
    director()->pause();
    // Posted while paused, yet it must run: the main queue is drained even when timers and actions
    // stand still.
    engine::runOnMainThread([&] { ++posted; });
    pump(5, 0.1f);
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(posted, 1);
    EXPECT_EQ(node->getPositionX(), 0.f);
    director()->resume();
    pump(5, 0.1f);
    // Five frames after resuming give five calls and half of the move, so the paused frames are
    // not made up for.
    EXPECT_EQ(fired, 5);
    EXPECT_NEAR(node->getPositionX(), 5.f, 1e-3);
}

}  // namespace

namespace {
// A window-like receiver of callbacks that notes its own destruction.
struct Receiver : engine::Node {
    explicit Receiver(bool* destroyed) : destroyed_(destroyed) {}
    ~Receiver() override { *destroyed_ = true; }
    void plain() { calls.push_back("plain"); }
    void withNode(engine::Node* n) { calls.push_back(n ? "node" : "no node"); }
    // An object that is no Integer is noted as "?" instead of being read as one.
    void withObject(engine::Ref* o) {
        auto* i = engine::as<engine::Integer>(o);
        calls.push_back("object " + (i ? std::to_string(i->getValue()) : std::string("?")));
    }
    std::vector<std::string> calls;
    // Not owned, and written in the destructor, so the flag must outlive the receiver.
    bool* destroyed_;
};
}  // namespace

TEST_F(ActionTest, MemberSelectorCallbacksKeepTheirReceiverAlive) {
    bool destroyed = false;
    // Starts with one reference, held by the test until the release below.
    auto* receiver = new Receiver(&destroyed);
    engine::RefPtr<engine::CallFunc> plain(engine::CallFunc::create(receiver, &Receiver::plain));
    engine::RefPtr<engine::CallFuncN> withNode(engine::CallFuncN::create(receiver, &Receiver::withNode));
    engine::RefPtr<engine::CallFuncO> withObject(
        engine::CallFuncO::create(receiver, &Receiver::withObject, engine::Integer::create(0)));
    receiver->release();  // only the callbacks hold it now
    pump(1);
    ASSERT_FALSE(destroyed);
    // The casts bring the three callback types to their common base, so one loop can check them.
    for (engine::CallFunc* f : {plain.get(), static_cast<engine::CallFunc*>(withNode.get()),
                                static_cast<engine::CallFunc*>(withObject.get())})
        EXPECT_EQ(f->getSelectorTarget(), receiver);

    // A list hands the chosen index to the receiver through the held callback.
    withObject->executeWithObject(engine::Integer::create(4));
    plain->execute();
    // Clones are run, so the originals can be dropped later without touching the sequence.
    node->runAction(engine::Sequence::create(withNode->clone(), withObject->clone()));
    engine::RefPtr<engine::CallFuncO> copy(withObject->clone());
    pump(2);
    // The second "object 4" comes from the clone: the object handed over by executeWithObject
    // replaced the 0 and was carried along.
    EXPECT_EQ(receiver->calls, (std::vector<std::string>{"object 4", "plain", "node", "object 4"}));

    plain = nullptr;
    withNode = nullptr;
    withObject = nullptr;
    pump(1);
    EXPECT_FALSE(destroyed) << "the clone still holds the receiver";
    // Reading through the raw receiver pointer is valid only because copy still holds a reference.
    EXPECT_EQ(copy->getSelectorTarget(), receiver);
    copy = nullptr;
    pump(1);
    // With the last clone gone nothing refers to the receiver any more, so the callbacks kept it
    // alive without leaking it.
    EXPECT_TRUE(destroyed);
}
