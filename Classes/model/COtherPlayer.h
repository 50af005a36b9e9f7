// What the client knows of other players: their public records (`CFriend`)
// and the process-wide cache of them (`COtherPlayer`), which the mailbox, the
// friend, stranger and invitation screens, the profile popup and the battle's
// friend-assist picker share.
//
// A record is nine fields joined by '%': id, name, three power values, level,
// official post, leading general, last sign-in time. Records come from the
// server ("User/GetPlayerInfo", several joined by '^'); a record with fewer
// than nine fields is logged and skipped, and a field that is not a number
// reads as 0.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "base/Singleton.h"
#include "engine/base/Ref.h"
#include "base/GameListener.h"

class CFriend {
public:
    static constexpr size_t kRecordFields = 9;

    CFriend() = default;
    // Reads a record (see setInfo).
    explicit CFriend(const std::string& record) { setInfo(record); }

    // Reads a record and clears the saved mail text; false (and nothing
    // changed) for a record with fewer than nine fields.
    bool setInfo(const std::string& record);

    int getID() const { return id_; }
    int getLevel() const { return level_; }
    const std::string& getName() const { return name_; }
    // The record's first two power values plus a quarter of its third (its
    // fields 3 to 5), the quarter truncated, held within the int range.
    int getPower() const;
    int getGeneralID() const { return generalId_; }
    int getPos() const { return post_; }
    uint32_t getLastSignIn() const { return lastSignIn_; }
    // How long ago the player last signed in, in the shown language:
    // "%d小时前" up to a day (inclusive), "%d天前" up to 99 days, "99天" beyond.
    std::string getSignInTime() const;

    // The text of an unsent mail to this player ("" when none).
    void setMailContent(const std::string& text);
    void removeMailContent();
    std::string getMailContent() const { return hasMailText_ ? mailText_ : std::string(); }

private:
    int id_ = 0;
    int level_ = 0;
    std::string name_;
    int power1_ = 0;
    int power2_ = 0;
    int power3_ = 0;
    int generalId_ = 0;
    int post_ = 0;
    uint32_t lastSignIn_ = 0;
    bool hasMailText_ = false;
    std::string mailText_;
};

class COtherPlayer : public engine::Ref, public GameListener {
public:
    // The cache; the first call creates it and registers for bus ids 70
    // (records arrived) and 71 (record request refused). The game reset
    // leaves it alone.
    static COtherPlayer* Self();
    // Deletes the cache (tests, process end).
    static void destroyInstance();

    // The cached record, or null.
    CFriend* getOtherPlayerByID(int id) const;

    // Without force: the cached record when there is one; else, unless a
    // request is in flight, sends "User/GetPlayerInfo" {"id"} and returns
    // null. With force: always sends, and returns null. Answers arrive on the
    // bus (70, 71).
    CFriend* requestPlayerInfo(int id, bool force);
    // Without force: true with the records appended to `out` in the order of
    // `ids` when all are cached; else, unless a request is in flight, asks for
    // the missing ones (joined by ',') and returns false. With force: unless a
    // request is in flight asks for all of them; returns false.
    bool requestPlayerInfo(const std::vector<int>& ids, std::vector<CFriend*>& out, bool force);
    // Asks for the ids not cached through its own completion (busy indicator,
    // failures resent); `done` runs once they are in, or at once when none is
    // missing. Records already cached stay as they are. Independent of the
    // request flag.
    void requestPlayerInfo(const std::vector<int>& ids, const std::function<void()>& done);

    bool isRequesting() const { return requesting_; }
    const std::vector<int>& getMissingIds() const { return missing_; }
    size_t getRecordCount() const { return records_.size(); }

    void handleMessage(int id, std::string payload) override;

private:
    friend class hollin::Singleton<COtherPlayer>;
    COtherPlayer();
    ~COtherPlayer() override;
    void sendRequest(const std::vector<int>& ids);
    // Stores the records of an answer; cached ones are updated in place when
    // `update` is set and left alone otherwise.
    void storeRecords(const std::string& payload, bool update);

    std::map<int, CFriend*> records_;
    bool requesting_ = false;
    std::vector<int> missing_;
};

// The ids of a ','-separated list; empty fields are skipped and a field that
// is not a number reads as 0.
std::vector<int> parseIdList(const std::string& text);
