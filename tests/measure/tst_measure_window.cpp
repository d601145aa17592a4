// The measurement EQ in the window, against the simulated machine through
// the pseudo-terminal: importing measurements (good and refused files), the
// curves on the graph, the automatic EQ applied as one gesture and undone,
// and filter lists in and out through the menu.
#include "app/edit_history.h"
#include "measure/filter_list.h"
#include "model/encodings.h"
#include "measure/measure_controller.h"
#include "strip/eq_editor.h"
#include "tests/measure/cabin_response.h"
#include "tests/strip/strip_rig.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QUndoStack>

using namespace kx;
using namespace kx::measure;
using namespace kx::test;

namespace {

struct Window : StripRig {
    QTemporaryDir dir;
    MeasureController &measures() { return window->measureControl(); }

    QString write(const QString &name, const QByteArray &text)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }
    // Imports the files through the import dialog of the current channel.
    void import(const QStringList &paths, bool raw = false)
    {
        measures().openImport();
        ImportDialog *d = measures().importDialog();
        QVERIFY(d);
        for (const QString &p : paths) {
            answers.files << p;
            QTest::mouseClick(d->addButton(), Qt::LeftButton);
        }
        d->measuredWithBox()->setCurrentIndex(raw ? 1 : 0);
        QTest::mouseClick(d->importButton(), Qt::LeftButton);
    }
    // The strokes of the graph's picture after the channel's curve and its
    // two corner lines: the measurement's.
    std::vector<GraphStroke> measureStrokes()
    {
        const GraphPicture pic = window->graph().picture(false);
        return {pic.strokes.begin() + 3, pic.strokes.end()};
    }
    // Chooses the menu item with this English text.
    void choose(const QString &text)
    {
        for (QAction *a : measures().menu()->actions())
            if (a->text() == text) {
                a->trigger();
                return;
            }
        QFAIL(qPrintable(QStringLiteral("no item ") + text));
    }
};

QByteArray curveText(const Curve &c)
{
    return writeCurve(c, QStringLiteral("test"));
}

// The level a stroke shows at its point i, in dB.
double dbAt(const GraphStroke &s, size_t i)
{
    return (168.0 - s.points[int(i)].y()) / 4.0;
}

#define KX_NO_UNEXPECTED(w) QVERIFY2((w).answers.unexpected.isEmpty(), qPrintable((w).answers.unexpected.join('|')))

} // namespace

class TestMeasureWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { kxInitResources(); }

    void importRefusesBadFiles_data()
    {
        QTest::addColumn<QByteArrayList>("files");
        QTest::addColumn<QString>("refusal"); // empty: imported
        const QByteArray good = curveText(cabinResponse(3));
        QTest::newRow("one file") << QByteArrayList{good} << QString();
        QTest::newRow("two averaged") << QByteArrayList{good, curveText(cabinResponse(4))} << QString();
        QTest::newRow("not rising") << QByteArrayList{"* mic 1\n100 80\n200 81\n150 82\n"}
                                    << QStringLiteral("b.txt was not imported: line 4: frequency not rising");
        QTest::newRow("second of two refused")
            << QByteArrayList{good, "freq,spl\n100,80\n200,x\n"}
            << QStringLiteral("c.txt was not imported: line 3: the level is not a number");
        QTest::newRow("too few points") << QByteArrayList{"100 80\n200 80\n400 80\n"}
                                        << QStringLiteral("b.txt was not imported: fewer than 10 points "
                                                          "between 20 Hz and 20 kHz");
    }
    void importRefusesBadFiles()
    {
        QFETCH(QByteArrayList, files);
        QFETCH(QString, refusal);
        Window w;
        QVERIFY(w.synchronised());
        w.con.Language_English = 1;
        w.window->channels().select(2);
        QStringList paths;
        for (int i = 0; i < files.size(); ++i)
            paths << w.write(QString(QChar('b' + i)) + QStringLiteral(".txt"), files[i]);
        if (!refusal.isEmpty())
            w.answers.expect(refusal);
        w.import(paths);
        QCOMPARE(w.measures().kept(2).has, refusal.isEmpty());
        QCOMPARE(w.measureStrokes().size(), size_t(refusal.isEmpty() ? 3 : 0));
        QVERIFY(!w.measures().kept(1).has); // only the selected channel
        KX_NO_UNEXPECTED(w);
        QVERIFY(w.frames().isEmpty()); // an import sends nothing
    }

    // The measurement sits at 0 dB over the fit range, the target is dashed,
    // and a band typed by hand moves the predicted curve by its response.
    void curvesFollowEdits()
    {
        Window w;
        QVERIFY(w.synchronised());
        Curve flat;
        flat.freq = logGrid(20, 20000, 12);
        flat.db.assign(flat.freq.size(), 85.0);
        w.window->channels().select(0);
        w.import({w.write(QStringLiteral("m.txt"), curveText(flat))});
        std::vector<GraphStroke> s = w.measureStrokes();
        QCOMPARE(s.size(), size_t(3));
        QVERIFY(s[2].dashed && !s[0].dashed && !s[1].dashed);
        size_t i = 0; // the grid point nearest 1 kHz
        while (flat.freq[i + 1] < 1000.0)
            ++i;
        QCOMPARE(s[0].points.size(), int(flat.size()));
        QVERIFY(std::abs(dbAt(s[0], i)) < 0.01); // 85 dB shown at 0 dB
        const double before = dbAt(s[1], i);
        const BandSet bandsBefore = bandsOf(w.img(), 0);
        // Band 16 to 1000 Hz, +6 dB, typed into its fields.
        w.type(w.tables().Edit_EQ_Freq_Table[15], QStringLiteral("1000"));
        w.type(w.tables().Edit_EQ_Gain_Table[15], QStringLiteral("6"));
        QCOMPARE(int(w.img().EQ_Gain(0, 15)), 210);
        s = w.measureStrokes();
        const double change = bandsDb(bandsOf(w.img(), 0), {flat.freq[i]})[0] - bandsDb(bandsBefore, {flat.freq[i]})[0];
        QVERIFY(change > 3.0);
        QVERIFY2(std::abs(dbAt(s[1], i) - before - change) < 0.01,
                 qPrintable(QStringLiteral("%1 / %2").arg(dbAt(s[1], i) - before).arg(change)));
        QVERIFY(std::abs(dbAt(s[0], i)) < 0.01); // the measurement itself stays
        w.con.Language_English = 1;
        w.choose(QStringLiteral("Remove measurement"));
        QVERIFY(w.measureStrokes().empty());
        QVERIFY(!w.measures().kept(0).has);
        KX_NO_UNEXPECTED(w);
    }

    // Smoothing from the menu evens out the shown measurement; none puts it back.
    void smoothingFromTheMenu()
    {
        Window w;
        w.con.Language_English = 1;
        w.import({w.write(QStringLiteral("cabin.txt"), curveText(cabinResponse(11)))});
        const auto roughness = [&] {
            const QPolygonF p = w.measureStrokes().at(0).points;
            double r = 0;
            for (int i = 1; i + 1 < p.size(); ++i)
                r += std::pow(p[i + 1].y() - 2 * p[i].y() + p[i - 1].y(), 2);
            return r;
        };
        // A new measurement is shown smoothed by 1/6 octave, the fit's own.
        QCOMPARE(w.measures().kept(0).smoothing, kFitSmoothing);
        QMenu *smoothing = w.measures().menu()->actions().at(2)->menu();
        smoothing->actions().first()->trigger(); // none
        QCOMPARE(w.measures().kept(0).smoothing, 0);
        const double raw = roughness();
        QAction *third = smoothing->actions().last();
        QCOMPARE(third->text(), QStringLiteral("1/3"));
        third->trigger();
        QCOMPARE(w.measures().kept(0).smoothing, 3);
        QVERIFY2(roughness() < raw / 10, qPrintable(QStringLiteral("%1 / %2").arg(roughness()).arg(raw)));
        w.measures().menu();
        QVERIFY(third->isChecked());
        smoothing->actions().first()->trigger();
        QCOMPARE(roughness(), raw);
    }

    // Auto EQ on a cabin-like response: the figures improve, Apply sends each
    // changed band once (a linked channel's copy first, as any band edit) and
    // one undo puts every band of the machine back.
    void fitApplyAndUndo_data()
    {
        QTest::addColumn<bool>("linked");
        QTest::addColumn<bool>("geq");
        QTest::newRow("alone") << false << false;
        QTest::newRow("linked to CH3") << true << false;
        QTest::newRow("GEQ: gains only") << false << true;
    }
    void fitApplyAndUndo()
    {
        QFETCH(bool, linked);
        QFETCH(bool, geq);
        Window w;
        QVERIFY(w.synchronised());
        if (geq)
            w.window->eqEditor().on_BT_GEQ_clicked();
        if (linked)
            w.con.edits.machineWrite([&] {
                w.con.store.Link_Table[1][2] = w.con.store.Link_Table[2][1] = 1;
                w.con.store.Link_Mode[1] = w.con.store.Link_Mode[2] = 0;
            });
        w.window->channels().select(1);
        w.import({w.write(QStringLiteral("cabin.txt"), curveText(cabinResponse(7)))}, true);
        QVERIFY(w.measures().kept(1).has);
        const ParamImage machineBefore = w.machine.image();
        const QPolygonF predictedBefore = w.measureStrokes()[1].points;
        w.measures().openAutoEq();
        AutoEqDialog *d = w.measures().autoEqDialog();
        QVERIFY(d);
        d->field("maxBoost")->setValue(4.0); // the fit follows the numbers
        d->lockedField()->setText(QStringLiteral("3, 20"));
        QTest::keyClick(d->lockedField(), Qt::Key_Return);
        const FitResult fit = w.measures().lastFit();
        QVERIFY(fit.ok);
        const BandSet present = bandsOf(w.img(), 1);
        QVERIFY(fit.bands[2] == present[2] && fit.bands[19] == present[19]);
        for (int b = 0; b < kBands && geq; ++b)
            QVERIFY(fit.bands[size_t(b)].freq == present[size_t(b)].freq && fit.bands[size_t(b)].q == present[size_t(b)].q);
        // The graph previews the fit.
        const QPolygonF preview = w.measureStrokes()[1].points;
        QVERIFY(preview != predictedBefore);
        QVERIFY2(fit.after[WholeRange].rms < fit.before[WholeRange].rms / 2,
                 qPrintable(QStringLiteral("%1 -> %2").arg(fit.before[WholeRange].rms).arg(fit.after[WholeRange].rms)));
        for (const BandValue &b : fit.bands)
            QVERIFY(gainDb(b) <= 4.0 + 1e-9);
        QVERIFY(d->figures()->text().contains(QStringLiteral("%1 dB").arg(fit.after[WholeRange].rms, 0, 'f', 2)));
        w.settle();
        QTest::mouseClick(d->applyButton(), Qt::LeftButton);
        QTest::qWait(0);
        QVERIFY(bandsOf(w.img(), 1) == fit.bands);
        QList<EqFrame> frames = w.eqFrames();
        QList<EqFrame> wanted;
        for (int b = 0; b < kBands; ++b)
            if (present[size_t(b)] != fit.bands[size_t(b)]) {
                const BandValue &v = fit.bands[size_t(b)];
                if (linked)
                    wanted << EqFrame{2, b, v.freq, v.gain, v.q};
                wanted << EqFrame{1, b, v.freq, v.gain, v.q};
            }
        QVERIFY(!wanted.isEmpty());
        QCOMPARE(frames, wanted);
        QVERIFY(w.bandsAgree());
        QVERIFY(!w.measures().autoEqDialog());
        QCOMPARE(w.measureStrokes()[1].points, preview); // what was previewed is what is set

        QVERIFY2(w.window->history().undoAction()->text().contains(QStringLiteral("通道2 · 自动均衡")),
                 qPrintable(w.window->history().undoAction()->text()));
        w.window->history().undo();
        QVERIFY(w.bandsAgree());
        (void)w.barrier();
        QVERIFY(std::memcmp(w.machine.image().data(), machineBefore.data(), kImageSize) == 0);
        KX_NO_UNEXPECTED(w);
    }

    // A fit shown, then a locked band typed in the window: Apply fits again
    // and says so instead of storing the stale fit; the second Apply stores a
    // fit that keeps the typed band. The channel's EQ was bypassed: the
    // dialog says so, and Apply switches it in within the same undo step.
    void applyActsOnTheChannelAsItIs()
    {
        Window w;
        QVERIFY(w.synchronised());
        w.window->channels().select(1);
        w.machine.image().EQ_Enable(1) = 0;
        w.con.edits.machineWrite([&] { w.img().EQ_Enable(1) = 0; });
        w.import({w.write(QStringLiteral("cabin.txt"), curveText(cabinResponse(7)))}, true);
        const ParamImage machineBefore = w.machine.image();
        w.measures().openAutoEq();
        AutoEqDialog *d = w.measures().autoEqDialog();
        QVERIFY(d);
        QVERIFY(!d->bypassNote()->isHidden());
        d->lockedField()->setText(QStringLiteral("3"));
        QTest::keyClick(d->lockedField(), Qt::Key_Return);
        QVERIFY(w.measures().lastFit().ok);
        w.settle();

        w.type(w.tables().Edit_EQ_Gain_Table[2], QStringLiteral("4.5"));
        QCOMPARE(int(w.img().EQ_Gain(1, 2)), 195);
        const BandSet typed = bandsOf(w.img(), 1);
        w.window->history().cut();
        const int steps = w.window->history().stack().count();
        w.answers.expect(QStringLiteral("此通道在拟合之后已被更改，已重新拟合。请查看结果后再点击“应用”。"));
        QTest::mouseClick(d->applyButton(), Qt::LeftButton);
        QVERIFY(bandsOf(w.img(), 1) == typed);
        QCOMPARE(int(w.img().EQ_Enable(1)), 0);
        QVERIFY(w.measures().autoEqDialog());
        const FitResult fit = w.measures().lastFit();
        QVERIFY(fit.ok);
        QCOMPARE(int(fit.bands[2].gain), 195);

        QTest::mouseClick(d->applyButton(), Qt::LeftButton);
        QTest::qWait(0);
        w.window->history().cut();
        QVERIFY(bandsOf(w.img(), 1) == fit.bands);
        QCOMPARE(int(w.img().EQ_Gain(1, 2)), 195);
        QCOMPARE(int(w.img().EQ_Enable(1)), 1);
        QVERIFY(w.barrier());
        QCOMPARE(int(w.machine.image().EQ_Enable(1)), 1);
        QVERIFY(w.bandsAgree());
        QCOMPARE(w.window->history().stack().count(), steps + 1);

        w.window->history().undo();
        QVERIFY(w.barrier());
        QCOMPARE(int(w.img().EQ_Enable(1)), 0);
        QCOMPARE(int(w.machine.image().EQ_Enable(1)), 0);
        QVERIFY(bandsOf(w.img(), 1) == typed);
        QVERIFY(w.bandsAgree());
        QCOMPARE(int(machineBefore.EQ_Gain(1, 2)), kEqGainFlat);
        KX_NO_UNEXPECTED(w);
    }

    void linkedPartnerChoices_data()
    {
        QTest::addColumn<int>("choice");
        QTest::newRow("apply to both") << int(AutoEqDialog::PartnerChoice::Both);
        QTest::newRow("each side its own fit") << int(AutoEqDialog::PartnerChoice::EachOwn);
        QTest::newRow("this channel only") << int(AutoEqDialog::PartnerChoice::ThisOnly);
    }
    // CH2 linked with CH4, both measured: the Auto EQ dialog names CH4 and
    // offers three choices; each ends with the bands it says on both
    // channels (and the machine), the link as it says, in one undo step.
    void linkedPartnerChoices()
    {
        QFETCH(int, choice);
        Window w;
        QVERIFY(w.synchronised());
        w.con.edits.machineWrite([&] {
            w.con.store.Link_Table[1][3] = w.con.store.Link_Table[3][1] = 1;
            w.con.store.Link_Mode[1] = w.con.store.Link_Mode[3] = 0;
        });
        w.window->channels().select(3);
        w.import({w.write(QStringLiteral("ch4.txt"), curveText(cabinResponse(11)))}, true);
        w.window->channels().select(1);
        w.import({w.write(QStringLiteral("ch2.txt"), curveText(cabinResponse(7)))}, true);
        w.settle();
        w.window->history().cut();
        const ParamImage machineBefore = w.machine.image();
        const BandSet partnerBefore = bandsOf(w.img(), 3);
        const int steps = w.window->history().stack().count();

        w.measures().openAutoEq();
        AutoEqDialog *d = w.measures().autoEqDialog();
        QVERIFY(d);
        QVERIFY(d->partnerBox()->isVisibleTo(d));
        QCOMPARE(d->partnerBox()->count(), 3);
        const int item = d->partnerBox()->findData(choice);
        QVERIFY(item >= 0);
        d->partnerBox()->setCurrentIndex(item);
        const FitResult fit = w.measures().lastFit();
        QVERIFY(fit.ok);
        QTest::mouseClick(d->applyButton(), Qt::LeftButton);
        QTest::qWait(0);
        w.window->history().cut();

        const auto which = AutoEqDialog::PartnerChoice(choice);
        QVERIFY(bandsOf(w.img(), 1) == fit.bands);
        const BandSet partner = bandsOf(w.img(), 3);
        switch (which) {
        case AutoEqDialog::PartnerChoice::Both: QVERIFY(partner == fit.bands); break;
        case AutoEqDialog::PartnerChoice::EachOwn:
            QVERIFY(partner != fit.bands);
            QVERIFY(partner != partnerBefore);
            break;
        case AutoEqDialog::PartnerChoice::ThisOnly: QVERIFY(partner == partnerBefore); break;
        }
        const bool stillLinked = which == AutoEqDialog::PartnerChoice::Both;
        QCOMPARE(w.con.store.Link_Table[1][3] != 0, stillLinked);
        QCOMPARE(w.con.store.Link_Table[3][1] != 0, stillLinked);
        QVERIFY(w.barrier());
        QVERIFY(w.bandsAgree());
        QVERIFY(w.machine.image() == w.img());
        QCOMPARE(w.window->history().stack().count(), steps + 1);

        w.window->history().undo();
        QVERIFY(w.barrier());
        QVERIFY(w.machine.image() == machineBefore);
        QVERIFY(w.img() == machineBefore);
        QVERIFY(bandsOf(w.img(), 3) == partnerBefore);
        QVERIFY(w.con.store.Link_Table[1][3] != 0 && w.con.store.Link_Table[3][1] != 0);
        KX_NO_UNEXPECTED(w);
    }

    // A filter list read through the menu is fitted into the bands; the list
    // the menu writes describes the same response.
    void filterListsThroughMenu()
    {
        Window w;
        QVERIFY(w.synchronised());
        w.con.Language_English = 1;
        w.window->channels().select(4);
        const QByteArray list = "Preamp: -4.5 dB\n"
                                "Filter 1: ON PK Fc 120 Hz Gain -6.0 dB Q 2.00\n"
                                "Filter 2: ON PK Fc 2500 Hz Gain 3.5 dB Q 1.20\n"
                                "Filter 3: OFF PK Fc 800 Hz Gain 9.0 dB Q 1.00\n"
                                "Filter 4: ON LSC Fc 80 Hz Gain 3.0 dB Q 0.70\n";
        w.answers.files << w.write(QStringLiteral("in.txt"), list);
        w.settle();
        w.choose(QStringLiteral("Import filter list…"));
        QCOMPARE(w.answers.unexpected.size(), 1);
        const QString notice = w.answers.unexpected.takeFirst();
        QVERIFY2(notice.startsWith(QStringLiteral("3 filters imported. Remaining difference: RMS ")), qPrintable(notice));
        QVERIFY(notice.contains(QStringLiteral("Preamp -4.5 dB not applied.")));
        // The low shelf is taken: by the channel's own shelf, or fitted with bands.
        const bool shelfOnBands = notice.contains(QStringLiteral("line 5: LSC fitted with bands"));
        QVERIFY2(shelfOnBands || notice.contains(QStringLiteral("Shelves set on the channel's own shelves.")),
                 qPrintable(notice));
        QVERIFY(w.bandsAgree());
        QVERIFY(!w.eqFrames().isEmpty());

        w.answers.files << w.dir.filePath(QStringLiteral("out"));
        w.choose(QStringLiteral("Export filter list…"));
        QFile out(w.dir.filePath(QStringLiteral("out.txt")));
        QVERIFY(out.open(QIODevice::ReadOnly));
        FilterList written, read;
        Refusal why;
        QVERIFY2(parseFilterList(out.readAll(), written, &why), qPrintable(why.text()));
        QVERIFY(parseFilterList(list, read, &why));
        // On a grid the conversions did not use.
        double worst = 0, sum = 0;
        const std::vector<double> grid = logGrid(20, 20000, 48, 0.37);
        for (double f : grid) {
            double a = 0, b = 0;
            for (const PeakingFilter &p : read.filters)
                a += peakingDb(p, f);
            for (const ListFilter &sh : read.shelves)
                a += shelfOnBands ? listFilterDb(sh, f) : 0.0;
            for (const PeakingFilter &p : written.filters)
                b += peakingDb(p, f);
            worst = std::max(worst, std::abs(a - b));
            sum += (a - b) * (a - b);
        }
        const double rms = std::sqrt(sum / grid.size());
        QVERIFY2(rms < 0.2 && worst < 0.6, qPrintable(QStringLiteral("%1 / %2").arg(rms).arg(worst)));

        // A refused list names its line and changes nothing.
        const BandSet kept = bandsOf(w.img(), 4);
        w.answers.files << w.write(QStringLiteral("bad.txt"), "Filter 1: ON PK Fc 100 Hz Gain 3 dB Q 1\n"
                                                                "Filter 2: ON PK Fc 100 Hz Gain nan dB Q 1\n");
        w.answers.expect(QStringLiteral("bad.txt was not imported: line 2: Gain is not a finite number"));
        w.choose(QStringLiteral("Import filter list…"));
        QVERIFY(bandsOf(w.img(), 4) == kept);
        KX_NO_UNEXPECTED(w);
    }
};

QTEST_MAIN(TestMeasureWindow)
#include "tst_measure_window.moc"
