#include "forms/matrix_form.h"

#include "forms/form_styles.h"

#include <QFont>

using namespace kx::form;

namespace
{

// clang-format off
// Source buttons: 98 x 24; the pressed state of OPT and COAX shows the normal picture.
struct SourceButtonPlace {
    const char *name;
    int x, y, iconWidth;
    const char *normal, *hover, *pressed;
};
constexpr SourceButtonPlace kSourceButtons[kMatrixSources] = {
    {"BT_INPUT_HI",   74, 14, 108, "HlNor.png",   "HlEnter.png",   "HlOn.png"},
    {"BT_INPUT_LOW", 282, 14, 108, "AUXNor.png",  "AUXEnter.png",  "AUXOn.png"},
    {"BT_INPUT_BT",  491, 14, 108, "BtNor.png",   "BtEnter.png",   "BtOn.png"},
    {"BT_INPUT_OPT", 690, 18, 109, "OptiNor.png", "OptiEnter.png", "OptiNor.png"},
    {"BT_INPUT_COAX",918, 18, 109, "CoaxNor.png", "CoaxEnter.png", "CoaxNor.png"},
};

// Input gain field and slider of each source.
constexpr int kGainEditX[kMatrixSources] = {19, 232, 444, 657, 867};
constexpr int kGainEditY[kMatrixSources] = {52, 52, 52, 53, 53};
constexpr int kGainSliderX[kMatrixSources] = {77, 289, 501, 713, 925};
constexpr int kGainSliderY = 54;

// Polarity buttons, x = 16, one per input row.
constexpr int kPhaseY[kMatrixRows] = {182, 236, 288, 342, 396, 454, 504, 560};

// Output headers (y 92) and role-menu buttons (y 125).
constexpr int kHeaderX[kMatrixOutputs] = {74, 174, 275, 374, 475, 573, 673, 773, 872, 972};
constexpr int kNameX[kMatrixOutputs] = {68, 168, 268, 368, 468, 568, 668, 769, 868, 968};

// Matrix cells: x by output column, y by input row. The columns were placed
// by hand on the artwork; they are listed one by one, not as a pitch.
constexpr int kMixSliderX[kMatrixOutputs] = {74, 173, 273, 374, 474, 574, 674, 774, 874, 974};
constexpr int kMixCheckX[kMatrixOutputs] = {85, 183, 281, 385, 483, 583, 683, 783, 883, 983};
constexpr int kMixEditX[kMatrixOutputs] = {114, 213, 313, 415, 514, 614, 714, 814, 914, 1014};
constexpr int kMixSliderY[kMatrixRows] = {163, 217, 271, 325, 380, 434, 488, 542};
constexpr int kMixCheckY[kMatrixRows] = {184, 238, 292, 346, 402, 455, 509, 563};
constexpr int kMixEditY[kMatrixRows] = {181, 235, 289, 343, 0, 452, 506, 560};
// Row 5 of the level fields is not level on the artwork.
constexpr int kMixEditRow5Y[kMatrixOutputs] = {399, 398, 398, 396, 396, 396, 396, 396, 396, 398};
// clang-format on

const QString kYaHei = QStringLiteral("微软雅黑");
const QString kYaHeiLight = QStringLiteral("微软雅黑 Light");

QFont family(const QString &name)
{
    QFont f;
    f.setFamily(name);
    return f;
}

QString url(const char *image) { return QStringLiteral("url(:/PNG/") + QLatin1String(image) + QLatin1Char(')'); }

// "RCC": input row 1..8, output 01..10.
QString cellSuffix(int row, int output)
{
    return QString::number(row + 1) + QStringLiteral("%1").arg(output + 1, 2, 10, QLatin1Char('0'));
}

class Builder
{
public:
    explicit Builder(QDialog *d) : d_(d) {}

    template <class W> W *make(const QString &name, const QRect &g)
    {
        W *w = new W(d_);
        w->setObjectName(name);
        w->setGeometry(g);
        return w;
    }

    QPushButton *button(const QString &name, const QRect &g, const QSize &icon)
    {
        QPushButton *b = make<QPushButton>(name, g);
        b->setFocusPolicy(Qt::NoFocus);
        b->setIconSize(icon);
        return b;
    }

    // `light`: "微软雅黑 Light"; the others take the dialog's "微软雅黑".
    QLineEdit *field(const QString &name, const QRect &g, bool light, const QString &text)
    {
        QLineEdit *e = make<QLineEdit>(name, g);
        if (light)
            e->setFont(family(kYaHeiLight));
        e->setAlignment(Qt::AlignCenter);
        e->setText(text);
        return e;
    }

