// The battle figure's side of the skill timelines, the effects and the
// buffs: the dispatch of the skeleton events of an attack (flying effects,
// hits, damage numbers, shakes), the placement of effects between the
// attacker and its target, the effects spawned at the figure's bones and
// the buff nodes the figure carries.
#include <algorithm>
#include <cmath>
#include <vector>

#include "base/DesignCanvas.h"
#include "base/Numbers.h"
#include "data/CBattle.h"
#include "data/CPeople.h"
#include "data/CSkillData.h"
#include "data/TableLoader.h"
#include "data/GameData.h"
#include "engine/actions/Action.h"
#include "engine/base/Log.h"
#include "engine/base/Platform.h"
#include "newBattle/BattleClock.h"
#include "newBattle/BattlePVPLayer.h"
#include "newBattle/BattleSKPlayerSprite.h"
#include "newBattle/BattleShakeScreen.h"
#include "newBattle/CPokerManager.h"
#include "newBattle/NewBattleBuff.h"
#include "newBattle/NewBattleData.h"
#include "newBattle/NewBattleUnitStateBar.h"
#include "newBattle/NewSKEffectSprite.h"

namespace {

// Serves both as the least delay of a step that follows a skeleton event and as the delay before a
// finished effect is removed.
constexpr float kNextFrame = 0.011f;
// An attack is looked at every second; one in which nothing was seen for
// four looks in a row ends: its events never came.
constexpr float kAttackWatch = 1.f;
constexpr int kAttackStallLooks = 4;
// Mirrored absolute points are measured back from this x; see the point mapping in effect().
constexpr float kHalfScreenWidth = hollin::kDesignWidth / 2;
// This and the next id are handed to the struck figure's BAT_EFFECT action when a hit value is
// negative: this one if the damage record is marked as drain, the other if not.
constexpr int kDrainEffect = 10001;
constexpr int kHealEffect = 10000;
// A bone name with more numbered variants than this is not searched further.
constexpr int kMaxNumberedBones = 64;

// Steps that start from a skeleton event run on the battle clock, at the
// earliest the next frame, so that they never change an animation inside its
// own callback.
void afterEvent(float delay, std::function<void()> fn) { battleLater(std::max(delay, kNextFrame), std::move(fn)); }

// Reads "x,y"; "12,5" gives (12, 5). A list that does not come out at exactly two integers gives
// (0, 0), so a relative effect then sits right on its base point.
engine::Vec2 pointField(const std::string& field) {
    const std::vector<int> n = hollin::readInts(field, ",", hollin::kStrictPieces);
    if (n.size() != 2) return {};
    return engine::Vec2(static_cast<float>(n[0]), static_cast<float>(n[1]));
}

// Text that is not accepted as a number counts as 0, which the callers treat as no delay or no
// travel time.
float numberField(const std::string& field) {
    double v = 0;
    return hollin::wholeDecimal(field, v) ? static_cast<float>(v) : 0.f;
}

// The leading number of a field ("12,5" gives 12).
float leadingNumber(const std::string& field) {
    const std::vector<std::string> parts = tables::splitNonEmpty(field, ",");
    return parts.empty() ? 0.f : numberField(parts.front());
}

// A range of zero or less adds nothing and draws no random number.
int randomUpTo(int n) { return n > 0 ? engine::platform::randomInt(0, n) : 0; }

// Callers must check the result for null before using it, and the battle layer must exist.
NewBattleUnitStateBar* barAt(int location) {
    return NewBattleLayer::getInstance()->getBattleUnit(location).getStateBar();
}

}  // namespace

BattleSKPlayerSprite* BattleSKPlayerSprite::figureAt(int location) {
    return NewBattleLayer::getInstance()->getBattleUnit(location).getCharacter();
}

// ---- Skill events ----

