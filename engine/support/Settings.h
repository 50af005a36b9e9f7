// Key-value settings persisted under the writable path.
//
// `UserDefault` holds the plain settings ("UserDefault.xml"); `ProtectedStore`
// holds secrets ("protected.xml", file mode 0600, values never logged). Both
// keep their values in memory; `flush` writes the whole file atomically (new
// file, then rename), so an interrupted write leaves the previous file whole.
// A missing or unreadable file reads as empty settings.
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace engine {

class KeyValueStore {
public:
    KeyValueStore(std::string fileName, unsigned fileMode);
    virtual ~KeyValueStore() = default;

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
    // Writes the file; false when the write failed (the old file stays).
    bool flush();
    bool isDirty() const { return dirty_; }
    // The file's full path under the current writable path.
    std::string filePath() const;
    // Forgets the values in memory and reads the file again.
    void reload();

private:
    void ensureLoaded();
    std::string fileName_;
    unsigned mode_;
    std::map<std::string, std::string> values_;
    bool loaded_ = false;
    bool dirty_ = false;
};

class UserDefault : public KeyValueStore {
public:
    static UserDefault* getInstance();
    // Flushes and forgets the store; the next getInstance reads the file again.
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
