// The window's side of the tuning sheet and the graph pictures: the scene
// menu's item and its title dialog, the graph's right-click menu, and the
// PNG (1x, 2x) and SVG files of what the graph shows.
#include "app/tarnell.h"
#include "graph/graph_view.h"
#include "measure/curve.h"
#include "measure/measure_controller.h"
#include "measure/measure_dialogs.h"
#include "resources/resources.h"
#include "scenes/scenes.h"
#include "sheet/graph_files.h"
#include "sheet/sheet_controller.h"
#include "tests/support/scripted_ui.h"

#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>
#include <memory>

using namespace kx;

namespace {

constexpr int kCh = 0, kBand = 17; // CH1, band 18

// Rows of `image`'s column x whose colour is close to `colour`.
QVector<int> rowsOf(const QImage &image, int x, const QColor &colour)
{
    QVector<int> rows;
    for (int y = 0; y < image.height(); ++y) {
        const QColor c = image.pixelColor(x, y);
        if (qAbs(c.red() - colour.red()) < 50 && qAbs(c.green() - colour.green()) < 50 &&
            qAbs(c.blue() - colour.blue()) < 50)
            rows << y;
    }
    return rows;
}

// Paths of an SVG by their stroke colour, with their number of points.
QMultiMap<QString, int> svgPaths(const QByteArray &svg, bool *wellFormed)
{
    QMultiMap<QString, int> paths;
    QXmlStreamReader xml(svg);
    QStringList strokes{QString()};
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const QString stroke = xml.attributes().value(QStringLiteral("stroke")).toString();
            strokes << (stroke.isEmpty() ? strokes.last() : stroke);
            if (xml.name() == QLatin1String("path")) {
                const QString d = xml.attributes().value(QStringLiteral("d")).toString();
                paths.insert(strokes.last(), d.count(QRegularExpression(QStringLiteral("[ML]"))));
            }
        } else if (xml.isEndElement()) {
            strokes.removeLast();
        }
    }
    *wellFormed = !xml.hasError();
    return paths;
}

} // namespace

class tst_SheetWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void pngAtBothRatios();
    void svgHoldsOnePathPerCurve();
    void rightClickOnTheGraphOnly();
    void sheetFromTheSceneMenu();
    void refusedWhileATransferRuns();
    void printerGetsTheSameSheet();
    void measurementJoinsTheSheet();

private:
    QTemporaryDir dir;
    std::unique_ptr<Console> con;
    test::ScriptedUi answers;
    std::unique_ptr<Tarnell> window;
    SheetController &sheets() { return window->sheetControl(); }
    QString path(const QString &name) const { return dir.filePath(name); }
};

void tst_SheetWindow::initTestCase()
{
    kxInitResources();
    QVERIFY(dir.isValid());
}

void tst_SheetWindow::init()
{
    answers = test::ScriptedUi();
    con = std::make_unique<Console>();
    con->ui = &answers;
    window = std::make_unique<Tarnell>(*con);
    // CH1: band 18 at 1 kHz, +12 dB, Q 3.0.
    ParamImage &img = con->store.Param_Image;
    img.EQ_Freq(kCh, kBand) = 1000;
    img.EQ_Gain(kCh, kBand) = 270;
    window->selectChannel(kCh);
}

void tst_SheetWindow::cleanup()
{
    QVERIFY2(answers.unexpected.isEmpty(), qPrintable(answers.unexpected.join(QLatin1Char('|'))));
    window.reset();
    con.reset();
}

