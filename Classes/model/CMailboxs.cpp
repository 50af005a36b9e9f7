/*
 * Keeps a map of owned mails in step with the server's answers. A timer tick or a screen leads to
 * a poll, whose answer returns over the event bus to `handleMessage`, is parsed into mails and
 * merged by index. Claim answers take the same bus route and end in the backpack. Read state lives
 * in three places that have to agree: each mail's new flag, `readIndexes_` and `readListText_`,
 * the last being what is written to the settings. The stored read list is applied once, after the
 * first answer that carries mails.
 */
#include "model/CMailboxs.h"

#include <algorithm>

#include "base/Numbers.h"
#include "base/Singleton.h"
#include "engine/base/Log.h"
#include "engine/support/NotificationCenter.h"
#include "engine/support/Settings.h"
#include "model/Backpack.h"
#include "model/COtherPlayer.h"
#include "model/CWeb.h"
#include "model/DB_User.h"
#include "base/StringHelpers.h"
#include "base/TimeManager.h"

namespace {

hollin::Singleton<CMailboxs> gBox{"CMailboxs", hollin::ResetOrder::CMailboxs};
const int kBusIds[] = {GAME_EVENT_GET_MAIL_SUCCESS, GAME_EVENT_MAIL_ITEM_SUCCESS};
const char* const kReadListKey = "OldMailList";
const char* const kRemindNotice = "MailboxRemindNotice";
const char* const kClaimSource = "邮箱";
constexpr int kItemPartKind = 5;

int serverNow() { return static_cast<int>(DB_User::GetData()->getTime()); }

// Missing pieces read as 0 instead of indexing past the end: the attachment "501" without a comma
// becomes item 501 with count 0.
int numberAt(const std::vector<std::string>& fields, size_t i) {
    return i < fields.size() ? StringToInt(fields[i]) : 0;
}

void remind() { engine::NotificationCenter::getInstance()->postNotification(kRemindNotice); }

}  // namespace

// ---------------------------------------------------------------- CMail

bool CMail::setCMail(std::string record) {
    std::vector<std::string> f = split(record, "#");
    // The count is checked before the first assignment, so a rejected record leaves the mail as it
    // was.
    if (f.size() != kRecordFields) return false;
    index_ = StringToInt(f[0]);
    name_ = f[1];
    text_ = f[2];
    sender_ = StringToInt(f[3]);
    type_ = StringToInt(f[4]);
    time_ = StringToInt(f[5]);
    attachments_ = f[6];
    items_.clear();
    // "101,5$102,3" gives two items, 101 with count 5 and 102 with count 3. A trailing '$' adds
    // nothing, since empty pieces are skipped.
    if (!attachments_.empty()) {
        for (const std::string& piece : split(attachments_, "$")) {
            if (piece.empty()) continue;
            std::vector<std::string> pair = split(piece, ",");
            _ItemInfo item;
            item.itemId = numberAt(pair, 0);
            item.count = numberAt(pair, 1);
            items_.push_back(item);
        }
    }
    return true;
}

bool CMail::getRewardItemList(std::vector<_ItemInfo>& out) const {
    if (items_.empty()) return false;
    out = items_;
    return true;
}

// The text and the parsed items are separate copies with separate getters, so both have to be
// emptied together.
void CMail::clearRewardItemList() {
    attachments_.clear();
    items_.clear();
}

int CMailRaid::getRaidID() const { return StringToInt(getText()); }

CMail* createMail(const std::string& record) {
    std::vector<std::string> f = split(record, "#");
    if (f.size() != CMail::kRecordFields) {
        engine::log("@@ SOCIAL: a mail record of %zu fields was skipped", f.size());
        return nullptr;
    }
    // The type is read ahead of the full parse because it decides which class to construct.
    int type = StringToInt(f[4]);
    CMail* mail = nullptr;
    if (type == 0 || type == 1 || type == 3)
        mail = new CMail();
    else if (type == 2)
        mail = new CMailRaid();
    if (!mail) {
        engine::log("@@ SOCIAL: a mail record of type %d was skipped", type);
        return nullptr;
    }
    // The result can be ignored: the field count, the one thing `setCMail` rejects, was checked
    // above.
    mail->setCMail(record);
    return mail;
}

