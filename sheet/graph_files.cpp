/*
 * Lays out and renders the response graph as a standalone picture: a dark background with the
 * graph frame inside a padded margin, drawn by paintGraph. renderGraphImage gives a raster at a
 * chosen pixel ratio. saveGraphPicture first encodes SVG or PNG into a memory buffer and only then
 * hands the bytes to writeOutputFile, so a drawing or encoding failure never touches the file on
 * disk.
 */
#include "sheet/graph_files.h"

#include "model/output_file.h"

#include <QBuffer>
#include <QPainter>
#include <QSvgGenerator>

namespace kx {

namespace {

constexpr qreal kPad = 6; // logical pixels around the scale

void paintInto(QPainter &p, const GraphPicture &picture)
{
    const QSize size = graphPictureSize();
    p.fillRect(QRectF(0, 0, size.width(), size.height()), QColor(20, 24, 30));
    paintGraph(p, graphFrameInPicture(), picture);
}

} // namespace

QRectF graphFrameInPicture()
{
    // The frame sits kPad plus the scale's left width from the left edge, and kPad plus 18 from
    // the top, leaving a strip above the graph.
    return QRectF(kPad + kScaleLeft, kPad + 18, kGraphFrame.width(), kGraphFrame.height());
}

QSize graphPictureSize()
{
    const QRectF f = graphFrameInPicture();
    // The width adds kPad plus 8 past the frame's right edge; the height adds the scale's bottom
    // height and kPad below the frame.
    return QSize(int(f.right() + kPad + 8), int(f.bottom() + kScaleBottom + kPad));
}

QImage renderGraphImage(const GraphPicture &picture, qreal ratio)
{
    const QSize size = graphPictureSize();
    // The image holds size times ratio device pixels while the painter keeps logical coordinates,
    // so ratio 2 doubles the resolution with the same drawing code.
    QImage image(size * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter p(&image);
    paintInto(p, picture);
    p.end();
    return image;
}

bool saveGraphPicture(const QString &path, const GraphPicture &picture, qreal ratio, QString *why)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    if (path.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive)) {
        QSvgGenerator svg;
        svg.setOutputDevice(&buffer);
        svg.setSize(graphPictureSize());
        svg.setViewBox(QRect(QPoint(0, 0), graphPictureSize()));
        svg.setTitle(QStringLiteral("Kestrix Console response graph"));
        QPainter p;
        if (!p.begin(&svg)) {
            if (why)
                *why = QStringLiteral("the picture could not be drawn");
            return false;
        }
        paintInto(p, picture);
        p.end();
    } else if (!renderGraphImage(picture, ratio).save(&buffer, "PNG")) {
        if (why)
            *why = QStringLiteral("the picture could not be encoded");
        return false;
    }
    return writeOutputFile(path, buffer.data(), why);
}

} // namespace kx
