// The platform's clocks, time zone and random numbers, all replaceable so that
// tests are deterministic. Game code reads time and randomness only through here.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <random>
#include <string>

namespace engine {

namespace platform {

// Wall clock in seconds since the epoch (with fraction).
double nowSeconds();
int64_t nowEpochSeconds();
// Replaces the wall clock; an empty function restores the system clock.
void setWallClock(std::function<double()> clock);

// Monotonic clock in microseconds (for hold durations and similar).
int64_t monotonicMicros();
void setMonotonicClock(std::function<int64_t()> clock);

// The device's local time. By default the process time zone (TZ); a fixed
// offset east of UTC in seconds can be set instead.
std::tm localTime(int64_t epochSeconds);
int64_t fromLocalTime(const std::tm& local);  // inverse of localTime
int localUtcOffsetSeconds(int64_t epochSeconds);
void setLocalUtcOffset(int secondsEastOfUtc);
void clearLocalUtcOffset();

// Calendar break-down at a fixed offset east of UTC (no daylight saving).
std::tm timeAtOffset(int64_t epochSeconds, int secondsEastOfUtc);
int64_t fromTimeAtOffset(const std::tm& t, int secondsEastOfUtc);

// The process-wide random engine. Seeded from the system once unless a test
// seeds it.
std::mt19937& randomEngine();
void seedRandom(uint32_t seed);
// Uniform integer in [lo, hi].
int randomInt(int lo, int hi);
// Uniform in [0, 1).
double random01();

// The device language as a two-letter code ("zh", "en", ...).
std::string systemLanguage();
void setSystemLanguage(const std::string& code);

// Whether the screen is kept on (recorded only).
void setKeepScreenOn(bool on);
bool isKeepScreenOn();

}  // namespace platform

}  // namespace engine
