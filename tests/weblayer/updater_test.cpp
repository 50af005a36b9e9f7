// The resource package updater against the local game server: the version
// check's decisions, a whole update from packages made by Info-ZIP's zip,
// every error code, refused entry names, a download that breaks off and
// resumes, and a disk that fills up while unpacking.
#include <signal.h>
#include <sys/resource.h>

#include <filesystem>
#include <memory>

#include "core/DevServer.h"
#include "core/UpdatePackages.h"
#include "model/AssetsManager.h"
#include "model/PackageEntryName.h"
#include "support/CaseNames.h"
#include "support/EngineFixture.h"
#include "support/LoopbackServer.h"
#include "support/PumpUntil.h"
#include "support/ZipFixtures.h"

namespace fs = std::filesystem;
using testsupport::fileTree;

namespace {

// Ends in a slash so that a folder's name can be appended directly. Each folder below it holds the
// plain files of one package.
const std::string kPackages = std::string(HOLLIN_TEST_DATA_DIR) + "/update/";

// Keeps the updater's callbacks as text in the order they came, so a test can compare the whole
// sequence at once. Codes appear as their numbers, for example "error 3".
class Recorder : public AssetsManagerDelegateProtocol {
public:
    void onError(AssetsManager::ErrorCode code) override { events.push_back("error " + std::to_string(code)); }
    void onProgress(int percent) override { events.push_back("progress " + std::to_string(percent)); }
    void onSuccess() override { events.push_back("success"); }
    void onUnzip() override { events.push_back("unzip"); }

    // Progress and unzip events do not count, since they come before the end of a fetch. An error
    // matches by its beginning, whatever its code.
    bool hasOutcome() const {
        for (const auto& e : events)
            if (e == "success" || e.rfind("error", 0) == 0) return true;
        return false;
    }
    // The success or error events, in order.
    std::vector<std::string> outcomes() const {
        std::vector<std::string> out;
        for (const auto& e : events)
            if (e == "success" || e.rfind("error", 0) == 0) out.push_back(e);
        return out;
    }
    // Grows over the whole test, so helpers that wait for a new outcome compare against the count
    // they saw before.
    std::vector<std::string> events;
};

// Joins an updater to a local server and records what it reports. A test usually sets the records
// and the offer, runs check(), and then calls fetchNext() once for each package.
class UpdaterTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Port 0 lets the system choose a free port, and baseUrl() then tells the updater where
        // the server is.
        ASSERT_TRUE(server_.start(0));
        storage_ = writableDir_ + "Update/";
    }
    void TearDown() override {
        // The updater goes first, while the engine and the server it uses are still there.
        updater_.reset();
        EngineTest::TearDown();
        server_.stop();
    }

    AssetsManager& updater() {
        // Built on first use, so that a test can prepare the folder and the records before. The
        // constructor sets the records to zero when it has to create the folder itself.
        if (!updater_) {
            updater_ = std::make_unique<AssetsManager>(server_.baseUrl() + "download/",
                                                       server_.baseUrl() + "version?ver=", storage_);
            updater_->setDelegate(&delegate_);
        }
        return *updater_;
    }

    // What the server answers to the version check and the packages it serves. A test that leaves
    // the packages out queues its own replies or fetches nothing. The size is in bytes, and 3072
    // is reported as 3.
    void offer(int data, int image, std::map<std::string, std::string> packages = {}, int size = 0) {
        // The server's state is changed through withState(), since the server may be answering
        // requests meanwhile.
        server_.withState([&](devserver::GameState& s) {
            s.update.dataVersion = data;
            s.update.imageVersion = image;
            s.update.size = size;
            s.update.packages = std::move(packages);
        });
    }

    // Packages of the fixture folder, each zipped by Info-ZIP in another way:
    // pictures stored, without folder entries, all stored, all deflated.
    std::map<std::string, std::string> infoZipPackages() {
        // The keys are the paths the updater asks for: one data package, and one numbered package
        // for each image version.
        return {{"download/xml.zip", testsupport::infoZip(kPackages + "xml", "-n .png")},
                {"download/android/1.zip", testsupport::infoZip(kPackages + "android/1", "-D")},
                {"download/android/2.zip", testsupport::infoZip(kPackages + "android/2", "-0")},
                {"download/android/3.zip", testsupport::infoZip(kPackages + "android/3")}};
    }

    // Records of an installed update, whose folder exists.
    void setRecords(int data, int image) {
        // The folder has to exist before the updater is built, or its constructor would put both
        // records back to zero.
        ASSERT_TRUE(engine::FileUtils::createDirectory(storage_));
        auto* s = engine::UserDefault::getInstance();
        s->setIntegerForKey(AssetsManager::kDataVersionKey, data);
        s->setIntegerForKey(AssetsManager::kImageVersionKey, image);
        s->flush();
    }
    // Read through the updater's static getters, so this needs no updater and does not build one.
    std::pair<int, int> records() const {
        return {AssetsManager::getRecordDataVersion(), AssetsManager::getRecordImageVersion()};
    }

    // Pumps until the check's report (or nothing) has been delivered.
    bool check() {
        // The return value tells whether there is something to fetch. Reports go to the delegate
        // later, hence the frames pumped after the call.
        const bool found = updater().checkUpdate();
        pump(2);
        return found;
    }
    // Fetches the next package; the outcome event.
    std::string fetchNext() {
        // The count of earlier outcomes separates this fetch from those before it, as the recorder
        // is not cleared in between.
        const size_t before = delegate_.outcomes().size();
        updater().update();
        const bool done = testsupport::pumpUntil([&] { return delegate_.outcomes().size() > before; }, 10.0);
        // A few more frames give a second report of the same fetch the chance to arrive, which
        // tests that count the outcomes rely on.
        pump(2);
        return done ? delegate_.outcomes().back() : "no outcome";
    }
    // The files of the update folder, without the updater's own.
    std::map<std::string, std::string> installed() const { return fileTree(storage_); }

    devserver::Server server_;
    std::string storage_;
    // Declared before the updater that holds its address, so it is also destroyed after it.
    Recorder delegate_;
    std::unique_ptr<AssetsManager> updater_;
};

