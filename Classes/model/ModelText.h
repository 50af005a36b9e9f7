// Small helpers shared by the player models: reading the flat record texts of
// the login record and the replies, logging what is skipped, and toasts.
#pragma once

#include <string>
#include <vector>

#include "base/Seam.h"

namespace modeltext {

using Records = std::vector<std::vector<int>>;

// The records of a text cut at `recordSep`, each cut at `valueSep` into
// integers. An empty text has no records; empty records are dropped. A text
// several models read (the login record's inventory and generals) is cut
// once and the records handed to each.
Records records(const std::string& text, const char* recordSep, const char* valueSep);

// Value i of a record, 0 when the record is shorter.
inline int at(const std::vector<int>& values, size_t i) { return i < values.size() ? values[i] : 0; }

// Writes "@@ MODEL - <what>" to the engine's log.
void logSkipped(const std::string& what);

// Shows the localised text of a Chinese source text as a toast.
void toast(const std::string& sourceText);
// Shows a text as a toast. The toast belongs to the window manager above the
// models; the app installs WindowManager::alert here at start-up.
hollin::Seam<void(const std::string& text)>& showToast();

}  // namespace modeltext
