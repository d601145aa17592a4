// The mix matrix of the shown source: 80 cross points (switch and level),
// and the HI page's mix volume and mix step.
#include "matrix/matrix.h"

#include "forms/slider_drive.h"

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
    ParamImage &img = con.store.Param_Image;
    for (int r = 0; r < kMatrixRows; ++r) {
        for (int c = 0; c < kMatrixOutputs; ++c) {
            const int cell = r * kMatrixOutputs + c;
            uint8_t &point = img.Mix_Matrix(Matrix_Source, r, c);
            if (point > kMixLevelMax) {
                // Off: slider and field keep what they showed.
                point = kPointOff;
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

void Matrix::sendPoint(int row, int output)
{
    const int page = Matrix_Source;
    const uint8_t stored = con.store.Param_Image.Mix_Matrix(page, row, output);
    const uint8_t level = Mix_Point_Enabled[row][output] ? stored : uint8_t(stored | kPointOff);
    con.send([=](CommandSet &c) { c.CMD_MATRIX_POINT(page, row, output, level); });
}

void Matrix::MatrixSlider_Process(int cell, int Value)
{
    if (cell < 0 || cell >= kMatrixCells)
        return;
    const int r = cell / kMatrixOutputs, c = cell % kMatrixOutputs;
    con.store.Param_Image.Mix_Matrix(Matrix_Source, r, c) = uint8_t(qBound(0, Value, kMixLevelMax));
    Update_MatrixText(r, c, Value);
    sendPoint(r, c);
}

void Matrix::Edit_EnterKey_Process(int cell)
{
    if (cell < 0 || cell >= kMatrixCells)
        return;
    const int r = cell / kMatrixOutputs, c = cell % kMatrixOutputs;
    uint8_t &point = con.store.Param_Image.Mix_Matrix(Matrix_Source, r, c);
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
    point = uint8_t(v);
    driveSlider(ui.Slider_Mix[size_t(cell)], v, [this, cell](int value) { MatrixSlider_Process(cell, value); });
}

void Matrix::MatrixEn_Click_Process(int cell)
{
    if (cell < 0 || cell >= kMatrixCells)
        return;
    ParamImage &img = con.store.Param_Image;
    const int page = Matrix_Source;
    const int row = cell / kMatrixOutputs, column = cell % kMatrixOutputs;
    const bool on = ui.checkBox[size_t(cell)]->isChecked();
    if (!on)
        img.Mix_Matrix(page, row, column) = kPointOff;
    setCellLook(cell, on);
    Mix_Point_Enabled[row][column] = on ? 1 : 0;

    // Every active input of this output gets the same share; hidden rows of
    // a two-channel page count too.
    int n = 0;
    for (int i = 0; i < kMatrixRows; ++i)
        n += ui.checkBox[size_t(i * kMatrixOutputs + column)]->isChecked() ? 1 : 0;
    if (n == 0) {
        sendPoint(row, column);
        return;
    }
    const int share = kMixLevelMax / n;
    for (int i = 0; i < kMatrixRows; ++i) {
        const int k = i * kMatrixOutputs + column;
        if (ui.checkBox[size_t(k)]->isChecked()) {
            img.Mix_Matrix(page, i, column) = uint8_t(share);
            // A moved slider stores and sends this point already.
            form::driveSlider(ui.Slider_Mix[size_t(k)], share, [this, k](int v) { MatrixSlider_Process(k, v); });
            showMatrixText(i, column, share);
        } else {
            img.Mix_Matrix(page, i, column) = kPointOff;
            ui.Edit_Mix[size_t(k)]->setText(QStringLiteral("0.00"));
        }
        sendPoint(i, column);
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
    con.edit([value](Store &s) { s.Param_Image.Mix_Volume() = uint16_t(value); },
             [](CommandSet &c) { c.CMD_MIX_VOLUME(); });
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
    img.Mix_Volume() = uint16_t(raw);
    driveSlider(ui.Slider_MixVol, raw, [this](int v) { on_Slider_MixVol_valueChanged(v); });
}

void Matrix::on_Slider_MixStep_valueChanged(int value)
{
    con.edit([value](Store &s) { s.Param_Image.Mix_Step() = uint8_t(value); },
             [](CommandSet &c) { c.CMD_MIX_STEP(); });
    showMixStepText();
}
