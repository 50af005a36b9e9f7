// The skill timelines of the battle ("skill_anim.xml"): for one skill
// animation id, which attack animation the attacker plays, how it walks to
// its place and where that place is, and which effects, hits, damage numbers
// and screen shakes are triggered by which named events of which animation,
// with which delay. The attacking figure works out from a timeline which
// events it must still see (getSkillSimulator) and reports the end of the
// attack once all of them have been seen.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "base/Singleton.h"

class BattleSKPlayerSprite;

// One trigger of a timeline.
struct BattleEventItem {
    int sequence = 0;     // the item's number within its attribute, from 1
    int param = -1;       // attack state, effect id or shake id
    float delay = 0.f;    // seconds between the event and the action
    int event = 0;        // NSKEvent 5 attack, 6 fly, 7 hit, 8 number, 9 shake
    int parentIndex = 0;  // the item whose animation carries the triggering event

    bool isEmpty() const { return sequence == 0; }
};

// Triggers by (event, parent index) and occurrence of the event in that
// parent's animation.
class BattleEventStack {
public:
    static int calculateKey(int event, int parentIndex) { return event * 65536 + parentIndex; }
    // False when that occurrence is taken already (the item is not stored).
    bool _pushItem(int event, int parentIndex, int occurrence, const BattleEventItem& item);
    // The item stored under exactly that occurrence, else the empty item.
    BattleEventItem getItem(int event, int parentIndex, int occurrence) const;
    // Every trigger of (event, parent index), by occurrence.
    std::vector<BattleEventItem> itemsOf(int event, int parentIndex) const;
    // Drops every trigger of the event (a later row replaces them).
    void removeEvent(int event);
    bool empty() const { return items_.empty(); }

private:
    std::map<int, std::map<int, BattleEventItem>> items_;
};

// Per event kind, the item sequences an attack still waits for (false) or has seen (true).
using BattlePendingEvents = std::map<int, std::map<int, bool>>;

struct BattleSkillInfo {
    int attackAction = 0;           // an attack state above 10000; 0: the skill has no attack
    int moveAction = 0;             // the state played while walking; 0: the ordinary move
    int position = 2;               // the kind of place the attacker walks to
    BattleEventStack actionEvents;  // triggers in the attacker's attack animations
    BattleEventStack flyEvents;     // triggers in flying effects' animations
    unsigned multiEffectMask = 0;   // bit n: the n-th flying effect goes to every target
    bool isHideSprite = false;
    std::string skillName;

    bool isMultiEffect(int sequence) const {
        return sequence >= 1 && sequence < 32 && (multiEffectMask >> sequence & 1u) != 0;
    }
    // The events a new attack of this skill by `figure` waits for.
    BattlePendingEvents getSkillSimulator(BattleSKPlayerSprite* figure) const;
    // True when the table expects (event, sequence) and every other entry of that event is done.
    static bool isLastEvent(int event, int sequence, const BattlePendingEvents& table);
};

class BattleSkillMap {
public:
    static BattleSkillMap* getInstance();
    static void destroyInstance();

    // The row, or the empty skill (no attack) for an unknown id.
    const BattleSkillInfo& getSkill(int id) const;
    size_t size() const { return skills_.size(); }

private:
    friend class hollin::Singleton<BattleSkillMap>;
    BattleSkillMap();

    std::map<int, BattleSkillInfo> skills_;
    BattleSkillInfo empty_;
};
