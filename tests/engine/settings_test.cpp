// Settings and the protected store: persistence across a restart of the store,
// typed defaults, whole files after an interrupted write, and flushes during
// a frame written at its end, kept through a kill after it and a clean exit.
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>

#include "support/EngineFixture.h"
#include "host/HostLoop.h"

namespace {

class SettingsTest : public testsupport::EngineTest {
protected:
    engine::UserDefault* ud() { return engine::UserDefault::getInstance(); }
    engine::ProtectedStore* secrets() { return engine::ProtectedStore::getInstance(); }
    // Drops the store from memory, as a restart of the game would.
    void restart() { host::reopenSettings(); }
    // What the file holds now, read past the stores.
    std::string onDisk(const std::string& name) {
        std::string text;
        engine::FileUtils::readFile(writableDir_ + name, text);
        return text;
    }
    // A frame in which the game sets and flushes both stores twice.
    void frameWithFlushes(std::string* seenDuringTheFrame = nullptr) {
        engine::runOnMainThread([this, seenDuringTheFrame] {
            ud()->setStringForKey("account", "1001");
            ud()->flush();
            secrets()->setStringForKey("password", "hunter2");
            secrets()->flush();
            ud()->setIntegerForKey("level", 7);
            ud()->flush();
            if (seenDuringTheFrame) *seenDuringTheFrame = onDisk("UserDefault.xml") + onDisk("protected.xml");
        });
        director()->tick(1.f / 30.f);
    }
};

TEST_F(SettingsTest, TypedValuesPersistAcrossARestart) {
    EXPECT_EQ(ud()->getIntegerForKey("missing", 42), 42);
    EXPECT_EQ(ud()->getStringForKey("missing", "dflt"), "dflt");
    EXPECT_TRUE(ud()->getBoolForKey("missing", true));
    ud()->setIntegerForKey("int", -7);
    ud()->setBoolForKey("bool", true);
    ud()->setStringForKey("text", "名字 <&> \"quoted\"");
    ud()->setDoubleForKey("double", 0.1);
    ud()->setFloatForKey("float", 2.5f);
    ud()->setInt64ForKey("big", 9000000000LL);
    ASSERT_TRUE(ud()->flush());
    restart();
    EXPECT_EQ(ud()->getIntegerForKey("int"), -7);
    EXPECT_TRUE(ud()->getBoolForKey("bool"));
    EXPECT_EQ(ud()->getStringForKey("text"), "名字 <&> \"quoted\"");
    EXPECT_DOUBLE_EQ(ud()->getDoubleForKey("double"), 0.1);
    EXPECT_FLOAT_EQ(ud()->getFloatForKey("float"), 2.5f);
    EXPECT_EQ(ud()->getInt64ForKey("big"), 9000000000LL);
    ud()->deleteValueForKey("int");
    ud()->flush();
    restart();
    EXPECT_EQ(ud()->getIntegerForKey("int", 3), 3);
}

TEST_F(SettingsTest, InterruptedWriteLeavesThePreviousFileWhole) {
    ud()->setStringForKey("account", "first");
    ASSERT_TRUE(ud()->flush());
    ud()->setStringForKey("account", "second");
    for (int i = 0; i < 50; ++i) ud()->setIntegerForKey("k" + std::to_string(i), i);
    engine::FileUtils::setInterruptWritesForTesting(true);
    EXPECT_FALSE(ud()->flush()) << "a write that did not finish is not reported as done";
    engine::FileUtils::setInterruptWritesForTesting(false);
    // After the crash the game reads the file again: it holds the last
    // complete write.
    engine::KeyValueStore afterCrash("UserDefault.xml", 0644);
    EXPECT_EQ(afterCrash.getStringForKey("account"), "first");
    EXPECT_FALSE(afterCrash.hasKey("k0"));
    // The next complete write replaces it.
    EXPECT_TRUE(ud()->flush());
    afterCrash.reload();
    EXPECT_EQ(afterCrash.getStringForKey("account"), "second");
}

TEST_F(SettingsTest, UnreadableFileStartsEmpty) {
    std::string path = ud()->filePath();
    restart();
    ASSERT_TRUE(engine::FileUtils::writeFileAtomically(path, "<settings><entry key=\"a\" value="));
    EXPECT_EQ(ud()->getStringForKey("a", "none"), "none");
    ud()->setStringForKey("a", "fixed");
    EXPECT_TRUE(ud()->flush());
    restart();
    EXPECT_EQ(ud()->getStringForKey("a"), "fixed");
}

// A flush that would write what the file already holds writes nothing (the
// launch sets the same values at every start); a change, even back to an
// older value, is written, and an unreadable file is replaced.
TEST_F(SettingsTest, OnlyAChangeIsWritten) {
    ud()->setStringForKey("ChatEnabled", "No");
    ASSERT_TRUE(ud()->flush());
    const std::string path = ud()->filePath();
    ASSERT_TRUE(std::filesystem::remove(path));
    ud()->setStringForKey("ChatEnabled", "No");
    EXPECT_TRUE(ud()->flush());
    EXPECT_FALSE(std::filesystem::exists(path)) << "the same value again is no change";
    ud()->setStringForKey("ChatEnabled", "Yes");
    ud()->setStringForKey("ChatEnabled", "No");
    EXPECT_TRUE(ud()->flush());
    EXPECT_NE(onDisk("UserDefault.xml").find("ChatEnabled"), std::string::npos) << "a change back is written";

    restart();
    ASSERT_TRUE(engine::FileUtils::writeFileAtomically(path, "<settings><entry key="));
    EXPECT_TRUE(ud()->flush());
    EXPECT_NE(onDisk("UserDefault.xml"), "<settings><entry key=") << "an unreadable file is replaced";
}

TEST_F(SettingsTest, ProtectedStoreIsPrivateAndSeparate) {
    auto* secrets = engine::ProtectedStore::getInstance();
    engine::LogCapture capture;
    secrets->setStringForKey("password", "hunter2");
    ASSERT_TRUE(secrets->flush());
    struct stat st {};
    ASSERT_EQ(::stat(secrets->filePath().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_FALSE(ud()->hasKey("password"));
    EXPECT_FALSE(capture.contains("hunter2"));
    restart();
    EXPECT_EQ(engine::ProtectedStore::getInstance()->getStringForKey("password"), "hunter2");
}

TEST_F(SettingsTest, FlushesDuringAFrameAreWrittenAtItsEnd) {
    std::string seen = "unset";
    frameWithFlushes(&seen);
    EXPECT_EQ(seen, "") << "nothing is written while the frame runs";
    EXPECT_NE(onDisk("UserDefault.xml").find("1001"), std::string::npos);
    EXPECT_NE(onDisk("UserDefault.xml").find("level"), std::string::npos) << "the last flush of the frame counts";
    EXPECT_NE(onDisk("protected.xml").find("hunter2"), std::string::npos);
    EXPECT_FALSE(ud()->isDirty());
    // Outside a frame (a tool, a test) a flush writes at once.
    ud()->setStringForKey("account", "1002");
    EXPECT_TRUE(ud()->flush());
    EXPECT_NE(onDisk("UserDefault.xml").find("1002"), std::string::npos);
}

TEST_F(SettingsTest, AStoreGoneBeforeTheEndOfItsBatchIsWrittenAsItGoes) {
    {
        engine::SettingsWriteBatch batch;
        ud()->setStringForKey("account", "1001");
        ud()->flush();
        engine::UserDefault::destroyInstance();  // the clean exit inside the batch
        EXPECT_NE(onDisk("UserDefault.xml").find("1001"), std::string::npos);
        ud()->setStringForKey("account", "1002");  // a new store, not flushed
    }
    EXPECT_EQ(onDisk("UserDefault.xml").find("1002"), std::string::npos) << "only what was flushed is written";
    restart();
    EXPECT_EQ(ud()->getStringForKey("account"), "1002") << "the clean exit writes what was set";
}

// The game killed right after a frame (the system ends an app in the
// background without a word): what the frame flushed is in the files.
TEST_F(SettingsTest, AKillAfterTheFrameLosesNothing) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The killed run is a process of its own with a fixture of its own: both
    // use the folder named after this process.
    auto folderOf = [](pid_t test) {
        return (std::filesystem::temp_directory_path() / ("hollin-settings-kill-" + std::to_string(test))).string() +
               "/";
    };
    const std::string folder = folderOf(::getpid());
    std::filesystem::remove_all(folder);
    EXPECT_EXIT(
        {
            std::filesystem::remove_all(writableDir_);  // the killed run's own fixture folder
            writableDir_ = folderOf(::getppid());
            engine::FileUtils::getInstance()->setWritablePath(writableDir_);
            frameWithFlushes();
            std::raise(SIGKILL);
        },
        ::testing::KilledBySignal(SIGKILL), "");
    engine::FileUtils::getInstance()->setWritablePath(folder);
    restart();
    EXPECT_EQ(ud()->getStringForKey("account"), "1001");
    EXPECT_EQ(ud()->getIntegerForKey("level"), 7);
    EXPECT_EQ(secrets()->getStringForKey("password"), "hunter2");
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}

}  // namespace
