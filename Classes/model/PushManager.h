// The push poll: every 10 s (outside battles) the client asks "user/push" and
// hands each (name, value) message of the answer to the observers registered
// for that name, in registration order. A failed poll is resent with the same
// body and tag after a pause (the request layer's resend pauses: half a second,
// doubling up to four seconds, afresh after a success), and the periodic poll
// resumes after a success. A refusal or "client too old" is not resent: the
// poll waits for its next period.
//
// Beside it, PushNotificationManager schedules and cancels the host's local
// notifications.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "base/Singleton.h"
#include "engine/base/Ref.h"

namespace engine {
class HttpClient;
class HttpResponse;
}  // namespace engine

// What an observer learns about its own registration.
struct PushObserverInfo {
    int id = 0;
    std::string name;   // the message name it listens to
    bool keep = false;  // stays registered after firing
};

using PushCallback = std::function<void(PushObserverInfo&, const std::string& value)>;

struct PushObserver : PushObserverInfo {
    PushCallback callback;
};

class PushManager : public engine::Ref {
public:
    static constexpr float kPollInterval = 10.0f;

    // The singleton; the first call creates it and starts polling.
    static PushManager* getInstance();
    static bool hasInstance();
    // Stops polling and deletes the singleton; late answers are dropped.
    static void reset();

    void startPush();
    void stopPush();
    void clearPush() { stopPush(); }

    // One poll now (the argument is ignored); nothing while polling is stopped.
    // While a poll is out, the next one goes when its answer has been handled,
    // so no poll's answer is overtaken and dropped.
    void requestPush(float);
    // Registers an observer; 0 without registering while polling is stopped.
    int addObserver(const std::string& name, PushCallback callback, bool keep);
    // Unregisters an observer; it is not called again, not even later in the
    // answer being handed out. Unknown ids are ignored.
    void removeObserver(int id);
    void pushCallback(engine::HttpClient* client, engine::HttpResponse* response);
    // Pauses the periodic poll and resends the last poll after the resend pause.
    void retry();

    // Polls sent (resends included) since the process started. A model whose
    // value a poll also carries notes this when a booking's answer changes the
    // value; a poll sent before that (answeringPoll() at most the noted count)
    // may have been read on the server before the booking and carries the old
    // value.
    static uint64_t pollsSent();
    // While an answer is handed out: the number pollsSent() gave its poll.
    uint64_t answeringPoll() const { return answering_; }

    bool isRunning() const { return running_; }
    bool isResendPending() const { return resendPending_; }
    int getSequence() const { return sequence_; }
    size_t observerCount();

private:
    friend class hollin::Singleton<PushManager>;
    PushManager();
    ~PushManager() override;
    void send(const std::string& tag);
    // The resend that retry scheduled: the last poll again, or, with no
    // server listed, back to the periodic poll.
    void resend();
    // After the answer to a resend: the periodic poll runs again.
    void resumeAfterResend();

    bool running_ = false;
    int sequence_ = 0;
    float resendPause_ = 0.f;
    std::mutex mutex_;
    std::vector<PushObserver> observers_;
    std::string lastBody_;
    bool resendPending_ = false;
    unsigned generation_ = 0;
    uint64_t answering_ = 0;
    uint64_t lastSent_ = 0;  // the number of the poll sent last
    bool inFlight_ = false;  // that poll has not been answered
    bool wanted_ = false;    // a poll asked for while it was out
};

// Parses a push answer's payload: records split on '|', fields on '#', empty
// pieces dropped; records of exactly two fields are the (name, value) messages.
std::vector<std::pair<std::string, std::string>> parsePushMessages(const std::string& payload);

class PushNotificationManager {
public:
    static PushNotificationManager* getInstance();
    static void reset();

    // Schedules a host notification `seconds` from now; the host's id, or -1
    // when the host cannot.
    int fire(const std::string& text, float seconds);
    // Cancels a notification this manager scheduled; other ids are ignored.
    void cancel(int id);

private:
    friend class hollin::Singleton<PushNotificationManager>;
    PushNotificationManager() = default;
    std::set<int> ids_;
};
