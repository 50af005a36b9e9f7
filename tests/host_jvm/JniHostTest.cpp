// The JNI backend and the exported callbacks against a real Java VM: a small
// stand-in of the host activity class is compiled with javac and loaded into
// a VM started in this process. This program is separate from the other host
// tests because the VM uses SIGSEGV for its own purposes, which the address
// sanitizer must leave to it.
#if defined(HOLLIN_HAVE_JNI) && defined(HOLLIN_JVM_LIBRARY) && defined(HOLLIN_JAVAC)

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "engine/base/Log.h"
#include "host/HostActivity.h"
#include "host/HostCallbacks.h"
#include "host/jni/JniExports.h"
#include "host/jni/JniHelper.h"
#include "host/jni/JniHost.h"
#include "app/AppDelegate.h"
#include "app/RendererEntry.h"
#include "shell/GameScene.h"
#include "support/GameReset.h"
#include "support/ShellScene.h"
#include "model/PayController.h"
#include "model/PublishManager.h"
#include "support/EngineFixture.h"
#include "support/Journal.h"

// The sanitizer runtime finds this function by its name while the program starts, hence the C
// linkage and default visibility; "used" keeps it in the binary although nothing here calls it.
extern "C" __attribute__((used, visibility("default"))) const char* __asan_default_options() {
    return "handle_segv=0:allow_user_segv_handler=1";
}
// The leak checker cannot read the thread-local blocks of the VM's threads
// (it faults on them), and memory the VM keeps in its own mappings looks
// unreferenced to it. The same holds for the thread-local state the TLS
// library (linked in through the HTTP test server) keeps per thread.
extern "C" __attribute__((used, visibility("default"))) const char* __lsan_default_options() { return "use_tls=0"; }
// Each "leak:" line drops reports whose allocation stack passes through the named library, so
// leaks with no such frame are still reported.
extern "C" __attribute__((used, visibility("default"))) const char* __lsan_default_suppressions() {
    return "leak:libjvm.so\nleak:libjli.so\nleak:libjava.so\nleak:libcrypto.so\n";
}

namespace {

const char* kHostSource = R"java(
package com.quorvel.marrowline;

public class Hollin {
    public static final StringBuilder calls = new StringBuilder();
    public static boolean facebook = true;
    public static boolean throwOnLogin = false;
    public static boolean throwOnNotify = false;
    public static boolean throwOnPay = false;
    public static int storeStatus = 0;
    private static int nextNotification = 40;

    static void record(String s) { calls.append(s).append(';'); }
    public static String takeCalls() { String s = calls.toString(); calls.setLength(0); return s; }

    public static void doPublishLogin() {
        record("doPublishLogin");
        if (throwOnLogin) throw new IllegalStateException("login broke");
        nativeLoginCallback(0, "12", "fb-1", "tok-\u767B\uD83D\uDE00", "x");
    }
    public static void doPublishLogout() { record("doPublishLogout"); nativeLogoutCallback(); }
    public static void doGetDeviceIds() {
        record("doGetDeviceIds");
        nativeGetDeviceIdCallback("13", "Pixel", "356938035643809", "02:1A:2B:3C:4D:5E", "0123456789abcdef",
                                  "adid", "af-1");
    }
    public static void doPay(String order) {
        record("doPay " + order);
        if (throwOnPay) throw new IllegalStateException("payment broke");
        nativePayCallback(order.isEmpty() ? 1 : 0);
    }
    public static void doPayGooglePlay(String product) {
        record("doPayGooglePlay " + product);
        if (throwOnPay) throw new IllegalStateException("store broke");
        nativeGooglePlayCallback(storeStatus, "{\"productId\":\"" + product + "\"}", "c2ln");
    }
    // Answers as a host does from a thread of its own: some twice, some unasked.
    public static void answerFromThread() throws InterruptedException {
        Thread t = new Thread(() -> {
            nativeGetDeviceIdCallback("1", "m1", "i1", "mac1", "u1", "ad1", "af1");
            nativeGetDeviceIdCallback("2", "m2", "i2", "mac2", "u2", "ad2", "af2");
            nativeLoginCallback(0, "12", "fb-2", "tok-2", "");
            nativeLogoutCallback();
            nativePayCallback(0);
            nativeGooglePlayCallback(1, "", "");
        });
        t.start();
        t.join();
    }
    public static boolean doIsFacebookLoggedIn() { return facebook; }
    public static int doGetApkVersion() { return 321; }
    public static void openWebsite(String url) { record("openWebsite " + url + " " + url.length()); }
    public static int sendNotification(String text, float delay) {
        if (throwOnNotify) throw new RuntimeException("no notifications");
        record("sendNotification " + text + " " + delay);
        return nextNotification++;
    }
    public static void cancelNotification(int id) { record("cancelNotification " + id); }
    public static void closeApp() { record("closeApp"); nativeCloseApp(); }

