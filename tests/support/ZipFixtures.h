// Update packages for tests: zips made by Info-ZIP's `zip` from a folder, and
// zips with entry names of the test's choosing (written with minizip), plus
// the file tree of a folder for comparing what was unpacked.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

// The bytes of `zip -q -r <options> package.zip .` run inside `folder`
// (for example "-n .png" to store pictures uncompressed, "-D" to leave out
// the folder entries). Fails the current test when the tool is missing.
std::string infoZip(const std::string& folder, const std::string& options = "");

// A zip whose entries carry exactly these names and contents, deflated
// unless `stored`.
std::string craftZip(const std::vector<std::pair<std::string, std::string>>& entries, bool stored = false);

// Every regular file under `folder` by its path relative to it, with its
// contents. Missing folder: empty.
std::map<std::string, std::string> fileTree(const std::string& folder);

std::string readBytes(const std::string& path);

}  // namespace testsupport
