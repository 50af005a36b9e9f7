/*
 * Keeps the logged-in player's profile: level, currencies, troops, energy, VIP state, tutorial
 * steps and the server clock. initUserData requests the login record, LoginRecord cuts it into
 * fields, and parseUserInfo stores the profile's own values and hands the other texts to the
 * player models, in an order some of them depend on. After that, gains, costs and server pushes
 * change the values in place, and many of these changes post a notice for listeners. Callbacks
 * fetch the profile through GetData instead of capturing it, because reset drops the object they
 * were created under.
 */
#include "model/DB_User.h"

#include <algorithm>
#include <climits>
#include <ctime>

#include "model/PVPManager.h"
#include "base/Singleton.h"
#include "model/CExpeditionConfig.h"
#include "model/GameEventsManager.h"
#include "model/TaskManager.h"
#include "data/GameData.h"
#include "engine/engine.h"
#include "model/EveryDay.h"
#include "model/Backpack.h"
#include "model/CFormationConfig.h"
#include "model/CStrategyConfig.h"
#include "model/CWeb.h"
#include "model/GameSave.h"
#include "model/GeneralInfoManager.h"
#include "model/GeneralLevel.h"
#include "model/ModelText.h"
#include "model/NewWeb.h"
#include "model/PublishManager.h"
#include "model/PVEManager.h"
#include "base/Numbers.h"
#include "model/ProfileText.h"
#include "model/PushManager.h"
#include "model/ServiceCalls.h"
#include "base/StringHelpers.h"
#include "model/SystemSetup.h"
#include "base/TimeManager.h"
#include "model/ShopManager.h"
#include "model/ChatManager.h"
#include "model/FriendsManage.h"

using profiletext::toInt;
using profiletext::toInt64;

namespace {
hollin::Singleton<DB_User> gProfile{"DB_User", hollin::ResetOrder::DB_User};

constexpr const char* kUserInfoChange = "SYSTEM_USERINFO_CHANGE";
constexpr const char* kRechargeErrorMessage = "recharge_error_message";

long deviceSeconds() { return static_cast<long>(engine::platform::nowEpochSeconds()); }

void post(const char* name) { engine::NotificationCenter::getInstance()->postNotification(name); }

int configInt(const char* key) { return StringToInt(CGlobalConfig::Self()->getData(key)); }

// Callers do their sums in 64 bits and narrow here, so 2147483647 + 1 stays 2147483647 instead of
// turning negative.
int clampToInt(long long v) { return static_cast<int>(std::max<long long>(INT_MIN, std::min<long long>(INT_MAX, v))); }

// a + b, held at the 64-bit limits: amounts come from the server and a
// record's extreme value must not wrap round on the next reward.
long long addAmounts(long long a, long long b) {
    long long sum;
    if (!__builtin_add_overflow(a, b, &sum)) return sum;
    // A sum can only overflow when both operands have the same sign, so the sign of b alone tells
    // which limit was crossed: LLONG_MAX + 5 gives LLONG_MAX.
    return b > 0 ? LLONG_MAX : LLONG_MIN;
}

long long subtractAmounts(long long a, long long b) {
    long long difference;
    if (!__builtin_sub_overflow(a, b, &difference)) return difference;
    // The signs are the other way round than in addAmounts: taking away a negative amount can only
    // overflow upwards, so LLONG_MAX - (-1) stays LLONG_MAX and LLONG_MIN - 1 stays LLONG_MIN.
    return b < 0 ? LLONG_MAX : LLONG_MIN;
}

// The server clock of a login record is kept within this many seconds of the
// epoch, so the differences to the device clock stay representable.
constexpr long long kServerClockLimit = 1LL << 40;

// A login text handed to a player model, noted for whoever records the
// game's calls (the tests check the order of the login parse).
void noteHandOver(const char* receiver, const std::string& text) { ServiceCalls::record(receiver, text); }
}  // namespace

