// Feeds arbitrary bytes, split into arbitrary reads, through the receive ring
// and the report parser. The first input byte chooses where the ring starts,
// so frames straddle the wrap-around; the second chooses the read sizes.
#include "link/frame_codec.h"

#include <cstdlib>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    static auto rx = std::make_unique<kx::RxRing>();
    const uint16_t start = uint16_t(65536 - 1 - data[0] * 16);
    rx->Rx_Write_Index = rx->Rx_Read_Index = start;
    const size_t chunk = size_t(data[1] % 37) + 1;
    data += 2;
    size -= 2;

    size_t pos = 0;
    while (pos < size) {
        const size_t n = std::min(chunk, size - pos);
        rx->append(reinterpret_cast<const char *>(data + pos), qint64(n));
        pos += n;
        // A run only ever consumes; it never moves the read index past the
        // write index, and an accepted report fits the payload buffer.
        for (int runs = 0; runs < 4; ++runs) {
            const uint16_t before = rx->available();
            const bool good = rx->parseOne();
            if (rx->available() > before)
                std::abort();
            if (good && (rx->Rx_Payload_Length < 2 || rx->Rx_Payload_Length > kx::RxRing::kPayloadSize ||
                         rx->Rx_Payload[0] != 1))
                std::abort();
        }
    }
    while (rx->available() >= 7) {
        const uint16_t before = rx->available();
        rx->parseOne();
        if (rx->available() >= before)
            std::abort(); // a run with 7 or more bytes always consumes something
    }
    return 0;
}
