// The response graph against the simulated machine: band and crossover
// marker drags delivered as left-button mouse events, the group overlay, the
// position classes and the painted curve.
#include "forms/look_book.h"
#include "graph/graph_view.h"
#include "strip/eq_editor.h"
#include "tests/strip/strip_rig.h"

#include <QElapsedTimer>
#include <QSlider>

using namespace kx;
using namespace kx::test;

namespace {
constexpr int kCh = 0, kBand = 17;
const QPoint kGrip(5, 5); // where the mouse holds a marker
} // namespace

class tst_GraphView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase() { rig.reset(); }
    void bandDrag_data();
    void bandDrag();
    void geqModeStillDragsFrequency();
    void crossoverDrag_data();
    void crossoverDrag();
    void lostCrossoverReleaseDoesNotEditLaterDrags();
    void crossoverEnds_data();
    void crossoverEnds();
    void releaseElsewhereEndsCrossoverDrag();
    void markerTakesFocusAndIgnoresArrows();
    void pacedLinkHoldsReleasedValueWithin50ms_data();
    void pacedLinkHoldsReleasedValueWithin50ms();
    void groupOverlayKeepsCurrentCorners();
    void positionClasses_data();
    void positionClasses();
    void paintedCurveFollowsResponse();

private:
    // Drags `m` by `delta` in `steps` moves and releases it.
    void drag(QWidget *m, QPoint delta, int steps = 8, bool releaseIt = true);
    std::unique_ptr<StripRig> rig;
    GraphView &graph() { return rig->window->graph(); }
};

void tst_GraphView::initTestCase()
{
    kxInitResources();
    rig = std::make_unique<StripRig>();
    QVERIFY(rig->synchronised());
}

void tst_GraphView::init()
{
    rig->machine.setPaced(false);
    Store &s = rig->con.store;
    std::memset(s.Link_Table, 0, sizeof s.Link_Table);
    for (ParamImage *i : {&rig->img(), &rig->machine.image()}) {
        i->HPF_Freq(kCh) = 80;
        i->HPF_Off(kCh) = 0;
        i->LPF_Freq(kCh) = 5000;
        i->LPF_Off(kCh) = 0;
    }
    rig->setBand(kCh, kBand, 1000, 123, 30);
    QVERIFY(rig->bandsAgree());
}

void tst_GraphView::drag(QWidget *m, QPoint delta, int steps, bool releaseIt)
{
    const QPoint start = m->pos() + kGrip;
    press(m, kGrip);
    for (int k = 1; k <= steps; ++k)
        moveTo(m, start + delta * k / steps);
    if (releaseIt)
        release(m, kGrip);
}

void tst_GraphView::bandDrag_data()
{
    QTest::addColumn<QPoint>("delta");
    QTest::addColumn<int>("freq"); // -1: any other than the start
    QTest::addColumn<int>("gain"); // -1: any other than the start
    QTest::newRow("grab only") << QPoint(0, 0) << 1000 << 123;
    QTest::newRow("sideways keeps gain") << QPoint(90, 0) << -1 << 123;
    QTest::newRow("vertical keeps frequency") << QPoint(0, -23) << 1000 << -1;
    QTest::newRow("out and back keeps both") << QPoint(0, 0) << 1000 << 123;
    QTest::newRow("left limit 20 Hz") << QPoint(-2000, 0) << 20 << 123;
    QTest::newRow("right limit 20 kHz") << QPoint(2000, 0) << 20000 << 123;
    QTest::newRow("top limit +15 dB") << QPoint(0, -400) << 1000 << 300;
    QTest::newRow("bottom limit -15 dB") << QPoint(0, 400) << 1000 << 0;
}

