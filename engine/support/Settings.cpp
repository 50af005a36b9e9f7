/*
 * Keeps settings as strings in a map, loads them from an XML file on first use and writes the
 * whole file back when something has changed. Setters change the map and mark it dirty; flush
 * writes it, or inside a SettingsWriteBatch notes the store for the end of the outermost batch. A
 * write puts the new file in place at once and leaves the wait for the disk to the Syncer's
 * thread. The stores and the batch state have no lock and belong to one thread; the Syncer's queue
 * is guarded by its mutex.
 */
#include "engine/support/Settings.h"

#include <tinyxml2.h>

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/base/Log.h"
#include "engine/support/FileUtils.h"

namespace engine {

namespace {
UserDefault* g_userDefault = nullptr;
ProtectedStore* g_protected = nullptr;

// The batches open and the stores whose flush waits for their end (main thread).
int g_batchDepth = 0;
std::vector<KeyValueStore*> g_held;

// Makes written files durable, one after another, on a thread of its own.
// A path asked for again while it waits is synced once.
class Syncer {
public:
    static Syncer& get() {
        static Syncer syncer;
        return syncer;
    }
    ~Syncer() {
        {
            std::lock_guard<std::mutex> l(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        // Without a request there is no thread to join. The lock is released before this, since
        // run needs it to empty the queue and return.
        if (thread_.joinable()) thread_.join();
    }

    void request(const std::string& path) {
        {
            std::lock_guard<std::mutex> l(mutex_);
            if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
            // Only waiting paths are compared, not current_: a file replaced while its sync runs
            // needs another one, as the running sync may have opened the older file.
            if (std::find(queue_.begin(), queue_.end(), path) == queue_.end()) queue_.push_back(path);
        }
        wake_.notify_all();
    }

    // Until no sync of the path waits or runs.
    void waitFor(const std::string& path) {
        // run moves a path from queue_ to current_ under one lock, so a pending path is seen in
        // one or the other. A failed sync ends the wait too.
        std::unique_lock<std::mutex> l(mutex_);
        done_.wait(l,
                   [&] { return current_ != path && std::find(queue_.begin(), queue_.end(), path) == queue_.end(); });
    }

private:
    void run() {
        std::unique_lock<std::mutex> l(mutex_);
        for (;;) {
            wake_.wait(l, [this] { return stop_ || !queue_.empty(); });
            // What was asked for is synced even when the program ends.
            if (queue_.empty()) return;
            current_ = queue_.front();
            queue_.erase(queue_.begin());
            // Unlocked during the sync so that request does not wait for the disk. Reading
            // current_ is fine here, since no other thread changes it.
            l.unlock();
            if (!FileUtils::syncFile(current_)) log("settings: %s could not be synced", current_.c_str());
            l.lock();
            current_.clear();
            done_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_, done_;
    std::vector<std::string> queue_;
    std::string current_;
    bool stop_ = false;
    std::thread thread_;
};
}  // namespace

KeyValueStore::KeyValueStore(std::string fileName, unsigned fileMode)
    : fileName_(std::move(fileName)), mode_(fileMode) {}

KeyValueStore::~KeyValueStore() {
    // Unsaved changes are not written here; this keeps the end of a batch from reaching a deleted
    // store.
    if (held_) g_held.erase(std::remove(g_held.begin(), g_held.end(), this), g_held.end());
}

// Worked out at each call, so the writable path must be set before the first access and stay until
// the stores are closed. After FileUtils::destroyInstance it would fall back to the temporary
// folder.
std::string KeyValueStore::filePath() const { return FileUtils::getInstance()->getWritablePath() + fileName_; }

void KeyValueStore::reload() {
    values_.clear();
    loaded_ = false;
    dirty_ = false;
    ensureLoaded();
}

void KeyValueStore::ensureLoaded() {
    if (loaded_) return;
    // Set before the read, so that a missing or unreadable file is not tried again at every
    // access.
    loaded_ = true;
    std::string text;
    if (!FileUtils::readFile(filePath(), text)) return;
    tinyxml2::XMLDocument doc;
    if (doc.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS) {
        log("settings: %s is unreadable, starting empty", fileName_.c_str());
        // The next flush puts a readable file in its place.
        dirty_ = true;
        return;
    }
    const tinyxml2::XMLElement* root = doc.RootElement();
    for (auto* e = root ? root->FirstChildElement("entry") : nullptr; e; e = e->NextSiblingElement("entry")) {
        const char* k = e->Attribute("key");
        const char* v = e->Attribute("value");
        if (k) values_[k] = v ? v : "";
    }
}

bool KeyValueStore::hasKey(const std::string& key) {
    ensureLoaded();
    return values_.count(key) > 0;
}

std::string KeyValueStore::getStringForKey(const std::string& key, const std::string& defaultValue) {
    ensureLoaded();
    auto it = values_.find(key);
    return it == values_.end() ? defaultValue : it->second;
}

bool KeyValueStore::getBoolForKey(const std::string& key, bool defaultValue) {
    if (!hasKey(key)) return defaultValue;
    return values_[key] == "true";
}

// The default stands in for a missing key only: "12abc" gives 12, and text without a number gives
// 0.
int KeyValueStore::getIntegerForKey(const std::string& key, int defaultValue) {
    if (!hasKey(key)) return defaultValue;
    return static_cast<int>(std::strtol(values_[key].c_str(), nullptr, 10));
}

int64_t KeyValueStore::getInt64ForKey(const std::string& key, int64_t defaultValue) {
    if (!hasKey(key)) return defaultValue;
    return std::strtoll(values_[key].c_str(), nullptr, 10);
}

float KeyValueStore::getFloatForKey(const std::string& key, float defaultValue) {
    if (!hasKey(key)) return defaultValue;
    return std::strtof(values_[key].c_str(), nullptr);
}

double KeyValueStore::getDoubleForKey(const std::string& key, double defaultValue) {
    if (!hasKey(key)) return defaultValue;
    return std::strtod(values_[key].c_str(), nullptr);
}

void KeyValueStore::setStringForKey(const std::string& key, const std::string& value) {
    ensureLoaded();
    // try_emplace leaves an existing value alone, so it can be compared first; setting an equal
    // value does not mark the store dirty and costs no write.
    auto [it, added] = values_.try_emplace(key, value);
    if (!added && it->second == value) return;
    it->second = value;
    dirty_ = true;
}

void KeyValueStore::setBoolForKey(const std::string& key, bool value) {
    setStringForKey(key, value ? "true" : "false");
}
void KeyValueStore::setIntegerForKey(const std::string& key, int value) { setStringForKey(key, std::to_string(value)); }
void KeyValueStore::setInt64ForKey(const std::string& key, int64_t value) {
    setStringForKey(key, std::to_string(value));
}

void KeyValueStore::setFloatForKey(const std::string& key, float value) {
    char buf[64];
    // Nine significant digits bring a finite float back exactly: 0.1f is stored as "0.100000001".
    // A double needs the seventeen used below.
    std::snprintf(buf, sizeof buf, "%.9g", value);
    setStringForKey(key, buf);
}

void KeyValueStore::setDoubleForKey(const std::string& key, double value) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.17g", value);
    setStringForKey(key, buf);
}

void KeyValueStore::deleteValueForKey(const std::string& key) {
    ensureLoaded();
    if (values_.erase(key)) dirty_ = true;
}

bool KeyValueStore::flush() {
    // The file already holds what the store holds (read from it, or written
    // since the last change): writing it again would change nothing.
    ensureLoaded();
    if (!dirty_) return true;
    if (g_batchDepth == 0) return write();
    // Noted once, however often it is flushed in the batch. The true returned then means that the
    // write is put off, not done.
    if (!held_) {
        held_ = true;
        g_held.push_back(this);
    }
    return true;
}

bool KeyValueStore::write() {
    ensureLoaded();
    tinyxml2::XMLDocument doc;
    doc.InsertEndChild(doc.NewDeclaration());
    auto* root = doc.NewElement("settings");
    doc.InsertEndChild(root);
    for (const auto& [k, v] : values_) {
        auto* e = doc.NewElement("entry");
        e->SetAttribute("key", k.c_str());
        e->SetAttribute("value", v.c_str());
        root->InsertEndChild(e);
    }
    tinyxml2::XMLPrinter printer;
    doc.Print(&printer);
    // CStrSize counts the closing null, which must stay out of the file.
    std::string text(printer.CStr(), printer.CStrSize() > 0 ? printer.CStrSize() - 1 : 0);
    const std::string path = filePath();
    // On failure dirty_ stays set, so a later flush tries again.
    if (!FileUtils::replaceFile(path, text, mode_)) return false;
    Syncer::get().request(path);
    dirty_ = false;
    return true;
}

void KeyValueStore::waitUntilSynced() const { Syncer::get().waitFor(filePath()); }

// Writes even while a batch is open, taking the store off the list first. The wait comes even when
// nothing was written here, because an earlier flush may still be syncing.
void KeyValueStore::close() {
    if (held_) {
        g_held.erase(std::remove(g_held.begin(), g_held.end(), this), g_held.end());
        held_ = false;
        write();
    } else if (dirty_) {
        write();
    }
    waitUntilSynced();
}

SettingsWriteBatch::SettingsWriteBatch() { ++g_batchDepth; }

SettingsWriteBatch::~SettingsWriteBatch() {
    // Batches nest: the end of an inner one takes the depth from 2 to 1 and writes nothing.
    if (--g_batchDepth > 0) return;
    // A store written here may be flushed again by nobody before the next
    // batch; what was noted is taken first.
    std::vector<KeyValueStore*> held;
    held.swap(g_held);
    for (KeyValueStore* store : held) {
        store->held_ = false;
        store->write();
    }
}

UserDefault* UserDefault::getInstance() {
    if (!g_userDefault) g_userDefault = new UserDefault();
    return g_userDefault;
}

void UserDefault::destroyInstance() {
    // close must come before the delete, since the destructor does not save.
    if (g_userDefault) g_userDefault->close();
    delete g_userDefault;
    g_userDefault = nullptr;
}

bool UserDefault::isAvailable() { return true; }

ProtectedStore* ProtectedStore::getInstance() {
    if (!g_protected) g_protected = new ProtectedStore();
    return g_protected;
}

void ProtectedStore::destroyInstance() {
    if (g_protected) g_protected->close();
    delete g_protected;
    g_protected = nullptr;
}

}  // namespace engine
