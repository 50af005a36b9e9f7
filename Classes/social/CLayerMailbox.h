// The mailbox window: the player's mails in one table, unread mails first and
// then read ones, each group newest first. A mail shows once its sender's
// public record is cached (system mails need none); rows appear as records
// arrive. Touching a row opens its reader and marks the mail read (a system
// mail with items is marked by its claim instead).
#pragma once

#include <string>
#include <vector>

#include "engine/engine.h"
#include "base/GameListener.h"

class CMail;

// The mails to show, in display order: those of system senders or of cached
// senders (a missing record is asked for), unread newest first, then read
// newest first.
std::vector<CMail*> mailboxRows();

class CLayerMailbox : public engine::Layer,
                      public engine::TableViewDataSource,
                      public engine::TableViewDelegate,
                      public GameListener {
public:
    static engine::Layer* create(engine::Ref* argument, int priority);
    const char* getDescriptionClass() const override { return "CLayerMailbox"; }
    bool ccTouchBegan(engine::Touch*, engine::Event*) override { return true; }
    void onEnter() override;
    void onExit() override;
    void handleMessage(int id, std::string payload) override;

    // Rebuilds the shown mails and reloads the table.
    void updataList();
    void pageBack();

    engine::Size cellSizeForTable(engine::TableView* table) override;
    engine::TableViewCell* tableCellAtIndex(engine::TableView* table, ssize_t idx) override;
    ssize_t numberOfCellsInTableView(engine::TableView* table) override;
    void tableCellTouched(engine::TableView* table, engine::TableViewCell* cell) override;
    void tableCellHighlight(engine::TableView* table, engine::TableViewCell* cell) override;
    void tableCellUnhighlight(engine::TableView* table, engine::TableViewCell* cell) override;

    const std::vector<CMail*>& getShownMails() const { return shown_; }
    engine::TableView* getTable() const { return table_; }

private:
    bool init(int priority);
    int priority_ = 0;
    engine::TableView* table_ = nullptr;
    std::vector<CMail*> shown_;
};

// The three kinds of row, 827 x 147: a player mail, a system mail, a friend
// invitation; a read mail carries the read stamp.
class CLayerMailCell : public engine::Layer {
public:
    static CLayerMailCell* create(CMail* mail, bool unread);
    const char* getDescriptionClass() const override { return "CLayerMailCell"; }
    bool init(CMail* mail, bool unread);
};

class CLayerSystemMailCell : public engine::Layer {
public:
    static CLayerSystemMailCell* create(CMail* mail, bool unread);
    const char* getDescriptionClass() const override { return "CLayerSystemMailCell"; }
    bool init(CMail* mail, bool unread);
};

class CLayerFriendMailCell : public engine::Layer {
public:
    static CLayerFriendMailCell* create(CMail* mail, bool unread);
    const char* getDescriptionClass() const override { return "CLayerFriendMailCell"; }
    bool init(CMail* mail, bool unread);
};
