#include "support/FuzzSupport.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>

#include "base/GameSceneName.h"
#include "base/ResourceManager.h"
#include "base/SkeletonManager.h"
#include "engine/engine.h"
#include "host/HostLoop.h"
#include "model/DB_User.h"
#include "model/NewWeb.h"
#include "model/RequestKeys.h"

namespace fuzzsupport {

namespace {

std::string gWritable;

// Downloaded packages land in "Update/" under the writable folder, searched
// before the packaged assets: the input folder is that folder, so a target's
// file stands where a package would put it.
std::string inputFolder() { return gWritable + "Update/"; }

// The server list of every run names one server without addresses, so the
// request layer and the push poll send nothing: no transfer leaves the
// process, and no request is answered but by the target.
const char* const kServerList =
    "<servers><server server_id=\"1\" name=\"Fuzz\" ip=\"fuzz\" indexURL=\"\" checkVerURL=\"\" "
    "downloadURL=\"\" status=\"1\"/></servers>";

// The search paths of every input. Setting them forgets every file lookup, so
// they are set only where an input changed them (or the engine booted).
void searchPaths() {
    auto* files = engine::FileUtils::getInstance();
    const std::vector<std::string> paths{
        inputFolder() + "Data/", inputFolder(), "Data/", "Animation/", "Audio/", "FNT/", "Uncompressed/", ""};
    if (files->getSearchPaths() != paths) files->setSearchPaths(paths);
}

// The server list stays in the input folder from one input to the next: it is
// written again only where something replaced it. The engine keeps a file's
// bytes as one object while the file stays the same (its identity, size and
// times), so the object kept when this process wrote it tells whether it is
// still the one.
std::shared_ptr<const std::string> gServerList;

std::string serverListPath() { return inputFolder() + "Data/server.xml"; }

// Once per process: the log, and a writable folder of its own.
void startProcess() {
    const char* keepLog = std::getenv("HOLLIN_FUZZ_LOG");
    if (!keepLog || std::string(keepLog) != "1") engine::discardLog();
    // Every run rewrites the folder: in memory where the system offers it.
    std::error_code ec;
    std::filesystem::path base =
        std::filesystem::is_directory("/dev/shm", ec) ? "/dev/shm" : std::filesystem::temp_directory_path();
    // A fuzzer that stopped on a finding exits without cleaning up: the folders
    // of processes that are gone are removed first.
    const std::string prefix = "hollin-fuzz-";
    for (const auto& entry : std::filesystem::directory_iterator(base, ec)) {
        std::string name = entry.path().filename().string();
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        pid_t pid = static_cast<pid_t>(std::atol(name.c_str() + prefix.size()));
        if (pid > 0 && ::kill(pid, 0) != 0 && errno == ESRCH) std::filesystem::remove_all(entry.path(), ec);
    }
    auto dir = base / (prefix + std::to_string(::getpid()));
    std::filesystem::remove_all(dir, ec);
    std::filesystem::create_directories(dir);
    gWritable = dir.string() + "/";
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(gWritable, ec);
    });
}

// The engine as this process runs inputs on it: booted once and kept while
// the inputs leave it as they found it.
struct Engine {
    bool booted = false;
    // This run's start booted it: nothing has read a file yet.
    bool bootedThisRun = false;
    // The run ends with the engine and the tables torn down.
    bool tearDown = false;
    // What read the files this run replaced, dropped after it, and the files.
    std::vector<Readers> replaced;
    std::vector<std::string> files;
    // What a booted engine holds before any input.
    long objects = 0;
    size_t timers = 0;
    size_t updates = 0;
    // The caches of the sample pictures and frames, which grow as inputs
    // show them and are kept: the files never change while the engine runs.
    size_t textures = 0;
    size_t frames = 0;
    // The screens' atlases are in the frame cache since the boot.
    bool screenAtlases = false;
};
Engine gEngine;

// The settings an input flushes are written once, when it ends, as a frame's
// are: the input's reads see its writes, and a flush costs no file each time.
std::optional<engine::SettingsWriteBatch> gSettingsWrites;

