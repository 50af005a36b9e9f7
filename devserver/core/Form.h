// application/x-www-form-urlencoded bodies: decoding into ordered
// parameters, and encoding (for tests and the control interface).
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace devserver {

// '+' is a space in form bodies (plusIsSpace); a '%' without two hex digits stays.
std::string percentDecode(const std::string& text, bool plusIsSpace = true);
// Letters, digits and "-_.!~*'()" stay, every other byte becomes %XX.
std::string percentEncode(const std::string& text);

// Pairs in body order; a key without '=' has an empty value; empty pieces
// between '&' are skipped.
std::vector<std::pair<std::string, std::string>> parseFormPairs(const std::string& body);
// The same, keyed; a repeated key keeps its last value.
std::map<std::string, std::string> parseForm(const std::string& body);

}  // namespace devserver
