/*
 * Turns server answers about strategy uses and friend attacks into changes of the running battle.
 * Notifications bring the reply text in; it is parsed, checked against the item table, charged to
 * the SP and passed on by effect type. Value changes and card replacements run as timed actions on
 * the scene, which report back through integer step codes to one handler that does the real change
 * of the hand. A forced hand type is played at once, without steps. Two touch locks are kept
 * apart: one counted from request to answer, the other held while an animation runs and lifted by
 * its final step code.
 */
#include "newBattle/StrategyManager.h"

#include <algorithm>
#include <vector>

#include "base/CAudio.h"
#include "base/CLanguage.h"
#include "base/StringHelpers.h"
#include "base/TouchLock.h"
#include "data/CItem.h"
#include "data/CSkillData.h"
#include "data/GameData.h"
#include "data/TableLoader.h"
#include "engine/engine.h"
#include "model/CWeb.h"
#include "newBattle/BattleFrameAnimation.h"
#include "newBattle/CPoker.h"
#include "newBattle/CPokerManager.h"
#include "newBattle/NewBattleData.h"
#include "newBattle/NewBattleLayer.h"
#include "newBattle/NewBattleUI.h"
#include "newBattle/StrategyReplies.h"
#include "shell/WindowManager.h"

namespace {

hollin::Singleton<StrategyManager> gStrategies{"StrategyManager", hollin::ResetOrder::StrategyManager};

constexpr const char* kUseSuccess = "WEBDATA_STRATEGY_USE_SUCCESS";
constexpr const char* kUseError = "WEBDATA_STRATEGY_USE_ERROR";
constexpr const char* kFriendSuccess = "WEB_friendAttack_success";
constexpr float kValueStepDelay = 0.16f;
// One quarter turn; a card needs two of them to turn over, so 0.2 seconds.
constexpr float kFlipTime = 0.1f;
constexpr float kNewCardsPause = 0.5f;
// One below the largest int, so the shine is drawn over the card's other children.
constexpr int kValueEffectZ = 0x7ffffffe;

// Gives null for a null object or one that isn't an engine string. The returned pointer belongs to
// the object and must not outlive it.
const std::string* textOf(engine::Ref* object) {
    auto* text = dynamic_cast<engine::String*>(object);
    return text ? &text->getString() : nullptr;
}

// Null when no battle layer exists, so callers have to test it: an answer can arrive after the
// battle has been left.
CPokerManager* battleHand() {
    return NewBattleLayer::hasInstance() ? NewBattleLayer::getInstance()->getPokerManager() : nullptr;
}

// The battle's SP after a charge, shown animated on the HUD.
void chargeSP(int cost) {
    // A cost that isn't chargeable leaves the SP alone, but the HUD is still set to the current
    // value below.
    if (strategy::isChargeableCost(cost)) {
        NewBattleData* data = NewBattleData::getInstance();
        data->setCurrentSP(data->getCurrentSP() - cost);
    }
    if (!NewBattleLayer::hasInstance()) return;
    if (NewBattleUI* ui = NewBattleLayer::getInstance()->getBattleUI())
        ui->setSP(NewBattleData::getInstance()->getCurrentSP(), true);
}

// Walks the list from its start and gives null for a position past the end.
CPoker* cardAt(const CPokerManager::CardList& hand, size_t position) {
    if (position >= hand.size()) return nullptr;
    return std::next(hand.begin(), static_cast<long>(position))->get();
}

// Turns a card by `delta` degrees from `startAngle` at a fixed radius of 1, with no tilt.
engine::FiniteTimeAction* flip(float startAngle, float delta) {
    return engine::OrbitCamera::create(kFlipTime, 1.f, 0.f, startAngle, delta, 0.f, 0.f);
}

void runOnScene(engine::FiniteTimeAction* action) {
    if (engine::Scene* scene = WindowManager::sceneToShowOn("StrategyManager")) scene->runAction(action);
}

}  // namespace

StrategyManager* StrategyManager::Self() { return gStrategies.get(); }
void StrategyManager::reset() { gStrategies.drop(); }

