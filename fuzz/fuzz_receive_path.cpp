// The whole receive path of a console without widgets: bytes from the machine
// go into the receive ring in reads of any size, the poll tick parses one
// report at a time and the link controller stores it, while a model of the
// machine answers the read requests the console writes.
//
// Input: byte 0 chooses where the ring starts (so frames straddle its
// wrap-around), byte 1 how the bytes are split into reads (below 128 one
// size, 1..64; from 128 on sizes that vary read by read), byte 2 how often
// a poll tick runs between reads (after every read, every second or third
// read, or only when an operation asks) and byte 3 the Link_State to start
// in.
// Then operations, each an opcode byte and its arguments:
//   0 n bytes...       n raw bytes for the line
//   1 code n data...   a well-formed report (right checksum) with that code
//                      and n data bytes
//   2 g                the answer to the console's latest read request, its
//                      128 bytes made from g (below 128 random, from 128 on
//                      defaults with one byte changed)
//   3 g                answers every request until the read ends, each
//                      answer in one read
//   4 n                n + 1 poll ticks with nothing new on the line
//   5 k                starts a read: k % 4 = 0 read-back, 1 live read,
//                      2 stored-scene read, 3 live read after a scene save
//   6 k                an identity report (right or wrong name, with or
//                      without a password)
//   7                  delivers what waits for the line
//   8                  the port fails (a serial error)
//
// Checked after every tick, the fuzzer stopping at the first violation:
// - the store (Param_Image, the live-read image, the nine scene images, the
//   scene names) equals the model's: a report changes only what it names (a
//   block report only the block asked for, and that block becomes exactly
//   the bytes sent), and nothing changes without a report;
// - a report is acted on only when it is long enough for what it carries;
// - what the console writes after a report is exactly what that report calls
//   for (the next block, the scene names after the last, the read-back
//   after a right identity) and every frame it writes is well formed;
// - Link_State is 0, 1 or 2; it becomes 2 only when a read-back ends, and
//   drops to 0 only on a wrong identity;
// - after a read-back the raw store holds what the machine sent; then the
//   repair that the window runs (Store::repairAfterReadBack, called by
//   Tarnell::Update_All_State) brings exactly the out-of-range fields back
//   into range and touches nothing else;
// - the caption, role and position lookups of every channel's stored indices
//   give one of their table's entries (AddressSanitizer watches the tables).
#include "fuzz/fuzz_check.h"
#include "fuzz/receive_model.h"
#include "link/link_controller.h"
#include "model/captions.h"

#include <QCoreApplication>
#include <QIODevice>
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <vector>

using namespace kx;

using kx::fuzz::check;
using namespace kx::fuzz::receive;

namespace {

// ------------------------------------------------------------ the harness

struct Harness {
    ConsoleCore core;
    LinkController link{core};
    Wire wire;
    Model model;
    std::vector<Event> events;
    uint16_t readIndexAtTick = 0;
    // What the input reached, told with KX_FUZZ_TRACE set: reports acted on
    // by code, and the reads that ended.
    std::map<int, int> handledCodes;
    int readBacks = 0, liveReads = 0, sceneReads = 0, ticks = 0;

    QByteArray pending; // bytes the machine has sent that are not in the ring yet
    uint32_t splitState = 0;
    int fixedChunk = 0; // 0: sizes vary read by read
    int ticksEvery = 0; // a poll tick after every n-th read; 0 none
    int reads = 0;

    Harness()
    {
        wire.open(QIODevice::WriteOnly);
        core.writer.setDevice(&wire);
        wire.onFrame = [this](const QByteArray &p) { log(Event::Write, p); };
        QObject::connect(&link, &LinkController::reportHandled, [this](const QByteArray &p) { log(Event::Handled, p); });
        QObject::connect(&link, &LinkController::readBackComplete, [this] { log(Event::ReadBackEnd); });
        QObject::connect(&link, &LinkController::liveReadComplete, [this] { log(Event::LiveEnd); });
        QObject::connect(&link, &LinkController::sceneReadComplete, [this] { log(Event::SceneEnd); });
        QObject::connect(&link, &LinkController::readFailed, [this] { log(Event::ReadFailed); });
    }

