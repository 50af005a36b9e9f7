// Whether a touch hits an opaque pixel of a sprite: the sprite is drawn alone
// into an off-screen picture of the design size and the alpha under the
// touch is read back. The state bars pick their targets with it.
#pragma once

#include "base/Singleton.h"
#include "engine/base/Ref.h"
#include "engine/display/RenderTexture.h"
#include "engine/display/Sprite.h"
#include "engine/touch/Touch.h"

class SpriteTouchManager {
public:
    // An alpha above this is opaque.
    static constexpr int kAlphaThreshold = 50;

    // Lives for the process, with its render texture.
    static SpriteTouchManager* getInstance();

    // False for a sprite without a parent and for a touch outside the
    // sprite's bounding box (whose last column and row are outside too).
    bool isTouchAlpha(engine::Sprite* sprite, engine::Touch* touch);

private:
    friend class hollin::Singleton<SpriteTouchManager>;
    SpriteTouchManager();

    engine::RefPtr<engine::RenderTexture> canvas_;
};
