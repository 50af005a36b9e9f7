/*
 * Keeps three small process-wide records in memory and writes each accepted change through to the
 * engine's settings store. Getters answer from memory; setters update the field or map entry
 * first, then write the same value under a string key and flush it. The settings switches go
 * further: a sound change acts on the audio at once, and a change to either server-side preference
 * sends both to the server. Indexes and values are range-checked before anything is written, so a
 * refused call leaves memory and store alike.
 */
#include "model/SystemSetup.h"

#include <string>

#include "base/Singleton.h"
#include "engine/support/Settings.h"
#include "base/CAudio.h"
#include "model/ServiceCalls.h"

namespace {

// The creation hook runs init(), so the switches are loaded before a caller can ask for one. The
// two singletons below have no such hook: they start from their field defaults, and the "new"
// flags hold stored values only after NewItemRecord::init() is called.
hollin::Singleton<SystemSetup> gSetup{
    "SystemSetup", hollin::ResetOrder::SystemSetup, {[](SystemSetup& made) { made.init(); }}};
hollin::Singleton<NewItemRecord> gNewItems{"NewItemRecord", hollin::ResetOrder::NewItemRecord};
hollin::Singleton<systemUnlockRecord> gUnlock{"systemUnlockRecord", hollin::ResetOrder::SystemUnlockRecord};

// Indexed by the SYSTEMSETUPTYPE value, so the order must follow the enum: entry 5 is the key of
// SYSTEMSETUPTYPE_SOUND. Swapping two entries would make players' saved settings load into the
// wrong switches.
const char* const kSwitchKeys[] = {"SYSTEMSETUPTYPE_ENERGYMAX",   "SYSTEMSETUPTYPE_PVPATTACK",
                                   "SYSTEMSETUPTYPE_GETENERGY",   "SYSTEMSETUPTYPE_SHOPUPDATE",
                                   "SYSTEMSETUPTYPE_INFORMATION", "SYSTEMSETUPTYPE_SOUND"};
// Must equal the number of keys above; it bounds both the load loop and the check in
// setSystemSetup.
constexpr int kSwitchCount = 6;

void storeBool(const std::string& key, bool value) {
    auto* settings = engine::UserDefault::getInstance();
    settings->setBoolForKey(key, value);
    settings->flush();
}

}  // namespace

// ---------------------------------------------------------------- SystemSetup

SystemSetup* SystemSetup::Self() { return gSetup.get(); }

void SystemSetup::destroyInstance() { gSetup.drop(); }

void SystemSetup::init() {
    switches_.clear();
    auto* settings = engine::UserDefault::getInstance();
    // Only the map is filled here; a stored sound value does not reach CAudio until store() runs
    // for that switch.
    for (int type = 0; type < kSwitchCount; ++type) switches_[type] = settings->getBoolForKey(kSwitchKeys[type], true);
}

// Looks up with find rather than operator[], so an unknown type reads as off and adds no entry to
// the map.
bool SystemSetup::checkOpen(SYSTEMSETUPTYPE type) {
    auto it = switches_.find(type);
    return it != switches_.end() && it->second;
}

void SystemSetup::setSystemSetup(SYSTEMSETUPTYPE type, bool on) {
    // store() indexes kSwitchKeys without a check of its own, so a type outside 0 to 5 has to stop
    // here.
    if (type < 0 || type >= kSwitchCount) return;
    store(type, on);
    if (type == SYSTEMSETUPTYPE_PVPATTACK || type == SYSTEMSETUPTYPE_INFORMATION) sendServerSwitches();
}

void SystemSetup::setServerSwitches(bool pvpAttack, bool information) {
    store(SYSTEMSETUPTYPE_PVPATTACK, pvpAttack);
    store(SYSTEMSETUPTYPE_INFORMATION, information);
    sendServerSwitches();
}

// The old value is not compared, so setting sound on when it is already on starts the music and
// plays the click again.
void SystemSetup::store(SYSTEMSETUPTYPE type, bool on) {
    switches_[type] = on;
    storeBool(kSwitchKeys[type], on);
    if (type == SYSTEMSETUPTYPE_SOUND) {
        auto* audio = CAudio::Self();
        if (on) {
            audio->openBackgroundMusic();
            audio->openEffect();
            audio->playBackgroundMusic("hollin_02");
            audio->playEffect("click_01");
        } else {
            audio->closeBackgroundMusic();
            audio->closeEffect();
        }
    }
}

// Reads both values back from the map, so callers must store() first. With switch 1 on and switch
// 4 off, the text sent is "1,0".
void SystemSetup::sendServerSwitches() {
    std::string info = std::string(checkOpen(SYSTEMSETUPTYPE_PVPATTACK) ? "1" : "0") + "," +
                       (checkOpen(SYSTEMSETUPTYPE_INFORMATION) ? "1" : "0");
    // A failed reply is sent again by the request layer; success changes nothing.
    ServiceCalls::send("User/setup", {{"info", info}}, true, [](bool, const std::string&) {});
}

