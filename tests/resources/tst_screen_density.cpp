// The screen factor chosen before the application exists: a DPI within a few
// per cent of a whole multiple of 96 gives that whole factor, 125, 150 and
// 175 % stay as they are; Xft.dpi and the other untrusted numbers are taken
// only when they are sane; and, end to end, the console's start-up set-up
// (kxEnableHighDpi) run in a child process against an X server of the test's
// own (Xvfb) gives the toolkit the factor chosen, leaves the user's settings
// and the offscreen platform alone.
#include "resources/resources.h"
#include "resources/screen_density.h"

#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QtTest>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>
#include <xcb/xcb.h>

namespace
{

// Fed to chooseScale as inputs the test expects to be turned down, like 0, -96 and 1e9, with
// factor 1 and no font DPI.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// Child mode: the console's set-up, then the factor and logical DPI the
// toolkit gives the primary screen, on standard output.
int probe(int argc, char *argv[])
{
    // The set-up runs before QGuiApplication is constructed, because the toolkit reads its scaling
    // settings when the application is built; anything set afterwards would not count.
    kxEnableHighDpi(argc, argv);
    QGuiApplication app(argc, argv);
    QScreen *screen = QGuiApplication::primaryScreen();
    // Exit code 3 tells a missing screen apart from success; the parent fails on any code other
    // than 0.
    if (!screen)
        return 3;
    // Prints the factor to 4 decimals and the logical DPI to 2, then QT_FONT_DPI as the child sees
    // it after set-up. When that is unset the line ends in a space, which the parent's trimmed()
    // removes. The parent reads only the first two fields.
    std::printf("%.4f %.2f %s\n", screen->devicePixelRatio(), screen->logicalDotsPerInch(),
                qEnvironmentVariable("QT_FONT_DPI").toLatin1().constData());
    return 0;
}

} // namespace

// Runs the pure choices (scale, Xft.dpi, physical DPI, platform) as data-driven rows.
// toolkitTakesTheChoice re-runs this same binary with --probe against the private Xvfb and reads
// back what Qt chose.
class TestScreenDensity : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void chooseScale_data();
    void chooseScale();
    void xftDpi_data();
    void xftDpi();
    void physicalDpi_data();
    void physicalDpi();
    void runsOnX11_data();
    void runsOnX11();
    void toolkitTakesTheChoice_data();
    void toolkitTakesTheChoice();

private:
    void setResources(const QByteArray &resources);

    // The private server, running from initTestCase until cleanupTestCase.
    QProcess xvfb_;
    // ":" followed by the display number Xvfb reports, for example ":5"; it is handed to the child
    // as DISPLAY.
    QByteArray display_;
    // Stays null when Xvfb is missing or the connection fails, and only the end-to-end rows are
    // skipped then.
    xcb_connection_t *conn_ = nullptr;
};

void TestScreenDensity::initTestCase()
{
    // An X server of the test's own, 1600 x 900 pixels on 406 x 229 mm
    // (100.1 DPI, Xvfb's default size): the connection kept here holds the
    // server (and the root's properties) until the end.
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    // Without Xvfb the test returns quietly, so the pure-function tests still run.
    if (xvfb.isEmpty())
        return;
    // -displayfd 1 has Xvfb choose a free display number and write it to its standard output,
    // which is read below. -nolisten tcp leaves only the local socket.
    xvfb_.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                       QStringLiteral("0"), QStringLiteral("1600x900x24"), QStringLiteral("-nolisten"),
                       QStringLiteral("tcp")});
    QByteArray number;
    // The number may arrive in pieces, so reading goes on until a newline arrives or 10 s pass
    // with no output.
    while (!number.endsWith('\n') && xvfb_.waitForReadyRead(10000))
        number += xvfb_.readAllStandardOutput();
    number = number.trimmed();
    if (number.isEmpty())
        return;
    // For example, "5\n" trimmed becomes ":5".
    display_ = ':' + number;
    conn_ = xcb_connect(display_.constData(), nullptr);
    // xcb_connect returns an object even when it fails, so the error is checked here. The failed
    // connection still has to be disconnected to free it.
    if (xcb_connection_has_error(conn_)) {
        xcb_disconnect(conn_);
        conn_ = nullptr;
    }
}

void TestScreenDensity::cleanupTestCase()
{
    // Drops the connection before the server is stopped.
    if (conn_)
        xcb_disconnect(conn_);
    if (xvfb_.state() != QProcess::NotRunning) {
        // Gives the server up to 10 s to exit after the terminate request.
        xvfb_.terminate();
        xvfb_.waitForFinished(10000);
    }
}