    static native void nativeCloseApp();
    static native void nativeLoginCallback(int status, String source, String userId, String token, String extra);
    static native void nativeLogoutCallback();
    static native void nativeGetDeviceIdCallback(String a, String b, String c, String d, String e, String f, String g);
    static native void nativePayCallback(int status);
    static native void nativeGooglePlayCallback(int status, String data, String signature);
}
)java";

// A host that offers almost nothing: one method, and one under another signature.
const char* kLiteSource = R"java(
package com.quorvel.marrowline;

public class HollinLite {
    public static long doGetApkVersion() { return 5L; }
    public static void closeApp() { }
}
)java";

// The host's renderer: it calls the native entry whenever its GL surface is created.
const char* kRendererSource = R"java(
package com.quorvel.marrowline;

public class HollinRenderer {
    public static void onSurfaceCreated(int width, int height) { nativeInit(width, height); }
    static native void nativeInit(int width, int height);
}
)java";

using CreateVm = jint (*)(JavaVM**, void**, void*);

// The one VM of this process (a VM cannot be created twice).
class JavaVmEnvironment : public ::testing::Environment {
public:
    // Non-null only while a VM is running; TearDown relies on that to decide whether there is
    // anything to shut down.
    static JavaVM* vm;
    // An empty string means the VM and its native methods are ready. Setup problems are noted here
    // instead of asserted, so a machine without a working JDK skips the tests rather than failing
    // them.
    static std::string skipReason;

