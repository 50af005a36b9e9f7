/*
 * Plays back a recorded arena fight inside the battle layer, without deciding anything itself: the
 * outcome comes from the parsed script. A script is read first, then the scene switches and
 * entering the layer starts the director. The director goes through start, round begin, turn
 * start, attack, turn end and round end until the result; timed callbacks, ended animations and
 * battle signals push it from step to step. Steps that wait remember the generation number and do
 * nothing once playback has been cleared. Signal counts tell when both figures stand and when a
 * turn's attacks are over.
 */
#include "newBattle/BattlePVPLayer.h"

#include <algorithm>
#include <cmath>

#include "base/CAudio.h"
#include "base/CLanguage.h"
#include "base/Numbers.h"
#include "base/Singleton.h"
#include "data/CItem.h"
#include "data/GameData.h"
#include "engine/engine.h"
#include "model/DB_User.h"
#include "model/ModelText.h"
#include "newBattle/BattleBuffSprite.h"
#include "newBattle/BattleClock.h"
#include "newBattle/BattleFrameAnimation.h"
#include "newBattle/BattleSKPlayerSprite.h"
#include "newBattle/BattleSignal.h"
#include "newBattle/BattleSkillMap.h"
#include "newBattle/CLayerBattleEndGameOver.h"
#include "newBattle/CPoker.h"
#include "newBattle/NewBattleData.h"
#include "newBattle/NewBattleLayer.h"
#include "newBattle/NewBattleUnitStateBar.h"
#include "newBattle/PVPBattleEndSuccess.h"
#include "newBattle/PokerPatternData.h"
#include "shell/CLayerConfirmationDialog.h"
#include "shell/NewSKBaseSprite.h"
#include "shell/WindowManager.h"
#include "widgets/CommonUtils.h"

namespace {

// Holds one reference; the layer leaves the battle layer when it goes.
hollin::Singleton<BattlePVPLayer> gReplay{"BattlePVPLayer",
                                          hollin::ResetOrder::BattlePVPLayer,
                                          {[](BattlePVPLayer& layer) { layer.init(); },
                                           [](BattlePVPLayer* layer) {
                                               layer->removeFromParent();
                                               layer->release();
                                           }}};

constexpr float kWidth = 1136.f;
// Half of what 1136 has over 960, so 88: the left edge of a centred 960-wide area, from which the
// places of figures and banners are counted.
constexpr float kX0 = (kWidth - 960.f) / 2.f;
constexpr int kCards = 5;
// Sub-layers of the battle layer.
constexpr int kFlyingCards = 2;
constexpr int kFigures = 3;
constexpr int kStateBars = 4;
constexpr int kHud = 5;
constexpr int kBanners = 6;
constexpr int kDialogs = 7;
constexpr int kTopZ = 0x7ffffffe;
constexpr int kBarZ = 0x7ffffffc;

std::string language() { return CLanguage::Self()->getCurrentLanguage(); }

void log(const std::string& line) { engine::logLine("@@ PVP  : " + line); }

// A skeleton animation that plays once and then runs `ended`; when the
// skeleton or the animation is missing, `ended` runs at the next frame.
SKAnimationSprite* playOnce(const std::string& skeleton, const std::string& atlas, const std::string& animation,
                            engine::Node* parent, const engine::Vec2& at, int z, std::function<void()> ended) {
    // `ended` does not run inside this call, whichever way it goes, so a caller can still scale
    // the returned sprite or add callbacks to it. A null result means that `ended` is already
    // scheduled and the caller must not schedule it again.
    SKAnimationSprite* sprite = parent ? SKAnimationSprite::create(skeleton, atlas) : nullptr;
    if (sprite) {
        sprite->setPosition(at);
        parent->addChild(sprite, z);
        if (sprite->setAnimationByName(animation, false)) {
            // The sprite comes with its callback; holding it there would keep it for good.
            sprite->addCallbackX(
                NSK_E_End,
                [ended](NewSKBaseSprite* self) {
                    // Both wait for the next frame, because the sprite is still inside its own
                    // callback here and should not be taken down under it.
                    battleRemoveSoon(self, NewBattleLayer::kNextFrame);
                    battleLater(NewBattleLayer::kNextFrame, ended);
                },
                false);
            return sprite;
        }
        // The skeleton loaded but has no such animation: the sprite is taken out again and the
        // case is handled like a missing skeleton.
        sprite->removeFromParent();
    }
    log("animation " + skeleton + " / " + animation + " cannot play; the replay goes on");
    battleLater(NewBattleLayer::kNextFrame, ended);
    return nullptr;
}

}  // namespace

// ---------------------------------------------------------------- PokerPVP

PokerPVP* PokerPVP::create(int posIndex, int location) {
    // A card starts hidden and without a face; changePoker gives it both. The effect node lies at
    // z 2, above the face at 0 and the back at 1, and outlives them when a new card is dealt.
    return engine::make<PokerPVP>([&](PokerPVP* card) {
        if (!card->init()) return false;
        card->posIndex_ = posIndex;
        card->location_ = location;
        card->setName("card" + std::to_string(location) + "_" + std::to_string(posIndex));
        card->setVisible(false);
        card->effect_ = engine::Node::create();
        card->addChild(card->effect_, 2);
        return true;
    });
}

// Where a card waits outside the 1136-wide screen. The own side's five cards stand at x -780 to
// -100, the other side's at 1236 to 1916, 170 apart.
engine::Vec2 PokerPVP::startPoint(int posIndex, int location) {
    const float x = location == pvp::kOwnLocation ? -780.f + 170.f * posIndex : kWidth + 100.f + 170.f * posIndex;
    return engine::Vec2(x, 68.f);
}

// Where a card lies in its row on the screen, 97 apart: x 74 to 462 for the own side and 676 to
// 1064 for the other.
engine::Vec2 PokerPVP::stackPoint(int posIndex, int location) {
    const float x = location == pvp::kOwnLocation ? 74.f + 97.f * posIndex : 676.f + 97.f * posIndex;
    return engine::Vec2(x, 68.f);
}

