#include "model/encodings.h"

#include <QDateTime>
#include <QDebug>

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

QString GetDelayDisplayStr(int d, int Delay_Unit_Cm)
{
    if (Delay_Unit_Cm != 1)
        traceValue(__FILE__, __LINE__, "GetDelayDisplayStr", d == kDelayMax ? 20.0 : delayMs(d));
    return delayText(d, Delay_Unit_Cm == 1);
}

void traceValue(const char *file, int line, const char *function, double value)
{
    qDebug() << "[" << file << ":" << line << ":" << function
             << QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss:zzz")) << "]" << value;
}

int volumeFromDb(double db) { return int((db + 60.0) * 10.0 + 0.5); }

} // namespace kx
