// Timing a piece of work beside its baseline in the same run: every iteration
// times one call of each, in alternating order, so that whatever the machine
// does in between hits both alike, and the benchmark reports the medians and
// their ratio. Work that waits (a round trip) is timed on the wall clock;
// work that only computes is timed on the calling thread's CPU clock, which a
// loaded machine's other processes do not advance (they still share its
// caches).
#pragma once

#include <benchmark/benchmark.h>

#include <functional>
#include <string>
#include <vector>

namespace benchsupport {

enum class Clock { Wall, ThreadCpu };

// The median of the values (0 for none).
double median(std::vector<double> values);

// The benchmark's loop: each iteration times one call of `mine` and one of
// `baseline` on `clock`; the iteration time (manual time) is `mine`'s.
// `untimed`, when given, runs after each call of `mine` outside the timing
// (putting back what `mine` changed, checking what it did). Stops at the
// first failed call of any, the benchmark skipped with the text `why` gives.
// The medians of both go to `mineMedian` and `baseMedian`; true when the run
// finished and both are above 0.
bool alternate(benchmark::State& state, const std::function<bool()>& mine, const std::function<bool()>& baseline,
               const std::function<std::string()>& why, double& mineMedian, double& baseMedian,
               Clock clock = Clock::Wall, const std::function<bool()>& untimed = {});

}  // namespace benchsupport