// Draws the picture of `card_`, so `card_` must be set before the call. The old face and back are
// removed first, as the same card object is dealt again round after round. The new back starts
// hidden; moveToStack turns it up.
void PokerPVP::buildFace() {
    if (face_) face_->removeFromParent();
    if (back_) back_->removeFromParent();
    face_ = engine::Node::create();
    addChild(face_, 0);
    const CItem* item = GameData::ItemData()->getElementByID(card_.troopId);
    const std::string image = item ? item->getItemImageName() : std::string();
    // The troop id picks the art: below 120001 the first frame with the `_pvp` portrait, from
    // 120001 on the second frame with the `_battle` portrait. The two portraits need different
    // scales.
    const bool general = card_.troopId < 120001;
    engine::Sprite* frame = CommonUtils::loadSprite(general ? "PVP_xiao_ka_1.png" : "PVP_xiao_ka_2.png");
    face_->addChild(frame);
    engine::Sprite* portrait = CommonUtils::loadSprite(image + (general ? "_pvp.png" : "_battle.png"));
    portrait->setScale(general ? 1.09f : 0.745f);
    face_->addChild(portrait);
    const int colour = CPoker::colourOf(Poker(card_.troopId, card_.generalId, card_.value, card_.index));
    engine::Sprite* suit = CommonUtils::loadSprite("zhan_dou_" + std::to_string(colour) + ".png");
    suit->setPosition(engine::Vec2(33, 30));
    face_->addChild(suit);
    // The colour chooses the set of digits: value 7 with colour 21 loads
    // xin_zhan_dou_ka_hong_7.png, with a colour other than 21 and 22 xin_zhan_dou_ka_hei_7.png.
    const bool red = colour == 21 || colour == 22;
    engine::Sprite* value = CommonUtils::loadSprite(
        std::string(red ? "xin_zhan_dou_ka_hong_" : "xin_zhan_dou_ka_hei_") + std::to_string(card_.value) + ".png");
    value->setPosition(engine::Vec2(30, 60));
    face_->addChild(value);
    back_ = CommonUtils::loadSprite("PVP_zhan_dou_ka_bei.png");
    addChild(back_, 1);
    back_->setVisible(false);
}

// Deals a new card into this slot and puts it back at its starting point. The effect of the former
// state stays until setPokerState is called, which resetPokerData does right afterwards.
void PokerPVP::changePoker(int type, int level, const pvp::ReplayCard& card) {
    card_ = card;
    type_ = type;
    level_ = level;
    served_ = false;
    faceUp_ = false;
    buildFace();
    // Actions are stopped before rotation and position are set; a flight left over from the last
    // round would otherwise drag the card away from its starting point.
    stopAllActions();
    setRotation(0);
    setPosition(startPoint(posIndex_, location_));
    enablePoker();
}

// A disabled card keeps its data but is passed over when cards move, flip, burst, change state or
// are looked up for an attack.
void PokerPVP::disablePoker() {
    enabled_ = false;
    setVisible(false);
}

void PokerPVP::enablePoker() {
    enabled_ = true;
    setVisible(true);
}

void PokerPVP::moveToStack() {
    if (!enabled_) return;
    if (back_) back_->setVisible(true);
    if (face_) face_->setVisible(false);
    const engine::Vec2 to = stackPoint(posIndex_, location_);
    // The speed is fixed at 3000 points a second, so the time follows from the distance: the own
    // card 0 goes from -780 to 74, 854 points in about 0.285 s. The absolute value is needed
    // because the other side's cards move left.
    runAction(engine::MoveTo::create(std::fabs(to.x - getPosition().x) / 3000.f, to));
}

// Turns the card in two halves of 0.1 s and swaps back for face between them. The callback holds a
// reference, so the card lives as long as the action can still call it.
void PokerPVP::flipCard() {
    if (!enabled_) return;
    faceUp_ = true;
    engine::RefPtr<PokerPVP> self(this);
    runAction(engine::Sequence::create(engine::RotateTo::create(0.1f, 90.f), engine::CallFunc::create([self] {
                                           if (self->back_) self->back_->setVisible(false);
                                           if (self->face_) self->face_->setVisible(true);
                                       }),
                                       engine::RotateTo::create(0.1f, 0.f)));
    CAudio::Self()->playEffect("card_come_2");
}

// The burst goes into the card's parent, one z above the card, and so stays in place when the card
// flies off. It takes 7 frames at level 3 and 9 at the others, 0.28 s or 0.36 s, and then removes
// itself.
void PokerPVP::reactToPattern() {
    if (!enabled_ || !getParent()) return;
    const std::string name = "cardBurst_" + std::to_string(level_);
    engine::Sprite* burst = BattleFrameAnimation::create(name, level_ == 3 ? 7 : 9, 0.04f, 1);
    if (!burst) return;
    burst->setPosition(getPosition() + engine::Vec2(0, 18));
    getParent()->addChild(burst, getZOrder() + 1);
}

// The state number is also the tag of its effect sprite, which is how the old one is found and
// removed. State 0 means no effect, and setting the present state again changes nothing.
void PokerPVP::setPokerState(int state) {
    if (state == state_) return;
    if (state_ != 0 && effect_) effect_->removeChildByTag(state_);
    state_ = state;
    if (state == 0 || !effect_) return;
    // States 40 and 60 count from 140000, the rest from 240000: 40 gives effect 140040, while 50
    // would give 240050.
    const int effect = state == 40 || state == 60 ? 140000 + state : 240000 + state;
    if (BattleBuffSprite* sprite = BattleBuffSprite::create(effect, 771)) {
        sprite->setTag(state);
        effect_->addChild(sprite);
    }
}

// ---------------------------------------------------------------- BattlePVPLayer

BattlePVPLayer* BattlePVPLayer::getInstance() { return gReplay.get(); }
bool BattlePVPLayer::hasInstance() { return gReplay.exists(); }
void BattlePVPLayer::destroyInstance() { gReplay.drop(); }

// One set of hooks shared by the whole process and made on first use. The director reports each
// phase to it, and influenceAction each influence before acting on it.
BattlePVPLayer::Watch& BattlePVPLayer::watch() {
    static Watch hooks;
    return hooks;
}

bool BattlePVPLayer::init() {
    if (!engine::Layer::init()) return false;
    setName("BattlePVPLayer");
    return true;
}

NewBattleLayer* BattlePVPLayer::battle() const { return NewBattleLayer::getInstance(); }

// Gives the point for a battle slot: 0 to 2 on the right, -1 to -3 on the left. Slots 0 and -2
// share the upper row (365), 1 and -1 the middle one (280), 2 and -3 the lower one (180). An
// unknown slot or kind gives the zero vector.
engine::Vec2 BattlePVPLayer::replayPosition(int location, int kind) {
    const engine::Vec2 own(kX0 + 95.f, 280.f), other(kWidth - (kX0 + 95.f), 280.f);
    auto row = [](int loc) { return loc == 0 || loc == -2 ? 365.f : loc == 1 || loc == -1 ? 280.f : 180.f; };
    const bool right = location >= 0 && location <= 2;
    const bool left = location >= -3 && location <= -1;
    if (!right && !left) return engine::Vec2();
    switch (kind) {
        // Kind 0 lies 100 points outside the screen, at x -100 or 1236, in the row of the slot.
        case 0: return engine::Vec2(right ? kWidth + 100.f : -100.f, row(location));
        case 1:
            switch (location) {
                case 0: return engine::Vec2(kX0 + 685.f, 365.f);
                case 1: return other;
                case 2: return engine::Vec2(kX0 + 685.f, 180.f);
                case -3: return engine::Vec2(kX0 + 167.f, 180.f);
                case -2: return engine::Vec2(kX0 + 167.f, 365.f);
                default: return engine::Vec2(kX0 + 348.f, 280.f);
            }
        case 2:
            // Kind 2 crosses to the opposite side. A right slot gets (283, 280); a left slot takes
            // kind 1 of the right slot facing it and steps back 100, so -2 gets (673, 365).
            if (right) return own + engine::Vec2(100.f, 0.f);
            return replayPosition(location == -3 ? 2 : location == -2 ? 0 : 1, 1) - engine::Vec2(100.f, 0.f);
        // Kind 3 stays in the middle row for every slot: x 383 for the right side and 753 for the
        // left.
        case 3: return right ? own + engine::Vec2(200.f, 0.f) : other - engine::Vec2(200.f, 0.f);
        // Kind 4 is the middle slot's kind 5 whatever the row: x 700 for the right side and 436
        // for the left.
        case 4: return replayPosition(right ? 1 : -1, 5);
        case 5: {
            if (left) return replayPosition(location, 1);
            // The right side is worked out by mirroring the left about the screen's centre: slot 0
            // takes -2 at x 255 and lands at 881. Moving a left slot in kind 1 therefore moves its
            // partner here too.
            const engine::Vec2 mirror = replayPosition(location == 0 ? -2 : location == 1 ? -1 : -3, 5);
            return engine::Vec2(kWidth - mirror.x, mirror.y);
        }
        default: return engine::Vec2();
    }
}

