// Unpacking and installing an update package: whatever the archive holds,
// nothing is written outside the update folder and the updater's own work
// folder, the extraction folder is gone afterwards, and an installed package
// holds each of its files once, under the entry's own name.
//
// Input: the package's bytes (a zip archive).
#include <unzip.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "model/PackageEntryName.h"
#include "model/PackageInstall.h"
#include "support/FuzzSupport.h"

namespace fs = std::filesystem;

namespace {

[[noreturn]] void broken(const std::string& what) {
    std::fprintf(stderr, "package_install: %s\n", what.c_str());
    std::abort();
}

// The archive's file entries, as many as its directory counts, as names
// relative to the folder they unpack into.
std::set<std::string> fileEntries(const std::string& zipFile) {
    std::set<std::string> names;
    unzFile zip = unzOpen64(zipFile.c_str());
    if (!zip) return names;
    unz_global_info64 global{};
    if (unzGetGlobalInfo64(zip, &global) != UNZ_OK) global.number_entry = 0;
    ZPOS64_T read = 0;
    for (int rc = unzGoToFirstFile(zip); rc == UNZ_OK && read < global.number_entry;
         rc = unzGoToNextFile(zip), ++read) {
        char name[kMaxPackageEntryName + 1] = {};
        unz_file_info64 info{};
        if (unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK) break;
        const std::string entry = name;
        if (!entry.empty() && entry.back() != '/') names.insert(fs::path(entry).lexically_normal().generic_string());
    }
    unzClose(zip);
    return names;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fs::path root = fs::path(fuzzsupport::processFolder()) / "package";
    std::error_code ec;
    // What the last input installed goes; the work folder stays, as it does between updates.
    fs::remove_all(root / "Update", ec);
    fs::create_directories(root / "Update", ec);
    const std::string package = (root / "package.zip").string();
    std::ofstream(package, std::ios::binary).write(reinterpret_cast<const char*>(data), std::streamsize(size));
    const std::string storage = (root / "Update").string() + "/";
    const std::string work = (root / "Update.work").string() + "/";

    std::atomic<bool> cancelled{false};
    const PackageInstall outcome = installPackage(package, work + "_unpack/", storage, cancelled);

    for (const auto& entry : fs::directory_iterator(root, ec)) {
        const std::string name = entry.path().filename().string();
        if (name != "Update" && name != "Update.work" && name != "package.zip") broken("wrote " + name);
    }
    if (fs::exists(work + "_unpack", ec)) broken("the extraction folder stayed");
    std::set<std::string> installed;
    for (const auto& entry : fs::recursive_directory_iterator(storage, ec))
        if (entry.is_regular_file(ec)) installed.insert(fs::relative(entry.path(), storage).generic_string());
    if (outcome == PackageInstall::Installed && installed != fileEntries(package))
        broken("the files installed are not the package's entries");
    return 0;
}
