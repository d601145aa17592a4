#include "measure/filter_list.h"

#include "graph/response_math.h"
#include "model/field_table.h"

#include <QFile>
#include <algorithm>
#include <cmath>

namespace kx::measure {

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kRate = 48000.0;
constexpr qint64 kMaxListBytes = 1024 * 1024;
constexpr double kSqrtHalf = 0.7071067811865476;
// A list's shelf goes onto the machine's own shelf when the two differ by no
// more than this anywhere in 20..20000 Hz (the machine's shelf is a fixed-Q
// second-order shape; a first-order shelf or another Q is fitted with bands).
constexpr double kShelfMatchDb = 0.1;

struct Range {
    double lo, hi;
    const char *name;
};
constexpr Range kFc{1.0, 23999.0, "Fc"}, kGain{-30.0, 30.0, "Gain"}, kQ{0.05, 50.0, "Q"},
    kPreamp{-60.0, 30.0, "Preamp"}, kBwOct{0.01, 10.0, "BW Oct"};

bool refuse(Refusal *why, int line, const QString &what)
{
    if (why) {
        why->line = line;
        why->what = what;
    }
    return false;
}

// |H|^2 of a second-order section (a0 not yet divided out) in terms of
// phi = sin^2(w/2), in dB; the cosine form loses most of its digits to
// cancellation far below the sample rate.
double biquadDb(double b0, double b1, double b2, double a0, double a1, double a2, double freqHz)
{
    const double sh = std::sin(kPi * freqHz / kRate);
    const double phi = sh * sh;
    auto mag2 = [phi](double c0, double c1, double c2) {
        const double s = c0 + c1 + c2;
        return s * s - 4.0 * (c0 * c1 + 4.0 * c0 * c2 + c1 * c2) * phi + 16.0 * c0 * c2 * phi * phi;
    };
    const double num = mag2(b0, b1, b2), den = mag2(a0, a1, a2);
    if (!(den > 0.0))
        return 0.0;
    // A zero on the frequency (a notch's centre, a pass's far end): deep, finite.
    return std::max(10.0 * std::log10(std::max(num, 0.0) / den), -120.0);
}

bool isInteger(const QByteArray &t, int maxDigits)
{
    int from = (t.startsWith('-') || t.startsWith('+')) ? 1 : 0;
    if (t.size() - from < 1 || t.size() - from > maxDigits)
        return false;
    for (int i = from; i < t.size(); ++i)
        if (!std::isdigit(uchar(t[i])))
            return false;
    return true;
}

// "275" or "275,5": a group of thousands, possibly with the decimals.
bool isThousandsGroup(const QByteArray &t, bool *last)
{
    if (t.size() < 3)
        return false;
    for (int i = 0; i < 3; ++i)
        if (!std::isdigit(uchar(t[i])))
            return false;
    if (t.size() == 3) {
        *last = false;
        return true;
    }
    if (t[3] != ',' && t[3] != '.')
        return false;
    for (int i = 4; i < t.size(); ++i)
        if (!std::isdigit(uchar(t[i])))
            return false;
    *last = true;
    return t.size() > 4;
}

// The number starting at tok[i]: thousands set off by spaces are joined
// ("1 275,5"), a decimal comma is read. *next is the token after it.
bool numberAt(const QList<QByteArray> &tok, int i, double *v, int *next)
{
    if (i >= tok.size())
        return false;
    QByteArray text = tok[i];
    int k = i + 1;
    if (isInteger(text, 3)) {
        bool last = false;
        while (k < tok.size() && !last && isThousandsGroup(tok[k], &last))
            text += tok[k++];
    }
    *next = k;
    return parseNumber(text, true, v);
}

// The value after `key` (one token, or "BW" "Oct"), checked against its
// range; 1 found, 0 absent, -1 refused (with the reason in *what).
int valueAfter(const QList<QByteArray> &tok, int from, const Range &r, double *v, QString *what)
{
    const QList<QByteArray> key = QByteArray(r.name).split(' ');
    for (int i = from; i + key.size() <= tok.size(); ++i) {
        bool match = true;
        for (int k = 0; k < key.size(); ++k)
            match = match && tok[i + k].compare(key[k], Qt::CaseInsensitive) == 0;
        if (!match)
            continue;
        int next = 0;
        if (!numberAt(tok, i + key.size(), v, &next)) {
            *what = QStringLiteral("%1 is not a finite number").arg(QLatin1String(r.name));
            return -1;
        }
        if (*v < r.lo || *v > r.hi) {
            *what = QStringLiteral("%1 %2 out of range (%3 .. %4)")
                        .arg(QLatin1String(r.name)).arg(*v).arg(r.lo).arg(r.hi);
            return -1;
        }
        return 1;
    }
    return 0;
}

// Q from "Q x" or "BW Oct n"; `dflt` when neither is given (a negative
// default: required).
int widthOf(const QList<QByteArray> &tok, int from, double dflt, double *q, QString *what)
{
    int got = valueAfter(tok, from, kQ, q, what);
    if (got != 0)
        return got;
    double oct = 0;
    got = valueAfter(tok, from, kBwOct, &oct, what);
    if (got < 0)
        return got;
    if (got == 1) {
        *q = qFromOctaves(oct);
        if (*q < kQ.lo || *q > kQ.hi) {
            *what = QStringLiteral("BW Oct %1 gives Q %2, out of range (%3 .. %4)")
                        .arg(oct).arg(*q).arg(kQ.lo).arg(kQ.hi);
            return -1;
        }
        return 1;
    }
    for (const QByteArray &t : tok.mid(from))
        if (t.compare("BW", Qt::CaseInsensitive) == 0) {
            *what = QStringLiteral("a bandwidth is read in octaves only (\"BW Oct 0.5\")");
            return -1;
        }
    if (dflt < 0)
        return 0;
    *q = dflt;
    return 1;
}

// A line's tokens: no-break spaces as spaces, a colon on its own.
QList<QByteArray> tokensOf(QByteArray line)
{
    line.replace("\xC2\xA0", " ").replace("\xE2\x80\xAF", " ").replace('\xA0', ' ');
    return line.replace(':', " : ").simplified().split(' ');
}

bool isFilterLine(const QList<QByteArray> &tok)
{
    if (tok.isEmpty() || tok[0].compare("filter", Qt::CaseInsensitive) != 0)
        return false;
    if (tok.size() < 2)
        return true;
    double n;
    return tok[1] == ":" || parseNumber(tok[1], false, &n);
}

// The machine shelf closest to a list's shelf, and whether it is close
// enough to take the shelf.
bool machineShelfFor(const ListFilter &s, const std::vector<double> &grid, MachineShelf *out)
{
    const double fr = std::round(s.freqHz);
    const double g = std::round(s.gainDb * 10.0);
    if (fr < 20.0 || fr > 20000.0 || std::abs(g) > 120.0)
        return false;
    const bool high = s.type == ListFilter::Type::HighShelf;
    MachineShelf m{true, uint16_t(fr), uint8_t(120 + int(g))};
    for (double f : grid)
        if (std::abs(shelfQuarterDb(m.gain, m.freq, f, high) / 4.0 - listFilterDb(s, f)) > kShelfMatchDb)
            return false;
    *out = m;
    return true;
}

double machineShelfDb(const MachineShelf &m, double f, bool high)
{
    return m.set ? shelfQuarterDb(m.gain, m.freq, f, high) / 4.0 : 0.0;
}

BandValue clampedBand(const BandValue &b)
{
    using fields::FieldId;
    const fields::Field &fr = fields::field(FieldId::EQ_Freq), &ga = fields::field(FieldId::EQ_Gain),
                        &q = fields::field(FieldId::EQ_Q);
    return {uint16_t(std::clamp(int(b.freq), fr.min, fr.max)), uint16_t(std::clamp(int(b.gain), ga.min, ga.max)),
            uint8_t(std::clamp(int(b.q), q.min, q.max))};
}

// Figures of a response against the list, no level removed.
RegionFigures figuresAgainst(const FilterList &list, const std::vector<double> &grid, const std::vector<double> &db)
{
    Target t;
    t.kind = Target::Kind::File;
    t.file.freq = grid;
    for (double f : grid)
        t.file.db.push_back(list.responseDb(f));
    return errorFigures(Curve{grid, db}, t, 20.0, 20000.0, false);
}

struct Core {
    ListImport r;
    RegionFigures before;
};

Core convert(const FilterList &list, const BandSet &present, const BandMask &locked, bool useShelves)
{
    Core core;
    ListImport &r = core.r;
    r.bands = present;
    r.notTaken = list.notImported;
    if (list.filters.empty() && list.shelves.empty() && list.others.empty() && list.notImported.isEmpty()) {
        r.why = QStringLiteral("the list holds no filter that is on");
        return core;
    }
    const std::vector<double> grid = logGrid(20.0, 20000.0, 48);

    // Shelves: onto the machine's own where it can do them, else to the bands.
    std::vector<const ListFilter *> shelvesOnBands;
    for (const ListFilter &s : list.shelves) {
        MachineShelf &m = s.type == ListFilter::Type::HighShelf ? r.highShelf : r.lowShelf;
        if (useShelves && !m.set && machineShelfFor(s, grid, &m))
            continue;
        shelvesOnBands.push_back(&s);
        r.onBands << QStringLiteral("line %1: %2 fitted with bands").arg(s.line).arg(s.name);
    }

    // Peaking filters: each its exact band where one exists.
    std::vector<BandValue> exact;
    bool leftover = !shelvesOnBands.empty();
    for (const PeakingFilter &p : list.filters) {
        BandValue b;
        if (!peakingToBand(p, &b))
            leftover = true;
        else if (b.gain != 150)
            exact.push_back(b);
    }
    if (list.filters.empty() && !leftover) {
        r.ok = true; // nothing for the bands: they stay as they are
        return core;
    }
    int freeCount = 0;
    bool lockedUsed = false;
    for (int b = 0; b < kBands; ++b) {
        if (!locked[size_t(b)])
            ++freeCount;
        else if (clampedBand(present[size_t(b)]).gain != 150)
            lockedUsed = true; // its response counts: the others make up for it
    }
    leftover = leftover || lockedUsed;
    const bool allExact = int(exact.size()) < freeCount || (!leftover && int(exact.size()) <= freeCount);

    BandSet bands = present;
    BandMask fixed = locked;
    if (allExact) {
        int k = 0;
        for (int b = 0; b < kBands && k < int(exact.size()); ++b)
            if (!locked[size_t(b)]) {
                bands[size_t(b)] = exact[size_t(k++)];
                fixed[size_t(b)] = true;
            }
        for (int b = 0; b < kBands; ++b)
            if (!fixed[size_t(b)])
                bands[size_t(b)].gain = 150;
        r.exact = int(exact.size());
    }
    if (!allExact || leftover) {
        // What could not be exact, fitted: the whole list's peaking filters and
        // shelves on bands against the exact bands, locked bands and the
        // machine's shelves as they will be.
        FitProblem p;
        p.predicted.freq = grid;
        p.present = bands;
        p.eqInCircuit = false; // the fixed sections are not the list's to make up
        p.target.kind = Target::Kind::File;
        p.target.file.freq = grid;
        for (double f : grid) {
            const EvalPoint at = evalPoint(f);
            p.predicted.db.push_back(machineShelfDb(r.lowShelf, f, false) + machineShelfDb(r.highShelf, f, true) -
                                     sectionDb(eqFixedSection(0), at) - sectionDb(eqFixedSection(1), at));
            double s = 0.0;
            for (const PeakingFilter &x : list.filters)
                s += peakingDb(x, f);
            for (const ListFilter &x : list.shelves)
                s += listFilterDb(x, f);
            p.target.file.db.push_back(s);
        }
        p.settings.maxBoostDb = 15.0;
        p.settings.maxCutDb = -15.0;
        p.settings.locked = fixed;
        p.settings.freeOffset = false;
        p.settings.leaveNarrowDips = false;
        const FitResult fit = fitBands(p);
        if (!fit.ok) {
            r.why = fit.why;
            return core;
        }
        bands = fit.bands;
        r.fitted = fit.bandsUsed;
    }
    r.bands = orderedBands(bands, locked);
    r.bandsSet = true;
    r.ok = true;
    for (int b = 0; b < kBands; ++b)
        if (!locked[size_t(b)] && r.bands[size_t(b)].gain != 150)
            ++r.bandsUsed;
    return core;
}

Core convertWithFigures(const FilterList &list, const BandSet &present, const BandMask &locked, bool useShelves)
{
    Core core = convert(list, present, locked, useShelves);
    if (!core.r.ok)
        return core;
    const std::vector<double> grid = logGrid(20.0, 20000.0, 48);
    // What the import wrote: the bands (when it set them) and the shelves it took.
    std::vector<double> now(grid.size(), 0.0), was(grid.size(), 0.0);
    if (core.r.bandsSet) {
        now = bandsDb(core.r.bands, grid);
        was = bandsDb(present, grid);
    }
    for (size_t i = 0; i < grid.size(); ++i)
        now[i] += machineShelfDb(core.r.lowShelf, grid[i], false) + machineShelfDb(core.r.highShelf, grid[i], true);
    core.r.after = figuresAgainst(list, grid, now);
    core.before = figuresAgainst(list, grid, was);
    return core;
}

} // namespace

