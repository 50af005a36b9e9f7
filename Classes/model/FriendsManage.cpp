#include "model/FriendsManage.h"

#include <algorithm>

#include "model/COtherPlayer.h"
#include "model/CWeb.h"
#include "model/DB_User.h"
#include "shell/StringHelpers.h"

namespace {

FriendsManage* s_friends = nullptr;
CStrangerManage* s_strangers = nullptr;
const int kFriendIds[] = {GAME_EVENT_FRIENDS_SUCCESS, GAME_EVENT_ADD_FRIEND_SUCCESS, GAME_EVENT_DEL_FRIEND_SUCCESS};

long serverNow() { return DB_User::GetData()->getTime(); }

}  // namespace

int replyLeadingId(const std::string& wholeReply) {
    if (wholeReply.size() < 2) return 0;
    return StringToInt(split(wholeReply.substr(2), "#").front());
}

// ---------------------------------------------------------------- FriendsManage

FriendsManage* FriendsManage::Self() {
    if (!s_friends) s_friends = new FriendsManage();
    return s_friends;
}

void FriendsManage::reset() {
    delete s_friends;
    s_friends = nullptr;
}

bool FriendsManage::hasInstance() { return s_friends != nullptr; }

FriendsManage::FriendsManage() {
    for (int id : kFriendIds) EventRegistry::registerListener(id, this);
}

FriendsManage::~FriendsManage() {
    for (int id : kFriendIds) EventRegistry::removeListener(id, this);
}

void FriendsManage::replaceList(const std::string& text) {
    friends_ = parseIdList(text);
    setUpdateTimeToCurrent();
    std::vector<CFriend*> records;
    COtherPlayer::Self()->requestPlayerInfo(friends_, records, false);
}

void FriendsManage::initWithData(const std::string& text) { replaceList(text); }

void FriendsManage::upDataFriends() { CWeb::Request()->updateFriend(); }

int FriendsManage::getMaxFriendsCount() const {
    return std::min(kMaxFriends, DB_User::GetData()->getLevel() / 2 + 20);
}

bool FriendsManage::haveFriendOrNot(int id) const {
    return std::find(friends_.begin(), friends_.end(), id) != friends_.end();
}

void FriendsManage::addFriend(int id) {
    if (haveFriendOrNot(id)) return;
    friends_.push_back(id);
    COtherPlayer::Self()->requestPlayerInfo(id, false);
}

void FriendsManage::delFriend(int id) {
    auto it = std::find(friends_.begin(), friends_.end(), id);
    if (it != friends_.end()) friends_.erase(it);
}

void FriendsManage::setUpdateTimeToCurrent() { lastUpdate_ = serverNow(); }

void FriendsManage::handleMessage(int id, std::string payload) {
    switch (id) {
        case GAME_EVENT_FRIENDS_SUCCESS:
            replaceList(payload);
            break;
        case GAME_EVENT_ADD_FRIEND_SUCCESS:
            addFriend(replyLeadingId(payload));
            Notification(GAME_EVENT_FRIEND_ADDED, "");
            break;
        case GAME_EVENT_DEL_FRIEND_SUCCESS:
            delFriend(replyLeadingId(payload));
            Notification(GAME_EVENT_FRIEND_REMOVED, "");
            break;
        default:
            break;
    }
}

// ---------------------------------------------------------------- CStrangerManage

CStrangerManage* CStrangerManage::Self() {
    if (!s_strangers) s_strangers = new CStrangerManage();
    return s_strangers;
}

void CStrangerManage::reset() {
    delete s_strangers;
    s_strangers = nullptr;
}

bool CStrangerManage::hasInstance() { return s_strangers != nullptr; }

CStrangerManage::CStrangerManage() { EventRegistry::registerListener(GAME_EVENT_STRANGERS_SUCCESS, this); }

CStrangerManage::~CStrangerManage() { EventRegistry::removeListener(GAME_EVENT_STRANGERS_SUCCESS, this); }

void CStrangerManage::refresh() {
    strangers_.clear();
    CWeb::Request()->RefashFirend();
}

void CStrangerManage::addFriendRecord(int id) { requested_.push_back(id); }

bool CStrangerManage::findFriendApply(int id) const {
    return std::find(requested_.begin(), requested_.end(), id) != requested_.end();
}

void CStrangerManage::handleMessage(int id, std::string payload) {
    if (id != GAME_EVENT_STRANGERS_SUCCESS) return;
    strangers_ = parseIdList(payload);
    Notification(GAME_EVENT_STRANGER_LIST_CHANGED, "");
}