    // One harness serves every input (a console is too big to build for
    // each): back to a console just started, and a machine that has said
    // nothing yet.
    void reset(uint16_t ringStart)
    {
        core.store = Store();
        core.store.loadDefaults();
        core.xfer = Transfers();
        core.session = LinkSession();
        core.rx.Rx_Write_Index = core.rx.Rx_Read_Index = ringStart;
        core.rx.Rx_Payload_Length = 0;
        std::fill(std::begin(core.rx.Rx_Payload), std::end(core.rx.Rx_Payload), uint8_t(0));
        core.Editors_Held = false;
        model = Model();
        model.image = core.store.Param_Image;
        model.live = core.xfer.LiveRead_Image;
        model.syncImage = core.xfer.Sync_Image;
        model.scenes = core.store.Scene_Images;
        std::memcpy(model.names, core.store.Scene_Names, sizeof model.names);
        std::memcpy(model.valid, core.store.Scene_Name_Valid, sizeof model.valid);
        events.clear();
        pending.clear();
        handledCodes.clear();
        readBacks = liveReads = sceneReads = ticks = reads = 0;
    }
    ~Harness() { core.writer.setDevice(nullptr); }

    void log(Event::Kind kind, const QByteArray &payload = QByteArray())
    {
        events.push_back({kind, payload, core.rx.Rx_Read_Index != readIndexAtTick});
    }

    void tick()
    {
        const uint8_t stateBefore = core.session.Link_State;
        events.clear();
        readIndexAtTick = core.rx.Rx_Read_Index;
        link.pollTick();

        // Before the parser ran: repeats and starts of the read chains.
        // A read-back whose request went unanswered through all its repeats
        // closes the link before the parser runs: every chain stops, so a
        // block report parsed in the same tick calls for nothing.
        bool gaveUp = false;
        size_t k = 0;
        for (; k < events.size() && !events[k].late; ++k) {
            const Event &e = events[k];
            check(e.kind == Event::Write || e.kind == Event::ReadFailed);
            if (e.kind == Event::Write) {
                model.takeRequest(e.payload);
                continue;
            }
            if (model.sync.active && core.xfer.Sync_Countdown == 0 &&
                model.syncRepeats >= Transfers::kReadBackRepeatLimit) {
                gaveUp = true;
                model.sync.active = false;
            }
            model.liveRead.active = model.stored.active = false;
        }
        // After it: at most one report, and what that report calls for.
        std::vector<Event> late(events.begin() + long(k), events.end());
        std::vector<Event> expected;
        bool readBackEnded = false;
        const Event *handled = nullptr;
        for (const Event &e : late)
            if (e.kind == Event::Handled) {
                check(!handled);
                handled = &e;
            }
        ++ticks;
        if (handled) {
            expected = apply(handled->payload);
            ++handledCodes[uint8_t(handled->payload[1])];
        } else {
            check(late.empty());
        }
        std::vector<Event> happened;
        for (const Event &e : late)
            if (e.kind != Event::Handled)
                happened.push_back(e);
        check(happened == expected);
        for (const Event &e : happened) {
            if (e.kind == Event::Write)
                model.takeRequest(e.payload);
            else if (e.kind == Event::ReadBackEnd)
                readBackEnded = true;
            readBacks += e.kind == Event::ReadBackEnd;
            liveReads += e.kind == Event::LiveEnd;
            sceneReads += e.kind == Event::SceneEnd;
        }

        // 2 only when a read-back ends; 0 only after a wrong identity (its
        // own check); otherwise as it was, or 1 when a read-back restarts.
        const uint8_t state = core.session.Link_State;
        check(state <= 2);
        if (!gaveUp && state == 0 && model.sync.active && core.xfer.Sync_Countdown == 0 &&
            model.syncRepeats >= Transfers::kReadBackRepeatLimit) {
            gaveUp = true;
            model.sync.active = model.liveRead.active = model.stored.active = false;
        }
        check(!gaveUp || state == 0);
        if (readBackEnded)
            check(state == 2);
        else if (!gaveUp && (!handled || uint8_t(handled->payload[1]) != proto::Identity))
            check(state == stateBefore || state == 1);
        checkStore();
        if (handled)
            checkLookups(core.store.Param_Image);
        if (readBackEnded) {
            // What the window does next: the repair of Update_All_State.
            core.store.repairAfterReadBack();
            repair(model.image);
            checkStore();
            for (int c = 0; c < kChannels; ++c)
                for (int b = 0; b < kBands; ++b)
                    check(core.store.EQ_Saved_Gain[c][b] == model.image.EQ_Gain(c, b));
            checkLookups(core.store.Param_Image);
        }
    }

