#include "base/TextFormat.h"

#include <cstdio>

#include "engine/engine.h"

namespace {

// One conversion of the text: where it starts and ends, and its printf form rebuilt
// from the parts we accept.
struct Conversion {
    size_t begin = 0;
    size_t end = 0;  // one past the conversion character
    char type = 0;   // 'd', 'f' or 's' after folding; '%' for "%%"
    std::string flags;
    int width = -1;
    int precision = -1;
};

// Width and precision beyond this are refused rather than allocated.
constexpr int kMaxField = 255;

bool readNumber(const std::string& t, size_t& i, int& out) {
    size_t start = i;
    long v = 0;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') {
        v = v * 10 + (t[i] - '0');
        if (v > kMaxField) return false;
        ++i;
    }
    out = i > start ? static_cast<int>(v) : -1;
    return true;
}

// Reads the conversion that starts at t[at] == '%'. False when it is not one
// that we fill.
bool readConversion(const std::string& t, size_t at, Conversion& c) {
    c = Conversion{};
    c.begin = at;
    size_t i = at + 1;
    if (i < t.size() && t[i] == '%') {
        c.type = '%';
        c.end = i + 1;
        return true;
    }
    while (i < t.size() && (t[i] == '-' || t[i] == '+' || t[i] == ' ' || t[i] == '#' || t[i] == '0')) {
        if (c.flags.find(t[i]) == std::string::npos) c.flags += t[i];
        ++i;
    }
    if (!readNumber(t, i, c.width)) return false;
    if (i < t.size() && t[i] == '.') {
        ++i;
        if (!readNumber(t, i, c.precision)) return false;
        if (c.precision < 0) c.precision = 0;
    }
    while (i < t.size() && (t[i] == 'h' || t[i] == 'l' || t[i] == 'z')) ++i;  // sizes are ours to choose
    if (i >= t.size()) return false;
    switch (t[i]) {
        case 'd':
        case 'i':
        case 'u': c.type = 'd'; break;
        case 'f':
        case 'F':
        case 'e':
        case 'g': c.type = t[i]; break;
        case 's': c.type = 's'; break;
        default: return false;
    }
    c.end = i + 1;
    return true;
}

bool kindMatches(char type, TextArg::Kind kind) {
    switch (type) {
        case 'd': return kind == TextArg::Kind::Integer;
        case 's': return kind == TextArg::Kind::Text;
        default: return kind == TextArg::Kind::Number;
    }
}

std::string render(const Conversion& c, const TextArg& arg) {
    std::string flags = c.flags;
    if (c.type == 'd') {
        // '#' has no meaning for integers and printf leaves it undefined.
        auto hash = flags.find('#');
        if (hash != std::string::npos) flags.erase(hash, 1);
    }
    std::string form = "%" + flags;
    if (c.width >= 0) form += std::to_string(c.width);
    if (c.precision >= 0) form += "." + std::to_string(c.precision);
    char buf[2 * kMaxField + 64];
    switch (c.type) {
        case 'd':
            form += "lld";
            std::snprintf(buf, sizeof buf, form.c_str(), arg.integer());
            return buf;
        case 's': {
            // Pad or cut by hand: a text may be longer than any buffer.
            std::string s = arg.text();
            if (c.precision >= 0 && s.size() > static_cast<size_t>(c.precision)) s.resize(c.precision);
            if (c.width >= 0 && s.size() < static_cast<size_t>(c.width)) {
                std::string pad(c.width - s.size(), ' ');
                s = c.flags.find('-') != std::string::npos ? s + pad : pad + s;
            }
            return s;
        }
        default:
            form += c.type;
            std::snprintf(buf, sizeof buf, form.c_str(), arg.number());
            return buf;
    }
}

}  // namespace

std::string formatText(const std::string& text, const std::vector<TextArg>& args) {
    std::vector<Conversion> conversions;
    bool valid = true;
    for (size_t at = text.find('%'); at != std::string::npos && valid;) {
        Conversion c;
        valid = readConversion(text, at, c);
        if (valid) {
            conversions.push_back(c);
            at = text.find('%', c.end);
        }
    }
    size_t filled = 0;
    for (const auto& c : conversions) {
        if (c.type == '%') continue;
        if (filled >= args.size() || !kindMatches(c.type, args[filled].kind())) {
            valid = false;
            break;
        }
        ++filled;
    }
    if (!valid || filled != args.size()) {
        if (!args.empty()) engine::logLine("@@ LANGD: values do not match the text, shown as it stands: " + text);
        return text;
    }
    std::string out;
    size_t from = 0, next = 0;
    for (const auto& c : conversions) {
        out.append(text, from, c.begin - from);
        out += c.type == '%' ? std::string("%") : render(c, args[next++]);
        from = c.end;
    }
    out.append(text, from, std::string::npos);
    return out;
}