void boot() {
    auto* files = engine::FileUtils::getInstance();
    files->setResourceRoot(HOLLIN_ASSET_DIR);
    files->setWritablePath(gWritable);
    auto* director = engine::Director::getInstance();
    engine::AutoreleasePool::instance().drain();
    gEngine.objects = engine::Ref::liveObjectCount();
    gEngine.timers = director->getScheduler()->timerCount();
    gEngine.updates = director->getScheduler()->updateCount();
    gEngine.textures = engine::TextureCache::getInstance()->textureCount();
    gEngine.frames = engine::SpriteFrameCache::getInstance()->frameCount();
    gEngine.screenAtlases = false;
    gEngine.booted = true;
}

// The game's one reset, between stopping the transfers and tearing the engine
// down, as every test ends.
void tearDown() {
    host::stopTransfers();
    hollin::SingletonRegistry::resetAll();
    host::shutdownEngine();
    gEngine.booted = false;
}

// The pictures and frames the inputs had cached since the engine booted, and
// the parsed skeletons and atlases, which stay with the tables: one object
// each, and none at boot, since a tear-down empties their cache.
long cachedSinceBoot() {
    const spine::SkeletonManager* skeletons = spine::SkeletonManager::getInstance();
    return static_cast<long>(engine::TextureCache::getInstance()->textureCount() - gEngine.textures +
                             engine::SpriteFrameCache::getInstance()->frameCount() - gEngine.frames +
                             skeletons->dataCount() + skeletons->atlasCount());
}

// Whether the engine holds what it held once booted: no scene, no timer, no
// object of an input.
bool engineAsBooted() {
    auto* director = engine::Director::getInstance();
    return !director->getRunningScene() && director->getScheduler()->timerCount() == gEngine.timers &&
           director->getScheduler()->updateCount() == gEngine.updates &&
           engine::Ref::liveObjectCount() == gEngine.objects + cachedSinceBoot();
}

// Removes every entry of `folder` but the one named `kept`; true when it
// removed any.
bool removeAllBut(const std::string& folder, const char* kept) {
    bool removed = false;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        if (entry.path().filename() == kept) continue;
        std::filesystem::remove_all(entry.path(), ec);
        removed = true;
    }
    return removed;
}

// Empties the writable folder but for the server list. What went from the
// input folder may have been found by a file lookup, which is forgotten then;
// the rest of the folder is not on the search paths.
void emptyWritableFolder() {
    removeAllBut(gWritable, "Update");
    bool inputFiles = removeAllBut(inputFolder(), "Data");
    if (removeAllBut(inputFolder() + "Data/", "server.xml")) inputFiles = true;
    if (inputFiles) engine::FileUtils::getInstance()->purgeCachedEntries();
}

// The start of every input: nothing of the last one stays (no settings, no
// stored account, no files but the server list, no request key of the last
// input: with the clock standing still the keys of every earlier input would
// stay, each a later key's search), the clocks and the random numbers as
// always.
void startInput() {
    emptyWritableFolder();
    RequestKeys::forget();
    gEngine.bootedThisRun = !gEngine.booted;
    if (!gEngine.booted) boot();
    searchPaths();
    engine::platform::setWallClock([] { return static_cast<double>(kNow); });
    engine::platform::seedRandom(12345);
    putServerList();
}

void dropReaders(const Readers& readers) {
    if (!readers.slots.empty()) hollin::SingletonRegistry::reset(readers.slots);
    if (!readers.scopes.empty()) hollin::SingletonRegistry::reset(readers.scopes);
}

std::string writeInputFile(const std::string& name, const std::string& contents) {
    std::filesystem::path path = std::filesystem::path(inputFolder()) / name;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << contents;
    engine::FileUtils::getInstance()->purgeCachedEntriesFor(path.string());
    return path.string();
}

}  // namespace

const std::string& processFolder() {
    static bool started = false;
    if (!started) {
        startProcess();
        started = true;
    }
    return gWritable;
}

Run::Run() {
    processFolder();
    startInput();
    gSettingsWrites.emplace();
}

