// The dialog's construction, window chrome, source selection, input gains,
// input polarity, the one-second source refresh and the field stepping.
#include "matrix/matrix.h"
#include "link/field_changes.h"

#include "forms/field_steps.h"
#include "forms/slider_drive.h"

#include "model/debug_trace.h"
#include "forms/form_styles.h"
#include "model/encodings.h"
#include "model/typed_value.h"

#include <QKeyEvent>
#include <QCheckBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPixmap>
#include <QSignalBlocker>
#include <QSlider>
#include <QStyle>
#include <QTimerEvent>
#include <QWheelEvent>

using namespace kx;
using namespace kx::form;

namespace {

// Picture families of the source buttons, by source.
const char *const kSourcePicture[kMatrixSources] = {"Hl", "AUX", "Bt", "Opti", "Coax"};
// Dialog background by source.
const char *const kSourceBackground[kMatrixSources] = {"HI_8CH", "AUX_2CH", "BT_2CH", "OP_2CH", "COAX_2CH"};
// English three-state sheets of the source buttons: normal, hover, pressed.
const char *const kEnglishSourceSheet[kMatrixSources][3] = {
    {"HlNor", "HlEnter", "HlOn"},   {"AUXNor", "AUXOn", "AUXNor"},   {"BtNor", "BtOn", "BtNor"},
    {"OptiNor", "OptiOn", "OptiNor"}, {"CoaxNor", "CoaxOn", "CoaxNor"},
};

constexpr int kOneSecond = 1000; // ms, source refresh

} // namespace

Matrix::Matrix(Console &console, QWidget *parent) : QDialog(parent), con(console)
{
    // The sheet of the page to be shown goes on first: the children are
    // styled once, as they are made.
    setObjectName(QStringLiteral("Matrix"));
    setStyleSheet(backgroundSheet(shownSourceOf(con.store.Param_Image.Source())));
    setWindowFlags(Qt::FramelessWindowHint);
    ui.setupUi(this);
    buildRoleMenus();
    connectWidgets();

    const bool english = con.Language_English != 0;
    builtEnglish = english;
    for (QSlider *slider : findChildren<QSlider *>())
        formSliders.emplace_back(slider, slider->value());
    for (QLineEdit *field : findChildren<QLineEdit *>())
        formTexts.emplace_back(field, field->text());
    for (QCheckBox *box : findChildren<QCheckBox *>())
        formChecks.emplace_back(box, box->isChecked());
    if (english) {
        for (int s = 0; s < kMatrixSources; ++s)
            ui.BT_INPUT[size_t(s)]->setStyleSheet(imageButtonSheet(
                ui.BT_INPUT[size_t(s)]->objectName(), picture(kEnglishSourceSheet[s][0], true),
                picture(kEnglishSourceSheet[s][1], true), picture(kEnglishSourceSheet[s][2], true)));
        for (QPushButton *name : ui.BT_CH_NAME) {
            QFont f = name->font();
            f.setFamily(QStringLiteral("微软雅黑"));
            f.setPointSize(8);
            name->setFont(f);
        }
    }
    showOnOpening();
}

void Matrix::showOnOpening()
{
    showGains(true);

    Menu_LanguageSet();
    setMatrixSource(shownSourceOf(con.store.Param_Image.Source()));
    Matrix_Bg_Change(Matrix_Source);
    Display_Invert();
    showMixVolumeText();
    showMixStepText();
    showPage(true);
    showMixVolumeAndStep(true);
    Display_Source();

    Channel_Name_Check();
    Channel_Display();
    con.views.Source_Refresh_Pending = 0;
    if (sourceTimer)
        killTimer(sourceTimer);
    sourceTimer = startTimer(kOneSecond, Qt::CoarseTimer);
}

void Matrix::reopen()
{
    // A new dialog has no focus child until it is shown: then the first one
    // takes focus as by Tab (a field selects its text).
    if (QWidget *focused = focusWidget())
        focused->clearFocus();
    for (const auto &[slider, value] : formSliders) {
        const QSignalBlocker quiet(slider);
        slider->setValue(value);
    }
    // A field whose text is wider than it keeps the scroll of its last
    // paint; painted once empty it starts unscrolled, as a new field does.
    QPixmap scratch(1, 1);
    for (const auto &[field, text] : formTexts) {
        field->setText(QString());
        field->render(&scratch, QPoint(), QRegion(0, 0, 1, 1));
        field->setText(text);
    }
    for (const auto &[box, checked] : formChecks)
        box->setChecked(checked);
    showOnOpening();
}

