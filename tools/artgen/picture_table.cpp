// The console's pictures, as data.
//
// How to add a picture:
//  1. Add one row below: the resource name (without ".png"), which states the
//     row stands for, its size in pixels (the size of the widget that shows it,
//     so border-image never has to stretch it), the painter (Kind), the Chinese
//     and English lettering, an ink colour and a kind-specific variant.
//  2. States::Trio turns "Base" into BaseNor, BaseEnter and BaseOn, States::Duo
//     into BaseNor and BaseOn; States::Plain draws exactly the name given, in
//     the row's own look.
//  3. Give English lettering (not nullptr) when the picture carries words: the
//     generator then also draws "<name>_EN.png" with it. Pictures without
//     words (symbols, "CH1") pass nullptr and exist once.
//  4. Backgrounds name their layout in `variant` (art.h: Layout) and draw their
//     own captions. They are listed once per language, the English row with
//     "EN" in the English column, because the English names do not all follow
//     one rule ("GainForm_En").
//  5. A new kind of picture needs a painter in controls.cpp (or a layout in
//     backgrounds.cpp) and a case in paintControl.
//  6. Add the name to the list in tests/resources/tst_resources.cpp.
// Nothing else: the build draws every row into the bundle under ":/PNG/".
#include "tools/artgen/art.h"