StrategyManager::StrategyManager() {
    // The observers exist only while the instance does, so an answer is heard only if `Self` was
    // called before it arrives.
    auto* centre = engine::NotificationCenter::getInstance();
    centre->addObserver(this, kUseSuccess, [this](engine::Ref* o) { onFiredCallback(o); });
    centre->addObserver(this, kFriendSuccess, [this](engine::Ref* o) { friendAttackCallBack(o); });
    centre->addObserver(this, kUseError, [this](engine::Ref* o) { onUseRefused(o); });
}

// The observers capture `this`; left registered, they would call into a deleted object.
StrategyManager::~StrategyManager() { engine::NotificationCenter::getInstance()->removeAllObservers(this); }

// The lock is taken and counted before the request goes out, so the answer finds it whenever it
// comes.
void StrategyManager::sendUse(int itemId, const std::string& list, int num, bool lockTouch) {
    if (lockTouch) {
        CommonUtils::blockTouch();
        ++useLocks_;
    }
    CWeb::Request()->strategySelect(itemId, list, num);
}

// With no use lock outstanding this does nothing, so an answer to an unlocked request doesn't lift
// a lock that someone else holds.
void StrategyManager::releaseUseLock() {
    if (useLocks_ <= 0) return;
    --useLocks_;
    CommonUtils::resumeTouch();
}

void StrategyManager::closeWindowOnce() {
    if (!closePending_) return;
    closePending_ = false;
    WindowManager::Self()->goBack(nullptr);
}

void StrategyManager::onUseRefused(engine::Ref* object) {
    releaseUseLock();
    const std::string* raw = textOf(object);
    if (!raw) return;
    engine::log("@@ STRAT: strategy refused: %s", raw->c_str());
    const std::vector<std::string> fields = split(*raw, "#");
    const std::string key = strategy::refusalTextKey(strategy::refusalCode(*raw));
    // Both toasts can appear for one refusal: the text for its code, then the reply's second '#'
    // field if there is one.
    if (!key.empty()) WindowManager::Self()->alert(CLanguage::Self()->getData(key));
    if (fields.size() >= 2) WindowManager::Self()->alert(fields[1]);
}

void StrategyManager::onFiredCallback(engine::Ref* object) {
    releaseUseLock();
    const std::string* raw = textOf(object);
    if (!raw) return;
    engine::log("@@ STRAT: ====================== NEW STRATEGY =========================");
    engine::log("@@ STRAT: %s", raw->c_str());
    const strategy::UseAnswer answer = strategy::parseUseAnswer(*raw);
    const auto* item = dynamic_cast<const StrategyItem*>(GameData::ItemData()->getElementByID(answer.itemId));
    // An answer that fails this check ends here, before the charge, so neither the SP nor the hand
    // changes.
    if (answer.status != 1 || !item || item->getEffectType() != answer.effectType) {
        engine::log("$$ CStrategyCell::onFiredCallback error : strategy not match : id : %d , effect id : %d",
                    answer.itemId, answer.effectType);
        return;
    }
    chargeSP(answer.cost);
    if (strategy::isValueChange(answer.effectType))
        changeValues(answer.data);
    else if (strategy::isReplacement(answer.effectType))
        replaceCards(answer.data);
    else if (answer.effectType == strategy::kForcedHandType)
        forceHandType(answer.itemId, answer.data);
}

void StrategyManager::changeValues(const std::string& data) {
    CPokerManager* hand = battleHand();
    std::vector<engine::FiniteTimeAction*> steps;
    for (const strategy::ValueChange& change : strategy::parseValueChanges(data)) {
        CPoker* card = hand ? hand->getPokerForIndex(change.index) : nullptr;
        if (!card) {
            engine::log("@@ STRAT: No hand card with index %d for a new value", change.index);
            continue;
        }
        if (engine::Sprite* shine = BattleFrameAnimation::create("kapai_shuzibianhuan_zt", 15, 0.04f, 1)) {
            shine->setPosition(engine::Vec2(113.f / 2 + 36, 154.f / 2 + 75));
            card->addChild(shine, kValueEffectZ);
        }
        CAudio::Self()->playEffect("card_number_change");
        // The code carries index and value, and the delayed step looks the card up again by index
        // instead of keeping its pointer.
        const int code = strategy::valueChangeCode(change.index, change.value);
        steps.push_back(engine::TargetedAction::create(
            card, engine::Sequence::create(engine::DelayTime::create(kValueStepDelay),
                                           engine::CallFunc::create([this, code] { firedCallbackHelper(code); }))));
    }
    closePending_ = true;
    if (steps.empty()) {
        closeWindowOnce();
        return;
    }
    // This lock belongs to the animation and isn't counted in `useLocks_`; the closing `kStepDone`
    // lifts it.
    CommonUtils::blockTouch();
    // The steps run side by side, so all values change after the same 0.16 seconds, and
    // `kStepDone` follows once the last step has ended.
    runOnScene(engine::Sequence::create(
        engine::Spawn::create(steps), engine::CallFunc::create([this] { firedCallbackHelper(strategy::kStepDone); })));
}

