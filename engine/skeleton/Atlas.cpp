/*
 * Turns atlas text into lists of pages and regions, where a region points to its page by index.
 * Loading from a file only fetches the bytes and passes them to the string path, so both ways of
 * creating an atlas run the same parser. The parser is a small line-by-line state machine: it
 * decides what a line is from its indentation, its colon and the current state, then hands key and
 * value to a helper for pages or regions. A helper that returns false makes the parser log the
 * line and go on, so a bad line doesn't stop the load.
 */
#include "engine/skeleton/Atlas.h"

#include <cerrno>
#include <cstdlib>
#include <sstream>

#include "engine/base/Log.h"
#include "engine/support/FileUtils.h"

namespace engine {

namespace {

// Carriage returns are stripped along with blanks, so text with CRLF line ends parses like text
// with plain newlines.
std::string trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return {};
    size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

// Reads exactly `count` comma-separated integers.
bool parseInts(const std::string& value, int count, int* out) {
    // A false result can leave out partly filled, so callers read it only after success. With
    // count 2, "256, 128" gives 256 and 128, while "256" fails on the final count and "1,2,3"
    // fails at the third item.
    std::stringstream ss(value);
    std::string item;
    int n = 0;
    while (std::getline(ss, item, ',')) {
        item = trim(item);
        if (item.empty() || n >= count) return false;
        errno = 0;
        char* end = nullptr;
        long v = std::strtol(item.c_str(), &end, 10);
        // The whole item must be a number, so "12px" is refused. The range limit also keeps the
        // narrowing to int lossless.
        if (errno != 0 || *end != '\0' || v < -1000000 || v > 1000000) return false;
        out[n++] = static_cast<int>(v);
    }
    return n == count;
}

bool parseBool(const std::string& value, bool* out) {
    if (value == "true") {
        *out = true;
        return true;
    }
    if (value == "false") {
        *out = false;
        return true;
    }
    return false;
}

// Two comma-separated words ("Linear, Linear").
bool parseTwoWords(const std::string& value, std::string* a, std::string* b) {
    size_t comma = value.find(',');
    if (comma == std::string::npos) return false;
    *a = trim(value.substr(0, comma));
    *b = trim(value.substr(comma + 1));
    return !a->empty() && !b->empty() && b->find(',') == std::string::npos;
}

// Returns false only for a known key with a bad value. An unknown key falls through to true and is
// ignored without a log line.
bool applyPageKey(AtlasPage& page, const std::string& key, const std::string& value) {
    if (key == "size") {
        int v[2];
        if (!parseInts(value, 2, v) || v[0] < 0 || v[1] < 0) return false;
        page.width = v[0];
        page.height = v[1];
    } else if (key == "format") {
        if (value.empty()) return false;
        page.format = value;
    } else if (key == "filter") {
        return parseTwoWords(value, &page.minFilter, &page.magFilter);
    } else if (key == "repeat") {
        if (value == "none") {
            page.repeatX = page.repeatY = false;
        } else if (value == "x") {
            page.repeatX = true;
            page.repeatY = false;
        } else if (value == "y") {
            page.repeatX = false;
            page.repeatY = true;
        } else if (value == "xy") {
            page.repeatX = page.repeatY = true;
        } else
            return false;
    }
    return true;
}

// The caller owns origSet and clears it for each new region. It records that an orig line was
// seen, so size and orig may come in either order.
bool applyRegionKey(AtlasRegion& region, bool& origSet, const std::string& key, const std::string& value) {
    int v[2];
    if (key == "rotate") return parseBool(value, &region.rotate);
    if (key == "index") {
        if (!parseInts(value, 1, v)) return false;
        region.index = v[0];
        return true;
    }
    // Unknown keys must leave before the parse below, or a value that isn't two integers would be
    // reported as malformed.
    if (key != "xy" && key != "size" && key != "orig" && key != "offset") return true;
    if (!parseInts(value, 2, v)) return false;
    if (key == "xy") {
        region.x = v[0];
        region.y = v[1];
    } else if (key == "size") {
        if (v[0] < 0 || v[1] < 0) return false;
        region.width = v[0];
        region.height = v[1];
        // Without an orig line, "size: 60, 80" also makes the original size 60 by 80. If orig came
        // first, its values stay.
        if (!origSet) {
            region.originalWidth = v[0];
            region.originalHeight = v[1];
        }
    } else if (key == "orig") {
        if (v[0] < 0 || v[1] < 0) return false;
        region.originalWidth = v[0];
        region.originalHeight = v[1];
        origSet = true;
    } else {
        region.offsetX = v[0];
        region.offsetY = v[1];
    }
    return true;
}

}  // namespace

Atlas* Atlas::createFromFile(const std::string& file, int loadMode) {
    bool ok = false;
    std::vector<uint8_t> bytes = FileUtils::getInstance()->getFileData(file, &ok);
    if (!ok) {
        log("skeleton: cannot read atlas %s", file.c_str());
        return nullptr;
    }
    return createFromString(std::string(bytes.begin(), bytes.end()), file, loadMode);
}

Atlas* Atlas::createFromString(const std::string& text, const std::string& sourceName, int loadMode) {
    return make<Atlas>([&](Atlas* atlas) {
        atlas->fileName_ = sourceName;
        atlas->loadMode_ = loadMode;
        atlas->parse(text);
    });
}

// A linear search in file order. The pointer refers to an element of regions_, so it is valid only
// while the atlas lives.
const AtlasRegion* Atlas::findRegion(const std::string& name, int index) const {
    for (const auto& r : regions_)
        if (r.name == name && (index < 0 || r.index == index)) return &r;
    return nullptr;
}

void Atlas::parse(const std::string& text) {
    enum class State { NeedPage, PageHeader, Regions } state = State::NeedPage;
    bool origSet = false;
    std::stringstream in(text);
    std::string raw;
    int lineNo = 0;
    auto bad = [&](const char* why) { log("skeleton: atlas %s line %d skipped: %s", fileName_.c_str(), lineNo, why); };
    while (std::getline(in, raw)) {
        ++lineNo;
        std::string line = trim(raw);
        // A line holding only blanks counts as empty too and closes the page.
        if (line.empty()) {
            state = State::NeedPage;
            continue;
        }
        // Indentation has to be read from the raw line because trim has removed it from the other
        // copy. The raw line has at least one character here, since its trimmed form isn't empty.
        const bool indented = raw[0] == ' ' || raw[0] == '\t';
        const size_t colon = line.find(':');
        if (state == State::NeedPage) {
            // The state stays NeedPage after a rejected line, so following lines are refused as
            // well until one can serve as a page name.
            if (indented || colon != std::string::npos) {
                bad("expected a page name");
                continue;
            }
            AtlasPage page;
            page.name = line;
            pages_.push_back(page);
            state = State::PageHeader;
            continue;
        }
        if (colon == std::string::npos) {
            if (indented) {
                bad("expected key: value");
                continue;
            }
            AtlasRegion region;
            region.name = line;
            // The region belongs to the page opened last. One must exist, because the state leaves
            // NeedPage only after a page was pushed.
            region.page = static_cast<int>(pages_.size()) - 1;
            regions_.push_back(region);
            origSet = false;
            state = State::Regions;
            continue;
        }
        // Only the first colon splits the line, so later colons remain part of the value.
        const std::string key = trim(line.substr(0, colon));
        const std::string value = trim(line.substr(colon + 1));
        if (!indented) {
            if (state == State::Regions) {
                bad("page property after the regions");
            } else if (!applyPageKey(pages_.back(), key, value)) {
                bad("bad page value");
            }
            continue;
        }
        if (state != State::Regions) {
            bad("region property before any region");
            continue;
        }
        if (!applyRegionKey(regions_.back(), origSet, key, value)) bad("bad region value");
    }
}

}  // namespace engine
