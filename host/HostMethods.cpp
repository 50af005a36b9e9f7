/*
 * Holds a fixed table of method names with their JNI signatures and finds an entry by a linear
 * scan for the exact name, giving null when there is none.
 */
#include "host/HostMethods.h"

namespace host {

namespace {
// In a signature the arguments stand in parentheses before the result: "(Ljava/lang/String;F)I"
// takes a string and a float and returns an int.
const HostMethod kMethods[] = {
    {"doPublishLogin", "()V"},
    {"doPublishLogout", "()V"},
    {"doGetDeviceIds", "()V"},
    {"doPay", "(Ljava/lang/String;)V"},
    {"doPayGooglePlay", "(Ljava/lang/String;)V"},
    {"doIsFacebookLoggedIn", "()Z"},
    {"doGetApkVersion", "()I"},
    {"openWebsite", "(Ljava/lang/String;)V"},
    {"sendNotification", "(Ljava/lang/String;F)I"},
    {"cancelNotification", "(I)V"},
    {"closeApp", "()V"},
};
}  // namespace

const HostMethod* hostMethodsBegin() { return kMethods; }
// One past the last row, computed from the array's size, so an added row is covered by itself.
const HostMethod* hostMethodsEnd() { return kMethods + sizeof(kMethods) / sizeof(kMethods[0]); }

const HostMethod* findHostMethod(const std::string& name) {
    for (const HostMethod* m = hostMethodsBegin(); m != hostMethodsEnd(); ++m)
        if (name == m->name) return m;
    return nullptr;
}

}  // namespace host
