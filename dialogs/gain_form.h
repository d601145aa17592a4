// The input-sensitivity dialog: seven bytes Input_Sensitivity[0..6] of the
// parameter image, one slider each, shown as volts (high-level and AUX-2
// inputs) or dB (digital inputs). Every change is stored and, while
// synchronised, all seven bytes go out in one command. The dialog keeps no
// values of its own; its language is fixed when it is built.
#pragma once

#include "app/console.h"
#include "forms/frame_drag.h"
#include "forms/gain_form.h"

#include <QDialog>
#include <array>

namespace kx {

class GainForm : public QDialog
{
    Q_OBJECT

public:
    // The kinds of input row, by how a byte reads.
    enum class Kind { HighLevel, Aux, Digital };
    static constexpr int kRows = 7;

    explicit GainForm(Console &console, QWidget *parent = nullptr);
    ~GainForm() override;

    Ui::GainForm *form() { return ui; }
    // Slider and upper field of byte k (0..6), lower field or nullptr.
    QSlider *slider(int k) const;
    QLineEdit *field(int k) const;
    QLineEdit *lowerField(int k) const;

    // Rewrites all ten value fields from the seven stored bytes.
    void Dosplay_Process();
    // After the image was rewritten (read-back): repairs and shows the stored
    // bytes on the sliders and fields without sending.
    void showStored();

    // Texts of a stored byte, as the fields show them.
    static QString upperText(Kind kind, int s);
    static QString lowerText(int s); // high-level rows only

public slots:
    void on_BT_CLOSE_clicked() { close(); }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    void repairStored();
    void sliderMoved(int k, int value);
    void fieldEntered(int k);

    Console &con;
    Ui::GainForm *ui;
    FrameDrag drag;
};

} // namespace kx
