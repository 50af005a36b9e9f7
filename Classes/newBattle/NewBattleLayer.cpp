/*
 * Runs the battle screen as a state machine: a signal enters through handleSignal, dispatchSignal
 * gives it to the handler of the current state, and that handler moves the turn on. A wave goes
 * from the walk-in through dialogue, deal and round alert to the player's choice, which is sent to
 * the server. The reply is played from the model's queues: effects before the player, player
 * attackers, effects before the enemy, enemy attackers, closing effects, then fightEnd picks the
 * next step. Waits run on the layer's own clock. Handlers share units_ by location, attackers_ by
 * attack index, and the counters in flags_, which a state change clears.
 */
#include "newBattle/NewBattleLayer.h"

#include <algorithm>

#include "base/Numbers.h"
#include "data/CBattle.h"
#include "engine/support/NotificationCenter.h"
#include "model/DB_User.h"
#include "data/CGlobalConfig.h"
#include "engine/actions/Action.h"
#include "engine/base/Log.h"
#include "engine/base/Values.h"
#include "engine/display/Sprite.h"
#include "newBattle/BattleDialogue.h"
#include "newBattle/BattlePVPLayer.h"
#include "newBattle/BattleSKPlayerSprite.h"
#include "newBattle/BattleShakeScreen.h"
#include "newBattle/BattleSkillMap.h"
#include "newBattle/NewBattleBuff.h"
#include "newBattle/NewSKEffectSprite.h"
#include "newBattle/CLayerBattleEndGameOver.h"
#include "newBattle/CPoker.h"
#include "newBattle/CPokerManager.h"
#include "newBattle/NewBattleData.h"
#include "newBattle/NewBattleUI.h"
#include "newBattle/NewBattleUnitStateBar.h"
#include "newBattle/PokerPatternData.h"
#include "shell/BaseDialog.h"
#include "base/CAudio.h"
#include "base/DesignCanvas.h"
#include "base/CLanguage.h"
#include "base/GameSceneName.h"
#include "shell/NewGameGuideManager.h"
#include "shell/NewSKBaseSprite.h"
#include "base/StringHelpers.h"
#include "shell/WindowManager.h"
#include "widgets/CommonUtils.h"

namespace {
// Holds one reference; the layer leaves the scene when it goes.
hollin::Singleton<NewBattleLayer> gInstance{"NewBattleLayer",
                                            hollin::ResetOrder::NewBattleLayer,
                                            {[](NewBattleLayer& layer) { static_cast<engine::Node&>(layer).init(); },
                                             [](NewBattleLayer* layer) {
                                                 // Detaching comes first while the singleton's
                                                 // reference still keeps the layer alive. Released
                                                 // first, a layer without a parent could be gone
                                                 // before removeFromParent runs on it.
                                                 layer->removeFromParent();
                                                 layer->release();
                                             }}};

// The touch-block counter belongs to the process, not to one visit.
int gTouchBlocks = 0;
hollin::ResetHook gTouchBlocksReset{"NewBattleLayer touch blocks", hollin::ResetOrder::BattleTouchLock,
                                    [] { gTouchBlocks = 0; }, [] { return gTouchBlocks != 0; }};

// The same id as NewBattleData::kTutorialStageId; the two have to change together, or the screen
// would treat the tutorial as an ordinary battle.
constexpr int kTutorialBattle = 10000;
// The hexadecimal value does not fit a positive int; the cast gives -2147483545, which is 103
// above the smallest int.
constexpr int kExitDialogPriority = static_cast<int>(0x80000067);
// Width of the battle picture from which changeBattleBg cuts its three windows; a narrower picture
// would leave the right window partly outside it.
constexpr float kPlayfieldWidth = 2040.f;
constexpr float kScreenWidth = hollin::kDesignWidth;
constexpr float kScreenHeight = hollin::kDesignHeight;
constexpr int kAlertZ = 10000;
// One below the largest int, so adding 1 to it still does not overflow.
constexpr int kTopZ = 0x7ffffffe;
// Where the player's figure stops when it walks in. Enemies use battlePosition with BP_STAND for
// the same walk.
const engine::Vec2 kPlayerArrival(183.f, 280.f);

// The values are indexes into subLayers_ and also the tags of those nodes. init creates
// kSubLayerCount nodes in this order, so that count has to cover the largest value here.
enum SubLayer {
    kHidden = 0,
    kBackground = 1,
    kCards = 2,
    kFigures = 3,
    kBars = 4,
    kHud = 5,
    kResults = 6,
    kDialogs = 7
};

// A missing argument and one that is no Integer both read as 0. post relies on this: it sends
// index 0 as no argument at all.
int integerArgument(const std::vector<engine::Ref*>& arguments, size_t at = 0) {
    if (arguments.size() <= at) return 0;
    auto* number = dynamic_cast<engine::Integer*>(arguments[at]);
    return number ? number->getValue() : 0;
}

// Searches the whole list because the figure has no fixed place: BS_ATTACKER_GONE, for one,
// carries the attack index first and the figure second.
BattleSKPlayerSprite* figureArgument(const std::vector<engine::Ref*>& arguments) {
    for (engine::Ref* argument : arguments)
        if (auto* figure = dynamic_cast<BattleSKPlayerSprite*>(argument)) return figure;
    return nullptr;
}

// The model is reached anew each time: a reset may have replaced it.
NewBattleData* model() { return NewBattleData::getInstance(); }

std::vector<int> numbersOf(const std::string& text) { return hollin::readInts(text, ";", hollin::kIntFields); }

}  // namespace

// handleSignal calls through this object. Its default function asks for the singleton at the
// moment of the call, so the current layer receives the signal, not necessarily the one that sent
// it.
hollin::Seam<void(int, const std::vector<engine::Ref*>&)>& NewBattleLayer::signalSink() {
    static hollin::Seam<void(int, const std::vector<engine::Ref*>&)> seam{
        "NewBattleLayer signalSink", [](int signal, const std::vector<engine::Ref*>& arguments) {
            getInstance()->dispatchSignal(signal, arguments);
        }};
    return seam;
}

hollin::Seam<void()>& NewBattleLayer::fightStarter() {
    static hollin::Seam<void()> seam{"NewBattleLayer fightStarter", [] { getInstance()->beginFight(); }};
    return seam;
}

NewBattleLayer* NewBattleLayer::getInstance() { return gInstance.get(); }
bool NewBattleLayer::hasInstance() { return gInstance.exists(); }
void NewBattleLayer::destroyInstance() { gInstance.drop(); }

std::string NewBattleLayer::getDescriptionDetail() const {
    return "mode=" + std::to_string(battleMode_) + " state=" + std::to_string(state_) +
           " units=" + std::to_string(units_.size()) + " attackers=" + std::to_string(attackers_.size());
}

// The singleton runs this when it creates the layer. The initialised_ guard keeps a second call
// from adding another set of sublayers, which would shift nothing in the old indexes but double
// the nodes.
bool NewBattleLayer::init() {
    if (initialised_) return true;
    if (!engine::Layer::init()) return false;
    setTouchMode(engine::TouchMode::OneByOne);
    setTouchPriority(kTouchPriority);
    setTouchEnabled(true);
    for (int i = 0; i < kSubLayerCount; ++i) {
        engine::Node* sub = engine::Node::create();
        sub->setTag(i);
        addChild(sub);
        subLayers_.push_back(sub);
    }
    runnerNode_ = engine::Node::create();
    addChild(runnerNode_);
    BattleShakeMap::getInstance();
    BattleSkillMap::getInstance();
    BattleEffectMap::getInstance();
    NewBattleBuffMap::getInstance();
    clearBattleStack();
    state_ = LS_IDLE;
    initialised_ = true;
    return true;
}

// While at least one block is held the layer claims the touch; at zero it lets the touch go on to
// others.
bool NewBattleLayer::ccTouchBegan(engine::Touch*, engine::Event*) { return gTouchBlocks > 0; }