// ---------------------------------------------------------------------------
// The version check.

struct CheckCase {
    // One version check: the records before it, the server's reply as data version, image version
    // and size in bytes, and what the updater must conclude. The expected size is the byte count
    // divided by 1024.
    const char* name;
    int recordedData, recordedImage;
    const char* reply;
    int httpStatus;
    bool found;
    const char* report;  // "" when nothing is reported
    bool dataNeeded, imagesNeeded;
    float size;
    bool wiped;
};

// Gives the parameterized cases the server and the updater of UpdaterTest.
class VersionCheckTest : public UpdaterTest, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(VersionCheckTest, DecidesWhatToFetch) {
    const CheckCase& c = GetParam();
    setRecords(c.recordedData, c.recordedImage);
    ASSERT_TRUE(engine::FileUtils::createDirectory(storage_));
    // A file from an earlier update. Whether it is still there after the check shows if the update
    // folder was emptied.
    ASSERT_TRUE(engine::FileUtils::writeFileAtomically(storage_ + "earlier.png", "old"));
    server_.queueReply("version", devserver::ScriptedReply{c.reply, c.httpStatus});

    // The updater is built inside this call, after the records and the file are in place, so it
    // starts from an existing installation.
    EXPECT_EQ(check(), c.found);
    // The whole event list is compared, so an unexpected extra report fails the case too.
    if (*c.report) {
        EXPECT_EQ(delegate_.events, std::vector<std::string>{c.report});
    } else {
        EXPECT_TRUE(delegate_.events.empty());
    }
    EXPECT_EQ(updater().needUpdateData(), c.dataNeeded);
    EXPECT_EQ(updater().needUpdateImages(), c.imagesNeeded);
    EXPECT_FLOAT_EQ(updater().getUpdateSize(), c.size);
    EXPECT_EQ(installed().count("earlier.png"), c.wiped ? 0u : 1u);
    if (c.wiped) {
        // Emptying the folder also has to forget the versions, or the updater would believe that
        // files it just removed were installed.
        EXPECT_EQ(records(), std::make_pair(0, 0));
        EXPECT_EQ(updater().getCurrentImageVersion(), 0);
    }

    auto seen = server_.requestsTo("version");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "GET");
    // Just the image version is sent. The data version is compared on this side after the reply
    // has come.
    EXPECT_EQ(seen[0].query, "ver=" + std::to_string(c.recordedImage) + "&platform=android");
}

// Error 1 covers a failed or too short reply, error 2 an answer with nothing to fetch. "1##3#0#"
// loses its empty pieces and reads as 1, 3, 0, while "a#b#c" reads as three zeros. An offered
// image version 2 below the recorded 5 empties the folder, so data version 1 is needed again
// although it was recorded.
INSTANTIATE_TEST_SUITE_P(
    Replies, VersionCheckTest,
    ::testing::Values(
        CheckCase{"BothNew", 0, 0, "1#3#3072", 200, true, "", true, true, 3.f, false},
        CheckCase{"NothingNew", 1, 3, "1#3#0", 200, false, "error 2", false, false, 0.f, false},
        CheckCase{"OnlyImages", 1, 1, "1#3#2048", 200, true, "", false, true, 2.f, false},
        CheckCase{"ShortReply", 0, 0, "1#3", 200, false, "error 1", false, false, 0.f, false},
        CheckCase{"EmptyPiecesDropped", 1, 3, "1##3#0#", 200, false, "error 2", false, false, 0.f, false},
        CheckCase{"NotNumbersReadAsZeros", 0, 0, "a#b#c", 200, false, "error 2", false, false, 0.f, false},
        CheckCase{"ServerError", 0, 0, "1#3#3072", 500, false, "error 1", false, false, 0.f, false},
        CheckCase{"ImagesWentBack", 1, 5, "1#2#100", 200, true, "", true, true, 100.f / 1024.f, true},
        CheckCase{"ImagesWentBackToNothing", 0, 5, "0#0#0", 200, false, "error 2", false, false, 0.f, true}),
    testsupport::caseNames(&CheckCase::name));

