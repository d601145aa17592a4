/*
 * Turns link-log entries into five text columns (time, direction, name, fields, problem) for the
 * log window and the saved file. textOf chooses the field decoder by entry kind. Received reports
 * are decoded by code through the field table, and outgoing frames through the command table.
 * Skipped bytes and dropped incoming frames show as hex. Decoders read only the kept bytes and
 * fall back to hex when too few were kept.
 */
#include "link/link_log_text.h"

#include "link/command_table.h"
#include "link/protocol.h"
#include "model/field_table.h"

#include <QStringList>
#include <algorithm>
#include <array>
#include <cstring>

namespace kx::linklog {

using Kind = LinkLog::Kind;

namespace {

// Names for the report codes decoded here. Any other code gives nullptr, so commandName builds a
// hex name instead.
const char *reportName(uint8_t code)
{
    switch (code) {
    case proto::SourceSelect: return "RPT_SOURCE";
    case proto::MasterVolume: return "RPT_MASTER_VOLUME";
    case proto::SceneNames: return "RPT_SCENE_NAME";
    case proto::StoredBlock: return "RPT_STORED_BLOCK";
    case proto::Identity: return "RPT_IDENTITY";
    case proto::LiveBlock: return "RPT_LIVE_BLOCK";
    case proto::SyncBlock: return "RPT_SYNC_BLOCK";
    case proto::FirmwareFrame: return "RPT_FIRMWARE_FRAME";
    default: return nullptr;
    }
}

// The bytes actually stored: the frame length capped at kKept. No decoder reads past this.
int kept(const LinkLog::Entry &e) { return std::min<int>(e.length, LinkLog::kKept); }

// Writes each kept byte as two upper-case hex digits, separated by spaces. When the frame was
// longer than what was kept, an ellipsis is added as the last item.
QString hex(const LinkLog::Entry &e)
{
    QStringList bytes;
    for (int k = 0; k < kept(e); ++k)
        bytes << QStringLiteral("%1").arg(e.bytes[k], 2, 16, QLatin1Char('0')).toUpper();
    if (e.length > LinkLog::kKept)
        bytes << QStringLiteral("…");
    return bytes.join(QLatin1Char(' '));
}

// What a report carries, in the console's words. The entry holds the mark,
// the code and the first bytes of the data.
QString reportFields(const LinkLog::Entry &e, bool en)
{
    // With fewer than three bytes there is no data byte after the mark and the code, so there is
    // nothing to decode.
    if (kept(e) < 3)
        return hex(e);
    const uint8_t *d = e.bytes + 2;
    const int n = kept(e) - 2;
    // Reads a little-endian 16-bit value at data offset k, or -1 when its high byte was not kept.
    // For bytes 0x58 0x02 it gives 88 + 512 = 600.
    const auto word = [&](int k) { return k + 1 < n ? int(d[k] | (d[k + 1] << 8)) : -1; };
    fields::DisplayOptions opt;
    opt.english = en;
    switch (e.bytes[1]) {
    case proto::SourceSelect:
        return fields::valueText({fields::FieldId::Source, {}}, std::min<int>(d[0], 4), opt);
    case proto::MasterVolume:
        return word(0) < 0 ? hex(e) : fields::valueText({fields::FieldId::Master_Volume, {}}, std::min(word(0), 600), opt);
    case proto::SceneNames: {
        QString name;
        // The name is the printable ASCII after the slot byte, at most 16 characters, and it stops
        // at the first byte outside 0x20..0x7E.
        for (int k = 1; k < n && k <= 16 && d[k] >= 0x20 && d[k] < 0x7F; ++k)
            name += QChar::fromLatin1(char(d[k]));
        return (en ? QStringLiteral("slot %1: %2") : QStringLiteral("场景%1：%2")).arg(d[0]).arg(name);
    }
    case proto::StoredBlock:
        return n < 2 ? hex(e)
                     : (en ? QStringLiteral("scene %1 block %2") : QStringLiteral("场景%1 块%2")).arg(d[0] + 1).arg(d[1]);
    case proto::LiveBlock:
    case proto::SyncBlock:
        return (en ? QStringLiteral("block %1") : QStringLiteral("块%1")).arg(d[0]);
    case proto::FirmwareFrame:
        return d[0] == 1 ? (en ? QStringLiteral("accepted") : QStringLiteral("已接受"))
                         : (en ? QStringLiteral("refused") : QStringLiteral("被拒绝"));
    case proto::Identity: {
        QString name;
        for (int k = 0; k < n && k < proto::kIdentityNameLen && d[k] >= 0x20 && d[k] < 0x7F; ++k)
            name += QChar::fromLatin1(char(d[k]));
        return name;
    }
    default:
        return hex(e);
    }
}

// A console frame decoded through the command table. Blocks and firmware
// chunks keep only their first bytes; the rest is opaque data, so the
// payload is completed with zeros to its length.
QString commandFields(const LinkLog::Entry &e, bool en)
{
    // The array is zero-filled so bytes beyond the kept ones decode as 0. The decoder still sees
    // the frame's full length, capped at kMaxPayload.
    std::array<uint8_t, proto::kMaxPayload> payload{};
    const int length = std::min<int>(e.length, proto::kMaxPayload);
    std::memcpy(payload.data(), e.bytes, size_t(std::min(length, LinkLog::kKept)));
    commands::Decoded d;
    if (!commands::decode(payload.data(), length, d))
        return hex(e);
    return commands::describe(d, en);
}

QString problemOf(const LinkLog::Entry &e, bool en)
{
    switch (e.kind) {
    case Kind::Sent:
        // Only a frame carrying the Repeated flag gets problem text; a first sending has none.
        return e.flags & LinkLog::Repeated ? (en ? QStringLiteral("repeated after its countdown")
                                                 : QStringLiteral("倒计时结束后重发"))
                                           : QString();
    case Kind::Held: return en ? QStringLiteral("held: the line is busy") : QStringLiteral("暂缓：线路忙");
    case Kind::Replaced:
        return en ? QStringLiteral("replaced by a newer frame, not sent") : QStringLiteral("被更新的帧取代，未发送");
    case Kind::Received: return QString();
    case Kind::BadChecksum: return en ? QStringLiteral("bad checksum, dropped") : QStringLiteral("校验和错误，已丢弃");
    case Kind::BadEnd: return en ? QStringLiteral("bad end byte, dropped") : QStringLiteral("结束字节错误，已丢弃");
    case Kind::NotReport: return en ? QStringLiteral("not a report, dropped") : QStringLiteral("不是回报帧，已丢弃");
    case Kind::Skipped:
        // For skipped bytes, the entry's length is the number of bytes dropped.
        return (en ? QStringLiteral("%1 bytes skipped before a start byte") : QStringLiteral("起始字节前跳过 %1 字节"))
            .arg(e.length);
    }
    return QString();
}

} // namespace

// Held and replaced frames are console frames too, so they read as outgoing and decode through the
// command table.
bool isSent(const LinkLog::Entry &e) { return e.kind == Kind::Sent || e.kind == Kind::Held || e.kind == Kind::Replaced; }

QString commandName(const LinkLog::Entry &e)
{
    if (e.kind == Kind::Skipped || kept(e) < 2)
        return QString();
    if (isSent(e)) {
        // Console frames are looked up by their first two bytes. An unknown pair such as 05 0D is
        // named "CMD_05_0D".
        if (const commands::CommandInfo *c = commands::find(e.bytes[0], e.bytes[1]))
            return QString::fromLatin1(c->name);
        return QStringLiteral("CMD_%1_%2")
            .arg(e.bytes[0], 2, 16, QLatin1Char('0'))
            .arg(e.bytes[1], 2, 16, QLatin1Char('0'))
            .toUpper();
    }
    // A report's first byte is the mark, so its code is the second byte. Unknown codes read like
    // "RPT_3C".
    if (const char *name = reportName(e.bytes[1]))
        return QString::fromLatin1(name);
    return QStringLiteral("RPT_%1").arg(e.bytes[1], 2, 16, QLatin1Char('0')).toUpper();
}

EntryText textOf(const LinkLog::Entry &e, bool en)
{
    EntryText t;
    // Converts nanoseconds to milliseconds with one decimal: 1234567890 ns gives "1234.6".
    t.time = QString::number(double(e.ns) / 1e6, 'f', 1);
    t.direction = isSent(e) ? (en ? QStringLiteral("out") : QStringLiteral("发送"))
                            : (en ? QStringLiteral("in") : QStringLiteral("接收"));
    t.command = commandName(e);
    if (e.kind == Kind::Skipped)
        t.fields = hex(e);
    else if (e.kind == Kind::Received)
        t.fields = reportFields(e, en);
    else if (isSent(e))
        t.fields = commandFields(e, en);
    else
        t.fields = hex(e);
    t.problem = problemOf(e, en);
    return t;
}

QString lineOf(const LinkLog::Entry &e, bool en)
{
    const EntryText t = textOf(e, en);
    // Empty columns stay as empty fields, so every line has four tabs.
    return QStringList{t.time, t.direction, t.command, t.fields, t.problem}.join(QLatin1Char('\t'));
}

} // namespace kx::linklog