// Clears the old playback, empties the layers it drew on and reads the new script. The result
// tells whether the script is whole; an incomplete one is still kept in `replay_`, because
// switchToPVP takes the winner from it.
bool BattlePVPLayer::parsePVPData(const std::string& script) {
    // Comes first, so that steps still waiting from the former replay are cancelled before their
    // nodes are removed.
    clearPlayback();
    NewBattleLayer* layer = battle();
    for (int sub : {kFlyingCards, kFigures, kHud, kBanners})
        if (engine::Node* node = layer->getLayerByIndex(sub)) node->removeAllChildren();
    layer->clearBattleStack();
    layer->releaseBattleUIPVP();
    replay_ = pvp::parseReplay(script, DB_User::GetData()->getUserID());
    parsed_ = replay_.complete;
    ++parseCount_;
    log("read a script of " + std::to_string(replay_.roundCount()) + " rounds" + (parsed_ ? "" : ", not whole"));
    return parsed_;
}

// Needs parsePVPData to have run. A whole script sets the replay mode and then changes the scene;
// otherwise a toast gives the outcome, or a data error when no winner is known, and the present
// scene stays.
bool BattlePVPLayer::switchToPVP() {
    if (!parsed_) {
        // The fight was spent on the server all the same: its outcome is told.
        if (replay_.winner != pvp::PlayerTypePVP_None)
            modeltext::toast(replay_.ownSideWon() ? "战斗胜利" : "战斗失败");
        else
            modeltext::toast("数据错误，请重试");
        return false;
    }
    battle()->setBattleMode(NewBattleLayer::kModeArenaReplay);
    WindowManager::Self()->switchTo(GAME_SCENE_BATTLE);
    return true;
}

// Puts the playback back to its state before the start and takes down cards, figures and
// attackers. `replay_` and `parsed_` are left alone, so the same script can be played again.
void BattlePVPLayer::clearPlayback() {
    // Callbacks waiting in later() or behind playOnce hold the old number and drop out when they
    // compare it.
    ++generation_;
    round_ = -1;
    current_ = pvp::PlayerTypePVP_None;
    state_ = DirectorStatePVP_None;
    attackerSerial_.clear();
    attacksStarted_ = 0;
    handLevel_ = 0;
    startCopy_.clear();
    endCopy_.clear();
    resultShown_ = false;
    pendingBanners_ = 0;
    pendingFigures_ = 0;
    // An attacker has no parent while its card is still flying, hence the check before the
    // removal.
    for (auto& [index, attacker] : attackers_)
        if (attacker.figure && attacker.figure->getParent()) attacker.figure->removeFromParent();
    attackers_.clear();
    if (NewBattleLayer::hasInstance())
        if (engine::Node* flying = battle()->getLayerByIndex(kFlyingCards)) flying->removeChildByTag(kDimTag);
    for (auto& [side, cards] : pokers_)
        for (auto& card : cards)
            if (card) card->removeFromParent();
    pokers_.clear();
    pokerStates_.clear();
    for (auto& [location, unit] : players_) unit.remove();
    players_.clear();
}

// Each entry plays the script from its beginning. The HUD is built before the director starts,
// since the start phase shows the exit button made there.
void BattlePVPLayer::onEnter() {
    engine::Layer::onEnter();
    paused_ = false;
    decorateBattleUI();
    clearPlayback();
    director(DirectorStatePVP_Start);
}

// Raising the generation silences the steps still waiting. The button is a plain pointer into the
// HUD, so it is set to null here and tested before each use elsewhere.
void BattlePVPLayer::onExit() {
    ++generation_;
    exitButton_ = nullptr;
    players_.clear();
    pokers_.clear();
    attackers_.clear();
    engine::Layer::onExit();
}

// Runs `fn` after the delay unless playback was cleared in between: a step set at generation 4
// does nothing once the number is 5. The captured reference keeps the layer alive until then.
// Steps that touch playback state should wait through here and not through battleLater directly.
void BattlePVPLayer::later(float delay, std::function<void()> fn) {
    const unsigned generation = generation_;
    engine::RefPtr<BattlePVPLayer> self(this);
    battleLater(delay, [self, generation, fn] {
        if (self->generation_ == generation && fn) fn();
    });
}

// Adds the top strip and the exit button to the HUD. The button starts hidden, and its callback
// asks for the layer by getInstance, so it holds no pointer to this one.
void BattlePVPLayer::decorateBattleUI() {
    NewBattleLayer* layer = battle();
    engine::Node* hud = layer->getLayerByIndex(kHud);
    if (!hud) return;
    engine::Sprite* strip = CommonUtils::loadSprite("PVP_xiao_bei_jing.png");
    strip->setPosition(engine::Vec2(568.f, 598.f));
    hud->addChild(strip);
    CommonUtils::ButtonNode* button = CommonUtils::getButton(
        CommonUtils::loadSprite("zhan_dou_tui_chu_an.png"), CommonUtils::loadSprite("zhan_dou_tui_chu_an_down.png"),
        [] { BattlePVPLayer::getInstance()->requestExit(); }, engine::Size());
    if (button) {
        button->setName("pvpExit");
        button->setPriority(-1);
        button->setSwallow(true);
        button->setPosition(engine::Vec2(288.f, 598.f));
        button->setVisible(false);
        hud->addChild(button);
    }
    exitButton_ = button;
}

// ---- The director ----

