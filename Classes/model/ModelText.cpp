#include "model/ModelText.h"

#include "engine/base/Log.h"
#include "base/CLanguage.h"
#include "base/StringHelpers.h"

namespace modeltext {

Records records(const std::string& text, const char* recordSep, const char* valueSep) {
    // The records of split(text, recordSep), empty ones left out, each read
    // in place by split_int.
    Records out;
    const std::string_view all(text), separator(recordSep);
    if (all.empty()) return out;
    if (separator.empty()) {
        out.push_back(split_int(all, valueSep));
        return out;
    }
    size_t pos = 0;
    for (;;) {
        size_t at = all.find(separator, pos);
        std::string_view record = all.substr(pos, at == std::string_view::npos ? std::string_view::npos : at - pos);
        if (!record.empty()) out.push_back(split_int(record, valueSep));
        if (at == std::string_view::npos) return out;
        pos = at + separator.size();
    }
}

void logSkipped(const std::string& what) { engine::logLine("@@ MODEL - " + what); }

hollin::Seam<void(const std::string&)>& showToast() {
    static hollin::Seam<void(const std::string&)> seam{"ModelText toast", nullptr};
    return seam;
}

void toast(const std::string& sourceText) { showToast()(CLanguage::Self()->getData(sourceText)); }

}  // namespace modeltext
