// The resource package updater: asks the chosen server's version check which
// data and image versions are current, downloads the missing zip packages,
// unpacks them and copies their files into the update folder, which start-up
// searches before the application's own assets, and records the versions
// reached ("current-data-version-code", "current-image-version-code").
//
// There is one data package (<package URL>xml.zip) and a numbered series of
// image packages (<package URL>android/<n>.zip). The version check runs on the
// calling (main) thread and blocks it for the transfer; each update() fetches
// one package on a worker thread. Every delegate call, record write and
// clearing of the file-lookup cache is posted to the main thread, so the
// delegate sees them in order and never on the worker.
//
// A package never harms the installed files: it is unpacked into a folder of
// its own first, outside the update folder, an entry name that would land
// outside that folder fails the unpack, and each file is replaced whole
// (written beside its target, then renamed over it); see
// model/PackageInstall.h. A download that breaks off keeps what arrived, and
// the next update() of the same package asks the server for the rest.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "engine/network/Transfers.h"

class AssetsManagerDelegateProtocol;

namespace updater_detail {
struct Shared;
class Worker;
}  // namespace updater_detail

class AssetsManager {
public:
    enum ErrorCode {
        // The temporary package file cannot be opened for writing.
        kCreateFile = 0,
        // A transfer failed, or the version reply held fewer than three numbers.
        kNetwork = 1,
        // Neither package kind is needed.
        kNoNewVersion = 2,
        // Unpacking failed, or copying the unpacked files into the update folder failed.
        kUncompress = 3,
    };

    // The version records (integer settings, default 0).
    static constexpr const char* kDataVersionKey = "current-data-version-code";
    static constexpr const char* kImageVersionKey = "current-image-version-code";
    static constexpr unsigned kDefaultConnectionTimeout = 20;

    // Creates the storage folder when it does not exist (both records are then
    // set to 0); a '/' is appended to it when missing.
    AssetsManager(const std::string& packageUrl, const std::string& versionCheckUrl, const std::string& storagePath);
    // Cancels a download in flight and waits for its worker; nothing is
    // reported to the delegate afterwards.
    virtual ~AssetsManager();
    AssetsManager(const AssetsManager&) = delete;
    AssetsManager& operator=(const AssetsManager&) = delete;

    // The version check: true when something must be downloaded. Reports
    // kNetwork or kNoNewVersion through the delegate when it returns false,
    // except when there is no version-check URL or a check of this updater
    // already succeeded (then it returns false without a word).
    virtual bool checkUpdate();
    // What a version reply decides against the recorded versions.
    struct VersionCheck {
        bool answered = false;  // the reply held at least three numbers
        int serverData = 0;
        int serverImage = 0;
        float size = 0.f;  // the third number divided by 1024
        bool dataNeeded = false;
        bool imagesNeeded = false;
        // The server's image version went back: the update folder is emptied
        // and both kinds are needed again when the server has any.
        bool startAgain = false;
    };
    // The reply's numbers ('#'-separated, empty pieces skipped, read as integers).
    static VersionCheck readVersionReply(const std::string& body, int recordedData, int recordedImage);
    // Starts fetching the next package (the data package first) on a worker
    // thread; does nothing while one is being fetched or when nothing is needed.
    void update();

    void setDelegate(AssetsManagerDelegateProtocol* delegate) { delegate_ = delegate; }
    AssetsManagerDelegateProtocol* getDelegate() const { return delegate_; }
    // Connect time-out of both transfers in seconds; 0 leaves libcurl's own.
    void setConnectionTimeout(unsigned seconds) { connectionTimeout_ = seconds; }
    unsigned getConnectionTimeout() const { return connectionTimeout_; }

    bool needUpdateData() const { return dataNeeded_; }
    bool needUpdateImages() const { return imagesNeeded_; }
    bool isAllUpdated() const { return !dataNeeded_ && !imagesNeeded_; }
    bool isDownloading() const { return downloading_; }

    int getServerDataVersion() const { return serverDataVersion_; }
    int getServerImageVersion() const { return serverImageVersion_; }
    int getCurrentImageVersion() const { return currentImageVersion_; }
    // -1 until a version check succeeded; then the version being (or last) fetched.
    int getVersionInProgress() const { return versionInProgress_; }
    // The version reply's third number divided by 1024.
    float getUpdateSize() const { return updateSize_; }
    const std::string& getStoragePath() const { return storagePath_; }
    const std::string& getPackageUrl() const { return packageUrl_; }
    const std::string& getVersionCheckUrl() const { return versionCheckUrl_; }

    // The URL of the data package and of image package n.
    std::string dataPackageUrl() const;
    std::string imagePackageUrl(int n) const;

    static int getRecordDataVersion();
    static int getRecordImageVersion();
    // Posted to the main thread, each followed by a flush of the settings.
    static void setRecordDataVersion(int version);
    static void setRecordImageVersion(int version);
    // Both records to 0.
    static void deleteVersion();

    void createStoragePath();
    // Removes the storage folder with everything in it and resets both records.
    void destroyStoragePath();
    // Puts the storage folder before the other entries of the file search path.
    void setSearchPath();

    // Files the updater keeps while it works, in the work folder beside the
    // storage folder (its name and this suffix): outside it, so that a
    // package's entries, whatever their names, never meet them.
    static constexpr const char* kWorkFolderSuffix = ".work/";
    static constexpr const char* kExtractFolderName = "_unpack/";
    static constexpr const char* kDownloadPrefix = "_download_";
    // "<storage folder without its '/'>.work/"; "" without a storage folder.
    std::string getWorkPath() const;

private:
    friend class updater_detail::Worker;
    // Arrivals from the worker, on the main thread.
    void fetchFailed(ErrorCode code);
    void fetchSucceeded(bool dataPackage, int version);
    void reportProgress(int percent);
    void reportUnzip();

    std::string storagePath_;
    std::string packageUrl_;
    std::string versionCheckUrl_;
    std::string packageName_;
    int serverDataVersion_ = 0;
    int serverImageVersion_ = 0;
    int currentImageVersion_ = 0;
    int versionInProgress_ = -1;
    float updateSize_ = 0.f;
    bool dataNeeded_ = false;
    bool imagesNeeded_ = false;
    unsigned connectionTimeout_ = kDefaultConnectionTimeout;
    AssetsManagerDelegateProtocol* delegate_ = nullptr;
    bool downloading_ = false;

    // What the worker shares with this object: the way back to it (cleared
    // when it goes) and the cancel switch of the transfer in flight.
    std::shared_ptr<updater_detail::Shared> shared_;
    std::thread worker_;
    // Held while a package is fetched and unpacked, until its outcome has
    // arrived on the main thread.
    engine::TransferInFlight inFlight_;
};

// Receives the updater's outcome on the main thread; every operation is empty
// by default.
class AssetsManagerDelegateProtocol {
public:
    virtual ~AssetsManagerDelegateProtocol() = default;
    virtual void onError(AssetsManager::ErrorCode errorCode) {}
    virtual void onProgress(int percent) {}
    virtual void onSuccess() {}
    virtual void onUnzip() {}
};
