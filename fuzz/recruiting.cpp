// The recruiting model's two answers: the state answer ("User/GetExplore")
// and a draw answer ("User/explore", "User/explore10"), read from the same
// bytes. The readers keep to the fields the text has.
#include <cstddef>
#include <cstdint>
#include <string>

#include "model/QuestManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    QuestState state = QuestManager::parseQuestData(text);
    for (const auto& [kind, info] : state.infos)
        if (kind < 1 || kind > 3 || info.type != kind) __builtin_trap();
    QuestDrawReply reply = QuestManager::parseDrawReply(text);
    for (const QuestDrawReply::Item& item : reply.items)
        if (item.id == 0) __builtin_trap();
    return 0;
}
