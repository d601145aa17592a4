// The look of the main window and of every dialog, in both languages, before
// and after a read-back of the simulated machine (seeded as for the README's
// pictures), rendered offscreen and compared with the reference pictures in
// tests/look/reference: at most 0.1 % of the pixels may differ (antialiasing).
// A change of the look on purpose renders them again:
//   KX_LOOK_RENDER_TO=tests/look/reference build/tests/look/tst_look
#include "app/tarnell.h"
#include "compare/compare_dialog.h"
#include "compare/image_compare.h"
#include "linklog/link_log_window.h"
#include "measure/measure_dialogs.h"
#include "sheet/sheet_dialog.h"
#include "dialogs/about_form.h"
#include "app/dialogs.h"
#include "dialogs/car_map.h"
#include "dialogs/gain_form.h"
#include "dialogs/link_form.h"
#include "link/adapter.h"
#include "matrix/matrix.h"
#include "resources/resources.h"
#include "scenes/scenes.h"
#include "scenes/sence_manage.h"
#include "sim/simulated_machine.h"
#include "strip/lr_link.h"
#include "tests/support/scripted_ui.h"
#include "tools/screenshot/shots.h"

#define Q_TEST_QPIXMAPCACHE // QPixmapCache::totalUsed
#include <QPixmapCache>

#include <QApplication>
#include <QPushButton>
#include <QDir>
#include <QFontDatabase>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace
{

constexpr double kTolerance = 0.001;

QImage render(QWidget *w)
{
    if (!w)
        return {};
    QCoreApplication::processEvents();
    return w->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

template <class T> T *topLevel()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<T *>(w); d && d->isVisible())
            return d;
    return nullptr;
}

// The main window on a simulated machine seeded as for the README's pictures,
// shown in one language, ready to read it back.
struct SeededWindow {
    QTemporaryDir dir;
    kx::SimulatedMachine machine;
    kx::Console con;
    kx::test::ScriptedUi answers;
    std::unique_ptr<Tarnell> window;

    explicit SeededWindow(bool english)
    {
        if (!machine.start())
            qFatal("simulated machine: %s", qPrintable(machine.errorString()));
        kx::shots::seedMachine(machine);
        con.ui = &answers;
        con.languageFile = dir.filePath(QStringLiteral("Kestrix.LG"));
        window = std::make_unique<Tarnell>(con);
        const QString path = machine.slavePath();
        window->setPortLister([path] {
            return QList<kx::PortCandidate>{{path, QString::fromLatin1(kx::kAdapterDescription), 0, 0, false}};
        });
        window->applyLanguage(english);
        window->show();
    }
    // Connects, waits for the read-back and the transfers after it, and stops the polling.
    void readBack()
    {
        window->on_BT_CONNECT_clicked();
        if (!QTest::qWaitFor([&] { return con.session.Link_State == 2; }, 20000))
            qFatal("the read-back of the simulated machine did not end");
        (void)QTest::qWaitFor([&] { return !con.xfer.busy(); }, 5000);
        QTest::qWait(400);
        window->pausePolling();
    }
};

} // namespace

class tst_Look : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void windowsAndDialogs_data();
    void windowsAndDialogs();
    void repaintsReuseThePixmapCache();

private:
    // Renders every picture of one language, before and after the read-back,
    // by name ("main-en-before", "sources-zh-after", ...).
    QMap<QString, QImage> renderAll(bool english);
    void consoleDialogs(SeededWindow &seeded, const QString &lang, QMap<QString, QImage> &out);
    // What is wrong with one picture; empty when it matches its reference.
    QString check(const QString &name, const QImage &image);

    QString renderTo;
    QTemporaryDir failures;
    // Children of the main window that carry a sheet of their own, by
    // picture name: the window's one sheet should hold every look they took.
    QStringList ownSheets;
};

