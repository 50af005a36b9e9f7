/*
 * Boils a run's log down to the lines that should repeat and compares them with a stored file.
 * matchesGolden expects lines that have already been through goldenLines; it does not filter them
 * again. It either writes them out or hands both sides to unifiedDiff, which aligns them with
 * editScript and prints the hunks. An empty diff stands for equality, so unifiedDiff must return
 * text whenever the sides differ.
 */
#include "support/GoldenLog.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/engine.h"

namespace testsupport {

namespace {

constexpr const char* kAnswer = "@@ HTTPD: ";
constexpr const char* kAnswered = " answered ";

bool startsWith(const std::string& line, const char* prefix) { return line.rfind(prefix, 0) == 0; }

// hollin-desktop's stamp: "[<seconds> <cpu> ms] ".
std::string unstamped(const std::string& line) {
    // A line that opens with '[' but has no "] " carries no stamp and is returned whole.
    if (line.empty() || line[0] != '[') return line;
    const size_t end = line.find("] ");
    return end == std::string::npos ? line : line.substr(end + 2);
}

bool isAnswer(const std::string& line) {
    return startsWith(line, kAnswer) && line.find(kAnswered) != std::string::npos;
}

bool isGolden(const std::string& line) {
    for (const char* prefix : {"@@ SCENE: ", "@@ WINDOW: ", "@@ BOOK: ", "@@ INPUT: ", "@@ CHECK: "})
        if (startsWith(line, prefix)) return true;
    return isAnswer(line);
}

// One step of an edit script: ' ' both, '-' expected only, '+' actual only.
struct Step {
    char kind;
    // On a one-sided step the other index points at that side's next line, so a hunk header can
    // read both from its first step.
    size_t expected;  // the line's index on its side
    size_t actual;
};

// Equal lines at both ends are matched first, so the table covers only the middle: for A B C D
// against A X C D, head is 1, tail is 2 and one line a side is left.
std::vector<Step> editScript(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    size_t head = 0;
    while (head < a.size() && head < b.size() && a[head] == b[head]) ++head;
    // Bounded by what head left over, so no line is matched twice: {x, x} against {x} gives head 1
    // and tail 0.
    size_t tail = 0;
    while (tail < a.size() - head && tail < b.size() - head && a[a.size() - 1 - tail] == b[b.size() - 1 - tail]) ++tail;
    const size_t n = a.size() - head - tail, m = b.size() - head - tail;
    std::vector<Step> out;
    for (size_t i = 0; i < head; ++i) out.push_back({' ', i, i});
    // Bounds the table to 4001 x 4001 two-byte cells, about 32 MB, and keeps the lengths within
    // uint16_t.
    constexpr size_t kLargest = 4000;
    if (n > kLargest || m > kLargest) {
        // Too far apart to align: all of one side, then all of the other.
        for (size_t i = 0; i < n; ++i) out.push_back({'-', head + i, head});
        for (size_t j = 0; j < m; ++j) out.push_back({'+', head + n, head + j});
    } else {
        // The longest common subsequence of the middle, from the end.
        std::vector<std::vector<uint16_t>> lcs(n + 1, std::vector<uint16_t>(m + 1, 0));
        // lcs[i][j] is the longest match of the lines from i and from j on. Filling from the end
        // lets the walk below go forwards; the extra row and column stay 0 for a side that has run
        // out.
        for (size_t i = n; i-- > 0;)
            for (size_t j = m; j-- > 0;)
                lcs[i][j] = a[head + i] == b[head + j] ? static_cast<uint16_t>(lcs[i + 1][j + 1] + 1)
                                                       : std::max(lcs[i + 1][j], lcs[i][j + 1]);
        size_t i = 0, j = 0;
        // On a tie the expected line goes first, so a replaced line prints as '-' and then '+'.
        while (i < n || j < m) {
            if (i < n && j < m && a[head + i] == b[head + j]) {
                out.push_back({' ', head + i++, head + j++});
            } else if (i < n && (j == m || lcs[i + 1][j] >= lcs[i][j + 1])) {
                out.push_back({'-', head + i++, head + j});
            } else {
                out.push_back({'+', head + i, head + j++});
            }
        }
    }
    for (size_t k = 0; k < tail; ++k) out.push_back({' ', a.size() - tail + k, b.size() - tail + k});
    return out;
}

}  // namespace

std::vector<std::string> goldenLines(const std::vector<std::string>& log) {
    std::vector<std::string> out;
    size_t answers = 0;  // the answers at the end of `out` since the last other line
    for (const std::string& raw : log) {
        const std::string line = unstamped(raw);
        // A skipped line does not end a group of answers: two answers with only other log output
        // between them are still sorted together.
        if (!isGolden(line)) continue;
        if (!isAnswer(line)) {
            answers = 0;
            out.push_back(line);
            continue;
        }
        out.push_back(line);
        ++answers;
        // Sorts just the current group at the end: answers b, a, then a scene, then answer c come
        // out as a, b, scene, c.
        std::sort(out.end() - static_cast<std::ptrdiff_t>(answers), out.end());
    }
    return out;
}

std::string unifiedDiff(const std::vector<std::string>& expected, const std::vector<std::string>& actual,
                        const std::string& expectedName, const std::string& actualName) {
    if (expected == actual) return "";
    const std::vector<Step> steps = editScript(expected, actual);
    constexpr size_t kContext = 3;
    std::ostringstream out;
    out << "--- " << expectedName << "\n+++ " << actualName << "\n";
    size_t k = 0;
    while (k < steps.size()) {
        // The next change, and the hunk around it: changes closer than twice
        // the context join one hunk.
        size_t first = k;
        while (first < steps.size() && steps[first].kind == ' ') ++first;
        if (first == steps.size()) break;
        // The test keeps the unsigned subtraction from wrapping near the start; the max below
        // keeps lines of the previous hunk from being printed again.
        size_t begin = first >= kContext ? first - kContext : 0;
        begin = std::max(begin, k);
        size_t end = first;
        size_t quiet = 0;
        for (size_t s = first; s < steps.size(); ++s) {
            if (steps[s].kind == ' ') {
                // Six unchanged lines still join two changes, as three after and three before
                // would touch; a seventh splits them.
                if (++quiet > 2 * kContext) break;
            } else {
                quiet = 0;
                end = s;
            }
        }
        const size_t stop = std::min(steps.size(), end + 1 + kContext);
        // Context lines count on both sides. With only the tenth of 20 lines replaced, the hunk
        // holds three lines, '-', '+' and three lines: "@@ -7,7 +7,7 @@".
        size_t removed = 0, added = 0;
        for (size_t s = begin; s < stop; ++s) {
            if (steps[s].kind != '+') ++removed;
            if (steps[s].kind != '-') ++added;
        }
        out << "@@ -" << steps[begin].expected + 1 << "," << removed << " +" << steps[begin].actual + 1 << "," << added
            << " @@\n";
        for (size_t s = begin; s < stop; ++s)
            out << steps[s].kind << (steps[s].kind == '+' ? actual[steps[s].actual] : expected[steps[s].expected])
                << "\n";
        k = stop;
    }
    return out.str();
}

std::string goldenFile(const std::string& run) {
    return std::string(HOLLIN_SOURCE_DIR) + "/tests/golden/" + run + ".log";
}

::testing::AssertionResult matchesGolden(const std::string& run, const std::vector<std::string>& lines) {
    const std::string file = goldenFile(run);
    const char* rewrite = std::getenv("HOLLIN_GOLDEN_REWRITE");
    if (rewrite && std::string(rewrite) == "1") {
        std::ofstream out(file, std::ios::trunc);
        for (const std::string& line : lines) out << line << "\n";
        // Closed before the check, so that a failure while flushing the buffer is reported too.
        out.close();
        if (!out) return ::testing::AssertionFailure() << "cannot write " << file;
        return ::testing::AssertionSuccess() << "rewrote " << file;
    }
    std::ifstream in(file);
    if (!in)
        return ::testing::AssertionFailure() << "no golden file " << file << " (scripts/golden --rewrite writes it)";
    std::vector<std::string> expected;
    for (std::string line; std::getline(in, line);) expected.push_back(line);
    const std::string diff = unifiedDiff(expected, lines, "tests/golden/" + run + ".log", "this run");
    if (diff.empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the run differs from its golden log (scripts/golden --rewrite takes "
                                            "the change when it is meant):\n"
                                         << diff;
}

}  // namespace testsupport
