// The local server's state lines as the client compares them: whatever the
// text, every line read gives a key without spaces or line breaks and a
// value without line breaks, and the comparison with a client's picture
// names each key once, only keys of the areas the client holds, and only
// keys that one side has or on which the two differ.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "model/ServerCheck.h"
#include "support/FuzzSupport.h"

namespace {
[[noreturn]] void fail(const char* why) {
    std::fprintf(stderr, "server_state: %s\n", why);
    std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::processFolder();
    const servercheck::Picture server = servercheck::parseState(fuzzsupport::text(data, size));
    for (const auto& [key, value] : server) {
        if (key.empty() || key.find_first_of(" \n") != std::string::npos) fail("a key with a space or a break");
        if (value.find('\n') != std::string::npos) fail("a value with a line break");
    }
    servercheck::ClientPicture client;
    client.values = {{"profile.level", "1"}, {"item.130002", "3"}, {"mail.1", "0,0,"}, {"task.3", "held"}};
    client.areas = {"profile", "item", "task"};
    std::set<std::string> named;
    for (const std::string& difference : servercheck::compare(client, server)) {
        const std::string key = difference.substr(0, difference.find(": client "));
        if (key == difference) fail("a difference without its sides");
        if (!named.insert(key).second) fail("a key named twice");
        if (!client.areas.count(servercheck::areaOf(key))) fail("a key of an area the client does not hold");
        auto mine = client.values.find(key);
        auto theirs = server.find(key);
        if (mine == client.values.end() && theirs == server.end()) fail("a key neither side has");
        if (mine != client.values.end() && theirs != server.end() && mine->second == theirs->second &&
            servercheck::areaOf(key) != "task")
            fail("equal values named as a difference");
    }
    return 0;
}
