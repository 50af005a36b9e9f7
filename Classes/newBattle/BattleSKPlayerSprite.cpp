/*
 * Drives one fighter's skeleton figure on the battle layer: it finds the figure's skeleton by unit
 * id, plays its animation states, walks it about, and plays attacks, hurts, deaths and vanishings.
 * An attack enters at startAttack, which loads a checklist of expected events and starts the
 * animation through action; as the skeleton's events come in, calculateAttackCount ticks the list
 * off, and finishAttack reports once nothing is open. Reports go back to the battle layer through
 * signal, a moment later on its clock, with the caller's key to match them.
 */
#include "newBattle/BattleSKPlayerSprite.h"

#include <cmath>
#include <vector>

#include "data/CBattle.h"
#include "data/CPeople.h"
#include "data/CSkillData.h"
#include "data/GameData.h"
#include "engine/base/Log.h"
#include "engine/base/Platform.h"
#include "engine/base/Values.h"
#include "engine/display/Sprite.h"
#include "newBattle/BattleSkillMap.h"
#include "newBattle/NewBattleLayer.h"
#include "newBattle/NewSKEffectSprite.h"
#include "shell/WindowManager.h"
#include "widgets/CommonUtils.h"

namespace {

// Shorter than a frame at 60 frames a second (about 0.0167), yet enough to take the work out of
// the callback that asked for it.
constexpr float kNextFrame = 0.011f;
// One below the largest int, so the smoke of a vanishing figure is drawn over the figure's other
// children.
constexpr int kEffectZ = 0x7ffffffe;

// The event's text without blanks, line feeds, carriage returns and tabs at its ends.
std::string trimmed(const std::string& text) {
    const char* blanks = " \n\r\t";
    const size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// These two states repeat until another replaces them. setState also uses this to leave an already
// running idle or walk alone instead of restarting it.
bool loops(int state) { return state == NSK_S_Idle || state == NSK_S_Move; }

// Runs on the battle layer's clock.
void later(float delay, std::function<void()> fn) {
    NewBattleLayer::getInstance()->delayCallback(delay, std::move(fn));
}

}  // namespace

// ---- NewSKPlayerSprite ----

bool NewSKPlayerSprite::init() {
    if (!NewSKBaseSprite::init()) return false;
    // The result is ignored on purpose of the flow here: a skeleton without an idle animation
    // still gives a usable figure, with currentState_ unchanged.
    setState(NSK_S_Idle, false);
    return true;
}

std::string NewSKPlayerSprite::getDescriptionDetail() const {
    return NewSKBaseSprite::getDescriptionDetail() + " state=" + std::to_string(currentState_);
}

// States above 10000 are attacks, numbered by what exceeds 10000: state 10003 gives "gongji_3". An
// unknown state gives an empty name, which setState turns into a refusal.
std::string NewSKPlayerSprite::getAnimationNameByState(int state) {
    if (state > 10000) return "gongji_" + std::to_string(state - 10000);
    switch (state) {
        case NSK_S_None: return "none";
        case NSK_S_Idle: return "daiji";
        case NSK_S_Move: return "yidong";
        case NSK_S_Hurt: return "shouji_1";
        case NSK_S_Dead: return "siwang";
        case NSK_S_Vanish: return "xiaoshi";
        default: return {};
    }
}

// Returns false, with currentState_ and the running animation untouched, when the state has no
// name or the skeleton lacks the animation. Callers such as action and vanish depend on that
// answer, because an animation that never starts sends no end event to wait for.
bool NewSKPlayerSprite::setState(int state, bool forceLoop) {
    if (state <= 10000 && loops(state) && currentState_ == state) return true;
    const std::string name = getAnimationNameByState(state);
    if (name.empty() || !animation_ || !animation_->findAnimation(name)) return false;
    currentState_ = state;
    // Idle starts from the setup pose, so that bones and slots moved by the previous animation do
    // not stay displaced.
    if (state == NSK_S_Idle) animation_->setToSetupPose();
    // Track 1 carries the figure's states; update and moveToPosition look at the same track to see
    // what is playing.
    animation_->setAnimation(1, name, forceLoop || loops(state));
    return true;
}

// The bone's offset is added to the figure's position, its x negated for a mirrored figure: a bone
// at (30, 80) on a mirrored figure at (400, 200) gives (370, 280). Without the bone, the figure's
// own position stands in.
engine::Vec2 NewSKPlayerSprite::getBonePoint(const std::string& boneName) const {
    engine::Vec2 bone;
    if (!animation_ || !animation_->getBonePosition(boneName, &bone)) return getPosition();
    if (direction_ == SKDirection_Mirrored) bone.x = -bone.x;
    return getPosition() + bone;
}

// ---- BattleSKPlayerSprite ----

bool BattleSKPlayerSprite::skeletonFilesOfRow(int unitID, std::string& dataPath, std::string& atlasPath) {
    const int animationId = animationIdOfUnit(unitID);
    const AnimationFrameData* row =
        animationId ? CCharacterAnimationData::Self()->getElementByID(animationId) : nullptr;
    if (!row) return false;
    dataPath = "Skeleton/" + row->getAvatarName() + ".json";
    atlasPath = "SkeletonAtlas/" + row->getAvatarName() + "/skeleton.atlas";
    return true;
}

// The lookup of the skeleton files can be replaced through this seam; by default it reads the
// animation table. generateAnimationDataAndAtlasPath calls it.
hollin::Seam<bool(int, std::string&, std::string&)>& BattleSKPlayerSprite::skeletonFiles() {
    static hollin::Seam<bool(int, std::string&, std::string&)> seam{"BattleSKPlayerSprite skeletonFiles",
                                                                    skeletonFilesOfRow};
    return seam;
}

// The id ranges are tested from the top down, so the order of the checks matters: 1000000 is still
// a troop and 120000 still a general. An id of 110000 or less, or one without a table row, gives
// 0, meaning no animation.
int BattleSKPlayerSprite::animationIdOfUnit(int unitID) {
    if (unitID > 1000000) {
        const CEnemy* enemy = GameData::EnemyData()->getElementByID(unitID);
        return enemy ? enemy->getAnimateID() : 0;
    }
    if (unitID > 120000) {
        const CTroop* troop = GameData::TroopData()->getElementByID(unitID);
        return troop ? troop->getAnimateName() : 0;
    }
    if (unitID > 110000) {
        const CGeneral* general = GameData::GeneralData()->getElementByID(unitID);
        return general ? general->getAnimateName() : 0;
    }
    return 0;
}

BattleSKPlayerSprite::BattleSKPlayerSprite(int unitID, BattleUnitLocation location)
    : NewSKPlayerSprite(unitID), unitId_(unitID), location_(location) {}

BattleSKPlayerSprite* BattleSKPlayerSprite::create(int unitID, BattleUnitLocation location) {
    return engine::make<BattleSKPlayerSprite>(engine::constructWith(unitID, location), &BattleSKPlayerSprite::init);
}

// Fails unless both paths are found. The speed and the fixes come from the table row even when the
// seam supplied the files; without a row the fields keep their values.
bool BattleSKPlayerSprite::generateAnimationDataAndAtlasPath() {
    std::string dataPath, atlasPath;
    if (!skeletonFiles()(unitId_, dataPath, atlasPath) || dataPath.empty() || atlasPath.empty()) return false;
    dataPath_ = dataPath;
    atlasPath_ = atlasPath;
    const int animationId = animationIdOfUnit(unitId_);
    if (const AnimationFrameData* row =
            animationId ? CCharacterAnimationData::Self()->getElementByID(animationId) : nullptr) {
        // A speed of zero or less in the table is ignored, since moveToPosition multiplies by this
        // value and would otherwise get no walking time.
        if (row->getMoveSpeed() > 0.f) moveSpeed_ = row->getMoveSpeed();
        positionFix_ = engine::Vec2(static_cast<float>(row->getPositionFix().first),
                                    static_cast<float>(row->getPositionFix().second));
        scaleFix_ = engine::Vec2(row->getScaleFix().first, row->getScaleFix().second);
    }
    return true;
}

bool BattleSKPlayerSprite::init() {
    if (!NewSKPlayerSprite::init()) return false;
    checkEnabled_ = true;
    // Negative locations, the player's side, face as drawn; enemy slots are mirrored so that the
    // two sides face each other.
    changeDirection(location_ < 0 ? SKDirection_AsDrawn : SKDirection_Mirrored);
    attachedEffects_ = engine::Node::create();
    addChild(attachedEffects_);
    addChild(CommonUtils::loadSprite("di_ying_1.png"), -100);
    // Effects attached during one animation are cleared when the next one starts, so they do not
    // carry over into it.
    addCallbackX(
        NSK_E_Start, [this](NewSKBaseSprite*) { attachedEffects_->removeAllChildren(); }, true);
    addCallbackX(
        NSK_E_Jiatexiao,
        [this](NewSKBaseSprite*) {
            const std::string name = trimmed(getTempEventParam());
            if (name.empty()) {
                WindowManager::Self()->alert("Bug: Please report me - ID X8301");
                engine::log("@@ ANIMD: Empty EVENT string in skeleton json.");
                return;
            }
            attachEffects(name);
        },
        true);
    return true;
}

void BattleSKPlayerSprite::onEnter() {
    NewSKPlayerSprite::onEnter();
    scheduleUpdate();
}

void BattleSKPlayerSprite::onExit() {
    unscheduleUpdate();
    NewSKPlayerSprite::onExit();
}

// Every kStateCheckInterval, brings a figure back to idle when its hurt or attack animation has
// left track 1 empty. Idle and walk need no rescue, and dead or vanishing figures are left out so
// that they do not stand up again.
void BattleSKPlayerSprite::update(float dt) {
    if (!checkEnabled_) return;
    if (dt <= checkTimer_) {
        checkTimer_ -= dt;
        return;
    }
    checkTimer_ = kStateCheckInterval;
    const int s = currentState_;
    if (s == NSK_S_Idle || s == NSK_S_Move || s == NSK_S_Dead || s == NSK_S_Vanish) return;
    if (animation_ && !animation_->getCurrent(1)) setState(NSK_S_Idle, false);
}

bool BattleSKPlayerSprite::doRandomAction() {
    // Drawing until a state with an animation comes up is the same as drawing
    // uniformly among the states that have one; drawing among those directly
    // ends even when the skeleton has none.
    std::vector<int> playable;
    for (int state = kFirstAttackState; state <= kLastAttackState; ++state)
        if (animation_->findAnimation(animationNameForState(state))) playable.push_back(state);
    // Also keeps the upper bound of the draw below from becoming -1.
    if (playable.empty()) {
        engine::log("@@ BattleSKPlayerSprite: %s has no attack animation", dataPath_.c_str());
        return false;
    }
    const int state = playable[engine::platform::randomInt(0, static_cast<int>(playable.size()) - 1)];
    if (!animation_->setAnimation(1, animationNameForState(state), false)) return false;
    currentState_ = state;
    return true;
}

// Delivers the report later rather than inside the call, so the caller can finish its own changes
// before the battle layer reacts. The reference held by the callback keeps the figure alive until
// then.
void BattleSKPlayerSprite::signal(unsigned key, BattleSignal s) {
    engine::RefPtr<BattleSKPlayerSprite> self(this);
    later(kNextFrame, [self, key, s] {
        NewBattleLayer::getInstance()->handleSignal(s, {engine::Integer::create(static_cast<int>(key)), self.get()});
    });
}

// Walks or leaps to a point, or by an offset when relative is set, then goes idle and reports
// BS_IN_POSITION. A horizontal distance under 1 counts as arrived and reports without moving.
void BattleSKPlayerSprite::moveToPosition(unsigned key, const engine::Vec2& point, int moveState, bool relative) {
    const engine::Vec2 target = relative ? getPosition() + point : point;
    const float dx = target.x - getPositionX();
    if (std::fabs(dx) < 1.f) {
        signal(key, BS_IN_POSITION);
        return;
    }
    const int state = moveState == 0 ? NSK_S_Move : moveState;
    setState(state, false);
    // Turns the figure the way it is about to move; it keeps that facing on arrival.
    if (direction_ == SKDirection_AsDrawn && dx < 0)
        changeDirection(SKDirection_Mirrored);
    else if (direction_ == SKDirection_Mirrored && dx > 0)
        changeDirection(SKDirection_AsDrawn);
    float duration = 0.f;
    if (moveState == 0 || moveState == NSK_S_Move) {
        // moveSpeed_ is the seconds needed for 960 points, so a larger value is slower: 480 points
        // at a moveSpeed_ of 2 take 1 second.
        duration = std::fabs(dx) / 960.f * moveSpeed_;
    } else if (engine::TrackEntry* entry = animation_->getCurrent(1)) {
        // A move with another animation lasts as long as that animation, so both end together.
        duration = entry->getEndTime();
    }
    engine::RefPtr<BattleSKPlayerSprite> self(this);
    runAction(engine::Sequence::create(engine::MoveTo::create(duration, target), engine::CallFunc::create([self, key] {
                                           self->setState(NSK_S_Idle, false);
                                           self->signal(key, BS_IN_POSITION);
                                       })));
}

// The meaning of aiD depends on the type: the state to play for an attack, an effect id for
// injury, effect and death, where values below 2 mean no effect. value is the sequence number an
// attack's events are counted under. With report false nothing is signalled.
void BattleSKPlayerSprite::action(unsigned key, int type, int aiD, int value, bool report) {
    switch (type) {
        case BAT_ATTACK: {
            // Handlers of the previous attack hold its key and sequence; left in place, they would
            // answer this attack's events with the old ones.
            for (unsigned index : attackCallbacks_) removeCallbackByIndex(index);
            attackCallbacks_.clear();
            const bool played = setState(aiD, false);
            if (!report) return;
            if (!played) {
                // Nothing would ever end this attack: report its end now.
                engine::log("@@ ANIMD: %s has no animation %s; the attack ends at once.", dataPath_.c_str(),
                            getAnimationNameByState(aiD).c_str());
                signal(key, BS_ATTACK_MOVED);
                calculateAttackCount(key, NSK_E_Dongzuo, value);
                return;
            }
            for (NSKEvent e : {NSK_E_Feixing, NSK_E_Shoushang, NSK_E_Shanghai, NSK_E_Zhenping}) {
                attackCallbacks_.push_back(addCallbackX(
                    e,
                    [this, key, e, value](NewSKBaseSprite*) {
                        // The trigger count is read when the event fires, so a skill that hits
                        // several times in one animation can tell its hits apart.
                        event(key, e, NSK_E_Dongzuo, value, getEventTriggerCount(e), BattleUnitLocation_OutsideBattle);
                    },
                    true));
            }
            attackCallbacks_.push_back(addCallbackX(
                NSK_E_Dongzuo,
                [this, key, value](NewSKBaseSprite*) {
                    event(key, NSK_E_Dongzuo, NSK_E_Dongzuo, value, 1, BattleUnitLocation_OutsideBattle);
                },
                false));
            attackCallbacks_.push_back(addCallbackX(
                NSK_E_End,
                [this, key, value](NewSKBaseSprite*) {
                    // The end of the animation reports the move as over and then ticks the
                    // NSK_E_Dongzuo entry, which alone need not finish the attack: hits or flights
                    // still open on the checklist hold it back.
                    signal(key, BS_ATTACK_MOVED);
                    engine::RefPtr<BattleSKPlayerSprite> self(this);
                    // Marking the attack done may end it; leave the skeleton's callback first.
                    later(kNextFrame, [self, key, value] { self->calculateAttackCount(key, NSK_E_Dongzuo, value); });
                },
                false));
            return;
        }
        case BAT_INJURE:
            engine::log("@@ SPRIT: BAT_INJURE. AiD: %d, Signal: %s\n", aiD, report ? "Y" : "N");
            setState(NSK_S_Hurt, false);
            // The effect waits for the skeleton's NSK_E_Shouji event, to appear at the moment the
            // animation marks, while the report below does not wait for the animation.
            if (aiD > 1)
                addCallbackX(
                    NSK_E_Shouji, [this, aiD](NewSKBaseSprite*) { effect(this, aiD, false); }, false);
            if (report) signal(key, BS_INJURED);
            return;
        case BAT_EFFECT:
            if (aiD >= 2) effect(this, aiD, false);
            if (report) signal(key, BS_EFFECT_DONE);
            return;
        case BAT_DEAD: {
            engine::log("@@ SPRIT: BAT_DEAD. AiD: %d, Signal: %s\n", aiD, report ? "Y" : "N");
            const bool played = setState(NSK_S_Dead, false);
            if (aiD > 1)
                addCallbackX(
                    NSK_E_Shouji, [this, aiD](NewSKBaseSprite*) { effect(this, aiD, false); }, false);
            if (!report) return;
            auto died = [this, key] {
                // Guards against a second death report; isDead_ is set here, once the death has
                // played or cannot be played.
                if (isDead_) return;
                clearStateStack();
                signal(key, BS_UNIT_DEAD);
                isDead_ = true;
            };
            if (!played) {
                engine::log("@@ DEATH: %s has no death animation; the unit dies at once.", dataPath_.c_str());
                died();
                return;
            }
            addCallbackX(
                NSK_E_End, [died](NewSKBaseSprite*) { died(); }, false);
            return;
        }
        case BAT_VANISH:
            // Nothing playing means no start event to wait for.
            if (currentState_ == NSK_S_Idle || !animation_->getCurrent(1)) {
                vanish(key, report);
            } else {
                // A figure in the middle of an animation vanishes when its next one starts. The
                // extra delay keeps vanish from setting a new animation inside the start event of
                // another.
                engine::RefPtr<BattleSKPlayerSprite> self(this);
                addCallbackX(
                    NSK_E_Start,
                    [self, key, report](NewSKBaseSprite*) {
                        later(kNextFrame, [self, key, report] { self->vanish(key, report); });
                    },
                    false);
            }
            return;
        default: return;
    }
}

// Two things end here separately: the figure's own vanish animation, which leads to the
// BS_ATTACKER_GONE report, and the smoke, which removes the figure from the field. If no smoke
// could be created, the first does both.
void BattleSKPlayerSprite::vanish(unsigned key, bool report) {
    NewSKEffectSprite* smoke = NewSKEffectSprite::create("xiaoshi");
    if (smoke) {
        // When the smoke is over the figure is gone.
        smoke->addCallbackX(
            NSK_E_End,
            [](NewSKBaseSprite* effect) {
                engine::RefPtr<engine::Node> figure(effect->getParent());
                if (!figure) return;
                figure->setVisible(false);
                later(kNextFrame, [figure] { figure->removeFromParent(); });
            },
            false);
        addChild(smoke, kEffectZ);
    }
    // Without the smoke the figure goes with its own animation, so that
    // vanished attackers never stay on the field.
    engine::RefPtr<BattleSKPlayerSprite> self(this);
    const bool leaves = smoke == nullptr;
    auto gone = [self, key, report, leaves] {
        if (leaves) {
            self->setVisible(false);
            later(kNextFrame, [self] { self->removeFromParent(); });
        }
        if (report) self->signal(key, BS_ATTACKER_GONE);
    };
    if (!setState(NSK_S_Vanish, false)) {
        engine::log("@@ ANIMD: %s has no vanish animation; the figure goes at once.", dataPath_.c_str());
        setVisible(false);
        gone();
        return;
    }
    addCallbackX(
        NSK_E_End,
        [this, gone](NewSKBaseSprite*) {
            // Hides the skeleton alone, not the figure, because the smoke is a child of the figure
            // and would disappear with it.
            animation_->setVisible(false);
            gone();
        },
        false);
}

// Begins one attack under the given key. With no attack in the record, or a skill whose
// attackAction is 0, it reports the end straight away, so that whoever waits for BS_ATTACK_DONE is
// not held up.
void BattleSKPlayerSprite::startAttack(unsigned key, const BattleUnitAttackInfo& info) {
    attack_ = info;
    attackFinished_ = false;
    pendingEvents_.clear();
    if (info.attackKind == BattleUnitAttackInfo::kNoAttack) {
        engine::log("无出击角色");
        finishAttack(key);
        return;
    }
    const BattleSkillInfo& skill = BattleSkillMap::getInstance()->getSkill(info.skillAnimationId);
    if (skill.attackAction == 0) {
        engine::log("无出击技能");
        finishAttack(key);
        return;
    }
    // The checklist must be filled before action runs: when the animation is missing, action
    // counts progress at once, and an empty list would read as finished.
    pendingEvents_ = skill.getSkillSimulator(this);
    ++attackSerial_;
    watchAttack(key);
    action(key, BAT_ATTACK, skill.attackAction, 1, true);
}

// The flag lets BS_ATTACK_DONE go out once per attack, whichever path gets here first; startAttack
// resets it.
void BattleSKPlayerSprite::finishAttack(unsigned key) {
    if (attackFinished_) return;
    attackFinished_ = true;
    signal(key, BS_ATTACK_DONE);
}

// Marks one expected event as done and finishes the attack when no entry is open. With
// NSK_E_Dongzuo 1 and NSK_E_Shanghai 1 pending, marking the first leaves the second false and
// returns; marking the second finishes. An event not on the list marks nothing, but the check
// still runs.
void BattleSKPlayerSprite::calculateAttackCount(unsigned key, NSKEvent event, int sequence) {
    if (attackFinished_) return;
    ++progress_;
    auto kind = pendingEvents_.find(event);
    if (kind != pendingEvents_.end()) {
        auto entry = kind->second.find(sequence);
        if (entry != kind->second.end()) entry->second = true;
    }
    for (const auto& [e, entries] : pendingEvents_)
        for (const auto& [s, done] : entries)
            if (!done) return;
    finishAttack(key);
}

// Shows the level mark under the figure, replacing an earlier one so that there is one at a time.
// Level 2 uses effect 10003; if that effect cannot be made, the figure is left without a mark.
void BattleSKPlayerSprite::addEnemyFuse(int level) {
    delEnemyFuse();
    NewSKBaseSprite* mark = getEffectSprite(level + 10001);
    if (!mark) return;
    if (engine::TrackEntry* entry = mark->getAnimation()->getCurrent(1)) entry->setLoop(true);
    mark->setTag(kLevelMarkTag);
    mark->setPositionY(-10.f);
    // Behind the figure's skeleton but above the shadow, which init puts at -100.
    addChild(mark, -1);
}

void BattleSKPlayerSprite::delEnemyFuse() { removeChildByTag(kLevelMarkTag); }
