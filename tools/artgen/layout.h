// Widget geometry of the forms that the backgrounds line up with, in window
// pixels, and the graph's pixel mapping. These are the form's fixed positions;
// a background that disagrees with them puts its frames and captions beside
// the widgets instead of behind them.
#pragma once

#include <cmath>

namespace artgen
{
namespace layout
{

// Graph: frequency f (Hz) to window x. 337.34375 pixels per decade from
// x 234 at 20 Hz; exactly 20000 Hz is pulled 5 pixels left (to 1241).
inline int freqToX(double f)
{
    double v = (std::log10(f) - 1.3010299956639813) * 42.333333333333336 * 7.96875;
    if (f == 20000.0) v -= 5;
    return static_cast<int>(v + 234);
}
// Graph: level in dB to window y; 0 dB on row 168, 4 pixels per dB, up positive.
inline int dbToY(double db)
{
    return static_cast<int>(168 - db * 4);
}

constexpr int kGraphRight = 1253; // last column the curve paints

// The frequencies of the axis labels Edit_L_4 .. Edit_L_12 (y 242, 31 x 18).
constexpr int kAxisFreqs[9] = {20, 50, 100, 500, 1000, 2000, 5000, 10000, 20000};

// EQ band columns: x of Edit_EQ_Freq_N (rows y 287 / 305 / 323, 33 x 16; the
// Q and gain fields stand within a pixel of it); Slider_EQ_Gain_Bar_N is 16 x 91
// at y 352, BT_LED_N 10 x 11 at y 450.
constexpr int kBands = 31;
constexpr int kEqFreqX[kBands] = {224, 258, 291,  325,  358,  391,  424,  458,  490, 524, 558,
                                  591, 624, 657,  689,  723,  757,  790,  823,  857, 890, 922,
                                  957, 989, 1022, 1055, 1089, 1123, 1156, 1189, 1223};
constexpr int kEqFreqY = 287, kEqQY = 305, kEqGainY = 323, kEqFieldW = 33, kEqFieldH = 16;
constexpr int kEqSliderY = 352, kEqSliderH = 91;

// Channel strips: x of each column's widgets, channel N at index N - 1.
constexpr int kChannels = 10;
constexpr int kChNameX[kChannels] = {21, 147, 272, 399, 523, 649, 774, 899, 1025, 1155};   // y 510, 88 x 15
constexpr int kChVolX[kChannels] = {17, 145, 268, 394, 520, 647, 770, 895, 1023, 1151};    // y 533, 48 x 16
constexpr int kChSliderX[kChannels] = {22, 148, 274, 399, 524, 652, 776, 903, 1027, 1159}; // y 564, 16 x 116
// BT_Sync_A<NN>k, k = 1..4 at kChSyncY, 15 x 15 (channel 2's first key is at 221).
constexpr int kChSyncX[kChannels] = {96, 220, 346, 472, 595, 723, 847, 972, 1098, 1229};
constexpr int kChPhaseX[kChannels] = {77, 201, 327, 454, 578, 706, 830, 955, 1080, 1210}; // y 612, 31 x 18
constexpr int kChDelayX[kChannels] = {63, 190, 312, 441, 564, 696, 816, 943, 1069, 1201}; // y 670, 48 x 16
constexpr int kChSyncY[4] = {538, 554, 570, 587};
// BT_CHn (74 x 22) stands at y 480 and BT_CH_NAME_N (88 x 15) at y 510.
constexpr int kChVolY = 533, kChSliderY = 564, kChSliderH = 116;
constexpr int kChPhaseY = 612, kChMuteY = 632, kChDelayY = 670;

// Matrix dialog (1061 x 688).
constexpr int kMxSourceX[5] = {74, 282, 491, 690, 918}; // source buttons, 98 x 24
constexpr int kMxSourceY[5] = {14, 14, 14, 18, 18};
constexpr int kMxGainEditX[5] = {19, 232, 444, 657, 867};   // 48 x 16 at y 52 / 53
constexpr int kMxGainSliderX[5] = {77, 289, 501, 713, 925}; // 122 x 15 at y 54
// Output headers BT_CH1 .. BT_CH10 stand at y 92 (74 x 22), their role menus at y 125.
constexpr int kMxCellSliderX[10] = {74, 173, 273, 374, 474, 574, 674, 774, 874, 974}; // 72 x 15
constexpr int kMxCellEditX[10] = {114, 213, 313, 415, 514, 614, 714, 814, 914, 1014}; // 28 x 16
constexpr int kMxRowSliderY[8] = {163, 217, 271, 325, 380, 434, 488, 542};
constexpr int kMxRowEditY[8] = {181, 235, 289, 343, 398, 452, 506, 560};
constexpr int kMxPhaseY[8] = {182, 236, 288, 342, 396, 454, 504, 560}; // BT_Phase_n at x 16, 31 x 18

} // namespace layout
} // namespace artgen
