/*
 * Keeps the client's record of the three kinds of item draw, with their prices, rewards, free
 * draws and discount, and carries out single and tenfold draws against the server.
 * requestQuestData fetches the state text, parseQuestData turns it into a QuestState, and
 * applyState copies that into the model. quest and quest10 both go through sendDraw, whose
 * successful answer reaches drawAnswered to book currency, counters and items before the caller's
 * callback runs. Answer handlers look the model up again through Self, so they write to whichever
 * model exists when the answer arrives.
 */
#include "model/QuestManager.h"

#include <utility>

#include "base/CLanguage.h"
#include "base/Numbers.h"
#include "base/Singleton.h"
#include "base/StringHelpers.h"
#include "base/TimeManager.h"
#include "data/CItem.h"
#include "data/GameData.h"
#include "engine/engine.h"
#include "model/Backpack.h"
#include "model/DB_User.h"
#include "model/GameSave.h"
#include "model/NewWeb.h"
#include "model/ServiceCalls.h"

namespace {

hollin::Singleton<QuestManager> gQuest{"QuestManager", hollin::ResetOrder::QuestManager};

// Kinds are numbered 1 to 3 in the parsed map, and info and getQuestInfo look them up by
// QuestType, so the enum values have to match these numbers.
constexpr int kKinds = 3;
constexpr const char* kSource = "探索";

// The names of the spending report, by kind and by currency.
const char* kindName(QuestType type) {
    // These texts are keys: deductions passes them through CLanguage before reporting, so changing
    // one here also changes the entry that is looked up.
    switch (type) {
        case QuestType_Money: return "探索武将";
        case QuestType_Gems: return "探索保罗万象";
        case QuestType_Vip: return "探索VIP";
    }
    return "";
}

const char* currencyName(HollinCommonData::CurrencyType currency) {
    return currency == HollinCommonData::CurrencyType_Money ? "铜钱" : "宝石";
}

std::vector<std::string> fields(const std::string& text, char sep) { return split(text, std::string(1, sep)); }

// Reading past the end yields an empty string, which lets the parsers take a short answer without
// checking the length at each field.
std::string fieldAt(const std::vector<std::string>& f, size_t i) { return i < f.size() ? f[i] : std::string(); }

int number(const std::string& text) { return hollin::toInteger<int>(text); }

// The string_view points at the parameter sep, so it is valid only during this call.
std::vector<int> numbers(const std::string& text, char sep) {
    return hollin::readInts(text, std::string_view(&sep, 1), hollin::kIntFields);
}

// A missing number reads as 0, the counterpart of fieldAt for number lists.
int valueAt(const std::vector<int>& v, size_t i) { return i < v.size() ? v[i] : 0; }

long serverNow() { return DB_User::GetData()->getTime(); }

// Balances are long long while the spending report is given ints; a balance of 3000000000 is
// reported as 2147483647 instead of wrapping to a negative number.
int clampToInt(long long v) {
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<int>(v);
}

}  // namespace

QuestManager* QuestManager::Self() { return gQuest.get(); }

void QuestManager::reset() {
    ServiceCalls::record("QuestManager::reset");
    gQuest.drop();
}

// ---------------------------------------------------------------- readers

