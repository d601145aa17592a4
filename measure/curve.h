// A magnitude response on a frequency grid, and the reader of the text files
// measurement programs export (measurements, microphone calibrations, target
// curves). No widgets.
#pragma once

#include <QByteArray>
#include <QString>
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

// Reads lines of "frequency level [phase]": fields separated by spaces, tabs,
// commas or semicolons; comment lines beginning with *, #, ; or //; blank
// lines; one optional header line of names before the first number line. A
// decimal comma is read where the line's fields are separated by semicolons or
// tabs. The phase, when present, must be a number and is dropped. On refusal
// `out` is left as it was.
bool parseCurve(const QByteArray &text, Curve &out, Refusal *why);
// The same from a file, refused when it is larger than kMaxCurveFileBytes or
// cannot be read.
bool readCurveFile(const QString &path, Curve &out, Refusal *why);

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
// average the power over 1/n octave centred on each point.
constexpr int kSmoothings[] = {0, 48, 24, 12, 6, 3};
Curve smoothed(const Curve &curve, int fraction);

// Mean level over lo..hi Hz, weighted by log frequency; 0 when no point lies there.
double meanLevel(const Curve &curve, double lo, double hi);
// The curve moved so that its mean level over lo..hi sits at 0 dB.
Curve normalised(const Curve &curve, double lo, double hi);

} // namespace kx::measure
