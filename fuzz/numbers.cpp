// The readers of numbers in text (replies, table cells and attributes): the
// decimal reader and every list rule over any bytes, with what must hold
// between them; a list the writer wrote is read back as it was.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/Numbers.h"
#include "base/StringHelpers.h"

namespace {

void require(bool condition) {
    if (!condition) std::abort();
}

void decimals(std::string_view text) {
    const hollin::LeadingDecimal<double> n = hollin::readLeadingDouble(text);
    require(n.end <= text.size());
    require(n.digits || (n.end == 0 && n.value == 0 && !n.overflow));
    double whole = 0;
    if (hollin::wholeDecimal(text, whole)) require(n.digits && !n.overflow && whole == n.value);
    const hollin::LeadingDecimal<float> f = hollin::readLeadingFloat(text);
    require(f.digits == n.digits && f.end == n.end && f.danglingExponent == n.danglingExponent);
    StringToFloat(std::string(text));
}

void lists(std::string_view text, std::string_view separator) {
    const std::vector<int> split = hollin::readInts(text, separator, hollin::kSplitInt);
    require(split.size() == fieldCount(text, separator));
    require(hollin::readInts(text, separator, hollin::kIntFields).size() == split.size());
    const std::vector<int> pieces = hollin::readInts(text, separator, hollin::kIntPieces);
    const std::vector<int> whole = hollin::readInts(text, separator, hollin::kWholePieces);
    const std::vector<int> strict = hollin::readInts(text, separator, hollin::kStrictPieces);
    require(whole.size() <= pieces.size() && pieces.size() <= split.size());
    // A list the strict rule accepts is the whole-number list; one it refuses is empty.
    require(strict.empty() || strict == whole);
    // A whole number reads alike by every rule that reads it.
    if (strict.size() == pieces.size()) require(strict.empty() || strict == pieces);
    // What the writer writes reads back as it was.
    if (separator.find_first_of("0123456789+- \t\n\v\f\r") == std::string_view::npos && !separator.empty())
        require(hollin::readInts(hollin::joinInts(pieces, separator), separator, hollin::kStrictPieces) == pieces);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    static const char* const kSeparators[] = {",", "#", "||", ";", "", "0", "-"};
    const std::string_view separator = kSeparators[data[0] % (sizeof kSeparators / sizeof *kSeparators)];
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    decimals(text);
    lists(text, separator);
    return 0;
}
