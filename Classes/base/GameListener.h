// The game's own event bus: integer message ids with a text payload.
//
// Listeners register for the ids they care about; a post calls them
// synchronously, in registration order, on the posting (GL) thread. Server
// answers travel under ids below 1000, interface events under ids from 10000.
#pragma once

#include <map>
#include <string>
#include <vector>

// Message ids that travel on the bus. The numbers are what matter; the names
// say who posts them.
enum GAME_EVENTS : int {
    // Request answers (payload = reply from its third character, raw = whole reply).
    GAME_EVENT_MAIL_REFUSED = 0,                 // "User/GetMail", "User/DelMail", "User/get_mail_item" refused
    GAME_EVENT_CREATE_USER_MESSAGE = 2,          // "User/CreatUser" answered with a server message (raw)
    GAME_EVENT_CHANGE_BATTLE_ARRAY_SUCCESS = 5,  // "User/ChangeBattleArray" (payload)
    GAME_EVENT_EDIT_BATTLE_ARRAY_SUCCESS = 7,    // "User/EditBattleArray" (raw)
    GAME_EVENT_EDIT_BATTLE_ARRAY_REFUSED = 8,    // "User/EditBattleArray" refused (raw)
    GAME_EVENT_LEVY_SUCCESS = 11,                // "User/Levy" (raw)
    GAME_EVENT_BUY_ENERGY_SUCCESS = 13,          // "User/BuyEn" (raw)
    GAME_EVENT_EXCHANGE_SUCCESS = 27,            // "User/Exchange" (payload)
    GAME_EVENT_EXCHANGE_REFUSED = 28,            // "User/Exchange" refused (payload)
    GAME_EVENT_SEND_FRIEND_SUCCESS = 31,         // "User/SendFriend" (raw)
    GAME_EVENT_DEL_FRIEND_SUCCESS = 33,          // "User/DelFriend" (raw)
    GAME_EVENT_SEARCH_FRIEND_SUCCESS = 35,       // "User/SearchFriend" (payload)
    GAME_EVENT_SEARCH_FRIEND_REFUSED = 36,       // "User/SearchFriend" refused (payload)
    GAME_EVENT_ADD_FRIEND_SUCCESS = 39,          // "User/addFriend" (raw)
    GAME_EVENT_ADD_FRIEND_REFUSED = 40,          // "User/addFriend" refused (payload)
    GAME_EVENT_SEND_MAIL_SUCCESS = 41,           // "User/SendMail" (raw)
    GAME_EVENT_SEND_MAIL_REFUSED = 42,           // "User/SendMail" refused (payload)
    GAME_EVENT_PLAYER_INFO_SUCCESS = 70,         // "User/GetPlayerInfo" (payload)
    GAME_EVENT_PLAYER_INFO_REFUSED = 71,         // "User/GetPlayerInfo" refused (raw)
    GAME_EVENT_STRANGERS_SUCCESS = 72,           // "User/RefashFirend" (payload)
    GAME_EVENT_FRIENDS_SUCCESS = 73,             // "User/getfirned" (payload)
    GAME_EVENT_GET_MAIL_SUCCESS = 75,            // "User/GetMail" (payload)
    GAME_EVENT_DEL_MAIL_SUCCESS = 76,            // "User/DelMail" (raw)
    GAME_EVENT_MAIL_ITEM_SUCCESS = 77,           // "User/get_mail_item" (payload)
    GAME_EVENT_MAIL_ITEM_REFUSED = 78,           // "User/get_mail_item" refused (payload)
    GAME_EVENT_RECHARGE_SUCCESS = 84,            // "User/AddGold" (raw)
    GAME_EVENT_RECHARGE_REFUSED = 85,            // "User/AddGold" refused (raw)
    GAME_EVENT_MONTHLY_CARD_SUCCESS = 86,        // "user/buycard" (payload)
    GAME_EVENT_MONTHLY_CARD_REFUSED = 87,        // "user/buycard" refused (payload)
    GAME_EVENT_OFFICIAL_RANK_REFUSED = 93,       // "User/general_lvup" refused (raw)
    GAME_EVENT_OWN_EVENT_RANK_REFUSED = 100,     // "user/getuserranknum" refused (payload)
    GAME_EVENT_CURRENT_EVENT_SUCCESS = 101,      // "user/GetActivity" (raw)
    GAME_EVENT_OWN_EVENT_RANK_SUCCESS = 102,     // "user/getuserranknum" (payload)
    GAME_EVENT_EVENT_RANKING_SUCCESS = 103,      // "user/getrank" (payload)
    GAME_EVENT_RARITY_UP_SUCCESS = 104,          // "user/GeneralRarityUp" (raw)
    GAME_EVENT_RARITY_UP_REFUSED = 105,          // "user/GeneralRarityUp" refused (raw)
    GAME_EVENT_EQUIP_REFUSED = 107,              // "user/equip_general" or "user/equip_all" refused (raw)
    GAME_EVENT_EQUIP_ALL_SUCCESS = 108,          // "user/equip_all" (payload)
    GAME_EVENT_CHANGE_COUNSELOR_SUCCESS = 109,   // "user/ChangeStaff" (raw)
    GAME_EVENT_CHANGE_COUNSELOR_REFUSED = 110,   // "user/ChangeStaff" refused (raw)
    GAME_EVENT_EDIT_STRATEGY_SUCCESS = 111,      // "user/EditStaff" (raw)
    GAME_EVENT_EDIT_STRATEGY_REFUSED = 112,      // "user/EditStaff" refused (raw)

