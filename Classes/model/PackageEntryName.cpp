/*
 * Judges an entry name by its text alone, without touching the disk, and words the verdict for the
 * log.
 */
#include "model/PackageEntryName.h"

PackageEntryName checkPackageEntryName(const std::string& name) {
    if (name.empty()) return PackageEntryName::Empty;
    if (name.size() > kMaxPackageEntryName) return PackageEntryName::TooLong;
    if (name[0] == '/') return PackageEntryName::Absolute;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string::npos) end = name.size();
        // Compares whole components: "a/../b" is refused, "a..b" passes. After a trailing '/',
        // start equals the size and the last component is empty, which compare still accepts.
        if (name.compare(start, end - start, "..") == 0) return PackageEntryName::ParentStep;
        start = end + 1;
    }
    return PackageEntryName::Ok;
}

const char* describePackageEntryName(PackageEntryName verdict) {
    switch (verdict) {
        case PackageEntryName::Ok: return "ok";
        case PackageEntryName::Empty: return "empty name";
        case PackageEntryName::Absolute: return "absolute path";
        case PackageEntryName::ParentStep: return "'..' component";
        case PackageEntryName::TooLong: return "name too long";
    }
    return "unknown";
}