// The root window's RESOURCE_MANAGER, as a desktop's xrdb leaves it; an
// empty text removes it.
void TestScreenDensity::setResources(const QByteArray &resources)
{
    // The root window of screen 0, the only screen the server was started with.
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(conn_)).data->root;
    // An empty text deletes the property rather than writing an empty value, so the "absent" rows
    // really have no RESOURCE_MANAGER.
    if (resources.isEmpty())
        xcb_delete_property(conn_, root, XCB_ATOM_RESOURCE_MANAGER);
    else
        xcb_change_property(conn_, XCB_PROP_MODE_REPLACE, root, XCB_ATOM_RESOURCE_MANAGER, XCB_ATOM_STRING, 8,
                            uint32_t(resources.size()), resources.constData());
    // A round trip: the server has it before the child connects.
    std::free(xcb_get_input_focus_reply(conn_, xcb_get_input_focus(conn_), nullptr));
}

// fontDpi is 96 times the factor when the factor is whole, and 0 otherwise. The rows bracket the
// tolerance: 100 is 4.2 % above 96 and gives 1, while 101 is 5.2 % above and is kept as 101/96.
void TestScreenDensity::chooseScale_data()
{
    QTest::addColumn<double>("dpi");
    QTest::addColumn<double>("factor");
    QTest::addColumn<int>("fontDpi");

    QTest::newRow("96: 100 %") << 96.0 << 1.0 << 96;
    QTest::newRow("97") << 97.0 << 1.0 << 96;
    QTest::newRow("98.9") << 98.9 << 1.0 << 96;
    QTest::newRow("100: Xvfb") << 100.0 << 1.0 << 96;
    QTest::newRow("92: a 24-inch 1080p monitor") << 92.0 << 1.0 << 96;
    // 101 / 96 ≈ 1.052 stays unrounded, so no font DPI is set.
    QTest::newRow("101: past the tolerance") << 101.0 << 101.0 / 96 << 0;
    // 105.6 = 96 × 1.1 is 10 % from both 1 and 2, so 1.1 is kept.
    QTest::newRow("105.6: 110 %") << 105.6 << 1.1 << 0;
    QTest::newRow("120: 125 %") << 120.0 << 1.25 << 0;
    QTest::newRow("144: 150 %") << 144.0 << 1.5 << 0;
    QTest::newRow("168: 175 %") << 168.0 << 1.75 << 0;
    // 186 / 192 ≈ 0.969 falls within the tolerance below 2, so the factor is rounded up to 2.
    QTest::newRow("186: just under 2") << 186.0 << 2.0 << 192;
    QTest::newRow("192: 200 %") << 192.0 << 2.0 << 192;
    QTest::newRow("200") << 200.0 << 2.0 << 192;
    QTest::newRow("240: 250 %") << 240.0 << 2.5 << 0;
    QTest::newRow("288: 300 %") << 288.0 << 3.0 << 288;
    // A factor below 1 is kept as 0.75, not raised to 1.
    QTest::newRow("72: below 100 %") << 72.0 << 0.75 << 0;
    // Values that are not sane fall back to 1 with no font DPI, as do NaN and infinity below.
    QTest::newRow("0: not sane") << 0.0 << 1.0 << 0;
    QTest::newRow("-96: not sane") << -96.0 << 1.0 << 0;
    QTest::newRow("1e9: not sane") << 1e9 << 1.0 << 0;
    QTest::newRow("NaN") << kNaN << 1.0 << 0;
    QTest::newRow("infinity") << kInf << 1.0 << 0;
}

void TestScreenDensity::chooseScale()
{
    QFETCH(double, dpi);
    QFETCH(double, factor);
    QFETCH(int, fontDpi);
    const kx::ScaleChoice choice = kx::chooseScale(dpi);
    // A tolerance is used because expected values such as 101.0 / 96 are computed in floating
    // point.
    QVERIFY2(std::abs(choice.factor - factor) < 1e-9,
             qPrintable(QStringLiteral("factor %1, expected %2").arg(choice.factor).arg(factor)));
    QCOMPARE(choice.fontDpi, fontDpi);
}

