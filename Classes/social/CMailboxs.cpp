#include "social/CMailboxs.h"

#include "shell/ServiceCalls.h"
#include "shell/TimeManager.h"

namespace {
CMailboxs* gMail = nullptr;
}  // namespace

CMailboxs* CMailboxs::Self() {
    if (!gMail) {
        gMail = new CMailboxs();
        TimeFormat every2s;
        every2s.second = 2;
        gMail->clockObserver_ = TimeManager::getInstance()->addObserver(
            [](TimeFormat) { ServiceCalls::record("CMailboxs mail check"); }, every2s, TimeObserverType_Delay, true);
    }
    return gMail;
}

void CMailboxs::reset() {
    ServiceCalls::record("CMailboxs::reset");
    if (!gMail) return;
    if (gMail->clockObserver_) TimeManager::getInstance()->removeObserver(gMail->clockObserver_);
    delete gMail;
    gMail = nullptr;
}

bool CMailboxs::haveNewMailInMailBox() const {
    for (bool isNew : newMarks_)
        if (isNew) return true;
    return false;
}
