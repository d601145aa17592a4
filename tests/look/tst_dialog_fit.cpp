// What an installer meets on a laptop: every dialog of the window opens within
// a 1366 x 768 screen with room for a task bar, in both languages; the main
// window keeps the size of its picture whatever asks it to grow; and the
// scene manager's Save button reads on its seat in the background picture.
#include "app/dialogs.h"
#include "compare/compare_controller.h"
#include "compare/compare_dialog.h"
#include "dialogs/about_form.h"
#include "dialogs/car_map.h"
#include "dialogs/gain_form.h"
#include "dialogs/link_form.h"
#include "linklog/link_log_window.h"
#include "matrix/matrix.h"
#include "measure/curve.h"
#include "measure/measure_controller.h"
#include "measure/measure_dialogs.h"
#include "scenes/scenes.h"
#include "scenes/sence_manage.h"
#include "sheet/sheet_controller.h"
#include "sheet/sheet_dialog.h"
#include "strip/lr_link.h"
#include "tests/strip/strip_rig.h"

#include <QPushButton>
#include <QTemporaryDir>
#include <cmath>

using namespace kx;
using namespace kx::test;

namespace {

// A laptop's 1366 x 768 screen less a task bar.
constexpr QSize kRoom(1366, 720);

template <class T> T *shown()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<T *>(w); d && d->isVisible())
            return d;
    return nullptr;
}

