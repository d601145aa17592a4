// The tuning sheet's plots are printed on white with a dark grid (little ink,
// and they read on paper), while the window's graph and its picture files keep
// the black plot.
#include "graph/graph_picture.h"
#include "sheet/graph_files.h"
#include "sheet/tuning_sheet.h"

#include <QBuffer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace kx;

namespace {

// Share of the pixels of `area` whose every channel is at least `from` (light)
// or at most `to` (dark).
double shareLight(const QImage &image, const QRect &area, int from)
{
    int n = 0, all = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x, ++all) {
            const QColor c = image.pixelColor(x, y);
            n += c.red() >= from && c.green() >= from && c.blue() >= from;
        }
    return all ? double(n) / all : 0;
}
double shareDark(const QImage &image, const QRect &area, int to)
{
    int n = 0, all = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x, ++all) {
            const QColor c = image.pixelColor(x, y);
            n += c.red() <= to && c.green() <= to && c.blue() <= to;
        }
    return all ? double(n) / all : 0;
}

} // namespace

class tst_PaperPlots : public QObject
{
    Q_OBJECT

private slots:
    void sheetPlotsAreWhite();
    void windowPicturesStayBlack();
    void lightStrokesPrintDark();
};

// Every plot of a sheet of the console's defaults, as pdftoppm renders it:
// most of its area is white paper.
void tst_PaperPlots::sheetPlotsAreWhite()
{
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty(), "poppler-utils missing");
    QTemporaryDir dir;
    SheetContent content;
    content.english = true;
    std::vector<SheetPlot> plots;
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QString why;
    QVERIFY2(writeSheetPdf(buffer, content, Paper::A4, &why, &plots), qPrintable(why));
    QVERIFY(!plots.empty());
    const QString pdf = dir.filePath(QStringLiteral("sheet.pdf"));
    {
        QFile f(pdf);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(buffer.data());
    }
    const int dpi = 72;
    int shownPage = -1;
    QImage page;
    for (const SheetPlot &plot : plots) {
        if (plot.page != shownPage) {
            const QString prefix = dir.filePath(QStringLiteral("page%1").arg(plot.page));
            QProcess p;
            p.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"),
                                                 QString::number(plot.page + 1), QStringLiteral("-l"),
                                                 QString::number(plot.page + 1), QStringLiteral("-png"),
                                                 QStringLiteral("-singlefile"), pdf, prefix});
            QVERIFY(p.waitForFinished(60000) && p.exitCode() == 0);
            page = QImage(prefix + QStringLiteral(".png"));
            QVERIFY(!page.isNull());
            shownPage = plot.page;
        }
        const QRect area = plot.frame.toAlignedRect().adjusted(2, 2, -2, -2);
        const double white = shareLight(page, area, 235);
        QVERIFY2(white >= 0.8, qPrintable(QStringLiteral("plot on page %1: %2 % white")
                                              .arg(plot.page + 1)
                                              .arg(white * 100, 0, 'f', 1)));
    }
}

// The window's picture files (and so the window's own look) keep the black plot.
void tst_PaperPlots::windowPicturesStayBlack()
{
    GraphPicture pic;
    pic.grid = pic.scale = true;
    pic.strokes.push_back({QPolygonF(QVector<QPointF>{QPointF(234, 168), QPointF(1254, 168)}), curveColour(0), 2});
    const QImage image = renderGraphImage(pic, 1);
    const QRect area = graphFrameInPicture().toAlignedRect().adjusted(2, 2, -2, -2);
    QVERIFY(shareDark(image, area, 40) >= 0.8);
    QCOMPARE(shareLight(image, area, 235), 0.0);
}

// On paper a white or light grey stroke would vanish: it is printed dark;
// coloured strokes keep their colour.
void tst_PaperPlots::lightStrokesPrintDark()
{
    for (const QColor &light : {QColor(Qt::white), QColor(Qt::gray), QColor(220, 220, 220)})
        QVERIFY(paperInk(light).lightness() < 60);
    for (int c = 0; c < kChannels; ++c)
        QCOMPARE(paperInk(curveColour(c)), curveColour(c));
    QCOMPARE(paperInk(QColor(255, 200, 0)), QColor(255, 200, 0));
}

QTEST_MAIN(tst_PaperPlots)
#include "tst_paper_plots.moc"
