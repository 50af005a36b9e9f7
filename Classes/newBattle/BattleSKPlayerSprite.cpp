#include "newBattle/BattleSKPlayerSprite.h"

#include <vector>

#include "engine/base/Log.h"
#include "engine/base/Platform.h"

namespace {

bool commonSkeleton(int /*unitID*/, std::string& dataPath, std::string& atlasPath) {
    dataPath = COMMON_SKELETON_FILE;
    atlasPath = COMMON_SKELETON_ATLAS;
    return true;
}

BattleSKPlayerSprite::SkeletonResolver& resolver() {
    static BattleSKPlayerSprite::SkeletonResolver r = commonSkeleton;
    return r;
}

}  // namespace

void BattleSKPlayerSprite::setSkeletonResolver(SkeletonResolver r) {
    resolver() = r ? std::move(r) : SkeletonResolver(commonSkeleton);
}

BattleSKPlayerSprite::BattleSKPlayerSprite(int unitID, BattleUnitLocation location)
    : NewSKBaseSprite(unitID), unitId_(unitID), location_(location) {}

BattleSKPlayerSprite* BattleSKPlayerSprite::create(int unitID, BattleUnitLocation location) {
    return initAndAutorelease(new BattleSKPlayerSprite(unitID, location));
}

bool BattleSKPlayerSprite::generateAnimationDataAndAtlasPath() {
    std::string dataPath, atlasPath;
    if (!resolver()(unitId_, dataPath, atlasPath) || dataPath.empty() || atlasPath.empty()) return false;
    dataPath_ = dataPath;
    atlasPath_ = atlasPath;
    return true;
}

std::string BattleSKPlayerSprite::animationNameForState(int state) {
    if (state > 10000) return "gongji_" + std::to_string(state - 10000);
    return {};
}

// Drawing until a state with an animation comes up is the same as drawing
// uniformly among the states that have one; drawing among those directly
// ends even when the skeleton has none.
bool BattleSKPlayerSprite::doRandomAction() {
    std::vector<int> playable;
    for (int state = kFirstAttackState; state <= kLastAttackState; ++state) {
        if (getAnimation()->findAnimation(animationNameForState(state))) playable.push_back(state);
    }
    if (playable.empty()) {
        engine::log("@@ BattleSKPlayerSprite: %s has no attack animation", dataPath_.c_str());
        return false;
    }
    const int state = playable[engine::platform::randomInt(0, static_cast<int>(playable.size()) - 1)];
    if (!getAnimation()->setAnimation(1, animationNameForState(state), false)) return false;
    currentState_ = state;
    return true;
}
