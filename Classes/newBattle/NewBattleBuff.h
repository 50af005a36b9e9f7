// The buffs shown on battle figures ("BuffMap.xml"): a buff runs a start
// effect once, a looping effect while it lasts and an end effect once; it
// reacts when it is added, at its unit's turn and when its unit is hit, with
// effects, tips above the unit and the HP changes the round's buff records
// carry (heal and poison). What a buff id means for the rules (its kind code
// and value) comes from the buff table (BufferConfig).
#pragma once

#include <functional>
#include <map>
#include <string>

#include "base/Singleton.h"
#include "engine/base/Types.h"
#include "engine/nodes/Node.h"

enum BuffState : int { BuffState_NotStarted = 0, BuffState_Started = 1, BuffState_Looping = 2, BuffState_Ending = 3 };

enum BuffReactStage : int { BRS_Added = 1, BRS_Turn = 2, BRS_Hit = 3 };

enum BuffTipType : int { BTT_None = 0, BTT_Image = 1, BTT_Up = 2, BTT_Down = 3 };

// 0 no number label; 1 red (and the number is a burn to add to the next
// damage number); 2 cyan; 3 blue; any other non-zero white.
using BuffTipLabelType = int;

enum BuffMissType : int { BMT_None = 0, BMT_Resisted = 1, BMT_Immune = 2 };

struct BuffTips {
    std::string image;  // frame name without ".png"
    int type = BTT_None;
    engine::Vec2 offset;
};

struct NewBattleBuffInfo {
    int id = 0;
    std::map<int, int> stateEffect;    // BuffState -> effect id
    std::map<int, int> reactEffect;    // BuffReactStage -> effect id
    std::map<int, BuffTips> reactTip;  // BuffReactStage -> tip
    BuffTipLabelType tipLabel = 0;
};

class NewBattleBuffMap {
public:
    static NewBattleBuffMap* getInstance();
    static void destroyInstance();
    // The row, or none.
    const NewBattleBuffInfo* getInfo(int id) const;

private:
    friend class hollin::Singleton<NewBattleBuffMap>;
    NewBattleBuffMap();

    std::map<int, NewBattleBuffInfo> buffs_;
};

class NewBattleBuff : public engine::Node {
public:
    static constexpr int kStateEffectTag = 1;
    static constexpr int kReactEffectTag = 2;
    static constexpr int kTipZ = 0x7ffffffe;
    // The state bar's marker of a unit that a poison killed.
    static constexpr int kPoisonDeath = -314159;

    // Kind codes of the buff table with a behaviour of their own.
    static bool isHeal(int kind) { return kind == 10005 || kind == 40005; }
    static bool isPoison(int kind) { return kind == 10010 || kind == 30003 || kind == 30004 || kind == 40010; }
    static constexpr int kSkipOnly = 10008;
    static constexpr int kTypeBan = 30008;

    // Auto-released; none when "BuffMap.xml" has no row for the id.
    static NewBattleBuff* create(int buffId, int location);

    const char* getDescriptionClass() const override { return "NewBattleBuff"; }
    std::string getDescriptionDetail() const override;

    void changeState(int state, bool dispelled);
    // False when the buff killed its unit.
    bool react(int stage);
    void showTip(const BuffTips& tips, std::function<void()> completion, const std::string& text,
                 BuffTipLabelType labelType);
    void miss(int missType);
    void addEffect(engine::Node* node, int tag);

    int getState() const { return state_; }
    int getBuffId() const { return buffId_; }
    const NewBattleBuffInfo* getInfo() const { return info_; }
    // The buff table's kind code of the id (0 when the table lacks it).
    static int kindOf(int buffId);

private:
    friend struct engine::MakeAccess;
    NewBattleBuff(int buffId, int location, const NewBattleBuffInfo* info)
        : buffId_(buffId), location_(location), info_(info) {}
    int state_ = BuffState_NotStarted;
    int buffId_;
    int location_;
    const NewBattleBuffInfo* info_;  // borrowed from the map
};
