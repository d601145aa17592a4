#include "dialogs/gain_form.h"

#include "forms/slider_drive.h"
#include "link/field_changes.h"

#include "model/debug_trace.h"
#include "model/encodings.h"
#include "model/typed_value.h"

#include <algorithm>
#include <cmath>

namespace kx {

namespace {

using Kind = GainForm::Kind;

// Byte k of Input_Sensitivity is shown by Slider_CHVol_Bar_<k+1> and the
// upper field Edit_CHVol_<k+1>; the three high-level rows also have a lower
// field. Byte order: HI CH1-2, AUX-2, BT, OPT, COAX, HI CH3-4, HI CH7-8.
struct Row {
    QSlider *Ui_GainForm::*slider;
    QLineEdit *Ui_GainForm::*upper;
    QLineEdit *Ui_GainForm::*lower;
    Kind kind;
    int lo, hi; // stored range
};
const Row kRowTable[GainForm::kRows] = {
    {&Ui_GainForm::Slider_CHVol_Bar_1, &Ui_GainForm::Edit_CHVol_1, &Ui_GainForm::Edit_CHVol_8, Kind::HighLevel, 85, 120},
    {&Ui_GainForm::Slider_CHVol_Bar_2, &Ui_GainForm::Edit_CHVol_2, nullptr, Kind::Aux, 15, 33},
    {&Ui_GainForm::Slider_CHVol_Bar_3, &Ui_GainForm::Edit_CHVol_3, nullptr, Kind::Digital, 0, 70},
    {&Ui_GainForm::Slider_CHVol_Bar_4, &Ui_GainForm::Edit_CHVol_4, nullptr, Kind::Digital, 0, 70},
    {&Ui_GainForm::Slider_CHVol_Bar_5, &Ui_GainForm::Edit_CHVol_5, nullptr, Kind::Digital, 0, 70},
    {&Ui_GainForm::Slider_CHVol_Bar_6, &Ui_GainForm::Edit_CHVol_6, &Ui_GainForm::Edit_CHVol_9, Kind::HighLevel, 85, 120},
    {&Ui_GainForm::Slider_CHVol_Bar_7, &Ui_GainForm::Edit_CHVol_7, &Ui_GainForm::Edit_CHVol_10, Kind::HighLevel, 85, 120},
};

} // namespace

GainForm::GainForm(Console &console, QWidget *parent) : QDialog(parent), con(console), ui(new Ui::GainForm)
{
    // Flags and sheet before the children exist: either, set later, styles
    // every child again.
    setWindowFlags(Qt::FramelessWindowHint);
    if (con.Language_English)
        setStyleSheet(QStringLiteral("#GainForm{background-image: url(:/PNG/GainForm_En.png);"
                                     "border : 2px solid gray;}"));
    ui->setupUi(this);
    if (con.Language_English)
        ui->label_2->setText(QStringLiteral("sensitivity setting"));
    repairStored();

    // The form gives the high-level sliders the volt range 57..80; they hold
    // bytes 85..120. Widened without signals, so the clamped positions of
    // this step are never taken as settings.
    for (int k : {0, 5, 6}) {
        QSignalBlocker quiet(slider(k));
        slider(k)->setMaximum(120);
        slider(k)->setMinimum(85);
    }
    for (int k = 0; k < kRows; ++k) {
        connect(slider(k), &QSlider::valueChanged, this, [this, k](int v) { sliderMoved(k, v); });
        connect(field(k), &QLineEdit::returnPressed, this, [this, k] { fieldEntered(k); });
    }
    // A slider that moves to its stored byte runs its handler like a user's
    // move: it stores the same byte, shows it and sends when synchronised.
    for (int k = 0; k < kRows; ++k)
        slider(k)->setValue(con.store.Param_Image.Input_Sensitivity(k));
    Dosplay_Process();
}

GainForm::~GainForm() { delete ui; }

QSlider *GainForm::slider(int k) const { return ui->*kRowTable[k].slider; }
QLineEdit *GainForm::field(int k) const { return ui->*kRowTable[k].upper; }
QLineEdit *GainForm::lowerField(int k) const { return kRowTable[k].lower ? ui->*kRowTable[k].lower : nullptr; }

void GainForm::repairStored()
{
    // Stored without a command, as before: the row's next edit sends it.
    FieldChanges change(con);
    for (int k = 0; k < kRows; ++k) {
        const Row &r = kRowTable[k];
        const int b = con.store.Param_Image.Input_Sensitivity(k);
        if (b < r.lo || b > r.hi)
            change.setQuietly(fields::FieldRef(fields::FieldId::Input_Sensitivity, k),
                              r.kind == Kind::HighLevel ? 120 : r.kind == Kind::Aux ? 33 : 0);
    }
}

QString GainForm::upperText(Kind kind, int s)
{
    return sensitivityText(kind == Kind::HighLevel ? SensitivityKind::HighLevel
                           : kind == Kind::Aux     ? SensitivityKind::Aux
                                                   : SensitivityKind::Digital,
                           s);
}

QString GainForm::lowerText(int s) { return sensitivityLowerText(s); }

void GainForm::Dosplay_Process()
{
    for (int k = 0; k < kRows; ++k) {
        const int s = con.store.Param_Image.Input_Sensitivity(k);
        field(k)->setText(upperText(kRowTable[k].kind, s));
        if (QLineEdit *lower = lowerField(k))
            lower->setText(lowerText(s));
    }
}

void GainForm::showStored()
{
    repairStored();
    for (int k = 0; k < kRows; ++k) {
        QSignalBlocker quiet(slider(k));
        slider(k)->setValue(con.store.Param_Image.Input_Sensitivity(k));
    }
    Dosplay_Process();
}

void GainForm::sliderMoved(int k, int value)
{
    // The slider's range is the byte's range; the clamp only guards the u8.
    {
        FieldChanges change(con);
        change.set(fields::FieldRef(fields::FieldId::Input_Sensitivity, k), value);
    }
    Dosplay_Process();
}

void GainForm::fieldEntered(int k)
{
    const Row &r = kRowTable[k];
    const QByteArray handler = "on_Edit_CHVol_" + QByteArray::number(k + 1) + "_returnPressed";
    double x = 0;
    int byte = 0;
    if (r.kind == Kind::Digital) {
        if (!typed::decimal(field(k)->text(), 0, 7, &x)) {
            Dosplay_Process();
            return;
        }
        const double m = x * 10;
        KX_TRACE_AS(handler.constData(), m);
        // Tenths of a dB, truncated (3.45 gives 34).
        byte = std::clamp(typed::tenths(x), 0, 70);
    } else {
        // Volts: one of the tenths top, top - 1, ... (count of them), as typed.
        const bool high = r.kind == Kind::HighLevel;
        const int top = high ? 80 : 33;
        const int count = high ? 24 : 19;
        if (!typed::decimal(field(k)->text(), (top - count + 1) / 10.0, top / 10.0, &x)) {
            Dosplay_Process();
            return;
        }
        const double m = x * 10;
        KX_TRACE_AS(handler.constData(), m);
        int i = 0;
        while (i < count && double(top - i) != m)
            ++i;
        KX_TRACE_AS(handler.constData(), i);
        if (i == count) {
            Dosplay_Process();
            return;
        }
        // High-level: 24 tenths over the 36 bytes 85..120.
        byte = high ? std::min(int(i * 1.6 + 85), 120) : i + 15;
    }
    // A moved slider's edit sets, shows and sends; a slider already there
    // sends nothing (the byte it shows is the stored one).
    form::driveSlider(slider(k), byte, [this, k](int v) { sliderMoved(k, v); });
}

void GainForm::mousePressEvent(QMouseEvent *event) { drag.press(*this, event); }
void GainForm::mouseMoveEvent(QMouseEvent *event) { drag.move(*this, event); }

} // namespace kx
