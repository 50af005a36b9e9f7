/*
 * Turns asset names into full paths through an ordered list of folders, caches the answers, and
 * reads, writes and copies files on real paths. The name-based methods go through lookUp, which
 * asks the cache before the disk; the whole-file readers then hand the path to readFile. The
 * cache, the search paths and the kept bytes belong to one instance and have no lock, so calls
 * that use them must not overlap between threads. Whole-file replacement goes through
 * writeReplacing, with the wait for the disk either inside it or left to syncFile.
 */
#include "engine/support/FileUtils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "engine/base/Log.h"

namespace fs = std::filesystem;

namespace engine {

namespace {
FileUtils* g_fileUtils = nullptr;
bool g_interruptWrites = false;

// Folders and names are joined by plain concatenation, so a folder must end in a slash. An empty
// string stays empty, because "/" would turn the current directory into the file system's root.
std::string withSlash(std::string dir) {
    if (!dir.empty() && dir.back() != '/') dir += '/';
    return dir;
}
}  // namespace

FileUtils* FileUtils::getInstance() {
    if (!g_fileUtils) g_fileUtils = new FileUtils();
    return g_fileUtils;
}

void FileUtils::destroyInstance() {
    delete g_fileUtils;
    g_fileUtils = nullptr;
}

void FileUtils::setResourceRoot(const std::string& dir) {
    resourceRoot_ = withSlash(dir);
    cache_.clear();
}

void FileUtils::setSearchPaths(const std::vector<std::string>& paths) {
    searchPaths_ = paths;
    cache_.clear();
}

void FileUtils::addSearchPath(const std::string& path, bool front) {
    if (front)
        searchPaths_.insert(searchPaths_.begin(), path);
    else
        searchPaths_.push_back(path);
    // Even a path added at the back comes before the resource root in searchedFolder, so it too
    // can change a cached answer.
    cache_.clear();
}

void FileUtils::setWritablePath(const std::string& dir) {
    writablePath_ = withSlash(dir);
    if (!writablePath_.empty()) createDirectory(writablePath_);
}

std::string FileUtils::getWritablePath() const {
    if (!writablePath_.empty()) return writablePath_;
    return withSlash(fs::temp_directory_path().string()) + "hollin-writable/";
}

// With the root "assets/", the search path "ui" gives "assets/ui/", "" gives "assets/" and "/data"
// gives "/data/".
std::string FileUtils::resolve(const std::string& searchPath) const {
    if (isAbsolutePath(searchPath)) return withSlash(searchPath);
    return resourceRoot_ + withSlash(searchPath);
}

std::string FileUtils::searchedFolder(size_t i) const {
    // As on the device, the resource root itself is searched after the
    // search paths, whether or not they name it.
    return i < searchPaths_.size() ? resolve(searchPaths_[i]) : resourceRoot_;
}

bool FileUtils::lookUp(const std::string& name, std::string& path) {
    path = name;
    if (name.empty()) return false;
    if (isAbsolutePath(name)) return true;
    auto it = cache_.find(name);
    if (it != cache_.end()) {
        // A cached answer is returned without a look at the disk, so whoever adds or removes a
        // file must purge its entries.
        path = it->second;
        return true;
    }
    for (size_t i = 0; i < searchedFolderCount(); ++i) {
        std::string candidate = searchedFolder(i) + name;
        std::error_code ec;
        if (fs::is_regular_file(candidate, ec)) {
            cache_[name] = candidate;
            path = candidate;
            return true;
        }
    }
    // Misses are not cached: a file that appears later is found by the next call, but each
    // repeated miss tests every folder again.
    return false;
}

std::string FileUtils::fullPathForFilename(const std::string& name) {
    std::string path;
    lookUp(name, path);
    return path;
}

// Cuts each searched folder off the front of the path to get the names that could have led to it.
// With search paths "ui" and "" under the root "assets/", the path "assets/ui/a.png" drops "a.png"
// and "ui/a.png". The comparison is textual, so the path must be spelled as lookUp builds it.
void FileUtils::purgeCachedEntriesFor(const std::string& fullPath) {
    for (size_t i = 0; i < searchedFolderCount(); ++i) {
        const std::string dir = searchedFolder(i);
        if (fullPath.size() > dir.size() && fullPath.compare(0, dir.size(), dir) == 0)
            cache_.erase(fullPath.substr(dir.size()));
    }
}

bool FileUtils::isFileExist(const std::string& name) {
    std::string path;
    std::error_code ec;
    // The second test is needed because lookUp accepts absolute names and cached answers without
    // checking the disk.
    return lookUp(name, path) && fs::is_regular_file(path, ec);
}

std::vector<uint8_t> FileUtils::getFileData(const std::string& name, bool* ok) {
    std::string path, data;
    bool read = lookUp(name, path) && readFile(path, data);
    if (ok) *ok = read;
    return std::vector<uint8_t>(data.begin(), data.end());
}

std::string FileUtils::getStringFromFile(const std::string& name) {
    std::string path, data;
    if (lookUp(name, path)) readFile(path, data);
    return data;
}

bool FileUtils::isDirectory(const std::string& path) {
    std::error_code ec;
    return fs::is_directory(path, ec);
}

bool FileUtils::createDirectory(const std::string& path) {
    std::error_code ec;
    fs::create_directories(path, ec);
    // create_directories returns false for a folder that already exists, so the answer comes from
    // looking at the folder afterwards.
    return fs::is_directory(path, ec);
}

bool FileUtils::removeFile(const std::string& path) {
    std::error_code ec;
    // False also when there was nothing to remove, whereas removeDirectory counts a missing folder
    // as success.
    return fs::remove(path, ec);
}

bool FileUtils::removeDirectory(const std::string& path) {
    std::error_code ec;
    fs::remove_all(path, ec);
    return !ec;
}

int FileUtils::getFileCountInFolder(const std::string& path) { return static_cast<int>(listFiles(path).size()); }

std::vector<std::string> FileUtils::listFiles(const std::string& path) {
    std::vector<std::string> out;
    std::error_code ec;
    if (!fs::is_directory(path, ec)) return out;
    for (const auto& entry : fs::directory_iterator(path, ec))
        if (entry.is_regular_file(ec)) out.push_back(entry.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<std::string> FileUtils::listEntries(const std::string& path) {
    std::vector<std::string> out;
    std::error_code ec;
    if (!fs::is_directory(path, ec)) return out;
    for (const auto& entry : fs::directory_iterator(path, ec)) out.push_back(entry.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

long long FileUtils::getFileSize(const std::string& path) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return -1;
    auto size = fs::file_size(path, ec);
    return ec ? -1 : static_cast<long long>(size);
}

bool FileUtils::appendToFile(const std::string& path, const char* data, size_t length) {
    fs::path target(path);
    if (target.has_parent_path()) createDirectory(target.parent_path().string());
    std::ofstream out(path, std::ios::binary | std::ios::app);
    if (!out) {
        log("file: cannot append to %s", path.c_str());
        return false;
    }
    if (length) out.write(data, static_cast<std::streamsize>(length));
    // Flushing before the state is read brings a write error out here; left to the destructor, it
    // would be lost.
    out.flush();
    return static_cast<bool>(out);
}

bool FileUtils::copyFile(const std::string& from, const std::string& to) {
    std::error_code ec;
    if (!fs::is_regular_file(from, ec)) {
        log("file: cannot copy %s: not a file", from.c_str());
        return false;
    }
    fs::path target(to);
    if (target.has_parent_path()) createDirectory(target.parent_path().string());
    fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
    if (ec) log("file: cannot copy %s to %s", from.c_str(), to.c_str());
    return !ec;
}

bool FileUtils::copyDirectory(const std::string& from, const std::string& to) {
    std::error_code ec;
    if (!fs::is_directory(from, ec)) {
        log("file: cannot copy %s: not a folder", from.c_str());
        return false;
    }
    // A copy into the folder's own tree would copy itself without end.
    std::string src = fs::weakly_canonical(from, ec).string() + "/";
    // The closing slash makes the prefix test compare whole folder names: from "/a/b", the target
    // "/a/bc" is allowed and "/a/b/c" is refused. weakly_canonical is used because the target may
    // not exist yet.
    std::string dst = fs::weakly_canonical(to, ec).string() + "/";
    if (dst.compare(0, src.size(), src) == 0) {
        log("file: cannot copy %s into itself (%s)", from.c_str(), to.c_str());
        return false;
    }
    if (!createDirectory(to)) return false;
    bool ok = true;
    for (const std::string& name : listEntries(from)) {
        std::string src = (fs::path(from) / name).string();
        std::string dst = (fs::path(to) / name).string();
        // The copy stands before `&& ok` so that it runs even after an earlier entry failed.
        ok = (isDirectory(src) ? copyDirectory(src, dst) : copyFile(src, dst)) && ok;
    }
    return ok;
}

namespace {
int64_t nanoseconds(const timespec& t) { return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec; }
}  // namespace

// The caller shares ownership of the bytes: when a newer version replaces the entry, a pointer
// handed out earlier still holds the old text.
std::shared_ptr<const std::string> FileUtils::getKeptFileData(const std::string& fullPath) {
    struct stat info;
    if (::stat(fullPath.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        kept_.erase(fullPath);
        return nullptr;
    }
    // The stamps are taken before the read. If the file changes in between, the entry carries the
    // older stamps and the next call reads again; stamps taken afterwards could mark old bytes as
    // current.
    KeptFile now;
    now.device = static_cast<uint64_t>(info.st_dev);
    now.inode = static_cast<uint64_t>(info.st_ino);
    now.size = static_cast<int64_t>(info.st_size);
    now.modifiedNs = nanoseconds(info.st_mtim);
    now.changedNs = nanoseconds(info.st_ctim);
    auto it = kept_.find(fullPath);
    if (it != kept_.end() && it->second.sameFile(now)) return it->second.bytes;
    std::string text;
    if (!readFile(fullPath, text)) {
        kept_.erase(fullPath);
        return nullptr;
    }
    now.bytes = std::make_shared<const std::string>(std::move(text));
    kept_[fullPath] = now;
    return now.bytes;
}

bool FileUtils::readFile(const std::string& path, std::string& out) {
    // Read straight into the string: sized by the file, then to its end (a
    // file that grows meanwhile is read whole; a read error ends the text
    // where it stands, as a stream copy would).
    out.clear();
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat info;
    size_t expected = ::fstat(fd, &info) == 0 && info.st_size > 0 ? static_cast<size_t>(info.st_size) : 0;
    // The extra byte lets the read that meets the end of the file run without growing the buffer:
    // for 10 bytes the buffer is 11, and after 10 are read the next read has room for 1 and
    // returns 0. It also keeps the buffer from being empty, which the doubling below needs.
    out.resize(expected + 1);
    size_t done = 0;
    for (;;) {
        if (done == out.size()) out.resize(out.size() * 2);
        ssize_t n = ::read(fd, &out[done], out.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    ::close(fd);
    out.resize(done);
    return true;
}

namespace {

// The new file beside the target, then renamed over it; with `sync` its bytes
// are on the disk before the rename.
bool writeReplacing(const std::string& path, const std::string& data, unsigned mode, bool sync) {
    fs::path target(path);
    if (target.has_parent_path()) FileUtils::createDirectory(target.parent_path().string());
    // The temporary file lies in the target's folder because rename cannot cross file systems. Its
    // name is fixed, so two writes to one path must not overlap.
    std::string tmp = path + ".tmp";
    // The umask can remove bits from this mode, and a leftover temporary file keeps its old ones,
    // so fchmod sets them exactly afterwards.
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0) {
        log("file: cannot write %s", tmp.c_str());
        return false;
    }
    ::fchmod(fd, mode);
    size_t toWrite = g_interruptWrites ? data.size() / 2 : data.size();
    size_t done = 0;
    while (done < toWrite) {
        ssize_t n = ::write(fd, data.data() + done, toWrite - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    if (g_interruptWrites) {
        ::close(fd);
        return false;
    }
    // A short count means the loop stopped on an error. The sync comes before the rename so that
    // the target's name does not reach unfinished contents after a power loss.
    bool ok = done == data.size() && (!sync || ::fsync(fd) == 0);
    // The close stands first so that it runs after a failed write too; it can itself report a late
    // write error.
    ok = (::close(fd) == 0) && ok;
    if (!ok || std::rename(tmp.c_str(), path.c_str()) != 0) {
        log("file: write of %s failed", path.c_str());
        ::unlink(tmp.c_str());
        return false;
    }
    return true;
}

bool syncPath(const std::string& path, int flags) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | flags);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

}  // namespace

bool FileUtils::writeFileAtomically(const std::string& path, const std::string& data, unsigned mode) {
    return writeReplacing(path, data, mode, true);
}

bool FileUtils::replaceFile(const std::string& path, const std::string& data, unsigned mode) {
    return writeReplacing(path, data, mode, false);
}

bool FileUtils::syncFile(const std::string& path) {
    fs::path target(path);
    const std::string folder = target.has_parent_path() ? target.parent_path().string() : ".";
    const bool file = syncPath(path, 0);
    // Syncing the file covers its contents, and syncing the folder covers the rename that gave it
    // its name. The folder is tried even when the file failed.
    return syncPath(folder, O_DIRECTORY) && file;
}

void FileUtils::setInterruptWritesForTesting(bool on) { g_interruptWrites = on; }

}  // namespace engine
