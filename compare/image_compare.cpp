/*
 * Turns a field diff of two images into Comparison rows and makes their words only when asked, in
 * the language and delay unit of the comparison's options.
 */
#include "compare/image_compare.h"

#include "link/command_table.h"

#include <algorithm>

namespace kx::compare {

int Comparison::count(Row::Section s) const
{
    return int(std::count_if(rows.begin(), rows.end(), [s](const Row &r) { return r.section == s; }));
}

Comparison compareImages(const ParamImage &a, const ParamImage &b, const Options &opt)
{
    const fields::ImageDiff d = fields::diff(a, b);
    Comparison out;
    out.names = a;
    out.options = opt;
    out.rows.reserve(d.fields.size() + d.reserved.size());
    // Machine-set fields are gathered apart and appended after every Field row, keeping the order
    // fields, the machine's own, reserved bytes, image order within each.
    std::vector<Row> machine;
    for (const fields::ValueRow &v : d.fields) {
        Row r;
        r.ref = v.ref;
        r.offset = fields::offsetOf(v.ref);
        r.a = v.a;
        r.b = v.b;
        // A row can be sent only when the command table names a carrier for its field.
        r.sendable = commands::carrierOf(v.ref).id != fields::CommandId::None;
        // Machine-set fields stay ordinary Field rows unless the options ask to set them apart.
        const bool apart = opt.machineSetApart && fields::field(v.ref.id).machineSet;
        r.section = apart ? Row::SetOnMachine : Row::Field;
        (apart ? machine : out.rows).push_back(r);
    }
    out.rows.insert(out.rows.end(), machine.begin(), machine.end());
    for (const fields::ReservedRow &v : d.reserved) {
        Row r;
        r.section = Row::Reserved;
        r.offset = v.offset;
        r.a = v.a;
        r.b = v.b;
        r.sendable = false;
        out.rows.push_back(r);
    }
    return out;
}

namespace {
QString byteText(int v)
{
    // Pads to two hex digits, uppercases all of it, then lowercases the prefix again: 31 gives
    // "0x1F".
    return QStringLiteral("0x%1").arg(v, 2, 16, QLatin1Char('0')).toUpper().replace(QLatin1String("0X"), QLatin1String("0x"));
}
QString valueText(const Comparison &c, const Row &row, int v)
{
    if (row.section == Row::Reserved)
        return byteText(v);
    fields::DisplayOptions shown;
    shown.english = c.options.english;
    shown.delayInCm = c.options.delayInCm;
    return fields::valueText(row.ref, v, shown);
}
} // namespace

QString Comparison::label(const Row &row) const
{
    // Reserved bytes have no field, so they are named by their offset in the image.
    if (row.section == Row::Reserved)
        return (options.english ? QStringLiteral("reserved byte %1") : QStringLiteral("保留字节 %1")).arg(row.offset);
    return fields::rowLabel(row.ref, names, options.english);
}

QString Comparison::aText(const Row &row) const { return valueText(*this, row, row.a); }
QString Comparison::bText(const Row &row) const { return valueText(*this, row, row.b); }

QString Comparison::line(const Row &row) const
{
    return label(row) + QStringLiteral(" · ") + aText(row) + QStringLiteral(" · ") + bText(row);
}

} // namespace kx::compare
