// Positions of the repeated widget families of the main window, in window
// pixels. They line up with the scales and frames painted into
// MainBackGround.png; the columns were placed by hand on the artwork, so the x
// positions are listed one by one and must not be replaced by a pitch.
#pragma once

namespace kx::form
{

inline constexpr int kBandColumns = 31;
inline constexpr int kChannelStrips = 10;
inline constexpr int kSyncGroups = 4;
inline constexpr int kAxisLabels = 12;

// One row of a family: top edge and size, shared by every member.
struct RowShape {
    int y, width, height;
};

// EQ band columns (band N = row N - 1).
inline constexpr RowShape kEqFreqRow{287, 33, 16};
inline constexpr RowShape kEqQRow{305, 33, 16};
inline constexpr RowShape kEqGainRow{323, 33, 16};
inline constexpr RowShape kEqSliderRow{352, 16, 91};
inline constexpr RowShape kLedRow{450, 10, 11};
inline constexpr RowShape kBandTagRow{180, 18, 18};
// The tag of band 11 alone is 20 x 20.
inline constexpr int kWideBandTagIndex = 10;
inline constexpr int kWideBandTagSize = 20;

struct BandColumnX {
    int freq, q, gain, slider, led, tag; // Edit_EQ_Freq_N, Edit_EQ_Q_N, Edit_EQ_Gain_N,
                                         // Slider_EQ_Gain_Bar_N, BT_LED_N, Edit_Label_N
};

// clang-format off
inline constexpr BandColumnX kBandColumnX[kBandColumns] = {
    //freq    q  gain slider  led   tag     band
    { 224,  225,  225,  231,  235,  250}, // 1
    { 258,  258,  258,  265,  269,  274}, // 2
    { 291,  292,  292,  299,  302,  302}, // 3
    { 325,  325,  325,  332,  336,  328}, // 4
    { 358,  358,  358,  366,  369,  354}, // 5
    { 391,  390,  391,  399,  402,  380}, // 6
    { 424,  424,  425,  432,  436,  404}, // 7
    { 458,  457,  458,  465,  469,  428}, // 8
    { 490,  490,  491,  499,  503,  450}, // 9
    { 524,  523,  523,  532,  536,  472}, // 10
    { 558,  557,  557,  565,  569,  498}, // 11
    { 591,  591,  591,  599,  602,  526}, // 12
    { 624,  624,  624,  632,  636,  552}, // 13
    { 657,  657,  657,  665,  668,  572}, // 14
    { 689,  689,  690,  698,  702,  594}, // 15
    { 723,  723,  723,  732,  735,  620}, // 16
    { 757,  757,  757,  764,  767,  644}, // 17
    { 790,  790,  790,  797,  800,  670}, // 18
    { 823,  823,  824,  830,  833,  692}, // 19
    { 857,  856,  857,  864,  868,  716}, // 20
    { 890,  889,  889,  897,  901,  752}, // 21
    { 922,  922,  923,  930,  934,  774}, // 22
    { 957,  956,  956,  964,  967,  798}, // 23
    { 989,  989,  989,  997, 1001,  822}, // 24
    {1022, 1022, 1023, 1030, 1034,  846}, // 25
    {1055, 1057, 1057, 1064, 1067,  868}, // 26
    {1089, 1089, 1090, 1097, 1100,  892}, // 27
    {1123, 1123, 1123, 1130, 1134,  914}, // 28
    {1156, 1157, 1156, 1163, 1167,  936}, // 29
    {1189, 1190, 1190, 1197, 1200,  962}, // 30
    {1223, 1222, 1223, 1231, 1235,  990}, // 31
};
// clang-format on

// Channel strips (channel N = row N - 1).
inline constexpr RowShape kChannelButtonRow{480, 74, 22};
inline constexpr RowShape kChannelNameRow{510, 88, 15};
inline constexpr RowShape kChannelVolumeRow{533, 48, 16};
inline constexpr RowShape kChannelSliderRow{564, 16, 116};
inline constexpr RowShape kSoloRow{588, 15, 15};
inline constexpr RowShape kPhaseRow{612, 31, 18};
inline constexpr RowShape kMuteRow{632, 31, 18};
inline constexpr RowShape kDelayRow{670, 48, 16};
// Group buttons BT_Sync_A<NN><k>: 15 x 15, one row per group k = 1 ... 4.
inline constexpr int kSyncRowY[kSyncGroups] = {538, 554, 570, 587};
inline constexpr int kSyncSize = 15;

struct ChannelColumnX {
    int button, name, volume, slider; // BT_CHN, BT_CH_NAME_N, Edit_CHVol_N, Slider_CHVol_Bar_N
    int syncGroup1, syncGroups2to4;   // BT_Sync_A<NN>1, BT_Sync_A<NN>2 ... 4
    int solo, phase, mute, delay;     // BT_SOLO_N, BT_Phase_N, BT_Mute_N, Edit_CHDelay_N
    const char *roleCaption;          // initial text of BT_CH_NAME_N (UTF-8), rewritten at start
};

// clang-format off
inline constexpr ChannelColumnX kChannelColumnX[kChannelStrips] = {
    //btn  name   vol  sldr sync1 sync2-4 solo phase mute delay caption       channel
    {  29,   21,   17,   22,   96,   96,   78,   77,   77,   63, "前左全频"}, // 1
    { 156,  147,  145,  148,  221,  220,  202,  201,  201,  190, "前右全频"}, // 2
    { 280,  272,  268,  274,  346,  346,  328,  327,  327,  312, "后左全频"}, // 3
    { 405,  399,  394,  399,  472,  472,  454,  454,  454,  441, "后右全频"}, // 4
    { 530,  523,  520,  524,  595,  595,  576,  578,  578,  564, "中置"}, // 5
    { 655,  649,  647,  652,  723,  723,  704,  706,  706,  696, "单超低"}, // 6
    { 780,  774,  770,  776,  847,  847,  824,  830,  830,  816, "后右全频"}, // 7
    { 905,  899,  895,  903,  972,  972,  952,  955,  954,  943, "前左全频"}, // 8
    {1031, 1025, 1023, 1027, 1098, 1098, 1078, 1080, 1080, 1069, "后左全频"}, // 9
    {1161, 1155, 1151, 1159, 1229, 1229, 1208, 1210, 1210, 1201, "前右全频"}, // 10
};
// clang-format on

// Axis labels Edit_L_1 ... Edit_L_12 over the response graph, 31 x 18.
inline constexpr int kAxisLabelWidth = 31;
inline constexpr int kAxisLabelHeight = 18;

struct AxisLabel {
    int x, y;
    const char *text;
};

// clang-format off
inline constexpr AxisLabel kAxisLabel[kAxisLabels] = {
    { 194,  80, "+20"},    // Edit_L_1
    { 194, 156, "0"},      // Edit_L_2
    { 194, 230, "-20"},    // Edit_L_3
    { 212, 242, "20"},     // Edit_L_4
    { 344, 242, "50"},     // Edit_L_5
    { 448, 242, "100"},    // Edit_L_6
    { 688, 242, "500"},    // Edit_L_7
    { 790, 242, "1000"},   // Edit_L_8
    { 888, 242, "2k"},     // Edit_L_9
    {1024, 242, "5k"},     // Edit_L_10
    {1128, 242, "10k"},    // Edit_L_11
    {1222, 242, "20k"},    // Edit_L_12
};
// clang-format on

} // namespace kx::form