void StrategyManager::replaceCards(const std::string& data) {
    CPokerManager* hand = battleHand();
    const size_t handSize = hand ? hand->getPorkerList().size() : 0;
    std::vector<engine::FiniteTimeAction*> oldTurns, newTurns;
    unsigned mask = 0;
    for (const strategy::Replacement& r : strategy::parseReplacements(data, handSize)) {
        CPoker* old = cardAt(hand->getPorkerList(), static_cast<size_t>(r.position));
        // The new card takes the old one's index, so the two share it until `finishReplacement`
        // renumbers the hand.
        CPoker* fresh = old && old->getParent() ? CPoker::create(old->getIndex(), r.card) : nullptr;
        if (!fresh) continue;
        fresh->setPosition(old->getPosition());
        fresh->setPokerPosition(old->getPokerPosition());
        // Face down and hidden: it appears only when the old card is removed, and shows its face
        // halfway through its own turn.
        fresh->openPokerBack();
        fresh->setVisible(false);
        old->getParent()->addChild(fresh);
        engine::log("@@ STRAT: Replacing card on [%d]. Forcing Esuna.", r.position);
        old->setPokerState(PokerState_None, -1);
        // Appending keeps the positions of the old cards valid for the rest of the loop, and
        // `finishReplacement` relies on the new cards being at the end.
        hand->appendPoker(fresh);
        // One bit for each replaced position: positions 1 and 3 give 2 + 8 = 10.
        mask |= 1u << r.position;
        // At 90 degrees the card is edge-on, so swapping face for back there isn't seen.
        oldTurns.push_back(engine::TargetedAction::create(
            old, engine::Sequence::create(flip(0.f, 90.f), engine::CallFunc::create([old] { old->openPokerBack(); }),
                                          flip(90.f, 90.f))));
        newTurns.push_back(engine::TargetedAction::create(
            fresh,
            engine::Sequence::create(flip(180.f, -90.f), engine::CallFunc::create([fresh] { fresh->closePokerBack(); }),
                                     flip(90.f, -90.f))));
    }
    closePending_ = true;
    if (mask == 0) {
        closeWindowOnce();
        return;
    }
    const int code = strategy::replacementCode(mask);
    CommonUtils::blockTouch();
    // Order matters: the old cards turn face down (0.2 s), the step code swaps them for the new
    // ones, these rest face down for 0.5 s, then turn up (0.2 s). Touch returns after about 0.9 s.
    runOnScene(engine::Sequence::create(
        engine::Spawn::create(oldTurns),
        engine::Spawn::create(engine::CallFunc::create([this, code] { firedCallbackHelper(code); }),
                              engine::DelayTime::create(kNewCardsPause)),
        engine::Spawn::create(newTurns),
        engine::CallFunc::create([this] { firedCallbackHelper(strategy::kStepDone); })));
}

