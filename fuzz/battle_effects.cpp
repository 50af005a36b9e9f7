// The battle's effect tables, as an update package could replace them: one of
// the skill timelines, effects, screen shakes, buff looks or card effects
// replaced by the input, then the sample general attacks an enemy with every
// sample timeline on the battle layer (each attack until it ends), buffs come
// and go on it, the screen shakes and card effects run their phases, each
// played frame by frame. The skeletons and every other table stay loaded
// from input to input.
//
// Input: the first byte chooses the file (kFiles), the rest is its contents.
#include <iterator>
#include <string>

#include "engine/engine.h"
#include "newBattle/BattleBuffSprite.h"
#include "newBattle/BattleSkillMap.h"
#include "newBattle/BattleSKPlayerSprite.h"
#include "newBattle/BattleShakeScreen.h"
#include "newBattle/BattleUnit.h"
#include "newBattle/NewBattleBuff.h"
#include "newBattle/NewBattleLayer.h"
#include "newBattle/NewSKEffectSprite.h"
#include "support/FuzzSupport.h"

namespace {

using hollin::ResetOrder;

// Where each table stands in an update package and the one map that reads it:
// that map is read again from the input, and from the sample file once the
// input is done; every other table and the engine stay as they are.
struct EffectFile {
    const char* name;
    ResetOrder reader;
};
const EffectFile kFiles[] = {
    {"Data/skill_anim.xml", ResetOrder::BattleSkillMap},       {"Data/effect_item.xml", ResetOrder::BattleEffectMap},
    {"Data/screen_shake.xml", ResetOrder::BattleShakeMap},     {"Data/BuffMap.xml", ResetOrder::NewBattleBuffMap},
    {"Data/PokerEffect.xml", ResetOrder::BattleBuffEffectMap},
};

// The effect maps as every input finds them: read from the sample files.
void readMaps() {
    BattleSkillMap::getInstance();
    BattleEffectMap::getInstance();
    BattleShakeMap::getInstance();
    NewBattleBuffMap::getInstance();
    BattleBuffEffectMap::getInstance();
}

constexpr float kFrame = 0.1f;
// An attack whose events keep coming without ending it is cut off here.
constexpr float kAttackLimit = 6.f;

void play(float seconds) {
    for (float t = 0; t < seconds; t += kFrame) engine::Director::getInstance()->tick(kFrame);
}

// Plays the attack until it has ended (its last expected event was seen, or
// its watch gave it up), and one frame more, in which its end is reported to
// the battle layer. What it left on the field (numbers, hit effects) plays on
// under the next attack, as in a round.
void playAttack(const BattleSKPlayerSprite* attacker) {
    for (float t = 0; t < kAttackLimit && !attacker->isAttackFinished(); t += kFrame)
        engine::Director::getInstance()->tick(kFrame);
    engine::Director::getInstance()->tick(kFrame);
}

BattleSKPlayerSprite* place(NewBattleLayer* layer, int unitId, BattleUnitLocation location) {
    BattleSKPlayerSprite* figure = BattleSKPlayerSprite::create(unitId, location);
    if (!figure) return nullptr;
    figure->setPosition(battlePosition(location, BP_STAND));
    layer->getLayerByIndex(3)->addChild(figure);
    BattleUnit unit(location);
    unit.setCharacter(figure);
    layer->addBattleUnit(location, unit);
    return figure;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    fuzzsupport::Run run;
    const EffectFile& file = kFiles[data[0] % std::size(kFiles)];
    fuzzsupport::putFile(file.name, fuzzsupport::text(data + 1, size - 1), {{file.reader}, {}, readMaps});
    auto* scene = engine::Scene::create();
    engine::Director::getInstance()->runWithScene(scene);
    NewBattleLayer* layer = NewBattleLayer::getInstance();
    scene->addChild(layer);
    layer->setBattleMode(NewBattleLayer::kModePVE);
    BattleSKPlayerSprite* general = place(layer, 110001, BattleUnitLocation_Player);
    place(layer, 1000101, BattleUnitLocation_Enemy0);
    place(layer, 1000102, BattleUnitLocation_Enemy1);
    if (general) {
        for (int skill : {1, 2, 3, 4, 5, 6, 401, 402, 403, 404, 405, 406}) {
            BattleUnitAttackInfo info;
            info.attackKind = BattleUnitAttackInfo::kNormal;
            info.unitId = 110001;
            info.location = BattleUnitLocation_Player;
            info.side = BattleUnitFlag_Player;
            info.skillAnimationId = skill;
            info.targets[BattleUnitLocation_Enemy0].hits = {{1, 10}, {2, 5}};
            info.targets[BattleUnitLocation_Enemy1].hits = {{3, -4}};
            info.targets[BattleUnitLocation_Enemy1].drain = true;
            general->startAttack(static_cast<unsigned>(skill), info);
            playAttack(general);
        }
        for (int buff = 30001; buff <= 30010; ++buff) general->addBuff(buff, buff % 3);
        general->reactBuffStage(2);
        general->reactBuffStage(3);
        general->reactBuffTip(30003, "7;2");
        play(0.5f);
        general->delAllBuff();
    }
    for (int shake = 1; shake <= 3; ++shake) {
        BattleShakeScreen::shake(shake);
        play(0.1f);
    }
    for (int effect : {100000, 130001, 130003, 130005, 130008}) {
        if (BattleBuffSprite* card = BattleBuffSprite::create(effect, 771)) {
            layer->getLayerByIndex(2)->addChild(card);
            play(0.3f);
            card->endBuff(true);
        }
    }
    play(1.5f);
    scene->removeAllChildren();
    return 0;
}
