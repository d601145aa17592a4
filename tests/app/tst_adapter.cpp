/*
 * Table-driven test of chooseAdapter. Each row gives a list of port candidates and the port name
 * expected, or an empty string when none qualifies. Between them the rows show that an exact,
 * case-sensitive description or the row's CH340 ids qualify a port, that busy ports are passed
 * over, that the first qualifying port wins, and that a different chip is refused.
 */
#include "link/adapter.h"

#include <QtTest>

using namespace kx;

// Lets QTest hold a QList<PortCandidate> in a data column so that choose() can QFETCH it.
Q_DECLARE_METATYPE(QList<kx::PortCandidate>)

class tst_Adapter : public QObject
{
    Q_OBJECT

private slots:
    void choose_data();
    void choose();
};

void tst_Adapter::choose_data()
{
    QTest::addColumn<QList<PortCandidate>>("ports");
    QTest::addColumn<QString>("chosen");
    const PortCandidate ch340a{"ttyUSB0", "USB-SERIAL CH340", 0, 0, false};
    const PortCandidate ch340b{"ttyUSB1", "USB-SERIAL CH340", 0, 0, false};
    PortCandidate busy = ch340a;
    busy.busy = true;
    // Differs from ch340a only in letter case and has zero ids, so row "other case refused" shows
    // the description match is case-sensitive.
    const PortCandidate otherCase{"ttyUSB2", "USB-Serial CH340", 0, 0, false};
    const PortCandidate byIds{"ttyUSB3", "USB2.0-Serial", 0x1A86, 0x7523, false};
    const PortCandidate otherChip{"ttyACM0", "USB-SERIAL CH341", 0x1A86, 0x5523, false};
    QTest::newRow("none") << QList<PortCandidate>{} << QString();
    QTest::newRow("first of two") << QList<PortCandidate>{ch340a, ch340b} << "ttyUSB0";
    QTest::newRow("first busy uses second") << QList<PortCandidate>{busy, ch340b} << "ttyUSB1";
    QTest::newRow("other case refused") << QList<PortCandidate>{otherCase} << QString();
    QTest::newRow("all busy") << QList<PortCandidate>{busy} << QString();
    // otherCase comes first and is passed over; byIds still qualifies through its ids despite the
    // different description.
    QTest::newRow("CH340 ids with another description") << QList<PortCandidate>{otherCase, byIds} << "ttyUSB3";
    QTest::newRow("other chip refused") << QList<PortCandidate>{otherChip} << QString();
}

void tst_Adapter::choose()
{
    QFETCH(QList<PortCandidate>, ports);
    QFETCH(QString, chosen);
    QCOMPARE(chooseAdapter(ports), chosen);
}

// Runs without a QApplication, since chooseAdapter works on plain values.
QTEST_APPLESS_MAIN(tst_Adapter)
#include "tst_adapter.moc"
