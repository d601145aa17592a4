// The window's dialogs of the measurement EQ: the import of a channel's
// measurement (several files averaged, a microphone calibration, what was in
// the signal path) and the automatic EQ (target, limits, fit range, locked
// bands, error figures, Apply). They only collect numbers and show results;
// MeasureController reads the files, fits and stores.
#pragma once

#include "measure/auto_eq.h"
#include "measure/prediction.h"
#include "measure/target.h"

#include <QDialog>

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace kx::measure {

class ImportDialog : public QDialog
{
    Q_OBJECT

public:
    ImportDialog(int channel, bool english, QWidget *parent = nullptr);

    int channel() const { return channel_; }
    QStringList files() const;
    void addFile(const QString &path);
    QString calibration() const { return calibration_; }
    void setCalibration(const QString &path);
    MeasuredWith measuredWith() const;

    QPushButton *addButton() const { return add_; }
    QPushButton *calibrationButton() const { return calibrate_; }
    QComboBox *measuredWithBox() const { return with_; }
    QPushButton *importButton() const { return import_; }

signals:
    void addWanted();
    void calibrationWanted();
    void importWanted();

private:
    int channel_;
    bool english_;
    QString calibration_;
    QListWidget *list_ = nullptr;
    QPushButton *add_ = nullptr, *clear_ = nullptr, *calibrate_ = nullptr, *import_ = nullptr;
    QLabel *calibrationName_ = nullptr;
    QComboBox *with_ = nullptr;
};

class AutoEqDialog : public QDialog
{
    Q_OBJECT

public:
    AutoEqDialog(int channel, const Target &target, const FitSettings &settings, bool english,
                 QWidget *parent = nullptr);

    int channel() const { return channel_; }
    // What the fields say; the locked bands as typed ("1, 5, 12"), unknown
    // or out-of-range numbers left out.
    Target target() const;
    FitSettings settings(const FitSettings &base) const;
    void setTargetFile(const Curve &file, const QString &name);
    // The figures before and after, or why the fit was refused.
    void showResult(const FitResult &result);
    // Says that the channel's EQ is bypassed and that Apply switches it in.
    void showBypassed(bool bypassed);
    QLabel *bypassNote() const { return bypass_; }
    // The channel is linked to `partner` ("CH4 FR-Woofer"; empty: not linked):
    // Apply's choices for the pair.
    enum class PartnerChoice { Both, EachOwn, ThisOnly };
    void setPartner(const QString &partner, bool partnerMeasured);
    PartnerChoice partnerChoice() const;
    QComboBox *partnerBox() const { return partner_; }

    QComboBox *targetKind() const { return kind_; }
    QDoubleSpinBox *field(const char *name) const;
    QLineEdit *lockedField() const { return locked_; }
    QPushButton *applyButton() const { return apply_; }
    QLabel *figures() const { return figures_; }

signals:
    void changed();
    void targetFileWanted();
    void applyWanted();

private:
    QDoubleSpinBox *number(const char *name, double lo, double hi, double value, double step, int decimals);
    QString tr2(const char *chinese, const char *english) const;

    int channel_;
    bool english_;
    Curve targetFile_;
    QComboBox *kind_ = nullptr;
    QLineEdit *locked_ = nullptr;
    QLabel *figures_ = nullptr, *fileName_ = nullptr, *bypass_ = nullptr;
    QWidget *partnerRow_ = nullptr;
    QLabel *partnerLabel_ = nullptr;
    QComboBox *partner_ = nullptr;
    QPushButton *apply_ = nullptr;
};

} // namespace kx::measure
