// Settings and the protected store: persistence across a restart of the store,
// typed defaults, and whole files after an interrupted write.
#include <sys/stat.h>

#include <string>

#include "support/EngineFixture.h"
#include "host/HostLoop.h"

namespace {

class SettingsTest : public testsupport::EngineTest {
protected:
    engine::UserDefault* ud() { return engine::UserDefault::getInstance(); }
    // Drops the store from memory, as a restart of the game would.
    void restart() { host::reopenSettings(); }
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

}  // namespace
