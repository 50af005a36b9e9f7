// The game servers the client can talk to, read from "server.xml", and the
// one the player chose ("LastJoinServer"), whose base URL every request uses.
#pragma once

#include <string>
#include <vector>

#include "base/Singleton.h"

namespace HollinCommonData {

// One server of "server.xml"; absent attributes read as "" and 0.
struct ServerData {
    int server_id = 0;
    std::string name;
    std::string ip;           // identifies the server; stored as "LastJoinServer"
    std::string indexURL;     // base URL of every request
    std::string checkVerURL;  // version check of the resource updater
    std::string downloadURL;  // package folder of the resource updater
    int status = 0;           // 0 maintenance, 1 new, 2 full, 3 normal
};

}  // namespace HollinCommonData

class ServerManage {
public:
    // The singleton; creating it reads the list.
    static ServerManage* Self();
    // Deletes the singleton (tests); the next Self reads "server.xml" again.
    static void reset();

    virtual ~ServerManage() = default;

    // Empties the list and reads "server.xml" again. A file that is missing or
    // does not parse leaves the list empty. Without a stored account the last
    // server becomes the chosen one.
    void init();

    const std::vector<HollinCommonData::ServerData>& getList() const { return list_; }
    // The last server of the list; null when it is empty.
    const HollinCommonData::ServerData* getDefaultServer() const;
    // Stores the ip as "LastJoinServer".
    void joinServer(const std::string& ip);
    // The first server with that ip. None: with an account the first server
    // (nothing stored); without one the last server, which becomes the chosen
    // one. Null only when the list is empty.
    const HollinCommonData::ServerData* getServerData(const std::string& ip);
    // getServerData of the stored "LastJoinServer".
    const HollinCommonData::ServerData* getLastJoinServer();

    virtual std::string getServerIP() const { return serverIP_; }
    virtual void setServerIP(const std::string& ip) { serverIP_ = ip; }

private:
    friend class hollin::Singleton<ServerManage>;
    ServerManage() = default;
    ServerManage(const ServerManage&) = delete;
    ServerManage& operator=(const ServerManage&) = delete;

    std::string serverIP_;
    std::vector<HollinCommonData::ServerData> list_;
    std::vector<HollinCommonData::ServerData> ownList_;  // the player's own servers; nothing fills it
};

// State text and label colour of a server status ("" and the normal colour
// for a status outside 0-3).
struct ServerStateLook {
    const char* text;
    unsigned char r, g, b;
};
ServerStateLook serverStateLook(int status);
// "<name> <state text>", the label of the server button, header and cells.
std::string serverLabelText(const HollinCommonData::ServerData& server);
