/*
 * Loads the effect table once into a map by id with a second index by name, and builds skeleton
 * sprites from its rows. Both create functions look up a row and pass it to the constructor, which
 * keeps a copy; init then starts the animation and applies sound, hue, scale, rotation and
 * blending from that copy. An effect's name decides both which skeleton files are used and which
 * animation is played. A lookup that fails yields a row with an empty effect name, which callers
 * must test.
 */
#include "newBattle/NewSKEffectSprite.h"

#include <vector>

#include "base/CAudio.h"
#include "base/Numbers.h"
#include "base/TableRows.h"
#include "engine/base/Platform.h"
#include "newBattle/BattleClock.h"

namespace {
hollin::Singleton<BattleEffectMap> gEffects{"BattleEffectMap", hollin::ResetOrder::BattleEffectMap};

// Overwrites just the columns the row supplies and otherwise passes the current value as the
// fallback, so the defaults of BattleEffectInfo survive a sparse row.
void readEffect(const tables::Row& row, BattleEffectInfo& e) {
    using tables::readInt;
    using tables::readText;
    auto number = [&row](const char* name, float fallback) {
        return static_cast<float>(tables::readDouble(row, name, fallback));
    };
    if (row.has("effectName")) e.effectName = readText(row, "effectName");
    e.type = readInt(row, "type", e.type);
    if (row.has("param")) e.param = readText(row, "param");
    if (row.has("loop")) e.loop = readInt(row, "loop") != 0;
    e.zOrder = readInt(row, "zOrder", e.zOrder);
    e.duration = number("duration", e.duration);
    if (row.has("relative")) e.relative = readInt(row, "relative", 1) != 0;
    e.rotation = number("rotation", e.rotation);
    e.scaleX = number("scaleX", e.scaleX);
    e.scaleY = number("scaleY", e.scaleY);
    e.hue = readInt(row, "hue", e.hue);
    e.characterState = readInt(row, "characterState", e.characterState);
    e.blendMode = readInt(row, "blendMode", e.blendMode);
    if (row.has("audioName")) e.audioName = readText(row, "audioName");
    e.audioDuration = number("audioDuration", e.audioDuration);
    e.audioDelay = number("audioDelay", e.audioDelay);
    if (row.has("audioLoop")) e.audioLoop = readInt(row, "audioLoop") != 0;
}

}  // namespace

float BattleEffectInfo::pickRotation() const {
    // Each call draws anew for an out-of-range rotation: -1 gives a different angle from call to
    // call, while 0 and 360 themselves are returned unchanged.
    if (rotation < 0.f || rotation > 360.f) return static_cast<float>(engine::platform::randomInt(0, 360));
    return rotation;
}

BattleEffectMap* BattleEffectMap::getInstance() { return gEffects.get(); }
void BattleEffectMap::destroyInstance() { gEffects.drop(); }

BattleEffectMap::BattleEffectMap() {
    tables::forEachRow(
        "effect_item.xml",
        [this](const tables::Row& row) {
            if (!row.has("id")) return;
            const int id = tables::readInt(row, "id");
            // A repeated id reaches the same entry, so a later row changes the earlier one instead
            // of starting from the defaults.
            readEffect(row, effects_[id]);
        },
        tables::Parser::Rxml);
    // The map is walked in ascending id order, not file order: if ids 12 and 7 share a name, the
    // name leads to 7.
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
    // A copy, because an unknown name replaces it with default values below.
    BattleEffectInfo row = BattleEffectMap::getInstance()->getEffect(effectName);
    if (row.effectName.empty()) {
        row = BattleEffectInfo();
        row.effectName = effectName;
    }
    // The id passed is 0 even if the name was found in the table, so getEffectId does not identify
    // the row here.
    return engine::make<NewSKEffectSprite>(engine::constructWith(0, row), &NewSKEffectSprite::init);
}

NewSKEffectSprite* NewSKEffectSprite::createPlacedEffect(int effectId) {
    NewSKEffectSprite* effect = create(effectId);
    if (!effect) return nullptr;
    // Init has already applied the same look; for a random rotation this second call draws another
    // angle, which is the one that stays.
    effect->applyLook();
    std::vector<int> at = hollin::readInts(effect->info_.param, ",", hollin::kStrictPieces);
    if (at.empty()) at = {0};
    // With a single number, front and back are the same element: "7" gives (7, 7), "10,-5" gives
    // (10, -5) and "1,2,3" gives (1, 3).
    effect->setPosition(engine::Vec2(static_cast<float>(at.front()), static_cast<float>(at.back())));
    return effect;
}

// For "(fire)hit" the parentheses are at 0 and 5, so 4 characters are taken and the data path is
// "Skeleton/fire_effect.json". Without a closing parenthesis the rest of the name is used.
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
    // Both an empty audio name and "0" mean a silent effect.
    if (!info_.audioName.empty() && info_.audioName != "0") {
        // The callback captures its own copy of the row, so it doesn't reach into the sprite's
        // members. It is registered before setAnimation so that it is in place when the animation
        // starts.
        const BattleEffectInfo sound = info_;
        addCallbackX(
            NSK_E_Start,
            [sound](NewSKBaseSprite*) {
                CAudio::Self()->playEffectManual(sound.audioName, sound.audioDuration, sound.audioDelay,
                                                 sound.audioLoop);
            },
            true);
    }
    // A failure here makes init fail, and so create returns no sprite.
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
        // Only the destination factor changes, so the effect adds to what lies behind it while the
        // source factor stays as it was.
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
