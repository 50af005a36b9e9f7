// The fixture of the general detail screens: the root scene on the main
// scene, the sample assets, and a local game server (in-process, on a free
// loopback port, reading the sample tables) whose account the client logs in
// with. Screens are opened through the window manager and driven by taps.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "core/DevServer.h"
#include "core/LoginRecord.h"
#include "engine/engine.h"
#include "support/EngineFixture.h"

namespace gendevtest {

constexpr int kGeneral = 110001;
// The six pieces general 110001 needs at official post 0, slots 0 to 5.
constexpr int kPieces[6] = {130001, 130101, 130201, 130301, 130401, 130501};
constexpr int kFragment = 180001;

// "id,level,post,f0..f5,10,10,100,rarity" of general 110001.
std::string generalRecord(int level, int post, const std::string& flags, int rarity);

class DetailTest : public testsupport::EngineTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Logs in with a record of one general at that progress, the inventory
    // text, account level 12 and the money; `extra` sets further fields of
    // the login record (skill records, cleared battles).
    void login(const std::string& general, const std::string& inventory, long long money = 100000, int level = 12,
               const std::map<devserver::LoginField, std::string>& extra = {});
    void setServerProfile(const std::map<std::string, std::string>& values);
    std::string serverProfile(const std::string& key);
    // The general field of the account's next login record.
    std::string serverGenerals() { return serverProfile("generals"); }

    // Opens the detail window as an opener at `openerPriority` would (0: an
    // opener above every window).
    engine::Layer* openDetail(int general, int openerPriority = 0, bool preview = false, bool withFlag = false);
    void tapNode(engine::Node* node);
    // Pumps until `path` has seen `count` requests and nothing is pending.
    bool waitForRequests(const std::string& path, size_t count);
    size_t sent(const std::string& path) { return server_.requestsTo(path).size(); }
    // Toast texts on the running scene since the last call.
    std::vector<std::string> takeToasts();
    static std::string tr(const std::string& source);
    engine::Layer* topWindow();

    devserver::Server server_;
    // The login adds the tests' own caption pictures (and the recruiting
    // tests theirs); a test of the sample assets alone turns this off first.
    bool testPictures_ = true;
    engine::LogCapture log_;
};

}  // namespace gendevtest
