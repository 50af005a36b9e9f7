#include "base/TimeManager.h"

#include <ctime>

#include "base/Singleton.h"
#include "engine/base/Director.h"
#include "engine/base/Platform.h"
#include "engine/base/Scheduler.h"

namespace {

// Calendar positions ordered from the smallest unit up.
enum { kSecond, kMinute, kHour, kDay, kMonth, kYear, kFieldCount };

std::vector<int> toFields(const TimeFormat& f) { return {f.second, f.minute, f.hour, f.day, f.month, f.year}; }

int fieldOf(const std::vector<int>& fields, int i) { return i < static_cast<int>(fields.size()) ? fields[i] : 0; }

int minimumOf(int position) { return position == kDay || position == kMonth ? 1 : 0; }

// Server seconds of calendar fields in UTC+8; overflowing fields normalise.
long composeServerTime(const std::vector<int>& v) {
    std::tm t{};
    t.tm_year = fieldOf(v, kYear) - 1900;
    t.tm_mon = fieldOf(v, kMonth) - 1;
    t.tm_mday = fieldOf(v, kDay);
    t.tm_hour = fieldOf(v, kHour);
    t.tm_min = fieldOf(v, kMinute);
    t.tm_sec = fieldOf(v, kSecond);
    return static_cast<long>(engine::platform::fromTimeAtOffset(t, TimeManager::kServerUtcOffset));
}

}  // namespace

namespace {
// The full reset stops the clock (dropping every observer) and keeps the service.
hollin::Singleton<TimeManager> gClock{"TimeManager",
                                      hollin::ResetOrder::TimeManager,
                                      {nullptr,
                                       [](TimeManager* clock) {
                                           clock->stop();
                                           clock->release();
                                       },
                                       [](TimeManager& clock) { clock.stop(); }}};
}  // namespace

TimeManager* TimeManager::getInstance() { return gClock.get(); }

TimeManager* TimeManager::peekInstance() { return gClock.peek(); }

hollin::Seam<long()>& TimeManager::serverTime() {
    static hollin::Seam<long()> seam{"TimeManager serverTime",
                                     [] { return static_cast<long>(engine::platform::nowEpochSeconds()); }};
    return seam;
}

long TimeManager::getCurrentTimeStamp() { return serverTime()(); }

TimeFormat TimeManager::getCurrentTime() { return formatTime(getCurrentTimeStamp()); }

TimeFormat TimeManager::formatTime(long seconds) {
    std::tm t = engine::platform::timeAtOffset(seconds, kServerUtcOffset);
    TimeFormat f;
    f.year = t.tm_year + 1900;
    f.month = t.tm_mon + 1;
    f.day = t.tm_mday;
    f.hour = t.tm_hour;
    f.minute = t.tm_min;
    f.second = t.tm_sec;
    return f;
}

long TimeManager::timeToGMT(TimeFormat f) {
    if (f.year < 1900) f.year = 1900;
    if (f.month <= 0) f.month = 1;
    if (f.day < 0) f.day = 0;
    if (f.hour < 0) f.hour = 0;
    if (f.minute < 0) f.minute = 0;
    if (f.second < 0) f.second = 0;
    return composeServerTime(toFields(f));
}

std::string TimeManager::timeToString(TimeFormat f) {
    return timeToString(std::vector<int>{f.year, f.month, f.day, f.hour, f.minute, f.second});
}

std::string TimeManager::timeToString(const std::vector<int>& fields) {
    std::string out;
    for (size_t i = 0; i < kFieldCount; ++i) {
        out += i < fields.size() ? std::to_string(fields[i]) : std::string("*");
        out += '/';
    }
    return out;
}

void TimeManager::start() {
    if (started_) return;
    started_ = true;
    accumulated_ = 0.f;
    observers_.clear();
    engine::Director::getInstance()->getScheduler()->scheduleUpdate(this, 0, false, [this](float dt) { update(dt); });
}

void TimeManager::stop() {
    if (!started_) return;
    started_ = false;
    accumulated_ = 0.f;
    observers_.clear();
    // The director may already be gone (process or test teardown).
    if (engine::Director::hasInstance()) engine::Director::getInstance()->getScheduler()->unscheduleUpdate(this);
}

unsigned int TimeManager::addObserver(Callback callback, TimeFormat format, TimeObserverType type, bool repeat) {
    if (!started_) return 0;
    long now = getCurrentTimeStamp();
    long target = nextMoment(type, format, toFields(formatTime(now)), now);
    if (target == 0) return 0;
    unsigned int id = ++lastId_;
    observers_[id] = Observer{id, type, format, target, repeat, std::move(callback)};
    return id;
}

void TimeManager::removeObserver(unsigned int id) { observers_.erase(id); }

void TimeManager::refreshTimeObserver(unsigned int id, const std::vector<int>& current, long now) {
    auto it = observers_.find(id);
    if (it == observers_.end()) return;  // its callback removed it
    long target = nextMoment(it->second.type, it->second.format, current, now);
    if (target == 0)
        observers_.erase(it);
    else
        it->second.target = target;
}

long TimeManager::nextMoment(TimeObserverType type, const TimeFormat& pattern, const std::vector<int>& current,
                             long now) const {
    std::vector<int> p = toFields(pattern);
    std::vector<int> v(kFieldCount);
    for (int i = 0; i < kFieldCount; ++i) v[i] = fieldOf(current, i);

    if (type == TimeObserverType_Pattern) {
        // Walk from the second up. A fixed field below the current value
        // carries into the next wildcard above it; wildcards below a raised
        // field restart at their minimum.
        std::vector<int> wildcards;
        bool carry = false;
        for (int i = 0; i < kFieldCount; ++i) {
            if (p[i] < 0) {
                if (carry) {
                    v[i] += 1;
                    for (int w : wildcards) v[w] = minimumOf(w);
                }
                wildcards.push_back(i);
                carry = false;
            } else {
                if (p[i] < v[i]) {
                    carry = true;
                } else if (v[i] < p[i]) {
                    for (int w : wildcards) v[w] = minimumOf(w);
                    carry = false;
                }
                v[i] = p[i];
            }
        }
    } else if (type == TimeObserverType_Delay) {
        for (int i = 0; i < kFieldCount; ++i)
            if (p[i] > 0) v[i] += p[i];
    } else {
        return 0;
    }

    long when = composeServerTime(v);
    return when < now ? 0 : when;
}

void TimeManager::update(float dt) {
    if (!started_) return;
    accumulated_ += dt;
    if (accumulated_ <= 1.0f) return;
    accumulated_ -= 1.0f;  // the remainder carries over: after a stall, one pass per frame until caught up
    if (observers_.empty()) return;

    long now = getCurrentTimeStamp();
    TimeFormat current = formatTime(now);
    std::vector<int> next = toFields(current);
    next[kSecond] += 1;  // a re-armed observer never fires twice in the same second

    // Observers added by a callback wait for the next pass; one removed by an
    // earlier callback of this pass is skipped.
    std::vector<unsigned int> ids;
    ids.reserve(observers_.size());
    for (const auto& entry : observers_) ids.push_back(entry.first);

    for (unsigned int id : ids) {
        auto it = observers_.find(id);
        if (it == observers_.end() || it->second.target > now) continue;
        // The callback may remove its own record; call a copy.
        Callback callback = it->second.callback;
        bool repeat = it->second.repeat;
        if (callback) callback(current);
        if (repeat)
            refreshTimeObserver(id, next, now);
        else
            removeObserver(id);
    }
}
