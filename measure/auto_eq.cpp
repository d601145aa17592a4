#include "measure/auto_eq.h"

#include "graph/response_math.h"

#include <unsupported/Eigen/LevenbergMarquardt>

#include <algorithm>
#include <cmath>

namespace kx::measure {

namespace {

constexpr double kBassTop = 250.0, kMidsTop = 4000.0; // Hz
constexpr int kFitPerOctave = 24;      // the fit's grid; error figures of others use other grids
constexpr double kPlaceStopDb = 0.2;   // no band is placed on a smaller deviation
constexpr double kNarrowDipOctaves = 0.5;
constexpr double kGainFlat = 150;
constexpr int kRounds = 2; // placement then joint optimisation, twice

// A bounded value reached through an unbounded one: v = a + (b - a)(1 + sin u)/2,
// so the least-squares solver never leaves the limits.
struct Box {
    double a = 0, b = 1;
    double value(double u) const { return a + (b - a) * (1.0 + std::sin(u)) / 2.0; }
    double slope(double u) const { return (b - a) * std::cos(u) / 2.0; }
    double toU(double v) const
    {
        const double t = std::clamp((v - a) / (b - a), 1e-3, 1.0 - 1e-3);
        return std::asin(2.0 * t - 1.0);
    }
    double clamp(double v) const { return std::clamp(v, a, b); }
};

struct Grid {
    std::vector<double> f;
    std::vector<EvalPoint> at;
};

// What stays fixed while bands move, on the fit grid.
struct Problem {
    Grid grid;
    std::vector<double> base; // response with the locked bands and no free band
    std::vector<double> goal; // aligned target, wide dips and high peaks clipped to the limits
    std::vector<double> w;    // residual weights: 0 on dips left alone
    Box gain, lnf, lnq; // Q moves on a log scale, like frequency
    bool gainsOnly = false;
};

struct Band {
    double g = 0, lnf = 0, q = 1;
    int slot = 0;
};

// 1/24 octave, closer where the narrowest band allowed is narrower than that
// (towards 20 kHz a band's width in Hz shrinks with the sample rate's warping),
// so that no band fits between two points; hi is the last point.
std::vector<double> fitGrid(double lo, double hi, double maxQ)
{
    constexpr double kRadPerHz = 6.283185307179586 / 48000.0;
    const double octaveStep = std::exp2(1.0 / kFitPerOctave) - 1.0;
    std::vector<double> g;
    for (double f = lo; f < hi * (1.0 - 1e-9);) {
        g.push_back(f);
        const double width = std::sin(f * kRadPerHz) / (2.0 * maxQ) / kRadPerHz; // Hz
        f += std::min(f * octaveStep, std::max(width / 2.0, 1.0));
    }
    g.push_back(hi);
    return g;
}

std::vector<double> bandOnGrid(const Band &b, const Grid &grid)
{
    const BiquadSection s = eqBandSection(std::exp(b.lnf), b.g, b.q);
    std::vector<double> out(grid.f.size());
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = sectionDb(s, grid.at[i]);
    return out;
}

// Weighted residuals base + rest + bands - goal - offset, with the bands'
// values (and the offset, when free) as the solver's variables.
struct Residuals : Eigen::DenseFunctor<double> {
    const Problem &p;
    std::vector<Band> &bands;
    const std::vector<double> &rest;
    const bool offsetFree;
    double &offset;
    const int per;

    Residuals(const Problem &pr, std::vector<Band> &b, const std::vector<double> &r, bool free, double &o)
        : DenseFunctor<double>(int(b.size()) * (pr.gainsOnly ? 1 : 3) + (free ? 1 : 0), int(pr.grid.f.size())),
          p(pr), bands(b), rest(r), offsetFree(free), offset(o), per(pr.gainsOnly ? 1 : 3)
    {
    }

    InputType pack() const
    {
        InputType x(inputs());
        for (size_t j = 0; j < bands.size(); ++j) {
            const int k = int(j) * per;
            x[k] = p.gain.toU(bands[j].g);
            if (per == 3) {
                x[k + 1] = p.lnf.toU(bands[j].lnf);
                x[k + 2] = p.lnq.toU(std::log(bands[j].q));
            }
        }
        if (offsetFree)
            x[inputs() - 1] = offset;
        return x;
    }