namespace artgen
{

namespace
{
constexpr QRgb kNone = 0;
constexpr QRgb kRed = 0xffd83a3a;
constexpr QRgb kGreen = 0xff2fb457;
constexpr QRgb kOrange = 0xffef8a1c;
constexpr QRgb kPurple = 0xff9a4ee0;
constexpr QRgb kYellow = 0xffe8c21e;
constexpr QRgb kAccent = 0xff1a7ba9;
constexpr QRgb kHighPass = 0xffef9a2a;
constexpr QRgb kLowPass = 0xff34a8dc;
} // namespace

const std::vector<PictureRow> &pictureTable()
{
    using S = States;
    using K = Kind;
    using L = Look;
    static const std::vector<PictureRow> rows = {
        // name, states, look, w, h, kind, Chinese, English, ink, variant

        // Input sources (main window row, y 43; the matrix dialog's headers).
        {"Hl", S::Trio, L::Nor, 98, 24, K::Source, "高电平", "HI-LEVEL", kNone, 0},
        {"AUX", S::Trio, L::Nor, 98, 24, K::Source, "辅助", "AUX", kNone, 1},
        {"Bt", S::Trio, L::Nor, 98, 24, K::Source, "蓝牙", "BT", kNone, 2},
        {"Opti", S::Trio, L::Nor, 98, 24, K::Source, "光纤", "OPT", kNone, 3},
        {"Coax", S::Trio, L::Nor, 98, 24, K::Source, "同轴", "COAX", kNone, 4},

        // EQ and routing commands of the left panel (74 x 26).
        {"Peq", S::Trio, L::Nor, 74, 26, K::Command, "参量EQ", "PEQ", kNone, 0},
        {"EqGrap", S::Trio, L::Nor, 74, 26, K::Command, "图示EQ", "GEQ", kNone, 0},
        {"EqReset", S::Trio, L::Nor, 74, 26, K::Command, "EQ复位", "EQ RESET", kNone, 0},
        {"AuxDisp", S::Trio, L::Nor, 74, 26, K::Command, "曲线叠加", "OVERLAY", kNone, 0},
        {"EqBypass", S::Trio, L::Nor, 74, 26, K::Command, "EQ旁通", "BYPASS", kNone, 0},
        {"UniAdjLR", S::Trio, L::Nor, 74, 26, K::Command, "左右联调", "L/R LINK", kNone, 0},
        {"SourceSet", S::Trio, L::Nor, 74, 26, K::Command, "音源设置", "SOURCE", kNone, 0},
        {"AllocMap", S::Trio, L::Nor, 74, 26, K::Command, "延时分配", "DELAY MAP", kNone, 0},

        // Top bar: menus (the On picture is their hover state) and the link button.
        {"MenuScene", S::Duo, L::Nor, 60, 21, K::Menu, "场景", "SCENE", kNone, 0},
        {"MenuOpti", S::Duo, L::Nor, 60, 21, K::Menu, "选项", "OPTION", kNone, 0},
        {"Disconnect", S::Plain, L::Nor, 88, 21, K::Connect, "断开", "OFFLINE", kNone, 0},
        {"ConnectNor", S::Plain, L::Enter, 88, 21, K::Connect, "联机", "CONNECT", kNone, 0},
        {"ConnectOn", S::Plain, L::On, 88, 21, K::Connect, "已联机", "ONLINE", kNone, 0},
        {"MainMin", S::Plain, L::Nor, 12, 4, K::WindowButton, "", nullptr, kNone, 1},
        {"MainMinEnter", S::Plain, L::Enter, 12, 4, K::WindowButton, "", nullptr, kNone, 1},
        {"MainMinOn", S::Plain, L::On, 12, 4, K::WindowButton, "", nullptr, kNone, 1},
        {"MainClose", S::Plain, L::Nor, 12, 12, K::WindowButton, "", nullptr, kNone, 0},
        {"MainCloseEnter", S::Plain, L::Enter, 12, 12, K::WindowButton, "", nullptr, kNone, 0},
        {"MainCloseOn", S::Plain, L::On, 12, 12, K::WindowButton, "", nullptr, kNone, 0},

        // Channel selectors (74 x 22); variant = channel index for the curve colour.
        {"CH1", S::Trio, L::Nor, 74, 22, K::Channel, "CH1", nullptr, kNone, 0},
        {"CH2", S::Trio, L::Nor, 74, 22, K::Channel, "CH2", nullptr, kNone, 1},
        {"CH3", S::Trio, L::Nor, 74, 22, K::Channel, "CH3", nullptr, kNone, 2},
        {"CH4", S::Trio, L::Nor, 74, 22, K::Channel, "CH4", nullptr, kNone, 3},
        {"CH5", S::Trio, L::Nor, 74, 22, K::Channel, "CH5", nullptr, kNone, 4},
        {"CH6", S::Trio, L::Nor, 74, 22, K::Channel, "CH6", nullptr, kNone, 5},
        {"CH7", S::Trio, L::Nor, 74, 22, K::Channel, "CH7", nullptr, kNone, 6},
        {"CH8", S::Trio, L::Nor, 74, 22, K::Channel, "CH8", nullptr, kNone, 7},
        {"CH9", S::Trio, L::Nor, 74, 22, K::Channel, "CH9", nullptr, kNone, 8},
        {"CH10", S::Trio, L::Nor, 74, 22, K::Channel, "CH10", nullptr, kNone, 9},

        // Channel strip: polarity, mute, group keys (15 x 15) and solo.
        {"CHPhaseNonInv", S::Plain, L::Nor, 31, 18, K::Phase, "正相", "0°", kNone, 0},
        {"CHPhaseNonInvEnter", S::Plain, L::Enter, 31, 18, K::Phase, "正相", "0°", kNone, 0},
        {"CHPhaseInv", S::Plain, L::On, 31, 18, K::Phase, "反相", "180°", kNone, 0},
        {"CHMute", S::Trio, L::Nor, 31, 18, K::Mute, "", nullptr, kNone, 0},
        {"W1", S::Plain, L::Nor, 15, 15, K::Group, "1", nullptr, kNone, 0},
        {"W2", S::Plain, L::Nor, 15, 15, K::Group, "2", nullptr, kNone, 0},
        {"W3", S::Plain, L::Nor, 15, 15, K::Group, "3", nullptr, kNone, 0},
        {"W4", S::Plain, L::Nor, 15, 15, K::Group, "4", nullptr, kNone, 0},
        {"R1", S::Plain, L::On, 15, 15, K::Group, "1", nullptr, kRed, 0},
        {"G2", S::Plain, L::On, 15, 15, K::Group, "2", nullptr, kGreen, 0},
        {"O3", S::Plain, L::On, 15, 15, K::Group, "3", nullptr, kOrange, 0},
        {"P4", S::Plain, L::On, 15, 15, K::Group, "4", nullptr, kPurple, 0},
        {"S_Nor", S::Plain, L::Nor, 15, 15, K::Group, "S", nullptr, kNone, 0},
        {"S_On", S::Plain, L::On, 15, 15, K::Group, "S", nullptr, kYellow, 0},

        // Slider handles. Vertical: 9 px groove + 4 + 3 px margins = 16 wide,
        // 11 high. Horizontal: 5 px + 2.5 + 2 px padding ~ 10 wide, 5 px groove
        // + 6 + 4.5 px margins ~ 16 high. The ink is the grip line.
        {"MainThumb", S::Duo, L::Nor, 16, 11, K::ThumbV, "", nullptr, 0xffd83a3a, 0},
        {"CHThumb", S::Duo, L::Nor, 16, 11, K::ThumbV, "", nullptr, kAccent, 0},
        {"EqThumb", S::Duo, L::Nor, 16, 11, K::ThumbV, "", nullptr, kNone, 0},
        {"PreThumb", S::Duo, L::Nor, 10, 16, K::ThumbH, "", nullptr, kAccent, 0},
        {"SliderHorizontal", S::Duo, L::Nor, 10, 16, K::ThumbH, "", nullptr, kNone, 0},

        // Small arrows: frequency steppers (10 x 7) and menu indicators.
        {"UpdownUp", S::Duo, L::Nor, 10, 7, K::Arrow, "", nullptr, kNone, 0},
        {"UpdownDn", S::Duo, L::Nor, 10, 7, K::Arrow, "", nullptr, kNone, 1},
        {"Down", S::Duo, L::Nor, 10, 7, K::Arrow, "", nullptr, kNone, 2},

        // Graph: band lamps (10 x 11), band marker (11 x 11), crossover corners (16 x 16).
        {"Led", S::Duo, L::Nor, 10, 11, K::Led, "", nullptr, kNone, 0},
        {"Marker", S::Plain, L::Nor, 11, 11, K::Marker, "", nullptr, kNone, 0},
        {"H_Nor", S::Plain, L::Nor, 16, 16, K::Corner, "H", nullptr, kHighPass, 0},
        {"H_On", S::Plain, L::On, 16, 16, K::Corner, "H", nullptr, kHighPass, 0},
        {"L_Nor", S::Plain, L::Nor, 16, 16, K::Corner, "L", nullptr, kLowPass, 0},
        {"L_On", S::Plain, L::On, 16, 16, K::Corner, "L", nullptr, kLowPass, 0},

        // Matrix dialog: point switches (15 x 15).
        {"MatrixDisEnable", S::Plain, L::Nor, 15, 15, K::Check, "", nullptr, kNone, 0},
        {"MatrixEnable", S::Plain, L::On, 15, 15, K::Check, "", nullptr, kNone, 0},

        // Car plan: channel badges (33 x 19), speakers, the car (label 104 x 210).
        {"CarCH1On", S::Plain, L::On, 33, 19, K::Badge, "CH1", nullptr, kNone, 0},
        {"CarCH2On", S::Plain, L::On, 33, 19, K::Badge, "CH2", nullptr, kNone, 1},
        {"CarCH3On", S::Plain, L::On, 33, 19, K::Badge, "CH3", nullptr, kNone, 2},
        {"CarCH4On", S::Plain, L::On, 33, 19, K::Badge, "CH4", nullptr, kNone, 3},
        {"CarCH5On", S::Plain, L::On, 33, 19, K::Badge, "CH5", nullptr, kNone, 4},
        {"CarCH6On", S::Plain, L::On, 33, 19, K::Badge, "CH6", nullptr, kNone, 5},
        {"CarCH7On", S::Plain, L::On, 33, 19, K::Badge, "CH7", nullptr, kNone, 6},
        {"CarCH8On", S::Plain, L::On, 33, 19, K::Badge, "CH8", nullptr, kNone, 7},
        {"CarCH9On", S::Plain, L::On, 33, 19, K::Badge, "CH9", nullptr, kNone, 8},
        {"CarCH10On", S::Plain, L::On, 33, 19, K::Badge, "CH10", nullptr, kNone, 9},
        {"SpkHiNor", S::Plain, L::Nor, 15, 17, K::Speaker, "", nullptr, kNone, 0},
        {"SpkMidNor", S::Plain, L::Nor, 15, 17, K::Speaker, "", nullptr, kNone, 1},
        {"SpkLowNor", S::Plain, L::Nor, 31, 29, K::Speaker, "", nullptr, kNone, 2},
        {"CarNor", S::Plain, L::Nor, 104, 210, K::Car, "", nullptr, kNone, 0},

        // About dialog mark (label 130 x 130) and the transport symbols.
        {"Loggic", S::Plain, L::Nor, 130, 130, K::Logo, "", nullptr, kNone, 0},
        {"Play", S::Plain, L::Nor, 24, 24, K::Transport, "", nullptr, kNone, 0},
        {"Pause", S::Plain, L::Nor, 24, 24, K::Transport, "", nullptr, kNone, 1},

        // Backgrounds: the main window and the dialogs, at their form sizes.
        {"MainBackGround", S::Plain, L::Nor, 1260, 700, K::Background, "", nullptr, kNone, MainWindow},
        {"MainBackGround_EN", S::Plain, L::Nor, 1260, 700, K::Background, "", "EN", kNone, MainWindow},
        {"HI_8CH", S::Plain, L::Nor, 1061, 688, K::Background, "", nullptr, kNone, MatrixHi},
        {"HI_8CH_EN", S::Plain, L::Nor, 1061, 688, K::Background, "", "EN", kNone, MatrixHi},
        {"AUX_2CH", S::Plain, L::Nor, 1061, 688, K::Background, "", nullptr, kNone, MatrixAux},
        {"AUX_2CH_EN", S::Plain, L::Nor, 1061, 688, K::Background, "", "EN", kNone, MatrixAux},
        {"BT_2CH", S::Plain, L::Nor, 1061, 688, K::Background, "", nullptr, kNone, MatrixBt},
        {"BT_2CH_EN", S::Plain, L::Nor, 1061, 688, K::Background, "", "EN", kNone, MatrixBt},
        {"OP_2CH", S::Plain, L::Nor, 1061, 688, K::Background, "", nullptr, kNone, MatrixOpt},
        {"OP_2CH_EN", S::Plain, L::Nor, 1061, 688, K::Background, "", "EN", kNone, MatrixOpt},
        {"COAX_2CH", S::Plain, L::Nor, 1061, 688, K::Background, "", nullptr, kNone, MatrixCoax},
        {"COAX_2CH_EN", S::Plain, L::Nor, 1061, 688, K::Background, "", "EN", kNone, MatrixCoax},
        {"GainForm", S::Plain, L::Nor, 374, 360, K::Background, "", nullptr, kNone, GainSettings},
        {"GainForm_En", S::Plain, L::Nor, 374, 360, K::Background, "", "EN", kNone, GainSettings},
        {"CarMapNor", S::Plain, L::Nor, 380, 380, K::Background, "", nullptr, kNone, CarPlan},
        {"CarMapNor_EN", S::Plain, L::Nor, 380, 380, K::Background, "", "EN", kNone, CarPlan},
        // The scene dialog has one background for both languages: no lettering.
        {"SenceManage", S::Plain, L::Nor, 563, 311, K::Background, "", nullptr, kNone, SceneManager},
    };
    return rows;
}

std::vector<Picture> expandTable(const std::vector<PictureRow> &rows)
{
    std::vector<Picture> out;
    for (const PictureRow &row : rows) {
        std::vector<std::pair<QString, Look>> states;
        const QString base = QString::fromLatin1(row.name);
        switch (row.states) {
        case States::Plain:
            states = {{base, row.look}};
            break;
        case States::Duo:
            states = {{base + "Nor", Look::Nor}, {base + "On", Look::On}};
            break;
        case States::Trio:
            states = {{base + "Nor", Look::Nor}, {base + "Enter", Look::Enter}, {base + "On", Look::On}};
            break;
        }
        for (const auto &state : states) {
            Picture pic;
            pic.name = state.first;
            pic.width = row.width;
            pic.height = row.height;
            pic.kind = row.kind;
            pic.look = state.second;
            pic.ink = row.ink ? QColor::fromRgba(row.ink) : QColor();
            pic.variant = row.variant;
            if (row.kind == Kind::Background) {
                pic.lang = row.en ? Lang::EN : Lang::CN;
                out.push_back(pic);
                continue;
            }
            pic.lang = Lang::CN;
            pic.text = QString::fromUtf8(row.cn);
            out.push_back(pic);
            if (row.en) {
                pic.name += QStringLiteral("_EN");
                pic.lang = Lang::EN;
                pic.text = QString::fromUtf8(row.en);
                out.push_back(pic);
            }
        }
    }
    return out;
}

} // namespace artgen
