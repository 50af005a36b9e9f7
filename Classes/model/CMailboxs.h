// The client's copy of the player's mailbox: mails from other players, system
// mails (sender 0), some with attached items, and friend invitations (type 1).
//
// The box polls the server ("User/GetMail" {"time"}) through its own sender
// (PollSender) from a repeating 2 s clock observer, at most every 10 s; the
// mailbox screen asks for a poll at once. It keeps which mails the player has
// opened in the setting "OldMailList" (one key for the device: indexes joined
// by '#'), claims the items of a system mail ("User/get_mail_item"), and asks
// the record cache for the senders' public records.
//
// A poll answer is mails joined by '%', each seven fields joined by '#':
// index, name, text, sender, type, send time, attachments (items joined by
// '$', each "id,count"). Names and texts cannot hold '%' or '#', so a record
// of any other field count is broken (a text that slipped a separator in
// would shift the fields) and is logged and skipped; so is a record of a type
// other than 0 to 3.
//
// Events: bus 10087 after a processed answer and after a claim, 10089 when a
// mail became read, 10026 when one was removed, 10081 when its items were
// claimed; the notification "MailboxRemindNotice" after a processed answer
// and when a mail became read.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "base/Singleton.h"
#include "data/RewardRecords.h"
#include "engine/base/Ref.h"
#include "model/PollSender.h"
#include "base/GameListener.h"

class CMail {
public:
    static constexpr size_t kRecordFields = 7;

    CMail() = default;
    virtual ~CMail() = default;

    // Reads a record of seven fields; false (and nothing read) otherwise.
    virtual bool setCMail(std::string record);

    int getIndex() const { return index_; }
    const std::string& getName() const { return name_; }
    const std::string& getText() const { return text_; }
    int getSender() const { return sender_; }
    int getType() const { return type_; }
    int getTimeLable() const { return time_; }
    const std::string& getAttachmentText() const { return attachments_; }
    bool isNew() const { return new_; }
    void setNew(bool on) { new_ = on; }

    // False and `out` untouched when the mail has no items; else `out`
    // becomes a copy of the items and the result is true.
    bool getRewardItemList(std::vector<_ItemInfo>& out) const;
    // Empties the attachments text and the items.
    void clearRewardItemList();

private:
    int index_ = 0;
    std::string name_;
    std::string text_;
    int sender_ = 0;
    int type_ = 0;
    int time_ = 0;
    std::string attachments_;
    std::vector<_ItemInfo> items_;
    bool new_ = false;
};

// A mail of type 2.
class CMailRaid : public CMail {
public:
    int getRaidID() const;
};

// The mail of a record by its type (0, 1 and 3 a CMail, 2 a CMailRaid); null
// for a broken record or another type. The caller owns it.
CMail* createMail(const std::string& record);

// Newest first: true when the first mail was sent later.
bool sortMailbyTime(CMail* a, CMail* b);

// A claim answer: "index#...|kind#item#count#time|...". The items are the
// parts of kind 5 (item id, count and time obtained set); other kinds are
// skipped, missing numbers read as 0.
struct MailClaim {
    int index = 0;
    std::vector<_ItemInfo> items;
};
MailClaim parseMailClaim(const std::string& payload);

class CMailboxs : public engine::Ref, public GameListener {
public:
    static constexpr int kPollGap = 10;  // seconds between polls of the timer

    // The box; the first call creates it: registers for bus ids 75 and 77 and
    // arms the repeating 2 s clock observer (none while the clock is stopped).
    static CMailboxs* Self();
    // Removes the clock observer, deletes every mail and the box (game reset).
    static void reset();
    static bool hasInstance();

    // Polls at once.
    void requestMails();
    // Polls when at least 10 s have passed since the last poll was sent.
    void refreshMailList();

    // Appends every mail, in ascending index order.
    void getMailsForAll(std::vector<CMail*>& out) const;
    bool haveNewMailInMailBox() const;
    CMail* getElementByID(const int& index) const;
    // Marks an unread mail read and stores the read list; nothing for an
    // absent or read mail.
    void setReadMailMark(int index);
    // Deletes the mail locally (no request) and posts bus 10026.
    void removeMail(int index);
    // Claims the attached items ("User/get_mail_item" {"id"}).
    void requestSystemReward(int index);

    const std::map<int, CMail*>& getMails() const { return mails_; }
    size_t getMailsCount() const { return mails_.size(); }
    int getUpdateListTime() const { return listTime_; }
    int getRequestTime() const { return requestTime_; }
    unsigned int getTimerId() const { return timerId_; }
    bool isReadListLoaded() const { return readListLoaded_; }
    // A poll was answered (an empty box too): the box holds the server's mails.
    bool isPollAnswered() const { return answered_; }
    const std::string& getReadListText() const { return readListText_; }
    const PollSender& getSender() const { return sender_; }

    void handleMessage(int id, std::string payload) override;

private:
    friend class hollin::Singleton<CMailboxs>;
    CMailboxs();
    ~CMailboxs() override;
    void removeTimer();
    // A poll answer (bus 75).
    void upDataMailBox(const std::string& payload);
    // A claim answer (bus 77).
    void getSystemReward(const std::string& payload);
    // The read list becomes the read mails of the box, ascending.
    void updateMailListRecord();
    void storeReadList();

    std::map<int, CMail*> mails_;
    int listTime_ = 0;
    int requestTime_ = 0;
    unsigned int timerId_ = 0;
    PollSender sender_;
    bool readListLoaded_ = false;
    bool answered_ = false;
    std::vector<int> readIndexes_;
    std::string readListText_;
};
