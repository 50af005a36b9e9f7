/*
 * Keeps the state of the current battle and fills it from the server's replies, which are records
 * cut at '|' and fields cut at '#'. parseNewBattle or parseExistBattle sets up the units; after
 * that parseAttack empties the round's queues and fills them in script order, and the pop methods
 * hand the entries out from the front. A next wave is only noted during parsing and takes its
 * place in initNextRound. Network replies enter through requestCallback, which picks the parser by
 * signal and then tells the battle layer. The hand is optional: it is asked for its selection and
 * told the hand type when one is set.
 */
#include "newBattle/NewBattleData.h"

#include <algorithm>

#include "base/Numbers.h"
#include "base/Singleton.h"
#include "data/CBattle.h"
#include "data/CPeople.h"
#include "data/CSkillData.h"
#include "data/GameData.h"
#include "engine/base/Log.h"
#include "engine/base/Values.h"
#include "engine/support/NotificationCenter.h"
#include "model/CFormationConfig.h"
#include "model/DB_User.h"
#include "model/NewWeb.h"
#include "model/PVEManager.h"
#include "newBattle/BattleSignal.h"
#include "newBattle/CBattleTutorial.h"
#include "newBattle/CLayerBattleEndRewardShow.h"
#include "newBattle/NewBattleLayer.h"
#include "base/StringHelpers.h"
#include "base/CLanguage.h"
#include "shell/WindowManager.h"

namespace {

hollin::Singleton<NewBattleData> gInstance{"NewBattleData", hollin::ResetOrder::NewBattleData};

// Hit ids: one counter for the whole process, from 1 again after the process
// reset (hits are counted only while the battle model is there).
int gHitCounter = 0;
hollin::ResetHook gHitCounterReset{"battle hit counter", hollin::ResetOrder::BattleHitCounter, [] { gHitCounter = 0; },
                                   [] { return gHitCounter != 0; }};

constexpr int kSubLayerResults = 6;
constexpr float kNextFrame = 0.011f;
constexpr int kMaxSP = 100;

// Field i as a number (0 when missing, empty or not a number) or as text.
int num(const std::vector<std::string>& f, size_t i) { return i < f.size() ? StringToInt(f[i]) : 0; }
// The reference points into `f` or to a shared empty string, so it must not be used after `f` is
// gone.
const std::string& text(const std::vector<std::string>& f, size_t i) {
    static const std::string none;
    return i < f.size() ? f[i] : none;
}

// A list inside a field: cut at the separator, empty items skipped.
std::vector<std::string> items(const std::string& field, const char* separator) {
    std::vector<std::string> out;
    for (std::string& item : split(field, separator))
        if (!item.empty()) out.push_back(std::move(item));
    return out;
}

std::vector<int> numbers(const std::string& field) { return hollin::readInts(field, ",", hollin::kIntPieces); }

// Where a unit can stand: the player unit or one of the three enemy slots.
bool isUnitLocation(int location) { return location == BattleUnitLocation_Player || isEnemySlot(location); }

const char* yesNo(bool on) { return on ? "Y" : "N"; }

// The skill timeline of a troop-like attacker by its animation id: the
// animation table's six entries; any other id has none (0).
int timelineOfAnimation(int animationId) {
    switch (animationId) {
        case 20001: return 3;
        case 20002: return 1;
        case 20003: return 5;
        case 20011: return 4;
        case 20012: return 2;
        case 20013: return 6;
        default: return 0;
    }
}

// Sets the same three playback fields as likeTroop. An attacker gets one or the other, so a new
// timing field has to be given a value in both.
void likeGeneral(BattleUnitAttackInfo& info) {
    info.sequential = true;
    info.delay = 0.f;
    info.showSkillName = true;
}

void likeTroop(BattleUnitAttackInfo& info) {
    info.sequential = false;
    info.delay = 0.5f;
    info.showSkillName = false;
}

// A card text of a round script (troop id, general id, value) that a card can be made of.
bool isScriptCard(const std::string& card) {
    // A script card has three fields; the 0 is added as the fourth so that the text can be tried
    // as a whole card. The card made is thrown away, only the success counts.
    Poker unused;
    return Poker::fromText(card + ",0", 0, unused);
}

// The creation refusals the player is told about, by code.
const char* creationRefusalText(const std::string& code) {
    static const std::map<std::string, const char*> texts = {
        {"2", "Battle Category Error"},
        {"3", "Daily Battle Error"},
        {"4", "Insufficient Event Turns"},
        {"5", "Not Enough Food"},
        {"6", "Insufficient Robbing Food Depot Turns"},
        {"7", "Insufficient Elite Stage Turns"},
        {"8", "Event Not Opened"},
    };
    auto it = texts.find(code);
    return it == texts.end() ? nullptr : it->second;
}

void toast(const std::string& source) { WindowManager::Self()->alert(CLanguage::Self()->getData(source)); }

}  // namespace

// ---- Singleton and lifecycle ----

NewBattleData::NewBattleData() {
    gHitCounterReset.touch();
    init();
}

NewBattleData* NewBattleData::getInstance() { return gInstance.get(); }

// Draws from the same counter as the hit records of a script, so a hit made elsewhere does not get
// the id of a scripted one.
int NewBattleData::nextHitId() {
    gHitCounterReset.touch();
    return ++gHitCounter;
}

bool NewBattleData::hasInstance() { return gInstance.exists(); }

void NewBattleData::destroyInstance() { gInstance.drop(); }

// Does nothing once the model is set up; reset clears the flag to force it. The used-card count,
// next round and multiplier are not set here but by the two battle parsers.
void NewBattleData::init() {
    if (initialised_) return;
    inBattle_ = false;
    enemyFled_ = false;
    isScoreBattle_ = false;
    battleId_ = -1;
    currentRound_ = 0;
    sp_ = 0;
    attackCounter_ = 0;
    battle_ = nullptr;
    clearAttackInfo();
    states_.clear();
    nextWave_.clear();
    // The entry that getState falls back on for unknown locations, so it is put back right after
    // the states are cleared.
    states_[BattleUnitLocation_OutsideBattle] = BattleUnitStateInfo();
    friendIds_.clear();
    initialised_ = true;
}

void NewBattleData::reset() {
    initialised_ = false;
    init();
}

bool NewBattleData::initBattle(int id) {
    // Tested before the reset, so that a running battle is not wiped by a second start. An id that
    // the table lacks, in contrast, fails with the model already reset.
    if (inBattle_) return false;
    reset();
    const CBattle* row = GameData::BattleData()->getElementByID(id);
    if (!row) return false;
    inBattle_ = true;
    battleId_ = id;
    battle_ = row;
    isScoreBattle_ = row->getBattleType() == CBattle::Type_WeeklyEvent;
    return true;
}

// No table row is set, so battle_ stays null. Code that can run in such a battle has to test it,
// as isLastRound does.
void NewBattleData::initPVP() {
    reset();
    inBattle_ = true;
}

// Rounds count from 0: a battle of 3 rounds is in its last one when currentRound_ is 2.
bool NewBattleData::isLastRound() const { return battle_ && battle_->getRoundMaxCount() == currentRound_ + 1; }