void StrategyManager::forceHandType(int itemId, const std::string& data) {
    const CStrategy* row = CStrategyData::Self()->getElementByID(itemId);
    // Without a table row the type is 0 (`NONE`), which passes the range check below with a
    // multiplier of 0.
    const int type = row ? StringToInt(row->getValue()) : 0;
    engine::log("强制出牌 %s，类型：%d", data.c_str(), type);
    CPokerManager* hand = battleHand();
    if (hand && type >= EMPTY && type <= ROYAL_FLUSH) {
        hand->setCurrentPokerType(static_cast<POKER_TYPE>(type));
        hand->displayPokerTypeState(row ? row->getMultiplyFix() : 0.f);
        engine::log("@@ POKER: Poker Atk Chg Triggered by Action: Strategy Module.");
        engine::NotificationCenter::getInstance()->postNotification("PokerATKChange", engine::Integer::create(type));
    } else if (hand) {
        engine::log("@@ STRAT: Strategy %d forces no hand type (%d)", itemId, type);
    }
    // The cards to play: hand cards only, each once.
    std::string cards;
    std::vector<int> seen;
    for (const std::string& piece : tables::splitNonEmpty(data, ",")) {
        const int index = StringToInt(piece);
        // If the hand holds cards 3 and 5, "3,3,5" becomes "3,5"; pieces beyond the selection
        // limit are dropped as well.
        if (!hand || !hand->getPokerForIndex(index) || std::find(seen.begin(), seen.end(), index) != seen.end() ||
            seen.size() >= static_cast<size_t>(CPokerManager::kMaxSelected)) {
            engine::log("@@ STRAT: Skipping forced card index %s", piece.c_str());
            continue;
        }
        seen.push_back(index);
        cards += (cards.empty() ? "" : ",") + IntToString(index);
    }
    // A non-empty list means that a hand was found, and so that the battle layer exists.
    if (!cards.empty()) NewBattleLayer::getInstance()->requestSelectPokerAttack(cards);
    WindowManager::Self()->goBack(nullptr);
}

void StrategyManager::firedCallbackHelper(engine::Ref* object) {
    if (auto* code = dynamic_cast<engine::Integer*>(object)) firedCallbackHelper(code->getValue());
}

// Final codes only lift the animation's lock. Any other code first closes the window, even if the
// battle is gone by then; of several value steps only the first one does so.
void StrategyManager::firedCallbackHelper(int code) {
    if (code == strategy::kStepDone) {
        CommonUtils::resumeTouch();
        return;
    }
    closeWindowOnce();
    const strategy::Step step = strategy::decodeStep(code);
    CPokerManager* hand = battleHand();
    if (!hand || step.kind < 10 || step.kind > 35) return;
    if (strategy::isValueChange(step.kind)) {
        if (CPoker* card = hand->getPokerForIndex(step.index)) {
            card->changePokerValue(step.value);
            hand->selectedStateChaos();
        }
    } else if (strategy::isReplacement(step.kind)) {
        finishReplacement(step.mask);
    }
}

// Works out old and new cards from the mask alone. Example: a hand of 5 with mask 10 now lists 7
// cards, 2 of them new, so the new ones start at 5; positions 5 and 6 are shown, 1 and 3 removed.
void StrategyManager::finishReplacement(unsigned mask) {
    CPokerManager* hand = battleHand();
    const CPokerManager::CardList list = hand->getPorkerList();
    size_t replaced = 0;
    for (unsigned p = 0; p < 7; ++p) replaced += (mask >> p) & 1u;
    // Keeps the unsigned subtraction below from wrapping around.
    if (replaced > list.size()) return;
    // The new cards were appended after the cards they replace.
    const size_t firstNew = list.size() - replaced;
    std::vector<CPoker*> gone;
    size_t k = 0;
    for (unsigned p = 0; p < 7; ++p) {
        if (!((mask >> p) & 1u)) continue;
        // `k` moves on with every set bit, pairing the lowest replaced position with the first
        // appended card.
        CPoker* fresh = cardAt(list, firstNew + k++);
        CPoker* old = p < firstNew ? cardAt(list, p) : nullptr;
        if (fresh) fresh->setVisible(true);
        if (old) gone.push_back(old);
    }
    for (CPoker* old : gone) {
        old->removeFromParent();
        hand->removeForCurPoker(old);
    }
    // New cards still carry the indexes of those they replaced, and a removal leaves gaps in list
    // order; renumbering from 0 makes each index equal the card's position again.
    int index = 0;
    for (const auto& card : hand->getPorkerList()) card->setIndex(index++);
    hand->selectedStateChaos();
}

// An answer without a script costs nothing and is handed on whole. The window closes and touch
// resumes even when the object holds no text, so the player isn't left locked out.
void StrategyManager::friendAttackCallBack(engine::Ref* object) {
    const std::string* raw = textOf(object);
    strategy::FriendAnswer answer;
    if (raw) answer = strategy::parseFriendAnswer(*raw);
    if (answer.hasScript) chargeSP(answer.cost);
    WindowManager::Self()->goBack(nullptr);
    if (raw) NewBattleData::getInstance()->parseFriendAttack(answer.hasScript ? answer.attackText : *raw);
    CommonUtils::resumeTouch();
}
