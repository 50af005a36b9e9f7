/*
 * Builds zip packages in throwaway folders and returns them as bytes, so a caller has no file to
 * clean up. infoZip runs the command-line tool over a real folder, while craftZip writes entries
 * one by one from memory. fileTree turns a folder into a map that can be compared with the
 * expected contents.
 */
#include "support/ZipFixtures.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <zip.h>

#include <cstdlib>
#include <filesystem>

#include "support/EngineFixture.h"

namespace fs = std::filesystem;

namespace testsupport {

std::string readBytes(const std::string& path) {
    std::string data;
    engine::FileUtils::readFile(path, data);
    return data;
}

std::string infoZip(const std::string& folder, const std::string& options) {
    // A fresh folder keeps the package out of the tree being zipped.
    const std::string out = makeTempDir("zip") + "package.zip";
    // The options stand unquoted so that the shell splits "-n .png" into two arguments. The folder
    // is in single quotes and so must not contain one.
    const std::string command = "cd '" + folder + "' && zip -q -r " + options + " '" + out + "' . >/dev/null 2>&1";
    const int rc = std::system(command.c_str());
    // An EXPECT does not return, so the temporary folder is still removed after a failure.
    EXPECT_EQ(rc, 0) << "Info-ZIP's zip failed (is it installed?): " << command;
    std::string bytes = readBytes(out);
    std::error_code ec;
    fs::remove_all(fs::path(out).parent_path(), ec);
    return bytes;
}

std::string craftZip(const std::vector<std::pair<std::string, std::string>>& entries, bool stored) {
    const std::string out = makeTempDir("craft") + "package.zip";
    zipFile zip = zipOpen64(out.c_str(), APPEND_STATUS_CREATE);
    EXPECT_NE(zip, nullptr);
    if (!zip) return "";
    for (const auto& [name, data] : entries) {
        // Zeroed, so an entry carries no date that depends on when the test runs.
        zip_fileinfo info{};
        EXPECT_EQ(zipOpenNewFileInZip64(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                        stored ? 0 : Z_DEFLATED, Z_DEFAULT_COMPRESSION, 0),
                  ZIP_OK);
        if (!data.empty()) zipWriteInFileInZip(zip, data.data(), static_cast<unsigned>(data.size()));
        zipCloseFileInZip(zip);
    }
    // Closing writes the central directory, without which the bytes read next would not be a
    // complete zip.
    zipClose(zip, nullptr);
    std::string bytes = readBytes(out);
    std::error_code ec;
    fs::remove_all(fs::path(out).parent_path(), ec);
    return bytes;
}

std::map<std::string, std::string> fileTree(const std::string& folder) {
    std::map<std::string, std::string> out;
    std::error_code ec;
    // The iterator below would throw on a missing folder.
    if (!fs::is_directory(folder, ec)) return out;
    for (const auto& e : fs::recursive_directory_iterator(folder))
        if (e.is_regular_file()) out[fs::relative(e.path(), folder).generic_string()] = readBytes(e.path().string());
    return out;
}

}  // namespace testsupport
