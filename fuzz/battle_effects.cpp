// The battle's effect tables, as an update package could replace them: one of
// the skill timelines, effects, screen shakes, buff looks or card effects
// replaced by the input, then the sample general attacks an enemy with one of
// the sample timelines on the battle layer (until the attack ends), buffs come
// and go on it, the screen shakes and card effects run their phases, each
// played frame by frame. The skeletons and every other table stay loaded
// from input to input.
//
// Of the attacks, buffs, shakes and card effects an input plays those that
// read the file it replaced: the others read only sample files, and would
// play as they do for every other input. Which files each part reads is
// found once per process, by playing it over maps read afresh.
//
// Input: the first byte chooses the file (kFiles) and the timeline
// (kSkills), the rest is the file's contents.
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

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

// The field every part plays on: the battle layer with the sample general
// and two enemies.
struct Field {
    engine::Scene* scene = nullptr;
    NewBattleLayer* layer = nullptr;
    BattleSKPlayerSprite* general = nullptr;
};

Field setUp() {
    Field field;
    field.scene = engine::Scene::create();
    engine::Director::getInstance()->runWithScene(field.scene);
    field.layer = NewBattleLayer::getInstance();
    field.scene->addChild(field.layer);
    field.layer->setBattleMode(NewBattleLayer::kModePVE);
    field.general = place(field.layer, 110001, BattleUnitLocation_Player);
    place(field.layer, 1000101, BattleUnitLocation_Enemy0);
    place(field.layer, 1000102, BattleUnitLocation_Enemy1);
    return field;
}

// The sample timelines: the skills' and the strategies'.
const int kSkills[] = {1, 2, 3, 4, 5, 6, 401, 402, 403, 404, 405, 406};

void attack(const Field& field, size_t which) {
    if (!field.general) return;
    const int skill = kSkills[which];
    BattleUnitAttackInfo info;
    info.attackKind = BattleUnitAttackInfo::kNormal;
    info.unitId = 110001;
    info.location = BattleUnitLocation_Player;
    info.side = BattleUnitFlag_Player;
    info.skillAnimationId = skill;
    info.targets[BattleUnitLocation_Enemy0].hits = {{1, 10}, {2, 5}};
    info.targets[BattleUnitLocation_Enemy1].hits = {{3, -4}};
    info.targets[BattleUnitLocation_Enemy1].drain = true;
    field.general->startAttack(static_cast<unsigned>(skill), info);
    playAttack(field.general);
}

void buffs(const Field& field, size_t) {
    if (!field.general) return;
    for (int buff = 30001; buff <= 30010; ++buff) field.general->addBuff(buff, buff % 3);
    field.general->reactBuffStage(2);
    field.general->reactBuffStage(3);
    field.general->reactBuffTip(30003, "7;2");
    play(0.5f);
    field.general->delAllBuff();
}

void shakes(const Field&, size_t) {
    for (int shake = 1; shake <= 3; ++shake) {
        BattleShakeScreen::shake(shake);
        play(0.1f);
    }
}

void cards(const Field& field, size_t) {
    for (int effect : {100000, 130001, 130003, 130005, 130008}) {
        if (BattleBuffSprite* card = BattleBuffSprite::create(effect, 771)) {
            field.layer->getLayerByIndex(2)->addChild(card);
            play(0.3f);
            card->endBuff(true);
        }
    }
}

// What is left on the field plays out, and the field goes.
void finish(const Field& field) {
    play(1.5f);
    field.scene->removeAllChildren();
}

// A part plays one of its `variants` (the attack: one timeline of kSkills).
struct Part {
    const char* name;
    void (*play)(const Field&, size_t variant);
    size_t variants = 1;
};
// In the order an input plays them.
const Part kParts[] = {{"the attack", attack, std::size(kSkills)},
                       {"the buffs", buffs},
                       {"the shakes", shakes},
                       {"the card effects", cards}};

// The files (bit i for kFiles[i]) whose maps were read since they were dropped.
unsigned filesRead() {
    unsigned read = 0;
    for (const hollin::Resettable* entry : hollin::SingletonRegistry::entries())
        for (size_t i = 0; i < std::size(kFiles); ++i)
            if (entry->order() == kFiles[i].reader && entry->exists()) read |= 1u << i;
    return read;
}

// Once per process: the files each part reads (any of its variants), the
// field's own reads counted in every part (a file the field reads changes what every part
// plays on). Each part plays on a fresh field over maps read afresh from the
// sample files; the run is the same for every input up to the first read of
// the replaced file, so a part that reads no map of a file here reads none
// whatever the file holds. A file no part reads stops the target.
std::vector<unsigned> partReads() {
    std::vector<unsigned> reads;
    unsigned any = 0;
    std::vector<ResetOrder> maps;
    for (const EffectFile& file : kFiles) maps.push_back(file.reader);
    for (const Part& part : kParts) {
        unsigned read = 0;
        for (size_t variant = 0; variant < part.variants; ++variant) {
            fuzzsupport::Run run;
            fuzzsupport::loadScreenAtlases();
            hollin::SingletonRegistry::reset(maps);
            const Field field = setUp();
            part.play(field, variant);
            read |= filesRead();
            finish(field);
        }
        reads.push_back(read);
        any |= read;
    }
    for (size_t i = 0; i < std::size(kFiles); ++i)
        if (!(any & (1u << i))) {
            std::fprintf(stderr, "battle_effects: nothing plays what %s holds\n", kFiles[i].name);
            std::abort();
        }
    return reads;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    static const std::vector<unsigned> reads = partReads();
    fuzzsupport::Run run;
    fuzzsupport::loadScreenAtlases();
    const size_t chosen = data[0] % std::size(kFiles);
    const EffectFile& file = kFiles[chosen];
    fuzzsupport::putFile(file.name, fuzzsupport::text(data + 1, size - 1), {{file.reader}, {}, readMaps});
    const Field field = setUp();
    for (size_t i = 0; i < std::size(kParts); ++i)
        if (reads[i] & (1u << chosen)) kParts[i].play(field, data[0] / std::size(kFiles) % kParts[i].variants);
    finish(field);
    return 0;
}
