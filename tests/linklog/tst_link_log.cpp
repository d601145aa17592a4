// The link log: a bounded ring fed where frames are written and parsed; a
// read-back over a bad line shows each repeat and each bad frame; the window
// filters and saves what it shows.
#include "app/dialogs.h"
#include "app/option_menu.h"
#include "link/link_log.h"
#include "link/link_log_text.h"
#include "linklog/link_log_window.h"
#include "resources/resources.h"
#include "tests/support/machine_rig.h"

#include <QAction>
#include <QComboBox>
#include <QTableView>

using namespace kx;
using namespace kx::test;

namespace {
using Kind = LinkLog::Kind;

int count(const LinkLog &log, const std::function<bool(const LinkLog::Entry &)> &pred)
{
    int n = 0;
    for (quint64 s = log.begin(); s < log.end(); ++s)
        n += pred(log.at(s));
    return n;
}
} // namespace

class tst_LinkLog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { kxInitResources(); }
    void ringKeepsTheNewest();
    void entriesDecode_data();
    void entriesDecode();
    void receivePathLogsWhatItDrops();
    void readBackOnABadLine();
};

// The ring keeps the last kCapacity entries; a clear forgets them, the
// sequence numbers go on.
void tst_LinkLog::ringKeepsTheNewest()
{
    LinkLog log;
    uint8_t p[4] = {proto::kWrite, proto::ChannelMute, 0, 0};
    for (int k = 0; k < LinkLog::kCapacity + 5; ++k) {
        p[2] = uint8_t(k % 10);
        p[3] = uint8_t(k / 10 % 2);
        log.add(Kind::Sent, p, 4);
    }
    QCOMPARE(log.end(), quint64(LinkLog::kCapacity + 5));
    QCOMPARE(log.begin(), quint64(5));
    QCOMPARE(log.overwritten(), quint64(5));
    QCOMPARE(int(log.at(log.begin()).bytes[2]), 5);
    QCOMPARE(int(log.at(log.end() - 1).bytes[2]), (LinkLog::kCapacity + 4) % 10);
    QVERIFY(log.at(log.end() - 1).ns >= log.at(log.begin()).ns);
    log.clear();
    QCOMPARE(log.begin(), log.end());
    log.markRepeat();
    log.add(Kind::Received, p, 4); // the mark belongs to the very next entry only
    log.add(Kind::Sent, p, 4);
    QCOMPARE(int(log.at(log.end() - 1).flags), 0);
}

void tst_LinkLog::entriesDecode_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("fields");
    QTest::addColumn<QString>("problem");
    // EQ band: channel 3, band 12, 1000 Hz, gain 120 (-3.0 dB), Q 30.
    QTest::newRow("EQ band") << int(Kind::Sent) << QByteArray::fromHex("0508020be80378001e") << "CMD_EQ_BAND"
                             << "CH3 band 12: 1000 Hz, -3.0 dB, Q 3.0" << "";
    QTest::newRow("block write keeps its address")
        << int(Kind::Sent) << QByteArray::fromHex("0541") + QByteArray(1, '\x05') + QByteArray(128, '\x11')
        << "CMD_LIVE_BLOCK_WRITE" << "block 5 (128 bytes)" << "";
    QTest::newRow("held") << int(Kind::Held) << QByteArray::fromHex("0506010a000300") << "CMD_HPF" << QString()
                          << "held: the line is busy";
    QTest::newRow("sync block report") << int(Kind::Received)
                                       << QByteArray::fromHex("01aa07") + QByteArray(128, '\0') << "RPT_SYNC_BLOCK"
                                       << "block 7" << "";
    QTest::newRow("master knob") << int(Kind::Received) << QByteArray::fromHex("010d5802") << "RPT_MASTER_VOLUME"
                                 << QString() << "";
    QTest::newRow("bad checksum") << int(Kind::BadChecksum) << QByteArray::fromHex("01aa07") << "RPT_SYNC_BLOCK"
                                  << "01 AA 07" << "bad checksum, dropped";
    QTest::newRow("unknown command") << int(Kind::Sent) << QByteArray::fromHex("057f01") << "CMD_05_7F"
                                     << "05 7F 01" << "";
    QTest::newRow("skipped") << int(Kind::Skipped) << QByteArray::fromHex("0000ff") << QString() << "00 00 FF"
                             << "3 bytes skipped before a start byte";
}

