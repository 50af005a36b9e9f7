// The baseline of the benches that read records of numbers: every run of
// digits (with its sign) in a text read with std::from_chars into a list kept
// from run to run, the texts between them skipped. It is the least any
// reader of such a record does.
#pragma once

#include <charconv>
#include <string_view>
#include <vector>

namespace benchsupport {

struct BareNumbers {
    std::vector<long long> numbers;
    long long sum = 0;

    void read(std::string_view text) {
        numbers.clear();
        sum = 0;
        const char* p = text.data();
        const char* end = p + text.size();
        while (p < end) {
            if ((*p < '0' || *p > '9') && *p != '-') {
                ++p;
                continue;
            }
            long long value = 0;
            auto read = std::from_chars(p, end, value);
            if (read.ec != std::errc()) {
                ++p;
                continue;
            }
            numbers.push_back(value);
            sum += value;
            p = read.ptr;
        }
    }
    bool sameAs(const BareNumbers& other) const { return numbers.size() == other.numbers.size() && sum == other.sum; }
};

}  // namespace benchsupport