TEST_F(UpdaterTest, ASecondCheckAfterASuccessfulOneSendsAndReportsNothing) {
    offer(1, 3);
    ASSERT_TRUE(check());
    // The first result stands: the second call returns false without asking the server, so there
    // is no "error 2" either.
    EXPECT_FALSE(check());
    EXPECT_TRUE(delegate_.events.empty());
    EXPECT_EQ(server_.requestsTo("version").size(), 1u);
}

TEST_F(UpdaterTest, AServerThatIsNotThereIsANetworkError) {
    // Uses an updater of its own, because the one from updater() points at the running server.
    // Nothing listens on these ports, so the connection fails.
    auto absent = std::make_unique<AssetsManager>(
        "http://127.0.0.1:" + std::to_string(testsupport::unusedLoopbackPort()) + "/download/",
        "http://127.0.0.1:" + std::to_string(testsupport::unusedLoopbackPort()) + "/version?ver=", storage_);
    absent->setDelegate(&delegate_);
    EXPECT_FALSE(absent->checkUpdate());
    pump(2);
    EXPECT_EQ(delegate_.events, std::vector<std::string>{"error 1"});
    // A failed check may be tried again.
    EXPECT_FALSE(absent->checkUpdate());
    pump(2);
    // Two checks give two reports, which shows that a failed check does not block the next one as
    // a successful one does.
    EXPECT_EQ(delegate_.events.size(), 2u);
}

TEST_F(UpdaterTest, WithoutAVersionCheckAddressNothingIsAsked) {
    // An empty address ends the check before a request is made, and no error is reported for it.
    AssetsManager none(server_.baseUrl() + "download/", "", storage_);
    none.setDelegate(&delegate_);
    EXPECT_FALSE(none.checkUpdate());
    pump(2);
    EXPECT_TRUE(delegate_.events.empty());
    EXPECT_EQ(server_.requestCount(), 0u);
}

TEST_F(UpdaterTest, ANewUpdateFolderStartsFromVersionZero) {
    auto* settings = engine::UserDefault::getInstance();
    // Records without a folder, as when the files were deleted but the settings stayed. Trusting
    // them would skip packages whose files are gone.
    settings->setIntegerForKey(AssetsManager::kDataVersionKey, 4);
    settings->setIntegerForKey(AssetsManager::kImageVersionKey, 7);
    ASSERT_FALSE(engine::FileUtils::isDirectory(storage_));
    // Constructing the updater is enough to create the folder and clear the records; no check is
    // needed.
    AssetsManager fresh("", "", storage_);
    EXPECT_TRUE(engine::FileUtils::isDirectory(storage_));
    EXPECT_EQ(records(), std::make_pair(0, 0));
    setRecords(4, 7);
    AssetsManager again("", "", storage_);
    EXPECT_EQ(records(), std::make_pair(4, 7)) << "an existing folder keeps its records";
}

// ---------------------------------------------------------------------------
// Fetching.

TEST_F(UpdaterTest, FetchesTheDataPackageThenEveryImagePackageInOrder) {
    // Data version 1 and image version 3 over zero records make four packages: the data first,
    // then images 1, 2 and 3.
    offer(1, 3, infoZipPackages(), 3072);
    ASSERT_TRUE(check());

    std::vector<std::pair<int, int>> recordsAfter;
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(fetchNext(), "success") << "package " << i;
        // The records are taken after each package, because each step has to be saved by itself.
        // An update that stops halfway can then go on from the last finished package.
        recordsAfter.push_back(records());
    }
    EXPECT_EQ(recordsAfter, (std::vector<std::pair<int, int>>{{1, 0}, {1, 1}, {1, 2}, {1, 3}}));
    EXPECT_TRUE(updater().isAllUpdated());
    EXPECT_EQ(updater().getCurrentImageVersion(), 3);

    std::vector<std::string> paths;
    // The request for the version check comes first, so four packages make five requests.
    for (const auto& r : server_.requests()) paths.push_back(r.path);
    EXPECT_EQ(paths, (std::vector<std::string>{"version", "download/xml.zip", "download/android/1.zip",
                                               "download/android/2.zip", "download/android/3.zip"}));

    // Every file of every package, and nothing of the updater's own.
    std::map<std::string, std::string> expected;
    // The folders are read in the order of installation, so a file found in more than one package
    // is expected with its last contents.
    for (const char* folder : {"xml", "android/1", "android/2", "android/3"})
        for (auto& [name, data] : fileTree(kPackages + folder)) expected[name] = data;
    EXPECT_EQ(installed(), expected);
    // Checked in both places, since the extraction folder must be left neither in the update
    // folder nor in the work folder.
    EXPECT_FALSE(fs::exists(storage_ + AssetsManager::kExtractFolderName));
    EXPECT_FALSE(fs::exists(updater().getWorkPath() + AssetsManager::kExtractFolderName));

    // Each package: progress rising to 100, then the unpacking, then success.
    std::vector<int> progress;
    int packages = 0;
    bool unzipped = false;
    for (const auto& e : delegate_.events) {
        if (e.rfind("progress ", 0) == 0) {
            // The number starts after the nine characters of "progress ".
            int p = std::stoi(e.substr(9));
            if (!progress.empty()) {
                EXPECT_GE(p, progress.back()) << "package " << packages;
            }
            progress.push_back(p);
        } else if (e == "unzip") {
            // The value -1 stands for a package without any progress event and makes the
            // comparison with 100 fail.
            EXPECT_EQ(progress.empty() ? -1 : progress.back(), 100) << "package " << packages;
            unzipped = true;
        } else if (e == "success") {
            EXPECT_TRUE(unzipped) << "package " << packages;
            // Progress begins again with each package, so values from the last one must not be
            // compared with the next.
            progress.clear();
            unzipped = false;
            ++packages;
        }
    }
    EXPECT_EQ(packages, 4);

    // Nothing more to fetch: update() does nothing.
    updater().update();
    pump(5);
    // Still the five requests from before, so update() asked for nothing once the last package was
    // in.
    EXPECT_EQ(server_.requestCount(), 5u);
    EXPECT_FALSE(updater().isDownloading());
}