void BattleSKPlayerSprite::event(unsigned key, int e, int parentEvent, int parentIndex, int occurrence, int target) {
    // Late skeleton events of an attack that is already over stop here, so they cannot start new
    // steps.
    if (attackFinished_) return;
    const BattleSkillInfo& skill = BattleSkillMap::getInstance()->getSkill(attack_.skillAnimationId);
    bool fromMulti = false;
    const BattleEventStack* stack = nullptr;
    // The stack tells which timeline the event is looked up in. fromMulti means that the event
    // comes from a flight launched once per target, so it concerns just the target that this
    // flight carries. With three targets, a multi flight launches three effects that hit one
    // target each, while a plain flight launches one effect whose hit reaches all three.
    if (parentEvent == NSK_E_Dongzuo) {
        stack = &skill.actionEvents;
    } else if (parentEvent == NSK_E_Feixing) {
        stack = &skill.flyEvents;
        fromMulti = skill.isMultiEffect(parentIndex);
    } else {
        return;
    }
    const BattleEventItem item = stack->getItem(e, parentIndex, occurrence);
    // An event without a timeline item is ignored before progress_ grows, so it cannot keep a
    // stalled attack alive in watchAttack.
    if (item.isEmpty()) return;
    ++progress_;
    // The delayed steps below hold this reference, so the figure outlives them even if it leaves
    // the battle field first.
    engine::RefPtr<BattleSKPlayerSprite> self(this);
    // Each delayed step compares this serial with the figure's current one when it runs. A step
    // queued by attack 3 does nothing once attack 4 has begun, and nothing either once its own
    // attack has finished.
    const unsigned serial = attackSerial_;
    auto current = [self, serial] { return self->attackSerial_ == serial && !self->attackFinished_; };
    std::vector<int> targets;
    for (const auto& entry : attack_.targets) targets.push_back(entry.first);
    // Narrows the list to the one target the flight carries. Without such a target the attack is
    // ended and false returned, and the caller must then leave without queuing steps.
    auto onlyDefault = [&](const char* missing) {
        if (target == BattleUnitLocation_OutsideBattle) {
            engine::log("%s", missing);
            finishAttack(key);
            return false;
        }
        targets.assign(1, target);
        return true;
    };
    switch (e) {
        case NSK_E_Dongzuo:
            // A flight launched per target may not start an attack action; the attack is ended at
            // once rather than left waiting.
            if (fromMulti) {
                engine::log("不能触发攻击");
                finishAttack(key);
                return;
            }
            // The item's sequence travels with the action, because events of the animation it
            // starts come back with that number as their parentIndex.
            afterEvent(item.delay, [self, current, key, item] {
                if (current()) self->action(key, BAT_ATTACK, item.param, item.sequence, true);
            });
            return;
        case NSK_E_Feixing: {
            bool drain = false;
            // A multi item launches one effect per target. When it is itself triggered by a multi
            // flight it stays with that flight's target; otherwise all targets of the attack are
            // used, and one drain record among them is enough to set the flag. launchFly then
            // decides for each target whether the flag matters.
            if (skill.isMultiEffect(item.sequence)) {
                if (fromMulti) {
                    if (!onlyDefault("全体化技能无默认目标")) return;
                } else {
                    for (const auto& [location, damage] : attack_.targets) drain = drain || damage.drain;
                    if (drain) engine::log("@@ SPRIT: 'Skip Add HP' Effect A.\n");
                }
            } else {
                // A single effect for the whole target list cannot be launched by a flight that
                // belongs to one target, so the attack ends here.
                if (fromMulti) {
                    engine::log("无法在打全体的单个技能特效后附加打全体特效");
                    finishAttack(key);
                    return;
                }
                // Picks where the one effect flies. The player is chosen if it has a record that
                // is not a drain, otherwise the Enemy1 place stands for the enemy side. With a
                // damage record for an enemy and a drain record for the player, the effect flies
                // to Enemy1 and drain is true.
                int single = BattleUnitLocation_Enemy1;
                for (const auto& [location, damage] : attack_.targets) {
                    if (location == BattleUnitLocation_Player && !damage.drain) {
                        single = BattleUnitLocation_Player;
                        break;
                    }
                    if (damage.drain) {
                        drain = true;
                        engine::log("@@ SPRIT: 'Skip Add HP' Effect B.\n");
                    }
                }
                targets.assign(1, single);
            }
            engine::log("@@ DEBUG : NSK_E_Fly -> Seeking targets... (%d ==> %d)", location_,
                        static_cast<int>(targets.size()));
            // Each target gets its own queued launch, all with the same item and so the same
            // sequence.
            for (int t : targets)
                afterEvent(item.delay, [self, current, key, item, t, drain] {
                    if (current()) self->launchFly(key, item, t, drain);
                });
            return;
        }
        case NSK_E_Shoushang:
            if (fromMulti && !onlyDefault("受击效果无默认目标")) return;
            engine::log("@@ DEBUG : NSK_E_Hit -> Seeking targets... (%d)", static_cast<int>(targets.size()));
            // With no targets no resolveHit will run to count this event, so it is counted here;
            // otherwise the attack would keep waiting for it until watchAttack gives up.
            if (targets.empty()) calculateAttackCount(key, NSK_E_Shoushang, item.sequence);
            for (int t : targets)
                afterEvent(item.delay, [self, current, key, item, t] {
                    if (current()) self->resolveHit(key, t, item);
                });
            return;
        case NSK_E_Shanghai:
            engine::log("@@ DEBUG: NSK_E_Number invoked.");
            if (fromMulti && !onlyDefault("伤害数字无默认目标")) return;
            // Counted here for the same reason as an untargeted hit: showDamageNumber will not run
            // to do it.
            if (targets.empty()) calculateAttackCount(key, NSK_E_Shanghai, item.sequence);
            for (int t : targets)
                afterEvent(item.delay, [self, current, key, item, t] {
                    if (current()) self->showDamageNumber(key, t, item);
                });
            return;
        // The shake concerns the screen and not a target, so it runs and is counted once however
        // many targets the attack has.
        case NSK_E_Zhenping:
            afterEvent(item.delay, [self, current, key, item] {
                if (!current()) return;
                BattleShakeScreen::shake(item.param);
                self->calculateAttackCount(key, NSK_E_Zhenping, item.sequence);
            });
            return;
        default: return;
    }
}

