// set(field, value): clamped, the field's rule, each command once per
// change in the order its first field was set, the views told once; on a
// bare console core whose frames are read back from the bytes written.
#include "edit/field_rules.h"
#include "link/command_table.h"
#include "link/field_changes.h"
#include "link/protocol.h"
#include "tests/support/written_calls.h"

#include <QBuffer>
#include <QSignalSpy>
#include <QtTest>

using namespace kx;
using fields::FieldId;
using fields::FieldRef;

// Lets a std::vector<FieldRef> travel in a QVariant, so the QSignalSpy on fieldsChanged can store
// the signal's argument and value<std::vector<FieldRef>>() can unpack it; the qRegisterMetaType
// call in viewsAreToldOnceAndUndoSeesEveryCopy adds the run-time registration QSignalSpy needs to
// copy that argument.
Q_DECLARE_METATYPE(std::vector<kx::fields::FieldRef>)

namespace {

// A core in memory with a fresh image and the fields' rules.
struct Core : test::MemoryCore {
    // linkState goes to MemoryCore unchanged. The default 2 is the state in which these tests
    // expect band frames to leave, while nothingLeavesUnlessTheLinkAllows passes 1 and sees band
    // frames held back.
    explicit Core(int linkState = 2) : MemoryCore(linkState)
    {
        // The image is reset to its defaults before the rules are installed, so every row starts
        // from the same values; the untouched side in the data rows, such as EQ_Gain 150 or
        // LPF_Freq 20000, reads what the defaults leave there.
        core.store.loadDefaults();
        installFieldRules(core);
    }
};

// "EQ_Gain 0 4" -> the element; fails the test on a bad name.
FieldRef refOf(const QString &text)
{
    // Missing parts come back from value() as empty strings and toInt() turns them into 0, so
    // "CH_Mute 3" gives (CH_Mute, 3, 0, 0) and "Master_Volume" gives indices 0, 0, 0; runs of
    // spaces are skipped.
    const QStringList p = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const FieldId id = fields::fieldNamed(p.value(0));
    return FieldRef(id, p.value(1).toInt(), p.value(2).toInt(), p.value(3).toInt());
}

} // namespace

// Every slot builds its own Core, so no store, link table or written bytes carry from one test to
// the next.
class tst_FieldChanges : public QObject
{
    Q_OBJECT

private slots:
    void setRunsRulesAndSendsOnce_data();
    void setRunsRulesAndSendsOnce();
    void nestedChangesSendWhenTheOutermostEnds();
    void viewsAreToldOnceAndUndoSeesEveryCopy();
    void nothingLeavesUnlessTheLinkAllows();
    void responsesFollowTheFieldsSet();
};