Matrix::~Matrix() = default;

void Matrix::connectWidgets()
{
    connect(ui.BT_CLOSE, &QPushButton::clicked, this, &Matrix::on_BT_CLOSE_clicked);
    for (int s = 0; s < kMatrixSources; ++s) {
        connect(ui.BT_INPUT[size_t(s)], &QPushButton::clicked, this, [this, s] { Source_Click_Process(s); });
        connect(ui.Slider_InputGain[size_t(s)], &QSlider::valueChanged, this,
                [this, s](int v) { InputGain_Slider_Process(s, v); });
        connect(ui.Edit_InputGain[size_t(s)], &QLineEdit::returnPressed, this,
                [this, s] { InputGain_Enter_Process(s); });
        ui.Edit_InputGain[size_t(s)]->installEventFilter(this);
    }
    for (int i = 0; i < kMatrixRows; ++i)
        connect(ui.BT_Phase[size_t(i)], &QPushButton::clicked, this, [this, i] { Phase_Click_Process(i); });
    for (int k = 0; k < kMatrixCells; ++k) {
        connect(ui.Edit_Mix[size_t(k)], &QLineEdit::returnPressed, this, [this, k] { Edit_EnterKey_Process(k); });
        connect(ui.checkBox[size_t(k)], &QCheckBox::clicked, this, [this, k] { MatrixEn_Click_Process(k); });
        connect(ui.Slider_Mix[size_t(k)], &QSlider::valueChanged, this,
                [this, k](int v) { MatrixSlider_Process(k, v); });
        ui.Edit_Mix[size_t(k)]->installEventFilter(this);
    }
    connect(ui.Slider_MixVol, &QSlider::valueChanged, this, &Matrix::on_Slider_MixVol_valueChanged);
    connect(ui.Edit_MixVol, &QLineEdit::returnPressed, this, &Matrix::on_Edit_MixVol_returnPressed);
    connect(ui.Slider_MixStep, &QSlider::valueChanged, this, &Matrix::on_Slider_MixStep_valueChanged);
    ui.Edit_MixVol->installEventFilter(this);
    ui.Edit_MixStep->installEventFilter(this);
}

void Matrix::refreshFromStore()
{
    showGains(false);
    setMatrixSource(shownSourceOf(con.store.Param_Image.Source()));
    Matrix_Bg_Change(Matrix_Source);
    Display_Invert();
    showPage(false);
    showMixVolumeAndStep(false);
    Display_Source();
    Channel_Name_Check();
    Channel_Display();
}

// ------------------------------------------------------------ window chrome

void Matrix::on_BT_CLOSE_clicked() { close(); }

void Matrix::mousePressEvent(QMouseEvent *event) { drag.press(*this, event); }

void Matrix::mouseMoveEvent(QMouseEvent *event) { drag.move(*this, event); }

void Matrix::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != sourceTimer) {
        QDialog::timerEvent(event);
        return;
    }
    if (con.views.Source_Refresh_Pending) {
        Display_Source();
        con.views.Source_Refresh_Pending = 0;
    }
}

// ------------------------------------------------------------------ sources

uint8_t Matrix::shownSourceOf(int stored) const
{
    // A source byte above 4 (a raw block report before its repair, a file
    // being loaded) names no page: show HI and leave the store alone.
    return stored >= 0 && stored < kMatrixSources ? uint8_t(stored) : 0;
}

void Matrix::setMatrixSource(uint8_t source)
{
    Matrix_Source = shownSourceOf(source);
    Matrix_Row_Base = uint16_t(Matrix_Source * kMatrixRows);
}

void Matrix::Source_Click_Process(int source)
{
    if (source < 0 || source >= kMatrixSources)
        return;
    if (con.store.Param_Image.Source() != source) {
        {
            FieldChanges change(con);
            change.set(fields::FieldRef(fields::FieldId::Source), source);
        }
        Display_Source();
        emit Matrix_ChangeEvent(255);
    }
    setMatrixSource(uint8_t(source));
    Matrix_Bg_Change(Matrix_Source);
    Display_Invert();
    showPage(true);
}