void BattleSKPlayerSprite::launchFly(unsigned key, const BattleEventItem& item, int target, bool drain) {
    engine::log("@@ DEBUG: NSK_E_Fly -> Hitting %d - %d - Drain: %s.", target, location_, drain ? "Y" : "N");
    BattleSKPlayerSprite* to = figureAt(target);
    // A drain that flies back to the attacker is still created, but on layer 0. Its skeleton
    // events are therefore still raised and counted like those of a flight in plain view.
    const bool hidden = (target == location_ || target < 0) && drain;
    if (hidden) engine::log("@@ SPRIT: Attempting to play invisible anim.\n");
    NewSKBaseSprite* flying = to ? effect(to, item.param, hidden) : nullptr;
    if (!flying) {
        // Nothing flies: the effect and what it would trigger count as done, so that the attack goes on.
        engine::log("@@ ATKEF: flying effect %d of attack %u has no %s; it counts as landed", item.param, key,
                    to ? "sprite" : "target");
        dropFlight(key, item);
        return;
    }
    engine::RefPtr<BattleSKPlayerSprite> self(this);
    const int sequence = item.sequence;
    // Events of the flying effect are fed back into event() with this flight as their parent,
    // which is how one flight can launch another. The action event is not among them, so a flight
    // launched here starts no attack action. The callbacks hold the attacker, which keeps it alive
    // while the effect flies.
    for (NSKEvent e : {NSK_E_Feixing, NSK_E_Shoushang, NSK_E_Shanghai, NSK_E_Zhenping}) {
        flying->addCallbackX(
            e,
            [self, key, e, sequence, target](NewSKBaseSprite* fx) {
                self->event(key, e, NSK_E_Feixing, sequence, fx->getEventTriggerCount(e), target);
            },
            true);
    }
    // The flight itself counts as done when its animation ends, apart from the hits and numbers it
    // triggered on the way.
    flying->addCallbackX(
        NSK_E_End,
        [self, key, sequence](NewSKBaseSprite*) {
            self->signal(key, BS_FLY_DONE);
            self->calculateAttackCount(key, NSK_E_Feixing, sequence);
        },
        false);
}

void BattleSKPlayerSprite::resolveHit(unsigned key, int target, const BattleEventItem& item) {
    engine::log("@@ DEBUG: NSK_E_Hit -> Hitting %d.", target);
    // Works on a copy and leaves the hit in the list, since showDamageNumber is the one that takes
    // it out.
    const auto found = attack_.targets.find(target);
    const BattleDamageInfo damage = found == attack_.targets.end() ? BattleDamageInfo() : found->second;
    const bool last = BattleSkillInfo::isLastEvent(NSK_E_Shoushang, item.sequence, pendingEvents_);
    // The first remaining hit decides the reaction: -50 plays the heal or drain effect, 0 plays
    // nothing, 30 plays the hurt animation. With no hit left, or no record for the target, the
    // value is 1, so the figure still flinches.
    const int value = damage.hits.empty() ? 1 : damage.hits.front().value;
    if (BattleSKPlayerSprite* hit = figureAt(target)) {
        // The buffs react before the hit's own action starts; the result is not used here.
        hit->reactBuffStage(BRS_Hit);
        if (value < 0) {
            if (damage.drain) engine::log("@@ SPRIT: Registering Drain Effect Animation.\n");
            hit->action(key, BAT_EFFECT, damage.drain ? kDrainEffect : kHealEffect, 1, true);
        } else if (value > 0) {
            if (last && damage.dead) engine::log("@@ DEATH: (%d) Caused by Normal Hit\n", target);
            hit->action(key, BAT_INJURE, item.param, 1, true);
        }
    } else {
        engine::log("@@ ATKEF: no figure at %d for hit %d of attack %u", target, item.sequence, key);
    }
    // Counted whether or not a figure was found, so that an empty place does not hold up the
    // attack.
    calculateAttackCount(key, NSK_E_Shoushang, item.sequence);
}

