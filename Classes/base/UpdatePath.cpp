/*
 * Derives the folder from the engine's writable path at each call.
 */
#include "base/UpdatePath.h"

#include "engine/support/FileUtils.h"

namespace CommonUtils {

std::string getUpdatePath() { return engine::FileUtils::getInstance()->getWritablePath() + "Update/"; }

}  // namespace CommonUtils