// The order of the tests decides when several hold. 0 is no battle; 2 is a player without HP or
// without a state, which outranks everything after it; 4 is a fled enemy in a score battle; 3 is a
// next round or a win waiting in nextRound_; 1 is to fight on.
int NewBattleData::queryRoundState() const {
    if (!inBattle_) return 0;
    auto player = states_.find(BattleUnitLocation_Player);
    if (player == states_.end() || player->second.hp <= 0) return 2;
    if (isScoreBattle_ && enemyFled_) return 4;
    if (nextRound_ != 0) return 3;
    return 1;
}

// The boss is whoever stands in slot Enemy1 in the last round. The answer depends on
// currentRound_, so that has to be set before states or attacks are made.
int NewBattleData::sideOf(int location) const {
    return isLastRound() && location == BattleUnitLocation_Enemy1 ? BattleUnitFlag_Boss : BattleUnitFlag_Enemy;
}

// Builds a unit at full HP from the enemy table. On failure `out` is left untouched and the caller
// must not store it.
bool NewBattleData::makeEnemyState(int slot, int enemyId, int countdown, BattleUnitStateInfo& out) const {
    const CEnemy* enemy = GameData::EnemyData()->getElementByID(enemyId);
    if (!enemy) {
        engine::log("@@ LOGIC: (%d) Enemy %d is not in the enemy table; the slot stays empty.", slot, enemyId);
        return false;
    }
    out = BattleUnitStateInfo();
    out.location = slot;
    out.side = sideOf(slot);
    out.maxHp = enemy->getMaxHP();
    out.hp = out.maxHp;
    out.countdown = countdown;
    out.level = enemy->getSkillLevel();
    out.unitId = enemyId;
    const int buff = StringToInt(enemy->getBuffer());
    if (buff != 0) {
        const BufferData* row = BufferConfig::Self()->getElementByID(buff);
        // The enemy's inborn buff gets its turns from the buff table, or 0 when that table has no
        // row for it.
        out.buffs.push_back(BattleBuffInfo{buff, row ? row->turn : 0});
    }
    return true;
}

// Makes the noted round the current one and puts its enemies in place. currentRound_ changes
// first, because makeEnemyState asks sideOf, which needs the new round to tell the boss.
void NewBattleData::initNextRound() {
    currentRound_ = nextRound_;
    if (isScoreBattle_) currentMultiply_ = nextMultiply_;
    // Cleared once taken over; left set, queryRoundState would go on answering 3.
    nextRound_ = 0;
    enemyFled_ = false;
    for (int slot = BattleUnitLocation_Enemy0; slot <= BattleUnitLocation_Enemy2; ++slot) {
        auto next = nextWave_.find(slot);
        // An enemy id of 0 means that no new enemy comes to this slot; its old state is kept.
        if (next == nextWave_.end() || next->second.enemyId == 0) continue;
        BattleUnitStateInfo state;
        if (makeEnemyState(slot, next->second.enemyId, next->second.countdown, state)) states_[slot] = state;
    }
}

void NewBattleData::setCurrentSP(int sp) { sp_ = std::clamp(sp, 0, kMaxSP); }

unsigned NewBattleData::getKillScore(int location) const {
    auto it = killScores_.find(location);
    return it == killScores_.end() ? 0u : it->second;
}

// ---- Round queues ----

namespace {
template <class T>
T popFront(std::deque<T>& queue) {
    // An empty queue gives a default-built entry instead of undefined behaviour, so the caller may
    // pop without asking first.
    if (queue.empty()) return T();
    T first = std::move(queue.front());
    queue.pop_front();
    return first;
}
}  // namespace

BattleUnitAttackInfo NewBattleData::popPlayerAttackInfo() { return popFront(playerAttacks_); }
BattleUnitAttackInfo NewBattleData::popEnemyAttackInfo() { return popFront(enemyAttacks_); }
BattleUnitAttackInfluence NewBattleData::popBeforePlayerAttack() { return popFront(beforePlayer_); }
BattleUnitAttackInfluence NewBattleData::popBeforeEnemyAttack() { return popFront(beforeEnemy_); }
BattleUnitAttackInfluence NewBattleData::popAfterAllAttack() { return popFront(afterAll_); }

// Always gives a state that can be written to. For an unknown location it is the shared
// outside-battle entry, so what is written there is seen by the next caller with an unknown
// location.
BattleUnitStateInfo& NewBattleData::getState(int location) {
    auto it = states_.find(location);
    if (it != states_.end()) return it->second;
    return states_[BattleUnitLocation_OutsideBattle];
}

void NewBattleData::addBuffData(int location, int id, const std::string& buffText, int value) {
    buffData_[location].push_back(BattleBuffData{id, buffText, value});
}

// Clears what belongs to one round's script. Unit states, kill scores and the noted next wave are
// left alone, as they outlast the script.
void NewBattleData::clearAttackInfo() {
    playerAttacks_.clear();
    enemyAttacks_.clear();
    beforePlayer_.clear();
    beforeEnemy_.clear();
    afterAll_.clear();
    newPokers_.clear();
    extraPokers_.clear();
    buffData_.clear();
    spAdd_ = 0;
}

// Player and enemy attacks share this count, which starts at 1 in each battle because init sets it
// to 0.
int NewBattleData::stackAttackId() { return ++attackCounter_; }

// Finds the attacker's table by the size of its id, highest range first: above 1000000 an enemy,
// above 120000 a troop, above 110000 a general. So 120005 is a troop and 110005 a general; with
// the tests in another order, the lower bounds would catch the higher ids too. When false is
// returned the timing fields keep their defaults, and the script handlers queue the attack all the
// same.
bool NewBattleData::parseAttackSkill(BattleUnitAttackInfo& info, int skill) {
    if (info.unitId > 1000000) {
        const CEnemy* enemy = GameData::EnemyData()->getElementByID(info.unitId);
        if (!enemy) return false;
        if (enemy->getEnemyType() == 1) {
            // For an enemy `skill` is a grade that the table turns into an animation id. For a
            // general it is the animation id itself, and troops ignore it.
            info.skillAnimationId = enemy->getSkillIdByGrade(skill);
            likeGeneral(info);
        } else {
            info.skillAnimationId = timelineOfAnimation(enemy->getAnimateID());
            likeTroop(info);
        }
        info.troopType = enemy->getTroopType();
        return true;
    }
    if (info.unitId > 120000) {
        const CTroop* troop = GameData::TroopData()->getElementByID(info.unitId);
        if (!troop) return false;
        info.skillAnimationId = timelineOfAnimation(troop->getAnimateName());
        likeTroop(info);
        info.troopType = troop->getTroopType();
        return true;
    }
    if (info.unitId > 110000) {
        const CGeneral* general = GameData::GeneralData()->getElementByID(info.unitId);
        if (!general) return false;
        // 0 stands for no skill named and picks the general's default.
        info.skillAnimationId = skill != 0 ? skill : general->getDefaultSkillAnimationId();
        likeGeneral(info);
        info.troopType = general->getTroopType();
        return true;
    }
    return false;
}

// ---- The attack script ----

// One attack script being parsed: the parse state of the script and one
// handler per record code. A handler reads the record's fields (missing ones
// read as 0 or "") and returns false for a record that cannot be played.
class NewBattleData::AttackScript {
public:
    using Fields = std::vector<std::string>;