    // Each stage needs the one before it: the sources are written, compiled into the same
    // directory, and that directory becomes the class path of the VM. A stage that fails leaves
    // its reason and returns.
    void SetUp() override {
        // Names are appended to this path without a separator, so it has to end in a slash.
        dir_ = testsupport::makeTempDir("jvm");
        const std::string src = dir_ + "com/quorvel/marrowline/";
        std::filesystem::create_directories(src);
        // The temporary stream is closed at the end of the statement, so the source is completely
        // on disk before javac reads it.
        std::ofstream(src + "Hollin.java") << kHostSource;
        std::ofstream(src + "HollinLite.java") << kLiteSource;
        std::ofstream(src + "HollinRenderer.java") << kRendererSource;
        // The quotes keep paths with spaces together in the shell. With -d the classes land under
        // dir_ in their package directories, where the class path expects them, and the compiler's
        // messages go to javac.log.
        const std::string cmd = std::string("'") + HOLLIN_JAVAC + "' -nowarn -d '" + dir_ + "' '" + src +
                                "Hollin.java' '" + src + "HollinLite.java' '" + src + "HollinRenderer.java' > '" +
                                dir_ + "javac.log' 2>&1";
        if (std::system(cmd.c_str()) != 0) {
            skipReason = "javac could not compile the host stand-in";
            return;
        }
        // Looking the entry point up at run time turns a library that cannot be loaded into a
        // skip. The handle is not closed, because the VM keeps running code from that library.
        void* lib = dlopen(HOLLIN_JVM_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        auto create = lib ? reinterpret_cast<CreateVm>(dlsym(lib, "JNI_CreateJavaVM")) : nullptr;
        if (!create) {
            skipReason = std::string("the Java VM library could not be loaded: ") + HOLLIN_JVM_LIBRARY;
            return;
        }
        // The option below holds a bare pointer into this string, so the string must live until
        // the VM has been created.
        std::string classPath = "-Djava.class.path=" + dir_;
        // -Xrs makes the VM use fewer operating system signals, which leaves them to the test
        // program. The small heap and the serial collector keep the VM light, with fewer threads
        // of its own.
        JavaVMOption options[] = {{const_cast<char*>(classPath.c_str()), nullptr},
                                  {const_cast<char*>("-Xrs"), nullptr},
                                  {const_cast<char*>("-Xmx64m"), nullptr},
                                  {const_cast<char*>("-XX:+UseSerialGC"), nullptr}};
        JavaVMInitArgs args{};
        args.version = JNI_VERSION_1_8;
        args.nOptions = sizeof(options) / sizeof(options[0]);
        args.options = options;
        // With JNI_FALSE the VM refuses to start on an option it does not know, which ends up as a
        // skip reason instead of a VM with other settings.
        args.ignoreUnrecognized = JNI_FALSE;
        JNIEnv* env = nullptr;
        // On success the calling thread becomes attached and env is valid for that thread only. On
        // failure vm is reset, since TearDown would otherwise try to destroy a VM that does not
        // exist.
        if (create(&vm, reinterpret_cast<void**>(&env), &args) != JNI_OK) {
            vm = nullptr;
            skipReason = "the Java VM could not be started";
            return;
        }
        registerNatives(env);
    }

    // Runs after the last test, also when all were skipped. The cached classes, the stored VM
    // pointer and the backend are dealt with while the VM still exists; destroying it first would
    // leave them referring to a dead VM.
    void TearDown() override {
        if (vm) {
            JNIEnv* env = nullptr;
            // This is the thread that created the VM, so it is still attached and GetEnv can hand
            // out its environment.
            vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_4);
            host::jni::forgetClasses(env);
            host::jni::setJavaVM(nullptr);
            HostActivity::setBackend(nullptr);
            vm->DestroyJavaVM();
            vm = nullptr;
        }
        // The overload with an error code does not throw, so a directory that cannot be removed
        // does not break the end of the run.
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

private:
    // The test program is not a library the VM loaded, so the native methods
    // are bound explicitly to the exported functions.
    void registerNatives(JNIEnv* env) {
        // With no Java method on the stack, FindClass searches the system class loader, that is,
        // the class path given at start. A failure leaves an exception pending, which has to be
        // cleared before other JNI calls are made.
        jclass cls = env->FindClass("com/quorvel/marrowline/Hollin");
        if (!cls) {
            env->ExceptionClear();
            skipReason = "the host stand-in class did not load";
            return;
        }
        const JNINativeMethod methods[] = {
            {const_cast<char*>("nativeCloseApp"), const_cast<char*>("()V"),
             reinterpret_cast<void*>(&Java_com_quorvel_marrowline_Hollin_nativeCloseApp)},
            {const_cast<char*>("nativeLoginCallback"),
             const_cast<char*>("(ILjava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V"),
             reinterpret_cast<void*>(&Java_com_quorvel_marrowline_Hollin_nativeLoginCallback)},
            {const_cast<char*>("nativeLogoutCallback"), const_cast<char*>("()V"),
             reinterpret_cast<void*>(&Java_com_quorvel_marrowline_Hollin_nativeLogoutCallback)},
            {const_cast<char*>("nativeGetDeviceIdCallback"),
             const_cast<char*>("(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;"
                               "Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V"),
             reinterpret_cast<void*>(&Java_com_quorvel_marrowline_Hollin_nativeGetDeviceIdCallback)},
            {const_cast<char*>("nativePayCallback"), const_cast<char*>("(I)V"),
             reinterpret_cast<void*>(&Java_com_quorvel_marrowline_Hollin_nativePayCallback)},
            {const_cast<char*>("nativeGooglePlayCallback"),
             const_cast<char*>("(ILjava/lang/String;Ljava/lang/String;)V"),
             reinterpret_cast<void*>(&Java_com_quorvel_marrowline_Hollin_nativeGooglePlayCallback)},
        };
        // A failure here does not stop the method: the renderer is still tried, and if that fails
        // too, its reason replaces this one. Either reason is enough to skip the tests.
        if (env->RegisterNatives(cls, methods, sizeof(methods) / sizeof(methods[0])) != JNI_OK) {
            env->ExceptionClear();
            skipReason = "the native methods could not be registered";
        }
        // Local references are freed automatically when a native method returns to Java. This code
        // was not called from Java, so they would last as long as the thread stays attached.
        env->DeleteLocalRef(cls);

        jclass renderer = env->FindClass("com/quorvel/marrowline/HollinRenderer");
        const JNINativeMethod init[] = {
            {const_cast<char*>("nativeInit"), const_cast<char*>("(II)V"),
             reinterpret_cast<void*>(&Java_com_quorvel_marrowline_HollinRenderer_nativeInit)}};
        // The null check comes first, so RegisterNatives is not called without a class.
        // ExceptionClear then serves both cases, a class that was not found and a method that did
        // not match.
        if (!renderer || env->RegisterNatives(renderer, init, 1) != JNI_OK) {
            env->ExceptionClear();
            skipReason = "the renderer's native method could not be registered";
        }
        if (renderer) env->DeleteLocalRef(renderer);
    }

    // Holds the sources, the compiled classes and the javac log; TearDown removes it as a whole.
    std::string dir_;
};

JavaVM* JavaVmEnvironment::vm = nullptr;
std::string JavaVmEnvironment::skipReason;

// The initializer runs before main, which registers the environment in time for GoogleTest to set
// it up ahead of the first test and tear it down after the last. GoogleTest owns the object and
// deletes it; the pointer exists only to force the call.
const auto* const kVmEnvironment = ::testing::AddGlobalTestEnvironment(new JavaVmEnvironment);

// What the callbacks delivered, one entry per delivery, so a size check also catches an answer
// that came twice. In logins and store the first string of an entry is the status, followed by the
// arguments in order.
struct Answers {
    std::vector<std::vector<std::string>> logins;
    int logouts = 0;
    std::vector<host::DeviceIds> ids;
    std::vector<int> pays;
    std::vector<std::vector<std::string>> store;
    int closes = 0;
};

class JniHostTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The skip returns from SetUp with env_ still null. GoogleTest runs TearDown all the same,
        // which is why env_ is checked there.
        if (!JavaVmEnvironment::skipReason.empty()) GTEST_SKIP() << JavaVmEnvironment::skipReason;
        // Called by hand because no System.loadLibrary loads this program. The result 0x00010004
        // is JNI_VERSION_1_4, the JNI version the library asks for.
        ASSERT_EQ(JNI_OnLoad(JavaVmEnvironment::vm, nullptr), 0x00010004);
        env_ = host::jni::currentEnv();
        ASSERT_NE(env_, nullptr);
        using host::HostCallbacks;
        // These handlers capture the fixture, so they must be gone before it is destroyed;
        // TearDown clears them first.
        HostCallbacks::setLoginHandler(
            [this](int s, const std::string& a, const std::string& b, const std::string& c, const std::string& d) {
                answers_.logins.push_back({std::to_string(s), a, b, c, d});
            });
        HostCallbacks::setLogoutHandler([this] { ++answers_.logouts; });
        HostCallbacks::setDeviceIdsHandler([this](const host::DeviceIds& ids) { answers_.ids.push_back(ids); });
        HostCallbacks::setPayHandler([this](int s) { answers_.pays.push_back(s); });
        HostCallbacks::setGooglePlayHandler([this](int s, const std::string& d, const std::string& sig) {
            answers_.store.push_back({std::to_string(s), d, sig});
        });
        HostCallbacks::setCloseAppHandler([this] { ++answers_.closes; });
        // The list of calls is static in Java, so leftovers from an earlier test are dropped here.
        takeCalls();
    }
    void TearDown() override {
        host::HostCallbacks::clearHandlers();
        // The Java flags are static fields of a class that stays loaded, so a value set by one
        // test would reach the next. When the test was skipped there is no environment and nothing
        // to reset.
        if (env_) {
            setInt("storeStatus", 0);
            setFlag("throwOnLogin", false);
            setFlag("throwOnNotify", false);
            setFlag("throwOnPay", false);
            setFlag("facebook", true);
        }
        EngineTest::TearDown();
    }

    // What the Java host recorded since the last call, as "call;call;".
    std::string takeCalls() {
        host::jni::StaticMethodInfo info;
        if (!host::jni::getStaticMethodInfo(info, host::kHostClassName, "takeCalls", "()Ljava/lang/String;"))
            return "<no takeCalls>";
        // The Java method returns its list and empties it, so two calls in a row give the record
        // and then an empty string.
        auto s = static_cast<jstring>(env_->CallStaticObjectMethod(info.classID, info.methodID));
        std::string out = host::jni::toUtf8(env_, s);
        env_->DeleteLocalRef(s);
        return out;
    }
    // Looks up takeCalls only to get the class ID; the method is not invoked, so the recorded
    // calls stay in place. "Z" is the JNI signature of a boolean field.
    void setFlag(const char* name, bool on) {
        host::jni::StaticMethodInfo info;
        if (!host::jni::getStaticMethodInfo(info, host::kHostClassName, "takeCalls", "()Ljava/lang/String;")) return;
        jfieldID f = env_->GetStaticFieldID(info.classID, name, "Z");
        // A fatal assertion in a helper returns from the helper only; the test goes on, marked as
        // failed.
        ASSERT_NE(f, nullptr) << name;
        env_->SetStaticBooleanField(info.classID, f, on ? JNI_TRUE : JNI_FALSE);
    }

    // Gets the class the same way as setFlag; "I" is the signature of an int field.
    void setInt(const char* name, int value) {
        host::jni::StaticMethodInfo info;
        if (!host::jni::getStaticMethodInfo(info, host::kHostClassName, "takeCalls", "()Ljava/lang/String;")) return;
        jfieldID f = env_->GetStaticFieldID(info.classID, name, "I");
        ASSERT_NE(f, nullptr) << name;
        env_->SetStaticIntField(info.classID, f, value);
    }
    // For static methods without arguments or result. An exception thrown in Java is cleared and
    // counts as a failure, so it cannot stay pending and disturb the JNI calls that follow.
    void callStatic(const char* name) {
        host::jni::StaticMethodInfo info;
        ASSERT_TRUE(host::jni::getStaticMethodInfo(info, host::kHostClassName, name, "()V")) << name;
        env_->CallStaticVoidMethod(info.classID, info.methodID);
        EXPECT_FALSE(host::jni::clearPendingException(env_, name)) << name;
    }

    // A JNI environment belongs to one thread; this one is for the thread that ran SetUp, and
    // another thread has to get its own.
    JNIEnv* env_ = nullptr;
    Answers answers_;
};

