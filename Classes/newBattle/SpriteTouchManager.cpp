#include "newBattle/SpriteTouchManager.h"

#include "base/DesignCanvas.h"

namespace {
hollin::Singleton<SpriteTouchManager> gInstance{"SpriteTouchManager", hollin::ResetOrder::SpriteTouchManager};
}  // namespace

SpriteTouchManager* SpriteTouchManager::getInstance() { return gInstance.get(); }

SpriteTouchManager::SpriteTouchManager()
    : canvas_(engine::RenderTexture::create(static_cast<int>(hollin::kDesignWidth),
                                            static_cast<int>(hollin::kDesignHeight))) {}

bool SpriteTouchManager::isTouchAlpha(engine::Sprite* sprite, engine::Touch* touch) {
    if (!sprite || !touch || !sprite->getParent()) return false;
    // The box in world coordinates: its corner taken through the parent.
    engine::Rect box = sprite->boundingBox();
    const engine::Vec2 corner = sprite->getParent()->convertToWorldSpace(box.origin);
    const engine::Vec2 far =
        sprite->getParent()->convertToWorldSpace(box.origin + engine::Vec2(box.size.width, box.size.height));
    box = engine::Rect(corner.x, corner.y, far.x - corner.x, far.y - corner.y);
    const engine::Vec2 p = touch->getLocation();
    const int dx = static_cast<int>(p.x - box.origin.x), dy = static_cast<int>(p.y - box.origin.y);
    const int w = static_cast<int>(box.size.width), h = static_cast<int>(box.size.height);
    if (dx < 0 || dx >= w || dy < 0 || dy >= h) return false;
    // The stand-in draws a visited sprite where its whole transform puts it,
    // so the sprite keeps its own position while it is drawn.
    canvas_->beginWithClear(0.f, 0.f, 0.f, 0.f);
    sprite->visit();
    const std::vector<uint8_t> pixels =
        canvas_->readPixels(static_cast<int>(box.origin.x), static_cast<int>(box.origin.y), w, h);
    canvas_->end();
    const size_t at = (static_cast<size_t>(dx) + static_cast<size_t>(dy) * static_cast<size_t>(w)) * 4 + 3;
    return at < pixels.size() && pixels[at] > kAlphaThreshold;
}
