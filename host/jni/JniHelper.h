// Calls between native code and the Java VM that hosts the library: the VM
// stored at load time, the calling thread's JNI environment, static method
// lookup and string conversion.
#pragma once

#include <jni.h>

#include <string>

namespace host {
namespace jni {

// JNI version the library asks for and reports at load time (1.4).
constexpr jint kJniVersion = JNI_VERSION_1_4;

void setJavaVM(JavaVM* vm);
JavaVM* javaVM();

// The calling thread's environment, attaching the thread to the VM when it is
// not attached yet (it is detached again when the thread ends). None when no
// VM is stored or the attach fails.
JNIEnv* currentEnv();

// Looks the class up now and keeps a global reference to it: threads attached
// later resolve classes through the system class loader, which does not know
// the application's classes.
bool cacheClass(JNIEnv* env, const char* className);
// Drops every cached class reference (before the VM goes away).
void forgetClasses(JNIEnv* env);

struct StaticMethodInfo {
    JNIEnv* env = nullptr;
    jclass classID = nullptr;  // a global reference owned by the class cache
    jmethodID methodID = nullptr;
};

// Finds a static method by class, name and signature on the calling thread.
// False when there is no VM, or the class or the method is missing (the Java
// exception that the lookup raised is cleared).
bool getStaticMethodInfo(StaticMethodInfo& info, const char* className, const char* methodName, const char* signature);

// A new local Java string holding the UTF-8 text (malformed bytes become
// U+FFFD); the caller deletes the local reference after the call.
jstring newJavaString(JNIEnv* env, const std::string& text);
// The Java string as UTF-8; "" for a null string.
std::string toUtf8(JNIEnv* env, jstring text);

// Clears a pending Java exception and logs where it happened; true when there
// was one.
bool clearPendingException(JNIEnv* env, const char* where);

}  // namespace jni
}  // namespace host