namespace jni = host::jni;

TEST_F(JniHostTest, LoadInstallsTheJniHost) {
    EXPECT_STREQ(HostActivity::backend()->backendName(), "jni");
    EXPECT_EQ(HostActivity::desktop(), nullptr);
    EXPECT_EQ(jni::javaVM(), JavaVmEnvironment::vm);
    // Walks the bridge's own table of host methods, so a method added there must also be added to
    // kHostSource, with the same signature, for this test to pass.
    for (const auto* m = host::hostMethodsBegin(); m != host::hostMethodsEnd(); ++m)
        EXPECT_TRUE(HostActivity::hasMethod(m->name)) << m->name << m->signature;
}

TEST_F(JniHostTest, CallsReachTheJavaHostAndItsAnswersComeBack) {
    HostActivity::doPublishLogin();
    HostActivity::doGetDeviceIds();
    HostActivity::doPay("ORDER-9");
    HostActivity::doPay("");
    HostActivity::doPayGooglePlay("gem_60");
    HostActivity::doPublishLogout();
    HostActivity::closeApp();
    EXPECT_EQ(takeCalls(),
              "doPublishLogin;doGetDeviceIds;doPay ORDER-9;doPay ;doPayGooglePlay gem_60;doPublishLogout;closeApp;");

    ASSERT_EQ(answers_.logins.size(), 1u);
    // The token passes through Java as 767B D83D DE00. In standard UTF-8 the surrogate pair
    // becomes the four bytes F0 9F 98 80; JNI's modified UTF-8 would give six, ED A0 BD ED B8 80,
    // and fail here.
    EXPECT_EQ(answers_.logins[0],
              (std::vector<std::string>{"0", "12", "fb-1", "tok-\xE7\x99\xBB\xF0\x9F\x98\x80", "x"}));
    ASSERT_EQ(answers_.ids.size(), 1u);
    const host::DeviceIds& ids = answers_.ids[0];
    // All seven values differ, so two swapped arguments would be noticed.
    EXPECT_EQ((std::vector<std::string>{ids.systemVersion, ids.model, ids.imei, ids.mac, ids.uniqueId,
                                        ids.advertisingId, ids.attributionId}),
              (std::vector<std::string>{"13", "Pixel", "356938035643809", "02:1A:2B:3C:4D:5E", "0123456789abcdef",
                                        "adid", "af-1"}));
    EXPECT_EQ(answers_.pays, (std::vector<int>{0, 1}));
    ASSERT_EQ(answers_.store.size(), 1u);
    EXPECT_EQ(answers_.store[0], (std::vector<std::string>{"0", "{\"productId\":\"gem_60\"}", "c2ln"}));
    EXPECT_EQ(answers_.logouts, 1);
    EXPECT_EQ(answers_.closes, 1);
}

