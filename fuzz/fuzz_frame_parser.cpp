// Feeds arbitrary bytes, split into arbitrary reads, through the receive ring
// and the report parser. The first input byte chooses where the ring starts,
// so frames straddle the wrap-around; the second chooses the read sizes.
#include "link/frame_codec.h"

#include <cstdlib>
#include <memory>
#include <vector>

namespace {
using Reports = std::vector<std::vector<uint8_t>>;

// True when the unconsumed bytes begin a report frame (FA 2A) that has not
// all arrived yet: the one case in which a run may consume nothing.
bool waitsForRestOfFrame(const kx::RxRing &rx)
{
    const uint16_t r = rx.Rx_Read_Index;
    return rx.at(r) == 0xFA && rx.at(uint16_t(r + 1)) == 0x2A && rx.available() < rx.at(uint16_t(r + 3)) + 6;
}

// One run, checked: it only ever consumes, never moves the read index past
// the write index, an accepted report fits the payload buffer, and with 7 or
// more bytes it consumes something unless a frame waits for its rest.
bool checkedRun(kx::RxRing &rx, Reports &reports)
{
    const uint16_t before = rx.available();
    const bool good = rx.parseOne();
    if (rx.available() > before)
        std::abort();
    if (good && (rx.Rx_Payload_Length < 2 || rx.Rx_Payload_Length > kx::RxRing::kPayloadSize ||
                 rx.Rx_Payload[0] != 1))
        std::abort();
    if (good)
        reports.emplace_back(rx.Rx_Payload, rx.Rx_Payload + rx.Rx_Payload_Length);
    const bool progressed = rx.available() < before;
    if (before >= 7 && !progressed && !waitsForRestOfFrame(rx))
        std::abort();
    return progressed;
}

void drain(kx::RxRing &rx, Reports &reports)
{
    while (rx.available() >= 7 && checkedRun(rx, reports)) {
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    static auto rx = std::make_unique<kx::RxRing>();
    static auto whole = std::make_unique<kx::RxRing>();
    const uint16_t start = uint16_t(65536 - 1 - data[0] * 16);
    rx->Rx_Write_Index = rx->Rx_Read_Index = start;
    whole->Rx_Write_Index = whole->Rx_Read_Index = start;
    const size_t chunk = size_t(data[1] % 37) + 1;
    data += 2;
    size -= 2;

    Reports pieced;
    size_t pos = 0;
    while (pos < size) {
        const size_t n = std::min(chunk, size - pos);
        rx->append(reinterpret_cast<const char *>(data + pos), qint64(n));
        pos += n;
        for (int runs = 0; runs < 4; ++runs)
            checkedRun(*rx, pieced);
    }
    drain(*rx, pieced);

    // How the bytes were split into reads, and when the parser ran between
    // them, changes nothing: the same reports as from the stream read whole.
    Reports wholeReports;
    whole->append(reinterpret_cast<const char *>(data), qint64(size));
    drain(*whole, wholeReports);
    if (pieced != wholeReports)
        std::abort();
    return 0;
}
