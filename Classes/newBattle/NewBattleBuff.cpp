/*
 * Shows buffs on battle figures and applies the HP changes they bring. The map singleton reads
 * "BuffMap.xml" when it is built and lends its rows; each buff node borrows one row, so the map
 * has to outlive the buffs. changeState plays the effect of a life stage, and the end of that
 * effect leads on to looping or to removal. react works beside it: it looks up the round's record
 * in the battle model, changes HP through the unit's state bar, then plays the stage's effect and
 * tip. Both place effects through addEffect under separate tags, so a looping effect and a
 * reaction can show together.
 */
#include "newBattle/NewBattleBuff.h"

#include <vector>

#include "base/Numbers.h"
#include "data/CSkillData.h"
#include "data/TableLoader.h"
#include "engine/actions/Action.h"
#include "engine/base/Log.h"
#include "engine/labels/LabelBMFont.h"
#include "newBattle/BattleClock.h"
#include "newBattle/BattleSKPlayerSprite.h"
#include "newBattle/NewBattleData.h"
#include "newBattle/NewBattleUnitStateBar.h"
#include "newBattle/NewSKEffectSprite.h"
#include "widgets/CommonUtils.h"

namespace {
hollin::Singleton<NewBattleBuffMap> gBuffs{"NewBattleBuffMap", hollin::ResetOrder::NewBattleBuffMap};

// Seconds. It is less than a frame at 60 frames per second (about 0.0167), so work put off by it
// is due by the next frame, outside the callback that asked for it.
constexpr float kNextFrame = 0.011f;
constexpr int kTipLayer = 5;

// "key:effect;key:effect": the first item of a key is kept, others skipped.
void readEffects(const std::string& list, std::map<int, int>& out) {
    for (const std::string& item : tables::splitNonEmpty(list, ";")) {
        // An item counts only as a pair: "2:301" maps 2 to 301, while "2:301:5" gives three
        // numbers and is skipped.
        const std::vector<int> n = hollin::readInts(item, ":", hollin::kStrictPieces);
        if (n.size() != 2) continue;
        out.emplace(n[0], n[1]);
    }
}

// "stage:image:type[:x,y];...".
void readTips(const std::string& list, std::map<int, BuffTips>& out) {
    for (const std::string& item : tables::splitNonEmpty(list, ";")) {
        const std::vector<std::string> f = tables::splitNonEmpty(item, ":");
        int stage = 0, type = 0;
        // Stage and type have to be whole integers, or the item is dropped.
        // "2:skilltips_qusan:1:0,20" gives stage 2 an image tip moved 20 up; with the last piece
        // left out, the item is still good.
        if (f.size() < 3 || !hollin::wholeInteger(f[0], stage) || !hollin::wholeInteger(f[2], type)) continue;
        BuffTips tip{f[1], type, {}};
        const std::vector<int> at =
            f.size() > 3 ? hollin::readInts(f[3], ",", hollin::kStrictPieces) : std::vector<int>();
        // One or three numbers leave the offset at its default instead of moving the tip by half a
        // position.
        if (at.size() == 2) tip.offset = engine::Vec2(static_cast<float>(at[0]), static_cast<float>(at[1]));
        out.emplace(stage, tip);
    }
}

// 0 would come out white as well, but showTip draws no label for it.
engine::Color3B labelColour(BuffTipLabelType type) {
    switch (type) {
        case 1: return engine::Color3B(255, 47, 31);
        case 2: return engine::Color3B(0, 233, 255);
        case 3: return engine::Color3B(63, 149, 255);
        default: return engine::Color3B(255, 255, 255);
    }
}

// Null while there is no battle layer, so callers test the bar before they change HP or pending
// burn.
NewBattleUnitStateBar* barAt(int location) {
    return NewBattleLayer::hasInstance() ? NewBattleLayer::getInstance()->getBattleUnit(location).getStateBar()
                                         : nullptr;
}

// The round's first buff record of the location for the buff (text "" and value 0 without one).
BattleBuffData recordOf(int location, int buffId) {
    // The record is returned as a copy, so it stays good when the model clears its buff data for
    // the next round.
    const auto& all = NewBattleData::getInstance()->getBuffData();
    auto at = all.find(location);
    if (at != all.end())
        for (const BattleBuffData& record : at->second)
            if (record.id == buffId) return record;
    return {};
}

}  // namespace

