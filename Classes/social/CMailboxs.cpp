/*
 * Keeps the mails' new marks in a single model that Self creates on demand and reset drops, with
 * the clock observer added in the constructor and removed in the destructor.
 */
#include "social/CMailboxs.h"

#include "base/Singleton.h"
#include "shell/ServiceCalls.h"
#include "shell/TimeManager.h"

namespace {
hollin::Singleton<CMailboxs> gMail{"CMailboxs", hollin::ResetOrder::CMailboxs};
}  // namespace

CMailboxs* CMailboxs::Self() { return gMail.get(); }

// The mail check: a repeating 2-second clock observer while the model lives.
CMailboxs::CMailboxs() {
    TimeFormat every2s;
    every2s.second = 2;
    clockObserver_ = TimeManager::getInstance()->addObserver(
        [](TimeFormat) { ServiceCalls::record("CMailboxs mail check"); }, every2s, TimeObserverType_Delay, true);
}

CMailboxs::~CMailboxs() {
    // A handle of 0 counts as no observer, so there is nothing to remove.
    if (clockObserver_) TimeManager::getInstance()->removeObserver(clockObserver_);
}

void CMailboxs::reset() {
    ServiceCalls::record("CMailboxs::reset");
    gMail.drop();
}

bool CMailboxs::haveNewMailInMailBox() const {
    for (bool isNew : newMarks_)
        if (isNew) return true;
    return false;
}
