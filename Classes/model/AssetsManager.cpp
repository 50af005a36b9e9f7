/*
 * Fetches zip packages over HTTP and installs them, split between the main thread and one worker
 * thread at a time. A successful checkUpdate() has to come first: it sets the needed flags and
 * versions from which update() fills a Fetch, and Worker::run() then downloads and installs that
 * single package. The outcome returns as a closure posted to the main thread, which finds the
 * updater through the Shared block, changes its state and then calls the delegate. Further
 * packages need further update() calls, until both needed flags are clear.
 */
#include "model/AssetsManager.h"

#include <curl/curl.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <vector>

#include "base/Numbers.h"
#include "engine/base/Log.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/support/FileUtils.h"
#include "engine/support/Settings.h"
#include "model/PackageInstall.h"
#include "base/StringHelpers.h"

namespace fs = std::filesystem;
using engine::FileUtils;

namespace {

// With the next constant: libcurl aborts a transfer that stays below 10000 bytes per second for 3
// seconds. For a package the piece already on disk is kept, so a stalled download can be resumed.
constexpr long kLowSpeedBytesPerSecond = 10000;
constexpr long kLowSpeedSeconds = 3;
constexpr const char* kPlatform = "android";

std::once_flag gCurlInit;

// The constructor calls this before any worker exists, so perform() can create its handle without
// calling it again.
void initCurl() {
    std::call_once(gCurlInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

engine::UserDefault* settings() { return engine::UserDefault::getInstance(); }

// A failed flush is only logged and the caller goes on as if the record were written.
void writeRecord(const char* key, int version) {
    settings()->setIntegerForKey(key, version);
    if (!settings()->flush()) engine::log("@@ UPDAT: the version record %s could not be written", key);
}

// The transfer options both requests share: a connect time-out, an abort when
// the transfer crawls, no signals, TLS with the peer verified, plain HTTP(S)
// only and no proxy from the environment.
void setCommonOptions(CURL* easy, const std::string& url, unsigned connectTimeout) {
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    if (connectTimeout) curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, static_cast<long>(connectTimeout));
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, kLowSpeedBytesPerSecond);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, kLowSpeedSeconds);
    // Keeps libcurl from using SIGALRM for its time-outs, since a signal could hit another thread
    // while a worker is transferring.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    // The value 2 makes libcurl match the host name against the certificate, in addition to
    // checking its chain.
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_PROXY, "");
}

long responseCode(CURL* easy) {
    long code = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &code);
    return code;
}

// libcurl may deliver the reply in several pieces, hence the append. Returning anything but the
// full byte count would abort the transfer.
size_t collectText(char* data, size_t size, size_t count, void* out) {
    static_cast<std::string*>(out)->append(data, size * count);
    return size * count;
}

// GET of a small text (the version reply). False when the transfer failed or
// the server answered with an HTTP error.
bool fetchText(const std::string& url, unsigned connectTimeout, std::string& body) {
    initCurl();
    CURL* easy = curl_easy_init();
    if (!easy) return false;
    setCommonOptions(easy, url, connectTimeout);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, collectText);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
    const CURLcode rc = curl_easy_perform(easy);
    // Read before the cleanup, because the status goes away with the handle.
    const long code = responseCode(easy);
    curl_easy_cleanup(easy);
    if (rc != CURLE_OK) {
        engine::log("@@ UPDAT: version check failed: %s", curl_easy_strerror(rc));
        return false;
    }
    // Redirects are not followed, as no option asks for it, so a 302 ends here as a failure too.
    if (code < 200 || code > 299) {
        engine::log("@@ UPDAT: version check answered HTTP %ld", code);
        return false;
    }
    return true;
}

}  // namespace

