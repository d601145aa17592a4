// The mix matrix of the shown source: 80 cross points (switch and level),
// and the HI page's mix volume and mix step.
#include "matrix/matrix.h"

#include "forms/slider_drive.h"
#include "link/field_changes.h"

#include "model/debug_trace.h"
#include "model/encodings.h"
#include "model/typed_value.h"

using namespace kx;
using namespace kx::form;

namespace {

// Stored point above 100 = off; the dialog writes it back as this marker.
constexpr uint8_t kPointOff = 0x80;

QString levelText(int value) { return QString::number(value / 100.0, 'f', 2); }

} // namespace

void Matrix::setCellLook(int cell, bool on)
{
    // The dialog's sheet greys a disabled field.
    ui.checkBox[size_t(cell)]->setChecked(on);
    ui.Edit_Mix[size_t(cell)]->setEnabled(on);
    ui.Slider_Mix[size_t(cell)]->setEnabled(on);
}

void Matrix::showPage(bool send)
{
    const ParamImage &img = con.store.Param_Image;
    FieldChanges change(con);
    for (int r = 0; r < kMatrixRows; ++r) {
        for (int c = 0; c < kMatrixOutputs; ++c) {
            const int cell = r * kMatrixOutputs + c;
            const int point = img.Mix_Matrix(Matrix_Source, r, c);
            if (point > kMixLevelMax) {
                // Off, kept as the off marker without a command; slider and
                // field keep what they showed.
                change.setQuietly(fields::FieldRef(fields::FieldId::Mix_Matrix, Matrix_Source, r, c), kPointOff);
                Mix_Point_Enabled[r][c] = 0;
                setCellLook(cell, false);
                continue;
            }
            Mix_Point_Enabled[r][c] = 1;
            setCellLook(cell, true);
            const int v = point;
            QSlider *slider = ui.Slider_Mix[size_t(cell)];
            if (slider->value() != v) {
                const bool moved = form::showOnSlider(slider, v);
                if (send) {
                    if (moved) // stores, shows and sends the point
                        MatrixSlider_Process(cell, slider->value());
                    continue;
                }
            }
            // The text is rewritten also where the slider stood still.
            showMatrixText(r, c, v);
        }
    }
}

void Matrix::showMatrixText(int row, int output, int value)
{
    ui.Edit_Mix[size_t(row * kMatrixOutputs + output)]->setText(levelText(value));
}

void Matrix::Update_MatrixText(int row, int output, int value)
{
    showMatrixText(row, output, value);
    KX_TRACE(value) << value / 100.0;
}

void Matrix::MatrixSlider_Process(int cell, int Value)
{
    if (cell < 0 || cell >= kMatrixCells)
        return;
    const int r = cell / kMatrixOutputs, c = cell % kMatrixOutputs;
    FieldChanges change(con);
    change.set(fields::FieldRef(fields::FieldId::Mix_Matrix, Matrix_Source, r, c), qBound(0, Value, kMixLevelMax));
    Update_MatrixText(r, c, Value);
}

void Matrix::Edit_EnterKey_Process(int cell)
{
    if (cell < 0 || cell >= kMatrixCells)
        return;
    const int r = cell / kMatrixOutputs, c = cell % kMatrixOutputs;
    const fields::FieldRef ref(fields::FieldId::Mix_Matrix, Matrix_Source, r, c);
    const int point = fields::read(con.store, ref);
    double x = 0;
    if (!typed::decimal(ui.Edit_Mix[size_t(cell)]->text(), 0.0, 1.0, &x)) {
        Update_MatrixText(r, c, point);
        return;
    }
    // Truncated, not rounded: 0.29 is slightly below 29 % in binary.
    const int v = int(x * 100);
    KX_TRACE(x * 100);
    if (v == point) {
        showMatrixText(r, c, v);
        return;
    }
    driveSlider(ui.Slider_Mix[size_t(cell)], v, [this, cell](int value) { MatrixSlider_Process(cell, value); });
}

