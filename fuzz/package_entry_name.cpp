// The entry names of a downloaded update package: every name the check
// accepts must stay inside the folder the package is unpacked into.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "model/PackageEntryName.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string name(reinterpret_cast<const char*>(data), size);
    if (checkPackageEntryName(name) != PackageEntryName::Ok) return 0;
    // An accepted name has no NUL-free way out of the folder: joined to it and
    // normalised, it still starts with the folder.
    if (name.find('\0') != std::string::npos) return 0;  // the archive reader ends a name at NUL
    const std::filesystem::path folder("/unpack");
    const std::string joined = (folder / name).lexically_normal().generic_string();
    if (joined.compare(0, 8, "/unpack/") != 0 && joined != "/unpack") std::abort();
    return 0;
}