const std::vector<int>& DB_User::listenedIds() {
    static const std::vector<int> ids = {11, 12,  13, 14, 97,    98,  21,  22,  84,  49,  50,
                                         99, 100, 90, 92, 10021, 106, 108, 104, 109, 111, 86};
    return ids;
}

DB_User* DB_User::GetData() { return gProfile.get(); }

// The next GetData builds a new profile with default values, whose constructor registers its
// listeners again; pointers kept from before the reset are no longer valid.
void DB_User::reset() { gProfile.drop(); }

DB_User::HandOver& DB_User::handOver() {
    // The hooks sit in a function static, not in the profile, so they outlive reset and are still
    // there for the next login.
    static HandOver handOver;
    return handOver;
}

DB_User::DB_User() {
    for (int id : listenedIds()) EventRegistry::registerListener(id, this);
    engine::NotificationCenter::getInstance()->addObserver(
        this, kRechargeErrorMessage, [](engine::Ref* object) { DB_User::GetData()->rechargeError(object); });
}

DB_User::~DB_User() {
    // The registry and the notification centre were given this object as listener and observer;
    // both entries must go before the object does, or a later event would reach a dead profile.
    EventRegistry::removeListenerEverywhere(this);
    engine::NotificationCenter::getInstance()->removeObserver(this, kRechargeErrorMessage);
    // The daily sign-in goes with the profile.
    EveryDay::reset();
}

// ---------------------------------------------------------------- clock

// Both clocks are read as epoch seconds, so no zone term enters: a device
// that changes its zone or daylight saving during a session keeps the
// server clock where it is.
long DB_User::getTime() const { return deviceSeconds() - timeDifference_; }

void DB_User::setServerTime(long serverNow) {
    long long now = std::clamp<long long>(serverNow, -kServerClockLimit, kServerClockLimit);
    // The difference is device minus server. With the device at 1000 and the server at 1030 it is
    // -30, and ten seconds later getTime returns 1010 + 30 = 1040.
    timeDifference_ = static_cast<long>(deviceSeconds() - now);
}

int DB_User::getDay() const {
    // The offset is added first and the result read as UTC, which gives the weekday in the
    // server's zone whatever zone the device is in.
    time_t t = static_cast<time_t>(getTime()) + TimeManager::kServerUtcOffset;
    std::tm parts{};
    gmtime_r(&t, &parts);
    // tm_wday counts from Sunday as 0; here Monday is 1 and Sunday is 7.
    return parts.tm_wday == 0 ? 7 : parts.tm_wday;
}

// ---------------------------------------------------------------- identity, level, currencies

void DB_User::setName(const std::string& name) {
    name_ = name;
    nameSet_ = true;
    post(kUserInfoChange);
}

void DB_User::setLevel(int level) {
    level_ = level;
    post(kUserInfoChange);
}

// A level at the top of the int range has no next level, so no row either.
long long DB_User::getNextLevelExp() const { return level_ < INT_MAX ? getNextLevelExp(level_ + 1) : 0; }

long long DB_User::getNextLevelExp(int level) const {
    const CAccountLevelUpExp* row = GameData::LevelUpExpData()->getElementByID(level);
    return row ? row->getLevelUpExp() : 0;
}

// A level from the server above the cap counts as the cap: no gain raises it
// further (nor past the int range when no cap is configured).
long long DB_User::addExp(long long amount) {
    if (level_ == maxLevel_ || (maxLevel_ > 0 && level_ > maxLevel_) || level_ == INT_MAX) return exp_;
    long long sum = addAmounts(exp_, amount);
    // exp_ counts within the current level, so reaching the need consumes it: 80 + 50 against a
    // need of 100 leaves 30 and raises the level. One call raises the level by one at most; what
    // is left over stays in exp_.
    long long need = getNextLevelExp();
    if (sum < need) {
        exp_ = sum;
    } else {
        exp_ = subtractAmounts(sum, need);
        ++level_;
        // Must follow the increment: upLevel treats level_ as the new level and level_ - 1 as the
        // old one.
        upLevel();
    }
    post(kUserInfoChange);
    return exp_;
}