void BattleSKPlayerSprite::showDamageNumber(unsigned key, int target, const BattleEventItem& item) {
    engine::log("@@ DEBUG: (%d) Preparing hit number.", target);
    HitValue hit;
    bool removed = false;
    auto found = attack_.targets.find(target);
    // Each number event uses up one hit. With hits 30 and 20 the first event shows 30, the second
    // 20, and a third finds none: it changes no bar and is merely counted.
    if (found != attack_.targets.end() && !found->second.hits.empty()) {
        hit = found->second.hits.front();
        found->second.hits.erase(found->second.hits.begin());
        removed = true;
    }
    BattleSKPlayerSprite* figure = figureAt(target);
    NewBattleLayer* layer = NewBattleLayer::getInstance();
    // Buff tips that belong to this hit; without a hit no record can name it.
    if (removed && figure && layer->getBattleMode() == NewBattleLayer::kModePVE) {
        const auto& all = NewBattleData::getInstance()->getBuffData();
        auto records = all.find(target);
        // A record belongs to this hit when its value equals the hit's id, which is why the tips
        // need a hit that was really taken from the list.
        if (records != all.end())
            for (const BattleBuffData& record : records->second)
                if (record.value == hit.hitId) figure->reactBuffTip(record.id, record.text);
    }
    NewBattleUnitStateBar* bar = barAt(target);
    if (removed && bar) {
        // Becomes 1 when the attacking troop type prevails over the enemy's in TroopJudged; the
        // attacker goes first in that call. It stays 0 for the player and for a unit id without an
        // enemy row.
        int restraint = 0;
        if (target != BattleUnitLocation_Player) {
            const BattleUnitStateInfo& state = NewBattleData::getInstance()->getState(target);
            if (const CEnemy* enemy = GameData::EnemyData()->getElementByID(state.unitId))
                restraint = TroopJudged(static_cast<TroopType>(attack_.troopType),
                                        static_cast<TroopType>(enemy->getTroopType()))
                                ? 1
                                : 0;
        }
        engine::log("@@ HPCHG: (%d) ~~~~~ BattleSKPlayerSprite - Normal Hit ~~~~~\n", target);
        // The pending burn is taken off the bar together with the hit but is left out of the
        // number shown. A hit of 30 with 12 pending lowers the bar by 42, shows 30 and resets the
        // pending burn to 0. A negative value raises the bar, because changeHP gets the value with
        // its sign reversed.
        int value = hit.value;
        // The poison's death mark is no burn.
        const int burn = bar->getPendingBurn() > 0 ? bar->getPendingBurn() : 0;
        // A negative mark became 0 above, so it is neither added to the damage nor cleared here.
        if (burn != 0) {
            engine::log("=> HACK : (%d) Resolving Burning Damage: %d\n", target, burn);
            value += burn;
        }
        bar->changeHP(-value, true);
        if (burn != 0) {
            engine::log("=> HACK : (%d) Substracting Burn damage from DMG display\n", target);
            bar->setPendingBurn(0);
            value -= burn;
            engine::log("=> HACK : (%d) Current Pending Burn damage: %d\n", target, bar->getPendingBurn());
        }
        // The restraint mark goes with real damage; a heal or a zero is shown without it.
        bar->showHitNumber(value, value >= 1 ? restraint : 0);
    }
    calculateAttackCount(key, NSK_E_Shanghai, item.sequence);
}

// Starts the chain of looks, with the present serial and progress as the baseline.
void BattleSKPlayerSprite::watchAttack(unsigned key) { watchAttack(key, attackSerial_, progress_, 0); }

void BattleSKPlayerSprite::watchAttack(unsigned key, unsigned serial, unsigned seen, int idleLooks) {
    engine::RefPtr<BattleSKPlayerSprite> self(this);
    battleLater(kAttackWatch, [self, key, serial, seen, idleLooks] {
        // The chain ends by itself when the attack is over or a newer one has begun, so nobody has
        // to cancel it.
        if (self->attackSerial_ != serial || self->attackFinished_) return;
        // Progress since the last look sets the count back to 0. If nothing happens from the
        // start, the looks at 1, 2, 3 and 4 seconds give 1, 2, 3 and 4, and the fourth ends the
        // attack.
        const int idle = self->progress_ == seen ? idleLooks + 1 : 0;
        if (idle < kAttackStallLooks) {
            // The next look compares with the progress as it is now, not with that of the first
            // look.
            self->watchAttack(key, serial, self->progress_, idle);
            return;
        }
        engine::log("@@ ATKEF: attack %u of %s waited %d s for skeleton events that never came; it ends now", key,
                    self->dataPath_.c_str(), kAttackStallLooks);
        self->finishAttack(key);
    });
}