void tst_LinkLog::entriesDecode()
{
    QFETCH(int, kind);
    QFETCH(QByteArray, payload);
    QFETCH(QString, command);
    QFETCH(QString, fields);
    QFETCH(QString, problem);
    LinkLog log;
    log.add(Kind(kind), reinterpret_cast<const uint8_t *>(payload.constData()), payload.size());
    const linklog::EntryText t = linklog::textOf(log.at(0));
    QCOMPARE(t.command, command);
    if (!fields.isNull())
        QCOMPARE(t.fields, fields);
    else
        QVERIFY(!t.fields.isEmpty());
    QCOMPARE(t.problem, problem);
    QCOMPARE(t.direction, linklog::isSent(log.at(0)) ? QStringLiteral("out") : QStringLiteral("in"));
}

// The receive ring logs every good report, every frame it drops and every
// run of bytes it skips, once each, however the bytes arrive.
void tst_LinkLog::receivePathLogsWhatItDrops()
{
    const auto frame = [](const QByteArray &payload, bool goodSum, bool goodEnd) {
        QByteArray f = QByteArray::fromHex("fa2a00") + char(payload.size()) + payload;
        uint8_t sum = uint8_t(0x24 + payload.size());
        for (char c : payload)
            sum = uint8_t(sum + uint8_t(c));
        f += char(goodSum ? sum : sum + 1);
        f += char(goodEnd ? 0xF5 : 0x00);
        return f;
    };
    const QByteArray good = QByteArray::fromHex("010d5802");
    const QByteArray stream = QByteArray::fromHex("0000") + frame(good, true, true) + frame(good, false, true) +
                              frame(good, true, false) + QByteArray::fromHex("fa00") + frame(good, true, true);
    for (int split : {1, 3, int(stream.size())}) {
        LinkLog log;
        RxRing rx;
        rx.setLog(&log);
        for (int at = 0; at < stream.size(); at += split) {
            rx.append(stream.mid(at, split));
            while (rx.available() >= 7 && rx.parseOne()) {
            }
            while (rx.parseOne()) {
            }
        }
        for (int k = 0; k < 10; ++k)
            rx.parseOne();
        QCOMPARE(count(log, [](const auto &e) { return e.kind == Kind::Received; }), 2);
        QCOMPARE(count(log, [](const auto &e) { return e.kind == Kind::BadChecksum; }), 1);
        QCOMPARE(count(log, [](const auto &e) { return e.kind == Kind::BadEnd; }), 1);
        int skipped = 0;
        for (quint64 s = log.begin(); s < log.end(); ++s)
            if (log.at(s).kind == Kind::Skipped)
                skipped += log.at(s).length;
        // 00 00 before the first frame, the end byte of the frame whose
        // checksum was wrong (consumed up to its checksum), FA 00.
        QCOMPARE(skipped, 5);
    }
}