void DB_User::minusExp(long long amount) {
    exp_ = subtractAmounts(exp_, amount);
    post(kUserInfoChange);
}

void DB_User::upLevel() {
    // The record holds pairs of before and after: level in 0 and 1, energy in 2 and 3, maximum
    // energy in 4 and 5. The even slots have to be filled before the values change below. A second
    // level-up before getLevelUpChangeInfo is called overwrites the first.
    levelUpRecord_[0] = level_ - 1;
    levelUpRecord_[2] = energy_;
    levelUpRecord_[4] = maxEnergy_;
    maxEnergy_ = configInt("baseMaxPower") + level_ - 1;
    // level_ / 10 is an integer division, so the extra part grows in steps: level 9 adds 0, level
    // 10 adds 10 and level 25 adds 20, each on top of the configured base. The result is not
    // capped at maxEnergy_. Summing in double keeps an extreme energy from overflowing before the
    // clamp.
    energy_ = clampToInt(
        static_cast<long long>(energy_ + static_cast<double>(configInt("baseLvUpPower")) + 10.0 * (level_ / 10)));
    energyChanged();
    levelUpRecord_[1] = level_;
    levelUpRecord_[3] = energy_;
    levelUpRecord_[5] = maxEnergy_;
    Notification(GAME_EVENT_PLAYER_VALUES_CHANGED);
    levelUpFlag_ = true;
    GeneralInfoManager* records = GeneralInfoManager::Self();
    records->update(0, GeneralInfoUpdate_AccountLevel);
    records->onUpdate(GeneralInfoUpdate_AccountLevel, nullptr);
    GameSave::levelUP(level_);

    // The expedition model follows the features that open with the level.
    CSystemUnlockData* unlocks = GameData::SystemUnlockData();
    // The first row that opens at this level ends the method, so the expedition info is requested
    // once even when several rows open together, and row 11 below is then not looked at.
    for (int rowId : {7, 8, 9, 10}) {
        const CSystemUnlock* row = unlocks->getElementByID(rowId);
        if (row && row->getOpenLevel() == level_) {
            CExpeditionConfig::Self()->getExpeditionInfo([](bool) {});
            return;
        }
    }
    const CSystemUnlock* positions = unlocks->getElementByID(11);
    if (positions && positions->getOpenLevel() == level_) CExpeditionConfig::Self()->setMaxGenPos();
}

bool DB_User::getLevelUpChangeInfo(int out[6]) {
    // Each level-up is reported once: reading clears the flag, and further calls return false and
    // leave out untouched until upLevel runs again.
    if (!levelUpFlag_) return false;
    levelUpFlag_ = false;
    std::copy(levelUpRecord_, levelUpRecord_ + 6, out);
    return true;
}

void DB_User::setUserMoney(long long money) {
    money_ = money;
    post(kUserInfoChange);
}

void DB_User::addMoney(long long amount) {
    money_ = addAmounts(money_, amount);
    post(kUserInfoChange);
}

void DB_User::minusMoney(long long amount) { money_ = subtractAmounts(money_, amount); }

void DB_User::setUserRMB(long long gems) {
    gems_ = gems;
    post(kUserInfoChange);
}

long long DB_User::addRMB(long long amount) {
    gems_ = addAmounts(gems_, amount);
    post(kUserInfoChange);
    return gems_;
}

long long DB_User::minusRMB(long long amount) {
    gems_ = subtractAmounts(gems_, amount);
    post(kUserInfoChange);
    return gems_;
}

void DB_User::addCost(int amount) { cost_ = clampToInt(static_cast<long long>(cost_) + amount); }

void DB_User::setBattleMoney(int money) {
    battleMoney_ = money;
    post(kUserInfoChange);
}

// ---------------------------------------------------------------- troops

void DB_User::addTroop(int amount) {
    // The cap applies to the result, not the amount: with a maximum of 100, 95 + 10 gives 100, and
    // a count already at 120 comes down to 100.
    troops_ = clampToInt(std::min<long long>(static_cast<long long>(troops_) + amount, maxTroops_));
    post(kUserInfoChange);
}

