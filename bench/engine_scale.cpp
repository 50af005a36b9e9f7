// How the engine's costs grow with the size of a scene: building, ticking and
// destroying scenes of 1,000, 10,000 and 100,000 nodes, removing the children
// of one node one by one, and stopping actions one by one.
//
// Each family is its own baseline: linear costs give a time per item that
// stays flat across the family, ten times the nodes about ten times the time.
// The program's reporter prints that ratio beside each size that has one a
// tenth as large before it in the run: "vs_tenth", the CPU time of the size
// over that of the tenth. Every iteration checks what the work did (nodes in
// the scene, updates run, timers and actions left, objects freed) and stops
// with an error otherwise.
#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "host/HostLoop.h"

namespace {

constexpr int kChildrenPerLayer = 100;

// A running scene of `nodes` nodes: layers of a hundred children under the
// scene; each node has a per-frame update and a keyed timer, every fifth one
// runs an action that repeats forever.
struct Crowd {
    engine::Scene* scene = nullptr;
    std::vector<engine::Node*> nodes;
    std::vector<engine::Action*> actions;
    long updates = 0;

    explicit Crowd(engine::Scene* s) : scene(s) {}

    void build(int count) {
        nodes.reserve(static_cast<size_t>(count));
        engine::Node* layer = nullptr;
        for (int i = 0; i < count; ++i) {
            if (i % kChildrenPerLayer == 0) {
                layer = engine::Layer::create();
                scene->addChild(layer);
            }
            auto* n = engine::NodeRGBA::create();
            n->setPosition(float(i % 1136), float(i % 640));
            layer->addChild(n, i % 5);
            n->scheduleKeyed(
                "tick", [this](float) { ++updates; }, 0.f);
            n->scheduleKeyed(
                "later", [](float) {}, 30.f);
            if (i % 5 == 0)
                actions.push_back(n->runAction(engine::RepeatForever::create(engine::RotateBy::create(2.f, 360.f))));
            nodes.push_back(n);
        }
    }

