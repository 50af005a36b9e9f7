#include "model/RequestKeys.h"

#include <algorithm>
#include <iterator>
#include <unordered_map>

namespace {

// The last key of each recent request. Keys of past seconds can meet no new
// request again: they go once there are more than kRecent.
constexpr size_t kRecent = 64;

std::unordered_map<std::string, int64_t>& lastKeys() {
    static std::unordered_map<std::string, int64_t> keys;
    return keys;
}

}  // namespace

int64_t RequestKeys::next(const std::string& request, int64_t now) {
    auto& keys = lastKeys();
    auto [it, fresh] = keys.try_emplace(request, now);
    if (!fresh) it->second = std::max(now, it->second + 1);
    const int64_t key = it->second;
    if (keys.size() > kRecent)
        for (auto k = keys.begin(); k != keys.end();) k = k->second < now ? keys.erase(k) : std::next(k);
    return key;
}

void RequestKeys::forget() { lastKeys().clear(); }