// A dpi of 0 means no value is expected at all.
void TestScreenDensity::xftDpi_data()
{
    QTest::addColumn<QByteArray>("resources");
    QTest::addColumn<double>("dpi"); // 0: none

    QTest::newRow("absent") << QByteArray() << 0.0;
    QTest::newRow("other resources only") << QByteArray("Xft.antialias:\t1\nXft.hinting:\t1\n") << 0.0;
    QTest::newRow("120") << QByteArray("Xft.dpi:\t120\n") << 120.0;
    QTest::newRow("among others, no final newline")
        << QByteArray("Xft.antialias:\t1\nXft.dpi:\t144\nXft.rgba:\trgb") << 144.0;
    QTest::newRow("fractional") << QByteArray("Xft.dpi:\t98.9\n") << 98.9;
    QTest::newRow("spaces") << QByteArray("  Xft.dpi :   192  \n") << 192.0;
    // When the name appears twice, the last line decides.
    QTest::newRow("named twice: the last counts") << QByteArray("Xft.dpi:\t96\nXft.dpi:\t120\n") << 120.0;
    // The last line decides even when it is garbage; the earlier 96 is not used as a fallback.
    QTest::newRow("last one garbage") << QByteArray("Xft.dpi:\t96\nXft.dpi:\tlarge\n") << 0.0;
    QTest::newRow("words") << QByteArray("Xft.dpi:\tninety-six\n") << 0.0;
    QTest::newRow("trailing letters") << QByteArray("Xft.dpi:\t96abc\n") << 0.0;
    QTest::newRow("empty value") << QByteArray("Xft.dpi:\n") << 0.0;
    QTest::newRow("zero") << QByteArray("Xft.dpi:\t0\n") << 0.0;
    QTest::newRow("negative") << QByteArray("Xft.dpi:\t-96\n") << 0.0;
    QTest::newRow("huge") << QByteArray("Xft.dpi:\t1e9\n") << 0.0;
    QTest::newRow("nan") << QByteArray("Xft.dpi:\tnan\n") << 0.0;
    QTest::newRow("inf") << QByteArray("Xft.dpi:\tinf\n") << 0.0;
    // Only the exact name Xft.dpi counts, so neither a longer name nor a wildcard entry is taken.
    QTest::newRow("another resource's name") << QByteArray("Xft.dpix:\t120\n*dpi:\t120\n") << 0.0;
    // The literal is split after \x00 so the hex escape cannot swallow "96". The explicit length
    // 12 (9 bytes of "Xft.dpi:\t" plus 3 binary bytes) keeps the array through the embedded NUL
    // and cuts off the digits, so the value holds no number.
    QTest::newRow("binary") << QByteArray("Xft.dpi:\t\x01\xff\x00" "96\n", 12) << 0.0;
}

void TestScreenDensity::xftDpi()
{
    QFETCH(QByteArray, resources);
    QFETCH(double, dpi);
    const std::optional<double> got = kx::xftDpi(resources);
    if (dpi == 0.0) {
        // On failure, the message shows the value that was wrongly taken.
        QVERIFY2(!got, qPrintable(QStringLiteral("took %1").arg(got.value_or(0))));
    } else {
        QVERIFY(got);
        QCOMPARE(*got, dpi);
    }
}

// DPI is pixels × 25.4 / millimetres. For example, 1600 × 25.4 / 406 ≈ 100.1, and 3840 × 25.4 /
// 344 ≈ 283.5.
void TestScreenDensity::physicalDpi_data()
{
    QTest::addColumn<int>("pixels");
    QTest::addColumn<int>("millimetres");
    QTest::addColumn<double>("dpi"); // 0: none

    QTest::newRow("Xvfb 1600 px on 406 mm") << 1600 << 406 << 1600 * 25.4 / 406;
    QTest::newRow("15.6-inch 4K") << 3840 << 344 << 3840 * 25.4 / 344;
    QTest::newRow("no size") << 1920 << 0 << 0.0;
    // 1920 px on 1 mm would be 48768 DPI, which is turned down as not sane.
    QTest::newRow("1 mm") << 1920 << 1 << 0.0;
    QTest::newRow("no pixels") << 0 << 300 << 0.0;
    QTest::newRow("negative") << 1920 << -300 << 0.0;
}

void TestScreenDensity::physicalDpi()
{
    QFETCH(int, pixels);
    QFETCH(int, millimetres);
    QFETCH(double, dpi);
    const std::optional<double> got = kx::physicalDpi(pixels, millimetres);
    if (dpi == 0.0) {
        QVERIFY(!got);
    } else {
        QVERIFY(got);
        QCOMPARE(*got, dpi);
    }
}