TEST_F(UpdaterTest, TheLocalServerBuildsItsPackagesFromAFolder) {
    devserver::UpdateOffer built;
    std::string error;
    // Builds the packages from the same folder with the server's own code instead of the zip
    // program, so both kinds of archive are installed by these tests.
    ASSERT_TRUE(devserver::loadUpdatePackages(kPackages, built, &error)) << error;
    offer(1, 3, built.packages);
    // Image version 1 counts as installed, so the images start with package 2 while the data
    // package is still needed.
    setRecords(0, 1);
    ASSERT_TRUE(check());
    for (const char* expected : {"download/xml.zip", "download/android/2.zip", "download/android/3.zip"}) {
        ASSERT_EQ(fetchNext(), "success");
        EXPECT_EQ(server_.requests().back().path, expected);
    }
    // A file several folders deep shows that the missing parent folders are created while
    // installing.
    EXPECT_EQ(installed().at("Loading/deep/nested/icon.png"),
              testsupport::readBytes(kPackages + "android/3/Loading/deep/nested/icon.png"));
    EXPECT_EQ(records(), std::make_pair(1, 3));
}

TEST_F(UpdaterTest, OnlyTheLastImagePackageClearsTheFileLookupCache) {
    // Data version 0 is no newer than the record, so the two fetches below are both image
    // packages.
    offer(0, 2, infoZipPackages());
    setRecords(0, 0);
    ASSERT_TRUE(check());
    auto* files = engine::FileUtils::getInstance();
    // One lookup puts an entry into the cache, so there is something to be cleared.
    files->fullPathForFilename("Data/server.xml");
    ASSERT_GT(files->cachedEntryCount(), 0u);
    ASSERT_EQ(fetchNext(), "success");
    // After image package 1 of 2 the cache is still filled. It is emptied once the second package
    // completes the update.
    EXPECT_GT(files->cachedEntryCount(), 0u);
    ASSERT_EQ(fetchNext(), "success");
    EXPECT_EQ(files->cachedEntryCount(), 0u);
}

TEST_F(UpdaterTest, AnImageVersionBelowTheRecordedOneStartsAgainFromNothing) {
    // The recorded image version 5 is above the offered 2, so the check clears the folder and the
    // old picture with it.
    setRecords(1, 5);
    ASSERT_TRUE(engine::FileUtils::writeFileAtomically(storage_ + "Loading/old.png", "from version 5"));
    offer(1, 2, infoZipPackages());
    ASSERT_TRUE(check());
    // Three packages, the data and images 1 and 2, because the data record of 1 was dropped
    // together with the files.
    for (int i = 0; i < 3; ++i) ASSERT_EQ(fetchNext(), "success");
    EXPECT_EQ(installed().count("Loading/old.png"), 0u);
    EXPECT_EQ(installed().count("Language.xml"), 1u) << "the data package is fetched again";
    EXPECT_EQ(records(), std::make_pair(1, 2));
}

// ---------------------------------------------------------------------------
// Failures: each is reported once, the records stay, and nothing of the
// package reaches the update folder.

struct BadPackage {
    // One package reply that has to fail, and the error expected for it. The bytes come from a
    // function, so the archive is built when the case runs and not while the tests are being
    // registered.
    const char* name;
    std::function<std::string()> bytes;
    int httpStatus;
    const char* outcome;
};

