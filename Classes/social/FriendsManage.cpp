/*
 * Holds the friend and stranger models as two singletons tied to the event bus. Their creation
 * hooks register them as listeners, and their destructors remove the same ids, so dropping a model
 * through reset also ends its registrations. Friend ids arrive as text through initWithData;
 * incoming bus messages are only recorded.
 */
#include "social/FriendsManage.h"

#include "base/Singleton.h"
#include "model/DB_User.h"
#include "shell/ServiceCalls.h"
#include "shell/StringHelpers.h"

namespace {
// Registration and removal both walk this list, so an id added here is covered at both ends.
const int kFriendIds[] = {GAME_EVENT_FRIENDS_SUCCESS, GAME_EVENT_ADD_FRIEND_SUCCESS, GAME_EVENT_DEL_FRIEND_SUCCESS};
hollin::Singleton<FriendsManage> gFriends{"FriendsManage", hollin::ResetOrder::FriendsManage,
                                         {[](FriendsManage& friends) {
                                             for (int id : kFriendIds) EventRegistry::registerListener(id, &friends);
                                         }}};
hollin::Singleton<CStrangerManage> gStrangers{
    "CStrangerManage", hollin::ResetOrder::CStrangerManage,
    {[](CStrangerManage& strangers) { EventRegistry::registerListener(GAME_EVENT_STRANGERS_SUCCESS, &strangers); }}};
}  // namespace

FriendsManage* FriendsManage::Self() { return gFriends.get(); }

FriendsManage::~FriendsManage() {
    for (int id : kFriendIds) EventRegistry::removeListener(id, this);
}

void FriendsManage::reset() {
    ServiceCalls::record("FriendsManage::reset");
    gFriends.drop();
}

// Replaces the whole list: "12,,7" leaves 12 and 7, and an empty text leaves no friends but still
// updates the time and records the request.
void FriendsManage::initWithData(const std::string& text) {
    ServiceCalls::record("FriendsManage::initWithData " + text);
    friends_.clear();
    for (const auto& field : split(text, ","))
        if (!field.empty()) friends_.push_back(StringToInt(field));
    lastUpdate_ = DB_User::GetData()->getTime();
    ServiceCalls::record("COtherPlayer::requestPlayerInfo " + vectorToString(friends_));
}

void FriendsManage::handleMessage(int id, std::string payload) {
    ServiceCalls::record("FriendsManage::handleMessage " + std::to_string(id) + " " + payload);
}

CStrangerManage* CStrangerManage::Self() { return gStrangers.get(); }

CStrangerManage::~CStrangerManage() { EventRegistry::removeListener(GAME_EVENT_STRANGERS_SUCCESS, this); }

void CStrangerManage::reset() {
    ServiceCalls::record("CStrangerManage::reset");
    gStrangers.drop();
}

void CStrangerManage::handleMessage(int id, std::string payload) {
    ServiceCalls::record("CStrangerManage::handleMessage " + std::to_string(id) + " " + payload);
}