    explicit AttackScript(NewBattleData& model) : m_(model) {}

    // Handles one record; false when it was skipped.
    bool parseRecord(const Fields& f, const std::string& record);
    // The player's buff event gathered from code 35, after the last record.
    void finish();

private:
    using Handler = bool (AttackScript::*)(const Fields&);
    struct RecordCode {
        size_t fields;  // the fields the record reads, the code included
        Handler handler;
        bool hit = false;  // a hit record (codes 1 and 13)
    };
    static const std::map<int, RecordCode>& recordCodes();

    BattleUnitAttackInfo* currentAttack();
    void attach(const BattleUnitAttackInfluence& influence);

    bool ignored(const Fields&) { return true; }
    bool playerHit(const Fields& f);        // 1
    bool newCard(const Fields& f);          // 2
    bool enemyCountdown(const Fields& f);   // 4
    bool spChange(const Fields& f);         // 5
    bool handType(const Fields& f);         // 6
    bool nextWave(const Fields& f);         // 7
    bool enemyAttack(const Fields& f);      // 8
    bool hpResync(const Fields& f);         // 9
    bool battleCleared(const Fields& f);    // 10
    bool enemyHit(const Fields& f);         // 13
    bool buffTick(const Fields& f);         // 14
    bool buffNote(const Fields& f);         // 15
    bool attackSkipped(const Fields& f);    // 17
    bool buffApplied(const Fields& f);      // 21
    bool playerAttack(const Fields& f);     // 22
    bool buffExpired(const Fields& f);      // 23
    bool cardsDestroyed(const Fields& f);   // 24
    bool cardStates(const Fields& f);       // 25
    bool buffProgressed(const Fields& f);   // 26
    bool enemyFled(const Fields& f);        // 27
    bool killScore(const Fields& f);        // 28
    bool buffGained(const Fields& f);       // 29
    bool buffGainedOnHit(const Fields& f);  // 30 and 32
    bool buffLostOnHit(const Fields& f);    // 31
    bool checkValue(const Fields& f);       // 33
    bool buffTaken(const Fields& f);        // 34
    bool playerBuff(const Fields& f);       // 35

    bool addHitBuff(int location, int id, const std::string& buffText);
    // Logs the parse state: the last structural code and the three flags
    // (the two records that log it spell "State" differently).
    void logState(const char* state) const;
    bool attachBuffGain(const Fields& f, const char* kind);

    NewBattleData& m_;
    bool announced_ = true;     // an attack was just announced and has had no hit yet
    bool beforePlayer_ = true;  // no player attack has come yet
    bool beforeEnemy_ = true;   // no enemy attack has come yet
    int lastCode_ = 0;          // the last structural record
    // The id of the latest hit record, 0 before the first. Records 30 to 32 store it with their
    // buff, which ties the buff to that hit.
    int currentHit_ = 0;
    // Gathered over all records of code 35 and added as one event by finish.
    std::string playerBuffText_;
    int playerBuffId_ = 0;
};

const std::map<int, NewBattleData::AttackScript::RecordCode>& NewBattleData::AttackScript::recordCodes() {
    using S = AttackScript;
    // The number is the fewest fields a record may have, so a handler is not called with less.
    // Codes with `ignored` are known and do nothing, which keeps them apart from unknown codes and
    // their log line. Codes 30 and 32 share a handler.
    static const std::map<int, RecordCode> codes = {
        {1, {4, &S::playerHit, true}}, {2, {2, &S::newCard}},          {3, {1, &S::ignored}},
        {4, {4, &S::enemyCountdown}},  {5, {2, &S::spChange}},         {6, {3, &S::handType}},
        {7, {9, &S::nextWave}},        {8, {4, &S::enemyAttack}},      {9, {5, &S::hpResync}},
        {10, {1, &S::battleCleared}},  {11, {1, &S::ignored}},         {12, {1, &S::ignored}},
        {13, {5, &S::enemyHit, true}}, {14, {5, &S::buffTick}},        {15, {5, &S::buffNote}},
        {16, {1, &S::ignored}},        {17, {3, &S::attackSkipped}},   {18, {1, &S::ignored}},
        {19, {1, &S::ignored}},        {20, {1, &S::ignored}},         {21, {5, &S::buffApplied}},
        {22, {5, &S::playerAttack}},   {23, {3, &S::buffExpired}},     {24, {2, &S::cardsDestroyed}},
        {25, {2, &S::cardStates}},     {26, {4, &S::buffProgressed}},  {27, {1, &S::enemyFled}},
        {28, {3, &S::killScore}},      {29, {3, &S::buffGained}},      {30, {4, &S::buffGainedOnHit}},
        {31, {3, &S::buffLostOnHit}},  {32, {4, &S::buffGainedOnHit}}, {33, {2, &S::checkValue}},
        {34, {3, &S::buffTaken}},      {35, {3, &S::playerBuff}},
    };
    return codes;
}

bool NewBattleData::AttackScript::parseRecord(const Fields& f, const std::string& record) {
    // Text that is not a number reads as 0, which is no known code, so such a record takes the
    // unknown branch.
    const int code = num(f, 0);
    const auto& codes = recordCodes();
    auto found = codes.find(code);
    if (found == codes.end()) {
        engine::log("@@ MPA  : Unknown record code %d skipped.", code);
        // An unknown code does not count against the script; only a known record that is too short
        // or refused by its handler does.
        return true;
    }
    // A hit record is a hit of the script even when it cannot be played: it
    // ends the attack's announcement, so that what follows attaches after
    // the hits, and takes its hit id, so that the later hits keep theirs.
    if (found->second.hit) {
        announced_ = false;
        currentHit_ = ++gHitCounter;
    }
    // "1#7" has two fields and code 1 needs four, so it is skipped here, after its hit id has been
    // taken.
    if (f.size() < found->second.fields) {
        engine::log("@@ MPA  : Skipping record with %zu fields: %s", f.size(), record.c_str());
        return false;
    }
    if ((this->*found->second.handler)(f)) return true;
    engine::log("@@ MPA  : Skipping record: %s", record.c_str());
    return false;
}

void NewBattleData::AttackScript::finish() {
    if (!playerBuffText_.empty()) m_.addBuffData(BattleUnitLocation_Player, playerBuffId_, playerBuffText_, 0);
}

// Replaces the last round's queues with those of the script. A bad record is skipped and the rest
// still queued; the result only tells whether all records were accepted, so false does not mean
// that nothing was filled.
bool NewBattleData::parseAttack(const std::string& script) {
    clearAttackInfo();
    // Counts the cards selected at the moment the reply is parsed. parseBattleEnd compares the
    // total with the battle's minimum.
    if (hand_) pokerUsedCount_ += hand_->getSelectedCount();
    friendRound_ = false;
    engine::log("@@ MPA  : Attack String: %s", script.c_str());
    AttackScript parsing(*this);
    bool accepted = true;
    for (const std::string& record : split(script, "|")) {
        if (record.empty()) continue;
        engine::log("@@ MPA  : Currently Parsing: %s", record.c_str());
        if (!parsing.parseRecord(split(record, "#"), record)) accepted = false;
    }
    parsing.finish();
    return accepted;
}

