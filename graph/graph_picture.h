// What the response graph shows, as data, and the one routine that paints it
// onto any QPainter (the window, a PNG at any device pixel ratio, an SVG, a
// page of the tuning sheet). No widgets: the window's graph, the picture
// files and the sheet all describe their content as a GraphPicture and share
// paintGraph, so they draw with the same math, colours and pens.
//
// Coordinates are the graph's own: the window pixels of the graph area (x 234
// is 20 Hz, y 168 is 0 dB, 4 pixels per dB), mapped onto the target rectangle.
#pragma once

#include "graph/response_math.h"

#include <QColor>
#include <QPolygonF>
#include <QRectF>
#include <QString>
#include <functional>
#include <vector>

class QPainter;

namespace kx {

// The graph area in window pixels: x 234..1253, y 86..245.
constexpr QRectF kGraphFrame{234, 86, 1020, 160};
constexpr int kPositionClasses = 5; // front left, front right, rear left, rear right, centre

// Curve colour of channel c (0..9; other indices read as channel 1), also the
// pen of its corner lines.
QColor curveColour(int c);

// One stroked line of the graph: a channel's response, a corner line, a
// group curve, a channel's measurement, its predicted result and its target.
struct GraphStroke {
    QPolygonF points; // graph pixels
    QColor colour;
    qreal width = 2;  // graph pixels
    bool dotted = false;
    bool dashed = false;
    // The stroke's words in the graph's legend, in the interface language;
    // empty: not in the legend (the channel's own curve and its corner lines).
    QString name{};
};

// The legend's words for the strokes of a channel's measurement: 0 the
// measurement, 1 its predicted result, 2 its target.
QString measurementCurveName(int k, bool english);

struct GraphPicture {
    std::vector<GraphStroke> strokes; // painted in order, clipped to the graph area

    // What the window has in its background picture and child widgets; the
    // picture files and the sheet draw them themselves.
    bool grid = false;  // plot background, level and frequency grid, frame
    bool scale = false; // dB and Hz labels outside the frame (the caller leaves room)
    qreal labelSize = 0; // height of the scale's text in the painter's units; 0: 10 graph pixels
    // For paper: a white plot with a dark grid, and strokes too light to read
    // on white in a dark ink (paperInk); otherwise the window's black plot.
    bool paper = false;
    // Draws one scale label (`size` high, one line in `box`, aligned) in
    // place of the painter's own text, for a caller that sets its text
    // itself (the tuning sheet's PDF writer); unset, the painter draws it.
    std::function<void(const QRectF &box, Qt::Alignment align, const QString &text, const QColor &colour, qreal size)>
        drawLabel;
    struct BandMark {
        QPointF topLeft; // of the 11 x 11 marker, graph pixels
        int number;      // 1..31, drawn above it
    };
    std::vector<BandMark> bandMarks;
    struct CrossoverMark {
        QPointF topLeft; // of the 16 x 16 marker
        bool high;       // "H" high-pass, "L" low-pass
        QColor colour;
    };
    std::vector<CrossoverMark> crossoverMarks;
};

// The colour a stroke of `colour` is printed in on a paper plot: itself,
// unless it is a light grey or white (unreadable on white), then a near black.
QColor paperInk(const QColor &colour);

// Paints `picture` with the graph area mapped onto `target` (in the painter's
// coordinates); strokes and marks are clipped to it. Named strokes are listed
// in a legend in the area's top right corner, each beside a short line in its
// colour and pen. The painter's state is restored afterwards.
void paintGraph(QPainter &p, const QRectF &target, const GraphPicture &picture);

// Channel c's curve as the response math puts it, unrounded: x from the
// axis point, y = 168 - (high-pass + low-pass + EQ) in quarter-dB. The window
// draws the truncated Curve_Points; pictures and the sheet draw this at their
// own resolution.
QPolygonF exactCurve(const ResponseMath &math, int c);
// The window's polyline of channel c (whole pixels).
QPolygonF windowCurve(const ResponseMath &math, int c);

// Space the scale labels take outside the frame, in graph pixels.
constexpr qreal kScaleLeft = 34;
constexpr qreal kScaleBottom = 16;

} // namespace kx
