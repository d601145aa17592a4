// The graph's legend: the curves of a channel's measurement (the measurement,
// its predicted result, its target) are named in every painting of the graph
// (the window's, the picture files'), in the interface's language, and
// nothing is named while no measurement is shown.
#include "graph/graph_picture.h"
#include "measure/curve.h"
#include "measure/measure_controller.h"
#include "measure/measure_dialogs.h"
#include "sheet/graph_files.h"
#include "tests/strip/strip_rig.h"

#include <QBuffer>
#include <QPainter>
#include <QPushButton>
#include <QSvgGenerator>
#include <QTemporaryDir>
#include <cmath>

using namespace kx;
using namespace kx::test;

namespace {

// The painting as SVG: its texts are elements of their own.
QString svgOf(const std::function<void(QPainter &)> &paint)
{
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    QSvgGenerator svg;
    svg.setOutputDevice(&out);
    svg.setSize(QSize(1260, 300));
    svg.setViewBox(QRect(0, 0, 1260, 300));
    QPainter p(&svg);
    paint(p);
    p.end();
    return QString::fromUtf8(out.data());
}

GraphStroke line(qreal db, const QColor &colour, const QString &name)
{
    GraphStroke s{QPolygonF(QVector<QPointF>{QPointF(234, 168 - 4 * db), QPointF(1254, 168 - 4 * db)}), colour, 1.5};
    s.name = name;
    return s;
}

// Pixels within `tolerance` of `colour` in `area`.
int pixelsOf(const QImage &image, const QRect &area, const QColor &colour, int tolerance)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            n += qAbs(c.red() - colour.red()) <= tolerance && qAbs(c.green() - colour.green()) <= tolerance &&
                 qAbs(c.blue() - colour.blue()) <= tolerance;
        }
    return n;
}

} // namespace

class tst_GraphLegend : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { kxInitResources(); }
    void namedStrokesOnly();
    void swatchesInTheCornerOnly();
    void windowAndFilesNameTheMeasurement_data();
    void windowAndFilesNameTheMeasurement();
};

// paintGraph lists exactly the named strokes, in both looks.
void tst_GraphLegend::namedStrokesOnly()
{
    for (bool paper : {false, true}) {
        GraphPicture pic;
        pic.grid = pic.paper = paper;
        pic.strokes.push_back(line(0, curveColour(0), QString()));
        pic.strokes.push_back(line(5, Qt::white, QStringLiteral("Predicted")));
        pic.strokes.push_back(line(-5, QColor(255, 200, 0), QStringLiteral("Target")));
        const QString named = svgOf([&](QPainter &p) { paintGraph(p, QRectF(0, 0, 1020, 160), pic); });
        QVERIFY(named.contains(QLatin1String(">Predicted<")));
        QVERIFY(named.contains(QLatin1String(">Target<")));
        QCOMPARE(named.count(QLatin1String("<text")), 2);

        pic.strokes.resize(1);
        const QString unnamed = svgOf([&](QPainter &p) { paintGraph(p, QRectF(0, 0, 1020, 160), pic); });
        QCOMPARE(unnamed.count(QLatin1String("<text")), 0);
    }
}

// The legend's swatch of a named stroke sits in the area's top right corner
// (a stroke drawn elsewhere): its colour appears there only when named.
void tst_GraphLegend::swatchesInTheCornerOnly()
{
    const QColor swatch(0, 200, 120);
    GraphPicture pic;
    pic.strokes.push_back(line(-15, swatch, QString())); // far below the corner
    const auto render = [&] {
        QImage image(1020, 160, QImage::Format_RGB32);
        image.fill(Qt::black);
        QPainter p(&image);
        paintGraph(p, QRectF(0, 0, 1020, 160), pic);
        return image;
    };
    const QRect corner(1020 - 240, 0, 240, 60);
    QCOMPARE(pixelsOf(render(), corner, swatch, 30), 0);
    pic.strokes[0].name = QStringLiteral("Measured");
    QVERIFY(pixelsOf(render(), corner, swatch, 30) >= 10);
}

void tst_GraphLegend::windowAndFilesNameTheMeasurement_data()
{
    QTest::addColumn<bool>("english");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("English") << true << QStringList{"Measured", "Predicted", "Target"};
    QTest::newRow("Chinese") << false << QStringList{"测量", "预测", "目标"};
}

// Through the window: its painting of the graph and the SVG file name the
// three curves once a measurement is imported, and name nothing before.
void tst_GraphLegend::windowAndFilesNameTheMeasurement()
{
    QFETCH(bool, english);
    QFETCH(QStringList, names);
    StripRig rig;
    QVERIFY(rig.synchronised());
    rig.window->applyLanguage(english);
    GraphView &graph = rig.window->graph();
    QTemporaryDir dir;
    const auto texts = [&] {
        const QString window = svgOf([&](QPainter &p) { graph.paint(p); });
        const QString path = dir.filePath(QStringLiteral("graph.svg"));
        QString why;
        if (!saveGraphPicture(path, graph.picture(true), 1, &why))
            qWarning("%s", qPrintable(why));
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return QStringList{window, QString::fromUtf8(f.readAll())};
    };
    for (const QString &svg : texts())
        for (const QString &name : names)
            QVERIFY2(!svg.contains(QLatin1Char('>') + name + QLatin1Char('<')), qPrintable(name));

    measure::Curve m;
    m.freq = measure::logGrid(20, 20000, 12);
    for (double f : m.freq)
        m.db.push_back(85 + 4 * std::sin(std::log(f)));
    const QString file = dir.filePath(QStringLiteral("m.txt"));
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(measure::writeCurve(m, QStringLiteral("test")));
    }
    MeasureController &measures = rig.window->measureControl();
    measures.openImport();
    QVERIFY(measures.importDialog());
    rig.answers.files << file;
    QTest::mouseClick(measures.importDialog()->addButton(), Qt::LeftButton);
    QTest::mouseClick(measures.importDialog()->importButton(), Qt::LeftButton);
    QVERIFY(measures.kept(rig.con.store.Current_Channel).has);

    const QStringList after = texts();
    QCOMPARE(after.size(), 2);
    for (const QString &svg : after)
        for (const QString &name : names)
            QVERIFY2(svg.contains(QLatin1Char('>') + name + QLatin1Char('<')), qPrintable(name));
}

QTEST_MAIN(tst_GraphLegend)
#include "tst_graph_legend.moc"