QuestState QuestManager::parseQuestData(const std::string& payload) {
    QuestState state;
    const std::vector<std::string> parts = fields(payload, '$');
    // A short answer is only logged: the parts that are absent then read as empty and are handled
    // like empty ones below.
    if (parts.size() < 6) engine::log("@@ QUEST: state answer with %zu of 6 fields", parts.size());

    // Three parts per kind: rewards, prices, free draws.
    // An empty draw record holds no kind.
    const std::vector<std::string> record =
        fieldAt(parts, 0).empty() ? std::vector<std::string>{} : fields(parts[0], '%');
    if (!record.empty() && record.size() < 3 * kKinds)
        engine::log("@@ QUEST: draw record with %zu of 9 parts", record.size());
    // Kind k owns the three parts from 3 * (k - 1), so kind 2 reads parts 3, 4 and 5. A record
    // that ends early leaves the later kinds out of the map, and lookups for them return null.
    for (int k = 1; k <= kKinds; ++k) {
        const size_t base = static_cast<size_t>(3 * (k - 1));
        if (base >= record.size()) break;
        QuestInfo info;
        info.type = k;
        const std::string rewards = fieldAt(record, base);
        if (!rewards.empty() && rewards != "0") {
            // The first number of an entry is not used: "7,1001,5,1" becomes item 1001, count 5,
            // flag true.
            for (const std::string& entry : fields(rewards, '#')) {
                std::vector<int> v = numbers(entry, ',');
                _CReward r;
                r.itemId = valueAt(v, 1);
                r.count = valueAt(v, 2);
                r.flag = valueAt(v, 3) != 0;
                info.rewards.push_back(r);
            }
        }
        std::vector<int> price = numbers(fieldAt(record, base + 1), ',');
        info.priceExtra = valueAt(price, 0);
        info.price = valueAt(price, 1);
        info.price10 = valueAt(price, 2);
        std::vector<int> free = numbers(fieldAt(record, base + 2), ',');
        info.freeMax = valueAt(free, 0);
        info.freeExtra = valueAt(free, 1);
        state.infos[k] = info;
    }

    state.updateTime = number(fieldAt(parts, 1));

    // This part is matched to kinds by position and merged into the entries built above. A kind
    // the draw record left out is created here by operator[], with just these values set.
    const std::string used = fieldAt(parts, 2);
    if (!used.empty()) {
        std::vector<std::string> entries = fields(used, '#');
        for (size_t i = 0; i < entries.size() && i < static_cast<size_t>(kKinds); ++i) {
            std::vector<int> v = numbers(entries[i], ',');
            QuestInfo& info = state.infos[static_cast<int>(i) + 1];
            info.type = static_cast<int>(i) + 1;
            info.freeUsed = valueAt(v, 0);
            info.nextFreeTime = valueAt(v, 1);
            // Replaces the freeExtra read from the draw record, so the value from this part wins
            // whenever the kind has an entry here.
            info.freeExtra = valueAt(v, 2);
            info.counter = valueAt(v, 3);
        }
    }
    // The three discount parts are optional. Each has a flag so that applyState can tell an absent
    // value from a zero one and keep what the model already holds.
    if (!fieldAt(parts, 3).empty()) {
        state.hasDiscountCount = true;
        state.discountCount = number(parts[3]);
    }
    if (!fieldAt(parts, 4).empty()) {
        state.hasDiscountTime = true;
        state.discountTime = number(parts[4]);
    }
    if (!fieldAt(parts, 5).empty()) {
        state.hasDiscount = true;
        state.discount = parts[5];
    }
    return state;
}

QuestDrawReply QuestManager::parseDrawReply(const std::string& payload) {
    QuestDrawReply reply;
    // Record 0 is the head and the rest are items. A head of "900#5000#1#3" gives gems 900, money
    // 5000, currency 1 and counter 3.
    std::vector<std::string> records = fields(payload, '|');
    const std::vector<std::string> head = fields(fieldAt(records, 0), '#');
    reply.gems = hollin::toInteger<long long>(fieldAt(head, 0));
    reply.money = hollin::toInteger<long long>(fieldAt(head, 1));
    reply.currency = number(fieldAt(head, 2));
    reply.counter = number(fieldAt(head, 3));
    for (size_t i = 1; i < records.size(); ++i) {
        // The first number of an item record is skipped: "4#1001#2#0#0" is item 1001 with count 2,
        // no time and no alternative.
        std::vector<int> v = numbers(records[i], '#');
        QuestDrawReply::Item item;
        item.id = valueAt(v, 1);
        item.count = valueAt(v, 2);
        item.time = valueAt(v, 3);
        item.alternativeId = valueAt(v, 4);
        if (item.id == 0) {
            engine::log("@@ QUEST: draw record %zu without an item, skipped", i);
            continue;
        }
        reply.items.push_back(item);
    }
    return reply;
}

// ---------------------------------------------------------------- state

void QuestManager::applyState(const QuestState& state) {
    // Replaces every kind at once, so a QuestInfo pointer obtained earlier must not be kept across
    // a refresh.
    infos_ = state.infos;
    updateTime_ = state.updateTime;
    if (state.hasDiscountCount) setDiscountCount(state.discountCount);
    if (state.hasDiscountTime) setDiscountTime(state.discountTime);
    if (state.hasDiscount) setDiscount(state.discount);
}