// The comparison is strict, so mails with equal times count as equivalent, as `std::sort` requires
// of its predicate.
bool sortMailbyTime(CMail* a, CMail* b) { return a->getTimeLable() > b->getTimeLable(); }

// For "12#0|5#301#2#1700|3#9" the index is 12 and the list holds one item, 301 with count 2 and
// time 1700; the part of kind 3 is passed over.
MailClaim parseMailClaim(const std::string& payload) {
    MailClaim claim;
    std::vector<std::string> parts = split(payload, "|");
    claim.index = numberAt(split(parts[0], "#"), 0);
    for (size_t i = 1; i < parts.size(); ++i) {
        std::vector<std::string> v = split(parts[i], "#");
        if (numberAt(v, 0) != kItemPartKind) continue;
        _ItemInfo item;
        item.itemId = numberAt(v, 1);
        item.count = numberAt(v, 2);
        item.time = numberAt(v, 3);
        claim.items.push_back(item);
    }
    return claim;
}

// ---------------------------------------------------------------- CMailboxs

CMailboxs* CMailboxs::Self() { return gBox.get(); }

void CMailboxs::reset() { gBox.drop(); }

bool CMailboxs::hasInstance() { return gBox.exists(); }

CMailboxs::CMailboxs() {
    for (int id : kBusIds) EventRegistry::registerListener(id, this);
    TimeFormat every2s{-1, -1, -1, -1, -1, 2};
    timerId_ = TimeManager::getInstance()->addObserver(
        [](TimeFormat) {
            // `peek` instead of `Self`, so that a late tick cannot create a new box after a reset.
            if (CMailboxs* box = gBox.peek()) box->refreshMailList();
        },
        every2s, TimeObserverType_Delay, true);
}

CMailboxs::~CMailboxs() {
    // The timer and the listeners go before the mails are deleted, so neither can reach a box that
    // is half torn down.
    removeTimer();
    for (int id : kBusIds) EventRegistry::removeListener(id, this);
    for (auto& entry : mails_) delete entry.second;
}

void CMailboxs::removeTimer() {
    if (timerId_) TimeManager::getInstance()->removeObserver(timerId_);
    timerId_ = 0;
}

void CMailboxs::refreshMailList() {
    // After a poll at 100, ticks up to 109 return here and one at 110 polls. Polls asked for by a
    // screen also set `requestTime_`, so they push back the timer's next one.
    if (serverNow() - requestTime_ < kPollGap) return;
    requestMails();
}

void CMailboxs::requestMails() {
    PollSender::Params params = {{"time", IntToString(listTime_)}};
    // Set at sending, not on success: a failed poll also waits out the gap before the timer tries
    // again.
    requestTime_ = serverNow();
    sender_.send(
        "User/GetMail",
        [](const WebResponseInfo& r) {
            // The answer goes over the bus and the lambda captures no box, so an answer that
            // arrives after a reset touches no deleted object.
            if (r.type == WEB_OK) Notification(GAME_EVENT_GET_MAIL_SUCCESS, r.payload);
        },
        params);
}

void CMailboxs::getMailsForAll(std::vector<CMail*>& out) const {
    // The pointers still belong to the box and dangle once `removeMail` or `reset` has run.
    for (const auto& entry : mails_) out.push_back(entry.second);
}

bool CMailboxs::haveNewMailInMailBox() const {
    for (const auto& entry : mails_)
        if (entry.second->isNew()) return true;
    return false;
}

CMail* CMailboxs::getElementByID(const int& index) const {
    auto it = mails_.find(index);
    return it == mails_.end() ? nullptr : it->second;
}

void CMailboxs::storeReadList() {
    engine::UserDefault* settings = engine::UserDefault::getInstance();
    settings->setStringForKey(kReadListKey, readListText_);
    settings->flush();
}

void CMailboxs::setReadMailMark(int index) {
    CMail* mail = getElementByID(index);
    if (!mail || !mail->isNew()) return;
    mail->setNew(false);
    // `removeMail` leaves the read list alone, so a mail that was read, removed and delivered
    // again is new while its index is still listed. The check prevents a second entry.
    if (std::find(readIndexes_.begin(), readIndexes_.end(), index) == readIndexes_.end()) {
        readIndexes_.push_back(index);
        readListText_ += (readListText_.empty() ? "" : "#") + IntToString(index);
    }
    storeReadList();
    Notification(GAME_EVENT_MAIL_MARKED_READ, IntToString(index));
    remind();
}

