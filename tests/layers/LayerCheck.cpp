#include "layers/LayerCheck.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

namespace fs = std::filesystem;

namespace layercheck {

namespace {

std::vector<std::string> words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

bool isSource(const fs::path& p) {
    std::string ext = p.extension().string();
    return ext == ".h" || ext == ".cpp" || ext == ".hpp";
}

// Every source file below `dir`, sorted, so that problems come in a stable order.
std::vector<fs::path> sourcesBelow(const fs::path& dir) {
    std::vector<fs::path> out;
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return out;
    for (auto it = fs::recursive_directory_iterator(dir, ec); it != fs::recursive_directory_iterator(); ++it)
        if (it->is_regular_file() && isSource(it->path())) out.push_back(it->path());
    std::sort(out.begin(), out.end());
    return out;
}

struct Include {
    int line;
    std::string header;
};

// The quoted includes of a file, in order.
std::vector<Include> includesOf(const fs::path& file) {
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

std::string firstFolder(const std::string& header) {
    size_t slash = header.find('/');
    return slash == std::string::npos ? std::string() : header.substr(0, slash);
}

}  // namespace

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
    if (map.layers.empty()) {
        problems.push_back("Classes/layers.txt names no layer");
        return problems;
    }

    std::map<std::string, int> rankOfFolder;
    std::map<std::string, int> rankOfLayer;
    for (size_t i = 0; i < map.layers.size(); ++i) {
        rankOfLayer[map.layers[i].name] = static_cast<int>(i);
        for (const std::string& folder : map.layers[i].folders) rankOfFolder[folder] = static_cast<int>(i);
    }
    const int top = static_cast<int>(map.layers.size()) - 1;

    std::error_code ec;
    for (auto it = fs::directory_iterator(classes, ec); it != fs::directory_iterator(); ++it) {
        if (!it->is_directory()) continue;
        std::string folder = it->path().filename().string();
        if (!rankOfFolder.count(folder)) problems.push_back("Classes/" + folder + " is in no layer of layers.txt");
    }

    // What each layer's files say, for the links below.
    std::vector<std::string> textOfLayer(map.layers.size());
    static const std::regex kInstall(R"(\.install\s*\()");
    for (const auto& [folder, rank] : rankOfFolder) {
        const std::string& layer = map.layers[rank].name;
        for (const fs::path& file : sourcesBelow(classes / folder)) {
            std::string name = fs::relative(file, root).generic_string();
            std::string text = readFile(file);
            textOfLayer[rank] += text;
            if (rank != top && std::regex_search(text, kInstall))
                problems.push_back(name + ": installs a seam; only " + map.layers[top].name + " does, at start-up");
            for (const Include& inc : includesOf(file)) {
                auto target = rankOfFolder.find(firstFolder(inc.header));
                if (target == rankOfFolder.end() || target->second <= rank) continue;
                problems.push_back(name + ":" + std::to_string(inc.line) + ": " + layer + " includes " + inc.header +
                                   " of " + map.layers[target->second].name);
            }
        }
    }

    for (const Link& link : map.links) {
        auto from = rankOfLayer.find(link.from), to = rankOfLayer.find(link.to);
        std::string what = "link " + link.seam + ": ";
        if (from == rankOfLayer.end() || to == rankOfLayer.end()) {
            problems.push_back(what + "names a layer that layers.txt does not have");
            continue;
        }
        if (from->second >= to->second) problems.push_back(what + link.from + " is not below " + link.to);
        // Seams are declared with their name as their first argument.
        if (textOfLayer[from->second].find("\"" + link.seam + "\"") == std::string::npos)
            problems.push_back(what + "no file of " + link.from + " declares a seam of that name");
    }

    // The engine and the host stand-ins sit below the game and know nothing of it.
    for (const char* platform : {"engine", "host"}) {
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