namespace updater_detail {

// Held jointly by the updater, the Fetch and the posted closures, so it outlives the updater for
// as long as a late closure may look at it. The owner pointer needs no lock because only
// main-thread code touches it; the cancel flag is atomic because the destructor sets it while the
// worker reads it.
struct Shared {
    // The updater, while it exists; read and cleared on the main thread only.
    AssetsManager* owner = nullptr;
    // Set when the updater goes: the worker stops at the next chance.
    std::atomic<bool> cancelled{false};
    // The last progress reported in the download in flight; every download
    // starts from 0, so that a package's 100 is never swallowed because the
    // package before it also ended at 100.
    std::atomic<int> lastProgress{0};
};

// One package to fetch, as update() hands it to the worker thread.
struct Fetch {
    // Everything here is a copy or a shared pointer, so the worker never reads the updater's own
    // members, which the main thread may be changing.
    std::shared_ptr<Shared> shared;
    std::string url;
    std::string storage;
    std::string work;  // the updater's own files: the piece downloaded and the extraction folder
    std::string tempFile;
    std::string extractFolder;
    bool data = false;
    int version = 0;
    int serverImageVersion = 0;
    unsigned connectTimeout = 0;
};

// Runs entirely on the worker thread, apart from the closures it posts. It is a friend of
// AssetsManager so that those closures can call the private arrival methods.
class Worker {
public:
    static void run(Fetch fetch);

private:
    // Runs `fn` on the main thread with the updater, unless it is gone by then.
    template <class Fn>
    static void post(const std::shared_ptr<Shared>& shared, Fn fn) {
        // The owner is tested when the closure runs, not when it is posted: an updater destroyed
        // in between has cleared the pointer, and the closure then does nothing.
        engine::runOnMainThread([shared, fn] {
            if (shared->owner) fn(*shared->owner);
        });
    }
    static void fail(const Fetch& fetch, AssetsManager::ErrorCode code) {
        post(fetch.shared, [code](AssetsManager& self) { self.fetchFailed(code); });
    }
    static bool download(const Fetch& fetch);