TEST_F(JniHostTest, ArgumentsAndResultsKeepTheirValues) {
    EXPECT_TRUE(HostActivity::doIsFacebookLoggedIn());
    setFlag("facebook", false);
    EXPECT_FALSE(HostActivity::doIsFacebookLoggedIn());
    EXPECT_EQ(HostActivity::doGetApkVersion(), 321);

    const int first = HostActivity::sendNotification("\xE4\xBD\x93\xE5\x8A\x9B", 2.5f);
    const int second = HostActivity::sendNotification("", 0.f);
    // The counter in Java is static and runs on across tests, so only the step between two ids is
    // checked, not their values.
    EXPECT_EQ(second, first + 1);
    HostActivity::cancelNotification(first);
    // The page address carries a character beyond the basic plane: two UTF-16 units in Java.
    HostActivity::openWebsite("https://x.example/\xF0\x9F\x98\x80");
    EXPECT_EQ(takeCalls(), "sendNotification \xE4\xBD\x93\xE5\x8A\x9B 2.5;sendNotification  0.0;cancelNotification " +
                               std::to_string(first) + ";openWebsite https://x.example/\xF0\x9F\x98\x80 20;");
}

TEST_F(JniHostTest, JavaExceptionsAreClearedAndTheCallFails) {
    setFlag("throwOnLogin", true);
    setFlag("throwOnNotify", true);
    engine::LogCapture log;
    EXPECT_FALSE(HostActivity::doPublishLogin()) << "no answer will come";
    EXPECT_EQ(HostActivity::sendNotification("t", 1.f), -1);
    EXPECT_EQ(log.count("Java exception cleared"), 2u);
    // With an exception pending most JNI calls are not allowed, so the call into Java further down
    // depends on this.
    EXPECT_FALSE(env_->ExceptionCheck());
    EXPECT_TRUE(answers_.logins.empty());
    // The VM is usable afterwards.
    EXPECT_EQ(HostActivity::doGetApkVersion(), 321);
}