// A command-line -platform or --platform overrides QT_QPA_PLATFORM, which overrides
// XDG_SESSION_TYPE. With none of them named, X11 is assumed. "xcb" matches with or without
// ":options", but "xcbx" does not.
void TestScreenDensity::runsOnX11_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("envPlatform");
    QTest::addColumn<QByteArray>("session");
    QTest::addColumn<bool>("x11");

    QTest::newRow("nothing named") << QStringList() << QByteArray() << QByteArray() << true;
    QTest::newRow("x11 session") << QStringList() << QByteArray() << QByteArray("x11") << true;
    QTest::newRow("wayland session") << QStringList() << QByteArray() << QByteArray("wayland") << false;
    QTest::newRow("xcb in a wayland session") << QStringList() << QByteArray("xcb") << QByteArray("wayland")
                                              << true;
    QTest::newRow("offscreen") << QStringList() << QByteArray("offscreen") << QByteArray() << false;
    QTest::newRow("xcb with options") << QStringList() << QByteArray("xcb:nograb") << QByteArray() << true;
    QTest::newRow("xcbx is another") << QStringList() << QByteArray("xcbx") << QByteArray() << false;
    QTest::newRow("-platform offscreen over xcb")
        << QStringList{"-platform", "offscreen"} << QByteArray("xcb") << QByteArray() << false;
    QTest::newRow("--platform=xcb over offscreen")
        << QStringList{"--platform=xcb"} << QByteArray("offscreen") << QByteArray() << true;
    // A trailing -platform with no value is ignored, so the environment's offscreen decides.
    QTest::newRow("-platform without a value")
        << QStringList{"--simulate", "-platform"} << QByteArray("offscreen") << QByteArray() << false;
}

void TestScreenDensity::runsOnX11()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, envPlatform);
    QFETCH(QByteArray, session);
    QFETCH(bool, x11);
    // argv[0] is the program name. The pointers are taken only after storage is full, and storage
    // outlives the call.
    QList<QByteArray> storage{"kestrix-console"};
    for (const QString &a : args)
        storage << a.toUtf8();
    std::vector<const char *> argv;
    for (const QByteArray &a : storage)
        argv.push_back(a.constData());
    QCOMPARE(kx::runsOnX11(int(argv.size()), argv.data(), envPlatform, session), x11);
}

// env holds NAME=VALUE entries for the child. A logical DPI of 96 shows that the toolkit received
// the density as a factor rather than as a font DPI.
void TestScreenDensity::toolkitTakesTheChoice_data()
{
    QTest::addColumn<QByteArray>("resources");
    QTest::addColumn<QStringList>("env");
    QTest::addColumn<double>("factor");
    QTest::addColumn<double>("logicalDpi");

    // Forces the X platform whatever platform the test runner itself uses.
    const QStringList onX{"QT_QPA_PLATFORM=xcb"};
    // Without Xft.dpi Qt reads the size: 100.1 DPI, taken for 1.
    QTest::newRow("no Xft.dpi, 100 DPI screen") << QByteArray() << onX << 1.0 << 96.0;
    QTest::newRow("Xft.dpi 96") << QByteArray("Xft.dpi:\t96\n") << onX << 1.0 << 96.0;
    QTest::newRow("Xft.dpi 98.9") << QByteArray("Xft.dpi:\t98.9\n") << onX << 1.0 << 96.0;
    QTest::newRow("Xft.dpi 120: 125 %") << QByteArray("Xft.dpi:\t120\n") << onX << 1.25 << 96.0;
    QTest::newRow("Xft.dpi 144: 150 %") << QByteArray("Xft.dpi:\t144\n") << onX << 1.5 << 96.0;
    QTest::newRow("Xft.dpi 168: 175 %") << QByteArray("Xft.dpi:\t168\n") << onX << 1.75 << 96.0;
    QTest::newRow("Xft.dpi 200") << QByteArray("Xft.dpi:\t200\n") << onX << 2.0 << 96.0;
    QTest::newRow("Xft.dpi 288") << QByteArray("Xft.dpi:\t288\n") << onX << 3.0 << 96.0;
    // Garbage is not believed by the console; Qt itself takes the size then.
    QTest::newRow("Xft.dpi garbage") << QByteArray("Xft.dpi:\tbig\n") << onX << 1.0 << 96.0;
    // The user's global factor multiplies the whole one.
    QTest::newRow("QT_SCALE_FACTOR=2 on 100 DPI")
        << QByteArray() << (onX + QStringList{"QT_SCALE_FACTOR=2"}) << 2.0 << 96.0;
    // The user's factor multiplies the chosen one: 2 × 1.5 = 3.
    QTest::newRow("QT_SCALE_FACTOR=2 at 150 %")
        << QByteArray("Xft.dpi:\t144\n") << (onX + QStringList{"QT_SCALE_FACTOR=2"}) << 3.0 << 96.0;
    // The user's own settings win.
    QTest::newRow("the user's QT_FONT_DPI")
        << QByteArray() << (onX + QStringList{"QT_FONT_DPI=110"}) << 110.0 / 96 << 96.0;
    // Xft.dpi 100 would otherwise round to 1, but with PassThrough 100 / 96 ≈ 1.042 comes through
    // unrounded.
    QTest::newRow("the user's rounding policy")
        << QByteArray("Xft.dpi:\t100\n") << (onX + QStringList{"QT_SCALE_FACTOR_ROUNDING_POLICY=PassThrough"})
        << 100.0 / 96 << 96.0;
    // With scaling off the factor stays 1, and the whole 192 DPI shows up as logical DPI.
    QTest::newRow("the user turned scaling off")
        << QByteArray("Xft.dpi:\t192\n") << (onX + QStringList{"QT_ENABLE_HIGHDPI_SCALING=0"}) << 1.0 << 192.0;
    // Offscreen (the tests) as before: its own 100 DPI, unrounded, whatever
    // the X server says.
    QTest::newRow("offscreen") << QByteArray("Xft.dpi:\t96\n") << QStringList{"QT_QPA_PLATFORM=offscreen"}
                               << 100.0 / 96 << 96.0;
}