// An attack is current only while its own record is the last structural one. A card, countdown,
// hand type, wave or HP record after it closes it, and attach then drops the influence.
BattleUnitAttackInfo* NewBattleData::AttackScript::currentAttack() {
    if (lastCode_ == 22 && !m_.playerAttacks_.empty()) return &m_.playerAttacks_.back();
    if (lastCode_ == 8 && !m_.enemyAttacks_.empty()) return &m_.enemyAttacks_.back();
    return nullptr;
}

// Sorts an influence by whether the attack has had a hit yet. In the order 22, 21, 1, 21 the first
// buff goes to beforeHits and the second to afterHits.
void NewBattleData::AttackScript::attach(const BattleUnitAttackInfluence& influence) {
    BattleUnitAttackInfo* attack = currentAttack();
    if (!attack) return;
    (announced_ ? attack->beforeHits : attack->afterHits).push_back(influence);
}

// Field 2 is a list of at least four numbers, of which the second to fourth are kind, target and
// value. "1#0#0,1,2,250#0" is a normal hit of 250 on slot 2, and the final 0 marks the target
// dead.
bool NewBattleData::AttackScript::playerHit(const Fields& f) {
    const std::vector<int> hit = numbers(text(f, 2));
    if (hit.size() < 4) return false;
    const int kind = hit[1], target = hit[2], value = hit[3];
    BattleUnitAttackInfo* attack = m_.playerAttacks_.empty() ? nullptr : &m_.playerAttacks_.back();
    if (attack) {
        const bool knownKind = kind == 1 || kind == 2 || kind == 3 || kind == 4 || kind == 5 || kind == 101;
        // Such a hit moves the attacker in front of its target through the three-entry stepTo
        // table, so the target has to be an enemy slot; the player's location would index past its
        // end.
        const bool stepsForward = kind == 1 && attack->attackKind == BattleUnitAttackInfo::kNormal;
        if (!knownKind || !isUnitLocation(target) || (stepsForward && !isEnemySlot(target))) {
            engine::log("@@ MPA  : (%d) Hit of kind %d on %d cannot be played.", attack->attackIndex, kind, target);
            return false;
        }
    }
    // A hit before any player attack has nothing to belong to. It is accepted without effect and
    // not counted as an error.
    if (!attack) return true;
    // Makes the target's entry for every kind that gets here, so kinds 4 and 5 can leave one
    // without hits.
    BattleDamageInfo& damage = attack->targets[target];
    switch (kind) {
        case 1:
            damage.hits.push_back(HitValue{currentHit_, value});
            if (num(f, 3) < 1) {
                damage.dead = true;
                engine::log("@@ DEATH: (%d) Death caused by normal hit.", target);
            }
            if (attack->attackKind == BattleUnitAttackInfo::kNormal) {
                // Slot 0 brings the attacker to the upper place, 1 to the middle, 2 to the lower.
                // With several normal hits the last target decides.
                static const int stepTo[] = {BattleUnitLocation_PlayerTop, BattleUnitLocation_Player,
                                             BattleUnitLocation_PlayerBottom};
                attack->location = stepTo[target];
            }
            break;
        // HP gained is stored as a negative value: 40 becomes -40. Kind 101 does the same and
        // marks the entry as a drain.
        case 2: damage.hits.push_back(HitValue{currentHit_, -value}); break;
        // Takes the target out of the attack, along with the hits gathered for it so far.
        case 3: attack->targets.erase(target); break;
        case 4: attack->afterHits.push_back(BattleUnitAttackInfluence{4, IntToString(value), target}); break;
        case 5:
            attack->afterHits.push_back(
                BattleUnitAttackInfluence{5, IntToString(value), BattleUnitLocation_OutsideBattle});
            break;
        case 101:
            engine::log("@@ ATKEF: (%d) Draining HP from attack.", target);
            damage.hits.push_back(HitValue{currentHit_, -value});
            damage.drain = true;
            break;
    }
    return true;
}

bool NewBattleData::AttackScript::newCard(const Fields& f) {
    // Checked here so that newPokers_ holds only texts that a card can be made of.
    if (!isScriptCard(text(f, 1))) return false;
    m_.newPokers_.push_back(text(f, 1));
    lastCode_ = 2;
    return true;
}

bool NewBattleData::AttackScript::enemyCountdown(const Fields& f) {
    const int location = num(f, 1);
    if (!isUnitLocation(location)) return false;
    // A unit already known keeps its HP and buffs and gets only the new countdown and level; an
    // unknown one is added. The player's location is accepted as well.
    auto placed = m_.states_.emplace(location, BattleUnitStateInfo());
    if (placed.second) placed.first->second.location = location;
    placed.first->second.countdown = num(f, 2);
    placed.first->second.level = num(f, 3);
    lastCode_ = 4;
    return true;
}

bool NewBattleData::AttackScript::spChange(const Fields& f) {
    // The record carries the new total, while spAdd_ is the difference to it. With sp_ at 30, a
    // record of 45 gives 15 and one of 130 is cut to 100 and gives 70. sp_ itself stays as it is,
    // so a second record replaces the first instead of adding to it.
    m_.spAdd_ = std::clamp(num(f, 1), 0, kMaxSP) - m_.sp_;
    return true;
}

bool NewBattleData::AttackScript::handType(const Fields& f) {
    const int type = num(f, 1);
    // The number is cast to POKER_TYPE below, so it has to lie inside the enum.
    if (type < EMPTY || type > ROYAL_FLUSH) return false;
    std::vector<Poker> counted;
    for (const std::string& card : items(text(f, 2), "$")) {
        const std::vector<int> values = numbers(card);
        // A card with too few numbers is left out, but the record still counts, as the hand type
        // is good without it.
        if (values.size() < 3) {
            engine::log("@@ POKER: Skipping counted card '%s'.", card.c_str());
            continue;
        }
        counted.emplace_back(values[0], values[1], values[2], 0);
    }
    if (m_.hand_) {
        m_.hand_->setCurrentPokerType(static_cast<POKER_TYPE>(type));
        m_.hand_->generateUselessList(counted);
    }
    lastCode_ = 6;
    return true;
}

bool NewBattleData::AttackScript::nextWave(const Fields& f) {
    const int next = num(f, 1);
    // The next round must lie ahead of the current one and inside the table's count. With 3 rounds
    // and round 0 running, 1 and 2 pass while 0 and 3 are refused. Without a table row only the
    // first test applies.
    if (next <= m_.currentRound_ || (m_.battle_ && next >= m_.battle_->getRoundMaxCount())) {
        engine::log("@@ MPA  : (%d) The battle has no round %d to go on with.", m_.currentRound_, next);
        return false;
    }
    m_.nextRound_ = next;
    m_.nextWave_.clear();
    // Ids are in fields 2 to 4 and countdowns in fields 5 to 7, so slot 1 takes fields 3 and 6.
    for (int slot = 0; slot < 3; ++slot)
        m_.nextWave_[slot] =
            NextRoundInfo{num(f, 2 + static_cast<size_t>(slot)), num(f, 5 + static_cast<size_t>(slot))};
    if (m_.isScoreBattle_) m_.nextMultiply_ = num(f, 8);
    lastCode_ = 7;
    return true;
}

