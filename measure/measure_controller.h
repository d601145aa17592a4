// The window's side of the measurement EQ: a menu (in the graph's right-click
// menu) to import a channel's measurement, remove it, choose its smoothing,
// open the automatic EQ and exchange filter lists; the measurement's curves
// on the graph (the measurement, the predicted result, the target dashed);
// the import and Auto EQ dialogs, one of each at a time. Measurements are
// kept per channel for the session. Fitted bands are set here as any band
// edit is (link/field_changes.h: the link copies, then CMD_EQ_BAND), within
// the click's gesture, so one undo restores them; `bandsStored` tells the
// window to show the channel.
#pragma once

#include "app/console.h"
#include "graph/graph_picture.h"
#include "measure/auto_eq.h"
#include "measure/measure_dialogs.h"

#include <QObject>
#include <QPointer>
#include <QVector>
#include <array>

class QMenu;
class QWidget;

namespace kx {

class MeasureController : public QObject
{
    Q_OBJECT

public:
    MeasureController(Console &console, QWidget &window, QObject *parent = nullptr);
    ~MeasureController() override;

    // The "Measurement" menu, texts in the current language.
    QMenu *menu();
    // Adds the current channel's measurement curves to a picture of the graph.
    void addStrokes(GraphPicture &picture);
    // Channel c's measurement (darker than its curve), its prediction with
    // `image`'s settings (white) and its target (dashed yellow), in graph
    // pixels; none when no measurement of it is kept.
    std::vector<GraphStroke> strokesFor(int c, const ParamImage &image) const;

    // What the console keeps of channel c (0..9).
    struct Kept {
        bool has = false;
        measure::ChannelMeasurement measurement;
        int smoothing = measure::kFitSmoothing; // 0 (none), 48, 24, 12, 6 or 3: 1/N octave
        measure::Target target;
        measure::FitSettings settings;
        bool rangeTyped = false; // the fit range was set in the dialog, not from the crossovers
    };
    const Kept &kept(int c) const { return kept_[size_t(std::clamp(c, 0, kChannels - 1))]; }

    measure::ImportDialog *importDialog() const { return import_; }
    measure::AutoEqDialog *autoEqDialog() const { return autoEq_; }
    // The fit the Auto EQ dialog shows (and the graph previews).
    const measure::FitResult &lastFit() const { return fit_; }

public slots:
    void openImport();
    void removeMeasurement();
    void setSmoothing(int fraction);
    void openAutoEq();
    void importFilterList();
    void exportFilterList();

signals:
    // Bands of channel c were set (and sent), or its switch, shelves or link
    // changed: the window shows the channel.
    void bandsStored(int c, const QVector<int> &bands);
    // What the graph shows changed.
    void graphChanged();

private:
    void importFiles();
    bool readCurve(const QString &path, measure::Curve &out);
    void refit();
    void applyFit();
    void store(int c, const measure::BandSet &bands);
    // The image a fit of channel c works on: the store's, with the channel's
    // EQ in circuit (an applied fit switches it in).
    ParamImage fitImage(int c) const;
    // Switches channel c's EQ in circuit when it is bypassed (stored and
    // sent, part of the open gesture); whether it was bypassed.
    bool switchEqIn(int c);
    int channel() const { return con.store.Current_Channel; }

    Console &con;
    QWidget &window;
    std::array<Kept, kChannels> kept_{};
    QPointer<measure::ImportDialog> import_;
    QPointer<measure::AutoEqDialog> autoEq_;
    measure::FitResult fit_;
    // What the shown fit was made from: the image and what was kept.
    ParamImage fitFrom_;
    quint64 fitGeneration_ = 0;
    QMenu *menu_ = nullptr;

    // The strokes of the last picture and what they were made from.
    QByteArray strokesKey_;
    quint64 generation_ = 0; // counts the changes of what is kept
    std::vector<GraphStroke> strokes_;
};

} // namespace kx
