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

    QPushButton *button(const QString &name, const QRect &g, const QSize &icon, const QString &sheet)
    {
        QPushButton *b = make<QPushButton>(name, g);
        b->setFocusPolicy(Qt::NoFocus);
        b->setIconSize(icon);
        b->setStyleSheet(sheet);
        return b;
    }

    QLineEdit *field(const QString &name, const QRect &g, const QFont &font, const QString &text)
    {
        QLineEdit *e = make<QLineEdit>(name, g);
        e->setFont(font);
        e->setAlignment(Qt::AlignCenter);
        e->setStyleSheet(transparentFieldSheet(name));
        e->setText(text);
        return e;
    }

    QSlider *slider(const QString &name, const QRect &g, int maximum, const QString &thumbNormal,
                    const QString &thumbHover)
    {
        QSlider *s = make<QSlider>(name, g);
        s->setOrientation(Qt::Horizontal);
        s->setFocusPolicy(Qt::NoFocus);
        s->setMaximum(maximum);
        s->setPageStep(1);
        s->setValue(0);
        s->setStyleSheet(horizontalSliderSheet(name, thumbNormal, thumbHover));
        return s;
    }

private:
    QDialog *d_;
};

} // namespace

namespace kx::form
{

QString horizontalSliderSheet(const QString &name, const QString &thumbNormal, const QString &thumbHover)
{
    const QString sel = QStringLiteral("QSlider#") + name;
    const QString prefix = QLatin1String(kImagePrefix);
    return sel + QStringLiteral(":Handle:Horizontal{border-image: url(") + prefix + thumbNormal +
           QStringLiteral(");}") + sel + QStringLiteral(":Handle:Horizontal:Hover{border-image: url(") + prefix +
           thumbHover + QStringLiteral(");}") +
           QStringLiteral("QSlider::groove:horizontal{height: 5px;"
                          "background: qlineargradient(spread:pad, x1:0, y1:0, x2:0.722, y2:0.676, "
                          "stop:0 rgba(0, 0, 0, 255), stop:1 rgba(26, 123, 169, 255));"
                          "border: 2px solid #ffffff;"
                          "padding-left: -1px;padding-right: -1px;padding-top: 1px;padding-bottom: -1px;}"
                          "QSlider::handle:horizontal{width: 5px;border-image: ") +
           url("EqThumbNor.png") +
           QStringLiteral(";margin-top: -6px;margin-bottom: -4.5px;padding-left: 2.5px;padding-right: 2px;}");
}

QString mixFieldOnSheet()
{
    return QStringLiteral(
        "QLineEdit {color: rgb(255, 255, 255);background-color: transparent;border-width:0;border-style:outset}");
}

QString mixFieldOffSheet()
{
    return QStringLiteral(
        "QLineEdit {color: rgb(255, 255, 255);background-color: gray;border-width:0;border-style:outset}");
}

} // namespace kx::form