    // A report the console acted on, judged by the model: its effect on the
    // model, and what the console must write or signal because of it.
    std::vector<Event> apply(const QByteArray &payload)
    {
        check(payload.size() >= 2 && payload.size() <= RxRing::kPayloadSize);
        check(uint8_t(payload[0]) == proto::kReportMark);
        const auto *p = reinterpret_cast<const uint8_t *>(payload.constData());
        const uint8_t code = p[1];
        const uint8_t *d = p + 2;
        const int n = payload.size() - 2;
        std::vector<Event> out;
        const auto write = [&](std::initializer_list<uint8_t> bytes) {
            out.push_back({Event::Write, request(bytes), true});
        };
        const auto signal = [&](Event::Kind kind) { out.push_back({kind, QByteArray(), true}); };

        switch (code) {
        case proto::SourceSelect:
            check(n >= 2);
            model.image.Source() = d[0] > 4 ? 0 : d[0];
            model.image.Input_Status() = d[1];
            if (model.sync.active) { // newer than the read-back's block
                model.syncImage.Source() = model.image.Source();
                model.syncImage.Input_Status() = d[1];
            }
            break;
        case proto::MasterVolume:
            check(n >= 2);
            model.image.Master_Volume() = std::min(d[0] | (d[1] << 8), 600);
            if (model.sync.active)
                model.syncImage.Master_Volume() = model.image.Master_Volume();
            break;
        case proto::SceneNames: {
            check(n >= 17);
            const int slot = d[0];
            if (slot < 1 || slot > kSceneSlots)
                break;
            if (d[1] >= 0x41 && d[1] <= 0x7A) {
                std::memcpy(model.names[slot - 1], d + 1, 16);
                model.valid[slot - 1] = 1;
            } else {
                std::memcpy(model.names[slot - 1], "Mode", 4);
                model.names[slot - 1][4] = char('0' + slot);
                model.names[slot - 1][5] = 0;
                model.valid[slot - 1] = 0;
            }
            break;
        }
        case proto::SyncBlock: {
            check(n >= 1 + kBlockSize);
            const int b = d[0];
            if (!model.sync.active || b != model.sync.block)
                break;
            model.syncImage.setBlock(b, d + 1);
            if (b < 31) {
                write({proto::kRead, proto::SyncBlock, uint8_t(b + 1)});
            } else {
                model.image = model.syncImage; // all 32 blocks in: the console's values replaced at once
                model.sync.active = false;
                write({proto::kRead, proto::SceneNames});
                signal(Event::ReadBackEnd);
            }
            break;
        }
        case proto::LiveBlock: {
            check(n >= 1 + kBlockSize);
            const int b = d[0];
            if (!model.liveRead.active || b != model.liveRead.block)
                break;
            model.live.setBlock(b, d + 1);
            if (b < 31) {
                write({proto::kRead, proto::LiveBlock, uint8_t(b + 1)});
            } else {
                model.liveRead.active = false;
                signal(Event::LiveEnd);
            }
            break;
        }
        case proto::StoredBlock: {
            check(n >= 2 + kBlockSize);
            const int s = d[0], b = d[1];
            const Chain &c = model.stored;
            if (!c.active || s != c.scene || b != c.block)
                break;
            model.scenes[size_t(s)].setBlock(b, d + 2);
            if (s == kSceneSlots - 1 && b == 31) {
                model.stored.active = false;
                signal(Event::SceneEnd);
            } else if (b == 31) {
                write({proto::kRead, proto::StoredBlock, uint8_t(s + 1), 0});
            } else {
                write({proto::kRead, proto::StoredBlock, uint8_t(s), uint8_t(b + 1)});
            }
            break;
        }
        case proto::Identity: {
            QByteArray name;
            for (int k = 0; k < proto::kIdentityNameLen && k < n && d[k] != 0x00 && d[k] != 0xFF; ++k)
                name.append(char(d[k]));
            const bool tagged = n >= proto::kIdentityPasswordOffset + proto::kPasswordLen &&
                                std::memcmp(d + proto::kIdentityTagOffset, "PASSWORD", 8) == 0;
            if (tagged) {
                const uint8_t *pw = d + proto::kIdentityPasswordOffset;
                std::memcpy(model.password, pw, proto::kPasswordLen);
                const bool resetCode = std::all_of(pw, pw + proto::kPasswordLen, [](uint8_t v) { return v == '8'; });
                const bool neverSet = std::memcmp(pw, proto::kPasswordNeverSet, proto::kPasswordLen) == 0;
                model.passwordLock = resetCode || neverSet ? 0 : 1;
            } else {
                model.passwordLock = 0;
            }
            if (name == "Kestrix") {
                check(core.session.Link_State == 1);
                write({proto::kRead, proto::SyncBlock, 0});
            } else {
                check(core.session.Link_State == 0);
            }
            check(core.session.Password_Lock == model.passwordLock);
            check(std::memcmp(core.session.Machine_Password, model.password, proto::kPasswordLen) == 0);
            return out;
        }
        case proto::FirmwareFrame:
            check(n >= 1);
            break;
        default:
            break;
        }
        return out;
    }