double peakingDb(const PeakingFilter &p, double freqHz)
{
    // |H|^2 in terms of phi = sin^2(w/2) and the sums b0+b1+b2 = 1+a1+a2 =
    // 4 sin^2(w0/2)/a0 written out: the cosine form loses most of its digits
    // to cancellation far below the sample rate (1e-4 dB at 40 Hz).
    const double A = std::pow(10.0, p.gainDb / 40.0);
    const double w0 = 2.0 * kPi * p.freqHz / kRate;
    const double alpha = std::sin(w0) / (2.0 * p.q);
    const double s0 = std::sin(w0 / 2.0) * std::sin(w0 / 2.0);
    const double a0 = 1.0 + alpha / A;
    const double b0 = (1.0 + alpha * A) / a0, b2 = (1.0 - alpha * A) / a0;
    const double a1 = -2.0 * (1.0 - 2.0 * s0) / a0, b1 = a1, a2 = (1.0 - alpha / A) / a0;
    const double sum = 4.0 * s0 / a0; // b0 + b1 + b2 and 1 + a1 + a2
    const double sh = std::sin(2.0 * kPi * freqHz / kRate / 2.0);
    const double phi = sh * sh;
    const double num = sum * sum - 4.0 * (b0 * b1 + 4.0 * b0 * b2 + b1 * b2) * phi + 16.0 * b0 * b2 * phi * phi;
    const double den = sum * sum - 4.0 * (a1 + 4.0 * a2 + a1 * a2) * phi + 16.0 * a2 * phi * phi;
    if (!(num > 0.0) || !(den > 0.0))
        return 0.0;
    return 10.0 * std::log10(num / den);
}