// Rebuilding from the mails also drops indexes that are no longer in the box. It relies on the new
// flags being right, so the stored list must have been applied first.
void CMailboxs::updateMailListRecord() {
    readIndexes_.clear();
    for (const auto& entry : mails_)
        if (!entry.second->isNew()) readIndexes_.push_back(entry.first);
    readListText_ = hollin::joinInts(readIndexes_, "#");
    storeReadList();
}

void CMailboxs::removeMail(int index) {
    auto it = mails_.find(index);
    if (it != mails_.end()) {
        delete it->second;
        mails_.erase(it);
    }
    // Posted even when the index was not found.
    Notification(GAME_EVENT_MAIL_REMOVED, IntToString(index));
}

void CMailboxs::requestSystemReward(int index) { CWeb::Request()->GetSystemRewardMail(index); }

void CMailboxs::upDataMailBox(const std::string& payload) {
    // Set before the empty check, because an empty answer is still an answer. Such an answer
    // changes nothing else and posts no event.
    answered_ = true;
    if (payload.empty()) return;
    for (const std::string& record : split(payload, "%")) {
        CMail* mail = createMail(record);
        if (!mail) continue;
        // The mail already held wins, which preserves its read flag, its cleared items and the
        // pointers screens may hold.
        if (mails_.count(mail->getIndex())) {
            delete mail;
            continue;
        }
        mail->setNew(true);
        mails_[mail->getIndex()] = mail;
    }
    // Runs after the merge because it sets flags on mails in the map. With "4#7#9" stored and
    // mails 7, 9 and 12 in the box, 7 and 9 become read, 12 stays new and the list is rewritten as
    // "7#9". Later answers skip this, and their mails simply arrive as new.
    if (!readListLoaded_) {
        readListLoaded_ = true;
        readListText_ = engine::UserDefault::getInstance()->getStringForKey(kReadListKey, "");
        readIndexes_ = hollin::readInts(readListText_, "#", hollin::kIntPieces);
        for (auto& entry : mails_) {
            bool read = std::find(readIndexes_.begin(), readIndexes_.end(), entry.first) != readIndexes_.end();
            entry.second->setNew(!read);
        }
        updateMailListRecord();
    }
    // Takes the time the latest poll was sent, not the time of arrival; the next poll passes it as
    // "time".
    listTime_ = requestTime_;

    std::vector<int> senders;
    for (const auto& entry : mails_) {
        int sender = entry.second->getSender();
        if (sender != 0 && std::find(senders.begin(), senders.end(), sender) == senders.end())
            senders.push_back(sender);
    }
    // Called only to fill the record cache; `records` and the result are unused. With no senders
    // nothing is missing, so no request goes out.
    std::vector<CFriend*> records;
    COtherPlayer::Self()->requestPlayerInfo(senders, records, false);

    remind();
    Notification(GAME_EVENT_MAILBOX_CHANGED, "");
}

void CMailboxs::getSystemReward(const std::string& payload) {
    MailClaim claim = parseMailClaim(payload);
    // Items are credited from the answer itself, so they arrive even if the mail has since been
    // removed locally.
    for (const _ItemInfo& item : claim.items) Backpack::pSelf()->add_Item(item.itemId, item, kClaimSource);
    if (!claim.items.empty()) DB_User::GetData()->getNewItemSuccess(0);
    setReadMailMark(claim.index);
    // Cleared before the events below, so listeners that redraw no longer find the claimed items
    // on the mail.
    if (CMail* mail = getElementByID(claim.index)) mail->clearRewardItemList();
    Notification(GAME_EVENT_MAILBOX_CHANGED, "");
    Notification(GAME_EVENT_SYSTEM_REWARD_COLLECTED, IntToString(claim.index));
}

void CMailboxs::handleMessage(int id, std::string payload) {
    if (id == GAME_EVENT_GET_MAIL_SUCCESS)
        upDataMailBox(payload);
    else if (id == GAME_EVENT_MAIL_ITEM_SUCCESS)
        getSystemReward(payload);
}
