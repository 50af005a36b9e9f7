#include "newBattle/NewSKEffectSprite.h"

#include <vector>

#include "base/CAudio.h"
#include "engine/base/Platform.h"
#include "newBattle/BattleClock.h"
#include "newBattle/BattleTableReader.h"

namespace {
hollin::Singleton<BattleEffectMap> gEffects{"BattleEffectMap", hollin::ResetOrder::BattleEffectMap};

void readEffect(RxmlNode* row, BattleEffectInfo& e) {
    using namespace battletables;
    if (has(row, "effectName")) e.effectName = text(row, "effectName");
    e.type = integer(row, "type", e.type);
    if (has(row, "param")) e.param = text(row, "param");
    if (has(row, "loop")) e.loop = integer(row, "loop", 0) != 0;
    e.zOrder = integer(row, "zOrder", e.zOrder);
    e.duration = number(row, "duration", e.duration);
    if (has(row, "relative")) e.relative = integer(row, "relative", 1) != 0;
    e.rotation = number(row, "rotation", e.rotation);
    e.scaleX = number(row, "scaleX", e.scaleX);
    e.scaleY = number(row, "scaleY", e.scaleY);
    e.hue = integer(row, "hue", e.hue);
    e.characterState = integer(row, "characterState", e.characterState);
    e.blendMode = integer(row, "blendMode", e.blendMode);
    if (has(row, "audioName")) e.audioName = text(row, "audioName");
    e.audioDuration = number(row, "audioDuration", e.audioDuration);
    e.audioDelay = number(row, "audioDelay", e.audioDelay);
    if (has(row, "audioLoop")) e.audioLoop = integer(row, "audioLoop", 0) != 0;
}

}  // namespace

float BattleEffectInfo::pickRotation() const {
    if (rotation < 0.f || rotation > 360.f) return static_cast<float>(engine::platform::randomInt(0, 360));
    return rotation;
}

BattleEffectMap* BattleEffectMap::getInstance() { return gEffects.get(); }
void BattleEffectMap::destroyInstance() { gEffects.drop(); }

BattleEffectMap::BattleEffectMap() {
    battletables::forEachRow("effect_item.xml", [this](RxmlNode* row) {
        if (!battletables::has(row, "id")) return;
        const int id = battletables::integer(row, "id", 0);
        readEffect(row, effects_[id]);
    });
    for (const auto& [id, row] : effects_) names_.emplace(row.effectName, id);  // the first id wins
}

const BattleEffectInfo& BattleEffectMap::getEffect(int id) const {
    auto found = effects_.find(id);
    return found == effects_.end() ? empty_ : found->second;
}

const BattleEffectInfo& BattleEffectMap::getEffect(const std::string& name) const {
    auto found = names_.find(name);
    return found == names_.end() ? empty_ : getEffect(found->second);
}

// ---- NewSKEffectSprite ----

NewSKEffectSprite::NewSKEffectSprite(int effectId, const BattleEffectInfo& info)
    : NewSKBaseSprite(effectId), effectId_(effectId), info_(info) {}

NewSKEffectSprite* NewSKEffectSprite::create(int effectId) {
    const BattleEffectInfo& row = BattleEffectMap::getInstance()->getEffect(effectId);
    if (row.effectName.empty()) return nullptr;
    return engine::make<NewSKEffectSprite>(engine::constructWith(effectId, row), &NewSKEffectSprite::init);
}

NewSKEffectSprite* NewSKEffectSprite::create(const std::string& effectName) {
    if (effectName.empty()) return nullptr;
    BattleEffectInfo row = BattleEffectMap::getInstance()->getEffect(effectName);
    if (row.effectName.empty()) {
        row = BattleEffectInfo();
        row.effectName = effectName;
    }
    return engine::make<NewSKEffectSprite>(engine::constructWith(0, row), &NewSKEffectSprite::init);
}

NewSKEffectSprite* NewSKEffectSprite::createPlacedEffect(int effectId) {
    NewSKEffectSprite* effect = create(effectId);
    if (!effect) return nullptr;
    effect->applyLook();
    std::vector<int> at;
    if (!battletables::integers(effect->info_.param, ",", at) || at.empty()) at = {0};
    effect->setPosition(engine::Vec2(static_cast<float>(at.front()), static_cast<float>(at.back())));
    return effect;
}

void NewSKEffectSprite::filesOfEffect(const std::string& name, std::string& dataPath, std::string& atlasPath) {
    const size_t open = name.find('(');
    if (open == std::string::npos) {
        dataPath = COMMON_SKELETON_FILE;
        atlasPath = COMMON_SKELETON_ATLAS;
        return;
    }
    const size_t close = name.find(')', open + 1);
    const std::string skeleton =
        name.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1);
    dataPath = "Skeleton/" + skeleton + "_effect.json";
    atlasPath = "SkeletonAtlas/" + skeleton + "/skeleton.atlas";
}

bool NewSKEffectSprite::generateAnimationDataAndAtlasPath() {
    filesOfEffect(info_.effectName, dataPath_, atlasPath_);
    return true;
}

std::string NewSKEffectSprite::getDescriptionDetail() const {
    return NewSKBaseSprite::getDescriptionDetail() + " effect=" + std::to_string(effectId_) +
           " name=" + info_.effectName;
}

bool NewSKEffectSprite::init() {
    if (!NewSKBaseSprite::init()) return false;
    if (!info_.audioName.empty() && info_.audioName != "0") {
        const BattleEffectInfo sound = info_;
        addCallbackX(
            NSK_E_Start,
            [sound](NewSKBaseSprite*) {
                CAudio::Self()->playEffectManual(sound.audioName, sound.audioDuration, sound.audioDelay,
                                                 sound.audioLoop);
            },
            true);
    }
    if (!animation_->setAnimation(1, info_.effectName, info_.loop)) return false;
    if (info_.hue != 0) {
        animation_->setHue(static_cast<float>(info_.hue));
        animation_->setColorShiftEnabled(true);
    }
    setScaleX(info_.scaleX);
    setScaleY(info_.scaleY);
    setRotation(info_.pickRotation());
    if (info_.blendMode == 1) {
        engine::BlendFunc blend = animation_->getBlendFunc();
        blend.dst = engine::blend::ONE;
        animation_->setBlendFunc(blend);
    }
    return true;
}

void NewSKEffectSprite::applyLook() {
    setRotation(info_.pickRotation());
    setScaleX(info_.scaleX);
    setScaleY(info_.scaleY);
    if (info_.hue != 0) {
        animation_->setHue(static_cast<float>(info_.hue));
        animation_->setColorShiftEnabled(true);
    }
}