bool NewBattleData::AttackScript::enemyAttack(const Fields& f) {
    const int location = num(f, 1);
    if (!isEnemySlot(location)) return false;
    BattleUnitAttackInfo attack;
    attack.attackIndex = m_.stackAttackId();
    attack.unitId = num(f, 2);
    attack.attackKind = BattleUnitAttackInfo::kNormal;
    attack.location = location;
    attack.side = m_.sideOf(location);
    attack.cardValue = 0;
    // The result is not needed: an attacker that no table knows still attacks, with the default
    // animation and timing.
    m_.parseAttackSkill(attack, num(f, 3));
    m_.enemyAttacks_.push_back(std::move(attack));
    announced_ = true;
    beforeEnemy_ = false;
    // An enemy attack also closes the phase before the player's attack, for a script in which the
    // player does not attack at all. Later expiries would otherwise go to the very start of the
    // round.
    beforePlayer_ = false;
    engine::log("@@ LOGIC: Setting bEA to False.");
    lastCode_ = 8;
    return true;
}

bool NewBattleData::AttackScript::hpResync(const Fields& f) {
    static const int order[] = {BattleUnitLocation_Player, BattleUnitLocation_Enemy0, BattleUnitLocation_Enemy1,
                                BattleUnitLocation_Enemy2};
    for (int location : order) {
        // The player's HP is the last field, 4, although it is handled first; enemy slots 0 to 2
        // are in fields 1 to 3.
        const int hp = location == BattleUnitLocation_Player ? num(f, 4) : num(f, 1 + static_cast<size_t>(location));
        auto placed = m_.states_.emplace(location, BattleUnitStateInfo());
        if (placed.second) placed.first->second.location = location;
        engine::log("@@ HPSYN: (%d) Resync HP %d -> %d", location, placed.first->second.hp, hp);
        // Written to the unit states at once during parsing, unlike hits and buffs, which wait in
        // queues.
        placed.first->second.hp = hp;
    }
    lastCode_ = 9;
    return true;
}

bool NewBattleData::AttackScript::battleCleared(const Fields&) {
    m_.nextRound_ = kBattleWon;
    lastCode_ = 10;
    return true;
}

// Adds a hit to the latest enemy attack. Field 2 is the kind, field 3 the value and field 4 below
// 1 means that the target dies. Kinds 1804 and 1805 carry a "location,amount" list in field 3
// instead of a plain value.
bool NewBattleData::AttackScript::enemyHit(const Fields& f) {
    const int kind = num(f, 2);
    // The list is checked before the switch, which then reads its first two numbers without
    // another test.
    if (!m_.enemyAttacks_.empty() && (kind == 1804 || kind == 1805)) {
        const std::vector<int> heal = numbers(text(f, 3));
        if (heal.size() < 2 || !isUnitLocation(heal[0])) return false;
    }
    if (m_.enemyAttacks_.empty()) return true;
    BattleUnitAttackInfo& attack = m_.enemyAttacks_.back();
    const int value = num(f, 3);
    const bool dead = num(f, 4) < 1;
    const int hitId = currentHit_;
    // Only the first hit on a location counts within one attack. Two records of kind 1 leave one
    // hit on the player, and the second one's death mark is dropped with it.
    auto addOnce = [&attack, hitId](int location, int hitValue, bool isDead) {
        if (attack.targets.count(location)) return;
        BattleDamageInfo& damage = attack.targets[location];
        damage.hits.push_back(HitValue{hitId, hitValue});
        damage.dead = isDead;
    };
    switch (kind) {
        case 1:
        case 2:
        case 5:
        case 8:
        case 1502:
        case 1503:
        case 1504:
        case 1506:
        case 1600:
        case 1701:
        case 1703: addOnce(BattleUnitLocation_Player, value, dead); break;
        // The attacker heals itself, hence its own location and the negative value.
        case 3: addOnce(attack.location, -value, false); break;
        // The one kind that can hit several times. Once the attack has any target its hits are
        // appended, and the last one decides whether the player is dead.
        case 6:
            if (attack.targets.empty()) {
                addOnce(BattleUnitLocation_Player, value, dead);
            } else {
                BattleDamageInfo& damage = attack.targets[BattleUnitLocation_Player];
                damage.hits.push_back(HitValue{hitId, value});
                damage.dead = dead;
            }
            break;
        case 1501:
            attack.afterHits.push_back(BattleUnitAttackInfluence{6, text(f, 3), BattleUnitLocation_Player});
            // The effect travels as influence 6 with its text. The hit of 1 is a fixed value and
            // does not kill.
            addOnce(BattleUnitLocation_Player, 1, false);
            break;
        case 1804:
        case 1805: {
            const std::vector<int> heal = numbers(text(f, 3));
            addOnce(heal[0], -heal[1], false);
            break;
        }
        // Other kinds are accepted without effect, so that they do not make parseAttack report a
        // failure.
        default: break;
    }
    return true;
}

bool NewBattleData::AttackScript::buffTick(const Fields& f) {
    const int location = num(f, 2);
    if (!isUnitLocation(location)) return false;
    // Field 3 below 1 means that the unit does not survive the tick. The mark goes into the
    // record's value, where NewBattleBuff::react finds it for poison.
    m_.addBuffData(location, num(f, 4), text(f, 1), num(f, 3) < 1 ? BattleBuffData::kDiesOfIt : 0);
    return true;
}

bool NewBattleData::AttackScript::buffNote(const Fields& f) {
    const int location = num(f, 2);
    if (!isUnitLocation(location)) return false;
    m_.addBuffData(location, num(f, 4), text(f, 1), 0);
    return true;
}

bool NewBattleData::AttackScript::attackSkipped(const Fields& f) {
    const int location = num(f, 1);
    if (!isUnitLocation(location)) return false;
    // This very text is what lets a buff of kind kSkipOnly react at its unit's turn.
    m_.addBuffData(location, num(f, 2), "skip", 0);
    // Influences that follow attach after the hits, as if the attack had already happened.
    announced_ = false;
    // The latest enemy attack stays in the queue but is marked as skipped, with neither sequence
    // nor skill name.
    if (!m_.enemyAttacks_.empty()) {
        BattleUnitAttackInfo& attack = m_.enemyAttacks_.back();
        attack.attackKind = BattleUnitAttackInfo::kSkipped;
        attack.sequential = false;
        attack.showSkillName = false;
    }
    return true;
}

void NewBattleData::AttackScript::logState(const char* state) const {
    engine::log("@@ BUFFD: (%d) Running %s - BPA: %s, BEA: %s, BAt: %s", lastCode_, state, yesNo(beforePlayer_),
                yesNo(beforeEnemy_), yesNo(announced_));
}

bool NewBattleData::AttackScript::buffApplied(const Fields& f) {
    const int location = num(f, 1);
    if (!isUnitLocation(location)) return false;
    logState("StatE");
    engine::log("@@ BUFFD: (%d) Buff %d Applied for %d. ", location, num(f, 2), num(f, 4));
    // Two numbers in one text, cut at ';': fields 2 and 4 of "21#1#30008#0#2" become "30008;2".
    attach(BattleUnitAttackInfluence{2, IntToString(num(f, 2)) + ";" + IntToString(num(f, 4)), location});
    return true;
}

