// The frame lists (property-list XML): a list standing where an update
// package would put the common atlas, loaded into the frame cache; a sprite
// made of each frame it holds, numbered animations over its frames, then the
// cache's removals as a scene change runs them.
#include "engine/engine.h"
#include "support/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::Run run;
    const std::string list = "Common/PVR_Common_0.plist";
    fuzzsupport::putFile(list, fuzzsupport::text(data, size));
    engine::SpriteFrameCache* cache = engine::SpriteFrameCache::getInstance();
    if (!cache->addSpriteFramesWithFile(list)) return 0;
    cache->addSpriteFramesWithFile(list, "Common/PVR_Common_0.png");

    auto* scene = engine::Scene::create();
    engine::Director::getInstance()->runWithScene(scene);
    for (const std::string& name : cache->frameNames()) {
        engine::Sprite* sprite = engine::Sprite::createWithSpriteFrameName(name);
        if (!sprite) continue;
        scene->addChild(sprite);
        sprite->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        sprite->boundingBox();
        sprite->convertToNodeSpace(engine::Vec2(10, 10));
        engine::dumpTree(sprite);
        // "<name>_<n>.png" frames play as a numbered animation.
        size_t underscore = name.rfind('_');
        if (underscore != std::string::npos) {
            engine::Animation* animation = engine::Animation::createWithNumberedFrames(name.substr(0, underscore), 4);
            if (animation && !animation->getFrames().empty()) sprite->runAction(engine::Animate::create(animation));
        }
    }
    engine::Director::getInstance()->tick(0.1f);
    scene->removeAllChildren();
    cache->removeSpriteFramesExceptFilesContaining("PVR_Common");
    cache->removeUnusedSpriteFrames();
    cache->removeSpriteFramesFromFile(list);
    return 0;
}