void BattlePVPLayer::director(int phase) {
    // The phase is stored here and in the battle layer, five higher there, before its work begins.
    // That order matters: a phase may call the director again before it returns, and battleSignal
    // and the guards of late callbacks go by these values.
    state_ = phase;
    battle()->changeBattleState(phase + 5);
    watch().phase(phase);
    switch (phase) {
        case DirectorStatePVP_Start: {
            if (exitButton_) exitButton_->setVisible(true);
            CAudio::Self()->playBackgroundMusic("hollin_05");
            pendingFigures_ = 0;
            initPlayer(pvp::PlayerTypePVP_First);
            initPlayer(pvp::PlayerTypePVP_Second);
            initPoker();
            round_ = 0;
            // initPlayer counts the figures it sends walking. With none there is no arrival to
            // wait for, so the round begins at the next frame; otherwise playerInPosition begins
            // it.
            if (pendingFigures_ == 0) {
                later(NewBattleLayer::kNextFrame, [this] { director(DirectorStatePVP_RoundBegin); });
            } else {
                // Figures that never arrive do not hold the replay.
                later(kFigureBound, [this] {
                    // The time limit fires even when the figures arrived in time; without this
                    // test the first round would be started twice.
                    if (state_ == DirectorStatePVP_Start) director(DirectorStatePVP_RoundBegin);
                });
            }
            return;
        }
        case DirectorStatePVP_RoundBegin:
            // Rounds count from 0: a script of three rounds plays 0, 1 and 2, and reaching 3 leads
            // to the result.
            if (round_ >= replay_.roundCount()) {
                log("the script ends after round " + std::to_string(round_));
                director(DirectorStatePVP_Result);
                return;
            }
            resetPokerData();
            showRound();
            return;
        case DirectorStatePVP_StartTurn: {
            // A side without a turn in this round gets empty lists, so the phase passes straight
            // on to the attack.
            const pvp::ReplayTurn* turn = turnOf(current_);
            startCopy_ = turn ? turn->start : std::vector<pvp::ReplayInfluence>();
            endCopy_ = turn ? turn->end : std::vector<pvp::ReplayInfluence>();
            influenceAction(startCopy_, [this] { director(DirectorStatePVP_Attack); });
            return;
        }
        case DirectorStatePVP_Attack: attack(); return;
        case DirectorStatePVP_EndTurn:
            // Takes back the background fade that attack() began, before the influences of the
            // turn's end are shown.
            battle()->recoverBattleBackground();
            influenceAction(endCopy_, [this] { endTurn(); });
            return;
        case DirectorStatePVP_RoundEnd:
            ++round_;
            director(DirectorStatePVP_RoundBegin);
            return;
        case DirectorStatePVP_Result: showResult(); return;
        default: return;
    }
}

// Builds one side's figure and state bar and sends the figure in from outside the screen. A side
// without a location is left out of `players_`; one whose figure cannot be made is still entered,
// so that its location is known to influenceAction.
void BattlePVPLayer::initPlayer(int side) {
    const pvp::ReplayPlayer info = replay_.info(side);
    if (info.location == pvp::kNoLocation) return;
    NewBattleLayer* layer = battle();
    BattleUnit unit;
    unit.setLocation(info.location);
    BattleSKPlayerSprite* figure = BattleSKPlayerSprite::create(info.unitId, BattleUnitLocation(info.location));
    BattleUnitStateInfo state;
    state.location = info.location;
    state.side = info.flag;
    state.hp = info.hp;
    state.maxHp = info.maxHp;
    state.unitId = info.unitId;
    if (figure) {
        unit.setCharacter(figure);
        figure->setPosition(replayPosition(info.location == pvp::kOwnLocation ? -1 : 1, 0));
        layer->getLayerByIndex(kFigures)->addChild(figure, battleLocationZ(info.location));
        if (NewBattleUnitStateBar* bar = NewBattleUnitStateBar::create(state, figure, 0)) {
            // The bar is invisible while the figure walks in; playerInPosition fades it in.
            bar->setOpacity(0);
            layer->getLayerByIndex(kStateBars)->addChild(bar, kBarZ);
            unit.setStateBar(bar);
        }
        const engine::Vec2 stand =
            info.flag == pvp::kOwnFlag ? engine::Vec2(kX0 + 95.f, 280.f) : engine::Vec2(kWidth - (kX0 + 95.f), 280.f);
        // The arrival is counted before the walk starts, so the count is there whenever the figure
        // reports that it stands. Its end point is x 183 or 953.
        layer->addSignalCount(BS_IN_POSITION);
        ++pendingFigures_;
        figure->moveToPosition(0, stand, 0, false);
    } else {
        log("no figure for unit " + std::to_string(info.unitId));
    }
    players_[info.location] = unit;
}

// Makes five empty card slots for each side. It appends to the lists, so they must be empty:
// clearPlayback sees to that before each start.
void BattlePVPLayer::initPoker() {
    engine::Node* cards = battle()->getLayerByIndex(kBanners);
    for (int side : {pvp::PlayerTypePVP_First, pvp::PlayerTypePVP_Second}) {
        const int location = replay_.locationOf(side);
        std::vector<engine::RefPtr<PokerPVP>>& list = pokers_[side];
        for (int i = 0; i < kCards; ++i) {
            PokerPVP* card = PokerPVP::create(i, location);
            if (cards) cards->addChild(card);
            list.emplace_back(card);
        }
    }
}

void BattlePVPLayer::playerInPosition(BattleSKPlayerSprite* figure) {
    // A figure that arrives after the time limit has begun the round changes nothing any more.
    if (state_ != DirectorStatePVP_Start) return;
    for (auto& [location, unit] : players_) {
        if (unit.getCharacter() != figure) continue;
        if (NewBattleUnitStateBar* bar = unit.getStateBar()) bar->runAction(engine::FadeIn::create(0.5f));
        for (const auto& [id, buff] : figure->getBuffs()) figure->addBuff(id, 0);
    }
    --pendingFigures_;
    // The arrival takes back one signal raised by initPlayer; the last one begins the first round.
    if (battle()->delAndCheckSignalCount(BS_IN_POSITION)) director(DirectorStatePVP_RoundBegin);
}

// The hand of a side in the present round, or null when the side has none or the round lies
// outside its list, as it does at -1 before the start. turnOf follows the same rule, and callers
// treat null as empty.
const pvp::ReplayHand* BattlePVPLayer::handOf(int side) const {
    auto found = replay_.hands.find(side);
    if (found == replay_.hands.end() || round_ < 0 || round_ >= static_cast<int>(found->second.size())) return nullptr;
    return &found->second[static_cast<size_t>(round_)];
}

const pvp::ReplayTurn* BattlePVPLayer::turnOf(int side) const {
    auto found = replay_.turns.find(side);
    if (found == replay_.turns.end() || round_ < 0 || round_ >= static_cast<int>(found->second.size())) return nullptr;
    return &found->second[static_cast<size_t>(round_)];
}

// Outside the script's rounds this falls back to the first player, so a caller needs no check of
// its own.
int BattlePVPLayer::firstMover() const {
    return round_ >= 0 && round_ < replay_.roundCount() ? replay_.firstMovers[static_cast<size_t>(round_)]
                                                        : pvp::PlayerTypePVP_First;
}

// Deals the round's hands into the existing slots. With a hand of three, slots 0 to 2 get cards
// and slots 3 and 4 are disabled; a side without a hand shows none.
void BattlePVPLayer::resetPokerData() {
    for (auto& [side, cards] : pokers_) {
        const pvp::ReplayHand* hand = handOf(side);
        const int level = hand ? PokerPatternData::getInstance()->getLevel(POKER_TYPE(hand->type)) : 0;
        for (size_t i = 0; i < cards.size(); ++i) {
            if (hand && i < hand->cards.size()) {
                cards[i]->changePoker(hand->type, level, hand->cards[i]);
                auto state = pokerStates_.find(side);
                // The side's stored state is put on the newly dealt card; 0 removes an effect left
                // from the card before it.
                cards[i]->setPokerState(state == pokerStates_.end() ? 0 : state->second);
            } else {
                cards[i]->disablePoker();
            }
        }
        if (hand && hand->cards.size() > cards.size())
            log("a hand of " + std::to_string(hand->cards.size()) + " cards shows its first five");
    }
}