bool NewBattleData::AttackScript::playerAttack(const Fields& f) {
    const int cardValue = num(f, 3);
    // 0 is allowed as well as the card values up to the King constant.
    if (cardValue < 0 || cardValue > kPokerKing) return false;
    BattleUnitAttackInfo attack;
    attack.attackIndex = m_.stackAttackId();
    attack.unitId = num(f, 1);
    // Modes 2 and 3 are special attacks. They keep the player's own location, since playerHit
    // moves only normal ones.
    attack.attackKind =
        num(f, 2) == 2 || num(f, 2) == 3 ? BattleUnitAttackInfo::kSpecial : BattleUnitAttackInfo::kNormal;
    attack.location = BattleUnitLocation_Player;
    attack.side = BattleUnitFlag_Player;
    attack.cardValue = cardValue;
    m_.parseAttackSkill(attack, num(f, 4));
    m_.playerAttacks_.push_back(std::move(attack));
    announced_ = true;
    beforePlayer_ = false;
    lastCode_ = 22;
    return true;
}

bool NewBattleData::AttackScript::buffExpired(const Fields& f) {
    const int location = num(f, 1);
    if (!isUnitLocation(location)) return false;
    logState("State");
    engine::log("@@ BUFFD: (%d) Buff %d Expired. ", location, num(f, 2));
    const BattleUnitAttackInfluence expired{3, IntToString(num(f, 2)), location};
    // Finds the place in the round by what has come so far. Before the player's attack it goes to
    // the opening queue. Until an enemy attacks it belongs to the player's attack if that is still
    // current, else to the queue between the sides. After that it belongs to the enemy's attack or
    // to the end of the round. In 22, 1, 6, 23 the hand type has closed the attack, so the expiry
    // goes to beforeEnemy_.
    if (beforePlayer_) {
        m_.beforePlayer_.push_back(expired);
    } else if (beforeEnemy_) {
        if (lastCode_ == 22)
            attach(expired);
        else
            m_.beforeEnemy_.push_back(expired);
    } else {
        if (lastCode_ == 8)
            attach(expired);
        else
            m_.afterAll_.push_back(expired);
    }
    return true;
}

bool NewBattleData::AttackScript::cardsDestroyed(const Fields& f) {
    int count = 0;
    for (const std::string& card : items(text(f, 1), "$")) {
        if (!isScriptCard(card)) {
            engine::log("@@ POKER: Skipping replacement card '%s'.", card.c_str());
            continue;
        }
        m_.extraPokers_.push_back(card);
        ++count;
    }
    // The attack carries only the number of cards; the texts wait in extraPokers_ in the same
    // order. Cards skipped above are not counted, so the two stay in step.
    if (count > 0 && !m_.enemyAttacks_.empty())
        m_.enemyAttacks_.back().afterHits.push_back(
            BattleUnitAttackInfluence{8, IntToString(count), BattleUnitLocation_OutsideBattle});
    return true;
}

bool NewBattleData::AttackScript::cardStates(const Fields& f) {
    const BattleUnitAttackInfluence states{11, text(f, 1), BattleUnitLocation_OutsideBattle};
    // Added after the hits even if the attack has had none yet, which is why attach is not used.
    if (lastCode_ == 8 && !m_.enemyAttacks_.empty())
        m_.enemyAttacks_.back().afterHits.push_back(states);
    else
        m_.afterAll_.push_back(states);
    return true;
}

bool NewBattleData::AttackScript::buffProgressed(const Fields& f) {
    const int location = num(f, 1);
    if (!isUnitLocation(location)) return false;
    const std::string progress = text(f, 2) + ";" + text(f, 3);
    engine::log("@@ BUFFD: (%d) Buff Progressed: %s. ", location, progress.c_str());
    m_.afterAll_.push_back(BattleUnitAttackInfluence{10, progress, location});
    return true;
}

bool NewBattleData::AttackScript::enemyFled(const Fields&) {
    m_.enemyFled_ = true;
    return true;
}

bool NewBattleData::AttackScript::killScore(const Fields& f) {
    const int location = num(f, 1);
    if (!isEnemySlot(location)) return false;
    m_.killScores_[location] = static_cast<unsigned>(num(f, 2));
    return true;
}

// The location is in field 2 here, not in field 1 as with the other buff records. The suffix tells
// gained (";1") from taken (";2"), so "29#30008#3" carries the text "30008;1".
bool NewBattleData::AttackScript::attachBuffGain(const Fields& f, const char* kind) {
    const int location = num(f, 2);
    if (!isUnitLocation(location)) return false;
    attach(BattleUnitAttackInfluence{1, text(f, 1) + kind, location});
    return true;
}

bool NewBattleData::AttackScript::buffGained(const Fields& f) { return attachBuffGain(f, ";1"); }

bool NewBattleData::AttackScript::buffTaken(const Fields& f) { return attachBuffGain(f, ";2"); }

// The value of the buff record is the id of the latest hit, so these records have to follow the
// hit they belong to.
bool NewBattleData::AttackScript::addHitBuff(int location, int id, const std::string& buffText) {
    if (!isUnitLocation(location)) return false;
    m_.addBuffData(location, id, buffText, currentHit_);
    return true;
}

bool NewBattleData::AttackScript::buffGainedOnHit(const Fields& f) {
    return addHitBuff(num(f, 1), num(f, 3), text(f, 2));
}

bool NewBattleData::AttackScript::buffLostOnHit(const Fields& f) { return addHitBuff(num(f, 1), num(f, 2), ""); }

bool NewBattleData::AttackScript::checkValue(const Fields& f) {
    m_.checkValue_ = text(f, 1);
    return true;
}

bool NewBattleData::AttackScript::playerBuff(const Fields& f) {
    if (!playerBuffText_.empty()) playerBuffText_ += ",";
    playerBuffText_ += text(f, 1);
    // Texts are joined but the id is not: "35#10#7" and "35#20#7" become the single text "10,20"
    // with id 7, and with differing ids the last one wins.
    playerBuffId_ = num(f, 2);
    return true;
}

// ---- Other replies ----

bool NewBattleData::parseNewBattle(const std::string& payload) {
    const std::vector<std::string> f = split(payload, "#");
    if (f.size() < static_cast<size_t>(kMinNewBattleFields)) {
        engine::log("@@ LOGIC: Battle creation reply with %zu fields ignored.", f.size());
        return false;
    }
    const int id = num(f, 0);
    // initBattle also refuses while a battle is on. The reply is then read into that battle; only
    // with no battle on does an unknown id end the parse.
    if (!initBattle(id) && !inBattle_) {
        engine::log("@@ LOGIC: Battle %d of the creation reply is not in the battle table.", id);
        return false;
    }
    currentRound_ = 0;
    nextRound_ = 0;
    pokerList_ = text(f, 1);
    // Enemy ids are in fields 3 to 5 and countdowns in 6 to 8. An id of 0 leaves the slot empty,
    // and emplace keeps a state that is already there.
    for (int slot = 0; slot < 3; ++slot) {
        const int enemyId = num(f, 3 + static_cast<size_t>(slot));
        BattleUnitStateInfo state;
        if (enemyId != 0 && makeEnemyState(slot, enemyId, num(f, 6 + static_cast<size_t>(slot)), state))
            states_.emplace(slot, state);
    }
    friendAttackFired_ = false;
    friendIds_ = numbers(text(f, 9));
    BattleUnitStateInfo player;
    player.location = BattleUnitLocation_Player;
    player.side = BattleUnitFlag_Player;
    player.hp = player.maxHp = num(f, 2);
    player.unitId = CFormationConfig::Self()->getFocusFormationRoom().getFirstGeneralID();
    states_.emplace(BattleUnitLocation_Player, player);
    // SP comes only in the longer form of the reply. A value outside 0 to 100 is ignored, not cut
    // to the range.
    if (f.size() > static_cast<size_t>(kMinNewBattleFields)) {
        const int sp = num(f, 11);
        if (sp >= 0 && sp <= kMaxSP) sp_ = sp;
    }
    const int minCards = battle_ ? battle_->getMinCardCount() : 0;
    // The field has two uses: the multiplier from the server in a score battle, and otherwise the
    // cards left before the battle's minimum is reached, here the whole minimum.
    currentMultiply_ = isScoreBattle_ ? num(f, 10) : std::max(minCards, 0);
    enemyKillScore_ = totalMultiply_ = nextMultiply_ = 0;
    enemyFled_ = false;
    pokerUsedCount_ = 0;
    return true;
}

