// Magnitude response of an output channel for the graph: the 31 equaliser
// bands, the two crossovers with their shelves, and the mapping of the result
// to window pixels. Display only; the machine filters with its own copy of the
// raw parameters. No widget code: the crossover routines report where their
// corner line and marker go, and the graph widget moves its children from that.
//
// Response units are quarter-dB (80 * log10 of a magnitude ratio), so one unit
// is one vertical pixel of the graph; y 168 is 0 dB.
#pragma once

#include "model/param_image.h"

#include <QPoint>
#include <array>
#include <cstdint>

namespace kx {

constexpr int kAxisPoints = 128;
constexpr int kEqSections = kBands + 2; // 31 bands and the two fixed sections

// One second-order section; a0 is 1.
struct BiquadSection {
    double b0, b1, b2, a1, a2;
};

// The section and filter formulas as functions of any frequency, shared by the
// 128-point curve below and by the measurement fit (measure/). Frequencies in
// Hz; results in quarter-dB (graph units) unless the name says dB. The raw
// variants take stored values and clamp them to their stored ranges as the
// graph does.

// One EQ band's section from its real values (gain in dB, Q as shown); the
// band design the machine uses: |H| at the centre is the gain, a cut is the
// exact inverse of the boost of the same size.
BiquadSection eqBandSection(double freqHz, double gainDb, double q);
BiquadSection eqBandSectionRaw(uint16_t rawFreq, uint16_t rawGain, uint8_t rawQ);
// The two constant sections every channel's EQ carries after its 31 bands.
const BiquadSection &eqFixedSection(int which); // 0 or 1
// Magnitude of a section at freqHz, quarter-dB; 0 where the squared magnitude
// is not positive (a zero on that frequency).
double sectionQuarterDb(const BiquadSection &s, double freqHz);

// One band's magnitude in dB at a frequency, with its exact derivatives by the
// band's gain (dB), the natural logarithm of its frequency and its Q. The
// derivative by gain is one-sided (from above) at 0 dB, where the design
// changes from cut to boost.
struct BandSlope {
    double db = 0, dGain = 0, dLnFreq = 0, dQ = 0;
};
// Evaluation terms of one frequency, computed once per grid point.
struct EvalPoint {
    double c1 = 1, c2 = 1; // cos(w), cos(2w) at the machine's evaluation scale
};
EvalPoint evalPoint(double freqHz);
// A band's section with the derivatives of its coefficients (b0, b1, b2, a2;
// a1 is b1) by gain, ln f and Q, computed once per band and parameter set.
struct BandDesign {
    BiquadSection sec;
    double d[3][4]; // [gain, ln f, Q][b0, b1, b2, a2]
};
BandDesign eqBandDesign(double freqHz, double gainDb, double q);
// Where a band designed for F Hz peaks on the evaluation scale, as a factor of
// F (a little above 1: the design and evaluation use different values of pi).
double eqBandCentreScale();
BandSlope eqBandSlope(const BandDesign &band, const EvalPoint &at);
double sectionDb(const BiquadSection &s, const EvalPoint &at); // dB, 0 at a zero

// A high-pass (highPass) or low-pass crossover of type 0..2 (Butterworth,
// Linkwitz, Bessel) and slope 0..7 (-6..-48 dB/oct) at corner cornerHz. Types
// above 2 are not drawn by these (0 returned); the graph keeps its last curve.
double crossoverQuarterDb(uint8_t type, uint8_t slope, uint16_t cornerHz, double freqHz, bool highPass);
// A high shelf (HighShift, highShelf) or low shelf (LowShift) from its stored
// gain (0..240, 120 flat) and frequency.
double shelfQuarterDb(uint8_t rawGain, uint16_t rawFreq, double freqHz, bool highShelf);

// Which parts of a channel's processing a response includes.
struct ResponseParts {
    bool bands = true;        // the 31 EQ bands
    bool fixedSections = true; // the two constant EQ sections
    bool crossovers = true;   // both crossovers and both shelves
    bool followBypass = true; // a bypassed EQ (EQ_Enable 0) contributes nothing
};
// Channel c's (0..9) response at each frequency, dB, from an image, with the
// stored values read as the console reads them (fields::repaired: a crossover
// type above 2 is a Butterworth, a slope above 7 is -24 dB/oct).
void channelResponseDb(const ParamImage &image, int c, const double *freqHz, double *outDb, size_t n,
                       ResponseParts parts = {});

// Where a crossover routine put its corner line and marker, in window pixels.
struct CrossoverMarks {
    static constexpr int Marker_Size = 16; // width and height
    int Channel = -1;   // channel whose routine placed them; -1 before the first placement
    int Line_X = 0;     // x of both ends of the dotted line; its y ends are the widget's
    int Marker_Left = 0;
    int Marker_Top = 0;
};

// Told of every placement, including those made for channels drawn only as part
// of a group, so the marker shows the corner of the last channel computed.
class CrossoverMarkSink
{
public:
    virtual ~CrossoverMarkSink() = default;
    virtual void hpfMarksPlaced(const CrossoverMarks &marks) = 0;
    virtual void lpfMarksPlaced(const CrossoverMarks &marks) = 0;
};

// The response tables of all ten channels. One instance per console window,
// reading the parameters from the image it was given (which must outlive it).
//
// Values read from the image are drawn as the nearest value of their stored
// range (frequencies 20..20000 Hz, EQ gain 0..300, Q 4..100, shelf gain 0..240,
// slope 0..7), so an image from a file or a machine can never produce a
// division by zero or a non-finite point. A crossover type above 2 keeps the
// channel's previous crossover curve; the shelf is still added, once.
class ResponseMath
{
public:
    explicit ResponseMath(const ParamImage &image);

