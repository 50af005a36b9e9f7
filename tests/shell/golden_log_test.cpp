// The golden lines of a log and the diff a golden test prints: only the
// lines the game writes in a stable form stay, without hollin-desktop's
// stamp; answers that come back to back are put in one order; and a change
// shows as a unified diff with its context and line numbers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/GoldenLog.h"

namespace {

using Lines = std::vector<std::string>;

TEST(GoldenLinesTest, KeepTheStableLinesWithoutStampsAndOrderAnswersThatComeTogether) {
    const Lines log{"[    0.120     3.4 ms] @@ starting, assets in /tmp/x",
                    "@@ HTTPD: User/GetInfo - userid=100001&pwd=****&key=1700000001",
                    "[    0.200     5.0 ms] @@ SCENE: main shown",
                    "@@ HTTPD: user/getrank answered 1",
                    "@@ HTTPD: user/GetActivity answered 1",
                    "@@ HTTPD: Server response: 1#0#0#0",
                    "@@ HTTPD: User/explore answered 0#2",
                    "@@ WINDOW: BattleSelectView shown",
                    "@@ HTTPD: user/getrank answered 1",
                    "@@ BOOK: item 10 +500 (battle)",
                    "@@ INPUT: tap BattleSelectView/fight",
                    "@@ CHECK: 0 differences",
                    "@@ MPA  : Attack String: 6#12#"};
    EXPECT_EQ(
        testsupport::goldenLines(log),
        (Lines{"@@ SCENE: main shown", "@@ HTTPD: User/explore answered 0#2", "@@ HTTPD: user/GetActivity answered 1",
               "@@ HTTPD: user/getrank answered 1", "@@ WINDOW: BattleSelectView shown",
               "@@ HTTPD: user/getrank answered 1", "@@ BOOK: item 10 +500 (battle)",
               "@@ INPUT: tap BattleSelectView/fight", "@@ CHECK: 0 differences"}));
}

Lines numbered(int n) {
    Lines out;
    for (int i = 1; i <= n; ++i) out.push_back("line " + std::to_string(i));
    return out;
}

TEST(UnifiedDiffTest, TheSameLinesGiveNoDiff) {
    EXPECT_EQ(testsupport::unifiedDiff(numbered(5), numbered(5), "a", "b"), "");
}

TEST(UnifiedDiffTest, AChangedLineShowsWithThreeLinesAroundIt) {
    Lines changed = numbered(12);
    changed[5] = "line six";
    EXPECT_EQ(testsupport::unifiedDiff(numbered(12), changed, "golden", "run"),
              "--- golden\n+++ run\n@@ -3,7 +3,7 @@\n line 3\n line 4\n line 5\n-line 6\n+line six\n line 7\n"
              " line 8\n line 9\n");
}

TEST(UnifiedDiffTest, ChangesFarApartAreTwoHunksAndAddedLinesCount) {
    Lines changed = numbered(20);
    changed.erase(changed.begin() + 1);
    changed.push_back("line 21");
    EXPECT_EQ(testsupport::unifiedDiff(numbered(20), changed, "golden", "run"),
              "--- golden\n+++ run\n@@ -1,5 +1,4 @@\n line 1\n-line 2\n line 3\n line 4\n line 5\n"
              "@@ -18,3 +17,4 @@\n line 18\n line 19\n line 20\n+line 21\n");
}

}  // namespace