void tst_FieldChanges::setRunsRulesAndSendsOnce_data()
{
    QTest::addColumn<int>("linkMode"); // channels 1 and 2 (0 and 1) linked in this mode; -1 not linked
    QTest::addColumn<QStringList>("sets");      // "FIELD i j k = v", one change
    // Command frames decoded from the written bytes, in the order they were written; an empty list
    // means nothing may be written at all.
    QTest::addColumn<QStringList>("frames");
    QTest::addColumn<QStringList>("stored");    // "FIELD i j k = v" afterwards

    // With mode 0 the copy's band frame goes out before the edited channel's own, while the shelf
    // row sends its own frame first, so the order belongs to each command and is not one rule for
    // all.
    QTest::newRow("band gain, linked: the copy first")
        << 0 << QStringList{"EQ_Gain 0 4 = 180"} << QStringList{"CMD_EQ_BAND(1, 4)", "CMD_EQ_BAND(0, 4)"}
        << QStringList{"EQ_Gain 1 4 = 180", "EQ_Gain 0 4 = 180"};
    QTest::newRow("band from the right side")
        << 1 << QStringList{"EQ_Q 1 30 = 55"} << QStringList{"CMD_EQ_BAND(0, 30)", "CMD_EQ_BAND(1, 30)"}
        << QStringList{"EQ_Q 0 30 = 55"};
    QTest::newRow("band, filters-only link: no copy")
        << 2 << QStringList{"EQ_Gain 0 4 = 180"} << QStringList{"CMD_EQ_BAND(0, 4)"}
        << QStringList{"EQ_Gain 1 4 = 150"};
    QTest::newRow("a band's three fields: one frame each side")
        << 0 << QStringList{"EQ_Freq 0 2 = 1000", "EQ_Gain 0 2 = 120", "EQ_Q 0 2 = 20"}
        << QStringList{"CMD_EQ_BAND(1, 2)", "CMD_EQ_BAND(0, 2)"}
        << QStringList{"EQ_Freq 1 2 = 1000", "EQ_Gain 1 2 = 120", "EQ_Q 1 2 = 20"};
    // Setting a field to the value it already holds still counts as a change and still sends its
    // command.
    QTest::newRow("unchanged value still sent")
        << -1 << QStringList{"CH_Mute 3 = 0"} << QStringList{"CMD_CHANNEL_MUTE(3)"} << QStringList{"CH_Mute 3 = 0"};
    // 752 lies above the master's upper limit and is stored as 600, so set() returns 600 and the
    // frame carries 600.
    QTest::newRow("master above 0 dB clamped")
        << -1 << QStringList{"Master_Volume = 752"} << QStringList{"CMD_MASTER_VOLUME()"}
        << QStringList{"Master_Volume = 600"};
    QTest::newRow("negative delay clamped")
        << -1 << QStringList{"CH_Delay 9 = -5"} << QStringList{"CMD_CHANNEL_DELAY(9)"} << QStringList{"CH_Delay 9 = 0"};
    QTest::newRow("high-pass, linked: copy first, whole crossover")
        << 0 << QStringList{"HPF_Freq 1 = 80", "HPF_Slope 1 = 3"} << QStringList{"CMD_HPF(0)", "CMD_HPF(1)"}
        << QStringList{"HPF_Freq 0 = 80", "HPF_Slope 0 = 3"};
    QTest::newRow("low-pass, EQ-only link: no copy")
        << 1 << QStringList{"LPF_Freq 0 = 5000"} << QStringList{"CMD_LPF(0)"} << QStringList{"LPF_Freq 1 = 20000"};
    QTest::newRow("shelf, linked: own first, then the copy")
        << 0 << QStringList{"LowShift_Gain 0 = 150"} << QStringList{"CMD_LOW_SHELF(0)", "CMD_LOW_SHELF(1)"}
        << QStringList{"LowShift_Gain 1 = 150"};
    // Phase is set twice, 1 then 0, yet its command goes once and first, at the place of its first
    // set; the frame carries the final 0, as the forEachWritten check confirms.
    QTest::newRow("two commands in the order set")
        << -1 << QStringList{"CH_Phase 5 = 1", "CH_Volume 2 = 300", "CH_Phase 5 = 0"}
        << QStringList{"CMD_CHANNEL_PHASE(5)", "CMD_CHANNEL_VOLUME(2)"}
        << QStringList{"CH_Phase 5 = 0", "CH_Volume 2 = 300"};
    QTest::newRow("console-side field: stored, nothing sent")
        << -1 << QStringList{"Solo_State 4 = 1"} << QStringList{} << QStringList{"Solo_State 4 = 1"};
    // fields::valid() rejects both refs, so set() returns -1 for each, nothing is stored and
    // nothing is written.
    QTest::newRow("invalid element ignored")
        << -1 << QStringList{"EQ_Gain 10 0 = 200", "CH_Mute 12 = 1"} << QStringList{} << QStringList{};
}

