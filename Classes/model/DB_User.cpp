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

int clampToInt(long long v) { return static_cast<int>(std::max<long long>(INT_MIN, std::min<long long>(INT_MAX, v))); }

// a + b, held at the 64-bit limits: amounts come from the server and a
// record's extreme value must not wrap round on the next reward.
long long addAmounts(long long a, long long b) {
    long long sum;
    if (!__builtin_add_overflow(a, b, &sum)) return sum;
    return b > 0 ? LLONG_MAX : LLONG_MIN;
}

long long subtractAmounts(long long a, long long b) {
    long long difference;
    if (!__builtin_sub_overflow(a, b, &difference)) return difference;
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

void DB_User::reset() { gProfile.drop(); }

DB_User::HandOver& DB_User::handOver() {
    static HandOver handOver;
    return handOver;
}

DB_User::DB_User() {
    for (int id : listenedIds()) EventRegistry::registerListener(id, this);
    engine::NotificationCenter::getInstance()->addObserver(
        this, kRechargeErrorMessage, [](engine::Ref* object) { DB_User::GetData()->rechargeError(object); });
}

DB_User::~DB_User() {
    EventRegistry::removeListenerEverywhere(this);
    engine::NotificationCenter::getInstance()->removeObserver(this, kRechargeErrorMessage);
    delete everyDay_;
}

// ---------------------------------------------------------------- clock

// Both clocks are read as epoch seconds, so no zone term enters: a device
// that changes its zone or daylight saving during a session keeps the
// server clock where it is.
long DB_User::getTime() const { return deviceSeconds() - timeDifference_; }

void DB_User::setServerTime(long serverNow) {
    long long now = std::clamp<long long>(serverNow, -kServerClockLimit, kServerClockLimit);
    timeDifference_ = static_cast<long>(deviceSeconds() - now);
}

int DB_User::getDay() const {
    time_t t = static_cast<time_t>(getTime()) + TimeManager::kServerUtcOffset;
    std::tm parts{};
    gmtime_r(&t, &parts);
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
    long long need = getNextLevelExp();
    if (sum < need) {
        exp_ = sum;
    } else {
        exp_ = subtractAmounts(sum, need);
        ++level_;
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
    levelUpRecord_[0] = level_ - 1;
    levelUpRecord_[2] = energy_;
    levelUpRecord_[4] = maxEnergy_;
    maxEnergy_ = configInt("baseMaxPower") + level_ - 1;
    energy_ = clampToInt(
        static_cast<long long>(energy_ + static_cast<double>(configInt("baseLvUpPower")) + 10.0 * (level_ / 10)));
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
    troops_ = clampToInt(std::min<long long>(static_cast<long long>(troops_) + amount, maxTroops_));
    post(kUserInfoChange);
}

int DB_User::minusTroop(int amount) {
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

void DB_User::setEnergy(int energy) {
    energy_ = energy;
    post(kUserInfoChange);
}

int DB_User::minusEnergy(int amount) {
    energy_ = clampToInt(static_cast<long long>(energy_) - amount);
    post(kUserInfoChange);
    return energy_;
}

int DB_User::addEnergy(int amount, bool beyondMax) {
    if (beyondMax) {
        energy_ = clampToInt(static_cast<long long>(energy_) + amount);
    } else {
        if (energy_ >= maxEnergy_) return energy_;
        energy_ = clampToInt(std::min<long long>(static_cast<long long>(energy_) + amount, maxEnergy_));
    }
    post(kUserInfoChange);
    return energy_;
}

int DB_User::getBuyEnergyMax() const {
    const CVipLevel* row = CVipLevelData::Self()->getElementByID(vipLevel_);
    return row ? row->getBuyEnergyTimes() : 0;
}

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
    for (int flag : profiletext::ints(vipPackStatus_, ',')) sum += flag;
    return clampToInt(sum);
}

std::vector<int> DB_User::getFirstPurchaseFlags() const {
    constexpr size_t kAtLeast = 6;
    std::vector<int> flags = profiletext::ints(vipPackStatus_, ',');
    size_t payIds = 0;
    while (CPayInfoData::Self()->getElementByID(static_cast<int>(payIds))) ++payIds;
    const size_t cells = std::max(kAtLeast, payIds > 0 ? payIds - 1 : 0);
    if (flags.size() < cells) flags.resize(cells, 0);
    return flags;
}

// ---------------------------------------------------------------- events, pillage, daily sign-in

void DB_User::setCurEventInfo(const std::string& text) {
    std::vector<std::string> values = split(text, "#");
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

EveryDay* DB_User::getEverDay() {
    if (!everyDay_) everyDay_ = new EveryDay();
    return everyDay_;
}

// ---------------------------------------------------------------- tutorial and hand types

bool DB_User::isTutorialEnd(int id) const {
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
    CWeb::Request()->UpdateTutorial(vectorToString(tutorialIds_));
}

void DB_User::initPokerPatternCount(const std::string& text) {
    std::vector<int> counts = profiletext::ints(text, ',');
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
    return it == pokerPatternCounts_.end() ? -1 : it->second;
}

// ---------------------------------------------------------------- login

void DB_User::initUserData(std::function<void(bool)> completion) {
    std::map<std::string, std::string> params{{"DeviceUniqueId", PublishManager::getInstance()->getDeviceId()}};
    NewWeb::getInstance()->request(
        "User/GetInfo",
        [completion](const WebResponseInfo& response) {
            // A record that ends before the user id cannot make a profile: it
            // fails the request, and the login ends.
            const bool usable = response.type != WEB_OK || split(response.payload, "%").size() > kLoginUserIdField;
            if (response.type == WEB_OK && usable) {
                DB_User::GetData()->parseUserInfo(response.payload);
                if (completion) completion(true);
                return;
            }
            if (completion) completion(false);
            if (!usable) {
                engine::log("@@ PROFILE: the login record ends before the user id; the login ends");
                PublishManager::notifyLoginFailed("the profile reply holds no profile");
                return;
            }
            if (response.type == WEB_REFUSED || response.type == WEB_CLIENT_TOO_OLD) {
                // Final: not resent, and the login screen says so.
                PublishManager::notifyLoginFailed("the profile was refused");
                return;
            }
            NewWeb::getInstance()->alert(response);
        },
        params, true, "");
}

void DB_User::registerPushObservers() {
    PushManager* push = PushManager::getInstance();
    push->removeObserver(energyObserverId_);
    push->removeObserver(rechargeObserverId_);
    energyObserverId_ = push->addObserver(
        "4", [](PushObserverInfo&, const std::string& value) { DB_User::GetData()->setEnergy(toInt(value)); }, true);
    rechargeObserverId_ = push->addObserver(
        "6", [](PushObserverInfo&, const std::string& value) { DB_User::GetData()->rechargePushed(value); }, true);
}

void DB_User::parseUserInfo(const std::string& record) {
    std::vector<std::string> f = split(record, "%");
    if (f.size() < static_cast<size_t>(kLoginFieldCount)) {
        engine::log("@@ PROFILE: login record of %zu fields, %d expected; the missing ones read empty", f.size(),
                    kLoginFieldCount);
        f.resize(kLoginFieldCount);
    }
    // Values of the profile itself.
    name_ = f[0];
    level_ = toInt(f[1]);
    exp_ = toInt64(f[2]);
    money_ = toInt64(f[3]);
    gems_ = toInt64(f[4]);
    sex_ = toInt(f[5]) != 0;
    energy_ = toInt(f[6]);
    maxEnergy_ = toInt(f[7]);

    // Inventory, progress, legions and campaign. The inventory feeds three
    // models and the general records two: each text is cut once.
    const modeltext::Records inventory = modeltext::records(f[8], "#", ",");
    noteHandOver("Backpack::init", f[8]);
    Backpack::pSelf()->init(inventory);
    noteHandOver("GeneralLevel::init", f[8]);
    GeneralLevel::Self()->init(inventory);
    noteHandOver("TroopLevel::init", f[8]);
    TroopLevel::Self()->init(inventory);
    noteHandOver("CFormationConfig::initWithConfigInfo", f[10]);
    CFormationConfig::Self()->initWithConfigInfo(f[10]);
    const int focusedLegion = toInt(f[9]);
    noteHandOver("CFormationConfig::setFocusFormationRoom", std::to_string(focusedLegion));
    CFormationConfig::Self()->setFocusFormationRoom(focusedLegion);
    noteHandOver("PVEManager::initBattleCup", f[36]);
    PVEManager::Self()->initBattleCup(f[36]);
    noteHandOver("PVEManager::initClearBattle", f[11]);
    PVEManager::Self()->initClearBattle(f[11]);

    // The clock: the difference is measured now, the energy check time shifted by it.
    energyCheckTime_ = toInt(f[12]);
    setServerTime(static_cast<long>(toInt64(f[13])));
    energyCheckTime_ = clampToInt(static_cast<long long>(energyCheckTime_) + timeDifference_);
    TimeManager::getInstance()->start();
    // Starting the clock dropped the shop's refresh observers: the shop arms them again.
    ShopManager::Self()->loggedIn();

    userId_ = StringToUInt(f[14]);
    if (!f[15].empty()) FriendsManage::Self()->initWithData(f[15]);
    maxLevel_ = configInt("maxPlayerLevel");

    const modeltext::Records generals = modeltext::records(f[16], "#", ",");
    noteHandOver("GeneralLevel::setGeneralInfo", f[16]);
    GeneralLevel::Self()->setGeneralInfo(generals);
    noteHandOver("GeneralInfoManager::init", f[16]);
    if (!f[16].empty()) GeneralInfoManager::Self()->init(generals);

    energyRestoreCount_ = toInt(f[17]);
    nextEnergyTime_ = toInt(f[18]);
    curAchievement_ = toInt(f[20]);

    noteHandOver("CStrategyConfig::initWithConfigInfo", f[22]);
    CStrategyConfig::Self()->initWithConfigInfo(f[22]);
    noteHandOver("CStrategyConfig::setCurConfig", f[23]);
    CStrategyConfig::Self()->setCurConfig(f[23]);

    tutorialIds_ = profiletext::ints(f[24], ',');
    initPokerPatternCount(f[25]);
    TaskManager::getInstance()->init(f[26]);

    vipLevel_ = toInt(f[27]);
    vipPoints_ = toInt(f[28]);
    monthlyCardDays_ = toInt(f[29]);
    vipPackStatus_ = f[30];
    GameEventsManager::Self()->init(f[31]);

    mintTimes_ = toInt(f[32]);
    nameSet_ = toInt(f[33]) != 0;
    eventClearTimes_ = toInt(f[34]);
    buyEventTimes_ = toInt(f[35]);

    // The sign-in list, then its claim state, then the badges; the parse does not wait.
    getEverDay()->updateItemList(
        [] { DB_User::GetData()->getEverDay()->updateReceiveInfo([] { handOver().initBadges(); }); });

    noteHandOver("PVEManager::initEliteRunInfo", f[37]);
    PVEManager::Self()->initEliteRunInfo(f[37]);
    noteHandOver("PVEManager::initEliteBuyInfo", f[38]);
    PVEManager::Self()->initEliteBuyInfo(f[38]);
    pillageBattleCount_ = toInt(f[39]);

    handOver().startStrategies();
    ChatManager::Self();
    registerPushObservers();

    PVPManager* arena = PVPManager::Self();
    arena->init();
    arena->getPVPFormation()->getPvPTeam(PVPFormationType_Attack)->parseTeam(f[40]);
    arena->getPVPFormation()->getPvPTeam(PVPFormationType_Defence)->parseTeam(f[41]);
    arena->getPVPRanks()->setUserRank(toInt(f[42]));

    handOver().battleCheckValue(f[43]);
    setPVPBattleCount(toInt(f[44]));
    setPVPBattleSuccessCount(toInt(f[45]));
    energyLeftCount_ = toInt(f[46]);

    if (!f[47].empty()) {
        std::vector<int> switches = profiletext::ints(f[47], ',');
        if (switches.size() >= 2) {
            SystemSetup::Self()->setServerSwitches(switches[0] != 0, switches[1] != 0);
        } else {
            engine::log("@@ PROFILE: player switches \"%s\" need two values; skipped", f[47].c_str());
        }
    }

    if (!f[48].empty()) CExpeditionConfig::Self()->initWithInfo(f[48]);
    CExpeditionConfig::Self()->setFreeResetTimes(toInt(f[49]));
    if (!f[50].empty()) {
        noteHandOver("GeneralLevel::setGeneralSkilllv", f[50]);
        GeneralLevel::Self()->setGeneralSkilllv(f[50]);
    }

    handOver().initGuide();

    battleMoney_ = toInt(f[51]);
    setQuestCount(toInt(f[52]));
    cost_ = toInt(f[54]);
    weekBattleSelectedIndex_ = 0;
}