void BattleSKPlayerSprite::dropFlight(unsigned key, const BattleEventItem& flight) {
    const BattleSkillInfo& skill = BattleSkillMap::getInstance()->getSkill(attack_.skillAnimationId);
    // Counts the flight itself first, then what its animation would have triggered, nested flights
    // included. Without this the attack would wait for events of an effect that does not exist.
    calculateAttackCount(key, NSK_E_Feixing, flight.sequence);
    // Relies on the event numbers from Feixing to Zhenping being consecutive; they cover the same
    // events that launchFly listens for.
    for (int e = NSK_E_Feixing; e <= NSK_E_Zhenping; ++e)
        for (const BattleEventItem& item : skill.flyEvents.itemsOf(e, flight.sequence)) {
            // A nested flight is dropped with its own triggers. An item that carries its parent's
            // sequence is just counted, since following it would recurse without end.
            if (e == NSK_E_Feixing && item.sequence != flight.sequence)
                dropFlight(key, item);
            else
                calculateAttackCount(key, static_cast<NSKEvent>(e), item.sequence);
        }
}

// ---- Effects ----

NewSKBaseSprite* BattleSKPlayerSprite::getEffectSprite(int effectId) {
    const BattleEffectInfo& row = BattleEffectMap::getInstance()->getEffect(effectId);
    if (row.effectName.empty()) {
        engine::log("$$ BattleSKPlayerSprite::getEffectSprite error : unknown effect : %d", effectId);
        return nullptr;
    }
    NewSKBaseSprite* sprite = nullptr;
    // A row with a character state uses a second figure of the same unit, playing that state, as
    // the effect. Any other row uses a plain effect skeleton.
    if (row.characterState != 0) {
        BattleSKPlayerSprite* copy = create(unitId_, location_);
        if (!copy || !copy->setState(row.characterState, row.loop)) {
            engine::log(
                "$$ BattleSKPlayerSprite::getEffectSprite error : effect no character , effect Id : %d, "
                "character Id : %d",
                effectId, unitId_);
            return nullptr;
        }
        sprite = copy;
    } else {
        sprite = NewSKEffectSprite::create(effectId);
        if (!sprite) {
            engine::log("$$ BattleSKPlayerSprite::getEffectSprite error : effect no animation : %d", effectId);
            return nullptr;
        }
    }
    // effect() takes the length from the animation on track 1, so a sprite with nothing playing
    // there is refused.
    if (!sprite->getAnimation()->getCurrent(1)) {
        engine::log("没有动画:%s", row.effectName.c_str());
        return nullptr;
    }
    // Rotation and scale are the row's own values here; effect() later mirrors the rotation and
    // multiplies the scales by the figure's.
    sprite->setRotation(row.pickRotation());
    sprite->setScaleX(row.scaleX);
    sprite->setScaleY(row.scaleY);
    if (row.hue != 0) {
        sprite->getAnimation()->setHue(static_cast<float>(row.hue));
        sprite->getAnimation()->setColorShiftEnabled(true);
    }
    return sprite;
}

