// The frames a console core wrote into memory, read back through the command
// table: "CMD_EQ_BAND(1, 4)" per frame, and the field values they carried.
#pragma once

#include "link/command_table.h"
#include "link/console_core.h"
#include "link/protocol.h"

#include <QBuffer>
#include <QByteArray>
#include <QList>
#include <QStringList>

namespace kx::test {

// Calls each decoded frame; false when a frame does not decode.
template <class Fn> bool forEachWritten(const QByteArray &b, Fn &&fn)
{
    int i = 0;
    while (i + 6 <= b.size()) {
        const int len = uint8_t(b[i + 3]);
        commands::Decoded d;
        if (!commands::decode(reinterpret_cast<const uint8_t *>(b.constData()) + i + 4, len, d))
            return false;
        fn(d);
        i += len + proto::kFrameOverhead;
    }
    return true;
}

inline QStringList writtenCalls(const QByteArray &bytes)
{
    QStringList calls;
    const bool whole = forEachWritten(bytes, [&](const commands::Decoded &d) {
        QStringList args;
        for (int a = 0; a < d.info->argc; ++a)
            args << QString::number(d.args[size_t(a)]);
        calls << QStringLiteral("%1(%2)").arg(QLatin1String(d.info->name), args.join(QStringLiteral(", ")));
    });
    if (!whole)
        calls << QStringLiteral("undecodable");
    return calls;
}

inline QList<int> writtenValues(const QByteArray &bytes)
{
    QList<int> values;
    forEachWritten(bytes, [&](const commands::Decoded &d) {
        for (const auto &v : d.values)
            values << v.value;
    });
    return values;
}

// A console core writing its frames into memory, at the link state given
// (2: as if synchronised with the machine).
struct MemoryCore {
    ConsoleCore core;
    QBuffer out;
    explicit MemoryCore(int linkState = 2)
    {
        out.open(QIODevice::WriteOnly);
        core.writer.setDevice(&out);
        core.session.Link_State = uint8_t(linkState);
    }
    // "CMD_EQ_BAND(1, 4)" for each frame written, in order.
    QStringList frames() const { return writtenCalls(out.data()); }
    QList<int> valuesSent() const { return writtenValues(out.data()); }
};

} // namespace kx::test