// The layer outlives a visit, so the fields of one visit are set anew here, not in init. The block
// taken below is released by callBattleDialog once the units stand, or at once for an arena
// replay, which has no walk-in of this layer to wait for.
void NewBattleLayer::onEnter() {
    engine::Layer::onEnter();
    clearBattleStack();
    scheduleUpdate();
    blockTouch();
    firstDeal_ = true;
    exitLocked_ = false;
    alertPlaying_ = false;
    roundAlert_ = nullptr;
    handAnimation_ = nullptr;
    speedLineNode_ = nullptr;
    skillBanner_ = nullptr;
    skillLabel_ = nullptr;
    skillOwner_ = 0;
    skillOpening_ = skillClosing_ = false;
    scoreQueues_.clear();
    background_ = nullptr;
    const CBattle* battle = model()->getBattle();
    autoAttackFlag_ = false;
    autoAttackEnable_ = true;
    autoTickId_ = 0;
    autoAttackStep_ = AutoBattle::Step_Start;
    autoSelectList_.clear();
    // Raised on entering and again on leaving, so a value remembered from one visit no longer
    // equals the current one in the next.
    ++autoRun_;
    battleUI_ = NewBattleUI::create(battleMode_, isPVE() && battle ? battle->getBattleType() : 1);
    if (battleUI_) subLayers_[kHud]->addChild(battleUI_);
    if (isPVE() && battleUI_) battleUI_->setSP(model()->getCurrentSP(), false);
    // Computed before the labels are written, because a resumed battle can arrive with kills and
    // multiplier already counted.
    model()->setScore(calculateScore());
    updateLabels();
    // Comes after the UI because the cards hang on the UI's poker node. The layer takes its own
    // reference, and the model is then told of this hand so that round scripts can read and mark
    // it; onExit withdraws it.
    pokerManager_ = CPokerManager::create(battleUI_ ? battleUI_->getPokerNode() : nullptr);
    pokerManager_->retain();
    model()->setHand(pokerManager_);
    if (battleMode_ == kModeArenaReplay) {
        model()->initPVP();
        engine::Sprite* court = CommonUtils::loadSprite("bg_court.png");
        court->setAnchorPoint(engine::Vec2(0.f, 1.f));
        court->setPosition(engine::Vec2(0.f, kScreenHeight));
        subLayers_[kBackground]->addChild(court);
        background_ = court;
        BattlePVPLayer* replay = BattlePVPLayer::getInstance();
        if (!replay->getParent()) subLayers_[kDialogs]->addChild(replay);
        resumeTouch();
        return;
    }
    // An arena replay has already returned above, before the two observers are added. onExit
    // therefore leaves their removal out in that mode.
    if (!isPVE()) return;
    changeBattleBg();
    if (model()->getBattleId() == kTutorialBattle) {
        // Switched off for the tutorial and switched on again in onExit. The exit button is hidden
        // permanently, so the resumeExitButton call of each new turn cannot bring it back.
        DB_User::GetData()->setNeedFireCardLongTouch(false);
        hideExitButton(true);
        hideAutoButton();
    }
    // The dialogue has to know the battle before the fade-in starts, since the walk-in it leads to
    // ends in BattleDialogue::trigger.
    BattleDialogue::Self()->init(model()->getBattleId());
    battleUIFadeIn();
    engine::NotificationCenter* center = engine::NotificationCenter::getInstance();
    center->addObserver(this, "PokerLongTouchInEvent304", [this](engine::Ref* object) { showCardInfo(object); });
    center->addObserver(this, "PokerLongTouchOutEvent378", [this](engine::Ref* object) { hideCardInfo(object); });
}

void NewBattleLayer::onExit() {
    // Withdraws the hand only if the model still holds this one, and asks hasInstance first so
    // that the check itself does not create a model. It has to happen before the UI and the cards
    // are let go.
    if (NewBattleData::hasInstance() && model()->getHand() == pokerManager_) model()->setHand(nullptr);
    setAutoAttackFlag(false);
    autoSelectList_.clear();
    ++autoRun_;
    releaseBattleUI();
    roundAlert_ = nullptr;
    if (battleMode_ != kModeArenaReplay) {
        engine::NotificationCenter::getInstance()->removeObserver(this, "PokerLongTouchInEvent304");
        engine::NotificationCenter::getInstance()->removeObserver(this, "PokerLongTouchOutEvent378");
        // Has to read the battle id before the reset further down empties the model; after it the
        // tutorial could no longer be told from another battle and long touch would stay off.
        if (model()->getBattleId() == kTutorialBattle) DB_User::GetData()->setNeedFireCardLongTouch(true);
    }
    // Only the children go. The sublayer nodes themselves are made once in init and are used again
    // by the next visit.
    for (engine::Node* sub : subLayers_) sub->removeAllChildren();
    BattleShakeScreen::cancel();
    resumeTouch();
    unscheduleUpdate();
    // Pending clock callbacks hold this layer and figures of the visit. Dropping them here keeps a
    // leftover step of this battle from running in the next one.
    clearBattleStack();
    NewBattleData::getInstance()->reset();
    // A visit may end without doExit (the daily reset leaves the battle
    // scene in the middle of a turn): the next battle, created or resumed,
    // starts in the state of a battle-less layer.
    changeBattleState(LS_IDLE);
    engine::Layer::onExit();
}

engine::Node* NewBattleLayer::getLayerByIndex(int index) const {
    if (index < 0 || index >= static_cast<int>(subLayers_.size())) return nullptr;
    return subLayers_[static_cast<size_t>(index)];
}

// Blocks nest, so each needs its own resume. A normal turn balances: beginFight takes one,
// fromFlushPokerToIdle gives it back, showNewRoundAlert takes one and gives it back when the alert
// has ended.
void NewBattleLayer::blockTouch() {
    gTouchBlocksReset.touch();
    ++gTouchBlocks;
}

void NewBattleLayer::resumeTouch() {
    // Stops at zero: a resume without a block would otherwise leave -1, and the next block would
    // then raise the counter to 0 and block nothing.
    if (gTouchBlocks > 0) --gTouchBlocks;
}

int NewBattleLayer::getTouchBlockCount() { return gTouchBlocks; }

// ---- The clock ----

unsigned NewBattleLayer::delayCallback(float delay, std::function<void()> callback, bool repeat) {
    // A delay below kImmediate runs the callback inside this call, before the caller's next line.
    // The id 0 then means that nothing is pending, since stored entries count from 1.
    if (delay < kImmediate) {
        if (callback) callback();
        return 0;
    }
    const unsigned id = ++clockCounter_;
    delayCallbacks_[id] = DelayCallback{delay, clockTotal_, std::move(callback), repeat};
    return id;
}

// Forgets the units without calling remove on them, unlike clearBattleUnit. The clock's ids start
// again from 1, so an id from before the clearing can name a new entry; the raised generation
// tells a running update that its ids are stale.
void NewBattleLayer::clearBattleStack() {
    units_.clear();
    attackers_.clear();
    delayCallbacks_.clear();
    flags_.clear();
    clockCounter_ = 0;
    clockTotal_ = 0.f;
    ++clockGeneration_;
}

void NewBattleLayer::update(float dt) {
    // The clock stands still while nothing waits, which does no harm because entries store their
    // start on the same clock.
    if (delayCallbacks_.empty()) return;
    clockTotal_ += dt;
    const unsigned generation = clockGeneration_;
    // Walks a copy, as callbacks add entries. An entry added during the walk is first looked at in
    // the next frame, and one erased meanwhile would still run, since the copy holds it.
    const std::map<unsigned, DelayCallback> walk = delayCallbacks_;
    std::vector<unsigned> done;
    for (const auto& [id, entry] : walk) {
        // Fires on the first frame past the due time: an entry made at clock 4.0 with a delay of
        // 1.5 runs once the total exceeds 5.5.
        if (!(clockTotal_ > entry.start + entry.delay)) continue;
        if (entry.callback) entry.callback();
        // A callback may have cleared the clock; what it holds now is not
        // this walk's to change.
        if (generation != clockGeneration_) return;
        if (!entry.repeat) {
            done.push_back(id);
            continue;
        }
        auto stored = delayCallbacks_.find(id);
        // A repeating entry restarts from the present total, not from its due time, so a late
        // frame moves the later runs back as well.
        if (stored != delayCallbacks_.end()) stored->second.start = clockTotal_;
    }
    for (unsigned id : done) delayCallbacks_.erase(id);
}

// Sends a signal later. The index travels by value, so the attacker may be gone by then; the
// handlers look it up again and drop an unknown one.
void NewBattleLayer::post(float delay, int signal, int index) {
    delayCallback(delay, [this, signal, index] {
        if (index != 0) {
            handleSignal(signal, {engine::Integer::create(index)});
        } else {
            handleSignal(signal);
        }
    });
}

// ---- Units ----

NewBattleLayer::ArenaHooks& NewBattleLayer::arena() {
    // The signal function reaches the arena director through getInstance, while the unit function
    // asks hasInstance first and answers with an empty unit, so a mere question does not create
    // the director.
    static ArenaHooks hooks{{"NewBattleLayer arenaSignal",
                             [](int signal, unsigned index, BattleSKPlayerSprite* figure) {
                                 BattlePVPLayer::getInstance()->battleSignal(signal, index, figure);
                             }},
                            {"NewBattleLayer arenaUnit", [](int location) {
                                 return BattlePVPLayer::hasInstance() ? BattlePVPLayer::getInstance()->unitAt(location)
                                                                      : BattleUnit();
                             }}};
    return hooks;
}