// A read-back over a line that drops and corrupts reports: every request
// sent again is marked as a repeat, every bad frame is there, and the saved
// text names the commands.
void tst_LinkLog::readBackOnABadLine()
{
    MachineRig r;
    QVERIFY(r.connectAndSync());
    QTest::qWait(500); // the answers to the scene-name requests are in
    const SimulatedMachine::Stats was = r.machine.stats();
    r.machine.setSeed(7);
    r.machine.setDropRate(0.15);
    r.machine.setCorruptRate(0.10);
    const quint64 from = r.con.log.end();
    r.con.xfer.Sync_Request = 1; // as after a scene recall
    QVERIFY(QTest::qWaitFor([&] { return r.con.session.Link_State == 1; }, 2000));
    QVERIFY(QTest::qWaitFor([&] { return r.con.session.Link_State == 2; }, 30000));
    QTest::qWait(500);
    SimulatedMachine::Stats st = r.machine.stats();
    st.reportsBuilt -= was.reportsBuilt;
    st.reportsDropped -= was.reportsDropped;
    st.reportsCorrupted -= was.reportsCorrupted;
    QVERIFY(st.reportsDropped > 0 && st.reportsCorrupted > 0);

    const LinkLog &log = r.con.log;
    int syncRequests = 0, repeats = 0, problems = 0, reports = 0;
    for (quint64 s = std::max(from, log.begin()); s < log.end(); ++s) {
        const LinkLog::Entry &e = log.at(s);
        const bool syncRead = e.kind == Kind::Sent && e.bytes[0] == proto::kRead && e.bytes[1] == proto::SyncBlock;
        syncRequests += syncRead;
        repeats += syncRead && (e.flags & LinkLog::Repeated);
        problems += e.kind == Kind::BadChecksum || e.kind == Kind::BadEnd || e.kind == Kind::NotReport ||
                    e.kind == Kind::Skipped;
        reports += e.kind == Kind::Received;
    }
    // 32 blocks asked once each; every other request is a marked repeat.
    QCOMPARE(syncRequests - repeats, 32);
    QVERIFY(repeats >= 1);
    QVERIFY2(problems >= st.reportsCorrupted, qPrintable(QStringLiteral("%1 problems, %2 corrupted").arg(problems).arg(st.reportsCorrupted)));
    QVERIFY(reports <= st.reportsBuilt - st.reportsDropped - st.reportsCorrupted);

    // The window, opened from the Option menu, filters and saves.
    r.window->optionMenu().linkLogItem()->trigger();
    auto *w = r.window->dialogs().linkLog();
    QVERIFY(w && w->isVisible());
    w->follow();
    const int all = w->model().rowCount();
    QVERIFY(all >= syncRequests + reports);
    w->commandBox()->setCurrentIndex(w->commandBox()->findText(QStringLiteral("CMD_SYNC_BLOCK_READ")));
    // The whole log since the start: the read-back of the connect too.
    QCOMPARE(w->model().rowCount(), count(log, [](const LinkLog::Entry &e) {
                 return e.kind == Kind::Sent && e.bytes[0] == proto::kRead && e.bytes[1] == proto::SyncBlock;
             }));
    w->commandBox()->setCurrentIndex(0);
    w->directionBox()->setCurrentIndex(2); // received
    for (int row = 0; row < w->model().rowCount(); ++row)
        QVERIFY(!linklog::isSent(log.at(w->model().seqAt(row))));
    w->directionBox()->setCurrentIndex(0);
    QCOMPARE(w->model().rowCount(), all);

    const QString path = r.dir.filePath(QStringLiteral("link.txt"));
    r.answers.files << path;
    QVERIFY(w->save());
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    QCOMPARE(text.count(QLatin1Char('\n')), all);
    // Command names as the command table writes them; the rest in the
    // console's language (Chinese here).
    for (const char *word : {"CMD_IDENTITY_READ", "CMD_SYNC_BLOCK_READ", "RPT_SYNC_BLOCK", "倒计时结束后重发"})
        QVERIFY2(text.contains(QString::fromUtf8(word)), word);

    // Pause: nothing new shows; clear: nothing at all, and what comes later shows.
    w->pauseButton()->setChecked(true);
    r.con.cmd.CMD_SCENE_NAMES_READ();
    QTest::qWait(3 * LinkLogWindow::kFollowMs);
    QCOMPARE(w->model().rowCount(), all);
    w->clearButton()->click();
    QCOMPARE(w->model().rowCount(), 0);
    w->pauseButton()->setChecked(false);
    r.con.cmd.CMD_SCENE_NAMES_READ();
    QVERIFY(QTest::qWaitFor([&] { return w->model().rowCount() > 0; }, 2000));
}

QTEST_MAIN(tst_LinkLog)
#include "tst_link_log.moc"
