/*
 * Keeps the game account and the pending recharges in the engine's key-value stores. The account
 * text is split into id and password on the way in, and getUserKey joins them again as request
 * parameters. The recharge list is a count plus numbered slots: readers stop at the count, so
 * texts left in higher slots are ignored, and adding fills the slot at the count before raising
 * it. Removal reads the list, drops one record and writes the rest again from slot 0.
 */
#include "model/GameSave.h"

#include "engine/base/Log.h"
#include "engine/support/Settings.h"
#include "base/StringHelpers.h"

namespace {

const char* const kUserIdKey = "userID";
const char* const kPasswordKey = "userPassWord";
const char* const kFlagKey = "RechargeKeyFlag";
const char* const kCountKey = "RechargeCount";
const int kExtraWrites = 32;

engine::UserDefault* settings() { return engine::UserDefault::getInstance(); }

// Writes, flushes and reads back until the value sticks (1 + 32 attempts).
template <class Write, class Check>
bool verifiedWrite(Write write, Check check) {
    for (int attempt = 0; attempt <= kExtraWrites; ++attempt) {
        write();
        settings()->flush();
        if (check()) return true;
    }
    // The last attempted value is not rolled back when the check keeps failing.
    return false;
}

bool writeString(const std::string& key, const std::string& value) {
    // A key that is not there reads as "0", so the check fails for any real text until it is
    // stored.
    return verifiedWrite([&] { settings()->setStringForKey(key, value); },
                         [&] { return settings()->getStringForKey(key, "0") == value; });
}

std::string idKey(int i) { return "RechargeId" + IntToString(i); }
std::string dataKey(int i) { return "RechargeData" + IntToString(i); }

}  // namespace

bool GameSave::isAccountText(const std::string& text) {
    std::vector<std::string> fields = split(text, "#");
    return fields.size() >= 3 && !fields[1].empty();
}

// The length is tested before fields 1 and 2 are read. The log line gives the number of fields and
// not the text, which may hold a password.
void GameSave::setUserKey(const std::string& text) {
    std::vector<std::string> fields = split(text, "#");
    if (fields.size() < 3) {
        engine::log("@@ DEBUG: account text with %zu fields ignored", fields.size());
        return;
    }
    settings()->setStringForKey(kUserIdKey, fields[1]);
    settings()->flush();
    engine::ProtectedStore::getInstance()->setStringForKey(kPasswordKey, fields[2]);
    engine::ProtectedStore::getInstance()->flush();
}

void GameSave::clearUserKey() {
    settings()->deleteValueForKey(kUserIdKey);
    settings()->flush();
    engine::ProtectedStore::getInstance()->deleteValueForKey(kPasswordKey);
    engine::ProtectedStore::getInstance()->flush();
}

std::string GameSave::getLoginID() { return settings()->getStringForKey(kUserIdKey, ""); }

std::string GameSave::getLoginPassword() {
    return engine::ProtectedStore::getInstance()->getStringForKey(kPasswordKey, "");
}

// Id "u7" with password "pw" gives "userid=u7&pwd=pw".
std::string GameSave::getUserKey() {
    std::string id = getLoginID();
    if (id.empty()) return "";
    return "userid=" + id + "&" + "pwd=" + getLoginPassword();
}

bool RechargeDataSave::setRechargeKeyFlag(bool on) {
    // The default is the opposite of the wanted flag, so an absent key cannot pass for a stored
    // one.
    return verifiedWrite([&] { settings()->setBoolForKey(kFlagKey, on); },
                         [&] { return settings()->getBoolForKey(kFlagKey, !on) == on; });
}

bool RechargeDataSave::setRechargeCount(int count) {
    // Same idea as for the flag: when 0 is written, an absent key reads as 1 and the write is
    // repeated.
    return verifiedWrite([&] { settings()->setIntegerForKey(kCountKey, count); },
                         [&] { return settings()->getIntegerForKey(kCountKey, count + 1) == count; });
}

// This getter also writes: each call that finds the flag off stores a count of 0, which empties
// the list for later readers.
bool RechargeDataSave::getRechargeKeyFlag() {
    bool on = settings()->getBoolForKey(kFlagKey, false);
    if (!on) setRechargeCount(0);
    return on;
}

int RechargeDataSave::getRechargeCount() { return settings()->getIntegerForKey(kCountKey, 0); }

bool RechargeDataSave::isRechargeListEmpty() { return getRechargeCount() == 0; }

void RechargeDataSave::deleteRechargeList() {
    setRechargeCount(0);
    setRechargeKeyFlag(false);
}

// Both writes run before the results are combined, so a failed id does not keep the data from
// being tried.
bool RechargeDataSave::setRechargeInfo(int index, const std::string& id, const std::string& data) {
    bool idOk = writeString(idKey(index), id);
    bool dataOk = writeString(dataKey(index), data);
    return idOk && dataOk;
}

bool RechargeDataSave::setRechargeList(const std::vector<std::string>& ids, const std::vector<std::string>& datas) {
    if (ids.size() != datas.size()) return false;
    if (ids.empty()) {
        setRechargeKeyFlag(false);
        setRechargeCount(0);
        return true;
    }
    // k numbers the kept records without gaps: ids "a", "0", "c" go to slots 0 and 1, and the
    // count becomes 2.
    int k = 0;
    for (size_t i = 0; i < ids.size(); ++i) {
        if (ids[i] == "0" || datas[i] == "0") continue;
        setRechargeInfo(k, ids[i], datas[i]);
        ++k;
    }
    setRechargeCount(k);
    setRechargeKeyFlag(true);
    return true;
}

// With a count of 2 the record goes to slot 2 and the count becomes 3. A negative count starts
// again at slot 0. The flag is left as it was.
bool RechargeDataSave::addRechargeList(const std::string& id, const std::string& data) {
    int count = getRechargeCount();
    if (count < 0) count = 0;
    setRechargeInfo(count, id, data);
    setRechargeCount(count + 1);
    return true;
}

// Both lists are emptied first and stay parallel. After a skipped record, a position in them is no
// longer the slot number.
void RechargeDataSave::getRechargeList(std::vector<std::string>& ids, std::vector<std::string>& datas) {
    ids.clear();
    datas.clear();
    int n = getRechargeCount();
    if (n > kMaxRecords) n = kMaxRecords;
    for (int i = 0; i < n; ++i) {
        std::string id = settings()->getStringForKey(idKey(i), "0");
        std::string data = settings()->getStringForKey(dataKey(i), "0");
        if (id == "0" || data == "0") continue;
        ids.push_back(id);
        datas.push_back(data);
    }
}

// Removing "b" from "a", "b", "c" moves "c" to slot 1 and sets the count to 2. Removing the last
// record left also turns the flag off, through the empty case of setRechargeList.
bool RechargeDataSave::removeRechargeList(const std::string& id) {
    std::vector<std::string> ids, datas;
    getRechargeList(ids, datas);
    for (size_t i = 0; i < ids.size(); ++i) {
        if (ids[i] != id) continue;
        ids.erase(ids.begin() + static_cast<long>(i));
        datas.erase(datas.begin() + static_cast<long>(i));
        return setRechargeList(ids, datas);
    }
    return false;
}
