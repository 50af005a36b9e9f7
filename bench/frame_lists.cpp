// Loading the frame lists (plists) the launch and the hub read before the
// main scene shows: the common, loading and main-screen sets with their
// English ones, 15 files, over a thousand frames. Each is loaded into the
// frame cache as the resource manager loads it (texture sizes from the PNG
// headers included).
//
// Beside it, in the same run and in alternating order, each timed on the
// thread's CPU clock: tinyxml2 reading and parsing the same files into a
// document, nothing more, the way they were read before the frame cache had
// a reader of its own. Both are checked every time (the cache holds every
// frame the files name, with the rectangle of a known one; every document
// parsed). Counters: "load_ms", "parse_ms" and "vs_parse", the ratio of
// their medians.
#include <benchmark/benchmark.h>

#include <tinyxml2.h>

#include <string>
#include <vector>

#include "engine/engine.h"
#include "support/SideBySide.h"

namespace {

const char* const kLists[] = {
    "Common/PVR_Common_0.plist",         "Common/PVR_Common_1.plist",   "Common_en/PVR_Common_en_0.plist",
    "Common_en/PVR_Common_en_1.plist",   "Loading/PVR_Loading_0.plist", "Loading/PVR_Loading_1.plist",
    "Loading_en/PVR_Loading_en_0.plist", "Main_UI/PVR_Main_UI_0.plist", "Main_UI/PVR_Main_UI_1.plist",
    "Main_UI/PVR_Main_UI_2.plist",       "Main_UI/PVR_Main_UI_3.plist", "Main_UI/PVR_Main_UI_4.plist",
    "Main_UI/PVR_Main_UI_5.plist",       "Main_UI/PVR_Main_UI_6.plist", "Main_UI_en/PVR_Main_UI_en_0.plist",
};

std::string listPath(const char* list) { return std::string(HOLLIN_ASSET_DIR) + "/" + list; }

// Loads every list; true when the cache holds what they name.
bool loadEveryList(size_t expected) {
    auto* cache = engine::SpriteFrameCache::getInstance();
    bool ok = true;
    for (const char* list : kLists) ok = cache->addSpriteFramesWithFile(listPath(list)) && ok;
    return ok && cache->frameCount() == expected;
}

// What the loads leave goes again outside the timing: the frames, their
// textures and the autoreleased objects.
bool dropEveryList() {
    engine::SpriteFrameCache::getInstance()->removeSpriteFrames();
    engine::AutoreleasePool::instance().drain();
    engine::TextureCache::getInstance()->removeUnusedTextures();
    return engine::SpriteFrameCache::getInstance()->frameCount() == 0;
}

// Reads and parses every list with tinyxml2, nothing more; true when each parsed.
bool parseEveryList() {
    auto* files = engine::FileUtils::getInstance();
    bool ok = true;
    for (const char* list : kLists) {
        std::string text = files->getStringFromFile(listPath(list));
        tinyxml2::XMLDocument doc;
        ok = doc.Parse(text.c_str(), text.size()) == tinyxml2::XML_SUCCESS && doc.RootElement() && ok;
    }
    return ok;
}

void BM_LoadStartupFrameLists(benchmark::State& state) {
    engine::discardLog();
    engine::FileUtils::getInstance()->setResourceRoot(HOLLIN_ASSET_DIR);
    // A first load, untimed, counts the frames (a name two sets share counts
    // once, as the cache keeps the first); every timed load must give as many.
    size_t expected = 0;
    loadEveryList(0);
    expected = engine::SpriteFrameCache::getInstance()->frameCount();
    dropEveryList();
    if (expected < 1000) state.SkipWithError("the sample lists hold fewer than 1,000 frames");
    double load = 0, parse = 0;
    bool ran = benchsupport::alternate(
        state, [&] { return loadEveryList(expected); }, parseEveryList,
        [&] {
            return "the cache holds " + std::to_string(engine::SpriteFrameCache::getInstance()->frameCount()) +
                   " frames of " + std::to_string(expected) + ", or a list did not load or parse";
        },
        load, parse, benchsupport::Clock::ThreadCpu,
        [] {
            // A known frame of the common set, as its list gives it.
            engine::SpriteFrame* f = engine::SpriteFrameCache::getInstance()->spriteFrameByName("loading_bg_1.png");
            bool right = f && f->getRect() == engine::Rect(0, 0, 1136, 640) && !f->isRotated();
            return dropEveryList() && right;
        });
    if (ran) {
        state.counters["load_ms"] = load * 1e3;
        state.counters["parse_ms"] = parse * 1e3;
        state.counters["vs_parse"] = load / parse;
    }
    engine::SpriteFrameCache::destroyInstance();
    engine::TextureCache::destroyInstance();
    engine::setLogSink({});
}
BENCHMARK(BM_LoadStartupFrameLists)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
