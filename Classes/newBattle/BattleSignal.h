// The signals that drive the battle layer's round state machine, and its
// states. The model posts BS_REPLY with the reply code (BS_NEW_BATTLE,
// BS_ATTACK, BS_EXIT, BS_SCORE or BS_END) after it has parsed a reply.
#pragma once

enum BattleSignal : int {
    BS_HAND_SHOWN = 1,
    BS_BEFORE_PLAYER = 2,
    BS_BEFORE_ENEMY = 3,
    BS_AFTER_ALL = 4,
    BS_ATTACKER_BEFORE = 5,
    BS_ATTACKER_AFTER = 6,
    BS_ATTACKER_START = 7,
    BS_ATTACKER_PLACE = 8,
    BS_PLAYER_DONE = 9,
    BS_ENEMY_DONE = 10,
    BS_ATTACK_MOVED = 11,
    BS_FLY_DONE = 12,
    BS_INJURED = 13,
    BS_EFFECT_DONE = 14,
    BS_UNIT_DEAD = 15,
    BS_ATTACKER_GONE = 16,
    BS_NEW_BATTLE = 17,
    BS_ATTACK = 18,
    BS_EXIT = 19,
    BS_REPLY = 20,
    BS_IN_POSITION = 21,
    BS_TARGET = 22,
    BS_SCORE = 23,
    BS_END = 24,
    BS_ATTACK_DONE = 99,
};

enum BattleLayerState : int {
    LS_IDLE = 0,
    LS_UNITS_ENTER = 1,
    LS_CHOOSE = 2,
    LS_WAIT_SERVER = 3,
    LS_PLAYBACK = 4,
    LS_HALTED = 5,
    LS_PVP_ENTER = 6,
    LS_PVP_ROUND = 7,
    LS_PVP_START_TURN = 8,
    LS_PVP_ATTACK = 9,
    LS_PVP_END_TURN = 10,
    LS_PVP_ROUND_END = 11,
    LS_PVP_RESULT = 12,
};
