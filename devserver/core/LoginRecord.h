// The login record: the payload of "User/GetInfo", 55 fields joined by '%'.
//
// The server writes it from a player's profile; tests use the same writer as
// a builder of records for the client's parser. Fields may be empty. A value
// never carries the separator: a '%' inside a value is dropped when the
// record is written, so a record always has exactly 55 fields.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>

namespace devserver {

// Field positions, in record order.
enum class LoginField : int {
    Name = 0,
    Level = 1,
    Experience = 2,
    Money = 3,
    Gems = 4,
    Sex = 5,
    Energy = 6,
    MaxEnergy = 7,
    Inventory = 8,  // "id,count,time" entries joined by '#'
    FocusedLegion = 9,
    Legions = 10,  // legion texts joined by '#'
    ClearedBattles = 11,
    EnergyCheckTime = 12,
    ServerNow = 13,  // the server's clock, seconds
    UserId = 14,
    FriendIds = 15,  // ids joined by ','
    Generals = 16,   // 13-integer records joined by '#'
    EnergyPurchasesToday = 17,
    NextFreeEnergyClaim = 18,
    Unread19 = 19,
    EventScore = 20,
    Unread21 = 21,
    Loadouts = 22,  // loadout texts joined by '#'
    CurrentLoadout = 23,
    TutorialIds = 24,     // ids joined by ','
    HandTypeCounts = 25,  // counts joined by ','
    Tasks = 26,
    VipLevel = 27,
    VipPoints = 28,
    MonthlyCardDays = 29,
    PurchaseFlags = 30,  // flags joined by ','
    TimedEvents = 31,
    MintUsesToday = 32,
    NameChosen = 33,
    EventClearsToday = 34,
    EventTriesBought = 35,
    CampaignMedals = 36,
    EliteRuns = 37,
    ElitePurchases = 38,
    PillageToday = 39,
    ArenaAttackTeam = 40,  // five "general,slot" records joined by '#'
    ArenaDefenceTeam = 41,
    ArenaRank = 42,
    BattleCheckValue = 43,
    ArenaBattles = 44,
    ArenaWins = 45,
    FreeEnergyClaimsLeft = 46,
    PlayerSwitches = 47,  // "switch1,switch4"
    ExpeditionState = 48,
    FreeExpeditionResets = 49,
    SkillRecords = 50,  // 9-integer records joined by '#'
    BattleMoney = 51,
    QuestCount = 52,
    Unread53 = 53,
    Cost = 54,
};

constexpr int kLoginRecordFieldCount = 55;
constexpr char kLoginRecordSeparator = '%';

// The profile key of each field, as scenario files and the server's player
// state name them ("name", "level", "exp", ...).
const char* loginFieldKey(LoginField field);
// The field of a profile key; false for a key that names no field.
bool loginFieldByKey(const std::string& key, LoginField& out);

class LoginRecordBuilder {
public:
    // Every field empty.
    LoginRecordBuilder() = default;
    // Fields from profile values under their keys; unknown keys are ignored.
    explicit LoginRecordBuilder(const std::map<std::string, std::string>& profile);

    LoginRecordBuilder& set(LoginField field, const std::string& value);
    LoginRecordBuilder& set(LoginField field, const char* value) { return set(field, std::string(value)); }
    LoginRecordBuilder& set(LoginField field, int64_t value);
    const std::string& get(LoginField field) const;

    // The 55 fields joined by '%'.
    std::string build() const;

private:
    std::array<std::string, kLoginRecordFieldCount> fields_;
};

// The record of a profile (see LoginRecordBuilder(profile)).
std::string writeLoginRecord(const std::map<std::string, std::string>& profile);

}  // namespace devserver
