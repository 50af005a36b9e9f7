#include "model/ModelText.h"

#include "engine/base/Log.h"
#include "base/CLanguage.h"
#include "base/Numbers.h"
#include "base/StringHelpers.h"

namespace modeltext {

Records records(const std::string& text, const char* recordSep, const char* valueSep) {
    // The records of split(text, recordSep), empty ones left out, each read
    // in place as split_int reads it.
    Records out;
    if (text.empty()) return out;
    const std::string_view values(valueSep);
    // Room for every value and record at once: the counts of separators
    // bound them.
    const size_t records = fieldCount(text, recordSep);
    out.ends_.reserve(records);
    out.values_.reserve(fieldCount(text, values) + records - 1);
    forEachField(text, recordSep, [&](std::string_view record) {
        if (record.empty()) return;
        hollin::appendInts(record, values, hollin::kSplitInt, out.values_);
        out.ends_.push_back(out.values_.size());
    });
    return out;
}

void logSkipped(const std::string& what) { engine::logLine("@@ MODEL - " + what); }

hollin::Seam<void(const std::string&)>& showToast() {
    static hollin::Seam<void(const std::string&)> seam{"ModelText toast", nullptr};
    return seam;
}

void toast(const std::string& sourceText) { showToast()(CLanguage::Self()->getData(sourceText)); }

}  // namespace modeltext