int DB_User::minusTroop(int amount) {
    // Troops stop at zero: 30 - 50 gives 0. Widening before the subtraction keeps extreme amounts
    // from wrapping round.
    troops_ = clampToInt(std::max<long long>(0, static_cast<long long>(troops_) - amount));
    Notification(GAME_EVENT_PLAYER_VALUES_CHANGED);
    return troops_;
}

void DB_User::addMaxTroop() {
    troops_ = maxTroops_;
    post(kUserInfoChange);
}

void DB_User::levyTroops() { CWeb::Request()->Levy(GameSave::getUserKey()); }

// ---------------------------------------------------------------- energy

void DB_User::energyChanged() { energyChangedAtPoll_ = PushManager::pollsSent(); }

void DB_User::setEnergy(int energy) {
    energy_ = energy;
    energyChanged();
    post(kUserInfoChange);
}

void DB_User::pushedEnergy(int energy) {
    // The answer to a poll sent before the last change carries an energy the server may have read
    // before that change. If energy changed after 7 polls were sent, the value of poll 7 is
    // ignored and that of poll 8 is taken. An accepted value does not move the mark, because it
    // came from the server itself.
    if (PushManager::getInstance()->answeringPoll() <= energyChangedAtPoll_) {
        engine::log("@@ PROFILE: energy %d of a poll sent before the last energy change; ignored", energy);
        return;
    }
    energy_ = energy;
    post(kUserInfoChange);
}

int DB_User::minusEnergy(int amount) {
    energy_ = clampToInt(static_cast<long long>(energy_) - amount);
    energyChanged();
    post(kUserInfoChange);
    return energy_;
}

int DB_User::addEnergy(int amount, bool beyondMax) {
    if (beyondMax) {
        energy_ = clampToInt(static_cast<long long>(energy_) + amount);
    } else {
        // Energy already at or above the maximum is left as it is, without a notice, so a surplus
        // from a level-up is not cut down. Below it the gain is capped: with a maximum of 100, 95
        // + 10 gives 100, or 105 when beyondMax is set.
        if (energy_ >= maxEnergy_) return energy_;
        energy_ = clampToInt(std::min<long long>(static_cast<long long>(energy_) + amount, maxEnergy_));
    }
    energyChanged();
    post(kUserInfoChange);
    return energy_;
}

int DB_User::getBuyEnergyMax() const {
    const CVipLevel* row = CVipLevelData::Self()->getElementByID(vipLevel_);
    return row ? row->getBuyEnergyTimes() : 0;
}

// A claim needs both one left for the day and a claim time that has passed on the server clock;
// getEnergyCoolingOrNot answers for the wait before it, also only while claims are left.
bool DB_User::checkGetEnergy() const { return getTime() - nextEnergyTime_ > 0 && energyLeftCount_ > 0; }

bool DB_User::getEnergyCoolingOrNot() const { return energyLeftCount_ > 0 && getTime() < nextEnergyTime_; }

// ---------------------------------------------------------------- VIP

void DB_User::setVipLevel(int level) {
    vipLevel_ = level;
    post("VipLevelChange");
}

void DB_User::setVipPoint(int points) {
    vipPoints_ = points;
    CVipLevelData* table = CVipLevelData::Self();
    // The search climbs from the current level, so fewer points never lower it. If rows 3, 4 and 5
    // needed 300, 500 and 900 points, a level 2 player with 600 would pass 3 and 4 and stop at 4.
    // A gap in the table ends the climb as well, even if a later row were within reach.
    int candidate = vipLevel_;
    while (candidate < kMaxVipLevel) {
        const CVipLevel* next = table->getElementByID(candidate + 1);
        if (!next) {
            engine::log("@@ PROFILE: no VIP row %d; the VIP level stops below it", candidate + 1);
            break;
        }
        if (points < next->getNeedPoint()) break;
        ++candidate;
    }
    if (candidate > vipLevel_) {
        CExpeditionConfig::Self()->setMaxGenPos();
        vipLevel_ = candidate;
    }
}

