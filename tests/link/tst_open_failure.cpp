// A port that does not open: the notice names the port and the system's
// reason, and for a missing right to the device says how to get it (the udev
// rule or the dialout group), in both languages. The real path opens the
// simulated machine's pseudo-terminal through QSerialPort and gets the
// PermissionError from the system, not from a stand-in.
#include "link/link_controller.h"
#include "link/open_failure.h"
#include "sim/simulated_machine.h"

#include <QSignalSpy>
#include <QtTest>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

using namespace kx;

namespace {

const QString kRule = QString::fromLatin1(kUdevRulePath);

// Runs the process with the effective user id of "nobody" while it lives, so
// that root, which may open any device, is refused like an ordinary user.
class NotRoot
{
public:
    NotRoot()
    {
        if (geteuid() != 0) {
            ok_ = true; // already an ordinary user
            return;
        }
        ok_ = seteuid(65534) == 0;
        dropped_ = ok_;
    }
    ~NotRoot()
    {
        if (dropped_ && seteuid(0) != 0)
            qFatal("cannot take the root user id back");
    }
    NotRoot(const NotRoot &) = delete;
    NotRoot &operator=(const NotRoot &) = delete;
    bool ok() const { return ok_; }

private:
    bool ok_ = false;
    bool dropped_ = false;
};

} // namespace

class tst_OpenFailure : public QObject
{
    Q_OBJECT

private slots:
    void text_data();
    void text();
    void refusedOpen_data();
    void refusedOpen();
};

void tst_OpenFailure::text_data()
{
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<bool>("english");
    QTest::addColumn<QString>("opening"); // the text's first line, exactly
    QTest::addColumn<QStringList>("advice"); // present exactly when given

    const QStringList zhAdvice{QStringLiteral("dialout"), QStringLiteral("sudo usermod -aG dialout $USER"), kRule,
                               QStringLiteral("重新插上"), QStringLiteral("重新登录")};
    const QStringList enAdvice{QStringLiteral("dialout"), QStringLiteral("sudo usermod -aG dialout $USER"), kRule,
                               QStringLiteral("plug it in again"), QStringLiteral("log out")};
    const int permission = QSerialPort::PermissionError;
    QTest::newRow("no right, Chinese")
        << permission << "/dev/ttyUSB0" << "Permission denied" << false
        << QStringLiteral("无法打开串口 /dev/ttyUSB0：Permission denied") << zhAdvice;
    QTest::newRow("no right, English")
        << permission << "/dev/ttyUSB0" << "Permission denied" << true
        << QStringLiteral("Cannot open port /dev/ttyUSB0: Permission denied") << enAdvice;
    // Qt reports a lock held by another program as a permission error too.
    QTest::newRow("locked, English")
        << permission << "/dev/ttyUSB1" << "Permission error while locking the device" << true
        << QStringLiteral("Cannot open port /dev/ttyUSB1: Permission error while locking the device") << enAdvice;
    // A percent sign in the port or the reason is text, not a place holder.
    QTest::newRow("percent signs kept")
        << permission << "/dev/tty%1" << "reason %1 %2" << true
        << QStringLiteral("Cannot open port /dev/tty%1: reason %1 %2") << enAdvice;
    QTest::newRow("adapter gone, Chinese")
        << int(QSerialPort::DeviceNotFoundError) << "/dev/ttyUSB0" << "No such file or directory" << false
        << QStringLiteral("无法打开串口 /dev/ttyUSB0：No such file or directory") << QStringList{};
    QTest::newRow("adapter gone, English")
        << int(QSerialPort::DeviceNotFoundError) << "/dev/ttyUSB0" << "No such file or directory" << true
        << QStringLiteral("Cannot open port /dev/ttyUSB0: No such file or directory") << QStringList{};
    QTest::newRow("resource error")
        << int(QSerialPort::ResourceError) << "/dev/ttyUSB0" << "Input/output error" << true
        << QStringLiteral("Cannot open port /dev/ttyUSB0: Input/output error") << QStringList{};
}

void tst_OpenFailure::text()
{
    QFETCH(int, error);
    QFETCH(QString, port);
    QFETCH(QString, reason);
    QFETCH(bool, english);
    QFETCH(QString, opening);
    QFETCH(QStringList, advice);

    const QString text = openFailureText(QSerialPort::SerialPortError(error), port, reason, english);
    QCOMPARE(text.section(QLatin1Char('\n'), 0, 0), opening);
    if (advice.isEmpty()) {
        QCOMPARE(text, opening);
        return;
    }
    for (const QString &part : advice)
        QVERIFY2(text.contains(part), qPrintable(part));
    // One language per text.
    const bool hasChinese = std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x4E00; });
    QCOMPARE(hasChinese, !english);
}

void tst_OpenFailure::refusedOpen_data()
{
    QTest::addColumn<bool>("heldByAnother");
    QTest::newRow("device without rights for the user") << false;
    QTest::newRow("port held by another program") << true;
}

// Connect with the adapter listed as free: the open is refused by the system,
// the notice carries the advice in both languages, nothing is sent and the
// link stays down.
void tst_OpenFailure::refusedOpen()
{
    QFETCH(bool, heldByAnother);
    SimulatedMachine machine;
    QVERIFY(machine.start());
    const QString path = machine.slavePath();

    ConsoleCore con;
    LinkController link(con);
    link.setPortLister([path] {
        return QList<PortCandidate>{{path, QString::fromLatin1(kAdapterDescription), 0, 0, false}};
    });
    QSignalSpy notices(&link, &LinkController::notice);

    QSerialPort holder(path);
    if (heldByAnother) {
        QVERIFY(holder.open(QIODevice::ReadWrite));
        link.toggleConnection();
    } else {
        const QByteArray device = QFile::encodeName(path);
        QVERIFY2(chmod(device.constData(), 0) == 0, std::strerror(errno));
        NotRoot user;
        if (!user.ok())
            QSKIP("this system does not let the test take an ordinary user's id");
        link.toggleConnection();
    }

    QCOMPARE(notices.size(), 1);
    const QString chinese = notices.at(0).at(0).toString();
    const QString english = notices.at(0).at(1).toString();
    QVERIFY2(chinese.startsWith(QStringLiteral("无法打开串口 %1：").arg(path)), qPrintable(chinese));
    QVERIFY2(english.startsWith(QStringLiteral("Cannot open port %1: ").arg(path)), qPrintable(english));
    for (const QString &text : {chinese, english}) {
        QVERIFY(text.contains(QStringLiteral("dialout")));
        QVERIFY(text.contains(kRule));
    }
    if (!heldByAnother) // the device's own refusal, as the system words it
        QVERIFY2(english.contains(QString::fromLocal8Bit(std::strerror(EACCES))), qPrintable(english));

    QCOMPARE(link.serialPort()->error(), QSerialPort::PermissionError);
    QVERIFY(!link.serialPort()->isOpen());
    QCOMPARE(int(con.session.Link_State), 0);
    QTest::qWait(100);
    QVERIFY(machine.receivedFrames().isEmpty());
}

QTEST_MAIN(tst_OpenFailure)
#include "tst_open_failure.moc"
