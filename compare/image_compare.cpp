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
    fields::DisplayOptions shown;
    shown.english = opt.english;
    shown.delayInCm = opt.delayInCm;

    Comparison out;
    out.rows.reserve(d.fields.size() + d.reserved.size());
    std::vector<Row> machine;
    for (const fields::ValueRow &v : d.fields) {
        Row r;
        r.ref = v.ref;
        r.offset = fields::offsetOf(v.ref);
        r.a = v.a;
        r.b = v.b;
        r.sendable = commands::carrierOf(v.ref).id != fields::CommandId::None;
        r.label = fields::rowLabel(v.ref, a, opt.english);
        r.aText = fields::valueText(v.ref, v.a, shown);
        r.bText = fields::valueText(v.ref, v.b, shown);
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
        r.label = (opt.english ? QStringLiteral("reserved byte %1") : QStringLiteral("保留字节 %1")).arg(v.offset);
        r.aText = QStringLiteral("0x%1").arg(v.a, 2, 16, QLatin1Char('0')).toUpper().replace(QLatin1String("0X"), QLatin1String("0x"));
        r.bText = QStringLiteral("0x%1").arg(v.b, 2, 16, QLatin1Char('0')).toUpper().replace(QLatin1String("0X"), QLatin1String("0x"));
        out.rows.push_back(r);
    }
    return out;
}

QString lineOf(const Row &row)
{
    return row.label + QStringLiteral(" · ") + row.aText + QStringLiteral(" · ") + row.bText;
}

} // namespace kx::compare
