#include "measure/auto_eq.h"

#include "graph/response_math.h"
#include "model/field_table.h"

#include <unsupported/Eigen/LevenbergMarquardt>

#include <algorithm>
#include <cmath>

namespace kx::measure {

namespace {

constexpr double kBassTop = 250.0, kMidsTop = 4000.0; // Hz
constexpr int kFitPerOctave = 24;      // the fit's grid; error figures of others use other grids
constexpr double kPlaceStopDb = 0.2;   // no band is placed on a smaller deviation
constexpr double kNarrowDipOctaves = 0.5;
constexpr double kBarredDipDb = 1.0; // a dip this deep where no boost may go is left alone
constexpr double kGainFlat = 150;
constexpr int kRounds = 2; // placement then joint optimisation, twice
constexpr int kGuardPerOctave = 96; // the grid on which a lift in the barred zones is watched
constexpr double kGuardWeight = 5.0; // residual weight of a lift there, per guard point
// Residual weight of each band's gain (dB): where lowering every band and the
// target's level together changes nothing the fit counts (GEQ bands side by
// side, dips left alone beside them), the level stays with the offset rather
// than drifting into the bands.
constexpr double kGainTie = 0.1;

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
    std::vector<bool> alone;  // a dip left alone: not chased, but not to be deepened
    std::vector<double> span; // octaves each grid point stands for
    std::vector<bool> barred; // no boost at this grid point
    Grid guard;               // 20..20000 Hz where no boost may go, closer than the fit grid
    Box gain, lnf, lnq; // Q moves on a log scale, like frequency
    bool gainsOnly = false;
    bool offsetFree = true;
    double worth = 0.0; // dB^2 x octaves a band must remove
};

struct Band {
    double g = 0, lnf = 0, q = 1;
    int slot = 0;
};

// The residual at grid point i where the bands' sum is s and the target moved
// by `offset`: the weighted error where the response is chased; on a dip left
// alone, only how much deeper the bands make it against the target's level
// (s - offset below 0): it is not filled, but it is not a free place for a
// band's skirt either (every point counts in the figures). *slope:
// d(residual)/d(s), d/d(offset) being its negative.
double residualAt(const Problem &p, size_t i, double s, double offset, double *slope = nullptr)
{
    double r = 0.0, k = 0.0;
    if (!p.alone[i]) {
        r = p.w[i] * (p.base[i] + s - p.goal[i] - offset);
        k = p.w[i];
    } else if (s - offset < 0.0) {
        r = s - offset;
        k = 1.0;
    }
    if (slope)
        *slope = k;
    return r;
}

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

// The bands' sum on the fit grid, and the sum of their lifts (each band's
// response where it is positive) where no boost may go.
struct Sums {
    std::vector<double> fit, guard;
};

// Weighted residuals base + rest + bands - goal - offset on the fit grid, then
// kGuardWeight x the lifts of rest and bands on the guard grid, with the
// bands' values (and the offset, when free) as the solver's variables.
struct Residuals : Eigen::DenseFunctor<double> {
    const Problem &p;
    std::vector<Band> &bands;
    const Sums &rest;
    const bool offsetFree;
    double &offset;
    const int per;
    const int n; // fit grid points; the guard's follow, then one for each band's gain
    const int m; // guard grid points

    Residuals(const Problem &pr, std::vector<Band> &b, const Sums &r, bool free, double &o)
        : DenseFunctor<double>(int(b.size()) * (pr.gainsOnly ? 1 : 3) + (free ? 1 : 0),
                               int(pr.grid.f.size() + pr.guard.f.size() + b.size())),
          p(pr), bands(b), rest(r), offsetFree(free), offset(o), per(pr.gainsOnly ? 1 : 3),
          n(int(pr.grid.f.size())), m(int(pr.guard.f.size()))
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
        for (int i = 0; i < n; ++i) {
            double s = rest.fit[size_t(i)];
            for (const BiquadSection &sec : secs)
                s += sectionDb(sec, p.grid.at[size_t(i)]);
            fv[i] = residualAt(p, size_t(i), s, offset);
        }
        for (int k = 0; k < m; ++k)
            fv[n + k] = kGuardWeight * guardSum(secs, size_t(k));
        for (size_t j = 0; j < bands.size(); ++j)
            fv[n + m + int(j)] = kGainTie * bands[j].g;
        return 0;
    }

