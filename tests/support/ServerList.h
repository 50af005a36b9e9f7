// The server list of a test whose requests go to a local game server.
#pragma once

#include <string>

namespace testsupport {

// Writes "server.xml" into the folder with one open server whose requests go
// to the base URL, and puts the folder first among the search paths.
void useServerList(const std::string& folder, const std::string& baseUrl);

}  // namespace testsupport
