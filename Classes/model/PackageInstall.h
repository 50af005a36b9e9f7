// Installing a downloaded update package: its zip entries are unpacked into
// an extraction folder of their own, then copied into the update folder.
//
// A package never harms the installed files: an entry name that would land
// outside the extraction folder fails the unpack, and each file is replaced
// whole (written beside its target, then renamed over it). The extraction
// folder lies outside the update folder, so that every entry, whatever its
// name, is installed once, under its own name.
#pragma once

#include <atomic>
#include <functional>
#include <string>

enum class PackageInstall {
    Installed,
    UnpackFailed,  // not a zip, a damaged or refused entry, a file that cannot be written
    CopyFailed,    // the unpacked files could not all be copied into the update folder
};

// Unpacks `packageFile` into `extractFolder` (emptied first; `unpacking` is
// called once the archive opened) and copies its tree into `storage`; the
// extraction folder is removed afterwards. Stops early when `cancelled` is set.
PackageInstall installPackage(const std::string& packageFile, const std::string& extractFolder,
                              const std::string& storage, const std::atomic<bool>& cancelled,
                              const std::function<void()>& unpacking = nullptr);
