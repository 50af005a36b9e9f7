// File lookup through search paths, kept table files, and folder helpers.
#include <filesystem>
#include <fstream>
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
        write("deep/only-root.txt", "root-only");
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
        {"the resource root after paths that do not name it", {"lang/", "update/"}, "deep/only-root.txt", "root-only"},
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

// A name that no search path finds is not looked for in the process's
// current folder: a stray file of that name there is neither found nor read.
TEST_F(FilesTest, ANameFoundNowhereIsNotTheCurrentFoldersFile) {
    const std::string elsewhere = testsupport::makeTempDir("cwd");
    ASSERT_TRUE(engine::FileUtils::writeFileAtomically(elsewhere + "stray.txt", "stray"));
    const std::string before = std::filesystem::current_path().string();
    std::filesystem::current_path(elsewhere);
    fu()->setSearchPaths({"lang/", ""});
    const bool exists = fu()->isFileExist("stray.txt");
    const std::string text = fu()->getStringFromFile("stray.txt");
    bool ok = true;
    const auto data = fu()->getFileData("stray.txt", &ok);
    const std::string path = fu()->fullPathForFilename("stray.txt");
    std::filesystem::current_path(before);
    EXPECT_FALSE(exists);
    EXPECT_EQ(text, "");
    EXPECT_FALSE(ok);
    EXPECT_TRUE(data.empty());
    EXPECT_EQ(path, "stray.txt") << "the name comes back unchanged, for the caller's log";
    // An absolute name is the file it names.
    EXPECT_TRUE(fu()->isFileExist(elsewhere + "stray.txt"));
    EXPECT_EQ(fu()->getStringFromFile(elsewhere + "stray.txt"), "stray");
}

// A file put or removed at one path forgets only the lookups that path may
// answer: each name under which a search path (or the root) reaches it.
TEST_F(FilesTest, AFileAtOnePathForgetsOnlyTheLookupsItMayAnswer) {
    fu()->setSearchPaths({root + "update/", "lang/", ""});
    EXPECT_EQ(fu()->fullPathForFilename("a.txt"), root + "update/a.txt");
    EXPECT_EQ(fu()->fullPathForFilename("b.txt"), root + "lang/b.txt");
    EXPECT_EQ(fu()->fullPathForFilename("lang/b.txt"), root + "lang/b.txt");
    EXPECT_EQ(fu()->fullPathForFilename("deep/only-root.txt"), root + "deep/only-root.txt");

    // A b.txt in the update folder, first on the paths, now answers "b.txt";
    // "lang/b.txt" through the root still finds the language folder's.
    ASSERT_TRUE(engine::FileUtils::writeFileAtomically(root + "update/b.txt", "update-b"));
    fu()->purgeCachedEntriesFor(root + "update/b.txt");
    EXPECT_EQ(fu()->getStringFromFile("b.txt"), "update-b");
    EXPECT_EQ(fu()->fullPathForFilename("lang/b.txt"), root + "lang/b.txt");

    // The update's a.txt goes: "a.txt" is found in the language folder, and
    // the lookups the removal cannot change stay.
    const size_t before = fu()->cachedEntryCount();
    ASSERT_TRUE(engine::FileUtils::removeFile(root + "update/a.txt"));
    fu()->purgeCachedEntriesFor(root + "update/a.txt");
    EXPECT_EQ(fu()->cachedEntryCount(), before - 1);
    EXPECT_EQ(fu()->getStringFromFile("a.txt"), "lang");

    // A file under the language folder is reached as "x.txt" by that path
    // and as "lang/x.txt" by the root: both are forgotten.
    EXPECT_EQ(fu()->fullPathForFilename("lang/a.txt"), root + "lang/a.txt");
    ASSERT_TRUE(engine::FileUtils::removeFile(root + "lang/a.txt"));
    fu()->purgeCachedEntriesFor(root + "lang/a.txt");
    EXPECT_EQ(fu()->getStringFromFile("a.txt"), "root");
    EXPECT_EQ(fu()->fullPathForFilename("lang/a.txt"), "lang/a.txt");
    EXPECT_EQ(fu()->fullPathForFilename("deep/only-root.txt"), root + "deep/only-root.txt");
}