    double guardSum(const std::vector<BiquadSection> &secs, size_t k) const
    {
        double s = rest.guard[k];
        for (const BiquadSection &sec : secs)
            s += std::max(0.0, sectionDb(sec, p.guard.at[k]));
        return s;
    }

    int df(const InputType &x, JacobianType &J)
    {
        unpack(x);
        std::vector<BandDesign> designs;
        for (const Band &b : bands)
            designs.push_back(eqBandDesign(std::exp(b.lnf), b.g, b.q));
        // Each fit grid point's slope by the bands' sum there (0 where a
        // one-sided residual is inactive).
        std::vector<double> slopeAt(static_cast<size_t>(n), 0.0);
        for (int i = 0; i < n; ++i) {
            double s = rest.fit[size_t(i)];
            for (const BandDesign &d : designs)
                s += eqBandSlope(d, p.grid.at[size_t(i)]).db;
            residualAt(p, size_t(i), s, offset, &slopeAt[size_t(i)]);
        }
        for (size_t j = 0; j < bands.size(); ++j) {
            const int k = int(j) * per;
            const double cG = p.gain.slope(x[k]);
            const double cL = per == 3 ? p.lnf.slope(x[k + 1]) : 0.0;
            const double cQ = per == 3 ? bands[j].q * p.lnq.slope(x[k + 2]) : 0.0;
            for (int i = 0; i < n; ++i) {
                const BandSlope s = eqBandSlope(designs[j], p.grid.at[size_t(i)]);
                const double w = slopeAt[size_t(i)];
                J(i, k) = w * s.dGain * cG;
                if (per == 3) {
                    J(i, k + 1) = w * s.dLnFreq * cL;
                    J(i, k + 2) = w * s.dQ * cQ;
                }
            }
        }
        // A band's response in the barred zone counts only where it lifts.
        for (int k = 0; k < m; ++k) {
            for (size_t j = 0; j < bands.size(); ++j) {
                const int c = int(j) * per;
                BandSlope s = eqBandSlope(designs[j], p.guard.at[size_t(k)]);
                if (!(s.db > 0.0))
                    s = BandSlope{};
                J(n + k, c) = kGuardWeight * s.dGain * p.gain.slope(x[c]);
                if (per == 3) {
                    J(n + k, c + 1) = kGuardWeight * s.dLnFreq * p.lnf.slope(x[c + 1]);
                    J(n + k, c + 2) = kGuardWeight * s.dQ * bands[j].q * p.lnq.slope(x[c + 2]);
                }
            }
        }
        for (size_t j = 0; j < bands.size(); ++j) {
            const int row = n + m + int(j);
            for (int c = 0; c < inputs(); ++c)
                J(row, c) = 0.0;
            J(row, int(j) * per) = kGainTie * p.gain.slope(x[int(j) * per]);
        }
        if (offsetFree) {
            for (int i = 0; i < n; ++i)
                J(i, inputs() - 1) = -slopeAt[size_t(i)];
            for (int k = n; k < values(); ++k)
                J(k, inputs() - 1) = 0.0;
        }
        return 0;
    }
};

void solve(const Problem &p, std::vector<Band> &bands, const Sums &rest, bool offsetFree, double &offset,
           int maxEvaluations)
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

std::vector<double> liftOf(std::vector<double> r)
{
    for (double &v : r)
        v = std::max(0.0, v);
    return r;
}

Sums sumsOf(const std::vector<Band> &bands, const Problem &p)
{
    Sums s{sumOf(bands, p.grid), std::vector<double>(p.guard.f.size(), 0.0)};
    for (const Band &b : bands) {
        const std::vector<double> g = liftOf(bandOnGrid(b, p.guard));
        for (size_t k = 0; k < g.size(); ++k)
            s.guard[k] += g[k];
    }
    return s;
}

// The offset that is best for the chased points, each weighted by
// `weight(i)` (the dips left alone, one-sided, are counted at it afterwards).
template <typename Weight>
double bestOffset(const Problem &p, const std::vector<double> &s, Weight weight)
{
    double sa = 0.0, so = 0.0;
    for (size_t i = 0; i < s.size(); ++i) {
        if (p.alone[i])
            continue;
        const double a = p.w[i] * p.w[i] * weight(i);
        sa += a;
        so += a * (p.base[i] + s[i] - p.goal[i]);
    }
    return sa > 0.0 ? so / sa : 0.0;
}

