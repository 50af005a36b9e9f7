// One frame tick of a busy scene: 1,000 nodes (a few layers deep) with 200
// running actions (moves, fades and rotations that repeat forever), plus a
// scheduled update per layer, beside a plain frame written here as the
// baseline: the same 1,000 nodes as plain records in one array, the same 200
// animations worked out from their elapsed time, the same updates called
// through std::function, and a walk over the nodes that counts the visible
// ones, as the director's visit walks the scene.
//
// Every iteration runs one of each, in alternating order, each timed on the
// thread's CPU clock; the iteration time is the engine's tick. Both are
// checked every frame: every update ran once, and a node of each kind of
// action (move, fade, rotation) changed (since one of the two frames before:
// at a turn an animation may show one value twice). Counters: "tick_us", "plain_us" and
// "vs_plain", the ratio of their medians.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "engine/engine.h"
#include "host/HostLoop.h"
#include "support/SideBySide.h"

namespace {

constexpr int kNodes = 1000;
constexpr int kPerLayer = 50;
constexpr int kActions = 200;
constexpr float kFrame = 1.f / 60.f;

enum Kind { Move, Fade, Turn };

// The engine's scene: layers of 50 under the scene, each layer with an update,
// every fifth child of a layer running an action while there are actions to give.
struct EngineScene {
    engine::Director* director = engine::Director::getInstance();
    long updates = 0;
    int layers = 0;
    engine::NodeRGBA* animated[3] = {};  // one node of each kind

    EngineScene() {
        auto* scene = engine::Scene::create();
        director->runWithScene(scene);
        int made = 0, actions = 0;
        while (made < kNodes) {
            auto* layer = engine::Layer::create();
            scene->addChild(layer);
            layer->scheduleKeyed(
                "u", [this](float) { ++updates; }, 0.f);
            ++layers;
            ++made;
            for (int i = 0; i < kPerLayer - 1 && made < kNodes; ++i, ++made) {
                auto* n = engine::NodeRGBA::create();
                n->setPosition(float(i * 10), float(made % 640));
                layer->addChild(n, i % 5);
                if (actions < kActions && i % 5 == 0) {
                    engine::ActionInterval* a = nullptr;
                    const Kind kind = static_cast<Kind>(actions % 3);
                    switch (kind) {
                        case Move:
                            a = engine::Sequence::create(engine::MoveBy::create(1.f, engine::Vec2(50, 0)),
                                                         engine::MoveBy::create(1.f, engine::Vec2(-50, 0)));
                            break;
                        case Fade:
                            a = engine::Sequence::create(engine::FadeOut::create(0.5f), engine::FadeIn::create(0.5f));
                            break;
                        case Turn: a = engine::RotateBy::create(2.f, 360.f); break;
                    }
                    n->runAction(engine::RepeatForever::create(a));
                    if (!animated[kind]) animated[kind] = n;
                    ++actions;
                }
            }
        }
        frame();
        frame();
    }
    ~EngineScene() { host::shutdownEngine(); }

    struct Seen {
        float x;
        int opacity;
        float rotation;
    };
    Seen seen() const {
        return {animated[Move]->getPosition().x, animated[Fade]->getOpacity(), animated[Turn]->getRotation()};
    }

    // An animation that turns round may show the same value on two frames
    // in a row, never on three: each kind must differ from one of the two
    // frames before.
    Seen before[2] = {};

    bool frame() {
        const long ran = updates;
        director->tick(kFrame);
        const Seen now = seen();
        const bool changed = (now.x != before[0].x || now.x != before[1].x) &&
                             (now.opacity != before[0].opacity || now.opacity != before[1].opacity) &&
                             (now.rotation != before[0].rotation || now.rotation != before[1].rotation);
        before[0] = before[1];
        before[1] = now;
        return updates - ran == layers && changed;
    }
};

// The plain frame: the same nodes and animations as plain data.
struct PlainScene {
    struct Node {
        float x = 0, y = 0, rotation = 0;
        int opacity = 255;
        bool visible = true;
    };
    struct Animation {
        int node;
        Kind kind;
        float elapsed = 0, startX = 0;
    };
    std::vector<Node> nodes;
    std::vector<Animation> animations;
    std::vector<std::function<void(float)>> updates;
    long updatesRun = 0;
    long visited = 0;

    PlainScene() {
        nodes.resize(kNodes);
        for (int made = 0, actions = 0; made < kNodes;) {
            updates.emplace_back([this](float) { ++updatesRun; });
            ++made;
            for (int i = 0; i < kPerLayer - 1 && made < kNodes; ++i, ++made) {
                nodes[static_cast<size_t>(made)].x = float(i * 10);
                nodes[static_cast<size_t>(made)].y = float(made % 640);
                if (actions < kActions && i % 5 == 0) {
                    animations.push_back(Animation{made, static_cast<Kind>(actions % 3), 0, float(i * 10)});
                    ++actions;
                }
            }
        }
        frame();
        frame();
    }

    Node before[2][3];  // the animated nodes two frames and one frame ago

    bool frame() {
        const long ran = updatesRun;
        for (Animation& a : animations) {
            a.elapsed += kFrame;
            Node& n = nodes[static_cast<size_t>(a.node)];
            switch (a.kind) {
                case Move: {
                    const float t = std::fmod(a.elapsed, 2.f);
                    n.x = a.startX + 50.f * (t < 1.f ? t : 2.f - t);
                    break;
                }
                case Fade: {
                    const float t = std::fmod(a.elapsed, 1.f);
                    n.opacity = static_cast<int>(255.f * (t < 0.5f ? 1.f - 2.f * t : 2.f * t - 1.f));
                    break;
                }
                case Turn: n.rotation = 360.f * std::fmod(a.elapsed, 2.f) / 2.f; break;
            }
        }
        for (auto& update : updates) update(kFrame);
        for (const Node& n : nodes) visited += n.visible;
        benchmark::DoNotOptimize(visited);
        const Node now[3] = {nodes[static_cast<size_t>(animations[0].node)],
                             nodes[static_cast<size_t>(animations[1].node)],
                             nodes[static_cast<size_t>(animations[2].node)]};
        auto differs = [&](auto field, int k) {
            return now[k].*field != before[0][k].*field || now[k].*field != before[1][k].*field;
        };
        const bool changed = differs(&Node::x, 0) && differs(&Node::opacity, 1) && differs(&Node::rotation, 2);
        std::copy(before[1], before[1] + 3, before[0]);
        std::copy(now, now + 3, before[1]);
        return updatesRun - ran == static_cast<long>(updates.size()) && changed;
    }
};

void BM_FrameTick(benchmark::State& state) {
    EngineScene scene;
    PlainScene plain;
    double tick = 0, base = 0;
    if (!benchsupport::alternate(
            state, [&] { return scene.frame(); }, [&] { return plain.frame(); },
            [] { return std::string("a frame did not run every update and action"); }, tick, base,
            benchsupport::Clock::ThreadCpu))
        return;
    state.counters["nodes"] = kNodes;
    state.counters["actions"] = kActions;
    state.counters["tick_us"] = tick * 1e6;
    state.counters["plain_us"] = base * 1e6;
    state.counters["vs_plain"] = tick / base;
}
BENCHMARK(BM_FrameTick)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
