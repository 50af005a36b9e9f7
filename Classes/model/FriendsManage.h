// The player's friends and the suggested players ("strangers").
//
// `FriendsManage` keeps the friend ids in server order: filled from the login
// record and the friend-list answer (bus 73), and changed by the answers to
// accepting an invitation (bus 39, then bus 10076) and to deleting a friend
// (bus 33, then bus 10088). `CStrangerManage` keeps the stranger ids (bus 72,
// then bus 10023), the players a friend request was sent to, and the time
// stamps the friend screens use as cool-downs. Both are deleted by the game
// reset and created again on next use; they leave the bus when deleted.
#pragma once

#include <string>
#include <vector>

#include "base/Singleton.h"
#include "base/GameListener.h"

class FriendsManage : public GameListener {
public:
    static constexpr int kMaxFriends = 60;

    // The model; the first call creates it and registers for bus ids 73, 39
    // and 33.
    static FriendsManage* Self();
    // Removes the bus registrations and deletes the model (game reset).
    static void reset();
    static bool hasInstance();

    // The login record's friend ids (joined by ','): the list, the update
    // time stamped now, and the friends' records asked for.
    void initWithData(const std::string& text);
    // Asks the server for the friend list ("User/getfirned").
    void upDataFriends();

    const std::vector<int>& getFriends() const { return friends_; }
    int getFriendsCount() const { return static_cast<int>(friends_.size()); }
    // min(60, level / 2 + 20) for the player's level.
    int getMaxFriendsCount() const;
    bool haveFriendOrNot(int id) const;
    // Appends the id unless it is listed, then asks for its record.
    void addFriend(int id);
    // Removes the first occurrence of the id.
    void delFriend(int id);

    long getLastUpdateTime() const { return lastUpdate_; }
    void setUpdateTimeToCurrent();

    void handleMessage(int id, std::string payload) override;

private:
    friend class hollin::Singleton<FriendsManage>;
    FriendsManage();
    ~FriendsManage() override;
    // The list becomes the ids of the text, stamped now; records asked for.
    void replaceList(const std::string& text);

    std::vector<int> friends_;
    long lastUpdate_ = 0;
};

class CStrangerManage : public GameListener {
public:
    // The model; the first call creates it and registers for bus id 72.
    static CStrangerManage* Self();
    // Removes the bus registration and deletes the model (game reset).
    static void reset();
    static bool hasInstance();

    // Empties the stranger list and asks for a new one ("User/RefashFirend").
    void refresh();
    const std::vector<int>& getStrangers() const { return strangers_; }

    // Notes a friend request sent to the id (duplicates are noted again).
    void addFriendRecord(int id);
    bool findFriendApply(int id) const;

    long getStrangeListUpdateTime() const { return listTime_; }
    void setStrangeListUpdateTime(long t) { listTime_ = t; }
    long getSearchTime() const { return searchTime_; }
    void setSearchTime(long t) { searchTime_ = t; }
    long getSearchByNameTime() const { return searchByNameTime_; }
    void setSearchByNameTime(long t) { searchByNameTime_ = t; }

    void handleMessage(int id, std::string payload) override;

private:
    friend class hollin::Singleton<CStrangerManage>;
    CStrangerManage();
    ~CStrangerManage() override;

    std::vector<int> strangers_;
    long listTime_ = 0;
    long searchTime_ = 0;
    long searchByNameTime_ = 0;
    std::vector<int> requested_;
};

// The first '#' field of a reply's payload as an id: the friend that an
// accepted invitation added or a deletion removed ("1#<id>#..." -> id).
int replyLeadingId(const std::string& wholeReply);
