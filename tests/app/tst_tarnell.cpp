// The main window's life cycle: what construction leaves, the language file
// read at start, the frameless drag, minimise/close and the destruction order.
#include "app/language_file.h"
#include "app/tarnell.h"
#include "resources/resources.h"
#include "tests/support/scripted_ui.h"

#include <QApplication>
#include <QFile>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QValidator>
#include <QtTest>
#include <memory>
#include <pty.h>
#include <unistd.h>

using namespace kx;

// Each Tarnell built here gets its own Console; the temporary directory gives every run a language
// file that no other program or test shares.
class tst_Tarnell : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void constructedState();
    void languageFileAtStart_data();
    void languageFileAtStart();
    void leftDragMovesRightDoesNot();
    void closeEndsTheLoopWithZero();
    void minimise();
    void destructionClosesPortBeforeForm();

private:
    void writeLanguageFile(const QByteArray &bytes);
    // This program's own language file: tests never share one.
    QTemporaryDir dir;
    // The file sits inside the temporary directory, so it disappears with the test object even if
    // a cleanup is skipped.
    QString languageFile() const { return dir.filePath(QStringLiteral("Kestrix.LG")); }
};

void tst_Tarnell::initTestCase() { kxInitResources(); }

// QtTest calls cleanup after each test function and after each data row, so a file written for one
// row of languageFileAtStart never reaches the next row.
void tst_Tarnell::cleanup() { QFile::remove(languageFile()); }

// Truncates any earlier contents. A failed open is recorded by QVERIFY, which returns from this
// helper only, so the caller carries on.
void tst_Tarnell::writeLanguageFile(const QByteArray &bytes)
{
    QFile f(languageFile());
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

void tst_Tarnell::constructedState()
{
    Console con;
    test::ScriptedUi answers;
    con.ui = &answers;
    Tarnell w(con);
    Ui::Tarnell *ui = w.form();

    QCOMPARE(w.size(), QSize(1260, 700));
    // Masking out the window-type bits leaves only the hint flags, and frameless must be the only
    // hint set.
    QCOMPARE(w.windowFlags() & ~Qt::WindowType_Mask, Qt::WindowFlags(Qt::FramelessWindowHint));
    QVERIFY(!w.serialPort()->isOpen());
    QCOMPARE(int(con.session.Link_State), 0);

    // Hidden for the whole run.
    const QList<QWidget *> hidden = {ui->TickBar,           ui->Password_Lable,      ui->Edit_Password,
                                     ui->label_17,          ui->label_18,            ui->label_19,
                                     ui->Edit_HighShift_Freq, ui->Edit_HighShift_Gain, ui->Edit_LowShift_Freq,
                                     ui->Edit_LowShift_Gain, ui->BT_SH_FREQ_UP,      ui->BT_SH_FREQ_DOWN,
                                     ui->BT_SL_FREQ_UP,     ui->BT_SL_FREQ_DOWN};
    // The object name in the failure message identifies which widget was visible.
    for (QWidget *h : hidden)
        QVERIFY2(h->isHidden(), qPrintable(h->objectName()));
    for (QPushButton *solo : w.tables().BT_SOLO_Table)
        QVERIFY2(solo->isHidden(), qPrintable(solo->objectName()));
    QVERIFY(ui->Edit_Password->text().isEmpty());
    QVERIFY(!ui->BT_CONNECT->isHidden());
    QVERIFY(ui->BT_SENCE->isEnabled() && ui->BT_OPTION->isEnabled());

    // The unlock field takes digits only.
    QLineEdit *pw = ui->Edit_Password;
    // "12a" must be Invalid rather than Intermediate, so a letter can never be typed at all; six
    // digits are Acceptable.
    QVERIFY(pw->validator());
    QString text = QStringLiteral("12a");
    int pos = 0;
    QCOMPARE(pw->validator()->validate(text, pos), QValidator::Invalid);
    text = QStringLiteral("123456");
    QCOMPARE(pw->validator()->validate(text, pos), QValidator::Acceptable);

    // Defaults are in the store and on the strip.
    QCOMPARE(int(con.store.Param_Image.u16(0x1E)), 600);
    // The raw default of 600 in the store's field at 0x1E and on the slider is shown as "0.0dB".
    QCOMPARE(ui->Slider_Total_Bar->value(), 600);
    QCOMPARE(ui->Edit_Total->text(), QStringLiteral("0.0dB"));
    for (int c = 0; c < kChannels; ++c) {
        QCOMPARE(w.tables().Slider_CHVol_Bar_Table[size_t(c)]->value(), 600);
        QCOMPARE(w.tables().Edit_CHDelay_Table[size_t(c)]->text(), QStringLiteral("0"));
    }
    // Band labels are numbered from 1, so band 0 reads "1".
    for (int b = 0; b < kBands; ++b)
        QCOMPARE(w.tables().Edit_Label_Table[size_t(b)]->text(), QString::number(b + 1));
    QCOMPARE(QByteArray(con.store.Scene_Names[4]), QByteArray("Mode5"));
    QVERIFY(answers.shown.isEmpty());
}

void tst_Tarnell::languageFileAtStart_data()
{
    QTest::addColumn<QByteArray>("file"); // empty: no file
    QTest::addColumn<int>("english");
    // Every byte matches except the one at offset 2000, which is enough to read the file as not
    // English.
    QByteArray oneOff(4096, 'U');
    oneOff[2000] = 'u';
    QTest::newRow("no file") << QByteArray() << 0;
    // English only when the first 4096 bytes are all 0x55: 4095 bytes is too short, while a
    // 5000-byte file passes because only its first 4096 bytes count.
    QTest::newRow("4096 x 0x55") << QByteArray(4096, 0x55) << 1;
    QTest::newRow("4095 x 0x55") << QByteArray(4095, 0x55) << 0;
    QTest::newRow("one other byte") << oneOff << 0;
    QTest::newRow("4096 x 0xAA (Chinese)") << QByteArray(4096, char(0xAA)) << 0;
    QTest::newRow("longer file, first 4096 all 0x55") << QByteArray(5000, 0x55) << 1;
}

void tst_Tarnell::languageFileAtStart()
{
    QFETCH(QByteArray, file);
    QFETCH(int, english);
    if (!file.isEmpty())
        writeLanguageFile(file);
    Console con;
    con.languageFile = languageFile();
    Tarnell w(con);
    QCOMPARE(int(con.Language_English), english);
    // Construction sets the reapply flag exactly when English was read, and the first pollTick
    // clears it without changing the language.
    QCOMPARE(int(con.views.English_Reapply), english);
    // The first tick applies English again and clears the flag.
    w.pollTick();
    QCOMPARE(int(con.views.English_Reapply), 0);
    QCOMPARE(int(con.Language_English), english);
    // Only ever read at start: the file is left as it was.
    QCOMPARE(QFile::exists(languageFile()), !file.isEmpty());
    if (!file.isEmpty()) {
        QFile f(languageFile());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), file);
    }
}

