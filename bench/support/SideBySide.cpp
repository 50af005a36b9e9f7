/*
 * Runs a benchmark's loop over two callables and reduces their times to medians. Each iteration
 * times both on the chosen clock, keeps one sample per side and swaps which goes first next time.
 * A failed call ends the loop before that iteration's samples are stored and leaves the output
 * medians unwritten.
 */
#include "support/SideBySide.h"

#include <time.h>

#include <algorithm>
#include <chrono>

namespace benchsupport {

namespace {

double now(Clock clock) {
    if (clock == Clock::Wall)
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Seconds one call of `once` took; false when it failed.
bool timed(const std::function<bool()>& once, Clock clock, double& seconds) {
    const double start = now(clock);
    const bool ok = once();
    seconds = now(clock) - start;
    return ok;
}

}  // namespace

double median(std::vector<double> values) {
    if (values.empty()) return 0;
    size_t mid = values.size() / 2;
    std::nth_element(values.begin(), values.begin() + static_cast<long>(mid), values.end());
    double upper = values[mid];
    if (values.size() % 2) return upper;
    // nth_element left nothing larger than the upper middle before mid, so the largest there is
    // the lower middle: 4, 1, 3, 2 gives 3 and 2, hence 2.5.
    double lower = *std::max_element(values.begin(), values.begin() + static_cast<long>(mid));
    return (lower + upper) / 2;
}

bool alternate(benchmark::State& state, const std::function<bool()>& mine, const std::function<bool()>& baseline,
               const std::function<std::string()>& why, double& mineMedian, double& baseMedian, Clock clock,
               const std::function<bool()>& untimed) {
    std::vector<double> mineTimes, baseTimes;
    bool mineFirst = true;
    // The seconds are already taken when untimed runs, and a failed mine skips it.
    auto mineThen = [&](double& m) { return timed(mine, clock, m) && (!untimed || untimed()); };
    for (auto _ : state) {
        double m = 0, b = 0;
        bool ok = mineFirst ? mineThen(m) && timed(baseline, clock, b) : timed(baseline, clock, b) && mineThen(m);
        if (!ok) {
            state.SkipWithError(why().c_str());
            return false;
        }
        state.SetIterationTime(m);
        mineTimes.push_back(m);
        baseTimes.push_back(b);
        mineFirst = !mineFirst;
    }
    mineMedian = median(std::move(mineTimes));
    baseMedian = median(std::move(baseTimes));
    // With no samples the medians are 0, so this is false.
    return mineMedian > 0 && baseMedian > 0;
}

}  // namespace benchsupport
