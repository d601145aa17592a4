// Parametric-filter lists as EQ and measurement programs exchange them:
//   Filter 1: ON PK Fc 1000 Hz Gain -3.0 dB Q 4.00
// The machine's band is not the standard peaking filter, so lists are
// converted by response: the list's summed response is fitted into the bands,
// and each used band is written as the standard peaking filter closest to it.
#pragma once

#include "measure/auto_eq.h"
#include "measure/curve.h"

#include <QStringList>

namespace kx::measure {

// A standard (audio-cookbook) peaking filter at 48 kHz.
struct PeakingFilter {
    double freqHz = 1000.0; // 1..23999
    double gainDb = 0.0;    // -30..30
    double q = 1.0;         // 0.05..50
};
double peakingDb(const PeakingFilter &f, double freqHz);

struct FilterList {
    std::vector<PeakingFilter> filters;
    bool hasPreamp = false;
    double preampDb = 0.0;   // from a "Preamp: -6.0 dB" line; reported, not applied
    QStringList notImported; // "line 4: LS" for each filter of another type
};

// Lines "Filter [N]: ON|OFF TYPE Fc F Hz Gain G dB Q Q" in any spacing; OFF
// lines and type None are skipped; other types are listed in notImported.
// Blank lines and comment lines (*, #, ;, //) are skipped; any other line,
// and a number that is not finite or out of its range, refuses the list.
bool parseFilterList(const QByteArray &text, FilterList &out, Refusal *why);
bool readFilterListFile(const QString &path, FilterList &out, Refusal *why);
QByteArray writeFilterList(const std::vector<PeakingFilter> &filters);

// The list's summed response fitted into the unlocked bands (machine limits:
// +-15 dB, Q 0.4..10); `after` tells the remaining difference over 20..20000 Hz.
FitResult bandsFromFilters(const FilterList &list, const BandSet &present, const BandMask &locked);
// For each band off 0 dB, the standard peaking filter closest to it in response.
std::vector<PeakingFilter> filtersFromBands(const BandSet &bands);

} // namespace kx::measure
