/*
 * Carries the game's requests to static methods of a Java class. A call takes the method's
 * signature from the host method table, resolves it for the current thread, converts a text
 * argument to a Java string, makes the call and then clears any Java exception. Clearing comes
 * straight after the call because a pending exception would upset the next JNI call on that
 * thread. The object keeps only the class name, so nothing tied to one thread outlives a call.
 */
#include "host/jni/JniHost.h"

#include "engine/base/Log.h"
#include "host/jni/JniHelper.h"

namespace host {

namespace {

// Looks up one of the host's methods under its known signature.
bool lookUp(const std::string& className, const char* name, jni::StaticMethodInfo& info) {
    const HostMethod* m = findHostMethod(name);
    if (!m) {
        engine::logBug("host method without a signature");
        return false;
    }
    return jni::getStaticMethodInfo(info, className.c_str(), m->name, m->signature);
}

}  // namespace

JniHost::JniHost(std::string className) : className_(std::move(className)) {}

// Asks the table directly instead of through lookUp(), so an unknown name is a plain false and not
// logged as a bug. A name in the table still has to exist in the Java class.
bool JniHost::hasMethod(const std::string& name) {
    const HostMethod* m = findHostMethod(name);
    if (!m) return false;
    jni::StaticMethodInfo info;
    return jni::getStaticMethodInfo(info, className_.c_str(), m->name, m->signature);
}

bool JniHost::callVoid(const char* name) {
    jni::StaticMethodInfo info;
    if (!lookUp(className_, name, info)) return false;
    info.env->CallStaticVoidMethod(info.classID, info.methodID);
    return !jni::clearPendingException(info.env, name);
}

bool JniHost::callVoidWithText(const char* name, const std::string& text) {
    jni::StaticMethodInfo info;
    if (!lookUp(className_, name, info)) return false;
    jstring arg = jni::newJavaString(info.env, text);
    if (!arg) return false;
    info.env->CallStaticVoidMethod(info.classID, info.methodID, arg);
    const bool threw = jni::clearPendingException(info.env, name);
    // Deleted by hand: on a thread attached from native code no return to Java would free it, and
    // references would pile up.
    info.env->DeleteLocalRef(arg);
    return !threw;
}

bool JniHost::doPublishLogin() { return callVoid("doPublishLogin"); }
bool JniHost::doPublishLogout() { return callVoid("doPublishLogout"); }
// The result is dropped, so the caller cannot tell from this call whether the request reached the
// host.
void JniHost::doGetDeviceIds() { callVoid("doGetDeviceIds"); }
bool JniHost::doPay(const std::string& orderId) { return callVoidWithText("doPay", orderId); }
bool JniHost::doPayGooglePlay(const std::string& productId) { return callVoidWithText("doPayGooglePlay", productId); }
void JniHost::openWebsite(const std::string& url) { callVoidWithText("openWebsite", url); }
void JniHost::closeApp() { callVoid("closeApp"); }

bool JniHost::doIsFacebookLoggedIn() {
    jni::StaticMethodInfo info;
    if (!lookUp(className_, "doIsFacebookLoggedIn", info)) {
        engine::log("@@ HOST: doIsFacebookLoggedIn is not offered by the host, answering false");
        return false;
    }
    const jboolean on = info.env->CallStaticBooleanMethod(info.classID, info.methodID);
    // After an exception the returned value means nothing, so it is checked before the value is
    // used.
    if (jni::clearPendingException(info.env, "doIsFacebookLoggedIn")) return false;
    return on == JNI_TRUE;
}

int JniHost::doGetApkVersion() {
    jni::StaticMethodInfo info;
    if (!lookUp(className_, "doGetApkVersion", info)) {
        engine::log("@@ HOST: doGetApkVersion is not offered by the host, answering 0");
        return 0;
    }
    const jint version = info.env->CallStaticIntMethod(info.classID, info.methodID);
    if (jni::clearPendingException(info.env, "doGetApkVersion")) return 0;
    return version;
}

// Gives the id the Java method returned, or -1 when the method is missing, the text could not be
// converted or the call threw. The id is what cancelNotification() passes back to the host.
int JniHost::sendNotification(const std::string& text, float delaySeconds) {
    jni::StaticMethodInfo info;
    if (!lookUp(className_, "sendNotification", info)) return -1;
    jstring arg = jni::newJavaString(info.env, text);
    if (!arg) return -1;
    // Arguments go through a C variable argument list, so the compiler does not check their types
    // or order against the signature in the table.
    const jint id = info.env->CallStaticIntMethod(info.classID, info.methodID, arg, static_cast<jfloat>(delaySeconds));
    const bool failed = jni::clearPendingException(info.env, "sendNotification");
    info.env->DeleteLocalRef(arg);
    return failed ? -1 : id;
}

void JniHost::cancelNotification(int id) {
    jni::StaticMethodInfo info;
    if (!lookUp(className_, "cancelNotification", info)) return;
    info.env->CallStaticVoidMethod(info.classID, info.methodID, static_cast<jint>(id));
    jni::clearPendingException(info.env, "cancelNotification");
}

}  // namespace host
