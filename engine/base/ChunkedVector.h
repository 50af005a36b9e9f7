// A list whose elements never move when it grows, for elements that may be
// in use (a function being called) while others are added: they are kept in
// chunks of a fixed number of elements, each chunk one block of memory, so
// that a walk in order still reads memory in order. Shrinking keeps the
// room of the elements past the new size, which the caller has reset.
#pragma once

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

template <class T, size_t kChunk = 4096>
class ChunkedVector {
public:
    size_t size() const { return size_; }
    T& operator[](size_t i) { return chunks_[i / kChunk][i % kChunk]; }
    const T& operator[](size_t i) const { return chunks_[i / kChunk][i % kChunk]; }

    void push_back(T value) {
        if (size_ == chunks_.size() * kChunk) chunks_.push_back(std::make_unique<T[]>(kChunk));
        (*this)[size_] = std::move(value);
        ++size_;
    }
    // Only ever smaller, for elements past `n` that the caller has reset
    // already: they are not visited again.
    void truncate(size_t n) {
        if (n < size_) size_ = n;
    }

private:
    std::vector<std::unique_ptr<T[]>> chunks_;
    size_t size_ = 0;
};

}  // namespace engine
