/*
 * Supplies time, local calendar dates, random numbers and the device language, with overrides that
 * take precedence over the system's values. With a fixed offset set, local time is worked out by
 * the calendar arithmetic here; without one it comes from the C library's time zone. The overrides
 * for clocks, offset and language share one mutex, and a replacement clock is copied under it but
 * called after it is released.
 */
#include "engine/base/Platform.h"

#include <chrono>
#include <cstdlib>
#include <mutex>

namespace engine {
namespace platform {

namespace {
std::mutex gMutex;
std::function<double()> gWallClock;
std::function<int64_t()> gMonotonic;
bool gHasFixedOffset = false;
int gFixedOffset = 0;
std::string gLanguage;
bool gKeepScreenOn = false;

// Days since 1970-01-01 for a civil date (proleptic Gregorian).
int64_t daysFromCivil(int64_t y, unsigned m, unsigned d) {
    // Years are counted from March, so that a leap day falls at the end of its year. 1970-01-01
    // becomes day 306 of year 1969, and the last line brings it to 0.
    y -= m <= 2;
    // Rounds down for negative years too: year -1 falls in era -1 as year 399, which keeps the
    // unsigned values below in range.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

std::tm breakDownUtc(int64_t t) {
    int64_t days = t / 86400;
    int64_t rem = t % 86400;
    // Division rounds toward zero, so times before 1970 need a step back: -1 becomes day -1 with
    // 86399 seconds left, or 23:59:59 on 1969-12-31.
    if (rem < 0) {
        rem += 86400;
        --days;
    }
    std::tm out{};
    out.tm_hour = static_cast<int>(rem / 3600);
    out.tm_min = static_cast<int>((rem % 3600) / 60);
    out.tm_sec = static_cast<int>(rem % 60);
    // The 11 is 7 to keep the sum positive plus 4 for Thursday: day 0 gives 4, and day -1 gives 3,
    // a Wednesday.
    out.tm_wday = static_cast<int>((days % 7 + 11) % 7);  // 1970-01-01 was a Thursday
    int64_t z = days + 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Takes out the leap days passed so far before dividing by 365. Without this, day 1460 of an
    // era, the leap day that ends year 3, would count as the start of year 4.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    int64_t y = static_cast<int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    // Turns the month counted from March back into a calendar month: 0 is March, while 10 and 11
    // are January and February, which belong to the next calendar year.
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    y += m <= 2;
    out.tm_year = static_cast<int>(y - 1900);
    out.tm_mon = static_cast<int>(m - 1);
    out.tm_mday = static_cast<int>(d);
    out.tm_yday = static_cast<int>(days - daysFromCivil(y, 1, 1));
    out.tm_isdst = 0;
    return out;
}

int64_t composeUtc(const std::tm& t) {
    // Normalise month overflow like mktime does.
    int64_t year = t.tm_year + 1900;
    int64_t mon = t.tm_mon;
    year += mon / 12;
    mon %= 12;
    // A month of -1 leaves a remainder of -1, which becomes December of the year before; a month
    // of 12 has already become January of the next year.
    if (mon < 0) {
        mon += 12;
        --year;
    }
    // Days are added from the first of the month, so a day past its end runs on: 32 January gives
    // 1 February.
    int64_t days = daysFromCivil(year, static_cast<unsigned>(mon + 1), 1) + (t.tm_mday - 1);
    return days * 86400 + static_cast<int64_t>(t.tm_hour) * 3600 + static_cast<int64_t>(t.tm_min) * 60 + t.tm_sec;
}
}  // namespace

double nowSeconds() {
    std::function<double()> c;
    {
        std::lock_guard<std::mutex> l(gMutex);
        c = gWallClock;
    }
    if (c) return c();
    using namespace std::chrono;
    return duration_cast<duration<double>>(system_clock::now().time_since_epoch()).count();
}

int64_t nowEpochSeconds() { return static_cast<int64_t>(nowSeconds()); }

void setWallClock(std::function<double()> clock) {
    std::lock_guard<std::mutex> l(gMutex);
    gWallClock = std::move(clock);
}

int64_t monotonicMicros() {
    std::function<int64_t()> c;
    {
        std::lock_guard<std::mutex> l(gMutex);
        c = gMonotonic;
    }
    if (c) return c();
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

void setMonotonicClock(std::function<int64_t()> clock) {
    std::lock_guard<std::mutex> l(gMutex);
    gMonotonic = std::move(clock);
}

int localUtcOffsetSeconds(int64_t epochSeconds) {
    {
        std::lock_guard<std::mutex> l(gMutex);
        if (gHasFixedOffset) return gFixedOffset;
    }
    time_t tt = static_cast<time_t>(epochSeconds);
    std::tm out{};
    localtime_r(&tt, &out);
    return static_cast<int>(out.tm_gmtoff);
}

std::tm localTime(int64_t epochSeconds) {
    {
        std::lock_guard<std::mutex> l(gMutex);
        if (gHasFixedOffset) return breakDownUtc(epochSeconds + gFixedOffset);
    }
    time_t tt = static_cast<time_t>(epochSeconds);
    std::tm out{};
    localtime_r(&tt, &out);
    return out;
}

int64_t fromLocalTime(const std::tm& local) {
    {
        std::lock_guard<std::mutex> l(gMutex);
        // With an offset of 3600, local 01:00 on 1970-01-01 gives 0, which localTime turns back
        // into 01:00.
        if (gHasFixedOffset) return composeUtc(local) - gFixedOffset;
    }
    std::tm copy = local;
    // Lets mktime decide whether daylight saving applies, whatever the caller's field says. It
    // works on a copy because mktime rewrites its argument.
    copy.tm_isdst = -1;
    return static_cast<int64_t>(mktime(&copy));
}

void setLocalUtcOffset(int secondsEastOfUtc) {
    std::lock_guard<std::mutex> l(gMutex);
    gHasFixedOffset = true;
    gFixedOffset = secondsEastOfUtc;
}

void clearLocalUtcOffset() {
    std::lock_guard<std::mutex> l(gMutex);
    gHasFixedOffset = false;
}

std::tm timeAtOffset(int64_t epochSeconds, int secondsEastOfUtc) {
    return breakDownUtc(epochSeconds + secondsEastOfUtc);
}

int64_t fromTimeAtOffset(const std::tm& t, int secondsEastOfUtc) { return composeUtc(t) - secondsEastOfUtc; }

std::mt19937& randomEngine() {
    // Seeded on first use and shared by every draw below, so after seedRandom the same calls in
    // the same order repeat their results. No lock covers the draws; callers must not overlap
    // them.
    static std::mt19937 engine{std::random_device{}()};
    return engine;
}

void seedRandom(uint32_t seed) { randomEngine().seed(seed); }

int randomInt(int lo, int hi) {
    // The distribution requires lo <= hi. A reversed range such as 5 to 3 returns 5 and leaves the
    // engine's sequence where it was.
    if (hi < lo) return lo;
    std::uniform_int_distribution<int> dist(lo, hi);
    return dist(randomEngine());
}

double random01() {
    std::uniform_real_distribution<double> dist(0.0, 1.0);
    return dist(randomEngine());
}

std::string systemLanguage() {
    std::lock_guard<std::mutex> l(gMutex);
    if (!gLanguage.empty()) return gLanguage;
    const char* lang = std::getenv("LANG");
    // Keeps the first two letters, so "de_DE.UTF-8" gives "de". An unset or one-letter value, or
    // one starting with C such as "C.UTF-8", gives "en".
    if (lang && lang[0] && lang[1] && lang[0] != 'C') return std::string(lang, 2);
    return "en";
}

void setSystemLanguage(const std::string& code) {
    std::lock_guard<std::mutex> l(gMutex);
    // An empty code removes the override, and systemLanguage reads the environment again.
    gLanguage = code;
}

void setKeepScreenOn(bool on) { gKeepScreenOn = on; }
bool isKeepScreenOn() { return gKeepScreenOn; }

}  // namespace platform
}  // namespace engine