void BattlePVPLayer::showRound() {
    // The animations count from 1, so round 0 plays di_1_hui_he.
    const std::string animation = "di_" + std::to_string(round_ + 1) + "_hui_he";
    playOnce("di_ji_hui_he_" + language(), "di_ji_hui_he_" + language(), animation, battle()->getLayerByIndex(kBanners),
             engine::Vec2(568.f, 320.f), kTopZ, [this, g = generation_] {
                 // playOnce waits through battleLater, which knows nothing of generations, so the
                 // callbacks given to it compare the number themselves.
                 if (g == generation_) movePoker();
             });
}

void BattlePVPLayer::movePoker() {
    for (auto& [side, cards] : pokers_)
        for (auto& card : cards) card->moveToStack();
    // One second is well above the longest flight, about 0.285 s, so the cards lie still before
    // they are turned.
    later(1.f, [this] { showPoker(); });
}

void BattlePVPLayer::showPoker() {
    for (auto& [side, cards] : pokers_)
        for (auto& card : cards) card->flipCard();
    // Leaves 0.3 s to look at the cards after the flip, which takes 0.2 s.
    later(0.5f, [this] { showPattern(); });
}

// Dims the scene and shows both sides' hand types at once. The dim carries a tag because it
// outlasts this step: firstAttackShown removes it, or clearPlayback when the replay is broken off.
void BattlePVPLayer::showPattern() {
    engine::Node* banners = battle()->getLayerByIndex(kBanners);
    if (engine::Node* flying = battle()->getLayerByIndex(kFlyingCards)) {
        engine::LayerColor* dim = engine::LayerColor::create(engine::Color4B(0, 0, 0, 127), 2000.f, 700.f);
        dim->setPosition(engine::Vec2(-20.f, -20.f));
        dim->setTag(kDimTag);
        flying->addChild(dim);
    }
    // One end is awaited per side. The count is set before the loop because both sides report to
    // patternEnded, banner or not.
    pendingBanners_ = 2;
    for (int side : {pvp::PlayerTypePVP_First, pvp::PlayerTypePVP_Second}) {
        const pvp::ReplayHand* hand = handOf(side);
        const std::string type = PokerPatternData::getInstance()->getAnimation(POKER_TYPE(hand ? hand->type : 0));
        if (type.empty()) {
            // A hand of no type has no banner and no bursts, as in a battle:
            // its sound, and the banner counts as ended at the next frame.
            CAudio::Self()->playEffect("no_pair");
            later(NewBattleLayer::kNextFrame, [this] { patternEnded(); });
            continue;
        }
        const std::string animation = type + "_pvp";
        const bool own = replay_.locationOf(side) == pvp::kOwnLocation;
        // The banner is centred over its side's cards, at x 314 for the own side and 822 for the
        // other.
        const engine::Vec2 at(kX0 + (own ? 226.f : 734.f), 190.f);
        SKAnimationSprite* banner = playOnce("pai_xing_da_xiao_" + language(), "pokerTypeAnimation_" + language(),
                                             animation, banners, at, kTopZ, [this, g = generation_] {
                                                 if (g == generation_) patternEnded();
                                             });
        // The sound and the bursts of one side's cards. They follow the banner's own event so that
        // they fit its movement.
        auto react = [this, side, g = generation_](NewSKBaseSprite*) {
            if (g != generation_) return;
            CAudio::Self()->playEffect("Texas_holdem");
            for (auto& card : pokers_[side]) card->reactToPattern();
        };
        if (banner) {
            banner->setScale(0.6f);
            banner->addCallbackX(NSK_E_Gongji, react, false);
        } else {
            // Without a banner there is no event to wait for, so the bursts come at once. playOnce
            // has already arranged for patternEnded.
            react(nullptr);
        }
    }
}

void BattlePVPLayer::patternEnded() {
    // The count goes from 2 to 1 to 0, and only the second end moves on.
    if (--pendingBanners_ > 0) return;
    checkFirstAttack();
}

void BattlePVPLayer::checkFirstAttack() {
    // The counter is free again here, since both hand banners have ended, and now counts the two
    // first-or-second banners that report to firstAttackShown.
    pendingBanners_ = 2;
    const int first = firstMover();
    for (int side : {pvp::PlayerTypePVP_First, pvp::PlayerTypePVP_Second}) {
        const bool own = replay_.locationOf(side) == pvp::kOwnLocation;
        playOnce("pvp_xian_hou_shou_" + language(), "pvp_xian_hou_shou_" + language(),
                 side == first ? "pvp_xian_shou" : "pvp_hou_shou", battle()->getLayerByIndex(kBanners),
                 engine::Vec2(kX0 + (own ? 226.f : 734.f), 240.f), kTopZ, [this, g = generation_] {
                     if (g == generation_) firstAttackShown();
                 });
    }
}

void BattlePVPLayer::firstAttackShown() {
    if (--pendingBanners_ > 0) return;
    if (engine::Node* flying = battle()->getLayerByIndex(kFlyingCards)) flying->removeChildByTag(kDimTag);
    // The first mover must be set before the turn starts, because the turn's influences and
    // attacks are looked up by `current_`.
    current_ = firstMover();
    director(DirectorStatePVP_StartTurn);
}

// ---- Influences ----

void BattlePVPLayer::influenceAction(std::vector<pvp::ReplayInfluence> list, std::function<void()> then) {
    // Works through the list one influence at a time, calling itself with the rest, and runs
    // `then` when nothing is left. An empty list runs `then` at once, inside the call; three shown
    // influences delay it by 0.6 s.
    if (list.empty()) {
        if (then) then();
        return;
    }
    const pvp::ReplayInfluence influence = list.front();
    list.erase(list.begin());
    watch().influence(influence.type, influence.location, influence.text);
    if (influence.type == pvp::kInfluenceResult) {
        // A result influence ends the replay on the spot: the rest of the list and `then` are
        // dropped, so the turn or attack that waited on them does not continue from here.
        director(DirectorStatePVP_Result);
        return;
    }
    const bool known = influence.type == pvp::kInfluenceBuffTip || influence.type == pvp::kInfluenceBuffAdd ||
                       influence.type == pvp::kInfluenceBuffEnd || influence.type == pvp::kInfluenceHP;
    // The head has been erased by now, so the copy captured here holds just the influences still
    // to come.
    auto next = [this, list, then] { influenceAction(list, then); };
    // Unknown types are passed over without the 0.2 s pause, so a script may contain kinds this
    // player does not show.
    if (!known) {
        next();
        return;
    }
    const BattleUnit unit = unitAt(influence.location);
    // unitAt returns a default unit for an empty location, so the unit's own location is compared
    // to tell whether one was really found.
    if (influence.location == pvp::kNoLocation || unit.getLocation() != influence.location) {
        log("influence " + std::to_string(influence.type) + " for a side that is not there");
        next();
        return;
    }
    // The text holds numbers split by semicolons: "120;3" gives 120 as the first and 3 as the
    // second. An empty text counts as 0.
    const std::vector<int> numbers = split_int(influence.text, ";");
    const int first = numbers.empty() ? 0 : numbers[0];
    BattleSKPlayerSprite* figure = unit.getCharacter();
    switch (influence.type) {
        case pvp::kInfluenceBuffTip:
            if (figure) figure->addBuff(first, numbers.size() > 1 ? numbers[1] : 0);
            break;
        case pvp::kInfluenceBuffAdd:
            if (figure) figure->addBuff(first, 0);
            break;
        case pvp::kInfluenceBuffEnd:
            if (figure) figure->delBuff(first, false);
            break;
        default:
            // The script gives the new total, while the bar wants the change: with 500 shown and a
            // text of "420", the bar is changed by -80.
            if (NewBattleUnitStateBar* bar = unit.getStateBar()) bar->changeHP(first - bar->getShownHp(), false);
            break;
    }
    later(0.2f, next);
}