double listFilterDb(const ListFilter &x, double f)
{
    using T = ListFilter::Type;
    const double w0 = 2.0 * kPi * x.freqHz / kRate;
    const double c = std::cos(w0), alpha = std::sin(w0) / (2.0 * x.q);
    if ((x.type == T::LowShelf || x.type == T::HighShelf) && x.order == 1) {
        // First order, bilinear: |H|^2 = (W^2 + Wc^2 G) / (W^2 + Wc^2 / G) for
        // the low shelf (G at 0 Hz), the mirror for the high shelf.
        const double G = std::pow(10.0, x.gainDb / 20.0);
        const double W = std::tan(kPi * f / kRate), Wc = std::tan(kPi * x.freqHz / kRate);
        const double lo = 10.0 * std::log10((W * W + Wc * Wc * G) / (W * W + Wc * Wc / G));
        return x.type == T::LowShelf ? lo : x.gainDb - lo;
    }
    switch (x.type) {
    case T::LowShelf:
    case T::HighShelf: {
        const double A = std::pow(10.0, x.gainDb / 40.0), s = 2.0 * std::sqrt(A) * alpha;
        const double k = x.type == T::LowShelf ? 1.0 : -1.0;
        return biquadDb(A * ((A + 1) - k * (A - 1) * c + s), k * 2.0 * A * ((A - 1) - k * (A + 1) * c),
                        A * ((A + 1) - k * (A - 1) * c - s), (A + 1) + k * (A - 1) * c + s,
                        -k * 2.0 * ((A - 1) + k * (A + 1) * c), (A + 1) + k * (A - 1) * c - s, f);
    }
    case T::LowPass:
        return biquadDb((1 - c) / 2, 1 - c, (1 - c) / 2, 1 + alpha, -2 * c, 1 - alpha, f);
    case T::HighPass:
        return biquadDb((1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + alpha, -2 * c, 1 - alpha, f);
    case T::BandPass:
        return biquadDb(alpha, 0, -alpha, 1 + alpha, -2 * c, 1 - alpha, f);
    case T::Notch:
        return biquadDb(1, -2 * c, 1, 1 + alpha, -2 * c, 1 - alpha, f);
    case T::AllPass:
        return 0.0;
    }
    return 0.0;
}

double qFromOctaves(double n)
{
    const double k = std::exp2(n);
    return std::sqrt(k) / (k - 1.0);
}

double FilterList::responseDb(double f) const
{
    double s = 0.0;
    for (const PeakingFilter &p : filters)
        s += peakingDb(p, f);
    for (const ListFilter &x : shelves)
        s += listFilterDb(x, f);
    for (const ListFilter &x : others)
        s += listFilterDb(x, f);
    return s;
}

bool parseFilterList(const QByteArray &text, FilterList &out, Refusal *why)
{
    using T = ListFilter::Type;
    FilterList list;
    bool filterSeen = false;
    const QList<QByteArray> lines = text.split('\n');
    for (int n = 0; n < lines.size(); ++n) {
        const int lineNo = n + 1;
        QByteArray line = lines[n].trimmed();
        if (n == 0 && line.startsWith("\xEF\xBB\xBF"))
            line = line.mid(3).trimmed();
        if (line.isEmpty() || line.startsWith('*') || line.startsWith('#') || line.startsWith(';') ||
            line.startsWith("//"))
            continue;
        const QList<QByteArray> tok = tokensOf(line);
        const QByteArray head = tok[0].toLower();
        QString what;
        if (head == "preamp" && (filterSeen || (tok.size() > 1 && tok[1] == ":"))) {
            int next = 0;
            if (tok.size() < 3 || tok[1] != ":" || !numberAt(tok, 2, &list.preampDb, &next))
                return refuse(why, lineNo, QStringLiteral("Preamp is not a finite number"));
            if (list.preampDb < kPreamp.lo || list.preampDb > kPreamp.hi)
                return refuse(why, lineNo, QStringLiteral("Preamp out of range (-60 .. 30)"));
            list.hasPreamp = true;
            continue;
        }
        if (!isFilterLine(tok)) {
            if (!filterSeen)
                continue; // the header a program writes before its filters
            return refuse(why, lineNo, QStringLiteral("not a filter line"));
        }
        filterSeen = true;
        int i = 1;
        if (i < tok.size() && tok[i] != ":")
            ++i; // the filter's number, whatever it is
        if (i >= tok.size() || tok[i] != ":" || i + 1 >= tok.size())
            return refuse(why, lineNo, QStringLiteral("expected \"Filter N: ON TYPE ...\""));
        const QByteArray state = tok[i + 1].toUpper();
        if (state != "ON" && state != "OFF")
            return refuse(why, lineNo, QStringLiteral("expected ON or OFF"));
        if (state == "OFF")
            continue;
        if (i + 2 >= tok.size())
            return refuse(why, lineNo, QStringLiteral("expected a filter type after ON"));
        const QByteArray type = tok[i + 2].toUpper();
        const QString typeName = QString::fromLatin1(tok[i + 2]);
        int from = i + 3;
        if (type == "NONE")
            continue;
        auto required = [&](const Range &r, double *v) {
            const int got = valueAfter(tok, from, r, v, &what);
            if (got == 0)
                what = QStringLiteral("no %1").arg(QLatin1String(r.name));
            return got == 1;
        };
        if (type == "PK" || type == "PEQ") {
            PeakingFilter p;
            if (!required(kFc, &p.freqHz) || !required(kGain, &p.gainDb))
                return refuse(why, lineNo, what);
            const int got = widthOf(tok, from, -1.0, &p.q, &what);
            if (got <= 0)
                return refuse(why, lineNo, got == 0 ? QStringLiteral("no Q") : what);
            list.filters.push_back(p);
            list.filterLines.push_back(lineNo);
            continue;
        }
        ListFilter x;
        x.line = lineNo;
        x.name = typeName;
        const bool shelf = type == "LS" || type == "LSC" || type == "HS" || type == "HSC";
        if (shelf) {
            x.type = type.startsWith('L') ? T::LowShelf : T::HighShelf;
            // "LS 6dB", "HSC 12 dB": the slope; 6 dB per octave is first order.
            QByteArray slope = from < tok.size() ? tok[from].toLower() : QByteArray();
            if (slope.endsWith("db")) {
                slope.chop(2);
                ++from;
            } else if (from + 1 < tok.size() && tok[from + 1].compare("dB", Qt::CaseInsensitive) == 0 &&
                     isInteger(slope, 2)) {
                from += 2;
            } else {
                slope.clear();
            }
            if (slope == "6")
                x.order = 1;
            else if (!slope.isEmpty() && slope != "12")
                return refuse(why, lineNo, QStringLiteral("a shelf's slope is 6 dB or 12 dB"));
            if (!required(kFc, &x.freqHz) || !required(kGain, &x.gainDb))
                return refuse(why, lineNo, what);
            if (widthOf(tok, from, kSqrtHalf, &x.q, &what) < 0)
                return refuse(why, lineNo, what);
            list.shelves.push_back(x);
            continue;
        }
        const struct {
            const char *name;
            T type;
        } passes[] = {{"LP", T::LowPass}, {"LPQ", T::LowPass}, {"HP", T::HighPass}, {"HPQ", T::HighPass},
                      {"BP", T::BandPass}, {"NO", T::Notch},   {"AP", T::AllPass}};
        const auto known = std::find_if(std::begin(passes), std::end(passes),
                                        [&](const auto &p) { return type == p.name; });
        if (known == std::end(passes)) {
            list.notImported << QStringLiteral("line %1: %2 (a type not read; not in the figures)").arg(lineNo).arg(typeName);
            continue;
        }
        x.type = known->type;
        if (!required(kFc, &x.freqHz) || widthOf(tok, from, kSqrtHalf, &x.q, &what) < 0)
            return refuse(why, lineNo, what);
        list.others.push_back(x);
        list.notImported << QStringLiteral("line %1: %2").arg(lineNo).arg(typeName);
    }
    out = std::move(list);
    return true;
}

bool readFilterListFile(const QString &path, FilterList &out, Refusal *why)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return refuse(why, 0, QStringLiteral("%1: %2").arg(path, file.errorString()));
    const QByteArray text = file.read(kMaxListBytes + 1);
    if (text.size() > kMaxListBytes)
        return refuse(why, 0, QStringLiteral("%1: larger than 1 MB").arg(path));
    return parseFilterList(text, out, why);
}

