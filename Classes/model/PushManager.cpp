#include "model/PushManager.h"

#include "base/Singleton.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/Platform.h"
#include "engine/base/Scheduler.h"
#include "engine/network/HttpClient.h"
#include "engine/network/HttpRequest.h"
#include "engine/nodes/Node.h"
#include "model/RequestKeys.h"
#include "host/HostActivity.h"
#include "model/DB_User.h"
#include "model/NewWeb.h"
#include "model/ServerManage.h"
#include "base/StringHelpers.h"

namespace {

// The poll starts with the model and stops before it goes.
hollin::Singleton<PushManager> s_instance{"PushManager",
                                          hollin::ResetOrder::PushManager,
                                          {[](PushManager& push) { push.startPush(); },
                                           [](PushManager* push) {
                                               push->stopPush();
                                               push->release();
                                           }}};
unsigned s_generation = 0;
// Observer ids count for the process, across every poll the game makes: a
// model that outlives a reset and takes its old registration away from the
// next poll can never hit someone else's observer.
int s_lastObserverId = 0;
// Poll numbers count for the process too: a model's noted count stays
// comparable across a reset of the poll.
uint64_t s_pollsSent = 0;
hollin::Singleton<PushNotificationManager> s_notifications{"PushNotificationManager",
                                                           hollin::ResetOrder::PushNotificationManager};
const char* const kPollKey = "PushManager::requestPush";
const char* const kResendKey = "PushManager::retry";

std::vector<std::string> nonEmptyFields(const std::string& text, const char* separator) {
    std::vector<std::string> out;
    for (auto& field : split(text, separator))
        if (!field.empty()) out.push_back(std::move(field));
    return out;
}

}  // namespace

std::vector<std::pair<std::string, std::string>> parsePushMessages(const std::string& payload) {
    std::vector<std::pair<std::string, std::string>> messages;
    for (const auto& record : nonEmptyFields(payload, "|")) {
        std::vector<std::string> fields = nonEmptyFields(record, "#");
        if (fields.size() != 2) {
            engine::log("@@ DEBUG: push record skipped: %s", record.c_str());
            continue;
        }
        messages.emplace_back(fields[0], fields[1]);
    }
    return messages;
}

PushManager* PushManager::getInstance() { return s_instance.get(); }

bool PushManager::hasInstance() { return s_instance.exists(); }

void PushManager::reset() { s_instance.drop(); }

PushManager::PushManager() : generation_(++s_generation) {}

PushManager::~PushManager() {
    if (engine::Director::hasInstance()) engine::Director::getInstance()->getScheduler()->unscheduleAllForTarget(this);
}

uint64_t PushManager::pollsSent() { return s_pollsSent; }

void PushManager::startPush() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (running_) return;
    engine::Director::getInstance()->getScheduler()->schedule(
        this, kPollKey, [this](float dt) { requestPush(dt); }, kPollInterval, engine::kRepeatForever, 0.f, false);
    running_ = true;
}

void PushManager::stopPush() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!running_) return;
    running_ = false;
    wanted_ = false;
    if (engine::Director::hasInstance()) engine::Director::getInstance()->getScheduler()->unschedule(this, kPollKey);
}

size_t PushManager::observerCount() {
    std::lock_guard<std::mutex> lock(mutex_);
    return observers_.size();
}

void PushManager::requestPush(float) {
    if (!running_) return;
    std::vector<std::pair<uint64_t, std::string>> held;
    held.swap(held_);
    for (const auto& [number, body] : held) {
        answering_ = number;
        handOut(body);
    }
    if (!running_) return;  // an observer stopped the poll
    if (inFlight_) {
        // The server hands out its queued records once, to the poll that
        // reads them: a second poll now would overtake the one out, whose
        // answer is then dropped with its records. It goes after that answer.
        wanted_ = true;
        return;
    }
    ++sequence_;
    const std::string start =
        NewWeb::getInstance()->getPlayerParam() + "&time=" + std::to_string(DB_User::GetData()->getTime()) + "&key=";
    // A poll alike to one sent this second takes a later key (model/RequestKeys.h).
    const int64_t key = RequestKeys::next("user/push\n" + start, engine::platform::nowEpochSeconds());
    lastBody_ = start + std::to_string(key);
    send(std::to_string(sequence_));
}

void PushManager::send(const std::string& tag) {
    const HollinCommonData::ServerData* server = ServerManage::Self()->getLastJoinServer();
    if (!server || server->indexURL.empty()) {
        engine::log("@@ DEBUG: no server to poll");
        return;
    }
    auto* request = engine::HttpRequest::create();
    request->setRequestType(engine::HttpRequest::Type::Post);
    request->setUrl(server->indexURL + "user/push");
    request->setRequestData(lastBody_);
    request->setHeaders({"Content-Type: application/x-www-form-urlencoded"});
    request->setTag(tag);
    unsigned generation = generation_;
    const uint64_t number = ++s_pollsSent;
    answering_ = number;
    lastSent_ = number;
    inFlight_ = true;
    request->setResponseCallback([generation, number](engine::HttpClient* client, engine::HttpResponse* response) {
        PushManager* push = s_instance.peek();
        if (!push || push->generation_ != generation) return;
        if (number == push->lastSent_) push->inFlight_ = false;
        push->answering_ = number;
        push->pushCallback(client, response);
        if (push->wanted_ && push->running_ && !push->inFlight_) {
            push->wanted_ = false;
            push->requestPush(0);
        }
    });
    engine::HttpClient::getInstance()->send(request);
}