BattleUnit NewBattleLayer::getBattleUnit(int location) const {
    if (battleMode_ == kModeArenaReplay) {
        // The arena's record of that location, when it is the record of that location.
        const BattleUnit unit = arena().unit(location);
        return unit.getLocation() == location ? unit : BattleUnit();
    }
    auto found = units_.find(location);
    return found == units_.end() ? BattleUnit() : found->second;
}

// Takes the old unit of the location off the screen before its entry is replaced; overwriting the
// entry alone would skip its remove call.
void NewBattleLayer::addBattleUnit(int location, const BattleUnit& unit) {
    auto found = units_.find(location);
    if (found != units_.end()) {
        found->second.remove();
        units_.erase(found);
    }
    units_[location] = unit;
}

void NewBattleLayer::clearBattleUnit() {
    for (auto& [location, unit] : units_) unit.remove();
    units_.clear();
}

void NewBattleLayer::changeBattleBg() {
    if (background_) background_->removeFromParent();
    background_ = nullptr;
    const CBattle* battle = model()->getBattle();
    if (!battle) return;
    // The picture moves through three windows from left to right and starts over: rounds 0 and 3
    // show the left edge, 1 and 4 the middle, 2 and 5 the right edge.
    const int window = model()->getCurrentRound() % 3;
    const float x = window == 0   ? 0.f
                    : window == 1 ? (kPlayfieldWidth - kScreenWidth) / 2
                                  : kPlayfieldWidth - kScreenWidth;
    engine::Sprite* picture =
        engine::Sprite::create(battle->getBackGroundName() + ".png", engine::Rect(x, 0.f, kScreenWidth, kScreenHeight));
    if (!picture) return;
    picture->setAnchorPoint(engine::Vec2(0.f, 1.f));
    picture->setPosition(engine::Vec2(0.f, kScreenHeight));
    subLayers_[kBackground]->addChild(picture);
    background_ = picture;
}

// A permanent hide sets exitLocked_, which makes resumeExitButton do nothing until onEnter clears
// it. beginFight hides without the lock, so the button returns with the next turn.
void NewBattleLayer::hideExitButton(bool permanent) {
    if (battleUI_) battleUI_->setExitButtonShown(false);
    if (permanent) exitLocked_ = true;
}

void NewBattleLayer::resumeExitButton() {
    if (battleUI_ && !exitLocked_) battleUI_->setExitButtonShown(true);
}

// ---- The state machine ----

void NewBattleLayer::handleSignal(int signal, const std::vector<engine::Ref*>& arguments) {
    signalSink()(signal, arguments);
}

// Drops the counters and arrival flags with the state. Whoever counts for a new state has to
// change the state first and count afterwards, as newRoundStart does.
void NewBattleLayer::changeBattleState(int state) {
    state_ = state;
    flags_.clear();
}

void NewBattleLayer::addSignalCount(int signal) { ++flags_[signal]; }

// True for the report that brings the counter to exactly zero: three walking units give 2, 1, then
// 0 and true. A surplus report makes it -1 and false, so the follow-up step is not started twice.
bool NewBattleLayer::delAndCheckSignalCount(int signal) { return --flags_[signal] == 0; }

// A key that was not set reads as 0, which attackerInPosition takes for neither of its two walks.
int NewBattleLayer::getFlag(int key) { return flags_[key]; }

// Signals are dropped when the model is not in battle, so late reports of figures have no effect
// after a reset.
void NewBattleLayer::dispatchSignal(int signal, const std::vector<engine::Ref*>& arguments) {
    if (!model()->isInBattle()) return;
    switch (state_) {
        case LS_IDLE: idleSignal(signal, arguments); return;
        case LS_UNITS_ENTER: unitsEnterSignal(signal, arguments); return;
        case LS_CHOOSE: chooseSignal(signal, arguments); return;
        case LS_WAIT_SERVER: waitServerSignal(signal, arguments); return;
        case LS_PLAYBACK: playbackSignal(signal, arguments); return;
        case LS_PVP_ENTER:
        case LS_PVP_ATTACK: arenaSignal(signal, arguments); return;
        default:
            // The halted state ignores everything, and so do the arena's other states.
            return;
    }
}

// Only the reply to a battle creation is heard here. The state stays idle during the scene change;
// newRoundStart is what leaves it.
void NewBattleLayer::idleSignal(int signal, const std::vector<engine::Ref*>& arguments) {
    if (signal != BS_REPLY || integerArgument(arguments) != BS_NEW_BATTLE) return;
    setBattleMode(kModePVE);
    WindowManager::Self()->switchTo(GAME_SCENE_BATTLE);
}

void NewBattleLayer::unitsEnterSignal(int signal, const std::vector<engine::Ref*>& arguments) {
    if (signal == BS_IN_POSITION) unitArrived(figureArgument(arguments));
}

// The one state that accepts an attack, an exit or a target from the player. A second tap on
// attack finds LS_WAIT_SERVER, whose handler ignores it, so a round is not sent twice.
void NewBattleLayer::chooseSignal(int signal, const std::vector<engine::Ref*>& arguments) {
    switch (signal) {
        case BS_ATTACK: sendRound(); return;
        case BS_EXIT:
            openExitQuestion();
            changeBattleState(LS_HALTED);
            return;
        case BS_TARGET: currentTarget_ = integerArgument(arguments); return;
        default: return;
    }
}

void NewBattleLayer::sendRound() {
    std::map<std::string, std::string> parameters{
        {"stage", std::to_string(model()->getCurrentRound())},
        {"poke", pokerManager_ ? pokerManager_->getSelectedParam() : std::string()},
        {"enemy", std::to_string(currentTarget_)}};
    // The wait state is set before the request goes out, because waitServerSignal is the handler
    // that hears the reply and requestRefused acts only in this state.
    changeBattleState(LS_WAIT_SERVER);
    model()->requestAttack(parameters);
}

// A reply carries its kind as the integer argument. After a score reply the end of the battle is
// still to be requested, so that case sends a further request and waits again; exit and end
// replies halt the layer.
void NewBattleLayer::waitServerSignal(int signal, const std::vector<engine::Ref*>& arguments) {
    if (signal != BS_REPLY) return;
    switch (integerArgument(arguments)) {
        case BS_ATTACK:
            changeBattleState(LS_PLAYBACK);
            startFight();
            return;
        case BS_EXIT:
        case BS_END: changeBattleState(LS_HALTED); return;
        case BS_SCORE: requestEndBattle(); return;
        default: return;
    }
}

void NewBattleLayer::arenaSignal(int signal, const std::vector<engine::Ref*>& arguments) {
    // The arena director hears the figures' reports in its two states that
    // wait for them.
    const bool heard = signal == BS_IN_POSITION ||
                       (state_ == LS_PVP_ATTACK && (signal == BS_ATTACK_MOVED || signal == BS_UNIT_DEAD ||
                                                    signal == BS_ATTACKER_GONE || signal == BS_ATTACK_DONE));
    if (heard) arena().signal(signal, static_cast<unsigned>(integerArgument(arguments)), figureArgument(arguments));
}

// Plays the round by signals that call forth each other. A signal without an Integer argument
// gives index 0, and attack indexes start at 1, so the attacker handlers find no entry for it and
// return.
void NewBattleLayer::playbackSignal(int signal, const std::vector<engine::Ref*>& arguments) {
    const auto index = static_cast<unsigned>(integerArgument(arguments));
    switch (signal) {
        case BS_HAND_SHOWN: beforePlayerAttack(); return;
        case BS_BEFORE_PLAYER:
        case BS_BEFORE_ENEMY:
        case BS_AFTER_ALL: playQueue(signal); return;
        case BS_ATTACKER_BEFORE:
        case BS_ATTACKER_AFTER: playAttackerHits(index, signal); return;
        case BS_ATTACKER_START: attackerStarted(index); return;
        case BS_ATTACKER_PLACE: placeAttacker(index); return;
        case BS_PLAYER_DONE:
            recoverBattleBackground();
            delayCallback(1.f, [this] { beforeEnemyAttack(); });
            return;
        case BS_ENEMY_DONE: delayCallback(0.f, [this] { afterAllAttack(); }); return;
        case BS_ATTACK_MOVED: attackMoved(index); return;
        case BS_UNIT_DEAD: unitDied(figureArgument(arguments)); return;
        case BS_ATTACKER_GONE: attackerGone(index); return;
        case BS_IN_POSITION: attackerInPosition(index); return;
        case BS_ATTACK_DONE: attackerAfterAttack(index); return;
        default: return;
    }
}

void NewBattleLayer::beforePlayerAttack() { post(0.f, BS_BEFORE_PLAYER); }

