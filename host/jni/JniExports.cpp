// The library's entry points that the Java VM calls: the load hook and the
// native methods of the host activity class. Each converts its Java strings
// to UTF-8 and hands the answer to HostCallbacks, where the game's handlers
// take it (they post their work to the main thread themselves).
#include "host/jni/JniExports.h"

#include <memory>

#include "host/HostActivity.h"
#include "host/HostCallbacks.h"
#include "host/HostMethods.h"
#include "host/jni/JniHelper.h"
#include "host/jni/JniHost.h"

using host::HostCallbacks;
using host::jni::toUtf8;

extern "C" {

JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void* /*reserved*/) {
    host::jni::setJavaVM(vm);
    // Cached now, on the loading thread, whose class loader knows the class.
    if (JNIEnv* env = host::jni::currentEnv()) host::jni::cacheClass(env, host::kHostClassName);
    HostActivity::setBackend(std::make_unique<host::JniHost>());
    return host::jni::kJniVersion;
}

JNIEXPORT void JNICALL Java_com_quorvel_marrowline_Hollin_nativeCloseApp(JNIEnv* /*env*/, jclass /*cls*/) {
    HostCallbacks::closeApp();
}

JNIEXPORT void JNICALL Java_com_quorvel_marrowline_Hollin_nativeLoginCallback(JNIEnv* env, jclass /*cls*/, jint status,
                                                                              jstring source, jstring userId,
                                                                              jstring token, jstring extra) {
    HostCallbacks::loginResult(status, toUtf8(env, source), toUtf8(env, userId), toUtf8(env, token),
                               toUtf8(env, extra));
}

JNIEXPORT void JNICALL Java_com_quorvel_marrowline_Hollin_nativeLogoutCallback(JNIEnv* /*env*/, jclass /*cls*/) {
    HostCallbacks::logoutResult();
}

JNIEXPORT void JNICALL Java_com_quorvel_marrowline_Hollin_nativeGetDeviceIdCallback(
    JNIEnv* env, jclass /*cls*/, jstring systemVersion, jstring model, jstring imei, jstring mac, jstring uniqueId,
    jstring advertisingId, jstring attributionId) {
    host::DeviceIds ids;
    ids.systemVersion = toUtf8(env, systemVersion);
    ids.model = toUtf8(env, model);
    ids.imei = toUtf8(env, imei);
    ids.mac = toUtf8(env, mac);
    ids.uniqueId = toUtf8(env, uniqueId);
    ids.advertisingId = toUtf8(env, advertisingId);
    ids.attributionId = toUtf8(env, attributionId);
    HostCallbacks::deviceIdsResult(ids);
}

JNIEXPORT void JNICALL Java_com_quorvel_marrowline_Hollin_nativePayCallback(JNIEnv* /*env*/, jclass /*cls*/,
                                                                            jint status) {
    HostCallbacks::payResult(status);
}

JNIEXPORT void JNICALL Java_com_quorvel_marrowline_Hollin_nativeGooglePlayCallback(JNIEnv* env, jclass /*cls*/,
                                                                                   jint status, jstring purchaseData,
                                                                                   jstring signature) {
    HostCallbacks::googlePlayResult(status, toUtf8(env, purchaseData), toUtf8(env, signature));
}

}  // extern "C"