    void destroy() {
        scene->removeAllChildren();
        nodes.clear();
        actions.clear();
        engine::AutoreleasePool::instance().drain();
    }
};

struct World {
    engine::Director* director = engine::Director::getInstance();
    engine::Scene* scene = engine::Scene::create();
    long baseline = 0;
    World() {
        director->runWithScene(scene);
        director->tick(0.f);
        engine::AutoreleasePool::instance().drain();
        baseline = engine::Ref::liveObjectCount();
    }
    ~World() { host::shutdownEngine(); }
    // With the timing paused: takes the layer off, checks the scene is empty
    // again and resumes timing; false (with the error) when `ok` was false or
    // something was left.
    bool dropLayer(benchmark::State& state, engine::Node* layer, bool ok, const char* error) {
        layer->removeFromParent();
        engine::AutoreleasePool::instance().drain();
        ok = ok && clean(state);
        state.ResumeTiming();
        if (!ok) state.SkipWithError(error);
        return ok;
    }
    bool clean(benchmark::State& state) {
        if (director->getScheduler()->timerCount() != 0 || engine::Ref::liveObjectCount() != baseline ||
            scene->getChildrenCount() != 0) {
            state.SkipWithError("the scene was not torn down completely");
            return false;
        }
        return true;
    }
};

bool built(benchmark::State& state, const Crowd& s, int count) {
    size_t layers = static_cast<size_t>((count + kChildrenPerLayer - 1) / kChildrenPerLayer);
    if (s.nodes.size() != static_cast<size_t>(count) || s.scene->getChildrenCount() != layers ||
        engine::Director::getInstance()->getScheduler()->timerCount() != 2u * count) {
        state.SkipWithError("the scene was not built");
        return false;
    }
    return true;
}

void BM_SceneBuild(benchmark::State& state) {
    World world;
    int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        Crowd s(world.scene);
        s.build(count);
        state.PauseTiming();
        bool ok = built(state, s, count);
        s.destroy();
        ok = ok && world.clean(state);
        state.ResumeTiming();
        if (!ok) break;
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_SceneTick(benchmark::State& state) {
    World world;
    int count = static_cast<int>(state.range(0));
    Crowd s(world.scene);
    s.build(count);
    if (!built(state, s, count)) return;
    world.director->tick(1.f / 60.f);
    for (auto _ : state) {
        long before = s.updates;
        float angle = s.nodes[0]->getRotation();
        world.director->tick(1.f / 60.f);
        if (s.updates - before != count || s.nodes[0]->getRotation() == angle) {
            state.SkipWithError("a tick did not run every update and action");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * count);
    s.destroy();
}

void BM_SceneDestroy(benchmark::State& state) {
    World world;
    int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        Crowd s(world.scene);
        s.build(count);
        world.director->tick(1.f / 60.f);
        bool ok = built(state, s, count);
        state.ResumeTiming();
        if (!ok) break;
        s.destroy();
        state.PauseTiming();
        ok = world.clean(state);
        state.ResumeTiming();
        if (!ok) break;
    }
    state.SetItemsProcessed(state.iterations() * count);
}

// The children of one node taken off one by one, first added first.
void BM_RemoveChildrenOneByOne(benchmark::State& state) {
    World world;
    int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto* layer = engine::Layer::create();
        world.scene->addChild(layer);
        std::vector<engine::Node*> children;
        for (int i = 0; i < count; ++i) {
            auto* n = engine::Node::create();
            layer->addChild(n);
            children.push_back(n);
        }
        state.ResumeTiming();
        for (engine::Node* n : children) n->removeFromParent();
        state.PauseTiming();
        bool ok = layer->getChildrenCount() == 0 && layer->getChildren().empty();
        if (!world.dropLayer(state, layer, ok, "children were left behind")) break;
    }
    state.SetItemsProcessed(state.iterations() * count);
}

// Actions stopped one by one, in the order they were started; the second
// argument is how many actions each node runs.
void BM_StopActionsOneByOne(benchmark::State& state) {
    World world;
    int count = static_cast<int>(state.range(0));
    int perNode = static_cast<int>(state.range(1));
    for (auto _ : state) {
        state.PauseTiming();
        auto* layer = engine::Layer::create();
        world.scene->addChild(layer);
        std::vector<std::pair<engine::Node*, engine::Action*>> running;
        engine::Node* node = nullptr;
        for (int i = 0; i < count; ++i) {
            if (i % perNode == 0) {
                node = engine::Node::create();
                layer->addChild(node);
            }
            running.emplace_back(node,
                                 node->runAction(engine::RepeatForever::create(engine::RotateBy::create(1.f, 90.f))));
        }
        bool ok = layer->getChildren().front()->numberOfRunningActions() == static_cast<size_t>(perNode);
        state.ResumeTiming();
        for (auto& [n, a] : running) n->stopAction(a);
        state.PauseTiming();
        for (auto& [n, a] : running) ok = ok && n->numberOfRunningActions() == 0;
        running.clear();
        if (!world.dropLayer(state, layer, ok, "actions were left running")) break;
    }
    state.SetItemsProcessed(state.iterations() * count);
}

BENCHMARK(BM_SceneBuild)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SceneTick)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SceneDestroy)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RemoveChildrenOneByOne)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StopActionsOneByOne)
    ->Args({3000, 1})
    ->Args({30000, 1})
    ->Args({3000, 100})
    ->Args({30000, 100})
    ->Unit(benchmark::kMillisecond);

// The console's report with "vs_tenth" added to each run whose first
// argument is ten times that of an earlier run of the same family with the
// same other arguments.
class TenthReporter : public benchmark::ConsoleReporter {
public:
    // Counters as "name=value" after each run, as the library's own console shows them.
    TenthReporter() : ConsoleReporter(OO_None) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        std::vector<Run> shown = runs;
        for (Run& run : shown) {
            if (run.error_occurred || run.run_type != Run::RT_Iteration) continue;
            const std::string& args = run.run_name.args;
            const size_t slash = args.find('/');
            const long size = std::stol(args.substr(0, slash));
            const std::string family =
                run.run_name.function_name + (slash == std::string::npos ? "" : args.substr(slash));
            auto tenth = seen_.find({family, size / 10});
            if (size % 10 == 0 && tenth != seen_.end() && tenth->second > 0)
                run.counters["vs_tenth"] = run.GetAdjustedCPUTime() / tenth->second;
            seen_[{family, size}] = run.GetAdjustedCPUTime();
        }
        ConsoleReporter::ReportRuns(shown);
    }

private:
    std::map<std::pair<std::string, long>, double> seen_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    TenthReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