NewBattleBuffMap* NewBattleBuffMap::getInstance() { return gBuffs.get(); }
void NewBattleBuffMap::destroyInstance() { gBuffs.drop(); }

NewBattleBuffMap::NewBattleBuffMap() {
    tables::forEachRow(
        "BuffMap.xml",
        [this](const tables::Row& row) {
            // Without an id the row could not be looked up by getInfo.
            if (!row.has("id")) return;
            NewBattleBuffInfo info;
            info.id = tables::readInt(row, "id");
            readEffects(tables::readText(row, "stateEffect"), info.stateEffect);
            readEffects(tables::readText(row, "reactEffect"), info.reactEffect);
            readTips(tables::readText(row, "reactTip"), info.reactTip);
            info.tipLabel = tables::readInt(row, "tipLabel");
            buffs_.emplace(info.id, info);  // the first row of an id is kept
        },
        tables::Parser::Rxml);
}

// Rows are added in the constructor alone and std::map does not move its elements, so the pointer
// stays good until the map is destroyed.
const NewBattleBuffInfo* NewBattleBuffMap::getInfo(int id) const {
    auto found = buffs_.find(id);
    return found == buffs_.end() ? nullptr : &found->second;
}

// ---- NewBattleBuff ----

NewBattleBuff* NewBattleBuff::create(int buffId, int location) {
    // The row is looked up before the node is made, so each buff made here starts with a row that
    // exists.
    const NewBattleBuffInfo* info = NewBattleBuffMap::getInstance()->getInfo(buffId);
    if (!info) {
        engine::log("@@ BUFFD: Buff %d is not in BuffMap.xml; it is not shown.", buffId);
        return nullptr;
    }
    return engine::make<NewBattleBuff>(engine::constructWith(buffId, location, info), &NewBattleBuff::init);
}

std::string NewBattleBuff::getDescriptionDetail() const {
    return "buff=" + std::to_string(buffId_) + " state=" + std::to_string(state_);
}

int NewBattleBuff::kindOf(int buffId) {
    const BufferData* row = BufferConfig::Self()->getElementByID(buffId);
    return row ? row->bufftype : 0;
}

// Moves the buff to another state and swaps its state effect. Asking for the current state again
// does nothing, so a running effect does not start over. `dispelled` matters for the ending state
// alone, where it adds a tip before the buff goes.
void NewBattleBuff::changeState(int newState, bool dispelled) {
    if (state_ == newState) return;
    // Goes first, because some paths below return without placing a new effect; the old state's
    // effect must not stay on then.
    removeChildByTag(kStateEffectTag);
    state_ = newState;
    auto effect = info_->stateEffect.find(newState);
    const int effectId = effect == info_->stateEffect.end() ? 0 : effect->second;
    if (newState == BuffState_Looping && effectId == 0) return;
    // Completions reach the buff through their effect's parent, so that no
    // effect holds the buff that holds it.
    std::function<void(NewBattleBuff*)> completion;
    switch (newState) {
        case BuffState_Started:
            completion = [](NewBattleBuff* buff) {
                // Going to looping removes the start effect, whose end callback is running at this
                // moment, so the change is put off. The reference keeps the buff alive until then,
                // even if its figure drops it.
                engine::RefPtr<NewBattleBuff> held(buff);
                battleLater(kNextFrame, [held] { held->changeState(BuffState_Looping, false); });
            };
            break;
        case BuffState_Ending:
            if (dispelled)
                completion = [](NewBattleBuff* buff) {
                    // The buff stays until the tip is over; the tip's completion holds the
                    // reference that keeps it alive.
                    engine::RefPtr<NewBattleBuff> held(buff);
                    buff->showTip(
                        BuffTips{"skilltips_qusan", BTT_Image, {}}, [held] { held->removeFromParent(); }, "", 0);
                };
            else
                completion = [](NewBattleBuff* buff) { battleRemoveSoon(buff, kNextFrame); };
            break;
        case BuffState_Looping: break;
        default: return;
    }
    NewSKEffectSprite* placed = effectId ? NewSKEffectSprite::createPlacedEffect(effectId) : nullptr;
    // With no effect to wait for, the completion runs at once. A buff without a start effect thus
    // still reaches looping, and one without an end effect is still removed.
    if (!placed) {
        if (completion) completion(this);
        return;
    }
    const BattleEffectInfo row = placed->getEffectData();
    // Only looping repeats its animation; the start and end animations have to finish for their
    // completion to run.
    placed->getAnimation()->setAnimation(1, row.effectName, newState == BuffState_Looping);
    if (completion)
        placed->addCallbackX(
            NSK_E_End,
            [completion](NewSKBaseSprite* effect) {
                // An effect that has been taken off its buff finds no buff as parent, so a late
                // end event changes nothing.
                if (auto* buff = dynamic_cast<NewBattleBuff*>(effect->getParent())) completion(buff);
            },
            false);
    addEffect(placed, kStateEffectTag);
}

