/*
 * Points the client at a local server by writing a one-entry list and dropping cached file
 * lookups.
 */
#include "support/ServerList.h"

#include <fstream>

#include "engine/engine.h"

namespace testsupport {

void useServerList(const std::string& folder, const std::string& baseUrl) {
    // The temporary stream closes with this statement, so the file is complete before it is looked
    // up. The folder must end with a slash.
    std::ofstream(folder + "server.xml")
        << "<servers><server server_id=\"1\" name=\"Local\" ip=\"127.0.0.1\" indexURL=\"" << baseUrl
        << "\" checkVerURL=\"\" downloadURL=\"\" status=\"3\"/></servers>";
    auto* files = engine::FileUtils::getInstance();
    files->addSearchPath(folder, true);
    files->purgeCachedEntries();
}

}  // namespace testsupport
