// Display records of the player's generals: everything the general detail
// pages show (current and next-level stats, training cost, level cap, rank
// title, the six pieces the current rank needs, troops, fragments, next-rarity
// values). After each kind of change the records are rebuilt (`update`) and
// the registered listeners told (`onUpdate`).
#pragma once

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "base/Singleton.h"
#include "model/ModelText.h"

enum GeneralInfoUpdate : int {
    GeneralInfoUpdate_All = 0,  // listeners under 0 receive every kind
    GeneralInfoUpdate_Training = 1,
    GeneralInfoUpdate_RarityUp = 2,
    GeneralInfoUpdate_Promotion = 3,
    GeneralInfoUpdate_Equipment = 4,
    GeneralInfoUpdate_Exchange = 5,
    GeneralInfoUpdate_AccountLevel = 6,
    GeneralInfoUpdate_NewGeneral = 7,
    GeneralInfoUpdate_Fragment = 8,
    GeneralInfoUpdate_NewItem = 9,
};

struct GeneralInfo;

// A listener of display-record changes. Destroying it removes every one of
// its registrations.
class GeneralInfoDelegate {
public:
    virtual ~GeneralInfoDelegate();
    // The record is none for kinds that concern every general.
    virtual void onGeneralInfoUpdate(GeneralInfoUpdate kind, const GeneralInfo* record) = 0;
};

struct RequirementEquipInfo {
    int itemId = 0;
    int count = 0;
    bool fitted = false;
    bool exchangeable = false;
};

struct TroopInfo {
    int troopId = 0;
    std::string text;
    int attack = 0;
    int defense = 0;
    int hp = 0;
    int level = 0;
};

using OfficialText = std::pair<std::string, bool>;

struct GeneralInfo {
    std::string name;
    std::string skillText;
    int level = 0;
    int attack = 0;
    int defense = 0;
    int hp = 0;
    int equipAttack = 0;
    int equipDefense = 0;
    int equipHP = 0;
    std::vector<TroopInfo> troops;
    int rarity = 0;
    int fragCount = 0;
    int fragId = 0;
    int fragsNeeded = 0;
    int nextRarityAttack = 0;
    int nextRarityDefense = 0;
    int nextRarityHP = 0;
    std::string officialName;
    int officialPos = 0;
    std::vector<OfficialText> officialTexts;
    std::vector<RequirementEquipInfo> requirements;
    int levelUpMoney = 0;
    int maxLevel = 0;
    int nextLevelAttack = 0;
    int nextLevelDefense = 0;
    int nextLevelHP = 0;
    // The last piece fitted: general id, slot, attack, defence, hp.
    int lastEquip[5] = {0, 0, 0, 0, 0};

    // floor(attack + defence + hp / 4) of the general plus the same of each
    // of his troops.
    int getFighting() const;
    // True when an empty equipment slot's piece is held or can be forged now
    // (the red dot on the general's card).
    bool isheight() const;
};

class GeneralInfoManager {
public:
    static GeneralInfoManager* Self();
    static bool hasInstance();
    static void reset();

    // Builds the owned records from the general records of the login record
    // (the owned map is cleared first; an empty text changes nothing).
    void init(const std::string& generalRecords);
    // The records of a text that is not empty, already cut.
    void init(const modeltext::Records& generalRecords);
    // The owned record, else a placeholder built from the unit row alone.
    const GeneralInfo& getGeneralInfoByID(int id);
    // Rebuilds the parts that a change of that kind touches. Returns the
    // owned record of the id; none for id 0 (the kinds that concern every
    // general); for an id without an owned record (only a new general creates
    // one) an empty record kept for that id, which is not owned.
    GeneralInfo* update(int id, GeneralInfoUpdate kind);
    // Tells the listeners of the kind, then those of kind 0, then posts
    // "GeneralPartRemindNotice".
    virtual void onUpdate(GeneralInfoUpdate kind, const GeneralInfo* record);

    void addDelegate(GeneralInfoDelegate* delegate, GeneralInfoUpdate kind);
    void removeDelegate(GeneralInfoDelegate* delegate, GeneralInfoUpdate kind);
    void removeDelegate(GeneralInfoDelegate* delegate);
    void removeDelegateAll();
    size_t delegateCount(GeneralInfoUpdate kind) const;

    void removeElement(int id) { owned_.erase(id); }
    bool isOwned(int id) const { return owned_.count(id) != 0; }
    const std::map<int, GeneralInfo>& getOwnedRecords() const { return owned_; }

    // The red dot of the generals module.
    bool checkGeneralPartRemindStatus() const;

    // Fragments needed for the next rarity step ("fragsNeededToBreak" at
    // index rarity); -1 beyond rarity 5 or outside the list.
    static int fragsNeeded(int rarity);

    // Development requests (model/GeneralDevelopment.cpp). Each checks the
    // record and the profile first, refuses with a toast when the check
    // fails, and otherwise sends its request with the busy indicator; the
    // profile's handlers book the answers.
    // "User/lvup" / "User/maxlvup" {"id"}: true when sent.
    bool sendTrain(int id);
    bool sendTrain10(int id);
    // An owned record with all six pieces of its rank fitted and a rank below 12.
    bool checkOfficialUP(int id);
    // "User/general_lvup" {"id"}. Takes a touch hold for the promotion: the
    // screen that shows the promotion takes the hold over (takePromotionHold)
    // and gives it back at the end of its show; a reply that no screen shows
    // (the window has gone), a refusal and any other end give it back here.
    bool sendOfficialUP(int id);
    // True once per promotion under way whose hold nobody has taken over yet.
    bool takePromotionHold();
    // "user/equip_general" {"id", "equipid", "src"} for slot 0 to 5.
    bool sendEquip(int id, int slot, std::function<void(bool)> completion);
    // "user/equip_all" {"id", "list": "item,slot" pieces joined by '#'}.
    bool sendAllEquip(int id, std::function<void(bool)> completion);
    // The catalogue's rarity-up request.
    bool sendLimitBreak(int id);
    // Sends nothing.
    bool sendExchange(int) { return true; }

protected:
    friend class hollin::Singleton<GeneralInfoManager>;
    GeneralInfoManager() = default;
    virtual ~GeneralInfoManager() = default;

private:
    std::map<int, GeneralInfo> owned_;
    std::map<int, GeneralInfo> placeholders_;
    std::map<int, GeneralInfo> unowned_;  // the empty records update hands out
    std::map<int, std::vector<GeneralInfoDelegate*>> delegates_;
    int promotionHolds_ = 0;  // holds of promotions sent and not taken over
};
