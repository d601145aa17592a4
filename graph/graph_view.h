// The response graph of the main window: the curve of the selected channel,
// the dotted crossover corner lines and, on request, the curves of the
// channels on the same side of the car in grey; the 31 band markers with
// their number labels and the two crossover markers, and what dragging them
// edits. The grid and scale are part of the window's background picture, so
// a repaint of the graph area draws only the curves and lines.
#pragma once

#include "app/console.h"
#include "edit/crossover_rules.h"
#include "forms/main_form.h"
#include "graph/drag_push_button.h"
#include "graph/graph_picture.h"
#include "link/frame_pacer.h"

#include <QLine>
#include <QObject>
#include <QRect>
#include <array>
#include <functional>

class QPainter;

namespace kx {

class GraphView : public QObject, public EventRoute, public CrossoverMarkSink
{
    Q_OBJECT

public:
    // Painted area, window pixels: x 234..1253, y 86..245.
    static constexpr QRect kGraphArea{234, 86, 1020, 160};
    static constexpr int kZeroDbRow = 168;
    static constexpr int kBandMarkerSize = 11;
    static constexpr int kBandMarkerAbove = 6; // a band marker's top sits this far above its gain's row
    static constexpr int kLabelSize = 18;
    static constexpr int kLabelAbove = 15;     // a label's top sits this far above its marker's top
    static constexpr int kCrossoverOffset = 12; // crossover marker left edge from its corner's x

    // Creates the markers over the form's widgets; call after setupUi.
    GraphView(Console &console, MainForm &form, QObject *parent = nullptr);
    ~GraphView() override;


    // Adds further strokes to every picture of the graph after the channel's
    // own: the channel's measurement, its predicted result and its target, in
    // that order, which the legend names (a stroke named already keeps its name).
    void setExtraStrokes(std::function<void(GraphPicture &)> extra) { extra_ = std::move(extra); }

    DragPushButton *bandMarker(int b) const { return marks_[size_t(b)]; }
    DragPushButton *hpfMarker() const { return HPF_Marker; }
    DragPushButton *lpfMarker() const { return LPF_Marker; }
    // Holds drag frames while the line is busy; see FramePacer.
    FramePacer &pacer() { return pacer_; }

    // Graph state.
    QLine HPF_Line{66, 90, 66, 246};
    QLine LPF_Line{666, 90, 666, 246};
    uint8_t Show_Group = 0; // 1: the channels of the current channel's side are drawn in grey too
    uint8_t HPF_Drag = 0;   // 1 while the high-pass marker is dragged
    uint8_t LPF_Drag = 0;

    // Draws curves and lines (Tarnell::paintEvent).
    void paint(QPainter &painter);
    // What the graph shows: the current channel's curve, its corner lines and
    // the group overlay when it is on. For a file (forFile) also the grid,
    // scale and markers that the window has in its background and widgets,
    // and the curves unrounded. `dense`: for a painter of more device pixels
    // than logical ones (a screen at 125 % and above), where whole logical
    // pixels would draw the curve in steps: the curves unrounded too.
    GraphPicture picture(bool forFile, bool dense = false) const;
    // Repaint of the graph area (curves and lines).
    void updateGraph();

    // Places band marker b and its label at the stored frequency (x) or gain (y)
    // of the current channel.
    void Mark_Point_Set_Freq(int b);
    void Mark_Point_Set_Gain(int b);

    // Drag edits, from the marker's position (after it moved).
    void Mark_Point_Update_Change(int Band);
    void HPF_Point_Update_Change();
    void LPF_Point_Update_Change();

    // Group overlay on/off.
    void on_BT_DISPLAY_clicked();
    // BT_DISPLAY's look by Show_Group, in the interface language.
    void showDisplayLook();

    // Side of the car of channel c's role, from its Chinese name: 0 front
    // left, 1 front right, 2 rear left, 3 rear right, 4 centre, -1 the rest
    // (subwoofers, surround, off).
    int Channel_Position_Class(int c) const;
    // Recomputes every channel of c's class (c included).
    void recomputeGroup(int c);
    // Channel ch was shown on the strip: its group too while the overlay is
    // on, then a repaint.
    void channelShown(int ch);

    bool routeEvent(QObject *watched, QEvent *event) override;
    void hpfMarksPlaced(const CrossoverMarks &marks) override;
    void lpfMarksPlaced(const CrossoverMarks &marks) override;

signals:
    // A band marker was dragged: band b of the current channel is to be
    // stored at freq (Hz) and gain (stored units), and sent.
    void bandDragged(int b, int freq, int gain);
    // A crossover marker was dragged to the corner frequency freq (Hz).
    void crossoverMoved(FilterSide side, int freq);

private:
    enum : int { kHpf = kBands, kLpf = kBands + 1, kNone = -1 };
    int markerIndex(QObject *o) const;
    void placeLabel(int b);
    void pressMarker(int idx, QMouseEvent *event);
    void releaseMarker(int idx);
    void crossoverDragged(bool high);
    void setCrossoverLook(bool high, bool on);

    Console &con;
    MainForm &form;
    std::function<void(GraphPicture &)> extra_;
    std::array<DragPushButton *, kBands> marks_{};
    DragPushButton *HPF_Marker = nullptr;
    DragPushButton *LPF_Marker = nullptr;
    FramePacer pacer_;

    // The marker being dragged (kNone when none) and what it showed at the press.
    struct DragStart {
        int marker = kNone;
        QPoint pos;
        int freq = 0;
        int gain = 0;
    } drag_;
};

} // namespace kx
