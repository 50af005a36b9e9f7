/*
 * Gives native code a JNI environment on whichever thread it runs, and resolves Java classes and
 * static methods through it. The VM must be stored first, since currentEnv() starts from it and
 * the method lookup starts from currentEnv(). Classes are looked up once and then served from a
 * map of global references; method ids are looked up at each request. One mutex guards both the
 * stored VM and the map.
 */
#include "host/jni/JniHelper.h"

#include <map>
#include <mutex>

#include "engine/base/Log.h"
#include "engine/labels/TextMetrics.h"

namespace host {
namespace jni {

namespace {

// Not recursive: cachedClass() and javaVM() take it themselves, so calling them with it held would
// deadlock.
std::mutex& stateMutex() {
    static std::mutex m;
    return m;
}

JavaVM*& storedVM() {
    static JavaVM* vm = nullptr;
    return vm;
}

std::map<std::string, jclass>& classCache() {
    static std::map<std::string, jclass> cache;
    return cache;
}

// Detaches a thread that this helper attached when the thread ends.
struct ThreadAttachment {
    // Stays null on a thread that the VM or other code attached, so the destructor leaves such a
    // thread attached.
    JavaVM* vm = nullptr;
    ~ThreadAttachment() {
        if (vm) vm->DetachCurrentThread();
    }
};

thread_local ThreadAttachment tAttachment;

jclass cachedClass(const std::string& name) {
    std::lock_guard<std::mutex> l(stateMutex());
    auto it = classCache().find(name);
    return it == classCache().end() ? nullptr : it->second;
}

}  // namespace

void setJavaVM(JavaVM* vm) {
    std::lock_guard<std::mutex> l(stateMutex());
    storedVM() = vm;
}

JavaVM* javaVM() {
    std::lock_guard<std::mutex> l(stateMutex());
    return storedVM();
}

JNIEnv* currentEnv() {
    JavaVM* vm = javaVM();
    if (!vm) return nullptr;
    JNIEnv* env = nullptr;
    const jint got = vm->GetEnv(reinterpret_cast<void**>(&env), kJniVersion);
    if (got == JNI_OK) return env;
    if (got != JNI_EDETACHED) {
        engine::log("@@ JNI: GetEnv failed with %d", static_cast<int>(got));
        return nullptr;
    }
    if (vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr) != JNI_OK) {
        engine::log("@@ JNI: the thread could not be attached to the Java VM");
        return nullptr;
    }
    tAttachment.vm = vm;
    return env;
}

bool cacheClass(JNIEnv* env, const char* className) {
    if (!env || !className) return false;
    if (cachedClass(className)) return true;
    // The lock is not held during the lookup, so two threads may both get this far for one class;
    // the slot check below keeps the first reference and releases the second.
    jclass local = env->FindClass(className);
    if (!local) {
        clearPendingException(env, className);
        engine::log("@@ JNI: class %s not found", className);
        return false;
    }
    auto global = static_cast<jclass>(env->NewGlobalRef(local));
    // A local reference is valid only on this thread and for a limited time, which is why the
    // cache holds the global one.
    env->DeleteLocalRef(local);
    if (!global) return false;
    std::lock_guard<std::mutex> l(stateMutex());
    auto& slot = classCache()[className];
    if (slot)
        env->DeleteGlobalRef(global);  // another thread cached it meanwhile
    else
        slot = global;
    return true;
}

// Class references handed out earlier in a StaticMethodInfo are no longer valid after this, as
// they belong to the cache.
void forgetClasses(JNIEnv* env) {
    std::lock_guard<std::mutex> l(stateMutex());
    if (env)
        for (auto& entry : classCache()) env->DeleteGlobalRef(entry.second);
    classCache().clear();
}

bool getStaticMethodInfo(StaticMethodInfo& info, const char* className, const char* methodName, const char* signature) {
    // Reset first, so a failed lookup leaves null fields instead of an earlier result. The env
    // filled in below belongs to the calling thread: use the info there and do not keep it for
    // another thread.
    info = StaticMethodInfo{};
    JNIEnv* env = currentEnv();
    if (!env || !className || !methodName || !signature) return false;
    if (!cacheClass(env, className)) return false;
    jclass cls = cachedClass(className);
    jmethodID id = env->GetStaticMethodID(cls, methodName, signature);
    if (!id) {
        clearPendingException(env, methodName);
        engine::log("@@ JNI: static method %s.%s%s not found", className, methodName, signature);
        return false;
    }
    info.env = env;
    info.classID = cls;
    info.methodID = id;
    return true;
}

jstring newJavaString(JNIEnv* env, const std::string& text) {
    if (!env) return nullptr;
    // NewStringUTF expects the VM's modified UTF-8, which differs from UTF-8
    // for characters beyond the basic plane; going through UTF-16 is exact.
    const std::u16string units = engine::utf8ToUtf16(text);
    // The length is passed along, so a zero character inside the text does not end the string.
    jstring s = env->NewString(reinterpret_cast<const jchar*>(units.data()), static_cast<jsize>(units.size()));
    if (!s) clearPendingException(env, "NewString");
    return s;
}

std::string toUtf8(JNIEnv* env, jstring text) {
    if (!env || !text) return std::string();
    const jsize length = env->GetStringLength(text);
    const jchar* chars = env->GetStringChars(text, nullptr);
    if (!chars) {
        clearPendingException(env, "GetStringChars");
        return std::string();
    }
    // The characters need not end in a zero, so the length bounds the copy; it is made before the
    // VM's buffer is released.
    std::string out =
        engine::utf16ToUtf8(std::u16string(reinterpret_cast<const char16_t*>(chars), length > 0 ? size_t(length) : 0));
    env->ReleaseStringChars(text, chars);
    return out;
}

bool clearPendingException(JNIEnv* env, const char* where) {
    if (!env || !env->ExceptionCheck()) return false;
    env->ExceptionClear();
    engine::log("@@ JNI: Java exception cleared after %s", where ? where : "a call");
    return true;
}

}  // namespace jni
}  // namespace host
