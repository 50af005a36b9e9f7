// File access: the resource root and its search paths, the writable path,
// whole-file reads, and folder helpers.
//
// `fullPathForFilename` tries each search path in order (relative search
// paths are under the resource root), then the resource root itself, as the
// platform always does, and returns the first existing file; an
// absolute name is returned as it is. Results are cached until the search
// paths change or `purgeCachedEntries` is called. A name that is found nowhere
// is returned unchanged, so that callers log a missing file by its name; it
// exists for none of the checks and reads (a file of that name in the
// process's current folder is not it).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class FileUtils {
public:
    static FileUtils* getInstance();
    static void destroyInstance();

    // The folder the game's packaged assets live in ("" = current directory).
    void setResourceRoot(const std::string& dir);
    const std::string& getResourceRoot() const { return resourceRoot_; }

    void setSearchPaths(const std::vector<std::string>& paths);
    void addSearchPath(const std::string& path, bool front = false);
    const std::vector<std::string>& getSearchPaths() const { return searchPaths_; }

    // Writable folder, always ending in '/'; created when set.
    void setWritablePath(const std::string& dir);
    std::string getWritablePath() const;

    std::string fullPathForFilename(const std::string& name);
    void purgeCachedEntries() { cache_.clear(); }
    // A file appeared or went at `fullPath`: forgets the lookups whose answer
    // that may change (each name under which a search path, or the resource
    // root, reaches that path) and keeps the rest.
    void purgeCachedEntriesFor(const std::string& fullPath);
    size_t cachedEntryCount() const { return cache_.size(); }

    bool isFileExist(const std::string& name);
    bool isAbsolutePath(const std::string& path) const { return !path.empty() && path[0] == '/'; }
    // Whole file through the search paths; empty with ok=false when unreadable.
    std::vector<uint8_t> getFileData(const std::string& name, bool* ok = nullptr);
    std::string getStringFromFile(const std::string& name);
    // The bytes of a data file (a table) at a full path, read once and kept
    // while the file stays the same (its size, change time and inode), so
    // that a table read again (at every login, once more after the language
    // is chosen) opens its file once. Null when the file cannot be read.
    std::shared_ptr<const std::string> getKeptFileData(const std::string& fullPath);

    // Folder helpers on real paths (no search).
    static bool isDirectory(const std::string& path);
    static bool createDirectory(const std::string& path);  // with parents
    static bool removeFile(const std::string& path);
    static bool removeDirectory(const std::string& path);  // recursive
    // Regular files directly inside the folder (0 when it does not exist).
    static int getFileCountInFolder(const std::string& path);
    static std::vector<std::string> listFiles(const std::string& path);
    // Every entry directly inside the folder (files and folders), sorted by name.
    static std::vector<std::string> listEntries(const std::string& path);
    // Size in bytes of a regular file; -1 when there is none.
    static long long getFileSize(const std::string& path);
    // Adds the bytes at the end of the file, creating it (and its folders)
    // when missing; false when it cannot be written.
    static bool appendToFile(const std::string& path, const char* data, size_t length);
    // Copies one file over `to` (its folders are created); false when `from`
    // is not a readable file or `to` cannot be written.
    static bool copyFile(const std::string& from, const std::string& to);
    // Copies the folder's whole tree into `to`, merging with what is there and
    // replacing files of the same name; false when `from` is not a folder or
    // anything could not be copied (what could be copied stays), and false
    // without copying when `to` lies inside `from`.
    static bool copyDirectory(const std::string& from, const std::string& to);
    static bool readFile(const std::string& path, std::string& out);
    // Writes a new file beside the target, then renames it over the target, so
    // a crash mid-write leaves either the old or the new contents. `mode` is the
    // new file's permission bits.
    static bool writeFileAtomically(const std::string& path, const std::string& data, unsigned mode = 0644);
    // The same without waiting for the disk: the new file is in place when
    // this returns (a crash of the program loses nothing), and syncFile makes
    // it durable later, off the calling thread if that one must not wait.
    static bool replaceFile(const std::string& path, const std::string& data, unsigned mode = 0644);
    // Waits until the file and its folder entry are on the disk; false when
    // the file cannot be opened or synced.
    static bool syncFile(const std::string& path);

    // Test hook: when set, atomic writes stop after half the data and skip the
    // rename, as a crash in the middle of a write would.
    static void setInterruptWritesForTesting(bool on);

private:
    std::string resourceRoot_;
    std::vector<std::string> searchPaths_{""};
    std::string writablePath_;
    std::map<std::string, std::string> cache_;
    // A kept file is the same as long as its inode, size and change times
    // are: a replaced file has a new inode, a rewritten one new times.
    struct KeptFile {
        uint64_t device = 0, inode = 0;
        int64_t size = 0, modifiedNs = 0, changedNs = 0;
        std::shared_ptr<const std::string> bytes;
        bool sameFile(const KeptFile& o) const {
            return device == o.device && inode == o.inode && size == o.size && modifiedNs == o.modifiedNs &&
                   changedNs == o.changedNs;
        }
    };
    std::map<std::string, KeptFile> kept_;
    std::string resolve(const std::string& searchPath) const;
    // The folders a lookup tries, in order: each search path's, then the
    // resource root's.
    size_t searchedFolderCount() const { return searchPaths_.size() + 1; }
    std::string searchedFolder(size_t i) const;
    // The file `name` stands for: true with its full path (an absolute name
    // as it is), false with `name` itself when no search path has it.
    bool lookUp(const std::string& name, std::string& path);
};

}  // namespace engine