void tst_FieldChanges::setRunsRulesAndSendsOnce()
{
    QFETCH(int, linkMode);
    QFETCH(QStringList, sets);
    QFETCH(QStringList, frames);
    QFETCH(QStringList, stored);
    Core c;
    Store &s = c.core.store;
    // -1 leaves the link tables at their defaults, so no copy is made.
    if (linkMode >= 0) {
        // The link is written both ways, 0 to 1 and 1 to 0, and both channels get the same mode,
        // so an edit on either side finds its partner.
        s.Link_Table[0][1] = s.Link_Table[1][0] = 1;
        s.Link_Mode[0] = s.Link_Mode[1] = uint8_t(linkMode);
    }
    {
        // The change is scoped: its end at the closing brace is what writes the frames.
        FieldChanges change(c.core);
        for (const QString &line : sets) {
            const QStringList p = line.split(QStringLiteral(" = "));
            const FieldRef ref = refOf(p[0]);
            // set() returns the value after clamping and the field's rule have run, which must
            // equal what the store now reads, or -1 for a ref that fields::valid() rejects.
            const int got = change.set(ref, p[1].toInt());
            QCOMPARE(got, fields::valid(ref) ? fields::read(s, ref) : -1);
        }
        QVERIFY(c.out.data().isEmpty()); // nothing leaves before the change ends
    }
    // c.frames() decodes the bytes written to the in-memory device back into command names with
    // their indices.
    QCOMPARE(c.frames(), frames);
    for (const QString &line : stored) {
        const QStringList p = line.split(QStringLiteral(" = "));
        QCOMPARE(fields::read(s, refOf(p[0])), p[1].toInt());
    }
    // Every value sent is the one stored when the change ended.
    QVERIFY(test::forEachWritten(c.out.data(), [&](const commands::Decoded &d) {
        for (const auto &v : d.values)
            if (v.located)
                QCOMPARE(v.value, fields::read(s, v.ref));
    }));
}

void tst_FieldChanges::nestedChangesSendWhenTheOutermostEnds()
{
    Core c;
    {
        FieldChanges outer(c.core);
        outer.set(FieldRef(FieldId::EQ_Gain, 3, 7), 200);
        {
            // A handler called by another (a slider moved by a typed value).
            FieldChanges inner(c.core);
            // The inner change sets the same band again; after it ends nothing has been written
            // and outer.touched() holds two fields, the band once and the volume.
            inner.set(FieldRef(FieldId::EQ_Gain, 3, 7), 210);
            inner.set(FieldRef(FieldId::CH_Volume, 3), 500);
        }
        // Ending the inner change writes nothing while the outer one is still open.
        QVERIFY(c.out.data().isEmpty());
        QCOMPARE(outer.touched().size(), size_t(2));
    }
    QCOMPARE(c.frames(), (QStringList{"CMD_EQ_BAND(3, 7)", "CMD_CHANNEL_VOLUME(3)"}));
    // Only the band's last value, 210, is sent; the earlier 200 never leaves.
    QVERIFY(c.valuesSent().contains(210));
    QVERIFY(!c.valuesSent().contains(200));
    // Once the outermost change ends the core holds no open change, so the next FieldChanges
    // starts a new one.
    QCOMPARE(c.core.openChange, nullptr);
}

void tst_FieldChanges::viewsAreToldOnceAndUndoSeesEveryCopy()
{
    qRegisterMetaType<std::vector<kx::fields::FieldRef>>();
    Core c;
    Store &s = c.core.store;
    s.Link_Table[0][1] = s.Link_Table[1][0] = 1;
    s.Link_Mode[0] = s.Link_Mode[1] = 0;
    // cut() is called before the spy and the connection exist and again after the change; between
    // the two, the change's edits must come out as exactly one record.
    c.core.edits.cut();
    QSignalSpy told(&c.core.edits, &EditCore::fieldsChanged);
    QList<EditRecord> recorded;
    QObject::connect(&c.core.edits, &EditCore::recorded, [&](const EditRecord &r) { recorded << r; });
    {
        FieldChanges change(c.core);
        change.set(FieldRef(FieldId::EQ_Gain, 0, 4), 90);
        change.set(FieldRef(FieldId::EQ_Gain, 0, 4), 95);
    }
    // Two sets of the same gain give a single fieldsChanged, emitted when the change ends.
    QCOMPARE(told.count(), 1);
    const auto refs = told.at(0).at(0).value<std::vector<FieldRef>>();
    // The linked copy on channel 1 is in the list too, so views of the partner channel are told as
    // well.
    for (const FieldRef &r : {FieldRef(FieldId::EQ_Gain, 0, 4), FieldRef(FieldId::EQ_Gain, 1, 4)})
        QVERIFY(std::find(refs.begin(), refs.end(), r) != refs.end());

    c.core.edits.cut();
    QCOMPARE(recorded.count(), 1);
    const EditRecord r = recorded.at(0);
    // Both channels' gains, whole (two bytes each), from 150 to 95.
    QCOMPARE(r.offsets.size(), size_t(4));
    // Applied with true, the record puts back the values from before the change: both gains return
    // to the default 150, not to the first set 90.
    c.core.edits.apply(r, true);
    QCOMPARE(int(s.Param_Image.EQ_Gain(0, 4)), 150);
    QCOMPARE(int(s.Param_Image.EQ_Gain(1, 4)), 150);
}

