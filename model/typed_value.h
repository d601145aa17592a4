// Parsing of numbers typed into the console's fields. A typed value is
// accepted only when it parses completely, is finite and lies in the field's
// range; "nan", "inf" and "1e3" in a whole-number field are refused.
#pragma once

#include <QString>
#include <cmath>

namespace kx::typed {

// Whole number in base 10 ("020" is 20), lo <= v <= hi.
inline bool wholeNumber(const QString &text, int lo, int hi, int *out)
{
    bool ok = false;
    const int v = text.toInt(&ok, 10);
    if (!ok || v < lo || v > hi)
        return false;
    *out = v;
    return true;
}

// Decimal number, lo <= v <= hi.
inline bool decimal(const QString &text, double lo, double hi, double *out)
{
    bool ok = false;
    const double v = text.toDouble(&ok);
    if (!ok || !std::isfinite(v) || v < lo || v > hi)
        return false;
    *out = v;
    return true;
}

// v x 10 + offset truncated toward zero: a value kept in tenths ("3.05" gives
// 30). The tiny nudge keeps a decimal that binary floating point holds just
// below itself ("2.3" is 2.29999...) at its own tenth.
inline int tenths(double v, int offset = 0)
{
    const double x = v * 10.0 + offset;
    return int(std::trunc(x + (x >= 0 ? 1e-9 : -1e-9)));
}

} // namespace kx::typed