// Runs done at once, without a request, while the last successful refresh is at most kFreshSeconds
// old. Otherwise done runs after a success or a final refusal, but not after the other failures,
// which only raise an alert. A refusal leaves lastRefresh_ alone, so the next call asks the server
// again.
void QuestManager::requestQuestData(std::function<void()> done) {
    ServiceCalls::record("QuestManager::requestQuestData");
    if (serverNow() - lastRefresh_ <= kFreshSeconds) {
        if (done) done();
        return;
    }
    // The model may be reset while the request is out: the answer finds the
    // current model through Self.
    NewWeb::getInstance()->request(
        "User/GetExplore",
        [done = std::move(done)](const WebResponseInfo& r) {
            if (r.type == WEB_OK) {
                QuestManager* self = QuestManager::Self();
                // The time is set before done runs, so a requestQuestData call made from inside
                // done finds the state fresh and sends nothing.
                self->lastRefresh_ = serverNow();
                self->applyState(parseQuestData(r.payload));
                // The free draws' times are new: whoever shows them follows.
                engine::NotificationCenter::getInstance()->postNotification("QuestFreeInfoUpData");
            } else if (r.type == WEB_REFUSED || r.type == WEB_CLIENT_TOO_OLD) {
                // Final: nothing is booked, but whoever waits goes on.
                engine::log("@@ QUEST: state request refused (%s)", r.payload.c_str());
            } else {
                NewWeb::getInstance()->alert(r);
                return;
            }
            if (done) done();
        },
        {}, true, "");
}

QuestInfo* QuestManager::info(QuestType type) {
    auto it = infos_.find(type);
    return it == infos_.end() ? nullptr : &it->second;
}

const QuestInfo* QuestManager::getQuestInfo(QuestType type) const {
    auto it = infos_.find(type);
    return it == infos_.end() ? nullptr : &it->second;
}

// Looks at the number of free draws left and not at the waiting time; checkFree adds that. With
// freeMax 5 and freeUsed 5 nothing is left, and an unknown kind is never free.
bool QuestManager::isFree(QuestType type) const {
    const QuestInfo* i = getQuestInfo(type);
    return i && i->freeMax - i->freeUsed > 0;
}

int QuestManager::getFreeCount(QuestType type) const {
    const QuestInfo* i = getQuestInfo(type);
    return i && i->freeUsed != i->freeMax ? 1 : 0;
}

bool QuestManager::checkFree(QuestType type) const {
    const QuestInfo* i = getQuestInfo(type);
    // isFree comes first because it is false for a null entry, which keeps i from being
    // dereferenced. The time test is strict: at exactly nextFreeTime the draw is not yet free.
    return isFree(type) && i->nextFreeTime < serverNow();
}

bool QuestManager::checkDiscount() const {
    // The discount needs time left on TimeManager's clock and a count of 0, so the first tenfold
    // draw booked by drawAnswered ends it.
    return getDiscountTime() - TimeManager::getInstance()->getCurrentTimeStamp() > 0 && getDiscountCount() == 0;
}

// ---------------------------------------------------------------- draws

void QuestManager::deductions(QuestType type, const HollinCommonData::CurrencyType& currency, long long balance) {
    DB_User* user = DB_User::GetData();
    long long before = 0, after = 0;
    if (currency == HollinCommonData::CurrencyType_Money) {
        before = user->getMoney();
        user->setUserMoney(balance);
        after = user->getMoney();
    } else {
        before = user->getRMB();
        user->setUserRMB(balance);
        after = user->getRMB();
    }
    CLanguage* language = CLanguage::Self();
    GameSave::lost(language->getData(kindName(type)), language->getData(currencyName(currency)),
                   clampToInt(before - after), clampToInt(after));
}

std::vector<_ItemInfo> QuestManager::bookItems(const QuestDrawReply& reply, bool single) {
    std::vector<_ItemInfo> out;
    Backpack* backpack = Backpack::pSelf();
    for (const QuestDrawReply::Item& drawn : reply.items) {
        _ItemInfo item;
        item.itemId = drawn.id;
        item.count = drawn.count;
        item.time = drawn.time;
        item.conversionId = drawn.alternativeId;
        // The backpack is given the drawn id, with the alternative in conversionId. The switch of
        // itemId below touches only the copy handed to the caller, so it has to come after this
        // call.
        backpack->add_Item(drawn.id, item, kSource);
        DB_User::GetData()->getNewItemSuccess(0);

        const CItem* row = GameData::ItemData()->getElementByID(drawn.id);
        if (drawn.alternativeId != 0) {
            if (single) item.itemId = drawn.alternativeId;
            item.extraFlag = true;
        } else {
            // Without an alternative the flag marks items of type General; an id with no row in
            // the item table gives false.
            item.extraFlag = row && row->getItemType() == ItemType_General;
        }
        // Looked up after add_Item and by the drawn id, because itemId may already hold the
        // alternative.
        const _ItemInfo* held = backpack->findItemByID(drawn.id);
        item.isNew = held && held->isNew;
        out.push_back(item);
        if (single) break;  // a single draw yields its first item record only
    }
    return out;
}