// WCAG's relative luminance of a pixel (linear light, 0..1).
double luminance(QRgb c)
{
    const auto lin = [](int v) {
        const double s = v / 255.0;
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lin(qRed(c)) + 0.7152 * lin(qGreen(c)) + 0.0722 * lin(qBlue(c));
}

double contrast(QRgb a, QRgb b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace

class tst_DialogFit : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { kxInitResources(); }
    void everyDialogFitsALaptopScreen_data();
    void everyDialogFitsALaptopScreen();
    void mainWindowKeepsItsSize();
    void saveButtonReadsOnItsSeat_data();
    void saveButtonReadsOnItsSeat();
};

void tst_DialogFit::everyDialogFitsALaptopScreen_data()
{
    QTest::addColumn<bool>("english");
    QTest::newRow("Chinese") << false;
    QTest::newRow("English") << true;
}

// Each dialog opened the way its button or menu item opens it, with its
// tallest content (the Auto EQ dialog with its figures and the bypass note),
// at its opening size and its size hint.
void tst_DialogFit::everyDialogFitsALaptopScreen()
{
    QFETCH(bool, english);
    StripRig rig;
    QVERIFY(rig.synchronised());
    Tarnell &window = *rig.window;
    window.applyLanguage(english);
    rig.con.Language_English = english ? 1 : 0;

    QTemporaryDir dir;
    measure::Curve flat;
    flat.freq = measure::logGrid(20, 20000, 12);
    for (double f : flat.freq)
        flat.db.push_back(85 + 6 * std::sin(std::log(f)));
    const QString measurement = dir.filePath(QStringLiteral("m.txt"));
    {
        QFile f(measurement);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(measure::writeCurve(flat, QStringLiteral("test")));
    }

    QStringList wrong, seen;
    const auto check = [&](const QString &name, QWidget *d) {
        seen << name;
        if (!d) {
            wrong << name + QStringLiteral(": did not open");
            return;
        }
        d->show();
        QCoreApplication::processEvents();
        const QSize frame = d->frameGeometry().size(), hint = d->sizeHint();
        if (frame.width() > kRoom.width() || frame.height() > kRoom.height())
            wrong << QStringLiteral("%1 opens %2 x %3").arg(name).arg(frame.width()).arg(frame.height());
        if (hint.width() > kRoom.width() || hint.height() > kRoom.height())
            wrong << QStringLiteral("%1 asks for %2 x %3").arg(name).arg(hint.width()).arg(hint.height());
    };

    window.on_BT_SOURCE_SET_clicked();
    check(QStringLiteral("sources"), shown<Matrix>());
    window.dialogs().on_BT_CAR_MAP_clicked();
    check(QStringLiteral("car map"), window.dialogs().carMap());
    window.dialogs().openSensitivity();
    check(QStringLiteral("sensitivity"), window.dialogs().sensitivity());
    window.dialogs().openAbout();
    check(QStringLiteral("about"), window.dialogs().about());
    window.lrLinks().on_BT_LINK_clicked();
    check(QStringLiteral("link"), window.dialogs().linkForm());
    window.sceneControl().Sence_Sub1_Fun();
    check(QStringLiteral("scene manager"), window.dialogs().sceneManager());
    window.dialogs().openLinkLog();
    check(QStringLiteral("link log"), window.dialogs().linkLog());
    window.compareControl().compareFiles();
    check(QStringLiteral("compare files"), window.compareControl().filesDialog());
    window.compareControl().compareWithMachine();
    check(QStringLiteral("compare with machine"), window.compareControl().machineDialog());
    window.sheetControl().openDialog();
    check(QStringLiteral("tuning sheet"), window.sheetControl().dialog());

    MeasureController &measures = window.measureControl();
    measures.openImport();
    measure::ImportDialog *import = measures.importDialog();
    check(QStringLiteral("import"), import);
    QVERIFY(import);
    rig.answers.files << measurement;
    QTest::mouseClick(import->addButton(), Qt::LeftButton);
    QTest::mouseClick(import->importButton(), Qt::LeftButton);
    QVERIFY(measures.kept(rig.con.store.Current_Channel).has);
    measures.openAutoEq();
    measure::AutoEqDialog *autoEq = measures.autoEqDialog();
    if (autoEq)
        autoEq->showBypassed(true);
    check(QStringLiteral("Auto EQ"), autoEq);

    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
    QCOMPARE(seen.size(), 12);
    QVERIFY2(rig.answers.unexpected.isEmpty(), qPrintable(rig.answers.unexpected.join(QLatin1Char('|'))));
}

// Asked to grow or shrink (a window manager's resize, a geometry), the main
// window stays at the size of its picture: larger, the background would tile.
void tst_DialogFit::mainWindowKeepsItsSize()
{
    StripRig rig(false);
    Tarnell &window = *rig.window;
    window.show();
    QCOMPARE(window.size(), QSize(1260, 700));
    QCOMPARE(window.minimumSize(), window.maximumSize());
    window.resize(1600, 900);
    QCoreApplication::processEvents();
    QCOMPARE(window.size(), QSize(1260, 700));
    window.setGeometry(0, 0, 1366, 768);
    QCoreApplication::processEvents();
    QCOMPARE(window.size(), QSize(1260, 700));
    window.resize(800, 500);
    QCoreApplication::processEvents();
    QCOMPARE(window.size(), QSize(1260, 700));
}

void tst_DialogFit::saveButtonReadsOnItsSeat_data()
{
    QTest::addColumn<bool>("english");
    QTest::newRow("Chinese") << false;
    QTest::newRow("English") << true;
}

// The button is transparent: its lettering lies on its seat in the dialog's
// background picture. The text's pixels are those that change when the
// button loses its text; the glyphs' cores must stand out from what lay
// under them by at least 4.5 : 1 (WCAG's contrast for normal text).
void tst_DialogFit::saveButtonReadsOnItsSeat()
{
    QFETCH(bool, english);
    Console con;
    con.Language_English = english ? 1 : 0;
    SenceManage scenes(con);
    scenes.show();
    QPushButton *save = scenes.findChild<QPushButton *>(QStringLiteral("BT_SAVE"));
    QVERIFY(save);
    QCOMPARE(save->text(), english ? QStringLiteral("Save") : QStringLiteral("保存"));
    QCoreApplication::processEvents();
    const QRect seat = save->geometry();
    const QImage lettered = scenes.grab(seat).toImage().convertToFormat(QImage::Format_RGB32);
    const QString text = save->text();
    save->setText(QString());
    const QImage bare = scenes.grab(seat).toImage().convertToFormat(QImage::Format_RGB32);
    save->setText(text);
    QCOMPARE(lettered.size(), bare.size());

    std::vector<double> ratios;
    for (int y = 0; y < bare.height(); ++y)
        for (int x = 0; x < bare.width(); ++x)
            if (lettered.pixel(x, y) != bare.pixel(x, y))
                ratios.push_back(contrast(lettered.pixel(x, y), bare.pixel(x, y)));
    QVERIFY2(ratios.size() >= 30, qPrintable(QStringLiteral("%1 text pixels").arg(ratios.size())));
    // The glyphs' cores: the strongest fifth (the rest is their antialiased edge).
    std::sort(ratios.begin(), ratios.end());
    const double core = ratios[ratios.size() * 4 / 5];
    QVERIFY2(core >= 4.5, qPrintable(QStringLiteral("contrast %1 : 1").arg(core, 0, 'f', 2)));
}

QTEST_MAIN(tst_DialogFit)
#include "tst_dialog_fit.moc"