void tst_FieldChanges::nothingLeavesUnlessTheLinkAllows()
{
    Core c(1); // port open, not read back
    {
        FieldChanges change(c.core);
        change.set(FieldRef(FieldId::EQ_Gain, 0, 0), 160);
        change.set(FieldRef(FieldId::HighShift_Gain, 0), 130); // the shelves go whenever the port is open
    }
    // Only the shelf frame is written; the band frame is held back in this state, yet the band's
    // value is still stored.
    QCOMPARE(c.frames(), QStringList{"CMD_HIGH_SHELF(0)"});
    QCOMPARE(int(c.core.store.Param_Image.EQ_Gain(0, 0)), 160);

    Core held;
    // With the editors held nothing is written at all, but the value is still stored.
    held.core.Editors_Held = true;
    {
        FieldChanges change(held.core);
        change.set(FieldRef(FieldId::CH_Mute, 0), 1);
    }
    QVERIFY(held.frames().isEmpty());
    QCOMPARE(int(held.core.store.Param_Image.CH_Mute(0)), 1);
}

// The response tables follow what a change set: a band raised by 6 dB at
// 1 kHz shows 6 dB there, on that channel only.
void tst_FieldChanges::responsesFollowTheFieldsSet()
{
    Core c;
    ResponseMath response(c.core.store.Param_Image);
    // Every channel is computed once before any change, so channel 3, never touched, is a valid
    // baseline.
    for (int ch = 0; ch < kChannels; ++ch)
        response.EQ_Response_Update(ch);
    // followFields recomputes what the refs reach each time the views are told, so the response
    // tracks the change without a direct call.
    QObject::connect(&c.core.edits, &EditCore::fieldsChanged,
                     [&](const std::vector<FieldRef> &refs) { followFields(response, refs); });
    const int band = 17;
    {
        FieldChanges change(c.core);
        change.set(FieldRef(FieldId::EQ_Freq, 2, band), 1000);
        change.set(FieldRef(FieldId::EQ_Q, 2, band), 10);
        change.set(FieldRef(FieldId::EQ_Gain, 2, band), 210);
    }
    // Quarter dB: the largest lift over channel 4 (the same image otherwise)
    // is the band's 6 dB, near 1 kHz.
    double most = 0, at = 0;
    for (int k = 0; k < kAxisPoints; ++k) {
        // Channel 3 shares the default image, so the difference isolates what band 17 on channel 2
        // adds.
        const double lift = response.EQ_Response(2)[size_t(k)] - response.EQ_Response(3)[size_t(k)];
        if (lift > most) {
            most = lift;
            at = response.Freq_Axis()[size_t(k)];
        }
    }
    // most is in quarter dB; divided by 4 it must lie within 0.3 of 6.
    QVERIFY2(std::abs(most / 4.0 - 6.0) < 0.3, qPrintable(QString::number(most / 4.0)));
    QVERIFY2(at > 900 && at < 1100, qPrintable(QString::number(at)));
}

QTEST_GUILESS_MAIN(tst_FieldChanges)
#include "tst_field_changes.moc"