// Gives each bad package a server and an updater of its own.
class BadPackageTest : public UpdaterTest, public ::testing::WithParamInterface<BadPackage> {};

// A deflated zip whose first entry's compressed data is damaged.
std::string damagedZip() {
    // The name has 14 characters, so the damaged byte at 30 + 14 + 5 = 49 is the sixth of the
    // compressed data. The headers stay intact, and the fault can show only while the entry is
    // being unpacked.
    std::string zip = testsupport::craftZip({{"Data/table.xml", std::string(4000, 'x') + "end"}});
    // The local header is 30 bytes plus the name; the data follows.
    zip[30 + 14 + 5] ^= 0x5a;
    return zip;
}

TEST_P(BadPackageTest, FailsWithoutTouchingTheInstalledFiles) {
    const BadPackage& c = GetParam();
    setRecords(0, 0);
    // A file under a name that a data package would install, so a partial installation would show
    // as changed or added contents.
    ASSERT_TRUE(engine::FileUtils::writeFileAtomically(storage_ + "Data/table.xml", "installed"));
    // The offer holds no packages, so the queued reply is what the updater gets for its download.
    offer(1, 0);
    server_.queueReply("download/xml.zip", devserver::ScriptedReply{c.bytes(), c.httpStatus});
    ASSERT_TRUE(check());

    EXPECT_EQ(fetchNext(), c.outcome);
    EXPECT_EQ(delegate_.outcomes(), std::vector<std::string>{c.outcome}) << "reported once";
    // The versions stay as they were, so the updater still knows that the package is missing.
    EXPECT_EQ(records(), std::make_pair(0, 0));
    // The whole folder is compared, which also catches new files from entries that came before the
    // bad one.
    EXPECT_EQ(installed(), (std::map<std::string, std::string>{{"Data/table.xml", "installed"}}));
    EXPECT_FALSE(updater().isDownloading());
    EXPECT_TRUE(updater().needUpdateData()) << "the package can be fetched again";
}

// Error 1 stands for a download that failed and error 3 for an archive that could not be unpacked.
// The truncated archive keeps its first 100 bytes and so loses the directory a zip has at its end.
// Refused entry names count as an unpacking error too.
INSTANTIATE_TEST_SUITE_P(
    Packages, BadPackageTest,
    ::testing::Values(
        BadPackage{"NotAZip", [] { return std::string("this is no zip archive at all"); }, 200, "error 3"},
        BadPackage{"DamagedEntry", damagedZip, 200, "error 3"},
        BadPackage{"TruncatedArchive", [] { return testsupport::infoZip(kPackages + "xml").substr(0, 100); }, 200,
                   "error 3"},
        BadPackage{"NotFound", [] { return std::string(); }, 404, "error 1"},
        BadPackage{"ServerError", [] { return std::string("1#"); }, 500, "error 1"},
        BadPackage{"AbsoluteName",
                   [] {
                       return testsupport::craftZip({{"/tmp/hollin-zip-slip.txt", "x"}});
                   },
                   200, "error 3"},
        BadPackage{"ParentStep",
                   [] {
                       return testsupport::craftZip({{"../outside.txt", "x"}});
                   },
                   200, "error 3"},
        BadPackage{"ParentStepDeeper",
                   [] {
                       // The first entry is harmless and the second climbs out of the folder. One
                       // bad name fails the whole package, so Data/ok.xml must not be installed
                       // either.
                       return testsupport::craftZip({{"Data/ok.xml", "fine"}, {"Data/../../outside.txt", "x"}});
                   },
                   200, "error 3"},
        BadPackage{"ParentFolderEntry",
                   [] {
                       // A folder entry has no contents to write, but its name is held to the same
                       // rule.
                       return testsupport::craftZip({{"../", ""}});
                   },
                   200, "error 3"},
        BadPackage{"NameTooLong",
                   [] {
                       return testsupport::craftZip({{std::string(600, 'a'), "x"}});
                   },
                   200, "error 3"}),
    testsupport::caseNames(&BadPackage::name));

TEST_F(UpdaterTest, RefusedNamesWriteNothingOutsideTheUpdateFolder) {
    setRecords(0, 0);
    offer(1, 0);
    // Seen from the update folder, the second name enters a, comes back, and climbs two more
    // levels, which ends in the parent of writableDir_.
    server_.queueReply("download/xml.zip",
                       testsupport::craftZip({{"../outside.txt", "x"}, {"a/../../../escaped.txt", "y"}}));
    ASSERT_TRUE(check());
    EXPECT_EQ(fetchNext(), "error 3");
    EXPECT_FALSE(fs::exists(writableDir_ + "outside.txt"));
    EXPECT_FALSE(fs::exists(writableDir_ + "escaped.txt"));
    // The path ends in a slash, so the first parent_path() only removes that slash and the second
    // goes up one level.
    EXPECT_FALSE(fs::exists(fs::path(writableDir_).parent_path().parent_path() / "escaped.txt"));
}

