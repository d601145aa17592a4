/*
 * Connects measurements, the automatic EQ and filter lists to one channel of the console's
 * parameter image and graph. Each channel keeps its own state in kept_: measurement, smoothing,
 * target, fit settings and whether the fit range was typed. Every change of that state bumps
 * generation_, which keys the cached graph strokes and marks a shown fit as stale. The import
 * dialog feeds importFiles; the auto-EQ dialog drives refit, which fits against a copy of the
 * image with the EQ switched in, and applyFit stores the result through FieldChanges only if the
 * channel is unchanged since the fit. Filter lists are converted by the measure functions and
 * stored the same way; export reads the stored bands.
 */
#include "measure/measure_controller.h"

#include "edit/crossover_rules.h"
#include "link/field_changes.h"
#include "edit/link_rules.h"
#include "model/field_table.h"

#include "forms/form_styles.h"
#include "measure/filter_list.h"

#include <QActionGroup>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QPushButton>
#include <QSaveFile>
#include <cmath>

namespace kx {

using namespace measure;

namespace {

// x of frequency f on the graph, as the channel's curve places its axis
// points (linear in log frequency between them).
double graphX(const ResponseMath &math, double f)
{
    // The axis runs from x 234 to 1254 (1020 px over kAxisPoints - 1 steps), and k is a fractional
    // axis index in log frequency. A frequency at the geometric middle of the axis gives k =
    // (kAxisPoints - 1) / 2 and x = 234 + 510 = 744.
    const auto &axis = math.Freq_Axis();
    const double step = 1020.0 / (kAxisPoints - 1);
    const double k = std::log(f / axis.front()) / std::log(axis.back() / axis.front()) * (kAxisPoints - 1);
    return 234.0 + k * step;
}

QPolygonF strokeOf(const ResponseMath &math, const std::vector<double> &freq, const std::vector<double> &db,
                   double offset)
{
    QPolygonF points;
    points.reserve(int(freq.size()));
    for (size_t i = 0; i < freq.size(); ++i)
        points << QPointF(graphX(math, freq[i]), 168.0 - 4.0 * (db[i] - offset));
    return points;
}

} // namespace

MeasureController::MeasureController(Console &console, QWidget &w, QObject *parent)
    : QObject(parent), con(console), window(w)
{
}

MeasureController::~MeasureController()
{
    // Dialogs still open when the controller is destroyed are deleted here.
    delete import_;
    delete autoEq_;
}

QMenu *MeasureController::menu()
{
    // The menu is built once, but its texts, enabled state and checks are set on every call, so
    // language and channel changes show. The indices used below follow the insertion order: 0
    // import, 1 remove, 2 smoothing, 3 auto EQ, 4 separator, 5 import list, 6 export list.
    if (!menu_) {
        menu_ = new QMenu(&window);
        menu_->setStyleSheet(form::dropDownMenuSheet());
        menu_->addAction(QString(), this, &MeasureController::openImport);
        menu_->addAction(QString(), this, &MeasureController::removeMeasurement);
        QMenu *smoothing = menu_->addMenu(QString());
        auto *group = new QActionGroup(smoothing);
        // A fraction of 0 means no smoothing and gets its label ("None") below. Each action's data
        // carries its fraction, which is compared with the channel's smoothing to set the check.
        for (int fraction : kSmoothings) {
            QAction *a = smoothing->addAction(fraction ? QStringLiteral("1/%1").arg(fraction) : QString(),
                                              this, [this, fraction] { setSmoothing(fraction); });
            a->setCheckable(true);
            a->setData(fraction);
            group->addAction(a);
        }
        menu_->addAction(QString(), this, &MeasureController::openAutoEq);
        menu_->addSeparator();
        menu_->addAction(QString(), this, &MeasureController::importFilterList);
        menu_->addAction(QString(), this, &MeasureController::exportFilterList);
    }
    const QList<QAction *> items = menu_->actions();
    const Kept &k = kept(channel());
    menu_->setTitle(con.text(QStringLiteral("测量"), QStringLiteral("Measurement")));
    items[0]->setText(con.text(QStringLiteral("导入测量…"), QStringLiteral("Import measurement…")));
    items[1]->setText(con.text(QStringLiteral("移除测量"), QStringLiteral("Remove measurement")));
    items[1]->setEnabled(k.has);
    items[2]->setText(con.text(QStringLiteral("平滑"), QStringLiteral("Smoothing")));
    for (QAction *a : items[2]->menu()->actions()) {
        if (a->data().toInt() == 0)
            a->setText(con.text(QStringLiteral("无"), QStringLiteral("None")));
        a->setChecked(a->data().toInt() == k.smoothing);
    }
    items[3]->setText(con.text(QStringLiteral("自动均衡…"), QStringLiteral("Auto EQ…")));
    items[5]->setText(con.text(QStringLiteral("导入滤波器列表…"), QStringLiteral("Import filter list…")));
    items[6]->setText(con.text(QStringLiteral("导出滤波器列表…"), QStringLiteral("Export filter list…")));
    return menu_;
}

// ------------------------------------------------------------ import

void MeasureController::openImport()
{
    // A new import dialog replaces any open one, so import_ never refers to two dialogs.
    delete import_; // one at a time, built anew
    import_ = new ImportDialog(channel(), con.Language_English != 0);
    import_->setAttribute(Qt::WA_DeleteOnClose);
    // Both file requests share this picker, parented to the import dialog.
    const auto ask = [this] {
        return con.ui->getOpenFileName(import_, con.text(QStringLiteral("导入测量"), QStringLiteral("Import measurement")),
                                       QDir::currentPath(),
                                       QStringLiteral("Text (*.txt *.csv *.frd *.cal);;All (*)"));
    };
    connect(import_, &ImportDialog::addWanted, this, [this, ask] {
        const QString path = ask();
        if (!path.isEmpty())
            import_->addFile(path);
    });
    connect(import_, &ImportDialog::calibrationWanted, this, [this, ask] {
        const QString path = ask();
        if (!path.isEmpty())
            import_->setCalibration(path);
    });
    connect(import_, &ImportDialog::importWanted, this, &MeasureController::importFiles);
    import_->show();
}

bool MeasureController::readCurve(const QString &path, Curve &out)
{
    Refusal why;
    if (readCurveFile(path, out, &why))
        return true;
    const QString name = QFileInfo(path).fileName();
    con.notice(QStringLiteral("%1 未导入：%2").arg(name, why.text()),
               QStringLiteral("%1 was not imported: %2").arg(name, why.text()));
    return false;
}

void MeasureController::importFiles()
{
    if (!import_)
        return;
    std::vector<Curve> curves;
    // The first refused file ends the whole import (readCurve has already shown why), so no
    // partial set is averaged.
    for (const QString &path : import_->files()) {
        Curve c;
        if (!readCurve(path, c))
            return; // nothing is imported from a refused set
        curves.push_back(std::move(c));
    }
    if (curves.empty())
        return;
    // Several files are power-averaged. A result with fewer than kMinAudiblePoints points means
    // the files overlap too little in frequency to be used.
    Curve measured = curves.size() == 1 ? curves.front() : powerAverage(curves);
    if (measured.size() < size_t(kMinAudiblePoints)) {
        con.notice(QStringLiteral("这些测量文件没有共同的频率范围。"),
                   QStringLiteral("The measurement files share no frequency range."));
        return;
    }
    // Calibration is applied after averaging. A refused calibration file stops the import and
    // leaves the channel's previous measurement in place.
    if (!import_->calibration().isEmpty()) {
        Curve calibration;
        if (!readCurve(import_->calibration(), calibration))
            return;
        measured = calibrated(measured, calibration);
    }
    const int c = import_->channel();
    Kept &k = kept_[size_t(c)];
    k.measurement = takeMeasurement(std::move(measured), import_->measuredWith(), con.store.Param_Image, c);
    k.has = true;
    // The bump invalidates the cached strokes and any fit already shown for comparison.
    ++generation_;
    // A new measurement drops a typed range and takes the default range from the channel's current
    // settings.
    k.rangeTyped = false;
    defaultFitRange(con.store.Param_Image, c, &k.settings.lo, &k.settings.hi);
    import_->close();
    emit graphChanged();
}

void MeasureController::removeMeasurement()
{
    // The flag and the measurement are both cleared; the generation bump drops the strokes drawn
    // from it. An auto-EQ dialog on this channel is closed, because it would fit nothing.
    kept_[size_t(channel())].has = false;
    ++generation_;
    kept_[size_t(channel())].measurement = {};
    if (autoEq_ && autoEq_->channel() == channel())
        autoEq_->close();
    emit graphChanged();
}

void MeasureController::setSmoothing(int fraction)
{
    // Any open auto-EQ dialog refits, and refit works on the dialog's own channel, which can
    // differ from the one shown.
    kept_[size_t(channel())].smoothing = fraction;
    ++generation_;
    if (autoEq_)
        refit();
    emit graphChanged();
}

// ------------------------------------------------------------ the graph

void MeasureController::addStrokes(GraphPicture &picture)
{
    const int c = channel();
    const Kept &k = kept(c);
    if (!k.has)
        return;
    // The fitted bands are previewed only while the dialog's channel is the one displayed and the
    // fit succeeded.
    const bool preview = autoEq_ && autoEq_->channel() == c && fit_.ok;
    // The strokes follow the image, the kept measurement and the preview.
    QByteArray key(reinterpret_cast<const char *>(con.store.Param_Image.data()), kImageSize);
    key += QByteArray::number(c) + ' ' + QByteArray::number(k.smoothing) + ' ' +
           QByteArray::number(generation_);
    if (preview)
        for (const BandValue &b : fit_.bands)
            key += ' ' + QByteArray::number(b.freq) + ',' + QByteArray::number(b.gain) + ',' + QByteArray::number(b.q);
    if (key != strokesKey_) {
        strokesKey_ = key;
        ParamImage image = con.store.Param_Image;
        // The preview writes the fitted bands into a copy, so the stored image is never touched.
        if (preview) {
            storeBands(image, c, fit_.bands);
            image.EQ_Enable(c) = 1; // as Apply will leave it
        }
        strokes_ = strokesFor(c, image);
    }
    // The strokes are appended, leaving what the picture already holds.
    picture.strokes.insert(picture.strokes.end(), strokes_.begin(), strokes_.end());
}

std::vector<GraphStroke> MeasureController::strokesFor(int c, const ParamImage &image) const
{
    const Kept &k = kept(c);
    if (!k.has)
        return {};
    // offset is the smoothed measurement's mean over the fit range; the measurement and the
    // prediction are drawn relative to it.
    const Curve shown = smoothed(k.measurement.measured, k.smoothing);
    const double offset = meanLevel(shown, k.settings.lo, k.settings.hi);
    const Curve result = predicted(k.measurement, image, c, k.smoothing);
    // The target follows the channel's own crossovers, as the fit does, and
    // sits at the prediction's mean level over the fit range.
    std::vector<double> aim = k.target.on(result.freq);
    const Crossovers xo = crossoversOf(image, c);
    for (size_t i = 0; i < aim.size(); ++i)
        aim[i] += xo.db(result.freq[i]);
    const Curve aimCurve{result.freq, aim};
    // The target is shifted so that its mean over the range sits at the prediction's mean. For
    // example, with a measured mean of 80, a predicted mean of 83 and a target mean of 0,
    // aimOffset = 0 - (83 - 80) = -3, so the target is drawn 3 dB up, level with the prediction.
    const double aimOffset =
        meanLevel(aimCurve, k.settings.lo, k.settings.hi) - (meanLevel(result, k.settings.lo, k.settings.hi) - offset);
    const QColor colour = curveColour(c);
    // The target is a dashed yellow line. The strokes are returned in order: measurement (darker
    // channel colour), prediction (white, thicker), then the target.
    GraphStroke aimStroke{strokeOf(con.response, aimCurve.freq, aimCurve.db, aimOffset), QColor(255, 200, 0), 1};
    aimStroke.dashed = true;
    return {
        {strokeOf(con.response, shown.freq, shown.db, offset), colour.darker(150), 1},
        {strokeOf(con.response, result.freq, result.db, offset), QColor(Qt::white), 1.5},
        aimStroke,
    };
}

// ------------------------------------------------------------ automatic EQ

void MeasureController::openAutoEq()
{
    const int c = channel();
    Kept &k = kept_[size_t(c)];
    // The automatic EQ needs a measurement of this channel.
    if (!k.has) {
        con.notice(QStringLiteral("请先导入此通道的测量。"), QStringLiteral("Import a measurement of this channel first."));
        return;
    }
    delete autoEq_;
    // Unless the user typed a range, it is recomputed from the channel's current settings each
    // time the dialog opens.
    if (!k.rangeTyped)
        defaultFitRange(con.store.Param_Image, c, &k.settings.lo, &k.settings.hi);
    autoEq_ = new AutoEqDialog(c, k.target, k.settings, con.Language_English != 0);
    autoEq_->setAttribute(Qt::WA_DeleteOnClose);
    connect(autoEq_, &AutoEqDialog::changed, this, &MeasureController::refit);
    connect(autoEq_, &AutoEqDialog::applyWanted, this, &MeasureController::applyFit);
    connect(autoEq_, &AutoEqDialog::targetFileWanted, this, [this] {
        const QString path = con.ui->getOpenFileName(autoEq_, con.text(QStringLiteral("目标文件"), QStringLiteral("Target file")),
                                                     QDir::currentPath(), QStringLiteral("Text (*.txt *.csv);;All (*)"));
        Curve file;
        if (!path.isEmpty() && readCurve(path, file) && autoEq_)
            autoEq_->setTargetFile(file, QFileInfo(path).fileName());
    });
    // Closing ends the preview.
    connect(autoEq_, &QObject::destroyed, this, [this] {
        fit_ = {};
        emit graphChanged();
    });
    autoEq_->show();
    // A fit runs at once, so the dialog opens with a result.
    refit();
}

void MeasureController::refit()
{
    if (!autoEq_)
        return;
    // The dialog's channel is used, not the channel shown, because the dialog stays tied to the
    // channel it was opened on.
    const int c = autoEq_->channel();
    Kept &k = kept_[size_t(c)];
    const FitSettings before = k.settings;
    k.target = autoEq_->target();
    k.settings = autoEq_->settings(k.settings);
    // rangeTyped stays true once the dialog has changed either end of the range, so later opens
    // keep the user's range.
    k.rangeTyped = k.rangeTyped || k.settings.lo != before.lo || k.settings.hi != before.hi;
    // Whether the fit may move only gains comes from the console's PEQ mode at each fit, not from
    // the dialog.
    k.settings.gainsOnly = con.store.PEQ_Mode == 0;
    ++generation_;
    if (!k.has) {
        fit_ = {};
        return;
    }
    // applyFit compares this snapshot and fitGeneration_ with the current state to find out
    // whether the shown fit is stale.
    fitFrom_ = con.store.Param_Image;
    fit_ = fitBands(problemFor(k.measurement, fitImage(c), c, k.target, k.settings, k.smoothing));
    fitGeneration_ = generation_;
    autoEq_->showResult(fit_);
    autoEq_->showBypassed(con.store.Param_Image.EQ_Enable(c) == 0);
    const int partner = eqPartnerOf(con.store, c);
    // The dialog gets the partner's label (empty when unlinked) and whether the partner has a
    // measurement of its own to fit.
    autoEq_->setPartner(partner < 0 ? QString()
                                    : fields::indexLabel(fields::Dim::Channel, partner, &con.store.Param_Image,
                                                         con.Language_English != 0),
                        partner >= 0 && kept(partner).has);
    emit graphChanged();
}

ParamImage MeasureController::fitImage(int c) const
{
    // A copy, as the fit sees the channel: its EQ in.
    ParamImage copy = con.store.Param_Image;
    // This is the free function in measure, applied to the copy, not the member below that writes
    // the console.
    measure::switchEqIn(copy, c);
    return copy;
}

bool MeasureController::switchEqIn(int c)
{
    // Returns whether it switched. A channel whose EQ is already in is left alone and gives false;
    // otherwise the switch goes through FieldChanges, like any edit.
    if (con.store.Param_Image.EQ_Enable(c) != 0)
        return false;
    FieldChanges change(con);
    change.set(fields::FieldRef(fields::FieldId::EQ_Enable, c), 1);
    return true;
}

namespace {
// Whether channel c's processing (bands, EQ switch, crossovers, shelves) is
// the same in both images.
bool sameChannel(const ParamImage &a, const ParamImage &b, int c)
{
    using fields::FieldId;
    // These are the channel fields that change the predicted response; a difference in any of
    // them, or in any band below, makes a fit stale.
    for (FieldId id : {FieldId::EQ_Enable, FieldId::HPF_Freq, FieldId::HPF_Slope, FieldId::HPF_Off, FieldId::HPF_Type,
                       FieldId::LPF_Freq, FieldId::LPF_Slope, FieldId::LPF_Off, FieldId::LPF_Type,
                       FieldId::HighShift_Freq, FieldId::HighShift_Gain, FieldId::LowShift_Freq,
                       FieldId::LowShift_Gain})
        if (fields::read(a, fields::FieldRef(id, c)) != fields::read(b, fields::FieldRef(id, c)))
            return false;
    for (int band = 0; band < kBands; ++band)
        for (FieldId id : {FieldId::EQ_Freq, FieldId::EQ_Gain, FieldId::EQ_Q})
            if (fields::read(a, fields::FieldRef(id, c, band)) != fields::read(b, fields::FieldRef(id, c, band)))
                return false;
    return true;
}
} // namespace

void MeasureController::store(int c, const BandSet &bands)
{
    // Bands equal to the present ones produce no field change, and only the indices that did
    // change are reported.
    const BandSet present = bandsOf(con.store.Param_Image, c);
    QVector<int> changed;
    {
        // Each changed band as any band edit: the link copies, then the band.
        using fields::FieldId;
        using fields::FieldRef;
        // The FieldChanges scope ends before bandsStored is emitted, so the signal comes after the
        // whole change set.
        FieldChanges change(con);
        for (int b = 0; b < kBands; ++b) {
            const BandValue &v = bands[size_t(b)];
            if (present[size_t(b)] == v)
                continue;
            changed << b;
            change.set(FieldRef(FieldId::EQ_Freq, c, b), v.freq);
            change.set(FieldRef(FieldId::EQ_Gain, c, b), v.gain);
            change.set(FieldRef(FieldId::EQ_Q, c, b), v.q);
        }
    }
    if (!changed.isEmpty())
        emit bandsStored(c, changed);
}

void MeasureController::applyFit()
{
    // Nothing is applied without a successful fit or while the console refuses changes.
    if (!autoEq_ || !fit_.ok || con.refuseWhileBusy())
        return;
    const int c = autoEq_->channel();
    // The fit shown was made from the channel as it was: a band typed since,
    // a crossover moved, another measurement make it stale. Fit again and let
    // the user look before anything is stored.
    if (fitGeneration_ != generation_ || !sameChannel(fitFrom_, con.store.Param_Image, c)) {
        refit();
        con.notice(QStringLiteral("此通道在拟合之后已被更改，已重新拟合。请查看结果后再点击“应用”。"),
                   QStringLiteral("The channel was changed after the fit, so it was fitted again. Check the "
                                  "result, then click Apply again."));
        return;
    }
    // A linked partner is changed only as the dialog says: with the same
    // bands (the link copies them), with a fit of its own measurement, or
    // not at all; the last two unlink the pair in the same step.
    using Choice = AutoEqDialog::PartnerChoice;
    const int partner = eqPartnerOf(con.store, c);
    // A channel with no partner is treated as Both, so the partner branches below never run with
    // partner -1.
    const Choice choice = partner >= 0 ? autoEq_->partnerChoice() : Choice::Both;
    FitResult partnerFit;
    if (choice == Choice::EachOwn) {
        // The partner's fit uses this channel's target and settings, but the partner's locked
        // bands, smoothing and range: its typed range, or the default from its own settings.
        const Kept &k = kept_[size_t(c)], &kp = kept_[size_t(partner)];
        FitSettings settings = k.settings;
        settings.locked = kp.settings.locked;
        if (kp.rangeTyped) {
            settings.lo = kp.settings.lo;
            settings.hi = kp.settings.hi;
        } else {
            defaultFitRange(con.store.Param_Image, partner, &settings.lo, &settings.hi);
        }
        if (kp.has)
            partnerFit = fitBands(problemFor(kp.measurement, fitImage(partner), partner, k.target, settings, kp.smoothing));
        // If the partner cannot be fitted, the whole apply stops before anything is stored,
        // including this channel's bands.
        if (!partnerFit.ok) {
            const QString why = kp.has ? partnerFit.why : con.text(QStringLiteral("没有测量"), QStringLiteral("no measurement"));
            con.notice(QStringLiteral("通道%1 无法拟合：%2").arg(partner + 1).arg(why),
                       QStringLiteral("CH%1 could not be fitted: %2").arg(partner + 1).arg(why));
            return;
        }
    }
    // The bands are copied before closing: the dialog's destroyed handler resets fit_.
    const BandSet bands = fit_.bands;
    autoEq_->close();
    // The channel index is shown one-based: index 2 gives "CH3 · Auto EQ".
    con.edits.name(con.text(QStringLiteral("通道%1 · 自动均衡"), QStringLiteral("CH%1 · Auto EQ")).arg(c + 1));
    // The pair is unlinked before any band is stored, so the link cannot copy this channel's bands
    // onto the partner.
    if (choice != Choice::Both)
        unlinkPair(con, c, partner);
    bool switched = switchEqIn(c);
    if (partner >= 0 && choice != Choice::ThisOnly)
        switched = switchEqIn(partner) || switched;
    store(c, bands);
    if (choice == Choice::EachOwn)
        store(partner, partnerFit.bands);
    // An empty band list asks the views to refresh for the EQ switch or the link change, which
    // store() does not report.
    if (switched || choice != Choice::Both)
        emit bandsStored(c, {}); // the views show the switch and the link
    emit graphChanged();
}

// ------------------------------------------------------------ filter lists

void MeasureController::importFilterList()
{
    if (con.refuseWhileBusy())
        return;
    const QString path = con.ui->getOpenFileName(&window, con.text(QStringLiteral("导入滤波器列表"), QStringLiteral("Import filter list")),
                                                 QDir::currentPath(), QStringLiteral("Text (*.txt);;All (*)"));
    if (path.isEmpty())
        return;
    FilterList list;
    Refusal why;
    const QString name = QFileInfo(path).fileName();
    if (!readFilterListFile(path, list, &why)) {
        con.notice(QStringLiteral("%1 未导入：%2").arg(name, why.text()),
                   QStringLiteral("%1 was not imported: %2").arg(name, why.text()));
        return;
    }
    const int c = channel();
    // Bands the user locked in this channel's fit settings are kept by the import too.
    const ListImport imp = measure::importFilterList(list, con.store.Param_Image, c, kept(c).settings.locked);
    if (!imp.ok) {
        con.notice(QStringLiteral("%1 未导入：%2").arg(name, imp.why), QStringLiteral("%1 was not imported: %2").arg(name, imp.why));
        return;
    }
    // A linked partner takes the list's bands too, or the pair is unlinked:
    // the user says which.
    const int partner = imp.bandsSet ? eqPartnerOf(con.store, c) : -1;
    bool unlink = false;
    if (partner >= 0) {
        const QString other = fields::indexLabel(fields::Dim::Channel, partner, &con.store.Param_Image, true);
        const QString otherCn = fields::indexLabel(fields::Dim::Channel, partner, &con.store.Param_Image, false);
        // Any answer but Yes (No, or a closed box) means this channel only, and unlink.
        unlink = con.ui->question(con.text(QStringLiteral("提示"), QStringLiteral("Notice")),
                                  con.text(QStringLiteral("通道%1 与 %2 联调。将滤波器列表也应用到 %2 吗？\n"
                                                          "选“否”只应用到通道%1，并解除联调。")
                                               .arg(c + 1).arg(otherCn),
                                           QStringLiteral("CH%1 is linked with %2. Apply the filter list to %2 "
                                                          "as well?\nNo applies it to CH%1 only and unlinks the pair.")
                                               .arg(c + 1).arg(other))) != QMessageBox::Yes;
    }
    con.edits.name(con.text(QStringLiteral("通道%1 · 滤波器列表"), QStringLiteral("CH%1 · filter list")).arg(c + 1));
    if (unlink)
        unlinkPair(con, c, partner);
    // The EQ is switched in only when bands are set; shelves alone do not switch it.
    bool switched = imp.bandsSet && switchEqIn(c);
    if (partner >= 0 && !unlink)
        switched = switchEqIn(partner) || switched;
    if (imp.bandsSet)
        store(c, imp.bands);
    // Shelves the channel's own shelves take: set as a typed shelf is (its
    // command, then the linked channel's copy).
    const struct {
        const MachineShelf &shelf;
        FilterSide side;
    } shelves[] = {{imp.lowShelf, FilterSide::Low}, {imp.highShelf, FilterSide::High}};
    bool shelved = false;
    for (const auto &sh : shelves) {
        if (!sh.shelf.set)
            continue;
        const bool low = sh.side == FilterSide::Low;
        // Each shelf is its own FieldChanges, so its frequency and gain are set together, as a
        // typed shelf is.
        FieldChanges change(con);
        change.set(fields::FieldRef(low ? fields::FieldId::LowShift_Freq : fields::FieldId::HighShift_Freq, c),
                   sh.shelf.freq);
        change.set(fields::FieldRef(low ? fields::FieldId::LowShift_Gain : fields::FieldId::HighShift_Gain, c),
                   sh.shelf.gain);
        shelved = true;
    }
    if (switched || shelved || unlink)
        emit bandsStored(c, {}); // the views show the switch, the shelves and the link
    emit graphChanged();
    // These are the figures for the whole 20..20000 Hz comparison of the list against what was
    // written.
    const ErrorFigures &rest = imp.after[WholeRange];
    // The count covers every peaking filter and shelf read, including those fitted with bands.
    // Passes and notches are counted only in the list of filters not imported.
    const int taken = int(list.filters.size() + list.shelves.size());
    QString cn = QStringLiteral("已导入 %1 个滤波器。剩余差异：均方根 %2 dB，最大 %3 dB。")
                     .arg(taken).arg(rest.rms, 0, 'f', 2).arg(rest.largest, 0, 'f', 2);
    QString en = QStringLiteral("%1 filters imported. Remaining difference: RMS %2 dB, largest %3 dB.")
                     .arg(taken).arg(rest.rms, 0, 'f', 2).arg(rest.largest, 0, 'f', 2);
    if (imp.lowShelf.set || imp.highShelf.set) {
        cn += QStringLiteral("\n搁架滤波器已设置在通道自己的搁架上。");
        en += QStringLiteral("\nShelves set on the channel's own shelves.");
    }
    if (!imp.onBands.isEmpty()) {
        cn += QStringLiteral("\n用频段拟合：") + imp.onBands.join(QStringLiteral("; "));
        en += QStringLiteral("\nFitted with bands: ") + imp.onBands.join(QStringLiteral("; "));
    }
    // A preamp is reported, never applied.
    if (list.hasPreamp) {
        cn += QStringLiteral("\n前级增益 %1 dB 未应用。").arg(list.preampDb, 0, 'f', 1);
        en += QStringLiteral("\nPreamp %1 dB not applied.").arg(list.preampDb, 0, 'f', 1);
    }
    if (switched) {
        cn += QStringLiteral("\n此通道的均衡原为旁通，已接入。");
        en += QStringLiteral("\nThe channel's EQ was bypassed and is now switched in.");
    }
    if (!imp.notTaken.isEmpty()) {
        cn += QStringLiteral("\n未导入的滤波器：") + imp.notTaken.join(QStringLiteral("; "));
        en += QStringLiteral("\nFilters not imported: ") + imp.notTaken.join(QStringLiteral("; "));
    }
    con.notice(cn, en);
}

void MeasureController::exportFilterList()
{
    QString path = con.ui->getSaveFileName(&window, con.text(QStringLiteral("导出滤波器列表"), QStringLiteral("Export filter list")),
                                           QDir::currentPath(), QStringLiteral("Text (*.txt)"));
    if (path.isEmpty())
        return;
    // .txt is appended unless the name already ends with it, in any case, so "eq.TXT" is kept as
    // is.
    if (!path.endsWith(QStringLiteral(".txt"), Qt::CaseInsensitive))
        path += QStringLiteral(".txt");
    // The list comes from the stored bands of the channel shown. Bands at 0 dB, as the console
    // reads them, produce no filter.
    const QByteArray text = writeFilterList(filtersFromBands(bandsOf(con.store.Param_Image, channel())));
    QSaveFile file(path);
    // With QSaveFile, the target file is replaced only when commit succeeds. A failed open, a
    // short write or a failed commit each report the file's error string.
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit())
        con.notice(QStringLiteral("滤波器列表未能保存：") + file.errorString(),
                   QStringLiteral("The filter list was not saved: ") + file.errorString());
}

} // namespace kx