BattleUnit BattlePVPLayer::unitAt(int location) const {
    auto found = players_.find(location);
    return found == players_.end() ? BattleUnit() : found->second;
}

// ---- The attacks ----

BattleUnitAttackInfo BattlePVPLayer::convert(const pvp::ReplayAttack& attack) const {
    // Turns an attack of the script into the battle's own attack record, which the figures and the
    // signal handlers work with. The attack index drawn here is the key of the attack in
    // `attackers_` until it is over.
    BattleUnitAttackInfo info;
    NewBattleData* data = NewBattleData::getInstance();
    info.attackIndex = data->stackAttackId();
    info.unitId = attack.unitId;
    info.attackKind = attack.attackKind;
    info.location = attack.location;
    info.side = attack.flag;
    info.cardValue = attack.cardValue;
    data->parseAttackSkill(info, attack.skillId);
    auto influences = [](const std::vector<pvp::ReplayInfluence>& list) {
        std::vector<BattleUnitAttackInfluence> out;
        for (const auto& i : list) out.push_back(BattleUnitAttackInfluence{i.type, i.text, i.location});
        return out;
    };
    info.beforeHits = influences(attack.before);
    info.afterHits = influences(attack.after);
    // Hit ids run on for the process, as the battle's own scripts count them.
    std::map<int, int> ids;
    for (const auto& [location, damage] : attack.targets) {
        BattleDamageInfo& target = info.targets[location];
        target.dead = damage.dead;
        target.drain = damage.drain;
        for (const pvp::ReplayHit& hit : damage.hits) {
            // Hits with the same number share one id across the targets of an attack. If target A
            // has hits 1 and 2 and target B has hit 1, A may get 501 and 502, and B then gets 501
            // again.
            auto id = ids.find(hit.number);
            if (id == ids.end()) id = ids.emplace(hit.number, NewBattleData::nextHitId()).first;
            target.hits.push_back(HitValue{id->second, hit.value});
        }
    }
    return info;
}

// Prepares the attacks of the present side and starts the first. The lists of the turn before are
// emptied, and the hand's level sets how the background fades.
void BattlePVPLayer::attack() {
    attacksStarted_ = 0;
    attackers_.clear();
    attackerSerial_.clear();
    BattleSKPlayerSprite* figure = unitAt(replay_.locationOf(current_)).getCharacter();
    // When the figure's buff stage returns false, no attack is started and the replay goes to its
    // result.
    if (figure && !figure->reactBuffStage(2)) {
        director(DirectorStatePVP_Result);
        return;
    }
    const pvp::ReplayHand* hand = handOf(current_);
    handLevel_ = hand ? PokerPatternData::getInstance()->getLevel(POKER_TYPE(hand->type)) : 0;
    battle()->fadeBattleBackground(handLevel_);
    addUnit();
}

// Starts one attack of the turn and arranges the next. An attack that is not sequential lets the
// next follow after its own delay, so they can overlap; behind a sequential one, unitDisappear
// starts the next.
void BattlePVPLayer::addUnit() {
    if (state_ != DirectorStatePVP_Attack) return;
    const pvp::ReplayTurn* turn = turnOf(current_);
    const size_t count = turn ? turn->attacks.size() : 0;
    // A turn without attacks raises no signal that could end it, so it ends itself after a pause
    // of 0.8 s.
    if (count == 0) {
        later(0.8f, [this] { director(DirectorStatePVP_EndTurn); });
        return;
    }
    // The timed call set by the last attack finds nothing more to start and stops here.
    if (attacksStarted_ >= count) return;
    BattleAttacker attacker{nullptr, convert(turn->attacks[attacksStarted_++])};
    attacker.figure = BattleSKPlayerSprite::create(attacker.info.unitId, BattleUnitLocation(attacker.info.location));
    if (attacker.figure) {
        attacker.figure->setScaleX(attacker.figure->getScaleFix().x);
        attacker.figure->setScaleY(attacker.figure->getScaleFix().y);
    }
    const auto index = static_cast<unsigned>(attacker.info.attackIndex);
    const bool sequential = attacker.info.sequential;
    const float delay = attacker.info.delay;
    attackers_[index] = attacker;
    // Each started attack raises the signal once and unitDisappear takes it back once; the turn's
    // end depends on this balance.
    battle()->addSignalCount(BS_ATTACK_MOVED);
    if (!sequential) later(delay, [this] { addUnit(); });
    sendUnitPoker(index);
}

// A time limit for an attack, so that a signal that never comes does not hold up the replay. The
// attack is known by its serial number, which clearing the playback does not reset, so a limit
// cannot hit a later attack.
void BattlePVPLayer::bound(unsigned serial, std::function<void()> fn) {
    later(kFigureBound, [this, serial, fn] {
        for (const auto& [index, s] : attackerSerial_)
            if (s == serial && attackers_.count(index)) {
                log("attack " + std::to_string(index) + " did not end in time; the replay goes on");
                fn();
                // The return is needed: `fn` leads to unitDisappear, which erases an entry of the
                // map this loop runs over.
                return;
            }
    });
}