// Entries named like the updater's own files are installed once, under
// their own names, and stay when the next package comes.
TEST_F(UpdaterTest, EveryEntryIsInstalledOnceUnderItsOwnName) {
    // These names begin like the extraction folder and the download pieces. Unpacking beside the
    // update folder keeps them apart from the updater's own files, so they need no special
    // treatment.
    const std::map<std::string, std::string> entries = {
        {"_unpack/animations/run.png", "under the extraction folder's name"},
        {"animations/run.png", "the package's own"},
        {"_unpack/_unpack/deeper.xml", "twice"},
        {"_download_xml1.zip", "named like a piece"},
        {"Data/table.xml", "a table"},
    };
    setRecords(0, 0);
    // Two packages, because cleaning up for the second download is what could remove files that
    // look like leftovers.
    offer(1, 1,
          {{"download/xml.zip", testsupport::craftZip({entries.begin(), entries.end()})},
           {"download/android/1.zip", testsupport::craftZip({{"Data/other.xml", "next"}})}});
    ASSERT_TRUE(check());
    ASSERT_EQ(fetchNext(), "success");
    EXPECT_EQ(installed(), entries);
    ASSERT_EQ(fetchNext(), "success");
    // The second package may only add its own file; the five entries of the first remain as they
    // were.
    auto after = entries;
    after["Data/other.xml"] = "next";
    EXPECT_EQ(installed(), after);
}

TEST_F(UpdaterTest, AFolderOfThePackageOverAFileOfTheUpdateFolderFailsTheCopy) {
    setRecords(0, 0);
    // The archive itself is good and unpacks, so the failure comes from copying its Data folder to
    // a place where a file already has that name.
    ASSERT_TRUE(engine::FileUtils::writeFileAtomically(storage_ + "Data", "a file where the package has a folder"));
    offer(1, 0, {{"download/xml.zip", testsupport::infoZip(kPackages + "xml")}});
    ASSERT_TRUE(check());
    EXPECT_EQ(fetchNext(), "error 3");
    // A failed copy leaves the data version unrecorded, so the package is still due.
    EXPECT_EQ(records(), std::make_pair(0, 0));
}

TEST_F(UpdaterTest, ADownloadCutOffMidBodyResumesWhereItStopped) {
    // Stored without compression, so the archive is large enough to be cut at 3000 bytes with a
    // real remainder after it.
    const std::string zip = testsupport::infoZip(kPackages + "android/2", "-0");
    ASSERT_GT(zip.size(), 4000u);
    setRecords(0, 0);
    offer(0, 1, {{"download/android/1.zip", zip}});
    // The reply breaks off after 3000 bytes. It is queued once, so the next request gets the
    // package from the offer.
    devserver::ScriptedReply cut{zip.substr(0, 3000)};
    cut.drop = true;
    server_.queueReply("download/android/1.zip", cut);
    ASSERT_TRUE(check());

    EXPECT_EQ(fetchNext(), "error 1");
    // A broken download changes neither the records nor the update folder; its bytes wait in the
    // work folder.
    EXPECT_EQ(records(), std::make_pair(0, 0));
    EXPECT_TRUE(installed().empty());
    auto partial = fileTree(updater().getWorkPath());
    ASSERT_EQ(partial.size(), 1u) << "only the piece that arrived, beside the update folder";
    // The piece must match the archive byte for byte, since the rest will be appended to it.
    EXPECT_EQ(partial.begin()->second, zip.substr(0, 3000));

    // The next try asks for the rest and gets it from the server's route.
    EXPECT_EQ(fetchNext(), "success");
    EXPECT_EQ(records(), std::make_pair(0, 1));
    // The files compare equal only if the two parts were joined at exactly the right byte.
    EXPECT_EQ(installed(), fileTree(kPackages + "android/2"));
    // Searched from the end for the error of the first try. The base() of a reverse iterator is
    // the position right after the element, so the next search starts just behind that error.
    auto progress = std::find_if(delegate_.events.rbegin(), delegate_.events.rend(),
                                 [](const std::string& e) { return e == "error 1"; });
    ASSERT_NE(progress, delegate_.events.rend());
    // The first progress after the break counts the bytes already there.
    auto next = std::find_if(progress.base(), delegate_.events.end(),
                             [](const std::string& e) { return e.rfind("progress ", 0) == 0; });
    ASSERT_NE(next, delegate_.events.end());
    // For an archive of 6000 bytes this asks for at least 3000 * 100 / 6000 = 50 percent. Starting
    // from zero would mean that the kept bytes were not counted.
    EXPECT_GE(std::stoi(next->substr(9)), 3000 * 100 / int(zip.size()));
}