int DB_User::getBuyTotal() const {
    if (vipPackStatus_.empty()) return 0;
    long long sum = 0;
    // The list is added up as numbers, so "1,0,2" gives 3; the 64-bit sum is clamped only at the
    // end.
    for (int flag : hollin::readInts(vipPackStatus_, ",", hollin::kIntPieces)) sum += flag;
    return clampToInt(sum);
}

std::vector<int> DB_User::getFirstPurchaseFlags() const {
    constexpr size_t kAtLeast = 6;
    std::vector<int> flags = hollin::readInts(vipPackStatus_, ",", hollin::kIntPieces);
    // Counts the pay rows from id 0 up to the first missing id; rows after a gap are not counted.
    size_t payIds = 0;
    while (CPayInfoData::Self()->getElementByID(static_cast<int>(payIds))) ++payIds;
    // One cell fewer than there are rows, but at least six: ids 0 to 8 are nine rows and give 8
    // cells, ids 0 to 3 give 3 and are raised to 6. A shorter list is padded with zeros and a
    // longer one is kept, so callers can index these cells without a size check.
    const size_t cells = std::max(kAtLeast, payIds > 0 ? payIds - 1 : 0);
    if (flags.size() < cells) flags.resize(cells, 0);
    return flags;
}

// ---------------------------------------------------------------- events, pillage, daily sign-in

void DB_User::setCurEventInfo(const std::string& text) {
    std::vector<std::string> values = split(text, "#");
    // The first piece is skipped and four are needed: "a#12#2000#1000" gives event 12, ending at
    // 2000 and started at 1000.
    if (values.size() >= 4) {
        curEventId_ = toInt(values[1]);
        curEventEnd_ = toInt(values[2]);
        curEventStart_ = toInt(values[3]);
    } else {
        curEventId_ = 0;
        curEventEnd_ = 0;
    }
}

void DB_User::addPillageBattleCount(int n) {
    pillageBattleCount_ = clampToInt(static_cast<long long>(pillageBattleCount_) + n);
    post("PillageBattleCountCountChange");
}

EveryDay* DB_User::getEverDay() { return EveryDay::Self(); }

// ---------------------------------------------------------------- tutorial and hand types

bool DB_User::isTutorialEnd(int id) const {
    // The listed steps are judged by what the player owns or has cleared, not by tutorialIds_;
    // adding such an id through endTutorial does not change the answer here. Other ids count as
    // ended once they are in the list.
    switch (id) {
        case 2: return Backpack::pSelf()->isHave(110013);
        case 9: return Backpack::pSelf()->isHave(110011);
        case 4: return PVEManager::Self()->isBattleClear(10101);
        case 6: return PVEManager::Self()->isBattleClear(10102);
        case 8: return PVEManager::Self()->isBattleClear(10103);
        case 11: return PVEManager::Self()->isBattleClear(10104);
        case 12: return PVEManager::Self()->isBattleClear(50101);
        default: return std::find(tutorialIds_.begin(), tutorialIds_.end(), id) != tutorialIds_.end();
    }
}

void DB_User::endTutorial(int id) {
    tutorialIds_.push_back(id);
    sendTutorial();
}

void DB_User::sendTutorial() {
    // One request is out at a time, and each carries the whole list. If step 5 is sent and steps 6
    // and 7 end before its answer, they only set the pending flag, and a single second request
    // then carries all three.
    if (tutorialSending_) {
        tutorialPending_ = true;  // sent with the newest list once the one out is answered
        return;
    }
    tutorialSending_ = true;
    CWeb::Request()->UpdateTutorial(vectorToString(tutorialIds_), [] {
        DB_User* user = DB_User::GetData();
        // Has to be cleared before sendTutorial is called again below; otherwise that call would
        // only mark itself pending and nothing more would be sent.
        user->tutorialSending_ = false;
        if (!user->tutorialPending_) return;
        user->tutorialPending_ = false;
        user->sendTutorial();
    });
}

