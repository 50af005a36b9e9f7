#include "model/ModelText.h"

#include "engine/base/Log.h"
#include "base/CLanguage.h"
#include "base/StringHelpers.h"

namespace modeltext {

std::vector<std::vector<int>> records(const std::string& text, const char* recordSep, const char* valueSep) {
    std::vector<std::vector<int>> out;
    if (text.empty()) return out;
    for (const std::string& record : split(text, recordSep)) {
        if (record.empty()) continue;
        out.push_back(split_int(record, valueSep));
    }
    return out;
}

void logSkipped(const std::string& what) { engine::logLine("@@ MODEL - " + what); }

hollin::Seam<void(const std::string&)>& showToast() {
    static hollin::Seam<void(const std::string&)> seam{"ModelText toast", nullptr};
    return seam;
}

void toast(const std::string& sourceText) { showToast()(CLanguage::Self()->getData(sourceText)); }

}  // namespace modeltext
