// The game's clock service: the server time as calendar fields, and timer
// observers that fire at the next moment matching a calendar pattern (every
// day at 05:00, at a shop's refresh hour, ...) or after a delay, once or
// repeatedly. It works in whole seconds and makes at most one firing pass per
// second of frame time.
//
// Calendar fields of server time are always those of the server's zone,
// UTC+8, whatever zone the device is set to.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "base/Seam.h"
#include "base/Singleton.h"
#include "engine/base/Ref.h"

// Calendar fields in this order. In a pattern a negative field is a wildcard;
// in a delay each positive field is an amount to add.
struct TimeFormat {
    int year = 0;   // e.g. 2014
    int month = 0;  // 1-12
    int day = 0;    // day of month
    int hour = 0;   // 0-23
    int minute = 0;
    int second = 0;
};

enum TimeObserverType : int {
    TimeObserverType_None = 0,     // registers nothing
    TimeObserverType_Pattern = 1,  // the next moment matching the calendar pattern
    TimeObserverType_Delay = 2,    // now plus the positive fields
};

class TimeManager : public engine::Ref {
public:
    using Callback = std::function<void(TimeFormat)>;

    // The seconds east of UTC of the server's wall clock.
    static constexpr int kServerUtcOffset = 8 * 3600;

    // The clock singleton, created on first use; the full reset stops it.
    static TimeManager* getInstance();
    // The clock if it exists, else null (an owner of observers going away).
    static TimeManager* peekInstance();

    // The server time in seconds (the profile's server clock).
    long getCurrentTimeStamp();
    // Where the server time comes from: the profile, which sits above the
    // clock (the app installs DB_User::getTime); the device clock until then.
    static hollin::Seam<long()>& serverTime();
    // The server time as calendar fields.
    TimeFormat getCurrentTime();
    // The calendar fields of a server time.
    TimeFormat formatTime(long seconds);
    // Seconds of calendar fields, after clamping: year below 1900 counts as
    // 1900, month 0 or below as January, negative day/hour/minute/second as 0
    // (day 0 is the last day of the month before).
    long timeToGMT(TimeFormat f);
    // "2014/6/11/5/0/0/": every field followed by '/'.
    std::string timeToString(TimeFormat f);
    // The same from up to six ints in list order, '*' for each missing one.
    std::string timeToString(const std::vector<int>& fields);

    // Starts/stops the service; both drop every observer. Ids keep counting
    // across stop and start and are never reused.
    void start();
    void stop();
    bool isStarted() const { return started_; }

    // Registers an observer; returns its id, or 0 when the service is not
    // started, the type is 0, or no future moment matches.
    unsigned int addObserver(Callback callback, TimeFormat format, TimeObserverType type, bool repeat);
    void removeObserver(unsigned int id);
    bool hasObserver(unsigned int id) const { return observers_.count(id) != 0; }
    size_t observerCount() const { return observers_.size(); }

    // Re-arms an observer from the given current fields (ordered from the
    // second up: second, minute, hour, day, month, year); an observer without
    // a next moment is removed.
    void refreshTimeObserver(unsigned int id, const std::vector<int>& current, long now);

    // The per-frame update.
    void update(float dt);

private:
    friend class hollin::Singleton<TimeManager>;
    TimeManager() = default;

    struct Observer {
        unsigned int id;
        TimeObserverType type;
        TimeFormat format;
        long target;
        bool repeat;
        Callback callback;
    };

    // Server seconds of the next moment for the type and pattern, from the
    // current fields (both ordered from the second up); 0 for none.
    long nextMoment(TimeObserverType type, const TimeFormat& pattern, const std::vector<int>& current, long now) const;

    bool started_ = false;
    float accumulated_ = 0.f;
    std::map<unsigned int, Observer> observers_;
    unsigned int lastId_ = 0;
};
