/*
 * Keeps each account's answers in a map by request text, beside a queue of the same texts in order
 * of first arrival. Lookups trim the queue's front before searching and storing trims it after
 * inserting, so no timer is needed.
 */
#include "core/ResendMemory.h"

namespace devserver {

std::string ResendMemory::requestText(const std::string& path, const std::string& body) {
    // A path never holds a line break; the body follows it whole.
    return path + '\n' + body;
}

void ResendMemory::forgetOld(Account& account, Clock::time_point now) {
    while (!account.order.empty()) {
        auto it = account.byRequest.find(account.order.front());
        // The loop ends at the first front entry that is still young while the count fits the
        // limit; with 257 answers and a limit of 256, a young front goes too.
        if (it != account.byRequest.end() && now - it->second.at < limits_.keep &&
            account.byRequest.size() <= limits_.perAccount)
            break;
        if (it != account.byRequest.end()) account.byRequest.erase(it);
        account.order.pop_front();
    }
}

bool ResendMemory::find(const std::string& account, const std::string& request, Clock::time_point now,
                        KeptAnswer& out) {
    auto a = accounts_.find(account);
    if (a == accounts_.end()) return false;
    forgetOld(a->second, now);
    auto it = a->second.byRequest.find(request);
    if (it == a->second.byRequest.end()) return false;
    out = it->second.answer;
    return true;
}

void ResendMemory::remember(const std::string& account, const std::string& request, const KeptAnswer& answer,
                            Clock::time_point now) {
    if (answer.body.size() > limits_.answerBytes || limits_.perAccount == 0) return;
    Account& a = accounts_[account];
    // A replaced answer gets a new time but keeps its queue place, so a text is queued once.
    auto [it, fresh] = a.byRequest.insert_or_assign(request, Entry{answer, now});
    if (fresh) a.order.push_back(it->first);
    forgetOld(a, now);
}

size_t ResendMemory::kept(const std::string& account) const {
    auto a = accounts_.find(account);
    return a == accounts_.end() ? 0 : a->second.byRequest.size();
}

}  // namespace devserver