NewSKBaseSprite* BattleSKPlayerSprite::effect(BattleSKPlayerSprite* target, int effectId, bool useLayerZero) {
    const BattleEffectInfo& row = BattleEffectMap::getInstance()->getEffect(effectId);
    if (row.effectName.empty()) {
        engine::log("$$ BattleSKPlayerSprite::effect error : unknown effect : %d", effectId);
        return nullptr;
    }
    // Without a target the effect is placed on the figure itself.
    if (!target) target = this;
    // Checked before a sprite is made. The two switches below rely on it: their default branches
    // stand for layer 2 and placement type 6, and would otherwise also take in wrong numbers.
    if (row.type < 1 || row.type > 6 || row.zOrder < 1 || row.zOrder > 4) {
        engine::log("@@ ATKEF: effect %d has placement type %d and layer %d; it is not shown", effectId, row.type,
                    row.zOrder);
        return nullptr;
    }
    NewBattleLayer* layer = NewBattleLayer::getInstance();
    const bool flipped = direction_ == SKDirection_Mirrored;
    engine::Node* parent = nullptr;
    bool withZ = false;
    int z = 0;
    if (useLayerZero) {
        parent = layer->getLayerByIndex(0);
    } else {
        // The row's layers 1, 2, 3 and 4 go to the field's layers 2, 3, 4 and 6. Row layer 2, the
        // default branch, is the one that also needs a z order.
        switch (row.zOrder) {
            case 1: parent = layer->getLayerByIndex(2); break;
            case 3: parent = layer->getLayerByIndex(4); break;
            case 4: parent = layer->getLayerByIndex(6); break;
            default:
                parent = layer->getLayerByIndex(3);
                withZ = true;
                // A mirrored figure uses its own z but at least 2, so 1 becomes 2. Otherwise the
                // effect takes the z of the figure it is anchored to: this one for types 1 and 3,
                // the target for the rest.
                z = flipped ? std::max(getZOrder(), 2)
                            : (row.type == 1 || row.type == 3 ? getZOrder() : target->getZOrder());
                break;
        }
    }
    if (!parent) return nullptr;
    NewSKBaseSprite* sprite = getEffectSprite(effectId);
    if (!sprite) return nullptr;

    // The bases matter for relative rows alone, as the mapping below ignores them for absolute
    // ones. A copy of the figure is placed from the figures' positions, other effects from the
    // attacker's action bone and the target's injury bone.
    engine::Vec2 sourceBase, targetBase;
    if (row.characterState != 0) {
        sourceBase = getPosition();
        targetBase = target->getPosition();
    } else if (row.relative) {
        sourceBase = getActionPoint();
        targetBase = target->getInjuredPoint();
    }
    auto map = [&](const engine::Vec2& base, const engine::Vec2& p) {
        // Mirroring flips x and leaves y. With base (300, 200) and point (20, 10) a relative
        // effect lands at (320, 210), or at (280, 210) when mirrored. An absolute x of 100 becomes
        // the half width minus 100.
        if (flipped) return row.relative ? base + engine::Vec2(-p.x, p.y) : engine::Vec2(kHalfScreenWidth - p.x, p.y);
        return row.relative ? base + p : p;
    };
    auto fromSource = [&](const engine::Vec2& p) { return map(sourceBase, p); };
    auto atTarget = [&](const engine::Vec2& p) { return map(targetBase, p); };

    const engine::TrackEntry* entry = sprite->getAnimation()->getCurrent(1);
    const float length = entry ? entry->getEndTime() : 0.f;
    // A row duration below 0.01 means the animation's own length. With an animation of 1 s, a row
    // value of 1.5 gives 1.5 s and keeps the sprite past the animation's end, while 0 gives 1 s
    // and does not.
    float duration = row.duration >= 0.01f ? row.duration : length;
    bool keepPastEnd = row.duration > length;
    engine::log("@@ SPRIT: SK Effect param: %s, Effect ID: %d, Duration: %f", row.param.c_str(), effectId, duration);

    const std::vector<std::string> fields = tables::splitNonEmpty(row.param, "#");
    // A row with too few fields yields empty text here instead of reading past the end of the
    // list.
    auto field = [&](size_t i) { return i < fields.size() ? fields[i] : std::string(); };
    // Stretches the lifetime so that the sprite is not removed before it arrives. With a duration
    // of 1 s, a delay of 0.3 and a travel time of 0.9 make it 1.2 s and keep the sprite past its
    // animation.
    auto moveFor = [&](float move) {
        if (move > duration) keepPastEnd = true;
        duration = std::max(duration, move);
    };
    switch (row.type) {
        case 1: sprite->setPosition(fromSource(pointField(row.param))); break;
        case 2: sprite->setPosition(atTarget(pointField(row.param))); break;
        case 3:
        case 4: {
            // The four numbers are x, y and the random range added to each, so repeated effects
            // scatter. A list of another length is replaced by zeros.
            std::vector<int> n = hollin::readInts(row.param, ",", hollin::kStrictPieces);
            if (n.size() != 4) n.assign(4, 0);
            const engine::Vec2 p(static_cast<float>(n[0] + randomUpTo(n[2])),
                                 static_cast<float>(n[1] + randomUpTo(n[3])));
            sprite->setPosition(row.type == 3 ? fromSource(p) : atTarget(p));
            break;
        }
        // A straight flight with the fields start, end, travel time and delay.
        // "0,0#200,50#0.6#0.2" waits 0.2 s and then moves for 0.6 s, 0.8 s in all. The start is
        // measured from the source and the end from the target.
        case 5: {
            const float move = numberField(field(2)), delay = numberField(field(3));
            sprite->setPosition(fromSource(pointField(field(0))));
            std::vector<engine::FiniteTimeAction*> steps;
            if (delay > 0.01f) steps.push_back(engine::DelayTime::create(delay));
            steps.push_back(engine::MoveTo::create(move, atTarget(pointField(field(1)))));
            sprite->runAction(engine::Sequence::create(steps));
            moveFor((delay > 0.01f ? delay : 0.f) + move);
            break;
        }
        default: {
            const float move = numberField(field(4)), delay = leadingNumber(field(3));
            sprite->setPosition(fromSource(pointField(field(0))));
            // Field 2 is measured from the source like the start; fields 3 and 1 are measured from
            // the target.
            const engine::BezierConfig curve{fromSource(pointField(field(2))), atTarget(pointField(field(3))),
                                             atTarget(pointField(field(1)))};
            std::vector<engine::FiniteTimeAction*> steps;
            if (delay > 0.01f) steps.push_back(engine::DelayTime::create(delay));
            steps.push_back(engine::BezierTo::create(move, curve));
            sprite->runAction(engine::Sequence::create(steps));
            moveFor((delay > 0.01f ? delay : 0.f) + move);
            break;
        }
    }
    sprite->changeDirection(direction_);
    // The row's angle is written for the unmirrored side, so 30 degrees become -30 on a mirrored
    // figure.
    if (flipped) sprite->setRotation(-sprite->getRotation());
    // The effect follows the figure's size: a row scale of 0.5 on a figure scaled to 1.2 gives
    // 0.6.
    sprite->setScaleX(sprite->getScaleX() * getScaleX());
    sprite->setScaleY(sprite->getScaleY() * getScaleY());
    if (withZ)
        parent->addChild(sprite, z);
    else
        parent->addChild(sprite);

    // Each effect gets one of two removals: this timer when it must outlast its animation, or the
    // end callback below when it need not. A loop that does not outlast its length uses the timer
    // just to stop its actions and clear its tracks.
    if (row.loop || keepPastEnd) {
        engine::RefPtr<NewSKBaseSprite> held(sprite);
        battleLater(duration, [held, keepPastEnd] {
            // The reference keeps the sprite valid, but it may have been taken off the field in
            // the meantime; then there is nothing left to stop.
            if (!held->getParent()) return;
            held->stopAllActions();
            held->getAnimation()->clearTracks();
            if (keepPastEnd) battleRemoveSoon(held.get(), kNextFrame);
        });
    }
    if (!keepPastEnd)
        sprite->addCallbackX(
            NSK_E_End, [](NewSKBaseSprite* fx) { battleRemoveSoon(fx, kNextFrame); }, false);
    return sprite;
}