// A table file is read once and kept while it stays the same; a file
// replaced (as an update package replaces it), rewritten in place or removed
// is read again.
TEST_F(FilesTest, KeptFilesAreReadOnceWhileTheyStayTheSame) {
    const std::string path = root + "lang/b.txt";
    auto first = fu()->getKeptFileData(path);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(*first, "lang-b");
    EXPECT_EQ(fu()->getKeptFileData(path), first) << "the kept bytes, not a new read";

    ASSERT_TRUE(engine::FileUtils::writeFileAtomically(path, "lang-b"));  // same bytes, a new file
    auto replaced = fu()->getKeptFileData(path);
    ASSERT_NE(replaced, nullptr);
    EXPECT_NE(replaced, first) << "a replaced file is read again";

    std::ofstream(path, std::ios::app) << "+";  // the same file, rewritten
    auto rewritten = fu()->getKeptFileData(path);
    ASSERT_NE(rewritten, nullptr);
    EXPECT_EQ(*rewritten, "lang-b+");
    EXPECT_EQ(*first, "lang-b") << "bytes handed out stay as they were";

    ASSERT_TRUE(engine::FileUtils::removeFile(path));
    EXPECT_EQ(fu()->getKeptFileData(path), nullptr);
    EXPECT_EQ(fu()->getKeptFileData(root + "lang"), nullptr) << "a folder is no file";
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

namespace {

TEST_F(FilesTest, AppendCopyAndEnumerate) {
    using FU = engine::FileUtils;
    // A download appends to a part file and resumes from its size.
    std::string part = root + "tmp/pkg.zip.part";
    EXPECT_EQ(FU::getFileSize(part), -1);
    ASSERT_TRUE(FU::appendToFile(part, "abc", 3));
    ASSERT_TRUE(FU::appendToFile(part, std::string("d\0e", 3).data(), 3));
    EXPECT_EQ(FU::getFileSize(part), 6);
    std::string data;
    ASSERT_TRUE(FU::readFile(part, data));
    EXPECT_EQ(data, std::string("abcd\0e", 6));

    // An unpacked tree is copied over the storage folder, replacing files and keeping others.
    ASSERT_TRUE(FU::writeFileAtomically(root + "unpack/xml/t_item.xml", "new items"));
    ASSERT_TRUE(FU::writeFileAtomically(root + "unpack/img/a/b.png", "png"));
    ASSERT_TRUE(FU::writeFileAtomically(root + "store/xml/t_item.xml", "old items"));
    ASSERT_TRUE(FU::writeFileAtomically(root + "store/keep.txt", "kept"));
    ASSERT_TRUE(FU::copyDirectory(root + "unpack", root + "store"));
    const struct {
        const char* file;
        const char* content;
    } expected[] = {{"store/xml/t_item.xml", "new items"}, {"store/img/a/b.png", "png"}, {"store/keep.txt", "kept"}};
    for (const auto& e : expected) {
        SCOPED_TRACE(e.file);
        ASSERT_TRUE(FU::readFile(root + e.file, data));
        EXPECT_EQ(data, e.content);
    }
    EXPECT_EQ(FU::listEntries(root + "store"), (std::vector<std::string>{"img", "keep.txt", "xml"}));
    EXPECT_EQ(FU::listEntries(root + "missing"), std::vector<std::string>{});

    // Refusals leave everything as it was.
    EXPECT_FALSE(FU::copyFile(root + "missing.txt", root + "store/x.txt"));
    EXPECT_FALSE(FU::copyDirectory(root + "missing", root + "store"));
    EXPECT_FALSE(FU::copyDirectory(root + "store", root + "store/again"));
    EXPECT_FALSE(FU::isDirectory(root + "store/again"));
    ASSERT_TRUE(FU::copyFile(root + "a.txt", root + "deep/er/a.txt"));
    ASSERT_TRUE(FU::readFile(root + "deep/er/a.txt", data));
    EXPECT_EQ(data, "root");
}

}  // namespace
