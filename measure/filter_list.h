// Parametric-filter lists as EQ and measurement programs exchange them:
//   Filter 1: ON PK Fc 1000 Hz Gain -3.0 dB Q 4.00
// A standard peaking filter and the machine's band are the same second-order
// section written with different Q: each peaking filter becomes the one band
// whose response equals it (peakingToBand); only what no band or shelf of the
// machine can be exactly (more filters than free bands, a filter outside the
// bands' limits, a shelf the machine's shelf cannot do) is fitted by response.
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

// A filter of a list that is not a peaking filter: the cookbook shelves and
// passes at 48 kHz. Shelves of order 1 are the "6 dB" first-order shelves.
struct ListFilter {
    enum class Type { LowShelf, HighShelf, LowPass, HighPass, BandPass, Notch, AllPass };
    Type type = Type::LowShelf;
    double freqHz = 1000.0; // 1..23999
    double gainDb = 0.0;    // shelves: -30..30; 0 for the others
    double q = 0.7071;      // 0.05..50; second order only
    int order = 2;          // 1 or 2
    int line = 0;           // where the list has it
    QString name;           // as the list names the type: "LSC", "HP"
};
double listFilterDb(const ListFilter &f, double freqHz);

// The standard relation of a bandwidth in octaves and Q (half-power edges):
// Q = sqrt(2^N) / (2^N - 1).
double qFromOctaves(double octaves);

struct FilterList {
    std::vector<PeakingFilter> filters; // PK and PEQ lines, in order
    std::vector<int> filterLines;       // the line of each of `filters`
    std::vector<ListFilter> shelves;    // LS, LSC, HS, HSC, in order
    std::vector<ListFilter> others;     // passes, notches: read, never taken
    bool hasPreamp = false;
    double preampDb = 0.0;   // from a "Preamp: -6.0 dB" line; reported, not applied
    QStringList notImported; // "line 4: HP" for each filter that no band or shelf takes
    double responseDb(double freqHz) const; // every filter read, summed
};

// Lines "Filter [N]: ON|OFF TYPE Fc F Hz Gain G dB Q Q" in any spacing. Before
// the first Filter line, any line is a header and skipped (the program's name,
// "Dated: ...", "Notes:", a measurement name); "Preamp: G dB" is read anywhere.
// Types: PK and PEQ (peaking); LS, LSC, HS, HSC, also with "6 dB" or "12 dB"
// after the type (shelves; Q 0.7071 unless given); LP, HP, LPQ, HPQ, BP, NO,
// AP (read with their response, never taken). A bandwidth "BW Oct N" stands
// for Q. Numbers may have a decimal comma ("45,7") and thousands set off by a
// space or no-break space ("1 275"). OFF lines and type None are skipped;
// other types are listed in notImported. Blank and comment lines (*, #, ;,
// //) are skipped; any other line after the first filter, a Filter line that
// cannot be read, and a number that is not finite or out of its range refuse
// the list with the line.
bool parseFilterList(const QByteArray &text, FilterList &out, Refusal *why);
bool readFilterListFile(const QString &path, FilterList &out, Refusal *why);
QByteArray writeFilterList(const std::vector<PeakingFilter> &filters);

// The machine band whose response equals the peaking filter: the same centre
// and gain, Q_band = Q * 10^(|gain| / 40) / 2 (both designs give the same
// coefficients then), rounded to the machine's steps. False when the band
// cannot be exact: a frequency outside 20..20000 Hz, a gain beyond +-15 dB or
// a band Q outside 0.4..10.
bool peakingToBand(const PeakingFilter &p, BandValue *band);
// The inverse: the peaking filter equal to a band as the console reads it
// (stored values clamped to the field table's ranges, as the graph does).
PeakingFilter bandToPeaking(const BandValue &band);

// Shelf of the machine (LowShift / HighShift): stored frequency and gain
// (0..240, 120 flat, 0.1 dB steps).
struct MachineShelf {
    bool set = false;
    uint16_t freq = 0;
    uint8_t gain = 120;
};

// What an import puts into a channel.
struct ListImport {
    bool ok = false;
    QString why;              // when !ok, one line
    BandSet bands;            // every band: the list's in ascending frequency,
                              // locked ones as given, unused ones at their
                              // standard frequency and Q, 0 dB
    bool bandsSet = false;    // false: the list gives the bands nothing; leave them
    int bandsUsed = 0;
    int exact = 0;            // peaking filters taken as their exact band
    int fitted = 0;           // bands fitted to what could not be exact
    MachineShelf lowShelf, highShelf; // shelves taken by the channel's own
    QStringList onBands;      // "line 5: HSC fitted with bands"
    QStringList notTaken;     // the list's notImported
    RegionFigures after;      // the list (every filter) against what is written,
                              // 1/48 octave over 20..20000 Hz, no level removed
};

// The list into channel c of `image` (its present and locked bands, its
// shelves when `useShelves`). Refused when the list holds no filter that is on.
ListImport importFilterList(const FilterList &list, const ParamImage &image, int c, const BandMask &locked,
                            bool useShelves = true);
// Stores what the import set (bands when bandsSet, the shelves taken).
void applyImport(ParamImage &image, int c, const ListImport &import);

// The list's peaking filters exactly (and the rest fitted) into the unlocked
// bands, shelves fitted with bands; `after` is the figure of importFilterList.
// Not ok for a list with no filter that is on.
FitResult bandsFromFilters(const FilterList &list, const BandSet &present, const BandMask &locked);
// For each band off 0 dB (as the console reads it), the peaking filter equal to it.
std::vector<PeakingFilter> filtersFromBands(const BandSet &bands);

} // namespace kx::measure