void BattleSKPlayerSprite::attachAt(NewSKEffectSprite* fx, const std::string& boneName) {
    engine::Vec2 at;
    float rotation = 0.f;
    // If the bone is not found, the effect sits unrotated at the figure's origin.
    if (const engine::Bone* bone = animation_->findBone(boneName)) {
        at = engine::Vec2(bone->worldX, bone->worldY);
        rotation = bone->getWorldRotation();
        // When both world coordinates are within 0.001 of zero, the bone's local position and
        // rotation are used instead.
        if (std::fabs(bone->worldX) < 0.001f && std::fabs(bone->worldY) < 0.001f) {
            at = engine::Vec2(bone->x, bone->y);
            rotation = bone->rotation;
        }
    }
    fx->setPosition(at);
    // The sign is reversed because nodes turn the opposite way to bones: a bone at 30 degrees
    // needs a node at -30.
    fx->setRotation(-rotation);
    fx->addCallbackX(
        NSK_E_End, [](NewSKBaseSprite* effect) { battleRemoveSoon(effect, kNextFrame); }, false);
    attachedEffects_->addChild(fx);
}

void BattleSKPlayerSprite::attachEffects(const std::string& name) {
    NewSKEffectSprite* first = NewSKEffectSprite::create(name);
    if (!first) return;
    // A bone with exactly the effect's name wins, and the numbered ones are then not looked at.
    if (animation_->findBone(name)) {
        attachAt(first, name);
        return;
    }
    bool any = false;
    // Numbering starts at 1 and stops at the first gap: with bones _1, _2 and _4, effects appear
    // at _1 and _2. The sprite already made serves the first bone, and new ones are created for
    // the others.
    for (int i = 1; i <= kMaxNumberedBones; ++i) {
        const std::string bone = name + "_" + std::to_string(i);
        if (!animation_->findBone(bone)) break;
        NewSKEffectSprite* fx = any ? NewSKEffectSprite::create(name) : first;
        if (!fx) break;
        attachAt(fx, bone);
        any = true;
    }
    if (any) return;
    engine::log("$$ No Bone in spine : %s, character : %s", name.c_str(), dataPath_.c_str());
    attachAt(first, "");
}

// ---- Buffs ----

CPokerManager* BattleSKPlayerSprite::typeBanHand(int buffId) const {
    // addBuff and delBuff both ask here, so a ban is triggered and cancelled under the same
    // conditions.
    NewBattleLayer* layer = NewBattleLayer::getInstance();
    if (layer->getBattleMode() != NewBattleLayer::kModePVE || location_ != BattleUnitLocation_Player) return nullptr;
    return NewBattleBuff::kindOf(buffId) == NewBattleBuff::kTypeBan ? layer->getPokerManager() : nullptr;
}