namespace {
// Buffs of a resumed unit: entries joined by '^', each "id$unused$turns".
std::vector<BattleBuffInfo> resumedBuffs(const std::string& field) {
    std::vector<BattleBuffInfo> buffs;
    for (const std::string& entry : items(field, "^")) {
        engine::log("@@ MPE  : Exist Buff: %s", entry.c_str());
        const std::vector<std::string> parts = split(entry, "$");
        if (parts.size() < 3) {
            engine::log("@@ MPE  : Skipping buff '%s'.", entry.c_str());
            continue;
        }
        // The middle part is not read: "30008$0$2" is buff 30008 with 2 turns left.
        buffs.push_back(BattleBuffInfo{StringToInt(parts[0]), StringToInt(parts[2])});
    }
    return buffs;
}
}  // namespace

bool NewBattleData::parseExistBattle(const std::string& resumeText) {
    const std::vector<std::string> f = split(resumeText, "#");
    if (f.size() < static_cast<size_t>(kMinExistBattleFields)) return false;
    const int id = num(f, 1);
    const CBattle* row = GameData::BattleData()->getElementByID(id);
    const int round = num(f, 2);
    // All of this is checked before initBattle, so a reply that cannot be resumed leaves the model
    // as it was.
    if (!row || round < 0 || round >= row->getRoundMaxCount()) {
        engine::log("@@ MPE  : Battle %d has no round %d; not resumed.", id, round);
        return false;
    }
    if (!initBattle(id)) return false;
    engine::log("@@ MPE  : Exist Battle String: %s", resumeText.c_str());
    // Set before the enemies are made, because their side depends on whether this is the last
    // round.
    currentRound_ = round;
    for (int slot = 0; slot < 3; ++slot) {
        // Five fields for each slot, starting at 3, 8 and 13: HP, countdown, buffs, level, enemy
        // id. The last block ends at field 17, just before the card list in 18.
        const size_t base = 3 + 5 * static_cast<size_t>(slot);
        const int enemyId = num(f, base + 4);
        BattleUnitStateInfo state;
        if (enemyId == 0 || !makeEnemyState(slot, enemyId, num(f, base + 1), state)) continue;
        // makeEnemyState has filled in a fresh enemy at full HP. HP, buffs and level are now
        // replaced by the saved ones, and the maximum stays from the table.
        state.hp = num(f, base);
        state.buffs = resumedBuffs(text(f, base + 2));
        state.level = num(f, base + 3);
        states_[slot] = state;
    }
    pokerList_ = text(f, 18);
    friendAttackFired_ = text(f, 19) == "1";
    BattleUnitStateInfo player;
    player.location = BattleUnitLocation_Player;
    player.side = BattleUnitFlag_Player;
    player.hp = num(f, 20);
    player.maxHp = num(f, 21);
    player.unitId = CFormationConfig::Self()->getFocusFormationRoom().getFirstGeneralID();
    player.buffs = resumedBuffs(text(f, 22));
    states_[BattleUnitLocation_Player] = player;
    pokerUsedCount_ = num(f, 28);
    if (isScoreBattle_) {
        enemyKillScore_ = num(f, 23);
        currentMultiply_ = num(f, 24);
        totalMultiply_ = num(f, 25);
    } else {
        enemyKillScore_ = totalMultiply_ = 0;
        // With a minimum of 12 and 5 cards used, 7 are left; past the minimum it stays at 0.
        currentMultiply_ = std::max(battle_->getMinCardCount() - pokerUsedCount_, 0);
    }
    const int sp = num(f, 26);
    if (sp >= 0 && sp <= kMaxSP) sp_ = sp;
    friendIds_ = numbers(text(f, 27));
    nextMultiply_ = 0;
    enemyFled_ = false;
    bool enemyAlive = false;
    for (int slot = 0; slot < 3; ++slot) {
        auto it = states_.find(slot);
        if (it != states_.end() && it->second.hp > 0) enemyAlive = true;
    }
    // A battle left after its last enemy fell is resumed as won. In an earlier round without
    // living enemies, nextRound_ stays 0.
    nextRound_ = isLastRound() && !enemyAlive ? kBattleWon : 0;
    // Last, as the layer may read the model as soon as it is told. A resumed battle is announced
    // to it just like a new one.
    signalLayer(BS_NEW_BATTLE);
    return true;
}

// Plays one friend's attack in a battle. The flag is set only after a full parse, so a script with
// a bad record does not use up the chance.
bool NewBattleData::parseFriendAttack(const std::string& raw) {
    if (friendAttackFired_) return false;
    // Cuts off the first two characters, so "1#22#..." leaves the script "22#...". A text of two
    // characters or fewer counts as an empty script.
    const bool parsed = parseAttack(raw.size() > 2 ? raw.substr(2) : std::string());
    if (parsed) {
        // Has to come after parseAttack, which sets friendRound_ to false and may set spAdd_; a
        // friend's round adds no SP.
        friendRound_ = true;
        friendAttackFired_ = true;
        spAdd_ = 0;
        NewBattleLayer* layer = NewBattleLayer::getInstance();
        layer->changeBattleState(LS_PLAYBACK);
        layer->delayCallback(kNextFrame, [] { NewBattleLayer::getInstance()->startFight(); });
    }
    return parsed;
}

bool NewBattleData::parseBattleScore(const std::string& payload) {
    const std::vector<int> n = hollin::readInts(payload, "#", hollin::kIntPieces);
    if (n.size() < 2) return false;
    // Widened before the arithmetic, as total times cards could overflow an int.
    const long long total = n[0], cards = n[1];
    const long long base = battle_ ? battle_->getBaseCredit() : 0;
    const long long minCards = battle_ ? battle_->getMinCardCount() : 0;
    // Above the minimum the score loses as many percent as cards were used. With 1000 points, 12
    // cards, a minimum of 10 and a base of 300, the deduction is 120 and the stored text is
    // "880#300#580#12".
    const long long deduction = cards > minCards ? total * cards / 100 : 0;
    DB_User::GetData()->setBattleEventScores(
        LongLongToString(std::max(total - deduction, 0LL)) + "#" + LongLongToString(base) + "#" +
        LongLongToString(std::max(total - base - deduction, 0LL)) + "#" + LongLongToString(cards));
    return true;
}