void tst_GraphView::bandDrag()
{
    QFETCH(QPoint, delta);
    QFETCH(int, freq);
    QFETCH(int, gain);
    DragPushButton *m = graph().bandMarker(kBand);
    const QPoint at = m->pos();
    if (QByteArray(QTest::currentDataTag()).startsWith("out and back")) {
        // Away and back to the press position within one drag.
        press(m, kGrip);
        moveTo(m, at + kGrip + QPoint(40, -30));
        moveTo(m, at + kGrip);
        release(m, kGrip);
    } else {
        drag(m, delta);
    }
    const ParamImage &img = rig->img();
    if (freq >= 0)
        QCOMPARE(int(img.EQ_Freq(kCh, kBand)), freq);
    else
        QCOMPARE(int(img.EQ_Freq(kCh, kBand)), int(ResponseMath::X_To_Freq(m->x())));
    if (gain >= 0)
        QCOMPARE(int(img.EQ_Gain(kCh, kBand)), gain);
    else
        QVERIFY(img.EQ_Gain(kCh, kBand) != 123);
    // Fields, slider and label follow; the released marker snaps to its gain's row.
    QCOMPARE(rig->tables().Edit_EQ_Freq_Table[kBand]->text(), QString::number(img.EQ_Freq(kCh, kBand)));
    QCOMPARE(rig->tables().Slider_EQ_Gain_Bar_Table[kBand]->value(), int(img.EQ_Gain(kCh, kBand)));
    const int row = 168 - int((img.EQ_Gain(kCh, kBand) - 150) / 10.0 * 4);
    QCOMPARE(m->y(), row - 6);
    QCOMPARE(rig->tables().Edit_Label_Table[kBand]->pos(), m->pos() - QPoint(0, 15));
    QVERIFY(m->x() >= 234 && m->x() <= 1246);
    QCOMPARE(int(rig->con.store.Current_Band), kBand);
    QCOMPARE(rig->con.writer.gate(), static_cast<FrameGate *>(&graph().pacer()));
    QCOMPARE(graph().pacer().heldCount(), 0);
    // Released: the machine holds what the store holds.
    QVERIFY(rig->bandsAgree());
    // And the curve was recomputed from it.
    ResponseMath fresh(img);
    fresh.HPF_Response_Update(kCh);
    fresh.LPF_Response_Update(kCh);
    fresh.EQ_Response_Update(kCh);
    fresh.Curve_Points_Update(kCh);
    QVERIFY(fresh.Curve_Points(kCh) == rig->con.response.Curve_Points(kCh));
}

void tst_GraphView::geqModeStillDragsFrequency()
{
    QTest::mouseClick(rig->ui().BT_GEQ, Qt::LeftButton);
    DragPushButton *m = graph().bandMarker(kBand);
    drag(m, QPoint(-120, 0));
    QCOMPARE(int(rig->img().EQ_Freq(kCh, kBand)), int(ResponseMath::X_To_Freq(m->x())));
    QVERIFY(rig->img().EQ_Freq(kCh, kBand) < 1000);
    QCOMPARE(int(rig->img().EQ_Gain(kCh, kBand)), 123);
    QVERIFY(!rig->tables().Edit_EQ_Freq_Table[kBand]->isEnabled());
    QVERIFY(rig->bandsAgree());
    QTest::mouseClick(rig->ui().BT_PEQ, Qt::LeftButton);
}

void tst_GraphView::crossoverDrag_data()
{
    QTest::addColumn<bool>("high");
    QTest::addColumn<QPoint>("delta");
    QTest::addColumn<bool>("moves");
    QTest::newRow("high-pass grabbed and moved up and down") << true << QPoint(0, 37) << false;
    QTest::newRow("high-pass sideways") << true << QPoint(150, 10) << true;
    QTest::newRow("low-pass grabbed") << false << QPoint(0, -50) << false;
    QTest::newRow("low-pass sideways") << false << QPoint(-200, 0) << true;
}

void tst_GraphView::crossoverDrag()
{
    QFETCH(bool, high);
    QFETCH(QPoint, delta);
    QFETCH(bool, moves);
    DragPushButton *m = high ? graph().hpfMarker() : graph().lpfMarker();
    const int before = high ? 80 : 5000;
    drag(m, delta, 8, false);
    QCOMPARE(m->y(), DragPushButton::kCrossoverDragTop);
    QCOMPARE(int(high ? graph().HPF_Drag : graph().LPF_Drag), 1);
    QVERIFY(kx::form::sheetOf(m).contains(high ? QStringLiteral("H_On.png") : QStringLiteral("L_On.png")));
    release(m, kGrip);
    QCOMPARE(int(graph().HPF_Drag) + int(graph().LPF_Drag), 0);
    const ParamImage &img = rig->img();
    const int stored = high ? img.HPF_Freq(kCh) : img.LPF_Freq(kCh);
    if (!moves) {
        QCOMPARE(stored, before);
    } else {
        // The corner is 12 pixels inside the marker's left edge.
        const int corner = high ? m->x() - 12 : m->x() + 12;
        QCOMPARE(stored, int(ResponseMath::X_To_Freq(corner)));
        QVERIFY(stored != before);
        const QLine line = high ? graph().HPF_Line : graph().LPF_Line;
        QCOMPARE(line.x1(), ResponseMath::Freq_To_X(stored) + (high ? 7 : -7));
    }
    QCOMPARE((high ? rig->ui().Edit_HPF_Freq : rig->ui().Edit_LPF_Freq)->text(), QString::number(stored));
    (void)rig->barrier();
    const ParamImage &machine = rig->machine.image();
    QCOMPARE(int(high ? machine.HPF_Freq(kCh) : machine.LPF_Freq(kCh)), stored);
}