    // State of one package download, handed to both libcurl callbacks as their user pointer. The
    // two error flags tell download() why a transfer was stopped, since libcurl reports the same
    // write error for both.
    struct Transfer {
        const Fetch* fetch = nullptr;
        CURL* easy = nullptr;
        FILE* file = nullptr;
        long long offset = 0;  // bytes already in the file when the transfer began
        bool checkedStatus = false;
        bool httpError = false;
        bool writeError = false;
    };
    static CURLcode perform(Transfer& t);
    static size_t write(char* data, size_t size, size_t count, void* userData);
    static int progress(void* userData, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t);
};

size_t Worker::write(char* data, size_t size, size_t count, void* userData) {
    auto* t = static_cast<Transfer*>(userData);
    const size_t bytes = size * count;
    // The status is checked once, on the first piece of the body and before anything is written,
    // so the text of an error page never gets into the package file. Returning 0 makes libcurl
    // abort the transfer.
    if (!t->checkedStatus) {
        t->checkedStatus = true;
        const long code = responseCode(t->easy);
        if (code != 200 && code != 206) {
            t->httpError = true;
            return 0;
        }
    }
    if (std::fwrite(data, 1, bytes, t->file) != bytes) {
        t->writeError = true;
        return 0;
    }
    return bytes;
}

int Worker::progress(void* userData, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t) {
    auto* t = static_cast<Transfer*>(userData);
    const std::shared_ptr<Shared>& shared = t->fetch->shared;
    // A non-zero return makes libcurl abort, which is how the destructor's cancel flag ends a
    // running download.
    if (shared->cancelled) return 1;
    int percent = 0;
    // On a resumed transfer libcurl counts only the remaining bytes, so the offset is added to
    // both sides: with 600 bytes on disk, 400 to come and 100 of them received, this gives 700 /
    // 1000, or 70. Until the total is known the percentage stays 0.
    if (total > 0) percent = static_cast<int>(double(now + t->offset) / double(total + t->offset) * 100.0);
    // libcurl calls this far more often than the percentage changes; only a change is posted,
    // which keeps the main-thread queue short.
    if (percent != shared->lastProgress) {
        const int shown = std::max(percent, 0);
        shared->lastProgress = shown;
        post(shared, [shown](AssetsManager& self) { self.reportProgress(shown); });
    }
    return 0;
}

// Makes one attempt with a fresh handle, so a second attempt after a refused resume carries no
// resume option over from the first. The caller opens the file and sets the offset; the callbacks
// fill in the flags.
CURLcode Worker::perform(Transfer& t) {
    t.easy = curl_easy_init();
    if (!t.easy) return CURLE_FAILED_INIT;
    setCommonOptions(t.easy, t.fetch->url, t.fetch->connectTimeout);
    curl_easy_setopt(t.easy, CURLOPT_WRITEFUNCTION, &Worker::write);
    curl_easy_setopt(t.easy, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(t.easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(t.easy, CURLOPT_XFERINFOFUNCTION, &Worker::progress);
    curl_easy_setopt(t.easy, CURLOPT_XFERINFODATA, &t);
    if (t.offset > 0) {
        engine::log("@@ UPDAT: resuming %s after %lld bytes", t.fetch->url.c_str(), t.offset);
        curl_easy_setopt(t.easy, CURLOPT_RESUME_FROM_LARGE, static_cast<curl_off_t>(t.offset));
    }
    CURLcode rc = curl_easy_perform(t.easy);
    // The write callback never ran, so the status has not been looked at yet.
    if (rc == CURLE_OK && !t.checkedStatus) {
        // An empty answer: only its status tells whether it is a package.
        const long code = responseCode(t.easy);
        t.httpError = code != 200 && code != 206;
    }
    curl_easy_cleanup(t.easy);
    t.easy = nullptr;
    return rc;
}

bool Worker::download(const Fetch& fetch) {
    // A piece of another package left by an earlier run is of no use.
    if (!FileUtils::createDirectory(fetch.work)) {
        engine::log("@@ UPDAT: cannot create the folder %s", fetch.work.c_str());
        fail(fetch, AssetsManager::kCreateFile);
        return false;
    }
    for (const std::string& name : FileUtils::listFiles(fetch.work)) {
        const std::string path = fetch.work + name;
        // Example: while image package 7 is fetched, "_download_android6.zip" is removed and
        // "_download_android7.zip" is kept for resuming. The prefix test leaves other entries of
        // the work folder alone.
        if (name.compare(0, std::strlen(AssetsManager::kDownloadPrefix), AssetsManager::kDownloadPrefix) == 0 &&
            path != fetch.tempFile)
            FileUtils::removeFile(path);
    }
    fetch.shared->lastProgress = 0;
    Transfer t;
    t.fetch = &fetch;
    // The size of the piece on disk is the resume offset; a negative size counts as 0, which means
    // a download from the start.
    t.offset = std::max(0LL, FileUtils::getFileSize(fetch.tempFile));
    // Append mode keeps the earlier piece and puts new bytes behind it, or creates the file when
    // there is none.
    t.file = std::fopen(fetch.tempFile.c_str(), "ab");
    if (!t.file) {
        engine::log("@@ UPDAT: cannot write the package file %s", fetch.tempFile.c_str());
        fail(fetch, AssetsManager::kCreateFile);
        return false;
    }
    CURLcode rc = perform(t);
    if (rc == CURLE_RANGE_ERROR && t.offset > 0) {
        // The server cannot send the rest: start the package again.
        engine::log("@@ UPDAT: %s cannot be resumed, fetching it whole", fetch.url.c_str());
        // The stream is flushed first so that no buffered bytes land in the file after it is cut
        // to 0. Append mode then writes from the new end, so the file need not be reopened. If
        // either call fails, the range error stands and is reported below.
        if (std::fflush(t.file) == 0 && ftruncate(fileno(t.file), 0) == 0) {
            t.offset = 0;
            t.checkedStatus = false;
            rc = perform(t);
        }
    }
    // Closing writes out what is still buffered, so a full disk may show only here; a download
    // counts as complete only when this succeeds as well.
    const bool closed = std::fclose(t.file) == 0;
    if (rc == CURLE_OK && !t.httpError && closed) return true;
    if (t.httpError) {
        // What is in the file belongs to no answer of this server any more.
        FileUtils::removeFile(fetch.tempFile);
        engine::log("@@ UPDAT: %s answered with an HTTP error", fetch.url.c_str());
    } else if (t.writeError || !closed) {
        engine::log("@@ UPDAT: writing the package file %s failed", fetch.tempFile.c_str());
    } else {
        engine::log("@@ UPDAT: download of %s failed: %s", fetch.url.c_str(), curl_easy_strerror(rc));
    }
    // Unless an HTTP error removed it above, the piece stays on disk and the next fetch of the
    // same package continues from it. After a cancel this report finds no owner and is dropped.
    fail(fetch, AssetsManager::kNetwork);
    return false;
}

// The thread's whole life: download, install, record, report. Each failure posts exactly one error
// and ends the run, and success posts one result as the last step, so update() can join the old
// thread without a long wait.
void Worker::run(Fetch fetch) {
    engine::log("@@ UPDAT: fetching %s", fetch.url.c_str());
    if (!download(fetch)) return;
    const std::shared_ptr<Shared> shared = fetch.shared;
    const PackageInstall installed =
        installPackage(fetch.tempFile, fetch.extractFolder, fetch.storage, shared->cancelled,
                       [shared] { post(shared, [](AssetsManager& self) { self.reportUnzip(); }); });
    // Removed whether or not the install worked: a complete but unusable zip left here would be
    // taken for a piece to resume.
    FileUtils::removeFile(fetch.tempFile);
    if (installed != PackageInstall::Installed) {
        fail(fetch, AssetsManager::kUncompress);
        return;
    }

    // The files are in place: the record follows even when the updater is gone.
    const bool data = fetch.data;
    const int version = fetch.version;
    if (data) {
        // Posted before the success report below, so the record is written by the time the
        // delegate hears of it.
        AssetsManager::setRecordDataVersion(version);
    } else {
        AssetsManager::setRecordImageVersion(version);
        // Only the last image package of the series clears the file-lookup cache. With the server
        // at 7, package 6 skips this and package 7 does it.
        if (version == fetch.serverImageVersion)
            engine::runOnMainThread([] { FileUtils::getInstance()->purgeCachedEntries(); });
    }
    engine::log("@@ UPDAT: package %s installed", fetch.url.c_str());
    post(fetch.shared, [data, version](AssetsManager& self) { self.fetchSucceeded(data, version); });
}

}  // namespace updater_detail

using updater_detail::Shared;

AssetsManager::AssetsManager(const std::string& packageUrl, const std::string& versionCheckUrl,
                             const std::string& storagePath)
    : storagePath_(storagePath),
      packageUrl_(packageUrl),
      versionCheckUrl_(versionCheckUrl),
      shared_(std::make_shared<Shared>()) {
    // getWorkPath() relies on this closing slash, as do the paths built by appending a name.
    if (!storagePath_.empty() && storagePath_.back() != '/') storagePath_ += '/';
    shared_->owner = this;
    initCurl();
    // Without the folder the installed files are gone, so records left in the settings would
    // wrongly claim that versions are present; resetting them makes the next check ask for
    // everything again.
    if (!FileUtils::isDirectory(storagePath_)) {
        createStoragePath();
        deleteVersion();
    }
}

// Clearing the owner first turns closures still in the queue into no-ops. The flag has to be set
// before the join, or the join would wait for the whole download.
AssetsManager::~AssetsManager() {
    shared_->owner = nullptr;
    shared_->cancelled = true;
    if (worker_.joinable()) worker_.join();
}

// Cuts the closing slash before adding the suffix: "/files/update/" gives "/files/update.work/".
std::string AssetsManager::getWorkPath() const {
    if (storagePath_.empty()) return "";
    return storagePath_.substr(0, storagePath_.size() - 1) + kWorkFolderSuffix;
}

// No slash is added between the parts, so the package URL has to end with its own.
std::string AssetsManager::dataPackageUrl() const { return packageUrl_ + "xml" + ".zip"; }

std::string AssetsManager::imagePackageUrl(int n) const {
    return packageUrl_ + kPlatform + "/" + std::to_string(n) + ".zip";
}

int AssetsManager::getRecordDataVersion() { return settings()->getIntegerForKey(kDataVersionKey, 0); }
int AssetsManager::getRecordImageVersion() { return settings()->getIntegerForKey(kImageVersionKey, 0); }

// Called from the worker, so the write is handed to the main thread, where the settings are used.
void AssetsManager::setRecordDataVersion(int version) {
    engine::runOnMainThread([version] { writeRecord(kDataVersionKey, version); });
}

void AssetsManager::setRecordImageVersion(int version) {
    engine::runOnMainThread([version] { writeRecord(kImageVersionKey, version); });
}

// Writes at once instead of posting as the two setters do, so it belongs on the main thread.
void AssetsManager::deleteVersion() {
    writeRecord(kDataVersionKey, 0);
    writeRecord(kImageVersionKey, 0);
}

void AssetsManager::createStoragePath() {
    if (storagePath_.empty()) return;
    if (!FileUtils::createDirectory(storagePath_))
        engine::log("@@ UPDAT: cannot create the update folder %s", storagePath_.c_str());
}

// The work folder goes too, so no half-downloaded package survives the reset. The storage folder
// is not made again here; checkUpdate() calls createStoragePath() right after.
void AssetsManager::destroyStoragePath() {
    if (!storagePath_.empty()) {
        FileUtils::removeDirectory(storagePath_);
        FileUtils::removeDirectory(getWorkPath());
    }
    deleteVersion();
}

void AssetsManager::setSearchPath() {
    auto* files = FileUtils::getInstance();
    std::vector<std::string> paths = files->getSearchPaths();
    paths.insert(paths.begin(), storagePath_);
    files->setSearchPaths(paths);
}

// Example: "12#7#2048" against records 12 and 5 gives a size of 2, no data needed and images
// needed. Against an image record of 9, the server's 7 is lower, so startAgain is set and both
// kinds are needed, as neither server version is 0.
AssetsManager::VersionCheck AssetsManager::readVersionReply(const std::string& body, int recordedData,
                                                            int recordedImage) {
    VersionCheck v;
    const std::vector<int> numbers = hollin::readInts(body, "#", hollin::kIntPieces);
    if (numbers.size() < 3) {
        engine::log("@@ UPDAT: version reply with %zu numbers", numbers.size());
        return v;
    }
    v.answered = true;
    v.serverData = numbers[0];
    v.serverImage = numbers[1];
    v.size = static_cast<float>(numbers[2]) / 1024.f;
    // Any difference counts, so a lower data version is fetched as well; only a lower image
    // version empties the folder.
    v.dataNeeded = v.serverData != recordedData;
    v.imagesNeeded = v.serverImage != recordedImage;
    if (v.serverImage < recordedImage) {
        v.startAgain = true;
        v.dataNeeded = v.serverData != 0;
        v.imagesNeeded = v.serverImage != 0;
    }
    return v;
}

bool AssetsManager::checkUpdate() {
    // The version in progress leaves -1 only after a readable reply, so a check that failed on the
    // network can be repeated on the same updater.
    if (versionCheckUrl_.empty() || versionInProgress_ != -1) return false;
    int recordedData = getRecordDataVersion();
    int recordedImage = getRecordImageVersion();

    auto report = [this](ErrorCode code) {
        // The closure holds the Shared block rather than this object, so a report that arrives
        // after the updater is gone is dropped.
        std::shared_ptr<Shared> shared = shared_;
        engine::runOnMainThread([shared, code] {
            if (shared->owner) shared->owner->fetchFailed(code);
        });
    };

    std::string body;
    // The number is appended directly, so the configured URL has to end where a value is expected.
    // With image record 5 it is followed by "5&platform=android".
    const std::string url = versionCheckUrl_ + std::to_string(recordedImage) + "&platform=" + kPlatform;
    if (!fetchText(url, connectionTimeout_, body)) {
        report(kNetwork);
        return false;
    }
    const VersionCheck v = readVersionReply(body, recordedData, recordedImage);
    if (!v.answered) {
        report(kNetwork);
        return false;
    }

    versionInProgress_ = 0;
    serverDataVersion_ = v.serverData;
    serverImageVersion_ = v.serverImage;
    updateSize_ = v.size;
    dataNeeded_ = v.dataNeeded;
    imagesNeeded_ = v.imagesNeeded;
    engine::log("@@ UPDAT: server data %d image %d, recorded data %d image %d", serverDataVersion_, serverImageVersion_,
                recordedData, recordedImage);

    if (v.startAgain) {
        // The server went back to older pictures: start again from nothing.
        engine::log("@@ UPDAT: the server's image version went back, the update folder is emptied");
        destroyStoragePath();
        createStoragePath();
        // The local copy has to follow the reset record, so that the image series begins again
        // with package 1.
        recordedImage = 0;
    }
    if (!dataNeeded_ && !imagesNeeded_) {
        report(kNoNewVersion);
        return false;
    }
    // The starting point of the series: update() fetches this number plus one, and
    // fetchSucceeded() moves it on.
    currentImageVersion_ = recordedImage;
    return true;
}

// Chooses one package and starts its worker. With records at data 3 and image 5 and the server at
// 4 and 7, successive calls fetch the data package, then images 6 and 7. When nothing is needed it
// returns without calling the delegate.
void AssetsManager::update() {
    if (downloading_) return;
    downloading_ = true;
    if (packageUrl_.empty() || (!dataNeeded_ && !imagesNeeded_)) {
        downloading_ = false;
        return;
    }
    updater_detail::Fetch fetch;
    fetch.shared = shared_;
    fetch.storage = storagePath_;
    fetch.work = getWorkPath();
    fetch.extractFolder = fetch.work + kExtractFolderName;
    fetch.connectTimeout = connectionTimeout_;
    fetch.serverImageVersion = serverImageVersion_;
    if (dataNeeded_) {
        packageName_ = "xml";
        versionInProgress_ = serverDataVersion_;
        fetch.data = true;
        fetch.url = dataPackageUrl();
    } else {
        versionInProgress_ = currentImageVersion_ + 1;
        packageName_ = std::to_string(versionInProgress_);
        fetch.url = imagePackageUrl(versionInProgress_);
    }
    // The piece of a download is named after its package and version, so a
    // resumed download continues the same package.
    fetch.tempFile =
        fetch.work + kDownloadPrefix + (fetch.data ? "xml" : kPlatform) + std::to_string(versionInProgress_) + ".zip";
    fetch.version = versionInProgress_;
    // The previous worker posted its outcome as its last step: it has ended
    // or is about to.
    if (worker_.joinable()) worker_.join();
    // Begun on the main thread before the worker starts, and ended by whichever of fetchFailed()
    // or fetchSucceeded() arrives.
    inFlight_ = engine::TransferInFlight::begin();
    // The join above has to come first: assigning to a std::thread that is still joinable ends the
    // program.
    worker_ = std::thread(&updater_detail::Worker::run, std::move(fetch));
}

// The needed flags and the image version stay as they were, so the next update() picks the same
// package again. The downloading flag is cleared before the delegate is called, so the delegate
// may call update() from its handler.
void AssetsManager::fetchFailed(ErrorCode code) {
    downloading_ = false;
    inFlight_.end();
    if (delegate_) delegate_->onError(code);
}

void AssetsManager::fetchSucceeded(bool dataPackage, int version) {
    if (dataPackage) {
        dataNeeded_ = false;
    } else {
        currentImageVersion_ = version;
        // Images remain needed until the package with the server's own number is in; the earlier
        // ones only move the series forward.
        if (version == serverImageVersion_) imagesNeeded_ = false;
    }
    downloading_ = false;
    inFlight_.end();
    // Called last, when the state is already up to date, so the delegate can ask isAllUpdated()
    // and start the next package at once.
    if (delegate_) delegate_->onSuccess();
}

void AssetsManager::reportProgress(int percent) {
    if (delegate_) delegate_->onProgress(percent);
}

void AssetsManager::reportUnzip() {
    if (delegate_) delegate_->onUnzip();
}