// The squared error of the free bands' sum `s` over the fit range, dB^2 x
// octaves, each point for the octaves it stands for; with a free offset at
// its best, else at `offset`.
double errorEnergy(const Problem &p, const std::vector<double> &s, double offset)
{
    const size_t n = s.size();
    if (p.offsetFree)
        offset = bestOffset(p, s, [&](size_t i) { return p.span[i]; });
    double e = 0.0;
    for (size_t i = 0; i < n; ++i) {
        const double r = residualAt(p, i, s[i], offset);
        e += p.span[i] * r * r;
    }
    return e;
}

// Places bands one at a time on the largest remaining weighted deviation
// (one that a boost would meet is not looked at where no boost may go), each
// optimised alone against the others, until the deviations are small, `room`
// bands are placed or no placement is worth a band.
void placeBands(const Problem &p, std::vector<Band> &placed, size_t room, double offset)
{
    const size_t n = p.grid.f.size();
    Sums sum = sumsOf(placed, p);
    std::vector<bool> excluded(n, false);
    for (int attempt = 0; attempt < 2 * kBands && placed.size() < room; ++attempt) {
        std::vector<double> e(n);
        size_t at = n;
        for (size_t i = 0; i < n; ++i) {
            e[i] = p.base[i] + sum.fit[i] - p.goal[i] - offset;
            if (p.w[i] > 0.0 && !excluded[i] && !(p.barred[i] && e[i] < 0.0) &&
                (at == n || std::abs(e[i]) > std::abs(e[at])))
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

        std::vector<Band> one{b};
        double fixedOffset = offset;
        solve(p, one, sum, false, fixedOffset, 60);
        const std::vector<double> r1 = bandOnGrid(one[0], p.grid);
        std::vector<double> with = sum.fit;
        for (size_t i = 0; i < n; ++i)
            with[i] += r1[i];
        const double after = e[at] + r1[at];
        const double gained = errorEnergy(p, sum.fit, offset) - errorEnergy(p, with, offset);
        if (std::abs(after) > 0.8 * std::abs(e[at]) || gained < p.worth) {
            // Nothing worth a band here (a limit holds it, or it is too small): look elsewhere.
            for (size_t i = 0; i < n; ++i)
                if (std::abs(std::log2(p.grid.f[i] / p.grid.f[at])) < 1.0 / 6.0)
                    excluded[i] = true;
            continue;
        }
        placed.push_back(one[0]);
        sum.fit = with;
        const std::vector<double> g1 = liftOf(bandOnGrid(one[0], p.guard));
        for (size_t i = 0; i < g1.size(); ++i)
            sum.guard[i] += g1[i];
    }
}

// Takes out, one at a time and fitting the rest again, the band whose removal
// costs least while that is less than a band must be worth.
void pruneBands(const Problem &p, std::vector<Band> &bands, double &offset)
{
    if (!(p.worth > 0.0))
        return;
    const Sums none{std::vector<double>(p.grid.f.size(), 0.0), std::vector<double>(p.guard.f.size(), 0.0)};
    while (!bands.empty()) {
        std::vector<std::vector<double>> r;
        for (const Band &b : bands)
            r.push_back(bandOnGrid(b, p.grid));
        std::vector<double> s(p.grid.f.size(), 0.0);
        for (const std::vector<double> &x : r)
            for (size_t i = 0; i < s.size(); ++i)
                s[i] += x[i];
        const double all = errorEnergy(p, s, offset);
        size_t weakest = 0;
        double least = 0.0;
        for (size_t j = 0; j < bands.size(); ++j) {
            std::vector<double> without = s;
            for (size_t i = 0; i < s.size(); ++i)
                without[i] -= r[j][i];
            const double cost = errorEnergy(p, without, offset) - all;
            if (j == 0 || cost < least) {
                least = cost;
                weakest = j;
            }
        }
        if (least >= p.worth)
            return;
        bands.erase(bands.begin() + std::ptrdiff_t(weakest));
        solve(p, bands, none, p.offsetFree, offset, 30);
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
// every value of every band while that lowers the weighted error (a lift
// where no boost may go counted as in the solver). Then, while the boosts'
// lifts add up to more than kBarredLiftDb somewhere in the barred zone (a cut
// there does not make up for a boost), the boost that lifts that point most
// is lowered by a step: a rule, not a cost.
std::vector<Quantised> quantise(const Problem &p, const std::vector<Band> &bands, const FitSettings &st,
                                bool offsetFree)
{
    const int fLo = std::max(20, int(std::ceil(st.lo - 1e-9))), fHi = std::min(20000, int(std::floor(st.hi + 1e-9)));
    const int gLo = int(kGainFlat) + int(std::ceil(st.maxCutDb * 10 - 1e-9));
    const int gHi = int(kGainFlat) + int(std::floor(st.maxBoostDb * 10 + 1e-9));
    const int qLo = std::max(4, int(std::ceil(st.minQ * 10 - 1e-9)));
    const int qHi = std::min(100, int(std::floor(st.maxQ * 10 + 1e-9)));
    const size_t n = p.grid.f.size(), m = p.guard.f.size();

    std::vector<Quantised> qb;
    std::vector<std::vector<double>> resp, guard;
    std::vector<double> sum(n, 0.0), gsum(m, 0.0);
    for (const Band &b : bands) {
        Quantised v{std::clamp(int(std::lround(std::exp(b.lnf))), fLo, fHi),
                    std::clamp(int(kGainFlat) + int(std::lround(b.g * 10)), gLo, gHi),
                    std::clamp(int(std::lround(b.q * 10)), qLo, qHi), b.slot};
        qb.push_back(v);
        resp.push_back(rawOnGrid(v, p.grid));
        guard.push_back(liftOf(rawOnGrid(v, p.guard)));
        for (size_t i = 0; i < n; ++i)
            sum[i] += resp.back()[i];
        for (size_t k = 0; k < m; ++k)
            gsum[k] += guard.back()[k];
    }
    auto cost = [&](const std::vector<double> &s, const std::vector<double> &g) {
        const double o = offsetFree ? bestOffset(p, s, [](size_t) { return 1.0; }) : 0.0;
        double c = 0.0;
        for (size_t i = 0; i < n; ++i) {
            const double e = residualAt(p, i, s[i], o);
            c += e * e;
        }
        for (double v : g)
            c += kGuardWeight * kGuardWeight * v * v;
        return c;
    };
    double best = cost(sum, gsum);
    std::vector<double> trial(n), gtrial(m);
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
                    const std::vector<double> r = rawOnGrid(c, p.grid), g = liftOf(rawOnGrid(c, p.guard));
                    for (size_t i = 0; i < n; ++i)
                        trial[i] = sum[i] - resp[j][i] + r[i];
                    for (size_t k = 0; k < m; ++k)
                        gtrial[k] = gsum[k] - guard[j][k] + g[k];
                    const double t = cost(trial, gtrial);
                    if (t < best - 1e-12) {
                        best = t;
                        sum = trial;
                        gsum = gtrial;
                        resp[j] = r;
                        guard[j] = g;
                        qb[j] = c;
                        moved = true;
                    }
                }
            }
        }
        if (!moved)
            break;
    }
    // Each step lowers a boost, and bands at 0 dB or below lift nothing: this ends.
    for (;;) {
        size_t at = m;
        for (size_t k = 0; k < m; ++k)
            if (gsum[k] > kBarredLiftDb && (at == m || gsum[k] > gsum[at]))
                at = k;
        if (at == m)
            break;
        size_t j = qb.size();
        for (size_t b = 0; b < qb.size(); ++b)
            if (qb[b].gain > int(kGainFlat) && (j == qb.size() || guard[b][at] > guard[j][at]))
                j = b;
        if (j == qb.size())
            break; // cannot happen: a lift needs a boost
        --qb[j].gain;
        const std::vector<double> g = liftOf(rawOnGrid(qb[j], p.guard));
        for (size_t k = 0; k < m; ++k)
            gsum[k] += g[k] - guard[j][k];
        guard[j] = g;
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

// The free bands' sum on the fit grid.
std::vector<double> sumOfPresent(const Problem &p, const BandSet &bands, const BandMask &locked)
{
    BandMask free{};
    for (int b = 0; b < kBands; ++b)
        free[size_t(b)] = !locked[size_t(b)];
    return rawBandsDb(bands, &free, p.grid.f);
}

// Whether the free bands of `bands` are a result the fit could give: each
// within the limits (a used one within the range), no more used than allowed,
// and their lifts where no boost may go at most kBarredLiftDb.
bool admissible(const Problem &p, const BandSet &bands, const FitSettings &st, double lo, double hi)
{
    std::vector<double> lift(p.guard.f.size(), 0.0);
    int used = 0;
    for (int b = 0; b < kBands; ++b) {
        const BandValue &v = bands[size_t(b)];
        if (st.locked[size_t(b)] || v.gain == kGainFlat)
            continue;
        ++used;
        const double g = gainDb(v), q = v.q / 10.0;
        if (g > st.maxBoostDb + 1e-9 || g < st.maxCutDb - 1e-9 || q < st.minQ - 1e-9 || q > st.maxQ + 1e-9 ||
            v.freq < lo - 1e-9 || v.freq > hi + 1e-9)
            return false;
        const BiquadSection s = eqBandSectionRaw(v.freq, v.gain, v.q);
        for (size_t k = 0; k < lift.size(); ++k)
            lift[k] += std::max(0.0, sectionDb(s, p.guard.at[k]));
    }
    if (!st.gainsOnly && used > st.maxBands)
        return false;
    for (double l : lift)
        if (l > kBarredLiftDb)
            return false;
    return true;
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

// Figures of the differences e at frequencies f.
RegionFigures figuresOf(const std::vector<double> &f, const std::vector<double> &e, bool removeMean)
{
    RegionFigures out{};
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

RegionFigures figuresAgainst(const Curve &response, const Target &target, const Crossovers *xo, double lo, double hi,
                             bool removeMean)
{
    std::vector<double> f, e;
    for (size_t i = 0; i < response.size(); ++i)
        if (response.freq[i] >= lo && response.freq[i] <= hi) {
            f.push_back(response.freq[i]);
            e.push_back(response.db[i] - target.at(response.freq[i]) - (xo ? xo->db(response.freq[i]) : 0.0));
        }
    return figuresOf(f, e, removeMean);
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
    else if (s.maxBands < 1 || s.maxBands > kBands)
        *why = QStringLiteral("the most bands must lie within 1 .. %1").arg(kBands);
    else
        return false;
    return true;
}

} // namespace

RegionFigures errorFigures(const Curve &response, const Target &target, double lo, double hi, bool removeMean)
{
    return figuresAgainst(response, target, nullptr, lo, hi, removeMean);
}

RegionFigures predictionFigures(const ChannelMeasurement &m, const ParamImage &image, int c, const Target &target,
                                double lo, double hi, int smoothing)
{
    if (m.measured.empty())
        return {};
    lo = std::max(lo, m.measured.freq.front());
    hi = std::min(hi, m.measured.freq.back());
    const Curve p = predicted(m, image, c, smoothing);
    const Crossovers xo = crossoversOf(image, c);
    return figuresAgainst(resample(p, logGrid(lo, hi, 48)), target, &xo, lo, hi, true);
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
    p.crossovers = crossoversOf(image, c);
    p.settings = settings;
    p.bandWorth = kBandWorthDb2Oct;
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
    // The grid does not follow the Q limit, so the figures before the fit
    // depend on none of the limits.
    p.grid.f = fitGrid(lo, hi, 10.0);
    for (double f : p.grid.f)
        p.grid.at.push_back(evalPoint(f));
    const size_t n = p.grid.f.size();
    p.gain = {st.maxCutDb, st.maxBoostDb};
    p.lnf = {std::log(std::max(20.0, lo)), std::log(std::min(20000.0, hi))};
    p.lnq = {std::log(st.minQ), std::log(st.maxQ)};
    p.gainsOnly = st.gainsOnly;
    p.offsetFree = st.freeOffset;
    p.worth = std::isfinite(problem.bandWorth) ? std::max(0.0, problem.bandWorth) : 0.0;
    p.span.resize(n);
    for (size_t i = 0; i < n; ++i)
        p.span[i] = std::log2(p.grid.f[std::min(i + 1, n - 1)] / p.grid.f[i == 0 ? 0 : i - 1]) / 2.0;
    p.barred.resize(n);
    for (size_t i = 0; i < n; ++i)
        p.barred[i] = problem.crossovers.boostBarred(p.grid.f[i]);
    // The guard grid, with the zones' edges on it: a boost just outside
    // lifts the edge most.
    {
        const Crossovers &x = problem.crossovers;
        std::vector<double> g = logGrid(20.0, 20000.0, kGuardPerOctave);
        if (x.highPassHz > 0.0)
            g.push_back(std::min(20000.0, 2.0 * x.highPassHz));
        if (x.lowPassHz > 0.0)
            g.push_back(std::max(20.0, x.lowPassHz / 2.0));
        std::sort(g.begin(), g.end());
        for (double f : g)
            if (x.boostBarred(f)) {
                p.guard.f.push_back(f);
                p.guard.at.push_back(evalPoint(f));
            }
    }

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
    // The target as the channel's crossovers shape it.
    std::vector<double> t = problem.target.on(p.grid.f);
    for (size_t i = 0; i < n; ++i)
        t[i] += problem.crossovers.db(p.grid.f[i]);
    double o0 = 0.0;
    if (st.freeOffset) {
        for (size_t i = 0; i < n; ++i)
            o0 += p.base[i] - t[i];
        o0 /= double(n);
    }
    p.goal.resize(n);
    p.w.assign(n, 1.0);
    p.alone.assign(n, false);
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
            if (st.leaveNarrowDips && narrow) {
                p.w[k] = 0.0;
                p.alone[k] = true;
            } else {
                p.goal[k] = std::min(p.goal[k], p.base[k] + st.maxBoostDb);
            }
        }
        i = r + 1;
    }
    for (size_t i = 0; i < n; ++i)
        p.goal[i] = std::max(p.goal[i], p.base[i] + st.maxCutDb);
    // A dip where no boost may go is left alone too, so that it neither
    // drags the level nor has the bands make up for it elsewhere.
    for (size_t i = 0; i < n;) {
        if (!p.barred[i] || p.goal[i] - p.base[i] <= kBarredDipDb) {
            ++i;
            continue;
        }
        size_t l = i, r = i;
        while (l > 0 && p.barred[l - 1] && p.goal[l - 1] - p.base[l - 1] > 0.0)
            --l;
        while (r + 1 < n && p.barred[r + 1] && p.goal[r + 1] - p.base[r + 1] > 0.0)
            ++r;
        for (size_t k = l; k <= r; ++k) {
            p.w[k] = 0.0;
            p.alone[k] = true;
        }
        i = r + 1;
    }

    std::vector<int> freeSlots;
    for (int b = 0; b < kBands; ++b)
        if (!st.locked[size_t(b)])
            freeSlots.push_back(b);

    std::vector<Band> bands;
    double offset = 0.0;
    const Sums none{std::vector<double>(n, 0.0), std::vector<double>(p.guard.f.size(), 0.0)};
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
        const size_t room = std::min({freeSlots.size(), size_t(st.maxBands), std::max<size_t>(1, n / 4)});
        for (int round = 0; round < kRounds && room > 0; ++round) {
            placeBands(p, bands, room, offset);
            solve(p, bands, none, st.freeOffset, offset, round + 1 < kRounds ? 30 : 60);
            pruneBands(p, bands, offset);
        }
        for (size_t j = 0; j < bands.size(); ++j)
            bands[j].slot = freeSlots[j];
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
            continue; // flat: unused
        if (!st.gainsOnly) {
            v.freq = uint16_t(q.freq);
            v.q = uint8_t(q.q);
        }
        v.gain = uint16_t(q.gain);
        ++res.bandsUsed;
    }
    // In GEQ mode every band keeps its frequency and Q; else in ascending order.
    if (!st.gainsOnly)
        res.bands = orderedBands(res.bands, st.locked);
    res.offsetDb = offset + o0;

    // What the channel does now, summed as the fitted bands' response is, so
    // that the present bands give exactly the figures before.
    Curve before{p.grid.f, core};
    if (problem.eqInCircuit)
        for (size_t i = 0; i < n; ++i)
            before.db[i] += presentAll[i];
    auto figuresWith = [&](const BandSet &set) {
        Curve after{p.grid.f, core};
        const std::vector<double> db = rawBandsDb(set, nullptr, p.grid.f);
        for (size_t i = 0; i < n; ++i)
            after.db[i] += db[i];
        return figuresAgainst(after, problem.target, &problem.crossovers, lo, hi, true);
    };
    res.before = figuresAgainst(before, problem.target, &problem.crossovers, lo, hi, true);
    res.after = figuresWith(res.bands);
    // A fit never leaves the channel worse over the range than it is: if the
    // fitted bands would, the present bands are kept when they keep to the
    // limits and the barred zones (a fit again from a fit's result), else the
    // free bands are left flat when that is no worse, each said so; else
    // nothing changes.
    if (res.after[WholeRange].rms > res.before[WholeRange].rms) {
        if (problem.eqInCircuit && admissible(p, problem.present, st, lo, hi)) {
            FitResult kept = res;
            kept.bands = problem.present;
            kept.after = res.before;
            kept.bandsUsed = 0;
            for (int b = 0; b < kBands; ++b)
                kept.bandsUsed += !st.locked[size_t(b)] && problem.present[size_t(b)].gain != kGainFlat;
            kept.offsetDb = o0 + (st.freeOffset ? bestOffset(p, sumOfPresent(p, problem.present, st.locked),
                                                             [](size_t) { return 1.0; })
                                                : 0.0);
            kept.note = QStringLiteral("the present bands do better than any fit within the limits: they are kept");
            kept.ok = true;
            return kept;
        }
        BandSet flat = problem.present;
        for (int b = 0; b < kBands; ++b)
            if (!st.locked[size_t(b)])
                flat[size_t(b)].gain = uint16_t(kGainFlat);
        if (!st.gainsOnly)
            flat = orderedBands(flat, st.locked);
        const RegionFigures withFlat = figuresWith(flat);
        if (withFlat[WholeRange].rms > res.before[WholeRange].rms) {
            FitResult kept;
            kept.bands = problem.present;
            kept.before = kept.after = res.before;
            kept.why = QStringLiteral("no setting of the free bands within the limits does better than the present "
                                      "ones: nothing changed");
            return kept;
        }
        res.bands = flat;
        res.after = withFlat;
        res.bandsUsed = 0;
        res.offsetDb =
            o0 + (st.freeOffset ? bestOffset(p, std::vector<double>(n, 0.0), [](size_t) { return 1.0; }) : 0.0);
        res.note = QStringLiteral("no setting of the free bands within the limits improved the response: they are "
                                  "left flat");
    }
    res.ok = true;
    return res;
}

