// The sources/matrix dialog: source selection, the five input gains, the
// eight input polarities of the shown source, the 8 x 10 mix matrix of that
// source with mix volume and mix step (HI page only), and the ten output
// roles with their menus. Frameless and modeless; the main window builds one
// from the store at each click of its source-set button and keeps it
// through a QPointer.
//
// Every edit is written into the store first, then shown, then sent through
// the console's one store-then-send path (nothing leaves unless the link is
// synchronised).
#pragma once

#include "forms/frame_drag.h"

#include "app/console.h"
#include "forms/matrix_form.h"
#include "model/captions.h"

#include <QDialog>
#include <QPoint>
#include <array>
#include <functional>
#include <utility>
#include <vector>

class QAction;
class QMenu;
class QSlider;

namespace kx {

class Matrix : public QDialog
{
    Q_OBJECT

public:
    explicit Matrix(Console &console, QWidget *parent = nullptr);
    ~Matrix() override;

    Ui::Matrix &form() { return ui; }
    // Source whose page is shown (0..4, whatever the store says).
    uint8_t matrixSource() const { return Matrix_Source; }
    uint16_t matrixRowBase() const { return Matrix_Row_Base; }
    bool pointEnabled(int row, int output) const { return Mix_Point_Enabled[row][output] != 0; }
    int sourceTimerId() const { return sourceTimer; }
    // Role menu of channel ch, and its item for role code 0..28.
    QMenu *roleMenu(int ch) const { return roleMenus[size_t(ch)]; }
    QAction *roleAction(int ch, int role) const { return roleActions[size_t(ch)][size_t(role)]; }

    // Shows everything again from the store and sends nothing: after a
    // read-back or a file load rewrote the image under the open dialog.
    void refreshFromStore();
    // Opens the dialog again as a new one would open: every field, slider and
    // check box back where the form put it, then the same steps as the
    // constructor (sliders that move store and send), the same timer phase.
    // For a dialog built in the current language (builtInEnglish()).
    void reopen();
    bool builtInEnglish() const { return builtEnglish; }

signals:
    // 255: the active source changed. 0..9: the role of that channel changed.
    void Matrix_ChangeEvent(uint8_t TempCH);

public slots:
    void on_BT_CLOSE_clicked();
    // Source buttons (source 0 HI, 1 LOW, 2 BT, 3 OPT, 4 COAX).
    void Source_Click_Process(int source);
    void Display_Source();
    void Matrix_Bg_Change(uint8_t Source);
    // Input polarity of row 0..7 of the shown source.
    void Phase_Click_Process(int row);
    void Display_Invert();
    // Input gain of source 0..4.
    void InputGain_Slider_Process(int source, int value);
    void InputGain_Enter_Process(int source);
    // Mix matrix cell row * 10 + output.
    void MatrixSlider_Process(int cell, int Value);
    void Edit_EnterKey_Process(int cell);
    void MatrixEn_Click_Process(int cell);
    void on_Slider_MixVol_valueChanged(int value);
    void on_Edit_MixVol_returnPressed();
    void on_Slider_MixStep_valueChanged(int value);
    // Output roles.
    void Role_Choose_Process(int ch, int role);
    void Channel_Name_Check();
    void Channel_Display();
    void Update_Channel_Name();
    void Menu_LanguageSet();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    // What the constructor does once the form exists, also run by reopen().
    void showOnOpening();
    void buildRoleMenus();
    void connectWidgets();
    // The stored source when it names a page (0..4), else page 0.
    uint8_t shownSourceOf(int stored) const;
    void setMatrixSource(uint8_t source);
    // The dialog's sheet with the background of source page 0..4.
    QString backgroundSheet(uint8_t source) const;
    // Loads the shown page into the 80 cells. Sliders that move send their
    // point when `send` is set; otherwise they move silently.
    void showPage(bool send);
    void showGains(bool send);
    void showMixVolumeAndStep(bool send);
    void setCellLook(int cell, bool on);
    void showMatrixText(int row, int output, int value);
    void Update_MatrixText(int row, int output, int value);
    void showMixVolumeText();
    void showMixStepText();
    // Puts a new value through a slider's handler exactly once: by moving
    // the slider, or by calling the handler when the slider stands there.
    static void driveSlider(QSlider *slider, int value, const std::function<void(int)> &handler);
    // Steps the field's value by +1 / -1 (wheel or arrow key).
    void stepField(QObject *field, int direction);

    Console &con;
    Ui::Matrix ui;
    uint8_t Matrix_Source = 0;
    uint16_t Matrix_Row_Base = 0;
    uint8_t Mix_Point_Enabled[form::kMatrixRows][form::kMatrixOutputs] = {};
    int sourceTimer = 0;
    bool builtEnglish = false;
    // The form's own values, put back by reopen().
    std::vector<std::pair<QSlider *, int>> formSliders;
    std::vector<std::pair<QLineEdit *, QString>> formTexts;
    std::vector<std::pair<QCheckBox *, bool>> formChecks;
    kx::FrameDrag drag;

    std::array<QMenu *, form::kMatrixOutputs> roleMenus{};
    std::array<std::array<QMenu *, 8>, form::kMatrixOutputs> roleSubmenus{};
    std::array<std::array<QAction *, kRoles>, form::kMatrixOutputs> roleActions{};
};

} // namespace kx