TEST_F(UpdaterTest, AServerThatIgnoresTheResumeSendsTheWholePackageAgain) {
    const std::string zip = testsupport::infoZip(kPackages + "android/1");
    // Counts the package requests, so the first one can be broken off and the later ones answered
    // in full.
    int served = 0;
    // A server with its own handlers is needed here, as the usual one does send the remaining part
    // when asked.
    testsupport::LoopbackServer other([&](testsupport::LoopbackServer& s) {
        s.on("GET", "/version",
             [](const httplib::Request&, httplib::Response& res) { res.set_content("0#1#0", "text/plain"); });
        s.on("GET", "/download/android/1.zip", [&](const httplib::Request&, httplib::Response& res) {
            if (served++ == 0) {
                // Half of the package, then the connection closes.
                res.set_content_provider(zip.size(), "application/zip",
                                         [&](size_t offset, size_t, httplib::DataSink& sink) {
                                             // Returning false once the first half is out makes
                                             // the server give up the transfer, although the full
                                             // length was announced.
                                             if (offset > 0) return false;
                                             return sink.write(zip.data(), zip.size() / 2);
                                         });
                return;
            }
            // The whole package again, whatever range was asked for.
            res.set_chunked_content_provider("application/zip", [&](size_t offset, httplib::DataSink& sink) {
                // Sent in chunks without an announced length. The package is written once, and
                // done() ends the body.
                if (offset == 0) sink.write(zip.data(), zip.size());
                sink.done();
                return true;
            });
        });
    });
    ASSERT_TRUE(other.ok());
    setRecords(0, 0);
    // Shares the storage folder and the recorder with the fixture but talks to the other server,
    // so fetchNext() cannot be used.
    AssetsManager elsewhere(other.url("/download/"), other.url("/version?ver="), storage_);
    elsewhere.setDelegate(&delegate_);
    ASSERT_TRUE(elsewhere.checkUpdate());
    // Does what fetchNext() does, for this updater: remembers the count of outcomes, starts a
    // fetch and waits for a new one.
    auto fetch = [&] {
        const size_t before = delegate_.outcomes().size();
        elsewhere.update();
        EXPECT_TRUE(testsupport::pumpUntil([&] { return delegate_.outcomes().size() > before; }, 10.0));
        return delegate_.outcomes().back();
    };
    EXPECT_EQ(fetch(), "error 1");
    EXPECT_EQ(fetch(), "success");
    // Had the whole package been appended to the half already there, the archive would not have
    // unpacked to these files.
    EXPECT_EQ(installed(), fileTree(kPackages + "android/1"));

    // The second try asked for the rest, was refused it, and fetched the package whole.
    auto seen = other.seen();
    // The version check, the broken download, the request for the rest, and the full request make
    // four.
    ASSERT_EQ(seen.size(), 4u);
    // The value of the request's Range header, or an empty text when it has none.
    auto rangeOf = [](const testsupport::LoopbackServer::Seen& r) {
        for (const auto& [name, value] : r.headers)
            if (name == "Range") return value;
        return std::string();
    };
    // The range starts at the number of bytes already kept. The last request has no range, so it
    // starts again from the first byte.
    EXPECT_EQ(rangeOf(seen[2]), "bytes=" + std::to_string(zip.size() / 2) + "-");
    EXPECT_EQ(rangeOf(seen[3]), "");
}

TEST_F(UpdaterTest, APieceOfAnotherPackageIsNotResumed) {
    const std::string zip = testsupport::infoZip(kPackages + "android/1");
    // The file has the name of a download piece but belongs to data version 7, while the package
    // to come is image 1.
    ASSERT_TRUE(engine::FileUtils::writeFileAtomically(
        updater().getWorkPath() + AssetsManager::kDownloadPrefix + "xml7.zip", "an old piece"));
    setRecords(0, 0);
    offer(0, 1, {{"download/android/1.zip", zip}});
    ASSERT_TRUE(check());
    EXPECT_EQ(fetchNext(), "success");
    EXPECT_EQ(installed(), fileTree(kPackages + "android/1"));
    // The old piece is not just ignored but removed, so leftovers of other packages do not pile up
    // in the work folder.
    EXPECT_FALSE(fs::exists(updater().getWorkPath() + AssetsManager::kDownloadPrefix + "xml7.zip"));
}

// A full disk: writes past a size fail (the file-size limit of the process
// stands in for the disk), here while unpacking an entry that inflates to
// more than the limit.
TEST_F(UpdaterTest, ADiskThatFillsUpWhileUnpackingFailsTheUnpack) {
    // Two MiB of zeros compress to less than 64 KiB, so the download stays far below the limit set
    // later and only the unpacking runs into it.
    const std::string zip =
        testsupport::craftZip({{"Data/small.xml", "fits"}, {"Data/huge.bin", std::string(2 << 20, '\0')}});
    ASSERT_LT(zip.size(), 64u << 10);
    setRecords(0, 0);
    offer(1, 0, {{"download/xml.zip", zip}});
    ASSERT_TRUE(check());

    // The old limit is kept, because it holds for the whole process and would also affect the
    // tests that follow.
    struct rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default this signal ends the process when a write passes the limit. When it is ignored,
    // the write fails with an error the updater can handle.
    auto previous = signal(SIGXFSZ, SIG_IGN);
    struct rlimit limited = saved;
    // Just the soft limit goes down, to 512 KiB. The hard limit stays, so the process may raise
    // the soft one again afterwards.
    limited.rlim_cur = 512u << 10;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    // The outcome is stored and checked later, so the limit and the signal handling are restored
    // before an assertion can leave the test.
    const std::string outcome = fetchNext();
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, previous);

    EXPECT_EQ(outcome, "error 3");
    EXPECT_EQ(records(), std::make_pair(0, 0));
    // Data/small.xml was unpacked before the disk was full, but files are installed only after the
    // whole archive has been extracted.
    EXPECT_TRUE(installed().empty()) << "not even the entry that fitted";
}