// The curve of the selected channel where the response math puts it, at the
// picture's own resolution: within a device pixel of the math at 1x and 2x.
void tst_SheetWindow::pngAtBothRatios()
{
    answers.files << path(QStringLiteral("graph1")) << path(QStringLiteral("graph2.png"));
    sheets().saveGraphPng(1);
    sheets().saveGraphPng(2);
    const QImage one(path(QStringLiteral("graph1.png"))), two(path(QStringLiteral("graph2.png")));
    QVERIFY(!one.isNull() && !two.isNull());
    QCOMPARE(one.size(), graphPictureSize());
    QCOMPARE(two.size(), graphPictureSize() * 2);

    const QPolygonF curve = exactCurve(con->response, kCh);
    const QRectF frame = graphFrameInPicture();
    const QColor red = curveColour(kCh);
    for (int k : {40, 60, 66, 80, 95}) { // clear of band 18's marker and label
        const QPointF g = curve[k] - kGraphFrame.topLeft() + frame.topLeft();
        for (int ratio : {1, 2}) {
            const QImage &image = ratio == 1 ? one : two;
            const QVector<int> rows = rowsOf(image, qRound(g.x() * ratio), red);
            QVERIFY2(!rows.isEmpty(), qPrintable(QStringLiteral("point %1 at %2x").arg(k).arg(ratio)));
            const qreal centre = (rows.first() + rows.last() + 1) / 2.0;
            QVERIFY2(qAbs(centre - g.y() * ratio) <= 1.0,
                     qPrintable(QStringLiteral("point %1 at %2x: curve centred on %3, math %4")
                                    .arg(k)
                                    .arg(ratio)
                                    .arg(centre)
                                    .arg(g.y() * ratio)));
            // A 2-pixel pen: about 2 rows at 1x, 4 at 2x (not an enlarged 1x).
            QVERIFY(rows.size() <= 3 * ratio + 1);
        }
    }
    // Band 18's marker stands on the graph at its frequency and gain.
    const QPointF marker = QPointF(window->graph().bandMarker(kBand)->pos()) + QPointF(5.5, 5.5) -
                           kGraphFrame.topLeft() + frame.topLeft();
    QCOMPARE(two.pixelColor((marker * 2).toPoint()), QColor(26, 123, 169));
}

void tst_SheetWindow::svgHoldsOnePathPerCurve()
{
    // The overlay: CH1's side of the car is front left, CH1 to CH3 with the
    // default roles, drawn in grey over the red curve of CH1.
    window->graph().on_BT_DISPLAY_clicked();
    QCOMPARE(int(window->graph().Show_Group), 1);
    answers.files << path(QStringLiteral("graph"));
    sheets().saveGraphSvg();
    QFile file(path(QStringLiteral("graph.svg")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    bool wellFormed = false;
    const QMultiMap<QString, int> paths = svgPaths(file.readAll(), &wellFormed);
    QVERIFY(wellFormed);
    const auto curves = [&](const QString &stroke) {
        int n = 0;
        for (int points : paths.values(stroke))
            n += points >= kAxisPoints ? 1 : 0;
        return n;
    };
    QCOMPARE(curves(QStringLiteral("#ff0000")), 1); // CH1's curve
    QCOMPARE(curves(QStringLiteral("#a0a0a4")), 3); // Qt::gray, one per channel of the group
    // Beside the curve, in CH1's colour: the two corner lines and the
    // outlines of the two crossover markers.
    QCOMPARE(paths.values(QStringLiteral("#ff0000")).size(), 5);
    // The grid is vector paths too.
    QVERIFY(paths.size() > 6);
}

void tst_SheetWindow::rightClickOnTheGraphOnly()
{
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    for (const auto &row : {std::make_pair(QPoint(600, 150), true), std::make_pair(QPoint(600, 600), false)}) {
        QContextMenuEvent event(QContextMenuEvent::Mouse, row.first, window->mapToGlobal(row.first));
        QApplication::sendEvent(window.get(), &event);
        QMenu *menu = sheets().graphMenu();
        QCOMPARE(menu->isVisible(), row.second);
        menu->hide();
    }
    // The three picture items and the measurement submenu, once each however often it opened.
    QCOMPARE(sheets().graphMenu()->actions().size(), 4);
}

void tst_SheetWindow::sheetFromTheSceneMenu()
{
    const QList<QAction *> items = window->sceneControl().menu()->actions();
    QAction *item = items.at(items.size() - 2); // before "Compare scene files…"
    QCOMPARE(item->text(), QStringLiteral("调音报告…"));
    item->trigger();
    SheetDialog *dialog = sheets().dialog();
    QVERIFY(dialog);
    dialog->carField()->setText(QStringLiteral("高尔夫 7"));
    dialog->installerField()->setText(QStringLiteral("Wang"));
    dialog->notesField()->setPlainText(QStringLiteral("门板已做隔音"));
    answers.files << path(QStringLiteral("sheet")); // ".pdf" is added
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    QVERIFY(QFile::exists(path(QStringLiteral("sheet.pdf"))));
    QTRY_VERIFY(!sheets().dialog()); // closed after the save

    QProcess text;
    text.start(QStringLiteral("pdftotext"), {path(QStringLiteral("sheet.pdf")), QStringLiteral("-")});
    QVERIFY(text.waitForFinished(60000));
    const QString sheet = QString::fromUtf8(text.readAllStandardOutput());
    for (const char *s : {"调音报告", "高尔夫 7", "Wang", "门板已做隔音", "前左高频", "编组与联调"})
        QVERIFY2(sheet.contains(QString::fromUtf8(s)), s);

    // The title lines stay for the session.
    item->trigger();
    QVERIFY(sheets().dialog());
    QCOMPARE(sheets().dialog()->carField()->text(), QStringLiteral("高尔夫 7"));
    QCOMPARE(sheets().dialog()->notesField()->toPlainText(), QStringLiteral("门板已做隔音"));
    sheets().dialog()->close();
}

// While a transfer may be rewriting the image, no sheet is made.
void tst_SheetWindow::refusedWhileATransferRuns()
{
    con->xfer.Sync_Countdown = 5; // a read-back waiting for its block
    sheets().openDialog();
    answers.files << path(QStringLiteral("busy.pdf"));
    answers.expect(QStringLiteral("正在传输数据，请稍候！"));
    sheets().saveSheet();
    QVERIFY(answers.expectedTexts.isEmpty());
    QVERIFY(!QFile::exists(path(QStringLiteral("busy.pdf"))));
    QCOMPARE(answers.files.size(), 1); // not even asked for a name
    con->xfer.Sync_Countdown = 0;
}

// Printing draws the same pages on the printer the print dialog set up;
// here a printer that prints to a PDF file, on Letter paper.
void tst_SheetWindow::printerGetsTheSameSheet()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path(QStringLiteral("printed.pdf")));
    printer.setFullPage(true);
    SheetContent content = sheetFromStore(con->store, con->session, true);
    content.title.car = QStringLiteral("Printed car");
    QVERIFY(paintSheet(printer, content, Paper::Letter));
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {path(QStringLiteral("printed.pdf"))});
    QVERIFY(info.waitForFinished(60000));
    const QByteArray infoText = info.readAllStandardOutput();
    QVERIFY2(infoText.contains("612 x 792 pts"), infoText.constData());
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {path(QStringLiteral("printed.pdf")), QStringLiteral("-")});
    QVERIFY(text.waitForFinished(60000));
    const QByteArray sheet = text.readAllStandardOutput();
    QVERIFY(sheet.contains("Printed car"));
    QVERIFY(sheet.contains("FL-Tweeter"));
}