// Counts the attacker as under way; checkAttackCounter takes the count back. An attacker that is
// not sequential brings in the next one of its side after its own delay, so several can act at
// once. A sequential one leaves that to checkAttackCounter.
void NewBattleLayer::attackerStarted(unsigned index) {
    auto found = attackers_.find(index);
    if (found == attackers_.end()) return;
    addSignalCount(BS_ATTACK_MOVED);
    if (!found->second.info.sequential) {
        const int side = found->second.info.side;
        delayCallback(found->second.info.delay, [this, side] { callNextAttacker(side); });
    }
}

// A player attacker is created without a parent and enters the scene here. Without a figure the
// step still goes on to the hits, or the turn would wait for an attacker that cannot report.
void NewBattleLayer::placeAttacker(unsigned index) {
    auto found = attackers_.find(index);
    if (found == attackers_.end()) return;
    BattleSKPlayerSprite* figure = found->second.figure.get();
    if (figure) {
        figure->setPosition(battlePosition(found->second.info.location, BP_SHOW));
        if (!figure->getParent()) subLayers_[kFigures]->addChild(figure, battleLocationZ(found->second.info.location));
    }
    attackerBeforeAttack(index);
}

void NewBattleLayer::attackMoved(unsigned index) {
    auto found = attackers_.find(index);
    if (found == attackers_.end() || !found->second.figure) return;
    if (BattleSkillMap::getInstance()->getSkill(found->second.info.skillAnimationId).isHideSprite)
        found->second.figure->setVisible(false);
}

// The counter is settled first because checkAttackCounter needs the entry. Once erased, a repeated
// report for the same index finds nothing and changes nothing.
void NewBattleLayer::attackerGone(unsigned index) {
    checkAttackCounter(index);
    attackers_.erase(index);
}

// The flag tells the two walks of an attacker apart: attackerMove sets 99 for the way to the
// target, so arrival starts the attack; attackerFinish sets 100 for the way home, so arrival turns
// the figure round and ends the attack.
void NewBattleLayer::attackerInPosition(unsigned index) {
    const int flag = getFlag(altFlagKey(BS_IN_POSITION, static_cast<int>(index)));
    auto found = attackers_.find(index);
    if (found == attackers_.end()) return;
    if (flag == 99) {
        delayCallback(0.f, [this, index] { attackerAttack(index); });
    } else if (flag == 100) {
        if (found->second.figure) found->second.figure->changeDirection(SKDirection_Mirrored);
        attackerGone(index);
    }
}

void NewBattleLayer::attackerAttack(unsigned index) {
    auto attacker = attackers_.find(index);
    if (attacker == attackers_.end()) return;
    if (attacker->second.figure) {
        attacker->second.figure->startAttack(index, attacker->second.info);
    } else {
        post(kNextFrame, BS_ATTACK_DONE, static_cast<int>(index));
    }
}

// Plays one hit per call. influenceAction posts the same signal with the same index, which leads
// back here until the list is empty: two hits before an attack take three signals, and the third
// starts the move. The list after the attack ends in attackerFinish.
void NewBattleLayer::playAttackerHits(unsigned index, int signal) {
    auto found = attackers_.find(index);
    if (found == attackers_.end()) return;
    const bool before = signal == BS_ATTACKER_BEFORE;
    auto& hits = before ? found->second.info.beforeHits : found->second.info.afterHits;
    if (hits.empty()) {
        if (before)
            attackerMove(index);
        else
            attackerFinish(index);
        return;
    }
    // Copied before the erase, which would leave a reference to the first element dangling.
    const BattleUnitAttackInfluence influence = hits.front();
    hits.erase(hits.begin());
    influenceAction(influence, signal, index);
}

void NewBattleLayer::clickAttack() {
    blockTouch();
    handleSignal(BS_ATTACK);
    resumeTouch();
}

void NewBattleLayer::exitBattle() {
    blockTouch();
    handleSignal(BS_EXIT);
    resumeTouch();
}

void NewBattleLayer::requestSelectPokerAttack(const std::string& indices) {
    if (pokerManager_) pokerManager_->addSelectPoker(indices);
    clickAttack();
}

// Both the exit question and the defeat screen leave the layer halted, so the request is accepted
// from either. In another state the call does nothing.
void NewBattleLayer::requestExit() {
    if (state_ != LS_HALTED) return;
    model()->requestExit();
    changeBattleState(LS_WAIT_SERVER);
}

void NewBattleLayer::cancelExit() {
    if (state_ != LS_HALTED) return;
    changeBattleState(LS_CHOOSE);
}

void NewBattleLayer::doExit() {
    changeBattleState(LS_IDLE);
    WindowManager::Self()->switchTo(GAME_SCENE_MAIN);
}

void NewBattleLayer::requestEndBattle() {
    changeBattleState(LS_WAIT_SERVER);
    model()->requestBattleEnd();
}

// Handles a request that failed while its reply was awaited. A failed round returns to the choice
// so the player can send again. For the other requests the layer halts and shows a dialog whose
// one button runs doExit. In other states a refusal is ignored.
void NewBattleLayer::requestRefused(int signal) {
    if (state_ != LS_WAIT_SERVER) return;
    CLanguage* texts = CLanguage::Self();
    if (signal == BS_ATTACK) {
        WindowManager::Self()->alert(texts->getData("网络请求失败"));
        changeBattleState(LS_CHOOSE);
        resumeExitButton();
        return;
    }
    // The battle is over on this side; what the server kept comes back with
    // the next login's unfinished battle.
    changeBattleState(LS_HALTED);
    DialogData* data = DialogData::create();
    data->title = texts->getData("退出战斗");
    data->text = texts->getData("网络请求失败");
    data->okLabel = texts->getData("确定");
    data->style = DialogData::OneCentred;
    data->okFunction = [] { NewBattleLayer::getInstance()->doExit(); };
    subLayers_[kDialogs]->addChild(BaseDialog::create(data, kExitDialogPriority));
}

void NewBattleLayer::openExitQuestion() {
    CLanguage* texts = CLanguage::Self();
    DialogData* data = DialogData::create();
    data->title = texts->getData("退出战斗");
    data->text = texts->getData("退出战斗将无法获得任何奖励和掉落,是否退出?");
    data->okLabel = texts->getData("确定");
    data->cancelLabel = texts->getData("取消");
    data->okFunction = [] { NewBattleLayer::getInstance()->requestExit(); };
    data->cancelFunction = [] { NewBattleLayer::getInstance()->cancelExit(); };
    subLayers_[kDialogs]->addChild(BaseDialog::create(data, kExitDialogPriority));
}

// ---- Waves ----

void NewBattleLayer::updateLabels() {
    if (!battleUI_) return;
    battleUI_->setScoreText(std::to_string(model()->getScore()));
    battleUI_->setCountText(std::to_string(model()->getCurrentMultiply()));
    const CBattle* battle = model()->getBattle();
    // Rounds count from 0 in the model and from 1 on the screen: round 0 of a battle with three
    // rounds reads "1/3". Without a battle the maximum shows as 0.
    battleUI_->setWaveText(std::to_string(model()->getCurrentRound() + 1) + "/" +
                           std::to_string(battle ? battle->getRoundMaxCount() : 0));
}

void NewBattleLayer::battleUIFadeIn() {
    // The black cover left by battleUIFadeOut, found by its tag. The first wave has none, so it
    // starts without the 1.3 seconds that later waves wait.
    if (engine::Node* cover = subLayers_[kResults]->getChildByTag(kCoverTag)) {
        cover->stopAllActions();
        cover->runAction(engine::Sequence::create(engine::FadeOut::create(1.f), engine::RemoveSelf::create()));
    }
    updateLabels();
    delayCallback(firstDeal_ ? 0.f : 1.3f, [this] {
        if (model()->isLastRound()) {
            CAudio::Self()->playBackgroundMusic("hollin_05");
            subLayers_[kResults]->addChild(
                CBossLayer::create(model()->getState(1).unitId, this, [] { getInstance()->newRoundStart(); }));
        } else {
            CAudio::Self()->playBackgroundMusic("hollin_04");
            newRoundStart();
        }
    });
}

void NewBattleLayer::newRoundStart() {
    // Comes before the units are added, because the change clears flags_ and would wipe the
    // arrival counts that addBattleUnit makes.
    changeBattleState(LS_UNITS_ENTER);
    addBattleUnit();
    // The two sounds are swapped against their names, as the game has them.
    CAudio::Self()->playEffect(model()->isLastRound() ? "enemy_come_0" : "boss_come");
}

