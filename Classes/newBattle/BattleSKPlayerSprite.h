// The skeleton-animated figure of a battle unit. NewSKPlayerSprite is a
// character skeleton with named states (idle, move, hurt, dead, vanish and
// the attack animations); BattleSKPlayerSprite adds what belongs to the
// battle: walking to a place, the actions of an attack, hurt, death and
// vanish, the attack being played, buffs and the enemy's level mark, and
// the reports to the battle layer. Every report is posted on the battle
// layer's clock 0.011 s later as handleSignal(signal, [key, figure]), so it
// never runs inside the skeleton's own callback.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "base/Seam.h"
#include "engine/base/Ref.h"
#include "newBattle/BattleRecords.h"
#include "newBattle/BattleSignal.h"
#include "newBattle/BattleSkillMap.h"
#include "newBattle/NewBattleBuff.h"
#include "shell/NewSKBaseSprite.h"

class CPokerManager;
class NewSKEffectSprite;

// The states a figure plays on track 1; an attack state n above 10000 plays
// "gongji_" followed by n - 10000.
enum NSKPlayerState : int {
    NSK_S_None = 0,
    NSK_S_Idle = 1,
    NSK_S_Move = 2,
    NSK_S_Hurt = 3,
    NSK_S_Dead = 4,
    NSK_S_Vanish = 5,
};

enum BattleActionType : int {
    BAT_ATTACK = 1,
    BAT_INJURE = 2,
    BAT_EFFECT = 3,
    BAT_DEAD = 4,
    BAT_VANISH = 5,
};

class NewSKPlayerSprite : public NewSKBaseSprite {
public:
    // Seconds to walk 960 pixels unless the animation row says otherwise.
    static constexpr float kDefaultMoveSpeed = 2.2f;

    const char* getDescriptionClass() const override { return "NewSKPlayerSprite"; }
    std::string getDescriptionDetail() const override;

    // Plays the state's animation on track 1; false when the skeleton lacks
    // it (the previous pose stays). A looping state already playing is not
    // restarted.
    bool setState(int state, bool forceLoop);
    static std::string getAnimationNameByState(int state);
    virtual int getCurrentState() const { return currentState_; }

    // The figure's position plus the bone's world position (x mirrored when
    // the figure faces left); the figure's position without the bone.
    engine::Vec2 getBonePoint(const std::string& boneName) const;
    engine::Vec2 getActionPoint() const { return getBonePoint("action"); }
    engine::Vec2 getInjuredPoint() const { return getBonePoint("shouji"); }

    float getMoveSpeed() const { return moveSpeed_; }
    const engine::Vec2& getPositionFix() const { return positionFix_; }
    const engine::Vec2& getScaleFix() const { return scaleFix_; }

    bool init() override;

protected:
    explicit NewSKPlayerSprite(int id) : NewSKBaseSprite(id) {}

    float moveSpeed_ = kDefaultMoveSpeed;
    engine::Vec2 positionFix_;
    engine::Vec2 scaleFix_{1.f, 1.f};
    int currentState_ = NSK_S_None;
};

class BattleSKPlayerSprite : public NewSKPlayerSprite {
public:
    // The attack states that doRandomAction picks from.
    static constexpr int kFirstAttackState = 10001;
    static constexpr int kLastAttackState = 10006;
    // How often the figure checks that a finished hurt or attack fell back to idle.
    static constexpr float kStateCheckInterval = 0.2f;
    // The child tag of the enemy's level mark.
    static constexpr int kLevelMarkTag = 334565;

    // Fills the skeleton and atlas files of a unit id; false when the unit
    // has none. A seam (base/Seam.h) whose default names the files from the
    // unit's animation row (skeletonFilesOfRow).
    static hollin::Seam<bool(int unitID, std::string& dataPath, std::string& atlasPath)>& skeletonFiles();
    // The default resolver: the files named by the unit's animation row.
    static bool skeletonFilesOfRow(int unitID, std::string& dataPath, std::string& atlasPath);
    // The animation id of a unit: enemies above 1000000, generals 110001 to
    // 120000, troops from 120001; 0 for anything else or a missing row.
    static int animationIdOfUnit(int unitID);

    // Auto-released; null when the unit has no animation row or skeleton.
    static BattleSKPlayerSprite* create(int unitID, BattleUnitLocation location);

    const char* getDescriptionClass() const override { return "BattleSKPlayerSprite"; }
    bool generateAnimationDataAndAtlasPath() override;
    void onEnter() override;
    void onExit() override;

    // The animation a state plays ("" for a state without one).
    static std::string animationNameForState(int state) { return getAnimationNameByState(state); }

    // Plays once a random attack animation that the skeleton has; false,
    // with nothing played, when it has none of them.
    bool doRandomAction();

