// Stored value <-> shown value. Every editor uses these, so a formula is
// written once. Texts use fixed notation as the editors show them.
#pragma once

#include <QString>
#include <cstdint>

namespace kx {

// One delay step is 1 cm of sound path: 1 / 340 m/s = 0.0294176 ms.
constexpr double kMsPerDelayStep = 0.0294176;
constexpr int kDelayMax = 668;

constexpr int kVolumeMax = 600;    // 0 dB
constexpr int kInputGainMax = 630; // +3 dB
constexpr int kEqGainFlat = 150;   // 0 dB
constexpr int kEqGainMax = 300;
constexpr int kShelfGainFlat = 120; // 0 dB
constexpr int kShelfGainMax = 240;
constexpr int kFreqMin = 20;
constexpr int kFreqMax = 20000;
constexpr int kQMin = 4;   // Q 0.4
constexpr int kQMax = 100; // Q 10.0

// Volumes, master volume and input gains: dB = v/10 - 60.
inline double volumeDb(int v) { return v / 10.0 - 60.0; }
// EQ band gain: dB = (v - 150)/10.
inline double eqGainDb(int v) { return (v - kEqGainFlat) / 10.0; }
// Q stored as Q x 10.
inline double qValue(int v) { return v / 10.0; }
// Shelf gain: dB = v/10 - 12.
inline double shelfGainDb(int v) { return v / 10.0 - 12.0; }
// Delay steps to milliseconds.
inline double delayMs(int d) { return d * kMsPerDelayStep; }

// "-12.5dB": one decimal, "dB" without a space.
QString volumeText(int v);
QString shelfGainText(int v);
// "-2.7": one decimal, no unit.
QString eqGainText(int v);
QString qText(int v);
// Whole Hz.
QString freqText(int hz);
// Delay in the unit chosen: whole cm ("120"), or ms with two decimals
// ("2.94"); the longest delay reads "20.00" ms.
QString delayText(int d, bool inCm);

// The delay text of the delay fields and the car plan, in the unit chosen by
// the console's flag (Delay_Unit_Cm: 1 cm, 0 ms). In ms it also writes one
// debug trace line with the value shown.
QString GetDelayDisplayStr(int d, int Delay_Unit_Cm);


// Entered value back to the stored one, for editors that round to nearest:
// (dB + 60) x 10 + 0.5 truncated.
int volumeFromDb(double db);
// Milliseconds back to delay steps, before the editor's own rounding.
inline double delayStepsFromMs(double ms) { return ms / kMsPerDelayStep; }

// Input sensitivity, byte k of Input_Sensitivity (k 0..6: HI CH1-2, AUX-2,
// BT, OPT, COAX, HI CH3-4, HI CH7-8). A larger byte is a more sensitive input.
enum class SensitivityKind { HighLevel, Aux, Digital };
constexpr int kSensitivityBytes = 7;
SensitivityKind sensitivityKind(int k);
// What the dialog's upper (or only) field shows for byte s: high-level
// "8.0V" .. "5.7V", auxiliary (48 - s)/10 "V", digital s/10 "dB".
QString sensitivityText(SensitivityKind kind, int s);
// The lower field of a high-level row: (205 - s)/10 "V".
QString sensitivityLowerText(int s);

} // namespace kx