TEST_F(JniHostTest, MethodsTheHostLacksAreSkipped) {
    // Two ways to lack a method: a class that loads but offers little, and a class that cannot be
    // found at all. Both must give the same fallback values and leave no exception pending.
    const struct {
        const char* className;
    } hosts[] = {{"com/quorvel/marrowline/HollinLite"}, {"com/quorvel/marrowline/NoSuchHost"}};
    for (const auto& h : hosts) {
        HostActivity::setBackend(std::make_unique<host::JniHost>(h.className));
        // A new capture for each host, so the messages of the first round cannot satisfy the
        // checks of the second.
        engine::LogCapture log;
        EXPECT_FALSE(HostActivity::hasMethod("doPay")) << h.className;
        EXPECT_FALSE(HostActivity::doPublishLogin()) << h.className;
        EXPECT_FALSE(HostActivity::doPay("o")) << h.className;
        HostActivity::openWebsite("u");
        HostActivity::cancelNotification(1);
        EXPECT_FALSE(HostActivity::doIsFacebookLoggedIn()) << h.className;
        // HollinLite offers doGetApkVersion only under another signature.
        EXPECT_EQ(HostActivity::doGetApkVersion(), 0) << h.className;
        EXPECT_EQ(HostActivity::sendNotification("t", 1.f), -1) << h.className;
        EXPECT_TRUE(log.contains("doIsFacebookLoggedIn is not offered by the host, answering false"));
        EXPECT_TRUE(log.contains("doGetApkVersion is not offered by the host, answering 0"));
        EXPECT_FALSE(env_->ExceptionCheck()) << h.className;
    }
    HostActivity::setBackend(std::make_unique<host::JniHost>("com/quorvel/marrowline/HollinLite"));
    // Shows that lookups in HollinLite do work, so the misses above come from absent methods and
    // not from a class that failed to load.
    EXPECT_TRUE(HostActivity::hasMethod("closeApp"));
    EXPECT_TRUE(answers_.logins.empty());
    EXPECT_TRUE(answers_.pays.empty());
}

TEST_F(JniHostTest, ACallFromAThreadTheVmHasNotSeenAttachesIt) {
    // Starts at -1, which neither the Java method (321) nor the fallback for a missing method (0)
    // returns.
    int version = -1;
    bool attachedDuring = false;
    std::thread glThread([&] {
        version = HostActivity::doGetApkVersion();
        JNIEnv* env = nullptr;
        // GetEnv succeeds only on an attached thread, so it has to be asked from inside the new
        // thread, after the call. The results are read once join has returned.
        attachedDuring = JavaVmEnvironment::vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_4) == JNI_OK;
    });
    glThread.join();
    EXPECT_EQ(version, 321);
    EXPECT_TRUE(attachedDuring);
}

