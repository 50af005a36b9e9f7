// One frame tick of a busy scene: 1,000 nodes (a few layers deep) with 200
// running actions (moves, fades and rotations that repeat forever), plus a
// scheduled update per layer.
#include <benchmark/benchmark.h>

#include "engine/engine.h"
#include "host/HostLoop.h"

namespace {

void BM_FrameTick(benchmark::State& state) {
    auto* director = engine::Director::getInstance();
    auto* scene = engine::Scene::create();
    director->runWithScene(scene);
    int made = 0, actions = 0;
    while (made < 1000) {
        auto* layer = engine::Layer::create();
        scene->addChild(layer);
        layer->scheduleKeyed(
            "u", [](float) {}, 0.f);
        ++made;
        for (int i = 0; i < 49 && made < 1000; ++i, ++made) {
            auto* n = engine::NodeRGBA::create();
            n->setPosition(float(i * 10), float(made % 640));
            layer->addChild(n, i % 5);
            if (actions < 200 && i % 5 == 0) {
                engine::ActionInterval* a = nullptr;
                switch (actions % 3) {
                    case 0:
                        a = engine::Sequence::create(engine::MoveBy::create(1.f, engine::Vec2(50, 0)),
                                                     engine::MoveBy::create(1.f, engine::Vec2(-50, 0)));
                        break;
                    case 1:
                        a = engine::Sequence::create(engine::FadeOut::create(0.5f), engine::FadeIn::create(0.5f));
                        break;
                    default: a = engine::RotateBy::create(2.f, 360.f); break;
                }
                n->runAction(engine::RepeatForever::create(a));
                ++actions;
            }
        }
    }
    director->tick(1.f / 60.f);
    for (auto _ : state) director->tick(1.f / 60.f);
    state.counters["nodes"] = made;
    state.counters["actions"] = actions;
    host::shutdownEngine();
}
BENCHMARK(BM_FrameTick);

}  // namespace
