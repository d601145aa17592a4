// The console's monotonic clock in nanoseconds: when received bytes arrived
// and when frames were written are both read from it, so they compare.
#pragma once

#include <QtGlobal>
#include <chrono>

namespace kx {

inline qint64 monotonicNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace kx