void TestScreenDensity::toolkitTakesTheChoice()
{
    // Skipped when initTestCase left no connection.
    if (!conn_)
        QSKIP("Xvfb could not be started (scripts/setup installs it)");
    QFETCH(QByteArray, resources);
    QFETCH(QStringList, env);
    QFETCH(double, factor);
    QFETCH(double, logicalDpi);
    // Set before the child starts; setResources makes a round trip, so the server already holds
    // the property.
    setResources(resources);

    // Every variable that could steer scaling is stripped so that each row starts from the same
    // state. XDG_SESSION_TYPE is removed so the session cannot decide the platform.
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"QT_FONT_DPI", "QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "QT_AUTO_SCREEN_SCALE_FACTOR",
                             "QT_ENABLE_HIGHDPI_SCALING", "QT_SCALE_FACTOR_ROUNDING_POLICY", "QT_USE_PHYSICAL_DPI",
                             "XDG_SESSION_TYPE"})
        e.remove(QString::fromLatin1(name));
    e.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display_));
    // Keeps the xcb platform from loading a GL integration on the virtual server.
    e.insert(QStringLiteral("QT_XCB_GL_INTEGRATION"), QStringLiteral("none"));
    for (const QString &kv : env)
        e.insert(kv.section(QLatin1Char('='), 0, 0), kv.section(QLatin1Char('='), 1));
    QProcess p;
    p.setProcessEnvironment(e);
    // The child's errors appear in the test log, while its standard output is captured for
    // parsing.
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Re-runs this same binary; main sends "--probe" to probe().
    p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--probe")});
    QVERIFY(p.waitForFinished(30000));
    QCOMPARE(p.exitCode(), 0);
    const QList<QByteArray> out = p.readAllStandardOutput().trimmed().split(' ');
    QVERIFY(out.size() >= 2);
    const double gotFactor = out[0].toDouble(), gotDpi = out[1].toDouble();
    // The factor is printed to 4 decimals, hence the 1e-3 tolerance; the DPI is printed to 2, and
    // a 0.5 tolerance is allowed.
    QVERIFY2(std::abs(gotFactor - factor) < 1e-3,
             qPrintable(QStringLiteral("factor %1, expected %2").arg(gotFactor).arg(factor)));
    QVERIFY2(std::abs(gotDpi - logicalDpi) < 0.5,
             qPrintable(QStringLiteral("logical DPI %1, expected %2").arg(gotDpi).arg(logicalDpi)));
}

int main(int argc, char *argv[])
{
    // Exactly one argument, "--probe", makes this process the child. No QCoreApplication is built
    // first, because probe builds its own QGuiApplication and only one application object may
    // exist.
    if (argc == 2 && std::strcmp(argv[1], "--probe") == 0)
        return probe(argc, argv);
    // The parent only drives tests and starts processes, so it needs no GUI application.
    QCoreApplication app(argc, argv);
    TestScreenDensity test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_screen_density.moc"
