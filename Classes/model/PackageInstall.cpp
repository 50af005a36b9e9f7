/*
 * Installs in two stages, so that a package that fails to unpack leaves the storage folder
 * untouched. unpack walks the archive and gives each entry to unpackEntry, then copyTree merges
 * the result into storage. A false from any step ends the work and travels up to installPackage,
 * which removes the extraction folder and picks the result. The cancel flag is polled between
 * entries, blocks and copied files.
 */
#include "model/PackageInstall.h"

#include <unzip.h>

#include <filesystem>
#include <vector>

#include "engine/base/Log.h"
#include "engine/support/FileUtils.h"
#include "model/PackageEntryName.h"

namespace fs = std::filesystem;
using engine::FileUtils;

namespace {

constexpr size_t kUnpackBlock = 8192;

bool isInside(const fs::path& path, const fs::path& folder) {
    std::error_code ec;
    // The added '/' makes the prefix test end at a folder boundary: "/x/pack2" is not inside
    // "/x/pack", while the folder itself counts as inside.
    const std::string p = fs::weakly_canonical(path, ec).string() + "/";
    const std::string f = fs::weakly_canonical(folder, ec).string() + "/";
    return !ec && p.compare(0, f.size(), f) == 0;
}

// Copies the tree under `from` into `to`, merging with what is there. Every
// file is written beside its target and renamed over it, so a copy that fails
// half-way leaves no half-written file.
bool copyTree(const std::string& from, const std::string& to, const std::atomic<bool>& cancelled) {
    // Paths are joined as plain text, so `from` and `to` must end in '/'; the recursion adds it.
    // Files copied before a failure or a cancel stay in place.
    for (const std::string& name : FileUtils::listEntries(from)) {
        if (cancelled) return false;
        const std::string src = from + name;
        const std::string dst = to + name;
        if (FileUtils::isDirectory(src)) {
            std::error_code ec;
            if (fs::exists(dst, ec) && !fs::is_directory(dst, ec)) {
                engine::log("@@ UPDAT: cannot copy folder %s over a file", name.c_str());
                return false;
            }
            if (!FileUtils::createDirectory(dst) || !copyTree(src + "/", dst + "/", cancelled)) return false;
            continue;
        }
        std::string data;
        if (!FileUtils::readFile(src, data) || !FileUtils::writeFileAtomically(dst, data)) {
            engine::log("@@ UPDAT: cannot copy %s into the update folder", name.c_str());
            return false;
        }
    }
    return true;
}

bool unpackEntry(const std::string& extractFolder, const std::atomic<bool>& cancelled, unzFile zip,
                 const std::string& name) {
    // Must come first: joining an absolute name with operator/ below would discard extractFolder,
    // and name.back() needs a non-empty name. The archive must already stand on this entry.
    const PackageEntryName verdict = checkPackageEntryName(name);
    if (verdict != PackageEntryName::Ok) {
        engine::log("@@ UPDAT: package entry refused (%s): %s", describePackageEntryName(verdict), name.c_str());
        return false;
    }
    const fs::path target = fs::path(extractFolder) / name;
    const bool folder = name.back() == '/';
    const fs::path folderToMake = folder ? target : target.parent_path();
    if (!FileUtils::createDirectory(folderToMake.string())) {
        engine::log("@@ UPDAT: cannot create the folder of %s", name.c_str());
        return false;
    }
    // The name check sees only text; this compares the folders as they resolve on disk, before the
    // file is opened for writing.
    if (!isInside(folderToMake, extractFolder)) {
        engine::log("@@ UPDAT: package entry resolves outside the package: %s", name.c_str());
        return false;
    }
    if (folder) return true;
    if (unzOpenCurrentFile(zip) != UNZ_OK) {
        engine::log("@@ UPDAT: cannot open package entry %s", name.c_str());
        return false;
    }
    FILE* out = std::fopen(target.c_str(), "wb");
    // A failed open skips the loop but still reaches the closing steps, so the zip entry is closed
    // on this path too.
    bool ok = out != nullptr;
    std::vector<char> block(kUnpackBlock);
    while (ok) {
        // Gives the bytes read, 0 at the end, or a negative error. An entry of 20000 bytes takes
        // blocks of 8192, 8192 and 3616.
        const int n = unzReadCurrentFile(zip, block.data(), static_cast<unsigned>(block.size()));
        if (n == 0) break;
        if (n < 0 || cancelled)
            ok = false;
        else
            ok = std::fwrite(block.data(), 1, size_t(n), out) == size_t(n);
    }
    // fclose flushes buffered data, so a full disk may show up only here.
    if (out && std::fclose(out) != 0) ok = false;
    // Closing checks the entry's checksum.
    if (unzCloseCurrentFile(zip) != UNZ_OK) ok = false;
    if (!ok) engine::log("@@ UPDAT: unpacking %s failed", name.c_str());
    return ok;
}

bool unpack(const std::string& packageFile, const std::string& extractFolder, const std::atomic<bool>& cancelled,
            const std::function<void()>& unpacking) {
    // Leftovers of an earlier run would otherwise be copied into storage with this package.
    FileUtils::removeDirectory(extractFolder);
    if (!FileUtils::createDirectory(extractFolder)) return false;
    unzFile zip = unzOpen64(packageFile.c_str());
    if (!zip) {
        engine::log("@@ UPDAT: %s is not a zip archive", packageFile.c_str());
        return false;
    }
    unz_global_info64 info{};
    if (unzGetGlobalInfo64(zip, &info) != UNZ_OK) {
        unzClose(zip);
        return false;
    }
    if (unpacking) unpacking();
    // An archive without entries has no first file to go to; it unpacks to nothing and succeeds.
    bool ok = info.number_entry == 0 || unzGoToFirstFile(zip) == UNZ_OK;
    for (ZPOS64_T i = 0; ok && i < info.number_entry; ++i) {
        unz_file_info64 entry{};
        char name[kMaxPackageEntryName + 1] = {};
        ok = unzGetCurrentFileInfo64(zip, &entry, name, sizeof(name), nullptr, 0, nullptr, 0) == UNZ_OK;
        // Tests the length stored in the archive, because a longer name arrives cut to the buffer
        // and could pass as another one. A name of exactly 512 bytes fits with its end zero.
        if (ok && entry.size_filename > kMaxPackageEntryName) {
            engine::log("@@ UPDAT: package entry name of %lu bytes refused",
                        static_cast<unsigned long>(entry.size_filename));
            ok = false;
        }
        ok = ok && !cancelled && unpackEntry(extractFolder, cancelled, zip, name);
        // Not done after the last entry, where stepping on would report an error.
        if (ok && i + 1 < info.number_entry) ok = unzGoToNextFile(zip) == UNZ_OK;
    }
    unzClose(zip);
    return ok;
}

}  // namespace

PackageInstall installPackage(const std::string& packageFile, const std::string& extractFolder,
                              const std::string& storage, const std::atomic<bool>& cancelled,
                              const std::function<void()>& unpacking) {
    // Refused before anything is removed or written.
    if (extractFolder.empty() || storage.empty()) return PackageInstall::CopyFailed;
    if (!unpack(packageFile, extractFolder, cancelled, unpacking)) {
        FileUtils::removeDirectory(extractFolder);
        return PackageInstall::UnpackFailed;
    }
    // A cancel during this stage is reported as CopyFailed, one during unpacking as UnpackFailed.
    const bool copied = copyTree(extractFolder, storage, cancelled);
    FileUtils::removeDirectory(extractFolder);
    return copied ? PackageInstall::Installed : PackageInstall::CopyFailed;
}
