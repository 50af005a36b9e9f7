// Cutting a login-record-sized reply: about 55 '#'-separated fields, some of
// them lists ('|' records of ',' values, ';' groups), a few KB in all.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "base/StringHelpers.h"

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

void BM_SplitRecord(benchmark::State& state) {
    const std::string& text = record();
    for (auto _ : state) {
        auto fields = split(text, "#");
        benchmark::DoNotOptimize(fields);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_SplitRecord);

// The whole parse a model does: fields, then records, then numbers.
void BM_SplitRecordDeep(benchmark::State& state) {
    const std::string& text = record();
    for (auto _ : state) {
        long sum = 0;
        for (const auto& field : split(text, "#"))
            for (const auto& rec : split(field, "|"))
                for (int v : split_int(rec, ",")) sum += v;
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_SplitRecordDeep);

void BM_SplitIntIdList(benchmark::State& state) {
    const std::string list = split(record(), "#")[1];
    for (auto _ : state) {
        auto values = split_int(list, ",");
        benchmark::DoNotOptimize(values);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(list.size()));
}
BENCHMARK(BM_SplitIntIdList);

}  // namespace
