// The effects of the battle field (sword flashes, projectiles, heal glows,
// buff auras, card highlights): every effect is a skeleton animation
// described by a row of the effect table "effect_item.xml". An effect name
// with a skeleton name in parentheses, "(name)...", plays from
// "Skeleton/<name>_effect.json"; any other from the common skeleton. The
// animation played is always the whole effect name.
#pragma once

#include <map>
#include <string>

#include "base/Singleton.h"
#include "shell/NewSKBaseSprite.h"

struct BattleEffectInfo {
    bool loop = false;
    std::string effectName;     // "" marks a missing effect
    int type = 1;               // placement type 1 to 6
    std::string param = "0,0";  // placement parameters, by type
    int zOrder = 2;             // which battle sub-layer receives it (1 to 4)
    float duration = 0.f;       // below 0.01: as long as its animation
    bool relative = true;       // positions are offsets from the figures' bone points
    float rotation = 0.f;       // below 0 or above 360: a random angle
    float scaleX = 1.f;
    float scaleY = 1.f;
    int hue = 0;
    int characterState = 0;  // non-zero: a copy of the attacker playing this state
    int blendMode = 0;       // 1: additive
    std::string audioName;
    float audioDuration = 0.f;
    float audioDelay = 0.f;
    bool audioLoop = false;

    // The rotation to apply: the row's, or a whole random angle from 0 to 360.
    float pickRotation() const;
};

class BattleEffectMap {
public:
    static BattleEffectMap* getInstance();
    static void destroyInstance();

    // The row, or the empty row.
    const BattleEffectInfo& getEffect(int id) const;
    // The row of the id the name index gives, or the empty row.
    const BattleEffectInfo& getEffect(const std::string& name) const;
    size_t size() const { return effects_.size(); }

private:
    friend class hollin::Singleton<BattleEffectMap>;
    BattleEffectMap();

    BattleEffectInfo empty_;
    std::map<int, BattleEffectInfo> effects_;
    std::map<std::string, int> names_;
};

class NewSKEffectSprite : public NewSKBaseSprite {
public:
    // Auto-released; none when the row has no effect name or the skeleton
    // lacks the animation.
    static NewSKEffectSprite* create(int effectId);
    // By name: the row the name index gives, else the defaults with that name.
    static NewSKEffectSprite* create(const std::string& effectName);
    // An effect by id turned, scaled and shifted in hue as its row says, at
    // the position of the row's param (its first and last number): what
    // buffs and card effects show.
    static NewSKEffectSprite* createPlacedEffect(int effectId);

    // The skeleton and atlas files of an effect name.
    static void filesOfEffect(const std::string& effectName, std::string& dataPath, std::string& atlasPath);

    const char* getDescriptionClass() const override { return "NewSKEffectSprite"; }
    std::string getDescriptionDetail() const override;
    bool init() override;
    bool generateAnimationDataAndAtlasPath() override;
    virtual BattleEffectInfo getEffectData() const { return info_; }
    int getEffectId() const { return effectId_; }

    // Turns, scales and shifts the hue as the row says.
    void applyLook();

private:
    friend struct engine::MakeAccess;
    NewSKEffectSprite(int effectId, const BattleEffectInfo& info);

    int effectId_;
    BattleEffectInfo info_;
};