// Brings the model's living units into the scene and counts one arrival for each that walks. With
// the player and one enemy walking the count is 2, and the dialogue starts at the second report.
// If nobody walks, the dialogue is called directly, as no report would come. A dead player, or no
// living enemy, goes to fightEnd.
void NewBattleLayer::addBattleUnit() {
    bool enemyAlive = false;
    bool walking = false;
    for (const auto& [location, state] : model()->getStates()) {
        if (location == BattleUnitLocation_OutsideBattle) continue;
        if (units_.find(location) == units_.end()) units_[location] = BattleUnit(location);
        BattleUnit& unit = units_[location];
        BattleSKPlayerSprite* figure = unit.getCharacter();
        if (state.hp > 0) {
            const bool player = state.side == BattleUnitFlag_Player;
            if (!player) enemyAlive = true;
            if (!figure) {
                // Nobody would report the arrival: the unit is simply there,
                // its bar with it.
                engine::log("@@ LOGIC: No figure for unit %d at %d; it does not walk in.", state.unitId, location);
                if (unit.getStateBar()) unit.getStateBar()->setOpacity(255);
                continue;
            }
            // The bar fades in when the figure has walked in.
            if (unit.getStateBar()) unit.getStateBar()->setOpacity(0);
            figure->moveToPosition(0, player ? kPlayerArrival : battlePosition(location, BP_STAND), 0, false);
            addSignalCount(BS_IN_POSITION);
            walking = true;
        } else if (state.side == BattleUnitFlag_Player) {
            fightEnd();
            return;
        } else {
            if (figure) {
                figure->setState(NSK_S_Dead, false);
                figure->setVisible(false);
                figure->hideBuff();
            }
            if (unit.getStateBar()) unit.getStateBar()->closeBar();
        }
    }
    if (!enemyAlive) {
        fightEnd();
        return;
    }
    if (!walking) callBattleDialog();
}

// Restores what the model knows of the unit: its buffs, and for an enemy above level 1 its fuse.
// The arrival is counted down even without a figure, since otherwise the wave would wait forever.
void NewBattleLayer::unitArrived(BattleSKPlayerSprite* figure) {
    if (figure) {
        const BattleUnitStateInfo& state = model()->getState(figure->getLocation());
        auto found = units_.find(figure->getLocation());
        if (found != units_.end() && found->second.getStateBar())
            found->second.getStateBar()->runAction(engine::FadeIn::create(0.5f));
        for (const BattleBuffInfo& buff : state.buffs) figure->addBuff(buff.buffId, 0);
        if (state.side != BattleUnitFlag_Player && state.level > 1) figure->addEnemyFuse(state.level);
    }
    if (delAndCheckSignalCount(BS_IN_POSITION)) callBattleDialog();
}

void NewBattleLayer::callBattleDialog() {
    // Gives back the block held during the walk-in, so the layer does not claim touches while the
    // dialogue runs. fromStartToFlushPoker takes a new one for the deal.
    resumeTouch();
    BattleDialogue::Self()->trigger(model()->getCurrentRound(), [] { getInstance()->fromStartToFlushPoker(); });
}

void NewBattleLayer::fromStartToFlushPoker() {
    blockTouch();
    flushNewPokerToHand();
    delayCallback(2.5f, [this] { fromFlushPokerToIdle(); });
    delayCallback(3.5f, [] { NewGameGuideManager::Self()->fireTrigger("newWave"); });
}

// The first deal lays out the whole hand from the model's card list; later calls add only the new
// cards. These are cleared once dealt because two steps call this in a battle, beforeEnemyAttack
// and the start of a wave, and the same cards would otherwise be dealt again.
void NewBattleLayer::flushNewPokerToHand() {
    if (!pokerManager_) return;
    if (firstDeal_) {
        pokerManager_->initPorkerList(model()->getPokerList());
        return;
    }
    std::vector<std::string>& cards = model()->getNewPokers();
    if (cards.empty()) return;
    pokerManager_->clearSelected();
    pokerManager_->addPokerList(cards, static_cast<int>(cards.size()));
    cards.clear();
}

// Opens the player's turn, after the deal of a wave and also from fightEnd when the battle goes
// on. It gives back the block of whichever step led here, fromStartToFlushPoker or beginFight.
void NewBattleLayer::fromFlushPokerToIdle() {
    firstDeal_ = false;
    resumeTouch();
    showNewRoundAlert();
    if (pokerManager_) {
        // The loop walks its own list, so whatever postSelected does to the hand cannot disturb
        // the iteration.
        const CPokerManager::CardList hand = pokerManager_->getPorkerList();
        for (const auto& card : hand)
            if (card->getPokerData().state == PokerState_PreSelected) card->postSelected();
    }
    resumeExitButton();
}

SKAnimationSprite* NewBattleLayer::addLanguageAnimation(const std::string& name, const std::string& atlas, int subLayer,
                                                        int z) {
    // The current language is appended to both the skeleton's and the atlas's name, so both names
    // end with the underscore that joins it.
    const std::string language = CLanguage::Self()->getCurrentLanguage();
    SKAnimationSprite* animation = SKAnimationSprite::create(name + language, atlas + language);
    if (!animation) return nullptr;
    animation->setPosition(engine::Vec2(568.f, 320.f));
    subLayers_[static_cast<size_t>(subLayer)]->addChild(animation, z);
    return animation;
}

// Shows the alert and only then accepts input: the choice state is set when the animation ends.
// alertPlaying_ keeps a second call from taking another touch block. If the animation cannot play,
// the same closing step runs on the next frame; otherwise the block would stay and the turn would
// never start.
void NewBattleLayer::showNewRoundAlert() {
    if (!roundAlert_) {
        roundAlert_ = addLanguageAnimation("ni_de_hui_hui_zi_", "SKAnimationAtlas_", kHud, kAlertZ);
    }
    if (alertPlaying_) return;
    alertPlaying_ = true;
    blockTouch();
    auto shown = [this] {
        alertPlaying_ = false;
        resumeTouch();
        NewGameGuideManager::Self()->fireTrigger("newRound");
        changeBattleState(LS_CHOOSE);
    };
    if (roundAlert_ && roundAlert_->setAnimationByIndex(1, false)) {
        roundAlert_->addCallbackX(
            NSK_E_End, [this, shown](NewSKBaseSprite*) { delayCallback(kNextFrame, shown); }, false);
        return;
    }
    engine::log("@@ LOGIC: The round alert cannot play; the turn starts at once.");
    delayCallback(kNextFrame, shown);
}

// Decides how the battle goes on from the model's state alone. It is reached after the closing
// effects, and early when the player dies, a wave has no living enemy, or a buff stops the
// player's turn. State 0, no battle, does nothing.
void NewBattleLayer::fightEnd() {
    switch (model()->queryRoundState()) {
        case 1: fromFlushPokerToIdle(); return;
        case 2: showFailedView(); return;
        case 3: gotoNextRound(); return;
        case 4: enemyFlee(); return;
        default: return;
    }
}

void NewBattleLayer::enemyFlee() {
    bool walked = false;
    for (auto& [location, unit] : units_) {
        if (location == BattleUnitLocation_Player) continue;
        NewBattleUnitStateBar* bar = unit.getStateBar();
        // A visible bar marks an enemy still in the fight; those with a closed or missing bar have
        // no one to send away.
        if (!bar || !bar->isVisible()) continue;
        bar->closeBar();
        if (BattleSKPlayerSprite* figure = unit.getCharacter()) {
            figure->delEnemyFuse();
            figure->hideBuff();
            figure->moveToPosition(0, battlePosition(location, BP_ENTRY), 0, false);
            walked = true;
        }
    }
    delayCallback(walked ? 1.f : 0.f, [this] { gotoNextRound(); });
}

void NewBattleLayer::gotoNextRound() {
    float wait = 0.f;
    // Kept by value because the first callback changes the current multiplier. In a score battle
    // with 4 left, 0.8 seconds later 4 is taken from the current value, at 1.6 the same 4 goes to
    // the total, and the battle moves on at 2 seconds.
    const int b = model()->getCurrentMultiply();
    if (model()->getIsScoreBattle() && b > 0) {
        delayCallback(0.8f, [this, b] { addCurrentMultiply(-b); });
        delayCallback(1.6f, [this, b] { addTotalMultiply(b); });
        wait = 2.f;
    }
    delayCallback(wait, [this] {
        if (model()->isLastRound()) {
            showRewardView();
            return;
        }
        // The round number moves on before the fade, because the background and the labels of the
        // next wave are read from it while the screen is dark.
        model()->initNextRound();
        battleUIFadeOut();
    });
}