TEST_F(JniHostTest, JavaStringsConvertBothWays) {
    const struct {
        const char* what;
        std::string utf8;
        // Counted in UTF-16 units as Java does: F0 9F 98 80 is one character but has length 2, and
        // in "a\xFF" the bad byte becomes one U+FFFD, which also makes 2.
        jsize javaLength;
        std::string back;  // what comes back from Java
    } cases[] = {
        {"ascii", "doPay", 5, "doPay"},
        {"empty", "", 0, ""},
        {"chinese", "\xE7\x99\xBB\xE9\x99\x86", 2, "\xE7\x99\xBB\xE9\x99\x86"},
        {"beyond the basic plane", "\xF0\x9F\x98\x80", 2, "\xF0\x9F\x98\x80"},
        {"embedded nul", std::string("a\0b", 3), 3, std::string("a\0b", 3)},
        {"malformed", "a\xFF", 2, "a\xEF\xBF\xBD"},
    };
    for (const auto& c : cases) {
        jstring s = jni::newJavaString(env_, c.utf8);
        ASSERT_NE(s, nullptr) << c.what;
        EXPECT_EQ(env_->GetStringLength(s), c.javaLength) << c.what;
        // The embedded nul has to come back as a single zero byte; modified UTF-8 would write it
        // as C0 80.
        EXPECT_EQ(jni::toUtf8(env_, s), c.back) << c.what;
        env_->DeleteLocalRef(s);
    }
    EXPECT_EQ(jni::toUtf8(env_, nullptr), "");
}

TEST_F(JniHostTest, ExportsTakeNullStringsAsEmpty) {
    jstring token = jni::newJavaString(env_, "tok");
    // The exports are called directly, as the VM would call them, with null for the class
    // argument. Only the token is set, so its position in the result shows that the empty strings
    // did not shift the others.
    Java_com_quorvel_marrowline_Hollin_nativeLoginCallback(env_, nullptr, 0, nullptr, nullptr, token, nullptr);
    Java_com_quorvel_marrowline_Hollin_nativeGooglePlayCallback(env_, nullptr, 4, nullptr, nullptr);
    // Eight nulls: the class argument and the seven strings.
    Java_com_quorvel_marrowline_Hollin_nativeGetDeviceIdCallback(env_, nullptr, nullptr, nullptr, nullptr, nullptr,
                                                                 nullptr, nullptr, nullptr);
    env_->DeleteLocalRef(token);
    ASSERT_EQ(answers_.logins.size(), 1u);
    EXPECT_EQ(answers_.logins[0], (std::vector<std::string>{"0", "", "", "tok", ""}));
    ASSERT_EQ(answers_.store.size(), 1u);
    EXPECT_EQ(answers_.store[0], (std::vector<std::string>{"4", "", ""}));
    ASSERT_EQ(answers_.ids.size(), 1u);
    EXPECT_EQ(answers_.ids[0].uniqueId, "");
}

// The host bridge takes its answers through the exported callbacks: each is
// handed to the main thread, and answers given twice or unasked do nothing.
TEST_F(JniHostTest, TheBridgeTakesTheHostsAnswersOnTheMainThread) {
    // Takes out the fixture's recording handlers, since from here on the answers have to reach the
    // bridge and not answers_.
    host::HostCallbacks::clearHandlers();
    PublishManager* bridge = PublishManager::getInstance();
    std::vector<PublishLoginInfo> logins;
    bridge->getPublishLogin([&](const PublishLoginInfo& info) { logins.push_back(info); });
    EXPECT_EQ(takeCalls(), "doPublishLogin;");
    EXPECT_EQ(bridge->getPublishLoginToken(), "") << "the answer waits for the main thread";
    pump(1);
    EXPECT_EQ(takeCalls(), "doGetDeviceIds;") << "a login asks for the device ids";
    // The device ids were requested while the login was being delivered, so their answer needs
    // further rounds of the main loop.
    pump(3);
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_TRUE(logins[0].success);
    EXPECT_EQ(logins[0].text, "tok-\xE7\x99\xBB\xF0\x9F\x98\x80");
    EXPECT_EQ(bridge->getLoginUserId(), "fb-1");
    takeCalls();

    // Emptied here so that the check for GameManage::resetGame below sees only what
    // answerFromThread causes.
    testsupport::clearJournal();
    EXPECT_EQ(bridge->getvUID(), "0123456789abcdef");
    // The Java method joins its thread before it returns, so all six answers have been handed over
    // from a foreign thread by the time of the next check.
    callStatic("answerFromThread");
    EXPECT_EQ(bridge->getvUID(), "0123456789abcdef") << "the answers wait for the main thread";
    pump(3);
    // Both sets of ids are delivered in the order they were sent, so "u1" is overwritten by "u2".
    EXPECT_EQ(bridge->getvUID(), "u2") << "the later answer stands";
    EXPECT_EQ(bridge->getDeviceId(), "u2");
    EXPECT_EQ(bridge->getAppflyerId(), "af2");
    EXPECT_EQ(bridge->getvModel(), "m2");
    EXPECT_EQ(logins.size(), 1u) << "a login nobody asked for";
    EXPECT_EQ(bridge->getLoginUserId(), "fb-1");
    EXPECT_TRUE(testsupport::journal("GameManage::resetGame").empty()) << "a logout nobody asked for";

    // A store purchase the host reports as failed ends the purchase once.
    engine::FileUtils::getInstance()->addSearchPath("Data");
    setInt("storeStatus", 1);
    std::vector<bool> paid;
    PayController::buyItemGooglePlay(3, [&](bool ok) { paid.push_back(ok); });
    EXPECT_EQ(takeCalls(), "doPayGooglePlay com.vintrels.kvtm.t3;");
    pump(3);
    // Sends another payment answer and another store answer after the purchase has ended; paid
    // must still hold the single false.
    callStatic("answerFromThread");
    pump(3);
    EXPECT_EQ(paid, std::vector<bool>{false});
}

