#include "model/encodings.h"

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
    if (d == kDelayMax)
        return QStringLiteral("20.00");
    return QString::number(delayMs(d), 'f', 2);
}

int volumeFromDb(double db) { return int((db + 60.0) * 10.0 + 0.5); }

} // namespace kx