// Changes the wave under a black cover. The cover needs one second to close; the old units and
// background are exchanged at that moment, and the fade-in starts at 1.3 seconds. Removing the
// units earlier would let the player see them vanish.
void NewBattleLayer::battleUIFadeOut() {
    engine::LayerColor* cover = engine::LayerColor::create(engine::Color4B(0, 0, 0, 0), kScreenWidth, kScreenHeight);
    cover->setTag(kCoverTag);
    subLayers_[kResults]->addChild(cover);
    cover->runAction(engine::FadeIn::create(1.f));
    auto player = units_.find(BattleUnitLocation_Player);
    if (player != units_.end() && player->second.getCharacter()) {
        player->second.getCharacter()->moveToPosition(0, battlePosition(1, BP_ENTRY), 0, false);
        player->second.getCharacter()->delAllBuff();
    }
    delayCallback(1.f, [this] {
        clearBattleUnit();
        changeBattleBg();
    });
    delayCallback(1.3f, [this] { battleUIFadeIn(); });
}

void NewBattleLayer::showRewardView() {
    setAutoAttackFlag(false);
    CAudio::Self()->stopBackgroundMusic();
    CAudio::Self()->playEffect("battle_victory");
    const CBattle* battle = model()->getBattle();
    if (battle && battle->getBattleType() == 2) {
        // A battle of type 2 asks for its score first. The state has to be the waiting one, since
        // its handler requests the end of the battle when the score arrives.
        changeBattleState(LS_WAIT_SERVER);
        model()->requestBattleScore();
        return;
    }
    requestEndBattle();
}

void NewBattleLayer::showFailedView() {
    setAutoAttackFlag(false);
    CAudio::Self()->stopBackgroundMusic();
    CAudio::Self()->playEffect("battle_fail");
    subLayers_[kResults]->addChild(CLayerBattleEndGameOver::create([] { getInstance()->requestExit(); }, 0, nullptr));
    resumeTouch();
    changeBattleState(LS_HALTED);
}

// ---- Playback ----

void NewBattleLayer::startFight() { fightStarter()(); }

void NewBattleLayer::beginFight() {
    NewGameGuideManager::Self()->fireTrigger("runBattle");
    hideExitButton(false);
    blockTouch();
    // In a friend round the player has laid no cards: zero played cards leave the enemies'
    // countdowns alone, and the hand-type animation and SP gain are passed over.
    if (model()->getFriendRound()) {
        playedCount_ = 0;
        pokerLevel_ = 1;
        post(0.f, BS_BEFORE_PLAYER);
        return;
    }
    // Counted before removeUseless, so the number is that of the cards the player chose, including
    // those that take no part in the attack. The same number lowers the enemy countdowns later.
    playedCount_ = pokerManager_ ? pokerManager_->getSelectedCount() : 0;
    if (pokerManager_) pokerManager_->removeUseless();
    pokerType_ = pokerManager_ ? pokerManager_->getCurrentPokerType() : EMPTY;
    pokerLevel_ = PokerPatternData::getInstance()->getLevel(pokerType_);
    addCurrentMultiply(-playedCount_);
    addPokerSP();
}

// Keeps the level within the range 1 to 3 for the card flight: a level of 0 gives 1, a level of 5
// gives 3.
int NewBattleLayer::effectLevel() const { return std::clamp(pokerLevel_, 1, 3); }

void NewBattleLayer::addPokerSP() {
    const int g = model()->getSPAdd();
    if (g > 0) {
        // The gain stops at the cap: 90 with a gain of 20 becomes 100. A gain above 100 is not
        // applied to the model.
        if (g <= 100) model()->setCurrentSP(std::min(model()->getCurrentSP() + g, 100));
        if (battleUI_) battleUI_->setSP(battleUI_->getSP() + g, true);
    }
    const std::string animation = PokerPatternData::getInstance()->getAnimation(pokerType_);
    // Playback waits for BS_HAND_SHOWN, so each way out has to send it: at once when the hand type
    // has no animation, at the end of the animation, or directly below when it cannot play.
    if (animation.empty()) {
        CAudio::Self()->playEffect("no_pair");
        handleSignal(BS_HAND_SHOWN);
        return;
    }
    // Created once per visit and used again each round, so its two callbacks are registered only
    // here; registering them each time would fire the effect and the next step repeatedly.
    if (!handAnimation_) {
        handAnimation_ = addLanguageAnimation("pai_xing_da_xiao_", "pokerTypeAnimation_", kBars, kTopZ);
        if (handAnimation_) {
            // Both go on outside the skeleton's own callback.
            handAnimation_->addCallbackX(
                NSK_E_Gongji, [this](NewSKBaseSprite*) { delayCallback(kNextFrame, [this] { firePokerEffect(); }); },
                true);
            handAnimation_->addCallbackX(
                NSK_E_End, [this](NewSKBaseSprite*) { delayCallback(kNextFrame, [this] { startPokerSend(); }); }, true);
        }
    }
    if (handAnimation_ && handAnimation_->setAnimationByName(animation, false)) return;
    // Nothing would end the wait: the hand shows its effect and the turn goes on.
    engine::log("@@ LOGIC: The hand-type animation %s cannot play; the turn goes on.", animation.c_str());
    firePokerEffect();
    startPokerSend();
}

void NewBattleLayer::startPokerSend() {
    fadeBattleBackground(pokerLevel_);
    handleSignal(BS_HAND_SHOWN);
}

// Takes one effect from the queue of this phase. influenceAction posts the same signal again, so
// the queue empties step by step, and the call that finds it empty starts the next phase.
// Emptiness is asked before the pop.
void NewBattleLayer::playQueue(int signal) {
    BattleUnitAttackInfluence influence;
    bool empty = false;
    if (signal == BS_BEFORE_PLAYER) {
        empty = model()->isBeforePlayerAttackFinish();
        if (!empty) influence = model()->popBeforePlayerAttack();
    } else if (signal == BS_BEFORE_ENEMY) {
        empty = model()->isBeforeEnemyAttackFinish();
        if (!empty) influence = model()->popBeforeEnemyAttack();
    } else {
        empty = model()->isAfterAllAttackFinish();
        if (!empty) influence = model()->popAfterAllAttack();
    }
    if (!empty) {
        influenceAction(influence, signal, 0);
        return;
    }
    if (signal == BS_BEFORE_PLAYER)
        startPlayerFight();
    else if (signal == BS_BEFORE_ENEMY)
        startEnemyFight();
    else
        fightEnd();
}

void NewBattleLayer::startPlayerFight() {
    if (!model()->getFriendRound()) {
        BattleSKPlayerSprite* player = getBattleUnit(BattleUnitLocation_Player).getCharacter();
        // When reactBuffStage answers false, both attack phases are passed over and fightEnd
        // decides from the model how to go on. A friend round skips the check, as the player does
        // not act in it.
        if (player && !player->reactBuffStage(2)) {
            fightEnd();
            return;
        }
    }
    if (!model()->isPlayerAttackFinished()) {
        addPlayerAttacker();
    } else {
        // With no attacker there is no counter to run down, so the end of the phase has to be
        // signalled here.
        handleSignal(BS_PLAYER_DONE);
    }
}

void NewBattleLayer::addPlayerAttacker() {
    const BattleUnitAttackInfo info = model()->popPlayerAttackInfo();
    BattleAttacker attacker{nullptr, info};
    attacker.figure = BattleSKPlayerSprite::create(info.unitId, BattleUnitLocation(info.location));
    if (attacker.figure) {
        attacker.figure->setScaleX(attacker.figure->getScaleFix().x);
        attacker.figure->setScaleY(attacker.figure->getScaleFix().y);
        attacker.figure->setZOrder(battleLocationZ(info.location));
    }
    engine::log("@@ ANIM  : addPlayerAttcker: %d", info.unitId);
    const auto index = static_cast<unsigned>(info.attackIndex);
    // The entry has to exist before attackerStart, whose first signal looks the attacker up by
    // this index. The figure is not in the scene yet; placeAttacker adds it when its card lands.
    attackers_[index] = attacker;
    attackerStart(index);
}

// Unlike a player attacker, an enemy fights with the figure already standing in its slot. Its
// buffs, fuse and bar are put away for the attack; checkAttackCounter opens the bar again, and
// afterAllAttack brings back buffs and fuse.
void NewBattleLayer::runEnemyAttacker() {
    const BattleUnitAttackInfo info = model()->popEnemyAttackInfo();
    const BattleUnit unit = getBattleUnit(info.location);
    BattleAttacker attacker{unit.getCharacter(), info};
    if (attacker.figure) {
        attacker.figure->hideBuff();
        if (model()->getState(info.location).level > 1) attacker.figure->delEnemyFuse();
    }
    if (unit.getStateBar()) unit.getStateBar()->closeBar();
    const auto index = static_cast<unsigned>(info.attackIndex);
    attackers_[index] = attacker;
    attackerStart(index);
}

void NewBattleLayer::callNextAttacker(int side) {
    if (side == BattleUnitFlag_Player) {
        if (!model()->isPlayerAttackFinished()) addPlayerAttacker();
    } else if (!model()->isEnemyAttackFinished()) {
        runEnemyAttacker();
    }
}

