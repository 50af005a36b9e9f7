// Golden logs: the meaningful lines of a scripted run, kept in
// tests/golden/<run>.log, so that a change of what the game does shows as a
// diff in review.
//
// The meaningful lines are those the game writes in a form that stays the
// same from run to run: each request and its answer's status ("@@ HTTPD:
// <path> answered <status>"), each scene and window shown ("@@ SCENE:",
// "@@ WINDOW:"), each reward booked ("@@ BOOK:"), the script's taps and
// opens ("@@ INPUT:") and the server check ("@@ CHECK:"). Polls of a timer
// (the push and the mailbox) are not among them: how many there are depends
// on how long the run waited for answers.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace testsupport {

// The golden lines of a log, in order. A line may carry hollin-desktop's
// stamp ("[   1.234    5.6 ms] "), which goes. Answers that come one after
// another with nothing between them are sorted among themselves: requests
// sent side by side may be answered in either order.
std::vector<std::string> goldenLines(const std::vector<std::string>& log);

// A unified diff (three lines of context) from `expected` to `actual`; ""
// when they are the same.
std::string unifiedDiff(const std::vector<std::string>& expected, const std::vector<std::string>& actual,
                        const std::string& expectedName, const std::string& actualName);

// The file of a run's golden lines: tests/golden/<run>.log.
std::string goldenFile(const std::string& run);

// Holds the lines to the run's golden file, failing with the diff. With
// HOLLIN_GOLDEN_REWRITE=1 in the environment (scripts/golden) the file is
// written with the lines instead, and the check passes.
::testing::AssertionResult matchesGolden(const std::string& run, const std::vector<std::string>& lines);

}  // namespace testsupport
