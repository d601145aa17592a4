/*
 * Turns stored parameter values into the texts the editors show, and an entered volume back into
 * its stored value, using the formulas of encodings.h. Delay and sensitivity texts pick a branch
 * by unit flag or input kind; the other texts format one decimal or a whole number.
 */
#include "model/encodings.h"

#include "model/debug_trace.h"

#include <algorithm>

namespace kx {

QString volumeText(int v) { return QString::number(volumeDb(v), 'f', 1) + QStringLiteral("dB"); }
QString shelfGainText(int v) { return QString::number(shelfGainDb(v), 'f', 1) + QStringLiteral("dB"); }
QString eqGainText(int v) { return QString::number(eqGainDb(v), 'f', 1); }
QString qText(int v) { return QString::number(qValue(v), 'f', 1); }
QString freqText(int hz) { return QString::number(hz); }

QString delayText(int d, bool inCm)
{
    if (inCm)
        return QString::number(d);
    // The top step is spelled out because the formula gives 668 x 0.0294176 = 19.651 ms, which two
    // decimals would show as 19.65.
    if (d == kDelayMax)
        return QStringLiteral("20.00");
    return QString::number(delayMs(d), 'f', 2);
}

QString GetDelayDisplayStr(int d, int Delay_Unit_Cm)
{
    // The trace carries the same ms value the text shows, 20.0 for the top step; any flag value
    // other than 1 counts as ms here and in delayText.
    if (Delay_Unit_Cm != 1)
        KX_TRACE_AS("GetDelayDisplayStr", d == kDelayMax ? 20.0 : delayMs(d));
    return delayText(d, Delay_Unit_Cm == 1);
}

// Example: -12.5 dB gives 47.5 x 10 + 0.5 = 475.5, truncated to 475.
int volumeFromDb(double db) { return int((db + 60.0) * 10.0 + 0.5); }

namespace {
QString tenths(double v, const char *unit) { return QString::number(v, 'f', 1) + QLatin1String(unit); }
} // namespace

// Only bytes 1..4 map to Aux or Digital; bytes 0, 5 and 6, and any index outside 1..4, are
// HighLevel.
SensitivityKind sensitivityKind(int k)
{
    switch (k) {
    case 1:
        return SensitivityKind::Aux;
    case 2:
    case 3:
    case 4:
        return SensitivityKind::Digital;
    default:
        return SensitivityKind::HighLevel;
    }
}

QString sensitivityText(SensitivityKind kind, int s)
{
    switch (kind) {
    case SensitivityKind::HighLevel: {
        if (s == 85)
            return QStringLiteral("8.0V");
        if (s == 120)
            return QStringLiteral("5.7V");
        // 36 bytes over 24 tenths of a volt: 8.0 V down to 5.7 V.
        const int t = std::clamp(int((s - 85) * 0.674), 1, 23);
        return tenths((80 - t) / 10.0, "V");
    }
    case SensitivityKind::Aux:
        return tenths((48 - s) / 10.0, "V");
    case SensitivityKind::Digital:
        return tenths(s / 10.0, "dB");
    }
    return QString();
}

QString sensitivityLowerText(int s) { return tenths((205 - s) / 10.0, "V"); }

} // namespace kx