void Ui_Matrix::setupUi(QDialog *Matrix)
{
    if (Matrix->objectName().isEmpty())
        Matrix->setObjectName(QStringLiteral("Matrix"));
    Matrix->resize(1061, 688);
    Matrix->setWindowTitle(QStringLiteral("音频设置"));
    Matrix->setStyleSheet(QStringLiteral("#Matrix{background-image: url(:/PNG/HI_8CH.png);border: 2px solid gray;}"));

    Builder f(Matrix);

    for (int s = 0; s < kMatrixSources; ++s) {
        const SourceButtonPlace &p = kSourceButtons[s];
        const QString name = QLatin1String(p.name);
        BT_INPUT[size_t(s)] =
            f.button(name, {p.x, p.y, 98, 24}, {p.iconWidth, 24},
                     imageButtonSheet(name, QLatin1String(p.normal), QLatin1String(p.hover), QLatin1String(p.pressed)));
    }
    for (int s = 0; s < kMatrixSources; ++s) {
        const QString n = QString::number(s + 1);
        Edit_InputGain[size_t(s)] = f.field(QStringLiteral("Edit_InputGain_") + n,
                                            {kGainEditX[s], kGainEditY[s], 48, 16}, family(kYaHeiLight),
                                            QStringLiteral("-60.0dB"));
        Slider_InputGain[size_t(s)] =
            f.slider(QStringLiteral("Slider_InputGain_") + n, {kGainSliderX[s], kGainSliderY, 122, 15},
                     kInputGainMax, QStringLiteral("PreThumbNor.png"), QStringLiteral("PreThumbOn.png"));
    }
    for (int i = 0; i < kMatrixRows; ++i)
        BT_Phase[size_t(i)] = f.button(QStringLiteral("BT_Phase_%1").arg(i + 1), {16, kPhaseY[i], 31, 18}, {52, 24},
                                       QStringLiteral("border-image: url(:/PNG/CHPhaseNonInv.png);"));
    QFont nameFont = family(kYaHei);
    nameFont.setPointSize(10);
    for (int c = 0; c < kMatrixOutputs; ++c) {
        const QString n = QString::number(c + 1);
        BT_CH[size_t(c)] = f.button(QStringLiteral("BT_CH") + n, {kHeaderX[c], 92, 74, 22}, {52, 24},
                                    plainImageSheet(QStringLiteral("BT_CH") + n,
                                                    QStringLiteral("CH") + n + QStringLiteral("Nor.png"), true));
        QPushButton *name = f.make<QPushButton>(QStringLiteral("BT_CH_NAME_") + n, {kNameX[c], 125, 84, 17});
        name->setFocusPolicy(Qt::NoFocus);
        name->setFont(nameFont);
        name->setStyleSheet(menuButtonSheet(name->objectName(), QStringLiteral("rgb(37, 31, 29)"),
                                            QStringLiteral("DownNor.png"), QStringLiteral("DownOn.png")));
        BT_CH_NAME[size_t(c)] = name;
    }

    for (int r = 0; r < kMatrixRows; ++r) {
        for (int c = 0; c < kMatrixOutputs; ++c) {
            const size_t k = size_t(r * kMatrixOutputs + c);
            const QString rcc = cellSuffix(r, c);
            Slider_Mix[k] = f.slider(QStringLiteral("Slider_Mix_") + rcc, {kMixSliderX[c], kMixSliderY[r], 72, 15},
                                     kMixLevelMax, QStringLiteral("PreThumbNor.png"),
                                     QStringLiteral("PreThumbOn.png"));
            QCheckBox *box = f.make<QCheckBox>(QStringLiteral("checkBox_") + rcc, {kMixCheckX[c], kMixCheckY[r], 15, 15});
            box->setFocusPolicy(Qt::NoFocus);
            const QString sel = QStringLiteral("QCheckBox#") + box->objectName();
            box->setStyleSheet(sel + QStringLiteral(":indicator:unchecked{border-image: ") + url("MatrixDisEnable.png") +
                               QStringLiteral(";}") + sel + QStringLiteral(":indicator:checked{border-image: ") +
                               url("MatrixEnable.png") + QStringLiteral(";}"));
            checkBox[k] = box;
            const int y = r == 4 ? kMixEditRow5Y[c] : kMixEditY[r];
            Edit_Mix[k] = f.field(QStringLiteral("Edit_Mix_") + rcc, {kMixEditX[c], y, 28, 16},
                                  family(c == 0 ? kYaHeiLight : kYaHei), QStringLiteral("0.00"));
        }
    }

    Edit_MixVol = f.field(QStringLiteral("Edit_MixVol"), {270, 650, 48, 16}, family(kYaHei), QString());
    Slider_MixVol = f.slider(QStringLiteral("Slider_MixVol"), {327, 649, 211, 22}, kMixVolumeMax,
                             QStringLiteral("SliderHorizontalNor.png"), QStringLiteral("SliderHorizontalOn.png"));
    Edit_MixStep = f.field(QStringLiteral("Edit_MixStep"), {748, 651, 48, 16}, family(kYaHei), QString());
    Slider_MixStep = f.slider(QStringLiteral("Slider_MixStep"), {803, 649, 211, 22}, kMixStepMax,
                              QStringLiteral("SliderHorizontalNor.png"), QStringLiteral("SliderHorizontalOn.png"));

    BT_CLOSE = f.button(QStringLiteral("BT_CLOSE"), {1038, 12, 10, 10}, {27, 27},
                        imageButtonSheet(QStringLiteral("BT_CLOSE"), QStringLiteral("MainClose.png"),
                                         QStringLiteral("MainClose.png"), QStringLiteral("MainClose.png")));
}
