// Every frame the console writes and every frame it parses, since the program
// started, newest last: a bounded ring whose memory is taken once.
//
// The frame writer (sent frames), the drag pacer (frames held and replaced)
// and the receive ring (reports, bad checksums, bad end bytes, bytes skipped
// before a start byte) add to it; the link controller marks a request it
// repeats after its countdown. Each entry keeps the frame's first kKept
// payload bytes, enough for every command and report that carries fields;
// the blocks and firmware chunks keep their address and length.
#pragma once

#include <QtGlobal>
#include <cstdint>
#include <memory>

namespace kx {

class LinkLog
{
public:
    static constexpr int kCapacity = 100000;
    static constexpr int kKept = 36;

    enum class Kind : uint8_t {
        Sent,        // a console frame written to the port
        Held,        // a drag frame held while the line was busy
        Replaced,    // a held frame replaced by a newer one for the same target (not sent)
        Received,    // a good report
        BadChecksum, // a report frame whose checksum is wrong (dropped)
        BadEnd,      // a report frame whose end byte is wrong (dropped)
        NotReport,   // a frame too short or without the report mark (dropped)
        Skipped,     // bytes skipped before a start byte; length counts them
    };
    enum Flag : uint8_t {
        Repeated = 1, // a request sent again after its countdown ran out
    };

    struct Entry {
        qint64 ns;      // since the log started
        uint16_t length; // payload bytes of the frame (skipped bytes for Skipped)
        Kind kind;
        uint8_t flags;
        uint8_t bytes[kKept];
    };
    static_assert(sizeof(Entry) == 48, "a log entry is 48 bytes");

    LinkLog();
    LinkLog(const LinkLog &) = delete;
    LinkLog &operator=(const LinkLog &) = delete;

    void add(Kind kind, const uint8_t *payload, int length);
    // The frame about to be sent is a repeated request (when it is the very
    // next entry).
    void markRepeat() { repeatAt_ = next_; }

    // Sequence numbers: every entry ever added has one, counting from 0.
    quint64 end() const { return next_; }
    // The oldest entry still kept (after the ring wrapped or a clear).
    quint64 begin() const { return begin_; }
    // seq in [begin(), end()).
    const Entry &at(quint64 seq) const { return ring_[seq % kCapacity]; }
    // Forgets every entry; sequence numbers go on.
    void clear() { begin_ = next_; }
    // Frames dropped by the ring since the program started.
    quint64 overwritten() const { return next_ > quint64(kCapacity) ? next_ - kCapacity : 0; }

    qint64 startNs() const { return startNs_; }

private:
    std::unique_ptr<Entry[]> ring_;
    quint64 next_ = 0;
    quint64 begin_ = 0;
    qint64 startNs_;
    quint64 repeatAt_ = ~quint64(0);
};

} // namespace kx