int PushManager::addObserver(const std::string& name, PushCallback callback, bool keep) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!running_) return 0;
    PushObserver observer;
    const int id = ++s_lastObserverId;
    observer.id = id;
    observer.name = name;
    observer.keep = keep;
    observer.callback = std::move(callback);
    observers_.push_back(std::move(observer));
    return id;
}

void PushManager::removeObserver(int id) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (size_t i = 0; i < observers_.size(); ++i) {
        if (observers_[i].id == id) {
            observers_.erase(observers_.begin() + static_cast<long>(i));
            return;
        }
    }
}

void PushManager::retry() {
    resendPending_ = true;
    stopPush();
    resendPause_ = NewWeb::nextResendPause(resendPause_);
    engine::Director::getInstance()->getScheduler()->schedule(
        this, kResendKey, [this](float) { resend(); }, 0.f, 0, resendPause_, false);
}

void PushManager::resend() {
    const HollinCommonData::ServerData* server = ServerManage::Self()->getLastJoinServer();
    if (!server || server->indexURL.empty()) {
        // Nothing to resend to: the periodic poll takes over and goes out
        // again once a server list names a server.
        engine::log("@@ DEBUG: no server to poll; the poll waits for its next period");
        resendPending_ = false;
        startPush();
        return;
    }
    send(std::to_string(sequence_));
}

void PushManager::resumeAfterResend() {
    if (!resendPending_) return;
    resendPending_ = false;
    startPush();
}

void PushManager::pushCallback(engine::HttpClient*, engine::HttpResponse* response) {
    if (!response || !response->getHttpRequest()) return;
    if (response->getHttpRequest()->getTag() != std::to_string(sequence_)) return;

    std::string body = response->getResponseDataString();
    const bool answered = response->getErrorCode() == 0 && response->getResponseCode() == 200;
    // "1" and a separator, then the records the server handed over.
    const bool handedOver = answered && body.size() >= 3 && body[0] == '1';
    if (!running_ && !resendPending_) {
        // Polling stopped (a battle began) while this poll was out. The
        // server has handed its records over, so they are handed out before
        // the next poll, once polling runs again.
        if (handedOver) held_.emplace_back(answering_, std::move(body));
        return;
    }
    if (answered && !body.empty() && (body[0] == '0' || body[0] == '3')) {
        // A refusal or "client too old" would be given again at once: the
        // poll is not resent, it waits for its next period.
        engine::log("@@ DEBUG: push poll refused; waiting for the next period");
        resumeAfterResend();
        return;
    }
    if (!handedOver) {
        retry();
        return;
    }
    resendPause_ = 0.f;
    handOut(body);
    resumeAfterResend();
}

void PushManager::handOut(const std::string& body) {
    std::vector<PushObserver> copy;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        copy = observers_;
    }
    std::set<int> fired;
    for (const auto& [name, value] : parsePushMessages(body.substr(2))) {
        for (size_t i = 0; i < copy.size();) {
            PushObserver& observer = copy[i];
            if (observer.name != name) {
                ++i;
                continue;
            }
            PushCallback callback = observer.callback;
            bool keep = observer.keep;
            int id = observer.id;
            bool live = false;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                for (const auto& o : observers_) live = live || o.id == id;
            }
            if (!live) {
                copy.erase(copy.begin() + static_cast<long>(i));
                continue;
            }
            if (callback) callback(observer, value);
            if (keep) {
                ++i;
            } else {
                fired.insert(id);
                copy.erase(copy.begin() + static_cast<long>(i));
            }
        }
    }
    if (!fired.empty()) {
        std::lock_guard<std::mutex> lock(mutex_);
        for (size_t i = 0; i < observers_.size();) {
            if (fired.count(observers_[i].id))
                observers_.erase(observers_.begin() + static_cast<long>(i));
            else
                ++i;
        }
    }
}

PushNotificationManager* PushNotificationManager::getInstance() { return s_notifications.get(); }

void PushNotificationManager::reset() { s_notifications.drop(); }

int PushNotificationManager::fire(const std::string& text, float seconds) {
    if (!HostActivity::hasMethod("sendNotification")) return -1;
    int id = HostActivity::sendNotification(text, seconds);
    if (id >= 0) ids_.insert(id);
    return id;
}

void PushNotificationManager::cancel(int id) {
    if (!ids_.count(id) || !HostActivity::hasMethod("cancelNotification")) return;
    HostActivity::cancelNotification(id);
    ids_.erase(id);
}
