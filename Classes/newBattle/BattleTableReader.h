// The reading rules shared by the battle's effect tables ("skill_anim.xml",
// "effect_item.xml", "screen_shake.xml", "BuffMap.xml", "PokerEffect.xml"):
// every child element of the file's root is one row, read through the XML
// reader; attribute values follow the tables' number rules (an absent or
// malformed number keeps its default). The files may come from an update
// package, so nothing in them is trusted.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "base/RxmlDoc.h"

namespace battletables {

// Calls `row` for every child element of the root, in document order; false,
// with one log line, when the file is missing or does not parse.
bool forEachRow(const char* file, const std::function<void(RxmlNode*)>& row);

bool has(RxmlNode* row, const char* name);
std::string text(RxmlNode* row, const char* name);
int integer(RxmlNode* row, const char* name, int fallback = 0);
float number(RxmlNode* row, const char* name, float fallback = 0.f);
// "<name>_<language>" when the row carries it, else <name>.
std::string localised(RxmlNode* row, const char* name);

// The pieces of a list between separators: separators at either end are
// ignored and repeated ones count as one.
std::vector<std::string> pieces(const std::string& list, const char* separator);
// Every piece must be a whole number; false otherwise.
bool integers(const std::string& list, const char* separator, std::vector<int>& out);

}  // namespace battletables
