// The friend screens: the friend list, the players the server suggests
// ("strangers"), the search by id or by name, and the search result. A row
// opens the player's profile popup with the actions of its list: write mail
// and delete friend for a friend, add friend (a friend request) otherwise.
//
// A deletion's toast, and the mark of a sent friend request, follow the
// server's acceptance. The refresh of the strangers and both searches have a
// cool-down of 16 s, kept in the stranger model so that reopening a window
// does not shorten it.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "base/GameListener.h"
#include "widgets/CommonUtils.h"

class CFriend;

// A window with a table of player rows (827 x 147, the table 830 x 445,
// filled top-down) over the records it shows.
class PlayerListWindow : public engine::Layer,
                         public engine::TableViewDataSource,
                         public engine::TableViewDelegate,
                         public GameListener {
public:
    static constexpr float kCoolDown = 16.f;

    bool ccTouchBegan(engine::Touch*, engine::Event*) override { return true; }
    void onEnter() override;
    void onExit() override;
    void handleMessage(int id, std::string payload) override;

    engine::Size cellSizeForTable(engine::TableView* table) override;
    engine::TableViewCell* tableCellAtIndex(engine::TableView* table, ssize_t idx) override;
    ssize_t numberOfCellsInTableView(engine::TableView* table) override;
    void tableCellTouched(engine::TableView* table, engine::TableViewCell* cell) override;
    void tableCellHighlight(engine::TableView* table, engine::TableViewCell* cell) override;
    void tableCellUnhighlight(engine::TableView* table, engine::TableViewCell* cell) override;

    engine::TableView* getTable() const { return table_; }
    const std::vector<CFriend*>& getShownRecords() const { return records_; }
    int getSelectedId() const { return selected_; }
    // Sends a friend request; once the server took it the request is marked
    // and a toast names the player.
    void addFriend();

protected:
    // `controlOffset` is subtracted from the priority for the controls.
    bool initWindow(int priority, int controlOffset);
    void buildTable(const engine::Vec2& position);
    // Shows these rows.
    void showRecords(const std::vector<CFriend*>& records);
    // The profile popup of the selected player with the list's actions.
    virtual void openProfile(int playerId);
    // Bus ids the window listens to while it runs.
    virtual std::vector<int> busIds() const { return {}; }

    int priority_ = 0;
    int controlPriority_ = 0;
    engine::TableView* table_ = nullptr;
    std::vector<CFriend*> records_;
    int selected_ = 0;
};

class CLayerFriends : public PlayerListWindow {
public:
    // More than this many seconds after the last friend list it is asked again.
    static constexpr long kListAge = 60;

    static engine::Layer* create(engine::Ref* argument, int priority);
    const char* getDescriptionClass() const override { return "CLayerFriends"; }
    void handleMessage(int id, std::string payload) override;

    // The cached records of the friends, in list order.
    void updateList();
    void writeMail();
    void deleteFriend();
    void confirmDelete(int id);
    // The add button: a toast at the friend limit, then the stranger window.
    void addFriendsButton();

protected:
    void openProfile(int playerId) override;
    std::vector<int> busIds() const override;

private:
    bool init(int priority);
    std::set<int> deletions_;  // deletions sent, by player id
};

class CLayerStranger : public PlayerListWindow {
public:
    static engine::Layer* create(engine::Ref* argument, int priority);
    const char* getDescriptionClass() const override { return "CLayerStranger"; }
    void onEnter() override;
    void onExit() override;
    void handleMessage(int id, std::string payload) override;

    void refreshButton();
    void searchButton();
    // The records of the strangers once all are cached; else again in a second.
    void updateList();
    void tick(float dt);
    bool isRefreshAllowed() const { return refreshAllowed_; }

protected:
    std::vector<int> busIds() const override;

private:
    bool init(int priority);
    void startCoolDown();
    CommonUtils::ButtonNode* refresh_ = nullptr;
    engine::Node* refreshCover_ = nullptr;
    bool refreshAllowed_ = false;
    bool waitingForRecords_ = false;
};

class CLayerInvite : public engine::Layer, public engine::EditBoxDelegate, public GameListener {
public:
    enum Mode { ById = 0, ByName = 1 };

    static engine::Layer* create(engine::Ref* argument, int priority);
    const char* getDescriptionClass() const override { return "CLayerInvite"; }
    bool ccTouchBegan(engine::Touch*, engine::Event*) override { return true; }
    void onEnter() override;
    void onExit() override;
    void handleMessage(int id, std::string payload) override;
    void editBoxEditingDidEnd(engine::EditBox* box) override;

    void setMode(Mode mode);
    void searchButton();
    void tick(float dt);

    Mode getMode() const { return mode_; }
    bool isSearchAllowed() const { return searchAllowed_; }
    engine::EditBox* getEditBox() const { return editBox_; }

private:
    bool init(int priority);
    void allowSearch(bool on);
    int controlPriority_ = 0;
    engine::EditBox* editBox_ = nullptr;
    std::string typed_;
    Mode mode_ = ById;
    CommonUtils::ButtonNode* search_ = nullptr;
    engine::Node* searchCover_ = nullptr;
    engine::Node* tabArrows_[2] = {nullptr, nullptr};
    bool searchAllowed_ = true;
    int searchedId_ = 0;  // the id of a search by id waiting for its record, 0 for none
    bool nameSearchPending_ = false;
};

class CLayerInviteSearchResult : public PlayerListWindow {
public:
    // The argument: the mode number, '%', then the ids joined by ','.
    static engine::Layer* create(engine::Ref* argument, int priority);
    const char* getDescriptionClass() const override { return "CLayerInviteSearchResult"; }
    void onEnter() override;
    void onExit() override;

    // The records of the ids once all are cached; else again in half a second.
    void updateList();
    int getMode() const { return mode_; }
    const std::vector<int>& getIds() const { return ids_; }

private:
    bool init(const std::string& argument, int priority);
    int mode_ = 0;
    std::vector<int> ids_;
    bool waitingForRecords_ = false;
};
