// The folder that downloaded resource packages are unpacked into; it is
// searched before the application's own assets.
#pragma once

#include <string>

namespace CommonUtils {

// The writable path followed by "Update/".
std::string getUpdatePath();

}  // namespace CommonUtils