void Matrix::Display_Source()
{
    const int source = con.store.Param_Image.Source();
    for (int s = 0; s < kMatrixSources; ++s) {
        const QString on = picture(QLatin1String(kSourcePicture[s]) + QStringLiteral("On"), con.Language_English);
        ui.BT_INPUT[size_t(s)]->setIcon(s == source ? QIcon(QLatin1String(kImagePrefix) + on) : QIcon());
    }
}

QString Matrix::backgroundSheet(uint8_t source) const
{
    return matrixSheet(picture(kSourceBackground[source < kMatrixSources ? source : 0], con.Language_English));
}

void Matrix::Matrix_Bg_Change(uint8_t Source)
{
    if (Source >= kMatrixSources)
        return;
    // A new sheet restyles all 250 children: only when the picture changes.
    const QString sheet = backgroundSheet(Source);
    if (styleSheet() != sheet)
        setStyleSheet(sheet);
    // Only HI has eight inputs; the two-channel pages show rows 1 and 2, and
    // mix volume and mix step exist on the HI page alone.
    // (Only widgets whose state changes are touched: showing one polishes it.)
    const bool eight = Source == 0;
    const auto show = [eight](QWidget *w) {
        if (w->isHidden() == eight)
            w->setVisible(eight);
    };
    for (int r = 2; r < kMatrixRows; ++r) {
        for (int c = 0; c < kMatrixOutputs; ++c) {
            const size_t k = size_t(r * kMatrixOutputs + c);
            show(ui.Slider_Mix[k]);
            show(ui.checkBox[k]);
            show(ui.Edit_Mix[k]);
        }
        show(ui.BT_Phase[size_t(r)]);
    }
    for (QWidget *w : std::initializer_list<QWidget *>{ui.Edit_MixVol, ui.Edit_MixStep, ui.Slider_MixVol,
                                                       ui.Slider_MixStep})
        show(w);
}

// ----------------------------------------------------------------- polarity

void Matrix::Phase_Click_Process(int row)
{
    if (row < 0 || row >= kMatrixRows)
        return;
    const int page = Matrix_Source;
    FieldChanges change(con);
    change.set(fields::FieldRef(fields::FieldId::Input_Phase, page, row),
               con.store.Param_Image.Input_Phase(page, row) == 0 ? 1 : 0);
    Display_Invert();
}

void Matrix::Display_Invert()
{
    // The dialog's polarity pictures are the "_EN" ones in both languages.
    for (int i = 0; i < kMatrixRows; ++i) {
        // The dialog's sheet picks the picture by the "inverted" mark; a
        // changed mark restyles that button alone.
        QPushButton *b = ui.BT_Phase[size_t(i)];
        const QVariant inverted = con.store.Param_Image.Input_Phase(Matrix_Source, i) != 0;
        if (b->property("inverted") == inverted)
            continue;
        b->setProperty("inverted", inverted);
        b->style()->unpolish(b);
        b->style()->polish(b);
        b->update();
    }
}

// --------------------------------------------------------------- input gain

void Matrix::showGains(bool send)
{
    for (int s = 0; s < kMatrixSources; ++s) {
        const int stored = con.store.Param_Image.Input_Gain(s);
        ui.Edit_InputGain[size_t(s)]->setText(volumeText(stored));
        // A moved slider stores, shows and sends when asked to (a stored
        // gain above +3 dB is pulled back to 630 on the way).
        if (form::showOnSlider(ui.Slider_InputGain[size_t(s)], stored) && send)
            InputGain_Slider_Process(s, ui.Slider_InputGain[size_t(s)]->value());
    }
}

void Matrix::InputGain_Slider_Process(int source, int value)
{
    {
        FieldChanges change(con);
        change.set(fields::FieldRef(fields::FieldId::Input_Gain, source), value);
    }
    ui.Edit_InputGain[size_t(source)]->setText(volumeText(value));
}

void Matrix::InputGain_Enter_Process(int source)
{
    QLineEdit *edit = ui.Edit_InputGain[size_t(source)];
    const int stored = con.store.Param_Image.Input_Gain(source);
    double db = 0;
    if (!typed::decimal(edit->text(), -60.0, 3.0, &db)) {
        edit->setText(volumeText(stored));
        return;
    }
    const int raw = qBound(0, volumeFromDb(db), kInputGainMax);
    if (raw == stored) {
        edit->setText(volumeText(stored));
        return;
    }
    driveSlider(ui.Slider_InputGain[size_t(source)], raw, [this, source](int v) { InputGain_Slider_Process(source, v); });
}

