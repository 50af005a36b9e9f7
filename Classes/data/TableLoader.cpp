#include "data/TableLoader.h"

#include "base/Numbers.h"
#include "base/StringHelpers.h"
#include "engine/engine.h"

namespace tables {

std::vector<std::string> splitNonEmpty(const std::string& text, const std::string& separator) {
    std::vector<std::string> out;
    forEachField(text, separator, [&out](std::string_view piece) {
        if (!piece.empty()) out.emplace_back(piece);
    });
    return out;
}

std::vector<_CReward> parseRewardList(std::string_view text, bool unsignedCounts) {
    std::vector<_CReward> out;
    if (text.empty() || text == "0") return out;
    forEachField(text, "#", [&](std::string_view entry) {
        // The item id and the count: the first two fields between ','.
        std::string_view fields[2];
        size_t count = 0;
        forEachField(entry, ",", [&](std::string_view field) {
            if (count < 2) fields[count] = field;
            ++count;
        });
        if (count < 2 || fields[0].empty() || fields[1].empty()) {
            engine::log("@@ DATAD: Reward entry \"%s\" of \"%s\" skipped", std::string(entry).c_str(),
                        std::string(text).c_str());
            return;
        }
        _CReward reward;
        if (unsignedCounts) {
            reward.itemId = static_cast<int>(hollin::toInteger<unsigned int>(fields[0]));
            reward.count = static_cast<int>(hollin::toInteger<unsigned int>(fields[1]));
        } else {
            // As split_int reads them.
            reward.itemId = hollin::lowBitsInteger(fields[0]);
            reward.count = hollin::lowBitsInteger(fields[1]);
        }
        out.push_back(reward);
    });
    return out;
}

}  // namespace tables
