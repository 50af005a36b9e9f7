// The names of the entries of a downloaded update package are outside input:
// an entry may only name a file or folder inside the folder the package is
// unpacked into.
#pragma once

#include <string>

enum class PackageEntryName {
    Ok,
    Empty,       // no name at all
    Absolute,    // starts with '/'
    ParentStep,  // a ".." component
    TooLong,     // longer than kMaxPackageEntryName bytes
};

// The longest entry name the updater reads.
constexpr size_t kMaxPackageEntryName = 512;

// Checks one entry name as the archive stores it ('/' separates folders; a
// trailing '/' marks a folder). Empty components ("a//b") and "." are
// harmless and accepted.
PackageEntryName checkPackageEntryName(const std::string& name);
const char* describePackageEntryName(PackageEntryName verdict);