    static bool same(const ParamImage &a, const ParamImage &b)
    {
        return std::memcmp(a.data(), b.data(), size_t(kImageSize)) == 0;
    }

    void checkStore() const
    {
        const Store &s = core.store;
        check(same(s.Param_Image, model.image));
        check(same(core.xfer.LiveRead_Image, model.live));
        check(same(core.xfer.Sync_Image, model.syncImage));
        for (int k = 0; k < kSceneSlots; ++k)
            check(same(s.Scene_Images[size_t(k)], model.scenes[size_t(k)]));
        check(std::memcmp(s.Scene_Names, model.names, sizeof model.names) == 0);
        check(std::memcmp(s.Scene_Name_Valid, model.valid, sizeof model.valid) == 0);
    }

    // ---------------------------------------------------------- the line

    int nextChunk()
    {
        if (fixedChunk)
            return fixedChunk;
        return int(xorshift(splitState) % 64) + 1;
    }

    // Everything pending into the ring, read by read, with the ticks that
    // run between reads.
    void deliver()
    {
        while (!pending.isEmpty()) {
            const int chunk = std::min(nextChunk(), int(pending.size()));
            core.rx.append(pending.constData(), chunk);
            pending.remove(0, chunk);
            if (ticksEvery != 0 && ++reads % ticksEvery == 0)
                tick();
        }
    }

    // Ticks until the parser has nothing more to take (a frame that waits
    // for its rest stays), within a bound.
    void drain(int bound = 400)
    {
        for (int t = 0; t < bound && core.rx.available() >= 7; ++t) {
            const uint16_t before = core.rx.available();
            tick();
            if (core.rx.available() == before && before >= 7)
                break;
        }
    }

    // The machine's answer to the latest read request the console wrote.
    bool answer(uint8_t g)
    {
        QByteArray payload(1, char(proto::kReportMark));
        if (model.sync.active) {
            payload.append(char(proto::SyncBlock)).append(char(model.sync.block));
            payload.append(blockData(g, model.sync.block));
        } else if (model.liveRead.active) {
            payload.append(char(proto::LiveBlock)).append(char(model.liveRead.block));
            payload.append(blockData(g, model.liveRead.block));
        } else if (model.stored.active) {
            payload.append(char(proto::StoredBlock)).append(char(model.stored.scene)).append(char(model.stored.block));
            payload.append(blockData(g, model.stored.scene * 32 + model.stored.block));
        } else {
            return false;
        }
        pending.append(reportFrame(payload));
        return true;
    }

