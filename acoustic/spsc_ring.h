// A lock-free ring of floats between exactly one producer thread and one
// consumer thread: the audio callback on one side, an ordinary thread on the
// other. Neither side allocates, locks or waits; each index is written by
// one side only and published with release, read by the other with acquire,
// so the samples written before a publish are visible after it.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <memory>

namespace kx::acoustic {

class SpscRing
{
public:
    // Room for at least `capacity` floats (rounded up to a power of two).
    // Allocates here, never afterwards.
    explicit SpscRing(size_t capacity)
    {
        size_t c = 1;
        while (c < capacity)
            c <<= 1;
        capacity_ = c;
        mask_ = c - 1;
        data_ = std::make_unique<float[]>(c);
    }
    SpscRing(const SpscRing &) = delete;
    SpscRing &operator=(const SpscRing &) = delete;

    size_t capacity() const { return capacity_; }

    // Producer side: how many floats fit now, and writing up to `count` of
    // them; returns how many were written.
    size_t writable() const
    {
        const size_t w = write_.load(std::memory_order_relaxed);
        const size_t r = read_.load(std::memory_order_acquire);
        return capacity_ - (w - r);
    }
    size_t write(const float *src, size_t count)
    {
        const size_t w = write_.load(std::memory_order_relaxed);
        const size_t r = read_.load(std::memory_order_acquire);
        const size_t n = std::min(count, capacity_ - (w - r));
        const size_t at = w & mask_;
        const size_t first = std::min(n, capacity_ - at);
        std::copy(src, src + first, data_.get() + at);
        std::copy(src + first, src + n, data_.get());
        write_.store(w + n, std::memory_order_release);
        return n;
    }

    // Consumer side: how many floats wait, and reading up to `count` of them;
    // returns how many were read.
    size_t readable() const
    {
        const size_t r = read_.load(std::memory_order_relaxed);
        return write_.load(std::memory_order_acquire) - r;
    }
    size_t read(float *dst, size_t count)
    {
        const size_t r = read_.load(std::memory_order_relaxed);
        const size_t w = write_.load(std::memory_order_acquire);
        const size_t n = std::min(count, w - r);
        const size_t at = r & mask_;
        const size_t first = std::min(n, capacity_ - at);
        std::copy(data_.get() + at, data_.get() + at + first, dst);
        std::copy(data_.get(), data_.get() + (n - first), dst + first);
        read_.store(r + n, std::memory_order_release);
        return n;
    }

private:
    size_t capacity_ = 0, mask_ = 0;
    std::unique_ptr<float[]> data_;
    // Apart, so the two sides do not share a cache line.
    alignas(64) std::atomic<size_t> write_{0};
    alignas(64) std::atomic<size_t> read_{0};
};

} // namespace kx::acoustic
