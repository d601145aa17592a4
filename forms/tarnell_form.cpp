#include "forms/tarnell_form.h"

#include "forms/form_styles.h"
#include "forms/form_tables.h"
#include "forms/look_book.h"
#include "forms/main_looks.h"
#include "link/protocol.h"

#include <QFont>
#include <type_traits>
#include <QMetaObject>

using namespace kx::form;

namespace
{

// A pointer member of the form and the object name its widget carries. KX_M
// spells both from one token, so no member can hold a widget of another name.
template <class W> struct Named {
    W *Ui_Tarnell::*member;
    const char *name;
};

// clang-format off
#define KX_M(m) {&Ui_Tarnell::m, #m}
// Family members 1 ... 10 and 1 ... 31 of a name prefix.
#define KX_SEQ10(p)                                                                                          \
    KX_M(p##1), KX_M(p##2), KX_M(p##3), KX_M(p##4), KX_M(p##5), KX_M(p##6), KX_M(p##7), KX_M(p##8),        \
        KX_M(p##9), KX_M(p##10)
#define KX_SEQ31(p)                                                                                          \
    KX_SEQ10(p), KX_M(p##11), KX_M(p##12), KX_M(p##13), KX_M(p##14), KX_M(p##15), KX_M(p##16),              \
        KX_M(p##17), KX_M(p##18), KX_M(p##19), KX_M(p##20), KX_M(p##21), KX_M(p##22), KX_M(p##23),          \
        KX_M(p##24), KX_M(p##25), KX_M(p##26), KX_M(p##27), KX_M(p##28), KX_M(p##29), KX_M(p##30),          \
        KX_M(p##31)
// clang-format on

// Band families, band N at index N - 1.
constexpr Named<QLineEdit> kEqFreq[kBandColumns] = {KX_SEQ31(Edit_EQ_Freq_)};
constexpr Named<QLineEdit> kEqQ[kBandColumns] = {KX_SEQ31(Edit_EQ_Q_)};
constexpr Named<QLineEdit> kEqGain[kBandColumns] = {KX_SEQ31(Edit_EQ_Gain_)};
constexpr Named<QSlider> kEqSlider[kBandColumns] = {KX_SEQ31(Slider_EQ_Gain_Bar_)};
constexpr Named<QPushButton> kLed[kBandColumns] = {KX_SEQ31(BT_LED_)};
constexpr Named<QLineEdit> kBandTag[kBandColumns] = {KX_SEQ31(Edit_Label_)};
constexpr Named<QLineEdit> kAxis[kAxisLabels] = {KX_SEQ10(Edit_L_), KX_M(Edit_L_11), KX_M(Edit_L_12)};

// Channel families, channel N at index N - 1.
constexpr Named<QPushButton> kChannelButton[kChannelStrips] = {KX_SEQ10(BT_CH)};
constexpr Named<QPushButton> kChannelName[kChannelStrips] = {KX_SEQ10(BT_CH_NAME_)};
constexpr Named<QLineEdit> kChannelVolume[kChannelStrips] = {KX_SEQ10(Edit_CHVol_)};
constexpr Named<QSlider> kChannelSlider[kChannelStrips] = {KX_SEQ10(Slider_CHVol_Bar_)};
constexpr Named<QPushButton> kSolo[kChannelStrips] = {KX_SEQ10(BT_SOLO_)};
constexpr Named<QPushButton> kPhase[kChannelStrips] = {KX_SEQ10(BT_Phase_)};
constexpr Named<QPushButton> kMute[kChannelStrips] = {KX_SEQ10(BT_Mute_)};
constexpr Named<QLineEdit> kDelay[kChannelStrips] = {KX_SEQ10(Edit_CHDelay_)};

// clang-format off
// Group buttons BT_Sync_A<NN><k>: row = channel N, column = group k.
constexpr Named<QPushButton> kSync[kChannelStrips][kSyncGroups] = {
    {KX_M(BT_Sync_A011), KX_M(BT_Sync_A012), KX_M(BT_Sync_A013), KX_M(BT_Sync_A014)},
    {KX_M(BT_Sync_A021), KX_M(BT_Sync_A022), KX_M(BT_Sync_A023), KX_M(BT_Sync_A024)},
    {KX_M(BT_Sync_A031), KX_M(BT_Sync_A032), KX_M(BT_Sync_A033), KX_M(BT_Sync_A034)},
    {KX_M(BT_Sync_A041), KX_M(BT_Sync_A042), KX_M(BT_Sync_A043), KX_M(BT_Sync_A044)},
    {KX_M(BT_Sync_A051), KX_M(BT_Sync_A052), KX_M(BT_Sync_A053), KX_M(BT_Sync_A054)},
    {KX_M(BT_Sync_A061), KX_M(BT_Sync_A062), KX_M(BT_Sync_A063), KX_M(BT_Sync_A064)},
    {KX_M(BT_Sync_A071), KX_M(BT_Sync_A072), KX_M(BT_Sync_A073), KX_M(BT_Sync_A074)},
    {KX_M(BT_Sync_A081), KX_M(BT_Sync_A082), KX_M(BT_Sync_A083), KX_M(BT_Sync_A084)},
    {KX_M(BT_Sync_A091), KX_M(BT_Sync_A092), KX_M(BT_Sync_A093), KX_M(BT_Sync_A094)},
    {KX_M(BT_Sync_A101), KX_M(BT_Sync_A102), KX_M(BT_Sync_A103), KX_M(BT_Sync_A104)},
};

// Input-source row: 98 x 24 at y = 43, icon 109 x 24; pressed shows the normal image.
struct SourceButton {
    Named<QPushButton> button;
    int x;
    const char *normal, *hover;
};
constexpr SourceButton kSourceButtons[] = {
    {KX_M(BT_INPUT_HI),   210, "HlNor.png",   "HlOn.png"},
    {KX_M(BT_INPUT_LOW),  314, "AUXNor.png",  "AUXOn.png"},
    {KX_M(BT_INPUT_BT),   420, "BtNor.png",   "BtOn.png"},
    {KX_M(BT_INPUT_OPT),  524, "OptiNor.png", "OptiOn.png"},
    {KX_M(BT_INPUT_COAX), 630, "CoaxNor.png", "CoaxOn.png"},
};

// The eight EQ command buttons, created after the grey panel `label` so they lie on it.
struct CommandButton {
    Named<QPushButton> button;
    int x, y, iconWidth, iconHeight;
    const char *normal, *hover, *pressed;
};
constexpr CommandButton kCommandButtons[] = {
    {KX_M(BT_PEQ),         14, 293,  74, 26, "PeqNor.png",       "PeqEnter.png",       "PeqOn.png"},
    {KX_M(BT_EQ_RESET),   105, 293,  71, 24, "EqResetNor.png",   "EqResetEnter.png",   "EqResetOn.png"},
    {KX_M(BT_GEQ),         14, 329,  74, 26, "EqGrapNor.png",    "EqGrapEnter.png",    "EqGrapOn.png"},
    {KX_M(BT_DISPLAY),    105, 329,  74, 26, "AuxDispNor.png",   "AuxDispEnter.png",   "AuxDispOn.png"},
    {KX_M(BT_EQ_BYPASS),   14, 366,  74, 26, "EqBypassNor.png",  "EqBypassEnter.png",  "EqBypassOn.png"},
    {KX_M(BT_LINK),       105, 366,  74, 26, "UniAdjLRNor.png",  "UniAdjLREnter.png",  "UniAdjLROn.png"},
    {KX_M(BT_SOURCE_SET),  14, 411, 108, 23, "SourceSetNor.png", "SourceSetOn.png",    "SourceSetNor.png"},
    {KX_M(BT_CAR_MAP),    105, 411, 108, 23, "AllocMapNor.png",  "AllocMapOn.png",     "AllocMapNor.png"},
};
constexpr QSize kCommandButtonSize{74, 26};
// clang-format on

// Recurring settings.
constexpr QSize kSmallIcon{52, 24};
const auto kClickAndWheelFocus = static_cast<Qt::FocusPolicy>(Qt::WheelFocus & ~Qt::TabFocus); // value 14
const QString kYaHei = QStringLiteral("微软雅黑");
const QString kLockHint = QStringLiteral("background-color: transparent;border-width:0;border-style:outset;");

QFont points(int pt)
{
    QFont f;
    f.setPointSize(pt);
    return f;
}

// "微软雅黑" at the given size, or at the application default size for 0.
QFont yaHei(int pt = 0)
{
    QFont f;
    f.setFamily(kYaHei);
    if (pt > 0) f.setPointSize(pt);
    return f;
}

QFont arial(int pt)
{
    QFont f;
    f.setFamily(QStringLiteral("Arial"));
    f.setPointSize(pt);
    return f;
}

QRect at(int x, const RowShape &row)
{
    return QRect(x, row.y, row.width, row.height);
}

QString png(const char *stem, int n)
{
    return QLatin1String(stem) + QString::number(n) + QStringLiteral(".png");
}

enum class Step { Up, Down };

// Stand-ins for the widgets while the form is only read for its looks.
struct StandIns {
    QLineEdit lineEdit;
    QPushButton pushButton;
    QSlider slider;
    QLabel label;
    QProgressBar progressBar;

    template <class W> W *get()
    {
        if constexpr (std::is_same_v<W, QLineEdit>) return &lineEdit;
        else if constexpr (std::is_same_v<W, QPushButton>) return &pushButton;
        else if constexpr (std::is_same_v<W, QSlider>) return &slider;
        else if constexpr (std::is_same_v<W, QLabel>) return &label;
        else return &progressBar;
    }
};

// Creates the widgets of one form on its window, one per call, in stacking
// order, and stores each in its member. Each widget's look is in the
// window's book and the widget carries its number. Given stand-ins, it
// creates nothing and only adds the looks to the book.
class FormBuilder
{
public:
    FormBuilder(Ui_Tarnell &ui, QWidget *window, const LookBook &book)
        : ui_(ui), window_(window), book_(book), reading_(nullptr), standIns_(nullptr)
    {
    }
    FormBuilder(Ui_Tarnell &ui, LookBook &reading, StandIns &standIns)
        : ui_(ui), window_(nullptr), book_(reading), reading_(&reading), standIns_(&standIns)
    {
    }

    void look(QWidget *w, const QString &sheet)
    {
        if (reading_)
            reading_->add(w->objectName(), sheet);
        else
            giveLook(w, book_, sheet);
    }

    template <class W> W *make(const Named<W> &n, const QRect &geometry)
    {
        W *w = standIns_ ? standIns_->get<W>() : new W(window_);
        w->setObjectName(QLatin1String(n.name));
        w->setGeometry(geometry);
        ui_.*n.member = w;
        return w;
    }

    QLineEdit *field(const Named<QLineEdit> &n, const QRect &g, const QFont &font, const QString &sheet)
    {
        QLineEdit *e = make(n, g);
        e->setFont(font);
        e->setLayoutDirection(Qt::LeftToRight);
        look(e, sheet);
        e->setAlignment(Qt::AlignCenter);
        return e;
    }

    QLineEdit *valueField(const Named<QLineEdit> &n, const QRect &g, const QFont &font)
    {
        return field(n, g, font, transparentFieldSheet(QLatin1String(n.name)));
    }

    // The shelf fields carry the transparent-field declarations without a selector.
    QLineEdit *bareField(const Named<QLineEdit> &n, const QRect &g, const QFont &font)
    {
        return field(n, g, font, transparentFieldDeclarations());
    }

    // Read-only caption over the response graph.
    QLineEdit *graphTag(const Named<QLineEdit> &n, const QRect &g)
    {
        QLineEdit *e = valueField(n, g, arial(8));
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
        return e;
    }

    QPushButton *button(const Named<QPushButton> &n, const QRect &g, const QSize &icon, const QString &sheet)
    {
        QPushButton *b = make(n, g);
        b->setFocusPolicy(Qt::NoFocus);
        if (icon.isValid()) b->setIconSize(icon);
        look(b, sheet);
        return b;
    }

    QPushButton *imageButton(const Named<QPushButton> &n, const QRect &g, const QSize &icon,
                             const QString &normal, const QString &hover, const QString &pressed,
                             const QString &extraRules = QString())
    {
        return button(n, g, icon,
                      imageButtonSheet(QLatin1String(n.name), normal, hover, pressed) + extraRules);
    }

    QPushButton *plainImageButton(const Named<QPushButton> &n, const QRect &g, const QSize &icon,
                                  const QString &image, bool transparentBackground)
    {
        return button(n, g, icon, plainImageSheet(QLatin1String(n.name), image, transparentBackground));
    }

    QPushButton *transparentButton(const Named<QPushButton> &n, const QRect &g, const QSize &icon)
    {
        return button(n, g, icon, transparentButtonSheet(QLatin1String(n.name)));
    }

    // Frequency up/down arrow: repeats after 1 s held, every 100 ms (the
    // toolkit's default interval, set explicitly where the layout asks for it).
    QPushButton *stepButton(const Named<QPushButton> &n, const QRect &g, Step step,
                            const QSize &icon = QSize())
    {
        const bool up = step == Step::Up;
        const QString normal = up ? QStringLiteral("UpdownUpNor.png") : QStringLiteral("UpdownDnNor.png");
        const QString held = up ? QStringLiteral("UpdownUpOn.png") : QStringLiteral("UpdownDnOn.png");
        QPushButton *b = imageButton(n, g, icon, normal, held, held);
        b->setAutoRepeat(true);
        b->setAutoRepeatDelay(1000);
        return b;
    }

    // Flat caption button that carries a drop-down menu. Its focus policy is
    // left to the caller: the crossover buttons keep the button default.
    QPushButton *menuButton(const Named<QPushButton> &n, const QRect &g, const QFont &font,
                            const QString &indicatorNormal, const QString &indicatorHover,
                            const QColor &background = QColor(37, 31, 29))
    {
        QPushButton *b = make(n, g);
        b->setFont(font);
        b->setContextMenuPolicy(Qt::ActionsContextMenu);
        b->setAcceptDrops(true);
        giveMenuButtonColours(b, background);
        look(b, menuButtonSheet(QLatin1String(n.name), indicatorNormal, indicatorHover));
        return b;
    }

    QPushButton *menuButton(const Named<QPushButton> &n, const QRect &g, const QFont &font)
    {
        return menuButton(n, g, font, QStringLiteral("DownNor.png"),
                          QStringLiteral("DownOn.png"));
    }

    QSlider *slider(const Named<QSlider> &n, const QRect &g, int maximum, const QString &thumbNormal,
                    const QString &thumbHover, const QString &handleBackground = QString(),
                    const QString &handleHoverBackground = QString())
    {
        QSlider *s = make(n, g);
        s->setFocusPolicy(Qt::NoFocus);
        look(s, verticalSliderSheet(QLatin1String(n.name), thumbNormal, thumbHover, handleBackground,
                                             handleHoverBackground));
        s->setMaximum(maximum);
        s->setPageStep(1);
        s->setValue(0);
        s->setOrientation(Qt::Vertical);
        return s;
    }

    QLabel *label(const Named<QLabel> &n, const QRect &g, const QString &declarations)
    {
        QLabel *l = make(n, g);
        look(l, QStringLiteral("QLabel#") + QLatin1String(n.name) + QLatin1Char('{') + declarations +
                    QLatin1Char('}'));
        return l;
    }

private:
    Ui_Tarnell &ui_;
    QWidget *window_;
    const LookBook &book_;
    LookBook *reading_;
    StandIns *standIns_;
};

void buildForm(FormBuilder &f);

// Every look of the main window's widgets, for every main window of the
// process: read once from the form (with stand-ins) and the run-time looks,
// before the first window's children exist.
const LookBook &mainWindowBook()
{
    static const LookBook book = [] {
        LookBook b;
        b.add(QStringLiteral("Tarnell"), mainWindowSheet(false));
        Ui_Tarnell ui;
        StandIns standIns;
        FormBuilder reader(ui, b, standIns);
        buildForm(reader);
        addRunTimeLooks(b);
        return b;
    }();
    return book;
}

} // namespace

void Ui_Tarnell::setupUi(QWidget *Tarnell)
{
    if (Tarnell->objectName().isEmpty()) Tarnell->setObjectName(QStringLiteral("Tarnell"));
    // The size of its background picture, and no other: a larger window
    // would tile the picture and show copies of its panels.
    Tarnell->setFixedSize(1260, 700);

    // One sheet for the window and all its children, with every look they
    // take at run time, set before any child exists.
    const LookBook &book = mainWindowBook();
    carryBook(Tarnell, book, mainWindowSheet(false));
    FormBuilder f(*this, Tarnell, book);
    buildForm(f);

    retranslateUi(Tarnell);
    QMetaObject::connectSlotsByName(Tarnell);
}

namespace
{

// Every widget is a direct child of the window; creation order is stacking
// order. Three places depend on it: the grey panel `label` covers the shelf
// fields, the EQ command buttons lie on `label`, and the lock overlay comes
// last, above everything.
void buildForm(FormBuilder &f)
{

    // Top bar and window buttons.
    QFont titleFont = arial(13);
    titleFont.setBold(true);
    titleFont.setItalic(true);
    titleFont.setWeight(75);
    f.label(KX_M(label_2), {130, 0, 115, 39}, QStringLiteral("color: rgb(255, 255, 255);"))
        ->setFont(titleFont);
    f.imageButton(KX_M(BT_SENCE), {260, 10, 60, 21}, {38, 19}, QStringLiteral("MenuSceneNor.png"),
                  QStringLiteral("MenuSceneOn.png"), QStringLiteral("MenuSceneNor.png"),
                  menuIndicatorNoneRule());
    f.imageButton(KX_M(BT_OPTION), {340, 10, 60, 21}, {38, 19}, QStringLiteral("MenuOptiNor.png"),
                  QStringLiteral("MenuOptiOn.png"), QStringLiteral("MenuOptiNor.png"),
                  menuIndicatorNoneRule());
    QPushButton *connect =
        f.imageButton(KX_M(BT_CONNECT), {430, 10, 88, 21}, {38, 19}, QStringLiteral("Disconnect.png"),
                      QStringLiteral("ConnectNor.png"), QStringLiteral("ConnectOn.png"));
    connect->setCheckable(true);
    connect->setChecked(false);
    connect->setAutoRepeat(false);
    connect->setAutoExclusive(false);
    QProgressBar *tick = f.make<QProgressBar>(KX_M(TickBar), {770, 20, 250, 10});
    f.look(tick, QStringLiteral("QProgressBar#TickBar{border: 2px solid grey;border-radius: 5px;"
                                       "background-color: rgb(217, 217, 217);}"
                                       "QProgressBar#TickBar::chunk{background-color: rgb(136,136,136);"
                                       "width: 20px;}"));
    tick->setMaximum(100);
    tick->setValue(24);
    tick->setTextVisible(false);
    f.imageButton(KX_M(BT_MIN), {1201, 17, 12, 4}, {27, 27}, QStringLiteral("MainMin.png"),
                  QStringLiteral("MainMinEnter.png"), QStringLiteral("MainMinOn.png"));
    f.imageButton(KX_M(BT_CLOSE), {1230, 13, 12, 12}, {27, 27}, QStringLiteral("MainClose.png"),
                  QStringLiteral("MainCloseEnter.png"), QStringLiteral("MainCloseOn.png"));

    // Input-source row.
    for (const SourceButton &s : kSourceButtons)
        f.imageButton(s.button, {s.x, 43, 98, 24}, {109, 24}, QLatin1String(s.normal), QLatin1String(s.hover),
                      QLatin1String(s.normal));

    // Left panel: master level and crossover.
    f.valueField(KX_M(Edit_Total), {4, 84, 57, 20}, yaHei());
    f.slider(KX_M(Slider_Total_Bar), {20, 121, 21, 116}, 600, QStringLiteral("MainThumbNor.png"),
             QStringLiteral("MainThumbOn.png"), QStringLiteral("transparent"), QStringLiteral("transparent"));
    f.transparentButton(KX_M(BT_MainMute), {16, 246, 32, 18}, kSmallIcon);
    f.menuButton(KX_M(BT_HPF_TYPE), {100, 80, 82, 17}, points(9),
                 QStringLiteral("UpdownDnNor.png"), QStringLiteral("UpdownDnOn.png"));
    f.valueField(KX_M(Edit_HPF_Freq), {100, 106, 77, 16}, yaHei(10));
    f.stepButton(KX_M(BT_HPF_FREQ_UP), {170, 108, 10, 7}, Step::Up, kSmallIcon)->setAutoRepeatInterval(100);
    f.stepButton(KX_M(BT_HPF_FREQ_DOWN), {170, 117, 10, 7}, Step::Down, kSmallIcon);
    f.menuButton(KX_M(BT_HPF_SLOPE), {100, 135, 82, 17}, yaHei(9));
    f.menuButton(KX_M(BT_LPF_TYPE), {100, 199, 82, 17}, points(9));
    f.valueField(KX_M(Edit_LPF_Freq), {96, 226, 79, 16}, yaHei(10));
    f.stepButton(KX_M(BT_LPF_FREQ_UP), {170, 227, 10, 7}, Step::Up);
    f.stepButton(KX_M(BT_LPF_FREQ_DOWN), {170, 236, 10, 7}, Step::Down);
    f.menuButton(KX_M(BT_LPF_SLOPE), {100, 254, 82, 17}, yaHei(9));

    // Shelving filters, then the grey panel that covers them.
    f.bareField(KX_M(Edit_HighShift_Freq), {23, 305, 67, 16}, yaHei(10));
    f.stepButton(KX_M(BT_SH_FREQ_UP), {94, 307, 10, 7}, Step::Up)->setAutoRepeatInterval(100);
    f.stepButton(KX_M(BT_SH_FREQ_DOWN), {94, 314, 10, 7}, Step::Down);
    f.bareField(KX_M(Edit_HighShift_Gain), {112, 306, 48, 16}, yaHei());
    f.bareField(KX_M(Edit_LowShift_Freq), {23, 351, 67, 16}, yaHei(10));
    f.stepButton(KX_M(BT_SL_FREQ_UP), {94, 353, 10, 7}, Step::Up)->setAutoRepeatInterval(100);
    f.stepButton(KX_M(BT_SL_FREQ_DOWN), {94, 360, 10, 7}, Step::Down);
    f.bareField(KX_M(Edit_LowShift_Gain), {112, 352, 48, 16}, yaHei());
    f.label(KX_M(label), {20, 300, 161, 101}, QStringLiteral("background-color: rgb(93, 95, 94);"));

    // EQ commands on the panel.
    for (const CommandButton &c : kCommandButtons)
        f.imageButton(c.button, QRect(QPoint(c.x, c.y), kCommandButtonSize), QSize(c.iconWidth, c.iconHeight),
                      QLatin1String(c.normal), QLatin1String(c.hover), QLatin1String(c.pressed));

    // Delay unit menu holder: one pixel right of the 1260-pixel window, never visible.
    f.menuButton(KX_M(BT_Unit), {1260, 416, 15, 19}, points(11), QStringLiteral("DownNor.png"),
                 QStringLiteral("DownOn.png"), QColor(27, 27, 27))
        ->setFocusPolicy(Qt::StrongFocus);
    f.valueField(KX_M(Edit_Q_SetText), {100, 446, 48, 16}, yaHei(9));

    // Response-graph captions: axis labels and the band-number tags that travel with the band markers.
    for (int i = 0; i < kAxisLabels; ++i)
        f.graphTag(kAxis[i], {kAxisLabel[i].x, kAxisLabel[i].y, kAxisLabelWidth, kAxisLabelHeight});
    for (int b = 0; b < kBandColumns; ++b) {
        const int side = b == kWideBandTagIndex ? kWideBandTagSize : kBandTagRow.width;
        f.graphTag(kBandTag[b], {kBandColumnX[b].tag, kBandTagRow.y, side, side});
    }

    // EQ band columns. Only band 1's fields are on the Tab chain; the others
    // take focus by click or wheel, so Tab does not walk through 93 fields.
    for (int b = 0; b < kBandColumns; ++b) {
        const BandColumnX &x = kBandColumnX[b];
        QLineEdit *freq = f.valueField(kEqFreq[b], at(x.freq, kEqFreqRow), points(8));
        QLineEdit *q = f.valueField(kEqQ[b], at(x.q, kEqQRow), points(8));
        QLineEdit *gain = f.valueField(kEqGain[b], at(x.gain, kEqGainRow), points(8));
        f.slider(kEqSlider[b], at(x.slider, kEqSliderRow), 300, QStringLiteral("EqThumbNor.png"),
                 QStringLiteral("EqThumbOn.png"));
        f.plainImageButton(kLed[b], at(x.led, kLedRow), kSmallIcon, QStringLiteral("LedOn.png"), true);
        if (b > 0) {
            freq->setFocusPolicy(kClickAndWheelFocus);
            q->setFocusPolicy(kClickAndWheelFocus);
            gain->setFocusPolicy(kClickAndWheelFocus);
        }
    }

    // Channel strips, same focus rule for the volume and delay fields.
    for (int c = 0; c < kChannelStrips; ++c) {
        const ChannelColumnX &x = kChannelColumnX[c];
        const int n = c + 1;
        // Channels 1 ... 3 start with the full three-state sheet; the selection
        // refresh gives all ten their state sheets at start.
        const QRect buttonRect = at(x.button, kChannelButtonRow);
        const QString stem = QStringLiteral("CH") + QString::number(n);
        if (c < 3)
            f.imageButton(kChannelButton[c], buttonRect, kSmallIcon, stem + QStringLiteral("Nor.png"),
                          stem + QStringLiteral("Enter.png"), stem + QStringLiteral("On.png"));
        else
            f.plainImageButton(kChannelButton[c], buttonRect, kSmallIcon, stem + QStringLiteral("Nor.png"),
                               true);
        QPushButton *name =
            f.menuButton(kChannelName[c], at(x.name, kChannelNameRow), points(c == 0 ? 7 : 8));
        name->setFocusPolicy(Qt::NoFocus);
        QLineEdit *volume = f.valueField(kChannelVolume[c], at(x.volume, kChannelVolumeRow), yaHei());
        if (c == kChannelStrips - 1) {
            // Slider_CHVol_Bar_10 alone has coloured handles and a minimum width.
            f.slider(kChannelSlider[c], at(x.slider, kChannelSliderRow), 600,
                     QStringLiteral("CHThumbNor.png"), QStringLiteral("CHThumbOn.png"),
                     QStringLiteral("rgb(85, 255, 127)"), QStringLiteral("rgb(85, 255, 255)"))
                ->setMinimumSize(10, 0);
        } else {
            f.slider(kChannelSlider[c], at(x.slider, kChannelSliderRow), 600,
                     QStringLiteral("CHThumbNor.png"), QStringLiteral("CHThumbOn.png"));
        }
        for (int k = 0; k < kSyncGroups; ++k) {
            const int sx = k == 0 ? x.syncGroup1 : x.syncGroups2to4;
            f.plainImageButton(kSync[c][k], {sx, kSyncRowY[k], kSyncSize, kSyncSize}, kSmallIcon,
                               png("W", k + 1), false);
        }
        f.plainImageButton(kSolo[c], at(x.solo, kSoloRow), kSmallIcon, QStringLiteral("S_Nor.png"), false);
        f.transparentButton(kPhase[c], at(x.phase, kPhaseRow), kSmallIcon);
        f.transparentButton(kMute[c], at(x.mute, kMuteRow), kSmallIcon);
        QLineEdit *delay = f.valueField(kDelay[c], at(x.delay, kDelayRow), yaHei(9));
        if (c > 0) {
            volume->setFocusPolicy(kClickAndWheelFocus);
            delay->setFocusPolicy(kClickAndWheelFocus);
        }
    }

    // Lock overlay, above everything, stacked in this order.
    const QString greyHint = QStringLiteral("color: rgb(136,136,136);") + kLockHint;
    f.label(KX_M(Password_Lable), {600, 38, 1260, 680}, QStringLiteral("background-color: rgb(36, 33, 28);"));
    f.label(KX_M(label_18), {386, 274, 445, 25}, greyHint)->setFont(yaHei(14));
    f.label(KX_M(label_19), {410, 310, 529, 25}, QStringLiteral("color: rgb(255,0,0);") + kLockHint)
        ->setFont(yaHei(14));
    f.label(KX_M(label_17), {384, 228, 101, 25}, greyHint)->setFont(yaHei(14));
    QLineEdit *password =
        f.field(KX_M(Edit_Password), {494, 230, 81, 27}, yaHei(12),
                QStringLiteral("QLineEdit#Edit_Password{color: rgb(0, 0, 0);"
                               "background-color: white;border-width:1;border-style:outset;}"));
    password->setContextMenuPolicy(Qt::NoContextMenu);
    password->setMaxLength(6);
    password->setEchoMode(QLineEdit::Password);

}

} // namespace

void Ui_Tarnell::retranslateUi(QWidget *Tarnell)
{
    Tarnell->setWindowTitle(QStringLiteral("Kestrix Console"));

    const QString butterworth = QStringLiteral("巴特沃斯");
    const QString off = QStringLiteral("关闭");
    Edit_Total->setText(QStringLiteral("0.0dB"));
    BT_HPF_TYPE->setText(butterworth);
    Edit_HPF_Freq->setText(QStringLiteral("20"));
    BT_HPF_SLOPE->setText(off);
    BT_LPF_TYPE->setText(butterworth);
    Edit_LPF_Freq->setText(QStringLiteral("20000"));
    BT_LPF_SLOPE->setText(off);
    Edit_HighShift_Freq->setText(QStringLiteral("20"));
    Edit_HighShift_Gain->setText(QStringLiteral("0.0dB"));
    Edit_LowShift_Freq->setText(QStringLiteral("20000"));
    Edit_LowShift_Gain->setText(QStringLiteral("0.0dB"));
    BT_Unit->setText(QStringLiteral("cm"));
    Edit_Q_SetText->setText(QStringLiteral("3.0"));

    for (int i = 0; i < kAxisLabels; ++i)
        (this->*kAxis[i].member)->setText(QLatin1String(kAxisLabel[i].text));
    // Placeholder values until the first channel refresh; every tag reads "31"
    // until the window numbers them.
    for (int b = 0; b < kBandColumns; ++b) {
        (this->*kBandTag[b].member)->setText(QStringLiteral("31"));
        (this->*kEqFreq[b].member)->setText(QStringLiteral("20000"));
        (this->*kEqQ[b].member)->setText(QStringLiteral("3.0"));
        (this->*kEqGain[b].member)->setText(QStringLiteral("0.0"));
    }
    for (int c = 0; c < kChannelStrips; ++c) {
        (this->*kChannelName[c].member)->setText(QString::fromUtf8(kChannelColumnX[c].roleCaption));
        (this->*kChannelVolume[c].member)->setText(QStringLiteral("0.0dB"));
        (this->*kDelay[c].member)->setText(QStringLiteral("0ms"));
    }

    label_17->setText(QStringLiteral("请输入密码:"));
    Edit_Password->setText(QStringLiteral("******"));
    label_18->setText(QStringLiteral("提示：联机后请输入6位密码，然后按回车进行解锁。"));
    label_19->setText(QStringLiteral("注意：输入") +
                      QString(kx::proto::kPasswordLen, QLatin1Char(kx::proto::kResetCodeDigit)) +
                      QStringLiteral("并按回车，机器数据将恢复为出厂设置！"));
}
