#include "graph/response_math.h"

#include "model/field_table.h"

#include <algorithm>
#include <cmath>

namespace kx {

namespace {
// A channel's field as the console reads it (stored values outside what the
// editors show go through the one repair, as after a read-back).
inline int readCh(const ParamImage &image, fields::FieldId id, int c, int b = 0)
{
    return fields::readRepaired(image, fields::FieldRef(id, c, b));
}
using FId = fields::FieldId;

// Axis: f[k] = 20 * 1000^(k/127) Hz, written as exp(k * ln(1000)/127 + ln 20).
constexpr double kAxisStep = 0.054391773850253046;
constexpr double kAxisStart = 2.995732273553991;

// Band design uses 2*pi/48000 rounded to ten digits, evaluation and the
// crossovers 2*3.14/48000. The 0.05 % between them moves a drawn band peak
// 0.05 % above its stored frequency; both are kept as they are on purpose.
constexpr double kDesignRadPerHz = 0.0001308997;
constexpr double kEvalRadPerHz = 0.00013083333333333333;  // 6.28 / 48000
constexpr double kEvalRadPerHz2 = 0.00026166666666666667; // twice that, for cos(2w)
constexpr double kLn10 = 2.302585092994046;
constexpr double kShelfQSquared = 0.49999040999999994; // shelf Q^2, about 1/2

// Two constant sections every channel carries: about +0.1 dB at 20 kHz (31)
// and at 20 Hz (32), slightly positive everywhere else.
constexpr BiquadSection kFixedSection31 = {1.0012866057871959, 1.5396008624416686, 0.7764912137337805,
                                           1.5396008624416686, 0.7777778195209764};
constexpr BiquadSection kFixedSection32 = {1.0000075737697713, -1.99868501126379, 0.9986842868997672,
                                           -1.99868501126379, 0.9986918606695385};

// Graph geometry in window pixels.
constexpr int kGraphLeft = 234;        // x of 20 Hz
constexpr double kCurveWidth = 1020.0; // curve points span three decades
constexpr int kZeroDbRow = 168;
constexpr double kLog10Of20 = 1.3010299956639813;
constexpr double kPointsPerDecade = 42.333333333333336; // 127 / 3
constexpr double kPixelsPerPoint = 7.96875;             // 1020 / 128
constexpr int kCrossoverLineOffset = 7;
constexpr int kCrossoverMarkerOffset = 12;
constexpr int kCrossoverMarkerTop = 173;

// Stored ranges. A value outside (only a machine or a file can bring one) is
// drawn as the nearest end.
constexpr uint16_t kFreqMin = 20, kFreqMax = 20000;
constexpr uint16_t kEqGainMax = 300; // 150 is 0 dB
constexpr uint8_t kEqQMin = 4, kEqQMax = 100;
constexpr uint8_t kShelfGainMax = 240;
constexpr uint8_t kShelfGainFlat = 120;
constexpr uint8_t kSlopeMax = 7;

uint16_t clampFreq(uint16_t f) { return std::clamp(f, kFreqMin, kFreqMax); }

// |H| of an n-th order crossover of type 0..2 at R = corner / w for the
// high-pass, w / corner for the low-pass. All three types share the first order.
double crossoverMagnitude(uint8_t type, int n, double R)
{
    if (n == 1)
        return 1.0 / std::sqrt(1.0 + R * R);
    const double Rn = std::pow(R, n);
    switch (type) {
    case 0: // Butterworth
        return 1.0 / std::sqrt(1.0 + std::pow(R, 2 * n));
    case 1: // Link(witz)
        return 1.0 / (1.0 + Rn);
    default: // Bessel
        return (2.0 * n - 1.0) / (Rn + 2.0 * n - 1.0);
    }
}

// Squared-magnitude terms of a section at one evaluation point, in quarter-dB.
double sectionQuarterDbAt(const BiquadSection &s, double C1, double C2)
{
    const double num = s.b0 * s.b0 + s.b1 * s.b1 + s.b2 * s.b2 + 2.0 * (s.b0 * s.b1 + s.b1 * s.b2) * C1 +
                       2.0 * s.b0 * s.b2 * C2;
    const double den =
        1.0 + s.a1 * s.a1 + s.a2 * s.a2 + 2.0 * (s.a1 + s.a1 * s.a2) * C1 + 2.0 * s.a2 * C2;
    const double M = num / den; // squared magnitude
    // M is 0 only for a zero on the axis point; a negative M can only be
    // rounding of such a zero. Either would make the logarithm non-finite.
    if (!(M > 0.0))
        return 0.0;
    return 40.0 * std::log(M) / kLn10;
}

// The band design from the centre gain as a magnitude ratio A.
BiquadSection designBand(double F, double A, double Q)
{
    // |H| is A at the centre; a cut uses the bandwidth scaled by A so that
    // it is the exact inverse of the boost of the same size.
    const double w0 = F * kDesignRadPerHz;
    const double X = A >= 1.0 ? 4.0 * Q : 4.0 * Q * A;
    const double s = std::sin(w0);
    const double r = (X - s) / (X + s);

    BiquadSection sec;
    sec.b0 = (1.0 + r + (1.0 - r) * A) / 2.0;
    sec.b1 = -(1.0 + r) * std::cos(w0);
    sec.b2 = (1.0 + r - (1.0 - r) * A) / 2.0;
    sec.a1 = sec.b1;
    sec.a2 = r;
    return sec;
}

} // namespace

BiquadSection eqBandSection(double freqHz, double gainDb, double q)
{
    return designBand(freqHz, std::pow(10.0, gainDb / 20.0), q);
}

BiquadSection eqBandSectionRaw(uint16_t rawFreq, uint16_t rawGain, uint8_t rawQ)
{
    const int g = std::min(rawGain, kEqGainMax);
    const double F = clampFreq(rawFreq);
    const double Q = std::clamp(rawQ, kEqQMin, kEqQMax) / 10.0;
    return designBand(F, std::pow(10.0, (g - 150) / 200.0), Q);
}

const BiquadSection &eqFixedSection(int which)
{
    return which == 0 ? kFixedSection31 : kFixedSection32;
}

EvalPoint evalPoint(double freqHz)
{
    return {std::cos(freqHz * kEvalRadPerHz), std::cos(freqHz * kEvalRadPerHz2)};
}

double sectionQuarterDb(const BiquadSection &s, double freqHz)
{
    const EvalPoint at = evalPoint(freqHz);
    return sectionQuarterDbAt(s, at.c1, at.c2);
}

double sectionDb(const BiquadSection &s, const EvalPoint &at)
{
    return sectionQuarterDbAt(s, at.c1, at.c2) / 4.0;
}

BandDesign eqBandDesign(double freqHz, double gainDb, double q)
{
    // Chain rule through the design: (gain, ln f, Q) -> (A, X, w0) -> (r, cos w0)
    // -> coefficients.
    const double A = std::pow(10.0, gainDb / 20.0);
    const double dA_dG = A * kLn10 / 20.0;
    const double w0 = freqHz * kDesignRadPerHz;
    const bool boost = A >= 1.0;
    const double X = boost ? 4.0 * q : 4.0 * q * A;
    const double dX_dG = boost ? 0.0 : 4.0 * q * dA_dG;
    const double dX_dQ = boost ? 4.0 : 4.0 * A;
    const double sn = std::sin(w0), cs = std::cos(w0);
    const double ds_dL = cs * w0, dc_dL = -sn * w0; // by ln f
    const double XS = X + sn;
    const double r = (X - sn) / XS;
    const double dr_dX = 2.0 * sn / (XS * XS);
    const double dr_ds = -2.0 * X / (XS * XS);

    BandDesign out;
    out.sec = designBand(freqHz, A, q);
    auto derive = [&](double *d, double dA, double dr, double dc) {
        d[0] = ((1.0 - r) * dA + (1.0 - A) * dr) / 2.0;
        d[1] = -cs * dr - (1.0 + r) * dc;
        d[2] = (-(1.0 - r) * dA + (1.0 + A) * dr) / 2.0;
        d[3] = dr;
    };
    derive(out.d[0], dA_dG, dr_dX * dX_dG, 0.0);
    derive(out.d[1], 0.0, dr_ds * ds_dL, dc_dL);
    derive(out.d[2], 0.0, dr_dX * dX_dQ, 0.0);
    return out;
}

double eqBandCentreScale()
{
    return kDesignRadPerHz / kEvalRadPerHz;
}

BandSlope eqBandSlope(const BandDesign &band, const EvalPoint &at)
{
    const BiquadSection &s = band.sec;
    const double C1 = at.c1, C2 = at.c2;
    const double num = s.b0 * s.b0 + s.b1 * s.b1 + s.b2 * s.b2 + 2.0 * (s.b0 * s.b1 + s.b1 * s.b2) * C1 +
                       2.0 * s.b0 * s.b2 * C2;
    const double den =
        1.0 + s.a1 * s.a1 + s.a2 * s.a2 + 2.0 * (s.a1 + s.a1 * s.a2) * C1 + 2.0 * s.a2 * C2;
    BandSlope out;
    if (!(num > 0.0) || !(den > 0.0))
        return out;
    out.db = 10.0 * std::log10(num / den);
    double *slopes[3] = {&out.dGain, &out.dLnFreq, &out.dQ};
    for (int p = 0; p < 3; ++p) {
        const double db0 = band.d[p][0], db1 = band.d[p][1], db2 = band.d[p][2], da2 = band.d[p][3];
        const double dnum = 2.0 * (s.b0 * db0 + s.b1 * db1 + s.b2 * db2) +
                            2.0 * C1 * (db0 * s.b1 + s.b0 * db1 + db1 * s.b2 + s.b1 * db2) +
                            2.0 * C2 * (db0 * s.b2 + s.b0 * db2);
        const double dden = 2.0 * (s.a1 * db1 + s.a2 * da2) + 2.0 * C1 * (db1 + db1 * s.a2 + s.a1 * da2) +
                            2.0 * C2 * da2;
        *slopes[p] = 10.0 / kLn10 * (dnum / num - dden / den);
    }
    return out;
}

double crossoverQuarterDb(uint8_t type, uint8_t slope, uint16_t cornerHz, double freqHz, bool highPass)
{
    if (type > 2)
        return 0.0;
    const int n = std::min(slope, kSlopeMax) + 1;
    const double wc = clampFreq(cornerHz) * kEvalRadPerHz;
    const double w = freqHz * 6.28 / 48000;
    const double R = highPass ? wc / w : w / wc;
    return 20.0 * 4.0 * std::log10(crossoverMagnitude(type, n, R));
}

double shelfQuarterDb(uint8_t rawGain, uint16_t rawFreq, double freqHz, bool highShelf)
{
    const uint8_t g = std::min(rawGain, kShelfGainMax);
    if (g == kShelfGainFlat)
        return 0.0;
    // Gain in dB is (g - 120) / 10, reached as A^2.
    const double A = std::pow(10.0, (g - 120) / 400.0);
    const double wc = clampFreq(rawFreq) * kEvalRadPerHz;
    const double q = kShelfQSquared;
    const double w = 6.28 * freqHz / 48000;
    const double L = (wc / w) * (wc / w);
    const double Rn = std::sqrt((1.0 - A * L) * (1.0 - A * L) + (A / q) * L);
    const double Td = std::sqrt((A - L) * (A - L) + (A / q) * L);
    // High shelf: 0 dB far below the corner, A^2 far above; low shelf the mirror.
    const double H = highShelf ? A * Td / Rn : A * Rn / Td;
    return 80.0 * std::log10(H);
}

void channelResponseDb(const ParamImage &image, int c, const double *freqHz, double *outDb, size_t n,
                       ResponseParts parts)
{
    for (size_t k = 0; k < n; ++k)
        outDb[k] = 0.0;
    if (c < 0 || c >= kChannels)
        return;
    const bool eqIn = !parts.followBypass || image.EQ_Enable(c) != 0;
    std::array<BiquadSection, kEqSections> sections;
    size_t count = 0;
    if (eqIn && parts.bands)
        for (int b = 0; b < kBands; ++b)
            sections[count++] = eqBandSectionRaw(uint16_t(readCh(image, FId::EQ_Freq, c, b)),
                                                 uint16_t(readCh(image, FId::EQ_Gain, c, b)),
                                                 uint8_t(readCh(image, FId::EQ_Q, c, b)));
    const int hpfType = readCh(image, FId::HPF_Type, c), hpfSlope = readCh(image, FId::HPF_Slope, c);
    const int hpfFreq = readCh(image, FId::HPF_Freq, c);
    const int lpfType = readCh(image, FId::LPF_Type, c), lpfSlope = readCh(image, FId::LPF_Slope, c);
    const int lpfFreq = readCh(image, FId::LPF_Freq, c);
    const int hsGain = readCh(image, FId::HighShift_Gain, c), hsFreq = readCh(image, FId::HighShift_Freq, c);
    const int lsGain = readCh(image, FId::LowShift_Gain, c), lsFreq = readCh(image, FId::LowShift_Freq, c);
    if (eqIn && parts.fixedSections) {
        sections[count++] = kFixedSection31;
        sections[count++] = kFixedSection32;
    }
    for (size_t k = 0; k < n; ++k) {
        const double f = freqHz[k];
        const EvalPoint at = evalPoint(f);
        double q = 0.0;
        for (size_t i = 0; i < count; ++i)
            q += sectionQuarterDbAt(sections[i], at.c1, at.c2);
        if (parts.crossovers) {
            if (image.HPF_Off(c) == 0)
                q += crossoverQuarterDb(uint8_t(hpfType), uint8_t(hpfSlope), uint16_t(hpfFreq), f, true);
            if (image.LPF_Off(c) == 0)
                q += crossoverQuarterDb(uint8_t(lpfType), uint8_t(lpfSlope), uint16_t(lpfFreq), f, false);
            q += shelfQuarterDb(uint8_t(hsGain), uint16_t(hsFreq), f, true);
            q += shelfQuarterDb(uint8_t(lsGain), uint16_t(lsFreq), f, false);
        }
        outDb[k] = q / 4.0;
    }
}

ResponseMath::ResponseMath(const ParamImage &image) : image_(image)
{
    for (int k = 0; k < kAxisPoints; ++k) {
        freqAxis_[size_t(k)] = std::exp(k * kAxisStep + kAxisStart);
        omegaAxis_[size_t(k)] = freqAxis_[size_t(k)] * 6.28 / 48000;
    }
    // x never changes afterwards: 234 (20 Hz) .. 1254 (20 kHz).
    for (auto &row : points_)
        for (int k = 0; k < kAxisPoints; ++k)
            row[size_t(k)] = QPoint(int(k * kCurveWidth / 127 + kGraphLeft), kZeroDbRow);
}

void ResponseMath::EQ_Response_Update(int c)
{
    if (c < 0 || c >= kChannels)
        return;

    for (int b = 0; b < kBands; ++b)
        sections_[size_t(b)] = eqBandSectionRaw(uint16_t(readCh(image_, FId::EQ_Freq, c, b)),
                                                uint16_t(readCh(image_, FId::EQ_Gain, c, b)),
                                                uint8_t(readCh(image_, FId::EQ_Q, c, b)));
    sections_[kBands] = kFixedSection31;
    sections_[kBands + 1] = kFixedSection32;

    Table &out = eq_[size_t(c)];
    for (int k = 0; k < kAxisPoints; ++k) {
        const EvalPoint at = evalPoint(freqAxis_[size_t(k)]);
        double sum = 0.0;
        for (const BiquadSection &s : sections_)
            sum += sectionQuarterDbAt(s, at.c1, at.c2);
        out[size_t(k)] = sum;
    }
}

void ResponseMath::HPF_Response_Update(int c)
{
    crossoverUpdate(c, Side::High);
}

void ResponseMath::LPF_Response_Update(int c)
{
    crossoverUpdate(c, Side::Low);
}

void ResponseMath::crossoverUpdate(int c, Side side)
{
    if (c < 0 || c >= kChannels)
        return;
    const bool high = side == Side::High;
    const uint16_t F = uint16_t(readCh(image_, high ? FId::HPF_Freq : FId::LPF_Freq, c));

    // The corner line sits 7 px and the marker 12 px inside the pass band side
    // of the corner's x.
    const int X = Freq_To_X(F);
    CrossoverMarks &marks = high ? hpfMarks_ : lpfMarks_;
    marks.Channel = c;
    marks.Line_X = high ? X + kCrossoverLineOffset : X - kCrossoverLineOffset;
    marks.Marker_Left = high ? X + kCrossoverMarkerOffset : X - kCrossoverMarkerOffset;
    marks.Marker_Top = kCrossoverMarkerTop;
    if (sink_) {
        if (high)
            sink_->hpfMarksPlaced(marks);
        else
            sink_->lpfMarksPlaced(marks);
    }

    Table &filter = high ? hpfFilter_[size_t(c)] : lpfFilter_[size_t(c)];
    const uint8_t off = high ? image_.HPF_Off(c) : image_.LPF_Off(c);
    const uint8_t type = uint8_t(readCh(image_, high ? FId::HPF_Type : FId::LPF_Type, c));
    if (off != 0) {
        filter.fill(0.0);
    } else if (type <= 2) {
        const uint8_t slope = uint8_t(readCh(image_, high ? FId::HPF_Slope : FId::LPF_Slope, c));
        for (int k = 0; k < kAxisPoints; ++k)
            filter[size_t(k)] = crossoverQuarterDb(type, slope, F, freqAxis_[size_t(k)], high);
    }
    // An unknown type leaves `filter` as the last known curve of this channel.

    if (high) {
        hpf_[size_t(c)] = filter;
        HighShift_Response_Add(c);
    } else {
        lpf_[size_t(c)] = filter;
        LowShift_Response_Add(c);
    }
}

void ResponseMath::HighShift_Response_Add(int c)
{
    shelfAdd(hpf_[size_t(c)], uint8_t(readCh(image_, FId::HighShift_Gain, c)),
             uint16_t(readCh(image_, FId::HighShift_Freq, c)), Side::High);
}

void ResponseMath::LowShift_Response_Add(int c)
{
    shelfAdd(lpf_[size_t(c)], uint8_t(readCh(image_, FId::LowShift_Gain, c)),
             uint16_t(readCh(image_, FId::LowShift_Freq, c)), Side::Low);
}

void ResponseMath::shelfAdd(Table &out, uint8_t rawGain, uint16_t rawFreq, Side side) const
{
    if (std::min(rawGain, kShelfGainMax) == kShelfGainFlat)
        return;
    for (int k = 0; k < kAxisPoints; ++k)
        out[size_t(k)] += shelfQuarterDb(rawGain, rawFreq, freqAxis_[size_t(k)], side == Side::High);
}

void ResponseMath::Curve_Points_Update(int c)
{
    if (c < 0 || c >= kChannels)
        return;
    // Bounds the int conversion only; the tables stay within a few thousand
    // units for any image.
    constexpr double kYLimit = 1.0e6;
    for (int k = 0; k < kAxisPoints; ++k) {
        double y = kZeroDbRow - (hpf_[size_t(c)][size_t(k)] + lpf_[size_t(c)][size_t(k)] +
                                 eq_[size_t(c)][size_t(k)]);
        if (std::isnan(y))
            y = kZeroDbRow;
        y = std::clamp(y, -kYLimit, kYLimit);
        points_[size_t(c)][size_t(k)].setY(int(y)); // toward zero
    }
}

int ResponseMath::Freq_To_X(double f)
{
    if (!(f >= kFreqMin)) // also NaN
        f = kFreqMin;
    if (f > kFreqMax)
        f = kFreqMax;
    // 337.34375 px per decade, not the 340 of the curve points: a marker and the
    // curve point of the same frequency drift apart by up to 13 px near 20 kHz.
    double v = (std::log10(f) - kLog10Of20) * kPointsPerDecade * kPixelsPerPoint;
    if (f == kFreqMax)
        v -= 5;
    return int(v + kGraphLeft);
}

uint16_t ResponseMath::X_To_Freq(int x)
{
    double f = std::pow(10.0, (double(x) - kGraphLeft) / kPixelsPerPoint / kPointsPerDecade + kLog10Of20);
    // A marker at its right drag limit (left edge 1246, 19995.7 Hz) stores 20 kHz.
    if (f >= 19995)
        f += 5;
    if (f >= kFreqMax)
        return kFreqMax;
    if (f < kFreqMin)
        return kFreqMin;
    return uint16_t(f);
}

} // namespace kx