// Cancels the figure's scale, so the effect keeps its own size, offset and direction on a shrunk
// or mirrored figure. On a figure with x scale -0.5, an effect at x 20 with scale 1 gets x -40 and
// scale -2, which the figure turns back into 20 and 1. The buff must already be a child of its
// figure, or nothing is corrected.
void NewBattleBuff::addEffect(engine::Node* node, int tag) {
    if (engine::Node* figure = getParent()) {
        // A scale of 0 counts as 1 to avoid dividing by zero.
        const float sx = figure->getScaleX() != 0.f ? figure->getScaleX() : 1.f;
        const float sy = figure->getScaleY() != 0.f ? figure->getScaleY() : 1.f;
        node->setScaleX(node->getScaleX() / sx);
        node->setScaleY(node->getScaleY() / sy);
        node->setPosition(engine::Vec2(node->getPositionX() / sx, node->getPositionY() / sy));
    }
    node->setTag(tag);
    // The tag is the z order too, so a reaction (2) is drawn over the state effect (1).
    addChild(node, tag);
}

bool NewBattleBuff::react(int stage) {
    // A buff that has not begun or is already ending does not react; true tells the caller that
    // the unit lives.
    if (state_ == BuffState_NotStarted || state_ == BuffState_Ending || !info_) return true;
    const int kind = kindOf(buffId_);
    const BattleBuffData record = recordOf(location_, buffId_);
    auto* figure = dynamic_cast<BattleSKPlayerSprite*>(getParent());
    bool alive = true;
    if (stage == BRS_Turn) {
        NewBattleUnitStateBar* bar = barAt(location_);
        // Without a text there is no amount: HP stays as it is, but the effect and tip below still
        // play.
        if (isHeal(kind) && !record.text.empty()) {
            const int amount = hollin::toInteger<int>(record.text);
            engine::log("@@ BUFFD: (%d) HP Change From BattleBuff React: HEAL\n", location_);
            if (bar) {
                bar->changeHP(amount, true);
                // Hit numbers count damage as positive. A heal of 30 changes HP by 30 and is shown
                // as -30; a poison of 30 does the reverse.
                bar->showHitNumber(-amount, 0);
            }
            if (figure) figure->action(0, BAT_EFFECT, 0, 1, true);
        } else if (isPoison(kind) && !record.text.empty()) {
            const int amount = hollin::toInteger<int>(record.text);
            engine::log("@@ BUFFD: (%d) HP Change from BattleBuff React: POISON\n", location_);
            if (record.value == BattleBuffData::kDiesOfIt) {
                engine::log("@@ DEATH: (%d) Supposely Killed by Poison.\n", location_);
                engine::log("@@ DEBUG: Pending Burn Dmg -> %d", kPoisonDeath);
                // Set before changeHP, so the bar already has the death marker when the HP drops.
                if (bar) bar->setPendingBurn(kPoisonDeath);
                alive = false;
            }
            if (bar) {
                bar->changeHP(-amount, true);
                bar->showHitNumber(amount, 0);
            }
            if (figure) figure->action(0, BAT_INJURE, 0, 1, true);
        } else if (kind == kSkipOnly && record.text != "skip") {
            // This kind reacts only when the unit's attack was skipped, which record 17 of the
            // attack script notes with the text "skip". Otherwise neither effect nor tip is
            // played.
            return true;
        }
    }
    auto effect = info_->reactEffect.find(stage);
    if (effect != info_->reactEffect.end()) {
        if (NewSKEffectSprite* placed = NewSKEffectSprite::createPlacedEffect(effect->second)) {
            placed->addCallbackX(
                NSK_E_End, [](NewSKBaseSprite* effect) { battleRemoveSoon(effect, kNextFrame); }, false);
            // Takes away a reaction still playing, so one shows at a time.
            removeChildByTag(kReactEffectTag);
            addEffect(placed, kReactEffectTag);
        }
    }
    // A hit plays its effect but no tip, even if the row has one for this stage.
    if (stage == BRS_Hit) return alive;
    auto tip = info_->reactTip.find(stage);
    if (tip != info_->reactTip.end()) showTip(tip->second, nullptr, "", 0);
    return alive;
}