// Books a successful draw in full before calling cb, so the callback sees the new balance,
// counter, free draws and backpack. The QuestInfo it receives is null when the kind is not in the
// model.
void QuestManager::drawAnswered(QuestType type, bool single, bool free, const std::string& payload,
                                const DrawCallback& cb) {
    QuestDrawReply reply = parseDrawReply(payload);
    if (!single) setDiscountCount(getDiscountCount() + 1);
    if (reply.currency == HollinCommonData::CurrencyType_Gems)
        deductions(type, HollinCommonData::CurrencyType_Gems, reply.gems);
    else
        deductions(type, static_cast<HollinCommonData::CurrencyType>(reply.currency), reply.money);
    if (single) {
        if (QuestInfo* i = info(type)) i->counter = reply.counter;
    }
    std::vector<_ItemInfo> items = bookItems(reply, single);
    // The free draw is booked locally, without fetching the state again: the next one opens a
    // fixed pause after the current server time, with one pause for QuestType_Money and another
    // for the other kinds.
    if (single && free) {
        if (QuestInfo* i = info(type)) {
            i->nextFreeTime = clampToInt(serverNow() + (type == QuestType_Money ? kMoneyFreePause : kGemsFreePause));
            i->freeUsed += 1;
        }
        // Carries the kind that changed, whereas requestQuestData posts the same name without one
        // after refreshing all kinds.
        engine::NotificationCenter::getInstance()->postNotification("QuestFreeInfoUpData",
                                                                    engine::Integer::create(type));
    }
    if (cb) cb(QuestError_None, getQuestInfo(type), std::move(items));
}

// The callback runs on success and on a final refusal. Any other failure only raises an alert, so
// a caller must not count on being called back.
void QuestManager::sendDraw(const char* path, std::map<std::string, std::string> params, QuestType type, bool single,
                            bool free, DrawCallback callback) {
    NewWeb::getInstance()->request(
        path,
        [type, single, free, callback = std::move(callback)](const WebResponseInfo& r) {
            QuestManager* self = QuestManager::Self();
            if (r.type == WEB_OK) {
                self->drawAnswered(type, single, free, r.payload, callback);
            } else if (r.type == WEB_REFUSED || r.type == WEB_CLIENT_TOO_OLD) {
                // Final: the caller hears the code, and nothing changes. A
                // refusal without a code is still no success.
                int code = number(r.payload);
                if (code == QuestError_None) code = QuestError_DataError;
                if (callback) callback(static_cast<QuestError>(code), self->getQuestInfo(type), {});
            } else {
                NewWeb::getInstance()->alert(r);
            }
        },
        std::move(params), true, "");
}

void QuestManager::quest(QuestType type, DrawCallback callback) {
    const QuestInfo* i = getQuestInfo(type);
    // Decided once when the draw is sent and captured for the answer, so the booking matches the
    // flag the server was given even if the waiting time runs out in between.
    const bool free = i && i->freeUsed < i->freeMax && i->nextFreeTime - serverNow() < 0;
    sendDraw("User/explore", {{"id", IntToString(type)}, {"free", free ? "1" : "0"}}, type, true, free,
             std::move(callback));
}

// The caller supplies the money text, which is passed on unchanged. sendDraw gets false for free,
// so the answer leaves freeUsed and nextFreeTime as they were; it raises the discount count
// instead.
void QuestManager::quest10(QuestType type, const std::string& money, DrawCallback callback) {
    const QuestInfo* i = getQuestInfo(type);
    std::string free = "0";
    if (i && i->freeUsed < i->freeMax) free = serverNow() - i->nextFreeTime >= kMoneyFreePause ? "1" : "0";
    sendDraw("User/explore10", {{"id", IntToString(type)}, {"money", money}, {"free", free}}, type, false, false,
             std::move(callback));
}