void DB_User::initPokerPatternCount(const std::string& text) {
    std::vector<int> counts = hollin::readInts(text, ",", hollin::kIntPieces);
    // A list that is too short leaves the counts and the push observer as they were.
    if (counts.size() < kMinHandTypeCounts) return;
    for (size_t i = 0; i < counts.size(); ++i) pokerPatternCounts_.emplace(static_cast<int>(i), counts[i]);
    // A later login registers again: the earlier observer goes first, so a
    // push is applied once.
    PushManager::getInstance()->removeObserver(pokerObserverId_);
    pokerObserverId_ = PushManager::getInstance()->addObserver(
        "2", [](PushObserverInfo&, const std::string& value) { DB_User::GetData()->pokerPatternPushed(value); }, true);
}

int DB_User::getPokerPatternCount(int type) const {
    auto it = pokerPatternCounts_.find(type);
    // -1 means that no count is known for the type, which keeps it apart from a real count of 0.
    return it == pokerPatternCounts_.end() ? -1 : it->second;
}

// ---------------------------------------------------------------- login

void DB_User::initUserData(std::function<void(bool)> completion) {
    std::map<std::string, std::string> params{{"DeviceUniqueId", PublishManager::getInstance()->getDeviceId()}};
    NewWeb::getInstance()->request(
        "User/GetInfo",
        [completion](const WebResponseInfo& response) {
            if (response.type == WEB_OK) {
                const LoginRecord record(response.payload);
                if (record.holdsUserId()) {
                    // The profile is filled before completion(true), so the caller can read it at
                    // once. Every path of this callback calls completion at most once, and the
                    // failing ones call it before the failure is shown.
                    DB_User::GetData()->parseUserInfo(record);
                    if (completion) completion(true);
                    return;
                }
                // A record that ends before the user id cannot make a profile:
                // it fails the request, and the login ends.
                if (completion) completion(false);
                engine::log("@@ PROFILE: the login record ends before the user id; the login ends");
                PublishManager::notifyLoginFailed("the profile reply holds no profile");
                return;
            }
            if (completion) completion(false);
            if (response.type == WEB_REFUSED || response.type == WEB_CLIENT_TOO_OLD) {
                // Final: not resent, and the login screen says so.
                PublishManager::notifyLoginFailed("the profile was refused");
                return;
            }
            // Failures other than a refusal or an outdated client go to the request layer's own
            // alert and do not end the login here.
            NewWeb::getInstance()->alert(response);
        },
        params, true, "");
}

void DB_User::registerPushObservers() {
    PushManager* push = PushManager::getInstance();
    // Each login comes through here, so the observers of the previous one are taken off by their
    // ids before new ones are added.
    push->removeObserver(energyObserverId_);
    push->removeObserver(rechargeObserverId_);
    energyObserverId_ = push->addObserver(
        "4", [](PushObserverInfo&, const std::string& value) { DB_User::GetData()->pushedEnergy(toInt(value)); }, true);
    rechargeObserverId_ = push->addObserver(
        "6", [](PushObserverInfo&, const std::string& value) { DB_User::GetData()->rechargePushed(value); }, true);
}

// received_ keeps the count from before the padding, which lets the log tell how short the record
// was. It reads fields_, so fields_ has to be declared before it in the class. The padding makes
// every LoginField index valid; fields beyond the expected count are kept.
DB_User::LoginRecord::LoginRecord(const std::string& text) : fields_(split(text, "%")), received_(fields_.size()) {
    if (fields_.size() < kLoginFieldCount) fields_.resize(kLoginFieldCount);
}

void DB_User::parseUserInfo(const std::string& record) { parseUserInfo(LoginRecord(record)); }

