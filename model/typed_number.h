// A number typed by the user: taken only when the whole text parses as a
// decimal number, is finite ("nan", "inf" refused) and lies in [lo, hi].
#pragma once

#include <QString>
#include <cmath>

namespace kx {

inline bool typedNumber(const QString &text, double lo, double hi, double &x)
{
    bool ok = false;
    const double v = text.toDouble(&ok);
    if (!(ok && std::isfinite(v) && lo <= v && v <= hi))
        return false;
    x = v;
    return true;
}

} // namespace kx
