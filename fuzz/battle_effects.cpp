// The battle's effect tables, as an update package could replace them: one of
// the skill timelines, effects, screen shakes, buff looks or card effects
// replaced by the input, then the sample general attacks an enemy with every
// sample timeline on the battle layer, buffs come and go on it, the screen
// shakes and card effects run their phases, each played frame by frame.
//
// Input: the first byte chooses the file (kFiles), the rest is its contents.
#include <string>

#include "engine/engine.h"
#include "newBattle/BattleBuffSprite.h"
#include "newBattle/BattleSKPlayerSprite.h"
#include "newBattle/BattleShakeScreen.h"
#include "newBattle/BattleUnit.h"
#include "newBattle/NewBattleLayer.h"
#include "support/FuzzSupport.h"

namespace {

const char* const kFiles[] = {"Data/skill_anim.xml", "Data/effect_item.xml", "Data/screen_shake.xml",
                              "Data/BuffMap.xml", "Data/PokerEffect.xml"};

void play(float seconds) {
    for (float t = 0; t < seconds; t += 0.05f) engine::Director::getInstance()->tick(0.05f);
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
    fuzzsupport::putChosenFile(kFiles, data, size);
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
            play(2.f);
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
