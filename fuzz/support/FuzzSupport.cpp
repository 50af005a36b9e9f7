#include "support/FuzzSupport.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "base/Singleton.h"
#include "engine/engine.h"
#include "host/HostLoop.h"
#include "model/DB_User.h"
#include "model/NewWeb.h"
#include "model/ServerManage.h"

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

void searchPaths() {
    auto* files = engine::FileUtils::getInstance();
    files->setSearchPaths(
        {inputFolder() + "Data/", inputFolder(), "Data/", "Animation/", "Audio/", "FNT/", "Uncompressed/", ""});
    files->purgeCachedEntries();
}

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
    // Nothing of the last run stays: no settings, no stored account, no files.
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(gWritable, ec))
        std::filesystem::remove_all(entry.path(), ec);
    auto* files = engine::FileUtils::getInstance();
    files->setResourceRoot(HOLLIN_ASSET_DIR);
    files->setWritablePath(gWritable);
    searchPaths();
    engine::platform::setWallClock([] { return static_cast<double>(kNow); });
    engine::platform::seedRandom(12345);
    engine::Director::getInstance();
    putServerList();
}

// The game's one reset, between stopping the transfers and tearing the engine
// down, as every test ends.
Run::~Run() {
    host::stopTransfers();
    hollin::SingletonRegistry::resetAll();
    host::shutdownEngine();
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
    std::filesystem::path path = std::filesystem::path(inputFolder()) / name;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << contents;
    engine::FileUtils::getInstance()->purgeCachedEntries();
    return path.string();
}

void putServerList() {
    putFile("Data/server.xml", kServerList);
    ServerManage::reset();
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