    void unpack(const InputType &x)
    {
        for (size_t j = 0; j < bands.size(); ++j) {
            const int k = int(j) * per;
            bands[j].g = p.gain.value(x[k]);
            if (per == 3) {
                bands[j].lnf = p.lnf.value(x[k + 1]);
                bands[j].q = std::exp(p.lnq.value(x[k + 2]));
            }
        }
        if (offsetFree)
            offset = x[inputs() - 1];
    }

    int operator()(const InputType &x, ValueType &fv)
    {
        unpack(x);
        std::vector<BiquadSection> secs;
        for (const Band &b : bands)
            secs.push_back(eqBandSection(std::exp(b.lnf), b.g, b.q));
        for (int i = 0; i < values(); ++i) {
            double s = p.base[size_t(i)] + rest[size_t(i)] - p.goal[size_t(i)] - offset;
            for (const BiquadSection &sec : secs)
                s += sectionDb(sec, p.grid.at[size_t(i)]);
            fv[i] = p.w[size_t(i)] * s;
        }
        return 0;
    }

    int df(const InputType &x, JacobianType &J)
    {
        unpack(x);
        std::vector<BandDesign> designs;
        for (const Band &b : bands)
            designs.push_back(eqBandDesign(std::exp(b.lnf), b.g, b.q));
        for (size_t j = 0; j < bands.size(); ++j) {
            const int k = int(j) * per;
            const double cG = p.gain.slope(x[k]);
            const double cL = per == 3 ? p.lnf.slope(x[k + 1]) : 0.0;
            const double cQ = per == 3 ? bands[j].q * p.lnq.slope(x[k + 2]) : 0.0;
            for (int i = 0; i < values(); ++i) {
                const BandSlope s = eqBandSlope(designs[j], p.grid.at[size_t(i)]);
                const double w = p.w[size_t(i)];
                J(i, k) = w * s.dGain * cG;
                if (per == 3) {
                    J(i, k + 1) = w * s.dLnFreq * cL;
                    J(i, k + 2) = w * s.dQ * cQ;
                }
            }
        }
        if (offsetFree)
            for (int i = 0; i < values(); ++i)
                J(i, inputs() - 1) = -p.w[size_t(i)];
        return 0;
    }
};

void solve(const Problem &p, std::vector<Band> &bands, const std::vector<double> &rest, bool offsetFree,
           double &offset, int maxEvaluations)
{
    if (bands.empty() && !offsetFree)
        return;
    Residuals r(p, bands, rest, offsetFree, offset);
    Eigen::VectorXd x = r.pack();
    Eigen::LevenbergMarquardt<Residuals> lm(r);
    lm.setMaxfev(maxEvaluations);
    lm.setXtol(1e-6);
    lm.setFtol(1e-7);
    lm.minimize(x);
    r.unpack(x);
}

std::vector<double> sumOf(const std::vector<Band> &bands, const Grid &grid)
{
    std::vector<double> s(grid.f.size(), 0.0);
    for (const Band &b : bands) {
        const std::vector<double> r = bandOnGrid(b, grid);
        for (size_t i = 0; i < s.size(); ++i)
            s[i] += r[i];
    }
    return s;
}

// Places bands one at a time on the largest remaining weighted deviation,
// each optimised alone against the others, until the deviations are small,
// the free slots are used or no placement helps.
void placeBands(const Problem &p, std::vector<Band> &placed, std::vector<int> &freeSlots,
                const BandSet &present, double offset, size_t maxBands)
{
    const size_t n = p.grid.f.size();
    std::vector<double> sum = sumOf(placed, p.grid);
    std::vector<bool> excluded(n, false);
    for (int attempt = 0; attempt < 2 * kBands && !freeSlots.empty() && placed.size() < maxBands; ++attempt) {
        std::vector<double> e(n);
        size_t at = n;
        for (size_t i = 0; i < n; ++i) {
            e[i] = p.base[i] + sum[i] - p.goal[i] - offset;
            if (p.w[i] > 0.0 && !excluded[i] && (at == n || std::abs(e[i]) > std::abs(e[at])))
                at = i;
        }
        if (at == n || std::abs(e[at]) < kPlaceStopDb)
            return;
        // Width at half the deviation gives the first Q.
        size_t l = at, r = at;
        const double half = std::abs(e[at]) / 2.0;
        while (l > 0 && e[l - 1] * e[at] > 0.0 && std::abs(e[l - 1]) > half)
            --l;
        while (r + 1 < n && e[r + 1] * e[at] > 0.0 && std::abs(e[r + 1]) > half)
            ++r;
        const double bw = std::log2(p.grid.f[r] / p.grid.f[l]) + 1.0 / kFitPerOctave;
        const double k = std::exp2(bw);
        Band b;
        b.g = p.gain.clamp(-e[at]);
        b.lnf = p.lnf.clamp(std::log(p.grid.f[at]));
        b.q = std::exp(p.lnq.clamp(std::log(std::sqrt(k) / (k - 1.0))));
        // The free slot whose present frequency is nearest, so bands keep their order where they can.
        auto best = freeSlots.begin();
        for (auto it = freeSlots.begin(); it != freeSlots.end(); ++it)
            if (std::abs(std::log(present[size_t(*it)].freq) - b.lnf) <
                std::abs(std::log(present[size_t(*best)].freq) - b.lnf))
                best = it;
        b.slot = *best;

        std::vector<Band> one{b};
        double fixedOffset = offset;
        solve(p, one, sum, false, fixedOffset, 60);
        const std::vector<double> r1 = bandOnGrid(one[0], p.grid);
        const double after = e[at] + r1[at];
        if (std::abs(after) > 0.8 * std::abs(e[at])) {
            // Nothing to gain here (a limit holds it): look elsewhere.
            for (size_t i = 0; i < n; ++i)
                if (std::abs(std::log2(p.grid.f[i] / p.grid.f[at])) < 1.0 / 6.0)
                    excluded[i] = true;
            continue;
        }
        placed.push_back(one[0]);
        freeSlots.erase(best);
        for (size_t i = 0; i < n; ++i)
            sum[i] += r1[i];
    }
}

struct Quantised {
    int freq, gain, q, slot;
};

std::vector<double> rawOnGrid(const Quantised &b, const Grid &grid)
{
    const BiquadSection s = eqBandSectionRaw(uint16_t(b.freq), uint16_t(b.gain), uint8_t(b.q));
    std::vector<double> out(grid.f.size());
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = sectionDb(s, grid.at[i]);
    return out;
}

// Rounds to the machine's steps and refines by trying one step each way on
// every value of every band while that lowers the weighted error.
std::vector<Quantised> quantise(const Problem &p, const std::vector<Band> &bands, const FitSettings &st,
                                bool offsetFree)
{
    const int fLo = std::max(20, int(std::ceil(st.lo - 1e-9))), fHi = std::min(20000, int(std::floor(st.hi + 1e-9)));
    const int gLo = int(kGainFlat) + int(std::ceil(st.maxCutDb * 10 - 1e-9));
    const int gHi = int(kGainFlat) + int(std::floor(st.maxBoostDb * 10 + 1e-9));
    const int qLo = std::max(4, int(std::ceil(st.minQ * 10 - 1e-9)));
    const int qHi = std::min(100, int(std::floor(st.maxQ * 10 + 1e-9)));
    const size_t n = p.grid.f.size();

    std::vector<Quantised> qb;
    std::vector<std::vector<double>> resp;
    std::vector<double> sum(n, 0.0);
    for (const Band &b : bands) {
        Quantised v{std::clamp(int(std::lround(std::exp(b.lnf))), fLo, fHi),
                    std::clamp(int(kGainFlat) + int(std::lround(b.g * 10)), gLo, gHi),
                    std::clamp(int(std::lround(b.q * 10)), qLo, qHi), b.slot};
        qb.push_back(v);
        resp.push_back(rawOnGrid(v, p.grid));
        for (size_t i = 0; i < n; ++i)
            sum[i] += resp.back()[i];
    }
    double sw = 0.0;
    for (double w : p.w)
        sw += w * w;
    auto cost = [&](const std::vector<double> &s) {
        double o = 0.0;
        if (offsetFree && sw > 0.0) {
            for (size_t i = 0; i < n; ++i)
                o += p.w[i] * p.w[i] * (p.base[i] + s[i] - p.goal[i]);
            o /= sw;
        }
        double c = 0.0;
        for (size_t i = 0; i < n; ++i) {
            const double e = p.w[i] * (p.base[i] + s[i] - p.goal[i] - o);
            c += e * e;
        }
        return c;
    };
    double best = cost(sum);
    std::vector<double> trial(n);
    for (int pass = 0; pass < 4; ++pass) {
        bool moved = false;
        for (size_t j = 0; j < qb.size(); ++j) {
            for (int what = p.gainsOnly ? 1 : 0; what < (p.gainsOnly ? 2 : 3); ++what) {
                for (int dir : {-1, 1}) {
                    Quantised c = qb[j];
                    if (what == 0)
                        c.freq = std::clamp(c.freq + dir * std::max(1, int(std::lround(c.freq / 200.0))), fLo, fHi);
                    else if (what == 1)
                        c.gain = std::clamp(c.gain + dir, gLo, gHi);
                    else
                        c.q = std::clamp(c.q + dir, qLo, qHi);
                    if (c.freq == qb[j].freq && c.gain == qb[j].gain && c.q == qb[j].q)
                        continue;
                    const std::vector<double> r = rawOnGrid(c, p.grid);
                    for (size_t i = 0; i < n; ++i)
                        trial[i] = sum[i] - resp[j][i] + r[i];
                    const double t = cost(trial);
                    if (t < best - 1e-12) {
                        best = t;
                        sum = trial;
                        resp[j] = r;
                        qb[j] = c;
                        moved = true;
                    }
                }
            }
        }
        if (!moved)
            break;
    }
    return qb;
}

std::vector<double> rawBandsDb(const BandSet &bands, const BandMask *only, const std::vector<double> &freq)
{
    std::vector<double> out(freq.size(), 0.0);
    for (int b = 0; b < kBands; ++b) {
        if (only && !(*only)[size_t(b)])
            continue;
        const BiquadSection s = eqBandSectionRaw(bands[size_t(b)].freq, bands[size_t(b)].gain, bands[size_t(b)].q);
        for (size_t i = 0; i < freq.size(); ++i)
            out[i] += sectionDb(s, evalPoint(freq[i]));
    }
    return out;
}

std::vector<double> fixedDb(const std::vector<double> &freq)
{
    std::vector<double> out(freq.size(), 0.0);
    for (size_t i = 0; i < freq.size(); ++i) {
        const EvalPoint at = evalPoint(freq[i]);
        out[i] = sectionDb(eqFixedSection(0), at) + sectionDb(eqFixedSection(1), at);
    }
    return out;
}

bool badSettings(const FitSettings &s, QString *why)
{
    auto fin = [](double v) { return std::isfinite(v); };
    if (!fin(s.lo) || !fin(s.hi) || s.lo < 20.0 || s.hi > 20000.0 || !(s.hi > s.lo * std::exp2(1.0 / 3.0)))
        *why = QStringLiteral("the fit range must lie within 20 .. 20000 Hz and span a third of an octave");
    else if (!fin(s.maxBoostDb) || s.maxBoostDb < 0.0 || s.maxBoostDb > 15.0)
        *why = QStringLiteral("the largest boost must lie within 0 .. 15 dB");
    else if (!fin(s.maxCutDb) || s.maxCutDb > 0.0 || s.maxCutDb < -15.0)
        *why = QStringLiteral("the largest cut must lie within -15 .. 0 dB");
    else if (s.maxBoostDb - s.maxCutDb < 0.1)
        *why = QStringLiteral("the boost and cut limits leave no room");
    else if (!fin(s.minQ) || !fin(s.maxQ) || s.minQ < 0.4 || s.maxQ > 10.0 || s.minQ > s.maxQ)
        *why = QStringLiteral("Q limits must lie within 0.4 .. 10");
    else
        return false;
    return true;
}

} // namespace

BandSet bandsOf(const ParamImage &image, int c)
{
    BandSet s;
    for (int b = 0; b < kBands; ++b)
        s[size_t(b)] = {image.EQ_Freq(c, b), image.EQ_Gain(c, b), image.EQ_Q(c, b)};
    return s;
}

void storeBands(ParamImage &image, int c, const BandSet &bands)
{
    for (int b = 0; b < kBands; ++b) {
        image.EQ_Freq(c, b) = bands[size_t(b)].freq;
        image.EQ_Gain(c, b) = bands[size_t(b)].gain;
        image.EQ_Q(c, b) = bands[size_t(b)].q;
    }
}

bool eqBypassed(const ParamImage &image, int c)
{
    return image.EQ_Enable(c) == 0;
}

bool switchEqIn(ParamImage &image, int c)
{
    if (!eqBypassed(image, c))
        return false;
    image.EQ_Enable(c) = 1;
    return true;
}

double gainDb(const BandValue &b)
{
    return (int(b.gain) - 150) / 10.0;
}

void defaultFitRange(const ParamImage &image, int c, double *lo, double *hi)
{
    *lo = 20.0;
    *hi = 20000.0;
    if (image.HPF_Off(c) == 0)
        *lo = std::clamp(double(image.HPF_Freq(c)), 20.0, 20000.0);
    if (image.LPF_Off(c) == 0)
        *hi = std::clamp(double(image.LPF_Freq(c)), 20.0, 20000.0);
    if (!(*hi > *lo * std::exp2(1.0 / 3.0))) {
        *lo = 20.0;
        *hi = 20000.0;
    }
}

RegionFigures errorFigures(const Curve &response, const Target &target, double lo, double hi, bool removeMean)
{
    RegionFigures out{};
    std::vector<double> f, e;
    for (size_t i = 0; i < response.size(); ++i)
        if (response.freq[i] >= lo && response.freq[i] <= hi) {
            f.push_back(response.freq[i]);
            e.push_back(response.db[i] - target.at(response.freq[i]));
        }
    if (e.empty())
        return out;
    double mean = 0.0;
    for (double v : e)
        mean += v;
    mean = removeMean ? mean / double(e.size()) : 0.0;
    std::array<double, kRegions> sq{};
    for (size_t i = 0; i < e.size(); ++i) {
        const double d = e[i] - mean;
        const int region = f[i] < kBassTop ? Bass : f[i] < kMidsTop ? Mids : Treble;
        for (int r : {int(WholeRange), region}) {
            ErrorFigures &x = out[size_t(r)];
            sq[size_t(r)] += d * d;
            x.largest = std::max(x.largest, std::abs(d));
            ++x.points;
        }
    }
    for (int r = 0; r < kRegions; ++r)
        if (out[size_t(r)].points > 0)
            out[size_t(r)].rms = std::sqrt(sq[size_t(r)] / out[size_t(r)].points);
    return out;
}

RegionFigures predictionFigures(const ChannelMeasurement &m, const ParamImage &image, int c, const Target &target,
                                double lo, double hi, int smoothing)
{
    if (m.measured.empty())
        return {};
    lo = std::max(lo, m.measured.freq.front());
    hi = std::min(hi, m.measured.freq.back());
    const Curve p = predicted(m, image, c, smoothing);
    return errorFigures(resample(p, logGrid(lo, hi, 48)), target, lo, hi);
}

std::vector<double> bandsDb(const BandSet &bands, const std::vector<double> &freq)
{
    return rawBandsDb(bands, nullptr, freq);
}

FitProblem problemFor(const ChannelMeasurement &m, const ParamImage &image, int c, const Target &target,
                      const FitSettings &settings, int smoothing)
{
    FitProblem p;
    p.predicted = predicted(m, image, c, smoothing);
    p.present = bandsOf(image, c);
    p.eqInCircuit = image.EQ_Enable(c) != 0;
    p.target = target;
    p.settings = settings;
    return p;
}

FitResult fitBands(const FitProblem &problem)
{
    FitResult res;
    res.bands = problem.present;
    const FitSettings &st = problem.settings;
    if (badSettings(st, &res.why))
        return res;
    const Curve &pred = problem.predicted;
    // The range the measurement covers.
    if (pred.size() < 2)
        return res.why = QStringLiteral("no measurement"), res;
    const double lo = std::max(st.lo, pred.freq.front()), hi = std::min(st.hi, pred.freq.back());
    const auto inRange = std::count_if(pred.freq.begin(), pred.freq.end(), [&](double f) { return f >= lo && f <= hi; });
    if (inRange < kMinAudiblePoints || !(hi > lo))
        return res.why = QStringLiteral("the measurement has fewer than %1 points in the fit range").arg(kMinAudiblePoints),
               res;

    Problem p;
    p.grid.f = fitGrid(lo, hi, st.maxQ);
    for (double f : p.grid.f)
        p.grid.at.push_back(evalPoint(f));
    const size_t n = p.grid.f.size();
    p.gain = {st.maxCutDb, st.maxBoostDb};
    p.lnf = {std::log(std::max(20.0, lo)), std::log(std::min(20000.0, hi))};
    p.lnq = {std::log(st.minQ), std::log(st.maxQ)};
    p.gainsOnly = st.gainsOnly;

    // The response without any band (EQ in circuit), then with the locked ones.
    const Curve onGrid = resample(pred, p.grid.f);
    const std::vector<double> fixed = fixedDb(p.grid.f);
    const std::vector<double> presentAll = rawBandsDb(problem.present, nullptr, p.grid.f);
    const std::vector<double> locked = rawBandsDb(problem.present, &st.locked, p.grid.f);
    std::vector<double> core(n);
    p.base.resize(n);
    for (size_t i = 0; i < n; ++i) {
        core[i] = onGrid.db[i] + fixed[i] - (problem.eqInCircuit ? presentAll[i] + fixed[i] : 0.0);
        p.base[i] = core[i] + locked[i];
    }
    const std::vector<double> t = problem.target.on(p.grid.f);
    double o0 = 0.0;
    if (st.freeOffset) {
        for (size_t i = 0; i < n; ++i)
            o0 += p.base[i] - t[i];
        o0 /= double(n);
    }
    p.goal.resize(n);
    p.w.assign(n, 1.0);
    for (size_t i = 0; i < n; ++i)
        p.goal[i] = t[i] + o0;
    // A dip deeper than the boost limit: narrow ones are left alone, wide ones
    // filled to the limit; peaks higher than the cut limit are cut to it.
    for (size_t i = 0; i < n;) {
        if (p.goal[i] - p.base[i] <= st.maxBoostDb) {
            ++i;
            continue;
        }
        size_t l = i, r = i;
        while (l > 0 && p.goal[l - 1] - p.base[l - 1] > 0.0)
            --l;
        while (r + 1 < n && p.goal[r + 1] - p.base[r + 1] > 0.0)
            ++r;
        const bool narrow = std::log2(p.grid.f[r] / p.grid.f[l]) < kNarrowDipOctaves;
        for (size_t k = l; k <= r; ++k) {
            if (st.leaveNarrowDips && narrow)
                p.w[k] = 0.0;
            else
                p.goal[k] = std::min(p.goal[k], p.base[k] + st.maxBoostDb);
        }
        i = r + 1;
    }
    for (size_t i = 0; i < n; ++i)
        p.goal[i] = std::max(p.goal[i], p.base[i] + st.maxCutDb);

    std::vector<int> freeSlots;
    for (int b = 0; b < kBands; ++b)
        if (!st.locked[size_t(b)])
            freeSlots.push_back(b);

    std::vector<Band> bands;
    double offset = 0.0;
    const std::vector<double> none(n, 0.0);
    if (st.gainsOnly) {
        // GEQ: the free bands inside the range, at their frequencies and Q, from 0 dB.
        for (int b : freeSlots) {
            const BandValue &v = problem.present[size_t(b)];
            const double lf = std::log(std::clamp(double(v.freq), 20.0, 20000.0));
            if (lf >= p.lnf.a && lf <= p.lnf.b)
                bands.push_back({0.0, lf, std::clamp(v.q, uint8_t(4), uint8_t(100)) / 10.0, b});
        }
        solve(p, bands, none, st.freeOffset, offset, 200);
    } else {
        const size_t maxBands = std::max<size_t>(1, n / 4);
        for (int round = 0; round < kRounds && !freeSlots.empty(); ++round) {
            placeBands(p, bands, freeSlots, problem.present, offset, maxBands);
            solve(p, bands, none, st.freeOffset, offset, round + 1 < kRounds ? 30 : 60);
        }
    }

    // Round to the machine's steps; in GEQ mode frequency and Q stay as they are.
    FitSettings qs = st;
    qs.lo = lo;
    qs.hi = hi;
    std::vector<Quantised> qb = quantise(p, bands, qs, st.freeOffset);
    for (int b = 0; b < kBands; ++b)
        if (!st.locked[size_t(b)])
            res.bands[size_t(b)].gain = uint16_t(kGainFlat);
    res.bandsUsed = 0;
    for (const Quantised &q : qb) {
        BandValue &v = res.bands[size_t(q.slot)];
        if (q.gain == int(kGainFlat))
            continue; // flat: the band keeps its frequency and Q
        if (!st.gainsOnly) {
            v.freq = uint16_t(q.freq);
            v.q = uint8_t(q.q);
        }
        v.gain = uint16_t(q.gain);
        ++res.bandsUsed;
    }
    res.offsetDb = offset + o0;

    Curve before{p.grid.f, onGrid.db}, after{p.grid.f, core};
    const std::vector<double> fitted = rawBandsDb(res.bands, nullptr, p.grid.f);
    for (size_t i = 0; i < n; ++i)
        after.db[i] += fitted[i];
    res.before = errorFigures(before, problem.target, lo, hi);
    res.after = errorFigures(after, problem.target, lo, hi);
    res.ok = true;
    return res;
}

} // namespace kx::measure