    QSlider *slider(const QString &name, const QRect &g, int maximum)
    {
        QSlider *s = make<QSlider>(name, g);
        s->setOrientation(Qt::Horizontal);
        s->setFocusPolicy(Qt::NoFocus);
        s->setMaximum(maximum);
        s->setPageStep(1);
        s->setValue(0);
        return s;
    }

private:
    QDialog *d_;
};

} // namespace

namespace kx::form
{

namespace
{

// The groove and the fallback handle shared by every horizontal slider.
QString sliderGrooveRules()
{
    return QStringLiteral("QSlider::groove:horizontal{height: 5px;"
                          "background: qlineargradient(spread:pad, x1:0, y1:0, x2:0.722, y2:0.676, "
                          "stop:0 rgba(0, 0, 0, 255), stop:1 rgba(26, 123, 169, 255));"
                          "border: 2px solid #ffffff;"
                          "padding-left: -1px;padding-right: -1px;padding-top: 1px;padding-bottom: -1px;}"
                          "QSlider::handle:horizontal{width: 5px;border-image: ") +
           url("EqThumbNor.png") +
           QStringLiteral(";margin-top: -6px;margin-bottom: -4.5px;padding-left: 2.5px;padding-right: 2px;}");
}

// Every rule of the dialog's children, in one sheet on the dialog: each
// widget is polished against one parsed sheet instead of parsing its own,
// which keeps opening the dialog within a frame. The families share their
// rules; the image buttons carry their own by name.
QString childRules()
{
    QString rules;
    for (int s = 0; s < kMatrixSources; ++s) {
        const SourceButtonPlace &p = kSourceButtons[s];
        rules += imageButtonSheet(QLatin1String(p.name), QLatin1String(p.normal), QLatin1String(p.hover),
                                  QLatin1String(p.pressed));
    }
    for (int c = 0; c < kMatrixOutputs; ++c) {
        const QString n = QString::number(c + 1);
        rules += plainImageSheet(QStringLiteral("BT_CH") + n, QStringLiteral("CH") + n + QStringLiteral("Nor.png"), true);
        rules += menuButtonSheet(QStringLiteral("BT_CH_NAME_") + n,
                                 QStringLiteral("DownNor.png"), QStringLiteral("DownOn.png"));
    }
    // Polarity buttons: the form's picture until the dialog marks each one
    // "inverted" true or false (the dialog's _EN pictures, in both languages).
    const auto phaseRule = [](const char *condition, const char *image, const char *extra) {
        QStringList sel;
        for (int i = 1; i <= kMatrixRows; ++i)
            sel << QStringLiteral("QPushButton#BT_Phase_%1%2").arg(i).arg(QLatin1String(condition));
        return sel.join(QStringLiteral(", ")) + QStringLiteral("{border-image: ") + url(image) +
               QLatin1String(extra) + QStringLiteral(";}");
    };
    rules += phaseRule("", "CHPhaseNonInv.png", "");
    rules += phaseRule("[inverted=\"false\"]", "CHPhaseNonInv_EN.png", ";background-color: transparent");
    rules += phaseRule("[inverted=\"true\"]", "CHPhaseInv_EN.png", ";background-color: transparent");
    rules += imageButtonSheet(QStringLiteral("BT_CLOSE"), QStringLiteral("MainClose.png"),
                              QStringLiteral("MainClose.png"), QStringLiteral("MainClose.png"));
    // Value fields: white text on the artwork.
    rules += QStringLiteral("QLineEdit{color: rgb(255, 255, 255);background-color: transparent;border-width:0;"
                            "border-style:outset;}");
    // A switched-off cross point: its field disabled on grey.
    rules += QStringLiteral("QLineEdit:disabled{background-color: gray;}");
    // Cross-point switches.
    rules += QStringLiteral("QCheckBox::indicator:unchecked{border-image: ") + url("MatrixDisEnable.png") +
             QStringLiteral(";}QCheckBox::indicator:checked{border-image: ") + url("MatrixEnable.png") +
             QStringLiteral(";}");
    // Horizontal sliders: gains and cells with the small thumb, mix volume
    // and mix step with the long one.
    rules += sliderGrooveRules();
    rules += horizontalSliderSheet(QStringLiteral("QSlider"), QStringLiteral("PreThumbNor.png"),
                                   QStringLiteral("PreThumbOn.png"));
    rules += horizontalSliderSheet(QStringLiteral("QSlider#Slider_MixVol"), QStringLiteral("SliderHorizontalNor.png"),
                                   QStringLiteral("SliderHorizontalOn.png")) +
             horizontalSliderSheet(QStringLiteral("QSlider#Slider_MixStep"),
                                   QStringLiteral("SliderHorizontalNor.png"), QStringLiteral("SliderHorizontalOn.png"));
    return rules;
}

} // namespace

QString matrixSheet(const QString &background)
{
    static const QString rules = childRules();
    return QStringLiteral("#Matrix{background-image: url(") + QLatin1String(kImagePrefix) + background +
           QStringLiteral(");border: 2px solid gray;}") + rules;
}

QString horizontalSliderSheet(const QString &selector, const QString &thumbNormal, const QString &thumbHover)
{
    const QString prefix = QLatin1String(kImagePrefix);
    return selector + QStringLiteral("::handle:horizontal{border-image: url(") + prefix + thumbNormal +
           QStringLiteral(");}") + selector + QStringLiteral("::handle:horizontal:hover{border-image: url(") +
           prefix + thumbHover + QStringLiteral(");}");
}


} // namespace kx::form

