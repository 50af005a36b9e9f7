// hollin-desktop: runs the game headless on the desktop host.
//
//   hollin-desktop [--seconds N] [--assets DIR] [--writable DIR] [--dump]
//                  [--fast] [--server URL]
//                  [--social-login OUTCOME] [--pay OUTCOME] [--store-purchase OUTCOME]
//                  [--apk-version N] [--script FILE] [--input COMMANDS]
//                  [--check-server]
//
// Boots the engine on the sample assets, starts the game through the
// renderer's initialisation entry, runs the frame loop for N seconds of frame
// time (default 3; in real time unless --fast, whose device clock follows the
// frames' time; a scripted run ends 2 s after
// its script's last command, N being its cap), prints the log as it goes
// (each line behind the seconds since launch) and, with --dump, the scene
// tree at the end. --server points the game at a game server (the local one
// in scripts/run): its version check, update packages and requests. The host options set how the desktop host answers a
// social login, an order payment and a store purchase (OUTCOME is success,
// failure or cancel) and which application version it reports. --script and
// --input drive the screens as a person would: taps on nodes by their name
// path, the back key and waits (host/InputScript.h), read from a file or given
// on the command line (commands separated by ';'); both may be given, the
// file's commands first. A script's `open NAME` opens a window by name
// (app/ScriptWindows.h), its `check-server` compares the game's models with
// the local server's state (model/ServerCheck.h); --check-server adds one at
// the end of the script. A check that finds a difference, or cannot compare,
// makes the run exit with 1. Its `clock SECONDS` moves the server's clock (the
// local server's control route) and the device's on at once.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <time.h>

#include "app/Version.h"
#include "base/DesignCanvas.h"
#include "base/Singleton.h"
#include "engine/engine.h"
#include "host/DeviceClock.h"
#include "host/HostLoop.h"
#include "host/InputScript.h"
#include "app/AppDelegate.h"
#include "app/ScriptWindows.h"
#include "model/ServerCheck.h"

