// The skeleton reader and its atlas: a JSON skeleton and an atlas text, read
// through the game's skeleton cache as a sprite asks for them, then every
// animation played to its end on a node in the running scene (bones posed,
// events fired) and the node dumped.
//
// Input: the skeleton, then a NUL byte and the atlas text; without a NUL the
// atlas is the sample one.
//
// Both files stand under names of their own, and only the skeleton cache
// reads them (the atlas names its pages, it loads no picture): the cache is
// dropped before and after the input, and the engine stays booted.
#include <algorithm>

#include "engine/engine.h"
#include "base/SkeletonManager.h"
#include "support/FuzzSupport.h"

namespace {
const fuzzsupport::Readers kReaders{{hollin::ResetOrder::SkeletonManager}, {}};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::Run run;
    std::string input = fuzzsupport::text(data, size);
    size_t cut = input.find('\0');
    std::string atlasFile = "SkeletonAtlas/common/skeleton.atlas";
    if (cut != std::string::npos) {
        atlasFile = "SkeletonAtlas/fuzz/fuzz.atlas";
        fuzzsupport::putFile(atlasFile, input.substr(cut + 1), kReaders);
    }
    fuzzsupport::putFile("Skeleton/fuzz.json", input.substr(0, cut), kReaders);

    auto* scene = engine::Scene::create();
    engine::Director::getInstance()->runWithScene(scene);
    engine::SkeletonAnimation* node =
        spine::SkeletonManager::getInstance()->createAnimation("Skeleton/fuzz.json", atlasFile);
    if (node) {
        scene->addChild(node);
        int events = 0;
        node->setEventListener([&events](engine::TrackEntry*, const engine::EventKey&) { ++events; });
        for (const engine::SkeletonClip& clip : node->getSkeletonData()->getAnimations()) {
            node->setAnimation(0, clip.getName(), false);
            node->addAnimation(1, clip.getName(), true, 0.1f);
            float duration = std::min(clip.getDuration(), 5.f);
            for (float t = 0; t <= duration + 0.1f; t += 0.1f) engine::Director::getInstance()->tick(0.1f);
            node->clearTracks();
        }
        engine::dumpTree(node);
    }
    scene->removeAllChildren();
    return 0;
}
