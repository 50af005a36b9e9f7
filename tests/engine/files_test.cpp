// File lookup through search paths, and folder helpers.
#include <string>

#include "support/EngineFixture.h"

namespace {

class FilesTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        root = testsupport::makeTempDir("res");
        auto write = [&](const std::string& rel, const std::string& text) {
            ASSERT_TRUE(engine::FileUtils::writeFileAtomically(root + rel, text));
        };
        write("a.txt", "root");
        write("update/a.txt", "update");
        write("update/only-update.txt", "u");
        write("lang/a.txt", "lang");
        write("lang/b.txt", "lang-b");
        fu()->setResourceRoot(root);
    }
    engine::FileUtils* fu() { return engine::FileUtils::getInstance(); }
    std::string root;
};

struct LookupCase {
    const char* title;
    std::vector<std::string> paths;
    std::string name;
    std::string expectedContent;  // "" = not found
};

TEST_F(FilesTest, SearchPathOrderDecidesWhichFileIsFound) {
    const std::vector<LookupCase> cases = {
        {"the root alone", {""}, "a.txt", "root"},
        {"the first path that has the file wins", {"update/", "lang/", ""}, "a.txt", "update"},
        {"later paths are used when earlier ones lack the file", {"update/", "lang/", ""}, "b.txt", "lang-b"},
        {"a path without a trailing slash", {"lang", ""}, "a.txt", "lang"},
        {"a name found nowhere", {"lang/"}, "nothing.txt", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        fu()->setSearchPaths(c.paths);
        EXPECT_EQ(fu()->getStringFromFile(c.name), c.expectedContent);
        EXPECT_EQ(fu()->isFileExist(c.name), !c.expectedContent.empty());
    }
}

TEST_F(FilesTest, PuttingAPathFirstAndTheCache) {
    fu()->setSearchPaths({""});
    EXPECT_EQ(fu()->fullPathForFilename("a.txt"), root + "a.txt");
    fu()->addSearchPath(root + "update/", true);  // absolute paths are used as they are
    EXPECT_EQ(fu()->fullPathForFilename("a.txt"), root + "update/a.txt") << "changing paths purges the cache";

    // A file that appears later is found after a purge of the cache.
    fu()->setSearchPaths({"lang/", ""});
    EXPECT_EQ(fu()->fullPathForFilename("c.txt"), "c.txt");
    ASSERT_TRUE(engine::FileUtils::writeFileAtomically(root + "c.txt", "late"));
    fu()->fullPathForFilename("a.txt");
    EXPECT_GT(fu()->cachedEntryCount(), 0u);
    fu()->purgeCachedEntries();
    EXPECT_EQ(fu()->getStringFromFile("c.txt"), "late");
    bool ok = false;
    auto data = fu()->getFileData("lang/b.txt", &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(data.size(), 6u);
    fu()->getFileData("none", &ok);
    EXPECT_FALSE(ok);
}

TEST_F(FilesTest, FolderHelpers) {
    EXPECT_EQ(engine::FileUtils::getFileCountInFolder(root + "update"), 2);
    EXPECT_EQ(engine::FileUtils::getFileCountInFolder(root + "missing"), 0);
    EXPECT_TRUE(engine::FileUtils::createDirectory(root + "x/y/z"));
    EXPECT_TRUE(engine::FileUtils::isDirectory(root + "x/y/z"));
    EXPECT_EQ(engine::FileUtils::getFileCountInFolder(root), 1) << "folders are not counted";
    EXPECT_TRUE(engine::FileUtils::removeDirectory(root + "x"));
    EXPECT_FALSE(engine::FileUtils::isDirectory(root + "x"));
    EXPECT_EQ(fu()->getWritablePath(), writableDir_);
}

}  // namespace