QByteArray writeFilterList(const std::vector<PeakingFilter> &filters)
{
    // Enough digits that reading the list back gives the same bands: the
    // centre to 0.1 Hz, Q to 0.001.
    QByteArray out;
    int n = 0;
    for (const PeakingFilter &p : filters)
        out += QStringLiteral("Filter %1: ON PK Fc %2 Hz Gain %3 dB Q %4\n")
                   .arg(++n)
                   .arg(p.freqHz, 0, 'f', 1)
                   .arg(p.gainDb, 0, 'f', 1)
                   .arg(p.q, 0, 'f', 3)
                   .toLatin1();
    return out;
}

bool peakingToBand(const PeakingFilter &p, BandValue *band)
{
    // Both are A-at-the-centre peaking sections with the same w0 and cos w0
    // terms; the cookbook's pole radius comes from alpha / A_c (A_c =
    // 10^(g/40)), the band's from sin w0 / X with X = 4Q (boost) or 4Q*G (cut,
    // G = 10^(g/20)). Equal poles and zeros: Q_band = Q * 10^(|g|/40) / 2.
    // The band is designed on the machine's scale and drawn on the console's,
    // a factor eqBandCentreScale() apart: the centre is divided by it so that
    // the response the console shows peaks where the filter does.
    const long f = std::lround(p.freqHz / eqBandCentreScale());
    const long g = std::lround(p.gainDb * 10.0);
    const long q = std::lround(p.q * std::pow(10.0, std::abs(g / 10.0) / 40.0) / 2.0 * 10.0);
    if (f < 20 || f > 20000 || std::abs(g) > 150 || q < 4 || q > 100)
        return false;
    *band = {uint16_t(f), uint16_t(150 + g), uint8_t(q)};
    return true;
}

