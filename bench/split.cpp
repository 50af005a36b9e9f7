// Cutting a login-record-sized reply: about 55 '#'-separated fields, some of
// them lists ('|' records of ',' values, ';' groups), a few KB in all.
//
// Each benchmark runs beside a baseline in the same run, in alternating
// order, each timed on the thread's CPU clock over a batch of cuts: the
// fields beside a walk that only finds the separators (views into the text,
// nothing copied); the whole cut into numbers and a list of ids beside a
// bare read of the same text's numbers. Every cut is checked (the field
// count, the numbers' count and sum as worked out before timing). The
// counter "vs_bare" is the ratio of the medians.
#include <benchmark/benchmark.h>

#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/StringHelpers.h"
#include "support/BareNumbers.h"
#include "support/SideBySide.h"

namespace {

// Deterministic content: the shape matters, not the values.
std::string buildRecord() {
    std::vector<std::string> fields;
    for (int i = 0; i < 55; ++i) {
        std::string f;
        switch (i % 5) {
            case 0: {  // a list of records: '|' between records, ',' inside
                for (int r = 0; r < 24; ++r) {
                    if (r) f += '|';
                    f += std::to_string(100000 + r * 37) + "," + std::to_string(r % 7) + "," + std::to_string(r * 3);
                }
                break;
            }
            case 1:  // an id list
                for (int r = 0; r < 30; ++r) f += (r ? "," : "") + std::to_string(20000 + r * 11);
                break;
            case 2:  // groups of values
                for (int r = 0; r < 8; ++r) f += (r ? ";" : "") + std::to_string(r) + "," + std::to_string(r * r);
                break;
            case 3:  // a plain number, sometimes empty
                if (i % 2) f = std::to_string(1402463230 + i);
                break;
            default: f = "name" + std::to_string(i);
        }
        fields.push_back(f);
    }
    std::string record;
    for (size_t i = 0; i < fields.size(); ++i) record += (i ? "#" : "") + fields[i];
    return record;
}

const std::string& record() {
    static const std::string text = buildRecord();
    return text;
}

// Cuts per timed batch: one cut takes a few microseconds, the clock's own
// cost would show.
constexpr int kBatch = 32;

// Runs `mine` and `bare` side by side; both return false when their result
// is not the expected one.
void sideBySide(benchmark::State& state, size_t bytes, const std::function<bool()>& mine,
                const std::function<bool()>& bare) {
    auto batch = [](const std::function<bool()>& once) {
        return [&once] {
            bool ok = true;
            for (int i = 0; i < kBatch; ++i) ok = once() && ok;
            return ok;
        };
    };
    double mineTime = 0, bareTime = 0;
    if (!benchsupport::alternate(
            state, batch(mine), batch(bare), [] { return std::string("a cut gave another result"); }, mineTime,
            bareTime, benchsupport::Clock::ThreadCpu))
        return;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBatch * bytes));
    state.counters["us_per_cut"] = mineTime / kBatch * 1e6;
    state.counters["bare_us"] = bareTime / kBatch * 1e6;
    state.counters["vs_bare"] = mineTime / bareTime;
}

// The fields, beside a walk that finds the same separators.
void BM_SplitRecord(benchmark::State& state) {
    const std::string& text = record();
    const size_t fields = split(text, "#").size();
    std::vector<std::string_view> views;
    sideBySide(
        state, text.size(), [&] { return split(text, "#").size() == fields; },
        [&] {
            views.clear();
            const char* p = text.data();
            const char* end = p + text.size();
            for (;;) {
                const char* hash = static_cast<const char*>(std::memchr(p, '#', static_cast<size_t>(end - p)));
                views.emplace_back(p, static_cast<size_t>((hash ? hash : end) - p));
                if (!hash) break;
                p = hash + 1;
            }
            return views.size() == fields;
        });
}
BENCHMARK(BM_SplitRecord)->UseManualTime();

// The whole parse a model does: fields, then records, then numbers; beside a
// bare read of the record's numbers.
long deepSum(const std::string& text) {
    long sum = 0;
    for (const auto& field : split(text, "#"))
        for (const auto& rec : split(field, "|"))
            for (int v : split_int(rec, ",")) sum += v;
    return sum;
}

void BM_SplitRecordDeep(benchmark::State& state) {
    const std::string& text = record();
    const long expected = deepSum(text);
    benchsupport::BareNumbers bare, bareExpected;
    bareExpected.read(text);
    sideBySide(
        state, text.size(), [&] { return deepSum(text) == expected; },
        [&] {
            bare.read(text);
            return bare.sameAs(bareExpected);
        });
}
BENCHMARK(BM_SplitRecordDeep)->UseManualTime();

// A list of ids, beside a bare read of its numbers.
void BM_SplitIntIdList(benchmark::State& state) {
    const std::string list = split(record(), "#")[1];
    benchsupport::BareNumbers bare, expected;
    expected.read(list);
    sideBySide(
        state, list.size(),
        [&] {
            const std::vector<int> values = split_int(list, ",");
            long long sum = 0;
            for (int v : values) sum += v;
            return values.size() == expected.numbers.size() && sum == expected.sum;
        },
        [&] {
            bare.read(list);
            return bare.sameAs(expected);
        });
}
BENCHMARK(BM_SplitIntIdList)->UseManualTime();

}  // namespace
