// Declarations of the library's exported Java entry points (defined in
// JniExports.cpp), for code that registers or calls them directly.
#pragma once

#include <jni.h>

extern "C" {
// Returns the JNI version the library needs; the VM refuses to load a library whose answer it does
// not support.
JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void* reserved);
// Unless registered by hand, a native method is found by this name, which spells out package,
// class and method: renaming the Java side alone makes its call throw UnsatisfiedLinkError. The
// jclass argument marks the Java method as static.
JNIEXPORT void JNICALL Java_com_quorvel_marrowline_Hollin_nativeCloseApp(JNIEnv* env, jclass cls);
JNIEXPORT void JNICALL Java_com_quorvel_marrowline_Hollin_nativeLoginCallback(JNIEnv* env, jclass cls, jint status,
                                                                              jstring source, jstring userId,
                                                                              jstring token, jstring extra);
JNIEXPORT void JNICALL Java_com_quorvel_marrowline_Hollin_nativeLogoutCallback(JNIEnv* env, jclass cls);
// Seven strings of one type: a changed order still compiles, so keep it equal to the Java
// declaration.
JNIEXPORT void JNICALL Java_com_quorvel_marrowline_Hollin_nativeGetDeviceIdCallback(
    JNIEnv* env, jclass cls, jstring systemVersion, jstring model, jstring imei, jstring mac, jstring uniqueId,
    jstring advertisingId, jstring attributionId);
JNIEXPORT void JNICALL Java_com_quorvel_marrowline_Hollin_nativePayCallback(JNIEnv* env, jclass cls, jint status);
JNIEXPORT void JNICALL Java_com_quorvel_marrowline_Hollin_nativeGooglePlayCallback(JNIEnv* env, jclass cls, jint status,
                                                                                   jstring purchaseData,
                                                                                   jstring signature);
}