// ---------------------------------------------------------------- NewItemRecord

NewItemRecord* NewItemRecord::pSelf() { return gNewItems.get(); }

void NewItemRecord::destroyInstance() { gNewItems.drop(); }

void NewItemRecord::init() {
    auto* settings = engine::UserDefault::getInstance();
    formation_ = settings->getBoolForKey("FormationNew", false);
    general_ = settings->getBoolForKey("GeneralNew", false);
    troop_ = settings->getBoolForKey("TroopNew", false);
    item_ = settings->getBoolForKey("ItemNew", false);
    for (int i = 0; i < 10; ++i) equip_[i] = settings->getBoolForKey("EquipNew" + std::to_string(i), false);
}

void NewItemRecord::setFormationNewFlag(bool on) {
    formation_ = on;
    storeBool("FormationNew", on);
}

void NewItemRecord::setGeneralNewFlag(bool on) {
    general_ = on;
    storeBool("GeneralNew", on);
}

void NewItemRecord::setTroopNewFlag(bool on) {
    troop_ = on;
    storeBool("TroopNew", on);
}

void NewItemRecord::setItemNewFlag(bool on) {
    item_ = on;
    storeBool("ItemNew", on);
}

void NewItemRecord::setEquipNewFlag(int index, bool on) {
    if (index < 0 || index >= 10) return;
    equip_[index] = on;
    storeBool("EquipNew" + std::to_string(index), on);
}

// The range test comes first and short-circuits, so a bad index answers false without touching the
// array.
bool NewItemRecord::haveNewEquip(int index) const { return index >= 0 && index < 10 && equip_[index]; }

// True when either kind is new, not only when both are: one set equipment flag is enough, and
// without one the item flag decides.
bool NewItemRecord::haveNewEquipAndItem() const {
    for (bool e : equip_)
        if (e) return true;
    return item_;
}

// ---------------------------------------------------------------- systemUnlockRecord

systemUnlockRecord* systemUnlockRecord::pSelf() { return gUnlock.get(); }

void systemUnlockRecord::destroyInstance() { gUnlock.drop(); }

namespace {

constexpr int kSlots = 10;
constexpr int kMaxSlotValue = 3;
constexpr int kMaxFeatureValue = 2;

void storeInt(const std::string& key, int value) {
    auto* settings = engine::UserDefault::getInstance();
    settings->setIntegerForKey(key, value);
    settings->flush();
}

// Shared by the two slot lists; the array reference fixes the length at kSlots. Index 3 with value
// 2 under "EquipLock" sets entries[3] and stores 2 as "EquipLock3"; value 4 returns false before
// either write.
bool setSlot(int (&entries)[kSlots], const char* key, int index, int value) {
    if (index < 0 || index >= kSlots || value < 0 || value > kMaxSlotValue) return false;
    entries[index] = value;
    storeInt(key + std::to_string(index), value);
    return true;
}

// Works on the caller's field by reference, under one key without an index. The limit is lower
// than for slots: 2 is accepted, 3 is refused.
bool setFeature(int& entry, const char* key, int value) {
    if (value < 0 || value > kMaxFeatureValue) return false;
    entry = value;
    storeInt(key, value);
    return true;
}

}  // namespace

// The setter accepts only 0 to 3, so -1 cannot be mistaken for a real status.
int systemUnlockRecord::getGeneralPosLockStatus(int index) const {
    return index >= 0 && index < kSlots ? generalPos_[index] : -1;
}

bool systemUnlockRecord::setGeneralPosLockStatus(int index, int value) {
    return setSlot(generalPos_, "GeneralLock", index, value);
}

int systemUnlockRecord::getEquipLockStatus(int index) const {
    return index >= 0 && index < kSlots ? equip_[index] : -1;
}

bool systemUnlockRecord::setEquipLockStatus(int index, int value) { return setSlot(equip_, "EquipLock", index, value); }

bool systemUnlockRecord::setChangeEquipLockStatus(int value) {
    return setFeature(changeEquip_, "ChangeEquipLock", value);
}

bool systemUnlockRecord::setTrainLockStatus(int value) { return setFeature(train_, "TrainLock", value); }

bool systemUnlockRecord::setEventLockStatus(int value) { return setFeature(event_, "EventLock", value); }

bool systemUnlockRecord::setExchangeLockStatus(int value) { return setFeature(exchange_, "ExchangeLock", value); }

bool systemUnlockRecord::setLegionLockStatus(int value) { return setFeature(legion_, "LegionLock", value); }