// What the input reached goes: the scene's nodes, every model, service and
// seam, the settings; the tables stay, but for those read from a file the
// input replaced.
Run::~Run() {
    host::stopTransfers();
    gSettingsWrites.reset();
    if (!gEngine.tearDown) {
        // The input's scene exits as a replaced one does; its nodes' exit
        // handlers still reach the models they call.
        engine::Director::getInstance()->stopScene();
        const std::vector<hollin::ResetScope> reached{hollin::ResetScope::GameModels, hollin::ResetScope::Services,
                                                      hollin::ResetScope::State};
        hollin::SingletonRegistry::reset(reached);
        std::error_code ec;
        for (const std::string& file : gEngine.files) {
            std::filesystem::remove(file, ec);
            engine::FileUtils::getInstance()->purgeCachedEntriesFor(file);
        }
        for (const Readers& readers : gEngine.replaced) {
            dropReaders(readers);
            if (readers.reread) readers.reread();
        }
        hollin::SingletonRegistry::reset(reached);
        host::reopenSettings();
        // What the input left running on nodes it no longer shows (a closing
        // page's last steps, a timer of a window the reset took off) stops.
        engine::Director::getInstance()->getActionManager()->removeAllActions();
        engine::Director::getInstance()->getScheduler()->unscheduleAll();
        // The audio engine and the draw record forget what the input played and drew.
        engine::SimpleAudioEngine::end();
        engine::gl::resetRecord();
        engine::AutoreleasePool::instance().drain();
        gEngine.tearDown = !engineAsBooted();
    }
    if (gEngine.tearDown) tearDown();
    gEngine.tearDown = false;
    gEngine.replaced.clear();
    gEngine.files.clear();
}

void answer(unsigned id, const std::string& body) {
    auto* request = engine::HttpRequest::create();
    request->setTag(std::to_string(id));
    request->setUrl(NewWeb::getInstance()->getRequestInfo(id).path);
    auto* response = engine::HttpResponse::create(request);
    response->setResponseCode(200);
    response->setSucceed(true);
    response->setResponseData(std::vector<char>(body.begin(), body.end()));
    NewWeb::getInstance()->webRequestCallbackCenter(nullptr, response);
}

std::string text(const uint8_t* data, size_t size) { return std::string(reinterpret_cast<const char*>(data), size); }

std::string putFile(const std::string& name, const std::string& contents) {
    if (!gEngine.bootedThisRun) {
        tearDown();
        startInput();
    }
    gEngine.tearDown = true;
    return writeInputFile(name, contents);
}

std::string putFile(const std::string& name, const std::string& contents, const Readers& readers) {
    dropReaders(readers);
    gEngine.replaced.push_back(readers);
    gEngine.files.push_back(writeInputFile(name, contents));
    return gEngine.files.back();
}

void putServerList() {
    hollin::SingletonRegistry::reset({hollin::ResetOrder::ServerManage});
    auto* files = engine::FileUtils::getInstance();
    if (gServerList && files->getKeptFileData(serverListPath()) == gServerList) return;
    // Replaced (or not yet written): written again, and its lookup forgotten.
    writeInputFile("Data/server.xml", kServerList);
    gServerList = files->getKeptFileData(serverListPath());
}

void loadScreenAtlases() {
    if (gEngine.screenAtlases) return;
    // The game frees one screen's set as it loads the next; here each set
    // stays. The resource manager goes with the input's reset.
    ResourceManager* resources = ResourceManager::getInstance();
    ResourceManager::Hooks hooks = resources->getHooks();
    hooks.removeSpriteFramesExcept = nullptr;
    hooks.removeUnusedTextures = nullptr;
    resources->setHooks(hooks);
    for (GAME_SCENE_NAME set : {GAME_SCENE_COMMON, GAME_SCENE_LOADING, GAME_SCENE_MAIN, GAME_SCENE_BATTLE})
        resources->loadSceneResource(set, {});
    gEngine.screenAtlases = true;
}

void logIn() {
    static const std::string record = [] {
        std::ifstream in(std::string(HOLLIN_FUZZ_DIR) + "/corpus/login_record/sample-account", std::ios::binary);
        std::string line;
        std::getline(in, line);
        return line;
    }();
    DB_User::GetData()->parseUserInfo(record);
}

}  // namespace fuzzsupport
