// The development requests of a general: train one level or ten, promote to
// the next official rank, fit one equipment piece or every piece held, raise
// the rarity. Each first checks the general's display record and the profile,
// refuses with a toast when the check fails, and otherwise sends its request
// with the busy indicator. The answers are booked by the profile's handlers.
#pragma once

#include <functional>

class GeneralDevelopment {
public:
    static constexpr int kEquipSlots = 6;
    static constexpr int kMaxOfficialPos = 12;

    // "User/lvup" / "User/maxlvup" {"id"}: true when the request was sent.
    static bool sendTrain(int id);
    static bool sendTrain10(int id);
    // A record with all six pieces of its rank fitted and a rank below 12.
    static bool checkOfficialUP(int id);
    // "User/general_lvup" {"id"}. Takes the touch lock; the promotion's result
    // display releases it after a success, a refusal releases it here.
    static bool sendOfficialUP(int id);
    // "user/equip_general" {"id", "equipid", "src"} for slot 0 to 5.
    static bool sendEquip(int id, int slot, std::function<void(bool)> completion);
    // "user/equip_all" {"id", "list": "item,slot" pieces joined by '#'}.
    static bool sendAllEquip(int id, std::function<void(bool)> completion);
    // The catalogue's rarity-up request.
    static bool sendLimitBreak(int id);
    // Sends nothing.
    static bool sendExchange(int id) { return true; }

    GeneralDevelopment() = delete;
};