void NewBattleBuff::showTip(const BuffTips& tips, std::function<void()> completion, const std::string& text,
                            BuffTipLabelType labelType) {
    // The completion is not called here, so a caller that waits for one has to pass an image and a
    // type other than BTT_None.
    if (tips.image.empty() || tips.type == BTT_None) return;
    engine::Node* layer =
        NewBattleLayer::hasInstance() ? NewBattleLayer::getInstance()->getLayerByIndex(kTipLayer) : nullptr;
    engine::NodeRGBA* tip = engine::NodeRGBA::create();
    tip->setCascadeOpacityEnabled(true);
    engine::Sprite* picture = CommonUtils::loadSprite(tips.image + ".png");
    tip->addChild(picture);
    const float w = picture->getContentSize().width;
    // 10 to the right of the picture's edge, as its middle is at 0: a picture 60 wide ends at 30
    // and gives x 40.
    const engine::Vec2 beside(10 + w / 2, 0);
    if (tips.type == BTT_Up || tips.type == BTT_Down) {
        engine::Sprite* arrow = CommonUtils::loadSprite(tips.type == BTT_Up ? "skilltips_xiangshangjiantou.png"
                                                                            : "skilltips_xiangxiajiantou.png");
        arrow->setPosition(beside);
        tip->addChild(arrow);
    } else if (!text.empty() && labelType != 0) {
        engine::LabelBMFont* label = engine::LabelBMFont::create(text, "num_skill_01.fnt");
        label->setAnchorPoint(engine::Vec2(0.f, 0.5f));
        label->setPosition(beside);
        label->setColor(labelColour(labelType));
        tip->addChild(label);
        // The first number of the text is also the burn damage, so "45;3" sets 45. This comes
        // before the layer test, so the burn counts even if the tip has no layer to appear on.
        if (labelType == 1) {
            const std::vector<std::string> numbers = tables::splitNonEmpty(text, ";");
            const int burn = numbers.empty() ? 0 : hollin::toInteger<int>(numbers.front());
            engine::log("@@ BUFFD: (%d) HP Change from BattleBuff React: BURN\n", location_);
            if (NewBattleUnitStateBar* bar = barAt(location_)) {
                engine::log("=> BUFFD: (%d) Setting Pending Burn damage: %d\n", location_, burn);
                bar->setPendingBurn(burn);
                engine::log("=> BUFFD: (%d) Current Pending Burn damage: %d\n", location_, bar->getPendingBurn());
            }
        }
    }
    if (!layer) {
        // No battle field to show it on: the tip is over at once.
        if (completion) completion();
        return;
    }
    tip->setOpacity(0);
    // The tip hangs on the layer, not on the buff, so it plays on when the buff or its figure is
    // removed. Its place is the buff's origin in the layer's coordinates, 10 higher plus the row's
    // offset.
    tip->setPosition(layer->convertToNodeSpace(convertToWorldSpace(engine::Vec2())) + tips.offset +
                     engine::Vec2(0, 10));
    layer->addChild(tip, kTipZ);
    // Growing and fading take equally long: 0.08 + 0.36 + 0.12 = 0.56 seconds. Change one and the
    // other has to follow.
    tip->runAction(engine::Sequence::create(
        engine::Spawn::create(engine::ScaleTo::create(0.56f, 1.4f),
                              engine::Sequence::create(engine::FadeIn::create(0.08f), engine::DelayTime::create(0.36f),
                                                       engine::FadeOut::create(0.12f))),
        engine::RemoveSelf::create(), engine::CallFunc::create([completion] {
            if (completion) completion();
        })));
}

void NewBattleBuff::miss(int missType) {
    // Keeps the buff alive while the tip plays, since the completion captures it, and also through
    // removeFromParent below.
    engine::RefPtr<NewBattleBuff> self(this);
    if (missType != BMT_Resisted && missType != BMT_Immune) {
        // No tip names this miss: the buff goes at once.
        removeFromParent();
        return;
    }
    showTip(
        BuffTips{missType == BMT_Resisted ? "skilltips_dikang" : "skilltips_mianyi", BTT_Image, {}},
        [self] { self->removeFromParent(); }, "", 0);
}