// A measurement the console keeps goes into the sheet, in its channel's
// side plot, with a line saying what its curves are.
void tst_SheetWindow::measurementJoinsTheSheet()
{
    measure::Curve flat;
    for (double f = 20; f <= 20000; f *= 1.05) {
        flat.freq.push_back(f);
        flat.db.push_back(80);
    }
    const QString file = path(QStringLiteral("ch1.txt"));
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(measure::writeCurve(flat, QStringLiteral("flat")));
    f.close();
    MeasureController &measures = window->measureControl();
    measures.openImport();
    QVERIFY(measures.importDialog());
    answers.files << file;
    QTest::mouseClick(measures.importDialog()->addButton(), Qt::LeftButton);
    QTest::mouseClick(measures.importDialog()->importButton(), Qt::LeftButton);
    QVERIFY(measures.kept(kCh).has);
    QCOMPARE(int(measures.strokesFor(kCh, con->store.Param_Image).size()), 3);

    sheets().openDialog();
    answers.files << path(QStringLiteral("measured.pdf"));
    QTest::mouseClick(sheets().dialog()->saveButton(), Qt::LeftButton);
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {path(QStringLiteral("measured.pdf")), QStringLiteral("-")});
    QVERIFY(text.waitForFinished(60000));
    const QString sheet = QString::fromUtf8(text.readAllStandardOutput());
    QCOMPARE(sheet.count(QStringLiteral("测量（深色）")), 1);
    QVERIFY(sheet.contains(QStringLiteral("CH1：测量（深色）、以此设置预测（黑色）、目标（黄色虚线）")));
}

QTEST_MAIN(tst_SheetWindow)
#include "tst_sheet_window.moc"
