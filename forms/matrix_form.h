// The form of the sources/matrix dialog: 1061 x 688, every widget a direct
// child of the dialog, no layouts, over the per-source background picture.
// The widget families are held in arrays by index (source 0..4, input row
// 0..7, output 0..9, cell = row * 10 + output); every widget still carries
// its own object name ("Slider_InputGain_3", "checkBox_810") for style sheet
// selectors and tests.
#pragma once

#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <array>

namespace kx::form
{

inline constexpr int kMatrixSources = 5;
inline constexpr int kMatrixRows = 8;     // input rows of a page
inline constexpr int kMatrixOutputs = 10; // output channels
inline constexpr int kMatrixCells = kMatrixRows * kMatrixOutputs;

// Input-gain slider range: raw 0..630, dB = raw / 10 - 60.
inline constexpr int kInputGainMax = 630;
inline constexpr int kMixLevelMax = 100; // per cent
inline constexpr int kMixVolumeMax = 600;
inline constexpr int kMixStepMax = 5;

// The dialog's style sheet: its background picture ("HI_8CH.png", a file
// under ":/PNG/") with its border, then the rules of all its children.
QString matrixSheet(const QString &background);

// Thumb pictures, normal and hover, of the horizontal sliders that
// `selector` picks ("QSlider", "QSlider#Slider_MixVol").
QString horizontalSliderSheet(const QString &selector, const QString &thumbNormal, const QString &thumbHover);

} // namespace kx::form

class Ui_Matrix
{
public:
    // Source buttons in source order: HI, LOW (AUX), BT, OPT, COAX.
    std::array<QPushButton *, kx::form::kMatrixSources> BT_INPUT{};
    // Input gain of source s (the sliders sit under the source buttons).
    std::array<QLineEdit *, kx::form::kMatrixSources> Edit_InputGain{};
    std::array<QSlider *, kx::form::kMatrixSources> Slider_InputGain{};
    // Polarity of input row i of the shown page.
    std::array<QPushButton *, kx::form::kMatrixRows> BT_Phase{};
    // Output headers and role-menu buttons, channel index 0..9.
    std::array<QPushButton *, kx::form::kMatrixOutputs> BT_CH{};
    std::array<QPushButton *, kx::form::kMatrixOutputs> BT_CH_NAME{};
    // Mix matrix cells, index row * 10 + output.
    std::array<QSlider *, kx::form::kMatrixCells> Slider_Mix{};
    std::array<QCheckBox *, kx::form::kMatrixCells> checkBox{};
    std::array<QLineEdit *, kx::form::kMatrixCells> Edit_Mix{};

    QLineEdit *Edit_MixVol = nullptr;
    QSlider *Slider_MixVol = nullptr;
    QLineEdit *Edit_MixStep = nullptr;
    QSlider *Slider_MixStep = nullptr;
    QPushButton *BT_CLOSE = nullptr;

    void setupUi(QDialog *Matrix);
};

namespace Ui
{
class Matrix : public Ui_Matrix
{
};
} // namespace Ui
