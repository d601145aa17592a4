// The response graph as a picture file: PNG at a device pixel ratio of 1 or 2
// (grid, curves and markers drawn at that resolution), or SVG with the grid
// and every curve as vector paths. What is drawn is the graph's own
// GraphPicture, painted by the same routine as the window.
#pragma once

#include "graph/graph_picture.h"

#include <QImage>
#include <QString>

namespace kx {

// Size of the picture in logical pixels: the graph area with its scale.
QSize graphPictureSize();
// Where the graph area (kGraphFrame) lies in the picture, logical pixels.
QRectF graphFrameInPicture();

// The picture rendered at `ratio` device pixels per logical pixel.
QImage renderGraphImage(const GraphPicture &picture, qreal ratio);

// Writes a PNG (ratio 1 or 2) or an SVG, chosen by the path's ending
// (".svg" is SVG, anything else PNG), by writeOutputFile
// (model/output_file.h): a picture that cannot be written leaves the old file
// as it was. False with a reason.
bool saveGraphPicture(const QString &path, const GraphPicture &picture, qreal ratio, QString *why);

} // namespace kx