// A press on the high-pass marker whose release never arrived must not turn
// the next band drag into a high-pass edit.
void tst_GraphView::lostCrossoverReleaseDoesNotEditLaterDrags()
{
    press(graph().hpfMarker(), kGrip);
    QCOMPARE(int(graph().HPF_Drag), 1);
    DragPushButton *band = graph().bandMarker(kBand);
    drag(band, QPoint(60, 0));
    QCOMPARE(int(rig->img().HPF_Freq(kCh)), 80);
    QVERIFY(rig->img().EQ_Freq(kCh, kBand) != 1000);
    QCOMPARE(int(graph().HPF_Drag), 0);
    // Moves over the high-pass marker without a press of its own do nothing.
    moveTo(graph().hpfMarker(), graph().hpfMarker()->pos() + QPoint(80, 0));
    QCOMPARE(int(rig->img().HPF_Freq(kCh)), 80);
    QVERIFY(rig->bandsAgree());
}

void tst_GraphView::crossoverEnds_data()
{
    QTest::addColumn<bool>("high");
    QTest::addColumn<int>("start");  // Hz, on the console and the machine
    QTest::addColumn<int>("dx");     // 0: press and release only
    QTest::addColumn<int>("result"); // Hz after the release
    QTest::newRow("high-pass at 18550 Hz grabbed") << true << 18550 << 0 << 18550;
    QTest::newRow("high-pass at 20000 Hz grabbed") << true << 20000 << 0 << 20000;
    QTest::newRow("low-pass at 20 Hz grabbed") << false << 20 << 0 << 20;
    QTest::newRow("high-pass dragged to the right end") << true << 5000 << 3000 << 20000;
    QTest::newRow("high-pass dragged to the left end") << true << 5000 << -3000 << 20;
    QTest::newRow("low-pass dragged to the left end") << false << 5000 << -3000 << 20;
    QTest::newRow("low-pass dragged to the right end") << false << 5000 << 3000 << 20000;
}

// Grabbing a crossover marker leaves its filter as it is (nothing stored,
// nothing sent); a drag to either limit reads the end of the scale.
void tst_GraphView::crossoverEnds()
{
    QFETCH(bool, high);
    QFETCH(int, start);
    QFETCH(int, dx);
    QFETCH(int, result);
    for (ParamImage *i : {&rig->img(), &rig->machine.image()}) {
        (high ? i->HPF_Freq(kCh) : i->LPF_Freq(kCh)) = uint16_t(start);
        (high ? i->LPF_Freq(kCh) : i->HPF_Freq(kCh)) = uint16_t(high ? 20000 : 20);
    }
    rig->window->channels().select(1);
    rig->window->channels().select(kCh);
    rig->settle();
    DragPushButton *m = high ? graph().hpfMarker() : graph().lpfMarker();
    press(m, kGrip);
    if (dx != 0) {
        drag(m, QPoint(dx, 0), 8, true);
    } else {
        // A wobble that keeps the column, as a hand's grab does.
        moveTo(m, m->pos() + kGrip + QPoint(0, 3));
        release(m, kGrip);
    }
    const int stored = high ? rig->img().HPF_Freq(kCh) : rig->img().LPF_Freq(kCh);
    QCOMPARE(stored, result);
    // CMD_HPF / CMD_LPF: 05 06|07 ch ...
    const QByteArray code = QByteArray::fromHex(high ? "0506" : "0507");
    QList<QByteArray> sent;
    for (const QByteArray &f : rig->frames())
        if (f.startsWith(code))
            sent << f;
    if (dx == 0)
        QVERIFY2(sent.isEmpty(), qPrintable(QString::number(sent.size())));
    else
        QVERIFY(!sent.isEmpty());
    const ParamImage &machine = rig->machine.image();
    QCOMPARE(int(high ? machine.HPF_Freq(kCh) : machine.LPF_Freq(kCh)), result);
}

