// The resource updater's version reply ("<data>#<image>#<size>"): whatever
// the server answers, the decision is one of the updater's: no answer
// without three numbers, a fetch only of what differs from the records, and
// the update folder emptied only when the server's pictures went back.
//
// Input: the recorded data and image versions (two bytes), then the reply.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "model/AssetsManager.h"
#include "support/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::processFolder();
    if (size < 2) return 0;
    const int recordedData = data[0] % 8, recordedImage = data[1] % 8;
    const AssetsManager::VersionCheck v =
        AssetsManager::readVersionReply(fuzzsupport::text(data + 2, size - 2), recordedData, recordedImage);
    const bool inconsistent =
        (!v.answered && (v.dataNeeded || v.imagesNeeded || v.startAgain)) || (v.answered && !std::isfinite(v.size)) ||
        v.startAgain != (v.answered && v.serverImage < recordedImage) ||
        (v.answered && !v.startAgain &&
         (v.dataNeeded != (v.serverData != recordedData) || v.imagesNeeded != (v.serverImage != recordedImage))) ||
        (v.startAgain && (v.dataNeeded != (v.serverData != 0) || v.imagesNeeded != (v.serverImage != 0)));
    if (inconsistent) {
        std::fprintf(stderr, "version_reply: a decision the updater cannot take\n");
        std::abort();
    }
    return 0;
}