// A payment the Java host throws on is never answered: the call reports it,
// and the purchase ends at once as a failure, once.
TEST_F(JniHostTest, APaymentTheHostThrowsOnEndsAsAFailure) {
    setFlag("throwOnPay", true);
    EXPECT_FALSE(HostActivity::doPay("ORDER-1"));
    EXPECT_FALSE(HostActivity::doPayGooglePlay("gem_60"));
    EXPECT_FALSE(env_->ExceptionCheck());
    EXPECT_EQ(takeCalls(), "doPay ORDER-1;doPayGooglePlay gem_60;");
    EXPECT_TRUE(answers_.pays.empty());
    EXPECT_TRUE(answers_.store.empty());

    host::HostCallbacks::clearHandlers();
    PublishManager::getInstance();
    engine::FileUtils::getInstance()->addSearchPath("Data");
    std::vector<bool> paid;
    PayController::buyItemGooglePlay(3, [&](bool ok) { paid.push_back(ok); });
    // Checked before any pump, unlike the store's own failure report, which waits for the main
    // loop. The call itself failed, so there is no answer to wait for.
    EXPECT_EQ(paid, std::vector<bool>{false}) << "at once: no answer will come";
    EXPECT_FALSE(PayController::isPending());
    // Gives a second, delayed result the chance to show up before the count is checked.
    pump(3);
    EXPECT_EQ(paid.size(), 1u);
}

// The host's renderer starts the game through the exported entry: the first
// surface launches it, a later one (the GL context was recreated) reloads the
// GL state and tells the game it came back.
TEST_F(JniHostTest, RendererEntryLaunchesTheGameAndReloadsAfterAContextLoss) {
    // The first surface counts as a launch only if no game is running, so the test starts from a
    // reset state and resets again at its end.
    testsupport::resetGame();
    testsupport::quietLoginScreen();
    int foregrounds = 0;
    engine::NotificationCenter::getInstance()->addObserver(this, "event_come_to_foreground",
                                                           [&](engine::Ref*) { ++foregrounds; });
    host::jni::StaticMethodInfo info;
    ASSERT_TRUE(
        host::jni::getStaticMethodInfo(info, "com/quorvel/marrowline/HollinRenderer", "onSurfaceCreated", "(II)V"));
    // Goes through the Java renderer, so the registered nativeInit binding is tested along with
    // the entry itself.
    env_->CallStaticVoidMethod(info.classID, info.methodID, 1280, 720);
    ASSERT_FALSE(host::jni::clearPendingException(env_, "onSurfaceCreated"));
    AppDelegate* delegate = appDelegate();
    ASSERT_NE(delegate, nullptr);
    EXPECT_EQ(director()->getOpenGLView()->getFrameSize(), engine::Size(1280, 720));
    EXPECT_EQ(director()->getRunningScene(), GameScene::getInstance());
    EXPECT_EQ(foregrounds, 0);

    // Read after the launch, which may invalidate state on its own, so that the difference belongs
    // to the second surface alone.
    const long invalidations = engine::gl::record().stateInvalidations;
    env_->CallStaticVoidMethod(info.classID, info.methodID, 1280, 720);
    ASSERT_FALSE(host::jni::clearPendingException(env_, "onSurfaceCreated"));
    // The same pointer as before: the second surface reuses the running game instead of creating
    // another one.
    EXPECT_EQ(appDelegate(), delegate);
    EXPECT_EQ(foregrounds, 1);
    EXPECT_EQ(engine::gl::record().stateInvalidations, invalidations + 1);
    // The observer refers to the local counter, so it is removed before that goes out of scope.
    engine::NotificationCenter::getInstance()->removeAllObservers(this);
    testsupport::resetGame();
}

}  // namespace

#endif  // HOLLIN_HAVE_JNI && HOLLIN_JVM_LIBRARY && HOLLIN_JAVAC
