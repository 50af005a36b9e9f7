// The screen shake of the battle field. For now the shake table holds no
// rows: a shake of any id is over at once, and there is never a shake to
// cancel. The table and the shake join this class later with the same
// signatures.
#pragma once

class BattleShakeScreen {
public:
    static void shake(int shakeId);
    // Stops the shake in progress and puts the sub-layers back.
    static void cancel();
};
