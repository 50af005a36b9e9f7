/*
 * Keeps the friend ids and the stranger ids in two separate singletons that live on bus messages.
 * A request leaves through CWeb and its answer arrives later in handleMessage, which changes the
 * list. Listening starts in the constructor, so an answer reaches a model only if Self() has
 * created it beforehand.
 */
#include "model/FriendsManage.h"

#include <algorithm>

#include "base/Singleton.h"
#include "model/COtherPlayer.h"
#include "model/CWeb.h"
#include "model/DB_User.h"
#include "base/StringHelpers.h"

namespace {

hollin::Singleton<FriendsManage> gFriends{"FriendsManage", hollin::ResetOrder::FriendsManage};
hollin::Singleton<CStrangerManage> gStrangers{"CStrangerManage", hollin::ResetOrder::CStrangerManage};
// The constructor and destructor both walk this table, which keeps registration and removal
// matched; an id added here also needs a case in handleMessage.
const int kFriendIds[] = {GAME_EVENT_FRIENDS_SUCCESS, GAME_EVENT_ADD_FRIEND_SUCCESS, GAME_EVENT_DEL_FRIEND_SUCCESS};

long serverNow() { return DB_User::GetData()->getTime(); }

}  // namespace

int replyLeadingId(const std::string& wholeReply) {
    // substr(2) throws on a text shorter than two characters. The cut has a fixed width and so
    // expects a one-character first field: "1#4021#x" becomes "4021#x" and gives 4021.
    if (wholeReply.size() < 2) return 0;
    return StringToInt(split(wholeReply.substr(2), "#").front());
}

// ---------------------------------------------------------------- FriendsManage

FriendsManage* FriendsManage::Self() { return gFriends.get(); }

void FriendsManage::reset() { gFriends.drop(); }

bool FriendsManage::hasInstance() { return gFriends.exists(); }

FriendsManage::FriendsManage() {
    for (int id : kFriendIds) EventRegistry::registerListener(id, this);
}

FriendsManage::~FriendsManage() {
    for (int id : kFriendIds) EventRegistry::removeListener(id, this);
}

void FriendsManage::replaceList(const std::string& text) {
    friends_ = parseIdList(text);
    setUpdateTimeToCurrent();
    // The call requires a list for records, but nothing here reads it; the request itself is what
    // counts.
    std::vector<CFriend*> records;
    COtherPlayer::Self()->requestPlayerInfo(friends_, records, false);
}

void FriendsManage::initWithData(const std::string& text) { replaceList(text); }

void FriendsManage::upDataFriends() { CWeb::Request()->updateFriend(); }

// The division drops the remainder: levels 30 and 31 both allow 35 friends, and from level 80 on
// the limit is 60.
int FriendsManage::getMaxFriendsCount() const { return std::min(kMaxFriends, DB_User::GetData()->getLevel() / 2 + 20); }

bool FriendsManage::haveFriendOrNot(int id) const {
    return std::find(friends_.begin(), friends_.end(), id) != friends_.end();
}

void FriendsManage::addFriend(int id) {
    // A repeated answer for the same friend neither doubles the entry nor asks for the record
    // again.
    if (haveFriendOrNot(id)) return;
    friends_.push_back(id);
    COtherPlayer::Self()->requestPlayerInfo(id, false);
}

void FriendsManage::delFriend(int id) {
    auto it = std::find(friends_.begin(), friends_.end(), id);
    // Erasing end() is undefined, so an id that is not listed has to be caught here.
    if (it != friends_.end()) friends_.erase(it);
}

void FriendsManage::setUpdateTimeToCurrent() { lastUpdate_ = serverNow(); }

// Additions and removals change the list before the follow-up event goes out, so a listener that
// calls getFriends sees the new state. A full list is replaced without a follow-up event.
void FriendsManage::handleMessage(int id, std::string payload) {
    switch (id) {
        case GAME_EVENT_FRIENDS_SUCCESS: replaceList(payload); break;
        case GAME_EVENT_ADD_FRIEND_SUCCESS:
            addFriend(replyLeadingId(payload));
            Notification(GAME_EVENT_FRIEND_ADDED, "");
            break;
        case GAME_EVENT_DEL_FRIEND_SUCCESS:
            delFriend(replyLeadingId(payload));
            Notification(GAME_EVENT_FRIEND_REMOVED, "");
            break;
        default: break;
    }
}

// ---------------------------------------------------------------- CStrangerManage

CStrangerManage* CStrangerManage::Self() { return gStrangers.get(); }

void CStrangerManage::reset() { gStrangers.drop(); }

bool CStrangerManage::hasInstance() { return gStrangers.exists(); }

CStrangerManage::CStrangerManage() { EventRegistry::registerListener(GAME_EVENT_STRANGERS_SUCCESS, this); }

CStrangerManage::~CStrangerManage() { EventRegistry::removeListener(GAME_EVENT_STRANGERS_SUCCESS, this); }

void CStrangerManage::refresh() {
    // The old list goes at once, so getStrangers is empty until the answer arrives.
    strangers_.clear();
    CWeb::Request()->RefashFirend();
}

// Neither refresh nor a new stranger list clears these ids, so findFriendApply remembers a request
// until the model is deleted.
void CStrangerManage::addFriendRecord(int id) { requested_.push_back(id); }

bool CStrangerManage::findFriendApply(int id) const {
    return std::find(requested_.begin(), requested_.end(), id) != requested_.end();
}

void CStrangerManage::handleMessage(int id, std::string payload) {
    if (id != GAME_EVENT_STRANGERS_SUCCESS) return;
    strangers_ = parseIdList(payload);
    Notification(GAME_EVENT_STRANGER_LIST_CHANGED, "");
}