void Matrix::MatrixEn_Click_Process(int cell)
{
    if (cell < 0 || cell >= kMatrixCells)
        return;
    const int page = Matrix_Source;
    const int row = cell / kMatrixOutputs, column = cell % kMatrixOutputs;
    const bool on = ui.checkBox[size_t(cell)]->isChecked();
    using fields::FieldId;
    using fields::FieldRef;
    FieldChanges change(con);
    if (!on)
        change.setQuietly(FieldRef(FieldId::Mix_Matrix, page, row, column), kPointOff);
    setCellLook(cell, on);
    Mix_Point_Enabled[row][column] = on ? 1 : 0;

    // Every active input of this output gets the same share; hidden rows of
    // a two-channel page count too.
    int n = 0;
    for (int i = 0; i < kMatrixRows; ++i)
        n += ui.checkBox[size_t(i * kMatrixOutputs + column)]->isChecked() ? 1 : 0;
    if (n == 0) {
        change.resend(FieldRef(FieldId::Mix_Matrix, page, row, column));
        return;
    }
    const int share = kMixLevelMax / n;
    for (int i = 0; i < kMatrixRows; ++i) {
        const int k = i * kMatrixOutputs + column;
        const FieldRef point(FieldId::Mix_Matrix, page, i, column);
        if (ui.checkBox[size_t(k)]->isChecked()) {
            change.set(point, share);
            // A moved slider sets this point in the same change.
            form::driveSlider(ui.Slider_Mix[size_t(k)], share, [this, k](int v) { MatrixSlider_Process(k, v); });
            showMatrixText(i, column, share);
        } else {
            change.set(point, kPointOff);
            ui.Edit_Mix[size_t(k)]->setText(QStringLiteral("0.00"));
        }
    }
}

// ------------------------------------------------------- mix volume and step

void Matrix::showMixVolumeText()
{
    const int v = con.store.Param_Image.Mix_Volume();
    ui.Edit_MixVol->setText(v == 0 ? QStringLiteral("OFF") : volumeText(v));
}

void Matrix::showMixStepText()
{
    ui.Edit_MixStep->setText(QStringLiteral("L-") + QString::number(con.store.Param_Image.Mix_Step() + 1));
}

void Matrix::showMixVolumeAndStep(bool send)
{
    ParamImage &img = con.store.Param_Image;
    const int volume = img.Mix_Volume(), step = img.Mix_Step();
    const bool volumeMoved = form::showOnSlider(ui.Slider_MixVol, volume);
    const bool stepMoved = form::showOnSlider(ui.Slider_MixStep, step);
    if (send) {
        // A moved slider stores, shows and sends its value.
        if (volumeMoved)
            on_Slider_MixVol_valueChanged(ui.Slider_MixVol->value());
        if (stepMoved)
            on_Slider_MixStep_valueChanged(ui.Slider_MixStep->value());
        return;
    }
    showMixVolumeText();
    showMixStepText();
}

void Matrix::on_Slider_MixVol_valueChanged(int value)
{
    {
        FieldChanges change(con);
        change.set(fields::FieldRef(fields::FieldId::Mix_Volume), value);
    }
    showMixVolumeText();
}

void Matrix::on_Edit_MixVol_returnPressed()
{
    ParamImage &img = con.store.Param_Image;
    double db = 0;
    if (!typed::decimal(ui.Edit_MixVol->text(), -60.0, 0.0, &db)) {
        showMixVolumeText();
        return;
    }
    // Truncated towards zero, unlike the input gains, which round ("-0.3"
    // still gives 597, not the 596 of its binary neighbour).
    const int raw = qBound(0, typed::tenths(db, 600), kMixVolumeMax);
    KX_TRACE(raw);
    if (raw == img.Mix_Volume()) {
        showMixVolumeText();
        return;
    }
    driveSlider(ui.Slider_MixVol, raw, [this](int v) { on_Slider_MixVol_valueChanged(v); });
}

void Matrix::on_Slider_MixStep_valueChanged(int value)
{
    {
        FieldChanges change(con);
        change.set(fields::FieldRef(fields::FieldId::Mix_Step), value);
    }
    showMixStepText();
}
