// The main-window pictures of the README stay true: the window rendered as
// kestrix-screenshot renders it (as it starts, and after a read-back of the
// seeded simulated machine) differs from the committed picture in at most
// 0.5 % of its pixels. When one does not, scripts/screenshot renders them again.
#include "resources/resources.h"
#include "tools/screenshot/shots.h"

#include <QTemporaryDir>
#include <QtTest>

class tst_Screenshots : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void mainWindow_data();
    void mainWindow();
    void differencesAreSeen();
};

void tst_Screenshots::initTestCase()
{
    kxInitResources();
    kxRegisterFonts();
}

void tst_Screenshots::mainWindow_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("readBack");
    QTest::newRow("as it starts") << QStringLiteral("main-window-en.png") << false;
    QTest::newRow("after a read-back") << QStringLiteral("main-window-readback-en.png") << true;
}

void tst_Screenshots::mainWindow()
{
    QFETCH(QString, file);
    QFETCH(bool, readBack);
    const QImage committed(QStringLiteral(KX_SOURCE_DIR "/docs/screenshots/") + file);
    QVERIFY2(!committed.isNull(), qPrintable(file + QStringLiteral(" is missing")));

    QString error;
    const QImage rendered = readBack ? kx::shots::mainWindowAfterReadBack(true, &error) : kx::shots::mainWindow(true);
    QVERIFY2(!rendered.isNull(), qPrintable(error));
    QCOMPARE(rendered.size(), committed.size());

    const double share = kx::shots::differingShare(rendered, committed);
    if (share > 0.005) {
        QTemporaryDir keep;
        keep.setAutoRemove(false);
        rendered.save(keep.filePath(file));
        QFAIL(qPrintable(QStringLiteral("%1 differs in %2 % of its pixels (rendered: %3)")
                             .arg(file)
                             .arg(share * 100, 0, 'f', 2)
                             .arg(keep.filePath(file))));
    }
}

// The check has teeth: the read-back picture would not pass for the start
// picture, and one band field painted over is seen.
void tst_Screenshots::differencesAreSeen()
{
    const QString dir = QStringLiteral(KX_SOURCE_DIR "/docs/screenshots/");
    const QImage start(dir + QStringLiteral("main-window-en.png"));
    const QImage readBack(dir + QStringLiteral("main-window-readback-en.png"));
    QVERIFY(kx::shots::differingShare(start, readBack) > 0.005);

    QCOMPARE(kx::shots::differingShare(start, start), 0.0);
    QImage oneField = start.convertToFormat(QImage::Format_RGB32);
    for (int y = 287; y < 303; ++y)
        for (int x = 224; x < 257; ++x)
            oneField.setPixel(x, y, qRgb(255, 0, 255));
    const double share = kx::shots::differingShare(start, oneField);
    QVERIFY(share > 0.0005 && share < 0.005);
    QCOMPARE(kx::shots::differingShare(start, start.scaled(100, 100)), 1.0);
}

QTEST_MAIN(tst_Screenshots)
#include "tst_screenshots.moc"
