// A device that takes every frame and forgets it, as a serial port with room
// would: the benchmarks then measure the frame writer, not a buffer growing.
#pragma once

#include <QIODevice>

namespace kx::bench {

class NullDevice : public QIODevice
{
public:
    NullDevice() { open(QIODevice::WriteOnly); }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *, qint64 len) override { return len; }
};

} // namespace kx::bench
