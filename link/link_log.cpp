/*
 * Fills a fixed ring; once kCapacity entries exist, each add overwrites the oldest slot.
 */
#include "link/link_log.h"

#include "link/clock.h"

#include <algorithm>
#include <cstring>

namespace kx {

// The ring's pages are taken when first written, not here.
LinkLog::LinkLog() : ring_(new Entry[kCapacity]), startNs_(monotonicNs()) {}

void LinkLog::add(Kind kind, const uint8_t *payload, int length)
{
    Entry &e = ring_[next_ % kCapacity];
    e.ns = monotonicNs() - startNs_;
    e.length = uint16_t(std::clamp(length, 0, 0xFFFF));
    e.kind = kind;
    // The mark applies only to a Sent entry at the recorded sequence.
    e.flags = kind == Kind::Sent && repeatAt_ == next_ ? Repeated : 0;
    const int kept = payload ? std::clamp(length, 0, kKept) : 0;
    if (kept > 0)
        std::memcpy(e.bytes, payload, size_t(kept));
    ++next_;
    // begin_ moves forward so that it never names an overwritten slot.
    if (next_ - begin_ > quint64(kCapacity))
        begin_ = next_ - kCapacity;
}

} // namespace kx