void tst_Tarnell::leftDragMovesRightDoesNot()
{
    Console con;
    Tarnell w(con);
    w.move(100, 100);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const QPoint start = w.pos();

    // Each event carries the global point and the matching local position, and it is delivered
    // synchronously, so w.pos() can be checked straight afterwards.
    auto send = [&](QEvent::Type type, QPoint global, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent e(type, w.mapFromGlobal(global), global, button, held, Qt::NoModifier);
        QApplication::sendEvent(&w, &e);
    };
    // The grab point lies 600 px right of and 5 px below the window's top-left corner.
    const QPoint grab = start + QPoint(600, 5);

    // A right-button press followed by a move must leave the window where it was.
    send(QEvent::MouseButtonPress, grab, Qt::RightButton, Qt::RightButton);
    send(QEvent::MouseMove, grab + QPoint(40, 30), Qt::NoButton, Qt::RightButton);
    QCOMPARE(w.pos(), start);

    send(QEvent::MouseButtonPress, grab, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, grab + QPoint(37, -21), Qt::NoButton, Qt::LeftButton);
    QCOMPARE(w.pos(), start + QPoint(37, -21));
    // The offset is measured from the press point and not from the previous move, so the window
    // ends at start+(50,10), not start+(87,-11).
    send(QEvent::MouseMove, grab + QPoint(50, 10), Qt::NoButton, Qt::LeftButton);
    QCOMPARE(w.pos(), start + QPoint(50, 10));
    // A move without the button held does nothing.
    send(QEvent::MouseMove, grab + QPoint(300, 300), Qt::NoButton, Qt::NoButton);
    QCOMPARE(w.pos(), start + QPoint(50, 10));
}

void tst_Tarnell::closeEndsTheLoopWithZero()
{
    Console con;
    Tarnell w(con);
    QEventLoop loop;
    // The click is queued so that it runs inside loop.exec(); closing must end that loop with code
    // 0.
    QTimer::singleShot(0, &w, [&] { QTest::mouseClick(w.form()->BT_CLOSE, Qt::LeftButton); });
    // A watchdog: if the close never ends the loop, exec returns 7 and the comparison fails.
    QTimer::singleShot(5000, &loop, [&] { loop.exit(7); }); // the close did not end the loop
    QCOMPARE(loop.exec(), 0);
}

void tst_Tarnell::minimise()
{
    Console con;
    Tarnell w(con);
    w.show();
    QTest::mouseClick(w.form()->BT_MIN, Qt::LeftButton);
    QVERIFY(w.windowState() & Qt::WindowMinimized);
}

void tst_Tarnell::destructionClosesPortBeforeForm()
{
    int master = -1, slave = -1;
    char name[256];
    // openpty supplies a real terminal device whose name the serial port can open.
    QCOMPARE(openpty(&master, &slave, name, nullptr, nullptr), 0);
    Console con;
    auto w = std::make_unique<Tarnell>(con);
    w->serialPort()->setPortName(QString::fromLocal8Bit(name));
    QVERIFY(w->serialPort()->open(QIODevice::ReadWrite));
    bool formAliveAtClose = false;
    bool closed = false;
    Tarnell *window = w.get();
    // aboutToClose fires before the port actually closes, so this records whether the form still
    // existed at that moment.
    connect(w->serialPort(), &QIODevice::aboutToClose, this, [&] {
        closed = true;
        formAliveAtClose = window->form() != nullptr && window->form()->BT_CONNECT != nullptr;
    });
    // Destroying the window must close the port while its form is still alive.
    w.reset();
    QVERIFY(closed);
    QVERIFY(formAliveAtClose);
    ::close(slave);
    ::close(master);
}

QTEST_MAIN(tst_Tarnell)
#include "tst_tarnell.moc"