// Finds the card that belongs to the attack, flies it to the attacker's place and puts the figure
// there in its stead. An attack without a matching card goes straight to unitDisappear, which
// keeps the signal count right.
void BattlePVPLayer::sendUnitPoker(unsigned index) {
    auto found = attackers_.find(index);
    if (found == attackers_.end()) return;
    const BattleUnitAttackInfo& info = found->second.info;
    PokerPVP* card = nullptr;
    for (auto& candidate : pokers_[current_]) {
        if (candidate->getIsServed() || !candidate->getIsEnable() || candidate->getCard().troopId != info.unitId)
            continue;
        // A card value of 0 fits whatever card of the unit comes first; another value must match
        // exactly.
        if (info.cardValue != 0 && candidate->getCard().value != info.cardValue) continue;
        card = candidate.get();
        break;
    }
    if (!card) {
        // No card of the hand belongs to the attack: it is skipped and the turn goes on.
        log("attack " + std::to_string(index) + " names no card of the hand (unit " + std::to_string(info.unitId) +
            ", value " + std::to_string(info.cardValue) + "); it is skipped");
        later(NewBattleLayer::kNextFrame, [this, index] { unitDisappear(index); });
        return;
    }
    // Marks the card as used, so a second attack by the same unit with the same value takes the
    // next matching card.
    card->setIsServed(true);
    attackerSerial_[index] = ++serial_;
    bound(serial_, [this, index] { unitDisappear(index); });
    const engine::Vec2 point = replayPosition(info.location, 5);
    engine::RefPtr<PokerPVP> flown(card);
    card->runAction(engine::MoveTo::create(0.3f, point));
    // The wait is as long as the flight, so the figure appears where the card lands. The card is
    // held by a reference meanwhile, and the attack is looked up again because it may be over by
    // then.
    later(0.3f, [this, index, flown] {
        flown->setVisible(false);
        auto attacker = attackers_.find(index);
        if (attacker == attackers_.end()) return;
        if (BattleSKPlayerSprite* figure = attacker->second.figure.get()) {
            figure->setPosition(replayPosition(attacker->second.info.location, 5));
            if (!figure->getParent())
                battle()->getLayerByIndex(kFigures)->addChild(figure, battleLocationZ(attacker->second.info.location));
        }
        beforeUnitAttack(index);
    });
}

// Brings the attack's influences back into the script's form, so that the same influenceAction
// shows them. The strike follows when the list is done, and not at all if the list contained a
// result.
void BattlePVPLayer::beforeUnitAttack(unsigned index) {
    auto found = attackers_.find(index);
    if (found == attackers_.end()) return;
    std::vector<pvp::ReplayInfluence> before;
    for (const auto& i : found->second.info.beforeHits)
        before.push_back(pvp::ReplayInfluence{i.type, i.text, i.location});
    influenceAction(before, [this, index] { unitAttack(index); });
}

void BattlePVPLayer::unitAttack(unsigned index) {
    auto found = attackers_.find(index);
    if (found == attackers_.end()) return;
    BattleAttacker& attacker = found->second;
    BattleSKPlayerSprite* figure = attacker.figure.get();
    // An attack without a figure skips the movement and the strike, but its later influences are
    // still shown and it ends in the usual way.
    if (!figure) {
        later(NewBattleLayer::kNextFrame, [this, index] { unitAttackFinish(index); });
        return;
    }
    const BattleSkillInfo skill = BattleSkillMap::getInstance()->getSkill(attacker.info.skillAnimationId);
    engine::Vec2 target = replayPosition(attacker.info.location, skill.position);
    // These two kinds are places on the opposite side, where the figure's own offset counts; its x
    // is turned round for a mirrored figure. An offset of (30, 5) at (383, 280) gives (353, 285)
    // when mirrored.
    if (skill.position == 2 || skill.position == 3) {
        engine::Vec2 offset = figure->getPositionFix();
        if (figure->getDirection() == SKDirection_Mirrored) offset.x = -offset.x;
        target = target + offset;
    }
    if (attacker.info.showSkillName) battle()->addSkillName(skill.skillName, index);
    // The index goes along with the movement; the arrival comes back through battleSignal to
    // unitInPosition, which begins the strike.
    figure->moveToPosition(index, target, skill.moveAction, false);
}

void BattlePVPLayer::unitInPosition(unsigned index) {
    auto found = attackers_.find(index);
    if (found == attackers_.end() || !found->second.figure) return;
    found->second.figure->startAttack(index, found->second.info);
}

// Some skills are shown without their figure. It is hidden once its move is done and is only taken
// out in afterUnitAttack.
void BattlePVPLayer::unitAttackMoveDone(unsigned index) {
    auto found = attackers_.find(index);
    if (found == attackers_.end() || !found->second.figure) return;
    if (BattleSkillMap::getInstance()->getSkill(found->second.info.skillAnimationId).isHideSprite)
        found->second.figure->setVisible(false);
}

// Reached by the signal that the strike is done, or directly when there is no figure. The
// influences that follow the hits are shown before the attacker leaves.
void BattlePVPLayer::unitAttackFinish(unsigned index) {
    auto found = attackers_.find(index);
    if (found == attackers_.end()) return;
    std::vector<pvp::ReplayInfluence> after;
    for (const auto& i : found->second.info.afterHits)
        after.push_back(pvp::ReplayInfluence{i.type, i.text, i.location});
    influenceAction(after, [this, index] { afterUnitAttack(index); });
}

void BattlePVPLayer::afterUnitAttack(unsigned index) {
    auto found = attackers_.find(index);
    if (found == attackers_.end()) return;
    BattleSKPlayerSprite* figure = found->second.figure.get();
    const bool hidden = BattleSkillMap::getInstance()->getSkill(found->second.info.skillAnimationId).isHideSprite;
    // A figure that is missing or hidden has nothing to play, so the attack ends at once.
    // Otherwise the vanish action runs first, and the signal that the attacker is gone leads to
    // unitDisappear.
    if (!figure || hidden) {
        if (figure) figure->removeFromParent();
        unitDisappear(index);
        return;
    }
    figure->action(index, BAT_VANISH, 0, 1, true);
}

// The one place where an attack ends, whether it was skipped, ran out of time or played through. A
// second call for the same index returns at the lookup, so the signal is taken back just once.
void BattlePVPLayer::unitDisappear(unsigned index) {
    auto found = attackers_.find(index);
    if (found == attackers_.end()) return;
    const bool sequential = found->second.info.sequential;
    if (battle()->getSkillBanner()) battle()->removeSkillName(index);
    if (found->second.figure && found->second.figure->getParent()) found->second.figure->removeFromParent();
    attackers_.erase(found);
    attackerSerial_.erase(index);
    // The next attack starts before this one's signal is taken back. Between two sequential
    // attacks the count thus goes from 1 to 2 and back to 1, and does not touch zero in the middle
    // of the turn.
    if (sequential) addUnit();
    // The turn ends with its last attack, once every attack has started.
    const pvp::ReplayTurn* turn = turnOf(current_);
    const bool allStarted = !turn || attacksStarted_ >= turn->attacks.size();
    // The signal stands first in the condition so that it is taken back whatever the other tests
    // say. With overlapping attacks the count may reach zero before the next one starts;
    // `allStarted` keeps the turn open then.
    if (battle()->delAndCheckSignalCount(BS_ATTACK_MOVED) && allStarted && state_ == DirectorStatePVP_Attack)
        director(DirectorStatePVP_EndTurn);
}

// The figure is only marked as dead; the replay runs on until the script or a buff stage ends it.
void BattlePVPLayer::playerDead(BattleSKPlayerSprite* figure) {
    if (figure) figure->setIsDead(true);
}

// The first mover hands over to the other side within the same round; after the second side the
// round is over and nobody is on turn.
void BattlePVPLayer::endTurn() {
    if (current_ == firstMover()) {
        current_ = pvp::Replay::other(current_);
        director(DirectorStatePVP_StartTurn);
        return;
    }
    current_ = pvp::PlayerTypePVP_None;
    director(DirectorStatePVP_RoundEnd);
}