void Ui_Matrix::setupUi(QDialog *Matrix)
{
    if (Matrix->objectName().isEmpty())
        Matrix->setObjectName(QStringLiteral("Matrix"));
    Matrix->resize(1061, 688);
    Matrix->setWindowTitle(QStringLiteral("音频设置"));
    // The dialog's one sheet goes on before its children exist, so they are
    // styled once. A dialog that brings its own (its source's background) keeps it.
    if (Matrix->styleSheet().isEmpty())
        Matrix->setStyleSheet(matrixSheet(QStringLiteral("HI_8CH.png")));

    // The fields' font, set once for all children (a font per widget costs
    // as much as the widget).
    Matrix->setFont(family(kYaHei));

    Builder f(Matrix);

    for (int s = 0; s < kMatrixSources; ++s) {
        const SourceButtonPlace &p = kSourceButtons[s];
        const QString name = QLatin1String(p.name);
        BT_INPUT[size_t(s)] = f.button(name, {p.x, p.y, 98, 24}, {p.iconWidth, 24});
    }
    for (int s = 0; s < kMatrixSources; ++s) {
        const QString n = QString::number(s + 1);
        Edit_InputGain[size_t(s)] = f.field(QStringLiteral("Edit_InputGain_") + n,
                                            {kGainEditX[s], kGainEditY[s], 48, 16}, true,
                                            QStringLiteral("-60.0dB"));
        Slider_InputGain[size_t(s)] =
            f.slider(QStringLiteral("Slider_InputGain_") + n, {kGainSliderX[s], kGainSliderY, 122, 15}, kInputGainMax);
    }
    for (int i = 0; i < kMatrixRows; ++i)
        BT_Phase[size_t(i)] = f.button(QStringLiteral("BT_Phase_%1").arg(i + 1), {16, kPhaseY[i], 31, 18}, {52, 24});
    QFont nameFont = family(kYaHei);
    nameFont.setPointSize(10);
    for (int c = 0; c < kMatrixOutputs; ++c) {
        const QString n = QString::number(c + 1);
        BT_CH[size_t(c)] = f.button(QStringLiteral("BT_CH") + n, {kHeaderX[c], 92, 74, 22}, {52, 24});
        QPushButton *name = f.make<QPushButton>(QStringLiteral("BT_CH_NAME_") + n, {kNameX[c], 125, 84, 17});
        name->setFocusPolicy(Qt::NoFocus);
        name->setFont(nameFont);
        giveMenuButtonColours(name);
        BT_CH_NAME[size_t(c)] = name;
    }

    for (int r = 0; r < kMatrixRows; ++r) {
        for (int c = 0; c < kMatrixOutputs; ++c) {
            const size_t k = size_t(r * kMatrixOutputs + c);
            const QString rcc = cellSuffix(r, c);
            Slider_Mix[k] =
                f.slider(QStringLiteral("Slider_Mix_") + rcc, {kMixSliderX[c], kMixSliderY[r], 72, 15}, kMixLevelMax);
            QCheckBox *box = f.make<QCheckBox>(QStringLiteral("checkBox_") + rcc, {kMixCheckX[c], kMixCheckY[r], 15, 15});
            box->setFocusPolicy(Qt::NoFocus);
            checkBox[k] = box;
            const int y = r == 4 ? kMixEditRow5Y[c] : kMixEditY[r];
            Edit_Mix[k] = f.field(QStringLiteral("Edit_Mix_") + rcc, {kMixEditX[c], y, 28, 16},
                                  c == 0, QStringLiteral("0.00"));
        }
    }

    Edit_MixVol = f.field(QStringLiteral("Edit_MixVol"), {270, 650, 48, 16}, false, QString());
    Slider_MixVol = f.slider(QStringLiteral("Slider_MixVol"), {327, 649, 211, 22}, kMixVolumeMax);
    Edit_MixStep = f.field(QStringLiteral("Edit_MixStep"), {748, 651, 48, 16}, false, QString());
    Slider_MixStep = f.slider(QStringLiteral("Slider_MixStep"), {803, 649, 211, 22}, kMixStepMax);

    BT_CLOSE = f.button(QStringLiteral("BT_CLOSE"), {1038, 12, 10, 10}, {27, 27});
}