// ------------------------------------------------------------ field stepping

void Matrix::driveSlider(QSlider *slider, int value, const std::function<void(int)> &handler)
{
    // The handler stores, shows and sends, at the value the slider shows.
    if (!form::driveSlider(slider, value, handler))
        handler(value);
}

bool Matrix::eventFilter(QObject *watched, QEvent *event)
{
    auto *field = qobject_cast<QLineEdit *>(watched);
    if (!field)
        return QDialog::eventFilter(watched, event);
    if (const form::StepAsk ask = form::stepAsked(event); ask.stepEvent) {
        if (ask.dir != 0)
            stepField(field, ask.dir);
        return true;
    }
    switch (event->type()) {
    case QEvent::MouseButtonRelease:
    case QEvent::FocusIn: {
        const int cell = int(std::find(ui.Edit_Mix.begin(), ui.Edit_Mix.end(), field) - ui.Edit_Mix.begin());
        if (cell >= kMatrixCells || Mix_Point_Enabled[cell / kMatrixOutputs][cell % kMatrixOutputs])
            field->selectAll();
        return true;
    }
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

void Matrix::stepField(QObject *field, int direction)
{
    ParamImage &img = con.store.Param_Image;
    // The step is set first; the slider's handler then sets the same value
    // in the same change, shows it, and the change sends it once.
    const auto moveSlider = &Matrix::driveSlider;
    FieldChanges change(con);
    using fields::FieldId;
    using fields::FieldRef;

    for (int s = 0; s < kMatrixSources; ++s) {
        if (field != ui.Edit_InputGain[size_t(s)])
            continue;
        const int v = img.Input_Gain(s);
        if ((direction > 0 && v > kInputGainMax - 1) || (direction < 0 && v < 1))
            return;
        change.set(FieldRef(FieldId::Input_Gain, s), v + direction);
        ui.Edit_InputGain[size_t(s)]->setText(volumeText(v + direction));
        moveSlider(ui.Slider_InputGain[size_t(s)], v + direction,
                   [this, s](int value) { InputGain_Slider_Process(s, value); });
        return;
    }
    if (field == ui.Edit_MixVol) {
        const int v = img.Mix_Volume();
        if ((direction > 0 && v >= kMixVolumeMax) || (direction < 0 && v <= 0))
            return;
        change.set(FieldRef(FieldId::Mix_Volume), v + direction);
        showMixVolumeText();
        moveSlider(ui.Slider_MixVol, v + direction, [this](int value) { on_Slider_MixVol_valueChanged(value); });
        return;
    }
    if (field == ui.Edit_MixStep) {
        const int v = img.Mix_Step();
        if ((direction > 0 && v >= kMixStepMax) || (direction < 0 && v <= 0))
            return;
        change.set(FieldRef(FieldId::Mix_Step), v + direction);
        showMixStepText();
        moveSlider(ui.Slider_MixStep, v + direction, [this](int value) { on_Slider_MixStep_valueChanged(value); });
        return;
    }
    const int cell = int(std::find(ui.Edit_Mix.begin(), ui.Edit_Mix.end(), field) - ui.Edit_Mix.begin());
    if (cell >= kMatrixCells)
        return;
    const int row = cell / kMatrixOutputs, output = cell % kMatrixOutputs;
    // A switched-off point keeps its off marker: stepping it would store a
    // level while its box says off.
    if (!Mix_Point_Enabled[row][output])
        return;
    const FieldRef point(FieldId::Mix_Matrix, Matrix_Source, row, output);
    const int v = fields::read(con.store, point);
    if (direction > 0 && v < kMixLevelMax) {
        change.set(point, v + 1);
        moveSlider(ui.Slider_Mix[size_t(cell)], v + 1, [this, cell](int value) { MatrixSlider_Process(cell, value); });
    } else if (direction < 0 && v > 0) {
        change.set(point, v - 1);
        if (v - 1 <= kMixLevelMax)
            moveSlider(ui.Slider_Mix[size_t(cell)], v - 1,
                       [this, cell](int value) { MatrixSlider_Process(cell, value); });
    }
}
