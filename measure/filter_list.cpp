#include "measure/filter_list.h"

#include "graph/response_math.h"

#include <unsupported/Eigen/LevenbergMarquardt>
#include <unsupported/Eigen/NumericalDiff>

#include <QFile>
#include <cmath>

namespace kx::measure {

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kRate = 48000.0;
constexpr qint64 kMaxListBytes = 1024 * 1024;

struct Range {
    double lo, hi;
    const char *name;
};
constexpr Range kFc{1.0, 23999.0, "Fc"}, kGain{-30.0, 30.0, "Gain"}, kQ{0.05, 50.0, "Q"},
    kPreamp{-60.0, 30.0, "Preamp"};

bool refuse(Refusal *why, int line, const QString &what)
{
    if (why) {
        why->line = line;
        why->what = what;
    }
    return false;
}

// The value after `key` among the tokens, checked against its range; 1 found,
// 0 absent, -1 refused (with the reason in *what).
int valueAfter(const QList<QByteArray> &tok, const Range &r, double *v, QString *what)
{
    for (int i = 0; i < tok.size(); ++i) {
        if (tok[i].compare(r.name, Qt::CaseInsensitive) != 0)
            continue;
        if (i + 1 >= tok.size() || !parseNumber(tok[i + 1], false, v)) {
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

// One band's nearest standard peaking filter. Both peak at their centre with
// the band's gain, so only the width is fitted: least squares over six
// octaves around the band, on ln Q.
struct PeakingWidth : Eigen::DenseFunctor<double> {
    double fc, gain;
    std::vector<double> f, goal;
    PeakingWidth(double centre, double g, std::vector<double> freq, std::vector<double> want)
        : DenseFunctor<double>(1, int(freq.size())), fc(centre), gain(g), f(std::move(freq)), goal(std::move(want))
    {
    }
    int operator()(const InputType &x, ValueType &fv) const
    {
        const PeakingFilter p{fc, gain, std::exp(x[0])};
        for (size_t i = 0; i < f.size(); ++i)
            fv[int(i)] = peakingDb(p, f[i]) - goal[i];
        return 0;
    }
};

} // namespace

double peakingDb(const PeakingFilter &p, double freqHz)
{
    // |H|^2 in terms of phi = sin^2(w/2) and the sums b0+b1+b2 = 1+a1+a2 =
    // 4 sin^2(w0/2)/a0 written out: the cosine form loses most of its digits
    // to cancellation far below the sample rate (1e-4 dB at 40 Hz).
    const double A = std::pow(10.0, p.gainDb / 40.0);
    const double w0 = kTwoPi * p.freqHz / kRate;
    const double alpha = std::sin(w0) / (2.0 * p.q);
    const double s0 = std::sin(w0 / 2.0) * std::sin(w0 / 2.0);
    const double a0 = 1.0 + alpha / A;
    const double b0 = (1.0 + alpha * A) / a0, b2 = (1.0 - alpha * A) / a0;
    const double a1 = -2.0 * (1.0 - 2.0 * s0) / a0, b1 = a1, a2 = (1.0 - alpha / A) / a0;
    const double sum = 4.0 * s0 / a0; // b0 + b1 + b2 and 1 + a1 + a2
    const double sh = std::sin(kTwoPi * freqHz / kRate / 2.0);
    const double phi = sh * sh;
    const double num = sum * sum - 4.0 * (b0 * b1 + 4.0 * b0 * b2 + b1 * b2) * phi + 16.0 * b0 * b2 * phi * phi;
    const double den = sum * sum - 4.0 * (a1 + 4.0 * a2 + a1 * a2) * phi + 16.0 * a2 * phi * phi;
    if (!(num > 0.0) || !(den > 0.0))
        return 0.0;
    return 10.0 * std::log10(num / den);
}

bool parseFilterList(const QByteArray &text, FilterList &out, Refusal *why)
{
    FilterList list;
    const QList<QByteArray> lines = text.split('\n');
    for (int n = 0; n < lines.size(); ++n) {
        const int lineNo = n + 1;
        QByteArray line = lines[n].trimmed();
        if (n == 0 && line.startsWith("\xEF\xBB\xBF"))
            line = line.mid(3).trimmed();
        if (line.isEmpty() || line.startsWith('*') || line.startsWith('#') || line.startsWith(';') ||
            line.startsWith("//"))
            continue;
        const QList<QByteArray> tok = QByteArray(line).replace(':', " : ").simplified().split(' ');
        const QByteArray head = tok[0].toLower();
        QString what;
        if (head == "preamp") {
            if (tok.size() < 3 || tok[1] != ":" || !parseNumber(tok[2], false, &list.preampDb))
                return refuse(why, lineNo, QStringLiteral("Preamp is not a finite number"));
            if (list.preampDb < kPreamp.lo || list.preampDb > kPreamp.hi)
                return refuse(why, lineNo, QStringLiteral("Preamp out of range (-60 .. 30)"));
            list.hasPreamp = true;
            continue;
        }
        if (head != "filter")
            return refuse(why, lineNo, QStringLiteral("not a filter line"));
        int i = 1;
        if (i < tok.size() && tok[i] != ":")
            ++i; // the filter's number, whatever it is
        if (i >= tok.size() || tok[i] != ":" || i + 2 >= tok.size())
            return refuse(why, lineNo, QStringLiteral("expected \"Filter N: ON TYPE ...\""));
        const QByteArray state = tok[i + 1].toUpper(), type = tok[i + 2].toUpper();
        if (state != "ON" && state != "OFF")
            return refuse(why, lineNo, QStringLiteral("expected ON or OFF"));
        if (state == "OFF" || type == "NONE")
            continue;
        if (type != "PK") {
            list.notImported << QStringLiteral("line %1: %2").arg(lineNo).arg(QString::fromLatin1(tok[i + 2]));
            continue;
        }
        PeakingFilter p;
        const Range *ranges[] = {&kFc, &kGain, &kQ};
        double *values[] = {&p.freqHz, &p.gainDb, &p.q};
        for (int k = 0; k < 3; ++k) {
            const int got = valueAfter(tok, *ranges[k], values[k], &what);
            if (got < 0)
                return refuse(why, lineNo, what);
            if (got == 0)
                return refuse(why, lineNo, QStringLiteral("no %1").arg(QLatin1String(ranges[k]->name)));
        }
        list.filters.push_back(p);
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
    QByteArray out;
    int n = 0;
    for (const PeakingFilter &p : filters)
        out += QStringLiteral("Filter %1: ON PK Fc %2 Hz Gain %3 dB Q %4\n")
                   .arg(++n)
                   .arg(p.freqHz, 0, 'f', p.freqHz < 100.0 ? 1 : 0)
                   .arg(p.gainDb, 0, 'f', 1)
                   .arg(p.q, 0, 'f', 2)
                   .toLatin1();
    return out;
}

FitResult bandsFromFilters(const FilterList &list, const BandSet &present, const BandMask &locked)
{
    FitProblem p;
    p.predicted.freq = logGrid(20.0, 20000.0, 48);
    p.predicted.db.assign(p.predicted.size(), 0.0);
    p.present = present;
    p.eqInCircuit = false; // the bands start from nothing: the list says all
    p.target.kind = Target::Kind::File;
    p.target.file.freq = p.predicted.freq;
    for (double f : p.predicted.freq) {
        double s = 0.0;
        for (const PeakingFilter &x : list.filters)
            s += peakingDb(x, f);
        p.target.file.db.push_back(s);
    }
    p.settings.maxBoostDb = 15.0;
    p.settings.maxCutDb = -15.0;
    p.settings.locked = locked;
    p.settings.freeOffset = false;
    p.settings.leaveNarrowDips = false;
    return fitBands(p);
}

std::vector<PeakingFilter> filtersFromBands(const BandSet &bands)
{
    std::vector<PeakingFilter> out;
    for (const BandValue &b : bands) {
        if (b.gain == 150)
            continue;
        const double fc = std::clamp(double(b.freq), 20.0, 20000.0);
        std::vector<double> f = logGrid(std::max(10.0, fc / 8.0), std::min(23000.0, fc * 8.0), 24);
        const BiquadSection s = eqBandSectionRaw(b.freq, b.gain, b.q);
        std::vector<double> goal;
        for (double x : f)
            goal.push_back(sectionDb(s, evalPoint(x)));
        const double g = gainDb(b);
        const double q = std::clamp(int(b.q), 4, 100) / 10.0;
        // The band peaks where its design frequency meets the evaluation scale.
        const double centre = fc * (eqBandCentreScale());
        Eigen::VectorXd x(1);
        // The band's Q in the standard filter's terms: 2Q/A for a boost, 2Q for a cut.
        x << std::log(g > 0 ? 2.0 * q / std::pow(10.0, g / 20.0) : 2.0 * q);
        PeakingWidth width(centre, g, std::move(f), std::move(goal));
        Eigen::NumericalDiff<PeakingWidth> diff(width, 1e-8); // steps of 1e-4 in ln Q
        Eigen::LevenbergMarquardt<Eigen::NumericalDiff<PeakingWidth>> lm(diff);
        lm.setMaxfev(200);
        lm.minimize(x);
        PeakingFilter p{centre, g, std::exp(x[0])};
        p.freqHz = std::clamp(p.freqHz, kFc.lo, kFc.hi);
        p.gainDb = std::clamp(p.gainDb, kGain.lo, kGain.hi);
        p.q = std::clamp(p.q, kQ.lo, kQ.hi);
        out.push_back(p);
    }
    return out;
}

} // namespace kx::measure
