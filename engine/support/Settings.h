// Key-value settings persisted under the writable path.
//
// `UserDefault` holds the plain settings ("UserDefault.xml"); `ProtectedStore`
// holds secrets ("protected.xml", file mode 0600, values never logged). Both
// keep their values in memory; `flush` writes the whole file (new file, then
// rename), so an interrupted write leaves the previous file whole. A missing
// or unreadable file reads as empty settings.
//
// Writing never waits for the disk on the calling thread: a write puts the new
// file in place (a crash of the program after it loses nothing) and a syncer
// thread then makes it durable. Flushes during a frame (or the launch, or any
// SettingsWriteBatch) are gathered: each store that asked is written once,
// when the frame ends. Destroying a store (a clean exit) writes what is
// pending and waits for its sync.
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace engine {

class KeyValueStore {
public:
    KeyValueStore(std::string fileName, unsigned fileMode);
    virtual ~KeyValueStore();

    bool getBoolForKey(const std::string& key, bool defaultValue = false);
    int getIntegerForKey(const std::string& key, int defaultValue = 0);
    int64_t getInt64ForKey(const std::string& key, int64_t defaultValue = 0);
    float getFloatForKey(const std::string& key, float defaultValue = 0.f);
    double getDoubleForKey(const std::string& key, double defaultValue = 0.0);
    std::string getStringForKey(const std::string& key, const std::string& defaultValue = "");

    void setBoolForKey(const std::string& key, bool value);
    void setIntegerForKey(const std::string& key, int value);
    void setInt64ForKey(const std::string& key, int64_t value);
    void setFloatForKey(const std::string& key, float value);
    void setDoubleForKey(const std::string& key, double value);
    void setStringForKey(const std::string& key, const std::string& value);

    bool hasKey(const std::string& key);
    void deleteValueForKey(const std::string& key);
    // Writes the file: now, or within a SettingsWriteBatch when it ends. False
    // when a write now failed (the old file stays); a write at a batch's end
    // that fails is logged and tried again at the next flush.
    bool flush();
    bool isDirty() const { return dirty_; }
    // Waits until the last write of the file is on the disk.
    void waitUntilSynced() const;
    // The file's full path under the current writable path.
    std::string filePath() const;
    // Forgets the values in memory and reads the file again.
    void reload();

protected:
    // Writes what a batch holds back and waits for the sync (a clean exit).
    void close();

private:
    friend class SettingsWriteBatch;
    void ensureLoaded();
    bool write();
    std::string fileName_;
    unsigned mode_;
    std::map<std::string, std::string> values_;
    bool loaded_ = false;
    bool dirty_ = false;
    bool held_ = false;  // a flush waits for the batch's end
};

// While one lives (on the main thread; nested ones count as one), flush only
// notes its store; when the outermost ends, each noted store is written once.
// Director::tick holds one for its frame, the launch one for its work.
class SettingsWriteBatch {
public:
    SettingsWriteBatch();
    ~SettingsWriteBatch();
    SettingsWriteBatch(const SettingsWriteBatch&) = delete;
    SettingsWriteBatch& operator=(const SettingsWriteBatch&) = delete;
};

class UserDefault : public KeyValueStore {
public:
    static UserDefault* getInstance();
    // Flushes what is pending, waits for its sync and forgets the store; the
    // next getInstance reads the file again.
    static void destroyInstance();
    static bool isAvailable();
    UserDefault() : KeyValueStore("UserDefault.xml", 0644) {}
};

class ProtectedStore : public KeyValueStore {
public:
    static ProtectedStore* getInstance();
    static void destroyInstance();
    ProtectedStore() : KeyValueStore("protected.xml", 0600) {}
};

}  // namespace engine
