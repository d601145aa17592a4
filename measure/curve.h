// A magnitude response on a frequency grid, and the reader of the text files
// measurement programs export (measurements, microphone calibrations, target
// curves). No widgets.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

namespace kx::measure {

// Frequencies in Hz, positive, finite and rising; levels in dB, finite.
struct Curve {
    std::vector<double> freq;
    std::vector<double> db;
    bool empty() const { return freq.empty(); }
    size_t size() const { return freq.size(); }
};

// A file larger than this is refused unread (a measurement is a few MB at most).
constexpr qint64 kMaxCurveFileBytes = 8 * 1024 * 1024;
// A curve needs at least this many points between 20 Hz and 20 kHz.
constexpr int kMinAudiblePoints = 10;

// Why a text was refused: the 1-based line (0 when the refusal is about the
// whole file, such as too few points) and what is wrong with it, in English.
struct Refusal {
    int line = 0;
    QString what;
    QString text() const; // "line 12: frequency not rising" or the whole-file reason
};

// Reads lines of "frequency level ...": fields separated by spaces, tabs,
// commas or semicolons; the first two are taken, the rest (phase, coherence,
// distortion, a second X,Y block beside the first) is not read. Comment lines
// beginning with *, #, ; or //, and blank lines, are skipped; so are text
// lines (a first field that begins with a letter or a quote) before the data
// (a title, "Numpoints = 512", "SamplingRate = 48000 Hz", a calibration's
// "Sens Factor =-1.2dB" line) and after it (a summary such as "overall dB
// ..."); a text line between data lines refuses the file. A decimal comma is
// read where the line's fields are separated by semicolons or tabs. A 0 Hz
// row, and a row without the first pair (the other block is longer), is
// skipped; a repeated frequency keeps its first row and adds a note ("line 12:
// 20 Hz repeated; the first row kept") to `notes` when given. On refusal `out`
// is left as it was.
bool parseCurve(const QByteArray &text, Curve &out, Refusal *why, QStringList *notes = nullptr);
// The same from a file, refused when it is larger than kMaxCurveFileBytes or
// cannot be read.
bool readCurveFile(const QString &path, Curve &out, Refusal *why, QStringList *notes = nullptr);

// A finite number in plain decimal notation ("-3.5", "1e3"; not hex, inf or
// nan), surrounding spaces allowed; a single decimal comma is read where
// `decimalComma`.
bool parseNumber(QByteArray field, bool decimalComma, double *value);

// The curve in the measurement format: a comment line, then "frequency level"
// lines with a space between, frequencies and levels to three decimals.
QByteArray writeCurve(const Curve &curve, const QString &comment);

// n points per octave from lo to hi Hz, logarithmically spaced, lo first
// (hi included only when it falls on the grid). `phase` in 0..1 shifts the
// grid by that fraction of a step.
std::vector<double> logGrid(double lo, double hi, int perOctave, double phase = 0.0);

// The curve's level at f, linear in log frequency between points and held
// flat beyond the ends.
double levelAt(const Curve &curve, double f);
Curve resample(const Curve &curve, const std::vector<double> &grid);

// Power average of several curves on a common grid (1/48 octave over the
// frequencies all of them cover): 10 log10 of the mean of 10^(L/10).
// Empty when the curves share no range.
Curve powerAverage(const std::vector<Curve> &curves);

// The measurement less the microphone's calibration (its dB at each point,
// interpolated from the calibration file).
Curve calibrated(const Curve &measurement, const Curve &calibration);

// Fractional-octave smoothing: 0 leaves the curve as it is; 48, 24, 12, 6 or 3
// average the power over 1/n octave centred on each point. Near an end of the
// curve the window shrinks on both sides alike (to the end point), so a slope
// is not bent there; the end points are kept as they are.
constexpr int kSmoothings[] = {0, 48, 24, 12, 6, 3};
Curve smoothed(const Curve &curve, int fraction);

// Mean level over lo..hi Hz, weighted by log frequency; 0 when no point lies there.
double meanLevel(const Curve &curve, double lo, double hi);
// The curve moved so that its mean level over lo..hi sits at 0 dB.
Curve normalised(const Curve &curve, double lo, double hi);

} // namespace kx::measure
