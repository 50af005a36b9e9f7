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

#include "newBattle/BattleRecords.h"
#include "newBattle/BattleSignal.h"
#include "shell/NewSKBaseSprite.h"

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

    // Fills the skeleton and atlas files of a unit id; false when the unit has none.
    using SkeletonResolver = std::function<bool(int unitID, std::string& dataPath, std::string& atlasPath)>;
    // Replaces the resolver; an empty function restores the default, which
    // names the files from the unit's animation row.
    static void setSkeletonResolver(SkeletonResolver resolver);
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

    // Buffs shown on the figure.
    void addBuff(int buffId, int kind);
    void delBuff(int buffId, int kind);
    void delAllBuff();
    void clearStateStack();
    // Whether the figure may act at that stage of its buffs.
    bool reactBuffStage(int stage);
    void reactBuffTip(int buffId, const std::string& text);
    void showBuff();
    void hideBuff();
    const std::map<int, int>& getBuffs() const { return buffs_; }

    virtual bool getIsDead() const { return isDead_; }
    virtual void setIsDead(bool dead) { isDead_ = dead; }
    virtual int getUnitId() const { return unitId_; }
    virtual BattleUnitLocation getLocation() const { return location_; }
    const BattleUnitAttackInfo& getAttackInfo() const { return attack_; }
    bool isAttackFinished() const { return attackFinished_; }

    bool init() override;

protected:
    BattleSKPlayerSprite(int unitID, BattleUnitLocation location);
    void update(float dt) override;
    void vanish(unsigned key, bool report);

    int unitId_;
    BattleUnitLocation location_;
    std::vector<unsigned> attackCallbacks_;
    BattleUnitAttackInfo attack_;
    std::map<int, std::map<int, bool>> pendingEvents_;
    bool attackFinished_ = false;
    float checkTimer_ = 0.f;
    bool checkEnabled_ = false;
    bool isDead_ = false;
    engine::Node* attachedEffects_ = nullptr;
    std::map<int, int> buffs_;  // buff id -> the kind it was added with
    bool buffsShown_ = true;
};
