// Every value field of the main window says, when the pointer rests on it,
// the range it takes in the units it shows, in the interface's language; the
// range is the field table's, so the words follow the table.
#include "tests/strip/strip_rig.h"

#include <QHelpEvent>
#include <QLineEdit>

using namespace kx;
using namespace kx::test;

class tst_ValueTooltips : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { kxInitResources(); }
    void tooltipNamesRangeAndUnit_data();
    void tooltipNamesRangeAndUnit();
    void everyValueFieldHasOne();
};

void tst_ValueTooltips::tooltipNamesRangeAndUnit_data()
{
    QTest::addColumn<QString>("field"); // object name in the form
    QTest::addColumn<bool>("english");
    QTest::addColumn<bool>("delayInCm");
    QTest::addColumn<QString>("tip");
    const auto rows = [](const char *what, const char *field, const QString &lo, const QString &hi, bool cm = true) {
        QTest::newRow(qPrintable(QStringLiteral("%1, English").arg(QLatin1String(what))))
            << QString::fromLatin1(field) << true << cm << QStringLiteral("Range: %1 to %2").arg(lo, hi);
        QTest::newRow(qPrintable(QStringLiteral("%1, Chinese").arg(QLatin1String(what))))
            << QString::fromLatin1(field) << false << cm << QStringLiteral("范围：%1 至 %2").arg(lo, hi);
    };
    rows("EQ frequency, band 1", "Edit_EQ_Freq_1", "20 Hz", "20000 Hz");
    rows("EQ gain, band 31", "Edit_EQ_Gain_31", "-15.0 dB", "15.0 dB");
    rows("EQ Q, band 16", "Edit_EQ_Q_16", "Q 0.4", "Q 10.0");
    rows("channel volume, CH1", "Edit_CHVol_1", "-60.0 dB", "0.0 dB");
    rows("delay in cm, CH10", "Edit_CHDelay_10", "0 cm", "668 cm");
    rows("delay in ms, CH2", "Edit_CHDelay_2", "0.00 ms", "20.00 ms", false);
    rows("master volume", "Edit_Total", "-60.0 dB", "0.0 dB");
    rows("high-pass frequency", "Edit_HPF_Freq", "20 Hz", "20000 Hz");
    rows("low-pass frequency", "Edit_LPF_Freq", "20 Hz", "20000 Hz");
    rows("high shelf frequency", "Edit_HighShift_Freq", "20 Hz", "20000 Hz");
    rows("low shelf gain", "Edit_LowShift_Gain", "-12.0 dB", "12.0 dB");
}

// The tip is made when it is asked for (a help event, as the pointer resting
// on the field sends), so a language or delay unit chosen since shows.
void tst_ValueTooltips::tooltipNamesRangeAndUnit()
{
    QFETCH(QString, field);
    QFETCH(bool, english);
    QFETCH(bool, delayInCm);
    QFETCH(QString, tip);
    StripRig rig(false);
    rig.window->show();
    QLineEdit *edit = rig.window->findChild<QLineEdit *>(field);
    QVERIFY2(edit, qPrintable(field));
    rig.window->applyLanguage(english);
    rig.con.store.Delay_Unit_Cm = delayInCm ? 1 : 0;
    QHelpEvent ask(QEvent::ToolTip, QPoint(2, 2), edit->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(edit, &ask);
    QCOMPARE(edit->toolTip(), tip);
}

// No value field of the window is left without a tip.
void tst_ValueTooltips::everyValueFieldHasOne()
{
    StripRig rig(false);
    const WidgetTables &t = rig.tables();
    QList<QLineEdit *> fields;
    for (int b = 0; b < kBands; ++b)
        fields << t.Edit_EQ_Freq_Table[size_t(b)] << t.Edit_EQ_Gain_Table[size_t(b)] << t.Edit_EQ_Q_Table[size_t(b)];
    for (int c = 0; c < kChannels; ++c)
        fields << t.Edit_CHVol_Table[size_t(c)] << t.Edit_CHDelay_Table[size_t(c)];
    Ui::Tarnell &ui = rig.ui();
    fields << ui.Edit_Total << ui.Edit_HPF_Freq << ui.Edit_LPF_Freq << ui.Edit_HighShift_Freq
           << ui.Edit_LowShift_Freq << ui.Edit_HighShift_Gain << ui.Edit_LowShift_Gain;
    QCOMPARE(fields.size(), 3 * kBands + 2 * kChannels + 7);
    for (QLineEdit *f : fields)
        QVERIFY2(f->toolTip().startsWith(QStringLiteral("范围：")), qPrintable(f->objectName() + f->toolTip()));
}

QTEST_MAIN(tst_ValueTooltips)
#include "tst_value_tooltips.moc"
