// What the player must not lose across runs: the game account that every
// request carries, and purchases paid for but not yet confirmed by the game
// server.
//
// The user id is a plain setting ("userID"); the password lives only in the
// platform's protected store ("userPassWord") and is never logged.
#pragma once

#include <string>
#include <vector>

class GameSave {
public:
    // Takes an account text "<status>#<user id>#<password>" (the reply of the
    // account creation): stores field 1 as the user id and field 2 as the
    // password, then flushes both stores. A text with fewer than three fields
    // is logged and stores nothing, so a broken reply never clears an account.
    static void setUserKey(const std::string& text);
    // Whether the text is an account setUserKey keeps: three fields or more
    // and a user id.
    static bool isAccountText(const std::string& text);
    static std::string getLoginID();
    static std::string getLoginPassword();
    // "" without a stored user id, else "userid=<id>&pwd=<password>".
    static std::string getUserKey();
    // Forgets the stored account: the user id and the password.
    static void clearUserKey();

    // Statistics hooks; they do nothing.
    static void gain(const std::string& source, const std::string& currency, int amount, int total) {}
    static void lost(const std::string& reason, const std::string& currency, int amount, int total) {}
    static void levelUP(int level) {}
};

// Pending recharges, kept in the plain settings: "RechargeKeyFlag",
// "RechargeCount", and per record i "RechargeId" + i and "RechargeData" + i.
// A record whose id or data is "0" counts as empty. Writes are verified: the
// store is flushed and the value read back, rewritten up to 32 more times.
class RechargeDataSave {
public:
    static constexpr int kMaxRecords = 100;

    static bool setRechargeKeyFlag(bool on);
    static bool setRechargeCount(int count);
    // The flag; when it is false the count is also set to 0.
    static bool getRechargeKeyFlag();
    static int getRechargeCount();
    static bool isRechargeListEmpty();
    static void deleteRechargeList();
    static bool setRechargeInfo(int index, const std::string& id, const std::string& data);
    // Replaces the whole list, skipping empty records; false (nothing written)
    // when the lists differ in length.
    static bool setRechargeList(const std::vector<std::string>& ids, const std::vector<std::string>& datas);
    static bool addRechargeList(const std::string& id, const std::string& data);
    // At most the first 100 records; empty ones skipped.
    static void getRechargeList(std::vector<std::string>& ids, std::vector<std::string>& datas);
    // Removes the first record with that id and renumbers the rest.
    static bool removeRechargeList(const std::string& id);
};