BandSet orderedBands(const BandSet &bands, const BandMask &locked)
{
    std::vector<BandValue> used;
    std::vector<int> open;
    for (int b = 0; b < kBands; ++b) {
        if (locked[size_t(b)])
            continue;
        open.push_back(b);
        if (bands[size_t(b)].gain != kGainFlat)
            used.push_back(bands[size_t(b)]);
    }
    std::stable_sort(used.begin(), used.end(), [](const BandValue &a, const BandValue &b) { return a.freq < b.freq; });
    BandSet out = bands;
    for (int s : open)
        out[size_t(s)] = {kDefaultEqFreq[size_t(s)], uint16_t(kGainFlat), 30};
    const size_t n = used.size(), m = open.size();
    if (n == 0)
        return out;
    // cost[i][j]: the first i bands in the first j open slots, band i-1 in slot j-1 or before.
    const double inf = 1e300;
    std::vector<std::vector<double>> cost(n + 1, std::vector<double>(m + 1, inf));
    std::vector<std::vector<bool>> take(n + 1, std::vector<bool>(m + 1, false));
    for (size_t j = 0; j <= m; ++j)
        cost[0][j] = 0.0;
    for (size_t i = 1; i <= n; ++i)
        for (size_t j = i; j <= m; ++j) {
            const double here = cost[i - 1][j - 1] +
                                std::abs(std::log(double(used[i - 1].freq) / kDefaultEqFreq[size_t(open[j - 1])]));
            const double skip = cost[i][j - 1];
            take[i][j] = here <= skip;
            cost[i][j] = std::min(here, skip);
        }
    for (size_t i = n, j = m; i > 0; --j) {
        if (take[i][j]) {
            out[size_t(open[j - 1])] = used[i - 1];
            --i;
        }
    }
    return out;
}

} // namespace kx::measure
