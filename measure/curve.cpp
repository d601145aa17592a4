/*
 * Reads measurement text into a Curve, writes a curve back as text, and does the grid arithmetic
 * the fit works on. parseCurve walks the text a line at a time: fieldsOf splits each line, isText
 * sets aside titles and summaries, parseNumber reads the first two fields, and refuse records the
 * line and reason of the first fault. levelAt is the shared interpolator, and resample,
 * powerAverage, calibrated and meanLevel all read curves through it. smoothed averages power over
 * a window symmetric in log frequency, using a tree of partial sums. No state is kept between
 * calls.
 */
#include "measure/curve.h"

#include <QFile>
#include <algorithm>
#include <cmath>

namespace kx::measure {

namespace {

constexpr double kAudibleLo = 20.0, kAudibleHi = 20000.0;
constexpr double kMaxFreq = 1.0e6;   // Hz; no measurement goes near it
constexpr double kMaxLevel = 1000.0; // |dB|

// Fills in the line and reason only when the caller asked for them, and returns false so that each
// refusal is a single return statement.
bool refuse(Refusal *why, int line, const QString &what)
{
    if (why) {
        why->line = line;
        why->what = what;
    }
    return false;
}

constexpr int kRepeatsNamed = 10; // repeated frequencies named one by one in the notes

// A field of words, not a number: it begins with a letter or a quote. "inf"
// and "nan" are numbers a reader must refuse, not words.
bool isText(const QByteArray &field)
{
    // The field must not be empty; parseCurve checks that before calling.
    const char c0 = field.at(0);
    if (c0 == '"' || c0 == '\'')
        return true;
    // A digit, sign or dot leaves the field to parseNumber, which decides whether it really is a
    // number.
    if (!std::isalpha(uchar(c0)))
        return false;
    const QByteArray w = field.toLower();
    return w != "inf" && w != "nan" && w != "infinity";
}

bool isComment(const QByteArray &t)
{
    return t.startsWith('*') || t.startsWith('#') || t.startsWith(';') || t.startsWith("//");
}

// Splits a data line by its separator: semicolons, else tabs, else commas,
// else runs of spaces. Trailing empty fields (a separator at the end) go.
QList<QByteArray> fieldsOf(const QByteArray &t, bool *decimalComma)
{
    QList<QByteArray> f;
    *decimalComma = false;
    // With semicolon or tab separators a comma cannot be a separator, so it may be a decimal
    // comma: "1000;-3,5" gives "1000" and "-3,5" with decimalComma set.
    if (t.contains(';')) {
        f = t.split(';');
        *decimalComma = true;
    } else if (t.contains('\t')) {
        f = t.split('\t');
        *decimalComma = true;
    } else if (t.contains(',')) {
        f = t.split(',');
    } else {
        // simplified collapses runs of spaces and trims the ends, so "20   -1.5" gives exactly two
        // fields and no empty field needs removing.
        return t.simplified().split(' ');
    }
    // "20,-1.5," splits into three fields; the empty last one is dropped here.
    while (!f.isEmpty() && f.last().trimmed().isEmpty())
        f.removeLast();
    return f;
}

} // namespace

bool parseNumber(QByteArray field, bool decimalComma, double *v)
{
    field = field.trimmed();
    if (field.isEmpty())
        return false;
    // Only a lone comma with no dot is converted: "1,5" becomes "1.5", while "1.000,5" keeps its
    // comma and fails the character check below.
    if (decimalComma && field.count(',') == 1 && !field.contains('.'))
        field.replace(',', '.');
    // Only plain decimal notation: the C library would also take hex, inf and nan.
    for (char ch : field)
        if (!(std::isdigit(uchar(ch)) || ch == '.' || ch == '-' || ch == '+' || ch == 'e' || ch == 'E'))
            return false;
    bool ok = false;
    const double d = field.toDouble(&ok);
    // Anything that does not come out as a finite double is refused.
    if (!ok || !std::isfinite(d))
        return false;
    *v = d;
    return true;
}

QString Refusal::text() const
{
    return line > 0 ? QStringLiteral("line %1: %2").arg(line).arg(what) : what;
}

bool parseCurve(const QByteArray &text, Curve &out, Refusal *why, QStringList *notes)
{
    Curve c;
    QStringList said;
    int repeats = 0;
    int textAfterData = 0; // the first text line after data; data after it refuses the file
    int lineNo = 0;
    int from = 0;
    // A UTF-8 byte order mark is skipped, so the first field of the first line can still be read
    // as a number.
    if (text.startsWith("\xEF\xBB\xBF"))
        from = 3;
    while (from < text.size()) {
        int end = text.indexOf('\n', from);
        if (end < 0)
            end = text.size();
        // trimmed also removes the carriage return left by CRLF line endings.
        const QByteArray line = text.mid(from, end - from).trimmed();
        from = end + 1;
        ++lineNo;
        if (line.isEmpty() || isComment(line))
            continue;
        bool decimalComma = false;
        const QList<QByteArray> f = fieldsOf(line, &decimalComma);
        const QByteArray first = f.value(0).trimmed();
        if (first.isEmpty())
            continue; // a row of a longer block beside the first pair
        if (isText(first)) {
            // A title or settings before the data, a summary after it.
            if (!c.empty() && textAfterData == 0)
                textAfterData = lineNo;
            continue;
        }
        double fr = 0, db = 0, ph = 0;
        if (!parseNumber(first, decimalComma, &fr))
            return refuse(why, lineNo, QStringLiteral("the frequency is not a number"));
        // The refusal names the text line, not the data line that came after it.
        if (textAfterData > 0)
            return refuse(why, textAfterData, QStringLiteral("a text line between data lines"));
        if (f.size() < 2)
            return refuse(why, lineNo, QStringLiteral("no level after the frequency"));
        if (!parseNumber(f.at(1), decimalComma, &db))
            return refuse(why, lineNo, QStringLiteral("the level is not a number"));
        if (f.size() >= 3 && !f.at(2).trimmed().isEmpty() && !parseNumber(f.at(2), decimalComma, &ph))
            return refuse(why, lineNo, QStringLiteral("the phase is not a number"));
        if (fr < 0.0 || fr > kMaxFreq)
            return refuse(why, lineNo, QStringLiteral("frequency out of range (0 .. 1 MHz)"));
        if (fr == 0.0)
            continue; // the DC row some programs write: no level at a frequency
        if (std::abs(db) > kMaxLevel)
            return refuse(why, lineNo, QStringLiteral("level out of range (-1000 .. 1000 dB)"));
        // Rising order is enforced, so every repeat is next to the row it repeats; only the first
        // ten get a note of their own and the rest are counted.
        if (!c.empty() && fr == c.freq.back()) {
            if (++repeats <= kRepeatsNamed)
                said << QStringLiteral("line %1: %2 Hz repeated; the first row kept").arg(lineNo).arg(fr);
            continue;
        }
        // Equal frequencies were handled above, so this catches only a falling frequency.
        if (!c.empty() && !(fr > c.freq.back()))
            return refuse(why, lineNo, QStringLiteral("frequency not rising"));
        c.freq.push_back(fr);
        c.db.push_back(db);
    }
    // Points outside 20 Hz .. 20 kHz are kept but not counted: a file spanning 10 Hz .. 30 kHz
    // with only 9 points inside that band is refused.
    const auto audible = std::count_if(c.freq.begin(), c.freq.end(),
                                       [](double f) { return f >= kAudibleLo && f <= kAudibleHi; });
    if (audible < kMinAudiblePoints)
        return refuse(why, 0,
                      QStringLiteral("fewer than %1 points between 20 Hz and 20 kHz").arg(kMinAudiblePoints));
    if (repeats > kRepeatsNamed)
        said << QStringLiteral("%1 more repeated frequencies; the first row of each kept").arg(repeats - kRepeatsNamed);
    // The curve is built in a local, so `out` changes only on success.
    out = std::move(c);
    if (notes)
        *notes = said;
    return true;
}

bool readCurveFile(const QString &path, Curve &out, Refusal *why, QStringList *notes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return refuse(why, 0, QStringLiteral("%1: %2").arg(path, file.errorString()));
    // The size is checked before reading, and at most one byte past the limit is read, which
    // catches a file that grew after the check.
    if (file.size() > kMaxCurveFileBytes)
        return refuse(why, 0, QStringLiteral("%1: larger than %2 MB").arg(path).arg(kMaxCurveFileBytes >> 20));
    const QByteArray text = file.read(kMaxCurveFileBytes + 1);
    if (text.size() > kMaxCurveFileBytes) // grew while being read
        return refuse(why, 0, QStringLiteral("%1: larger than %2 MB").arg(path).arg(kMaxCurveFileBytes >> 20));
    return parseCurve(text, out, why, notes);
}

QByteArray writeCurve(const Curve &curve, const QString &comment)
{
    QByteArray out;
    // Newlines in the comment become spaces so it stays one '*' line, which parseCurve skips as a
    // comment.
    out += "* " + comment.toUtf8().replace('\n', ' ') + "\n";
    out += "* Freq(Hz) SPL(dB)\n";
    for (size_t i = 0; i < curve.size(); ++i)
        out += QByteArray::number(curve.freq[i], 'f', 3) + ' ' + QByteArray::number(curve.db[i], 'f', 3) + '\n';
    return out;
}

std::vector<double> logGrid(double lo, double hi, int perOctave, double phase)
{
    std::vector<double> g;
    // The negated comparisons also turn away NaN bounds.
    if (!(lo > 0.0) || !(hi >= lo) || perOctave <= 0)
        return g;
    // Each point is computed from lo rather than from the previous point, so rounding does not
    // build up; for 20 .. 20000 at 96 per octave, log2(1000) × 96 ≈ 956.7, giving k = 0 .. 956
    // (957 points), and 20000 itself is not on the grid.
    for (int k = 0;; ++k) {
        const double f = lo * std::exp2((k + phase) / perOctave);
        if (f > hi * (1.0 + 1e-12))
            break;
        g.push_back(f);
    }
    return g;
}

double levelAt(const Curve &curve, double f)
{
    if (curve.empty())
        return 0.0;
    if (f <= curve.freq.front())
        return curve.db.front();
    if (f >= curve.freq.back())
        return curve.db.back();
    // f lies strictly between the end points here, so upper_bound gives i in 1 .. n-1. Example:
    // 100 Hz at 0 dB and 400 Hz at 6 dB give t = 0.5 and 3 dB at 200 Hz.
    const size_t i = size_t(std::upper_bound(curve.freq.begin(), curve.freq.end(), f) - curve.freq.begin());
    const double f0 = curve.freq[i - 1], f1 = curve.freq[i];
    const double t = std::log(f / f0) / std::log(f1 / f0);
    return curve.db[i - 1] + t * (curve.db[i] - curve.db[i - 1]);
}

Curve resample(const Curve &curve, const std::vector<double> &grid)
{
    Curve out;
    out.freq = grid;
    out.db.reserve(grid.size());
    for (double f : grid)
        out.db.push_back(levelAt(curve, f));
    return out;
}

Curve powerAverage(const std::vector<Curve> &curves)
{
    if (curves.empty())
        return {};
    double lo = 0.0, hi = 1e300;
    for (const Curve &c : curves) {
        if (c.empty())
            return {};
        // lo becomes the latest start and hi the earliest end; when they do not overlap, hi < lo
        // and logGrid returns an empty curve.
        lo = std::max(lo, c.freq.front());
        hi = std::min(hi, c.freq.back());
    }
    // A single curve is returned on its own grid, not resampled.
    if (curves.size() == 1)
        return curves.front();
    Curve out;
    out.freq = logGrid(lo, hi, 48);
    for (double f : out.freq) {
        double p = 0.0;
        for (const Curve &c : curves)
            p += std::pow(10.0, levelAt(c, f) / 10.0);
        // Power, not dB, is averaged: 0 dB and 10 dB give (1 + 10) / 2 = 5.5, which is about 7.4
        // dB.
        out.db.push_back(10.0 * std::log10(p / double(curves.size())));
    }
    return out;
}

Curve calibrated(const Curve &measurement, const Curve &calibration)
{
    // The measurement's grid is kept, and the calibration is held flat beyond its own ends.
    Curve out = measurement;
    for (size_t i = 0; i < out.size(); ++i)
        out.db[i] -= levelAt(calibration, out.freq[i]);
    return out;
}

Curve smoothed(const Curve &curve, int fraction)
{
    if (fraction <= 0 || curve.size() < 2)
        return curve;
    // The half-window ratio: for 1/3 octave it is 2^(1/6) ≈ 1.122, so a point at 1000 Hz averages
    // about 891 .. 1122 Hz.
    const double half = std::exp2(0.5 / fraction);
    const size_t n = curve.size();
    // Window sums of power from a tree of partial sums: only positive terms
    // are ever added, so a loud point does not swamp its quiet neighbours the
    // way a difference of running sums would (levels span 2000 dB).
    std::vector<double> tree(2 * n, 0.0);
    // Leaves sit at n .. 2n-1 and each inner node is the sum of its two children; n need not be a
    // power of two.
    for (size_t i = 0; i < n; ++i)
        tree[n + i] = std::pow(10.0, curve.db[i] / 10.0);
    for (size_t i = n - 1; i > 0; --i)
        tree[i] = tree[2 * i] + tree[2 * i + 1];
    auto sum = [&](size_t lo, size_t hi) { // [lo, hi)
        double s = 0.0;
        // Bottom-up range sum: it climbs one level per pass and adds the border nodes, so each
        // window costs O(log n).
        for (lo += n, hi += n; lo < hi; lo /= 2, hi /= 2) {
            if (lo & 1)
                s += tree[lo++];
            if (hi & 1)
                s += tree[--hi];
        }
        return s;
    };
    Curve out = curve;
    const double first = curve.freq.front(), last = curve.freq.back();
    for (size_t i = 0; i < n; ++i) {
        const double f = curve.freq[i];
        // The window is symmetric in log frequency; near an end it shrinks
        // on both sides, so a slope's average stays on the slope.
        const double h = std::min({half, f / first, last / f});
        // The lower search ends at i and the upper one starts at i, so a ≤ i < b: each window
        // holds its own point and b - a is never zero. The tolerances keep points that fall
        // exactly on a window edge.
        const size_t a = size_t(std::lower_bound(curve.freq.begin(), curve.freq.begin() + long(i), f / h * (1.0 - 1e-12)) -
                                curve.freq.begin());
        const size_t b = size_t(std::upper_bound(curve.freq.begin() + long(i), curve.freq.end(), f * h * (1.0 + 1e-12)) -
                                curve.freq.begin());
        out.db[i] = 10.0 * std::log10(sum(a, b) / double(b - a));
    }
    return out;
}

double meanLevel(const Curve &curve, double lo, double hi)
{
    // The half-step phase samples the midpoints of equal log steps, which weights the mean by log
    // frequency; an empty grid (lo ≤ 0 or hi < lo) gives 0.
    const std::vector<double> g = logGrid(lo, hi, 96, 0.5);
    if (curve.empty() || g.empty())
        return 0.0;
    double s = 0.0;
    for (double f : g)
        s += levelAt(curve, f);
    return s / double(g.size());
}

Curve normalised(const Curve &curve, double lo, double hi)
{
    Curve out = curve;
    const double m = meanLevel(curve, lo, hi);
    for (double &d : out.db)
        d -= m;
    return out;
}

} // namespace kx::measure
