/*
 * Reads and changes accounts whose state is kept as texts in a profile map, and supplies the
 * parsing, arithmetic and reply forms that route handlers build on. Authentication also moves the
 * account to the current day, so a handler that gets its account that way sees counts already
 * reset. The clock is taken from one function throughout, which lets a fixed or advanced time
 * govern day changes and login records alike.
 */
#include "core/PlayerState.h"

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <random>
#include <sstream>

#include "core/LoginRecord.h"

namespace devserver {

int64_t serverNow(const GameState& state) {
    // The advance is added to the fixed clock as well as to the real one.
    return (state.fixedNow != 0 ? state.fixedNow : static_cast<int64_t>(std::time(nullptr))) + state.clockAdvance;
}

Account* authenticate(GameState& state, const ReceivedRequest& request) {
    auto id = request.params.find("userid");
    auto pwd = request.params.find("pwd");
    if (id == request.params.end() || pwd == request.params.end()) return nullptr;
    auto it = state.accounts.find(id->second);
    if (it == state.accounts.end() || it->second.password != pwd->second) return nullptr;
    rollOverDay(state, it->second);
    return &it->second;
}

int64_t countsDay(int64_t now) {
    // 05:00 in UTC+8 is 21:00 UTC of the day before: a day starts 3 hours
    // before midnight UTC.
    constexpr int64_t kDayStartShift = 3 * 3600;
    constexpr int64_t kDay = 86400;
    const int64_t shifted = now + kDayStartShift;
    // Division truncates toward zero, so negative times are rounded down by hand: a shifted time
    // of -1 gives -((1 + 86399) / 86400) = -1, not day 0.
    return shifted >= 0 ? shifted / kDay : -((-shifted + kDay - 1) / kDay);
}

void rollOverDay(const GameState& state, Account& account) {
    Profile& p = account.profile;
    const int64_t today = countsDay(serverNow(state));
    auto known = p.find("countsDay");
    // A missing day is tested for separately, since profileInt would read it as 0 and make it look
    // like an old day.
    const bool newDay = known != p.end() && !known->second.empty() && profileInt(p, "countsDay") != today;
    // Stored before the early return, so an account without a day has one to compare with next
    // time.
    setProfileInt(p, "countsDay", today);
    if (!newDay) return;
    for (const char* count :
         {"energyBought", "mintTimes", "eventClears", "eventTriesBought", "pillageCount", "challengeUsed"})
        setProfileInt(p, count, 0);
    for (const char* record : {"eliteRuns", "eliteBuys", "challengeCleared", "challengeBosses"}) p[record] = "";
}

int64_t battleCount(const std::string& record, const std::string& battleId) {
    for (const auto& entry : splitText(record, '#', false)) {
        auto fields = splitText(entry, ',');
        // The count is wrapped in a one-entry profile to reuse profileInt's reading, so an
        // unreadable count gives 0.
        if (fields.size() >= 2 && fields[0] == battleId) return profileInt(Profile{{"v", fields[1]}}, "v");
    }
    return 0;
}

std::string withBattleCount(const std::string& record, const std::string& battleId, int64_t count) {
    std::string out;
    bool found = false;
    for (const auto& entry : splitText(record, '#', false)) {
        auto fields = splitText(entry, ',');
        const bool same = fields.size() >= 2 && fields[0] == battleId;
        // The entry is rewritten in place and the others are copied unchanged: "3,1#5,2" with
        // battle 5 set to 4 becomes "3,1#5,4".
        out += (out.empty() ? "" : "#") + (same ? battleId + "," + std::to_string(count) : entry);
        found = found || same;
    }
    if (!found) out += (out.empty() ? "" : "#") + battleId + "," + std::to_string(count);
    return out;
}

Account& createAccount(GameState& state, const std::string& deviceId) {
    static const char* digits = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::random_device device;
    std::mt19937 rng(device());
    std::uniform_int_distribution<int> pick(0, 35);
    Account account;
    while (state.accounts.count(std::to_string(state.nextUserId))) ++state.nextUserId;
    // The counter moves past the id just taken, so the next account starts its search after it.
    account.userId = std::to_string(state.nextUserId++);
    for (int i = 0; i < 16; ++i) account.password += digits[pick(rng)];
    account.deviceId = deviceId;
    account.profile = state.profile;
    account.push = state.startingPush;
    // The assignment yields the element stored in the map, so the caller's reference is to that
    // copy and not to the local.
    return state.accounts[account.userId] = account;
}

int64_t profileInt(const Profile& profile, const std::string& key, int64_t fallback) {
    auto it = profile.find(key);
    if (it == profile.end() || it->second.empty()) return fallback;
    errno = 0;
    char* end = nullptr;
    long long v = std::strtoll(it->second.c_str(), &end, 10);
    // Only a text with no leading number, or one out of range, gives the fallback; "12x" reads as
    // 12. Use boundedInt where the whole text must be a number.
    if (end == it->second.c_str() || errno == ERANGE) return fallback;
    return v;
}

bool boundedInt(const std::string& text, int64_t lo, int64_t hi, int64_t& out) {
    if (text.empty()) return false;
    size_t i = (text[0] == '-' || text[0] == '+') ? 1 : 0;
    if (i == text.size()) return false;
    // strtoll would accept leading spaces and trailing text, so every character is checked first.
    for (size_t k = i; k < text.size(); ++k)
        if (text[k] < '0' || text[k] > '9') return false;
    errno = 0;
    long long v = std::strtoll(text.c_str(), nullptr, 10);
    if (errno == ERANGE || v < lo || v > hi) return false;
    out = v;
    return true;
}

int64_t addCapped(int64_t a, int64_t b) {
    int64_t sum;
    if (!__builtin_add_overflow(a, b, &sum)) return sum;
    // A sum overflows only when both numbers have the same sign, so the sign of b tells which
    // limit was passed.
    return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
}

bool multiplyChecked(int64_t a, int64_t b, int64_t& out) {
    int64_t product;
    if (__builtin_mul_overflow(a, b, &product)) return false;
    out = product;
    return true;
}

void setProfileInt(Profile& profile, const std::string& key, int64_t value) { profile[key] = std::to_string(value); }

RouteReply ok(const std::string& payload) { return RouteReply{"1#" + payload}; }

RouteReply refuse(int code) { return RouteReply{"0#" + std::to_string(code)}; }

std::string loginRecordFor(const GameState& state, const Account& account) {
    LoginRecordBuilder record(account.profile);
    // Set after the profile is copied in, so these two override any "userId" or "serverNow" the
    // profile holds.
    record.set(LoginField::UserId, account.userId);
    record.set(LoginField::ServerNow, serverNow(state));
    return record.build();
}

std::string param(const ReceivedRequest& request, const std::string& key) {
    auto it = request.params.find(key);
    return it == request.params.end() ? std::string() : it->second;
}

std::vector<std::string> splitText(const std::string& text, char sep, bool keepEmpty) {
    std::vector<std::string> out;
    std::string piece;
    std::istringstream in(text);
    while (std::getline(in, piece, sep))
        if (keepEmpty || !piece.empty()) out.push_back(piece);
    // getline gives no piece after a final separator: "a#" would yield only "a", so the empty one
    // is added here. An empty text still yields no pieces at all, and callers that index the
    // result must check or resize it.
    if (keepEmpty && !text.empty() && text.back() == sep) out.emplace_back();
    return out;
}

}  // namespace devserver