    // Interface and model events.
    GAME_EVENT_PLAYER_VALUES_CHANGED = 10005,
    GAME_EVENT_LEGION_GENERAL_PICKED = 10012,
    GAME_EVENT_EXCHANGE_BOOKED = 10021,
    GAME_EVENT_INTENSIFY_RECORD_ADDED = 10022,
    GAME_EVENT_STRANGER_LIST_CHANGED = 10023,
    GAME_EVENT_OTHER_PLAYER_ARRIVED = 10025,
    GAME_EVENT_MAIL_REMOVED = 10026,  // payload: the mail id
    GAME_EVENT_FREE_ENERGY_CLAIMED = 10064,
    GAME_EVENT_EVENT_GRID_HAS_CONTENT = 10072,
    GAME_EVENT_FRIEND_DELETED_ON_SCREEN = 10075,
    GAME_EVENT_FRIEND_ADDED = 10076,
    GAME_EVENT_STRATEGY_PICKED = 10077,   // payload: the strategy id
    GAME_EVENT_COUNSELOR_PICKED = 10078,  // payload: the counselor id
    GAME_EVENT_COUNSELOR_CHANGE_BOOKED = 10079,
    GAME_EVENT_STRATEGY_CHANGE_BOOKED = 10080,
    GAME_EVENT_SYSTEM_REWARD_COLLECTED = 10081,  // payload: the mail id
    GAME_EVENT_HANDBOOK_EXCHANGE_RESULT = 10082,
    GAME_EVENT_TRAINING_PAGE_CLOSED = 10084,  // payload: the id the page showed
    GAME_EVENT_HANDBOOK_AWAITS_EXCHANGE = 10085,
    GAME_EVENT_MAILBOX_CHANGED = 10087,
    GAME_EVENT_FRIEND_REMOVED = 10088,
    GAME_EVENT_MAIL_MARKED_READ = 10089,  // payload: the mail id
    GAME_EVENT_RECHARGE_BOOKED = 10091,
};

// A receiver of bus messages. Destroying a listener removes every one of its
// registrations, so the bus never calls a listener that is gone.
class GameListener {
public:
    virtual ~GameListener();

    // The payload is the listener's own copy.
    virtual void handleMessage(int id, std::string payload) = 0;
};

// The bus's registry. Only static state: listener pointers (not owned) per id,
// in registration order, duplicates allowed. An id's entry, once created,
// stays until the process reset (possibly empty), which empties the map.
class EventRegistry {
public:
    using ListenerList = std::vector<GameListener*>;
    using ListenerMap = std::map<int, ListenerList>;

    // Appends the listener; registering twice means being called twice.
    static void registerListener(int id, GameListener* listener);
    // Removes every occurrence of the listener under the id.
    static void removeListener(int id, GameListener* listener);
    // Removes every occurrence of the listener under every id.
    static void removeListenerEverywhere(GameListener* listener);
    // Calls every listener of the id in order, each with a fresh copy of the
    // payload. Listeners added during the walk are reached in the same walk;
    // a removal moves the later entries up by one. The payload is taken by
    // value so that no listener can change what the later ones receive.
    static void handleMessage(int id, std::string payload);

    // Number of registrations under the id (0 when it has no entry).
    static size_t listenerCount(int id);
    // Number of registrations under every id.
    static size_t listenerCount();

private:
    static ListenerMap& listeners();
};

// Posts a message on the bus.
void Notification(int id, const std::string& payload);
void Notification(int id);