namespace {

// Points the game at one server: a server list in the update folder, which
// comes first in the search path, with the given base URL.
bool writeServerList(const std::string& writableDir, const std::string& url) {
    std::string base = url;
    if (base.empty() || base.back() != '/') base += '/';
    for (char c : base) {
        if (c == '"' || c == '<' || c == '>' || c == '&') {
            std::fprintf(stderr, "hollin-desktop: unusable server URL %s\n", url.c_str());
            return false;
        }
    }
    std::string host = base;
    auto scheme = host.find("://");
    if (scheme != std::string::npos) host = host.substr(scheme + 3);
    if (!host.empty() && host.back() == '/') host.pop_back();
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<servers>\n  <server server_id=\"1\" name=\"Local Realm\" ip=\"" +
        host + "\" indexURL=\"" + base + "\" checkVerURL=\"" + base + "version?ver=\" downloadURL=\"" + base +
        "download/\" status=\"1\"/>\n</servers>\n";
    std::string dir = writableDir;
    if (!dir.empty() && dir.back() != '/') dir += '/';
    // A list for this run only: it need not wait for the disk.
    return engine::FileUtils::replaceFile(dir + "Update/server.xml", xml);
}

// Every log line goes to stderr behind the wall-clock seconds since launch
// and the CPU time the process has used so far (from its start, loading
// included), so a run's log shows where time went (the login's requests one
// after another, a stall between them, the work up to a screen).
void stampLogLines() {
    const auto start = std::chrono::steady_clock::now();
    engine::setLogSink([start](const std::string& line) {
        double at = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        timespec cpu{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
        const double cpuMs = static_cast<double>(cpu.tv_sec) * 1e3 + static_cast<double>(cpu.tv_nsec) * 1e-6;
        std::fprintf(stderr, "[%9.3f %7.1f ms] %s\n", at, cpuMs, line.c_str());
    });
}

// The script's `clock SECONDS`: time passes for the player at once. The
// server's clock moves first (the local server's control route, which a
// server run with --control answers with "ok <server time>"), then the device
// clock by as much, so that the game's server time goes on agreeing with the
// server's. The request goes through the game's HTTP client, as the server
// check's does, so a fast run holds to real time while it is out.
void moveClocks(const std::string& serverUrl, long seconds, std::function<void(bool moved)> done) {
    if (serverUrl.empty()) {
        host::moveDeviceClock(seconds);
        done(true);
        return;
    }
    std::string url = serverUrl;
    if (url.back() != '/') url += '/';
    auto* request = engine::HttpRequest::create();
    request->setRequestType(engine::HttpRequest::Type::Post);
    request->setUrl(url + "__control/clock");
    request->setRequestData("advance=" + std::to_string(seconds));
    request->setResponseCallback([seconds, done](engine::HttpClient*, engine::HttpResponse* response) {
        const std::string reply = response ? response->getResponseDataString() : std::string();
        if (!response || !response->isSucceed() || response->getResponseCode() != 200 ||
            reply.compare(0, 3, "ok ") != 0) {
            engine::log("@@ DESKTOP: the server's clock did not move (HTTP %ld)",
                        response ? response->getResponseCode() : 0L);
            done(false);
            return;
        }
        engine::log("@@ DESKTOP: server time now %s", reply.substr(3).c_str());
        host::moveDeviceClock(seconds);
        done(true);
    });
    engine::HttpClient::getInstance()->send(request);
}

}  // namespace

int main(int argc, char** argv) {
    stampLogLines();
    host::HostConfig config;
    config.assetDir = HOLLIN_ASSET_DIR;
    config.writableDir = "/tmp/hollin-desktop/";
    double seconds = 3.0;
    bool dump = false;
    std::string serverUrl;
    std::string scriptFiles, scriptText;
    bool checkAtEnd = false;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--seconds") && i + 1 < argc)
            seconds = std::atof(argv[++i]);
        else if (!std::strcmp(argv[i], "--assets") && i + 1 < argc)
            config.assetDir = argv[++i];
        else if (!std::strcmp(argv[i], "--writable") && i + 1 < argc)
            config.writableDir = argv[++i];
        else if (!std::strcmp(argv[i], "--dump"))
            dump = true;
        else if (!std::strcmp(argv[i], "--fast"))
            config.realTime = false;
        else if (!std::strcmp(argv[i], "--server") && i + 1 < argc)
            serverUrl = argv[++i];
        else if (!std::strcmp(argv[i], "--social-login") && i + 1 < argc &&
                 host::parseHostOutcome(argv[i + 1], config.desktopHost.socialLogin.outcome))
            ++i;
        else if (!std::strcmp(argv[i], "--pay") && i + 1 < argc &&
                 host::parseHostOutcome(argv[i + 1], config.desktopHost.payment))
            ++i;
        else if (!std::strcmp(argv[i], "--store-purchase") && i + 1 < argc &&
                 host::parseHostOutcome(argv[i + 1], config.desktopHost.storePurchase.outcome))
            ++i;
        else if (!std::strcmp(argv[i], "--apk-version") && i + 1 < argc)
            config.desktopHost.apkVersion = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--script") && i + 1 < argc) {
            std::string file, error;
            if (!host::readInputScriptFile(argv[++i], file, &error)) {
                std::fprintf(stderr, "hollin-desktop: %s\n", error.c_str());
                return 2;
            }
            scriptFiles += (scriptFiles.empty() ? "" : "\n") + file;
        } else if (!std::strcmp(argv[i], "--input") && i + 1 < argc)
            scriptText += (scriptText.empty() ? "" : "\n") + std::string(argv[++i]);
        else if (!std::strcmp(argv[i], "--check-server"))
            checkAtEnd = true;
        else {
            std::fprintf(stderr,
                         "usage: %s [--seconds N] [--assets DIR] [--writable DIR] [--dump] [--fast] [--server URL]\n"
                         "       [--social-login OUTCOME] [--pay OUTCOME] [--store-purchase OUTCOME] "
                         "[--apk-version N] [--script FILE] [--input COMMANDS] [--check-server]\n"
                         "OUTCOME is success, failure or cancel\n",
                         argv[0]);
            return 2;
        }
    }

    std::vector<host::InputCommand> commands;
    std::string scriptError;
    // Script files run in the order given, then the --input commands, then
    // the check --check-server adds.
    if (!scriptFiles.empty()) scriptText = scriptText.empty() ? scriptFiles : scriptFiles + "\n" + scriptText;
    if (checkAtEnd) scriptText += "\ncheck-server";
    if (!host::parseInputScript(scriptText, commands, &scriptError)) {
        std::fprintf(stderr, "hollin-desktop: input script, %s\n", scriptError.c_str());
        return 2;
    }

    host::bootEngine(config);
    host::installDeviceClock(!config.realTime);
    if (!serverUrl.empty()) {
        if (!writeServerList(config.writableDir, serverUrl)) return 1;
    }
    engine::log("@@ %s starting, assets in %s", hollin::versionText(), config.assetDir.c_str());
    // The renderer's initialisation entry, as the host calls it with the surface size.
    rendererInit(static_cast<int>(hollin::kDesignWidth), static_cast<int>(hollin::kDesignHeight));
    // A scripted run ends shortly after its script; --seconds stays the cap.
    host::InputScriptPlayer input(
        std::move(commands), hollin::openScriptWindow, servercheck::checkAgainstServer,
        [&serverUrl](long moved, std::function<void(bool)> done) { moveClocks(serverUrl, moved, std::move(done)); });
    input.start();
    double ran = 0.0;
    long frames = host::runScript(config, seconds, input, &ran);
    engine::log("@@ ran %ld frames (%.2f s simulated)", frames, ran);
    if (dump) {
        std::printf("%s", engine::dumpTree(engine::Director::getInstance()->getRunningScene()).c_str());
    }
    host::stopTransfers();
    host::removeDeviceClock();
    hollin::SingletonRegistry::resetAll();
    host::shutdownEngine();
    if (input.checksRun() > 0 && (input.serverDifferences() > 0 || input.checkFailed())) {
        std::fprintf(stderr, "hollin-desktop: the client and the server disagree (%d differences%s)\n",
                     input.serverDifferences(), input.checkFailed() ? ", or a check could not compare" : "");
        return 1;
    }
    return 0;
}