int BattleSKPlayerSprite::bannedType(int buffId) {
    // A buff id without a table row gives type 0.
    const BufferData* row = BufferConfig::Self()->getElementByID(buffId);
    return row ? hollin::toInteger<int>(row->buffvalue) : 0;
}

void BattleSKPlayerSprite::addBuff(int buffId, int missType) {
    // A hidden or dead figure takes no buffs, not even to show a miss.
    if (!isVisible() || currentState_ == NSK_S_Dead) return;
    NewBattleBuff* buff = NewBattleBuff::create(buffId, location_);
    if (!buff) return;
    addChild(buff);
    // A missed buff is a child of the figure for its display but never enters buffs_, so delBuff
    // and the stage reactions do not see it.
    if (missType != BMT_None) {
        buff->miss(missType);
        return;
    }
    // An older buff with the same id must end before the new one takes effect. Its end cancels the
    // type ban and the card state, which would undo the new buff's if it came later.
    delBuff(buffId, false);
    buff->changeState(BuffState_Started, false);
    // Stored before the first reaction, so that a reaction which ends the buff can find it in the
    // map.
    buffs_[buffId] = buff;
    buff->react(BRS_Added);
    if (CPokerManager* hand = typeBanHand(buffId)) hand->triggerTypeBan(bannedType(buffId));
    // In the arena replay two buff kinds mark the cards of the figure's side.
    if (const int state = arenaCardState(buffId)) BattlePVPLayer::getInstance()->addPokerState(location_, state);
}

void BattleSKPlayerSprite::delBuff(int buffId, bool dispelled) {
    auto found = buffs_.find(buffId);
    if (found == buffs_.end()) return;
    // Erasing the entry releases the map's reference; this one keeps the buff alive for its
    // ending. The entry goes first, so a nested call for the same id finds nothing and returns.
    engine::RefPtr<NewBattleBuff> buff = found->second;
    buffs_.erase(found);
    buff->changeState(BuffState_Ending, dispelled);
    if (CPokerManager* hand = typeBanHand(buffId)) hand->cancelTypeBan(bannedType(buffId));
    if (const int state = arenaCardState(buffId)) BattlePVPLayer::getInstance()->delPokerState(location_, state);
}

int BattleSKPlayerSprite::arenaCardState(int buffId) {
    if (!NewBattleLayer::hasInstance() ||
        NewBattleLayer::getInstance()->getBattleMode() != NewBattleLayer::kModeArenaReplay)
        return 0;
    const int kind = NewBattleBuff::kindOf(buffId);
    return kind == 40060 ? 60 : kind == 40040 ? 40 : 0;
}

void BattleSKPlayerSprite::delAllBuff() {
    // The ids are copied because delBuff erases from the map being walked.
    std::vector<int> ids;
    for (const auto& entry : buffs_) ids.push_back(entry.first);
    for (int id : ids) delBuff(id, false);
}

void BattleSKPlayerSprite::clearStateStack() {
    // Goes past delBuff, so the buffs are not put into their ending state.
    for (const auto& entry : buffs_) entry.second->removeFromParent();
    buffs_.clear();
}

bool BattleSKPlayerSprite::reactBuffStage(int stage) {
    const auto buffs = buffs_;  // a reaction may end buffs
    // One false result does not stop the loop: the remaining buffs still react. The copied map
    // also holds references, so a buff ended by another's reaction stays valid until its turn.
    bool alive = true;
    for (const auto& entry : buffs)
        if (!entry.second->react(stage)) alive = false;
    return alive;
}

void BattleSKPlayerSprite::reactBuffTip(int buffId, const std::string& text) {
    auto found = buffs_.find(buffId);
    // A round's text for a buff that has already ended, or that has no info, is dropped silently.
    if (found == buffs_.end() || !found->second->getInfo()) return;
    const NewBattleBuffInfo* info = found->second->getInfo();
    auto tip = info->reactTip.find(BRS_Hit);
    if (tip != info->reactTip.end()) found->second->showTip(tip->second, nullptr, text, info->tipLabel);
}

void BattleSKPlayerSprite::showBuff() {
    // Toggles just the child with the state effect's tag; the buffs stay in the map and keep
    // reacting while hidden.
    for (const auto& entry : buffs_)
        if (engine::Node* effect = entry.second->getChildByTag(NewBattleBuff::kStateEffectTag))
            effect->setVisible(true);
}

void BattleSKPlayerSprite::hideBuff() {
    // The hidden state is not remembered, so a buff added afterwards is not covered by this call.
    for (const auto& entry : buffs_)
        if (engine::Node* effect = entry.second->getChildByTag(NewBattleBuff::kStateEffectTag))
            effect->setVisible(false);
}
