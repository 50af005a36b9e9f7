// The strategy requests' replies as the server could send them: the input is
// read as a "user/Sp" answer (with its value-change and replacement data), an
// offer, a "user/end_wait" answer, a friend-assist answer and a refusal; and
// every integer of the input as a delayed step's code.
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/StringHelpers.h"
#include "newBattle/StrategyReplies.h"
#include "support/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::Run run;
    const std::string input = fuzzsupport::text(data, size);
    const strategy::UseAnswer answer = strategy::parseUseAnswer(input);
    strategy::parseValueChanges(answer.data);
    for (const strategy::Replacement& r : strategy::parseReplacements(answer.data, 7))
        if (r.position < 0 || r.position > 6) __builtin_trap();
    strategy::isMultipleOffer(input);
    strategy::parseOffer(input);
    strategy::parseChosenCards(input);
    strategy::parseFriendAnswer(input);
    strategy::refusalTextKey(strategy::refusalCode(input));
    for (const std::string& piece : split(input, "#")) strategy::decodeStep(StringToInt(piece));
    return 0;
}
