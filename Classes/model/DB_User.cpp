#include "model/DB_User.h"

#include "engine/base/Platform.h"

namespace {
DB_User* gProfile = nullptr;

long deviceSeconds() { return static_cast<long>(engine::platform::nowEpochSeconds()); }
}  // namespace

DB_User* DB_User::GetData() {
    if (!gProfile) gProfile = new DB_User();
    return gProfile;
}

void DB_User::reset() {
    delete gProfile;
    gProfile = nullptr;
}

// Both clocks are read as epoch seconds, so no zone term enters: a device
// that changes its zone or daylight saving during a session keeps the
// server clock where it is.
long DB_User::getTime() const { return deviceSeconds() - timeDifference_; }

void DB_User::setServerTime(long serverNow) { timeDifference_ = deviceSeconds() - serverNow; }