void NewBattleLayer::attackerStart(unsigned index) {
    handleSignal(BS_ATTACKER_START, {engine::Integer::create(static_cast<int>(index))});
    // Looked up only after the signal has been handled. With a short delay that handling can
    // already start the next attacker, so nothing found earlier should be relied on.
    auto found = attackers_.find(index);
    if (found == attackers_.end()) return;
    if (found->second.info.side != BattleUnitFlag_Player) {
        attackerBeforeAttack(index);
    } else if (model()->getFriendRound()) {
        // A friend has no card to fly in, so its place comes after a fixed wait. A player attacker
        // waits for its card in sendPoker, and an enemy, already in place, goes straight to its
        // hits.
        post(0.4f, BS_ATTACKER_PLACE, static_cast<int>(index));
    } else {
        sendPoker(index);
    }
}

void NewBattleLayer::sendPoker(unsigned index) {
    // The index has to be in attackers_, as attackerStart has checked; the brackets would
    // otherwise add an empty attacker.
    const BattleUnitAttackInfo& info = attackers_[index].info;
    bool found = false;
    if (pokerManager_) {
        for (const auto& card : pokerManager_->getSelectedPorkerList()) {
            // Looks for a selected card of the attacker's unit that has not been served yet. A
            // card value of 0 accepts any card of that unit. The search only proves that a card
            // can land, because the landing is what places the attacker.
            if (card->getIsServed() || card->getTroopID() != info.unitId) continue;
            if (info.cardValue != 0 && card->getValue() != info.cardValue) continue;
            found = true;
            break;
        }
    }
    if (!found) {
        // No card would land: the attacker comes in without one.
        engine::log("@@ POKER: No selected card of unit %d for attack %u.", info.unitId, index);
        post(kNextFrame, BS_ATTACKER_PLACE, static_cast<int>(index));
        return;
    }
    pokerManager_->sendPokerToBattle(
        0.f, battlePosition(info.location, BP_SHOW), effectLevel(), info.unitId, info.cardValue,
        [this, index] { handleSignal(BS_ATTACKER_PLACE, {engine::Integer::create(static_cast<int>(index))}); });
}

void NewBattleLayer::attackerBeforeAttack(unsigned index) {
    handleSignal(BS_ATTACKER_BEFORE, {engine::Integer::create(static_cast<int>(index))});
}

void NewBattleLayer::attackerMove(unsigned index) {
    auto found = attackers_.find(index);
    if (found == attackers_.end()) return;
    BattleAttacker& attacker = found->second;
    // An enemy stopped by its buffs is counted off after half a second and dropped, so its hits
    // after the attack are not played. An attack marked as skipped, or one without a figure,
    // reports itself done instead, and those hits still follow.
    if (attacker.info.side != BattleUnitFlag_Player && attacker.figure && !attacker.figure->reactBuffStage(2)) {
        delayCallback(0.5f, [this, index] {
            checkAttackCounter(index);
            attackers_.erase(index);
        });
        return;
    }
    if (attacker.info.attackKind == BattleUnitAttackInfo::kSkipped || !attacker.figure) {
        post(0.5f, BS_ATTACK_DONE, static_cast<int>(index));
        return;
    }
    const BattleSkillInfo skill = BattleSkillMap::getInstance()->getSkill(attacker.info.skillAnimationId);
    engine::Vec2 offset;
    if (skill.position == BP_FRONT || skill.position == BP_CENTRE) {
        offset = attacker.figure->getPositionFix();
        // A mirrored figure needs its correction to the other side: an offset of (30, 5) becomes
        // (-30, 5). Positions other than front and centre take no correction.
        if (attacker.figure->getDirection() == SKDirection_Mirrored) offset.x = -offset.x;
    }
    const engine::Vec2 target = battlePosition(attacker.info.location, skill.position, offset);
    // Set before the walk begins, since the arrival report is read against this flag.
    setFlag(altFlagKey(BS_IN_POSITION, static_cast<int>(index)), 99);
    if (attacker.info.showSkillName) addSkillName(skill.skillName, index);
    attacker.figure->moveToPosition(index, target, skill.moveAction, false);
}

void NewBattleLayer::attackerAfterAttack(unsigned index) {
    handleSignal(BS_ATTACKER_AFTER, {engine::Integer::create(static_cast<int>(index))});
}

// Ends an attack after its last hit. Without a figure the attacker is counted off at once; a
// player's figure leaves the scene; an enemy's walks back to its slot and is counted off on
// arrival.
void NewBattleLayer::attackerFinish(unsigned index) {
    auto found = attackers_.find(index);
    if (found == attackers_.end()) return;
    BattleAttacker& attacker = found->second;
    const BattleSkillInfo skill = BattleSkillMap::getInstance()->getSkill(attacker.info.skillAnimationId);
    BattleSKPlayerSprite* figure = attacker.figure.get();
    if (!figure) {
        checkAttackCounter(index);
        attackers_.erase(index);
        return;
    }
    if (attacker.info.side == BattleUnitFlag_Player) {
        if (skill.isHideSprite) {
            // The attacker's entry still holds a reference, so the figure stays valid for the
            // signal after it has left its parent.
            figure->removeFromParent();
            handleSignal(BS_ATTACKER_GONE, {engine::Integer::create(static_cast<int>(index)), figure});
        } else {
            figure->action(index, BAT_VANISH, 0, 1, true);
        }
        return;
    }
    const int location = attacker.info.location;
    // attackMoved made this figure invisible for the skill. It is put at its entry point and shown
    // again, so that it comes back by walking in from there.
    if (skill.isHideSprite) {
        figure->setPosition(battlePosition(location, BP_ENTRY));
        figure->changeDirection(SKDirection_Mirrored);
        figure->setVisible(true);
    }
    setFlag(altFlagKey(BS_IN_POSITION, static_cast<int>(index)), 100);
    // The later walk holds its own reference, because the unit or the attacker's entry may be gone
    // by the time the callback runs.
    engine::RefPtr<BattleSKPlayerSprite> held(figure);
    auto walkHome = [held, index, location, skill] {
        held->moveToPosition(index, battlePosition(location, BP_STAND), skill.moveAction, false);
    };
    // A figure with nothing playing has no next start event to wait for.
    if (figure->getCurrentState() == NSK_S_Idle || !figure->getAnimation()->getCurrent(1)) {
        walkHome();
    } else {
        figure->addCallbackX(
            NSK_E_Start, [this, walkHome](NewSKBaseSprite*) { delayCallback(kNextFrame, walkHome); }, false);
    }
}

// Counts an attacker off and ends the phase after the last one. The next sequential attacker is
// started before this one is subtracted: with two in a row the count goes 1, 2, 1 and then 0, and
// does not touch zero in between. The queue is checked too, since attackers started by delay may
// still be waiting when the count is zero.
void NewBattleLayer::checkAttackCounter(unsigned index) {
    auto found = attackers_.find(index);
    if (found == attackers_.end()) return;
    const BattleUnitAttackInfo info = found->second.info;
    if (info.sequential) callNextAttacker(info.side);
    const bool player = info.side == BattleUnitFlag_Player;
    if (delAndCheckSignalCount(BS_ATTACK_MOVED) &&
        (player ? model()->isPlayerAttackFinished() : model()->isEnemyAttackFinished()))
        handleSignal(player ? BS_PLAYER_DONE : BS_ENEMY_DONE);
    if (info.showSkillName) removeSkillName(index);
    if (!player) {
        if (NewBattleUnitStateBar* bar = getBattleUnit(info.location).getStateBar()) bar->openBar();
    }
}

void NewBattleLayer::beforeEnemyAttack() {
    removeSkillName(skillOwner_);
    if (model()->getFriendRound()) {
        handleSignal(BS_BEFORE_ENEMY);
        return;
    }
    bool lowered = false;
    for (auto& [location, unit] : units_) {
        if (location == BattleUnitLocation_Player) continue;
        NewBattleUnitStateBar* bar = unit.getStateBar();
        if (!bar || !bar->isVisible()) continue;
        // Lowers the shown countdown by the number of cards played: 5 shown and 3 cards leave 2.
        // This is the display alone; afterAllAttack later sets it to the model's value.
        bar->changeCountDown(bar->getShownCountdown() - playedCount_, true, false);
        lowered = true;
    }
    if (lowered) {
        // The new cards are dealt while the bars count down. When no bar was lowered they stay in
        // the model until the next call of flushNewPokerToHand.
        flushNewPokerToHand();
        post(0.5f, BS_BEFORE_ENEMY);
    } else {
        handleSignal(BS_BEFORE_ENEMY);
    }
}

void NewBattleLayer::startEnemyFight() {
    if (!model()->isEnemyAttackFinished()) {
        runEnemyAttacker();
    } else {
        handleSignal(BS_ENEMY_DONE);
    }
}