TEST_F(UpdaterTest, AnUnwritablePackageFileIsErrorZero) {
    setRecords(0, 0);
    offer(1, 0, {{"download/xml.zip", testsupport::infoZip(kPackages + "xml")}});
    ASSERT_TRUE(check());
    // The piece's name is taken by a folder.
    ASSERT_TRUE(
        engine::FileUtils::createDirectory(updater().getWorkPath() + AssetsManager::kDownloadPrefix + "xml1.zip"));
    // Error 0 stands for a package file that cannot be created, which here happens because a
    // folder has its name, xml1.zip for data version 1.
    EXPECT_EQ(fetchNext(), "error 0");
    EXPECT_EQ(records(), std::make_pair(0, 0));
}

TEST_F(UpdaterTest, OneDownloadAtATime) {
    offer(1, 1, infoZipPackages());
    ASSERT_TRUE(check());
    updater().update();
    // The second call comes while the first download is running and must be ignored, not queued.
    updater().update();
    ASSERT_TRUE(testsupport::pumpUntil([&] { return delegate_.hasOutcome(); }, 10.0));
    // A second download would need some time to report, so frames are pumped before the outcomes
    // are counted.
    pump(10);
    EXPECT_EQ(delegate_.outcomes(), std::vector<std::string>{"success"});
    EXPECT_EQ(server_.requestsTo("download/xml.zip").size(), 1u);
    // A finished package does not start the next one; the caller has to call update() again for
    // each.
    EXPECT_TRUE(server_.requestsTo("download/android/1.zip").empty());
}

TEST_F(UpdaterTest, AnUpdaterThatGoesAwayMidDownloadReportsNothing) {
    offer(1, 0);
    devserver::ScriptedReply slow{testsupport::infoZip(kPackages + "xml")};
    // The delay leaves time to destroy the updater while its request is still unanswered.
    slow.delayMs = 300;
    server_.queueReply("download/xml.zip", slow);
    ASSERT_TRUE(check());
    updater().update();
    // The request must have reached the server first, or the updater could be gone before a
    // download had begun.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !server_.requestsTo("download/xml.zip").empty(); }));
    updater_.reset();
    // Pumping goes on past the delay, so a late answer would have reached the recorder by now if
    // the updater had not let go of it.
    pumpFor(1.f);
    EXPECT_TRUE(delegate_.events.empty());
    EXPECT_EQ(records(), std::make_pair(0, 0));
}

// ---------------------------------------------------------------------------
// The entry-name rule on its own.

TEST(PackageEntryNameTest, RefusesWhatWouldLeaveTheFolder) {
    struct Case {
        const char* name;
        PackageEntryName verdict;
    };
    // The name is judged step by step between slashes, and only a step that is exactly ".." is
    // refused, so "..a", "b.." and "..." pass. "a/../b" is refused although it would end inside
    // the folder: the rule does not work out where a path leads.
    const Case cases[] = {
        {"Data/t_general.xml", PackageEntryName::Ok},
        {"a/b/c.png", PackageEntryName::Ok},
        {"folder/", PackageEntryName::Ok},
        {"./a//b", PackageEntryName::Ok},
        {"..a/b..", PackageEntryName::Ok},
        {"a/...", PackageEntryName::Ok},
        {"", PackageEntryName::Empty},
        {"/etc/passwd", PackageEntryName::Absolute},
        {"..", PackageEntryName::ParentStep},
        {"../x", PackageEntryName::ParentStep},
        {"a/../b", PackageEntryName::ParentStep},
        {"a/..", PackageEntryName::ParentStep},
        {"a/../", PackageEntryName::ParentStep},
    };
    for (const auto& c : cases) EXPECT_EQ(checkPackageEntryName(c.name), c.verdict) << c.name;
    // The limit itself is still allowed, and one character more is too long.
    EXPECT_EQ(checkPackageEntryName(std::string(kMaxPackageEntryName, 'n')), PackageEntryName::Ok);
    EXPECT_EQ(checkPackageEntryName(std::string(kMaxPackageEntryName + 1, 'n')), PackageEntryName::TooLong);
}

}  // namespace
