/*
 * Checks a source tree as plain text, with regular expressions and short backward scans instead of
 * a C++ parser, and returns one line per breach of its layer rules. readMap turns the layers file
 * into layers, whose position is their rank, and links between them. checkTree compares the rank
 * of each quoted include with that of the including file and keeps blanked copies of the sources.
 * From these copies it finds how each link's seam is reached, and only then can it look for
 * assignments through those accessors. So all sources are read before the links, and all links
 * before the assignments.
 */
#include "layers/LayerCheck.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

namespace fs = std::filesystem;

namespace layercheck {

namespace {

// Splits at runs of whitespace, so no word is ever empty and a blank line gives an empty list.
std::vector<std::string> words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// A file that cannot be opened reads as empty text, not as an error.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The extension includes its dot and is compared with its case, so "A.CPP" is passed over.
bool isSource(const fs::path& p) {
    std::string ext = p.extension().string();
    return ext == ".h" || ext == ".cpp" || ext == ".hpp";
}

// Every source file below `dir`, sorted, so that problems come in a stable order.
std::vector<fs::path> sourcesBelow(const fs::path& dir) {
    std::vector<fs::path> out;
    std::error_code ec;
    // A folder that does not exist gives an empty list; with the error code neither this test nor
    // the iterator's constructor throws.
    if (!fs::is_directory(dir, ec)) return out;
    for (auto it = fs::recursive_directory_iterator(dir, ec); it != fs::recursive_directory_iterator(); ++it)
        if (it->is_regular_file() && isSource(it->path())) out.push_back(it->path());
    std::sort(out.begin(), out.end());
    return out;
}

// `line` counts from 1; `header` is the text between the quotes, without them.
struct Include {
    int line;
    std::string header;
};

// The quoted includes of a file, in order.
std::vector<Include> includesOf(const fs::path& file) {
    // Spaces around the '#' are allowed, and the anchor at the start keeps out a line such as `//
    // #include "shell/Window.h"`. Includes in angle brackets do not match and so are never judged.
    // The pattern is static so that it is compiled once.
    static const std::regex kInclude(R"re(^\s*#\s*include\s*"([^"]+)")re");
    std::vector<Include> out;
    std::istringstream in(readFile(file));
    int n = 0;
    for (std::string line; std::getline(in, line);) {
        ++n;
        std::smatch m;
        if (std::regex_search(line, m, kInclude)) out.push_back({n, m[1].str()});
    }
    return out;
}

// "shell/Window.h" gives "shell". A header without a folder gives an empty string, which no layer
// lists, since the folders come from words().
std::string firstFolder(const std::string& header) {
    size_t slash = header.find('/');
    return slash == std::string::npos ? std::string() : header.substr(0, slash);
}

// isalnum is undefined for negative values, which a plain char can have for bytes beyond ASCII,
// hence the cast.
bool isWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The text with its comments blanked and, with `blankStrings`, the insides of
// its string and character literals too (raw strings included). Newlines stay,
// so that line numbers still count.
std::string withoutComments(const std::string& text, bool blankStrings) {
    // The scan reads `text` and blanks only this copy. Both keep the same length, so a position in
    // one is valid in the other.
    std::string out = text;
    // Clips at the end of the text, because the literal branch below can pass an end one beyond it
    // after a final backslash.
    auto blank = [&out](size_t from, size_t to) {
        for (size_t i = from; i < to && i < out.size(); ++i)
            if (out[i] != '\n') out[i] = ' ';
    };
    size_t i = 0;
    const size_t n = text.size();
    // Each branch steps over a whole comment or literal, so a `//` inside a string starts no
    // comment and a quote inside a comment opens no string.
    while (i < n) {
        char c = text[i];
        if (c == '/' && i + 1 < n && text[i + 1] == '/') {
            size_t end = text.find('\n', i);
            if (end == std::string::npos) end = n;
            blank(i, end);
            i = end;
        } else if (c == '/' && i + 1 < n && text[i + 1] == '*') {
            size_t end = text.find("*/", i + 2);
            end = end == std::string::npos ? n : end + 2;
            blank(i, end);
            i = end;
        } else if (c == 'R' && i + 1 < n && text[i + 1] == '"' &&
                   (i == 0 || !isWordChar(text[i - 1]) || text[i - 1] == '8' || text[i - 1] == 'u' ||
                    text[i - 1] == 'U' || text[i - 1] == 'L')) {
            // An R before a quote opens a raw string unless it ends a longer word; 8, u, U and L
            // may stand before it as parts of a prefix. The delimiter lies between the quote and
            // this parenthesis.
            size_t open = text.find('(', i + 2);
            if (open == std::string::npos) break;
            // For `R"re(abc)re"` the delimiter is `re` and the closing mark `)re"`, so quotes and
            // backslashes inside do not end the literal.
            std::string close = ")" + text.substr(i + 2, open - i - 2) + "\"";
            size_t end = text.find(close, open + 1);
            end = end == std::string::npos ? n : end + close.size();
            if (blankStrings) blank(open + 1, end - 1);
            i = end;
        } else if (c == '"' || (c == '\'' && !(i > 0 && isWordChar(text[i - 1])))) {
            // A quote after a letter or digit is a digit separator (1'000).
            size_t j = i + 1;
            while (j < n && text[j] != c && text[j] != '\n') j += text[j] == '\\' ? 2 : 1;
            // The scan above takes a backslash with the character after it, so `\"` does not end
            // the string, and it stops at a newline, so an unclosed quote affects one line only.
            // The quotes themselves stay.
            if (blankStrings) blank(i + 1, j);
            i = j + 1;
        } else {
            ++i;
        }
    }
    return out;
}

// Counts the newlines before `pos`, so the first line is 1. It also holds for blanked text, which
// keeps its newlines.
int lineAt(const std::string& text, size_t pos) {
    return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(pos), '\n'));
}

// How code reaches a seam: through the function that returns it
// (`CEquip::intensifyLookup()`), or as a member of a group
// (`CWeb::hooks().goBack`).
struct Accessor {
    // Unknown is the default, so each `return {}` in accessorAt means that the declaration could
    // not be followed.
    enum Kind { Unknown, Function, Member } kind = Unknown;
    std::string name;
};

// Returns the position just after the last character that is not a space, or 0 when there is none.
size_t skipSpaceBack(const std::string& code, size_t end) {
    while (end > 0 && std::isspace(static_cast<unsigned char>(code[end - 1]))) --end;
    return end;
}

// The identifier that ends at `end` (the text before `end`), empty when none.
std::string wordBefore(const std::string& code, size_t end) {
    size_t begin = end;
    while (begin > 0 && isWordChar(code[begin - 1])) --begin;
    return code.substr(begin, end - begin);
}

// The accessor of the seam whose declaration names it at `quote` (the name's
// opening quote): `hollin::Seam<...> goBack{"CWeb goBack", ...}` in a class or
// a constructor's list is the member `goBack`; a function's
// `static hollin::Seam<...> seam{"CEquip intensifyLookup", ...}` is reached
// through the function, `intensifyLookup()`.
Accessor accessorAt(const std::string& code, size_t quote) {
    // Walks backwards from the quote: over spaces, the opening brace or parenthesis, spaces again,
    // then the variable's name.
    size_t end = skipSpaceBack(code, quote);
    if (end == 0 || (code[end - 1] != '{' && code[end - 1] != '(')) return {};
    end = skipSpaceBack(code, end - 1);
    std::string variable = wordBefore(code, end);
    // In `new hollin::Seam<void()>("Probe toast", ...)` a '>' stands before the parenthesis, so no
    // name is found and the answer is Unknown.
    if (variable.empty() || std::isdigit(static_cast<unsigned char>(variable[0]))) return {};
    size_t begin = end - variable.size();
    // The statement begins after the nearest ';', '{' or '}' before the name. When there is none,
    // `start` becomes 0 and the statement begins with the text.
    size_t start = code.find_last_of(";{}", begin == 0 ? 0 : begin - 1);
    if (start == std::string::npos || start >= begin) start = 0;
    std::string statement = code.substr(start == 0 ? 0 : start + 1, begin - (start == 0 ? 0 : start + 1));
    // A leading `static` is what tells a function's own seam from a member; without it the
    // variable's name is the accessor.
    static const std::regex kStatic(R"(^\s*static\b)");
    if (!std::regex_search(statement, kStatic)) return {Accessor::Member, variable};
    // A function's own static: the function opens just before it, "name() {"
    // (or "name() const {").
    if (code[start] != '{') return {};
    size_t at = skipSpaceBack(code, start);
    // The 5 is the length of "const".
    if (wordBefore(code, at) == "const") at = skipSpaceBack(code, at - 5);
    // Only an empty parameter list is accepted, which is also the only form the assignment pattern
    // in checkTree looks for. From `Probe::toast() {` the word before the parentheses is `toast`,
    // as the colon ends it.
    if (at == 0 || code[at - 1] != ')') return {};
    at = skipSpaceBack(code, at - 1);
    if (at == 0 || code[at - 1] != '(') return {};
    std::string function = wordBefore(code, skipSpaceBack(code, at - 1));
    if (function.empty()) return {};
    return {Accessor::Function, function};
}

// Joins the names as "goBack|toast" for a regular expression. They come from wordBefore and hold
// only letters, digits and underscores, so nothing needs escaping.
std::string alternatives(const std::map<std::string, std::vector<std::string>>& names) {
    std::string out;
    for (const auto& entry : names) out += (out.empty() ? "" : "|") + entry.first;
    return out;
}

}  // namespace

// A line that fits neither form adds a problem and is left out; the lines after it are still read.
LayerMap readMap(const std::string& path, std::vector<std::string>& problems) {
    LayerMap map;
    std::ifstream in(path);
    if (!in) {
        problems.push_back(path + ": cannot be read");
        return map;
    }
    int n = 0;
    for (std::string line; std::getline(in, line);) {
        ++n;
        size_t hash = line.find('#');
        if (hash != std::string::npos) line.erase(hash);
        std::vector<std::string> w = words(line);
        if (w.empty()) continue;
        std::string where = path + ":" + std::to_string(n) + ": ";
        if (w[0] == "layer" && w.size() >= 3) {
            map.layers.push_back({w[1], {w.begin() + 2, w.end()}});
        } else if (w[0] == "link" && w.size() >= 5 && w[2] == "->") {
            // The fields are seam, from, to. The seam's words are joined again with single spaces,
            // so `link models -> shell Probe toast` gives "Probe toast", and the name in the code
            // must have single spaces too.
            Link link{"", w[1], w[3]};
            for (size_t i = 4; i < w.size(); ++i) link.seam += (i > 4 ? " " : "") + w[i];
            map.links.push_back(link);
        } else {
            problems.push_back(where + "neither \"layer <name> <folder>...\" nor \"link <from> -> <to> <seam>\"");
        }
    }
    return map;
}

std::vector<std::string> checkTree(const std::string& rootText) {
    const fs::path root(rootText);
    const fs::path classes = root / "Classes";
    std::vector<std::string> problems;
    LayerMap map = readMap((classes / "layers.txt").string(), problems);
    // Without layers there are no ranks to compare, so the check ends here. An unreadable file
    // thus gives two problems, this one and readMap's.
    if (map.layers.empty()) {
        problems.push_back("Classes/layers.txt names no layer");
        return problems;
    }

    // A rank is the layer's position in the file, 0 for the lowest. The map is ordered by folder
    // name, and the files are later visited in that order, not by rank.
    std::map<std::string, int> rankOfFolder;
    std::map<std::string, int> rankOfLayer;
    for (size_t i = 0; i < map.layers.size(); ++i) {
        rankOfLayer[map.layers[i].name] = static_cast<int>(i);
        for (const std::string& folder : map.layers[i].folders) rankOfFolder[folder] = static_cast<int>(i);
    }

    std::error_code ec;
    for (auto it = fs::directory_iterator(classes, ec); it != fs::directory_iterator(); ++it) {
        // Plain files directly in Classes, such as layers.txt itself, belong to no layer.
        if (!it->is_directory()) continue;
        std::string folder = it->path().filename().string();
        if (!rankOfFolder.count(folder)) problems.push_back("Classes/" + folder + " is in no layer of layers.txt");
    }
    for (const auto& entry : rankOfFolder)
        if (!fs::is_directory(classes / entry.first, ec))
            problems.push_back("Classes/" + entry.first + " is listed in layers.txt but does not exist");

    // Each file of Classes without its comments, for the links below.
    struct Source {
        std::string name;  // below the root
        int rank;
        std::string bare;  // comments blanked
        std::string code;  // comments and the insides of literals blanked
    };
    std::vector<Source> sources;
    // Written with forward slashes on every platform, to compare equal with `Source::name`, which
    // is made the same way.
    const std::string installer = (fs::path("Classes") / kInstaller).generic_string();
    // The dot before the name keeps out a function such as `installLinks()`.
    static const std::regex kInstall(R"(\.\s*install\s*\()");
    for (const auto& [folder, rank] : rankOfFolder) {
        const std::string& layer = map.layers[rank].name;
        for (const fs::path& file : sourcesBelow(classes / folder)) {
            const std::string text = readFile(file);
            // Two copies, because a seam's name is found inside a string literal, while installs
            // and assignments quoted in a literal must not count.
            Source source{fs::relative(file, root).generic_string(), rank, withoutComments(text, false),
                          withoutComments(text, true)};
            auto install = std::sregex_iterator(source.code.begin(), source.code.end(), kInstall);
            for (auto m = install; source.name != installer && m != std::sregex_iterator(); ++m)
                problems.push_back(source.name + ":" + std::to_string(lineAt(source.code, m->position())) +
                                   ": installs a seam; only " + kInstaller + " does, at start-up");
            for (const Include& inc : includesOf(file)) {
                // Folders outside the map, such as engine, and layers of the same or a lower rank
                // pass. A file of rank 1 that includes one of rank 2 is reported.
                auto target = rankOfFolder.find(firstFolder(inc.header));
                if (target == rankOfFolder.end() || target->second <= rank) continue;
                problems.push_back(source.name + ":" + std::to_string(inc.line) + ": " + layer + " includes " +
                                   inc.header + " of " + map.layers[target->second].name);
            }
            // Moved last: the matches above point into `source.code`, and the messages use
            // `source.name`.
            sources.push_back(std::move(source));
        }
    }

    // The links: declared in their lower layer, pointing upwards, and filled
    // only by the installer's `install`. The accessors of their seams, by name.
    std::map<std::string, std::vector<std::string>> functions, members;
    for (const Link& link : map.links) {
        auto from = rankOfLayer.find(link.from), to = rankOfLayer.find(link.to);
        std::string what = "link " + link.seam + ": ";
        if (from == rankOfLayer.end() || to == rankOfLayer.end()) {
            problems.push_back(what + "names a layer that layers.txt does not have");
            continue;
        }
        // Equal ranks are reported too. The seam is looked up all the same, so one link can give
        // several problems.
        if (from->second >= to->second) problems.push_back(what + link.from + " is not below " + link.to);
        // Seams are declared with their name as their first argument.
        const std::string quoted = "\"" + link.seam + "\"";
        bool declared = false;
        for (const Source& source : sources) {
            if (source.rank != from->second) continue;
            // Searched without comments but with literals, so a name mentioned in a comment
            // declares nothing.
            size_t at = source.bare.find(quoted);
            if (at == std::string::npos) continue;
            declared = true;
            Accessor accessor = accessorAt(source.bare, at);
            if (accessor.kind == Accessor::Function) functions[accessor.name].push_back(link.seam);
            if (accessor.kind == Accessor::Member) members[accessor.name].push_back(link.seam);
            if (accessor.kind == Accessor::Unknown)
                problems.push_back(what + source.name + " declares it in a way the check cannot follow");
            // The first file that declares the seam settles its accessor.
            break;
        }
        if (!declared) problems.push_back(what + "no file of " + link.from + " declares a seam of that name");
    }
    // `CEquip::intensifyLookup() = ...` or `hooks().goBack = ...` (not `==`).
    std::vector<std::pair<std::regex, const std::map<std::string, std::vector<std::string>>*>> assignments;
    // An empty list of names would give a pattern that matches an empty name, for which the lookup
    // below would throw. The `$` accepts an '=' at the end of a line, with the value on the next
    // one.
    if (!functions.empty())
        assignments.emplace_back(std::regex(R"(\b()" + alternatives(functions) + R"()\s*\(\s*\)\s*=($|[^=]))"),
                                 &functions);
    // The '.' or '->' is required, so a local variable that shares a member's name is left alone.
    if (!members.empty())
        assignments.emplace_back(std::regex(R"((?:\.|->)\s*()" + alternatives(members) + R"()\s*=($|[^=]))"), &members);
    for (const Source& source : sources) {
        std::istringstream lines(source.code);
        int n = 0;
        for (std::string line; std::getline(lines, line);) {
            ++n;
            // Neither pattern matches without an '=', so most of the regular expression work is
            // skipped here.
            if (line.find('=') == std::string::npos) continue;
            for (const auto& [pattern, names] : assignments) {
                for (auto m = std::sregex_iterator(line.begin(), line.end(), pattern); m != std::sregex_iterator(); ++m)
                    for (const std::string& seam : names->at((*m)[1].str()))
                        problems.push_back(source.name + ":" + std::to_string(n) + ": assigns the link seam " + seam +
                                           "; only " + kInstaller + " fills it, with install");
            }
        }
    }

    // The engine and the host stand-ins sit below the game and know nothing of it.
    for (const char* platform : {"engine", "host"}) {
        // A tree without engine/ or host/ gives an empty list here and no problem.
        for (const fs::path& file : sourcesBelow(root / platform)) {
            for (const Include& inc : includesOf(file)) {
                std::string folder = firstFolder(inc.header);
                if (!rankOfFolder.count(folder)) continue;
                problems.push_back(fs::relative(file, root).generic_string() + ":" + std::to_string(inc.line) + ": " +
                                   platform + " includes " + inc.header + " of the game");
            }
        }
    }
    return problems;
}

}  // namespace layercheck
