/*
 * Packs update folders into zip archives held in memory and answers the client's version question
 * from the same offer. loadUpdatePackages zips the xml folder and the numbered folders under
 * android through zipFolder and stores the bytes under their download paths. findUpdatePackage
 * looks a requested path up among them, and versionCheck reports the two versions and the size. A
 * load that returns false leaves the offer's earlier packages in place.
 */
#include "core/UpdatePackages.h"

#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace fs = std::filesystem;

namespace devserver {

namespace {

constexpr const char* kDownloadPrefix = "download/";

bool fail(std::string* error, const std::string& why) {
    if (error) *error = why;
    return false;
}

bool readWhole(const fs::path& file, std::string& out) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return true;
}

// Relative names of the folder's files and sub-folders (folders end in '/'),
// sorted so that a folder comes before what it holds.
std::vector<std::string> entryNames(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(folder)) {
        std::string name = fs::relative(e.path(), folder).generic_string();
        if (e.is_directory())
            names.push_back(name + "/");
        else if (e.is_regular_file())
            names.push_back(name);
    }
    // "a/" is the start of "a/b", so plain text order puts it first; sorting also makes the entry
    // order independent of how the disk lists the folder.
    std::sort(names.begin(), names.end());
    return names;
}

bool addEntry(zipFile zip, const std::string& name, const std::string& data, bool folder) {
    zip_fileinfo info{};
    const int method = folder ? 0 : Z_DEFLATED;
    if (zipOpenNewFileInZip64(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, method, Z_DEFAULT_COMPRESSION,
                              data.size() >= 0xffffffffu) != ZIP_OK)
        return false;
    bool ok = data.empty() || zipWriteInFileInZip(zip, data.data(), static_cast<unsigned>(data.size())) == ZIP_OK;
    // The entry is closed even after a failed write, and either failure makes the result false.
    return zipCloseFileInZip(zip) == ZIP_OK && ok;
}

}  // namespace

bool zipFolder(const std::string& folder, std::string& zipBytes, std::string* error) {
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return fail(error, "no package folder " + folder);
    // minizip writes to a file: a private temporary one, read back and removed.
    std::string tmp = (fs::temp_directory_path() / "hollin-package-XXXXXX").string();
    // mkstemp writes the chosen name into tmp and creates the file; only the name is needed
    // further, as minizip opens the file itself.
    int fd = ::mkstemp(tmp.data());
    if (fd < 0) return fail(error, "cannot create a temporary file");
    ::close(fd);
    zipFile zip = zipOpen64(tmp.c_str(), APPEND_STATUS_CREATE);
    bool ok = zip != nullptr;
    for (const std::string& name : ok ? entryNames(folder) : std::vector<std::string>{}) {
        const bool isFolder = name.back() == '/';
        std::string data;
        if (!isFolder && !readWhole(fs::path(folder) / name, data)) {
            ok = false;
            break;
        }
        if (!addEntry(zip, name, data, isFolder)) {
            ok = false;
            break;
        }
    }
    // Closing writes the zip's central directory, so the file is complete only now and must not be
    // read back earlier. It is also closed after an error, to release it.
    if (zip && zipClose(zip, nullptr) != ZIP_OK) ok = false;
    ok = ok && readWhole(tmp, zipBytes);
    ::unlink(tmp.c_str());
    return ok || fail(error, "cannot zip " + folder);
}

bool loadUpdatePackages(const std::string& folder, UpdateOffer& offer, std::string* error) {
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return fail(error, "no update package folder " + folder);
    const fs::path root(folder);
    std::map<std::string, std::string> packages;
    int64_t imageBytes = 0;
    if (fs::is_directory(root / "xml", ec)) {
        std::string zip;
        if (!zipFolder((root / "xml").string(), zip, error)) return false;
        packages[std::string(kDownloadPrefix) + "xml.zip"] = std::move(zip);
    }
    if (fs::is_directory(root / "android", ec)) {
        for (const auto& e : fs::directory_iterator(root / "android")) {
            const std::string n = e.path().filename().string();
            // Takes folders named by digits alone: "12" becomes download/android/12.zip, while
            // "12a" and plain files are passed over.
            if (!e.is_directory() || n.empty() || n.find_first_not_of("0123456789") != std::string::npos) continue;
            std::string zip;
            if (!zipFolder(e.path().string(), zip, error)) return false;
            // Only the image zips count towards the size, not the xml one; 2049 bytes in total
            // round up to 3 kilobytes. An offer whose size is already 0 or more keeps it.
            imageBytes += static_cast<int64_t>(zip.size());
            packages[std::string(kDownloadPrefix) + "android/" + n + ".zip"] = std::move(zip);
        }
    }
    offer.packages = std::move(packages);
    // In kilobytes: the client shows it divided by 1024, as megabytes.
    if (offer.size < 0) offer.size = (imageBytes + 1023) / 1024;
    return true;
}

RouteReply versionCheck(const ReceivedRequest&, GameState& state) {
    const UpdateOffer& u = state.update;
    // A size still negative, before a load has set it, is sent as 0.
    return RouteReply{std::to_string(u.dataVersion) + "#" + std::to_string(u.imageVersion) + "#" +
                      std::to_string(std::max<int64_t>(u.size, 0))};
}

const std::string* findUpdatePackage(const GameState& state, const std::string& path) {
    // The path is the whole key, with "download/" in front. The pointer leads into the offer's
    // map, so it must not be kept across a new load.
    auto it = state.update.packages.find(path);
    return it == state.update.packages.end() ? nullptr : &it->second;
}

}  // namespace devserver