    // Walks to `point` (relative: from where the figure stands) playing
    // `moveState` (0: the ordinary move), then stands idle and reports 21.
    void moveToPosition(unsigned key, const engine::Vec2& point, int moveState, bool relative);
    void action(unsigned key, int type, int aiD, int value, bool report);
    // Plays the attack of the record; it reports 11 when the attack
    // animation ends and 99 when the whole attack is over.
    void startAttack(unsigned key, const BattleUnitAttackInfo& info);
    // The first call after startAttack reports 99; later ones do nothing.
    void finishAttack(unsigned key);
    // Posts the report on the battle layer's clock.
    void signal(unsigned key, BattleSignal signal);
    // Marks one expected event of the attack as seen; the attack is over
    // when nothing is pending.
    void calculateAttackCount(unsigned key, NSKEvent event, int sequence);

    // The enemy's level mark (effect n + 10001).
    void addEnemyFuse(int level);
    void delEnemyFuse();

    // ---- Skill events ----
    // One skeleton event of the attack being played: from the attacker's own
    // attack animation started for "attack" item parentIndex (parentEvent 5),
    // or from the flying effect launched by "fly" item parentIndex towards
    // `target` (parentEvent 6); target 9999 when it has no default target.
    void event(unsigned key, int event, int parentEvent, int parentIndex, int occurrence, int target);

    // ---- Effects ----
    // An effect of the skill (a copy of this figure for character effects),
    // turned, scaled and shifted in hue as its row says; none when it cannot
    // be made.
    NewSKBaseSprite* getEffectSprite(int effectId);
    // Shows the effect from this figure to the target on the battle field,
    // placed and ended as its row says; none when it cannot be shown.
    NewSKBaseSprite* effect(BattleSKPlayerSprite* target, int effectId, bool useLayerZero);

    // ---- Buffs ----
    // Adds the buff (a non-zero miss type only shows that the buff missed).
    void addBuff(int buffId, int missType);
    // Ends the buff with its end effect (the dispel tip when dispelled).
    void delBuff(int buffId, bool dispelled);
    void delAllBuff();
    // Removes every buff at once, without end effects (the figure died).
    void clearStateStack();
    // Every buff reacts to the stage; false when a buff killed the unit.
    bool reactBuffStage(int stage);
    // Shows the hit tip of the buff with the round's text.
    void reactBuffTip(int buffId, const std::string& text);
    void showBuff();
    void hideBuff();
    const std::map<int, engine::RefPtr<NewBattleBuff>>& getBuffs() const { return buffs_; }
    const BattlePendingEvents& getPendingEvents() const { return pendingEvents_; }

    virtual bool getIsDead() const { return isDead_; }
    virtual void setIsDead(bool dead) { isDead_ = dead; }
    virtual int getUnitId() const { return unitId_; }
    virtual BattleUnitLocation getLocation() const { return location_; }
    const BattleUnitAttackInfo& getAttackInfo() const { return attack_; }
    bool isAttackFinished() const { return attackFinished_; }

    bool init() override;

protected:
    friend struct engine::MakeAccess;
    BattleSKPlayerSprite(int unitID, BattleUnitLocation location);
    void update(float dt) override;
    void vanish(unsigned key, bool report);
    // Effect attachment on "jiatexiao": at the bone of the effect's name, or
    // at its numbered bones, or at the figure's origin.
    void attachEffects(const std::string& name);
    void attachAt(NewSKEffectSprite* effect, const std::string& bone);
    // The steps of one skill event.
    void launchFly(unsigned key, const BattleEventItem& item, int target, bool drain);
    void resolveHit(unsigned key, int target, const BattleEventItem& item);
    void showDamageNumber(unsigned key, int target, const BattleEventItem& item);
    // Ends the attack when nothing of it moved for a while: a skeleton event
    // that never fires must not hold the round.
    void watchAttack(unsigned key);
    void watchAttack(unsigned key, unsigned serial, unsigned seen, int idleLooks);
    // A flying effect that cannot fly: it and every trigger it would carry count as done.
    void dropFlight(unsigned key, const BattleEventItem& flight);
    // The hand whose type the buff bans (the player's buff of the ban kind in a PVE battle), or none.
    CPokerManager* typeBanHand(int buffId) const;
    // The hand type the ban kind's value names.
    static int bannedType(int buffId);
    // The card state an arena replay's buff gives its side's cards (60 or 40), else 0.
    static int arenaCardState(int buffId);
    // The battle field's figure at a location (none when no unit stands there).
    static BattleSKPlayerSprite* figureAt(int location);

    int unitId_;
    BattleUnitLocation location_;
    std::vector<unsigned> attackCallbacks_;
    BattleUnitAttackInfo attack_;
    BattlePendingEvents pendingEvents_;
    unsigned attackSerial_ = 0;  // grows with every attack, so that stale steps of an old one do nothing
    unsigned progress_ = 0;      // grows with every event of the attack that was seen
    bool attackFinished_ = false;
    float checkTimer_ = 0.f;
    bool checkEnabled_ = false;
    bool isDead_ = false;
    engine::Node* attachedEffects_ = nullptr;
    std::map<int, engine::RefPtr<NewBattleBuff>> buffs_;
};