// Brings the screen in line with the model once both sides have attacked: living enemies get their
// countdown, buffs and fuse back, and the bars are refreshed. The closing effects wait 0.8 seconds
// if an enemy lives, to let the changes be seen, and none otherwise.
void NewBattleLayer::afterAllAttack() {
    removeSkillName(skillOwner_);
    bool living = false;
    for (auto& [location, unit] : units_) {
        if (location == BattleUnitLocation_Player) continue;
        const BattleUnitStateInfo& state = model()->getState(location);
        if (state.hp <= 0) continue;
        living = true;
        if (NewBattleUnitStateBar* bar = unit.getStateBar()) bar->changeCountDown(state.countdown, true, false);
        if (BattleSKPlayerSprite* figure = unit.getCharacter()) {
            figure->showBuff();
            if (state.level > 1) figure->addEnemyFuse(state.level);
        }
    }
    for (auto& [location, unit] : units_)
        if (NewBattleUnitStateBar* bar = unit.getStateBar()) bar->refresh(false);
    post(living ? 0.8f : 0.f, BS_AFTER_ALL);
}

// The player's death goes straight to fightEnd, past what remains in the queues. An enemy fades
// out with its bar, and in a score battle its points appear where it stood; that place is taken
// now, before the figure is gone.
void NewBattleLayer::unitDied(BattleSKPlayerSprite* figure) {
    if (!figure) return;
    const int location = figure->getLocation();
    if (location == BattleUnitLocation_Player) {
        fightEnd();
        return;
    }
    figure->runAction(engine::Sequence::create(engine::FadeOut::create(0.32f), engine::Hide::create()));
    if (NewBattleUnitStateBar* bar = getBattleUnit(location).getStateBar()) {
        // The closing action keeps its own reference, so the bar can still be closed if the unit
        // has been removed during the fade.
        engine::RefPtr<NewBattleUnitStateBar> held(bar);
        bar->runAction(engine::Sequence::create(engine::FadeOut::create(0.32f), engine::Hide::create(),
                                                engine::CallFunc::create([held] { held->closeBar(); })));
    }
    const unsigned points = model()->getKillScore(location);
    if (model()->getIsScoreBattle() && points != 0) {
        const engine::Vec2 at = figure->getParent() ? figure->getParent()->convertToWorldSpace(figure->getPosition())
                                                    : figure->getPosition();
        delayCallback(0.2f, [this, at, points] { addEnemyKillScore(at, points); });
    }
}

// Applies one effect of the round script to the figure, the model or the hand, then posts the
// signal it came with, so the caller's queue fetches the next one. Missing figures, bars and
// states are passed over.
void NewBattleLayer::influenceAction(const BattleUnitAttackInfluence& influence, int signal, unsigned index) {
    const BattleUnit unit = getBattleUnit(influence.location);
    BattleSKPlayerSprite* figure = unit.getCharacter();
    // For buff effects the text holds a buff id and a number, parted by a semicolon: "12;3" gives
    // 12 and 3. Missing numbers count as 0.
    const std::vector<int> numbers = numbersOf(influence.text);
    const int first = numbers.empty() ? 0 : numbers[0];
    const int second = numbers.size() > 1 ? numbers[1] : 0;
    BattleUnitStateInfo& state = model()->getState(influence.location);
    const bool hasState = state.location != BattleUnitLocation_OutsideBattle;
    float delay = 0.2f;
    switch (influence.type) {
        case 1:
            if (figure) figure->addBuff(first, second);
            break;
        case 2:
            engine::log("@@ BUFFD: Applying Buff %s.", influence.text.c_str());
            if (figure && hasState) {
                // An older entry of the same buff goes first, so a state lists a buff once: with 7
                // for 2 turns in the list, "7;3" leaves a single entry with 3.
                state.buffs.erase(std::remove_if(state.buffs.begin(), state.buffs.end(),
                                                 [first](const BattleBuffInfo& b) { return b.buffId == first; }),
                                  state.buffs.end());
                state.buffs.push_back(BattleBuffInfo{first, second});
            }
            if (figure) figure->addBuff(first, 0);
            break;
        case 3: {
            engine::log("@@ BUFFD: Removing Buff %s.", influence.text.c_str());
            const int id = StringToInt(influence.text);
            if (figure) {
                if (hasState)
                    state.buffs.erase(std::remove_if(state.buffs.begin(), state.buffs.end(),
                                                     [id](const BattleBuffInfo& b) { return b.buffId == id; }),
                                      state.buffs.end());
                figure->delBuff(id, 0);
            }
            break;
        }
        case 4:
            if (unit.getStateBar()) unit.getStateBar()->changeCountDown(StringToInt(influence.text), true, false);
            break;
        case 5: {
            const unsigned v = StringToUInt(influence.text);
            if (v <= 100) model()->setCurrentSP(std::min(model()->getCurrentSP() + static_cast<int>(v), 100));
            if (battleUI_) battleUI_->setSP(model()->getCurrentSP(), true);
            break;
        }
        case 6: {
            const unsigned v = StringToUInt(influence.text);
            // The model keeps SP within 0..100: a loss larger than the SP leaves 0.
            if (v <= 100) model()->setCurrentSP(std::max(model()->getCurrentSP() - static_cast<int>(v), 0));
            if (battleUI_) battleUI_->setSP(model()->getCurrentSP(), true);
            break;
        }
        case 8: {
            // Without a pause the next effect follows at once, so several card exchanges run
            // together.
            delay = 0.f;
            const int n = StringToInt(influence.text);
            std::vector<std::string>& extra = model()->getExtraPokers();
            // Acts only when the model holds a replacement for each destroyed card; with fewer, no
            // card is touched and the replacements stay.
            if (n > 0 && static_cast<int>(extra.size()) >= n && pokerManager_) {
                std::vector<Poker> cards;
                for (int k = 0; k < n; ++k) {
                    const std::vector<std::string> f = split(extra[static_cast<size_t>(k)], ",");
                    // The last number counts up to 6 whatever n is: two cards get 5 and 6, three
                    // get 4, 5 and 6. Missing fields of a card text become 0.
                    cards.emplace_back(f.size() > 0 ? StringToInt(f[0]) : 0, f.size() > 1 ? StringToInt(f[1]) : 0,
                                       f.size() > 2 ? StringToInt(f[2]) : 0, 7 - n + k);
                }
                // Used replacements are removed, so the next effect of this type takes the cards
                // that follow them.
                extra.erase(extra.begin(), extra.begin() + n);
                pokerManager_->destroyPoker(cards);
            }
            break;
        }
        case 10:
            // Updates the remaining turns of a buff the unit already has, in the model only; an
            // unknown buff is not added.
            if (hasState) {
                for (BattleBuffInfo& buff : state.buffs) {
                    if (buff.buffId != first) continue;
                    buff.turns = second;
                    break;
                }
            }
            break;
        case 11: {
            // The text is a state, a dollar sign and card indexes: "3$0,2" gives state 3 to the
            // cards with index 0 and 2 and resets the others in the hand to none. Without the
            // second part the whole hand is reset.
            const std::vector<std::string> parts = split(influence.text, "$");
            const auto value = static_cast<PokerState>(parts.empty() ? 0 : StringToInt(parts[0]));
            std::vector<int> listed;
            if (parts.size() > 1)
                for (const std::string& i : split(parts[1], ",")) listed.push_back(StringToInt(i));
            if (pokerManager_) {
                for (const auto& card : pokerManager_->getPorkerList()) {
                    const bool named = std::find(listed.begin(), listed.end(), card->getIndex()) != listed.end();
                    card->setPokerState(named ? value : PokerState_None, -1);
                }
            }
            break;
        }
        default: break;
    }
    // Reached by each effect type, unknown ones included, because the queue moves on only through
    // this signal.
    post(delay, signal, static_cast<int>(index));
}

// ---- Scores ----

int NewBattleLayer::calculateScore() const {
    const float c = StringToFloat(CGlobalConfig::Self()->getData("WeeklyEventRemainderCard"));
    const float kill = static_cast<float>(model()->getEnemyKillScore());
    const float total = static_cast<float>(model()->getTotalMultiply());
    // The kill score grows by a percentage for each point of the total multiplier: a score of
    // 1000, a total of 20 and a configured value of 5 give 1000 * (1 + 1) = 2000. Fractions are
    // cut off.
    return static_cast<int>(static_cast<double>(kill) * (1.0 + static_cast<double>(total) * c * 0.01));
}

// Hands out a copy, so changes to it do not reach the running attack; an unknown index gives an
// empty attacker without a figure.
BattleAttacker NewBattleLayer::getInfo(unsigned index) const {
    auto found = attackers_.find(index);
    return found == attackers_.end() ? BattleAttacker() : found->second;
}
