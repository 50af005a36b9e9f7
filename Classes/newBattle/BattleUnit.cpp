/*
 * Computes the screen points of the battle's six places and builds the figure and state bar of a
 * unit. Negative locations are the left side and 0 to 2 the right side; both use the same three
 * row heights. The constructor reads the unit's state from NewBattleData, puts the figure at its
 * entry point and hands both nodes to sub-layers of NewBattleLayer, so the data and the layer have
 * to be ready first.
 */
#include "newBattle/BattleUnit.h"

#include "base/DesignCanvas.h"
#include "data/CBattle.h"
#include "data/GameData.h"
#include "newBattle/BattleSKPlayerSprite.h"
#include "newBattle/NewBattleData.h"
#include "newBattle/NewBattleLayer.h"
#include "newBattle/NewBattleUnitStateBar.h"

namespace {

constexpr float kScreenWidth = hollin::kDesignWidth;
constexpr float kMargin = 88.f;  // left margin of the 960-wide play area
const engine::Vec2 kLeftPoint(kMargin + 95.f, 280.f);
const engine::Vec2 kRightPoint(kScreenWidth - (kMargin + 95.f), 280.f);
constexpr int kBarZ = 0x7ffffffc;

float rowY(int location) {
    switch (location) {
        case 0:
        case -2: return 365.f;
        case 2:
        case -3: return 180.f;
        default: return 280.f;
    }
}

// The row-mate of the other side: -2 with 0, -1 with 1, -3 with 2.
int rowMate(int location) {
    switch (location) {
        case -2: return 0;
        case -1: return 1;
        case -3: return 2;
        case 0: return -2;
        case 1: return -1;
        case 2: return -3;
        default: return BattleUnitLocation_OutsideBattle;
    }
}

bool known(int location) { return location >= -3 && location <= 2; }

// Some kinds are derived from others by recursion, which ends at BP_STAND. For example, BP_FRONT
// of -2 takes the stand point of its row-mate 0, (88 + 685, 365), and steps back 100 to (673,
// 365).
engine::Vec2 place(int location, int kind) {
    const bool enemy = location >= 0;
    switch (kind) {
        case BP_ENTRY: return {enemy ? kScreenWidth + 100.f : -100.f, rowY(location)};
        case BP_STAND:
            if (location == 1) return kRightPoint;
            if (location == 0 || location == 2) return {kMargin + 685.f, rowY(location)};
            if (location == -1) return {kMargin + 348.f, rowY(location)};
            return {kMargin + 167.f, rowY(location)};
        case BP_FRONT:
            if (enemy) return kLeftPoint + engine::Vec2(100.f, 0.f);
            return place(rowMate(location), BP_STAND) - engine::Vec2(100.f, 0.f);
        case BP_CENTRE: return enemy ? kLeftPoint + engine::Vec2(200.f, 0.f) : kRightPoint - engine::Vec2(200.f, 0.f);
        case BP_MIDDLE: return place(enemy ? 1 : -1, BP_SHOW);
        case BP_SHOW:
            if (!enemy) return place(location, BP_STAND);
            {
                // The right side shows at the mirror image of its row-mate's stand point: location
                // 0 uses -2, which stands at x 255, and so appears 255 from the right edge.
                const engine::Vec2 mate = place(rowMate(location), BP_STAND);
                return {kScreenWidth - mate.x, mate.y};
            }
        default: return {};
    }
}

}  // namespace

engine::Vec2 battlePosition(int location, int kind, const engine::Vec2& offset) {
    // The check comes first because place() would treat an unknown location such as 9999 as a
    // right-side unit.
    if (!known(location) || kind < BP_ENTRY || kind > BP_SHOW) return offset;
    return offset + place(location, kind);
}

int battleLocationZ(int location) {
    switch (location) {
        case -3: return 3;
        case -2: return 1;
        case -1: return 2;
        case 0: return 1;
        case 1: return 2;
        case 2: return 3;
        default: return 0;
    }
}

BattleUnit::BattleUnit(int location) : location_(location) {
    // Returns before the battle data or the layer is touched, leaving both pointers null.
    if (location == BattleUnitLocation_OutsideBattle) return;
    const BattleUnitStateInfo& state = NewBattleData::getInstance()->getState(location);
    NewBattleLayer* layer = NewBattleLayer::getInstance();
    character_ = BattleSKPlayerSprite::create(state.unitId, BattleUnitLocation(state.location));
    if (character_) {
        character_->setPosition(battlePosition(state.location, BP_ENTRY));
        layer->getLayerByIndex(3)->addChild(character_,
                                            state.side == BattleUnitFlag_Player ? 0 : battleLocationZ(state.location));
    }
    // Stays 0 for player units and for an enemy id that the table does not hold.
    int troopType = 0;
    if (state.side != BattleUnitFlag_Player) {
        if (const CEnemy* enemy = GameData::EnemyData()->getElementByID(state.unitId))
            troopType = enemy->getTroopType();
    }
    // The bar is created even when the figure could not be, so character_ may be null here.
    stateBar_ = NewBattleUnitStateBar::create(state, character_, troopType);
    if (stateBar_) layer->getLayerByIndex(4)->addChild(stateBar_, kBarZ);
}

void BattleUnit::remove() {
    if (character_) character_->removeFromParent();
    if (stateBar_) stateBar_->removeFromParent();
}