// A release over another watched widget ends a crossover drag whose own
// release was lost: the next channel switch places the marker again.
void tst_GraphView::releaseElsewhereEndsCrossoverDrag()
{
    rig->img().HPF_Freq(1) = 500;
    rig->img().HPF_Off(1) = 0;
    press(graph().hpfMarker(), kGrip);
    QCOMPARE(int(graph().HPF_Drag), 1);
    QLineEdit *field = rig->tables().Edit_EQ_Freq_Table[3];
    release(field, QPoint(2, 2));
    QCOMPARE(int(graph().HPF_Drag) + int(graph().LPF_Drag), 0);
    const QPoint before = graph().hpfMarker()->pos();
    rig->window->channels().select(1);
    QVERIFY(graph().hpfMarker()->pos() != before);
    QCOMPARE(graph().HPF_Line.x1(), ResponseMath::Freq_To_X(500) + 7);
    rig->window->channels().select(kCh);
    rig->settle();
}

// After a marker drag the arrow keys go to the marker, which changes
// nothing, and not to the value field focused before.
void tst_GraphView::markerTakesFocusAndIgnoresArrows()
{
    rig->window->show();
    QVERIFY(QTest::qWaitForWindowExposed(rig->window.get()));
    rig->window->activateWindow();
    QLineEdit *gain = rig->tables().Edit_EQ_Gain_Table[3];
    gain->setFocus();
    QTRY_VERIFY(gain->hasFocus());
    rig->settle();
    const ParamImage before = rig->img();
    DragPushButton *m = graph().bandMarker(kBand);
    QCOMPARE(m->focusPolicy(), Qt::ClickFocus);
    QTest::mouseClick(m, Qt::LeftButton, Qt::NoModifier, kGrip);
    QVERIFY(m->hasFocus());
    const QPoint at = m->pos();
    for (int key : {Qt::Key_Up, Qt::Key_Down, Qt::Key_Left, Qt::Key_Right})
        QTest::keyClick(m, Qt::Key(key));
    QCOMPARE(m->pos(), at);
    QVERIFY(rig->img() == before);
    QVERIFY(rig->frames().isEmpty());
    rig->window->hide();
}

void tst_GraphView::pacedLinkHoldsReleasedValueWithin50ms_data()
{
    QTest::addColumn<bool>("eventLoopBetweenMoves");
    QTest::newRow("moves in one burst") << false;
    QTest::newRow("moves 1 ms apart") << true;
}

// At 115200 baud a drag's frames cannot all be carried; the machine must
// still hold the released position 50 ms after the release. Whatever the
// console writes during the drag and at its release must therefore fit on
// the line in the drag's own duration plus 50 ms. (Stated in bytes, not
// measured on the clock, so a loaded test machine cannot fail it.)
void tst_GraphView::pacedLinkHoldsReleasedValueWithin50ms()
{
    QFETCH(bool, eventLoopBetweenMoves);
    rig->con.store.Link_Table[kCh][5] = rig->con.store.Link_Table[5][kCh] = 1;
    rig->con.store.Link_Mode[kCh] = 0;
    rig->machine.setPaced(true);
    DragPushButton *m = graph().bandMarker(kBand);
    const QPoint start = m->pos() + kGrip;
    QElapsedTimer dragTime;
    dragTime.start();
    press(m, kGrip);
    for (int k = 1; k <= 200; ++k) {
        moveTo(m, start + QPoint(k * 2, (k % 40) - 20));
        if (eventLoopBetweenMoves)
            QTest::qWait(1);
    }
    release(m, kGrip);
    const double dragMs = double(dragTime.nsecsElapsed()) / 1e6;
    QCOMPARE(graph().pacer().heldCount(), 0);
    QVERIFY(!graph().pacer().active());

    const ParamImage &img = rig->img();
    const ParamImage &mach = rig->machine.image();
    const auto holds = [&] {
        for (int c : {kCh, 5})
            if (mach.EQ_Freq(c, kBand) != img.EQ_Freq(kCh, kBand) || mach.EQ_Gain(c, kBand) != img.EQ_Gain(kCh, kBand))
                return false;
        return true;
    };
    QVERIFY(QTest::qWaitFor(holds, 5000));
    QVERIFY(img.EQ_Freq(kCh, kBand) != 1000);
    const QList<EqFrame> sent = rig->eqFrames();
    const double wireMs = sent.size() * 15 * 10 * 1000.0 / 115200;
    QVERIFY2(wireMs <= dragMs + 50, qPrintable(QStringLiteral("%1 frames, %2 ms on the line, drag %3 ms")
                                                   .arg(sent.size())
                                                   .arg(wireMs)
                                                   .arg(dragMs)));
    rig->machine.setPaced(false);
    QVERIFY(rig->bandsAgree());
}