void tst_Look::initTestCase()
{
    kxInitResources();
    kxRegisterFonts();
    // A run on a machine with an extra family (tst_look_extra_serif,
    // tests/look/CMakeLists.txt): only worth its name when the family is seen.
    const QString extra = qEnvironmentVariable("KX_LOOK_EXTRA_FAMILY");
    if (!extra.isEmpty()) {
        // Listed as "C059", or "C059 [urw]" where two foundries make it.
        const QStringList seen = QFontDatabase().families().filter(
            QRegularExpression(QStringLiteral("^%1( \\[.*\\])?$").arg(QRegularExpression::escape(extra))));
        QVERIFY2(!seen.isEmpty(), qPrintable(extra + QStringLiteral(" is not installed")));
    }
    renderTo = qEnvironmentVariable("KX_LOOK_RENDER_TO");
    failures.setAutoRemove(false);
}

QMap<QString, QImage> tst_Look::renderAll(bool english)
{
    const QString lang = english ? QStringLiteral("-en") : QStringLiteral("-zh");
    QMap<QString, QImage> out;

    SeededWindow seeded(english);
    Tarnell &window = *seeded.window;
    kx::Console &con = seeded.con;

    const auto dialogs = [&](const QString &when) {
        const QString tail = lang + when;
        out[QStringLiteral("main") + tail] = render(&window);
        for (QWidget *w : window.findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
            if (!w->isWindow() && !w->styleSheet().isEmpty())
                ownSheets << QStringLiteral("main") + tail + QLatin1Char(':') + w->objectName();
        window.on_BT_SOURCE_SET_clicked();
        out[QStringLiteral("sources") + tail] = render(topLevel<kx::Matrix>());
        window.dialogs().on_BT_CAR_MAP_clicked();
        out[QStringLiteral("car-map") + tail] = render(window.dialogs().carMap());
        window.dialogs().openSensitivity();
        out[QStringLiteral("sensitivity") + tail] = render(window.dialogs().sensitivity());
        window.dialogs().openAbout();
        out[QStringLiteral("about") + tail] = render(window.dialogs().about());
        window.lrLinks().on_BT_LINK_clicked();
        out[QStringLiteral("link") + tail] = render(window.dialogs().linkForm());
        if (con.session.Link_State == 2) {
            window.sceneControl().Sence_Sub1_Fun();
            out[QStringLiteral("scenes") + tail] = render(window.dialogs().sceneManager());
        } else {
            // The scene manager opens only on a link; as the screenshot tool shows it.
            SenceManage scenes(con);
            scenes.show();
            out[QStringLiteral("scenes") + tail] = render(&scenes);
        }
    };

    dialogs(QStringLiteral("-before"));
    seeded.readBack();
    dialogs(QStringLiteral("-after"));
    consoleDialogs(seeded, lang, out);
    return out;
}

// The console's own dialogs, built as their controllers build them, with
// fixed contents (no fit figures, no link-log times): the measurement import,
// the Auto EQ, the two compares (one with rows), the link log, the tuning
// sheet's title dialog.
void tst_Look::consoleDialogs(SeededWindow &seeded, const QString &lang, QMap<QString, QImage> &out)
{
    kx::Console &con = seeded.con;
    const bool english = con.Language_English != 0;
    kx::measure::ImportDialog import(2, english);
    import.addFile(QStringLiteral("/tmp/seat1.txt"));
    import.show();
    out[QStringLiteral("import") + lang] = render(&import);
    kx::measure::AutoEqDialog autoEq(2, kx::measure::Target{}, kx::measure::FitSettings{}, english);
    autoEq.showBypassed(true);
    autoEq.show();
    out[QStringLiteral("auto-eq") + lang] = render(&autoEq);

    kx::ParamImage machine = con.store.Param_Image;
    machine.CH_Volume(0) = uint16_t(machine.CH_Volume(0) / 2);
    machine.EQ_Gain(1, 4) = 200;
    kx::compare::Options opt;
    opt.english = english;
    opt.machineSetApart = true;
    kx::CompareDialog withMachine(kx::CompareDialog::WithMachine, con);
    withMachine.showComparison(kx::compare::compareImages(con.store.Param_Image, machine, opt),
                               con.text(QStringLiteral("控制台"), QStringLiteral("Console")),
                               con.text(QStringLiteral("机器"), QStringLiteral("Machine")));
    withMachine.show();
    out[QStringLiteral("compare-machine") + lang] = render(&withMachine);
    kx::CompareDialog files(kx::CompareDialog::Files, con);
    files.show();
    out[QStringLiteral("compare-files") + lang] = render(&files);

    kx::LinkLogWindow log(con);
    log.show();
    log.clearButton()->click();
    out[QStringLiteral("link-log") + lang] = render(&log);
    kx::SheetDialog sheet(kx::SheetTitle{QStringLiteral("Estate 2.0"), QString(), QString(), QString()},
                          kx::Paper::A4, english);
    sheet.show();
    // No text cursor: it blinks.
    if (QWidget *focus = sheet.focusWidget())
        focus->clearFocus();
    out[QStringLiteral("sheet") + lang] = render(&sheet);
}

QString tst_Look::check(const QString &name, const QImage &image)
{
    if (image.isNull())
        return name + QStringLiteral(" was not rendered");
    if (!renderTo.isEmpty()) {
        QDir().mkpath(renderTo);
        if (!image.save(renderTo + QLatin1Char('/') + name + QStringLiteral(".png")))
            return name + QStringLiteral(": cannot write it to ") + renderTo;
        return {};
    }
    const QImage reference(QStringLiteral(KX_LOOK_REFERENCE_DIR "/") + name + QStringLiteral(".png"));
    if (reference.isNull())
        return name + QStringLiteral(": no reference picture");
    const double share = kx::shots::differingShare(image, reference);
    if (share <= kTolerance)
        return {};
    const QString file = failures.filePath(name + QStringLiteral(".png"));
    image.save(file);
    return QStringLiteral("%1 differs from its reference in %2 % of its pixels (rendered: %3)")
        .arg(name)
        .arg(share * 100, 0, 'f', 3)
        .arg(file);
}

void tst_Look::windowsAndDialogs_data()
{
    QTest::addColumn<bool>("english");
    QTest::newRow("Chinese") << false;
    QTest::newRow("English") << true;
}

void tst_Look::windowsAndDialogs()
{
    QFETCH(bool, english);
    ownSheets.clear();
    const QMap<QString, QImage> pictures = renderAll(english);
    QVERIFY2(ownSheets.isEmpty(), qPrintable(ownSheets.join(QLatin1Char(' '))));
    QCOMPARE(pictures.size(), 20);
    QStringList wrong;
    for (auto it = pictures.cbegin(); it != pictures.cend(); ++it) {
        const QString problem = check(it.key(), it.value());
        if (!problem.isEmpty())
            wrong << problem;
    }
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
}

// Painting the window again and again, after a read-back, draws with the
// pictures the platform style cached the first time. (With the menu buttons'
// colours in their sheets, every paint of one added a 5 KB picture to the
// process-wide pixmap cache: 80 KB each time the whole window was painted,
// about 10 KB a channel selection, until the cache was full after hours of
// tuning.) The cache counts in whole megabytes, hence the 100 paints.
void tst_Look::repaintsReuseThePixmapCache()
{
    SeededWindow seeded(true);
    seeded.readBack();
    Tarnell &window = *seeded.window;
    window.grab();
    window.grab();
    const int usedMb = QPixmapCache::totalUsed();
    for (int k = 0; k < 100; ++k)
        window.grab();
    QVERIFY2(QPixmapCache::totalUsed() <= usedMb + 1,
             qPrintable(QStringLiteral("%1 MB, then %2 MB").arg(usedMb).arg(QPixmapCache::totalUsed())));
}

QTEST_MAIN(tst_Look)
#include "tst_look.moc"
