// The friend and stranger models. Both listen on the bus for the answers that
// change their lists and unregister before they are deleted.
#pragma once

#include <string>
#include <vector>

#include "base/Singleton.h"
#include "shell/GameListener.h"

class FriendsManage : public GameListener {
public:
    // The model; the first call creates it and registers for bus ids 73, 39
    // and 33.
    static FriendsManage* Self();
    // Removes the bus registrations and deletes the model.
    static void reset();

    // Stores the friend ids (integers joined by ','; empty fields skipped),
    // marks the list as updated now and asks for the friends' records.
    void initWithData(const std::string& text);

    const std::vector<int>& getFriends() const { return friends_; }
    long getLastUpdateTime() const { return lastUpdate_; }

    void handleMessage(int id, std::string payload) override;

private:
    friend class hollin::Singleton<FriendsManage>;
    FriendsManage() = default;
    ~FriendsManage() override;
    std::vector<int> friends_;
    long lastUpdate_ = 0;
};

class CStrangerManage : public GameListener {
public:
    // The model; the first call creates it and registers for bus id 72.
    static CStrangerManage* Self();
    // Removes the bus registration and deletes the model.
    static void reset();

    void handleMessage(int id, std::string payload) override;

private:
    friend class hollin::Singleton<CStrangerManage>;
    CStrangerManage() = default;
    ~CStrangerManage() override;
};