void tst_GraphView::groupOverlayKeepsCurrentCorners()
{
    ParamImage &img = rig->img();
    img.Output_Role(0) = 0; // front left
    img.Output_Role(2) = 1; // front left tweeter
    img.Output_Role(4) = 5; // front right: another side
    img.HPF_Freq(2) = 3000;
    img.LPF_Freq(2) = 20000;
    img.EQ_Gain(2, 3) = rig->machine.image().EQ_Gain(2, 3) = 250;
    rig->window->channels().select(0);
    QPushButton *display = rig->ui().BT_DISPLAY;
    const QRect hpf = graph().hpfMarker()->geometry();
    const QLine line = graph().HPF_Line;
    QTest::mouseClick(display, Qt::LeftButton);
    QCOMPARE(int(graph().Show_Group), 1);
    QVERIFY(kx::form::sheetOf(display).contains(QStringLiteral("{border-image: url(:/PNG/AuxDispOn.png)")));
    QCOMPARE(graph().hpfMarker()->geometry(), hpf);
    QCOMPARE(graph().HPF_Line, line);
    // The group's curves were computed: channel 2's shows its band.
    ResponseMath fresh(img);
    fresh.HPF_Response_Update(2);
    fresh.LPF_Response_Update(2);
    fresh.EQ_Response_Update(2);
    fresh.Curve_Points_Update(2);
    QVERIFY(fresh.Curve_Points(2) == rig->con.response.Curve_Points(2));
    // A refresh with the overlay on keeps the current corners too.
    rig->window->channels().select(0);
    QCOMPARE(graph().hpfMarker()->geometry(), hpf);
    QTest::mouseClick(display, Qt::LeftButton);
    QCOMPARE(int(graph().Show_Group), 0);
    QVERIFY(kx::form::sheetOf(display).contains(QStringLiteral("{border-image: url(:/PNG/AuxDispNor.png)")));
    rig->settle();
}

void tst_GraphView::positionClasses_data()
{
    QTest::addColumn<int>("role");
    QTest::addColumn<int>("cls");
    QTest::newRow("FL full") << 0 << 0;
    QTest::newRow("FL woofer") << 3 << 0;
    QTest::newRow("FR tweeter") << 5 << 1;
    QTest::newRow("RL mid") << 10 << 2;
    QTest::newRow("RR full") << 12 << 3;
    QTest::newRow("L sub") << 16 << -1;
    QTest::newRow("centre") << 19 << 4;
    QTest::newRow("surround left") << 20 << -1;
    QTest::newRow("off") << 28 << -1;
    QTest::newRow("unknown 77") << 77 << -1;
}

void tst_GraphView::positionClasses()
{
    QFETCH(int, role);
    QFETCH(int, cls);
    const uint8_t saved = rig->img().Output_Role(9);
    rig->img().Output_Role(9) = uint8_t(role);
    QCOMPARE(graph().Channel_Position_Class(9), cls);
    rig->window->applyLanguage(true);
    QCOMPARE(graph().Channel_Position_Class(9), cls);
    rig->window->applyLanguage(false);
    rig->img().Output_Role(9) = saved;
    rig->settle();
}

// The grabbed window shows channel 1's curve (red) where the response math
// puts it, in columns away from the corner lines and the raised marker.
void tst_GraphView::paintedCurveFollowsResponse()
{
    rig->setBand(kCh, kBand, 1000, 300, 30);
    const QImage shot = rig->window->grab().toImage();
    const auto &points = rig->con.response.Curve_Points(kCh);
    for (int k : {20, 50, 62, 66, 78, 95}) { // clear of band 18's marker and label
        const QPoint p = points[size_t(k)];
        int bestRow = -1, bestRed = -1000;
        for (int y = 86; y <= 245; ++y) {
            const QColor c = shot.pixelColor(p.x(), y);
            const int red = c.red() - (c.green() + c.blue()) / 2;
            if (red > bestRed) {
                bestRed = red;
                bestRow = y;
            }
        }
        QVERIFY2(qAbs(bestRow - p.y()) <= 2, qPrintable(QStringLiteral("k %1: curve at %2, red at %3")
                                                             .arg(k)
                                                             .arg(p.y())
                                                             .arg(bestRow)));
        QVERIFY(bestRed > 100);
    }
    // The peak of a +15 dB band at 1 kHz stands about 60 pixels above 0 dB.
    QVERIFY(points[72].y() < 168 - 55);
}

QTEST_MAIN(tst_GraphView)
#include "tst_graph_view.moc"