// Sends a battle signal to its handler according to the battle state that the director set. The
// same arrival signal means a player's figure during the entrance and an attacker during an
// attack. In other states signals are dropped.
void BattlePVPLayer::battleSignal(int signal, unsigned index, BattleSKPlayerSprite* figure) {
    const int state = battle()->getBattleState();
    if (state == LS_PVP_ENTER) {
        if (signal == BS_IN_POSITION) playerInPosition(figure);
        return;
    }
    if (state != LS_PVP_ATTACK) return;
    switch (signal) {
        case BS_ATTACK_MOVED: unitAttackMoveDone(index); return;
        case BS_UNIT_DEAD: playerDead(figure); return;
        case BS_ATTACKER_GONE: unitDisappear(index); return;
        case BS_IN_POSITION: unitInPosition(index); return;
        case BS_ATTACK_DONE: unitAttackFinish(index); return;
        default: return;
    }
}

// ---- Card states ----

void BattlePVPLayer::addPokerState(int location, int state) {
    // The state is kept per side and not just on the cards, so resetPokerData can give it to the
    // cards of later rounds. Setting the stored state again, or naming a location without a
    // player, does nothing.
    const int side = replay_.playerAt(location);
    if (side == pvp::PlayerTypePVP_None) return;
    auto stored = pokerStates_.find(side);
    if (stored != pokerStates_.end() && stored->second == state) return;
    pokerStates_[side] = state;
    for (const auto& [s, value] : pokerStates_)
        for (auto& card : pokers_[s])
            if (card->getIsEnable()) card->setPokerState(value);
}

// A side has one state at a time, so removal sets 0 and does not look at which state was named.
void BattlePVPLayer::delPokerState(int location, int) { addPokerState(location, 0); }

// Looks among the enabled cards of the side on turn. The result follows the order of `indexes`, an
// index without a card adds nothing, and the pointers stay owned by `pokers_`.
std::vector<PokerPVP*> BattlePVPLayer::getPokerListByIndex(const std::vector<int>& indexes) const {
    std::vector<PokerPVP*> out;
    auto cards = pokers_.find(current_);
    if (cards == pokers_.end()) return out;
    for (int index : indexes)
        for (const auto& card : cards->second)
            if (card->getIsEnable() && card->getCard().index == index) out.push_back(card.get());
    return out;
}

const std::vector<engine::RefPtr<PokerPVP>>& BattlePVPLayer::getPokers(int side) const {
    // An empty list that outlives the call, so that a reference can be returned for a side without
    // cards.
    static const std::vector<engine::RefPtr<PokerPVP>> none;
    auto found = pokers_.find(side);
    return found == pokers_.end() ? none : found->second;
}

// ---- The result, skipping, watching again ----

void BattlePVPLayer::showResult() {
    // The result can be reached more than once, for instance by an influence and again by the
    // script's end; the first call shows the dialog. clearPlayback lifts this bar.
    if (resultShown_) return;
    resultShown_ = true;
    if (exitButton_) exitButton_->setVisible(false);
    engine::Node* dialogs = battle()->getLayerByIndex(kDialogs);
    if (!dialogs) return;
    if (replay_.ownSideWon()) {
        // Choice 1 plays the same script again, and other choices leave the battle. The defeat
        // dialog below offers the same two ways through two separate callbacks.
        PVPBattleEndSuccess* victory = PVPBattleEndSuccess::create("", [](int choice) {
            if (choice == 1)
                getInstance()->replay();
            else
                getInstance()->exit();
        });
        if (victory) dialogs->addChild(victory, kTopZ);
        return;
    }
    CLayerBattleEndGameOver* defeat =
        CLayerBattleEndGameOver::create([] { getInstance()->exit(); }, CLayerBattleEndGameOver::kModeConfirm,
                                        engine::CallFunc::create([] { getInstance()->replay(); }));
    if (defeat) dialogs->addChild(defeat, kTopZ);
}

// Halts the battle layer's scheduled callbacks and asks whether to skip to the result. The flag
// stops a second press from opening another dialog; doExit and cancelExit both lift it.
void BattlePVPLayer::requestExit() {
    if (paused_) return;
    paused_ = true;
    engine::Director::getInstance()->getScheduler()->pauseTarget(battle());
    if (exitButton_) exitButton_->setVisible(false);
    auto* args = engine::Array::createWithObjects(
        {engine::String::create(CLanguage::Self()->getData("是否跳过战斗直接查看结果?")),
         engine::String::create(CLanguage::Self()->getData("提示")),
         engine::CallFunc::create([] { getInstance()->doExit(); }),
         engine::CallFunc::create([] { getInstance()->cancelExit(); }), engine::Integer::create(kDialogPriority)});
    CLayerConfirmationDialog* dialog = CLayerConfirmationDialog::create(args, kDialogPriority);
    if (!dialog) return;
    dialog->setWindowGoBack(false);
    dialog->setTag(kSkipDialogTag);
    if (engine::Node* dialogs = battle()->getLayerByIndex(kDialogs)) dialogs->addChild(dialog, kTopZ);
}

namespace {
// Shared by both answers: takes the dialog out by its tag and lets the battle layer's scheduled
// callbacks run again.
void closeSkipDialog(NewBattleLayer* layer) {
    if (engine::Node* dialogs = layer->getLayerByIndex(kDialogs))
        dialogs->removeChildByTag(BattlePVPLayer::kSkipDialogTag);
    engine::Director::getInstance()->getScheduler()->resumeTarget(layer);
}
}  // namespace

void BattlePVPLayer::doExit() {
    closeSkipDialog(battle());
    paused_ = false;
    // Playback is cleared before the result is asked for, which cancels the waiting steps and
    // frees `resultShown_`. The outcome itself is read from `replay_`, which clearing leaves
    // untouched.
    clearPlayback();
    director(DirectorStatePVP_Result);
}

// The generation stays as it was, so the steps that were held continue where they stopped.
void BattlePVPLayer::cancelExit() {
    closeSkipDialog(battle());
    paused_ = false;
    if (exitButton_) exitButton_->setVisible(true);
}

void BattlePVPLayer::replay() {
    clearPlayback();
    NewBattleLayer* layer = battle();
    // The HUD is not in this list, because its strip and exit button are built in onEnter alone
    // and must last through a second showing.
    for (int sub : {kFlyingCards, kFigures, kStateBars, kBanners})
        if (engine::Node* node = layer->getLayerByIndex(sub)) node->removeAllChildren();
    // Set after clearPlayback, so it carries the new generation and is not cancelled along with
    // the old steps.
    later(NewBattleLayer::kNextFrame, [this] {
        if (exitButton_) exitButton_->setVisible(true);
        director(DirectorStatePVP_Start);
    });
}

void BattlePVPLayer::exit() {
    // Leaving clears `parsed_`, so a second call does nothing, and a script must be read again
    // before switchToPVP will start another replay.
    if (!parsed_) return;
    parsed_ = false;
    battle()->doExit();
}
