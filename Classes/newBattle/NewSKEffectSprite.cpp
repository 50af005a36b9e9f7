#include "newBattle/NewSKEffectSprite.h"

NewSKEffectSprite* NewSKEffectSprite::create(int /*effectId*/) { return nullptr; }

NewSKEffectSprite* NewSKEffectSprite::create(const std::string& /*effectName*/) { return nullptr; }
