// Reading the flat texts of the login record and of the profile's answers.
// Conversions never fail: a malformed number reads as the integer prefix the
// plain conversion accepts, an empty one as 0, a number beyond the type's
// range as the nearest limit. Lists of integers are read by hollin::readInts
// (hollin::kIntPieces).
#pragma once

#include <string>
#include <vector>

namespace profiletext {

int toInt(const std::string& text);
long long toInt64(const std::string& text);

// The text cut at `sep` (empty pieces kept) when it has at least `minFields`
// pieces; otherwise logs the answer under `what` and returns false.
bool fields(const std::string& text, char sep, size_t minFields, const char* what, std::vector<std::string>& out);

}  // namespace profiletext