// Runs from top to bottom without waiting for any request it starts. Name, level, currencies and
// energy are assigned directly instead of through their setters, so their change notices do not go
// out while the profile is half filled. The order matters around the clock: code that reads
// getTime belongs after setServerTime.
void DB_User::parseUserInfo(const LoginRecord& f) {
    using F = LoginField;
    if (!f.complete())
        engine::log("@@ PROFILE: login record of %zu fields, %zu expected; the missing ones read empty", f.received(),
                    kLoginFieldCount);
    // Values of the profile itself.
    name_ = f[F::Name];
    level_ = toInt(f[F::Level]);
    exp_ = toInt64(f[F::Experience]);
    money_ = toInt64(f[F::Money]);
    gems_ = toInt64(f[F::Gems]);
    sex_ = toInt(f[F::Sex]) != 0;
    energy_ = toInt(f[F::Energy]);
    // Marks the login value as the latest change, so the answer to a poll that was already under
    // way cannot replace it.
    energyChanged();
    maxEnergy_ = toInt(f[F::MaxEnergy]);

    // Inventory, progress, legions and campaign. The inventory feeds three
    // models and the general records two: each text is cut once.
    const modeltext::Records inventory = modeltext::records(f[F::Inventory], "#", ",");
    noteHandOver("Backpack::init", f[F::Inventory]);
    Backpack::pSelf()->init(inventory);
    noteHandOver("GeneralLevel::init", f[F::Inventory]);
    GeneralLevel::Self()->init(inventory);
    noteHandOver("TroopLevel::init", f[F::Inventory]);
    TroopLevel::Self()->init(inventory);
    noteHandOver("CFormationConfig::initWithConfigInfo", f[F::Legions]);
    CFormationConfig::Self()->initWithConfigInfo(f[F::Legions]);
    const int focusedLegion = toInt(f[F::FocusedLegion]);
    noteHandOver("CFormationConfig::setFocusFormationRoom", std::to_string(focusedLegion));
    CFormationConfig::Self()->setFocusFormationRoom(focusedLegion);
    noteHandOver("PVEManager::initBattleCup", f[F::CampaignMedals]);
    PVEManager::Self()->initBattleCup(f[F::CampaignMedals]);
    noteHandOver("PVEManager::initClearBattle", f[F::ClearedBattles]);
    PVEManager::Self()->initClearBattle(f[F::ClearedBattles]);

    // The clock: the difference is measured now, the energy check time shifted by it.
    energyCheckTime_ = toInt(f[F::EnergyCheckTime]);
    setServerTime(static_cast<long>(toInt64(f[F::ServerNow])));
    // The check time arrives on the server clock and is moved to the device clock, so the
    // difference has to be set first. With the server at 1030 and the device at 1000, the
    // difference is -30 and a check time of 900 becomes 870.
    energyCheckTime_ = clampToInt(static_cast<long long>(energyCheckTime_) + timeDifference_);
    TimeManager::getInstance()->start();
    // Starting the clock dropped the shop's refresh observers: the shop arms them again.
    ShopManager::Self()->loggedIn();

    userId_ = StringToUInt(f[F::UserId]);
    if (!f[F::FriendIds].empty()) FriendsManage::Self()->initWithData(f[F::FriendIds]);
    // From here on addExp stops at this level.
    maxLevel_ = configInt("maxPlayerLevel");

    const modeltext::Records generals = modeltext::records(f[F::Generals], "#", ",");
    noteHandOver("GeneralLevel::setGeneralInfo", f[F::Generals]);
    GeneralLevel::Self()->setGeneralInfo(generals);
    noteHandOver("GeneralInfoManager::init", f[F::Generals]);
    // An empty field leaves the general records untouched, while GeneralLevel above is given the
    // empty list too.
    if (!f[F::Generals].empty()) GeneralInfoManager::Self()->init(generals);

    energyRestoreCount_ = toInt(f[F::EnergyPurchasesToday]);
    nextEnergyTime_ = toInt(f[F::NextFreeEnergyClaim]);
    curAchievement_ = toInt(f[F::EventScore]);

    noteHandOver("CStrategyConfig::initWithConfigInfo", f[F::Loadouts]);
    CStrategyConfig::Self()->initWithConfigInfo(f[F::Loadouts]);
    noteHandOver("CStrategyConfig::setCurConfig", f[F::CurrentLoadout]);
    CStrategyConfig::Self()->setCurConfig(f[F::CurrentLoadout]);

    tutorialIds_ = hollin::readInts(f[F::TutorialIds], ",", hollin::kIntPieces);
    initPokerPatternCount(f[F::HandTypeCounts]);
    TaskManager::getInstance()->init(f[F::Tasks]);

    // Taken directly from the record, without the climb in setVipPoint, so the level the server
    // sent stands even if the points would reach a higher row.
    vipLevel_ = toInt(f[F::VipLevel]);
    vipPoints_ = toInt(f[F::VipPoints]);
    monthlyCardDays_ = toInt(f[F::MonthlyCardDays]);
    vipPackStatus_ = f[F::PurchaseFlags];
    GameEventsManager::Self()->init(f[F::TimedEvents]);

    mintTimes_ = toInt(f[F::MintUsesToday]);
    nameSet_ = toInt(f[F::NameChosen]) != 0;
    eventClearTimes_ = toInt(f[F::EventClearsToday]);
    buyEventTimes_ = toInt(f[F::EventTriesBought]);

    // The sign-in list, then its claim state, then the badges; the parse does not wait.
    getEverDay()->updateItemList(
        [] { DB_User::GetData()->getEverDay()->updateReceiveInfo([] { handOver().initBadges(); }); });

    noteHandOver("PVEManager::initEliteRunInfo", f[F::EliteRuns]);
    PVEManager::Self()->initEliteRunInfo(f[F::EliteRuns]);
    noteHandOver("PVEManager::initEliteBuyInfo", f[F::ElitePurchases]);
    PVEManager::Self()->initEliteBuyInfo(f[F::ElitePurchases]);
    pillageBattleCount_ = toInt(f[F::PillageToday]);

    handOver().startStrategies();
    // Called for its effect: the first call creates the chat model and a later login restarts its
    // poll. It must come after setServerTime, because a new model takes its poll start from the
    // server clock.
    ChatManager::Self();
    registerPushObservers();

    PVPManager* arena = PVPManager::Self();
    arena->init();
    arena->getPVPFormation()->getPvPTeam(PVPFormationType_Attack)->parseTeam(f[F::ArenaAttackTeam]);
    arena->getPVPFormation()->getPvPTeam(PVPFormationType_Defence)->parseTeam(f[F::ArenaDefenceTeam]);
    arena->getPVPRanks()->setUserRank(toInt(f[F::ArenaRank]));

    handOver().battleCheckValue(f[F::BattleCheckValue]);
    setPVPBattleCount(toInt(f[F::ArenaBattles]));
    setPVPBattleSuccessCount(toInt(f[F::ArenaWins]));
    energyLeftCount_ = toInt(f[F::FreeEnergyClaimsLeft]);

    if (!f[F::PlayerSwitches].empty()) {
        std::vector<int> switches = hollin::readInts(f[F::PlayerSwitches], ",", hollin::kIntPieces);
        // "1,0" turns the first switch on and the second off; values after the second are ignored,
        // and with fewer than two the setup keeps its current switches.
        if (switches.size() >= 2) {
            SystemSetup::Self()->setServerSwitches(switches[0] != 0, switches[1] != 0);
        } else {
            engine::log("@@ PROFILE: player switches \"%s\" need two values; skipped", f[F::PlayerSwitches].c_str());
        }
    }

    // Every login replaces the expedition rows (an empty field empties them,
    // so that no account keeps another's) and reads the limits again.
    CExpeditionConfig::Self()->initWithLogin(f[F::ExpeditionState], toInt(f[F::FreeExpeditionResets]));
    if (!f[F::SkillRecords].empty()) {
        noteHandOver("GeneralLevel::setGeneralSkilllv", f[F::SkillRecords]);
        GeneralLevel::Self()->setGeneralSkilllv(f[F::SkillRecords]);
    }

    handOver().initGuide();

    battleMoney_ = toInt(f[F::BattleMoney]);
    setQuestCount(toInt(f[F::QuestCount]));
    cost_ = toInt(f[F::Cost]);
    // Not part of the record: each login starts again at the first index.
    weekBattleSelectedIndex_ = 0;
}