bool NewBattleData::parseBattleEnd(const std::string& payload) {
    if (!battle_) {
        engine::log("@@ LOGIC: Battle end reply without a battle ignored.");
        return false;
    }
    PVEManager::Self()->clearBattle(battleId_);
    // Cards saved against the minimum: 8 used of 10 gives 2 and earns the cup. Exactly 10 gives 0
    // and earns none.
    const int margin = battle_->getMinCardCount() - pokerUsedCount_;
    if (margin > 0) PVEManager::Self()->battleCup(battleId_);
    const int type = battle_->getBattleType();
    const bool campaign =
        type == CBattle::Type_Campaign || type == CBattle::Type_Pillage || type == CBattle::Type_Elite;
    NewBattleLayer* layer = NewBattleLayer::getInstance();
    if (engine::Node* results = layer->getLayerByIndex(kSubLayerResults))
        results->addChild(CLayerBattleEndRewardShow::create(
            payload, layer, [] { NewBattleLayer::resumeTouch(); }, margin, campaign));
    return true;
}

bool NewBattleData::parseExit(const std::string&) {
    NewBattleLayer::getInstance()->doExit();
    return true;
}

// ---- Requests and replies ----

void NewBattleData::signalLayer(int signal) {
    NewBattleLayer::getInstance()->handleSignal(BS_REPLY, {engine::Integer::create(signal)});
}

// The callback captures the signal alone and asks for the model when the reply comes, so no
// pointer to a dropped model is kept.
void NewBattleData::send(const std::string& path, int signal, const std::map<std::string, std::string>& parameters) {
    NewWeb::getInstance()->request(
        path, [signal](const WebResponseInfo& reply) { NewBattleData::getInstance()->requestCallback(signal, reply); },
        parameters, true, "");
}

// Answers with the tutorial's recorded log instead of the network. The delay lets the request
// return before its reply arrives, as with a real one.
void NewBattleData::answerFromTutorial(int signal) {
    const WebResponseInfo reply(0, "", WEB_OK, CBattleTutorial::Self()->getBattleLog(), "");
    NewBattleLayer::getInstance()->delayCallback(
        kNextFrame, [signal, reply] { NewBattleData::getInstance()->requestCallback(signal, reply); });
}

void NewBattleData::requestBattleStart(int id) {
    if (id == kTutorialStageId) {
        // The start is answered within the call, unlike the other tutorial replies, which go
        // through the battle layer's delay.
        requestCallback(BS_NEW_BATTLE, WebResponseInfo(0, "", WEB_OK, CBattleTutorial::Self()->getBattleLog(), ""));
        return;
    }
    NewWeb::getInstance()->request(
        "user/creatbattle_pve1",
        [](const WebResponseInfo& reply) {
            // The raw text still has the result code in front, so the battle id is field 1 here
            // but field 0 of the payload that parseNewBattle reads.
            const std::vector<std::string> f = split(reply.raw, "#");
            if (text(f, 0) == "1") {
                const CBattle* row = GameData::BattleData()->getElementByID(num(f, 1));
                if (row && row->getBattleType() == CBattle::Type_WeeklyEvent) DB_User::GetData()->addEventClearTimes(1);
            }
            NewBattleData::getInstance()->requestCallback(BS_NEW_BATTLE, reply);
        },
        {{"id", IntToString(id)}}, true, "");
}

void NewBattleData::requestAttack(const std::map<std::string, std::string>& parameters) {
    if (battleId_ == kTutorialStageId)
        answerFromTutorial(BS_ATTACK);
    else
        send("user/battle_pve1", BS_ATTACK, parameters);
}

void NewBattleData::requestExit() { send("user/cancelbattle1", BS_EXIT); }

void NewBattleData::requestBattleScore() { send("user/getscores", BS_SCORE); }

void NewBattleData::requestBattleEnd() {
    if (battleId_ == kTutorialStageId)
        answerFromTutorial(BS_END);
    else
        send("user/endbattle", BS_END);
}

void NewBattleData::askForOpenBattle() {
    NewWeb::getInstance()->request(
        "User/GetBattle",
        [](const WebResponseInfo& reply) {
            // A refused reply is read too, because its raw text can still describe a battle; other
            // failures only alert.
            if (reply.type != WEB_OK && reply.type != WEB_REFUSED) {
                NewWeb::getInstance()->alert(reply);
                return;
            }
            // The answer for no open battle, so there is nothing to resume.
            if (reply.raw == "0#0") return;
            NewBattleData::getInstance()->parseExistBattle(reply.raw);
        },
        {}, true, "");
}

void NewBattleData::applyCreationFailure(const WebResponseInfo& reply) {
    const std::vector<std::string> f = split(reply.payload, "#");
    const std::string& code = text(f, 0);
    // Code 1 is not shown to the player: the battle that is already open is fetched and resumed
    // instead.
    if (code == "1") {
        askForOpenBattle();
        return;
    }
    const char* refusal = creationRefusalText(code);
    if (!refusal) return;
    toast(refusal);
    // The refusal for lack of food brings the current amount in field 1, so the shown value is
    // corrected with it.
    if (code == "5") DB_User::GetData()->setEnergy(num(f, 1));
    if (code == "8") toast("活动未开启");
}

// The single entry for replies from the network and the tutorial. A good reply is parsed first and
// the layer told afterwards, so that it finds the model filled in.
void NewBattleData::requestCallback(int signal, const WebResponseInfo& reply) {
    if (reply.type == WEB_OK) {
        switch (signal) {
            case BS_NEW_BATTLE:
                parseNewBattle(reply.payload);
                engine::NotificationCenter::getInstance()->postNotification("WEBDATA_CREAT_BATTLE_PVE_SUCCESS");
                break;
            // The parse result is not looked at, so a round with skipped records is still played
            // with what was accepted.
            case BS_ATTACK: parseAttack(reply.payload); break;
            case BS_EXIT: parseExit(reply.payload); break;
            case BS_SCORE: parseBattleScore(reply.payload); break;
            case BS_END: parseBattleEnd(reply.payload); break;
            default: return;
        }
        signalLayer(signal);
        return;
    }
    if (signal == BS_NEW_BATTLE && reply.type == WEB_REFUSED) {
        applyCreationFailure(reply);
        return;
    }
    // A refused exit leaves the battle screen all the same, so the player is not held in it.
    if (signal == BS_EXIT && reply.type == WEB_REFUSED) {
        parseExit(reply.payload);
        signalLayer(BS_EXIT);
        return;
    }
    // These two reply types are final. Other failures, and final ones of the remaining signals,
    // fall through to the alert.
    const bool final = reply.type == WEB_REFUSED || reply.type == WEB_CLIENT_TOO_OLD;
    if (final && (signal == BS_ATTACK || signal == BS_SCORE || signal == BS_END)) {
        // The request layer never asks again after a refusal: the screen is
        // told, so that it does not wait for an answer that will not come.
        engine::log("@@ LOGIC: (%d) Battle request refused (type %d): %s", signal, static_cast<int>(reply.type),
                    reply.raw.c_str());
        NewBattleLayer::getInstance()->requestRefused(signal);
        return;
    }
    NewWeb::getInstance()->alert(reply);
}