    // Optional; not owned. Called on every crossover placement.
    void setMarkSink(CrossoverMarkSink *sink) { sink_ = sink; }

    // Recompute one channel, 0..9 (other indices are ignored). Each editing
    // path calls the routine of what it changed and then Curve_Points_Update.
    void EQ_Response_Update(int c);
    void HPF_Response_Update(int c); // high-pass and HighShift; places the high-pass marks
    void LPF_Response_Update(int c); // low-pass and LowShift; places the low-pass marks
    void Curve_Points_Update(int c);

    // x pixel of a frequency in Hz (markers, lines, labels); frequencies outside
    // 20..20000 (and NaN) are placed as the nearest end.
    static int Freq_To_X(double f);
    // Frequency in Hz of a marker's left edge, 20..20000.
    static uint16_t X_To_Freq(int x);

    // Read-only views. Channel c must be 0..9.
    const std::array<double, kAxisPoints> &Freq_Axis() const { return freqAxis_; }
    const std::array<double, kAxisPoints> &Omega_Axis() const { return omegaAxis_; }
    // Sections of the channel last passed to EQ_Response_Update (index = band, then 31 and 32).
    const std::array<BiquadSection, kEqSections> &EQ_Sections() const { return sections_; }
    const std::array<double, kAxisPoints> &EQ_Response(int c) const { return eq_[size_t(c)]; }
    const std::array<double, kAxisPoints> &HPF_Response(int c) const { return hpf_[size_t(c)]; }
    const std::array<double, kAxisPoints> &LPF_Response(int c) const { return lpf_[size_t(c)]; }
    const std::array<QPoint, kAxisPoints> &Curve_Points(int c) const { return points_[size_t(c)]; }
    const CrossoverMarks &HPF_Marks() const { return hpfMarks_; }
    const CrossoverMarks &LPF_Marks() const { return lpfMarks_; }

private:
    using Table = std::array<double, kAxisPoints>;
    enum class Side { High, Low };

    void crossoverUpdate(int c, Side side);
    void HighShift_Response_Add(int c);
    void LowShift_Response_Add(int c);
    void shelfAdd(Table &out, uint8_t rawGain, uint16_t rawFreq, Side side) const;

    const ParamImage &image_;
    CrossoverMarkSink *sink_ = nullptr;

    Table freqAxis_;
    Table omegaAxis_;
    std::array<BiquadSection, kEqSections> sections_{};
    std::array<Table, kChannels> eq_{};
    std::array<Table, kChannels> hpf_{};
    std::array<Table, kChannels> lpf_{};
    // Crossover part alone, kept so that an unknown type can redraw the last
    // known curve and add the shelf once instead of onto its previous sum.
    std::array<Table, kChannels> hpfFilter_{};
    std::array<Table, kChannels> lpfFilter_{};
    std::array<std::array<QPoint, kAxisPoints>, kChannels> points_;
    CrossoverMarks hpfMarks_;
    CrossoverMarks lpfMarks_;
};

} // namespace kx