PeakingFilter bandToPeaking(const BandValue &raw)
{
    const BandValue b = clampedBand(raw);
    const double g = gainDb(b);
    return {double(b.freq) * eqBandCentreScale(), g, 2.0 * (b.q / 10.0) / std::pow(10.0, std::abs(g) / 40.0)};
}

ListImport importFilterList(const FilterList &list, const ParamImage &image, int c, const BandMask &locked,
                            bool useShelves)
{
    return convertWithFigures(list, bandsOf(image, c), locked, useShelves).r;
}

void applyImport(ParamImage &image, int c, const ListImport &r)
{
    if (!r.ok)
        return;
    if (r.bandsSet)
        storeBands(image, c, r.bands);
    if (r.lowShelf.set) {
        image.LowShift_Freq(c) = r.lowShelf.freq;
        image.LowShift_Gain(c) = r.lowShelf.gain;
    }
    if (r.highShelf.set) {
        image.HighShift_Freq(c) = r.highShelf.freq;
        image.HighShift_Gain(c) = r.highShelf.gain;
    }
}

FitResult bandsFromFilters(const FilterList &list, const BandSet &present, const BandMask &locked)
{
    const Core core = convertWithFigures(list, present, locked, false);
    FitResult out;
    out.ok = core.r.ok;
    out.why = core.r.why;
    out.bands = core.r.bands;
    out.bandsUsed = core.r.bandsUsed;
    out.before = core.before;
    out.after = core.r.after;
    return out;
}

std::vector<PeakingFilter> filtersFromBands(const BandSet &bands)
{
    std::vector<PeakingFilter> out;
    for (const BandValue &b : bands)
        if (clampedBand(b).gain != 150)
            out.push_back(bandToPeaking(b));
    return out;
}

} // namespace kx::measure
