#include "newBattle/BattleShakeScreen.h"

void BattleShakeScreen::shake(int /*shakeId*/) {}

void BattleShakeScreen::cancel() {}