    void identity(uint8_t k)
    {
        QByteArray data(1, char(proto::Identity));
        QByteArray name = (k & 1) ? QByteArray("Kestrix") : QByteArray("Kestrlx");
        name.append(QByteArray(16 - name.size(), (k & 2) ? char(0xFF) : char(0x00)));
        data.append(name);
        if (k & 4) {
            data.append("PASSWORD");
            if (k & 8)
                data.append(QByteArray(6, '8'));
            else if (k & 16)
                data.append(reinterpret_cast<const char *>(proto::kPasswordNeverSet), proto::kPasswordLen);
            else
                data.append("123456");
        }
        pending.append(reportFrame(QByteArray(1, char(proto::kReportMark)) + data));
    }

    void run(Input &in)
    {
        while (!in.done()) {
            switch (in.byte() % 9) {
            case 0:
                pending.append(in.bytes(in.byte()));
                break;
            case 1: {
                QByteArray payload(1, char(proto::kReportMark));
                payload.append(char(in.byte()));
                payload.append(in.bytes(std::min<int>(in.byte(), RxRing::kPayloadSize - 2)));
                pending.append(reportFrame(payload));
                break;
            }
            case 2: {
                answer(in.byte());
                deliver();
                break;
            }
            case 3: {
                // Each answer in one read, parsed before the next.
                deliver();
                const uint8_t g = in.byte();
                for (int k = 0; k < 300 && answer(uint8_t(g + k)); ++k) {
                    core.rx.append(pending);
                    pending.clear();
                    drain();
                }
                break;
            }
            case 4:
                deliver();
                for (int t = in.byte() % 64; t >= 0; --t)
                    tick();
                break;
            case 5:
                events.clear();
                switch (in.byte() % 4) {
                case 0: core.xfer.Sync_Request = 1; break;
                case 1: core.cmd.CMD_LIVE_BLOCK_READ(0); break;
                case 2: core.cmd.CMD_STORED_BLOCK_READ(0, 0); break;
                default: core.xfer.LiveRead_Start_Countdown = 2; break;
                }
                // Requests written outside a tick are the model's to see now.
                for (const Event &e : events)
                    if (e.kind == Event::Write)
                        model.takeRequest(e.payload);
                events.clear();
                break;
            case 6:
                identity(in.byte());
                break;
            case 7:
                deliver();
                break;
            default: {
                // The port fails: every chain stops, and a report for a
                // block asked for before counts no more.
                const uint8_t before = core.session.Link_State;
                link.handleSerialError(QSerialPort::ResourceError);
                check(core.session.Link_State == (before == 2 ? 0 : before));
                model.sync.active = model.liveRead.active = model.stored.active = false;
                events.clear();
                break;
            }
            }
        }
        deliver();
        drain();
        if (std::getenv("KX_FUZZ_TRACE")) {
            std::fprintf(stderr, "ticks %d, read-backs %d, live reads %d, scene reads %d, Link_State %d; reports:",
                         ticks, readBacks, liveReads, sceneReads, core.session.Link_State);
            for (const auto &c : handledCodes)
                std::fprintf(stderr, " %02x x%d", c.first, c.second);
            std::fprintf(stderr, "\n");
        }
    }
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 4)
        return 0;
    static Harness *h = new Harness; // lives as long as the process
    h->reset(uint16_t(65536 - 1 - data[0] * 16));
    h->fixedChunk = data[1] < 128 ? data[1] % 64 + 1 : 0;
    h->splitState = 0x12345u ^ data[1];
    h->ticksEvery = data[2] % 4;
    h->core.session.Link_State = uint8_t(data[3] % 3);
    Input in{data + 4, size - 4};
    h->run(in);
    return 0;
}
