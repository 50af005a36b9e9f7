#include "social/FriendsManage.h"

#include "model/DB_User.h"
#include "shell/ServiceCalls.h"
#include "shell/StringHelpers.h"

namespace {
FriendsManage* gFriends = nullptr;
CStrangerManage* gStrangers = nullptr;
const int kFriendIds[] = {GAME_EVENT_FRIENDS_SUCCESS, GAME_EVENT_ADD_FRIEND_SUCCESS, GAME_EVENT_DEL_FRIEND_SUCCESS};
}  // namespace

FriendsManage* FriendsManage::Self() {
    if (!gFriends) {
        gFriends = new FriendsManage();
        for (int id : kFriendIds) EventRegistry::registerListener(id, gFriends);
    }
    return gFriends;
}

FriendsManage::~FriendsManage() {
    for (int id : kFriendIds) EventRegistry::removeListener(id, this);
}

void FriendsManage::reset() {
    ServiceCalls::record("FriendsManage::reset");
    delete gFriends;
    gFriends = nullptr;
}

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

CStrangerManage* CStrangerManage::Self() {
    if (!gStrangers) {
        gStrangers = new CStrangerManage();
        EventRegistry::registerListener(GAME_EVENT_STRANGERS_SUCCESS, gStrangers);
    }
    return gStrangers;
}

CStrangerManage::~CStrangerManage() { EventRegistry::removeListener(GAME_EVENT_STRANGERS_SUCCESS, this); }

void CStrangerManage::reset() {
    ServiceCalls::record("CStrangerManage::reset");
    delete gStrangers;
    gStrangers = nullptr;
}

void CStrangerManage::handleMessage(int id, std::string payload) {
    ServiceCalls::record("CStrangerManage::handleMessage " + std::to_string(id) + " " + payload);
}
