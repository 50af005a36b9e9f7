/*
 * Reads the server list and turns the stored ip into one of its entries. Self creates the object
 * and runs init; getLastJoinServer then looks up the ip that joinServer wrote to the settings.
 * When the ip matches nothing, the choice depends on whether a login id is stored. The pointers
 * handed out lead into the list and end with the next init or reset.
 */
#include "model/ServerManage.h"

#include "base/Singleton.h"
#include "engine/base/Log.h"
#include "engine/support/Settings.h"
#include "model/GameSave.h"
#include "base/TableRows.h"
#include "base/StringHelpers.h"

namespace {

hollin::Singleton<ServerManage> s_instance{
    "ServerManage", hollin::ResetOrder::ServerManage, {[](ServerManage& made) { made.init(); }}};
const char* const kLastJoinKey = "LastJoinServer";

bool hasAccount() { return !GameSave::getLoginID().empty(); }

}  // namespace

ServerManage* ServerManage::Self() { return s_instance.get(); }

void ServerManage::reset() { s_instance.drop(); }

void ServerManage::init() {
    list_.clear();
    const bool read = tables::forEachRow(
        "server.xml",
        [this](const tables::Row& row) {
            HollinCommonData::ServerData server;
            server.server_id = StringToInt(tables::readText(row, "server_id"));
            server.name = tables::readText(row, "name");
            server.ip = tables::readText(row, "ip");
            server.indexURL = tables::readText(row, "indexURL");
            server.checkVerURL = tables::readText(row, "checkVerURL");
            server.downloadURL = tables::readText(row, "downloadURL");
            server.status = StringToInt(tables::readText(row, "status"));
            list_.push_back(server);
        },
        tables::Parser::Rxml);
    if (!read) {
        engine::log("@@ DEBUG: server.xml is missing or broken; no server to talk to");
        return;
    }
    if (list_.empty()) {
        engine::log("@@ DEBUG: server.xml lists no server");
        return;
    }
    // Without an account this replaces an earlier choice each time the list is read; with one, the
    // stored ip stays.
    if (!hasAccount()) joinServer(list_.back().ip);
}

const HollinCommonData::ServerData* ServerManage::getDefaultServer() const {
    return list_.empty() ? nullptr : &list_.back();
}

// The ip is not compared with the list here; getServerData copes with an unknown one. The flush
// writes the choice out at once.
void ServerManage::joinServer(const std::string& ip) {
    engine::UserDefault::getInstance()->setStringForKey(kLastJoinKey, ip);
    engine::UserDefault::getInstance()->flush();
}

const HollinCommonData::ServerData* ServerManage::getServerData(const std::string& ip) {
    for (const auto& server : list_)
        if (server.ip == ip) return &server;
    if (list_.empty()) return nullptr;
    // Nothing is stored here, so the player's choice holds again once the list contains it.
    if (hasAccount()) return &list_.front();
    joinServer(list_.back().ip);
    return &list_.back();
}

const HollinCommonData::ServerData* ServerManage::getLastJoinServer() {
    return getServerData(engine::UserDefault::getInstance()->getStringForKey(kLastJoinKey, ""));
}

ServerStateLook serverStateLook(int status) {
    static const ServerStateLook looks[] = {
        {"(Maintenance)", 98, 93, 93},
        {"(New)", 54, 117, 0},
        {"(Full)", 157, 0, 8},
        {"(Normal)", 199, 117, 1},
    };
    // Status 7, for example, gets no text but the colour of "(Normal)"; its label then ends with
    // the space after the name.
    if (status < 0 || status > 3) return {"", looks[3].r, looks[3].g, looks[3].b};
    return looks[status];
}

std::string serverLabelText(const HollinCommonData::ServerData& server) {
    return server.name + " " + serverStateLook(server.status).text;
}
